/*
 * Divides a wanted quantity between stock and back order in two fields the user may still change.
 * Call setChangeResponse before setWantedQuantity, which compares with the stored available
 * quantity, then run(), and read choice() and both quantities afterwards. Closing the dialog
 * without its button box leaves the choice at NoChoice.
 */
#include "client/src/ordering/materialsorderquantitydialog.h"
#include "ui_materialsorderquantitydialog.h"

namespace {
// Returns a reference so that setRunHook can assign to it; the local static is built on first use.
std::function<void(MaterialsOrderQuantityDialog *)> &runHook()
{
    static std::function<void(MaterialsOrderQuantityDialog *)> hook;
    return hook;
}
} // namespace

MaterialsOrderQuantityDialog::MaterialsOrderQuantityDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::MaterialsOrderQuantityDialog)
{
    ui->setupUi(this);
}

MaterialsOrderQuantityDialog::~MaterialsOrderQuantityDialog()
{
    delete ui;
}

void MaterialsOrderQuantityDialog::setChangeResponse(const Data::Cito::BasketItemChangeResponse &response)
{
    m_availableQuantity = response.availableQuantity();
    // A negative stock figure must not become the field's upper limit.
    ui->quantity->setMaximum(qMax(0, m_availableQuantity));
    ui->info->setText(tr("Laost müüdav kogus vaid %1").arg(m_availableQuantity));
    const bool ordered = response.orderedQuantity() != 0;
    ui->orderedLabel->setVisible(ordered);
    ui->ordered->setVisible(ordered);
    ui->ordered->setText(QString::number(response.orderedQuantity()));
}

void MaterialsOrderQuantityDialog::setWantedQuantity(int quantity)
{
    // With 3 available, a wish for 10 gives 3 and 7, a wish for 2 gives 2 and 0.
    if (m_availableQuantity < quantity) {
        ui->quantity->setValue(m_availableQuantity);
        ui->backorder->setValue(quantity - m_availableQuantity);
    } else {
        ui->quantity->setValue(quantity);
        ui->backorder->setValue(0);
    }
}

int MaterialsOrderQuantityDialog::quantity() const
{
    return ui->quantity->value();
}

int MaterialsOrderQuantityDialog::backOrderQuantity() const
{
    return ui->backorder->value();
}

void MaterialsOrderQuantityDialog::on_buttons_accepted()
{
    m_choice = Accepted;
}

void MaterialsOrderQuantityDialog::on_buttons_rejected()
{
    m_choice = Canceled;
}

void MaterialsOrderQuantityDialog::run(MaterialsOrderQuantityDialog *dialog)
{
    if (runHook())
        runHook()(dialog);
    else
        dialog->exec();
}

void MaterialsOrderQuantityDialog::setRunHook(const std::function<void(MaterialsOrderQuantityDialog *)> &hook)
{
    runHook() = hook;
}
