/*
 * Keeps one compiled statement per SQL text in a cache that hangs on the default connection's
 * driver. The constructor takes the kept statement and marks it busy, exec() binds and runs it,
 * and the destructor finishes it and clears the mark for the next handle with that text. A closed
 * connection, a statement already in use or a failed compile leads to a private query in m_own
 * instead, with m_busy left null.
 */
#include "client/src/cache/preparedquery.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <memory>

namespace {

struct Statement
{
    QSqlQuery query;
    bool busy = false;
};

// Owned by the driver, so that the statements go before the connection they were compiled on.
class StatementCache : public QObject
{
public:
    explicit StatementCache(QObject *driver) : QObject(driver) { setObjectName(QStringLiteral("zuveloStatements")); }
    QHash<QString, std::shared_ptr<Statement>> statements;
};

StatementCache *cacheOf(QSqlDriver *driver)
{
    auto *cache = driver->findChild<StatementCache *>(QStringLiteral("zuveloStatements"), Qt::FindDirectChildrenOnly);
    return cache ? cache : new StatementCache(driver);
}

} // namespace

PreparedQuery::PreparedQuery(const QString &sql) : m_sql(sql)
{
    const QSqlDatabase db = QSqlDatabase::database();
    QSqlDriver *driver = db.driver();
    if (!driver || !db.isOpen()) {
        m_query = &m_own.emplace();
        m_own->setForwardOnly(true);
        m_prepared = m_own->prepare(sql);
        return;
    }
    std::shared_ptr<Statement> &slot = cacheOf(driver)->statements[sql];
    if (slot && slot->busy) {
        m_query = &m_own.emplace(db);
        m_own->setForwardOnly(true);
        m_prepared = m_own->prepare(sql);
        return;
    }
    if (!slot) {
        auto statement = std::make_shared<Statement>();
        statement->query = QSqlQuery(db);
        statement->query.setForwardOnly(true);
        if (!statement->query.prepare(sql)) {
            // The copy shares the failed result, so lastError() still tells the cause. The slot
            // stays null, and the next handle compiles the text again.
            m_query = &m_own.emplace(statement->query);
            return;
        }
        slot = statement;
    }
    // The hash holds shared pointers, so the statement keeps its address when later texts make the
    // hash grow.
    m_query = &slot->query;
    m_busy = &slot->busy;
    slot->busy = true;
    m_prepared = true;
}

bool PreparedQuery::exec(const QVector<QVariant> &values)
{
    if (!m_prepared)
        return false;
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values.at(i));
    // Only a kept statement, the one with m_busy set, gets the second attempt below.
    if (m_query->exec() || !m_busy)
        return m_query->isActive();
    if (!m_query->prepare(m_sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values.at(i));
    return m_query->exec();
}

PreparedQuery::~PreparedQuery()
{
    if (m_query)
        m_query->finish();
    if (m_busy)
        *m_busy = false;
}
