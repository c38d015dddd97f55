/*
 * Keeps one process-wide set of schedule hooks and answers colour lookups from it. Another area
 * fills the set through install(), which merges it part by part. slotTypeColor() and
 * workTypeColor() look at the set on each call, so a hook installed later takes effect at the next
 * lookup. Without a hook, a switch over the type picks the user's colour setting or a fixed
 * colour.
 */
#include "client/src/calendar/calendarschedules.h"

#include "client/src/link/socket.h"
#include "client/src/kit/wiring.h"

namespace {

CalendarSchedules &installedSchedules()
{
    // Built on the first call, so static initialisers elsewhere can reach it in whatever order
    // they run.
    static CalendarSchedules schedules;
    return schedules;
}

QColor userColour(const char *key, const char *defaultName)
{
    return QColor(Socket::value(key, Data::UserLevel, QString::fromLatin1(defaultName)).toString());
}

QColor defaultSlotColour(int type)
{
    switch (type) {
    case 2: return userColour("Cal/calColorWork", "#ABFD9F");
    case 3: return userColour("Cal/calColorLunch", "#FEFCAB");
    case 4: return userColour("Cal/calColorFirstAid", "#FED9C0");
    case 5: return userColour("Cal/calColorVacation", "#FEFCCC");
    case 6: return userColour("Cal/calColorOther", "#EEEAAA");
    case 7: return userColour("Cal/calColorWorkWeb", "#6ED45E");
    case 8: return userColour("Cal/calColorOffice", "#9E96A9");
    default: return QColor();
    }
}

// Unlike in the slot table, types 2, 4 and 7 have fixed colours here that no user setting changes,
// and type 8 has none.
QColor defaultWorkColour(int type)
{
    switch (type) {
    case 2: return QColor(QStringLiteral("#ABFD9F"));
    case 3: return userColour("Cal/calColorLunch", "#FEFCAB");
    case 4: return QColor(QStringLiteral("#FED9C0"));
    case 5: return userColour("Cal/calColorVacation", "#FEFCCC");
    case 6: return userColour("Cal/calColorOther", "#EEEAAA");
    case 7: return QColor(QStringLiteral("#6ED45E"));
    default: return QColor();
    }
}

} // namespace

// Copies just the parts that are set, so several callers can each install some; an empty part does
// not clear one installed earlier.
void CalendarSchedules::install(const CalendarSchedules &schedules)
{
    CalendarSchedules &current = installedSchedules();
    if (schedules.workList)
        current.workList = schedules.workList;
    if (schedules.timeSlots)
        current.timeSlots = schedules.timeSlots;
    if (schedules.slotNotes)
        current.slotNotes = schedules.slotNotes;
    if (schedules.slotTypeColor)
        current.slotTypeColor = schedules.slotTypeColor;
    if (schedules.workTypeColor)
        current.workTypeColor = schedules.workTypeColor;
    if (schedules.openNote)
        current.openNote = schedules.openNote;
}

const CalendarSchedules &CalendarSchedules::installed()
{
    return installedSchedules();
}

QColor slotTypeColor(int type)
{
    const CalendarSchedules &schedules = installedSchedules();
    return schedules.slotTypeColor ? schedules.slotTypeColor(type) : defaultSlotColour(type);
}

QColor workTypeColor(int type)
{
    const CalendarSchedules &schedules = installedSchedules();
    return schedules.workTypeColor ? schedules.workTypeColor(type) : defaultWorkColour(type);
}

ZUVELO_WIRED_TABLE("CalendarSchedules", CalendarSchedules::installed())
