#include "client/src/schedules/schedules.h"

#include "client/src/cache/createtables.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/timeslotnote.h"
#include "client/src/schedules/timeslots.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/stream/requesttype.h"

void installSchedules()
{
    CalendarSchedules schedules;
    schedules.workList = &WorkScheduleModel::itemsForDate;
    schedules.timeSlots = &TimeSlotLists::timeSlotListForDate;
    schedules.slotNotes = &TimeSlotLists::timeSlotNoteListForDate;
    schedules.slotTypeColor = &TimeSlotLists::slotTypeColor;
    schedules.workTypeColor = &WorkScheduleModel::typeColor;
    schedules.openNote = [](QWidget *parent, const Data::WorkScheduleTimeSlotNote &note) {
        auto *dialog = new TimeSlotNote(note, parent);
        dialog->show();
    };
    CalendarSchedules::install(schedules);
}

ScheduleRelay::ScheduleRelay(QObject *link, QObject *parent) : QObject(parent)
{
    if (!link)
        link = Socket::instance();
    if (!link)
        return;
    connect(link, SIGNAL(receivedWorkList(Data::Response)), this, SLOT(applyWorkList(Data::Response)));
    connect(link, SIGNAL(receivedTimeSlotList(Data::Response)), this, SLOT(applyTimeSlots(Data::Response)));
}

namespace {

bool namesUsers(const Data::Response &response)
{
    return response.status() == Data::StatusSuccess
           && (response.parameters().contains(QStringLiteral("userId"))
               || response.parameters().contains(QStringLiteral("multiUsers")));
}

} // namespace

void ScheduleRelay::applyWorkList(const Data::Response &response)
{
    if (!namesUsers(response) || !response.parameters().contains(QStringLiteral("userId")))
        return;
    if (CreateTables::createWorkScheduleList(response))
        emit workListChanged(response.parameter(QStringLiteral("userId")).toInt());
}

void ScheduleRelay::applyTimeSlots(const Data::Response &response)
{
    if (!namesUsers(response))
        return;
    bool applied = false;
    if (response.type() == Data::WorkScheduleTimeSlotsListType)
        applied = CreateTables::createWorkScheduleTimeSlotList(response);
    else if (response.type() == Data::WorkScheduleTimeSlotsNotesListType)
        applied = CreateTables::createWorkScheduleTimeSlotNoteList(response);
    if (applied)
        emit timeSlotsChanged(response.type());
}
