#pragma once

// The card's chart as it stood at a moment, read from the local chart tables, and the chart of
// an appointment written back into them.

#include "client/src/chart/sharedtoothdata.h"
#include "data/records/appoint.h"
#include "data/records/tooth.h"

#include <QDateTime>

namespace ToothChartState {

// The moment a view shows and the highest record type it draws: the visit diary (2) the whole of
// the server's today with visits, every other view the active appointment's start, statuses only.
struct Moment
{
    QDateTime at;
    int typeLimit = 1;
};
Moment momentFor(int view, const Data::Appoint &active, const QDateTime &serverNow);

// Rewrites the teeth in place (they stay the same objects). View 1 draws the plan of the active
// appointment. `grouped`: the form without window functions, for libraries older than 3.28.
void load(const ToothDataList &teeth, quint32 patientId, quint8 age, int view, const Data::Appoint &active,
          const QDateTime &serverNow, bool grouped);
// Stores the teeth under the appointment (a row meeting a stored one replaces it) and returns them.
Data::ToothList store(const ToothDataList &teeth, const Data::Appoint &active);

} // namespace ToothChartState
