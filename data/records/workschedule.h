/*
 * Declares the value records that describe doctors' schedules: cells of the older grid, standing
 * profiles for a period, typed time slots of the newer model, and notes over a day. Each record
 * converts to and from JSON through its ToJson overrides and to and from binary through a pair of
 * QDataStream operators. Items, slots and notes hold their fields directly, while a profile keeps
 * them in a shared data block. The list types add stream operators of their own, and the
 * registrations at the end let records and lists travel in a QVariant.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <initializer_list>

namespace Data {

// One cell of a doctor's schedule grid in the older schedule model.
class WorkScheduleItem : public ToJson
{
public:
    // The calendar marks cells with these; Cancel clears a cell.
    enum Types : qint32 {
        // Also the value a new item starts with, so it stands for a cell that has not been given a
        // type yet.
        NoType = 0,
        Cancel = 1,
        // From here to WorkWeb the numbers match WorkScheduleTimeSlot::SlotType, so a change in
        // one enum has to be made in the other to keep the two models aligned.
        Work = 2,
        Lunch = 3,
        FirstAid = 4,
        Vacation = 5,
        Other = 6,
        WorkWeb = 7,
    };

    WorkScheduleItem();
    // A weekly cell as the schedule grids paint it: id 0, no date, time or text.
    WorkScheduleItem(quint16 clinicId, quint16 userId, Types type, const QByteArray &weekDay);
    // Because the copy operations and destructor are declared, the class gets no implicit move
    // operations: std::move on an item still copies it.
    WorkScheduleItem(const WorkScheduleItem &other);
    WorkScheduleItem &operator=(const WorkScheduleItem &other);
    ~WorkScheduleItem() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    // The id is stored unsigned but id() returns int, so ids have to stay at or below 2147483647
    // to fit it.
    void setId(quint32 id) { m_id = id; }
    Types type() const { return m_type; }
    void setType(Types type) { m_type = type; }
    quint16 clinicId() const { return m_clinicId; }
    void setClinicId(quint16 clinicId) { m_clinicId = clinicId; }
    quint16 userId() const { return m_userId; }
    void setUserId(quint16 userId) { m_userId = userId; }
    // The week day is a byte text in this model, whereas WorkScheduleTimeSlot holds a number.
    // Moving a value between the two needs a conversion, not an assignment.
    QByteArray weekDay() const { return m_weekDay; }
    void setWeekDay(const QByteArray &weekDay) { m_weekDay = weekDay; }
    QDate date() const { return m_date; }
    void setDate(const QDate &date) { m_date = date; }
    QTime time() const { return m_time; }
    void setTime(const QTime &time) { m_time = time; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    StringMap parameters() const { return m_parameters; }
    // parameters() returns the map by value, so an edited map has to be handed back here to take
    // effect.
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }

    bool operator==(const WorkScheduleItem &other) const;
    // Derived from operator==, so a new field has to be added to the comparison in one place only.
    bool operator!=(const WorkScheduleItem &other) const { return !(*this == other); }

private:
    // Gives the struct of this name access to the private members below, so it can refer to them
    // without going through the setters.
    friend struct WorkScheduleItemTables;

    quint32 m_id = 0;
    Types m_type = NoType;
    quint16 m_clinicId = 0;
    quint16 m_userId = 0;
    QByteArray m_weekDay;
    // A default QDate or QTime is null and invalid, so an item with no date or time can be told
    // apart from one at midnight.
    QDate m_date;
    QTime m_time;
    QString m_text;
    StringMap m_parameters;
};

// Kept in the same namespace as the record so that argument-dependent lookup finds them, also from
// inside Qt's QList stream templates.
QDataStream &operator<<(QDataStream &stream, const WorkScheduleItem &item);
QDataStream &operator>>(QDataStream &stream, WorkScheduleItem &item);

class WorkScheduleItemList : public RecordList<WorkScheduleItem>
{
public:
    WorkScheduleItemList() = default;
    // Not explicit on purpose of use: a plain QList of items converts silently wherever this list
    // type is expected.
    WorkScheduleItemList(const QList<WorkScheduleItem> &items) : RecordList<WorkScheduleItem>(items) {}
    WorkScheduleItemList(std::initializer_list<WorkScheduleItem> items) : RecordList<WorkScheduleItem>(items) {}

    QString title() const override;
};

// An exact match for the list type, so these are chosen over Qt's QList templates, which could
// also be deduced through the base class.
QDataStream &operator<<(QDataStream &stream, const WorkScheduleItemList &list);
QDataStream &operator>>(QDataStream &stream, WorkScheduleItemList &list);

// Only declared here, so code that copies, destroys or reaches into the data block has to be
// compiled where the full type is known.
class WorkScheduleProfileData;

// A doctor's standing schedule for a period. The pattern is the editor's XML text; the record
// carries it unchanged.
class WorkScheduleProfile : public ToJson
{
public:
    // The constructors, assignment and destructor are all defined out of line, because
    // QSharedDataPointer needs the complete data type to count, clone and delete the block.
    WorkScheduleProfile();
    WorkScheduleProfile(const WorkScheduleProfile &other);
    WorkScheduleProfile &operator=(const WorkScheduleProfile &other);
    ~WorkScheduleProfile() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    quint32 cBy() const;
    void setCBy(quint32 user);
    quint32 dBy() const;
    void setDBy(quint32 user);
    // Wider than the 16-bit userId of items, slots and notes: a doctor number of 65537 kept here
    // would become 1 if it were assigned to one of those.
    quint32 doctor() const;
    void setDoctor(quint32 doctor);
    quint32 clinic() const;
    void setClinic(quint32 clinic);
    QDate from() const;
    void setFrom(const QDate &from);
    QDate to() const;
    void setTo(const QDate &to);
    QDateTime cTime() const;
    void setCTime(const QDateTime &time);
    QDateTime dTime() const;
    void setDTime(const QDateTime &time);
    // Even and odd days are two separate switches, so a caller sets both; neither is expressed as
    // the opposite of the other in this interface.
    bool evenDays() const;
    void setEvenDays(bool evenDays);
    bool oddDays() const;
    void setOddDays(bool oddDays);
    bool defaultPattern() const;
    void setDefaultPattern(bool defaultPattern);
    QVariant pattern() const;
    void setPattern(const QVariant &pattern);
    // JSON only: the stream form leaves the doctor list out.
    QList<qint32> multidoc() const;
    void setMultidoc(const QList<qint32> &multidoc);
    StringMap parameters() const;
    // Takes a whole map, while setParameter() below works on a single key.
    void setParameters(const StringMap &parameters);
    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);

    bool operator==(const WorkScheduleProfile &other) const;
    bool operator!=(const WorkScheduleProfile &other) const { return !(*this == other); }

private:
    // The stream operators are friends here in place of a tables struct, as they work on the
    // shared block directly.
    friend QDataStream &operator<<(QDataStream &, const WorkScheduleProfile &);
    friend QDataStream &operator>>(QDataStream &, WorkScheduleProfile &);
    // Copies of a profile share one block. The first non-const access through d while the block is
    // shared clones it, so changing one copy leaves the others alone. Const methods read through d
    // without cloning.
    QSharedDataPointer<WorkScheduleProfileData> d;
};

QDataStream &operator<<(QDataStream &stream, const WorkScheduleProfile &profile);
QDataStream &operator>>(QDataStream &stream, WorkScheduleProfile &profile);

// A plain QList, unlike the RecordList types around it, so it has no title() to override and is
// not itself used through that interface.
class WorkScheduleProfileList : public QList<WorkScheduleProfile>
{
public:
    using QList<WorkScheduleProfile>::QList;
    // Has to be spelled out: declaring the converting constructor below suppresses the implicit
    // default one, and inheriting constructors does not bring in the base's default constructor.
    WorkScheduleProfileList() = default;
    // Needed as well, since a base class's copy constructor is not inherited as a way to build the
    // derived list from a plain one.
    WorkScheduleProfileList(const QList<WorkScheduleProfile> &list) : QList<WorkScheduleProfile>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const WorkScheduleProfileList &list);
QDataStream &operator>>(QDataStream &stream, WorkScheduleProfileList &list);

// One typed interval of the newer schedule model, on a date or, weekly, on a week day.
class WorkScheduleTimeSlot : public ToJson
{
public:
    // Declared as flags, but a slot holds exactly one of these and is compared as a whole.
    enum SlotType {
        Work = 2,
        // The values overlap as bits: Lunch is 3, which contains Work's 2, so testFlag(Work) is
        // true for a lunch slot. Likewise Lunch | FirstAid gives 7, which is WorkWeb. Test a
        // slot's type with ==.
        Lunch = 3,
        FirstAid = 4,
        Vacation = 5,
        Other = 6,
        WorkWeb = 7,
        // Has no counterpart in WorkScheduleItem::Types, whose numbers end at 7.
        Office = 8,
    };
    Q_DECLARE_FLAGS(SlotTypes, SlotType)

    WorkScheduleTimeSlot();
    // A slot as the pattern editor paints it: id 0, no date or times, empty texts.
    WorkScheduleTimeSlot(quint16 clinicId, quint16 userId, int slotType, quint16 weekDay);
    WorkScheduleTimeSlot(const WorkScheduleTimeSlot &other);
    WorkScheduleTimeSlot &operator=(const WorkScheduleTimeSlot &other);
    ~WorkScheduleTimeSlot() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    // Only these slots are working time (the slot view offers room information for them).
    static bool isWorkingSlotType(int type);

    void setId(quint32 id) { m_id = id; }
    // Rebuilt from the stored number without a range check, so a slot still at 0, or one read with
    // an unlisted number, yields a value that equals no SlotType.
    SlotTypes slotType() const { return SlotTypes(m_slotType); }
    void setSlotType(SlotTypes slotType) { m_slotType = qint32(slotType); }
    quint16 clinicId() const { return m_clinicId; }
    void setClinicId(quint16 clinicId) { m_clinicId = clinicId; }
    quint16 userId() const { return m_userId; }
    void setUserId(quint16 userId) { m_userId = userId; }
    quint16 doubleBooking() const { return m_doubleBooking; }
    void setDoubleBooking(quint16 doubleBooking) { m_doubleBooking = doubleBooking; }
    // 0 for a dated slot.
    quint16 weekDay() const { return m_weekDay; }
    void setWeekDay(quint16 weekDay) { m_weekDay = weekDay; }
    // Tells a weekly slot from a dated one by the number alone; slotDate() is not consulted.
    bool hasWeekDay() const { return m_weekDay > 0; }
    QDate slotDate() const { return m_slotDate; }
    // Leaves the week day as it is. To turn a weekly slot into a dated one, also call
    // setWeekDay(0), or hasWeekDay() stays true.
    void setSlotDate(const QDate &date) { m_slotDate = date; }
    QTime slotStartTime() const { return m_slotStartTime; }
    void setSlotStartTime(const QTime &time) { m_slotStartTime = time; }
    QTime slotEndTime() const { return m_slotEndTime; }
    // Start and end are set separately and not compared, so keeping them in order is up to the
    // caller.
    void setSlotEndTime(const QTime &time) { m_slotEndTime = time; }
    QString slotDesc() const { return m_slotDesc; }
    void setSlotDesc(const QString &desc) { m_slotDesc = desc; }
    QString slotResources() const { return m_slotResources; }
    void setSlotResources(const QString &resources) { m_slotResources = resources; }
    QString slotRoom() const { return m_slotRoom; }
    void setSlotRoom(const QString &room) { m_slotRoom = room; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }

    bool operator==(const WorkScheduleTimeSlot &other) const;
    bool operator!=(const WorkScheduleTimeSlot &other) const { return !(*this == other); }

private:
    friend struct WorkScheduleTimeSlotTables;

    quint32 m_id = 0;
    // Held as a plain number and converted to flags in the accessors. The starting 0 is not one of
    // the SlotType values.
    qint32 m_slotType = 0;
    quint16 m_clinicId = 0;
    quint16 m_userId = 0;
    quint16 m_doubleBooking = 0;
    quint16 m_weekDay = 0;
    QDate m_slotDate;
    QTime m_slotStartTime;
    QTime m_slotEndTime;
    QString m_slotDesc;
    QString m_slotResources;
    QString m_slotRoom;
    StringMap m_parameters;
};

// Makes | between two SlotType values give SlotTypes; without it the result would be a plain int.
// It has to stand at namespace scope, after the class.
Q_DECLARE_OPERATORS_FOR_FLAGS(WorkScheduleTimeSlot::SlotTypes)

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlot &slot);
QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlot &slot);

class WorkScheduleTimeSlotList : public RecordList<WorkScheduleTimeSlot>
{
public:
    WorkScheduleTimeSlotList() = default;
    WorkScheduleTimeSlotList(const QList<WorkScheduleTimeSlot> &list) : RecordList<WorkScheduleTimeSlot>(list) {}
    // Braces prefer this constructor, so {a, b} makes a list of two slots, while empty braces use
    // the default constructor.
    WorkScheduleTimeSlotList(std::initializer_list<WorkScheduleTimeSlot> list)
        : RecordList<WorkScheduleTimeSlot>(list)
    {}

    QString title() const override;
    // The slot ids in list order, as decimal texts.
    QStringList ids() const;
};

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlotList &list);
QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlotList &list);

// A note laid over a time range of a doctor's day.
class WorkScheduleTimeSlotNote : public ToJson
{
public:
    WorkScheduleTimeSlotNote();
    WorkScheduleTimeSlotNote(const WorkScheduleTimeSlotNote &other);
    WorkScheduleTimeSlotNote &operator=(const WorkScheduleTimeSlotNote &other);
    ~WorkScheduleTimeSlotNote() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id) { m_id = id; }
    quint16 clinicId() const { return m_clinicId; }
    void setClinicId(quint16 clinicId) { m_clinicId = clinicId; }
    quint16 userId() const { return m_userId; }
    void setUserId(quint16 userId) { m_userId = userId; }
    QDate slotDate() const { return m_slotDate; }
    // A note is placed by date alone; unlike a slot, it has no week day field for repeating
    // weekly.
    void setSlotDate(const QDate &date) { m_slotDate = date; }
    QTime slotStartTime() const { return m_slotStartTime; }
    void setSlotStartTime(const QTime &time) { m_slotStartTime = time; }
    QTime slotEndTime() const { return m_slotEndTime; }
    void setSlotEndTime(const QTime &time) { m_slotEndTime = time; }
    QString note() const { return m_note; }
    void setNote(const QString &note) { m_note = note; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }
    quint16 cBy() const { return m_cBy; }
    // Only 16 bits, where WorkScheduleProfile takes 32 for the accessor of the same name: 65536
    // passed here arrives as 0.
    void setCBy(quint16 user) { m_cBy = user; }
    quint16 dBy() const { return m_dBy; }
    void setDBy(quint16 user) { m_dBy = user; }
    QDateTime cTime() const { return m_cTime; }
    void setCTime(const QDateTime &time) { m_cTime = time; }
    QDateTime dTime() const { return m_dTime; }
    void setDTime(const QDateTime &time) { m_dTime = time; }

    bool operator==(const WorkScheduleTimeSlotNote &other) const;
    bool operator!=(const WorkScheduleTimeSlotNote &other) const { return !(*this == other); }

private:
    friend struct WorkScheduleTimeSlotNoteTables;

    quint32 m_id = 0;
    quint16 m_clinicId = 0;
    quint16 m_userId = 0;
    QDate m_slotDate;
    QTime m_slotStartTime;
    QTime m_slotEndTime;
    QString m_note;
    StringMap m_parameters;
    quint16 m_cBy = 0;
    quint16 m_dBy = 0;
    // Both times start out null, so isValid() tells whether one has been set.
    QDateTime m_cTime;
    QDateTime m_dTime;
};

QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlotNote &note);
QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlotNote &note);

class WorkScheduleTimeSlotNoteList : public RecordList<WorkScheduleTimeSlotNote>
{
public:
    WorkScheduleTimeSlotNoteList() = default;
    WorkScheduleTimeSlotNoteList(const QList<WorkScheduleTimeSlotNote> &notes)
        : RecordList<WorkScheduleTimeSlotNote>(notes)
    {}
    WorkScheduleTimeSlotNoteList(std::initializer_list<WorkScheduleTimeSlotNote> notes)
        : RecordList<WorkScheduleTimeSlotNote>(notes)
    {}

    QString title() const override;
};

// These take the whole list; the pair for a single note above serves its elements.
QDataStream &operator<<(QDataStream &stream, const WorkScheduleTimeSlotNoteList &list);
QDataStream &operator>>(QDataStream &stream, WorkScheduleTimeSlotNoteList &list);

} // namespace Data

// The macro has to be used outside any namespace and with complete types, hence its place at the
// end and the full Data:: names. The Types enum is registered separately, as registering the class
// does not cover it.
Q_DECLARE_METATYPE(Data::WorkScheduleItem)
Q_DECLARE_METATYPE(Data::WorkScheduleItem::Types)
Q_DECLARE_METATYPE(Data::WorkScheduleItemList)
Q_DECLARE_METATYPE(Data::WorkScheduleProfile)
Q_DECLARE_METATYPE(Data::WorkScheduleProfileList)
Q_DECLARE_METATYPE(Data::WorkScheduleTimeSlot)
Q_DECLARE_METATYPE(Data::WorkScheduleTimeSlotList)
Q_DECLARE_METATYPE(Data::WorkScheduleTimeSlotNote)
Q_DECLARE_METATYPE(Data::WorkScheduleTimeSlotNoteList)
