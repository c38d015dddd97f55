/*
 * Implements identifiers, e-booking resources, practitioners and e-health log rows as implicitly
 * shared values. Apart from OidId, each record keeps two static tables in its data class, one for
 * JSON and one for the stream, and its conversions pass the data and the matching table to the
 * Fields helpers. OidId converts its two parts by hand and enters the JSON tables through
 * EtervisJson::identifier. The order of a stream table is the binary format, so sender and
 * receiver have to agree on it. A new field needs its place in the data class, the stream table,
 * operator== and, if it belongs there, the JSON table.
 */
#include "data/records/etervis.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/core/typeentry.h"

#include <QJsonObject>

namespace Data {

// QSharedData supplies the reference count that lets copies of an OidId share one body. Both texts
// start as null strings.
class OidIdData : public QSharedData
{
public:
    QString oid;
    QString ext;
};

// A body is allocated even for an empty identifier, which is why the accessors use d without a
// null check.
OidId::OidId() : d(new OidIdData) {}

OidId::OidId(const QString &oid, const QString &ext) : d(new OidIdData)
{
    d->oid = oid;
    d->ext = ext;
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete OidIdData. A
// copy shares the body until one side writes.
OidId::OidId(const OidId &other) = default;
OidId &OidId::operator=(const OidId &other) = default;
OidId::~OidId() = default;

QString OidId::oid() const { return d->oid; }
QString OidId::ext() const { return d->ext; }
bool OidId::isEmpty() const { return d->oid.isEmpty() && d->ext.isEmpty(); }
// Not the opposite of isEmpty(): an identifier with oid "1.2" and an empty ext is neither empty
// nor valid.
bool OidId::isValid() const { return !d->oid.isEmpty() && !d->ext.isEmpty(); }

// The flags are ignored, so an identifier has the same JSON form whatever the caller asks for.
QJsonValue OidId::toJson(int) const
{
    return QJsonObject{{QStringLiteral("ext"), toJsonValue(d->ext)}, {QStringLiteral("oid"), toJsonValue(d->oid)}};
}

OidId OidId::fromJson(const QJsonValue &value)
{
    // toObject() turns anything but an object into an empty one. Both lookups below then give an
    // undefined value, and the result is an empty identifier.
    const QJsonObject object = value.toObject();
    const QJsonValue oid = object.value(QLatin1String("oid"));
    const QJsonValue ext = object.value(QLatin1String("ext"));
    // Parts of another type are dropped, not converted: oid "1.2" with the number 7 as ext gives
    // "1.2" and a null ext, which isValid() rejects.
    return OidId(oid.isString() ? oid.toString() : QString(), ext.isString() ? ext.toString() : QString());
}

bool OidId::operator==(const OidId &other) const
{
    // Copies that still share a body are equal without comparing texts. Otherwise both parts must
    // match; QString treats null and empty as equal here.
    return d == other.d || (d->oid == other.d->oid && d->ext == other.d->ext);
}

uint qHash(const OidId &id, uint seed)
{
    // Equal identifiers give the same joined text and so the same hash, as QHash requires.
    // Different ones may collide: "a+b" with "c" and "a" with "b+c" both give "a+b+c", which
    // operator== then tells apart. The two-argument arg() replaces both markers in one pass, so a
    // "%2" inside the oid stays as text.
    return qHash(QStringLiteral("%1+%2").arg(id.oid(), id.ext()), seed);
}

QDataStream &operator<<(QDataStream &stream, const OidId &id)
{
    // The parts go out without names, oid first, and operator>> must read them in this order.
    // QDataStream keeps a null string apart from an empty one.
    return stream << id.d->oid << id.d->ext;
}

QDataStream &operator>>(QDataStream &stream, OidId &id)
{
    // Writing through d detaches first, so other copies of this identifier keep their texts. A
    // short read shows only in the stream's status, which the caller has to check.
    return stream >> id.d->oid >> id.d->ext;
}

Registry::Entry Registry::oidId()
{
    // Starts from the stream-only entry and adds just a JSON writer; the reading side stays as
    // streamOnly() set it.
    Entry e = streamOnly<OidId>("Data::OidId");
    // The unary plus turns the captureless lambda into a plain function pointer. A variant that
    // can't give an OidId yields a default one, so two empty parts are written.
    e.write = +[](const QVariant &value, int flags) -> QJsonValue { return value.value<OidId>().toJson(flags); };
    return e;
}

Registry::Entry Registry::oidIdList()
{
    Entry e = streamOnly<OidIdList>("Data::OidIdList");
    e.write = +[](const QVariant &value, int flags) -> QJsonValue {
        // The Data:: qualifier selects the list writer in the outer namespace and passes the flags
        // on to it.
        return Data::toJson(value.value<OidIdList>(), flags);
    };
    return e;
}

namespace EtervisJson {
// Identifiers never fail a read; they stay out of the record's result.
template <class D>
Fields::JsonField<D> identifier(const char *key, OidId D::*m)
{
    // Both lambdas capture the member pointer by value, so they stay usable after this function
    // returns. The static tables that hold them depend on that.
    return {key, [m](const D &d, int flags) { return (d.*m).toJson(flags); },
            [m](const QJsonValue &v, D &d) {
                // The assignment is unconditional: given a value that isn't an object, it replaces
                // the former identifier with an empty one.
                d.*m = OidId::fromJson(v);
                return true;
            }};
}
} // namespace EtervisJson

// ---- resource ----

class EtervisResourceData : public QSharedData
{
public:
    OidId id;
    QString name;
    OidId companyCode;
    QString companyName;
    RawAddress companyAddress;
    QString serviceCode;
    QString serviceName;
    QString serviceDescription;
    QString specialityCode;
    QString specialityName;
    QString locationName;
    RawAddress locationAddress;
    // The number and the flags need initial values, or a new resource would hold indeterminate
    // ones. The class types around them construct themselves.
    quint32 clinicId = 0;
    QString onlineCode;
    bool onlineChange = false;
    bool onlineReject = false;
    // These maps are carried by stream() and compared by operator==, but a trip through JSON loses
    // them. A new map has to be added to both of those by hand.
    StringMap onlineServiceChangeText;
    StringMap onlineServiceRejectText;
    StringMap onlineServiceFreeText;
    StringMap onlineServicePatientText;
    StringMap onlineServiceText;
    StringMap otherTexts;

    // The text maps are not part of the JSON form.
    static const Fields::JsonFields<EtervisResourceData> &json()
    {
        using D = EtervisResourceData;
        // Built once, on the first call, and shared by all resources; the language makes that
        // initialisation thread-safe. OidId members go through identifier(), the others are given
        // as a plain key and member pointer.
        static const Fields::JsonFields<D> fields{
            EtervisJson::identifier("id", &D::id),
            {"name", &D::name},
            EtervisJson::identifier("companyCode", &D::companyCode),
            {"companyName", &D::companyName},
            {"companyAddress", &D::companyAddress},
            {"serviceCode", &D::serviceCode},
            {"serviceName", &D::serviceName},
            {"serviceDescription", &D::serviceDescription},
            {"specialityCode", &D::specialityCode},
            {"specialityName", &D::specialityName},
            {"locationName", &D::locationName},
            {"locationAddress", &D::locationAddress},
            {"clinicId", &D::clinicId},
            {"onlineCode", &D::onlineCode},
            {"onlineChange", &D::onlineChange},
            {"onlineReject", &D::onlineReject},
        };
        return fields;
    }
    // The free-service text leads the text maps on the stream.
    static const Fields::StreamFields<EtervisResourceData> &stream()
    {
        using D = EtervisResourceData;
        // The entries carry no key, so a field is known by its position alone. Saving and loading
        // use this same table and therefore stay in step, but moving, inserting or removing an
        // entry makes data written with the former order read into the wrong members.
        static const Fields::StreamFields<D> fields{
            &D::id,
            &D::name,
            &D::companyCode,
            &D::companyName,
            &D::companyAddress,
            &D::serviceCode,
            &D::serviceName,
            &D::serviceDescription,
            &D::specialityCode,
            &D::specialityName,
            &D::locationName,
            &D::locationAddress,
            &D::clinicId,
            &D::onlineCode,
            &D::onlineChange,
            &D::onlineReject,
            &D::onlineServiceFreeText,
            &D::onlineServiceChangeText,
            &D::onlineServiceRejectText,
            &D::onlineServicePatientText,
            &D::onlineServiceText,
            &D::otherTexts,
        };
        return fields;
    }
};

EtervisResource::EtervisResource() : d(new EtervisResourceData) {}
EtervisResource::EtervisResource(const EtervisResource &other) = default;
EtervisResource &EtervisResource::operator=(const EtervisResource &other) = default;
EtervisResource::~EtervisResource() = default;

bool EtervisResource::fromJson(const QJsonValue &value)
{
    // Dereferencing d in a non-const method detaches it, so other copies keep their values while
    // this one is filled.
    return Fields::readJson(value, *d, EtervisResourceData::json());
}

QJsonValue EtervisResource::toJson(int flags) const
{
    // In a const method *d is the const body, so writing JSON never detaches or copies it.
    return Fields::writeJson(*d, EtervisResourceData::json(), flags);
}

// Not named id(), because ToJson already has an id() that returns int, and an override can't
// change that to OidId.
OidId EtervisResource::resourceId() const { return d->id; }
QString EtervisResource::name() const { return d->name; }
OidId EtervisResource::companyCode() const { return d->companyCode; }
QString EtervisResource::companyName() const { return d->companyName; }
RawAddress EtervisResource::companyAddress() const { return d->companyAddress; }
QString EtervisResource::serviceCode() const { return d->serviceCode; }
// As with the other setters, the write through d detaches a shared body first, even when the new
// value equals the old one.
void EtervisResource::setServiceCode(const QString &code) { d->serviceCode = code; }
QString EtervisResource::serviceName() const { return d->serviceName; }
QString EtervisResource::serviceDescription() const { return d->serviceDescription; }
void EtervisResource::setServiceDescription(const QString &description) { d->serviceDescription = description; }
QString EtervisResource::specialityCode() const { return d->specialityCode; }
QString EtervisResource::specialityName() const { return d->specialityName; }
QString EtervisResource::locationName() const { return d->locationName; }
RawAddress EtervisResource::locationAddress() const { return d->locationAddress; }
quint32 EtervisResource::clinicId() const { return d->clinicId; }
QString EtervisResource::onlineCode() const { return d->onlineCode; }
void EtervisResource::setOnlineCode(const QString &code) { d->onlineCode = code; }
bool EtervisResource::onlineChange() const { return d->onlineChange; }
void EtervisResource::setOnlineChange(bool allowed) { d->onlineChange = allowed; }
bool EtervisResource::onlineReject() const { return d->onlineReject; }
void EtervisResource::setOnlineReject(bool allowed) { d->onlineReject = allowed; }
StringMap EtervisResource::onlineServiceChangeText() const { return d->onlineServiceChangeText; }
// Replaces the whole map and merges nothing. To change one language, take the map from the getter,
// alter it and set it back.
void EtervisResource::setOnlineServiceChangeText(const StringMap &texts) { d->onlineServiceChangeText = texts; }
StringMap EtervisResource::onlineServiceRejectText() const { return d->onlineServiceRejectText; }
void EtervisResource::setOnlineServiceRejectText(const StringMap &texts) { d->onlineServiceRejectText = texts; }
StringMap EtervisResource::onlineServiceFreeText() const { return d->onlineServiceFreeText; }
void EtervisResource::setOnlineServiceFreeText(const StringMap &texts) { d->onlineServiceFreeText = texts; }
StringMap EtervisResource::onlineServicePatientText() const { return d->onlineServicePatientText; }
void EtervisResource::setOnlineServicePatientText(const StringMap &texts) { d->onlineServicePatientText = texts; }
StringMap EtervisResource::onlineServiceText() const { return d->onlineServiceText; }
void EtervisResource::setOnlineServiceText(const StringMap &texts) { d->onlineServiceText = texts; }
// There is no setter: apart from assigning a whole resource, only the stream operator fills this
// map.
StringMap EtervisResource::otherTexts() const { return d->otherTexts; }

bool EtervisResource::operator==(const EtervisResource &other) const
{
    // Const references to the bodies, so comparing doesn't detach. The text maps count as well: a
    // resource with any text differs from the one rebuilt from its JSON.
    const EtervisResourceData &a = *d;
    const EtervisResourceData &b = *other.d;
    return a.id == b.id && a.name == b.name && a.companyCode == b.companyCode && a.companyName == b.companyName
        && a.companyAddress == b.companyAddress && a.serviceCode == b.serviceCode && a.serviceName == b.serviceName
        && a.serviceDescription == b.serviceDescription && a.specialityCode == b.specialityCode
        && a.specialityName == b.specialityName && a.locationName == b.locationName
        && a.locationAddress == b.locationAddress && a.clinicId == b.clinicId && a.onlineCode == b.onlineCode
        && a.onlineChange == b.onlineChange && a.onlineReject == b.onlineReject
        && a.onlineServiceChangeText == b.onlineServiceChangeText
        && a.onlineServiceRejectText == b.onlineServiceRejectText
        && a.onlineServiceFreeText == b.onlineServiceFreeText
        && a.onlineServicePatientText == b.onlineServicePatientText && a.onlineServiceText == b.onlineServiceText
        && a.otherTexts == b.otherTexts;
}

QDataStream &operator<<(QDataStream &stream, const EtervisResource &resource)
{
    // Takes the private body through friendship; the resource is const, so its shared body is
    // written without a copy.
    Fields::save(stream, *resource.d, EtervisResourceData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, EtervisResource &resource)
{
    // Detaches the target and then loads in table order. Nothing is reported here beyond the
    // returned stream, so the caller has to look at its status.
    Fields::load(stream, *resource.d, EtervisResourceData::stream());
    return stream;
}

// ---- practitioner ----

class EtervisResourceDoctorData : public QSharedData
{
public:
    OidId id;
    QString firstName;
    QString lastName;
    QString licence;
    OidId personId;
    // Stays 0 until a JSON or stream read sets it; the class offers no setters of its own.
    quint32 userId = 0;

    static const Fields::JsonFields<EtervisResourceDoctorData> &json()
    {
        using D = EtervisResourceDoctorData;
        // Covers the same members as stream() below, so a practitioner, unlike a resource, has no
        // field that exists in one form only.
        static const Fields::JsonFields<D> fields{
            EtervisJson::identifier("id", &D::id),
            {"firstName", &D::firstName},
            {"lastName", &D::lastName},
            {"licence", &D::licence},
            EtervisJson::identifier("personId", &D::personId),
            {"userId", &D::userId},
        };
        return fields;
    }
    static const Fields::StreamFields<EtervisResourceDoctorData> &stream()
    {
        using D = EtervisResourceDoctorData;
        // Position is the format here too: id comes first and personId after licence, and both are
        // OidId values, so swapping them would still load but exchange their meanings.
        static const Fields::StreamFields<D> fields{
            &D::id, &D::firstName, &D::lastName, &D::licence, &D::personId, &D::userId,
        };
        return fields;
    }
};

EtervisResourceDoctor::EtervisResourceDoctor() : d(new EtervisResourceDoctorData) {}
EtervisResourceDoctor::EtervisResourceDoctor(const EtervisResourceDoctor &other) = default;
EtervisResourceDoctor &EtervisResourceDoctor::operator=(const EtervisResourceDoctor &other) = default;
EtervisResourceDoctor::~EtervisResourceDoctor() = default;

bool EtervisResourceDoctor::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, EtervisResourceDoctorData::json());
}

QJsonValue EtervisResourceDoctor::toJson(int flags) const
{
    return Fields::writeJson(*d, EtervisResourceDoctorData::json(), flags);
}

// Named apart from ToJson's int id() for the same reason as resourceId().
OidId EtervisResourceDoctor::doctorId() const { return d->id; }
QString EtervisResourceDoctor::firstName() const { return d->firstName; }
QString EtervisResourceDoctor::lastName() const { return d->lastName; }
QString EtervisResourceDoctor::licence() const { return d->licence; }
OidId EtervisResourceDoctor::personId() const { return d->personId; }
quint32 EtervisResourceDoctor::userId() const { return d->userId; }

QString EtervisResourceDoctor::fullName() const
{
    // The space is added unconditionally: "Ann" with an empty last name gives "Ann ", and two
    // empty names give " ". Testing the result with isEmpty() therefore doesn't detect a missing
    // name.
    return d->firstName + QLatin1Char(' ') + d->lastName;
}

bool EtervisResourceDoctor::operator==(const EtervisResourceDoctor &other) const
{
    const EtervisResourceDoctorData &a = *d;
    const EtervisResourceDoctorData &b = *other.d;
    // Compares the identifiers as well as the names, so two practitioners with the same name but
    // different register identifiers are not equal.
    return a.id == b.id && a.firstName == b.firstName && a.lastName == b.lastName && a.licence == b.licence
        && a.personId == b.personId && a.userId == b.userId;
}

QDataStream &operator<<(QDataStream &stream, const EtervisResourceDoctor &doctor)
{
    Fields::save(stream, *doctor.d, EtervisResourceDoctorData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, EtervisResourceDoctor &doctor)
{
    Fields::load(stream, *doctor.d, EtervisResourceDoctorData::stream());
    return stream;
}

// ---- e-health log row ----

class EtervisRowData : public QSharedData
{
public:
    qint32 id = 0;
    QString userFullName;
    qint32 type = 0;
    qint32 inOut = 0;
    QString command;
    QDateTime dateTime;
    QString content;
    // Held in full width here, although the stream table narrows it.
    qint32 action = 0;

    // The time of the query is not part of the JSON form.
    static const Fields::JsonFields<EtervisRowData> &json()
    {
        using D = EtervisRowData;
        // The keys of this record carry the "m_" prefix, unlike those of the records above. They
        // are part of the JSON format, so renaming one breaks the exchange with data that uses the
        // present names.
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},           {"m_userFullName", &D::userFullName}, {"m_type", &D::type},
            {"m_inOut", &D::inOut},     {"m_command", &D::command},           {"m_content", &D::content},
            {"m_action", &D::action},
        };
        return fields;
    }
    static const Fields::StreamFields<EtervisRowData> &stream()
    {
        using D = EtervisRowData;
        // dateTime sits between command and content, and action goes out as one byte. An action of
        // 300, which is 256 + 44, keeps only its low 8 bits and so leaves as 44; the JSON table
        // has no such narrowing.
        static const Fields::StreamFields<D> fields{
            &D::id,       &D::userFullName, &D::type,    &D::inOut,
            &D::command,  &D::dateTime,     &D::content, Fields::asByte(&D::action),
        };
        return fields;
    }
};

EtervisRow::EtervisRow() : d(new EtervisRowData) {}
EtervisRow::EtervisRow(const EtervisRow &other) = default;
EtervisRow &EtervisRow::operator=(const EtervisRow &other) = default;
EtervisRow::~EtervisRow() = default;

bool EtervisRow::fromJson(const QJsonValue &value)
{
    // A newly built row filled this way has an invalid dateTime, since no key supplies it; set it
    // separately where the time matters.
    return Fields::readJson(value, *d, EtervisRowData::json());
}

QJsonValue EtervisRow::toJson(int flags) const
{
    return Fields::writeJson(*d, EtervisRowData::json(), flags);
}

// Overrides ToJson's id(), which works here because the row's key is a plain number and not an
// OidId.
int EtervisRow::id() const { return d->id; }
void EtervisRow::setId(qint32 id) { d->id = id; }
QString EtervisRow::userFullName() const { return d->userFullName; }
void EtervisRow::setUserFullName(const QString &name) { d->userFullName = name; }
qint32 EtervisRow::type() const { return d->type; }
void EtervisRow::setType(qint32 type) { d->type = type; }
qint32 EtervisRow::inOut() const { return d->inOut; }
void EtervisRow::setInOut(qint32 inOut) { d->inOut = inOut; }
QString EtervisRow::command() const { return d->command; }
void EtervisRow::setCommand(const QString &command) { d->command = command; }
QDateTime EtervisRow::dateTime() const { return d->dateTime; }
void EtervisRow::setDateTime(const QDateTime &dateTime) { d->dateTime = dateTime; }
QString EtervisRow::content() const { return d->content; }
void EtervisRow::setContent(const QString &content) { d->content = content; }
qint32 EtervisRow::action() const { return d->action; }
// Accepts the full 32 bits and checks nothing. A value above 255 survives in memory and is cut
// only when the row is streamed.
void EtervisRow::setAction(qint32 action) { d->action = action; }

bool EtervisRow::operator==(const EtervisRow &other) const
{
    const EtervisRowData &a = *d;
    const EtervisRowData &b = *other.d;
    // QDateTime compares moments, so the same instant given in two time zones is equal. A row with
    // an action above 255 doesn't equal its own streamed copy.
    return a.id == b.id && a.userFullName == b.userFullName && a.type == b.type && a.inOut == b.inOut
        && a.command == b.command && a.dateTime == b.dateTime && a.content == b.content && a.action == b.action;
}

QDataStream &operator<<(QDataStream &stream, const EtervisRow &row)
{
    // The byte-wide action is the table's doing, so the narrowing applies wherever a row is
    // streamed, also inside a list.
    Fields::save(stream, *row.d, EtervisRowData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, EtervisRow &row)
{
    Fields::load(stream, *row.d, EtervisRowData::stream());
    return stream;
}

} // namespace Data
