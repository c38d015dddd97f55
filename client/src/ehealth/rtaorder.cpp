/*
 * Collects the search terms for summary invoices, either by the clinic's invoice or by the Fund's
 * document. The two radio buttons decide which pair of dates can be edited, and parameters()
 * applies the same choice when it builds the map.
 */
#include "client/src/ehealth/rtaorder.h"

#include "ui_rtaorder.h"

#include "client/src/ehealth/fundforms.h"
#include "client/src/link/socket.h"

#include <QButtonGroup>

RTAOrder::RTAOrder(QWidget *parent) : QDialog(parent), ui(new Ui::RTAOrder)
{
    ui->setupUi(this);
    const QDate today = Socket::dateTime().date();
    // Both ranges start as the current month so far: on 17 May they run from 1 May to 17 May.
    const QDate first(today.year(), today.month(), 1);
    for (QDateEdit *from : {ui->arveAlates, ui->kaAlates})
        from->setDate(first);
    for (QDateEdit *to : {ui->arveKuni, ui->kaKuni})
        to->setDate(today);
    fillRtaCodes(ui->kaTyyp, QStringLiteral("packagetype"));
    // findData gives -1 when the list lacks this code; the box then has no selection and "kaTyyp"
    // is invalid.
    ui->kaTyyp->setCurrentIndex(ui->kaTyyp->findData(QStringLiteral("RE")));
    setUpClinicChoice(ui->clinicSelect);
    if (!clinicsLocked())
        ui->clinicBox->hide();
    auto *group = new QButtonGroup(this);
    group->addButton(ui->radioCompany);
    group->addButton(ui->radioHK);
    connect(group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this, &RTAOrder::selectDates);
    // Must follow the connect: click() emits buttonClicked and so runs selectDates, which
    // setChecked would not do.
    ui->radioCompany->click();
}

RTAOrder::~RTAOrder()
{
    delete ui;
}

void RTAOrder::selectDates(QAbstractButton *button)
{
    const bool company = button == ui->radioCompany;
    const bool fund = button == ui->radioHK;
    ui->arveAlates->setEnabled(company);
    ui->arveKuni->setEnabled(company);
    ui->kaAlates->setEnabled(fund);
    ui->kaKuni->setEnabled(fund);
}

QVariantMap RTAOrder::parameters() const
{
    // A missing date key, not an empty date, tells the reader that this group was not chosen.
    QVariantMap parameters;
    if (ui->radioCompany->isChecked()) {
        parameters.insert(QStringLiteral("arveAlates"), ui->arveAlates->date());
        parameters.insert(QStringLiteral("arveKuni"), ui->arveKuni->date());
    }
    if (ui->radioHK->isChecked()) {
        parameters.insert(QStringLiteral("kaAlates"), ui->kaAlates->date());
        parameters.insert(QStringLiteral("kaKuni"), ui->kaKuni->date());
    }
    parameters.insert(QStringLiteral("arveNumber"), ui->arveNumber->text());
    parameters.insert(QStringLiteral("arveHkId"), ui->arveHkId->text());
    parameters.insert(QStringLiteral("kaNumber"), ui->kaNumber->text());
    parameters.insert(QStringLiteral("kaTyyp"), ui->kaTyyp->currentData());
    return parameters;
}
