/*
 * Implements the setting, company, assistant and action log records on top of shared field tables.
 * Each record has one table for JSON, keyed by name, and one for the stream, where position alone
 * identifies a field; the conversion methods and stream operators just pass the record and the
 * right table to the Fields helpers. Setting and LogDataRow hold plain members, reached through
 * the befriended SettingTables, while Company and Assistant keep a shared data block that carries
 * its own tables. A new field therefore has to be added to the member list, both tables and
 * operator==.
 */
#include "data/records/setting.h"

#include "data/core/fields.h"

namespace Data {

// Setting and LogDataRow name this struct as a friend, so the member pointers below may refer to
// their private members. It holds no state of its own.
struct SettingTables
{
    // The table is a local static: it is built on the first call, once even with several threads,
    // and cannot be used before it is constructed, as a global table could be during start-up.
    static const Fields::JsonFields<Setting> &settingJson()
    {
        using S = Setting;
        // The strings are the names used in the JSON, prefix included. Renaming a member is
        // harmless, but renaming a string breaks the exchange with anything that uses the old
        // name.
        static const Fields::JsonFields<S> fields{
            {"m_level", &S::m_level},
            Fields::textOrBase64<S>("m_key", &S::m_key),
            {"m_value", &S::m_value},
        };
        return fields;
    }
    static const Fields::StreamFields<Setting> &settingStream()
    {
        using S = Setting;
        // There are no names in the stream, so the order here is the format. Swapping key and
        // value would make old data load into the wrong members without any name to reveal it. The
        // level goes through asByte() and not in the form of its underlying qint32.
        static const Fields::StreamFields<S> fields{
            Fields::asByte(&S::m_level),
            &S::m_key,
            &S::m_value,
        };
        return fields;
    }

    static const Fields::JsonFields<LogDataRow> &logJson()
    {
        using L = LogDataRow;
        // These names carry no "m_" prefix, unlike those of Setting. "id" is the number of the log
        // row, whereas the method id() returns what is stored under "primaryKey".
        static const Fields::JsonFields<L> fields{
            {"id", &L::m_id},
            {"userId", &L::m_userId},
            {"userFullName", &L::m_userFullName},
            {"ipAddress", &L::m_ipAddress},
            {"dateTime", &L::m_dateTime},
            {"patientId", &L::m_patientId},
            {"patientFullName", &L::m_patientFullName},
            {"dataClass", &L::m_dataClass},
            {"primaryKey", &L::m_primaryKey},
            {"dataAction", &L::m_dataAction},
            Fields::base64Text<L>("dataResult", &L::m_dataResult),
            Fields::base64Text<L>("content", &L::m_content),
        };
        return fields;
    }
    static const Fields::StreamFields<LogDataRow> &logStream()
    {
        using L = LogDataRow;
        // Read row by row, left to right. The order happens to match the JSON table, but only here
        // does it matter to the reader.
        static const Fields::StreamFields<L> fields{
            &L::m_id,         &L::m_userId,     &L::m_userFullName,    &L::m_ipAddress,
            &L::m_dateTime,   &L::m_patientId,  &L::m_patientFullName, &L::m_dataClass,
            &L::m_primaryKey, &L::m_dataAction, &L::m_dataResult,      &L::m_content,
        };
        return fields;
    }
};

// ---- Setting ----

Setting::Setting(SettingLevels level, const QByteArray &key, const QVariant &value)
    : m_level(level), m_key(key), m_value(value)
{}

bool Setting::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, SettingTables::settingJson());
}

QJsonValue Setting::toJson(int flags) const
{
    return Fields::writeJson(*this, SettingTables::settingJson(), flags);
}

QString Setting::title() const
{
    return QStringLiteral("Seade");
}

bool Setting::operator==(const Setting &other) const
{
    // The values are compared by QVariant, which can convert between types: an int 1 and a double
    // 1.0 count as equal, although they are stored differently.
    return m_level == other.m_level && m_key == other.m_key && m_value == other.m_value;
}

QDataStream &operator<<(QDataStream &stream, const Setting &setting)
{
    Fields::save(stream, setting, SettingTables::settingStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Setting &setting)
{
    Fields::load(stream, setting, SettingTables::settingStream());
    return stream;
}

// ---- Company ----

class CompanyData : public QSharedData
{
public:
    // Stored unsigned, but Company::id() hands it out as an int.
    quint32 id = 0;
    QString address;
    QString name;
    QByteArray regNo;
    StringMap parameters;

    static const Fields::JsonFields<CompanyData> &json()
    {
        using D = CompanyData;
        // The order differs from the stream table below, where the address follows the
        // registration number. Do not align the two: reordering the stream table changes the
        // binary format.
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},       {"address", &D::address},       {"name", &D::name},
            {"regNo", &D::regNo}, {"parameters", &D::parameters},
        };
        return fields;
    }
    static const Fields::StreamFields<CompanyData> &stream()
    {
        using D = CompanyData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::name, &D::regNo, &D::address, &D::parameters,
        };
        return fields;
    }
};

// Every company starts with a data block of its own. As the class declares copy operations and no
// moves, moving a company copies it, so d is never left null and the methods below use it without
// a check.
Company::Company() : d(new CompanyData) {}
// Defaulted here and not in the header because CompanyData must be complete. The copy only raises
// the reference count; the fields are duplicated at the first change.
Company::Company(const Company &other) = default;
Company &Company::operator=(const Company &other) = default;
Company::~Company() = default;

bool Company::fromJson(const QJsonValue &value)
{
    // Dereferencing d in a non-const method detaches it first, so other companies sharing the
    // block keep their old values.
    return Fields::readJson(value, *d, CompanyData::json());
}

QJsonValue Company::toJson(int flags) const
{
    // In a const method the dereference gives a const block and does not detach, so writing JSON
    // never duplicates the data.
    return Fields::writeJson(*d, CompanyData::json(), flags);
}

// An id above 2147483647 does not fit an int and comes out negative on the usual platforms, for
// example 4294967295 as -1.
int Company::id() const { return int(d->id); }
QString Company::title() const { return QStringLiteral("Firma"); }

// Detaches like every setter of this class: after b = a, calling b.setId(5) leaves the id of a as
// it was.
void Company::setId(quint32 id) { d->id = id; }
QString Company::address() const { return d->address; }
void Company::setAddress(const QString &address) { d->address = address; }
QString Company::name() const { return d->name; }
void Company::setName(const QString &name) { d->name = name; }
QByteArray Company::regNo() const { return d->regNo; }
void Company::setRegNo(const QByteArray &regNo) { d->regNo = regNo; }
StringMap Company::parameters() const { return d->parameters; }
QString Company::parameter(const QString &key) const { return d->parameters.value(key); }
void Company::setParameter(const QString &key, const QString &value) { d->parameters.insert(key, value); }

bool Company::operator==(const Company &other) const
{
    // Const references keep the comparison from detaching either side. Two companies sharing one
    // block are still compared field by field.
    const CompanyData &a = *d;
    const CompanyData &b = *other.d;
    return a.id == b.id && a.address == b.address && a.name == b.name && a.regNo == b.regNo
        && a.parameters == b.parameters;
}

QDataStream &operator<<(QDataStream &stream, const Company &company)
{
    Fields::save(stream, *company.d, CompanyData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Company &company)
{
    // The company being filled is detached first, so its earlier copies are untouched by what is
    // read.
    Fields::load(stream, *company.d, CompanyData::stream());
    return stream;
}

// ---- Assistant ----

class AssistantData : public QSharedData
{
public:
    quint32 id = 0;
    qint32 type = 0;
    QString firstName;
    QString lastName;
    QString personalCode;
    QString code;
    // Like the id, this has no setter in Assistant; it is filled from JSON or from the stream.
    bool deleted = false;

    static const Fields::JsonFields<AssistantData> &json()
    {
        using D = AssistantData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"type", &D::type},
            {"firstName", &D::firstName},
            {"lastName", &D::lastName},
            {"personalCode", &D::personalCode},
            {"code", &D::code},
            {"deleted", &D::deleted},
        };
        return fields;
    }
    static const Fields::StreamFields<AssistantData> &stream()
    {
        using D = AssistantData;
        // The type comes last and through asByte(), although it is second in the JSON table. Both
        // ends of the stream depend on that position.
        static const Fields::StreamFields<D> fields{
            &D::id, &D::firstName, &D::lastName, &D::personalCode, &D::code, &D::deleted, Fields::asByte(&D::type),
        };
        return fields;
    }
};

Assistant::Assistant() : d(new AssistantData) {}
Assistant::Assistant(const Assistant &other) = default;
// Delegates to the copy constructor, so the block created for the temporary is shared and not
// duplicated.
Assistant::Assistant(const QVariant &variant) : Assistant(variant.value<Assistant>()) {}
Assistant &Assistant::operator=(const Assistant &other) = default;
Assistant::~Assistant() = default;

Assistant &Assistant::operator=(const QVariant &variant)
{
    // The right-hand side is an Assistant, so this calls the copy assignment and does not recurse.
    // A variant without an assistant resets this one to the defaults.
    return *this = variant.value<Assistant>();
}

bool Assistant::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, AssistantData::json());
}

QJsonValue Assistant::toJson(int flags) const
{
    return Fields::writeJson(*d, AssistantData::json(), flags);
}

int Assistant::id() const { return int(d->id); }
QString Assistant::title() const { return QStringLiteral("Assistent"); }
// The variant holds a copy that shares the data. A later setter call on this assistant detaches
// it, so the variant keeps the values it was made with.
QVariant Assistant::toVariant() const { return QVariant::fromValue(*this); }

qint32 Assistant::type() const { return d->type; }
void Assistant::setType(qint32 type) { d->type = type; }
QString Assistant::firstName() const { return d->firstName; }
void Assistant::setFirstName(const QString &firstName) { d->firstName = firstName; }
QString Assistant::lastName() const { return d->lastName; }
void Assistant::setLastName(const QString &lastName) { d->lastName = lastName; }
QString Assistant::personalCode() const { return d->personalCode; }
void Assistant::setPersonalCode(const QString &personalCode) { d->personalCode = personalCode; }
QString Assistant::code() const { return d->code; }
void Assistant::setCode(const QString &code) { d->code = code; }
bool Assistant::deleted() const { return d->deleted; }

bool Assistant::operator==(const Assistant &other) const
{
    // All seven fields count, the deleted mark included, so an assistant differs from its own
    // deleted version.
    const AssistantData &a = *d;
    const AssistantData &b = *other.d;
    return a.id == b.id && a.type == b.type && a.firstName == b.firstName && a.lastName == b.lastName
        && a.personalCode == b.personalCode && a.code == b.code && a.deleted == b.deleted;
}

QDataStream &operator<<(QDataStream &stream, const Assistant &assistant)
{
    Fields::save(stream, *assistant.d, AssistantData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Assistant &assistant)
{
    Fields::load(stream, *assistant.d, AssistantData::stream());
    return stream;
}

// ---- LogDataRow ----

LogDataRow::LogDataRow(quint32 patientId, const QString &dataClass, quint32 primaryKey, quint32 dataAction,
                       const QByteArray &content)
    : m_patientId(patientId), m_dataClass(dataClass), m_primaryKey(primaryKey), m_dataAction(dataAction),
      m_content(content)
{}

bool LogDataRow::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, SettingTables::logJson());
}

QJsonValue LogDataRow::toJson(int flags) const
{
    return Fields::writeJson(*this, SettingTables::logJson(), flags);
}

// Returns the acted-on record's number. For log row 900 about record 17, id() gives 17 and rowId()
// gives 900, while the JSON holds 900 under "id" and 17 under "primaryKey".
int LogDataRow::id() const { return int(m_primaryKey); }
QString LogDataRow::title() const { return m_dataClass; }

bool LogDataRow::operator==(const LogDataRow &other) const
{
    // The fields set by setLogged() are compared too, so a row as the client built it does not
    // equal the same row once it has been given a number and a user.
    return m_id == other.m_id && m_userId == other.m_userId && m_userFullName == other.m_userFullName
        && m_ipAddress == other.m_ipAddress && m_dateTime == other.m_dateTime && m_patientId == other.m_patientId
        && m_patientFullName == other.m_patientFullName && m_dataClass == other.m_dataClass
        && m_primaryKey == other.m_primaryKey && m_dataAction == other.m_dataAction
        && m_dataResult == other.m_dataResult && m_content == other.m_content;
}

QDataStream &operator<<(QDataStream &stream, const LogDataRow &row)
{
    Fields::save(stream, row, SettingTables::logStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, LogDataRow &row)
{
    // Fills the plain members in place; there is no shared block to detach here.
    Fields::load(stream, row, SettingTables::logStream());
    return stream;
}

// The accessors live here, not in the header: a change to one rebuilds this file, not every reader of the record.
SettingLevels Setting::level() const { return m_level; }
void Setting::setLevel(SettingLevels level) { m_level = level; }
QByteArray Setting::key() const { return m_key; }
void Setting::setKey(const QByteArray &key) { m_key = key; }
QVariant Setting::value() const { return m_value; }
void Setting::setValue(const QVariant &value) { m_value = value; }
bool Setting::operator!=(const Setting &other) const { return !(*this == other); }

quint32 LogDataRow::loggedPatientId() const { return m_patientId; }
QString LogDataRow::dataClass() const { return m_dataClass; }
quint32 LogDataRow::dataAction() const { return m_dataAction; }
QDateTime LogDataRow::dateTime() const { return m_dateTime; }
quint32 LogDataRow::rowId() const { return m_id; }
quint32 LogDataRow::userId() const { return m_userId; }
QString LogDataRow::userFullName() const { return m_userFullName; }
QString LogDataRow::ipAddress() const { return m_ipAddress; }
QString LogDataRow::patientFullName() const { return m_patientFullName; }
quint32 LogDataRow::primaryKey() const { return m_primaryKey; }
QByteArray LogDataRow::content() const { return m_content; }
bool LogDataRow::operator!=(const LogDataRow &other) const { return !(*this == other); }

} // namespace Data
