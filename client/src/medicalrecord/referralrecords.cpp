/*
 * Writes referral records as JSON for the medical-record service and reads listed referrals back.
 * Small parts such as identifiers, names and services convert themselves, and the larger records
 * are composed from them. The six submitted kinds add an expiry date, a performer or both to the
 * common referral by merging JSON objects. The diagnosis frequency and the referral status are
 * checked against tables and report an error text, while missing texts in an answer simply read as
 * empty. So jsonError must be asked before a referral's toJson, and a listed item's result must be
 * checked before its value is used.
 */
#include "client/src/medicalrecord/referralrecords.h"

#include "client/src/medicalrecord/referraltexts.h"

#include <QCoreApplication>
#include <QHash>

namespace Zuvelo {

namespace {

// A missing key or a value that is not a string gives an empty text without an error; a number
// under the key is not converted.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// An empty text becomes JSON null, so the key stays in the object. Reading through text() turns
// that null back into an empty string.
QJsonValue optionalText(const QString &value)
{
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// Both values go into a single arg call, so a "%1" inside the unexpected value stays as it is and
// is not taken for a placeholder.
QString unexpected(const char *what, const QString &value)
{
    return QStringLiteral("%1 value '%2' is unexpected").arg(QLatin1String(what), value);
}

// Indexed by the number of a ReferralStatus, so the order must follow that enumeration, and
// StatusCaptions must keep the same order. Status 2, for instance, travels as "locked" and is
// shown by the caption "Lukustatud".
const char *const StatusNames[] = {"open",      "needsInvitation", "locked",   "appointmentDone",
                                   "completed", "outdated",        "canceled", "noShow"};
// The macro only marks the captions for extraction. referralStatusText translates them at each
// call, so a caption follows the translation installed at that moment.
const char *const StatusCaptions[] = {
    QT_TRANSLATE_NOOP("QObject", "Avatud"),
    QT_TRANSLATE_NOOP("QObject", "Vastuvõtukutsega"),
    QT_TRANSLATE_NOOP("QObject", "Lukustatud"),
    QT_TRANSLATE_NOOP("QObject", "Vastuvõtt toimunud"),
    QT_TRANSLATE_NOOP("QObject", "Lõpetatud"),
    QT_TRANSLATE_NOOP("QObject", "Aegunud"),
    QT_TRANSLATE_NOOP("QObject", "Tühistatud"),
    QT_TRANSLATE_NOOP("QObject", "Ei ilmunud"),
};
// The length of both tables and the bound of the checks below; a new status needs an entry in each
// table and a higher count here.
constexpr int StatusCount = 8;

// Indexed by the diagnosis frequency; diagnosisFrequencyName takes OccurrenceUnconfirmed as the
// last valid index.
const char *const FrequencyNames[] = {"firstOccurrence", "recurring", "occurrenceUnconfirmed"};

} // namespace

// An invalid date does not reach toString but gets a fixed text, so the key of a date is written
// in either case.
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(JsonDateFormat) : QString(QLatin1String(""));
}

// Text that does not fit JsonDateFormat, or a value that is no string, gives an invalid QDate and
// no error; test it with isValid().
QDate dateFromText(const QJsonValue &value)
{
    return QDate::fromString(value.toString(), JsonDateFormat);
}

// ---- identifiers ----

QJsonObject ItemId::toJson() const
{
    return {{QStringLiteral("root"), root}, {QStringLiteral("extension"), extension}};
}

ItemId ItemId::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // Filled by position, as in the other short fromJson methods: the texts must follow the order
    // of the struct's fields, and two swapped strings would still compile.
    return {text(object, "root"), text(object, "extension")};
}

QJsonObject Reference::toJson() const
{
    return {{QStringLiteral("codeSystem"), codeSystem}, {QStringLiteral("code"), code}};
}

Reference Reference::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {text(object, "codeSystem"), text(object, "code")};
}

QJsonObject IdDocument::toJson() const
{
    return {{QStringLiteral("country"), countryCode(country)}, {QStringLiteral("idCode"), idCode}};
}

IdDocument IdDocument::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {countryFromCode(text(object, "country")), text(object, "idCode")};
}

// ---- parts ----

QJsonObject ReferralPriority::toJson() const
{
    return {{QStringLiteral("urgent"), urgent}, {QStringLiteral("explanation"), optionalText(explanation)}};
}

ReferralPriority ReferralPriority::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // A missing or non-boolean "urgent" reads as false, so such a referral counts as not urgent.
    return {object.value(QLatin1String("urgent")).toBool(), text(object, "explanation")};
}

// Takes a plain number so that one outside the table can be refused. 0 gives "firstOccurrence" and
// 1 gives "recurring"; -1 gives an empty value and the error "Diagnosis frequency value '-1' is
// unexpected".
Checked<QString> diagnosisFrequencyName(int frequency)
{
    if (frequency < 0 || frequency > OccurrenceUnconfirmed)
        return {QString(), unexpected("Diagnosis frequency", QString::number(frequency))};
    return {QLatin1String(FrequencyNames[frequency]), QString()};
}

QJsonObject Diagnosis::toJson() const
{
    // Only the value of the frequency check is used and its error is dropped, so a frequency out
    // of range is written as an empty text. Referral::jsonError finds that case beforehand.
    return {{QStringLiteral("rhk10Code"), rhk10Code},
            {QStringLiteral("description"), description},
            {QStringLiteral("frequency"), diagnosisFrequencyName(frequency).value}};
}

QJsonObject PersonName::toJson() const
{
    return {{QStringLiteral("given"), given}, {QStringLiteral("family"), family}};
}

PersonName PersonName::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {text(object, "given"), text(object, "family")};
}

QJsonObject ContactInfo::toJson() const
{
    return {{QStringLiteral("phoneNumber"), phoneNumber}, {QStringLiteral("emailAddress"), emailAddress}};
}

QJsonObject ReferralPatient::toJson() const
{
    return {{QStringLiteral("idDocument"), idDocument.toJson()},
            {QStringLiteral("name"), name.toJson()},
            {QStringLiteral("gender"), genderText(gender)},
            {QStringLiteral("birthdate"), dateText(birthdate)},
            {QStringLiteral("contactInfo"), contactInfo.toJson()}};
}

QJsonObject InfectiousDiseaseInfo::toJson() const
{
    return {{QStringLiteral("mrsaInfection"), triStateText(mrsaInfection)},
            {QStringLiteral("esblInfection"), triStateText(esblInfection)}};
}

QJsonObject Organization::toJson() const
{
    return {{QStringLiteral("registrationCode"), registrationCode}, {QStringLiteral("name"), name}};
}

Organization Organization::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {text(object, "registrationCode"), text(object, "name")};
}

QJsonObject OrganizationWithContactInfo::toJson() const
{
    return {{QStringLiteral("registrationCode"), registrationCode},
            {QStringLiteral("name"), name},
            {QStringLiteral("contactInfo"), contactInfo.toJson()}};
}

HealthWorker HealthWorker::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {text(object, "healthWorkerCode"), PersonName::fromJson(object.value(QLatin1String("name")))};
}

QJsonObject DatePeriod::toJson() const
{
    return {{QStringLiteral("startDate"), dateText(startDate)}, {QStringLiteral("endDate"), dateText(endDate)}};
}

DatePeriod DatePeriod::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // Each end is read on its own, so a period can come back with one valid and one invalid date.
    return {dateFromText(object.value(QLatin1String("startDate"))), dateFromText(object.value(QLatin1String("endDate")))};
}

// ---- services ----

QJsonObject MedicalServiceQualifier::toJson() const
{
    return {{QStringLiteral("codeSystem"), codeSystem},
            {QStringLiteral("codeSystemName"), codeSystemName},
            {QStringLiteral("code"), code},
            {QStringLiteral("name"), name}};
}

MedicalServiceQualifier MedicalServiceQualifier::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {text(object, "codeSystem"), text(object, "codeSystemName"), text(object, "code"), text(object, "name")};
}

QJsonObject MedicalService::toJson() const
{
    // Without qualifiers the list is written as an empty array and the key is not left out.
    QJsonArray list;
    for (const MedicalServiceQualifier &qualifier : qualifiers)
        list.append(qualifier.toJson());
    return {{QStringLiteral("codeSystem"), codeSystem},
            {QStringLiteral("codeSystemName"), codeSystemName},
            {QStringLiteral("code"), code},
            {QStringLiteral("name"), name},
            {QStringLiteral("qualifiers"), list}};
}

MedicalService MedicalService::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    MedicalService service;
    service.codeSystem = text(object, "codeSystem");
    service.codeSystemName = text(object, "codeSystemName");
    service.code = text(object, "code");
    service.name = text(object, "name");
    // Order and duplicates are kept; a missing key reads as an empty array and gives no
    // qualifiers.
    for (const QJsonValue &qualifier : object.value(QLatin1String("qualifiers")).toArray())
        service.qualifiers.append(MedicalServiceQualifier::fromJson(qualifier));
    return service;
}

QJsonObject MedicalSpecialty::toJson() const
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
}

// ---- statuses ----

Checked<QString> referralStatusToString(int status)
{
    // Guards the array access below, since a cast can put a number outside the table into a
    // status.
    if (status < 0 || status >= StatusCount)
        return {QString(), unexpected("Referral status", QString::number(status))};
    return {QLatin1String(StatusNames[status]), QString()};
}

// Matches the exact spelling, case included: "noShow" gives status 7, while "noshow" is refused,
// and so is a missing status, which arrives as an empty text.
Checked<ReferralStatus> referralStatusFromString(const QString &name)
{
    // Built once, on the first call, from the same table that writes the names, so the two
    // directions cannot drift apart. The language lets only one thread initialise a local static.
    static const QHash<QString, ReferralStatus> byName = [] {
        QHash<QString, ReferralStatus> table;
        for (int status = 0; status < StatusCount; ++status)
            table.insert(QLatin1String(StatusNames[status]), ReferralStatus(status));
        return table;
    }();
    const auto it = byName.constFind(name);
    // StatusOpen merely fills the value here. A caller that skipped ok() would take an unknown
    // status for an open referral.
    if (it == byName.constEnd())
        return {StatusOpen, unexpected("Referral status", name)};
    return {*it, QString()};
}

Checked<QString> referralStatusText(int status)
{
    if (status < 0 || status >= StatusCount)
        return {QString(), unexpected("Referral status", QString::number(status))};
    // The context must be the "QObject" named in the caption table's macros, or the translation
    // would not be found.
    return {QCoreApplication::translate("QObject", StatusCaptions[status]), QString()};
}

// ---- submissions ----

QJsonObject Referral::toJson() const
{
    QJsonArray concomitant;
    for (const Diagnosis &diagnosis : concomitantDiagnoses)
        concomitant.append(diagnosis.toJson());
    // The part common to the six kinds. Keys are written even when their fields are empty, and an
    // unset performerOrganization becomes null.
    return {{QStringLiteral("priority"), priority.toJson()},
            {QStringLiteral("purpose"), purpose},
            {QStringLiteral("anamnesis"), anamnesis},
            {QStringLiteral("mainDiagnosis"), mainDiagnosis.toJson()},
            {QStringLiteral("concomitantDiagnoses"), concomitant},
            {QStringLiteral("requestedService"), requestedService.toJson()},
            {QStringLiteral("patient"), patient.toJson()},
            {QStringLiteral("infectiousDiseaseInfo"), infectiousDiseaseInfo.toJson()},
            {QStringLiteral("authorOrganization"), authorOrganization.toJson()},
            {QStringLiteral("performerOrganization"),
             performerOrganization ? QJsonValue(performerOrganization->toJson()) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("notes"), notes}};
}

// Reports the first bad frequency, the main diagnosis before the concomitant ones in their order.
// With 0 for the main diagnosis and 1 and -1 for the others, the error names '-1'; when all are in
// range the text is empty.
QString Referral::jsonError() const
{
    QString error = diagnosisFrequencyName(mainDiagnosis.frequency).error;
    // The loop runs on after a hit, and the test keeps a later error from replacing the first.
    for (const Diagnosis &diagnosis : concomitantDiagnoses)
        if (error.isEmpty())
            error = diagnosisFrequencyName(diagnosis.frequency).error;
    return error;
}

// Writes its own field only, not a whole referral; the kinds with an expiry date merge it with the
// common part.
QJsonObject ReferralWithExpiryDate::toJson() const
{
    return {{QStringLiteral("expiryDate"), dateText(expiryDate)}};
}

QJsonObject ReferralPerformer::toJson() const
{
    const QJsonValue null(QJsonValue::Null);
    // The three fields are independent: a performer given only by specialty has null for the code
    // and the name.
    return {{QStringLiteral("healthWorkerCode"), healthWorkerCode ? QJsonValue(*healthWorkerCode) : null},
            {QStringLiteral("name"), name ? QJsonValue(name->toJson()) : null},
            {QStringLiteral("specialty"), specialty ? QJsonValue(specialty->toJson()) : null}};
}

QJsonObject ReferralWithPerformer::toJson() const
{
    return {{QStringLiteral("performer"), performer.toJson()}};
}

QJsonObject AmbulatoryReferral::toJson() const
{
    // The calls must be qualified, as each base writes its own part and a bare toJson would call
    // this method again without end. No key occurs in two of the parts, so merging overwrites
    // nothing.
    return mergeJsonObjects({Referral::toJson(), ReferralWithExpiryDate::toJson(), ReferralWithPerformer::toJson()});
}

QJsonObject HospitalReferral::toJson() const
{
    return mergeJsonObjects({Referral::toJson(), ReferralWithExpiryDate::toJson(), ReferralWithPerformer::toJson()});
}

// An analysis, like the examination and the procedure below, carries a performer but no expiry
// date.
QJsonObject AnalysisReferral::toJson() const
{
    return mergeJsonObjects({Referral::toJson(), ReferralWithPerformer::toJson()});
}

QJsonObject ExaminationReferral::toJson() const
{
    return mergeJsonObjects({Referral::toJson(), ReferralWithPerformer::toJson()});
}

QJsonObject ProcedureReferral::toJson() const
{
    return mergeJsonObjects({Referral::toJson(), ReferralWithPerformer::toJson()});
}

// The reverse of an analysis: an expiry date but no "performer" key. The performerOrganization of
// the common part is still sent.
QJsonObject EConsultationReferral::toJson() const
{
    return mergeJsonObjects({Referral::toJson(), ReferralWithExpiryDate::toJson()});
}

// The author's organisation goes out as its bare code here, not as the object with name and
// contacts that a submission carries.
QJsonObject RecordDeletion::toJson() const
{
    return {{QStringLiteral("recordId"), recordId.toJson()},
            {QStringLiteral("recordType"), recordType.toJson()},
            {QStringLiteral("patientId"), patientId.toJson()},
            {QStringLiteral("authorOrganizationCode"), authorOrganizationCode}};
}

// ---- listed referrals ----

Checked<ReferralListItem> ReferralListItem::fromJson(const QJsonValue &value)
{
    // An element that is no object becomes an empty one, and its missing status then makes it fail
    // below.
    const QJsonObject object = value.toObject();
    Checked<ReferralListItem> result;
    // The status is the one field that can refuse an item, so it is read first and a failure
    // returns before the rest is filled.
    const Checked<ReferralStatus> status = referralStatusFromString(text(object, "status"));
    if (!status.ok()) {
        result.error = status.error;
        return result;
    }
    ReferralListItem &item = result.value;
    item.referralId = ItemId::fromJson(object.value(QLatin1String("referralId")));
    item.version = text(object, "version");
    item.type = text(object, "type");
    item.typeReference = Reference::fromJson(object.value(QLatin1String("typeReference")));
    item.status = status.value;
    item.validityPeriod = DatePeriod::fromJson(object.value(QLatin1String("validityPeriod")));
    item.priority = ReferralPriority::fromJson(object.value(QLatin1String("priority")));
    item.referralPurpose = text(object, "referralPurpose");
    item.requestedService = MedicalService::fromJson(object.value(QLatin1String("requestedService")));
    const QJsonObject patient = object.value(QLatin1String("patient")).toObject();
    item.patient.idDocument = IdDocument::fromJson(patient.value(QLatin1String("idDocument")));
    item.patient.name = PersonName::fromJson(patient.value(QLatin1String("name")));
    // Contacts of a listed referral are a plain array of texts, whereas ContactInfo::toJson sends
    // an object with a phone number and an e-mail address. An entry that is no string is kept as
    // an empty text.
    for (const QJsonValue &contact : patient.value(QLatin1String("contactInfo")).toArray())
        item.patient.contactInfo.append(contact.toString());
    item.author = HealthWorker::fromJson(object.value(QLatin1String("author")));
    item.authorOrganization = Organization::fromJson(object.value(QLatin1String("authorOrganization")));
    // A referral without a performer gives empty texts here and no error, so its absence shows
    // only in the empty code and name.
    item.performer = HealthWorker::fromJson(object.value(QLatin1String("performer")));
    item.performerOrganization = Organization::fromJson(object.value(QLatin1String("performerOrganization")));
    return result;
}

} // namespace Zuvelo
