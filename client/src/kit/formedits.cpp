/*
 * Tells whether the user has altered a window's inputs or lists by comparing snapshots with what
 * is there now. The event filter takes an input's snapshot on the first user event that reaches
 * it, before the widget handles that event. Models and kept lists get theirs when their watching
 * starts. changed() compares all three kinds, reset() makes the present state the new baseline,
 * and mayClose() asks the user only when something differs.
 */
#include "client/src/kit/formedits.h"

#include "client/src/kit/questions.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isEditInput(const QWidget *widget)
{
    // A plain push button holds no value, so only checkable buttons count as inputs.
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isCheckable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Gives the input's value as text, so that any two states can be compared as strings.
QString editValue(const QWidget *input)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(input))
        return edit->text();
    if (auto *text = qobject_cast<const QTextEdit *>(input))
        return text->toPlainText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(input))
        return plain->toPlainText();
    // Index and text both count: moving between two rows that read "A" gives "0", newline, "A" and
    // then "1", newline, "A", while typing in an editable box may change the text alone.
    if (auto *box = qobject_cast<const QComboBox *>(input))
        return QString::number(box->currentIndex()) + QLatin1Char('\n') + box->currentText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(input))
        return spin->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(input))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

bool startsAnEdit(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

FormEdits::FormEdits(QWidget *window) : QObject(window), m_window(window)
{
    // Reaches only the widgets that exist now; parts built later need their own watch() call.
    watch(window);
}

void FormEdits::watch(QWidget *root)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Once only: a part watched again (a page built late) is not filtered twice.
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
    }
}

void FormEdits::watchModel(const QAbstractItemModel *model)
{
    if (!model)
        return;
    // A model already watched keeps its first snapshot, so watching it again does not hide changes
    // made since.
    for (const Rows &rows : qAsConst(m_models)) {
        if (rows.model == model)
            return;
    }
    m_models.append({model, rowsText(model)});
}

// `keep` must hold a callable: it runs here at once for the first baseline, and again at each
// reset().
void FormEdits::watchKept(const QObject *list, const std::function<ChangedSince()> &keep)
{
    if (!list)
        return;
    for (const Kept &kept : qAsConst(m_kept)) {
        if (kept.list == list)
            return;
    }
    m_kept.append({list, keep, keep()});
}

// Reads top-level rows only, and needs a model that is not null. Each cell ends with a tab and
// each row with a newline, so text that moves to another cell changes the result.
QString FormEdits::rowsText(const QAbstractItemModel *model)
{
    QString rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            rows += model->index(row, column).data().toString() + QLatin1Char('\t');
        rows += QLatin1Char('\n');
    }
    return rows;
}

QWidget *FormEdits::inputOf(QWidget *widget) const
{
    // The outermost input: the line edit of a date field or a choice list is that field's.
    QWidget *input = nullptr;
    // Climbing on after a match matters also for events that land on an inner part, such as a text
    // edit's viewport. The window itself is not examined, and null means no input was found.
    for (QWidget *at = widget; at && at != m_window; at = at->parentWidget()) {
        if (isEditInput(at))
            input = at;
    }
    return input;
}

// A filter runs before the widget sees the event, so the value read here is still the one from
// before the key or click. The event is then passed on.
bool FormEdits::eventFilter(QObject *watched, QEvent *event)
{
    if (startsAnEdit(event->type()) && watched->isWidgetType()) {
        if (QWidget *input = inputOf(static_cast<QWidget *>(watched))) {
            bool known = false;
            for (const Touched &touched : qAsConst(m_touched))
                known = known || touched.input == input;
            // Only the first touch is stored. Typing "12" into an empty field keeps the empty
            // text, not the "1" that the second key finds.
            if (!known)
                m_touched.append({input, editValue(input)});
        }
    }
    return QObject::eventFilter(watched, event);
}

// A value changed from 5 to 7 and back to 5 counts as unchanged. Entries whose widget, model or
// list has been destroyed are skipped.
bool FormEdits::changed() const
{
    for (const Touched &touched : m_touched) {
        if (touched.input && editValue(touched.input) != touched.before)
            return true;
    }
    for (const Rows &rows : m_models) {
        if (rows.model && rowsText(rows.model) != rows.before)
            return true;
    }
    for (const Kept &kept : m_kept) {
        if (kept.list && kept.changed())
            return true;
    }
    return false;
}

void FormEdits::reset()
{
    // Inputs need no new snapshot here, since the next touch takes one. Models and kept lists have
    // no such moment, so their baselines are renewed at once.
    m_touched.clear();
    for (Rows &rows : m_models) {
        if (rows.model)
            rows.before = rowsText(rows.model);
    }
    for (Kept &kept : m_kept) {
        if (kept.list)
            kept.changed = kept.keep();
    }
}

bool FormEdits::mayClose(const QString &place) const
{
    if (!changed())
        return true;
    return Questions::ask(m_window, tr("Kas soovite akna sulgeda?"),
                          tr("Olete muutnud andmeid %1, kuid pole neid salvestanud!\nKas soovite sulgeda ilma "
                             "muudatusi salvestamata?")
                              .arg(place),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
