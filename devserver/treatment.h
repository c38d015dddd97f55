#pragma once

// What the treatment card asks when it opens beyond the entries (17): the patient's chart
// records (12: statuses, visits and plans; action 8 with a "list" stores them, a record of the
// same visit, kind and position replacing the stored one), the questionnaire answers (27: pushed
// lists kept per visit, the latest one before "appointDate" or of "appId" answered) and the
// patient's notes (71).

#include "data/records/tooth.h"

#include <QString>

class DevServer;
class Store;

void installTreatment(DevServer &server);
// Stores a chart record as action 8 of 12 would.
void addChartRecord(Store &store, const Data::Tooth &record);
void setPatientNotes(Store &store, quint32 patientId, const QString &text);
// The chart record that carries the implant number (its additional value "impNumber"), of the
// latest visit when several do; a record with tooth 0 when none does.
Data::Tooth chartRecordOfImplant(Store &store, const QString &number);
// Years of history for every demo patient: statuses and visits on the chart, entries
// with codes, and a note.
void addDemoTreatment(Store &store, const QDate &today);
