#pragma once

// What every builder of the local cache shares: the cache's connection and the debug line of
// a failed statement. Private to the cache.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace CacheSql {

inline QSqlDatabase database()
{
    return QSqlDatabase::database(QStringLiteral("qt_sql_default_connection"));
}

// Names the builder and carries the driver's error; never the bound values (personal data).
inline void logFailed(const char *function, const QSqlQuery &query)
{
    qDebug("%s %s", function, qPrintable(query.lastError().text()));
}

} // namespace CacheSql
