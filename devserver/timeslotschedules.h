#pragma once

// The doctors' time slots kept in the store: the refresh's list (212) from it, and the manager's
// schedule changes (212 action 8: rows of "toBeDeleted" removed, "data" stored under new ids, from
// managers and administrators only), after which every signed-in client gets each affected
// doctor's slots (212 with "userId"). A fresh store starts with this week's demo slots and demo
// schedules: doctor 2 with an ended one-week and a current two-week schedule in clinic 2 and a
// one-week one in clinic 3.

class DevServer;

void installTimeSlotSchedules(DevServer &server);
