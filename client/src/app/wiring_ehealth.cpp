// The e-health area: the Fund's signing session, the documents panel's editors, the referrals'
// quick bill and opener, the e-consultations' image-bank account and the e-health documents list.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/modalrun.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/orthoeconsultform.h"
#include "client/src/payments/billquickdialog.h"
#include "client/src/payors/contractswidget.h"
#include "client/src/tooth/digiluguwidget.h"

namespace Install {

// Fills the callback slots through which the e-health windows reach the signing session,
// contracts, bills and documents panel. No window opens here: each lambda is stored now and runs
// when its area calls it. Some read the application at that moment, while others build a dialog on
// the stack and hold the caller until it closes.
void ehealth(Application &app)
{
    // The lambdas below keep this pointer, not a copy of the application, so the object must
    // outlive the installed hooks.
    Application *application = &app;
    XteeSession fundSigning;
    // Certificate, number and signer are asked for at each call, so a card or number changed after
    // start-up is seen without installing again.
    fundSigning.signerCertificate = [application] { return application->signerCertificate(); };
    fundSigning.mobileNumber = [application] { return application->mobileNumber; };
    fundSigning.signer = [application] { return application->idCard(); };
    XteeSession::install(fundSigning);
    Zuvelo::OrganizationEConsultListDialog::setImageBankAccountCheck([application] { return application->hasImageBankAccount(0); });
    Zuvelo::OrthoEConsultForm::setImageBankAccount([application](uint clinicId) { return application->imageBankAccount(clinicId); });
    // A reference to the installed hooks: the two assignments below take effect in place, with no
    // install call after them. A copy here would lose both.
    DocumentsPanelHooks &documents = DocumentsPanelHooks::installed();
    documents.contractEditor = [](QWidget *window, const Data::Patient &patient, Data::Contract &contract) {
        ContractsWidget editor(patient, contract, false, window);
        const int result = editor.exec();
        // Overwrites the caller's contract even when the editor was cancelled; only the returned
        // result tells the two apart.
        contract = editor.contract();
        return result;
    };
    documents.healthRecordReferrals = [](QWidget *window, const Data::Patient &patient) {
        DigiluguWidget records(window);
        records.setPatient(patient);
        records.setMode(1);
        records.exec();
    };
    // The referral's quick bill: the visit billed with one code per ticked imaging study.
    DirectiveDialog::setQuickBill([](QWidget *parent, const Data::Appoint &appoint, const QStringList &codes) {
        BillQuickDialog dialog(parent);
        dialog.setAppoint(appoint);
        dialog.addServices(codes);
        ModalRun::owned(dialog);
    });
    // A digital referral loaded from the national health record opens without a visit.
    DigiluguWidget::setReferralOpener([](const Data::Directive &directive) {
        // The opener receives the directive alone, so the dialog has no parent window.
        DirectiveDialog dialog(Data::Appoint(), directive, nullptr);
        dialog.exec();
    });
    EtervisList::Hooks etervis;
    etervis.healthRecord = [](QWidget *parent, const Data::Patient &person) {
        DigiluguWidget window(parent);
        window.setPatient(person);
        window.exec();
    };
    etervis.documentsPanel = [](QWidget *card, const Data::Appoint &appoint) {
        // Looked up when called, not copied now, so calendar() may run before or after this
        // function. While the hook is unset, the card simply gets no panel.
        if (AppointHooks::installed().documentsPanel)
            AppointHooks::installed().documentsPanel(card, appoint);
    };
    EtervisList::install(etervis);
}

} // namespace Install
