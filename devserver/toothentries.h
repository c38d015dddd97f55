#pragma once

// The treatment entries of the patients' cards: the card's save pushed as 17 (new entries get
// ids, deleted copies mark their rows deleted, changes and deletions only from the author or a
// manager or administrator), the patient's entries by request 17 ("id"), the managers'
// changes pushed as 138 (applied only from the
// entry's author or a manager or administrator), the e-health cancellation of an entry's
// document (94 action 22), the implant search over stored implant numbers (11) and the
// client's log lines (89).

#include "data/records/tooth.h"
#include "data/records/toothvisit.h"
#include "data/records/user.h"

#include <QStringList>

class DevServer;
class Store;

void installToothEntries(DevServer &server);
// Applies the card's push of entries (17) from a user; the visit details install it as well.
void applyToothEntryPush(DevServer &server, const Data::User &user, const Data::ToothVisitList &list);
// The patient's stored entries, each with its server id.
Data::ToothVisitList storedToothEntries(Store &store, quint32 patientId);
// Stores an entry as a push of 17 would; its server id.
qint32 addToothEntry(Store &store, const Data::ToothVisit &entry);
// An implant number on the chart entry of a tooth at a visit.
void addImplant(Store &store, const QString &number, const Data::Tooth &tooth);
// Demo implants of patients 1 and 2 ("IMP-1001", "IMP-2002") and an entry of patient 1 sent to
// e-health.
void addDemoToothEntries(Store &store, const QDateTime &now);
// How the card stores its records: one compact JSON text each.
QByteArray toothRecordJson(const Data::ToJson &record);
// The log lines the clients wrote (89), oldest first.
QStringList clientLogLines(Store &store);
