/*
 * Keeps one calendar visit as a value whose copies share one data block until one of them is
 * changed. JSON and the binary stream each have a single table of fields that serves both reading
 * and writing, so the two directions cannot drift apart. The calls that change a visit go through
 * the non-const shared pointer, which first gives this visit its own block if others hold the same
 * one. A new field has to be added to the data class, to the tables it should travel in and to the
 * comparison.
 */
#include "data/records/appoint.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/variantjson.h"

#include <QJsonObject>
#include <QObject>

namespace Data {

// The shared block behind a visit. Its initial values are what a default visit holds, and the
// constructors only write over some of them.
class AppointData : public QSharedData
{
public:
    quint32 appId = 0;
    QDate appDate;
    QTime appStart;
    Patient appPat;
    quint16 appDoc = 0;
    QString appComment;
    quint16 appClinicId = 0;
    quint8 appStatusId = 0;
    quint8 appReasonId = 0;
    quint8 appType = 0;
    QByteArray appProfile;
    // One slot, so a new visit has a length before anybody sets it.
    quint8 appLength = 1;
    QVariant appSlotText;
    qint32 action = 0;
    quint16 createdBy = 0;
    QDateTime createdDate;
    quint16 changedBy = 0;
    QDateTime changedDate;
    quint8 deleteReasonId = 0;
    qint32 smsResult = 0;
    StringMap parameters;
    bool remind = false;

    static const Fields::JsonFields<AppointData> &json()
    {
        using D = AppointData;
        // Built on the first call and then shared by all visits. JSON fields are found by name, so
        // the names are part of the format while their order is not.
        static const Fields::JsonFields<D> fields{
            {"appId", &D::appId},
            {"appDate", &D::appDate},
            {"appStart", &D::appStart},
            {"appPat", &D::appPat},
            {"appDoc", &D::appDoc},
            {"appComment", &D::appComment},
            {"appClinicId", &D::appClinicId},
            {"appStatusId", &D::appStatusId},
            {"appReasonId", &D::appReasonId},
            {"appType", &D::appType},
            {"appProfile", &D::appProfile},
            {"appLength", &D::appLength},
            // Written as its text; read back as whatever JSON kind arrives.
            {"appSlotText", [](const D &d, int) { return toJsonValue(d.appSlotText.toString()); },
             [](const QJsonValue &v, D &d) { return jsonToVariant(v, d.appSlotText); }},
            {"action", &D::action},
            {"createdBy", &D::createdBy},
            {"createdDate", &D::createdDate},
            {"changedBy", &D::changedBy},
            {"changedDate", &D::changedDate},
            {"deleteReasonId", &D::deleteReasonId},
            {"smsResult", &D::smsResult},
            {"parameters", &D::parameters},
            {"remind", &D::remind},
        };
        return fields;
    }
    // appSlotText does not travel.
    static const Fields::StreamFields<AppointData> &stream()
    {
        using D = AppointData;
        // These entries carry no names, so their order is the format. Moving, adding or dropping
        // one makes data written earlier unreadable, and both ends of a stream need the same list.
        static const Fields::StreamFields<D> fields{
            &D::appId,
            &D::appDate,
            &D::appStart,
            &D::appPat,
            &D::appDoc,
            &D::appComment,
            &D::appClinicId,
            &D::appStatusId,
            &D::appReasonId,
            &D::appType,
            &D::appProfile,
            &D::appLength,
            Fields::as<quint8>(&D::action),
            &D::createdBy,
            &D::createdDate,
            &D::changedBy,
            &D::changedDate,
            &D::deleteReasonId,
            Fields::as<quint16>(&D::smsResult),
            &D::parameters,
            &D::remind,
        };
        return fields;
    }
};

Appoint::Appoint() : d(new AppointData) {}

// Each longer constructor delegates to a shorter one and then sets one more field, so the defaults
// are set in one place.
Appoint::Appoint(quint32 appId) : Appoint()
{
    d->appId = appId;
}

Appoint::Appoint(quint32 appId, const Patient &appPat) : Appoint(appId)
{
    d->appPat = appPat;
}

Appoint::Appoint(quint32 appId, const QDate &appDate, const Patient &appPat) : Appoint(appId, appPat)
{
    d->appDate = appDate;
}

Appoint::Appoint(quint32 appId, const QDate &appDate, const Patient &appPat, quint16 appDoc)
    : Appoint(appId, appDate, appPat)
{
    d->appDoc = appDoc;
}

// Defaulted here and not in the header, because copying or destroying the shared pointer needs the
// complete AppointData, which the header only declares.
Appoint::Appoint(const Appoint &other) = default;
Appoint &Appoint::operator=(const Appoint &other) = default;
Appoint::~Appoint() = default;

bool Appoint::fromJson(const QJsonValue &value)
{
    // Dereferencing in a non-const method detaches first, so other copies of this visit keep their
    // old values.
    return Fields::readJson(value, *d, AppointData::json());
}

QJsonValue Appoint::toJson(int flags) const
{
    return Fields::writeJson(*d, AppointData::json(), flags);
}

int Appoint::id() const
{
    // Keeps its value only up to 2147483647, the largest int; appId() gives the full unsigned
    // range.
    return int(d->appId);
}

int Appoint::patientId() const
{
    return d->appPat.id();
}

QString Appoint::title() const
{
    return QStringLiteral("Visiit");
}

quint32 Appoint::appId() const { return d->appId; }
// The setters store what they get without a check, and none of them touches changedBy or
// changedDate; a caller that wants a change recorded sets those itself.
void Appoint::setAppId(quint32 appId) { d->appId = appId; }
QDate Appoint::appDate() const { return d->appDate; }
void Appoint::setAppDate(const QDate &appDate) { d->appDate = appDate; }
QTime Appoint::appStart() const { return d->appStart; }
void Appoint::setAppStart(const QTime &appStart) { d->appStart = appStart; }
Patient Appoint::appPat() const { return d->appPat; }
void Appoint::setAppPat(const Patient &appPat) { d->appPat = appPat; }
quint16 Appoint::appDoc() const { return d->appDoc; }
void Appoint::setAppDoc(quint16 appDoc) { d->appDoc = appDoc; }
QString Appoint::appComment() const { return d->appComment; }
void Appoint::setAppComment(const QString &appComment) { d->appComment = appComment; }
quint16 Appoint::appClinicId() const { return d->appClinicId; }
void Appoint::setAppClinicId(quint16 appClinicId) { d->appClinicId = appClinicId; }
quint8 Appoint::appStatusId() const { return d->appStatusId; }
void Appoint::setAppStatusId(quint8 appStatusId) { d->appStatusId = appStatusId; }
quint8 Appoint::appReasonId() const { return d->appReasonId; }
void Appoint::setAppReasonId(quint8 appReasonId) { d->appReasonId = appReasonId; }
quint8 Appoint::appType() const { return d->appType; }
void Appoint::setAppType(quint8 appType) { d->appType = appType; }
QByteArray Appoint::appProfile() const { return d->appProfile; }
void Appoint::setAppProfile(const QByteArray &appProfile) { d->appProfile = appProfile; }
quint8 Appoint::appLength() const { return d->appLength; }
void Appoint::setAppLength(quint8 appLength) { d->appLength = appLength; }
QVariant Appoint::appSlotText() const { return d->appSlotText; }
void Appoint::setAppSlotText(const QVariant &appSlotText) { d->appSlotText = appSlotText; }
qint32 Appoint::action() const { return d->action; }
void Appoint::setAction(qint32 action) { d->action = action; }
quint16 Appoint::createdBy() const { return d->createdBy; }
void Appoint::setCreatedBy(quint16 user) { d->createdBy = user; }
QDateTime Appoint::createdDate() const { return d->createdDate; }
void Appoint::setCreatedDate(const QDateTime &date) { d->createdDate = date; }
quint16 Appoint::changedBy() const { return d->changedBy; }
void Appoint::setChangedBy(quint16 user) { d->changedBy = user; }
QDateTime Appoint::changedDate() const { return d->changedDate; }
void Appoint::setChangedDate(const QDateTime &date) { d->changedDate = date; }
quint8 Appoint::deleteReasonId() const { return d->deleteReasonId; }
void Appoint::setDeleteReasonId(quint8 deleteReasonId) { d->deleteReasonId = deleteReasonId; }
qint32 Appoint::smsResult() const { return d->smsResult; }
void Appoint::setSmsResult(qint32 smsResult) { d->smsResult = smsResult; }
StringMap Appoint::parameters() const { return d->parameters; }
bool Appoint::remind() const { return d->remind; }
void Appoint::setRemind(bool remind) { d->remind = remind; }

QString Appoint::parameter(const QString &key) const
{
    return d->parameters.value(key);
}

void Appoint::setParameter(const QString &key, const QString &value)
{
    // True for a null text as well as an empty one, so this setter never leaves a key with an
    // empty value.
    if (value.isEmpty())
        d->parameters.remove(key);
    else
        d->parameters.insert(key, value);
}

uint Appoint::smsType() const
{
    bool ok = false;
    // An absent key gives a null text, which fails to parse just as "abc" or "-1" does; ok tells
    // these from a real number.
    const uint type = parameter(QStringLiteral("smstype")).toUInt(&ok, 10);
    return ok ? type : 0;
}

bool Appoint::isStatusZeroOrTen() const
{
    return d->appStatusId == 0 || d->appStatusId == 10;
}

QString Appoint::lengthText(int slotMinutes) const
{
    // With slots of 15 minutes and a length of 9, this is 135 minutes, shown as "2 h 15 min".
    return durationText(slotMinutes * d->appLength);
}

QString Appoint::durationText(int minutes)
{
    const int hours = minutes / 60;
    // The minutes are kept even when they are zero, so 120 gives "2 h 0 min"; under an hour the
    // hour part is left out.
    const QString rest = QObject::tr("%1 min").arg(minutes % 60);
    if (hours == 0)
        return rest;
    return QObject::tr("%1 h").arg(hours) + QLatin1Char(' ') + rest;
}

QVariant Appoint::toVariant() const
{
    // Works through the metatype declared in the header; the variant holds a copy that shares the
    // data until either side changes.
    return QVariant::fromValue(*this);
}

bool Appoint::operator==(const Appoint &other) const
{
    // Copies that still share one block are equal without looking at the fields.
    if (d == other.d)
        return true;
    const AppointData &a = *d;
    const AppointData &b = *other.d;
    // The slot text is compared although the stream leaves it out, so a visit that has one can
    // differ from its streamed copy. The parameters are cast to the plain map, so that the map's
    // own comparison of keys and values decides.
    return a.appId == b.appId && a.appDate == b.appDate && a.appStart == b.appStart && a.appPat == b.appPat
        && a.appDoc == b.appDoc && a.appComment == b.appComment && a.appClinicId == b.appClinicId
        && a.appStatusId == b.appStatusId && a.appReasonId == b.appReasonId && a.appType == b.appType
        && a.appProfile == b.appProfile && a.appLength == b.appLength && a.appSlotText == b.appSlotText
        && a.action == b.action && a.createdBy == b.createdBy && a.createdDate == b.createdDate
        && a.changedBy == b.changedBy && a.changedDate == b.changedDate && a.deleteReasonId == b.deleteReasonId
        && a.smsResult == b.smsResult
        && static_cast<const QMap<QString, QString> &>(a.parameters)
               == static_cast<const QMap<QString, QString> &>(b.parameters)
        && a.remind == b.remind;
}

QDataStream &operator<<(QDataStream &stream, const Appoint &appoint)
{
    Fields::save(stream, *appoint.d, AppointData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Appoint &appoint)
{
    // The shared block is detached before loading, so copies of the target made earlier are not
    // overwritten.
    Fields::load(stream, *appoint.d, AppointData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const AppointList &list)
{
    // The cast picks the operator for the base list; without it this operator would call itself
    // without end.
    return stream << static_cast<const QList<Appoint> &>(list);
}

QDataStream &operator>>(QDataStream &stream, AppointList &list)
{
    // Reads through Stream::read instead of the base list's own operator, unlike the writing side.
    Stream::read(stream, static_cast<QList<Appoint> &>(list));
    return stream;
}

} // namespace Data
