// The managers against the stand-in's medical-record service: referrals of every kind
// submitted, listed, answered and deleted, resources and their doctors, image sessions, the
// clinical documents, and every failure the service can give reaching the caller as one.

#include "client/src/link/socket.h"
#include "client/src/medicalrecord/medicalresources.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referralanswers.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "data/core/personalcode.h"
#include "tests/medicalrecord/medicalrecordfixture.h"

#include <QJsonDocument>

using namespace Zuvelo;

namespace {

// The organisation the referrals are written in. The tests pass it as referalFor's author
// organisation and as the inquirer when the patient's own list or a document is asked for.
const QString Clinic = QStringLiteral("10000001");
// The organisation the referrals are addressed to. It asks for them with
// queryOrganizationReferrals and is the author of the answer in answerAndDelete.
const QString Orthodontics = QStringLiteral("90000002");

// Completes ten leading digits with the check digit computed from them, so the code passes the
// service's personal code check. The argument must hold exactly the ten digits before the check
// digit.
QString validCode(const QString &firstTen)
{
    return firstTen + QString::number(Data::personalCodeCheckDigit(firstTen));
}

// The leading digits follow the Estonian scheme: 3 for a man born in the 1900s, then 900101 for 1
// January 1990, the same birthdate that referralFor sets.
const QString PatientCode = validCode(QStringLiteral("3900101001"));

// Fills the fields that the six referral kinds have in common, so each kind must keep these member
// names. Diagnoses, anamnesis, notes and the author stay at their defaults, and tests that need
// them set them on the returned copy.
template <class Kind>
Kind referralFor(const QString &code)
{
    Kind referral;
    referral.purpose = QStringLiteral("Hindamine");
    referral.requestedService.codeSystem = CodeSystem::FundPriceCodes;
    referral.requestedService.code = QStringLiteral("7905");
    referral.requestedService.name = QStringLiteral("Panoraamröntgen");
    referral.patient.idDocument = {EST, code};
    referral.patient.name = {QStringLiteral("Jaan"), QStringLiteral("Tamm")};
    referral.patient.birthdate = QDate(1990, 1, 1);
    // Plain values here come back from the list as URIs: the phone as "tel:+3725551111" and the
    // address with "mailto:" before it.
    referral.patient.contactInfo = {QStringLiteral("+3725551111"), QStringLiteral("jaan@example.ee")};
    referral.authorOrganization = {Clinic, QStringLiteral("Demo kliinik"), {}};
    referral.performerOrganization = Organization{Orthodontics, QStringLiteral("Ortodontia keskus")};
    return referral;
}

// Sets neither a period nor referral types nor statuses, so nothing but the patient and the
// inquirer narrows the list.
PatientReferralQuery patientQuery(const QString &code)
{
    PatientReferralQuery query;
    query.inquirerOrganizationCode = Clinic;
    query.patientId = {EST, code};
    return query;
}

} // namespace

class TestMedicalRecordRoundTrip : public QObject
{
    Q_OBJECT

    std::unique_ptr<MedicalRecordFixture> m_fixture;
    // Created in init() and deleted in cleanup() for each test and each data row. The managers in
    // the tests are locals that borrow this pointer.
    MedicalRecordManagerClient *m_client = nullptr;

    // Turns the number from a data row into the matching submit call, since each kind has its own
    // struct and its own manager method. resultOf hands back the finished response before the
    // local manager goes out of scope.
    ReferralStateManager::SubmissionResponse submit(int kind, const QString &code)
    {
        ReferralStateManager manager(m_client);
        switch (kind) {
        case AmbulatoryReferralType:
            return resultOf(manager.submitAmbulatoryReferral(referralFor<AmbulatoryReferral>(code)));
        case HospitalReferralType:
            return resultOf(manager.submitHospitalReferral(referralFor<HospitalReferral>(code)));
        case AnalysisReferralType:
            return resultOf(manager.submitAnalysisReferral(referralFor<AnalysisReferral>(code)));
        case ExaminationReferralType:
            return resultOf(manager.submitExaminationReferral(referralFor<ExaminationReferral>(code)));
        case ProcedureReferralType:
            return resultOf(manager.submitProcedureReferral(referralFor<ProcedureReferral>(code)));
        default:
            // The e-consultation row passes 1, which none of the cases above takes. Any other
            // number without a case would be sent as an e-consultation too, so a new kind needs
            // its own case.
            return resultOf(manager.submitEConsultationReferral(referralFor<EConsultationReferral>(code)));
        }
    }

    // Returns just the rows, so a failed query looks like an empty list to the caller. Callers
    // that take first() need a row to be there, as QList::first() requires a non-empty list.
    QList<ReferralListItem> patientReferrals(const QString &code)
    {
        ReferralQueryManager manager(m_client);
        const ReferralQueryManager::ListQueryResponse list = resultOf(manager.queryPatientReferrals(patientQuery(code)));
        // The error text is lost to the callers, so it is logged here to explain the size
        // comparison that fails next.
        if (!list.success)
            qWarning() << "list failed:" << list.errorMessage;
        return list.referrals;
    }

private slots:
    // QtTest calls this before every test function and every data row. Each one therefore starts
    // from a fresh service holding its demo records, which the exact row counts below depend on.
    void init()
    {
        Data::registerTypes();
        m_fixture = std::make_unique<MedicalRecordFixture>();
        m_client = new MedicalRecordManagerClient(this);
    }
    // Undoes init() in reverse: the client goes first, while the link and service it talks to
    // still exist, and the fixture after it.
    void cleanup()
    {
        delete m_client;
        m_fixture.reset();
    }

    // The numbers are ReferralType values, cast back in the test, and typeCode is the code the
    // service must give in the listed type reference. For example 5 is submitted as an examination
    // referral and must be listed as 63.4.
    void submitAndListEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typeCode");
        QTest::newRow("e-consultation") << 1 << "63.9";
        QTest::newRow("ambulatory") << 2 << "63.1";
        QTest::newRow("hospital") << 3 << "63.2";
        QTest::newRow("analysis") << 4 << "63.3";
        QTest::newRow("examination") << 5 << "63.4";
        QTest::newRow("procedure") << 6 << "63.5";
    }

    // Sends one referral of the row's kind and looks for it from both sides: in the patient's list
    // as asked by the writing clinic, and in the performer's list narrowed to that kind. Both must
    // give the id that the submission returned.
    void submitAndListEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, typeCode);
        const ReferralStateManager::SubmissionResponse submitted = submit(kind, PatientCode);
        QVERIFY2(submitted.success, qPrintable(submitted.errorMessage));
        QVERIFY(!submitted.referralId.extension.isEmpty());

        const QList<ReferralListItem> mine = patientReferrals(PatientCode);
        // The demo referrals belong to other patients, so this patient has the new one and nothing
        // else.
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().referralId, submitted.referralId);
        QCOMPARE(mine.first().status, StatusOpen);
        QCOMPARE(mine.first().typeReference.code, typeCode);
        // referralFor names no author. The code belongs to the doctor who is signed in on the
        // link.
        QCOMPARE(mine.first().author.healthWorkerCode, QStringLiteral("D12345"));
        QCOMPARE(mine.first().patient.contactInfo, QStringList({"tel:+3725551111", "mailto:jaan@example.ee"}));

        ReferralQueryManager manager(m_client);
        OrganizationReferralQuery byOrganisation;
        byOrganisation.inquirerOrganizationCode = Orthodontics;
        byOrganisation.referralTypes = {ReferralType(kind)};
        const auto listed = resultOf(manager.queryOrganizationReferrals(byOrganisation));
        QVERIFY(listed.success);
        // Two demo referrals and the new one make 3 for kind 1. The other kinds start with none at
        // this organisation, which leaves 1.
        QCOMPARE(listed.referrals.size(), kind == 1 ? 3 : 1); // the demo e-consultations too
        // The new referral comes after the demo ones in the organisation's list.
        QCOMPARE(listed.referrals.last().referralId, submitted.referralId);
    }

    // Narrows the organisation's list by status and then by period, and ends with a stored status
    // that the client cannot map.
    void listFilters()
    {
        ReferralQueryManager manager(m_client);
        OrganizationReferralQuery query;
        query.inquirerOrganizationCode = Orthodontics;
        query.referralStatuses = {StatusNoShow};
        auto listed = resultOf(manager.queryOrganizationReferrals(query));
        QVERIFY(listed.success);
        QCOMPARE(listed.referrals.size(), 1);
        QCOMPARE(referralStatusText(listed.referrals.first().status).value, QStringLiteral("Ei ilmunud"));

        // The status filter is dropped first, so that the period alone has to empty the list.
        query.referralStatuses.clear();
        // Both ends are counted from the link's clock rather than the computer's. The window
        // closes a year ago, before any of the demo referrals was submitted.
        query.referralSubmissionPeriod = {Socket::dateTime().date().addYears(-2), Socket::dateTime().date().addYears(-1)};
        QVERIFY(resultOf(manager.queryOrganizationReferrals(query)).referrals.isEmpty());

        // A status the client does not know fails the list, and nothing ends the program.
        m_fixture->service([](MedicalRecords &service) {
            // A copy of a stored referral keeps its id, so putting it back replaces the record
            // instead of adding one.
            MedicalRecords::Referral archived = service.referrals().first();
            archived.status = QStringLiteral("archived");
            service.putReferral(archived);
        });
        // An unset period lets the changed referral into the answer again. With the old window the
        // list would be empty and the unknown status would not be met.
        query.referralSubmissionPeriod = {};
        listed = resultOf(manager.queryOrganizationReferrals(query));
        QVERIFY(!listed.success);
        QCOMPARE(listed.errorMessage, QStringLiteral("Referral status value 'archived' is unexpected"));
        QVERIFY(listed.referrals.isEmpty());
    }

    // Takes one e-consultation through its whole life: submitted, answered, its answer read as a
    // document, the answer deleted and at last the referral. The order matters, as each step uses
    // the ids and the state left by the one before.
    void answerAndDelete()
    {
        const ReferralStateManager::SubmissionResponse submitted = submit(EConsultationReferralType, PatientCode);
        QVERIFY(submitted.success);

        EConsultationAnswer answer;
        answer.referralId = submitted.referralId;
        answer.patient.idDocument = {EST, PatientCode};
        answer.patient.name = {QStringLiteral("Jaan"), QStringLiteral("Tamm")};
        answer.authorOrganization = {Orthodontics, QStringLiteral("Ortodontia keskus")};
        // The explanation comes first and the decision type second. The explanation is looked for
        // in the answer's document further down.
        answer.decision = {QStringLiteral("Vastuvõtule 8-42 päeva jooksul"), DecisionAdmissionWithin8And42Days};
        ReferralAnswerStateManager answers(m_client);
        const auto answered = resultOf(answers.submitEConsultationAnswer(answer));
        QVERIFY2(answered.success, qPrintable(answered.errorMessage));

        ReferralAnswerQueryManager query(m_client);
        ReferralAnswerQuery filter;
        filter.inquirerOrganizationCode = Clinic;
        filter.patientId = {EST, PatientCode};
        // Ties the query to this referral, so the one answer found is the one just sent.
        filter.referralId = submitted.referralId;
        auto listed = resultOf(query.queryAnswers(filter));
        QVERIFY(listed.success);
        QCOMPARE(listed.answers.size(), 1);
        QCOMPARE(listed.answers.first().answerId, answered.answerId);
        QCOMPARE(listed.answers.first().author.healthWorkerCode, QStringLiteral("D12345"));
        QVERIFY(listed.answers.first().submissionDateTime.isValid());
        // Storing the answer is what closes the referral: nobody sets its status, yet it has gone
        // from open to completed.
        QCOMPARE(patientReferrals(PatientCode).first().status, StatusCompleted);

        // The answer's document names the patient and itself.
        RecordQueryManager records(m_client);
        // The members are, in order, the inquiring organisation, the patient's document and the
        // record's id. An answer is fetched in the same way as a referral, just by its own id.
        const auto record = resultOf(records.queryRecord({Clinic, {EST, PatientCode}, answered.answerId}));
        QVERIFY2(record.ok, qPrintable(record.error));
        QVERIFY(record.record.contains("<?xml-stylesheet type=\"text/xsl\" href=\"https://localhost/xsl/cda.xsl\"?>"));
        const CdaDocument document(record.record);
        QCOMPARE(document.documentId(), answered.answerId);
        QCOMPARE(document.patient().idDocument.idCode, PatientCode);
        // The answer was sent without a gender, and the document reads back as 0.
        QCOMPARE(document.patient().gender, 0);
        // And holds what was answered, by whom.
        const QString xml = QString::fromUtf8(record.record);
        for (const QString &expected : {QStringLiteral("Vastuvõtule 8-42 päeva jooksul"), QStringLiteral("Mari Maasikas (D12345)"),
                                        QStringLiteral("Ortodontia keskus (90000002)")})
            QVERIFY2(xml.contains(expected), qPrintable(expected + QStringLiteral(" missing from ") + xml));

        // Only the answer's own organisation deletes it.
        RecordDeletion deletion{};
        deletion.recordId = answered.answerId;
        deletion.recordType = referralAnswerRecordType();
        deletion.patientId = {EST, PatientCode};
        // Clinic wrote the referral but not the answer. Every other field is already right, so the
        // refusal can come from the organisation alone, and changing that one field makes the same
        // deletion pass.
        deletion.authorOrganizationCode = Clinic;
        QVERIFY(!resultOf(answers.deleteAnswer(deletion)).success);
        deletion.authorOrganizationCode = Orthodontics;
        const auto deleted = resultOf(answers.deleteAnswer(deletion));
        QVERIFY2(deleted.success, qPrintable(deleted.errorMessage));
        QVERIFY(resultOf(query.queryAnswers(filter)).answers.isEmpty());

        // The referral goes as listed: its id and its type reference.
        const ReferralListItem listedReferral = patientReferrals(PatientCode).first();
        RecordDeletion referralDeletion;
        referralDeletion.recordId = listedReferral.referralId;
        referralDeletion.recordType = listedReferral.typeReference;
        referralDeletion.patientId = listedReferral.patient.idDocument;
        // For the referral the roles are turned round: Clinic is its author organisation, so it is
        // the one that may delete it.
        referralDeletion.authorOrganizationCode = Clinic;
        ReferralStateManager referrals(m_client);
        const auto gone = resultOf(referrals.deleteReferral(referralDeletion));
        QVERIFY2(gone.success, qPrintable(gone.errorMessage));
        QVERIFY(patientReferrals(PatientCode).isEmpty());
        // A second deletion of the same id is reported as a failure rather than passed over in
        // silence.
        QVERIFY(!resultOf(referrals.deleteReferral(referralDeletion)).success);
    }

    // Covers the two places where a submission can stop: at the service, which answers with an
    // error, and in the client, which sends nothing.
    void refusedSubmissions()
    {
        ReferralStateManager manager(m_client);
        // The service checks the personal code.
        QString wrong = PatientCode;
        // Moves the check digit on by one and wraps at ten, so 9 becomes 0. The other ten digits
        // stay valid, which leaves the check digit as the one thing wrong.
        wrong[10] = QChar('0' + (wrong.at(10).digitValue() + 1) % 10);
        const auto wrongCode = resultOf(manager.submitAnalysisReferral(referralFor<AnalysisReferral>(wrong)));
        QVERIFY(!wrongCode.success);
        QVERIFY(wrongCode.errorMessage.contains(QStringLiteral("personal code")));
        QVERIFY(wrongCode.referralId.extension.isEmpty());
        // A diagnosis outside its table is never sent.
        AnalysisReferral broken = referralFor<AnalysisReferral>(PatientCode);
        // 9 has no entry among the diagnosis frequencies. The client looks the value up while it
        // builds the request, so the error is its own text and not the service's.
        broken.mainDiagnosis.frequency = 9;
        // Counted after the refused code above, which did reach the service. An equal count later
        // shows that the broken diagnosis caused no request.
        const int before = m_fixture->requests(Data::MedicalRecordManagerRequest).size();
        const auto refused = resultOf(manager.submitAnalysisReferral(broken));
        QCOMPARE(refused.errorMessage, QStringLiteral("Diagnosis frequency value '9' is unexpected"));
        QCOMPARE(m_fixture->requests(Data::MedicalRecordManagerRequest).size(), before);
    }

    // What the window sent comes back whole when the document is read again, and the list names
    // its author by the doctor's code the user has now.
    void aSubmittedReferralReadsBackWhole()
    {
        // Changes the licence in the server's store and not in the client, after the link was set
        // up. The documents and lists must then say D54321, which shows that the author is looked
        // up at the time of submission.
        m_fixture->link->server->run([](DevServer &, Store &store) {
            Data::User mari = store.user(2);
            mari.setLicense("D54321");
            store.saveUser(mari, QByteArray());
        });
        AmbulatoryReferral referral = referralFor<AmbulatoryReferral>(PatientCode);
        referral.anamnesis = QStringLiteral("Valu kolm päeva, öösiti hullem");
        referral.mainDiagnosis = {QStringLiteral("K04.0"), QStringLiteral("Pulpiit"), OccurrenceUnconfirmed};
        referral.concomitantDiagnoses = {{QStringLiteral("K05.1"), QStringLiteral("Krooniline gingiviit"), Recurring}};
        // The flag marks the referral as urgent and the text gives the reason, which has to appear
        // in the document.
        referral.priority = {true, QStringLiteral("Tugev valu")};
        referral.notes = QStringLiteral("Palun pilt kaasa");
        referral.expiryDate = QDate(2027, 6, 28);
        referral.performer.healthWorkerCode = QStringLiteral("D77777");
        referral.performer.name = PersonName{QStringLiteral("Peeter"), QStringLiteral("Põld")};
        ReferralStateManager manager(m_client);
        const auto submitted = resultOf(manager.submitAmbulatoryReferral(referral));
        QVERIFY2(submitted.success, qPrintable(submitted.errorMessage));

        RecordQueryManager records(m_client);
        const auto record = resultOf(records.queryRecord({Clinic, {EST, PatientCode}, submitted.referralId}));
        QVERIFY(record.ok);
        const QString xml = QString::fromUtf8(record.record);
        // The document joins codes and names, so the joined form is what is looked for: a
        // diagnosis as "K04.0 Pulpiit", a person or organisation as "name (code)". The last entry
        // checks the licence as an attribute too, not just as readable text.
        for (const QString &expected : {QStringLiteral("Saatekiri ambulatoorsele vastuvõtule"), QStringLiteral("Hindamine"),
                                        QStringLiteral("Valu kolm päeva, öösiti hullem"), QStringLiteral("K04.0 Pulpiit"),
                                        QStringLiteral("K05.1 Krooniline gingiviit"), QStringLiteral("7905 Panoraamröntgen"),
                                        QStringLiteral("Ortodontia keskus (90000002)"), QStringLiteral("Peeter Põld (D77777)"),
                                        QStringLiteral("Tugev valu"), QStringLiteral("2027-06-28"),
                                        QStringLiteral("Palun pilt kaasa"), QStringLiteral("Mari Maasikas (D54321)"),
                                        QStringLiteral("Demo kliinik (10000001)"), QStringLiteral("extension=\"D54321\"")})
            QVERIFY2(xml.contains(expected), qPrintable(expected + QStringLiteral(" missing from ") + xml));
        QCOMPARE(readCdaPatient(record.record).name.family, QStringLiteral("Tamm"));

        const QList<ReferralListItem> listed = patientReferrals(PatientCode);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().author.healthWorkerCode, QStringLiteral("D54321"));
        QCOMPARE(listed.first().author.name.family, QStringLiteral("Maasikas"));
    }

    // Opens a referral that the service holds from the start, found through the list as a user
    // would find it.
    void demoDocument()
    {
        // value(0) gives an empty item when the list has no rows, where first() would not be
        // allowed. A failed query then shows up in the checks below.
        const ReferralListItem demo = [&] {
            ReferralQueryManager manager(m_client);
            OrganizationReferralQuery query;
            query.inquirerOrganizationCode = Orthodontics;
            query.referralStatuses = {StatusNoShow};
            return resultOf(manager.queryOrganizationReferrals(query)).referrals.value(0);
        }();
        QVERIFY(Data::isValidPersonalCode(demo.patient.idDocument.idCode));
        RecordQueryManager records(m_client);
        const auto record = resultOf(records.queryRecord({Orthodontics, demo.patient.idDocument, demo.referralId}));
        QVERIFY(record.ok);
        const ReferralPatient patient = readCdaPatient(record.record);
        QCOMPARE(patient.name.family, QStringLiteral("Tamm"));
        QCOMPARE(patient.birthdate, QDate(1979, 11, 20));
        QCOMPARE(patient.contactInfo.phoneNumber, QStringLiteral("+3725559876"));
        // Another patient's id does not open it.
        const auto other = resultOf(records.queryRecord({Orthodontics, {EST, PatientCode}, demo.referralId}));
        QVERIFY(!other.ok);
        QVERIFY(other.error.contains(QStringLiteral("NOT_FOUND")));
    }

    // Finds the demo resource and its doctor, then adds a resource of the clinic's own and deletes
    // it again. The same filter object is used throughout and is narrowed to one organisation
    // halfway.
    void resourcesAndDoctors()
    {
        MedicalResourceQueryManager query(m_client);
        MedicalService eConsult;
        eConsult.codeSystem = CodeSystem::FundPriceCodes;
        eConsult.code = QStringLiteral("3039");
        MedicalResourceQuery filter;
        filter.inquirerOrganizationCode = Clinic;
        filter.services = {eConsult};
        auto found = resultOf(query.queryResources(filter));
        QVERIFY(found.success);
        QCOMPARE(found.items.size(), 1);
        QCOMPARE(found.items.first().organization.registrationCode, Orthodontics);
        QVERIFY(found.items.first().services.first().qualifiers.first().codeSystem.contains(CodeSystem::EConsultServices));

        const auto doctors = resultOf(query.queryDoctors(found.items.first().resourceId));
        QVERIFY(doctors.success);
        QCOMPARE(doctors.items.size(), 1);
        QCOMPARE(doctors.items.first().name.family, QStringLiteral("Maasikas"));
        const auto unknown = resultOf(query.queryDoctors({QStringLiteral("1.2"), QStringLiteral("0")}));
        QVERIFY(!unknown.success);
        QVERIFY(unknown.items.isEmpty());

        MedicalResourceRequestManager requests(m_client);
        MedicalResourceSubmission submission;
        submission.resourceName = QStringLiteral("Kliiniku e-konsultatsioon");
        submission.service = eConsult;
        submission.organization = {Clinic, QStringLiteral("Demo kliinik")};
        const auto added = resultOf(requests.submitResource(submission));
        QVERIFY2(added.success, qPrintable(added.errorMessage));
        // Without this the demo resource of the other organisation would be found as well, as both
        // offer code 3039.
        filter.resourceOrganizationCode = Clinic;
        found = resultOf(query.queryResources(filter));
        QCOMPARE(found.items.size(), 1);
        QCOMPARE(found.items.first().resourceId, added.resourceId);
        // The submission names no doctor. The service attaches the signed-in one to the new
        // resource.
        QCOMPARE(resultOf(query.queryDoctors(added.resourceId)).items.value(0).healthWorkerCode, QStringLiteral("D12345"));

        const MedicalResourceDeletion deletion{added.resourceId, submission.resourceName, Clinic};
        QVERIFY(resultOf(requests.deleteResource(deletion)).success);
        QVERIFY(resultOf(query.queryResources(filter)).items.isEmpty());
        const auto again = resultOf(requests.deleteResource(deletion));
        QVERIFY(!again.success);
        QVERIFY(!again.errorMessage.isEmpty());
    }

    // Opens an image session, uploads to it and closes it. The id from the first reply is the key
    // for the other calls, and once the session is deleted both uploading and deleting again must
    // fail.
    void imageSession()
    {
        const auto opened = resultOf(m_client->createEConsultImageSession(
            {{QStringLiteral("patient"), QJsonObject()}, {QStringLiteral("accessionNumberPrefix"), QStringLiteral("ZUVE")}}));
        QVERIFY(opened.ok);
        const QString session = opened.body.value(QLatin1String("sessionId")).toString();
        QVERIFY(!session.isEmpty());
        QVERIFY(opened.body.value(QLatin1String("studyName")).toString().startsWith(QLatin1String("ZUVE")));
        QVERIFY(resultOf(m_client->uploadEConsultImage(session, QByteArray(2000, 'x'))).ok);
        // Reads the request as the server got it, to show that all 2000 bytes arrived unchanged.
        QCOMPARE(m_fixture->link->server->requests(Data::MedicalRecordManagerRequest).last().parameter(QStringLiteral("file")).toByteArray(),
                 QByteArray(2000, 'x'));
        QVERIFY(resultOf(m_client->deleteEConsultImageSession(session)).ok);
        QVERIFY(!resultOf(m_client->uploadEConsultImage(session, "x")).ok);
        QVERIFY(!resultOf(m_client->deleteEConsultImageSession(session)).ok);
    }

    // The error column is the exact text the caller must get, and an empty one marks the row with
    // the wrong success status. An empty body from the service is reported as "{}".
    void failureSwitches_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("404 with a body") << int(MedicalRecords::NotFoundWithBody)
                                         << QStringLiteral(R"({"code":"NOT_FOUND","message":"Kirjet ei leitud"})");
        QTest::newRow("500 empty") << int(MedicalRecords::ServerErrorEmpty) << QStringLiteral("{}");
        QTest::newRow("the other success") << int(MedicalRecords::WrongSuccessStatus) << QString();
    }

    void failureSwitches()
    {
        QFETCH(int, failure);
        QFETCH(QString, error);
        // The switch stays on for every call until it is set back to NoFailure at the end, so one
        // setting covers all the managers.
        m_fixture->service([failure](MedicalRecords &service) { service.failure = MedicalRecords::Failure(failure); });
        const bool wrongSuccess = error.isEmpty();

        const auto submitted = submit(AmbulatoryReferralType, PatientCode);
        QVERIFY(!submitted.success);
        QVERIFY(submitted.referralId.extension.isEmpty());
        // With the wrong success status the body is still a normal reply. The caller gets that
        // body as the error text, starting with the referral id, and not as a result.
        QVERIFY(wrongSuccess ? submitted.errorMessage.startsWith(QLatin1String("{\"referralId\":")) : submitted.errorMessage == error);

        ReferralQueryManager lists(m_client);
        const auto listed = resultOf(lists.queryPatientReferrals(patientQuery(PatientCode)));
        QVERIFY(!listed.success);
        QVERIFY(wrongSuccess ? listed.errorMessage.startsWith(QLatin1String("{\"referrals\":[")) : listed.errorMessage == error);

        RecordQueryManager records(m_client);
        QVERIFY(!resultOf(records.queryRecord({Clinic, {EST, PatientCode}, {}})).ok);
        MedicalResourceQueryManager resources(m_client);
        const auto found = resultOf(resources.queryResources({Clinic, QString(), {}}));
        QVERIFY(!found.success);
        QVERIFY(!found.errorMessage.isEmpty());
        ReferralAnswerStateManager answers(m_client);
        QVERIFY(!resultOf(answers.deleteAnswer(RecordDeletion())).success);
        QVERIFY(!resultOf(m_client->uploadEConsultImage(QStringLiteral("none"), "x")).ok);

        m_fixture->service([](MedicalRecords &service) { service.failure = MedicalRecords::NoFailure; });
        // The same manager works again once the service does, so an earlier failure leaves nothing
        // behind in it.
        QVERIFY(resultOf(lists.queryPatientReferrals(patientQuery(PatientCode))).success);
    }

    void signedOutIsRefused()
    {
        // The new fixture is built before the assignment destroys the one from init(), so both
        // exist for a moment. m_client is kept from init(), and its request must go by the new,
        // signed-out link.
        m_fixture = std::make_unique<MedicalRecordFixture>(false);
        ReferralQueryManager lists(m_client);
        const auto listed = resultOf(lists.queryPatientReferrals(patientQuery(PatientCode)));
        QVERIFY(!listed.success);
        QCOMPARE(listed.errorMessage, QStringLiteral("{}"));
    }
};

// Supplies main(). The moc output has to be included after it because the class with Q_OBJECT is
// declared in this .cpp and not in a header.
QTEST_MAIN(TestMedicalRecordRoundTrip)
#include "tst_roundtrip.moc"
