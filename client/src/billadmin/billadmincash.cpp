// The cash page of the bill administration window: payments and cash orders of a period, the cash
// desk and bank account the filter narrows to, the running cash balance and its saving, and the
// opening of one payment or of one bill's payments.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/billpaymentview.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "client/src/link/socket.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QHeaderView>
#include <QMessageBox>

namespace {

// Turns the page's filter boxes into a payment list request and, when the answer arrives, renews
// the local payments table, the list and the totals from it. setUpMoneyTab() comes first, as it
// creates the list's model and gives the selectors theirs. The cash balance takes a separate path:
// its request is waited for in place, and saving it sends one more. Printing and CSV export work
// on the view as it is filled, without asking the server again.
QVariant cashPageSetting(const char *key, Data::SettingLevels level, const QVariant &fallback)
{
    return Socket::value(QByteArray(key), level, fallback);
}

// The boxes show one column of a model while the id sits in another, so the key is read from the
// current row of the model, by default from column 0. No model or no chosen row gives an invalid
// variant, which toUInt() turns into 0 and toString() into an empty text; callers treat both as
// "not narrowed".
QVariant cashSelectorKey(const QComboBox *combo, int column = 0, int role = Qt::DisplayRole)
{
    if (!combo->model() || combo->currentIndex() < 0)
        return QVariant();
    return combo->model()->index(combo->currentIndex(), column).data(role);
}

// A saved clinic row the model no longer has falls back to the "all" row; other selectors take
// the saved row as it is, so a row gone leaves them without a choice.
void restoreCashRow(QComboBox *combo, bool clinic)
{
    // The stored value is a row number, not an id, under a key made from the box's object name, so
    // renaming the widget loses the saved choice. With 5 rows and a saved 7, the clinic box goes
    // to row 0 and another box to -1, no choice.
    const int row = Socket::value(QByteArray("BillAdminDialog/") + combo->objectName().toUtf8(), Data::UserLevel, 0).toInt();
    if (clinic)
        combo->setCurrentIndex(row >= 0 && row < combo->count() ? row : 0);
    else
        combo->setCurrentIndex(row < combo->count() ? row : -1);
}

// Column 1 is what the user sees; cashSelectorKey() takes the id from column 0. A null model
// leaves the box as it was.
void setCashModel(QComboBox *combo, QAbstractItemModel *model)
{
    if (!model)
        return;
    combo->setModel(model);
    combo->setModelColumn(1);
}

} // namespace

// A clinic manager gets only the list of the user's own clinics while the firm locks clinics;
// everyone else gets the shared list. Null when there is no Model, which setCashModel() tolerates.
QAbstractItemModel *BillAdminDialog::clinicChoices()
{
    Model *shared = Model::instance();
    if (!shared)
        return nullptr;
    if (cashPageSetting("Clinics/locked", Data::FirmLevel, false).toBool() && Socket::user().isClinicManager())
        return shared->userClinicsModel();
    return shared->clinicsComboModel();
}

void BillAdminDialog::setUpMoneyTab()
{
    const int weeks = cashPageSetting("Bills/filterPeriod", Data::FirmLevel, 0).toInt();
    // Only reception is held to the firm's period, counted back from the server's day: 2 weeks
    // puts the earliest date 14 days ago, and 0 sets no limit.
    if (Socket::user().level() == Data::User::ReceptionLevel && weeks >= 1) {
        const QDate earliest = Socket::dateTime().date().addDays(-7 * weeks);
        dateFrom_4->setMinimumDate(earliest);
        dateTo_4->setMinimumDate(earliest);
    }
    dateToday_4->setChecked(true);
    if (Model *shared = Model::instance()) {
        setCashModel(clinicSelect_4, clinicChoices());
        setCashModel(doctorSelect_4, shared->usersComboModel());
        setCashModel(payTypeSelect_4, withAllRow(shared->payTypesModel(false, false)));
    }
    // Rows are restored only after the models are set, because the saved row is checked against
    // the box's row count.
    restoreCashRow(clinicSelect_4, true);
    restoreCashRow(doctorSelect_4, false);
    chooseDoctor(doctorSelect_44);
    restoreCashRow(payTypeSelect_4, false);

    entryType->clear();
    // The first, blank row carries no data, so the request gets an invalid entry type for it. That
    // is distinct from "Maksed", whose value is 0.
    entryType->addItem(QString());
    entryType->addItem(tr("Maksed"), 0);
    entryType->addItem(tr("Kõik kassaorderid"), 4);
    entryType->addItem(tr("Sissetulekuorderid"), 5);
    entryType->addItem(tr("Väljaminekuorderid"), 6);

    m_paymentsModel = new BillPaymentModel(this);
    // The local payments table holds the last list any window asked for (the pay window's one
    // patient, say): the page lists nothing until its own filter has answered, or its rows would
    // disagree with its counters.
    m_paymentsModel->setFilter(QStringLiteral("0"));
    paymentsView->setModel(m_paymentsModel);
    paymentsView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(paymentsView, &BillPaymentView::showPayment, this, &BillAdminDialog::showPayment);
    // The view can ask for a refresh itself, which repeats the whole filter request rather than
    // just re-reading the local table.
    connect(paymentsView, &BillPaymentView::refreshView, this, &BillAdminDialog::on_filterButton_4_clicked);

    if (cashPageSetting("Bills/hideSum", Data::FirmLevel, false).toBool()) {
        labelCashTotalBillLbl->hide();
        labelCashTotalBill->hide();
    }
    addGiftCard->setVisible(cashPageSetting("Modules/giftCard", Data::FirmLevel, false).toBool());
    refreshDeskChoice();

    auto *banks = Model::instance() ? Model::instance()->clinicZeroBankModel() : nullptr;
    if (banks) {
        banks->refresh();
        bankCombo->setModel(banks);
        bankCombo->setModelColumn(2);
    }
    // A choice of bank account is offered only when there are at least two; the filter applies the
    // same limit before it sends an IBAN.
    bankBox->setVisible(banks && banks->rowCount() > 1);
}

// Fills the desk box once per clinic. The clinic it was filled for is kept as a property on the
// box, so a repeated call for the same clinic returns early and leaves the user's choice alone.
// The property is invalid before the first fill, which keeps "never filled" apart from clinic id
// 0.
void BillAdminDialog::refreshDeskChoice()
{
    const int clinic = int(Socket::clinic().id());
    const QVariant filled = deskCombo->property("currentClinic");
    if (filled.isValid() && filled.toInt() == clinic)
        return;
    Model *shared = Model::instance();
    if (!shared)
        return;
    QSqlQueryModel *desks = shared->cashDeskComboModel();
    deskCombo->setModel(desks);
    deskCombo->setProperty("currentClinic", clinic);
    deskCombo->setModelColumn(1);
    const bool several = desks->rowCount() > 1;
    // A desk box once hidden stays hidden.
    if (!deskBox->isHidden())
        deskBox->setVisible(several);
    if (!several)
        return;
    // The user's own desk is looked up by id, since its row may differ between clinics; without a
    // match the box keeps its current row.
    const uint own = cashPageSetting("Pay/desk", Data::UserLevel, 0).toUInt();
    for (int row = 0; row < desks->rowCount(); ++row) {
        if (desks->index(row, 0).data().toUInt() == own) {
            deskCombo->setCurrentIndex(row);
            break;
        }
    }
}

void BillAdminDialog::on_filterButton_4_clicked()
{
    Data::Request request(Data::BillPaymentListType, Data::NoAction, QVariant(), QString());
    // The patient counts only while the box has text, so clearing the text drops the patient from
    // the filter. With a patient the period check is skipped, though the dates are still sent.
    // Without one, periodAllowed() can stop the request, and it is told whether a bill number is
    // given.
    const quint32 patient = patientSelect_4->text().isEmpty() ? 0 : quint32(patientSelect_4->patient().id());
    if (patient != 0)
        request.setParameter(QStringLiteral("id"), QVariant(uint(patient)));
    else if (!periodAllowed(dateFrom_4->date(), dateTo_4->date(), !billNo_3->text().isEmpty()))
        return;
    request.setParameter(QStringLiteral("dateFrom"), QVariant(dateFrom_4->date()));
    request.setParameter(QStringLiteral("dateTo"), QVariant(dateTo_4->date()));
    request.setParameter(QStringLiteral("clinic"), cashSelectorKey(clinicSelect_4));
    request.setParameter(QStringLiteral("doctorId"), cashSelectorKey(doctorSelect_44));
    request.setParameter(QStringLiteral("cBy"), cashSelectorKey(doctorSelect_4));
    request.setParameter(QStringLiteral("payType"), cashSelectorKey(payTypeSelect_4));
    request.setParameter(QStringLiteral("entryType"), entryType->currentData(Qt::UserRole));
    request.setParameter(QStringLiteral("billNo"), QVariant(billNo_3->text()));
    // As a variant: the text overload would drop "0".
    request.setParameter(QStringLiteral("doctorLocked"),
                         QVariant(Socket::user().level() == Data::User::DoctorLevel ? QStringLiteral("1") : QStringLiteral("0")));
    // With a single desk there is nothing to narrow, so no desk is sent; a desk id of 0 is left
    // out as well.
    if (deskCombo->count() > 1) {
        const uint desk = cashSelectorKey(deskCombo, 0, Qt::EditRole).toUInt();
        if (desk != 0)
            request.setParameter(QStringLiteral("desk"), QVariant(desk));
    }
    if (bankCombo->count() > 1) {
        const QString iban = cashSelectorKey(bankCombo, 4, Qt::EditRole).toString();
        if (!iban.isEmpty())
            request.setParameter(QStringLiteral("bankiban"), QVariant(iban));
    }
    logFilter(QStringLiteral("Arved (Kassa)"), request);
    // The overlay stays up after this method returns; setBillPaymentList2() hides it when the
    // answer has been handled.
    m_loadingOverlay->setTitle(tr("Filtreerimine..."));
    m_loadingOverlay->show();
    if (Socket *socket = Socket::instance())
        socket->sendTo(request, this, &BillAdminDialog::setBillPaymentList2);
}

// Receives the answer to the filter request. The local table is rewritten before the model reads
// it again, and the counters come from that same answer, so the rows and totals on the page belong
// together.
void BillAdminDialog::setBillPaymentList2(const Data::Response &response)
{
    if (!listArrived(response, Data::BillPaymentListType))
        return;
    Data::StringMap counters;
    CreateTables::createBillsPaymentList(response, counters);
    if (m_paymentsModel) {
        // The first answer finds the "0" filter from setUpMoneyTab() and clears it, which lets the
        // rows appear. Later answers find the filter empty already, so the model has to be told to
        // select again.
        if (m_paymentsModel->filter().isEmpty())
            m_paymentsModel->select();
        else
            m_paymentsModel->setFilter(QString());
        labelCashRows_6->setText(counters.value(QStringLiteral("rows")));
        labelCashTotal_6->setText(counters.value(QStringLiteral("total")));
        labelCashTotalBill->setText(counters.value(QStringLiteral("totalBill")));
        prepaySum->setText(counters.value(QStringLiteral("totalPrepay")));
    }
    updateCurrentBalanceCash();
    m_loadingOverlay->hide();
}

// Chooses the text by the number of rows found: none, or no count at all, gives "00.00"; exactly
// one gives its amount in euros; more than one gives the "no data" text, as no single balance can
// be named.
QString BillAdminDialog::balanceText(const Data::QuickList &balance)
{
    const QMap<QByteArray, QVariant> values = balance.values();
    const int rows = values.value("foundNumRows").toInt();
    if (rows == 0)
        return QStringLiteral("00.00");
    if (rows == 1)
        // The shortest exact amount, as for a small balance, also past six digits, where a
        // six-digit form would round a cash desk's balance to whole hundreds.
        return QStringLiteral("%1 EUR").arg(Money::shortText(Money::toCents(values.value("balanceAmount").toDouble())));
    return tr("andmed puuduvad");
}

// Does nothing unless the firm keeps a cash box. Otherwise it waits for the server, so the window
// pauses for the length of the request each time a list arrives.
void BillAdminDialog::updateCurrentBalanceCash()
{
    if (!cashPageSetting("Bills/cashBox", Data::FirmLevel, false).toBool())
        return;
    lineEditSalvestaHetkeseis->clear();
    lineEditSalvestaHetkeseis->setText(balanceText(getCurrentBalanceCash()));
}

// Asks for the current user's balance at the clinic chosen in the filter and waits for the answer
// in place. Without a socket, or with an answer of another type, the result is an empty list.
Data::QuickList BillAdminDialog::getCurrentBalanceCash()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return Data::QuickList();
    const uint user = uint(Socket::user().id());
    Data::Request request(Data::QuickListType, Data::NoAction, QVariant(), QString());
    request.setParameter(QStringLiteral("currentBalanceCash"), QVariant());
    request.setParameter(QStringLiteral("id"), QVariant(user));
    request.setParameter(QStringLiteral("cBy"), QVariant(user));
    request.setParameter(QStringLiteral("clinicId"), cashSelectorKey(clinicSelect_4));
    const QVariant data = socket->wait(request, 3000).data();
    return data.canConvert<Data::QuickList>() ? data.value<Data::QuickList>() : Data::QuickList();
}

void BillAdminDialog::on_pushButtonSalvestaHetkeseis_clicked()
{
    const QString title = tr("Salvesta jooksev saldo");
    const QVariant clinic = cashSelectorKey(clinicSelect_4);
    // A balance is a clinic's: the "all" row would store one under no clinic.
    if (clinic.toString().isEmpty() || clinic.toString() == QLatin1String("0")) {
        Notifier::warning(this, title, tr("Kliinik peab olema valitud."));
        return;
    }
    updateCurrentBalanceCash();
    // The number is requested anew because the field holds formatted text, or nothing when the
    // cash box is off. The same variable goes into the question and into the saving request, so
    // the user confirms exactly the amount that is sent.
    const double balance = getCurrentBalanceCash().values().value("balanceAmount").toDouble();
    const QMessageBox::StandardButton answer = Questions::ask(
        this, title,
        tr("Jooksev sularaha saldo on %1 EUR. Kas soovid kassaseisu salvestada?").arg(QString::number(balance, 'g', QLocale::FloatingPointShortest)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    Data::Request request(Data::CurrentBalanceCashType, Data::AddAction, QVariant(), QString());
    request.setParameter(QStringLiteral("cBy"), QVariant(uint(Socket::user().id())));
    request.setParameter(QStringLiteral("clinicId"), clinic);
    request.setParameter(QStringLiteral("balance"), QVariant(balance));
    Socket *socket = Socket::instance();
    // A missing socket counts as a failure, so the user gets a message either way.
    const bool failed = !socket || socket->call(this, request, 5000).status() == Data::StatusFailed;
    if (failed)
        Notifier::warning(this, title, tr("VIGA! Jooksva saldo salvestamine ebaõnnestus"));
    else
        Notifier::information(this, title, tr("Jooksva saldo salvestamine õnnestus"));
}

// Opens the page on one bill by going through the ordinary filter, so a patient, clinic or other
// choice left in the boxes still narrows the result. The number is set first, because the filter
// reads it from the box and passes its presence to the period check.
void BillAdminDialog::showBillPayments(const QString &billNo)
{
    billNo_3->setText(billNo);
    // The page is prepared before its filter reads it.
    buttonMoney->click();
    on_filterButton_4_clicked();
}

// Collects the heading and totals for the printed table. The totals are taken from the labels that
// the last answer filled, while the period and the subtitle are read from the boxes as they stand
// now.
QVariantMap BillAdminDialog::paymentListPrintData()
{
    QVariantMap data;
    data.insert(QStringLiteral("title"), tr("Kassa %1 - %2").arg(dateFrom_4->date().toString(QStringLiteral("dd.MM.yyyy")),
                                                                   dateTo_4->date().toString(QStringLiteral("dd.MM.yyyy"))));
    data.insert(QStringLiteral("landscape"), QStringLiteral("true"));
    data.insert(QStringLiteral("total"), 7);
    data.insert(QStringLiteral("totalSum"), labelCashTotal_6->text());
    // The bill total is left out of the print under the same setting that hides its label on the
    // page.
    if (!cashPageSetting("Bills/hideSum", Data::FirmLevel, false).toBool()) {
        data.insert(QStringLiteral("total2"), 9);
        data.insert(QStringLiteral("total2Sum"), labelCashTotalBill->text());
    }
    // Only choices that narrow the list are named: a clinic and a payment type alone give
    // "Kliinik: ..., Makseviis: ...". With nothing chosen, no subtitle is added at all.
    QStringList parts;
    const uint clinicId = cashSelectorKey(clinicSelect_4).toUInt();
    if (clinicId != 0)
        parts << tr("Kliinik: %1").arg(ClinicListModel::clinic(clinicId).name());
    const uint doctorId = cashSelectorKey(doctorSelect_44).toUInt();
    if (doctorId != 0)
        parts << tr("Raviarst: %1").arg(Model::doctor(quint16(doctorId), false).displayName(false));
    const quint32 patientId = patientSelect_4->text().isEmpty() ? 0 : quint32(patientSelect_4->patient().id());
    if (patientId != 0 && Model::instance())
        parts << tr("Patsient: %1").arg(Model::instance()->patientListModel()->patient(patientId).fullName(false));
    // Column 1 holds the name to print, unlike the ids above, which come from column 0.
    const QString payType = cashSelectorKey(payTypeSelect_4, 1).toString();
    if (!payType.isEmpty())
        parts << tr("Makseviis: %1").arg(payType);
    if (!parts.isEmpty())
        data.insert(QStringLiteral("title2"), parts.join(QStringLiteral(", ")));
    return data;
}

// Serves both printing and saving as PDF: on_savePayment_clicked() passes true for a file, while
// false prints in the user's mode. Without a Print instance only the overlay appears and goes
// again.
void BillAdminDialog::on_printPayment_clicked(bool pdf)
{
    const QVariantMap data = paymentListPrintData();
    m_loadingOverlay->setTitle(tr("Printimine..."));
    m_loadingOverlay->show();
    if (Print *printer = Print::instance())
        printer->printTable(paymentsView, data, pdf ? Print::PdfFile : Print::UserMode);
    m_loadingOverlay->hide();
}

void BillAdminDialog::on_savePayment_clicked()
{
    on_printPayment_clicked(true);
}

void BillAdminDialog::on_savePaymentCSV_clicked()
{
    m_loadingOverlay->setTitle(tr("Salvestamine..."));
    m_loadingOverlay->show();
    // Writes the rows the view shows, under a file name built from "kassa".
    ManagerReports::saveCSV(paymentsView, ManagerReports::csvFileName(QStringLiteral("kassa")));
    m_loadingOverlay->hide();
}
