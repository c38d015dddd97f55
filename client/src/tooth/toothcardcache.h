#pragma once

// The treatment card's patient in the local working tables: the answers to the entry (17) and chart
// (12) requests rewritten in one transaction each, and the clean-up when the patient's last card
// closes. Also the placement rule of a card that opens mostly off screen.

#include "data/records/tooth.h"
#include "data/records/toothvisit.h"

#include <QList>
#include <QPoint>
#include <QRect>

namespace ToothCardCache {

// The card's working tables, made before the card reads them: it draws its chart and lists its
// entries with their bills before the server's records for them come.
void prepareTables();
// Rewrites the patient's entries (and their codes, materials and sides) when clear is true; adds
// them otherwise.
void fillVisits(quint32 patientId, const Data::ToothVisitList &entries, bool clear);
// Rewrites the patient's chart rows. A list whose first record belongs to another patient writes
// nothing; without the chart permission only the additional values are written.
void fillChart(quint32 patientId, const Data::ToothList &records, bool chartEnabled);
// The chart rows and bills of the patient go.
void clearPatient(quint32 patientId);
// The chart work of deleted entries goes: the rows of their visit on their first tooth.
void removeEntriesWork(quint32 patientId, const QList<Data::ToothVisit> &entries);

// Seconds since 1970 as the cache keeps them; 4294967295 for a time that does not fit.
quint32 createdTimeValue(const QDateTime &time);

} // namespace ToothCardCache

namespace ToothCardPlacement {

// The inclusive area of a rectangle (empty ones count 0).
qint64 area(const QRect &rect);
// The share of the card's area that lies on the screens' available areas.
double visibleShare(const QRect &card, const QList<QRect> &screens);
// Where a card goes: unchanged when at least 45 % of it is on screen, else centred on the main
// window with both coordinates clamped at 0.
QPoint position(const QRect &card, const QList<QRect> &screens, const QRect &mainWindow);

} // namespace ToothCardPlacement
