// The calendar's rows and length units, and the public holidays.

#include "client/src/calendar/timegrid.h"
#include "tests/calendar/calendarfixture.h"

#include <QtTest>

// Checks the functions that turn settings into calendar rows, visit lengths into rows and back,
// and dates into public holidays. The grid functions take no host as an argument, so each grid
// test first builds a CalendarHost with a Socket on it and writes its settings there; the unit and
// holiday functions are called with neither.
class TestTimeGrid : public QObject
{
    Q_OBJECT

private slots:
    void defaultGrid()
    {
        CalendarHost host;
        Socket socket(&host);
        // From 7:00 to 20:30 is 810 minutes, 54 steps of 15; the end time has a row of its own,
        // which makes 55.
        QCOMPARE(calendarRowCount(), 55);
        QCOMPARE(calendarRowTime(0), QTime(7, 0));
        QCOMPARE(calendarRowTime(1), QTime(7, 15));
        QCOMPARE(calendarRowTime(4), QTime(8, 0));
        QCOMPARE(calendarRowTime(54), QTime(20, 30));
        QCOMPARE(calendarSlotRatio(), 1);
    }

    void rowsFollowTheSettings_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QTime>("lastRow");
        // 480 minutes in steps of 30 are 16, plus the end row 17; each row holds 30 / 15 = 2
        // units.
        QTest::newRow("30-minute rows") << QVariant(QTime(8, 0)) << QVariant(QTime(16, 0)) << 30 << 15 << 17 << 2 << QTime(16, 0);
        // A row shorter than the interval is not accepted: the rows fall back to 15 minutes and
        // the ratio to 1.
        QTest::newRow("10 of 15 refused") << QVariant(QTime(7, 0)) << QVariant(QTime(20, 30)) << 10 << 15 << 55 << 1 << QTime(20, 30);
        // Longer than the interval but not a whole multiple of it, so it falls back in the same
        // way.
        QTest::newRow("20 of 15 refused") << QVariant(QTime(7, 0)) << QVariant(QTime(20, 30)) << 20 << 15 << 55 << 1 << QTime(20, 30);
        QTest::newRow("interval 0 counts as 15") << QVariant(QTime(7, 0)) << QVariant(QTime(8, 0)) << 15 << 0 << 5 << 1 << QTime(8, 0);
        // Times stored as strings work like QTime values: 60 / 20 + 1 = 4 rows, with a ratio of 20
        // / 10 = 2.
        QTest::newRow("times as text") << QVariant(QStringLiteral("09:00")) << QVariant(QStringLiteral("10:00")) << 20 << 10 << 4 << 2 << QTime(10, 0);
    }
    void rowsFollowTheSettings()
    {
        QFETCH(QVariant, start);
        QFETCH(QVariant, end);
        QFETCH(int, visible);
        QFETCH(int, interval);
        QFETCH(int, rows);
        QFETCH(int, ratio);
        QFETCH(QTime, lastRow);
        CalendarHost host;
        Socket socket(&host);
        // The settings sit at levels 2, 1, 2 and 0, so each has to be found at the level where it
        // was stored.
        host.set("workFav/Start", start, 2);
        host.set("workFav/End", end, 1);
        host.set("Calendar/visibleinterval", visible, 2);
        host.set("Calendar/interval", interval, 0);
        QCOMPARE(calendarRowCount(), rows);
        QCOMPARE(calendarSlotRatio(), ratio);
        QCOMPARE(calendarRowTime(rows - 1), lastRow);
    }

    void rowTimeWrapsPastMidnight()
    {
        CalendarHost host;
        Socket socket(&host);
        host.set("workFav/Start", QTime(23, 0), 2);
        // Six rows of 15 minutes after 23:00 make 0:30; a QTime carries no date, so the next day
        // does not show.
        QCOMPARE(calendarRowTime(6), QTime(0, 30));
    }

    void unitsAndRows_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("rows");
        QTest::newRow("one unit") << 1 << 1 << 1;
        QTest::newRow("three units") << 3 << 1 << 3;
        // A row begun counts as a whole one: 3 / 2 gives 2.
        QTest::newRow("odd units, ratio 2") << 3 << 2 << 2;
        QTest::newRow("even units, ratio 2") << 4 << 2 << 2;
        // Even a visit without length takes one row, so it can still be seen.
        QTest::newRow("zero units") << 0 << 2 << 1;
        QTest::newRow("ratio 0 as 1") << 2 << 0 << 2;
    }
    void unitsAndRows()
    {
        QFETCH(int, units);
        QFETCH(int, ratio);
        QFETCH(int, rows);
        QCOMPARE(calendarRowsForUnits(units, ratio), rows);
        // The way back takes the first and last row, both included, and yields full rows: 3 units
        // at ratio 2 become 2 rows and return as 4 units. qMax mirrors the rule that ratio 0
        // counts as 1.
        QCOMPARE(calendarUnitsForRows(5, 5 + rows - 1, ratio), rows * qMax(1, ratio));
    }

    void holidaysByRule_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("new year") << QDate(2024, 1, 1) << true;
        QTest::newRow("independence day") << QDate(2031, 2, 24) << true;
        // Easter 2024 is 31 March, and Good Friday lies two days before it.
        QTest::newRow("good friday 2024") << QDate(2024, 3, 29) << true;
        QTest::newRow("easter 2025") << QDate(2025, 4, 20) << true;
        // Pentecost is 49 days after Easter, which is 5 April in 2026.
        QTest::newRow("pentecost 2026") << QDate(2026, 5, 24) << true;
        QTest::newRow("good friday 2027") << QDate(2027, 3, 26) << true;
        QTest::newRow("easter monday is no holiday") << QDate(2025, 4, 21) << false;
        QTest::newRow("midsummer eve") << QDate(2030, 6, 23) << true;
        QTest::newRow("restoration of independence") << QDate(2028, 8, 20) << true;
        QTest::newRow("christmas eve") << QDate(2026, 12, 24) << true;
        QTest::newRow("an ordinary day") << QDate(2026, 3, 4) << false;
    }
    void holidaysByRule()
    {
        QFETCH(QDate, date);
        QFETCH(bool, holiday);
        QCOMPARE(isPublicHoliday(date), holiday);
    }

    void holidayListOf2017To2026()
    {
        const QStringList list = publicHolidays();
        // Twelve a year; the list this replaces counted 119 and missed one.
        QCOMPARE(list.size(), 120);
        // Entries are day, month and two-digit year without leading zeros, so a lookup for
        // "01.01.17" would miss.
        QCOMPARE(list.first(), QStringLiteral("1.1.17"));
        QCOMPARE(list.last(), QStringLiteral("26.12.26"));
        QVERIFY(list.contains(QStringLiteral("14.4.17"))); // Good Friday 2017
        QVERIFY(list.contains(QStringLiteral("4.6.17")));  // Pentecost 2017
        // Easter Monday 2017, left out of the list just as the rule leaves it out.
        QVERIFY(!list.contains(QStringLiteral("17.4.17")));
    }
};

// No test here creates a widget, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestTimeGrid)
#include "tst_timegrid.moc"
