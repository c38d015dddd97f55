#pragma once

// The work-schedules area's seam: what it installs into the calendar at start. The rows the
// server pushes for named users are the calendar's to apply (Calendar::refreshWorkList and
// Calendar::refreshTimeSlots).

// Fills CalendarSchedules: the loaders of a day's work entries, slots and notes, the colours of
// their types, and the opener of a clicked note. Called once at start by the application.
void installSchedules();
