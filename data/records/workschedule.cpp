/*
 * Carries schedule items, profiles, time slots and slot notes between memory, JSON and the binary
 * stream. Each kind of record has two tables of its fields, and the conversion methods and stream
 * operators hand the record and a table to the Fields helpers. JSON finds a field by its key and
 * the stream by its position, so the order in a stream table is part of the format. Equality is
 * written out by hand, so a new member has to be added there as well as to the tables. Profiles
 * keep their values in a separate shared block, the other records in their own members.
 */
#include "data/records/workschedule.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Data {

// ---- WorkScheduleItem ----

struct WorkScheduleItemTables
{
    // The key texts are the JSON format itself, prefix included. Renaming a member must leave them
    // as they are, or JSON written before no longer matches.
    static const Fields::JsonFields<WorkScheduleItem> &json()
    {
        using W = WorkScheduleItem;
        static const Fields::JsonFields<W> fields{
            {"m_id", &W::m_id},           {"m_type", &W::m_type}, {"m_clinicId", &W::m_clinicId},
            {"m_userId", &W::m_userId},   {"m_weekDay", &W::m_weekDay}, {"m_date", &W::m_date},
            {"m_time", &W::m_time},       {"m_text", &W::m_text}, {"m_parameters", &W::m_parameters},
        };
        return fields;
    }

    static const Fields::StreamFields<WorkScheduleItem> &stream()
    {
        using W = WorkScheduleItem;
        // Reading and writing share this one table, so the two directions cannot drift apart;
        // moving an entry changes the wire form for both at once. m_type is wrapped in
        // Fields::asByte, so its wire form is chosen here and not by its declared type.
        static const Fields::StreamFields<W> fields{
            &W::m_id,   Fields::asByte(&W::m_type), &W::m_clinicId, &W::m_userId,     &W::m_weekDay,
            &W::m_date, &W::m_time,                 &W::m_text,     &W::m_parameters,
        };
        return fields;
    }
};

WorkScheduleItem::WorkScheduleItem() = default;
// Both ids are quint16 and stand side by side, so swapped arguments compile unnoticed. The record
// id, date, time, text and parameters are not set here.
WorkScheduleItem::WorkScheduleItem(quint16 clinicId, quint16 userId, Types type, const QByteArray &weekDay)
    : m_type(type), m_clinicId(clinicId), m_userId(userId), m_weekDay(weekDay)
{
}
WorkScheduleItem::WorkScheduleItem(const WorkScheduleItem &other) = default;
WorkScheduleItem &WorkScheduleItem::operator=(const WorkScheduleItem &other) = default;
WorkScheduleItem::~WorkScheduleItem() = default;

bool WorkScheduleItem::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, WorkScheduleItemTables::json());
}

QJsonValue WorkScheduleItem::toJson(int flags) const
{
    return Fields::writeJson(*this, WorkScheduleItemTables::json(), flags);
}

int WorkScheduleItem::id() const { return int(m_id); }
QString WorkScheduleItem::title() const { return QStringLiteral("Töögraafik"); }

// The id counts too, so a copy stored under a new id no longer equals its source even when the
// contents agree.
bool WorkScheduleItem::operator==(const WorkScheduleItem &o) const
{
    return m_id == o.m_id && m_type == o.m_type && m_clinicId == o.m_clinicId && m_userId == o.m_userId
        && m_weekDay == o.m_weekDay && m_date == o.m_date && m_time == o.m_time && m_text == o.m_text
        && m_parameters == o.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const WorkScheduleItem &item)
{
    Fields::save(stream, item, WorkScheduleItemTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleItem &item)
{
    Fields::load(stream, item, WorkScheduleItemTables::stream());
    return stream;
}

QString WorkScheduleItemList::title() const { return QStringLiteral("Töögraafikud"); }

QDataStream &operator<<(QDataStream &stream, const WorkScheduleItemList &list)
{
    // The cast selects the operator for the plain list; passing the list as it is would call this
    // same function again without end.
    return stream << static_cast<const QList<WorkScheduleItem> &>(list);
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleItemList &list)
{
    Stream::read(stream, static_cast<QList<WorkScheduleItem> &>(list));
    return stream;
}

// ---- WorkScheduleProfile ----

class WorkScheduleProfileData : public QSharedData
{
public:
    quint32 id = 0;
    quint32 cBy = 0;
    quint32 dBy = 0;
    quint32 doctor = 0;
    quint32 clinic = 0;
    QDate from;
    QDate to;
    QDateTime cTime;
    QDateTime dTime;
    // A new profile starts with both kinds of day switched on; code that wants only one kind has
    // to switch the other off.
    bool evenDays = true;
    bool oddDays = true;
    bool defaultPattern = true;
    QVariant pattern;
    // Travels in JSON only. The numbers are signed, while doctor above is unsigned.
    QList<qint32> multidoc;
    StringMap parameters;

    // Fits the writer slot of the JSON table. The unnamed int is not used, so the array looks the
    // same for all flags; an empty list gives an empty array.
    static QJsonValue writeMultidoc(const WorkScheduleProfileData &d, int)
    {
        QJsonArray array;
        for (qint32 doctor : d.multidoc)
            array.append(doctor);
        return array;
    }

    // Appends to the doctors already held; an element that is not a number is kept as 0.
    static bool readMultidoc(const QJsonValue &value, WorkScheduleProfileData &d)
    {
        if (!value.isArray())
            return false;
        bool ok = true;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            // Declared inside the loop so that an element that cannot be read does not repeat the
            // number before it.
            qint32 doctor = 0;
            // With &= the loop goes on after a failure and still remembers it: [5, "x", 7] appends
            // 5, 0 and 7, so the later doctors keep their positions.
            ok &= Data::fromJson(element, doctor);
            d.multidoc.append(doctor);
        }
        return ok;
    }

    static const Fields::JsonFields<WorkScheduleProfileData> &json()
    {
        using D = WorkScheduleProfileData;
        // multidoc is the one entry given as a pair of functions instead of a member pointer. As
        // its reader appends, a profile that already holds doctors has both the old and the new
        // ones after another read.
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_cBy", &D::cBy},
            {"m_dBy", &D::dBy},
            {"m_doctor", &D::doctor},
            {"m_clinic", &D::clinic},
            {"m_from", &D::from},
            {"m_to", &D::to},
            {"m_cTime", &D::cTime},
            {"m_dTime", &D::dTime},
            {"m_evenDays", &D::evenDays},
            {"m_oddDays", &D::oddDays},
            {"m_defaultPattern", &D::defaultPattern},
            {"m_pattern", &D::pattern},
            {"m_multidoc", &D::writeMultidoc, &D::readMultidoc},
            {"m_parameters", &D::parameters},
        };
        return fields;
    }

    // The server's wire form has no place for the doctor list.
    static const Fields::StreamFields<WorkScheduleProfileData> &stream()
    {
        using D = WorkScheduleProfileData;
        // Follows the wire and not the declaration: clinic comes before doctor, and cTime, cBy,
        // dBy, dTime stand between the flags and the pattern. An entry added for multidoc would
        // change the layout the other side expects. Loading leaves the target's own multidoc as it
        // was.
        static const Fields::StreamFields<D> fields{
            &D::id,      &D::clinic, &D::doctor,  &D::from, &D::to,      &D::evenDays,   &D::oddDays,
            &D::defaultPattern, &D::cTime, &D::cBy, &D::dBy, &D::dTime, &D::pattern, &D::parameters,
        };
        return fields;
    }

    // Compares multidoc as well, so a profile with doctors listed does not equal a fresh one
    // filled from its stream form. The reference count inherited from QSharedData plays no part.
    bool operator==(const WorkScheduleProfileData &o) const
    {
        return id == o.id && cBy == o.cBy && dBy == o.dBy && doctor == o.doctor && clinic == o.clinic
            && from == o.from && to == o.to && cTime == o.cTime && dTime == o.dTime && evenDays == o.evenDays
            && oddDays == o.oddDays && defaultPattern == o.defaultPattern && pattern == o.pattern
            && multidoc == o.multidoc && parameters == o.parameters;
    }
};

WorkScheduleProfile::WorkScheduleProfile() : d(new WorkScheduleProfileData) {}
// The copy operations and the destructor are defined after the data class because the smart
// pointer needs its full definition to copy and release the block. A copy takes over the pointer,
// not the fields.
WorkScheduleProfile::WorkScheduleProfile(const WorkScheduleProfile &other) = default;
WorkScheduleProfile &WorkScheduleProfile::operator=(const WorkScheduleProfile &other) = default;
WorkScheduleProfile::~WorkScheduleProfile() = default;

bool WorkScheduleProfile::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, WorkScheduleProfileData::json());
}

QJsonValue WorkScheduleProfile::toJson(int flags) const
{
    return Fields::writeJson(*d, WorkScheduleProfileData::json(), flags);
}

// The stored id is unsigned, so one above 2147483647 comes out negative here; casting the result
// back to quint32 restores it.
int WorkScheduleProfile::id() const { return int(d->id); }
QString WorkScheduleProfile::title() const { return QStringLiteral("Profiil"); }

void WorkScheduleProfile::setId(quint32 id) { d->id = id; }
quint32 WorkScheduleProfile::cBy() const { return d->cBy; }
void WorkScheduleProfile::setCBy(quint32 user) { d->cBy = user; }
quint32 WorkScheduleProfile::dBy() const { return d->dBy; }
void WorkScheduleProfile::setDBy(quint32 user) { d->dBy = user; }
quint32 WorkScheduleProfile::doctor() const { return d->doctor; }
void WorkScheduleProfile::setDoctor(quint32 doctor) { d->doctor = doctor; }
quint32 WorkScheduleProfile::clinic() const { return d->clinic; }
void WorkScheduleProfile::setClinic(quint32 clinic) { d->clinic = clinic; }
QDate WorkScheduleProfile::from() const { return d->from; }
void WorkScheduleProfile::setFrom(const QDate &from) { d->from = from; }
QDate WorkScheduleProfile::to() const { return d->to; }
void WorkScheduleProfile::setTo(const QDate &to) { d->to = to; }
QDateTime WorkScheduleProfile::cTime() const { return d->cTime; }
void WorkScheduleProfile::setCTime(const QDateTime &time) { d->cTime = time; }
QDateTime WorkScheduleProfile::dTime() const { return d->dTime; }
void WorkScheduleProfile::setDTime(const QDateTime &time) { d->dTime = time; }
bool WorkScheduleProfile::evenDays() const { return d->evenDays; }
void WorkScheduleProfile::setEvenDays(bool evenDays) { d->evenDays = evenDays; }
bool WorkScheduleProfile::oddDays() const { return d->oddDays; }
void WorkScheduleProfile::setOddDays(bool oddDays) { d->oddDays = oddDays; }
bool WorkScheduleProfile::defaultPattern() const { return d->defaultPattern; }
void WorkScheduleProfile::setDefaultPattern(bool defaultPattern) { d->defaultPattern = defaultPattern; }
QVariant WorkScheduleProfile::pattern() const { return d->pattern; }
void WorkScheduleProfile::setPattern(const QVariant &pattern) { d->pattern = pattern; }
QList<qint32> WorkScheduleProfile::multidoc() const { return d->multidoc; }
void WorkScheduleProfile::setMultidoc(const QList<qint32> &multidoc) { d->multidoc = multidoc; }
StringMap WorkScheduleProfile::parameters() const { return d->parameters; }
void WorkScheduleProfile::setParameters(const StringMap &parameters) { d->parameters = parameters; }
// Gives empty text for an absent key, so an absent and an empty value look the same here.
QString WorkScheduleProfile::parameter(const QString &key) const { return d->parameters.value(key); }
void WorkScheduleProfile::setParameter(const QString &key, const QString &value) { d->parameters.insert(key, value); }

bool WorkScheduleProfile::operator==(const WorkScheduleProfile &other) const
{
    // The cheap pointer comparison comes first: copies still on one block are equal without
    // looking at a field. Otherwise the two blocks are compared by value.
    return d == other.d || *d == *other.d;
}

QDataStream &operator<<(QDataStream &stream, const WorkScheduleProfile &profile)
{
    Fields::save(stream, *profile.d, WorkScheduleProfileData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleProfile &profile)
{
    Fields::load(stream, *profile.d, WorkScheduleProfileData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const WorkScheduleProfileList &list)
{
    return stream << static_cast<const QList<WorkScheduleProfile> &>(list);
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleProfileList &list)
{
    Stream::read(stream, static_cast<QList<WorkScheduleProfile> &>(list));
    return stream;
}

// ---- WorkScheduleTimeSlot ----

struct WorkScheduleTimeSlotTables
{
    static const Fields::JsonFields<WorkScheduleTimeSlot> &json()
    {
        using W = WorkScheduleTimeSlot;
        static const Fields::JsonFields<W> fields{
            {"m_id", &W::m_id},
            {"m_slotType", &W::m_slotType},
            {"m_clinicId", &W::m_clinicId},
            {"m_userId", &W::m_userId},
            {"m_weekDay", &W::m_weekDay},
            {"m_slotDate", &W::m_slotDate},
            {"m_slotStartTime", &W::m_slotStartTime},
            {"m_slotEndTime", &W::m_slotEndTime},
            {"m_doubleBooking", &W::m_doubleBooking},
            {"m_slotDesc", &W::m_slotDesc},
            {"m_slotResources", &W::m_slotResources},
            {"m_slotRoom", &W::m_slotRoom},
            {"m_parameters", &W::m_parameters},
        };
        return fields;
    }

    static const Fields::StreamFields<WorkScheduleTimeSlot> &stream()
    {
        using W = WorkScheduleTimeSlot;
        // A slot sends a start and an end time where an item sends a single time, so the two
        // layouts are not interchangeable although both begin with id, type, clinic, user and
        // weekday.
        static const Fields::StreamFields<W> fields{
            &W::m_id,           Fields::asByte(&W::m_slotType), &W::m_clinicId,     &W::m_userId,
            &W::m_weekDay,      &W::m_slotDate,                 &W::m_slotStartTime, &W::m_slotEndTime,
            &W::m_doubleBooking, &W::m_slotDesc,                &W::m_slotResources, &W::m_slotRoom,
            &W::m_parameters,
        };
        return fields;
    }
};

WorkScheduleTimeSlot::WorkScheduleTimeSlot() = default;
// Takes the weekday as a number, where WorkScheduleItem takes a byte array, and the slot type as a
// plain int, so a number outside the named types is accepted without a check.
WorkScheduleTimeSlot::WorkScheduleTimeSlot(quint16 clinicId, quint16 userId, int slotType, quint16 weekDay)
    : m_slotType(slotType), m_clinicId(clinicId), m_userId(userId), m_weekDay(weekDay)
{
}
WorkScheduleTimeSlot::WorkScheduleTimeSlot(const WorkScheduleTimeSlot &other) = default;
WorkScheduleTimeSlot &WorkScheduleTimeSlot::operator=(const WorkScheduleTimeSlot &other) = default;
WorkScheduleTimeSlot::~WorkScheduleTimeSlot() = default;

bool WorkScheduleTimeSlot::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, WorkScheduleTimeSlotTables::json());
}

QJsonValue WorkScheduleTimeSlot::toJson(int flags) const
{
    return Fields::writeJson(*this, WorkScheduleTimeSlotTables::json(), flags);
}

int WorkScheduleTimeSlot::id() const { return int(m_id); }
QString WorkScheduleTimeSlot::title() const { return QStringLiteral("TimeSlot"); }

// True for the three named types and false for any other number, unknown ones included. A new kind
// of working slot has to be added here to count.
bool WorkScheduleTimeSlot::isWorkingSlotType(int type)
{
    return type == Work || type == FirstAid || type == WorkWeb;
}

bool WorkScheduleTimeSlot::operator==(const WorkScheduleTimeSlot &o) const
{
    return m_id == o.m_id && m_slotType == o.m_slotType && m_clinicId == o.m_clinicId && m_userId == o.m_userId
        && m_doubleBooking == o.m_doubleBooking && m_weekDay == o.m_weekDay && m_slotDate == o.m_slotDate
        && m_slotStartTime == o.m_slotStartTime && m_slotEndTime == o.m_slotEndTime && m_slotDesc == o.m_slotDesc
        && m_slotResources == o.m_slotResources && m_slotRoom == o.m_slotRoom && m_parameters == o.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlot &slot)
{
    Fields::save(stream, slot, WorkScheduleTimeSlotTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlot &slot)
{
    // Uses the same table as operator<<, which keeps both orders equal. Nothing is checked here
    // after loading, so a caller has to look at the state of the stream.
    Fields::load(stream, slot, WorkScheduleTimeSlotTables::stream());
    return stream;
}

QString WorkScheduleTimeSlotList::title() const { return QStringLiteral("TimeSlots"); }

// Keeps the order of the list and any duplicates. id() returns an int, so an id of 3000000000
// arrives as -1294967296; the cast to quint32 turns it back before it becomes text.
QStringList WorkScheduleTimeSlotList::ids() const
{
    QStringList texts;
    texts.reserve(size());
    for (const WorkScheduleTimeSlot &slot : *this)
        texts.append(QString::number(quint32(slot.id())));
    return texts;
}

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlotList &list)
{
    return stream << static_cast<const QList<WorkScheduleTimeSlot> &>(list);
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlotList &list)
{
    Stream::read(stream, static_cast<QList<WorkScheduleTimeSlot> &>(list));
    return stream;
}

// ---- WorkScheduleTimeSlotNote ----

struct WorkScheduleTimeSlotNoteTables
{
    static const Fields::JsonFields<WorkScheduleTimeSlotNote> &json()
    {
        using W = WorkScheduleTimeSlotNote;
        // m_parameters stands before the m_cBy group here but last in the stream table. The keys
        // make the order harmless in JSON, so this table is no guide to the wire.
        static const Fields::JsonFields<W> fields{
            {"m_id", &W::m_id},
            {"m_clinicId", &W::m_clinicId},
            {"m_userId", &W::m_userId},
            {"m_slotDate", &W::m_slotDate},
            {"m_slotStartTime", &W::m_slotStartTime},
            {"m_slotEndTime", &W::m_slotEndTime},
            {"m_note", &W::m_note},
            {"m_parameters", &W::m_parameters},
            {"m_cBy", &W::m_cBy},
            {"m_cTime", &W::m_cTime},
            {"m_dBy", &W::m_dBy},
            {"m_dTime", &W::m_dTime},
        };
        return fields;
    }

    static const Fields::StreamFields<WorkScheduleTimeSlotNote> &stream()
    {
        using W = WorkScheduleTimeSlotNote;
        // m_cBy, m_cTime, m_dBy and m_dTime run in that order here, while a profile sends cTime
        // first, then cBy, dBy and dTime. Aligning one with the other would change its wire form.
        static const Fields::StreamFields<W> fields{
            &W::m_id,          &W::m_clinicId, &W::m_userId, &W::m_slotDate, &W::m_slotStartTime, &W::m_slotEndTime,
            &W::m_note,        &W::m_cBy,      &W::m_cTime,  &W::m_dBy,      &W::m_dTime,         &W::m_parameters,
        };
        return fields;
    }
};

WorkScheduleTimeSlotNote::WorkScheduleTimeSlotNote() = default;
WorkScheduleTimeSlotNote::WorkScheduleTimeSlotNote(const WorkScheduleTimeSlotNote &other) = default;
WorkScheduleTimeSlotNote &WorkScheduleTimeSlotNote::operator=(const WorkScheduleTimeSlotNote &other) = default;
WorkScheduleTimeSlotNote::~WorkScheduleTimeSlotNote() = default;

bool WorkScheduleTimeSlotNote::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, WorkScheduleTimeSlotNoteTables::json());
}

QJsonValue WorkScheduleTimeSlotNote::toJson(int flags) const
{
    return Fields::writeJson(*this, WorkScheduleTimeSlotNoteTables::json(), flags);
}

int WorkScheduleTimeSlotNote::id() const { return int(m_id); }
QString WorkScheduleTimeSlotNote::title() const { return QStringLiteral("TimeSlotNote"); }

// The m_cBy, m_cTime, m_dBy and m_dTime members count too, so a note stops being equal to its
// earlier copy as soon as one of them changes.
bool WorkScheduleTimeSlotNote::operator==(const WorkScheduleTimeSlotNote &o) const
{
    return m_id == o.m_id && m_clinicId == o.m_clinicId && m_userId == o.m_userId && m_slotDate == o.m_slotDate
        && m_slotStartTime == o.m_slotStartTime && m_slotEndTime == o.m_slotEndTime && m_note == o.m_note
        && m_parameters == o.m_parameters && m_cBy == o.m_cBy && m_dBy == o.m_dBy && m_cTime == o.m_cTime
        && m_dTime == o.m_dTime;
}

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlotNote &note)
{
    Fields::save(stream, note, WorkScheduleTimeSlotNoteTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlotNote &note)
{
    Fields::load(stream, note, WorkScheduleTimeSlotNoteTables::stream());
    return stream;
}

QString WorkScheduleTimeSlotNoteList::title() const { return QStringLiteral("TimeSlotNotes"); }

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlotNoteList &list)
{
    return stream << static_cast<const QList<WorkScheduleTimeSlotNote> &>(list);
}

QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlotNoteList &list)
{
    // The cast yields a reference to the caller's own list, not a copy, so what is read lands in
    // list itself.
    Stream::read(stream, static_cast<QList<WorkScheduleTimeSlotNote> &>(list));
    return stream;
}

} // namespace Data
