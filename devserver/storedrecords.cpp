#include "devserver/storedrecords.h"

#include "devserver/store.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Table names come from the features' code, never from a request; a name that is not a plain
// word would be a programming fault, and is refused rather than put into a statement.
bool isPlainKeptName(const QString &table)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (word.match(table).hasMatch())
        return true;
    qWarning() << "stored records: not a table name" << table;
    return false;
}

QString keptTableOf(const QString &table)
{
    return QStringLiteral("kept_") + table;
}

} // namespace

namespace StoredRows {

bool attach(Store *store, const QString &table)
{
    if (!isPlainKeptName(table))
        return false;
    QSqlDatabase db = store->database();
    QSqlQuery query(db);
    // What was acknowledged must survive a killed process; a write-ahead log keeps each commit
    // whole without rewriting the file.
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS keptTables (name TEXT PRIMARY KEY)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key BLOB PRIMARY KEY, record BLOB NOT NULL)").arg(keptTableOf(table)));
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO keptTables (name) VALUES (?)"));
    query.addBindValue(table);
    if (!query.exec()) {
        qWarning() << "stored records: cannot register" << table << query.lastError().text();
        return false;
    }
    return query.numRowsAffected() == 1;
}

QList<QPair<QByteArray, QByteArray>> read(Store *store, const QString &table)
{
    QList<QPair<QByteArray, QByteArray>> rows;
    if (!isPlainKeptName(table))
        return rows;
    QSqlQuery query(store->database());
    if (!query.exec(QStringLiteral("SELECT key, record FROM %1").arg(keptTableOf(table))))
        return rows;
    while (query.next())
        rows.append({query.value(0).toByteArray(), query.value(1).toByteArray()});
    return rows;
}

void write(Store *store, const QString &table, const QByteArray &key, const QByteArray &record)
{
    if (!isPlainKeptName(table))
        return;
    QSqlQuery &query = store->statement(QStringLiteral("REPLACE INTO %1 (key, record) VALUES (?, ?)").arg(keptTableOf(table)));
    query.addBindValue(key);
    query.addBindValue(record);
    if (!query.exec())
        qWarning() << "stored records: cannot write to" << table << query.lastError().text();
    query.finish();
}

void erase(Store *store, const QString &table, const QByteArray &key)
{
    if (!isPlainKeptName(table))
        return;
    QSqlQuery &query = store->statement(QStringLiteral("DELETE FROM %1 WHERE key = ?").arg(keptTableOf(table)));
    query.addBindValue(key);
    if (!query.exec())
        qWarning() << "stored records: cannot erase from" << table << query.lastError().text();
    query.finish();
}

} // namespace StoredRows

StoreBatch::StoreBatch(Store *store) : m_store(store)
{
    // Inside a request's transaction this joins it, so the batch and the request's remembered
    // answer are kept or dropped together.
    if (m_store)
        m_began = m_store->transaction();
}

StoreBatch::~StoreBatch()
{
    if (m_began && !m_store->commit())
        qWarning() << "stored records: cannot commit" << m_store->database().lastError().text();
}

void StoredCounter::attach(Store *store, const QString &table, quint32 first)
{
    if (m_next.attach(store, table) || !m_next.contains(0))
        m_next.insert(0, first);
}

quint32 StoredCounter::take()
{
    return take(1);
}

quint32 StoredCounter::take(quint32 count)
{
    const quint32 next = m_next.value(0);
    m_next.insert(0, next + count);
    return next;
}

void StoredCounter::passed(quint32 used)
{
    if (used >= m_next.value(0))
        m_next.insert(0, used + 1);
}
