/*
 * Lets the user choose a clinic, a period and, for benefit bills, the kind of bill, in one dialog
 * with two modes fixed at construction. The period buttons set the limits and values of both date
 * fields, while periodKind() and orderType() turn the checked buttons into codes for the caller.
 * The on_..._ slots are connected by name in setupUi().
 */
#include "client/src/ehealth/hkproteesorder.h"

#include "ui_hkproteesorder.h"

#include "client/src/ehealth/fundforms.h"
#include "client/src/link/socket.h"

namespace {
const QDate EarliestOrder(2010, 1, 1);
const QDate EarliestBenefitBill(2017, 1, 1);
} // namespace

HKProteesOrder::HKProteesOrder(bool benefitBills, QWidget *parent) : QDialog(parent), ui(new Ui::HKProteesOrder)
{
    ui->setupUi(this);
    // Comes after setupUi(), so that the toggle reaches on_radioThis_toggled(), which fills the
    // dates.
    ui->radioThis->setChecked(true);
    setUpClinicChoice(ui->clinicSelect);
    if (!clinicsLocked()) {
        ui->clinicSelect->hide();
        ui->clinicLabel->hide();
    }
    if (benefitBills) {
        const bool treatment = Socket::value("Company/HKHyvitis", Data::UserLevel, false).toBool();
        const bool prosthetics = Socket::value("Company/HKPHyvitis", Data::UserLevel, false).toBool();
        ui->typeProtees->hide();
        // With both settings on, both kinds are offered and treatment is preselected.
        ui->typeRavi->setVisible(treatment);
        ui->typeRaviP->setVisible(prosthetics);
        (treatment ? ui->typeRavi : ui->typeRaviP)->setChecked(true);
        ui->period->hide();
        setWindowTitle(tr("Hüvitise arved"));
        ui->btnOrder->setText(tr("Vaata arveid"));
        // Opens the range that the period button had narrowed to this month, so this must follow
        // it; the upper limit stays.
        ui->dateFrom->setMinimumDate(EarliestBenefitBill);
        ui->dateTo->setMinimumDate(EarliestBenefitBill);
    } else {
        ui->typeSelect->hide();
    }
}

HKProteesOrder::~HKProteesOrder()
{
    delete ui;
}

QString HKProteesOrder::periodKind() const
{
    return ui->radioThis->isChecked() ? QStringLiteral("prh_jk") : QStringLiteral("prh_ek");
}

QString HKProteesOrder::orderType() const
{
    if (ui->typeRavi->isChecked())
        return QStringLiteral("ZH");
    if (ui->typeRaviP->isChecked())
        return QStringLiteral("ZP");
    // What remains when neither benefit kind is checked.
    return QStringLiteral("PRH");
}

void HKProteesOrder::on_btnCancel_clicked()
{
    reject();
}

void HKProteesOrder::on_btnOrder_clicked()
{
    accept();
}

void HKProteesOrder::on_radioThis_toggled(bool checked)
{
    if (!checked)
        return;
    const QDate today = Socket::dateTime().date();
    const QDate first(today.year(), today.month(), 1);
    // The range is set before the date, since a date edit forces its value into the current range.
    ui->dateFrom->setDateRange(first, today);
    ui->dateFrom->setDate(first);
    ui->dateTo->setDateRange(first, today);
    ui->dateTo->setDate(today);
}

void HKProteesOrder::on_radioPrev_toggled(bool checked)
{
    if (!checked)
        return;
    // The same day a month back; the 31st becomes the last day of a shorter month.
    const QDate last = Socket::dateTime().date().addMonths(-1);
    // On 15 May 2024 the range ends on 15 April, not at the end of April, and the fields start as
    // 1 and 15 April.
    ui->dateFrom->setDateRange(EarliestOrder, last);
    ui->dateFrom->setDate(QDate(last.year(), last.month(), 1));
    ui->dateTo->setDateRange(EarliestOrder, last);
    ui->dateTo->setDate(last);
}
