// Approving (also with sending to the Fund or paying), changing, cancelling, writing off and
// deleting the bill in the editor; the quick bill's visit-fee row, the sales bill made from a
// Fund bill, and the printouts, which other windows provide through the bill hooks.

#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billsettings.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billowner.h"
#include "client/src/bills/billactions.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// Milliseconds, given as the last argument of each direct call to the server in this file.
constexpr int LookupTimeoutMs = 30000;

// Reads the setting at firm level only, with an empty text as the default; a clinic's own value
// has to be looked up apart, as visitFeeRow() does.
QString firmText(const char *key)
{
    return Socket::value(QByteArray(key), Data::FirmLevel, QString()).toString();
}

// Returns false when the user cancels, and `text` then stays as it was. An accepted but empty
// answer returns true, so the callers that ask for a reason may get and pass on an empty one.
bool askText(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

// An empty bill stands for every way of not finding one: no connection, id 0, a failed call, or an
// answer without exactly one bill. Callers test billId() != 0 and cannot tell "does not exist"
// from "could not ask"; where that difference matters, as for the parent of a credit note, the
// request has to be made directly.
Data::Bill oneBill(QObject *context, quint32 billId)
{
    Socket *link = Socket::instance();
    if (!link || billId == 0)
        return Data::Bill();
    Data::Request request(Data::BillListType);
    request.setParameter(QStringLiteral("billId"), billId);
    const Data::BillList found = link->call(context, request, LookupTimeoutMs).data().value<Data::BillList>();
    return found.size() == 1 ? found.first() : Data::Bill();
}

} // namespace

// The buttons whose work lies in other windows act only once those windows are installed.
void BillDialog::updateActionButtons()
{
    // This only ever switches buttons off, so it has to run after the code that enables them;
    // otherwise a button whose hook is absent would stay clickable.
    const BillHooks &hooks = BillHooks::installed();
    if (!hooks.printBill) {
        ui.billPrint->setEnabled(false);
        ui.billPDF->setEnabled(false);
    }
    // E-mailing needs two hooks, the one that sends and the one that makes the PDF; either one
    // absent disables the button.
    if (!hooks.emailBill || !hooks.billPdf)
        ui.billEmail->setEnabled(false);
    updateApprovePay();
}

// Used both by cancelling in on_billDelete_clicked() and for other queries to the Fund. The result
// does not come back from this call: it reaches receivedRTAResponse() through the dialog's signal.
void BillDialog::sendToFund(MispXteeDialog::Query query, const QByteArray &ssid, const QString &title)
{
    // One dialog serves all queries of this editor. It is connected only where it is created, here
    // or in on_billDelete_clicked(), whichever comes first; connecting it again would run
    // receivedRTAResponse() twice for one answer.
    if (!m_xteeDialog) {
        m_xteeDialog = new MispXteeDialog(QString(), this);
        connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &BillDialog::receivedRTAResponse);
    }
    if (!m_xteeDialog->errorText().isEmpty()) {
        m_xteeDialog->showError();
        m_savingOverlay->hide();
        return;
    }
    m_xteeDialog->setTitle(title);
    // The service takes a list, here of one bill. A bill kept in m_savedHKBill goes before m_bill,
    // so a caller that means the bill on screen must put it there first, as the cancelling does.
    m_xteeDialog->setService(query, ssid, QVariant::fromValue(Data::BillList{m_savedHKBill.billId() != 0 ? m_savedHKBill : m_bill}));
    m_xteeDialog->show();
    m_xteeDialog->sendRequest(true);
}

// ---- approving ----

void BillDialog::on_billApprove_clicked()
{
    buildAllPages();
    // Cleared so that an earlier approval cannot be taken for this one when
    // on_billApprovePay_clicked() reads the flag afterwards.
    m_approved = false;
    const QDate closedBefore = m_bill.billClosed();
    const Data::BillStatus statusBefore = m_bill.status();
    const bool stored = m_bill.billId() != 0;
    const bool fundBill = m_bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    const QString title = tr("Arve salvestamine");
    const QDate today = Socket::dateTime().date();
    if (stored)
        m_bill.setAction(Data::BillChangeAction);
    // A new bill marked "manualAdd" that already has a closing date keeps it: the whole choice of
    // dates below is skipped. A stored bill never counts as manual.
    const bool manual = billParameter(QStringLiteral("manualAdd")) == QLatin1String("true") && m_bill.billClosed().isValid()
                        && !stored;
    if (!manual) {
        // A stored Fund bill whose dates in the fields differ from the bill's is asked about date
        // by date, with No as the default. For the start, No puts the old date back into the
        // field; for the end, Yes is what carries the field's date into the bill. Example: bill 1
        // to 10 March, fields 1 to 12 March: only the end is asked about, and Yes closes the bill
        // on the 12th.
        if (stored && fundBill && m_bill.billStarted().isValid()
            && (m_bill.billStarted() != ui.dateBegin->date() || m_bill.billClosed() != ui.dateEnd->date())) {
            const QString before = m_bill.status().status() == Data::BillApproved ? tr("kinnitatud") : tr("salvestatud");
            if (m_bill.billStarted() != ui.dateBegin->date()
                && Questions::ask(this, title,
                                  tr("See arve on juba varem %1, kuid arve alguskuupäeva on muudetud.\nKas soovite arve "
                                     "alguskuupäeva muudatuse salvestada?")
                                      .arg(before),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                       == QMessageBox::No)
                ui.dateBegin->setDate(m_bill.billStarted());
            if (m_bill.billClosed() != ui.dateEnd->date()
                && Questions::ask(this, title,
                                  tr("See arve on juba varem %1, kuid arve lõppkuupäeva on muudetud.\nKas soovite arve "
                                     "lõppkuupäeva muudatuse salvestada?")
                                      .arg(before),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                       == QMessageBox::Yes)
                m_bill.setBillClosed(ui.dateEnd->date());
        } else if (stored && fundBill && ui.dateEnd->date() > QDate(2000, 1, 1) && ui.dateEnd->date() >= ui.dateBegin->date()
                   && ui.dateEnd->date().isValid()) {
            // Reached when the fields agree with the bill or the bill has no start date yet. The
            // end field counts only if it is later than 1 January 2000 and not before the start
            // field.
            m_bill.setBillClosed(ui.dateEnd->date());
        } else if (!m_bill.billClosed().isValid()) {
            // The remaining bills get today's date only if they have no closing date; one set
            // earlier is kept.
            m_bill.setBillClosed(today);
            ui.dateEnd->setDate(today);
        }
    }
    // With this setting the visit's date wins over whatever was chosen above, a manual date
    // included. Fund bills, credit notes and bills without a stored visit are left out.
    if (m_appDateAsCloseDate && !fundBill && m_appoint.id() != 0 && m_appoint.appDate().isValid() && !m_bill.isCredit()) {
        m_bill.setBillClosed(m_appoint.appDate());
        ui.dateEnd->setDate(m_appoint.appDate());
    }
    m_bill.setStatus(Data::BillStatus(m_bill.billId(), m_bill.isCredit() ? 5 : 2));
    // A Fund bill is measured by the start field, which the question above may just have reset;
    // other bills by the start date they carry. Closing on the start day itself passes: start 5
    // March with end 5 March is accepted, end 4 March is refused.
    const QDate start = fundBill ? ui.dateBegin->date() : m_bill.billStarted();
    if (m_bill.billClosed() < start) {
        Questions::ask(this, title, tr("Arve lõpetamise kuupäev ei saa olla väiksem kui arve alustamise kuupäev."),
                       QMessageBox::Ok, QMessageBox::Ok);
        // Nothing was approved: the bill keeps its status as well as its end date.
        m_bill.setBillClosed(closedBefore);
        m_bill.setStatus(statusBefore);
        // Dropped with the refusal, or the next plain approval would also be taken as one to send.
        m_approveAndSend = false;
        return;
    }
    if (m_bill.status().status() == Data::BillApproved && !m_bill.billClosed().isValid()) {
        m_bill.setBillClosed(today);
        ui.dateEnd->setDate(today);
    }
    on_billSave_clicked();
}

// The flag has to be set before approving, because the saving runs inside
// on_billApprove_clicked().
void BillDialog::on_billApproveAndSend_clicked()
{
    buildAllPages();
    m_approveAndSend = true;
    on_billApprove_clicked();
}

// Relies on approving being finished when on_billApprove_clicked() returns: m_approved and
// m_storedBills are read straight after it. A refused date leaves m_approved false, and no payment
// window opens.
void BillDialog::on_billApprovePay_clicked()
{
    buildAllPages();
    m_payAfterApprove = true;
    m_approved = false;
    on_billApprove_clicked();
    m_payAfterApprove = false;
    if (!m_approved || m_storedBills.isEmpty())
        return;
    const BillHooks &hooks = BillHooks::installed();
    if (!hooks.payBills)
        return;
    // A copy, so that the loop does not depend on the member list while the payment hook runs.
    const QList<Data::Bill> stored = m_storedBills;
    // Bills with another payor are passed over, and the first one the patient pays ends the loop.
    // With a company's bill followed by a patient's bill, the second one opens the payment.
    for (const Data::Bill &bill : stored) {
        if (bill.payor() != Data::Bill::PatientPayor)
            continue;
        // The window that opened the editor hears of the payment: the calendar by its visit, the
        // visit dialog and the treatment card by reloading their bills.
        QPointer<QObject> owner = parent();
        // The callback holds the owner through a QPointer, which turns null if that window is
        // destroyed before the payment is reported; a plain pointer would dangle. The owner hears
        // of it only if it is registered as a visit owner.
        hooks.payBills(this, m_appoint, [owner](const Data::Appoint &visit, const QList<int> &ids) {
            if (!owner)
                return;
            if (VisitBillOwner *visitOwner = BillOwners::of(owner).visit)
                visitOwner->visitBillsPaid(visit, ids);
        });
        if (m_storedBills.size() > 1 || m_closeAfterSave)
            close();
        return;
    }
}

// ---- changing, cancelling, deleting ----

void BillDialog::on_billChange_clicked()
{
    buildAllPages();
    ui.billApprove->setEnabled(true);
    ui.billApprovePay->setEnabled(true);
    ui.billChange->setEnabled(false);
    const bool regBillRows = BillSettings::flag("Bills/regBillRows");
    const bool changePayDate = BillSettings::flag("Bills/changePayDate");
    const qint32 level = Socket::user().level();
    // The level is compared for equality, so a user with further level bits set takes the full way
    // below. Rows can be edited and added here only with "Bills/regBillRows", and the method
    // leaves before the bill's status is set to open.
    if (m_bill.payor() == Data::Bill::PatientPayor && m_bill.status().status() != Data::BillPaid && level == Data::User::ReceptionLevel) {
        if (regBillRows) {
            for (QTreeView *view : findChildren<QTreeView *>())
                view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        }
        // A goods bill has widgets of its own, mostly the ones ending in _2, so each field below
        // is picked by this flag.
        const bool goods = m_bill.type() == Data::Bill::GoodsBill;
        QWidget *payorBox = goods ? ui.boxPayor_2 : ui.boxPayor;
        // The company list is set after this loop, so that its state follows the company radio
        // button and not the general enabling.
        for (QWidget *child : payorBox->findChildren<QWidget *>())
            child->setEnabled(true);
        (goods ? ui.comboCompany_2 : ui.comboCompany)->setEnabled((goods ? ui.payorCompany_2 : ui.payorCompany)->isChecked());
        if (regBillRows)
            (goods ? ui.addRow3 : ui.addRow2)->setEnabled(true);
        (goods ? ui.payDate_2 : ui.payDate)->setReadOnly(!changePayDate);
        (goods ? ui.editDiscountText2 : ui.editDiscountText)->setEnabled(true);
        QLineEdit *discount = goods ? ui.patientDiscount_2 : ui.patientDiscount;
        discount->setEnabled(true);
        discount->setFocus();
        updateActionButtons();
        return;
    }
    // The argument is a null pointer that only carries the widget type into the lambda and is
    // never dereferenced: a null QLineEdit pointer makes it enable every QLineEdit in the dialog.
    const auto enableAll = [this](auto type) {
        for (QWidget *widget : findChildren<decltype(type)>())
            widget->setEnabled(true);
    };
    enableAll(static_cast<QLineEdit *>(nullptr));
    enableAll(static_cast<QTextEdit *>(nullptr));
    enableAll(static_cast<QCheckBox *>(nullptr));
    enableAll(static_cast<QDateEdit *>(nullptr));
    enableAll(static_cast<QRadioButton *>(nullptr));
    enableAll(static_cast<QComboBox *>(nullptr));
    for (QTreeView *view : findChildren<QTreeView *>())
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The casts give the list a single element type, without which the braced list could not be
    // looped over.
    for (QWidget *widget : {static_cast<QWidget *>(ui.type), static_cast<QWidget *>(ui.profile),
                            static_cast<QWidget *>(ui.referredByType), static_cast<QWidget *>(ui.type_2),
                            static_cast<QWidget *>(ui.reason), static_cast<QWidget *>(ui.addRow),
                            static_cast<QWidget *>(ui.addRow2), static_cast<QWidget *>(ui.addRow3),
                            static_cast<QWidget *>(ui.billSave)})
        widget->setEnabled(true);
    // Windows of other areas open only when they are installed.
    const BillHooks &hooks = BillHooks::installed();
    ui.directiveButton->setEnabled(bool(hooks.pickReferral));
    ui.buttonAddCompany->setEnabled(bool(hooks.editCompanies));
    ui.buttonAddCompany_2->setEnabled(bool(hooks.editCompanies));
    // Enabling and read-only are separate in Qt: the date fields were enabled above, yet the
    // payment date stays fixed unless "Bills/changePayDate" is on.
    ui.payDate->setReadOnly(!changePayDate);
    ui.payDate_2->setReadOnly(!changePayDate);
    m_bill.setStatus(Data::BillStatus(m_bill.billId(), Data::BillOpen));
    const bool fundBill = m_bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    // Tested as a bit, unlike the reception level above, so a user who has the manager level along
    // with others may change the dates too.
    if (fundBill && (level & Data::User::ManagerLevel)) {
        ui.dateBegin->setReadOnly(false);
        ui.dateEnd->setReadOnly(false);
    }
    updateActionButtons();
    // The rest brings the patient's data up to date and matters only to a stored Fund bill.
    if (!fundBill || m_bill.billId() == 0)
        return;
    const Data::Patient billPatient = m_bill.patient();
    // Starts as the bill's own patient, so without a Model the comparison below finds no
    // difference.
    Data::Patient listed = billPatient;
    if (Model::instance())
        listed = Model::instance()->patientListModel()->patient(uint(billPatient.id()), 2);
    // The server is asked when the bill has no patient code, or when the patient list has a code
    // that differs from it. An empty code in the list proves nothing and does not start a request
    // by itself.
    if (billPatient.patientCode().isEmpty()
        || (!listed.patientCode().isEmpty() && listed.patientCode() != billPatient.patientCode())) {
        Socket *link = Socket::instance();
        Data::Request request(Data::PatientDataType);
        request.setParameter(QStringLiteral("id"), quint32(billPatient.id()));
        const Data::Response answer = link ? link->call(this, request, LookupTimeoutMs) : Data::Response(QString());
        if (!link || answer.status() == Data::StatusFailed)
            return;
        const Data::Patient full = answer.data().value<Data::Patient>();
        // A patient who comes back without a code does not replace the one on the bill.
        if (!full.patientCode().isEmpty())
            setPatient(full);
    }
    // Read again, since setPatient() may have changed the bill's patient; billPatient above is the
    // earlier copy.
    const Data::Patient now = m_bill.patient();
    // Asked only while the bill has no patientHKCode(). The answer arrives later through the
    // signal, so this method returns before setInjuredStatus() runs.
    if (m_bill.patientHKCode().isEmpty() && !now.patientCode().isEmpty() && !now.isComp() && !m_appoint.appPat().isComp()) {
        auto *query = new Xtee::Injured(QString::fromLatin1(now.patientCode()), this);
        connect(query, &Xtee::Injured::receivedResponse, this, &BillDialog::setInjuredStatus);
    }
}

void BillDialog::on_billCancel_clicked()
{
    buildAllPages();
    reject();
}

// A status change counts as done when the server stored it (or, its answer lost, a re-read of the
// bill shows it).
bool BillDialog::pushStatusChange(int status, const QString &reason)
{
    // The change carries only the bill's id, the new status and the reason. m_bill itself is not
    // touched, so the callers mark it as deleted themselves once this returns true.
    Data::BillStatus change(m_bill.billId(), status);
    change.setReason(reason);
    return BillChanges::store(this, Data::BillStatusType, QVariant::fromValue(change), m_bill.billId(),
                              [status](const Data::Bill &now) { return now.status().status() == status; });
}

// Takes one of three ways: a Fund bill sent electronically is cancelled at the Fund, another Fund
// bill is written off, and any other bill gets the deleted status. A bill never stored is left
// alone, and a closed billing period stops all three.
void BillDialog::on_billDelete_clicked()
{
    buildAllPages();
    if (m_bill.billId() == 0)
        return;
    if (AccessRights::instance()->isBillingLocked(m_bill.billClosed())) {
        Notifier::warning(this, tr("Arve kustutamine"),
                          tr("Arveldusperiood arvele kuupäevaga %1 on suletud!").arg(m_bill.billClosed().toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    if (m_bill.payor() == Data::Bill::HealthInsuranceFundPayor) {
        // Both marks are needed for the electronic way; with either one absent the bill is only
        // written off on our own server. Cancelling also needs the Fund's id of the bill, without
        // which the user is sent to check its status.
        if (billParameter(QStringLiteral("newRTA")) == QLatin1String("true") && billParameter(QStringLiteral("xtee")) == QLatin1String("1")) {
            const QString title = tr("Tervisekassa arve tühistamine");
            if (billParameter(QStringLiteral("HKID")).isEmpty()) {
                Notifier::warning(nullptr, title, tr("Sellel arvel puudub Tervisekassa arve ID\nPalun kontrollida arve staatust Tervisekassast!"));
                return;
            }
            if (!m_xteeDialog) {
                m_xteeDialog = new MispXteeDialog(QString(), this);
                connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &BillDialog::receivedRTAResponse);
            }
            // Checked before the reason is asked for, so the user does not choose one for a query
            // that cannot be sent.
            if (!m_xteeDialog->errorText().isEmpty()) {
                m_xteeDialog->showError();
                m_savingOverlay->hide();
                return;
            }
            const Data::StringMap reasons = Model::rtaCodes(QStringLiteral("billdiscard"), true, QString());
            QStringList entries;
            for (auto it = reasons.constBegin(); it != reasons.constEnd(); ++it)
                entries << QStringLiteral("%1 - %2").arg(it.key(), it.value());
            QInputDialog choice(this);
            choice.setWindowTitle(title);
            choice.setLabelText(tr("Vali tühistamise põhjus:"));
            choice.setComboBoxItems(entries);
            choice.setComboBoxEditable(false);
            if (choice.exec() != QDialog::Accepted || choice.textValue().isEmpty())
                return;
            // Takes the code back out of the "code - text" entry by its width: "ABCDE - some text"
            // gives "ABCDE". This holds only for codes of five characters, and the entry format
            // above must keep the code in front.
            const QByteArray ssid = choice.textValue().left(5).toLatin1();
            // sendToFund() prefers m_savedHKBill, so it is set to the bill on screen; one left
            // from an earlier save would otherwise be cancelled instead.
            m_savedHKBill = m_bill;
            sendToFund(MispXteeDialog::Query::RtaCancel, ssid, tr("Arve tühistamine Tervisekassas..."));
            return;
        }
        QString reason;
        if (!askText(nullptr, tr("Tervisekassa arve mahakandmine"),
                     tr("Kui soovite märkida Tervisekassa arve mahakantuks, siis sisestage mahakandmise põhjus."), reason))
            return;
        if (!pushStatusChange(Data::BillWrittenOff, reason))
            return;
        // Marked before close(), so that whatever the closing sets off already finds the bill
        // deleted.
        m_bill.setAction(Data::BillDeletedAction);
        close();
        return;
    }
    const QString title = tr("Arve kustutamine");
    // A missing or non-numeric parameter reads as 0, meaning no credit note. When the note is
    // found, it has to be deleted first, since deleting it is what takes the link off this bill.
    const quint32 creditId = billParameter(QStringLiteral("creditId")).toUInt();
    if (creditId != 0) {
        const Data::Bill note = oneBill(this, creditId);
        if (note.billId() != 0) {
            Notifier::warning(this, title,
                              tr("See arve on krediteeritud!\nPalun kustutage enne kreeditarve: %1")
                                  .arg(QString::fromLatin1(Data::billPrefixedNumber(note))));
            return;
        }
    }
    if (BillActions::refusedForItsMoney(this, m_bill, title))
        return;
    QString reason;
    if (!askText(nullptr, tr("Müügiarve kustutamine"),
                 tr("Oled kindel, et soovid selle arve kustutada?\nVajadusel sisestage kustutamise põhjus."), reason))
        return;
    // Only a credit note uses this: it names the bill that the note credits.
    const quint32 parentId = billParameter(QStringLiteral("parentId")).toUInt();
    Data::Bill parentBill;
    if (m_bill.isCredit() && parentId != 0) {
        // The credited bill loses its link first; a deleted credit note must not stay its credit.
        // A parent the server says it does not have keeps no link; one it could not be asked
        // about may, so the note stays.
        Socket *lookup = Socket::instance();
        Data::Request request(Data::BillListType);
        request.setParameter(QStringLiteral("billId"), parentId);
        const Data::Response found = lookup ? lookup->call(this, request, LookupTimeoutMs) : Data::Response(QString());
        // A successful answer without the parent goes on, with parentBill left empty and the
        // unlinking skipped; any other status stops the deletion.
        if (found.status() != Data::StatusSuccess) {
            Notifier::warning(this, title, tr("Krediteeritud arvet ei õnnestunud laadida. Kreeditarvet ei kustutatud."));
            return;
        }
        const Data::BillList parents = found.data().value<Data::BillList>();
        if (parents.size() == 1)
            parentBill = parents.first();
    }
    if (parentBill.billId() != 0) {
        // parameters() is changed as a copy and has to be set back. The three keys that tie the
        // bill to its credit note go together, and the whole parent bill is stored before the
        // note's own status changes.
        Data::StringMap parameters = parentBill.parameters();
        for (const char *key : {"credit", "creditAmnt", "creditId"})
            parameters.remove(QString::fromLatin1(key));
        parentBill.setParameters(parameters);
        Socket *link = Socket::instance();
        const Data::Response answer = link ? link->call(this, Data::Request(Data::BillType, Data::ChangeAction, QVariant::fromValue(parentBill), QString()), LookupTimeoutMs)
                                           : Data::Response(QString());
        if (answer.status() != Data::StatusSuccess) {
            Notifier::warning(this, title, tr("Krediteeritud arvet ei õnnestunud muuta. Kreeditarvet ei kustutatud."));
            return;
        }
    }
    if (!pushStatusChange(Data::BillDeleted, reason))
        return;
    m_bill.setAction(Data::BillDeletedAction);
    close();
}

// ---- quick bills and sales bills ----

bool visitFeeRow(const Data::Appoint &appoint, Data::BillRow *row)
{
    // On a false return *row is untouched, so the caller must not use it. The patient's age and
    // the visit's date, both from the visit, decide the code and the price.
    const qint8 age = qint8(appoint.appPat().age());
    const Data::Clinic clinic = Socket::clinic();
    QString code;
    int priceAge = age;
    // Example with both settings on: a patient of 19 gets the HKVisit code, priced as for age 20,
    // while one of 20 gets the AllVisit code at the real age. The clinic's own HKVisitCode goes
    // before the firm's, and with neither there is no row.
    if (BillSettings::flag("Bills/HKVisit") && age < 20) {
        code = firmText("Bills/HKVisitCode");
        const QString own = clinic.parameter(QStringLiteral("HKVisitCode")).toString();
        if (!own.isEmpty())
            code = own;
        if (code.isEmpty())
            return false;
        // The clinic's own price, not the Fund's price for children.
        priceAge = 20;
    } else {
        if (!BillSettings::flag("Bills/AllVisit"))
            return false;
        code = firmText("Bills/AllVisitCode");
    }
    *row = Data::BillRow();
    row->setAmount(1.0);
    row->setVisitDate(appoint.appDate());
    row->setServiceCode(code.toLatin1());
    row->setServiceDesc(Model::priceListItemName(code));
    const BillPricing *pricing = billPricing();
    const QString price = pricing ? pricing->clinicPriceForCode(code.toLatin1(), priceAge, clinic.id(), QByteArray(), appoint.appDate())
                                  : QString();
    row->setPrice(price.toDouble());
    return true;
}

// Adds nothing if there is no row model or visitFeeRow() finds no fee to charge. The total is
// recalculated once the row is in.
void BillDialog::addVisitFeeRow()
{
    buildAllPages();
    BillsRowModel *model = patientRows();
    Data::BillRow row;
    if (!model || !visitFeeRow(m_appoint, &row))
        return;
    model->appendRow(row);
    if (model->rowCount() > 0)
        model->recalcTotal();
}

// Copies the Fund bill into a new bill for the patient, reprices its rows and opens it in a
// second, modal editor; this editor closes when that one is done. The source is not altered.
void BillDialog::createSalesBill()
{
    buildAllPages();
    const Data::Bill source = m_bill;
    Data::Bill sales = source;
    // Everything that identifies the Fund bill is cleared: id, serial and bill number, status and
    // closing date. With id 0 the approving treats the copy as new and gives it a closing date of
    // its own.
    sales.setBillId(0);
    sales.setAction(Data::BillNewAction);
    sales.setPayor(Data::Bill::PatientPayor);
    sales.setType(Data::Bill::SalesBill);
    sales.setSerialNo(QByteArray());
    sales.setBillNo(QByteArray());
    sales.setStatus(Data::BillStatus());
    sales.setBillClosed(QDate());
    // The Fund bill's sum becomes the discount of the sales bill. The same text goes into the
    // "HKd" parameter, with "dText" beside it as the wording, so the two amounts agree.
    const QString fundPart = Money::amountText(source.billSum());
    sales.setBillDiscount(fundPart.toLatin1());
    Data::StringMap parameters = sales.parameters();
    parameters.insert(QStringLiteral("HKd"), fundPart);
    parameters.insert(QStringLiteral("dText"), tr("Hambaravi hüvitis"));
    sales.setParameters(parameters);
    const BillPricing *pricing = billPricing();
    Data::BillRowList rows;
    // Each row is a copy, so changes to the price, code and marks stay out of the source bill.
    for (Data::BillRow row : source.rows()) {
        row.setMultiplier2(QByteArray());
        Data::StringMap marks = row.parameters();
        // Rows of this profile keep the price they had on the Fund bill; the others are priced
        // anew from the clinic's prices.
        if (source.appProfile() == "A67") {
            marks.insert(QStringLiteral("HK"), QStringLiteral("false"));
        } else {
            marks.insert(QStringLiteral("HK"), QStringLiteral("true"));
            // The 10 stands where visitFeeRow() passes an age, so the patient's real age plays no
            // part here. The lookup must come before the code is swapped below: a row with code X
            // and cash code Y is priced by X and then shown as Y.
            const QString price = pricing ? pricing->clinicPriceForCode(row.serviceCode(), 10, source.clinic().id(), QByteArray(), row.visitDate())
                                          : QString();
            row.setPrice(price.toDouble());
        }
        const QString cashCode = marks.value(QStringLiteral("cashCode"));
        if (!cashCode.isEmpty())
            row.setServiceCode(cashCode.toLatin1());
        row.setParameters(marks);
        rows << row;
    }
    sales.setRows(rows);
    Data::Appoint visit;
    // The new bill's visit is taken from the first row; without rows only the patient is known,
    // and the visit has no id or date.
    if (!rows.isEmpty()) {
        visit = Data::Appoint(rows.first().visitID().toUInt(), rows.first().visitDate(), source.patient());
    } else {
        visit.setAppPat(source.patient());
    }
    visit.setAppProfile(source.appProfile());
    visit.setAppType(quint8(source.appType().toInt()));
    auto *editor = new BillDialog(visit, sales, true, false, this);
    editor->setObjectName(QStringLiteral("salesBill"));
    // The rows keep the prices found above: typing their codes again would price them anew.
    if (BillsRowModel *model = editor->patientRows()) {
        for (const Data::BillRow &row : rows)
            model->appendRow(row);
        model->recalcTotal();
    }
    // Blocks until the sales bill's editor is closed. That editor is a child of this dialog and is
    // deleted explicitly at the end instead of waiting for its parent to go.
    editor->exec();
    close();
    delete editor;
}
