// The referral records and their JSON as the service names it, the country table, the shared
// texts, the list and filter JSON, and what the referral form takes from its selectors.

#include "client/src/medicalrecord/infectionselector.h"
#include "client/src/medicalrecord/referralanswers.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/referraltexts.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QtTest>

using namespace Zuvelo;

namespace {

// Builds records, queries and selector widgets in memory and compares the JSON, texts and errors
// they give with values written out by hand; no request is sent. For the six referral kinds,
// fillCommon sets the shared fields, written adds what the kind's base classes bring, and the
// result must equal CommonJson merged with that kind's extra keys. Tables of cases come as a _data
// slot, which often already calls the code under test while it builds its rows, and a slot of the
// same name that fetches one row and compares. Expected JSON goes through json, which ends the
// program on malformed fixture text, so a typing error cannot pass as an empty object.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("fixture: %s", qPrintable(error.errorString()));
    return document.object();
}

// Every field of the common part set, with no performer organisation.
void fillCommon(Referral &referral)
{
    // The null explanation is expected as a JSON null, whereas the equally null notes below is
    // expected as an empty string. CommonJson holds both forms, so the two fields cannot share one
    // conversion.
    referral.priority = {false, QString()};
    referral.purpose = QStringLiteral("Hambumuse hindamine");
    referral.anamnesis = QStringLiteral("Valu puudub");
    referral.mainDiagnosis = {QStringLiteral("K07.2"), QStringLiteral("Hambakaarte suhte anomaaliad"), OccurrenceUnconfirmed};
    referral.requestedService.codeSystem = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.6.51");
    referral.requestedService.codeSystemName = QStringLiteral("Haigekassa hinnakirjakoodid");
    referral.requestedService.code = QStringLiteral("7905");
    referral.requestedService.name = QStringLiteral("Panoraamröntgen");
    referral.patient.idDocument = {EST, QStringLiteral("48506150125")};
    referral.patient.name = {QStringLiteral("Kati"), QStringLiteral("Karu")};
    referral.patient.gender = 1;
    referral.patient.birthdate = QDate(1985, 6, 15);
    referral.patient.contactInfo = {QStringLiteral("+3725551234"), QStringLiteral("kati@example.ee")};
    // The two values differ, so exchanged fields would show. They are written as strings and not
    // as JSON booleans: InfectionNegative gives "false" and InfectionPositive gives "true".
    referral.infectiousDiseaseInfo = {InfectionNegative, InfectionPositive};
    referral.authorOrganization = {QStringLiteral("10000001"), QStringLiteral("Demo kliinik"),
                                   {QStringLiteral("6001234"), QStringLiteral("info@demo.ee")}};
    referral.notes = QString();
}

// The same, as written by hand from the service's format.
const char *const CommonJson = R"({
  "priority": {"urgent": false, "explanation": null},
  "purpose": "Hambumuse hindamine",
  "anamnesis": "Valu puudub",
  "mainDiagnosis": {"rhk10Code": "K07.2", "description": "Hambakaarte suhte anomaaliad", "frequency": "occurrenceUnconfirmed"},
  "concomitantDiagnoses": [],
  "requestedService": {"codeSystem": "1.3.6.1.4.1.28284.6.2.1.6.51", "codeSystemName": "Haigekassa hinnakirjakoodid",
                       "code": "7905", "name": "Panoraamröntgen", "qualifiers": []},
  "patient": {"idDocument": {"country": "EST", "idCode": "48506150125"}, "name": {"given": "Kati", "family": "Karu"},
              "gender": "female", "birthdate": "1985-06-15",
              "contactInfo": {"phoneNumber": "+3725551234", "emailAddress": "kati@example.ee"}},
  "infectiousDiseaseInfo": {"mrsaInfection": "false", "esblInfection": "true"},
  "authorOrganization": {"registrationCode": "10000001", "name": "Demo kliinik",
                         "contactInfo": {"phoneNumber": "6001234", "emailAddress": "info@demo.ee"}},
  "performerOrganization": null,
  "notes": ""
})";

// Kind must be default constructible and derive from Referral. The branches are chosen at compile
// time by base class, so a kind without an expiry date never compiles the access to one.
// AmbulatoryReferral takes both branches, EConsultationReferral the first alone and
// AnalysisReferral the second alone.
template <class Kind>
QJsonObject written()
{
    Kind kind;
    fillCommon(kind);
    if constexpr (std::is_base_of_v<ReferralWithExpiryDate, Kind>)
        kind.expiryDate = QDate(2027, 6, 30);
    // The performer's name and specialty stay unset and must still appear in the JSON, as nulls.
    if constexpr (std::is_base_of_v<ReferralWithPerformer, Kind>)
        kind.performer.healthWorkerCode = QStringLiteral("D99999");
    // The call goes through a reference to Referral, so the kind's own keys appear only if toJson
    // dispatches to the kind. Without that, expiryDate and performer would be absent and kinds
    // would fail.
    const Referral &base = kind; // the whole kind through its common base
    return base.toJson();
}

} // namespace

// QtTest calls the private slots by itself; a slot with a _data partner runs once for each row of
// that table. The slots build their own values and share no member, so a new test does not depend
// on the ones before it.
class TestMedicalRecordRecords : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QJsonObject>("actual");
        QTest::addColumn<QJsonObject>("extra");
        const QJsonObject expiry = json(R"({"expiryDate": "2027-06-30"})");
        const QJsonObject performer =
            json(R"({"performer": {"healthWorkerCode": "D99999", "name": null, "specialty": null}})");
        // mergeJsonObjects is itself under test in merge; a fault there would make these rows
        // misleading, so look at that test first when many kinds fail together.
        const QJsonObject both = mergeJsonObjects({expiry, performer});
        QTest::newRow("ambulatory") << written<AmbulatoryReferral>() << both;
        QTest::newRow("hospital") << written<HospitalReferral>() << both;
        QTest::newRow("analysis") << written<AnalysisReferral>() << performer;
        QTest::newRow("examination") << written<ExaminationReferral>() << performer;
        QTest::newRow("procedure") << written<ProcedureReferral>() << performer;
        QTest::newRow("e-consultation") << written<EConsultationReferral>() << expiry;
    }

    void kinds()
    {
        QFETCH(QJsonObject, actual);
        QFETCH(QJsonObject, extra);
        // QJsonObject compares by content and not by key order. A key too many fails just as a
        // missing one does, so a new field in a record needs its entry in CommonJson or in the
        // row's extra object.
        QCOMPARE(actual, mergeJsonObjects({json(CommonJson), extra}));
    }

    void optionalsAndDiagnoses()
    {
        // Starts from the common fields and changes those that have a second form, then compares
        // the changed keys one by one instead of the whole object.
        AmbulatoryReferral referral;
        fillCommon(referral);
        referral.priority = {true, QStringLiteral("Valu")};
        referral.patient.gender = 0;
        // 7 lies outside the infection values. It is written as "undefined", just like
        // InfectionUnknown, and is not reported as an error.
        referral.infectiousDiseaseInfo = {InfectionUnknown, 7};
        // No contact info is given here, and the expected object has no contactInfo key at all,
        // neither null nor empty. The author organisation in CommonJson shows the form with
        // contact data.
        referral.performerOrganization = Organization{QStringLiteral("90000002"), QStringLiteral("Ortodontia keskus")};
        referral.concomitantDiagnoses = {{QStringLiteral("K02.1"), QStringLiteral("Dentiini kaaries"), FirstOccurrence},
                                         {QStringLiteral("K05.1"), QStringLiteral("Krooniline gingiviit"), Recurring}};
        referral.performer.name = PersonName{QStringLiteral("Jaan"), QStringLiteral("Tamm")};
        referral.performer.specialty = MedicalSpecialty(QStringLiteral("E250"), QStringLiteral("Ortodontia"));
        const QJsonObject object = referral.toJson();
        QCOMPARE(object.value("priority").toObject(), json(R"({"urgent": true, "explanation": "Valu"})"));
        QCOMPARE(object.value("patient").toObject().value("gender").toString(), QStringLiteral("male"));
        QCOMPARE(object.value("infectiousDiseaseInfo").toObject(),
                 json(R"({"mrsaInfection": "undefined", "esblInfection": "undefined"})"));
        QCOMPARE(object.value("performerOrganization").toObject(),
                 json(R"({"registrationCode": "90000002", "name": "Ortodontia keskus"})"));
        // json returns the document's top-level object, which would be empty for a bare array. The
        // expected array is therefore wrapped under the key "a" and taken out again.
        QCOMPARE(object.value("concomitantDiagnoses").toArray(),
                 json(R"({"a": [{"rhk10Code": "K02.1", "description": "Dentiini kaaries", "frequency": "firstOccurrence"},
                                {"rhk10Code": "K05.1", "description": "Krooniline gingiviit", "frequency": "recurring"}]})")
                     .value("a")
                     .toArray());
        QCOMPARE(object.value("performer").toObject(),
                 json(R"({"healthWorkerCode": null, "name": {"given": "Jaan", "family": "Tamm"},
                          "specialty": {"code": "E250", "name": "Ortodontia"}})"));
        QVERIFY(referral.jsonError().isEmpty());
        // The frequencies in use run from 0 to 2, so 3 is the first value outside. It is put into
        // the second diagnosis, which a check of the main or the first concomitant one alone would
        // miss.
        referral.concomitantDiagnoses[1].frequency = 3;
        QCOMPARE(referral.jsonError(), QStringLiteral("Diagnosis frequency value '3' is unexpected"));
    }

    void deletions_data()
    {
        QTest::addColumn<QJsonObject>("actual");
        QTest::addColumn<QJsonObject>("expected");
        RecordDeletion referral;
        referral.recordId = {QStringLiteral("1.2.3"), QStringLiteral("1001")};
        referral.recordType = eConsultationRecordType();
        referral.patientId = {EST, QStringLiteral("48506150125")};
        referral.authorOrganizationCode = QStringLiteral("10000001");
        QTest::newRow("e-consultation withdrawn")
            << referral.toJson()
            << json(R"({"recordId": {"root": "1.2.3", "extension": "1001"},
                        "recordType": {"codeSystem": "1.3.6.1.4.1.28284.6.2.1.3.11", "code": "63.9"},
                        "patientId": {"country": "EST", "idCode": "48506150125"}, "authorOrganizationCode": "10000001"})");
        // The copy changes nothing but the record type and the country, so a difference between
        // the two rows comes from those two fields.
        RecordDeletion answer = referral;
        answer.recordType = referralAnswerRecordType();
        // 50 is one past the table's last entry, 49, and is written as an empty string. The entry
        // 49 itself is written as "N/A".
        answer.patientId.country = 50;
        QTest::newRow("answer, unknown country")
            << answer.toJson()
            << json(R"({"recordId": {"root": "1.2.3", "extension": "1001"},
                        "recordType": {"codeSystem": "1.3.6.1.4.1.28284.6.2.1.3.11", "code": "64"},
                        "patientId": {"country": "", "idCode": "48506150125"}, "authorOrganizationCode": "10000001"})");
    }

    void deletions()
    {
        QFETCH(QJsonObject, actual);
        QFETCH(QJsonObject, expected);
        QCOMPARE(actual, expected);
    }

    void countries_data()
    {
        // The lookup column picks the function: "code" goes to countryFromCode, any other text to
        // countryFromOid. The country column holds the entry's position in the table, and 49 is
        // also the answer for text that is not found.
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("country");
        QTest::newRow("est lower case") << "code" << "est" << int(EST);
        QTest::newRow("EST") << "code" << "EST" << 11;
        QTest::newRow("XKX") << "code" << "XKX" << 24;
        QTest::newRow("unknown code") << "code" << "ABC" << 49;
        QTest::newRow("empty code") << "code" << "" << 49;
        QTest::newRow("N/A") << "code" << "N/A" << 49;
        // Estonia departs from the pattern of the rows below. Its entry 11 is reached by the
        // separate OID ending in 2.1, while the one built like the others, ending in 16.233, is
        // treated as unknown and gives 49.
        QTest::newRow("Estonian codes") << "oid" << "1.3.6.1.4.1.28284.6.2.2.1" << 11;
        QTest::newRow("EST by the numeric rule") << "oid" << "1.3.6.1.4.1.28284.6.2.2.16.233" << 49;
        QTest::newRow("ALB") << "oid" << "1.3.6.1.4.1.28284.6.2.2.16.8" << 0;
        QTest::newRow("MKD") << "oid" << "1.3.6.1.4.1.28284.6.2.2.16.807" << 34;
        QTest::newRow("GBR") << "oid" << "1.3.6.1.4.1.28284.6.2.2.16.826" << 48;
        QTest::newRow("FIN") << "oid" << "1.3.6.1.4.1.28284.6.2.2.16.246" << 13;
        QTest::newRow("N/A's OID") << "oid" << "1.3.6.1.4.1.28284.6.2.2.16.1" << 49;
        QTest::newRow("no OID") << "oid" << "" << 49;
    }

    void countries()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, text);
        QFETCH(int, country);
        QCOMPARE(int(lookup == QLatin1String("code") ? countryFromCode(text) : countryFromOid(text)), country);
    }

    void countryCodes()
    {
        QCOMPARE(countryCode(11), QStringLiteral("EST"));
        QCOMPARE(countryCode(24), QStringLiteral("XKX"));
        // XKX has a code but no OID, and an empty OID reads back as 49. The loop below has to
        // leave it out for that reason: 24 would come back as 49.
        QVERIFY(countryOid(24).isEmpty());
        QCOMPARE(countryCode(49), QStringLiteral("N/A"));
        // Numbers beyond either end of the table give an empty code and no out-of-range access,
        // unlike 49, which is a real entry with the code "N/A".
        QCOMPARE(countryCode(50), QString(QLatin1String("")));
        QCOMPARE(countryCode(-1), QString(QLatin1String("")));
        // Every OID but XKX's leads back to its country.
        for (int country = 0; country < 49; ++country)
            if (country != XKX)
                QCOMPARE(int(countryFromOid(countryOid(country))), country);
        // The country is a number in memory and a code in JSON, so the round trip passes through
        // both lookups: 11 is written as "EST" and read back as 11.
        const IdDocument document = IdDocument::fromJson(IdDocument{EST, QStringLiteral("1")}.toJson());
        QCOMPARE(document.country, 11);
    }

    void merge()
    {
        QCOMPARE(mergeJsonObjects({}), QJsonObject());
        // The later object wins for a key both have: b is 2 in the first and 3 in the second, and
        // 3 remains. Keys found in one object alone are kept.
        QCOMPARE(mergeJsonObjects({json(R"({"a": 1, "b": 2})"), json(R"({"b": 3, "c": 4})")}), json(R"({"a": 1, "b": 3, "c": 4})"));
    }

    void texts()
    {
        // The two tables differ at 0. It has a text to show, since a list may stand at no choice,
        // but referralTypeName refuses it because the service has no name for it.
        QCOMPARE(referralTypeText(0).value, QStringLiteral("(määramata)"));
        QCOMPARE(referralTypeText(1).value, QStringLiteral("Saatekiri e-konsultatsioonile"));
        QCOMPARE(referralTypeText(6).value, QStringLiteral("Saatekiri protseduurile"));
        QCOMPARE(referralTypeText(7).error, QStringLiteral("Referral type value '7' is unexpected"));
        QCOMPARE(referralTypeName(0).error, QStringLiteral("Referral type value '0' is unexpected"));
        QCOMPARE(referralTypeName(2).value, QStringLiteral("ambulatoryReferral"));
        QVERIFY(referralTypeName(2).ok());
        QCOMPARE(triStateText(0), QStringLiteral("undefined"));
        // Values outside the table fall back to "undefined" here, where the type and decision
        // tables report an error for theirs.
        QCOMPARE(triStateText(5), QStringLiteral("undefined"));
        QCOMPARE(triStateText(1), QStringLiteral("false"));
        // Both 1, as used in fillCommon, and 2 come out as "female"; 0 is "male".
        QCOMPARE(genderText(2), QStringLiteral("female"));
        QCOMPARE(genderText(0), QStringLiteral("male"));
        QCOMPARE(decisionTypeName(3).value, QStringLiteral("admissionMoreThan42DaysLater"));
        QCOMPARE(decisionTypeName(7).error, QStringLiteral("E-consultation decision type value '7' is unexpected"));
    }

    void listedReferral()
    {
        const QJsonObject element = json(R"({
            "referralId": {"root": "1.2.3", "extension": "1001"}, "version": "2", "type": "Saatekiri e-konsultatsioonile",
            "typeReference": {"codeSystem": "1.3.6.1.4.1.28284.6.2.1.3.11", "code": "63.9"}, "status": "noShow",
            "validityPeriod": {"startDate": "2026-12-01", "endDate": "2027-06-01"}, "referralPurpose": "Hindamine",
            "requestedService": {"code": "3039", "qualifiers": [{"code": "E300", "name": "Ortodontia"}]},
            "patient": {"idDocument": {"country": "ZZZ", "idCode": "48506150125"}, "name": {"given": "Kati", "family": "Karu"},
                        "contactInfo": ["tel:+3725551234", "mailto:kati@example.ee"]},
            "author": {"healthWorkerCode": "D12345", "name": {"given": "Mari", "family": "Maasikas"}},
            "authorOrganization": {"registrationCode": "10000001", "name": "Demo kliinik"}})");
        const Checked<ReferralListItem> read = ReferralListItem::fromJson(element);
        QVERIFY(read.ok());
        const ReferralListItem &item = read.value;
        QCOMPARE(item.status, StatusNoShow);
        QCOMPARE(referralStatusText(item.status).value, QStringLiteral("Ei ilmunud"));
        QCOMPARE(item.referralId.extension, QStringLiteral("1001"));
        QCOMPARE(item.typeReference.code, QStringLiteral("63.9"));
        QCOMPARE(item.validityPeriod.endDate, QDate(2027, 6, 1));
        // "ZZZ" is no known code, so it reads as 49 and does not make the element fail. An unknown
        // status does, as the end of this test shows.
        QCOMPARE(item.patient.idDocument.country, 49);
        // In a list the contact data is an array of prefixed strings, unlike the object with
        // phoneNumber and emailAddress that a written referral has.
        QCOMPARE(item.patient.contactInfo, QStringList({"tel:+3725551234", "mailto:kati@example.ee"}));
        // value(0) gives an empty qualifier for an empty list, so a reader that lost the
        // qualifiers fails the comparison instead of stopping the program.
        QCOMPARE(item.requestedService.qualifiers.value(0).name, QStringLiteral("Ortodontia"));
        QCOMPARE(item.author.name.family, QStringLiteral("Maasikas"));
        // The element has no priority and no performer. Missing objects leave the defaults and are
        // not an error.
        QVERIFY(!item.priority.urgent);
        QVERIFY(item.priority.explanation.isEmpty());
        QVERIFY(item.performer.healthWorkerCode.isEmpty());

        // Only the status differs from the element that was just read without an error, so the
        // failure can come from nothing else.
        QJsonObject unexpected = element;
        unexpected.insert(QStringLiteral("status"), QStringLiteral("lost"));
        QCOMPARE(ReferralListItem::fromJson(unexpected).error, QStringLiteral("Referral status value 'lost' is unexpected"));
    }

    // An unknown status makes the whole list a failure with its reason; the list needs its key.
    void listAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::newRow("two") << QByteArray(R"({"referrals": [{"status": "open"}, {"status": "completed"}]})") << true << 2 << QString();
        QTest::newRow("none") << QByteArray(R"({"referrals": []})") << true << 0 << QString();
        // The first entry is valid, yet the expected count is 0: entries read before the bad one
        // are not handed out.
        QTest::newRow("unknown status") << QByteArray(R"({"referrals": [{"status": "open"}, {"status": "x"}]})") << false << 0
                                        << QStringLiteral("Referral status value 'x' is unexpected");
        QTest::newRow("no list") << QByteArray("{}") << false << 0 << QStringLiteral("Teenuse vastus on vigane.");
        QTest::newRow("not a list") << QByteArray(R"({"referrals": {}})") << false << 0 << QStringLiteral("Teenuse vastus on vigane.");
    }

    void listAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, count);
        QFETCH(QString, error);
        MedicalRecordManagerClient::ServiceResponse response;
        // The response is marked as answered without a failure, so the outcome of a row depends on
        // its body alone.
        response.ok = true;
        response.body = QJsonDocument::fromJson(body).object();
        const ReferralQueryManager::ListQueryResponse list = ReferralQueryManager::toListQueryResponse(response);
        QCOMPARE(list.success, success);
        QCOMPARE(list.referrals.size(), count);
        QCOMPARE(list.errorMessage, error);
    }

    void filters_data()
    {
        QTest::addColumn<QJsonObject>("actual");
        QTest::addColumn<QJsonObject>("expected");
        OrganizationReferralQuery bare;
        bare.inquirerOrganizationCode = QStringLiteral("10000001");
        // With nothing chosen, the type, status and service keys are left out, but the submission
        // period stays, with an empty string for a date that is not set.
        QTest::newRow("organisation, nothing chosen")
            << bare.toJson().value
            << json(R"({"inquirerOrganizationCode": "10000001", "referralSubmissionPeriod": {"startDate": "", "endDate": ""}})");
        OrganizationReferralQuery full = bare;
        full.referralTypes = {EConsultationReferralType};
        full.referralStatuses = {StatusOpen, StatusNoShow};
        full.referralSubmissionPeriod = {QDate(2026, 1, 1), QDate(2026, 12, 31)};
        // A default service is enough for the services key to appear, and its fields are written
        // as empty strings and an empty list.
        full.services.append(MedicalService());
        QTest::newRow("organisation, all chosen")
            << full.toJson().value
            << json(R"({"inquirerOrganizationCode": "10000001", "referralTypes": ["eConsultationReferral"],
                        "referralStatuses": ["open", "noShow"],
                        "referralSubmissionPeriod": {"startDate": "2026-01-01", "endDate": "2026-12-31"},
                        "services": [{"codeSystem": "", "codeSystemName": "", "code": "", "name": "", "qualifiers": []}]})");
        PatientReferralQuery patient;
        patient.inquirerOrganizationCode = QStringLiteral("10000001");
        patient.patientId = {EST, QStringLiteral("48506150125")};
        QTest::newRow("patient, no referrer")
            << patient.toJson().value
            << json(R"({"inquirerOrganizationCode": "10000001", "patientId": {"country": "EST", "idCode": "48506150125"},
                        "referralSubmissionPeriod": {"startDate": "", "endDate": ""}})");
        patient.referrerHealthWorkerCode = QStringLiteral("D12345");
        // The rows hold objects, so the single value is wrapped under a key of the test's own. The
        // row before shows that the key is absent while no referrer is set.
        QTest::newRow("patient, referrer")
            << QJsonObject{{QStringLiteral("referrer"), patient.toJson().value.value("referrerHealthWorkerCode")}}
            << json(R"({"referrer": "D12345"})");
        ReferralAnswerQuery answers;
        answers.referralId = {QStringLiteral("1.2"), QStringLiteral("3")};
        // With one of its two dates missing, this period is left out as a whole, unlike the
        // referral filters, which write empty dates. The unset patient is still written, with the
        // country "N/A".
        answers.answerSubmissionPeriod = {QDate(2026, 1, 1), QDate()};
        QTest::newRow("answers, half a period") << answers.toJson()
                                                << json(R"({"inquirerOrganizationCode": "", "patientId": {"country": "N/A", "idCode": ""},
                                                            "referralId": {"root": "1.2", "extension": "3"}})");
        answers.answerSubmissionPeriod.endDate = QDate(2026, 2, 1);
        QTest::newRow("answers, whole period")
            << answers.toJson().value("answerSubmissionPeriod").toObject()
            << json(R"({"startDate": "2026-01-01", "endDate": "2026-02-01"})");
    }

    void filters()
    {
        QFETCH(QJsonObject, actual);
        QFETCH(QJsonObject, expected);
        QCOMPARE(actual, expected);
    }

    void filterWithAValueOutsideItsTable()
    {
        // The casts make values that the name tables do not hold. toJson must report them, since a
        // filter silently sent without them would ask for more than was chosen.
        PatientReferralQuery query;
        query.referralTypes = {ReferralType(0)};
        QCOMPARE(query.toJson().error, QStringLiteral("Referral type value '0' is unexpected"));
        OrganizationReferralQuery organisation;
        organisation.referralStatuses = {ReferralStatus(8)};
        QCOMPARE(organisation.toJson().error, QStringLiteral("Referral status value '8' is unexpected"));
    }

    void diagnoses_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<int>>("frequencies");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray("[]") << QStringList() << QList<int>() << QString();
        // The frequency is the statistical type less one, so the types 3, 1, 2 become 2, 0, 1 in
        // the rows' order. The third row has no diagnosis code and still counts, with an empty
        // code.
        QTest::newRow("in order") << QByteArray(R"([{"rhk10": {"code": "K02.1", "name": "Kaaries"}, "type": "MAIN", "statType": 3},
                                                   {"rhk10": {"code": "K05.1"}, "statType": 1}, {"statType": 2}])")
                                  << QStringList{"K02.1", "K05.1", ""} << QList<int>{2, 0, 1} << QString();
        // The valid first row is dropped as well: after an error the list is expected to be empty.
        QTest::newRow("type 0") << QByteArray(R"([{"statType": 1}, {"statType": 0}])") << QStringList() << QList<int>()
                                << QStringLiteral("Diagnosis statistical type value '0' is unexpected");
        QTest::newRow("type 4") << QByteArray(R"([{"statType": 4}])") << QStringList() << QList<int>()
                                << QStringLiteral("Diagnosis statistical type value '4' is unexpected");
    }

    void diagnoses()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, codes);
        QFETCH(QList<int>, frequencies);
        QFETCH(QString, error);
        const Checked<QList<Diagnosis>> read = readDiagnoses(QJsonDocument::fromJson(rows).array());
        QCOMPARE(read.error, error);
        QStringList readCodes;
        QList<int> readFrequencies;
        for (const Diagnosis &diagnosis : read.value) {
            readCodes << diagnosis.rhk10Code;
            readFrequencies << diagnosis.frequency;
        }
        QCOMPARE(readCodes, codes);
        QCOMPARE(readFrequencies, frequencies);
    }

    void infectionSelectors()
    {
        QWidget window;
        auto *mrsa = new QComboBox(&window);
        auto *esbl = new QComboBox(&window);
        // Locals are destroyed in reverse order, so the handler goes before the window, which owns
        // the two boxes. Declaring it above the window would turn that around.
        InfectionSelectorHandler handler(mrsa, esbl, &window);
        QCOMPARE(mrsa->count(), 3);
        QCOMPARE(mrsa->itemText(0), QStringLiteral("Pole teada"));
        QCOMPARE(esbl->itemText(2), QStringLiteral("Positiivne"));
        QCOMPARE(handler.selections().mrsaInfection, 0);
        QCOMPARE(handler.selections().esblInfection, 0);
        mrsa->setCurrentIndex(2);
        QCOMPARE(handler.selections().mrsaInfection, 2);
        QCOMPARE(handler.selections().esblInfection, 0);
        QCOMPARE(esbl->currentIndex(), 0);
        esbl->setCurrentIndex(1);
        QCOMPARE(handler.selections().esblInfection, 1);
        QCOMPARE(handler.selections().mrsaInfection, 2);
        // No current entry is read as 0, the same as "Pole teada", and the box's own -1 does not
        // get out.
        esbl->setCurrentIndex(-1);
        QCOMPARE(handler.selections().esblInfection, 0);
    }
};

// The macro supplies main and, with Qt Widgets in use, a QApplication, which the combo boxes need.
// The moc include after it is required because a class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(TestMedicalRecordRecords)
#include "tst_records.moc"
