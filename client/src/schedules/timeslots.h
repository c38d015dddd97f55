#pragma once

// What the calendar and the main window read of the doctors' working time from the local
// cache: a date's time slots and slot notes, the colours of the slot types, the weekday codes
// of the work-schedule table and the two-week rule of slot patterns.

#include "data/records/workschedule.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>

// "E", "T", "K", "N", "R", "L", "P": Monday to Sunday as the workSchedule table stores them.
QStringList weekDayCodes();

// The ids of a caller's list that are whole numbers; the others are refused and logged, so that
// nothing but a number ever reaches a statement.
QList<int> numericIds(const QStringList &ids, const char *caller);

// The slot pattern in force for a doctor in a clinic on a date: its date, the Monday of that
// date's week and whether it spans two weeks (its largest weekday code above 9).
struct SlotPattern
{
    QDate date;
    QDate monday;
    bool twoWeeks = false;

    bool isValid() const { return date.isValid(); }
    // The weekday code of a calendar date: ISO weekday, plus 10 in the odd weeks counted from the
    // pattern's Monday when it spans two weeks.
    int dayCode(const QDate &day) const;

    // The latest pattern dated on or before the date; invalid when there is none.
    static SlotPattern lastScheduleDate(int userId, int clinicId, const QDate &date);
};

namespace TimeSlotLists {

// The user's colour of a slot type (settings "Cal/calColor<name>") over the defaults.
QColor slotTypeColor(int type);
QColor defaultSlotTypeColor(int type);

// The slots of a calendar date, user after user in the given order, in the session's clinic.
Data::WorkScheduleTimeSlotList timeSlotListForDate(const QStringList &userIds, const QDate &date);
// The notes of a date of those users in the session's clinic.
Data::WorkScheduleTimeSlotNoteList timeSlotNoteListForDate(const QStringList &userIds, const QDate &date);

} // namespace TimeSlotLists
