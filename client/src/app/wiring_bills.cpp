// The bills area and the payments: the bill windows' hooks, the bill list's actions, the prices,
// the card terminal and the pay window's gift cards and contracts.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billmessage.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/bills/billactions.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billowner.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/calendar/calendar.h"
#include "client/src/bills/priceentry.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/ehealth/hkprotees.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/kit/notifier.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/messaging/billmail.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/terminalseam.h"
#include "client/src/payors/contractswidget.h"
#include "client/src/payors/giftcarddialog.h"
#include "client/src/print/billprinting.h"
#include "data/records/billstatus.h"
#include "client/src/print/print.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/workmaterialsview.h"

#include <QFrame>

namespace {

// The windows a bill editor is opened over, each with what it is to the editor.
void installBillOwners()
{
    BillOwners::set(BillOwners::TreatmentCard, [](QObject *window) -> BillOwners::Found {
        auto *card = qobject_cast<ToothDialog *>(window);
        return {card, card};
    });
    BillOwners::set(BillOwners::PayWindow, [](QObject *window) -> BillOwners::Found {
        return {qobject_cast<BillPayDialog *>(window), nullptr};
    });
    BillOwners::set(BillOwners::Calendar, [](QObject *window) -> BillOwners::Found {
        return {nullptr, qobject_cast<Calendar *>(window)};
    });
    BillOwners::set(BillOwners::VisitDialog, [](QObject *window) -> BillOwners::Found {
        return {nullptr, qobject_cast<AppointDialog *>(window)};
    });
}

} // namespace

namespace Install {

void bills(Application &)
{
    installBillOwners();
    BillHooks billHooks;
    billHooks.pickReferral = &Zuvelo::pickReferralNumber;
    billHooks.openPrescription = [](QWidget *parent, quint32 recipeId) {
        Prescriptions::openStored(parent, Data::Appoint(), recipeId);
    };
    billHooks.openSickLeave = &SickLeaveDialog::openStored;
    billHooks.openProof = &ProofDialog::openStored;
    billHooks.documentsPanel = &placeDocumentsPanel;
    // The Fund's benefit widget of the Fund bill, the calendar's visit and the work picker.
    billHooks.benefitWidget = [](QFrame *frame, const BillHooks::BenefitLimits &limits) -> BillHooks::BenefitPatient {
        return HKProtees::placeInto(frame, limits);
    };
    billHooks.recheckBenefit = &HKProtees::recheckIn;
    HKProtees::setSessionFacts([] { return Application::instance() && Application::instance()->isEstonian(); },
                               [] { return Application::instance() && Application::instance()->specialtiesEnabled(); });
    BillsRowView::setSessionFacts([] { return Application::instance() && Application::instance()->specialtiesEnabled(); },
                                  [] { return Application::instance() && Application::instance()->isEstonian(); });
    PickerBenefitWidget::installed().make = [](QFrame *frame, const PickerBenefitWidget::Limits &limits) {
        return PickerBenefitWidget::Patient(HKProtees::placeInto(frame, limits));
    };
    PickerBenefitWidget::installed().reload = &HKProtees::reloadIn;
    billHooks.printBill = [](QWidget *parent, const Data::Bill &bill, int mode) {
        // A bill that could not be read again is not printed from what the editor holds.
        if (!printStoredBill(bill, mode))
            Notifier::warning(parent, Application::tr("Arve printimine"), Application::tr("Arve andmete laadimine ebaõnnestus."));
    };
    billHooks.editCompanies = &editCompanies;
    // The bill goes as a PDF rendered without any dialog.
    billHooks.billPdf = [](const Data::Bill &bill) {
        Print *print = Print::instance();
        return print ? print->printToPdf(Print::BILL, QVariant::fromValue(bill), Print::PdfFile, nullptr) : QByteArray();
    };
    billHooks.emailBill = [](QWidget *parent, const BillMail &mail, const BillHooks::EinvoicePrepared &einvoice) {
        BillMailDialog::send(parent, mail, einvoice);
    };
    billHooks.changeBillPatient = [](uint oldPatientId, uint newPatientId, int billId) {
        return changeBillPatient(oldPatientId, newPatientId, billId);
    };
    billHooks.openBill = [](QWidget *parent, const Data::Bill &bill) {
        BillDialog editor(Data::Appoint(), bill, false, false, parent);
        editor.exec();
        return editor.bill().action() != Data::BillNoAction;
    };
    // The pay window of the bill editor and the calendar, and the card terminal of the payment lists.
    billHooks.payBills = &BillPayDialog::run;
    BillHooks::install(billHooks);
    // The bill administration's credit notes, deletions, write-offs, merges and Fund marks.
    BillActions::install();
    Payments::installCardTerminal();
    // The pay window sells gift cards and makes instalment contracts through the payors' windows.
    BillPayDialog::Extensions payExtensions;
    payExtensions.sellGiftCard = [](QWidget *parent, const Data::BillPayment &sale, const std::function<void()> &refresh) {
        GiftCardDialog dialog(sale, parent);
        QObject::connect(&dialog, &GiftCardDialog::refreshView, parent, refresh);
        dialog.exec();
    };
    payExtensions.editContract = [](QWidget *parent, const Data::Patient &patient, const Data::Contract &contract) {
        ContractsWidget editor(patient, contract, true, parent);
        return editor.exec() == QDialog::Accepted ? editor.contract() : Data::Contract();
    };
    BillPayDialog::installExtensions(payExtensions);
    // The bill rows price codes from the cached price lists and edit codes through their completer.
    Prices::registerTablePricing();
    registerPriceEntry();
}

} // namespace Install
