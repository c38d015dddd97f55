/*
 * Moves the chart's state between the card's Tooth objects and the local tables. load() empties
 * the teeth, picks one of three queries by view and mode, applies the rows by position, and then
 * reads each tooth's additional values under the number those rows gave it. store() writes the
 * teeth back under the active visit and returns copies of them. Both work through the pointers in
 * the list, so the caller's teeth change. Moments are compared as text throughout, which makes
 * momentText()'s format part of the contract with the stored rows.
 */
#include "client/src/tooth/toothchartstate.h"

#include "client/src/cache/cachesql.h"
#include "client/src/tooth/cardsqlite.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <tuple>

namespace {

// The rows up to the moment, of which the chart keeps per (tooth number, group, side) the latest
// one (the higher type winning a tie) and only the numbers each position held in its own latest
// row. One plain read picks them in memory: ranking them in SQL sorted the window's rows twice.
const char *const MomentRowsStatement = R"(
SELECT objectID, toothID, actionGroupID, sideID, actionID, typeID, appDateTime
FROM toothImageData WHERE patientID=? AND typeID <= ? AND appDateTime <= ?
)";

// One row of the moment query, held in memory while newer rows may still replace it. `at` is the
// row's moment as ISO text and is compared as bytes.
struct ChartPick
{
    QByteArray at;
    int position = 0;
    int tooth = 0;
    int group = 0;
    int side = 0;
    int action = 0;
    int type = 0;
};

// Reads the moment's rows and returns the latest row of each (tooth number, group, side) whose
// number is one a position held in its own latest row (the lower number of a tie), in order of
// position, number, group and side.
// The moments are ISO texts, which order alike as bytes and as characters; the rows of one
// moment share one copy of its text.
QVector<ChartPick> pickLatest(CardSqlite::Statement &query)
{
    QHash<quint32, ChartPick> latest;
    // For each position, the moment of its latest row so far and the tooth number in that row.
    QHash<int, QPair<QByteArray, int>> positionTooth;
    QByteArray moment;
    while (query.next()) {
        ChartPick row;
        row.position = query.intAt(0);
        row.tooth = query.intAt(1);
        row.group = query.intAt(2);
        row.side = query.intAt(3);
        row.action = query.intAt(4);
        row.type = query.intAt(5);
        const QByteArray at = query.rawTextAt(6);
        // Copied through pointer and size so that the kept text owns its bytes; assigning `at`
        // would only share whatever buffer it points to, and SQLite's column text does not outlive
        // the next step.
        if (at != moment)
            moment = QByteArray(at.constData(), at.size());
        row.at = moment;
        // Eight bits for each part, so the parts cannot overlap: tooth 11, group 3, side 2 gives
        // 721666. The position is left out on purpose of the comparison, so rows of one tooth
        // number compete even across positions.
        const quint32 key = (quint32(row.tooth & 0xff) << 16) | (quint32(row.group & 0xff) << 8) | quint32(row.side & 0xff);
        // A later moment wins, then a higher type; on a full tie the row read first stays.
        auto found = latest.find(key);
        if (found == latest.end())
            latest.insert(key, row);
        else if (row.at > found->at || (row.at == found->at && row.type > found->type))
            *found = row;
        // If position 4 has number 54 in an older row and 14 in its newest, it holds 14, and the
        // rows of 54 drop out below unless another position holds that number.
        auto held = positionTooth.find(row.position);
        if (held == positionTooth.end())
            positionTooth.insert(row.position, qMakePair(row.at, row.tooth));
        else if (row.at > held->first || (row.at == held->first && row.tooth < held->second))
            *held = qMakePair(row.at, row.tooth);
    }
    // Can only be gathered after the last row, since any row may still change the number a
    // position holds.
    QSet<int> heldTeeth;
    for (const auto &held : qAsConst(positionTooth))
        heldTeeth.insert(held.second);
    QVector<ChartPick> picks;
    picks.reserve(latest.size());
    for (const ChartPick &pick : qAsConst(latest))
        if (heldTeeth.contains(pick.tooth))
            picks << pick;
    // QHash gives its entries in no fixed order. Sorting makes the result repeatable, which
    // matters because load() applies the picks in turn and a later one overwrites the tooth number
    // set before.
    std::sort(picks.begin(), picks.end(), [](const ChartPick &a, const ChartPick &b) {
        return std::tie(a.position, a.tooth, a.group, a.side) < std::tie(b.position, b.tooth, b.group, b.side);
    });
    return picks;
}

// The same choice as pickLatest() made in SQL, used when load() is asked for `grouped`. It joins
// the latest row of each number, group and side with the numbers positions held at their own
// latest moment; that join goes by toothID alone, so a number held at any position qualifies.
// Parameters and leading columns match the moment query's, so load() binds and reads both alike.
const char *const GroupedStatement = R"(
WITH myToothImageData AS (
    SELECT * FROM toothImageData WHERE patientID = ? AND typeID <= ? AND appDateTime <= ?
), myObjectMaxDate AS (
    SELECT objectId, MAX(appDateTime) appDateTime FROM myToothImageData t GROUP BY objectID
), myToothMaxDate AS (
    SELECT MAX(t.appDateTime) appDateTime, toothID, actionGroupID, sideId
     FROM myToothImageData t
    GROUP BY toothID, actionGroupID, sideID
)
SELECT d.objectID, d.toothID, d.actionGroupID, d.sideID, d.actionID, d.typeID
FROM myToothImageData d
JOIN myToothMaxDate USING (appDateTime, toothID, actionGroupID, sideID)
         JOIN
     (SELECT objectID, toothID
      FROM myToothImageData d
      WHERE appDateTime = (SELECT t.appDateTime FROM myObjectMaxDate t WHERE t.objectID = d.objectID)
      GROUP BY objectID) j
WHERE d.toothID = j.toothID
GROUP BY d.objectID, d.actionGroupID, d.sideID
ORDER BY d.objectID, d.actionGroupID, d.sideID
)";

// The rows of type 3 saved under one visit. They are chosen by the visit's id, so no moment takes
// part.
const char *const PlanStatement = R"(
SELECT objectID, toothID, actionGroupID, sideID, actionID, typeID FROM toothImageData
WHERE patientID = ? AND typeID = 3 AND appID = ?
GROUP BY objectID, actionGroupID, sideID
)";

// Takes the values of the newest moment not later than the given one, and none from older moments.
// The patient, position and number are bound twice, for the outer query and the inner one, with
// the moment last.
const char *const AdditionalStatement = R"(
SELECT actionID, actionValue FROM toothImageAdditional a
WHERE patientID = ? AND objectID = ? AND toothID = ?
  AND appDateTime = (SELECT MAX(appDateTime) FROM toothImageAdditional
                     WHERE patientID = ? AND objectID = ? AND toothID = ? AND appDateTime <= ?)
GROUP BY actionID
)";

// Each field is padded to a fixed width, so text order is time order: T08:30 sorts before T10:00,
// while an unpadded 8 would sort after 10.
QString momentText(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

} // namespace

namespace ToothChartState {

// View 2 looks at the end of the server's current day and admits types up to 2; other views stop
// at the start of the active visit and at type 1.
Moment momentFor(int view, const Data::Appoint &active, const QDateTime &serverNow)
{
    Moment moment;
    if (view == 2) {
        moment.at = QDateTime(serverNow.date(), QTime(23, 55, 55, 0));
        moment.typeLimit = 2;
    } else {
        moment.at = QDateTime(active.appDate(), active.appStart());
        moment.typeLimit = 1;
    }
    return moment;
}

void load(const ToothDataList &teeth, quint32 patientId, quint8 age, int view, const Data::Appoint &active,
          const QDateTime &serverNow, bool grouped)
{
    // The copy shares the Tooth pointers, so changes reach the caller's teeth while the loops run
    // over a list of their own.
    const ToothDataList snapshot = teeth;
    for (Data::Tooth *tooth : snapshot) {
        // The queries return only positions that have rows, so whatever an earlier load left on
        // the others must go first. Renumbering also comes before the rows, whose recorded numbers
        // then take precedence.
        tooth->setSideActions({});
        tooth->setAdditional({});
        tooth->renumberForAge(age);
    }
    const Moment moment = momentFor(view, active, serverNow);
    // Bound without a copy: kept until the rows are read.
    const QVariant momentAt = momentText(moment.at);
    // All three statements begin with position, number, group, side and action, the order apply()
    // expects.
    CardSqlite::Statement query(CardSqlite::cacheHandle(),
                                QLatin1String(view == 1 ? PlanStatement : grouped ? GroupedStatement : MomentRowsStatement));
    const auto apply = [&snapshot](int position, int toothId, int group, int side, int action) {
        // Checked before the cast to quint8, which would turn 257 into position 1.
        if (position < 0 || position > 32)
            return;
        Data::Tooth *tooth = snapshot.value(quint8(position));
        if (!tooth)
            return;
        tooth->setToothId(quint8(toothId));
        tooth->setSideAction(quint8(group), quint8(side), quint8(action));
    };
    if (!query.isValid()) {
        query.logFailed(Q_FUNC_INFO);
    } else {
        if (view == 1) {
            query.bind(0, patientId);
            query.bind(1, active.appId());
        } else {
            query.bind(0, patientId);
            query.bind(1, moment.typeLimit);
            query.bind(2, momentAt);
        }
        if (view != 1 && !grouped) {
            for (const ChartPick &pick : pickLatest(query))
                apply(pick.position, pick.tooth, pick.group, pick.side, pick.action);
        } else {
            while (query.next())
                apply(query.intAt(0), query.intAt(1), query.intAt(2), query.intAt(3), query.intAt(4));
        }
        // next() ends the loop on an error just as it does at the last row, so the two are told
        // apart here; actions applied before the error stay.
        if (query.failed())
            query.logFailed(Q_FUNC_INFO);
        query.finish();
    }

    QSqlQuery additional;
    additional.prepare(QLatin1String(AdditionalStatement));
    // The additional values follow the active visit's start in every view, also in view 2, where
    // the actions reach to the end of the day.
    const QString at = momentText(QDateTime(active.appDate(), active.appStart()));
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        Data::Tooth *tooth = it.value();
        if (!tooth)
            continue;
        // Fills parameters 0 to 2 and 3 to 5 with the same three values; the moment then takes 6.
        // The tooth's number is the one the rows above may have set.
        for (int round = 0; round < 2; ++round) {
            additional.bindValue(round * 3, patientId);
            additional.bindValue(round * 3 + 1, it.key());
            additional.bindValue(round * 3 + 2, tooth->toothId());
        }
        additional.bindValue(6, at);
        if (!additional.exec()) {
            CacheSql::logFailed(Q_FUNC_INFO, additional);
        } else {
            while (additional.next())
                tooth->setAdditionalValue(additional.value(0).toString().toUtf8(), additional.value(1).toString());
        }
        // A deciduous tooth without records shows its default explicitly.
        if (tooth->toothId() > 50 && tooth->sideActions().isEmpty() && tooth->additional().isEmpty())
            tooth->setSideAction(3, 0, tooth->sideAction(3, 0));
    }
}

// Writes every tooth's actions and additional values in one transaction, stamped with the active
// visit's patient, id and start. A row that meets a unique index replaces the one already there.
Data::ToothList store(const ToothDataList &teeth, const Data::Appoint &active)
{
    Data::ToothList stored;
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    QSqlQuery actions, additional;
    actions.prepare(QStringLiteral("INSERT OR REPLACE INTO toothImageData (patientID, appID, appDateTime, appDoc, typeID, "
                                   "objectID, toothID, actionGroupID, sideID, actionID) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    additional.prepare(QStringLiteral("INSERT OR REPLACE INTO toothImageAdditional (patientID, appID, appDateTime, "
                                      "objectID, toothID, actionID, actionValue) VALUES (?,?,?,?,?,?,?)"));
    const QDateTime at(active.appDate(), active.appStart());
    const ToothDataList snapshot = teeth;
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        Data::Tooth *tooth = it.value();
        if (!tooth)
            continue;
        const auto sides = tooth->sideActions();
        for (auto side = sides.constBegin(); side != sides.constEnd(); ++side) {
            actions.addBindValue(active.patientId());
            actions.addBindValue(active.appId());
            actions.addBindValue(momentText(at));
            actions.addBindValue(active.appDoc());
            actions.addBindValue(tooth->typeId());
            actions.addBindValue(it.key());
            actions.addBindValue(tooth->toothId());
            // Splits the key as it was packed: the group above the low byte, the side in it.
            actions.addBindValue(side.key() >> 8);
            actions.addBindValue(side.key() & 0xff);
            actions.addBindValue(side.value());
            actions.exec();
        }
        const auto values = tooth->additional();
        for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
            additional.addBindValue(active.patientId());
            additional.addBindValue(active.appId());
            additional.addBindValue(momentText(at));
            additional.addBindValue(it.key());
            additional.addBindValue(tooth->toothId());
            additional.addBindValue(QString::fromUtf8(value.key()));
            additional.addBindValue(value.value().toString());
            if (!additional.exec())
                CacheSql::logFailed(Q_FUNC_INFO, additional);
        }
        // Set before the copy is taken, so that the returned record carries the visit it was
        // stored under. Teeth without any actions or values are returned as well.
        tooth->setAppoint(active);
        stored << *tooth;
    }
    db.commit();
    return stored;
}

} // namespace ToothChartState
