#pragma once

// What the calendar grid takes from the work schedules: the loaders of a day's work entries,
// time slots and slot notes from the local cache, and the colours of their types. The work
// schedules area installs them once at start; until it does the lists are empty and the colours
// are the firm's settings over the default table.

#include "client/src/kit/hooktable.h"
#include "data/records/workschedule.h"

#include <QColor>
#include <QDate>
#include <QStringList>

#include <functional>

class QWidget;

struct CalendarSchedules : Wiring::Listed<CalendarSchedules>
{
    // The doctors' ids as decimal texts, and one date.
    std::function<Data::WorkScheduleItemList(const QStringList &doctorIds, const QDate &date)> workList;
    std::function<Data::WorkScheduleTimeSlotList(const QStringList &doctorIds, const QDate &date)> timeSlots;
    std::function<Data::WorkScheduleTimeSlotNoteList(const QStringList &doctorIds, const QDate &date)> slotNotes;
    std::function<QColor(int type)> slotTypeColor;
    std::function<QColor(int type)> workTypeColor;
    // Opens a clicked slot note (one the server stored) over the calendar.
    std::function<void(QWidget *parent, const Data::WorkScheduleTimeSlotNote &note)> openNote;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("workList", workList);
        t.member("timeSlots", timeSlots);
        t.member("slotNotes", slotNotes);
        t.member("slotTypeColor", slotTypeColor);
        t.member("workTypeColor", workTypeColor);
        t.member("openNote", openNote);
        return t;
    }

    // The one registration point; parts left empty keep their defaults.
    static void install(const CalendarSchedules &schedules);
    static const CalendarSchedules &installed();
};

// The colour of a time-slot type (2 to 8); invalid for any other type.
QColor slotTypeColor(int type);
// The colour of a work-entry type (2 to 7); invalid for any other type.
QColor workTypeColor(int type);
