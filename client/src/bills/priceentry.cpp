/*
 * Completes codes or names from one of the cache's code lists and turns the chosen entry into the
 * value a cell stores. The delegate owns one completer and lends it to each PriceLineEdit it
 * creates; the editor replays a keystroke when shown, which opens the popup. A choice leaves
 * either through setModelData into the row model or through activated() as the codeSelected
 * signal. The completer's column decides how text is matched and how it is looked up again
 * afterwards.
 */
#include "client/src/bills/priceentry.h"

#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/link/socket.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

PriceListCompleter::PriceListCompleter(int column, bool fund, bool goods, QObject *parent)
    : QCompleter(parent), m_popupView(new QTreeView), m_goods(goods), m_fund(fund), m_column(column)
{
    // The list is set before the popup, because the popup's header has columns to size and hide
    // only once setPopup() has given it a model with columns.
    changeModel(false);
    setPopup(m_popupView);
    setCompletionColumn(column);
    setCaseSensitivity(Qt::CaseInsensitive);
    // Columns 2 and 8 match the typed text anywhere, the others only from the start. The list is
    // declared unsorted, so the completer scans it instead of relying on an order the rows may not
    // have.
    setFilterMode(column == 2 || column == 8 ? Qt::MatchContains : Qt::MatchStartsWith);
    setModelSorting(QCompleter::UnsortedModel);
    m_popupView->header()->hide();
    m_popupView->setColumnWidth(0, 50);
    m_popupView->setColumnHidden(1, goods);
    m_popupView->setColumnWidth(1, 100);
    // Without a model yet (no cache) the header has no sections to stretch: Qt would crash.
    if (m_popupView->header()->count() > 2)
        m_popupView->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_popupView->header()->setStretchLastSection(false);
    for (int hidden : {3, 4, 5, 6, 8})
        m_popupView->setColumnHidden(hidden, true);
    if (!fund && !goods)
        m_popupView->setStyleSheet(QStringLiteral("padding-top: 16px;"));
    m_popupView->setRootIsDecorated(false);
    m_popupView->setAlternatingRowColors(true);
    m_popupView->setFixedHeight(200);
}

void PriceListCompleter::changeModel(bool show)
{
    Model *holder = Model::instance();
    QAbstractItemModel *codes = nullptr;
    if (holder)
        codes = m_fund ? holder->fundCodesModel() : m_goods ? holder->goodsCodesModel() : holder->clinicCodesModel();
    // Setting the same list again would needlessly reset the completer and its popup.
    if (model() != codes)
        setModel(codes);
    if (show && qobject_cast<QLineEdit *>(widget()))
        complete();
}

QString PriceListCompleter::pathFromIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    // Column 8 is only searched: the text put into the editor for a match there comes from column
    // 1 of the same row.
    const int column = m_column == 8 ? 1 : m_column;
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

PriceLineEdit::PriceLineEdit(bool fund, bool goods, QWidget *parent) : QLineEdit(parent), m_fund(fund), m_goods(goods) {}

void PriceLineEdit::showEvent(QShowEvent *event)
{
    event->accept();
    deselect();
    setFocus();
    QString key;
    QString current = text();
    // setText() alone does not start the completer, so the last character goes in as a key press:
    // "5100" becomes "510", then the event types "0" and the text is whole again.
    if (!current.isEmpty()) {
        key = current.right(1);
        current.chop(1);
        setText(current);
    } else if (m_fund) {
        key = QStringLiteral("5");
    } else if (!m_goods) {
        key = Socket::value("Bills/startsWith", Data::FirmLevel, QStringLiteral("5")).toString();
    }
    if (key.isEmpty())
        return;
    // QLineEdit inserts the event's text, so Key_5 serves for whatever character `key` holds.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, key);
    keyPressEvent(&press);
}

PriceListItemDelegate::PriceListItemDelegate(int column, bool fund, bool storesText, bool goods, QObject *parent)
    : QItemDelegate(parent), m_completer(new PriceListCompleter(column, fund, goods, this)), m_storesText(storesText),
      m_fund(fund), m_goods(goods), m_column(column)
{
    // The filter sees the popup's moves and resizes, which the delegate uses to keep it aligned
    // with the view.
    m_completer->popup()->installEventFilter(this);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this, &PriceListItemDelegate::activated);
}

QWidget *PriceListItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new PriceLineEdit(m_fund, m_goods, parent);
    // The completer is the delegate's child, not the editor's, so it outlives each editor and
    // serves the next one.
    editor->setCompleter(m_completer);
    return editor;
}

void PriceListItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

int PriceListItemDelegate::findRow(int column, const QString &text) const
{
    const QAbstractItemModel *codes = m_completer->model();
    if (!codes)
        return -1;
    // The comparison is exact and case-sensitive, unlike the completion; of several equal texts
    // the first row wins.
    for (int row = 0; row < codes->rowCount(); ++row) {
        if (codes->index(row, column).data(Qt::EditRole).toString() == text)
            return row;
    }
    return -1;
}

void PriceListItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QString text = edit->text();
    // Outside column 2 a text-storing delegate keeps what was typed, even when the list does not
    // know it. In column 2 the text has to be found in the list.
    if (m_storesText && index.column() != 2) {
        model->setData(index, text, Qt::EditRole);
        return;
    }
    const int row = findRow(m_column, text);
    // A text that is not in the list leaves the model as it was.
    if (row < 0)
        return;
    const QAbstractItemModel *codes = m_completer->model();
    QVariant value;
    // A text-storing delegate writes the list's column 0. Otherwise column 5 chooses the source:
    // nonzero takes column 4, zero takes column 3. Either way the value goes to column 2 of the
    // edited row.
    if (m_storesText)
        value = codes->index(row, 0).data(Qt::DisplayRole);
    else
        value = codes->index(row, 5).data().toInt() != 0 ? codes->index(row, 4).data() : codes->index(row, 3).data();
    model->setData(index.sibling(index.row(), 2), value, Qt::EditRole);
}

bool PriceListItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_completer->popup()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        auto *edit = qobject_cast<PriceLineEdit *>(QApplication::focusWidget());
        // A cell editor's parent is the view's viewport, and the viewport's parent is the view
        // itself. The popup takes the view's width and left edge but sits just below the editor.
        QWidget *viewport = edit ? edit->parentWidget() : nullptr;
        QWidget *view = viewport ? viewport->parentWidget() : nullptr;
        if (view) {
            QWidget *popup = m_completer->popup();
            // Resizing and moving the popup send new events to this filter; acting only on a
            // difference ends that loop.
            if (popup->width() != view->width())
                popup->setFixedWidth(view->width());
            const QPoint place(view->mapToGlobal(QPoint(0, 0)).x(), edit->mapToGlobal(QPoint(0, edit->height())).y());
            if (popup->pos() != place)
                popup->move(place);
        }
    }
    return QItemDelegate::eventFilter(object, event);
}

void PriceListItemDelegate::activated(const QString &text)
{
    QString code = text;
    // When names are completed, the activated text is a name and is replaced by column 0 of its
    // row. A name that is not found is passed on unchanged.
    if (m_column == 2) {
        const int row = findRow(2, text);
        if (row >= 0)
            code = m_completer->model()->index(row, 0).data(Qt::DisplayRole).toString();
    }
    emit codeSelected(code);
}

void registerPriceEntry()
{
    BillsRowView::setCodeEditorFactory([](int searchColumn, bool fund, bool sales, QObject *parent) {
        return new PriceListItemDelegate(searchColumn, fund, true, sales, parent);
    });
}
