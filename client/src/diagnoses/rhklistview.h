#pragma once

// The catalogue or favourites list of the favourite-diagnoses page: a context menu and a
// double click add a code to the favourites, or remove it in the favourites list.

#include <QModelIndex>
#include <QTreeView>

class RhkListView : public QTreeView
{
    Q_OBJECT

public:
    explicit RhkListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setFavoritesView(bool favorites) { m_favoritesView = favorites; }
    bool isFavoritesView() const { return m_favoritesView; }
    // The row the last adding to the favourites was about.
    QModelIndex lastIndex() const { return m_lastIndex; }

signals:
    void moveToFavorites(int rhkId);
    void refreshRhkList();

public slots:
    void doubleClicked(const QModelIndex &index);
    void moveToFavorites();
    void removeFromFavorites();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isFavouriteRow(const QModelIndex &index) const;

    bool m_favoritesView = false;
    QModelIndex m_lastIndex;
};
