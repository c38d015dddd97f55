#pragma once

// The completer of the diagnosis code fields: the user's favourites first, the whole catalogue
// with the tick box in the popup's top strip cleared; and its external-cause variant.

#include <QCompleter>
#include <QSortFilterProxyModel>

class QCheckBox;
class QTreeView;

class RhkCompleter : public QCompleter
{
    Q_OBJECT

public:
    explicit RhkCompleter(QWidget *parent = nullptr);
    ~RhkCompleter() override;

    QCheckBox *checkBox() const { return m_checkBox; }
    QTreeView *popupView() const { return m_popup; }
    bool favoritesActive() const { return m_favoritesActive; }

signals:
    // Declared for the code fields, which connect it to their showList(); nothing here emits it.
    void listChanged();

public slots:
    virtual void changeModel(int change);
    // allItems false: the favourites when the user has any, else the catalogue.
    virtual void setModelType(bool allItems = true, bool showCompleter = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shows `model` in the popup with the id and mark columns hidden.
    void showModel(QAbstractItemModel *model, bool showCompleter);

    QCheckBox *m_checkBox = nullptr;
    QTreeView *m_popup = nullptr;
    bool m_favoritesActive = false;
};

// Only external causes: codes beginning with X, W, V, Z or Y, from models of its own.
class OtherRhkCompleter : public RhkCompleter
{
    Q_OBJECT

public:
    explicit OtherRhkCompleter(QWidget *parent = nullptr);

    const QSortFilterProxyModel *allCodes() const { return &m_allProxy; }
    const QSortFilterProxyModel *favoriteCodes() const { return &m_favoritesProxy; }

public slots:
    void changeModel(int change) override;
    void setModelType(bool allItems = true, bool showCompleter = false) override;

private:
    QSortFilterProxyModel m_allProxy;
    QSortFilterProxyModel m_favoritesProxy;
};
