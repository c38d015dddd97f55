/*
 * Checks the money arithmetic: rounding an amount to cents or to a number of decimals, rounding
 * cents to five, writing text and converting from kroons. Amounts go in as doubles, while cents
 * are 64-bit integers. A slot ending in _data fills the rows, and QtTest then runs the slot of the
 * same name once for each row. Halves round away from zero, and negative amounts mirror positive
 * ones.
 */
#include "data/core/money.h"

#include <QtTest>

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void toCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("2.675 held below the half") << 2.675 << qint64(268);
        // In binary 1.005 * 100 comes to just under 100.5, so plain rounding would give 100 and
        // not 101.
        QTest::newRow("1.005 held below the half") << 1.005 << qint64(101);
        QTest::newRow("19.99") << 19.99 << qint64(1999);
        QTest::newRow("half a cent") << 0.005 << qint64(1);
        QTest::newRow("negative half away from zero") << -12.345 << qint64(-1235);
        // Whatever makes up for the binary error must be small enough to leave 0.49 cents at 0.
        QTest::newRow("just under the half") << 0.0049 << qint64(0);
        QTest::newRow("large") << 1234567.89 << qint64(123456789);
    }
    void toCents()
    {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(Money::toCents(amount), cents);
    }

    void round_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("2 places") << 2.675 << 2 << 2.68;
        QTest::newRow("0 places, half up") << 10.5 << 0 << 11.0;
        QTest::newRow("0 places, negative half") << -10.5 << 0 << -11.0;
        QTest::newRow("3 places") << 1.6665 << 3 << 1.667;
        QTest::newRow("3 places, below half") << 3.3333 << 3 << 3.333;
        QTest::newRow("1 place") << 0.25 << 1 << 0.3;
    }
    void round()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        QCOMPARE(Money::round(amount, decimals), rounded);
    }

    void fiveCents_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<qint64>("rounded");
        // Indexed by the last digit: 1002 gives 1000, 1003 and 1007 give 1005, 1008 gives 1010.
        const qint64 expected[] = {0, 0, 0, 5, 5, 5, 5, 5, 10, 10};
        for (qint64 c = 0; c <= 9; ++c) {
            QTest::addRow("%lld cents", c) << 1000 + c << 1000 + expected[c];
            QTest::addRow("-%lld cents", c) << -(1000 + c) << -(1000 + expected[c]);
        }
    }
    void fiveCents()
    {
        QFETCH(qint64, cents);
        QFETCH(qint64, rounded);
        QCOMPARE(Money::roundToFiveCents(cents), rounded);
    }

    void textAndKroons()
    {
        QCOMPARE(Money::text(-2000), QStringLiteral("-20.00"));
        QCOMPARE(Money::text(5), QStringLiteral("0.05"));
        // The sign has to be written apart from the whole units, as -5 / 100 is 0 and has no sign.
        QCOMPARE(Money::text(-5), QStringLiteral("-0.05"));
        QCOMPARE(Money::text(0), QStringLiteral("0.00"));
        QCOMPARE(Money::text(123456789012), QStringLiteral("1234567890.12"));
        // A stored amount is rounded as money, not as the binary double it is held in.
        QCOMPARE(Money::amountText(1.005), QStringLiteral("1.01"));
        QCOMPARE(Money::amountText(-12.345), QStringLiteral("-12.35"));
        // 156.47 / 15.6466 is about 10.0003, which gives 1000 cents.
        QCOMPARE(Money::fromKroons(156.47), qint64(1000));
        QCOMPARE(Money::fromKroons(-15.6466), qint64(-100));
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
