#pragma once

// What every builder of the local cache shares: the cache's connection and the debug line of
// a failed statement. Private to the cache.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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

// Writes `value` as `digits` decimal digits at `out` and moves past them.
inline void putDigits(QChar *&out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    out += digits;
}

// A date as the driver would bind it (its ISO text), written without the general date formatter:
// an answer of thousands of rows binds one per row. Dates the quick form does not cover go to the
// driver as they are.
inline QVariant boundDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date;
    QString text(10, Qt::Uninitialized);
    QChar *out = text.data();
    putDigits(out, date.year(), 4);
    *out++ = QLatin1Char('-');
    putDigits(out, date.month(), 2);
    *out++ = QLatin1Char('-');
    putDigits(out, date.day(), 2);
    return text;
}

// A moment as the driver would bind it (its ISO text with milliseconds), written without the
// general date formatter: a list of thousands of rows binds several moments per row. Moments the
// quick form does not cover (other time specs, years outside 0-9999, none) go to the driver as
// they are.
inline QVariant boundMoment(const QDateTime &moment)
{
    if (!moment.isValid() || (moment.timeSpec() != Qt::LocalTime && moment.timeSpec() != Qt::UTC))
        return moment;
    const QDate date = moment.date();
    const QTime time = moment.time();
    if (date.year() < 0 || date.year() > 9999)
        return moment;
    const bool utc = moment.timeSpec() == Qt::UTC;
    QString text(utc ? 24 : 23, Qt::Uninitialized);
    QChar *out = text.data();
    const auto put = [&out](int value, int digits) { putDigits(out, value, digits); };
    const auto mark = [&out](char c) { *out++ = QLatin1Char(c); };
    put(date.year(), 4);
    mark('-');
    put(date.month(), 2);
    mark('-');
    put(date.day(), 2);
    mark('T');
    put(time.hour(), 2);
    mark(':');
    put(time.minute(), 2);
    mark(':');
    put(time.second(), 2);
    mark('.');
    put(time.msec(), 3);
    if (utc)
        mark('Z');
    return text;
}

} // namespace CacheSql
