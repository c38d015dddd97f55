// The payment schedule of a contract: amounts in cents that add up to the net total, and the
// pay days of short months.

#include "client/src/payors/contractschedule.h"
#include "data/core/money.h"

#include <QTest>

// Feeds ContractSchedule::compute with prepared Terms and compares the rows it returns. schedule
// checks exact dates and amounts as text, noNegativePart checks sums and signs in whole cents, and
// storedPartsStayWhileLocked checks that stored parts win over a new calculation. Each _data
// function supplies the rows its namesake fetches. The declaration lets Terms travel in a
// QVariant, which the test table columns need, and it has to stand outside any namespace.
Q_DECLARE_METATYPE(ContractSchedule::Terms)

namespace {

using ContractSchedule::Row;
using ContractSchedule::Terms;

// "dd.MM=amount" per row, the first payment first.
QStringList shown(const QList<Row> &rows)
{
    QStringList list;
    for (const Row &row : rows)
        list << row.date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('=') + Money::text(row.cents);
    return list;
}

// Sets the form date and today to the same day, so a test where they differ must change today
// afterwards, as the row kept by hand does. Fields not set here keep the defaults of Terms.
Terms terms(double total, int months, double percent, int payDay, const QDate &date)
{
    Terms t;
    t.listTotal = total;
    t.months = months;
    t.firstPercent = percent;
    t.payDay = payDay;
    t.formDate = date;
    t.today = date;
    return t;
}

} // namespace

class ContractScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void schedule_data()
    {
        QTest::addColumn<Terms>("terms");
        QTest::addColumn<QStringList>("rows");
        const QDate march15(2024, 3, 15);
        const QDate january15(2024, 1, 15);

        QStringList twelve{QStringLiteral("15.03.2024=210.00")};
        for (int i = 0; i < 12; ++i)
            twelve << QDate(2024, 4, 2).addMonths(i).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("=157.50");
        QTest::newRow("2100 in 12 months, 10 %, pay day 2") << terms(2100, 12, 10, 2, march15) << twelve;

        // The rest after 10 % is 2070.00, and a seventh rounds to 295.71. Seven of those make
        // 2069.97, so the first payment takes the missing 0.03: 230.00 becomes 230.03.
        QStringList seven{QStringLiteral("15.03.2024=230.03")};
        for (int i = 0; i < 7; ++i)
            seven << QDate(2024, 4, 1).addMonths(i).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("=295.71");
        QTest::newRow("2300 in 7 months: the first takes the rest") << terms(2300, 7, 10, 1, march15) << seven;

        // The typed total replaces the list total of 2100. Three parts of 33.33 make 99.99, and as
        // there is no first payment at 0 % the last part takes the cent.
        Terms typed = terms(2100, 3, 0, 1, march15);
        typed.typedTotal = 100;
        QTest::newRow("typed 100 in 3: the last takes the rest")
            << typed
            << QStringList{"15.03.2024=0.00", "01.04.2024=33.33", "01.05.2024=33.33", "01.06.2024=33.34"};

        // 766.67 three times is one cent too much. The first payment of 0.00 would go to -0.01, so
        // the last part gives the cent up.
        QTest::newRow("2300 in 3 at 0 %: never a negative first payment")
            << terms(2300, 3, 0, 1, march15)
            << QStringList{"15.03.2024=0.00", "01.04.2024=766.67", "01.05.2024=766.67", "01.06.2024=766.66"};

        QTest::newRow("no period lists no parts") << terms(2100, 0, 0, 1, march15)
                                                  << QStringList{"15.03.2024=0.00"};

        // February is cut to the 29th, yet March is back on the 30th: each date is cut from the
        // wanted pay day, not from the date before it.
        QTest::newRow("pay day 30 in a leap February")
            << terms(300, 3, 0, 30, january15)
            << QStringList{"15.01.2024=0.00", "29.02.2024=100.00", "30.03.2024=100.00", "30.04.2024=100.00"};

        QTest::newRow("pay day 30 in a common February")
            << terms(200, 2, 0, 30, QDate(2023, 1, 15))
            << QStringList{"15.01.2023=0.00", "28.02.2023=100.00", "30.03.2023=100.00"};

        Terms fixed = terms(300, 3, 0, 31, january15);
        fixed.fixedFirst = true;
        fixed.fixedFirstDate = january15;
        QTest::newRow("fixed first date with pay day 31")
            << fixed << QStringList{"15.01.2024=0.00", "15.01.2024=100.00", "29.02.2024=100.00", "31.03.2024=100.00"};

        // 5 % off 2100 is 105, and paying 100 % at once leaves nothing for the 12 months, so one
        // row remains.
        Terms discountAll = terms(2100, 12, 100, 1, march15);
        discountAll.discount = QStringLiteral("5");
        QTest::newRow("discount with everything at once") << discountAll << QStringList{"15.03.2024=1995.00"};

        Terms discountHalf = terms(2100, 1, 50, 1, march15);
        discountHalf.discount = QStringLiteral("5");
        QTest::newRow("discount only with 100 %")
            << discountHalf << QStringList{"15.03.2024=1050.00", "01.04.2024=1050.00"};

        // No first payment row exists here: 2100 is split evenly into 12 times 175.00 although 10
        // % is set.
        Terms fromBill = terms(2100, 12, 10, 1, march15);
        fromBill.billLinked = true;
        QStringList fromBillRows;
        for (int i = 0; i < 12; ++i)
            fromBillRows << QDate(2024, 4, 1).addMonths(i).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("=175.00");
        QTest::newRow("made from a bill: the percentage is ignored") << fromBill << fromBillRows;

        // With manual set as well, a bill-linked contract does get a first row: 200 as typed,
        // dated today instead of the form date, and (1000 - 200) / 2 = 400.00 for each month.
        Terms manual = terms(1000, 2, 0, 5, march15);
        manual.billLinked = true;
        manual.manual = true;
        manual.typedFirst = 200;
        manual.billNo = QStringLiteral("H17");
        manual.today = QDate(2024, 3, 20);
        QTest::newRow("kept by hand: from today, first as typed")
            << manual << QStringList{"20.03.2024=200.00", "05.04.2024=400.00", "05.05.2024=400.00"};
    }

    // Every row of a schedule is paid money: none below zero, and together they are the total.
    void noNegativePart_data()
    {
        QTest::addColumn<Terms>("terms");
        QTest::addColumn<qint64>("totalCents");
        QTest::addColumn<int>("rowCount");
        const QDate december18(2026, 12, 18);
        // 100 cents over 36 months is 2.78 a month. Rounded to 3, the first 35 parts would take
        // 105 cents and leave -5 for the last one. 37 rows are the first payment and the 36 parts.
        Terms small = terms(0, 36, 0, 1, december18);
        small.typedTotal = 1;
        QTest::newRow("typed 1.00 in 36 months") << small << qint64(100) << 37;
        small.typedTotal = 1.3;
        QTest::newRow("typed 1.30 in 36 months") << small << qint64(130) << 37;
        // 25 paid against 5.40: the one row is held at 540 cents and nothing remains to split.
        Terms paidOver = terms(0, 1, 0, 1, december18);
        paidOver.typedTotal = 5.4;
        paidOver.typedFirst = 25;
        paidOver.billLinked = true;
        paidOver.manual = true;
        QTest::newRow("bill paid beyond its sum") << paidOver << qint64(540) << 1;
        Terms listPaidOver = terms(2100, 3, 0, 1, december18);
        listPaidOver.typedFirst = 2500;
        QTest::newRow("first typed beyond the list total") << listPaidOver << qint64(210000) << 1;
        Terms negative = terms(0, 2, 0, 1, december18);
        negative.typedTotal = -100;
        QTest::newRow("typed total below zero") << negative << qint64(0) << 1;
    }

    void noNegativePart()
    {
        QFETCH(Terms, terms);
        QFETCH(qint64, totalCents);
        QFETCH(int, rowCount);
        const QList<Row> rows = ContractSchedule::compute(terms);
        qint64 sum = 0;
        for (const Row &row : rows) {
            QVERIFY2(row.cents >= 0, qPrintable(shown(rows).join(QLatin1Char(' '))));
            sum += row.cents;
        }
        QCOMPARE(sum, totalCents);
        QCOMPARE(rows.size(), rowCount);
    }

    void schedule()
    {
        QFETCH(Terms, terms);
        QFETCH(QStringList, rows);
        QCOMPARE(shown(ContractSchedule::compute(terms)), rows);
    }

    // A calculation from these terms would give 0.00, 1050.00 and 1050.00 from May on; the lock
    // makes compute return the stored dates, amounts and part ids instead.
    void storedPartsStayWhileLocked()
    {
        Terms t = terms(2100, 2, 0, 1, QDate(2024, 5, 1));
        t.formLocked = true;
        t.storedDate = QDate(2024, 3, 15);
        for (int i = 0; i < 3; ++i) {
            Data::BillPart part;
            part.setPartId(40 + i);
            part.setPayDate(QDate(2024, 3, 15).addMonths(i));
            part.setPayAmount(i == 0 ? 100 : 1000);
            // Only the middle part has a bill, and its number sits in the part's parameters, from
            // where the row's billNo has to come.
            if (i == 1) {
                part.setBillId(7);
                Data::StringMap parameters;
                parameters.insert(QStringLiteral("billNo"), QStringLiteral("H7"));
                part.setParameters(parameters);
            }
            t.stored << part;
        }
        const QList<Row> rows = ContractSchedule::compute(t);
        QCOMPARE(shown(rows), (QStringList{"15.03.2024=100.00", "15.04.2024=1000.00", "15.05.2024=1000.00"}));
        QCOMPARE(rows[1].partId, 41u);
        QCOMPARE(rows[1].billNo, QStringLiteral("H7"));
    }
};

QTEST_GUILESS_MAIN(ContractScheduleTest)
#include "tst_contractschedule.moc"
