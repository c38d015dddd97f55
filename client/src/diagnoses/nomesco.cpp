/*
 * Offers NOMESCO codes from one shared SQL model in a code field's popup and reports the row
 * chosen. The field builds its completer on first focus or click; from then on both a text change
 * and a moved popup selection reach NomescoEdit::textChanged, which reads the popup's current row
 * and emits nomescoSelected. Columns go by number, so the query, the headers and that reader must
 * keep one order.
 */
#include "client/src/diagnoses/nomesco.h"

#include "client/src/cache/model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

// The shared model belongs to the registry like the cache's own; it lives here because the
// cache library cannot depend on this area.
NomescoModel *Model::nomescoModel()
{
    if (!m_nomescoModel) {
        m_nomescoModel = new NomescoModel(this);
        NomescoModel *model = m_nomescoModel;
        // A refill reruns the query on the same object, so completers already holding the model
        // need no new one.
        m_refills.insert(model, [model] { model->refresh(); });
    }
    return m_nomescoModel;
}

NomescoModel::NomescoModel(QObject *parent) : QSqlQueryModel(parent)
{
    refresh();
}

void NomescoModel::refresh()
{
    setQuery(QStringLiteral("SELECT `code`, `name`, `desc` FROM NomescoList ORDER BY `code`"));
}

QVariant NomescoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("Kood");
    case 1: return tr("Grupp");
    case 2: return tr("Nimetus");
    default: return QVariant();
    }
}

NomescoCompleter::NomescoCompleter(NomescoEdit *edit) : QCompleter(edit), m_popup(new QTreeView(edit))
{
    m_popup->setRootIsDecorated(false);
    m_popup->setAlternatingRowColors(true);
    m_popup->setUniformRowHeights(true);
    setPopup(m_popup);
    setCompletionColumn(0);
    setCaseSensitivity(Qt::CaseInsensitive);
    if (Model *registry = Model::instance())
        setModel(registry->nomescoModel());
    m_popup->setColumnWidth(0, 60);
    m_popup->setColumnWidth(1, 120);
    // Must follow setPopup, which gives the view its model and with it the selection model
    // connected here.
    connect(m_popup->selectionModel(), &QItemSelectionModel::selectionChanged, edit, &NomescoEdit::textChanged);
    m_popup->setFixedSize(500, 300);
}

NomescoEdit::NomescoEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &NomescoEdit::textChanged);
}

void NomescoEdit::ensureCompleter()
{
    // Built on first use: a form holds several of these fields and the list view of each
    // costs more than the field itself.
    if (!completer())
        setCompleter(new NomescoCompleter(this));
}

void NomescoEdit::focusInEvent(QFocusEvent *e)
{
    ensureCompleter();
    QLineEdit::focusInEvent(e);
}

void NomescoEdit::textChanged()
{
    if (text().isEmpty())
        return;
    // Before the first focus or click there is no completer, so text set from code until then
    // reports nothing.
    QCompleter *nomesco = completer();
    if (!nomesco || !nomesco->popup() || !nomesco->popup()->selectionModel())
        return;
    const QItemSelectionModel *selection = nomesco->popup()->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (!current.isValid())
        return;
    const QAbstractItemModel *model = selection->model();
    Data::Nomesco chosen;
    chosen.setCode(model->index(current.row(), 0).data().toString().toUtf8());
    chosen.setName(model->index(current.row(), 1).data().toString());
    chosen.setDesc(model->index(current.row(), 2).data().toString());
    emit nomescoSelected(chosen);
}

void NomescoEdit::showList()
{
    ensureCompleter();
    QString typed = text().trimmed();
    QString key = QStringLiteral("E");
    // QLineEdit completes on key input, not on setText, so the last character is taken off and
    // typed again: "AB1" becomes "AB" and then "1". An empty field gets "E". The line edit inserts
    // the event's text, so Key_E serves for whatever character is replayed.
    if (!typed.isEmpty()) {
        key = typed.right(1);
        typed.chop(1);
        setText(typed);
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, key);
    QLineEdit::keyPressEvent(&press);
}

void NomescoEdit::mousePressEvent(QMouseEvent *e)
{
    Q_UNUSED(e)
    showList();
}
