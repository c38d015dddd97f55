/*
 * Collects the filter for viewing a contract: period, number, version and clinic. The constructor
 * fills the choices, and parameters() reads them back, leaving the clinic out.
 */
#include "client/src/ehealth/rtacontract.h"

#include "ui_rtacontract.h"

#include "client/src/ehealth/fundforms.h"
#include "client/src/link/socket.h"

RTAContract::RTAContract(QWidget *parent) : QDialog(parent), ui(new Ui::RTAContract)
{
    ui->setupUi(this);
    const int year = Socket::dateTime().date().year();
    ui->contractYear->addItem(tr("kogu lepingu kehtivusperiood"));
    // With 2024 as the current year the list runs from 2027 down to 2022. The entry above it
    // carries no data, so choosing it yields an invalid "year".
    for (int shown = year + 3; shown >= year - 2; --shown)
        ui->contractYear->addItem(QString::number(shown), shown);
    ui->contractYear->setCurrentIndex(ui->contractYear->findData(year));
    fillRtaCodes(ui->contractVersion, QStringLiteral("contractversion"));
    setUpClinicChoice(ui->clinicSelect);
    if (!clinicsLocked()) {
        ui->clinicLabel->hide();
        ui->clinicSelect->hide();
    }
}

RTAContract::~RTAContract()
{
    delete ui;
}

QVariantMap RTAContract::parameters() const
{
    return {{QStringLiteral("year"), ui->contractYear->currentData()},
            {QStringLiteral("num"), ui->contractNumber->text().trimmed()},
            {QStringLiteral("version"), ui->contractVersion->currentData()}};
}
