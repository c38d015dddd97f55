#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

// A statement of the default connection prepared once and reused, for look-ups that run thousands
// of times (a bill's rows, a price list's codes): SQLite spends more on compiling such a short
// statement than on running it. The statements live with the connection's driver, so a closed,
// reopened or replaced cache prepares them afresh. While one is in use, the same text asked again
// (a look-up inside a look-up) gets a statement of its own. Meant for fixed texts: every text
// asked for stays compiled as long as the connection. The result set is let go when the
// handle goes out of scope, so no read stays open on the database.
class PreparedQuery
{
public:
    explicit PreparedQuery(const QString &sql);
    ~PreparedQuery();
    PreparedQuery(const PreparedQuery &) = delete;
    PreparedQuery &operator=(const PreparedQuery &) = delete;

    // False when the statement could not be prepared (lastError() tells why).
    bool isPrepared() const { return m_prepared; }
    QSqlQuery &query() { return *m_query; }
    QSqlQuery *operator->() { return m_query; }
    // Binds the values in order and runs the statement; a kept statement that its connection
    // finalized meanwhile (closed and opened again) is prepared once more and run again.
    bool exec(const QVector<QVariant> &values);

private:
    QString m_sql;
    QSqlQuery *m_query = nullptr;
    // Made only when no kept statement serves: a QSqlQuery made without need asks the driver
    // for a result of its own and frees it again, at every look-up.
    std::optional<QSqlQuery> m_own;
    bool *m_busy = nullptr;
    bool m_prepared = false;
};
