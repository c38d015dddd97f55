/*
 * Shows the lines of one document beside a side bar that switches between the document's header
 * and the selected line's product. setContext has to come first, since showDocument does nothing
 * without a context; showDocument then builds a new model and wires its selection to the side bar.
 */
#include "client/src/ordering/materialsorderdetailstabwidget.h"
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/ordering/citopickorderitemsmodel.h"
#include "ui_materialsorderdetailstab.h"

#include <QHeaderView>
#include <QItemSelectionModel>

MaterialsOrderDetailsTabWidget::MaterialsOrderDetailsTabWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::MaterialsOrderDetailsTab)
{
    ui->setupUi(this);
    auto *numbers = new NumericViewDelegate(this);
    // Column delegates are kept by the view, so they survive the model changes in showDocument.
    for (int column = CitoPickOrderItemsModel::QuantityColumn; column <= CitoPickOrderItemsModel::TotalColumn; ++column)
        ui->items->setItemDelegateForColumn(column, numbers);
}

MaterialsOrderDetailsTabWidget::~MaterialsOrderDetailsTabWidget()
{
    delete ui;
}

void MaterialsOrderDetailsTabWidget::setContext(CitoContext *context)
{
    if (context == m_context)
        return;
    m_context = context;
    // A document of the former context must not stay on show. The old model itself lives until the
    // next showDocument or the widget's end.
    m_documentId.clear();
    ui->items->setModel(nullptr);
}

void MaterialsOrderDetailsTabWidget::showDocument(const QString &id)
{
    if (!m_context)
        return;
    // setModel replaces the selection model without deleting the old one, so the pointer is taken
    // beforehand and released below. The view is detached before its model is deleted.
    QItemSelectionModel *oldSelection = ui->items->selectionModel();
    ui->items->setModel(nullptr);
    delete m_model;
    if (oldSelection)
        oldSelection->deleteLater();
    m_model = new CitoPickOrderItemsModel(m_context, this);
    m_model->setDocumentId(id);
    ui->items->setModel(m_model);
    // Detaching the model emptied the header, so hiding and sizing are applied anew for each
    // document.
    ui->items->hideColumn(CitoPickOrderItemsModel::IdColumn);
    ui->items->hideColumn(CitoPickOrderItemsModel::ProductIdColumn);
    ui->items->horizontalHeader()->setSectionResizeMode(CitoPickOrderItemsModel::NameColumn, QHeaderView::Stretch);
    for (int column = CitoPickOrderItemsModel::QuantityColumn; column <= CitoPickOrderItemsModel::TotalColumn; ++column)
        ui->items->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    ui->orderDetails->setContext(m_context);
    ui->orderDetails->setDocumentId(id);
    ui->sidebar->setCurrentWidget(ui->orderDetails);
    m_documentId = id;
    connect(ui->items->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MaterialsOrderDetailsTabWidget::showCurrentProductDetails);
}

void MaterialsOrderDetailsTabWidget::showCurrentProductDetails()
{
    const QModelIndexList rows =
        ui->items->selectionModel() ? ui->items->selectionModel()->selectedRows(CitoPickOrderItemsModel::ProductIdColumn)
                                    : QModelIndexList();
    if (rows.isEmpty()) {
        ui->sidebar->setCurrentWidget(ui->orderDetails);
        return;
    }
    ui->productDetails->setContext(m_context);
    ui->productDetails->setProductId(rows.first().data(Qt::DisplayRole).toLongLong());
    ui->sidebar->setCurrentWidget(ui->productDetails);
}

void MaterialsOrderDetailsTabWidget::on_productDetails_visibilityChanged(bool visible)
{
    if (visible)
        return;
    ui->sidebar->setCurrentWidget(ui->orderDetails);
    // Clearing the selection re-enters showCurrentProductDetails, which finds no rows and picks
    // the header panel again, so the two agree.
    if (ui->items->selectionModel())
        ui->items->selectionModel()->clearSelection();
}
