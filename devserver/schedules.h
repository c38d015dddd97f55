#pragma once

// The stand-in server's work schedules: profiles saved and deleted (133), from which it makes the
// doctor's dated work entries and pushes them to every signed-in client (72 with "userId"), slot
// notes saved and pushed (213), the free-period search (134) over the demo working hours less the
// stored visits, and the reservations of the periods found (devserver/reservations.h).

#include "data/records/workschedule.h"
#include "devserver/reservations.h"

#include <QDate>

class DevServer;
class Store;

void installWorkSchedules(DevServer &server);
// The work entries the stand-in keeps for a doctor (dated ones and the weekly ones, whose
// weekday code stands in `weekDay`), and for every doctor.
Data::WorkScheduleItemList storedWorkRows(Store &store, quint32 doctor);
Data::WorkScheduleItemList storedWorkRows(Store &store);
// The profiles saved with 133.
Data::WorkScheduleProfileList storedWorkProfiles(Store &store);
