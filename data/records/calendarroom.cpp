/*
 * Implements a calendar day's room record over shared data. Copies of a CalendarRoom share one
 * CalendarRoomData until one of them is changed. Two static tables of member pointers drive the
 * conversions: the named one serves JSON both ways, the ordered one serves the binary stream both
 * ways. A new field therefore has to be added to the data class, to both tables and to the
 * comparison.
 */
#include "data/records/calendarroom.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

namespace Data {

class CalendarRoomData : public QSharedData
{
public:
    quint32 id = 0;
    quint32 userId = 0;
    quint32 clinicId = 0;
    quint32 cBy = 0;
    quint32 dBy = 0;
    QDateTime cTime;
    QDateTime dTime;
    QDate date;
    QTime startTime;
    QTime endTime;
    QString text;
    StringMap parameters;

    // The table is built on the first call and shared afterwards; C++ makes that first
    // initialisation thread-safe. The names are the JSON member names, so changing one changes the
    // format.
    static const Fields::JsonFields<CalendarRoomData> &json()
    {
        using D = CalendarRoomData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"userId", &D::userId},
            {"clinicId", &D::clinicId},
            {"cBy", &D::cBy},
            {"cTime", &D::cTime},
            {"dBy", &D::dBy},
            {"dTime", &D::dTime},
            {"date", &D::date},
            {"startTime", &D::startTime},
            {"endTime", &D::endTime},
            {"text", &D::text},
            {"parameters", &D::parameters},
        };
        return fields;
    }
    // The entries have no names, so their order is the stream format. It is not the JSON order:
    // dBy comes before cTime here. Moving an entry would misread streams already written.
    static const Fields::StreamFields<CalendarRoomData> &stream()
    {
        using D = CalendarRoomData;
        static const Fields::StreamFields<D> fields{
            &D::id,   &D::userId,    &D::clinicId, &D::cBy,  &D::dBy,        &D::cTime,
            &D::dTime, &D::date, &D::startTime, &D::endTime, &D::text, &D::parameters,
        };
        return fields;
    }
};

// Data is allocated even for an empty room, so the methods can dereference d without a null check.
CalendarRoom::CalendarRoom() : d(new CalendarRoomData) {}
CalendarRoom::CalendarRoom(const CalendarRoom &other) = default;
CalendarRoom &CalendarRoom::operator=(const CalendarRoom &other) = default;
CalendarRoom::~CalendarRoom() = default;

bool CalendarRoom::fromJson(const QJsonValue &value)
{
    // Dereferencing d in a non-const method detaches first, so other copies of the room keep their
    // values whatever this read does.
    return Fields::readJson(value, *d, CalendarRoomData::json());
}

QJsonValue CalendarRoom::toJson(int flags) const
{
    return Fields::writeJson(*d, CalendarRoomData::json(), flags);
}

// An id above 2147483647 comes out negative.
int CalendarRoom::id() const { return int(d->id); }
QString CalendarRoom::title() const { return QStringLiteral("Ruum"); }
quint32 CalendarRoom::userId() const { return d->userId; }
void CalendarRoom::setUserId(quint32 userId) { d->userId = userId; }
quint32 CalendarRoom::clinicId() const { return d->clinicId; }
void CalendarRoom::setClinicId(quint32 clinicId) { d->clinicId = clinicId; }
quint32 CalendarRoom::cBy() const { return d->cBy; }
void CalendarRoom::setCBy(quint32 cBy) { d->cBy = cBy; }
quint32 CalendarRoom::dBy() const { return d->dBy; }
QDateTime CalendarRoom::cTime() const { return d->cTime; }
QDateTime CalendarRoom::dTime() const { return d->dTime; }
QDate CalendarRoom::date() const { return d->date; }
void CalendarRoom::setDate(const QDate &date) { d->date = date; }
QTime CalendarRoom::startTime() const { return d->startTime; }
QTime CalendarRoom::endTime() const { return d->endTime; }
QString CalendarRoom::text() const { return d->text; }
void CalendarRoom::setText(const QString &text) { d->text = text; }
StringMap CalendarRoom::parameters() const { return d->parameters; }
void CalendarRoom::setParameters(const StringMap &parameters) { d->parameters = parameters; }

bool CalendarRoom::operator==(const CalendarRoom &other) const
{
    const CalendarRoomData &a = *d;
    const CalendarRoomData &b = *other.d;
    // Ids, users and timestamps count too, so two rooms with the same text but different cTime are
    // unequal. The parameters are compared as plain maps, key by key and value by value.
    return a.id == b.id && a.userId == b.userId && a.clinicId == b.clinicId && a.cBy == b.cBy && a.dBy == b.dBy
        && a.cTime == b.cTime && a.dTime == b.dTime && a.date == b.date && a.startTime == b.startTime
        && a.endTime == b.endTime && a.text == b.text
        && static_cast<const QMap<QString, QString> &>(a.parameters)
               == static_cast<const QMap<QString, QString> &>(b.parameters);
}

QDataStream &operator<<(QDataStream &stream, const CalendarRoom &room)
{
    Fields::save(stream, *room.d, CalendarRoomData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CalendarRoom &room)
{
    // The non-const access detaches, so loading into a room leaves its copies alone.
    Fields::load(stream, *room.d, CalendarRoomData::stream());
    return stream;
}

QString CalendarRoomList::title() const { return QStringLiteral("Ruum"); }

QDataStream &operator<<(QDataStream &stream, const CalendarRoomList &list)
{
    // The cast selects the stream operator of QList; without it this operator would call itself
    // without end.
    return stream << static_cast<const QList<CalendarRoom> &>(list);
}

QDataStream &operator>>(QDataStream &stream, CalendarRoomList &list)
{
    Stream::read(stream, static_cast<QList<CalendarRoom> &>(list));
    return stream;
}

} // namespace Data
