/*
 * Asks the server to put an earlier order into the basket and shows the result rows when the reply
 * comes. Two requests are independent: the client's details decide whether back orders may be
 * chosen, and the import's reply decides which labels and buttons appear. The tick box feeds the
 * results model, and accepting the dialog passes the model's remaining quantities to the
 * back-order manager.
 */
#include "client/src/ordering/materialsbasketimportdialog.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketimportresultsmodel.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"
#include "ui_materialsbasketimport.h"

#include <QPushButton>

MaterialsBasketImportDialog::MaterialsBasketImportDialog(CitoContext *context, QWidget *parent)
    : QDialog(parent), ui(new Ui::MaterialsBasketImport), m_context(context)
{
    ui->setupUi(this);
    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
    m_model = new CitoBasketImportResultsModel(this);
    ui->items->setModel(m_model);
    ui->items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->successLabel->hide();
    ui->backOrderLabel->hide();
    ui->noBackOrder->hide();
    // Asked after the model and the widgets exist, since the answer sets the tick box and, through
    // its slot, the model.
    context->client().then(this, &MaterialsBasketImportDialog::receiveClient);
}

MaterialsBasketImportDialog::~MaterialsBasketImportDialog()
{
    delete ui;
}

void MaterialsBasketImportDialog::importOrder(const QString &orderId)
{
    m_overlay->show();
    Data::Request request(Data::CitoBasketFromOrderType);
    request.setParameter(QStringLiteral("orderId"), orderId);
    m_context->send(request).then(this, &MaterialsBasketImportDialog::receiveResponse);
}

// A client without an id, or one allowed to back-order, keeps the free choice. Otherwise the box
// is ticked and locked, which also tells the model that back orders are not wanted.
void MaterialsBasketImportDialog::receiveClient(const Data::Cito::Client &client)
{
    if (client.id() == 0 || client.backOrdersAllowed())
        return;
    ui->noBackOrder->setChecked(true);
    ui->noBackOrder->setEnabled(false);
    ui->backOrderLabel->setText(tr("Kõiki tooteid ei olnud võimalik soovitud koguses ostukorvi lisada"));
}

void MaterialsBasketImportDialog::receiveResponse(const Data::Response &response)
{
    const Data::CitoBasketImportResultList results = response.data().value<Data::CitoBasketImportResultList>();
    const bool failed = response.status() != Data::StatusSuccess;
    const bool partial = Data::CitoBasketImportResult::hasBackOrder(results);
    ui->backOrderLabel->setVisible(partial);
    ui->noBackOrder->setVisible(partial);
    // A failed import is no success to report.
    if (failed) {
        ui->successLabel->setText(tr("Toodete lisamine ostukorvi nurjus"));
        ui->successLabel->setStyleSheet(QStringLiteral("color: #b00000;\nborder: 1px solid #b00000;\nbackground: white;"));
    }
    ui->successLabel->setVisible(!partial);
    // With no missing quantities there is nothing to decide, so the buttons shrink to a single OK.
    if (!partial)
        ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    m_model->setResults(results);
    m_overlay->hide();
    // The import changes the basket on the server, so the item model held by the context is
    // reloaded for the windows that use it.
    m_context->basketItemsModel()->reload();
}

void MaterialsBasketImportDialog::on_noBackOrder_stateChanged(int state)
{
    // State 0 is an unticked box: leaving "no back order" unticked means back orders are wanted.
    m_model->setBackOrdersWanted(state == 0);
}

void MaterialsBasketImportDialog::on_buttonBox_accepted()
{
    // Products with a back-order quantity of 0 are passed over; the others are handed on before
    // the dialog closes.
    for (const Data::CitoBasketImportResult &result : m_model->results()) {
        if (result.quantityBackOrder() != 0)
            m_context->backOrderManager()->addBackOrder(result.productId(), int(result.quantityBackOrder()));
    }
    accept();
}
