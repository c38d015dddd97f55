#pragma once

// The stand-in server's answers around one visit: a new visit id for a booking (request 1), the
// patient's quick facts and the overlap check (60), the data linked to a visit before it moves to
// another patient (124), one visit reloaded by id (25), the client's action log (188), the
// release of a web booking's hold (198) and the treatment entries clients push (17).

#include "data/records/toothvisit.h"

class DevServer;
class Store;

void installAppointDetails(DevServer &server);
// The treatment entries pushed for a visit.
Data::ToothVisitList pushedToothVisits(Store &store, quint32 appointId);
// How many rows of the client action log the store holds for a patient.
int loggedActions(Store &store, quint32 patientId);
