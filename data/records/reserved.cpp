/*
 * Keeps a slot reservation in a shared data block and maps it to JSON and to a binary stream
 * through two static field tables. Both JSON directions walk json() and both stream directions
 * walk stream(), so a new field belongs in each table and in the comparison. The display and
 * expiry methods work from the status and firstExpiresEpoch, where an epoch of 0 means that no
 * expiry is set yet.
 */
#include "data/records/reserved.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QObject>
#include <QStringList>

#include <climits>
#include <cmath>

namespace Data {

class ReservedData : public QSharedData
{
public:
    quint32 reservid = 0;
    quint32 patientID = 0;
    quint16 expiresInMin = 0;
    qint64 firstExpiresEpoch = 0;
    qint32 status = 0;
    quint16 cby = 0;
    quint16 dby = 0;
    QDateTime ctime;
    QDateTime dtime;
    QVariantMap applist;
    StringMap parameters;
    QVariantMap selectedCodes;

    // Expiry moments after 2038 do not fit the 32-bit integer rule, so the whole 64-bit range
    // is taken; a number that is not whole or lies outside it still reads as 0.
    static bool readEpoch(const QJsonValue &value, ReservedData &d)
    {
        // Leaves before touching d, so a number sent as text does not overwrite the value already
        // there.
        if (!value.isDouble())
            return false;
        const double number = value.toDouble();
        // Infinity equals its own floor, so the finite test has to rule it out; NaN fails as well.
        const bool whole = std::isfinite(number) && std::floor(number) == number;
        // The upper bound is exclusive because 2^63 itself does not fit a qint64, and converting a
        // double outside the range is undefined. So 4102444800 is kept, while 1.5 becomes 0.
        d.firstExpiresEpoch = whole && number >= -9223372036854775808.0 && number < 9223372036854775808.0
            ? qint64(number)
            : 0;
        return true;
    }

    static QJsonValue writeEpoch(const ReservedData &d, int)
    {
        return QJsonValue(d.firstExpiresEpoch);
    }

    // The table is built on the first call and shared by all reservations afterwards. Its key
    // strings are the JSON format, so renaming a member must not change them.
    static const Fields::JsonFields<ReservedData> &json()
    {
        using D = ReservedData;
        static const Fields::JsonFields<D> fields{
            {"m_reservid", &D::reservid},
            {"m_patientID", &D::patientID},
            {"m_expiresInMin", &D::expiresInMin},
            {"m_firstExpiresEpoch", &D::writeEpoch, &D::readEpoch},
            {"m_status", &D::status},
            {"m_cby", &D::cby},
            {"m_ctime", &D::ctime},
            {"m_dby", &D::dby},
            {"m_dtime", &D::dtime},
            {"m_applist", &D::applist},
            {"m_selectedCodes", &D::selectedCodes},
            {"m_parameters", &D::parameters},
        };
        return fields;
    }

    static const Fields::StreamFields<ReservedData> &stream()
    {
        using D = ReservedData;
        // The order is the stream format, as no names are written. It differs from the declaration
        // order above: ctime stands between cby and dby.
        static const Fields::StreamFields<D> fields{
            &D::reservid, &D::patientID, &D::expiresInMin, &D::firstExpiresEpoch,
            Fields::asByte(&D::status), &D::cby, &D::ctime, &D::dby,
            &D::dtime, &D::applist, &D::selectedCodes, &D::parameters,
        };
        return fields;
    }

    // Compares all twelve fields. QDateTime compares moments, so the same instant given in two
    // time zones counts as equal.
    bool operator==(const ReservedData &o) const
    {
        return reservid == o.reservid && patientID == o.patientID && expiresInMin == o.expiresInMin
            && firstExpiresEpoch == o.firstExpiresEpoch && status == o.status && cby == o.cby && dby == o.dby
            && ctime == o.ctime && dtime == o.dtime && applist == o.applist && parameters == o.parameters
            && selectedCodes == o.selectedCodes;
    }
};

// Allocates the block at once, so the methods can use d without a null check. The declared copy
// members suppress the implicit move, so a moved-from Reserved keeps its block too.
Reserved::Reserved() : d(new ReservedData) {}
Reserved::Reserved(const Reserved &other) = default;
Reserved &Reserved::operator=(const Reserved &other) = default;
Reserved::~Reserved() = default;

bool Reserved::fromJson(const QJsonValue &value)
{
    // Dereferencing d here detaches first, so copies made earlier keep their old values.
    return Fields::readJson(value, *d, ReservedData::json());
}

QJsonValue Reserved::toJson(int flags) const
{
    return Fields::writeJson(*d, ReservedData::json(), flags);
}

int Reserved::id() const { return int(d->reservid); }
void Reserved::setId(quint32 id) { d->reservid = id; }
QString Reserved::title() const { return QStringLiteral("Reserved"); }

quint32 Reserved::patientID() const { return d->patientID; }
void Reserved::setPatientID(quint32 patientId) { d->patientID = patientId; }
quint16 Reserved::expiresInMin() const { return d->expiresInMin; }
void Reserved::setExpiresInMin(quint16 minutes) { d->expiresInMin = minutes; }
qint64 Reserved::firstExpiresEpoch() const { return d->firstExpiresEpoch; }
void Reserved::setFirstExpiresEpoch(qint64 epoch) { d->firstExpiresEpoch = epoch; }
int Reserved::status() const { return d->status; }
void Reserved::setStatus(int status) { d->status = status; }
// The two stamps have no setter: they arrive through fromJson() or the stream.
QDateTime Reserved::ctime() const { return d->ctime; }
QDateTime Reserved::dtime() const { return d->dtime; }
QVariantMap Reserved::appList() const { return d->applist; }
void Reserved::setAppList(const QVariantMap &appList) { d->applist = appList; }
QVariantMap Reserved::selectedCodes() const { return d->selectedCodes; }

void Reserved::setSelectedCodes(const QVariantMap &codes)
{
    d->selectedCodes = codes;
    // A map's keys come in ascending order; join() of none is a null text, the parameter
    // holds the empty one.
    QString joined = codes.keys().join(QLatin1Char(','));
    if (joined.isNull())
        joined = QLatin1String("");
    // Replaces the earlier text, so the map and the parameter stay in step: keys "B2" and "A1"
    // give "A1,B2". The order is that of text, so "10" comes before "9".
    d->parameters.insert(QStringLiteral("codes"), joined);
}

QString Reserved::parameter(const QString &key) const { return d->parameters.value(key); }
// Setting "codes" this way changes the text alone and leaves selectedCodes() as it was.
void Reserved::setParameter(const QString &key, const QString &value) { d->parameters.insert(key, value); }

QString Reserved::statusText() const
{
    switch (d->status) {
    case Inactive:
        return QObject::tr("Mitteaktiivne");
    case Active:
        return QObject::tr("Aktiivne");
    case Expired:
        return QObject::tr("Aegunud");
    case Booked:
        return QObject::tr("Broneeritud");
    case Cancelled:
        // Cancelled before the server ever held the slots.
        return d->firstExpiresEpoch == 0 ? QObject::tr("Lisamine tühistatud") : QObject::tr("Tühistatud");
    default:
        return QString();
    }
}

QString Reserved::statusColor() const
{
    switch (d->status) {
    case Active:
        return QStringLiteral("#ABFD9F");
    case Expired:
    case Cancelled:
        return QStringLiteral("#FED9C0");
    case Booked:
        return QStringLiteral("#F9F9C1");
    // Inactive lands here too, so it has no colour of its own.
    default:
        return QString();
    }
}

bool Reserved::isEditable() const
{
    return d->status == Inactive || d->status == Active;
}

QDateTime Reserved::expiresAt(const QDateTime &now) const
{
    // Counted from the `now` passed in, so the result moves with each call: 15 minutes asked at
    // 10:00 give 10:15, asked at 10:05 give 10:20.
    if (d->firstExpiresEpoch == 0)
        return now.addSecs(qint64(d->expiresInMin) * 60);
    return QDateTime::fromMSecsSinceEpoch(d->firstExpiresEpoch * 1000, Qt::LocalTime);
}

QString Reserved::expiryText() const
{
    if (d->firstExpiresEpoch == 0)
        return QString(QLatin1String(""));
    return QDateTime::fromMSecsSinceEpoch(d->firstExpiresEpoch * 1000, Qt::LocalTime)
        .toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

int Reserved::minutesLeft(const QDateTime &now) const
{
    // Without this, expiresAt() would add the hold time to `now` and a dead reservation would show
    // its full time as left.
    if (d->status == Cancelled && d->firstExpiresEpoch == 0)
        return 0;
    // Division drops the rest: 90 seconds left give 1, 59 give 0, and a past expiry gives 0 or
    // less. With no expiry set the result is the whole hold time.
    const qint64 minutes = now.msecsTo(expiresAt(now)) / 60000;
    return minutes < 1 ? 0 : int(qMin<qint64>(minutes, INT_MAX));
}

bool Reserved::operator==(const Reserved &other) const
{
    // Copies that still share a block are equal without comparing fields.
    return d == other.d || *d == *other.d;
}

QDataStream &operator<<(QDataStream &stream, const Reserved &reserved)
{
    Fields::save(stream, *reserved.d, ReservedData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Reserved &reserved)
{
    Fields::load(stream, *reserved.d, ReservedData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ReservedList &list)
{
    // The cast picks the operator of QList; without it this function would call itself without
    // end.
    return stream << static_cast<const QList<Reserved> &>(list);
}

QDataStream &operator>>(QDataStream &stream, ReservedList &list)
{
    // Has to read the layout that QList's own operator wrote above.
    Stream::read(stream, static_cast<QList<Reserved> &>(list));
    return stream;
}

} // namespace Data
