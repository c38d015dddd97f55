/*
 * Holds one client's record in implicitly shared data and converts it to and from JSON, a binary
 * stream and QVariant. Copies share one PatientData until a setter writes through the non-const
 * pointer, which first makes a private copy. The address and audit parts live in the base classes,
 * so JSON, stream and equality code handles them next to the shared data. blockFlags decides which
 * optional blocks the stream writer sends, and the reader follows the same bits in the same order.
 * Ages asked for without a date take it from one replaceable process-wide source. The sort rule
 * and filters of a patient search have their own conversions at the end.
 */
#include "data/records/patient.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/core/textutil.h"
#include "data/core/typeentry.h"

#include <QJsonObject>

#include <atomic>

namespace Data {

// The defaults matter to the stream form: blockFlags drops a block whose fields hold these values,
// and a freshly built patient supplies them again on reading. A new field needs a place in json(),
// operator== and both stream operators as well.
class PatientData : public QSharedData
{
public:
    bool est = true;
    bool hasNotes = false;
    bool remindEmail = false;
    bool remindSMS = false;
    // Starts true, so blockFlags treats false as the value worth sending.
    bool selfPayer = true;
    bool showNotes = false;
    quint8 gender = 0;
    quint8 language = 0;
    quint16 doctorId = 0;
    quint32 company = 0;
    double discount = 0.0;
    QString firstName;
    QString jobName;
    QString jobTitle;
    QString lastName;
    QDate birthDate;
    QByteArray cell;
    QByteArray ehakCode;
    QByteArray email;
    QByteArray patientCode;
    QByteArray phoneHome;
    QByteArray phoneWork;
    QByteArray skype;
    // Besides free entries this holds the values behind cellText, isComp and hasEuInsurance, which
    // have no fields of their own. Replacing the whole map with setParameters therefore replaces
    // those too.
    StringMap parameters;
    Patient::FetchType fetchType = Patient::NotFetched;

    // One table serves reading and writing, so changing a key here changes the JSON format in both
    // directions. It is built at the first call and shared by later ones.
    static const Fields::JsonFields<PatientData> &json()
    {
        static const Fields::JsonFields<PatientData> fields{
            {"est", &PatientData::est},
            {"hasNotes", &PatientData::hasNotes},
            {"remindEmail", &PatientData::remindEmail},
            {"remindSMS", &PatientData::remindSMS},
            {"selfPayer", &PatientData::selfPayer},
            {"showNotes", &PatientData::showNotes},
            {"gender", &PatientData::gender},
            {"language", &PatientData::language},
            {"doctorId", &PatientData::doctorId},
            {"company", &PatientData::company},
            {"discount", &PatientData::discount},
            {"firstName", &PatientData::firstName},
            {"jobName", &PatientData::jobName},
            {"jobTitle", &PatientData::jobTitle},
            {"lastName", &PatientData::lastName},
            {"birthDate", &PatientData::birthDate},
            {"cell", &PatientData::cell},
            {"ehakCode", &PatientData::ehakCode},
            {"email", &PatientData::email},
            {"patientCode", &PatientData::patientCode},
            {"phoneHome", &PatientData::phoneHome},
            {"phoneWork", &PatientData::phoneWork},
            {"skype", &PatientData::skype},
            {"parameters", &PatientData::parameters},
            {"fetchType", &PatientData::fetchType},
        };
        return fields;
    }

    // Discount is compared as a plain double, so two separate records that both hold NaN are
    // unequal. The parameters are compared through their base map type, key by key and value by
    // value.
    bool operator==(const PatientData &o) const
    {
        return est == o.est && hasNotes == o.hasNotes && remindEmail == o.remindEmail && remindSMS == o.remindSMS
            && selfPayer == o.selfPayer && showNotes == o.showNotes && gender == o.gender
            && language == o.language && doctorId == o.doctorId && company == o.company
            && discount == o.discount && firstName == o.firstName && jobName == o.jobName
            && jobTitle == o.jobTitle && lastName == o.lastName && birthDate == o.birthDate && cell == o.cell
            && ehakCode == o.ehakCode && email == o.email && patientCode == o.patientCode
            && phoneHome == o.phoneHome && phoneWork == o.phoneWork && skype == o.skype
            && static_cast<const QMap<QString, QString> &>(parameters)
                   == static_cast<const QMap<QString, QString> &>(o.parameters)
            && fetchType == o.fetchType;
    }
};

// Named, not anonymous: the library is built as a unity build.
namespace PatientInternal {
// The parameters map travels with its keys in both JSON and stream, so a renamed key would no
// longer find values written under the old one.
const QString CellTextKey = QStringLiteral("cellText");
const QString IsCompKey = QStringLiteral("isComp");

QDate localToday()
{
    return QDate::currentDate();
}

// Atomic, so that one thread can replace the source while another asks for the date. It holds
// localToday from the start, which lets today() work before any source is set.
std::atomic<QDate (*)()> todaySource{&localToday};

// Only a plain identifier may become a column of an ORDER BY clause.
bool isPlainIdentifier(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i != text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        // Only ASCII ranges are tested, so accented letters, blanks, dots and quotes are all
        // refused. The refusal of quotes is what lets toSql wrap the text in double quotes without
        // escaping it.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit is accepted anywhere but at the start: "a1" passes, while "1a" fails at i = 0.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}
} // namespace PatientInternal

// Each constructor leaves d pointing at a PatientData, which is why the accessors below use it
// without a null check.
Patient::Patient() : d(new PatientData) {}
// The defaulted members are defined here because the header only forward-declares PatientData, and
// QSharedDataPointer needs the complete type to copy and delete it.
Patient::Patient(const Patient &other) = default;
Patient::Patient(const QVariant &variant) : Patient()
{
    *this = variant;
}
Patient &Patient::operator=(const Patient &other) = default;
Patient::~Patient() = default;

Patient &Patient::operator=(const QVariant &variant)
{
    // The cast yields a Patient, so this calls the copy assignment and not this operator again. A
    // variant that cannot be converted yields a default patient, which overwrites the former
    // content.
    return *this = qvariant_cast<Patient>(variant);
}

QVariant Patient::toVariant() const
{
    return QVariant::fromValue(*this);
}

// A value that is no object is refused before anything changes. After that all three parts are
// read even when an earlier one fails, because &= does not short-circuit, so a false result can
// come with a partly updated patient.
bool Patient::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = Address::fromJson(object.value(QLatin1String("Address")));
    ok &= CommonEx<unsigned int>::fromJson(object.value(QLatin1String("CommonEx")));
    ok &= Fields::readJson(object, *d, PatientData::json());
    return ok;
}

// The base class parts are nested under their own keys, the same two that fromJson looks up, so
// their fields cannot collide with the patient's own keys.
QJsonValue Patient::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, PatientData::json(), flags);
    object.insert(QLatin1String("Address"), Address::toJson(flags));
    object.insert(QLatin1String("CommonEx"), CommonEx<unsigned int>::toJson(flags));
    return object;
}

int Patient::id() const
{
    return int(commonId());
}

bool Patient::est() const { return d->est; }
// Like the setters below, this writes through the non-const d, which detaches first: other copies
// of the patient keep their old value.
void Patient::setEst(bool est) { d->est = est; }
bool Patient::hasNotes() const { return d->hasNotes; }
void Patient::setHasNotes(bool hasNotes) { d->hasNotes = hasNotes; }
bool Patient::remindEmail() const { return d->remindEmail; }
void Patient::setRemindEmail(bool remind) { d->remindEmail = remind; }
bool Patient::remindSMS() const { return d->remindSMS; }
void Patient::setRemindSMS(bool remind) { d->remindSMS = remind; }
bool Patient::selfPayer() const { return d->selfPayer; }
void Patient::setSelfPayer(bool selfPayer) { d->selfPayer = selfPayer; }
bool Patient::showNotes() const { return d->showNotes; }
void Patient::setShowNotes(bool showNotes) { d->showNotes = showNotes; }
quint8 Patient::gender() const { return d->gender; }
void Patient::setGender(quint8 gender) { d->gender = gender; }
quint8 Patient::language() const { return d->language; }
void Patient::setLanguage(quint8 language) { d->language = language; }
quint16 Patient::doctorId() const { return d->doctorId; }
void Patient::setDoctorId(quint16 doctorId) { d->doctorId = doctorId; }
quint32 Patient::company() const { return d->company; }
void Patient::setCompany(quint32 company) { d->company = company; }
double Patient::discount() const { return d->discount; }
void Patient::setDiscount(double discount) { d->discount = discount; }
QString Patient::firstName() const { return d->firstName; }
void Patient::setFirstName(const QString &firstName) { d->firstName = firstName; }
QString Patient::jobName() const { return d->jobName; }
void Patient::setJobName(const QString &jobName) { d->jobName = jobName; }
QString Patient::jobTitle() const { return d->jobTitle; }
void Patient::setJobTitle(const QString &jobTitle) { d->jobTitle = jobTitle; }
QString Patient::lastName() const { return d->lastName; }
void Patient::setLastName(const QString &lastName) { d->lastName = lastName; }
QDate Patient::birthDate() const { return d->birthDate; }
void Patient::setBirthDate(const QDate &birthDate) { d->birthDate = birthDate; }
QByteArray Patient::cell() const { return d->cell; }
void Patient::setCell(const QByteArray &cell) { d->cell = cell; }
QByteArray Patient::ehakCode() const { return d->ehakCode; }
void Patient::setEhakCode(const QByteArray &ehakCode) { d->ehakCode = ehakCode; }
QByteArray Patient::email() const { return d->email; }
void Patient::setEmail(const QByteArray &email) { d->email = email; }
QByteArray Patient::patientCode() const { return d->patientCode; }
void Patient::setPatientCode(const QByteArray &patientCode) { d->patientCode = patientCode; }
QByteArray Patient::phoneHome() const { return d->phoneHome; }
void Patient::setPhoneHome(const QByteArray &phoneHome) { d->phoneHome = phoneHome; }
QByteArray Patient::phoneWork() const { return d->phoneWork; }
void Patient::setPhoneWork(const QByteArray &phoneWork) { d->phoneWork = phoneWork; }
QByteArray Patient::skype() const { return d->skype; }
void Patient::setSkype(const QByteArray &skype) { d->skype = skype; }
StringMap Patient::parameters() const { return d->parameters; }
void Patient::setParameters(const StringMap &parameters) { d->parameters = parameters; }
Patient::FetchType Patient::fetchType() const { return d->fetchType; }
void Patient::setFetchType(FetchType fetchType) { d->fetchType = fetchType; }

QString Patient::parameter(const QString &key) const
{
    // A lookup with value() leaves the map unchanged when the key is absent, unlike operator[],
    // which would add it.
    return d->parameters.value(key);
}

void Patient::setParameter(const QString &key, const QString &value)
{
    d->parameters.insert(key, value);
}

void Patient::setParameterOrRemove(const QString &key, const QString &value)
{
    // An empty text and an absent key read back alike as empty, so removing the key loses nothing
    // for the reader and keeps the map small.
    if (value.isEmpty())
        d->parameters.remove(key);
    else
        d->parameters.insert(key, value);
}

QString Patient::cellText() const
{
    return parameter(PatientInternal::CellTextKey);
}

void Patient::setCellText(const QString &text)
{
    setParameterOrRemove(PatientInternal::CellTextKey, text);
}

bool Patient::isComp() const
{
    // Only the exact text "true" counts. An absent key, "True" or "1" all give false.
    return parameter(PatientInternal::IsCompKey) == QLatin1String("true");
}

void Patient::setIsComp(bool isComp)
{
    // False is stored as a text and the key stays. A patient set to false thus differs under
    // operator== from one that never had the key, though isComp gives false for both.
    setParameter(PatientInternal::IsCompKey, isComp ? QStringLiteral("true") : QStringLiteral("false"));
}

// All four entries must hold text; the first absent or empty one decides the answer.
bool Patient::hasEuInsurance() const
{
    for (const char *key : {"elc", "elt", "elto", "elco"}) {
        if (parameter(QLatin1String(key)).isEmpty())
            return false;
    }
    return true;
}

QString Patient::fullName(bool lastNameFirst) const
{
    // References pick the order without copying either name. With first name "Ann" and last name
    // "Lee", true gives "Lee Ann" and false gives "Ann Lee".
    const QString &first = lastNameFirst ? d->lastName : d->firstName;
    const QString &second = lastNameFirst ? d->firstName : d->lastName;
    // Without this test a record with only a last name would start with a blank when the first
    // name is to come first.
    if (first.isEmpty())
        return second;
    return first + QLatin1Char(' ') + second;
}

// A null argument restores the local date, so today() has a function to call afterwards. The
// source is shared by all patients, and it runs in whichever thread asks for an age, so it must be
// callable from there.
void Patient::setTodaySource(QDate (*today)())
{
    PatientInternal::todaySource = today ? today : &PatientInternal::localToday;
}

QDate Patient::today()
{
    return PatientInternal::todaySource.load()();
}

quint8 Patient::age() const
{
    return ageOf(d->birthDate, today());
}

int Patient::ageMonths() const
{
    return ageMonthsOf(d->birthDate, today());
}

quint8 Patient::ageOf(const QDate &birthDate)
{
    return ageOf(birthDate, today());
}

// Counts the calendar years between the dates, then takes one off if this year's birthday is still
// ahead. Born 29 February 2000, on 27 February 2023: 23 years, the birthday is moved to the 28th,
// which is later than today, so the result is 22. One day later it is 23.
quint8 Patient::ageOf(const QDate &birthDate, const QDate &today)
{
    // 255 marks an unknown age, so callers must test for it before comparing or showing the
    // number.
    if (!birthDate.isValid() || !today.isValid() || birthDate > today)
        return 255;
    int years = today.year() - birthDate.year();
    // A 29 February birthday falls on 28 February in a common year.
    const int day = qMin(birthDate.day(), QDate(today.year(), birthDate.month(), 1).daysInMonth());
    if (QDate(today.year(), birthDate.month(), day) > today)
        --years;
    return quint8(years);
}

// A month is complete on the day of the month of the birth, or on the last day of a month too
// short to have that day, the same rule as the birthday of the whole years.
int Patient::ageMonthsOf(const QDate &birthDate, const QDate &today)
{
    if (!birthDate.isValid() || !today.isValid() || birthDate > today)
        return 0;
    // Born 15 March 2020, on 10 January 2023: 3 * 12 + 1 - 3 = 34 months. The 10th is before the
    // 15th, so 33 are complete, and 33 % 12 leaves 9 beyond the two whole years.
    int months = (today.year() - birthDate.year()) * 12 + today.month() - birthDate.month();
    // The cap at the length of the current month lets a birth on 31 January complete its first
    // month on 29 February 2020; without it that month would count only from 1 March.
    if (today.day() < qMin(birthDate.day(), today.daysInMonth()))
        --months;
    return months % 12;
}

// Each test has to cover every field the stream writer puts in that block, compared with its
// default. A field missing from the test would be lost whenever it was the only one set in its
// block.
int Patient::blockFlags() const
{
    int flags = 0;
    // The ehakCode belongs to the patient's own data but travels in the address block, so it alone
    // is enough to send an otherwise empty address.
    if (!Address::isEmpty() || !d->ehakCode.isEmpty())
        flags |= AddressBlock;
    if (d->language != 0 || !d->phoneHome.isEmpty() || !d->phoneWork.isEmpty() || !d->cell.isEmpty()
        || !d->email.isEmpty() || !d->skype.isEmpty() || d->remindEmail || d->remindSMS)
        flags |= ContactBlock;
    if (!d->jobName.isEmpty() || !d->jobTitle.isEmpty())
        flags |= JobBlock;
    // A NaN discount counts as set.
    if (!(d->discount == 0.0) || !d->selfPayer || d->company != 0)
        flags |= PaymentBlock;
    return flags;
}

bool Patient::operator==(const Patient &other) const
{
    // Comparing the pointers first settles copies that still share their data without visiting the
    // fields. The base class parts are not in the shared data and are compared separately.
    return addressEquals(other) && commonExEquals(other) && (d == other.d || *d == *other.d);
}

// The order of the fields is the format, and operator>> must mirror it exactly. The flags go first
// because the reader needs them to know which blocks follow. A patient with only a job name set
// has flags 0x4, so just the two job texts follow the fixed part.
QDataStream &operator<<(QDataStream &stream, const Patient &patient)
{
    const PatientData &d = *patient.d;
    const int flags = patient.blockFlags();
    stream << quint8(flags);
    patient.saveCommonEx(stream);
    stream << d.firstName << d.lastName << d.patientCode << d.birthDate;
    stream << d.gender << d.doctorId << d.est << d.showNotes << d.hasNotes;
    stream << static_cast<const QMap<QString, QString> &>(d.parameters);
    // One byte here, unlike the separate FetchType operator below, which writes four; the two
    // forms cannot be read with each other's reader.
    stream << quint8(d.fetchType);
    if (flags & Patient::AddressBlock)
        stream << static_cast<const Address &>(patient) << d.ehakCode;
    if (flags & Patient::ContactBlock)
        stream << d.language << d.phoneHome << d.phoneWork << d.cell << d.email << d.skype << d.remindEmail
               << d.remindSMS;
    if (flags & Patient::JobBlock)
        stream << d.jobName << d.jobTitle;
    if (flags & Patient::PaymentBlock)
        stream << d.discount << d.selfPayer << d.company;
    return stream;
}

// A block whose bit is not set is skipped and its fields keep what they held. Read into a newly
// built patient, so that the skipped fields have the defaults blockFlags compared them with.
QDataStream &operator>>(QDataStream &stream, Patient &patient)
{
    // Dereferencing the non-const pointer detaches once here, before any field is filled, so other
    // copies of the patient do not change.
    PatientData &d = *patient.d;
    quint8 flags = 0;
    stream >> flags;
    patient.loadCommonEx(stream);
    stream >> d.firstName >> d.lastName >> d.patientCode >> d.birthDate;
    stream >> d.gender >> d.doctorId >> d.est >> d.showNotes >> d.hasNotes;
    Stream::read(stream, static_cast<QMap<QString, QString> &>(d.parameters));
    quint8 fetchType = 0;
    stream >> fetchType;
    d.fetchType = Patient::FetchType(fetchType);
    if (flags & Patient::AddressBlock)
        stream >> static_cast<Address &>(patient) >> d.ehakCode;
    if (flags & Patient::ContactBlock)
        stream >> d.language >> d.phoneHome >> d.phoneWork >> d.cell >> d.email >> d.skype >> d.remindEmail
            >> d.remindSMS;
    if (flags & Patient::JobBlock)
        stream >> d.jobName >> d.jobTitle;
    if (flags & Patient::PaymentBlock)
        stream >> d.discount >> d.selfPayer >> d.company;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, Patient::FetchType fetchType)
{
    return stream << qint32(fetchType);
}

QDataStream &operator>>(QDataStream &stream, Patient::FetchType &fetchType)
{
    qint32 value = 0;
    stream >> value;
    fetchType = Patient::FetchType(value);
    return stream;
}

// ---- sort rule ----

PatientSortRule::PatientSortRule(const QString &key, qint32 order) : m_key(key), m_order(order) {}

bool PatientSortRule::isValid() const
{
    return !m_key.isEmpty();
}

QString PatientSortRule::toSql() const
{
    if (!PatientInternal::isPlainIdentifier(m_key))
        return QString();
    // Key "lastName" with order 1 gives "lastName" DESC, the column in double quotes; order 0
    // gives ASC.
    return QStringLiteral("\"%1\" %2").arg(m_key, m_order != 0 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

bool PatientSortRule::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = readKey(object, "key", m_key);
    // Read even if the key failed, so the order can change although the result is false.
    ok &= readKey(object, "order", m_order);
    return ok;
}

QJsonValue PatientSortRule::toJson(int) const
{
    return QJsonObject{{QStringLiteral("key"), toJsonValue(m_key)}, {QStringLiteral("order"), m_order}};
}

bool PatientSortRule::operator==(const PatientSortRule &other) const
{
    return m_key == other.m_key && m_order == other.m_order;
}

QDataStream &operator<<(QDataStream &stream, const PatientSortRule &rule)
{
    return stream << rule.key() << quint8(rule.order());
}

// Reads into locals and passes them through the setters, since the members are private. The order
// must be read as one byte, the width the writer uses.
QDataStream &operator>>(QDataStream &stream, PatientSortRule &rule)
{
    QString key;
    quint8 order = 0;
    stream >> key >> order;
    rule.setKey(key);
    rule.setOrder(order);
    return stream;
}

// ---- filters ----

QDataStream &operator<<(QDataStream &stream, const PatientFilters &filters)
{
    // The cast picks the map's own operator; without it this function would call itself without
    // end.
    return stream << static_cast<const QMap<QString, QString> &>(filters);
}

QDataStream &operator>>(QDataStream &stream, PatientFilters &filters)
{
    Stream::read(stream, static_cast<QMap<QString, QString> &>(filters));
    return stream;
}

// Starts from an entry for the stream form and adds the two JSON functions. The unary plus turns
// each lambda, which captures nothing, into a plain function pointer.
Registry::Entry Registry::patientFilters()
{
    Entry e = streamOnly<PatientFilters>("Data::PatientFilters");
    e.write = +[](const QVariant &value, int flags) -> QJsonValue {
        const PatientFilters filters = qvariant_cast<PatientFilters>(value);
        return Data::toJson(static_cast<const QMap<QString, QString> &>(filters), flags, &sameKey);
    };
    e.read = +[](const QJsonValue &data, QVariant &out) -> bool {
        PatientFilters filters;
        // The result is ignored on purpose of the contract in the header: the caller receives a
        // PatientFilters, possibly empty, and true.
        fromJsonObject(data, filters);
        out = QVariant::fromValue(filters);
        return true;
    };
    return e;
}

// The three places are fixed, with an empty text for a missing number: "", "123" and "" join to "
// 123 ". The blanks keep digits of neighbouring numbers from running together into a false match.
QString patientPhoneKey(const Patient &patient)
{
    return QStringList{digitsOf(patient.cell()), digitsOf(patient.phoneHome()), digitsOf(patient.phoneWork())}.join(
        QLatin1Char(' '));
}

} // namespace Data
