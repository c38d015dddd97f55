/*
 * Turns the calendar's time settings into row times, row counts and visit lengths, and works out
 * public holidays. The interval functions build on each other: calendarInterval() guarantees a
 * positive number, calendarVisibleInterval() a multiple of it, and the row arithmetic divides by
 * both without further checks.
 */
#include "client/src/calendar/timegrid.h"

#include "client/src/link/socket.h"

#include <QDebug>
#include <QMutex>
#include <QSet>

namespace {

const QTime DefaultStart(7, 0);
const QTime DefaultEnd(20, 30);

// Tries the value as a time, then as "hh:mm" text, and falls back to the default, so callers get a
// valid time.
QTime timeSetting(const char *key, const QTime &defaultTime)
{
    const QVariant value = Socket::value(key, Data::UserLevel, defaultTime);
    QTime time = value.toTime();
    if (!time.isValid())
        time = QTime::fromString(value.toString(), QStringLiteral("hh:mm"));
    return time.isValid() ? time : defaultTime;
}

// Gauss's rule for the Gregorian calendar.
QDate easterSunday(int year)
{
    // Example for 2024: a = 10, h = 4, l = 5, m = 0, so h + l - 7m + 114 = 123; 123 / 31 gives
    // month 3 and 123 % 31 + 1 gives day 31, 31 March.
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

} // namespace

QTime calendarRowTime(int row, int factor)
{
    return timeSetting("workFav/Start", DefaultStart).addSecs(row * calendarVisibleInterval() * factor * 60);
}

int calendarRowCount(int factor)
{
    const int seconds = timeSetting("workFav/Start", DefaultStart).secsTo(timeSetting("workFav/End", DefaultEnd));
    if (seconds < 0 || factor <= 0)
        return 1;
    // From 07:00 to 20:30 are 810 minutes; with 15-minute rows that is 54 steps, and the added 1
    // makes 55 rows, the last starting at 20:30.
    return seconds / 60 / (factor * calendarVisibleInterval()) + 1;
}

int calendarInterval()
{
    const int interval = Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
    return interval > 0 ? interval : 15;
}

int calendarVisibleInterval()
{
    const int interval = calendarInterval();
    const int visible = Socket::value("Calendar/visibleinterval", Data::UserLevel, 15).toInt();
    // With an interval of 15, a visible 30 is accepted, while 20 is refused and rows use 15.
    if (visible > 0 && visible % interval == 0)
        return visible;
    static QMutex mutex;
    static QSet<int> logged;
    QMutexLocker lock(&mutex);
    if (!logged.contains(visible)) {
        logged.insert(visible);
        qWarning() << "Calendar/visibleinterval" << visible << "is no multiple of Calendar/interval" << interval
                   << "; rows use" << interval << "minutes";
    }
    return interval;
}

int calendarSlotRatio()
{
    return qMax(1, calendarVisibleInterval() / calendarInterval());
}

int calendarRowsForUnits(int units, int ratio)
{
    ratio = qMax(1, ratio);
    // Rounds up: 3 units at ratio 2 take (3 + 1) / 2 = 2 rows, and 0 units still take one.
    // calendarUnitsForRows() turns those 2 rows into 4 units, so the two are not exact inverses.
    return qMax(1, (units + ratio - 1) / ratio);
}

int calendarUnitsForRows(int firstRow, int lastRow, int ratio)
{
    return (lastRow - firstRow + 1) * qMax(1, ratio);
}

bool isPublicHoliday(const QDate &date)
{
    if (!date.isValid())
        return false;
    static const int fixed[][2] = {{1, 1}, {2, 24}, {5, 1}, {6, 23}, {6, 24}, {8, 20}, {12, 24}, {12, 25}, {12, 26}};
    for (const auto &day : fixed) {
        if (date.month() == day[0] && date.day() == day[1])
            return true;
    }
    const QDate easter = easterSunday(date.year());
    return date == easter.addDays(-2) || date == easter || date == easter.addDays(49);
}

QStringList publicHolidays()
{
    QStringList list;
    // Tests each day once, so the list is in date order without duplicates.
    for (QDate day(2017, 1, 1); day.year() <= 2026; day = day.addDays(1)) {
        if (isPublicHoliday(day))
            list << day.toString(QStringLiteral("d.M.yy"));
    }
    return list;
}
