/*
 * Keeps JSON records in tables that share one layout, found by row id or patient id. A record is
 * made in two steps: addRow inserts an empty one to obtain the id, then write fills it. Table
 * names are pasted into the SQL text, so they have to be fixed names from the code.
 */
#include "devserver/patientrecords.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace PatientRecords {

void createTable(QSqlDatabase db, const QString &table)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "patientId INTEGER NOT NULL, record BLOB NOT NULL)")
                   .arg(table));
}

QList<QJsonObject> select(QSqlDatabase db, const QString &table, const char *column, quint32 value)
{
    // Table and column are the stand-in's own names; only the value comes from a request, and it is bound.
    const QLatin1String key(column);
    Q_ASSERT(key == QLatin1String("id") || key == QLatin1String("patientId"));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT record FROM %1 WHERE %2 = ? ORDER BY id").arg(table, key));
    query.addBindValue(value);
    QList<QJsonObject> found;
    if (query.exec()) {
        // A row not yet filled by write, or one that does not parse, comes back as an empty
        // object; a failed query gives an empty list.
        while (query.next())
            found << QJsonDocument::fromJson(query.value(0).toByteArray()).object();
    }
    return found;
}

quint32 addRow(QSqlDatabase db, const QString &table, quint32 patientId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO %1 (patientId, record) VALUES (?, '')").arg(table));
    query.addBindValue(patientId);
    if (!query.exec())
        return 0;
    return query.lastInsertId().toUInt();
}

// True means the statement ran: an id without a row changes nothing and still returns true.
bool write(QSqlDatabase db, const QString &table, quint32 id, const QJsonObject &record)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE %1 SET record = ? WHERE id = ?").arg(table));
    query.addBindValue(QJsonDocument(record).toJson(QJsonDocument::Compact));
    query.addBindValue(id);
    return query.exec();
}

} // namespace PatientRecords
