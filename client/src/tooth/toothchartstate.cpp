#include "client/src/tooth/toothchartstate.h"

#include "client/src/cache/cachesql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Per (tooth number, group, side) the latest row not after the moment, the higher type winning a
// tie; only the number each position held in its own latest row. The numbers are a list that
// SQLite indexes once: a join of the two halves scans the window's rows once per row.
const char *const WindowedStatement = R"(
WITH d AS (
    SELECT
        ROW_NUMBER() OVER (PARTITION BY objectID ORDER BY appDateTime DESC, toothID) objectRn,
        ROW_NUMBER() OVER (PARTITION BY toothID, actionGroupID, sideID ORDER BY appDateTime DESC, typeId DESC) rn,
        d.objectID, d.toothID, d.actionGroupID, d.sideID, d.actionID, d.typeID
    FROM toothImageData d WHERE patientID=? AND typeID <= ? AND appDateTime <= ?
)
SELECT
    d.objectID, d.toothID, d.actionGroupID, d.sideID, d.actionID, d.typeID
FROM d
WHERE rn = 1 AND toothID IN (SELECT toothID FROM d WHERE objectRn = 1)
)";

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

const char *const PlanStatement = R"(
SELECT objectID, toothID, actionGroupID, sideID, actionID, typeID FROM toothImageData
WHERE patientID = ? AND typeID = 3 AND appID = ?
GROUP BY objectID, actionGroupID, sideID
)";

const char *const AdditionalStatement = R"(
SELECT actionID, actionValue FROM toothImageAdditional a
WHERE patientID = ? AND objectID = ? AND toothID = ?
  AND appDateTime = (SELECT MAX(appDateTime) FROM toothImageAdditional
                     WHERE patientID = ? AND objectID = ? AND toothID = ? AND appDateTime <= ?)
GROUP BY actionID
)";

QString momentText(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

} // namespace

namespace ToothChartState {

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
    const ToothDataList snapshot = teeth;
    for (Data::Tooth *tooth : snapshot) {
        tooth->setSideActions({});
        tooth->setAdditional({});
        tooth->renumberForAge(age);
    }
    QSqlQuery query;
    if (view == 1) {
        query.prepare(QLatin1String(PlanStatement));
        query.addBindValue(patientId);
        query.addBindValue(active.appId());
    } else {
        const Moment moment = momentFor(view, active, serverNow);
        query.prepare(QLatin1String(grouped ? GroupedStatement : WindowedStatement));
        query.addBindValue(patientId);
        query.addBindValue(moment.typeLimit);
        query.addBindValue(momentText(moment.at));
    }
    if (!query.exec()) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
    } else {
        while (query.next()) {
            const int position = query.value(0).toInt();
            if (position < 0 || position > 32)
                continue;
            Data::Tooth *tooth = snapshot.value(quint8(position));
            if (!tooth)
                continue;
            tooth->setToothId(quint8(query.value(1).toUInt()));
            tooth->setSideAction(quint8(query.value(2).toUInt()), quint8(query.value(3).toUInt()),
                                 quint8(query.value(4).toUInt()));
        }
    }

    QSqlQuery additional;
    additional.prepare(QLatin1String(AdditionalStatement));
    const QString at = momentText(QDateTime(active.appDate(), active.appStart()));
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        Data::Tooth *tooth = it.value();
        if (!tooth)
            continue;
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
        tooth->setAppoint(active);
        stored << *tooth;
    }
    db.commit();
    return stored;
}

} // namespace ToothChartState
