#pragma once

// The stand-in server's patients: the search (request 6) with filters and sort, one patient by
// id or personal code (22), the save (5, actions 8 add and 6 change) with its checks and new
// ids, and the push of a saved patient (84) to the other connected clients. The record locks
// of patients are the server's own.

#include "data/records/patient.h"

class DevServer;
class Store;

void installPatients(DevServer &server);
// Fills an empty patient table with the demo practice's clients.
void seedDemoPatients(Store &store);
// Stores a patient as it is (id 0: a new id); the stored record.
Data::Patient storePatient(Store &store, const Data::Patient &patient);
// The stored patient with this personal code; id 0 when none.
Data::Patient storedPatientByCode(Store &store, const QByteArray &code);
// The stored patient of an id; an empty patient when there is none.
Data::Patient storedPatient(Store &store, quint32 id);
// The server's own check of an Estonian personal code.
bool serverValidPersonalCode(const QByteArray &code);
