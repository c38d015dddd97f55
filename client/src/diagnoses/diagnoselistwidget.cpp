/*
 * Shows a DiagnoseListModel in a tree view with buttons to add and remove rows. The constructor
 * gives the code, kind and type columns their editors and connects the signals that can change
 * what the buttons allow to updateButtons. JSON goes straight through to the model. The read-only
 * state is kept here for the buttons and passed on to the model for its cells.
 */
#include "client/src/diagnoses/diagnoselistwidget.h"

#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/diagnoselistwidget_p.h"
#include "client/src/kit/comboboxitemdelegate.h"
#include "data/core/textutil.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// Each entry shows its text and carries the stored value under Qt::UserRole. The parent owns the
// model, and the model owns its entries.
QStandardItemModel *choices(const QList<QPair<QVariant, QString>> &items, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (const auto &item : items) {
        auto *row = new QStandardItem(item.second);
        row->setData(item.first, Qt::UserRole);
        model->appendRow(row);
    }
    return model;
}

} // namespace

DiagnoseListWidgetPrivate::DiagnoseListWidgetPrivate(DiagnoseListWidget *widget)
    : q(widget), model(new DiagnoseListModel(this))
{
}

void DiagnoseListWidgetPrivate::updateButtons()
{
    // A negative maximum means no limit. With a maximum of 3, adding is possible at 2 rows and
    // stops at 3.
    ui.btnAdd->setEnabled(!readOnly && (maximumCount < 0 || model->rowCount() < maximumCount));
    ui.btnRemove->setEnabled(!readOnly && ui.treeView->selectionModel()->hasSelection());
}

void DiagnoseListWidgetPrivate::appendRow()
{
    model->appendRow();
    // The new row is the last one, and its code cell is opened at once so that the user can type
    // or choose.
    ui.treeView->edit(model->index(model->rowCount() - 1, 0));
}

void DiagnoseListWidgetPrivate::removeSelection()
{
    // Only the first selected row is removed; without a selection nothing happens.
    const QModelIndexList rows = ui.treeView->selectionModel()->selectedRows(0);
    if (!rows.isEmpty())
        model->removeRow(rows.first().row());
}

DiagnoseListWidget::DiagnoseListWidget(QWidget *parent) : QWidget(parent), d(new DiagnoseListWidgetPrivate(this))
{
    d->ui.setupUi(this);

    const QStringList kinds{QStringLiteral("MAIN"),   QStringLiteral("MAIN_COMPL"), QStringLiteral("BY_ILLNESS"),
                            QStringLiteral("ALLERGY"), QStringLiteral("IMMCTR"),    QStringLiteral("IMMEFF"),
                            QStringLiteral("OUTER"),   QStringLiteral("TNM")};
    QList<QPair<QVariant, QString>> kindItems;
    for (const QString &kind : kinds)
        kindItems.append({kind, Data::diagnosisTypeText(kind)});
    auto *kindDelegate = new ComboBoxItemDelegate(this);
    kindDelegate->setModel(choices(kindItems, this));
    QList<QPair<QVariant, QString>> typeItems;
    // The values 1 to 3 are what the model stores; a new row starts with 3.
    for (int type = 1; type <= 3; ++type)
        typeItems.append({type, Data::diagnosisKindText(quint8(type))});
    auto *typeDelegate = new ComboBoxItemDelegate(this);
    typeDelegate->setModel(choices(typeItems, this));

    QTreeView *view = d->ui.treeView;
    // The model has to be set before selectionModel() is connected below, because setModel gives
    // the view a new selection model.
    view->setModel(d->model);
    auto *codeDelegate = new DiagnoseRowDelegate(this);
    view->setItemDelegateForColumn(0, codeDelegate);
    view->setItemDelegateForColumn(2, kindDelegate);
    view->setItemDelegateForColumn(3, typeDelegate);
    view->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, d, &DiagnoseListWidgetPrivate::updateButtons);
    // When a code editor closes, the selection is dropped, which also switches the remove button
    // off through updateButtons.
    connect(codeDelegate, &QAbstractItemDelegate::closeEditor, view, [view] { view->clearSelection(); });
    connect(d->ui.btnAdd, &QPushButton::clicked, d, &DiagnoseListWidgetPrivate::appendRow);
    connect(d->ui.btnRemove, &QPushButton::clicked, d, &DiagnoseListWidgetPrivate::removeSelection);
    connect(d, &DiagnoseListWidgetPrivate::readOnlyChanged, d, &DiagnoseListWidgetPrivate::updateButtons);
    connect(d, &DiagnoseListWidgetPrivate::readOnlyChanged, d->model, &DiagnoseListModel::setReadOnly);
    connect(d->model, &QAbstractItemModel::rowsInserted, d, &DiagnoseListWidgetPrivate::updateButtons);
    connect(d->model, &QAbstractItemModel::rowsRemoved, d, &DiagnoseListWidgetPrivate::updateButtons);
    // fromJson reports a reset and no single rows, so the row limit is checked again here.
    connect(d->model, &QAbstractItemModel::modelReset, d, &DiagnoseListWidgetPrivate::updateButtons);
}

DiagnoseListWidget::~DiagnoseListWidget()
{
    delete d;
}

void DiagnoseListWidget::fromJson(const QJsonValue &value)
{
    d->model->fromJson(value);
}

QJsonValue DiagnoseListWidget::toJson() const
{
    return d->model->toJson();
}

bool DiagnoseListWidget::isEmpty() const
{
    // Counts rows that have no code yet, so this can be false while toJson gives an empty array.
    return d->model->rowCount() == 0;
}

void DiagnoseListWidget::setReadOnly(bool readOnly)
{
    // The member is set before the signal, because updateButtons reads it and not the signal's
    // argument.
    d->readOnly = readOnly;
    emit d->readOnlyChanged(readOnly);
}

void DiagnoseListWidget::setMaximumCount(int count)
{
    // Limits only the add button: fromJson may load more rows, and rows already there stay. No
    // signal tells of the new limit, so the buttons are updated directly.
    d->maximumCount = count;
    d->updateButtons();
}

void DiagnoseListWidget::setColumnHidden(int column, bool hide)
{
    // Only the view changes; a hidden column keeps its values, and toJson still writes them.
    d->ui.treeView->setColumnHidden(column, hide);
}

DiagnoseListModel *DiagnoseListWidget::model() const
{
    // The widget's private object keeps owning the model, so the pointer is good only as long as
    // the widget lives.
    return d->model;
}
