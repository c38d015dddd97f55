/*
 * Offers a list of texts as completions and maps what is in the field to one entry and its user
 * data. setSearchList has to be called first; until then the field behaves like a plain edit and
 * yields no data. Each text change runs updateMatch, which colours the field yellow while the text
 * doesn't lead to exactly one entry. When editing ends or an entry is picked, the match is also
 * written out in full.
 */
#include "client/src/kit/lineeditsearch.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringListModel>

LineEditSearch::LineEditSearch(QWidget *parent) : QLineEdit(parent) {}

LineEditSearch::~LineEditSearch() = default;

void LineEditSearch::setSearchList(QStringList &list, QList<QVariant> &userData)
{
    // The completer and the connections are made on the first call only; later calls just exchange
    // the list, so no slot is connected twice.
    if (!m_completer) {
        m_model = new QStringListModel(this);
        m_completer = new QCompleter(m_model, this);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setFilterMode(Qt::MatchContains);
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
        setCompleter(m_completer);
        connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
                [this](const QString &text) {
                    m_completer->setCompletionPrefix(text);
                    updateMatch(true);
                });
        connect(this, &QLineEdit::editingFinished, this, &LineEditSearch::lineEditingFinished);
        connect(this, &QLineEdit::textChanged, this, &LineEditSearch::lineEdited);
    }
    m_model->setStringList(list);
    if (userData.isEmpty())
        return;
    // User data belongs to the entries by row, so both lists must have the same length.
    if (m_model->rowCount() != userData.size()) {
        qDebug() << "LineEditSearch: user data size mismatch";
        return;
    }
    m_userData = userData;
}

void LineEditSearch::setHighlighted(bool highlighted)
{
    // Runs at each keystroke, so the style sheet is only set when the state changes.
    if (highlighted == m_highlighted)
        return;
    setStyleSheet(highlighted ? QStringLiteral("background-color: yellow") : QStringLiteral("background-color: white"));
    m_highlighted = highlighted;
}

bool LineEditSearch::updateMatch(bool setText)
{
    m_matched = false;
    if (!m_completer)
        return false;
    if (text().isEmpty()) {
        setHighlighted(false);
        return false;
    }
    // The completer filters on its own prefix, which follows the field while the user types;
    // a text set by the program is brought in here.
    if (m_completer->completionPrefix() != text())
        m_completer->setCompletionPrefix(text());
    const QModelIndex current = m_completer->currentIndex();
    // In the list "Anna", "Hanna", "Otto", the text "ott" leaves one completion and matches, while
    // "nn" leaves two and doesn't. A text that occurs twice in the list can't be matched.
    if (current.isValid() && m_completer->completionCount() == 1) {
        setHighlighted(false);
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(m_completer->completionModel());
        // The row counts within the filtered completions: "Otto" is row 0 there but row 2 of the
        // list, which is the row the user data needs.
        m_matchedRow = proxy ? proxy->mapToSource(current).row() : current.row();
        m_matchedText = m_model->index(m_matchedRow).data().toString();
        // Comes back here through textChanged. The inner run finds the same entry, because an
        // entry that contains the whole text also contains the part typed before.
        if (setText && text() != m_matchedText)
            QLineEdit::setText(m_matchedText);
        m_matched = true;
        return true;
    }
    setHighlighted(true);
    return false;
}

QVariant LineEditSearch::getSelectionUserData()
{
    if (!m_completer || !updateMatch(true))
        return QVariant();
    // Also reached when a list was set without user data.
    if (m_matchedRow < 0 || m_matchedRow >= m_userData.size()) {
        qDebug() << "LineEditSearch: getSelectionUserData row out of bounds";
        return QVariant();
    }
    return m_userData.at(m_matchedRow);
}

void LineEditSearch::showFullList()
{
    if (!m_completer || m_model->rowCount() == 0)
        return;
    // This mode shows all entries whatever the prefix is; keyPressEvent goes back to the filtered
    // mode once there is text.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void LineEditSearch::lineEdited() { updateMatch(false); }

void LineEditSearch::lineEditingFinished() { updateMatch(true); }

void LineEditSearch::keyPressEvent(QKeyEvent *event)
{
    // Alt empties the field, and the check below then opens the full list.
    if (event->key() == Qt::Key_Alt)
        clear();
    else
        QLineEdit::keyPressEvent(event);
    if (text().isEmpty())
        showFullList();
    else if (m_completer && m_completer->completionMode() != QCompleter::PopupCompletion)
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
}

void LineEditSearch::mousePressEvent(QMouseEvent *event)
{
    // The middle button opens the list even when the field has text.
    if ((event->button() == Qt::LeftButton && text().isEmpty()) || event->button() == Qt::MiddleButton)
        showFullList();
    QLineEdit::mousePressEvent(event);
}
