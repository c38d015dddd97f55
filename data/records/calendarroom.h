/*
 * Declares a cheaply copied record of one room note and the list of such records. The fields live
 * in a data class defined beside the methods, so this header shows accessors alone. Setters exist
 * for part of the fields; the rest arrive through fromJson or the stream operator.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QTime>

namespace Data {

class CalendarRoomData;

// The room information of one user's calendar day in one clinic.
class CalendarRoom : public ToJson
{
public:
    CalendarRoom();
    // The copy operations and the destructor are defined where CalendarRoomData is complete, since
    // QSharedDataPointer needs the full type to copy or delete it.
    CalendarRoom(const CalendarRoom &other);
    CalendarRoom &operator=(const CalendarRoom &other);
    ~CalendarRoom() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    quint32 userId() const;
    void setUserId(quint32 userId);
    quint32 clinicId() const;
    void setClinicId(quint32 clinicId);
    quint32 cBy() const;
    void setCBy(quint32 cBy);
    // No setter here, nor for the id, the two timestamps or the start and end times: they change
    // only by reading a whole record.
    quint32 dBy() const;
    QDateTime cTime() const;
    QDateTime dTime() const;
    QDate date() const;
    void setDate(const QDate &date);
    QTime startTime() const;
    QTime endTime() const;
    QString text() const;
    void setText(const QString &text);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);

    bool operator==(const CalendarRoom &other) const;
    bool operator!=(const CalendarRoom &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const CalendarRoom &);
    friend QDataStream &operator>>(QDataStream &, CalendarRoom &);
    QSharedDataPointer<CalendarRoomData> d;
};

QDataStream &operator<<(QDataStream &stream, const CalendarRoom &room);
QDataStream &operator>>(QDataStream &stream, CalendarRoom &room);

class CalendarRoomList : public RecordList<CalendarRoom>
{
public:
    using RecordList<CalendarRoom>::RecordList;
    CalendarRoomList() = default;
    CalendarRoomList(const QList<CalendarRoom> &list) : RecordList<CalendarRoom>(list) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const CalendarRoomList &list);
QDataStream &operator>>(QDataStream &stream, CalendarRoomList &list);

} // namespace Data

// These need the complete types and the global namespace, hence their place at the end.
Q_DECLARE_METATYPE(Data::CalendarRoom)
Q_DECLARE_METATYPE(Data::CalendarRoomList)
