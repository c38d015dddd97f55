#pragma once

// What the bill editor asks of the stand-in when it opens a bill: a patient's guardians (201)
// and payment contracts (107), both kept in the store with a few demo rows.

#include "data/records/contract.h"
#include "data/records/patient.h"

class DevServer;
class Store;

void installBillEditorData(DevServer &server);
// The guardians of a patient, as the server answers them.
Data::PatientList storedGuardians(Store &store, quint32 patientId);
// Adds a guardian of a patient (tests and the demo data).
void addGuardian(Store &store, quint32 patientId, quint32 guardianId);
// Stores a contract (id 0: a new id); the stored contract.
Data::Contract storeContract(Store &store, const Data::Contract &contract, bool cancelled = false);
