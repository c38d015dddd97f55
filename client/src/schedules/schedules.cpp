/*
 * Hands the calendar its entry points into this area at start: plain function pointers load a
 * day's work, slots, notes and type colours, and a lambda opens a note.
 */
#include "client/src/schedules/schedules.h"

#include "client/src/calendar/calendarschedules.h"
#include "client/src/schedules/timeslotnote.h"
#include "client/src/schedules/timeslots.h"
#include "client/src/schedules/workschedulemodel.h"

void installSchedules()
{
    CalendarSchedules schedules;
    schedules.workList = &WorkScheduleModel::itemsForDate;
    schedules.timeSlots = &TimeSlotLists::timeSlotListForDate;
    schedules.slotNotes = &TimeSlotLists::timeSlotNoteListForDate;
    schedules.slotTypeColor = &TimeSlotLists::slotTypeColor;
    schedules.workTypeColor = &WorkScheduleModel::typeColor;
    schedules.openNote = [](QWidget *parent, const Data::WorkScheduleTimeSlotNote &note) {
        // No pointer is kept: the dialog deletes itself when closed, and show() returns at once.
        auto *dialog = new TimeSlotNote(note, parent);
        dialog->show();
    };
    CalendarSchedules::install(schedules);
}
