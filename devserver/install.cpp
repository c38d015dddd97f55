/*
 * Sets up a whole server on a DevServer and its store. One function runs the features' installers
 * in a fixed order and puts demo records in between; the other opens a transaction on the store,
 * seeds the practice, calls the first and commits. The installers share the one server object, so
 * a later step finds what an earlier one left on it or in the store. Both functions answer false
 * after logging the reason, and the server is then not to be put to use.
 */
#include "devserver/install.h"

#include "data/records/setting.h"
#include "devserver/adverseevents.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billadmin.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/cashdesk.h"
#include "devserver/clinics.h"
#include "devserver/codetables.h"
#include "devserver/contractdemo.h"
#include "devserver/dayplans.h"
#include "devserver/demodata.h"
#include "devserver/directiveanswers.h"
#include "devserver/directives.h"
#include "devserver/documents.h"
#include "devserver/etervis.h"
#include "devserver/etervisresources.h"
#include "devserver/exportcodes.h"
#include "devserver/favourites.h"
#include "devserver/fundexchange.h"
#include "devserver/fundlimits.h"
#include "devserver/fundpackageactions.h"
#include "devserver/fundpackages.h"
#include "devserver/giftcards.h"
#include "devserver/healthrecord.h"
#include "devserver/identity.h"
#include "devserver/imagebank.h"
#include "devserver/images.h"
#include "devserver/massmessages.h"
#include "devserver/materials.h"
#include "devserver/medicalrecords.h"
#include "devserver/messages.h"
#include "devserver/mobileid.h"
#include "devserver/moneyfiles.h"
#include "devserver/notices.h"
#include "devserver/onlinebooking.h"
#include "devserver/patientdocuments.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/plans.h"
#include "devserver/prescriptions.h"
#include "devserver/proofs.h"
#include "devserver/radiology.h"
#include "devserver/reports.h"
#include "devserver/schedules.h"
#include "devserver/server.h"
#include "devserver/session.h"
#include "devserver/sickleave.h"
#include "devserver/signing.h"
#include "devserver/statistics.h"
#include "devserver/stebby.h"
#include "devserver/store.h"
#include "devserver/stylesheets.h"
#include "devserver/supplier.h"
#include "devserver/support.h"
#include "devserver/templates.h"
#include "devserver/timeslotschedules.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"
#include "devserver/users.h"
#include "devserver/xtee.h"

#include <QDebug>

// Demo records of a feature are added after its installer has run, so a new seeding call belongs
// below the installer it relies on. A fault does not stop the run: the remaining installers still
// go through, and what they wrote to the store stays until the caller rolls it back.
bool installStandIn(DevServer &server, const StandInOptions &options)
{
    installCodeTables(server);
    installSigning(server);
    installPatients(server);
    installMobileId(server);
    installXtee(server);
    installAdverseEvents(server);
    // Takes the day from the server's clock, not the machine's, as the other dated demo records
    // below do; all of them then agree on one today.
    AdverseEventBook::of(server)->seedDemo(server.now().date());
    installPrescriptions(server);
    installHealthRecord(server);
    installFavourites(server);
    installSession(server);
    installMedicalRecords(server);
    MedicalRecords::of(server)->addReferralDemo();
    installImageBank(server);
    installImageBankUploads(server);
    installAppointments(server);
    installAppointDetails(server);
    installDayPlans(server);
    installBills(server);
    installFundExchange(server);
    installMessages(server);
    installBillAdmin(server);
    installFundPackages(server);
    FundPackageBook::of(server)->seed(server.now().date());
    installFundPackageActions(server);
    installFundLimits(server);
    seedDemoFundPackageContents(server);
    installNotices(server);
    installReminders(server);
    installMessageTemplates(server);
    installMassMessages(server);
    installDirectory(server, options.certsFolder);
    installBillEditorData(server);
    addContractBillingDemo(server);
    installImages(server);
    installSupplier(server);
    installMaterialsWindow(server);
    installPayments(server);
    installGiftCards(server);
    seedDemoGiftCards(server);
    installCashDesk(server);
    installSickLeave(server);
    // Without the option the call is left out rather than made with false, so nothing here
    // overrides the setting.
    if (options.cardTerminal)
        addRunSetting(Data::Setting(Data::FirmLevel, "Modules/terminalIngenico", true));
    installWorkSchedules(server);
    installTimeSlotSchedules(server);
    addDemoReservations(server);
    installUsers(server);
    installRadiology(server);
    installClinics(server);
    installStebby(server);
    seedDemoStebby(server);
    seedDemoRadiology(server);
    installProofs(server);
    addDemoProofs(server);
    installDirectives(server);
    installDirectiveAnswers(server);
    installPatientDocumentLists(server);
    addDemoPatientDocuments(server);
    installPlans(server);
    addDemoPlans(server);
    installToothEntries(server);
    // Gets the store itself, so the server must have been built with one; the rows join the
    // transaction that startStandIn holds open.
    addDemoToothEntries(*server.store(), server.now());
    installTreatment(server);
    addDemoTreatment(*server.store(), server.now().date());
    installDocuments(server);
    addDemoDocuments(server);
    installReports(server);
    installMoneyFiles(server);
    installStatistics(server);
    installOnlineBooking(server);
    installEtervisResources(server);
    seedDemoEtervisResources(server);
    installExportCodes(server);
    addExportCodesDemo(server);
    installEtervis(server);
    seedDemoActionLog(server);
    // A caller that gives no desk gets a new empty one, so the installer is handed a real object
    // either way.
    installSupport(server, options.desk ? options.desk : std::make_shared<SupportDesk>());
    // Asked for only after the last installer, since an earlier look would miss the faults of
    // those that follow. Two faults make two log lines and one false.
    const QStringList faults = server.installFaults();
    for (const QString &fault : faults)
        qCritical().noquote() << QStringLiteral("the stand-in cannot start: %1").arg(fault);
    return faults.isEmpty();
}

// The transaction is opened before the first row is written and ends in either a rollback or a
// commit.
bool startStandIn(DevServer &server, const StandInOptions &options, const QString &demoPassword)
{
    Store &store = *server.store();
    // The features' own groups of statements nest in it.
    if (!store.transaction()) {
        qCritical().noquote() << QStringLiteral("the stand-in cannot begin its store's transaction");
        return false;
    }
    // Goes before the installers, so that their demo records can build on the practice's users,
    // patients and visits.
    seedDemoData(store, demoPassword);
    // The rollback takes back the seeded practice too, so the next start meets the store as it
    // was. It undoes rows only: handlers already installed stay on the server object.
    if (!installStandIn(server, options)) {
        store.rollback();
        return false;
    }
    // A commit can fail although the writes before it passed, on a full disk for example, so its
    // result decides too.
    if (!store.commit()) {
        qCritical().noquote() << QStringLiteral("the stand-in cannot keep its demo data");
        return false;
    }
    return true;
}
