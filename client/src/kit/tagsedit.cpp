/*
 * Completes the word being typed from a phrase model and raises a phrase's Order by one when it is
 * picked. Typing runs complete(), which opens the popup; a pick there runs insertCompletion(),
 * which adds the rest of the phrase and stores the new count. A model exists only after
 * setFavoriteId() with a nonzero type; without it, addTag() does nothing.
 */
#include "client/src/kit/tagsedit.h"
#include "client/src/kit/favoritemodel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>

TagsEdit::TagsEdit(QWidget *parent) : QLineEdit(parent), m_completer(new QCompleter(this))
{
    m_completer->setWidget(this);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this, &TagsEdit::insertCompletion);
    connect(this, &QLineEdit::textEdited, this, &TagsEdit::complete);
}

uchar TagsEdit::favoriteId() const
{
    return m_type;
}

void TagsEdit::setFavoriteId(uchar type)
{
    m_type = type;
    FavoriteModel *old = m_model;
    m_model = type != 0 ? new FavoriteModel(type, this) : nullptr;
    m_completer->setModel(m_model);
    m_completer->setCompletionColumn(FavoriteModel::Text);
    // The old model goes last, once the completer already uses the new one.
    delete old;
}

QCompleter *TagsEdit::completer() const
{
    return m_completer;
}

FavoriteModel *TagsEdit::model() const
{
    return m_model;
}

void TagsEdit::complete(const QString &text)
{
    static const QRegularExpression nonWord(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption);
    // Only the last word of the text counts: "foo, ba" gives "ba", while a trailing space or comma
    // gives an empty word and no popup.
    const QString last = text.split(nonWord).last();
    if (last.isEmpty())
        return;
    m_completer->setCompletionPrefix(last);
    m_completer->complete();
}

void TagsEdit::insertCompletion(const QString &completion)
{
    // The prefix is already in the edit, so only the remainder is inserted: "nk" for the prefix
    // "ba" and the phrase "bank".
    insert(completion.mid(m_completer->completionPrefix().size()));
    if (!m_model)
        return;
    const QModelIndex current = m_completer->currentIndex();
    if (!current.isValid())
        return;
    // The completer's index belongs to its own filtered model over the phrases.
    auto *completions = qobject_cast<QAbstractProxyModel *>(m_completer->completionModel());
    const QModelIndex phrase = completions ? completions->mapToSource(current) : QModelIndex();
    if (!phrase.isValid())
        return;
    const QModelIndex order = m_model->index(phrase.row(), FavoriteModel::Order);
    m_model->setData(order, order.data().toInt() + 1, Qt::EditRole);
    m_model->submit();
}

QMenu *TagsEdit::contextMenu()
{
    QMenu *menu = createStandardContextMenu();
    if (hasSelectedText()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Lisa tag"), this, &TagsEdit::addTag);
    }
    return menu;
}

void TagsEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = contextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

void TagsEdit::addTag()
{
    if (!m_model)
        return;
    // Rows count from zero, so the count before the insertion is the new phrase's row.
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    m_model->setData(m_model->index(row, FavoriteModel::Text), selectedText().trimmed(), Qt::EditRole);
    m_model->submit();
}
