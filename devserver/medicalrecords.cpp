/*
 * Plays a health-record service over stored referrals, answers and medical resources. The request
 * handler checks the sender's right to submit and hands the call to MedicalRecords::call, which
 * parses the JSON body and lets route pick the endpoint; pictures go to uploadImage instead.
 * Records live in StoredMaps under int keys, but callers address them by root and extension, which
 * keyOf turns into a key. Image sessions are held in memory only. The maps must be attached before
 * demo records are seeded, and addReferralDemo builds on what seedDemoRecords stored.
 */
#include "devserver/medicalrecords.h"

#include "data/records/rights.h"
#include "devserver/codetables.h"
#include "devserver/firmsettings.h"

#include "data/core/personalcode.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"

#include <QJsonDocument>
#include <QUuid>
#include <QXmlStreamWriter>

// The three roots tell the record kinds apart: route compares the root of a caller's id before it
// looks up the extension, so an answer's extension sent with the referral root does not reach the
// answer.
const QString MedicalRecords::ReferralRoot = QStringLiteral("1.3.6.1.4.1.28284.6.2.4.100");
const QString MedicalRecords::AnswerRoot = QStringLiteral("1.3.6.1.4.1.28284.6.2.4.101");
const QString MedicalRecords::ResourceRoot = QStringLiteral("1.3.6.1.4.1.28284.6.2.4.102");

namespace {

// A new record goes behind the last key, or to key 0 in an empty map: with keys 0, 1 and 4 it gets
// 5. This relies on keys() ending with the highest key, since insert would otherwise replace a
// record. Once the last record is removed its key is given out again, so a key must not be kept as
// a record's identity; the extension serves for that.
template <class Record>
void appendTo(StoredMap<int, Record> &map, const Record &record)
{
    const QList<int> keys = map.keys();
    map.insert(keys.isEmpty() ? 0 : keys.last() + 1, record);
}

// The map's key of the record with this extension; -1 when there is none.
template <class Record>
int keyOf(const StoredMap<int, Record> &map, const QString &extension)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().extension == extension)
            return it.key();
    }
    return -1;
}

// Writes by extension: a record already stored under the same extension is replaced in its place,
// keeping its key, and a new one is appended. Putting the same record twice therefore leaves one.
template <class Record>
void put(StoredMap<int, Record> &map, const Record &record)
{
    const int key = keyOf(map, record.extension);
    if (key < 0)
        appendTo(map, record);
    else
        map.insert(key, record);
}

// Both the listing and the deletion use this system, so a type reference taken from a listed
// referral can be sent back unchanged to delete it.
const QString RecordTypeSystem = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.3.11");
const QString EstonianCodes = QStringLiteral("1.3.6.1.4.1.28284.6.2.2.1");

// By kind 1 to 6: the endpoint's last step, the record type's code and the listed caption.
struct Kind
{
    const char *endpoint;
    const char *typeCode;
    const char *caption;
    // Both flags are compared with what a submission contains, in either direction: the field must
    // be there when the flag is true and absent when it is false. An e-consultation needs
    // expiryDate and must not name a performer; an analysis is the reverse.
    bool expiry;
    bool performer;
};
// The position is the referral's kind, so entry 0 is only a filler and kind 0 can mean unknown in
// route. A stored kind is used as an index and so has to be 1 to 6. The type names in route's list
// query follow the same order and must change together with this table.
const Kind Kinds[] = {
    {"", "", "", false, false},
    {"e-consultation", "63.9", "Saatekiri e-konsultatsioonile", true, false},
    {"ambulatory", "63.1", "Saatekiri ambulatoorsele vastuvõtule", true, true},
    {"hospital", "63.2", "Saatekiri haiglaravile", true, true},
    {"analysis", "63.3", "Saatekiri analüüsile", false, true},
    {"examination", "63.4", "Saatekiri uuringule", false, true},
    {"procedure", "63.5", "Saatekiri protseduurile", false, true},
};
// Read by position: route gives 0, open, to a new referral and 4, completed, to an answered one.
// Reordering the list would change both.
const QString StatusNames[] = {QStringLiteral("open"),      QStringLiteral("needsInvitation"), QStringLiteral("locked"),
                               QStringLiteral("appointmentDone"), QStringLiteral("completed"), QStringLiteral("outdated"),
                               QStringLiteral("canceled"),  QStringLiteral("noShow")};

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

MedicalRecords::Answer ok(int status, const QJsonObject &body)
{
    return {status, compact(body)};
}

MedicalRecords::Answer problem(int status, const QString &code, const QString &message)
{
    return {status, compact({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}})};
}

QJsonObject id(const QString &root, const QString &extension)
{
    return {{QStringLiteral("root"), root}, {QStringLiteral("extension"), extension}};
}

// A missing key and a value that is not a string both read as an empty text, which is why the
// checks in route test for empty instead of presence.
QString jsonText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// A missing or wrongly typed member gives an empty object, so nested reads can be chained without
// checks in between.
QJsonObject object(const QJsonObject &parent, const char *key)
{
    return parent.value(QLatin1String(key)).toObject();
}

// The country is compared without regard to case, the id code exactly: est and EST with the same
// code are one patient. A missing field counts as an empty text.
bool samePatient(const QJsonObject &a, const QJsonObject &b)
{
    return jsonText(a, "country").toUpper() == jsonText(b, "country").toUpper() && jsonText(a, "idCode") == jsonText(b, "idCode");
}

// The patient of a submission or an answer; an empty text when it is acceptable.
QString patientProblem(const QJsonObject &patient)
{
    const QJsonObject document = object(patient, "idDocument");
    if (jsonText(document, "idCode").isEmpty())
        return QStringLiteral("Patient id code is missing");
    // The check digit is tested only for the country EST; from other countries any code that is
    // not empty is accepted.
    if (jsonText(document, "country") == QLatin1String("EST") && !Data::isValidPersonalCode(jsonText(document, "idCode")))
        return QStringLiteral("Patient id code is not a valid Estonian personal code");
    return QString();
}

// Both ends are inclusive, and an end that is missing or not in the form yyyy-MM-dd leaves that
// side open. With only startDate 2024-03-01, that day and every later one pass.
bool inPeriod(const QDate &date, const QJsonObject &period)
{
    const QDate start = QDate::fromString(jsonText(period, "startDate"), QStringLiteral("yyyy-MM-dd"));
    const QDate end = QDate::fromString(jsonText(period, "endDate"), QStringLiteral("yyyy-MM-dd"));
    return (!start.isValid() || date >= start) && (!end.isValid() || date <= end);
}

// Code systems are a tree: asking for "1.2" finds the codes of "1.2.51" too.
bool withinCodeSystem(const QString &offered, const QString &wanted)
{
    // The dot keeps neighbours apart: 1.25 begins with 1.2 but not with 1.2 and a dot. It works
    // downwards only, so asking for 1.2.51 does not find 1.2.
    return offered == wanted || offered.startsWith(wanted + QLatin1Char('.'));
}

// The offer has to cover everything wanted: the code itself and each wanted qualifier, which are
// compared by code alone. Extra qualifiers of the offer do no harm. An offer of 3039 with E300
// matches a wish for 3039 alone or for 3039 with E300, but not for 3039 with E310.
bool offersService(const QJsonObject &offered, const QJsonObject &wanted)
{
    if (!withinCodeSystem(jsonText(offered, "codeSystem"), jsonText(wanted, "codeSystem")) || jsonText(offered, "code") != jsonText(wanted, "code"))
        return false;
    const QJsonArray have = offered.value(QLatin1String("qualifiers")).toArray();
    for (const QJsonValue &qualifier : wanted.value(QLatin1String("qualifiers")).toArray()) {
        bool found = false;
        for (const QJsonValue &mine : have)
            found = found || jsonText(mine.toObject(), "code") == jsonText(qualifier.toObject(), "code");
        if (!found)
            return false;
    }
    return true;
}

// A referral's requested service matches a list filter by itself or, for a filter without
// qualifiers, by one of its qualifiers: the e-consultation services are the qualifiers of "3039".
bool asksForService(const QJsonObject &requested, const QJsonObject &wanted)
{
    if (offersService(requested, wanted))
        return true;
    // A filter with qualifiers has been compared in full just above; matching it against a single
    // qualifier would ignore the ones it asks for.
    if (!wanted.value(QLatin1String("qualifiers")).toArray().isEmpty())
        return false;
    // Here the code systems must be equal, not merely nested. A referral for 3039 with the
    // qualifier E300 is found by a filter that names E300 and that qualifier's own code system.
    for (const QJsonValue &qualifier : requested.value(QLatin1String("qualifiers")).toArray())
        if (jsonText(qualifier.toObject(), "codeSystem") == jsonText(wanted, "codeSystem")
            && jsonText(qualifier.toObject(), "code") == jsonText(wanted, "code"))
            return true;
    return false;
}

// "K07.2 Hambakaarte suhte anomaaliad" of a referral's diagnosis.
QString diagnosisText(const QJsonObject &diagnosis)
{
    return QStringList{jsonText(diagnosis, "rhk10Code"), jsonText(diagnosis, "description")}.join(QLatin1Char(' ')).trimmed();
}

QString personText(const QJsonObject &name, const QString &code)
{
    const QString person = QStringList{jsonText(name, "given"), jsonText(name, "family")}.join(QLatin1Char(' ')).trimmed();
    // The two-argument arg fills both places in one pass, so a percent sign and digit inside a
    // name are left as they are. Without a code the brackets are dropped too.
    return code.isEmpty() ? person : QStringLiteral("%1 (%2)").arg(person, code);
}

QString organisationText(const QJsonObject &organisation)
{
    const QString code = jsonText(organisation, "registrationCode");
    const QString name = jsonText(organisation, "name");
    return code.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, code);
}

// What a referral's document says, part by part, as it was submitted.
QList<MedicalRecords::Section> sectionsOf(const MedicalRecords::Referral &referral)
{
    const QJsonObject &body = referral.body;
    QStringList concomitant;
    for (const QJsonValue &diagnosis : body.value(QLatin1String("concomitantDiagnoses")).toArray())
        concomitant.append(diagnosisText(diagnosis.toObject()));
    const QJsonObject service = object(body, "requestedService");
    QStringList serviceParts{QStringList{jsonText(service, "code"), jsonText(service, "name")}.join(QLatin1Char(' ')).trimmed()};
    for (const QJsonValue &qualifier : service.value(QLatin1String("qualifiers")).toArray())
        serviceParts.append(QStringList{jsonText(qualifier.toObject(), "code"), jsonText(qualifier.toObject(), "name")}
                                .join(QLatin1Char(' '))
                                .trimmed());
    // A service or qualifier without code and name leaves an empty entry; dropping it avoids stray
    // commas in the joined text.
    serviceParts.removeAll(QString());
    const QJsonObject performer = object(body, "performer");
    const QJsonObject specialty = object(performer, "specialty");
    const QJsonObject priority = object(body, "priority");
    const QJsonObject author = referral.author;
    // Headings are listed whether or not the referral has text for them, because document leaves
    // out the sections with empty text. The CITO explanation is taken only when the priority is
    // marked urgent, so an explanation on a normal referral does not show.
    return {{QStringLiteral("Suunamise eesmärk"), jsonText(body, "purpose")},
            {QStringLiteral("Anamnees"), jsonText(body, "anamnesis")},
            {QStringLiteral("Põhidiagnoos"), diagnosisText(object(body, "mainDiagnosis"))},
            {QStringLiteral("Kaasnevad diagnoosid"), concomitant.join(QStringLiteral("; "))},
            {QStringLiteral("Tervishoiuteenus"), serviceParts.join(QStringLiteral(", "))},
            {QStringLiteral("Asutus"), organisationText(object(body, "performerOrganization"))},
            {QStringLiteral("Raviarst"), personText(object(performer, "name"), jsonText(performer, "healthWorkerCode"))},
            {QStringLiteral("Eriala"), jsonText(specialty, "name")},
            {QStringLiteral("Prioriteetne saatekiri (CITO)"),
             priority.value(QLatin1String("urgent")).toBool() ? jsonText(priority, "explanation") : QString()},
            {QStringLiteral("Kehtiv kuni"), jsonText(body, "expiryDate")},
            {QStringLiteral("Märkused"), jsonText(body, "notes")},
            {QStringLiteral("Suunaja"), personText(object(author, "name"), jsonText(author, "healthWorkerCode"))},
            {QStringLiteral("Suunaja asutus"), organisationText(object(body, "authorOrganization"))}};
}

// The explanation of the decision comes first and without a title, so document writes it as plain
// text ahead of the titled parts.
QList<MedicalRecords::Section> sectionsOf(const MedicalRecords::ReferralAnswer &answer)
{
    const QJsonObject decision = object(answer.body, "decision");
    return {{QString(), jsonText(decision, "explanation")},
            {QStringLiteral("Otsus"), jsonText(decision, "type")},
            {QStringLiteral("Märkused"), jsonText(answer.body, "notes")},
            {QStringLiteral("Vastaja"), personText(object(answer.author, "name"), jsonText(answer.author, "healthWorkerCode"))},
            {QStringLiteral("Vastaja asutus"), organisationText(object(answer.body, "authorOrganization"))}};
}

// A valid personal code made from its first ten digits.
QString fullPersonalCode(const QString &firstTen)
{
    return firstTen + QString::number(Data::personalCodeCheckDigit(firstTen));
}

} // namespace

// The stream carries no field names: the reading operator has to take the same fields in the same
// order and widths, and a changed order would also misread the records already in a store. kind is
// written as qint32 to fix its size.
QDataStream &operator<<(QDataStream &stream, const MedicalRecords::Referral &referral)
{
    return stream << referral.extension << qint32(referral.kind) << referral.body << referral.status << referral.submitted
                  << referral.author;
}

QDataStream &operator>>(QDataStream &stream, MedicalRecords::Referral &referral)
{
    // Read through a qint32 because the size taken from the stream has to be the one that was
    // written, whatever the type of the member.
    qint32 kind = 0;
    stream >> referral.extension >> kind >> referral.body >> referral.status >> referral.submitted >> referral.author;
    referral.kind = kind;
    return stream;
}

// referral holds the extension of the answered referral, not its map key, so the link does not
// depend on how the referrals are keyed. submitted carries the time of day here, while a
// referral's holds the date only.
QDataStream &operator<<(QDataStream &stream, const MedicalRecords::ReferralAnswer &answer)
{
    return stream << answer.extension << answer.referral << answer.body << answer.submitted << answer.author;
}

QDataStream &operator>>(QDataStream &stream, MedicalRecords::ReferralAnswer &answer)
{
    return stream >> answer.extension >> answer.referral >> answer.body >> answer.submitted >> answer.author;
}

// service, organization and doctors are stored as the JSON that clients receive, so the queries
// can return them without rebuilding them.
QDataStream &operator<<(QDataStream &stream, const MedicalRecords::Resource &resource)
{
    return stream << resource.extension << resource.name << resource.service << resource.organization << resource.doctors;
}

QDataStream &operator>>(QDataStream &stream, MedicalRecords::Resource &resource)
{
    return stream >> resource.extension >> resource.name >> resource.service >> resource.organization >> resource.doctors;
}

// The server is the parent and so deletes this object. All four attachments come before the
// seeding, which takes extensions and writes referrals and resources. Whether the store is new is
// judged by the referrals alone, and m_newStore is kept afterwards because addReferralDemo asks it
// again.
MedicalRecords::MedicalRecords(DevServer &server) : QObject(&server), m_server(server)
{
    setObjectName(QStringLiteral("medicalRecords"));
    m_next.attach(server.store(), QStringLiteral("medicalRecordIds"), 1000);
    m_newStore = m_referrals.attach(server.store(), QStringLiteral("medicalReferrals"));
    m_answers.attach(server.store(), QStringLiteral("medicalReferralAnswers"));
    m_resources.attach(server.store(), QStringLiteral("medicalResources"));
    // A store that has the demo records keeps what clients made of them.
    if (m_newStore)
        seedDemoRecords();
}

void MedicalRecords::putReferral(const Referral &referral)
{
    put(m_referrals, referral);
}

void MedicalRecords::putAnswer(const ReferralAnswer &answer)
{
    put(m_answers, answer);
}

void MedicalRecords::putResource(const Resource &resource)
{
    put(m_resources, resource);
}

// One instance per server: it is found among the direct children by the object name that the
// constructor sets. The two names must stay equal, or each call would create another instance over
// the same store.
MedicalRecords *MedicalRecords::of(DevServer &server)
{
    if (auto *existing = server.findChild<MedicalRecords *>(QStringLiteral("medicalRecords"), Qt::FindDirectChildrenOnly))
        return existing;
    return new MedicalRecords(server);
}

// Seeds two e-consultation referrals from the demo clinic to the orthodontics centre, one open and
// one noShow, and one resource offering that service. addReferralDemo later copies both the
// referrals and the resource's service.
void MedicalRecords::seedDemoRecords()
{
    // Opened before the first write and kept to the end of the method, so the seeded records fall
    // into one batch.
    StoreBatch batch(m_server.store());
    const QJsonObject clinic{{QStringLiteral("registrationCode"), QStringLiteral("10000001")},
                             {QStringLiteral("name"), QStringLiteral("Demo kliinik")}};
    const QJsonObject orthodontics{{QStringLiteral("registrationCode"), QStringLiteral("90000002")},
                                   {QStringLiteral("name"), QStringLiteral("Ortodontia keskus")}};
    // The patient has the layout that a submission sends, since listed and document read seeded
    // and submitted patients alike. The empty e-mail address makes both leave out the mailto
    // contact.
    const auto patient = [](const QString &code, const QString &given, const QString &family, const QString &gender,
                            const QString &birthdate, const QString &phone) {
        return QJsonObject{{QStringLiteral("idDocument"), QJsonObject{{QStringLiteral("country"), QStringLiteral("EST")},
                                                                       {QStringLiteral("idCode"), code}}},
                           {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), given}, {QStringLiteral("family"), family}}},
                           {QStringLiteral("gender"), gender},
                           {QStringLiteral("birthdate"), birthdate},
                           {QStringLiteral("contactInfo"), QJsonObject{{QStringLiteral("phoneNumber"), phone},
                                                                       {QStringLiteral("emailAddress"), QString()}}}};
    };
    const QJsonObject doctor{{QStringLiteral("healthWorkerCode"), QStringLiteral("D12345")},
                             {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), QStringLiteral("Mari")},
                                                                  {QStringLiteral("family"), QStringLiteral("Maasikas")}}}};
    const QJsonObject eConsultService{
        {QStringLiteral("codeSystem"), QStringLiteral("1.3.6.1.4.1.28284.6.2.1.6.51")},
        {QStringLiteral("codeSystemName"), QStringLiteral("Haigekassa hinnakirjakoodid")},
        {QStringLiteral("code"), QStringLiteral("3039")},
        {QStringLiteral("name"), QStringLiteral("Erialadevaheline e-konsultatsioon tervise infosüsteemi vahendusel")},
        {QStringLiteral("qualifiers"),
         QJsonArray{QJsonObject{{QStringLiteral("codeSystem"), QStringLiteral("1.3.6.1.4.1.28284.6.2.1.292.5")},
                                {QStringLiteral("codeSystemName"), QStringLiteral("E-konsultatsiooni teenused")},
                                {QStringLiteral("code"), QStringLiteral("E300")},
                                {QStringLiteral("name"), QStringLiteral("Ortodontia e-konsultatsioon")}}}}};

    // The check digit is computed from the first ten, so the demo patients pass the same test that
    // patientProblem applies, and answers can be submitted for them.
    const QJsonObject first = patient(fullPersonalCode(QStringLiteral("4850615012")), QStringLiteral("Kati"),
                                      QStringLiteral("Karu"), QStringLiteral("female"), QStringLiteral("1985-06-15"),
                                      QStringLiteral("+3725551234"));
    const QJsonObject second = patient(fullPersonalCode(QStringLiteral("3791120021")), QStringLiteral("Jaan"),
                                       QStringLiteral("Tamm"), QStringLiteral("male"), QStringLiteral("1979-11-20"),
                                       QStringLiteral("+3725559876"));
    const QList<QPair<QJsonObject, QString>> demo{{first, QStringLiteral("open")}, {second, QStringLiteral("noShow")}};
    for (const auto &entry : demo) {
        Referral referral;
        referral.extension = nextExtension();
        referral.kind = 1;
        referral.status = entry.second;
        // Dates are relative to the day of seeding: submitted a week before it, valid until six
        // months after it. As the records are stored once, both then stay fixed.
        referral.submitted = QDate::currentDate().addDays(-7);
        referral.author = doctor;
        referral.body = {{QStringLiteral("priority"),
                          QJsonObject{{QStringLiteral("urgent"), false}, {QStringLiteral("explanation"), QJsonValue()}}},
                         {QStringLiteral("purpose"), QStringLiteral("Hammaste asendi hindamine")},
                         {QStringLiteral("anamnesis"), QStringLiteral("Kaebused puuduvad")},
                         {QStringLiteral("requestedService"), eConsultService},
                         {QStringLiteral("patient"), entry.first},
                         {QStringLiteral("authorOrganization"), clinic},
                         {QStringLiteral("performerOrganization"), orthodontics},
                         {QStringLiteral("expiryDate"), QDate::currentDate().addMonths(6).toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("notes"), QString()}};
        appendTo(m_referrals, referral);
    }
    Resource resource;
    resource.extension = nextExtension();
    resource.name = QStringLiteral("Ortodontia e-konsultatsioon");
    resource.service = eConsultService;
    resource.organization = orthodontics;
    resource.doctors = QJsonArray{doctor};
    appendTo(m_resources, resource);
}

void MedicalRecords::addReferralDemo()
{
    const QJsonObject orthodontics{{QStringLiteral("registrationCode"), QStringLiteral("90000002")},
                                   {QStringLiteral("name"), QStringLiteral("Ortodontia keskus")}};
    const QJsonObject doctor{{QStringLiteral("healthWorkerCode"), QStringLiteral("D12345")},
                             {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), QStringLiteral("Mari")},
                                                                  {QStringLiteral("family"), QStringLiteral("Maasikas")}}}};
    // The catalogue handler reads extraCatalogueEntries at each request, so the entry shows up
    // even when the handlers were installed before this call.
    extraCatalogueEntries[Data::EConsultServicesQuery].append(
        QJsonObject{{QStringLiteral("code"), QStringLiteral("EOD01")},
                    {QStringLiteral("name"), QStringLiteral("Ortodontiline e-konsultatsioon piltidega")}});
    // The records below go into a new store once; the catalogue above is made at every start.
    if (!m_newStore)
        return;
    // Cleared before the work, so a second call in the same run adds no second set.
    m_newStore = false;
    StoreBatch batch(m_server.store());
    // The first resource is the seeded e-consultation, whose service is the pattern for the
    // eConsult lambda below.
    const QJsonObject eConsultService = m_resources.isEmpty() ? QJsonObject() : m_resources.values().first().service;
    const auto healthWorker = [](const char *code, const char *given, const char *family) {
        return QJsonObject{{QStringLiteral("healthWorkerCode"), QString::fromLatin1(code)},
                           {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), QString::fromUtf8(given)},
                                                                {QStringLiteral("family"), QString::fromUtf8(family)}}}};
    };
    const auto organisation = [](const char *code, const char *name) {
        return QJsonObject{{QStringLiteral("registrationCode"), QString::fromLatin1(code)},
                           {QStringLiteral("name"), QString::fromUtf8(name)}};
    };
    // Only the qualifier's code and name change; the main service 3039 and the qualifier's code
    // system stay as seeded, so these offers match the same filters on 3039.
    const auto eConsult = [&eConsultService](const char *code, const char *name) {
        QJsonObject service = eConsultService;
        QJsonObject qualifier = service.value(QLatin1String("qualifiers")).toArray().first().toObject();
        qualifier.insert(QStringLiteral("code"), QString::fromLatin1(code));
        qualifier.insert(QStringLiteral("name"), QString::fromUtf8(name));
        service.insert(QStringLiteral("qualifiers"), QJsonArray{qualifier});
        return service;
    };
    const auto priced = [](const char *system, const char *code, const char *name) {
        return QJsonObject{{QStringLiteral("codeSystem"), QString::fromLatin1(system)},
                           {QStringLiteral("code"), QString::fromLatin1(code)},
                           {QStringLiteral("name"), QString::fromUtf8(name)}};
    };
    const char *const fund = "1.3.6.1.4.1.28284.6.2.1.6.51";
    // Each entry holds name, service, organisation and doctors, read by position in the last loop.
    // The first two share the service EOD01, so a query for it returns two resources, and the
    // radiology entry names D34567 twice, which the doctors query passes on as stored.
    const QList<std::tuple<const char *, QJsonObject, QJsonObject, QJsonArray>> lookups{
        {"Ortodontia e-konsultatsioon piltidega", eConsult("EOD01", "Ortodontiline e-konsultatsioon piltidega"), orthodontics,
         QJsonArray{doctor}},
        {"Ortodontia e-konsultatsioon (Tartu)", eConsult("EOD01", "Ortodontiline e-konsultatsioon piltidega"), orthodontics,
         QJsonArray{doctor}},
        {"Näokirurgia e-konsultatsioon", eConsult("E310", "Suu- ja näokirurgia e-konsultatsioon"),
         organisation("90000003", "Näokirurgia kliinik"), QJsonArray{healthWorker("D23456", "Peeter", "Kask")}},
        {"Radioloogia", priced(fund, "7905", "Panoraamröntgen"), organisation("90000004", "Radioloogia keskus"),
         QJsonArray{healthWorker("D34567", "Liis", "Lepp"), healthWorker("D34568", "Tõnu", "Tamm"),
                    healthWorker("D34567", "Liis", "Lepp")}},
        {"Labor", priced(fund, "66100", "Vereanalüüs"), organisation("90000006", "Keskuslabor"),
         QJsonArray{healthWorker("D45678", "Anu", "Saar")}},
        {"Haiglaravi", priced("1.3.6.1.4.1.28284.6.2.1.329.3", "3002", "Haiglaravi"), organisation("90000005", "Regionaalhaigla"),
         QJsonArray{healthWorker("D56789", "Jüri", "Mägi")}},
        {"Ortodontia vastuvõtt", priced("1.3.6.1.4.1.28284.6.2.1.293.28", "7101", "Ortodontiline konsultatsioon"),
         orthodontics, QJsonArray{doctor}},
    };
    // The demo practice's own inbox: the seeded e-consultations, also addressed to it.
    const QJsonObject practice = organisation("12345678", "Demo Hambaravi OÜ");
    // A copy of the list as it is now, so the referrals appended in the loop are not visited
    // themselves.
    const QList<Referral> seeded = referrals();
    for (Referral copy : seeded) {
        if (copy.kind != 1)
            continue;
        // With an extension of its own the copy is answered and deleted apart from the original.
        // Otherwise only its performer organisation differs: the original is listed for 90000002,
        // the copy for 12345678.
        copy.extension = nextExtension();
        copy.body.insert(QStringLiteral("performerOrganization"), practice);
        appendTo(m_referrals, copy);
    }
    for (const auto &lookup : lookups) {
        Resource offered;
        offered.extension = nextExtension();
        offered.name = QString::fromUtf8(std::get<0>(lookup));
        offered.service = std::get<1>(lookup);
        offered.organization = std::get<2>(lookup);
        offered.doctors = std::get<3>(lookup);
        appendTo(m_resources, offered);
    }
}

MedicalRecords::Answer MedicalRecords::call(const QString &method, const QString &endpoint, const QByteArray &body,
                                            const QJsonObject &author)
{
    // These two failures answer before the body is parsed, so the records stay as they were.
    switch (failure) {
    case NotFoundWithBody:
        return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Kirjet ei leitud"));
    case ServerErrorEmpty:
        return {500, QByteArray()};
    default:
        break;
    }
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(body, &error);
    // An empty body is not valid JSON, so a DELETE needs an object as well.
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return problem(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("The body is not a JSON object"));
    Answer answer = route(method, endpoint, parsed.object(), author);
    // The status is swapped after route has run: 200 becomes 201 and the reverse, while the change
    // itself is stored. Refusals keep their status.
    if (failure == WrongSuccessStatus && (answer.status == 200 || answer.status == 201))
        answer.status = answer.status == 200 ? 201 : 200;
    return answer;
}

MedicalRecords::Answer MedicalRecords::uploadImage(const QString &sessionId, const QByteArray &file)
{
    // An unknown session is refused first, whichever failure is set. Past this line the session
    // exists, so sessions[sessionId] below does not create one.
    if (failure == NotFoundWithBody || !sessions.contains(sessionId))
        return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Unknown image session"));
    if (failure == ServerErrorEmpty)
        return {500, QByteArray()};
    // Counts down to one failure: with 3, two uploads are stored, the third fails and the value
    // rests at 0, which switches this off. The test for more than 0 keeps it from going negative.
    // Uploads refused above are not counted.
    if (failingUpload > 0 && --failingUpload == 0)
        return problem(500, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("The image could not be stored"));
    sessions[sessionId].images.append(file);
    return ok(failure == WrongSuccessStatus ? 201 : 200, {});
}

// Turns a stored submission into the shape of the list query. Most values come out of the
// submitted body, but status, submitted and author are the record's own fields.
QJsonObject MedicalRecords::listed(const Referral &referral) const
{
    const Kind &kind = Kinds[referral.kind];
    const QJsonObject patient = object(referral.body, "patient");
    const QJsonObject contact = object(patient, "contactInfo");
    // The contacts become an array of prefixed texts, such as tel:+3725551234, and an empty number
    // or address adds nothing.
    QJsonArray contacts;
    if (!jsonText(contact, "phoneNumber").isEmpty())
        contacts.append(QStringLiteral("tel:") + jsonText(contact, "phoneNumber"));
    if (!jsonText(contact, "emailAddress").isEmpty())
        contacts.append(QStringLiteral("mailto:") + jsonText(contact, "emailAddress"));
    // The kinds whose expiry flag is false are submitted without this date. They get six months
    // from submission: submitted 2024-03-10, valid until 2024-09-10.
    const QDate expiry = QDate::fromString(jsonText(referral.body, "expiryDate"), QStringLiteral("yyyy-MM-dd"));
    const QJsonObject priority = object(referral.body, "priority");
    const QJsonObject performer = object(referral.body, "performer");
    // An e-consultation names no performer; its code and name are then listed empty instead of
    // left out.
    return {{QStringLiteral("referralId"), id(ReferralRoot, referral.extension)},
            {QStringLiteral("version"), QStringLiteral("1")},
            {QStringLiteral("type"), QString::fromUtf8(kind.caption)},
            {QStringLiteral("typeReference"), QJsonObject{{QStringLiteral("codeSystem"), RecordTypeSystem},
                                                          {QStringLiteral("code"), QLatin1String(kind.typeCode)}}},
            {QStringLiteral("status"), referral.status},
            {QStringLiteral("validityPeriod"),
             QJsonObject{{QStringLiteral("startDate"), referral.submitted.toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("endDate"), (expiry.isValid() ? expiry : referral.submitted.addMonths(6))
                                                         .toString(QStringLiteral("yyyy-MM-dd"))}}},
            {QStringLiteral("priority"), QJsonObject{{QStringLiteral("urgent"), priority.value(QLatin1String("urgent")).toBool()},
                                                     {QStringLiteral("explanation"), jsonText(priority, "explanation")}}},
            {QStringLiteral("referralPurpose"), jsonText(referral.body, "purpose")},
            {QStringLiteral("requestedService"), object(referral.body, "requestedService")},
            {QStringLiteral("patient"), QJsonObject{{QStringLiteral("idDocument"), object(patient, "idDocument")},
                                                    {QStringLiteral("name"), object(patient, "name")},
                                                    {QStringLiteral("contactInfo"), contacts}}},
            {QStringLiteral("author"), referral.author},
            {QStringLiteral("authorOrganization"), object(referral.body, "authorOrganization")},
            {QStringLiteral("performer"), QJsonObject{{QStringLiteral("healthWorkerCode"), jsonText(performer, "healthWorkerCode")},
                                                      {QStringLiteral("name"), object(performer, "name")}}},
            {QStringLiteral("performerOrganization"), object(referral.body, "performerOrganization")}};
}

// Writes the record as a ClinicalDocument in XML: the id, the patient, the author if there is one,
// then one component per section with text. The calls depend on order, because each start needs
// its end and an attribute goes to the element opened last.
QByteArray MedicalRecords::document(const QString &root, const QString &extension, const QJsonObject &patient,
                                    const QString &title, const QJsonObject &author, const QList<Section> &sections) const
{
    const QJsonObject document = object(patient, "idDocument");
    const QJsonObject name = object(patient, "name");
    const QJsonObject contact = object(patient, "contactInfo");
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeProcessingInstruction(QStringLiteral("xml-stylesheet"),
                                      QStringLiteral("type=\"text/xsl\" href=\"%1\"").arg(styleSheetUrl));
    // Called before the root element is started, so the namespace is declared on ClinicalDocument
    // and holds for the elements inside it.
    writer.writeDefaultNamespace(QStringLiteral("urn:hl7-org:v3"));
    writer.writeStartElement(QStringLiteral("ClinicalDocument"));
    // writeEmptyElement stays open for attributes until the next element or text is written, so
    // root and extension have to follow directly.
    writer.writeEmptyElement(QStringLiteral("id"));
    writer.writeAttribute(QStringLiteral("root"), root);
    writer.writeAttribute(QStringLiteral("extension"), extension);
    writer.writeTextElement(QStringLiteral("title"), title);
    writer.writeStartElement(QStringLiteral("recordTarget"));
    writer.writeStartElement(QStringLiteral("patientRole"));
    writer.writeEmptyElement(QStringLiteral("id"));
    const QString country = ::jsonText(document, "country").toUpper();
    writer.writeAttribute(QStringLiteral("root"), country == QLatin1String("EST") ? EstonianCodes
                                                                                  : QStringLiteral("1.3.6.1.4.1.28284.6.2.2.16.1"));
    writer.writeAttribute(QStringLiteral("extension"), ::jsonText(document, "idCode"));
    if (!::jsonText(contact, "phoneNumber").isEmpty()) {
        writer.writeEmptyElement(QStringLiteral("telecom"));
        writer.writeAttribute(QStringLiteral("value"), QStringLiteral("tel:") + ::jsonText(contact, "phoneNumber"));
    }
    if (!::jsonText(contact, "emailAddress").isEmpty()) {
        writer.writeEmptyElement(QStringLiteral("telecom"));
        writer.writeAttribute(QStringLiteral("value"), QStringLiteral("mailto:") + ::jsonText(contact, "emailAddress"));
    }
    writer.writeStartElement(QStringLiteral("patient"));
    writer.writeStartElement(QStringLiteral("name"));
    writer.writeTextElement(QStringLiteral("given"), ::jsonText(name, "given"));
    writer.writeTextElement(QStringLiteral("family"), ::jsonText(name, "family"));
    writer.writeEndElement();
    writer.writeEmptyElement(QStringLiteral("administrativeGenderCode"));
    writer.writeAttribute(QStringLiteral("code"), ::jsonText(patient, "gender") == QLatin1String("male") ? QStringLiteral("M")
                                                                                                    : QStringLiteral("F"));
    // Rewritten without dashes, 1985-06-15 as 19850615; a missing or unreadable date leaves the
    // element out.
    const QDate birth = QDate::fromString(::jsonText(patient, "birthdate"), QStringLiteral("yyyy-MM-dd"));
    if (birth.isValid()) {
        writer.writeEmptyElement(QStringLiteral("birthTime"));
        writer.writeAttribute(QStringLiteral("value"), birth.toString(QStringLiteral("yyyyMMdd")));
    }
    writer.writeEndElement(); // patient
    writer.writeEndElement(); // patientRole
    writer.writeEndElement(); // recordTarget
    // The block is left out as a whole when there is no author object; a present author with
    // missing parts gives empty texts.
    if (!author.isEmpty()) {
        writer.writeStartElement(QStringLiteral("author"));
        writer.writeStartElement(QStringLiteral("assignedAuthor"));
        writer.writeEmptyElement(QStringLiteral("id"));
        writer.writeAttribute(QStringLiteral("root"), QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9"));
        writer.writeAttribute(QStringLiteral("extension"), ::jsonText(author, "healthWorkerCode"));
        writer.writeStartElement(QStringLiteral("assignedPerson"));
        writer.writeStartElement(QStringLiteral("name"));
        writer.writeTextElement(QStringLiteral("given"), ::jsonText(object(author, "name"), "given"));
        writer.writeTextElement(QStringLiteral("family"), ::jsonText(object(author, "name"), "family"));
        writer.writeEndElement(); // name
        writer.writeEndElement(); // assignedPerson
        writer.writeEndElement(); // assignedAuthor
        writer.writeEndElement(); // author
    }
    for (const Section &section : sections) {
        if (section.text.isEmpty())
            continue;
        writer.writeStartElement(QStringLiteral("component"));
        if (!section.title.isEmpty())
            writer.writeTextElement(QStringLiteral("title"), section.title);
        writer.writeTextElement(QStringLiteral("text"), section.text);
        writer.writeEndElement();
    }
    writer.writeEndElement(); // ClinicalDocument
    writer.writeEndDocument();
    return xml;
}

// The endpoints are tried from top to bottom and a block that matches returns its own answer.
// Whatever matches none, including another method on a known path, ends in the 404 at the bottom.
// Fixed paths are compared whole; where a prefix is used, the rest of the path selects the kind,
// the scope or the session.
MedicalRecords::Answer MedicalRecords::route(const QString &method, const QString &endpoint, const QJsonObject &body,
                                             const QJsonObject &author)
{
    const bool post = method == QLatin1String("POST");
    const bool remove = method == QLatin1String("DELETE");
    const QString referralPrefix = QStringLiteral("/v1/referral/submission/");
    const QString sessionPrefix = QStringLiteral("/v1/e-consult-images/session/");

    if (post && endpoint == QLatin1String("/v1/record/query")) {
        const QJsonObject recordId = object(body, "recordId");
        const QString extension = jsonText(recordId, "extension");
        const QJsonObject patient = object(body, "patientId");
        if (jsonText(recordId, "root") == ReferralRoot) {
            // A record that exists but belongs to another patient falls through to the same 404 as
            // an unknown one, so the caller is not told which it was.
            for (const Referral &referral : m_referrals)
                if (referral.extension == extension
                    && samePatient(patient, object(object(referral.body, "patient"), "idDocument")))
                    return ok(200, {{QStringLiteral("record"),
                                     QString::fromUtf8(document(ReferralRoot, extension, object(referral.body, "patient"),
                                                                QString::fromUtf8(Kinds[referral.kind].caption),
                                                                referral.author, sectionsOf(referral)))}});
        } else if (jsonText(recordId, "root") == AnswerRoot) {
            // An answer has no kind to take a caption from, so its title is fixed.
            for (const ReferralAnswer &answer : m_answers)
                if (answer.extension == extension && samePatient(patient, object(object(answer.body, "patient"), "idDocument")))
                    return ok(200, {{QStringLiteral("record"),
                                     QString::fromUtf8(document(AnswerRoot, extension, object(answer.body, "patient"),
                                                                QStringLiteral("E-konsultatsiooni vastus"), answer.author,
                                                                sectionsOf(answer)))}});
        }
        return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Record not found"));
    }

    if (post && endpoint == QLatin1String("/v1/medical-resource/query")) {
        const QString organisation = jsonText(body, "resourceOrganizationCode");
        const QJsonArray wanted = body.value(QLatin1String("services")).toArray();
        QJsonArray list;
        for (const Resource &resource : m_resources) {
            if (!organisation.isEmpty() && jsonText(resource.organization, "registrationCode") != organisation)
                continue;
            // No wanted services means that every service fits; otherwise one match is enough,
            // since the list is a choice and not a sum.
            bool offers = wanted.isEmpty();
            for (const QJsonValue &service : wanted)
                offers = offers || offersService(resource.service, service.toObject());
            if (offers)
                list.append(QJsonObject{{QStringLiteral("resourceId"), id(ResourceRoot, resource.extension)},
                                        {QStringLiteral("resourceName"), resource.name},
                                        {QStringLiteral("organization"), resource.organization},
                                        {QStringLiteral("services"), QJsonArray{resource.service}}});
        }
        return ok(200, {{QStringLiteral("resources"), list}});
    }

    if (post && endpoint == QLatin1String("/v1/medical-resource/query/doctors")) {
        const QJsonObject resourceId = object(body, "resourceId");
        for (const Resource &resource : m_resources)
            if (jsonText(resourceId, "root") == ResourceRoot && jsonText(resourceId, "extension") == resource.extension)
                return ok(200, {{QStringLiteral("doctors"), resource.doctors}});
        return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Resource not found"));
    }

    if (endpoint == QLatin1String("/v1/medical-resource/submission")) {
        if (post) {
            const QJsonObject organisation = object(body, "organization");
            if (jsonText(body, "resourceName").isEmpty() || jsonText(organisation, "registrationCode").isEmpty()
                || jsonText(object(body, "service"), "code").isEmpty())
                return problem(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("Resource name, service and organisation are required"));
            Resource resource;
            resource.extension = nextExtension();
            resource.name = jsonText(body, "resourceName");
            resource.service = object(body, "service");
            resource.organization = organisation;
            // The submitter becomes the resource's only doctor; doctors in the body are not read.
            resource.doctors = QJsonArray{author};
            appendTo(m_resources, resource);
            return ok(201, {{QStringLiteral("resourceId"), id(ResourceRoot, resource.extension)}});
        }
        if (remove) {
            const QJsonObject resourceId = object(body, "resourceId");
            // A wrong root gives -1 just like an unknown extension, so both take the way to the
            // 404 below.
            const int key = jsonText(resourceId, "root") == ResourceRoot ? keyOf(m_resources, jsonText(resourceId, "extension")) : -1;
            // The body has to name the owning organisation's code; with another code the answer is
            // the same 404 as for an unknown resource.
            if (key >= 0
                && jsonText(m_resources.value(key).organization, "registrationCode") == jsonText(body, "resourceOrganizationCode")) {
                m_resources.remove(key);
                return ok(200, {});
            }
            return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Resource not found"));
        }
    }

    if (post && endpoint.startsWith(QLatin1String("/v1/referral/list-query/"))) {
        // Two scopes share this block. By patient, the referrals of one patient are listed,
        // narrowed to one referring doctor when a code is given; by organisation, those addressed
        // to the inquirer.
        const bool byPatient = endpoint.endsWith(QLatin1String("/patient"));
        if (!byPatient && !endpoint.endsWith(QLatin1String("/organization")))
            return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Unknown endpoint"));
        const QJsonArray types = body.value(QLatin1String("referralTypes")).toArray();
        const QJsonArray statuses = body.value(QLatin1String("referralStatuses")).toArray();
        const QJsonArray services = body.value(QLatin1String("services")).toArray();
        const QString inquirer = jsonText(body, "inquirerOrganizationCode");
        QJsonArray list;
        for (const Referral &referral : m_referrals) {
            const QJsonObject patient = object(referral.body, "patient");
            if (byPatient) {
                if (!samePatient(object(body, "patientId"), object(patient, "idDocument")))
                    continue;
                const QString referrer = jsonText(body, "referrerHealthWorkerCode");
                if (!referrer.isEmpty() && jsonText(referral.author, "healthWorkerCode") != referrer)
                    continue;
            } else if (jsonText(object(referral.body, "performerOrganization"), "registrationCode") != inquirer) {
                continue;
            }
            static const char *const typeNames[] = {"",
                                                    "eConsultationReferral",
                                                    "ambulatoryReferral",
                                                    "hospitalReferral",
                                                    "analysisReferral",
                                                    "examinationReferral",
                                                    "procedureReferral"};
            // The filters add up: a referral must pass type, status, period and service. An empty
            // filter list lets everything through, and within one list a single match is enough.
            if (!types.isEmpty() && !types.contains(QLatin1String(typeNames[referral.kind])))
                continue;
            if (!statuses.isEmpty() && !statuses.contains(referral.status))
                continue;
            if (!inPeriod(referral.submitted, object(body, "referralSubmissionPeriod")))
                continue;
            bool service = services.isEmpty();
            // asksForService and not offersService, so that a filter on E300 alone also finds a
            // referral for 3039 that carries E300 as a qualifier.
            for (const QJsonValue &wanted : services)
                service = service || asksForService(object(referral.body, "requestedService"), wanted.toObject());
            if (service)
                list.append(listed(referral));
        }
        return ok(200, {{QStringLiteral("referrals"), list}});
    }

    if (post && endpoint.startsWith(referralPrefix)) {
        // What follows the prefix names the kind: /v1/referral/submission/hospital gives hospital
        // and so kind 3.
        const QString kindName = endpoint.mid(referralPrefix.size());
        int kind = 0;
        for (int k = 1; k <= 6; ++k)
            if (kindName == QLatin1String(Kinds[k].endpoint))
                kind = k;
        if (kind == 0)
            return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Unknown endpoint"));
        const QString patientError = patientProblem(object(body, "patient"));
        if (!patientError.isEmpty())
            return problem(400, QStringLiteral("BAD_REQUEST"), patientError);
        // The last two tests compare a flag with presence, so a hospital referral without
        // performer and an e-consultation with one are both refused. Only the presence of
        // expiryDate and performer is tested, not their content. The extension is taken after the
        // checks, so a refused submission uses up none.
        if (jsonText(object(body, "authorOrganization"), "registrationCode").isEmpty()
            || !body.value(QLatin1String("requestedService")).isObject() || !body.value(QLatin1String("priority")).isObject()
            || Kinds[kind].expiry != body.contains(QLatin1String("expiryDate"))
            || Kinds[kind].performer != body.contains(QLatin1String("performer")))
            return problem(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("The referral does not fit its kind"));
        Referral referral;
        referral.extension = nextExtension();
        referral.kind = kind;
        // The body is kept whole; the listing, the document and the deletion read from it later.
        referral.body = body;
        referral.status = StatusNames[0];
        referral.submitted = QDate::currentDate();
        referral.author = author;
        appendTo(m_referrals, referral);
        return ok(201, {{QStringLiteral("referralId"), id(ReferralRoot, referral.extension)}});
    }

    if (remove && (endpoint == QLatin1String("/v1/referral/submission")
                   || endpoint == QLatin1String("/v1/referral-answer/submission"))) {
        // The two deletions share their block; the word answer in the path tells them apart and
        // selects the map, the root and the type code.
        const bool answer = endpoint.contains(QLatin1String("answer"));
        // failingReferralDeletion hits referrals only, and before the lookup, so the referral
        // stays stored.
        if (!answer && failingReferralDeletion)
            return problem(500, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("The referral could not be deleted"));
        const QJsonObject recordId = object(body, "recordId");
        const QJsonObject recordType = object(body, "recordType");
        if (jsonText(recordId, "root") != (answer ? AnswerRoot : ReferralRoot) || jsonText(recordType, "codeSystem") != RecordTypeSystem)
            return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Record not found"));
        const QString extension = jsonText(recordId, "extension");
        // At most one of the two keys can be 0 or more, because the map that is not meant is not
        // searched.
        const int answerKey = answer ? keyOf(m_answers, extension) : -1;
        const int referralKey = answer ? -1 : keyOf(m_referrals, extension);
        if (answerKey >= 0) {
            const ReferralAnswer stored = m_answers.value(answerKey);
            // An existing answer with the wrong type, patient or organisation gives 403, in
            // contrast to the 404 for an unknown extension.
            if (jsonText(recordType, "code") != QLatin1String("64")
                || !samePatient(object(body, "patientId"), object(object(stored.body, "patient"), "idDocument"))
                || jsonText(object(stored.body, "authorOrganization"), "registrationCode") != jsonText(body, "authorOrganizationCode"))
                return problem(403, QStringLiteral("FORBIDDEN"), QStringLiteral("The answer is not the organisation's"));
            // Only the answer's author deletes it, by the exact health-worker code.
            if (jsonText(stored.author, "healthWorkerCode") != jsonText(author, "healthWorkerCode"))
                return problem(403, QStringLiteral("FORBIDDEN"), QStringLiteral("Only the author deletes an answer"));
            m_answers.remove(answerKey);
            return ok(200, {});
        } else if (referralKey >= 0) {
            const Referral stored = m_referrals.value(referralKey);
            // The type code has to be that of the stored kind: 63.2 for a hospital referral, where
            // 63.1 is refused. The author is not compared here, unlike for an answer.
            if (jsonText(recordType, "code") != QLatin1String(Kinds[stored.kind].typeCode)
                || !samePatient(object(body, "patientId"), object(object(stored.body, "patient"), "idDocument"))
                || jsonText(object(stored.body, "authorOrganization"), "registrationCode") != jsonText(body, "authorOrganizationCode"))
                return problem(403, QStringLiteral("FORBIDDEN"), QStringLiteral("The referral is not the organisation's"));
            // The answers go together with their referral, as they refer to it by extension and
            // would otherwise point to nothing. The batch spans all the removals.
            StoreBatch batch(m_server.store());
            // The keys are collected first and removed afterwards, so the map is not changed while
            // it is being iterated.
            QList<int> answersOf;
            for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it) {
                if (it.value().referral == stored.extension)
                    answersOf << it.key();
            }
            for (const int each : qAsConst(answersOf))
                m_answers.remove(each);
            m_referrals.remove(referralKey);
            return ok(200, {});
        }
        return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Record not found"));
    }

    if (post && endpoint == QLatin1String("/v1/referral-answer/list-query")) {
        const QJsonObject referralId = object(body, "referralId");
        QJsonArray list;
        for (const ReferralAnswer &answer : m_answers) {
            // A wrong root or an unknown referral gives an empty list with 200, not a 404.
            if (jsonText(referralId, "root") != ReferralRoot || answer.referral != jsonText(referralId, "extension"))
                continue;
            // Only the date of the answer is compared, so one submitted at 23:59 on the end date
            // still counts.
            if (!inPeriod(answer.submitted.date(), object(body, "answerSubmissionPeriod")))
                continue;
            list.append(QJsonObject{{QStringLiteral("answerId"), id(AnswerRoot, answer.extension)},
                                    {QStringLiteral("submissionDateTime"), answer.submitted.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                                    {QStringLiteral("author"), answer.author},
                                    {QStringLiteral("authorOrganization"), object(answer.body, "authorOrganization")}});
        }
        return ok(200, {{QStringLiteral("referralAnswers"), list}});
    }

    if (post && endpoint == QLatin1String("/v1/referral-answer/submission/e-consultation")) {
        const QJsonObject referralId = object(body, "referralId");
        const int key = jsonText(referralId, "root") == ReferralRoot ? keyOf(m_referrals, jsonText(referralId, "extension")) : -1;
        if (key >= 0) {
            // A copy: the change of status below takes effect only through the insert at the end.
            Referral referral = m_referrals.value(key);
            if (referral.kind != 1)
                return problem(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("Only e-consultations are answered here"));
            const QString patientError = patientProblem(object(body, "patient"));
            if (!patientError.isEmpty())
                return problem(400, QStringLiteral("BAD_REQUEST"), patientError);
            if (jsonText(object(body, "decision"), "type").isEmpty())
                return problem(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("The decision is missing"));
            ReferralAnswer answer;
            answer.extension = nextExtension();
            answer.referral = referral.extension;
            answer.body = body;
            answer.submitted = QDateTime::currentDateTime();
            answer.author = author;
            referral.status = StatusNames[4];
            // The answer and the new status belong together: with the answer alone, the referral
            // would keep its earlier status though it has been answered. The insert under the old
            // key replaces the referral in its place.
            StoreBatch batch(m_server.store());
            appendTo(m_answers, answer);
            m_referrals.insert(key, referral);
            return ok(201, {{QStringLiteral("answerId"), id(AnswerRoot, answer.extension)}});
        }
        return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Referral not found"));
    }

    if (post && endpoint == QLatin1String("/v1/e-consult-images/session")) {
        const QString prefix = jsonText(body, "accessionNumberPrefix");
        if (prefix.size() != 4)
            return problem(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("The accession number prefix has four characters"));
        const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ImageSession session;
        // The caller's four characters and a new extension: prefix DEMO and extension 1005 give
        // DEMO1005. The session id is a separate random UUID, and it is what uploads and the
        // closing call use.
        session.studyName = prefix + nextExtension();
        // Sessions are not attached to the store, so an open one and its pictures do not outlive
        // this object.
        sessions.insert(sessionId, session);
        return ok(200, {{QStringLiteral("studyName"), session.studyName}, {QStringLiteral("sessionId"), sessionId}});
    }

    if (remove && endpoint.startsWith(sessionPrefix)) {
        // remove returns how many entries it took out, so this one call both tests and closes the
        // session. Its pictures go with it; only the id is kept, in closedSessions, and an upload
        // to it then gets 404.
        if (sessions.remove(endpoint.mid(sessionPrefix.size())) == 0)
            return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Unknown image session"));
        closedSessions.append(endpoint.mid(sessionPrefix.size()));
        return ok(200, {});
    }

    return problem(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Unknown endpoint"));
}

namespace {

// Built once at installation; the handlers keep the resulting JSON text and parse it again at each
// request.
QByteArray catalogue(const QList<QPair<QString, QString>> &entries)
{
    QJsonArray list;
    for (const auto &entry : entries)
        list.append(QJsonObject{{QStringLiteral("code"), entry.first}, {QStringLiteral("name"), entry.second}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace

namespace {

bool medicalRecordsMaySubmit(DevServer &server, const Data::User &user)
{
    // The firm's setting is read anew at each submission, with false as the given default, and is
    // not kept here.
    return Data::Rights::maySubmitReferrals(Data::Rights::writerOf(user), user.residentDoctor() != 0,
                                            WriteChecks::firmSetting(server, "Disable/ReferralSubmissionForResident", false).toBool());
}

// The service's calls that change what it holds: the submissions and removals, and an
// e-consultation's pictures; its queries (some of them posted) only read.
DevServer::Access medicalRecordWrites()
{
    return DevServer::Access::writesWhen(
        [](const Data::Request &request) {
            const QString method = request.parameter(QStringLiteral("httpMethod")).toString();
            const QString endpoint = request.parameter(QStringLiteral("endpoint")).toString();
            // A posted query counts as a read because of the word query in its path: POST
            // /v1/record/query reads, POST /v1/referral/submission/hospital writes. An uploaded
            // picture counts as a write whatever its method. A new endpoint that changes records
            // must therefore not have query in its path.
            return request.parameter(QStringLiteral("eConsultImage")).toBool()
                || (method != QLatin1String("GET") && !method.isEmpty() && !endpoint.contains(QLatin1String("query")));
        },
        [] {
            // One sample for each way in which the test above comes out true: by method and path,
            // and by the picture flag.
            Data::Request submission;
            submission.setParameter(QStringLiteral("httpMethod"), QStringLiteral("POST"));
            submission.setParameter(QStringLiteral("endpoint"), QStringLiteral("/v1/referral/submission/"));
            Data::Request picture;
            picture.setParameter(QStringLiteral("eConsultImage"), true);
            return QList<Data::Request>{submission, picture};
        });
}

} // namespace

void installMedicalRecords(DevServer &server)
{
    DevServer *self = &server;
    // Made now, not at a first read: a request that reads writes nothing.
    SettingBook::of(server);
    // Creating the records here also seeds a new store before the first request. The plain pointer
    // stays valid as long as the server, which owns the object.
    MedicalRecords *records = MedicalRecords::of(server);
    server.setHandler(Data::MedicalRecordManagerRequest, [self, records](ServerSession *session, const Data::Request &request) {
        // The user as stored now: a doctor's code typed in the back office after the login names
        // the next referral's author.
        const Data::User stored = self->store()->user(session->user().id());
        // An id of 0 means that the store has no such user; the session's copy is then used
        // instead.
        const Data::User user = stored.id() != 0 ? stored : session->user();
        // This author goes into the records the call creates, and its code decides later who may
        // delete an answer.
        const QJsonObject author{{QStringLiteral("healthWorkerCode"), QString::fromUtf8(user.license().constData())},
                                 {QStringLiteral("name"), QJsonObject{{QStringLiteral("given"), user.firstName()},
                                                                      {QStringLiteral("family"), user.lastName()}}}};
        const QString call = request.parameter(QStringLiteral("httpMethod")).toString() + QLatin1Char(' ')
                             + request.parameter(QStringLiteral("endpoint")).toString();
        // A call listed in held, such as POST /v1/record/query, gets no answer at all and changes
        // nothing, so the client is left waiting.
        if (records->held.contains(call))
            return;
        // Referrals and e-consultations are written by doctors; a resident only while the firm
        // allows it. The client hides and refuses the same, but any caller may ask.
        if (request.parameter(QStringLiteral("httpMethod")).toString() == QLatin1String("POST")
            && request.parameter(QStringLiteral("endpoint")).toString().startsWith(QLatin1String("/v1/referral/submission/"))
            && !medicalRecordsMaySubmit(*self, user)) {
            // The refusal is shaped like an answer of the service, with 403 as statusCode, so the
            // client meets it where it reads the service's other errors.
            Data::Response response = answerTo(request);
            const MedicalRecords::Answer refused =
                problem(403, QStringLiteral("FORBIDDEN"), QStringLiteral("The user may not submit referrals"));
            response.setParameter(QStringLiteral("statusCode"), refused.status);
            response.setParameter(QStringLiteral("responseBody"), refused.body);
            self->answer(session, response);
            return;
        }
        MedicalRecords::Answer result;
        // A picture arrives as bytes with a session id, not as a JSON body, so it cannot go
        // through call.
        if (request.parameter(QStringLiteral("eConsultImage")).toBool())
            result = records->uploadImage(request.parameter(QStringLiteral("sessionId")).toString(),
                                          request.parameter(QStringLiteral("file")).toByteArray());
        else
            result = records->call(request.parameter(QStringLiteral("httpMethod")).toString(),
                                   request.parameter(QStringLiteral("endpoint")).toString(),
                                   request.parameter(QStringLiteral("requestBody")).toByteArray(), author);
        Data::Response response = answerTo(request);
        // The service's status travels as a parameter; even a 404 or 500 goes out as an ordinary
        // response.
        response.setParameter(QStringLiteral("statusCode"), result.status);
        response.setParameter(QStringLiteral("responseBody"), result.body);
        self->answer(session, response);
    }, medicalRecordWrites());

    // The codes tie in with the demo resources: once addReferralDemo has filled a new store, 3002,
    // 66100, 7905, E300 and E310 each have a resource that offers them, so picking one of these
    // leads to a hit.
    const QList<QPair<int, QByteArray>> catalogues{
        {Data::StationarytServicesQuery,
         catalogue({{QStringLiteral("3001"), QStringLiteral("Päevaravi")}, {QStringLiteral("3002"), QStringLiteral("Haiglaravi")}})},
        {Data::AnalysisServicesQuery,
         catalogue({{QStringLiteral("66100"), QStringLiteral("Vereanalüüs")}, {QStringLiteral("66200"), QStringLiteral("Uriinianalüüs")}})},
        {Data::ProcedureServicesQuery,
         catalogue({{QStringLiteral("7905"), QStringLiteral("Panoraamröntgen")}, {QStringLiteral("7910"), QStringLiteral("Koonuskiir-KT")}})},
        {Data::EConsultServicesQuery,
         catalogue({{QStringLiteral("E300"), QStringLiteral("Ortodontia e-konsultatsioon")},
                    {QStringLiteral("E310"), QStringLiteral("Suu- ja näokirurgia e-konsultatsioon")}})},
    };
    for (const auto &entry : catalogues) {
        const QByteArray data = entry.second;
        const int type = entry.first;
        server.setHandler(type, [self, data, records, type](ServerSession *session, const Data::Request &request) {
            Data::Response response = answerTo(request);
            QJsonArray list = QJsonDocument::fromJson(data).array();
            // value gives an empty list for a type without extras, so the plain catalogue goes
            // out. The captured text is not changed; the extras are added to a fresh copy at each
            // request.
            for (const QJsonValue &extra : records->extraCatalogueEntries.value(type))
                list.append(extra);
            response.setData(QJsonDocument(list).toJson(QJsonDocument::Compact));
            self->answer(session, response);
        }, DevServer::Access::reads());
    }

    server.setHandler(Data::DicomImageExtraction, [self](ServerSession *session, const Data::Request &request) {
        const QImage image = renderDicom(request.parameter(QStringLiteral("file")).toByteArray());
        // A null image is how a failed rendering is recognised; the answer then has StatusFailed
        // and no img parameter.
        if (image.isNull()) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("img"), image);
        self->answer(session, response);
    }, DevServer::Access::reads());
}
