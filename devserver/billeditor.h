#pragma once

// What the bill editor asks of the stand-in when it opens a bill: a patient's guardians (201), kept
// in the store with a few demo rows, and the payment contracts (107, devserver/contracts.h).

#include "data/records/patient.h"

class DevServer;
class Store;

void installBillEditorData(DevServer &server);
// The guardians of a patient, as the server answers them.
Data::PatientList storedGuardians(Store &store, quint32 patientId);
// Adds a guardian of a patient (tests and the demo data).
void addGuardian(Store &store, quint32 patientId, quint32 guardianId);
