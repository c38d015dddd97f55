/*
 * Runs SQL on the default database connection and keeps the results as two read-only lists for one
 * patient. The chart dates are read once, in the constructor, with one of two statements picked by
 * the SQLite version; both give the same five columns in the same order, which the formatting by
 * column number relies on. The visit dates can be read again at any time, and a separate lookup
 * answers whether a given visit exists.
 */
#include "client/src/tooth/datelistmodels.h"

#include "data/core/textutil.h"

#include <QColor>
#include <QDate>
#include <QSqlQuery>

namespace {

// The bare columns beside GROUP BY rely on SQLite, which takes them from one row of each
// appointment's group.
const char *const GroupingStatement = R"(
SELECT * FROM
(SELECT date(appDateTime) AS appDate, time(appDateTime) AS appDateTime, typeID, appDoc, appID
FROM toothImageData WHERE patientID=? AND typeID=1
UNION
SELECT date(appDateTime) AS appDate, time(appDateTime) AS appDateTime, 1, 0, appID
FROM toothImageAdditional WHERE patientID=?)
GROUP BY appID
ORDER BY appDate DESC, appDateTime DESC
)";

// Keeps one row per appointment, the one with the highest appDoc: if appointment 7 has rows with
// 12 and with the constant 0 of the second table, the row with 12 gets rn = 1.
const char *const RankingStatement = R"(
WITH toothDates AS (
    SELECT DISTINCT appDateTime, typeId, appDoc, appId FROM toothImageData WHERE patientId = ? AND typeId = 1
    UNION
    SELECT DISTINCT appDateTime, 1, 0, appId FROM toothImageAdditional WHERE patientId = ?
), toothDatesRanked AS (
    SELECT *, ROW_NUMBER() OVER (PARTITION BY appId ORDER BY appDoc DESC) AS rn FROM toothDates
)
SELECT DATE(appDateTime) AS appDate, TIME(appDateTime) AS appTime, typeID, appDoc, appID
FROM toothDatesRanked WHERE rn = 1 ORDER BY appDateTime DESC
)";

const char *const VisitDatesStatement = R"(
SELECT MAX(appointDate) as appointDate, appointDoctor, appointID
FROM toothVisitMasterData
WHERE patientID=? AND deleted='0'
GROUP BY appointID, appointDoctor
ORDER BY appointDate DESC, appointStart DESC, appointID DESC
)";

const char *const HasVisitStatement = R"(
SELECT 1 FROM toothVisitMasterData
WHERE patientID=? AND appointDoctor=? AND appointID=? AND deleted='0'
LIMIT 1
)";

QString librarySqliteVersion()
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT sqlite_version();")) && query.next())
        return query.value(0).toString();
    return QString();
}

} // namespace

ToothDateListModel::ToothDateListModel(QObject *parent, int patientId, const QString &sqliteVersion)
    : QSqlQueryModel(parent)
{
    const QString version = sqliteVersion.isEmpty() ? librarySqliteVersion() : sqliteVersion;
    QSqlQuery query;
    if (query.prepare(QLatin1String(usesGroupingStatement(version) ? GroupingStatement : RankingStatement))) {
        query.addBindValue(patientId);
        // The id is bound twice, once for each half of the UNION.
        query.addBindValue(patientId);
        query.exec();
    }
    setQuery(query);
}

bool ToothDateListModel::usesGroupingStatement(const QString &sqliteVersion)
{
    return Data::versionBelow(sqliteVersion, QStringLiteral("3.28"));
}

QVariant ToothDateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Turns 2024-03-05 into 05.03.24; text that is no ISO date shows as empty.
    if (role == Qt::DisplayRole && index.column() == 0)
        return QDate::fromString(QSqlQueryModel::data(index, role).toString(), Qt::ISODate).toString(QStringLiteral("dd.MM.yy"));
    // Every row has kept this colour: the rule that was to choose others read the time column.
    if (role == Qt::BackgroundRole && (index.column() == 0 || index.column() == 3))
        return QColor(QStringLiteral("#b0e0e6"));
    return QSqlQueryModel::data(index, role);
}

VisitDateListModel::VisitDateListModel(unsigned patientId, QObject *parent)
    : QSqlQueryModel(parent), m_patientId(patientId)
{
    refresh();
}

void VisitDateListModel::refresh()
{
    QSqlQuery query;
    // A statement that cannot be prepared leaves the rows already shown in place.
    if (!query.prepare(QLatin1String(VisitDatesStatement)))
        return;
    query.addBindValue(m_patientId);
    query.exec();
    setQuery(query);
}

bool VisitDateListModel::hasVisit(quint16 doctorId, quint32 appointmentId) const
{
    QSqlQuery query;
    if (!query.prepare(QLatin1String(HasVisitStatement)))
        return false;
    query.addBindValue(m_patientId);
    query.addBindValue(int(doctorId));
    query.addBindValue(appointmentId);
    // A failed query also answers false, just like a visit that does not exist.
    return query.exec() && query.next();
}
