#pragma once

#include <QLineEdit>
#include <QPointer>

class FavoriteModel;
class QCompleter;

// A one-line edit that completes the word being typed from the phrases of its type (used as
// tags) and adds the selected text as a new tag.
class TagsEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(uchar FavoriteId READ favoriteId WRITE setFavoriteId)

public:
    explicit TagsEdit(QWidget *parent = nullptr);

    uchar favoriteId() const;
    void setFavoriteId(uchar type);
    QCompleter *completer() const;
    FavoriteModel *model() const;

    // The context menu for the event (the caller runs and deletes it).
    QMenu *contextMenu();

public slots:
    void addTag();
    void complete(const QString &text);
    void insertCompletion(const QString &completion);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    uchar m_type = 0;
    QCompleter *m_completer;
    QPointer<FavoriteModel> m_model;
};
