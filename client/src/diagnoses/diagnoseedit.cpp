/*
 * Ties the diagnosis code fields to the RHK catalogue. Typing, or a move in the completer's popup,
 * ends in textChanged, which copies the id and description of the popup's current row into m_rhkId
 * and m_description; leaving the field runs validateField, which keeps the code or empties the
 * field. descriptionChanged carries the text out to whoever shows it. A field's completer is made
 * on first need through the virtual createCompleter, so the external-cause field gets its own. In
 * lists, the delegate shares one completer among its cell editors and stores either the
 * highlighted row or a typed code that is known.
 */
#include "client/src/diagnoses/diagnoseedit.h"

#include "client/src/diagnoses/rhkcompleter.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/kit/notifier.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegExpValidator>
#include <QSqlQuery>

namespace {

// The first row of the popup's model whose column holds the value exactly.
QModelIndex firstMatch(const QAbstractItemModel *model, int column, const QVariant &value)
{
    if (!model || model->rowCount() == 0)
        return QModelIndex();
    const QModelIndexList hits =
        model->match(model->index(0, column), Qt::EditRole, value, 1, Qt::MatchExactly);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

// The catalogue's id and name of a code typed whole, in the firm's language; false when unknown.
bool catalogueCode(const QString &code, int &id, QString &description)
{
    QSqlQuery query;
    query.prepare(DiagnosesSession::estonian() ? QStringLiteral("SELECT rhkID, rhkEst FROM RhkList WHERE rhkItem = ? LIMIT 1")
                                               : QStringLiteral("SELECT rhkID, rhkLat FROM RhkList WHERE rhkItem = ? LIMIT 1"));
    query.addBindValue(code);
    // On failure id and description stay untouched, so validateField keeps its starting 0 and
    // empty text.
    if (!query.exec() || !query.next())
        return false;
    id = query.value(0).toInt();
    description = query.value(1).toString();
    return true;
}

void showRow(QCompleter *completer, const QModelIndex &row)
{
    QAbstractItemView *popup = completer->popup();
    popup->setCurrentIndex(row);
    popup->scrollTo(row, QAbstractItemView::PositionAtCenter);
}

} // namespace

PlainDiagnoseEdit::PlainDiagnoseEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegExpValidator(QRegExp(codePattern()), this));
    connect(this, &QLineEdit::textChanged, this, &PlainDiagnoseEdit::textChanged);
    // textEdited follows the user's edits and not setText, so the setText inside setCapital does
    // not call it again.
    connect(this, &QLineEdit::textEdited, this, &PlainDiagnoseEdit::setCapital);
    connect(this, &QLineEdit::editingFinished, this, &PlainDiagnoseEdit::validateField);
}

QString PlainDiagnoseEdit::codePattern()
{
    // "K02" is the shortest whole code and "K02.1234" has the greatest length, 8; "K0" is
    // unfinished, which the validator lets stand while typing. The tests for fewer than 3
    // characters in this class rest on that shortest length.
    return QStringLiteral("[a-zA-Z][0-9][0-9abAB]\\.?[0-9a-zA-Z]{0,4}");
}

void PlainDiagnoseEdit::setCapital(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    // A letter that is already a capital is left alone, because setText would also clear the undo
    // history.
    const QChar first = text.at(0);
    if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
        || (first.unicode() >= 128 && first.category() == QChar::Letter_Uppercase))
        return;
    // setText moves the cursor to the end, so its place is kept: "k02" with the cursor after the k
    // becomes "K02" with the cursor still at 1.
    const int cursor = cursorPosition();
    setText(first.toUpper() + text.mid(1));
    setCursorPosition(cursor);
}

// Called from textChanged and showList and not from the constructor, where a virtual call would
// reach only this version and never OtherDiagnoseEdit's.
void PlainDiagnoseEdit::createCompleter()
{
    auto *completer = new RhkCompleter(this);
    completer->setModelType(false, false);
    setCompleter(completer);
    connectCompleter(completer);
}

void PlainDiagnoseEdit::connectCompleter(RhkCompleter *completer)
{
    // showList is virtual, so in an OtherDiagnoseEdit this connection runs the override.
    connect(completer, &RhkCompleter::listChanged, this, &PlainDiagnoseEdit::showList);
    connect(completer->popup()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlainDiagnoseEdit::rhkSelected);
}

void PlainDiagnoseEdit::textChanged(const QString &text)
{
    if (!completer())
        createCompleter();
    QCompleter *rhk = completer();
    if (rhk && rhk->popup() && rhk->popup()->selectionModel()) {
        QItemSelectionModel *selection = rhk->popup()->selectionModel();
        const QModelIndex current = selection->currentIndex();
        // Without a current row the id and description stay as they are and nothing is announced,
        // so values given through setRhkId and setDescription are not lost here.
        if (!current.isValid())
            return;
        const QAbstractItemModel *model = selection->model();
        // Column 0 of the completer's model holds the catalogue id and column 2 the description;
        // column 1 is the code.
        m_description = model->index(current.row(), 2).data().toString();
        m_rhkId = model->index(current.row(), 0).data().toInt();
        // The popup can have a current row while the code is still unfinished: at "K0" the row's
        // values are dropped again, at "K02" they are kept. An id of 0 means that no diagnosis is
        // chosen.
        if (text.size() < 3) {
            m_rhkId = 0;
            m_description.clear();
        }
        emit descriptionChanged(m_description);
        return;
    }
    emit descriptionChanged(QString());
}

void PlainDiagnoseEdit::rhkSelected()
{
    // A move in the popup need not change the field's text, so the current row is read again here
    // with the text as it is.
    textChanged(text());
}

void PlainDiagnoseEdit::validateField()
{
    const QString code = text().trimmed();
    // A code typed whole without picking a row of the list is kept when the catalogue knows it.
    int id = 0;
    QString description;
    // The catalogue is asked only when the id or the description is lacking, so a picked row or a
    // stored diagnosis costs no query.
    if (code.size() >= 3 && (m_rhkId == 0 || m_description.isEmpty()) && catalogueCode(code, id, description)) {
        m_rhkId = id;
        m_description = description;
    }
    if (code.size() < 3 || m_description.isEmpty()) {
        clear();
        // clear() runs textChanged, but that leaves both members alone when the popup has no
        // current row, so they are reset here as well.
        m_description.clear();
        m_rhkId = 0;
    }
    emit descriptionChanged(m_description);
}

void PlainDiagnoseEdit::keyPressEvent(QKeyEvent *event)
{
    // The line edit's own handling of a typed character completes twice: once for the edit and
    // once more for the key. Each time the completer resets its model, finds the typed code and
    // moves the popup's current row to it. Inserting the character as an edit
    // (the same insertion, validator and signals) completes once. Other keys, and characters
    // typed with Ctrl, Alt or Meta (shortcuts), go the line edit's way.
    const QString typed = event->text();
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (completer() && !isReadOnly() && typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & commands)) {
        insert(typed);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PlainDiagnoseEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class goes first, so a whole code is checked through editingFinished and the test
    // below is left with unfinished ones. Focus lost to a popup is passed over: checking then
    // would empty "K0" while the user is still choosing from the list.
    QLineEdit::focusOutEvent(event);
    // The line edit announces the end of editing only for a complete code; a field left with an
    // unfinished one ("K0") would keep a code that the catalogue does not know.
    if (event->reason() != Qt::PopupFocusReason && !hasAcceptableInput())
        validateField();
}

// What opens depends on what the field holds. With an id, the list opens at that row; with text
// but no id, it opens on the text; with only a description, it opens if a row carries exactly that
// description. An empty field without specialties starts as if K had been typed, and with
// specialties it opens nothing.
void PlainDiagnoseEdit::showList()
{
    if (!completer())
        createCompleter();
    QCompleter *rhk = completer();
    if (!rhk)
        return;
    const QString code = text().trimmed();
    bool startWithK = false;
    if (!code.isEmpty() && m_rhkId == 0)
        rhk->complete();
    else if (code.isEmpty() && !DiagnosesSession::specialties())
        startWithK = true;

    const QAbstractItemModel *model = rhk->popup()->model();
    if (m_rhkId != 0) {
        rhk->complete();
        const QModelIndex row = firstMatch(model, 0, m_rhkId);
        if (row.isValid())
            showRow(rhk, row);
        return;
    }
    if (!m_description.isEmpty()) {
        const QModelIndex row = firstMatch(model, 2, m_description);
        if (row.isValid()) {
            rhk->complete();
            showRow(rhk, row);
            return;
        }
    }
    if (startWithK && !DiagnosesSession::specialties()) {
        // The event goes straight to the line edit's own handler, so the K passes the validator
        // and sets off the edit signals like a key the user pressed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("K"));
        QLineEdit::keyPressEvent(&press);
    }
}

void PlainDiagnoseEdit::mousePressEvent(QMouseEvent *e)
{
    // The base handler is not called, so a click opens the list and does not place the cursor.
    Q_UNUSED(e)
    showList();
}

OtherDiagnoseEdit::OtherDiagnoseEdit(QWidget *parent) : PlainDiagnoseEdit(parent) {}

void OtherDiagnoseEdit::createCompleter()
{
    auto *completer = new OtherRhkCompleter(this);
    // Without favourite codes there is nothing for the box to switch to, so it is hidden.
    if (completer->favoriteCodes()->rowCount() == 0)
        completer->checkBox()->hide();
    completer->setModelType(false, false);
    setCompleter(completer);
    connectCompleter(completer);
}

void OtherDiagnoseEdit::showList()
{
    if (!completer())
        createCompleter();
    // The list stays closed only when the field is empty yet still carries an id.
    if (!text().trimmed().isEmpty() || m_rhkId == 0)
        completer()->complete();
}

PlainDiagnoseDescEdit::PlainDiagnoseDescEdit(QWidget *parent) : QLineEdit(parent) {}

void PlainDiagnoseDescEdit::setDescText(const QString &txt)
{
    // A text of exactly 20 characters is shown whole; one of 21 is cut to 20 and gets the dots.
    setText(txt.size() <= 20 ? txt : txt.left(20) + QStringLiteral("..."));
    setToolTip(txt);
}

DiagnoseRowEdit::DiagnoseRowEdit(QWidget *parent) : QLineEdit(parent) {}

void DiagnoseRowEdit::mousePressEvent(QMouseEvent *e)
{
    Q_UNUSED(e)
    if (completer())
        completer()->complete();
}

// The completer belongs to the delegate's parent and not to an editor, so it outlives the
// short-lived cell editors that share it.
DiagnoseRowDelegate::DiagnoseRowDelegate(QWidget *parent) : QItemDelegate(parent), m_completer(new RhkCompleter(parent))
{
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::highlighted), this,
            [this](const QModelIndex &index) {
                // The index belongs to the completion model, so the code and description are read
                // from the same row there and kept until setModelData stores them.
                const QAbstractItemModel *model = m_completer->completionModel();
                m_code = model->index(index.row(), 1).data().toString();
                m_description = model->index(index.row(), 2).data().toString();
            });
    connect(this, &DiagnoseRowDelegate::userSelectedDiagnose, this, [this](QLineEdit *editor) {
        // With no code remembered, the text is emptied so that setModelData does not take it for a
        // code typed whole.
        if (m_code.isEmpty())
            editor->clear();
        editor->clearFocus();
        emit commitData(editor);
    });
    connect(this, &DiagnoseRowDelegate::clearSelection, this, [this] {
        m_code.clear();
        m_description.clear();
    });
}

QWidget *DiagnoseRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new DiagnoseRowEdit(parent);
    editor->setCompleter(m_completer);
    editor->setValidator(new QRegExpValidator(QRegExp(PlainDiagnoseEdit::codePattern()), editor));
    m_completer->setModelType(false, false);
    auto *self = const_cast<DiagnoseRowDelegate *>(this);
    // The editor is the connection's context, so the connection ends when the editor is deleted
    // and a later choice does not reach an old cell.
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), editor,
            [self, editor] { emit self->userSelectedDiagnose(editor); });
    return editor;
}

void DiagnoseRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void DiagnoseRowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString code = m_code;
    QString description = m_description;
    // A remembered row wins over the text. Without one, "k02" is looked up as "K02"; an empty
    // field returns early and the row keeps the code it had.
    if (code.isEmpty()) {
        // A whole code typed and left with Tab is taken when the classification knows it; one it
        // does not know is said so rather than dropped in silence.
        const auto *line = qobject_cast<QLineEdit *>(editor);
        const QString typed = line ? line->text().trimmed().toUpper() : QString();
        if (typed.isEmpty())
            return;
        description = RhkModel::codeDescription(typed);
        if (description.isEmpty()) {
            Notifier::warning(editor ? editor->window() : nullptr, tr("Diagnoos"),
                              tr("RHK-10 koodi %1 ei ole diagnooside loendis.").arg(typed));
            return;
        }
        code = typed;
    }
    model->setData(index.sibling(index.row(), 0), code, Qt::EditRole);
    model->setData(index.sibling(index.row(), 1), description, Qt::EditRole);
    // The slot behind this signal empties m_code and m_description, which this const method cannot
    // do itself. Left in place, they would be stored in the next cell that is committed.
    emit const_cast<DiagnoseRowDelegate *>(this)->clearSelection();
    // The list model announces no change of these two columns itself.
    emit model->layoutAboutToBeChanged();
    emit model->layoutChanged();
}
