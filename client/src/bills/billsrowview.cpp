/*
 * Composes a bill's rows in a tree view: opens cells for editing, checks what was typed and leads
 * on to the next cell. BillsRowModel stores and prices the values and resets on an edit, which
 * takes the view's current index away; edit() therefore remembers row and column as numbers, and
 * closeEditor and setCode go by them. addRow opens the code or description cell, and closing that
 * opens the quantity. setRowModel has to come first, as it sets up the columns and delegates. The
 * code editors and two facts about the session come through hooks, with fallbacks while these are
 * empty.
 */
#include "client/src/bills/billsrowview.h"

#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/priceentry.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/headerwidths.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/lineedit.h"
#include "client/src/link/socket.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include "client/src/kit/wiring.h"

namespace {
Wiring::StaticHook<BillsRowView::CodeEditorFactory> codeEditorFactoryHook("BillsRowView", "codeEditorFactory");
// The session's facts as the application tells them; a program without it (a window's test)
// reads them from the firm's settings and its company row.
Wiring::StaticHook<std::function<bool()>> specialtiesHook("BillsRowView", "specialtiesEnabled");
Wiring::StaticHook<std::function<bool()>> estonianHook("BillsRowView", "isEstonian");

BillsRowView::CodeEditorFactory &codeEditorFactory()
{
    return *codeEditorFactoryHook;
}

bool rowSpecialties()
{
    if (*specialtiesHook)
        return (*specialtiesHook)();
    return Socket::value("Specialtys/enabled", Data::FirmLevel, false).toBool();
}

bool rowEstonianFirm()
{
    return *estonianHook ? (*estonianHook)() : ClinicListModel::isEstonianFirm();
}

// defaultValue counts when the setting is not held; addRow uses this to start in the code cell in
// one mode and in the description in the other, under the same key.
bool firmFlag(const char *key, bool defaultValue = false, int level = 0)
{
    return Socket::value(QByteArray(key), Data::SettingLevels(level), defaultValue).toBool();
}
} // namespace

// Opening an editor in a view selects its whole text. Clearing that once it is shown lets the
// first key add to the old value instead of replacing it.
void BLineEdit::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    event->accept();
    deselect();
}

BillsRowEdit::~BillsRowEdit() = default;

QWidget *BillsRowEdit::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new BLineEdit(parent);
}

void BillsRowEdit::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

BillsRowDotEdit::~BillsRowDotEdit() = default;

QWidget *BillsRowDotEdit::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new LineEditDot(parent);
}

void BillsRowView::setCodeEditorFactory(const CodeEditorFactory &factory)
{
    codeEditorFactory() = factory;
}


void BillsRowView::setSessionFacts(const std::function<bool()> &specialtiesEnabled, const std::function<bool()> &isEstonian)
{
    *specialtiesHook = specialtiesEnabled;
    *estonianHook = isEstonian;
}

BillsRowView::BillsRowView(QWidget *parent) : QTreeView(parent)
{
    initKitResources();
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    // With CurrentChanged the mere move of the current cell opens an editor, by way of edit();
    // openCell relies on this to have the cell remembered.
    setEditTriggers(CurrentChanged | SelectedClicked);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row is one line of plain text: measuring each row's cells again on every resize of
    // the editor cost more than painting them.
    setUniformRowHeights(true);
}

BillsRowView::~BillsRowView() = default;

void BillsRowView::setRowModel(BillsRowModel *model)
{
    setModel(model);
    m_model = model;
    // Row numbers of the former model mean nothing in the new one; -1 makes setCode do nothing
    // until a cell is edited.
    m_editedRow = m_editedColumn = -1;
    const bool fund = model->kind() == Data::Bill::FundBill;
    const bool rowDoctor = firmFlag("Bills/rowDoctor");
    // The columns are hidden and sized first and the description made to stretch last: a stretched
    // column makes the header lay every section out again after each change of a width.
    QHeaderView *columns = header();
    columns->setStretchLastSection(false);
    const std::pair<int, int> widths[] = {{0, 90}, {1, 30}, {2, 50}, {3, fund ? 165 : 240}, {5, fund ? 40 : 100},
                                          {6, 50}, {7, 40}, {8, 50}, {9, 70}};
    for (const auto &[column, width] : widths) {
        // The tooth and the date columns take a width of their own on a Fund bill only. A title
        // wider than its column's values widens the column: it never runs into the next one.
        const bool own = fund || (column != 0 && column != 9);
        resizeSectionToFit(columns, column, own ? width : columns->sectionSize(column));
    }
    if (fund) {
        columns->setSectionHidden(9, false);
    } else {
        // The tooth column is shown under the same condition that lets BillsRowModel::flags make
        // it editable on a sales bill.
        columns->setSectionHidden(0, !firmFlag("Bills/cashTooth") || model->isSales());
        for (int column : {1, 9, 10})
            setColumnHidden(column, true);
    }
    columns->setSectionHidden(4, !rowDoctor);
    columns->setSectionResizeMode(3, QHeaderView::Stretch);
    if (rowDoctor)
        setItemDelegateForColumn(4, new DoctorItemDelegate(this));
    setItemDelegateForColumn(0, new BillsRowEdit(this));
    if (!fund)
        setItemDelegateForColumn(5, new BillsRowDotEdit(this));
    for (const auto &[column, search] : {std::pair<int, int>{2, 0}, std::pair<int, int>{3, 2}}) {
        QAbstractItemDelegate *delegate = codeEditorFactory()
                                              ? codeEditorFactory()(search, fund, model->isSales(), this)
                                              : new BillsRowEdit(this);
        setItemDelegateForColumn(column, delegate);
        // A code picked in the description column has to land in the code column as well, so both
        // delegates lead to setCode, which writes to column 2 of the remembered row.
        if (auto *prices = qobject_cast<PriceListItemDelegate *>(delegate))
            connect(prices, &PriceListItemDelegate::codeSelected, this, &BillsRowView::setCode);
    }
}

bool BillsRowView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (m_model && index.isValid()) {
        const bool fund = m_model->kind() == Data::Bill::FundBill;
        const QByteArray code = m_model->rows().value(index.row()).serviceCode();
        if (index.column() == 5 && fund)
            return false;
        // With the setting on, the price of a coded row opens only for codes found in
        // billEditCodes; a row without a code stays open for typing.
        if (index.column() == 6 && !fund && firmFlag("Bills/billEditAmount")) {
            const QString codes = Socket::value("Bills/billEditCodes", Data::FirmLevel, QString()).toString();
            if (!code.isEmpty() && !codes.contains(QString::fromUtf8(code)))
                return false;
        }
        // A Fund price comes from the price list; only code 5999 or profile V99 opens it.
        if (index.column() == 6 && fund && code != "5999" && m_model->appointProfile() != "V99")
            return false;
        // Noted after the refusals, so a refused cell does not displace the one remembered.
        m_editedRow = index.row();
        m_editedColumn = index.column();
    }
    return QTreeView::edit(index, trigger, event);
}

// A cell still being edited is written before the current cell moves: writing a row resets the
// model, which must not happen inside the view's own change of the current cell (its indexes would
// be gone while it still uses them).
void BillsRowView::commitOpenEditor()
{
    const QModelIndex open = currentIndex();
    QWidget *editor = open.isValid() ? indexWidget(open) : nullptr;
    if (!editor || state() != EditingState)
        return;
    commitData(editor);
    // The base class is called by name to pass by this class's closeEditor, which would check the
    // text and open the next cell.
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void BillsRowView::openCell(int row, int column)
{
    commitOpenEditor();
    // Made after the commit, whose reset would have voided an earlier index.
    const QModelIndex cell = model()->index(row, column);
    setCurrentIndex(cell);
    QTreeView::edit(cell, AllEditTriggers, nullptr);
}

// Only the code, the description and a Fund coefficient get special handling. A refused code or
// coefficient opens the same cell again; an empty text closes without a check, so a cell can be
// left blank.
void BillsRowView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex current = currentIndex();
    const auto inColumn = [&](int column) {
        return current.column() == column || m_editedColumn == column;
    };
    const bool fund = m_model && m_model->kind() == Data::Bill::FundBill;
    const bool checked = m_model && (inColumn(2) || inColumn(3) || (inColumn(5) && fund));
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!checked || (line && line->text().isEmpty()))
        return QTreeView::closeEditor(editor, hint);
    if (!line)
        return;
    if (inColumn(5) && fund) {
        bool ok = false;
        const double coefficient = line->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // 0,4 is read as 0.4 and passes; 1.5 or text that is no number opens the cell again.
        if (!ok || coefficient < 0 || coefficient > 1) {
            QTreeView::edit(model()->index(m_editedRow, 5), AllEditTriggers, nullptr);
            return;
        }
    }
    // The edit has reset the model, which takes the current index with it: the remembered cell
    // tells which column was edited.
    if (inColumn(2) && !priceListCodeExists(line->text())) {
        QTreeView::edit(model()->index(m_editedRow, 2), AllEditTriggers, nullptr);
        return;
    }
    // Copied first: closing with a hint can move the current cell, and edit() would then overwrite
    // the remembered one.
    const int row = m_editedRow;
    const int column = m_editedColumn;
    QTreeView::closeEditor(editor, hint);
    if (row >= 0 && (column == 2 || column == 3))
        openCell(row, 7);
}

void BillsRowView::addRow()
{
    if (!m_model)
        return;
    // A code still in the editor must reach the model before the search below, or its row would
    // pass for an empty one.
    commitOpenEditor();
    const Data::BillRowList &rows = m_model->rows();
    for (int row = 0; row < rows.size(); ++row) {
        // A row without a code is opened instead of adding a second empty one.
        if (rows.at(row).serviceCode().isEmpty())
            return openCell(row, 2);
    }
    const bool specialtyMode = rowSpecialties();
    if (!specialtyMode && rowEstonianFirm()) {
        for (int row = 0; row < rows.size(); ++row) {
            if (m_model->index(row, 2).data(Qt::EditRole).toString() == QLatin1String("5"))
                return openCell(row, 2);
        }
    }
    m_model->appendRow(m_model->newRow());
    const int added = m_model->rows().size() - 1;
    if (!specialtyMode) {
        setCurrentIndex(model()->index(added, 2));
        QTreeView::edit(model()->index(added, firmFlag("Bills/billFocusRowDesc", false, 2) ? 3 : 2), AllEditTriggers, nullptr);
    } else {
        setCurrentIndex(model()->index(added, 3));
        QTreeView::edit(model()->index(added, firmFlag("Bills/billFocusRowDesc", true, 2) ? 3 : 2), AllEditTriggers, nullptr);
    }
}

void BillsRowView::deleteRow()
{
    if (!m_model || !selectionModel() || !selectionModel()->hasSelection() || m_model->rows().isEmpty())
        return;
    // selectedRows lists just the rows selected in full; with single cells the first of them tells
    // the row. The number is taken before the removal, whose reset empties the selection.
    const QModelIndexList selected = selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? selectionModel()->selectedIndexes().first().row() : selected.first().row();
    m_model->removeRowAt(row);
    m_model->recalcTotal();
    reset();
}

void BillsRowView::setCode(const QString &code)
{
    if (!m_model || m_editedRow < 0)
        return;
    // Writing to the code column makes the model fill in the name and work out the price. The text
    // goes as UTF-8 bytes, as the model reads it with toByteArray.
    m_model->setData(m_model->index(m_editedRow, 2), code.toUtf8(), Qt::EditRole);
}

void BillsRowView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is bound to the DoubleClicked trigger, which the constructor does not set, so a
    // view that is to offer the menu needs that trigger added.
    if (!(editTriggers() & DoubleClicked))
        return;
    QMenu menu(this);
    menu.addAction(QIcon(QStringLiteral(":/images/images/add_16x16.png")), QStringLiteral("&Lisa rida"), this,
                   &BillsRowView::addRow);
    if (currentIndex().isValid())
        menu.addAction(QIcon(QStringLiteral(":/images/images/delete_16x16.png")), QStringLiteral("&Kustuta rida"), this,
                       &BillsRowView::deleteRow);
    menu.exec(event->globalPos());
}
