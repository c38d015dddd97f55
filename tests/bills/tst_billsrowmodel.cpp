/*
 * Checks the amounts, edits and signals of BillsRowModel against figures worked out beforehand. A
 * test builds rows with row(), wraps them in a model through model(), changes a cell or the visit,
 * and then reads back cell texts, stored rows and signals. Prices, coefficients and VAT come from
 * one TablePricing that initTestCase() installs and cleanupTestCase() takes out again, while firm
 * settings such as the number of decimals go through host. Those settings are emptied before each
 * data row, so a test has to set the ones it depends on itself.
 */
#include "client/src/bills/billpricing.h"
#include "client/src/bills/billsrowmodel.h"
#include "data/core/registry.h"
#include "tests/bills/billshost.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QtTest>


namespace {

// Prices, coefficients and VAT by code, as a price list would give them.
class TablePricing : public BillPricing
{
public:
    // Keyed by code and price kind. Kind 10 answers for Fund models (model kind 0) and kind 20 for
    // cash models (model kind 1), so a code entered under one kind has no price under the other.
    QHash<QPair<QByteArray, int>, QString> prices;
    QHash<QByteArray, QString> coefficients;
    QHash<QPair<QByteArray, QByteArray>, QString> profileCoefficients; // code, profile
    QHash<QByteArray, double> vat;

    // Date, profile and the unnamed number are ignored. A code missing under the given kind gives
    // a null string rather than "0".
    QString clinicPriceForCode(const QByteArray &code, int kind, int, const QByteArray &, const QDate &) const override
    {
        return prices.value({code, kind});
    }
    // The most specific answer wins: first the fixed "1" for code 5999 and visit types 33 and 31,
    // then the coefficient for code and profile, then the one for the code alone. An unknown code
    // ends as a null string.
    QString fundCoefficient(const QDate &, const QByteArray &code, const QByteArray &profile, const QString &appType,
                            int) const override
    {
        if (code == "5999" || appType == QLatin1String("33") || appType == QLatin1String("31"))
            return QStringLiteral("1");
        return profileCoefficients.value({code, profile}, coefficients.value(code));
    }
    // An unlisted code gives 0.0, which cashCodeMarksVat() relies on for "RET".
    double vatPercentForCode(const QByteArray &code, int) const override { return vat.value(code); }
};

// The defaults make a euro row with no code, no discount or coefficient, and a first multiplier of
// 0. The visit date lies after the change to the euro in 2011, so a test about kroons has to ask
// for them through cur.
Data::BillRow row(double price, double amount, const QByteArray &multiplier2 = QByteArray(),
                  const QString &cur = QStringLiteral("EUR"), const QByteArray &code = QByteArray())
{
    Data::BillRow r;
    r.setPrice(price);
    r.setAmount(amount);
    r.setMultiplier1(0);
    r.setMultiplier2(multiplier2);
    r.setServiceCode(code);
    r.setVisitDate(QDate(2024, 3, 1));
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("cur"), cur);
    r.setParameters(parameters);
    return r;
}

} // namespace

class TestBillsRowModel : public QObject
{
    Q_OBJECT

    BillsHost host;
    // Built over host in initTestCase() and kept for the whole run; a raw pointer, so
    // cleanupTestCase() deletes it.
    Socket *socket = nullptr;
    TablePricing pricing;

    // The caller owns the model. Settings that shape its figures are put into host before this
    // call; appType is narrowed to eight bits on its way into the visit.
    std::unique_ptr<BillsRowModel> model(int kind, const Data::BillRowList &rows, int appType = 0)
    {
        Data::Appoint appoint;
        appoint.setAppType(quint8(appType));
        auto m = std::make_unique<BillsRowModel>(appoint, 2, kind, rows, false);
        // The tester follows the model's signals and turns a breach of Qt's model rules into a
        // test failure. The model is its parent, so both go together.
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m.get());
        return m;
    }

    // Reads the total from the signal, since recalcTotal() hands it out there: the first argument
    // is the text, the second tells whether it is in euros. When the signal does not come exactly
    // once, the text returned matches no expected sum and *eur stays as the caller left it.
    static QString total(BillsRowModel &m, bool *eur = nullptr)
    {
        QSignalSpy spy(&m, &BillsRowModel::totalChanged);
        m.recalcTotal();
        if (spy.count() != 1)
            return QStringLiteral("no signal");
        if (eur)
            *eur = spy.at(0).at(1).toBool();
        return spy.at(0).at(0).toString();
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // An empty cache: the price list knows no descriptions.
        QSqlDatabase cache = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        cache.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(cache.open());
        socket = new Socket(&host);
        // The sets overlap on purpose: 7001 has a Fund price and coefficient, A100 has VAT, and
        // RET and SOOD carry negative prices, one for a return and the other for a discount code.
        pricing.prices.insert({"7001", 10}, QStringLiteral("12.50"));
        pricing.prices.insert({"5999", 10}, QStringLiteral("99.00"));
        pricing.prices.insert({"A100", 20}, QStringLiteral("40"));
        pricing.prices.insert({"RET", 20}, QStringLiteral("-30"));
        pricing.prices.insert({"SOOD", 20}, QStringLiteral("-10"));
        pricing.coefficients.insert("7001", QStringLiteral("0.8"));
        pricing.vat.insert("A100", 0.2);
        // The pointer is installed once for all tests and is not owned by the receiver; pricing is
        // a member, so it outlives the models built here.
        setBillPricing(&pricing);
    }
    void cleanupTestCase()
    {
        // Withdrawn while pricing still exists, so that no pointer to it is left behind when the
        // test object goes.
        setBillPricing(nullptr);
        delete socket;
    }
    // QtTest runs this before each data row as well, so a precision set for one row cannot reach
    // the next.
    void init()
    {
        host.firmSettings.clear();
    }

    void rounding_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("precision");
        QTest::addColumn<Data::BillRow>("row");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("sum");
        QTest::newRow("Fund 10 x 0.5 x 3") << 0 << 2 << row(10.00, 3, "0.5") << "5.00" << "15.00";
        QTest::newRow("Fund 10.01 x 0.333") << 0 << 2 << row(10.01, 1, "0.333") << "3.33" << "3.33";
        // 0.05 x 0.5 is 0.025, exactly between two cents, and has to go up to 0.03.
        QTest::newRow("Fund 0.05 x 0.5 half away") << 0 << 2 << row(0.05, 1, "0.5") << "0.03" << "0.03";
        QTest::newRow("Fund empty coefficient counts 1") << 0 << 2 << row(7.25, 2) << "7.25" << "14.50";
        QTest::newRow("cash 10%") << 1 << 2 << row(100, 1, "10%") << "90.00" << "90.00";
        QTest::newRow("cash 15 off") << 1 << 2 << row(100, 2, "15") << "85.00" << "170.00";
        // A discount larger than the price never pays out.
        QTest::newRow("cash 120 off") << 1 << 2 << row(100, 1, "120") << "0.00" << "0.00";
        // With no decimals the unit is rounded first, 10.50 to 11, and the text has no decimal
        // point at all.
        QTest::newRow("cash precision 0") << 1 << 0 << row(10.50, 1) << "11" << "11";
        // As a double 2.675 lies slightly below its decimal value, so rounding the raw binary
        // number would give 2.67. The expected 2.68 needs a rounding that allows for this.
        QTest::newRow("cash 2.675 half away") << 1 << 2 << row(2.675, 1) << "2.68" << "2.68";
    }
    void rounding()
    {
        QFETCH(int, kind);
        QFETCH(int, precision);
        QFETCH(Data::BillRow, row);
        QFETCH(QString, unit);
        QFETCH(QString, sum);
        host.setFirm("Bills/serviceComma", precision);
        auto m = model(kind, {row});
        QCOMPARE(m->index(0, BillsRowModel::Price).data().toString(), unit);
        QCOMPARE(m->index(0, BillsRowModel::Sum).data().toString(), sum);
    }

    void total_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("precision");
        QTest::addColumn<Data::BillRowList>("rows");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("eur");
        const QString eek = QStringLiteral("EEK");
        QTest::newRow("no rows") << 1 << 2 << Data::BillRowList() << "0.00" << true;
        // One euro row brings the total into euros: the two kroon rows, 156.47 together, count as
        // 10.00 and the third adds 5.00.
        QTest::newRow("kroons and euros") << 1 << 2 << Data::BillRowList{row(100, 1, "", eek), row(56.47, 1, "", eek), row(5, 1)}
                                          << "15.00" << true;
        // With kroon rows only, nothing is converted and the flag says the total is not in euros.
        // An empty bill, above, does count as euros.
        QTest::newRow("kroons alone") << 1 << 2 << Data::BillRowList{row(156.47, 1, "", eek)} << "156.47" << false;
        QTest::newRow("precision 0") << 1 << 0 << Data::BillRowList{row(10.50, 1), row(1.2, 1)} << "12" << true;
        QTest::newRow("Fund rows by their factor") << 0 << 2 << Data::BillRowList{row(10, 3, "0.5"), row(10.01, 1, "0.333")}
                                                   << "18.33" << true;
        // A Fund row adds up as its rounded factor times the price, not as its shown unit price
        // times the amount: 0.999 x 10.01 is 10.00, where 3.33 x 3 would be 9.99.
        QTest::newRow("Fund factor rounded before the price")
            << 0 << 2 << Data::BillRowList{row(10.01, 3, "0.333"), row(0.05, 1, "0.5")} << "10.03" << true;
        // The factor is 0.333 x 3 = 0.999, and 0.999 x 10.01 rounds to 10.000; with 14.500 that
        // makes 24.500. Adding up the shown unit price instead, 3.333 x 3 = 9.999, would give
        // 24.499.
        QTest::newRow("Fund rows at precision 3")
            << 0 << 3 << Data::BillRowList{row(10.01, 3, "0.333"), row(7.25, 2)} << "24.500" << true;
        // A cash row adds up as its shown unit price, after the row's discount, times the amount.
        QTest::newRow("cash discounts rounded per unit")
            << 1 << 2 << Data::BillRowList{row(2.675, 3), row(100, 2, "10%"), row(100, 1, "15"), row(100, 1, "120")}
            << "273.04" << true;
        // 12.3456 becomes 12.346 per unit and 24.692 for two; 0.0005 goes up to 0.001, which makes
        // 24.693.
        QTest::newRow("cash precision 3") << 1 << 3 << Data::BillRowList{row(12.3456, 2), row(0.0005, 1)} << "24.693" << true;
    }
    void total()
    {
        QFETCH(int, kind);
        QFETCH(int, precision);
        QFETCH(Data::BillRowList, rows);
        QFETCH(QString, total);
        QFETCH(bool, eur);
        host.setFirm("Bills/serviceComma", precision);
        auto m = model(kind, rows);
        // Starts as the opposite of the expected flag, so the comparison fails if total() never
        // writes it.
        bool inEuros = !eur;
        // The fetched string named total hides the method, hence this->.
        QCOMPARE(this->total(*m, &inEuros), total);
        QCOMPARE(inEuros, eur);
    }

    void edits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Data::BillRow>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("multiplier1");
        QTest::addColumn<QString>("multiplier2");
        QTest::addColumn<QString>("cur");
        // The price list has 99.00 for 5999, so a row at 250 shows whether an edit overwrites a
        // price entered by hand.
        Data::BillRow handPriced = row(250, 1, "1", QStringLiteral("EUR"), "5999");
        handPriced.setMultiplier1(1);
        Data::BillRow fundRow = row(12.5, 1, "0.8", QStringLiteral("EUR"), "7001");
        fundRow.setMultiplier1(1);
        // A decimal comma is understood and stored as 0.4, whereas the next row's "0.5" leaves the
        // multiplier at 0.
        QTest::newRow("0,4 taken") << 1 << row(10, 1) << 10 << QVariant("0,4") << 10.0 << 1.0 << 0.4 << "" << "EUR";
        QTest::newRow("0.5 ignored") << 1 << row(10, 1) << 10 << QVariant("0.5") << 10.0 << 1.0 << 0.0 << "" << "EUR";
        QTest::newRow("negative price is 0") << 1 << row(10, 1) << 6 << QVariant(-5) << 0.0 << 1.0 << 0.0 << "" << "EUR";
        QTest::newRow("discount comma") << 1 << row(10, 1) << 5 << QVariant("2,5") << 10.0 << 1.0 << 0.0 << "2.5" << "EUR";
        // The list price is -30: the row gets the price 30 and the sign moves to the quantity,
        // which becomes -1.
        QTest::newRow("returned code") << 1 << row(0, 0) << 2 << QVariant("RET") << 30.0 << -1.0 << 0.0 << "" << "EUR";
        QTest::newRow("cash code, quantity 0 becomes 1") << 1 << row(0, 0) << 2 << QVariant("A100") << 40.0 << 1.0 << 0.0 << "" << "EUR";
        // A code fills in price, coefficient and first multiplier from the price list, but a
        // quantity that is already there, 2 here, stays.
        QTest::newRow("Fund code") << 0 << row(0, 2) << 2 << QVariant("7001") << 12.5 << 2.0 << 1.0 << "0.8" << "EUR";
        QTest::newRow("Fund empty coefficient looked up") << 0 << fundRow << 5 << QVariant("") << 12.5 << 1.0 << 1.0 << "0.8" << "EUR";
        // The visit date decides the currency of a Fund row: the last day of 2010 gives kroons,
        // the next day euros.
        QTest::newRow("Fund date before 2011") << 0 << fundRow << 9 << QVariant(QDate(2010, 12, 31)) << 12.5 << 1.0 << 1.0 << "0.8" << "EEK";
        QTest::newRow("Fund date 2011") << 0 << fundRow << 9 << QVariant(QDate(2011, 1, 1)) << 12.5 << 1.0 << 1.0 << "0.8" << "EUR";
        QTest::newRow("5999 keeps its price") << 0 << handPriced << 9 << QVariant(QDate(2024, 5, 2)) << 250.0 << 1.0 << 1.0 << "1" << "EUR";
        QTest::newRow("description not taken") << 1 << row(10, 1) << 3 << QVariant("x") << 10.0 << 1.0 << 0.0 << "" << "EUR";
    }
    void edits()
    {
        QFETCH(int, kind);
        QFETCH(Data::BillRow, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        auto m = model(kind, {row});
        QSignalSpy resets(m.get(), &QAbstractItemModel::modelReset);
        QSignalSpy totals(m.get(), &BillsRowModel::totalChanged);
        QVERIFY(m->setData(m->index(0, column), value));
        // One edit gives exactly one reset and one new total, also when the value is ignored. A
        // reset invalidates indexes taken before it, so the row is read anew afterwards.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(totals.count(), 1);
        const Data::BillRow after = m->rows().at(0);
        QTEST(after.price(), "price");
        QTEST(after.amount(), "amount");
        QTEST(after.multiplier1(), "multiplier1");
        QTEST(QString::fromUtf8(after.multiplier2()), "multiplier2");
        QTEST(after.parameters().value(QStringLiteral("cur")), "cur");
        if (column == BillsRowModel::Description)
            QCOMPARE(after.serviceDesc(), row.serviceDesc());
    }

    // A cash row's discount column tells what comes off each unit, as its price and sum beside it
    // are charged: at fewer decimals than cents the unit is rounded after the discount, and an
    // amount or share typed finer than that takes off what the rounding leaves (worked out by hand
    // below). What was typed stays the row's, to be edited again.
    void discountColumnShowsWhatIsCharged_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("sum"); // two units
        QTest::addColumn<QString>("kept");
        QTest::newRow("1,25 at 2") << 2 << 10.0 << "1,25" << "1.25" << "8.75" << "17.50" << "1.25";
        // 10 - 1.25 = 8.75 is charged as 8.8, so the column shows 10.0 - 8.8 = 1.2. Where rounding
        // takes nothing away from the discount, as at two decimals, it shows what was typed,
        // percent sign included.
        QTest::newRow("1,25 at 1") << 1 << 10.0 << "1,25" << "1.2" << "8.8" << "17.6" << "1.25";
        QTest::newRow("1,25 at 0") << 0 << 10.0 << "1,25" << "1" << "9" << "18" << "1.25";
        QTest::newRow("12,5% at 2") << 2 << 10.0 << "12,5%" << "12.5%" << "8.75" << "17.50" << "12.5%";
        QTest::newRow("12,5% at 1") << 1 << 10.0 << "12,5%" << "1.2" << "8.8" << "17.6" << "12.5%";
        QTest::newRow("12,5% at 0") << 0 << 10.0 << "12,5%" << "1" << "9" << "18" << "12.5%";
        QTest::newRow("2 at 2") << 2 << 10.0 << "2" << "2" << "8.00" << "16.00" << "2";
        QTest::newRow("2 at 1") << 1 << 10.0 << "2" << "2" << "8.0" << "16.0" << "2";
        QTest::newRow("2 at 0") << 0 << 10.0 << "2" << "2" << "8" << "16" << "2";
        QTest::newRow("10% at 0") << 0 << 10.0 << "10%" << "10%" << "9" << "18" << "10%";
        // 10.40 is charged as 10 with or without 0.40 off; 10.60 is 11, and 10.20 after 0.40 off is 10.
        QTest::newRow("0,4 of 10.40 at 0") << 0 << 10.4 << "0,4" << "0" << "10" << "20" << "0.4";
        QTest::newRow("0,4 of 10.60 at 0") << 0 << 10.6 << "0,4" << "1" << "10" << "20" << "0.4";
        QTest::newRow("0,4 of 10.60 at 2") << 2 << 10.6 << "0,4" << "0.4" << "10.20" << "20.40" << "0.4";
        QTest::newRow("none at 0") << 0 << 10.0 << "" << "" << "10" << "20" << "";
    }
    void discountColumnShowsWhatIsCharged()
    {
        QFETCH(int, precision);
        QFETCH(double, price);
        QFETCH(QString, typed);
        host.setFirm("Bills/serviceComma", precision);
        auto m = model(1, {row(price, 2)});
        QVERIFY(m->setData(m->index(0, BillsRowModel::Multiplier2), typed));
        QTEST(m->index(0, BillsRowModel::Multiplier2).data().toString(), "discount");
        QTEST(m->index(0, BillsRowModel::Price).data().toString(), "unit");
        QTEST(m->index(0, BillsRowModel::Sum).data().toString(), "sum");
        // The edit role gives back what was typed, with the comma turned into a point, and agrees
        // with the stored row; only the display role follows the rounding.
        QTEST(m->index(0, BillsRowModel::Multiplier2).data(Qt::EditRole).toString(), "kept");
        QTEST(QString::fromUtf8(m->rows().at(0).multiplier2()), "kept");
    }

    void cashCodeMarksVat()
    {
        auto m = model(1, {row(0, 1)});
        QVERIFY(m->setData(m->index(0, BillsRowModel::Code), "A100"));
        QCOMPARE(m->rows().at(0).parameters().value(QStringLiteral("vatPercent")), QStringLiteral("0.2"));
        QCOMPARE(m->rows().at(0).parameters().value(QStringLiteral("vat")), QStringLiteral("true"));
        // A second code must overwrite both VAT parameters; "RET" has no VAT entry, so nothing of
        // A100's 0.2 may remain.
        QVERIFY(m->setData(m->index(0, BillsRowModel::Code), "RET"));
        QCOMPARE(m->rows().at(0).parameters().value(QStringLiteral("vatPercent")), QStringLiteral("0"));
        QCOMPARE(m->rows().at(0).parameters().value(QStringLiteral("vat")), QStringLiteral("false"));
    }

    void discountCodePricesOrdinaryRows()
    {
        // A code named in this setting is priced as a percentage of the other rows. The list price
        // -10 then means 10% of 50 + 30.05 = 80.05, which is 8.005 and rounds to -8.01, leaving a
        // total of 72.04. Unlike for "RET", the minus stays in the price and the quantity stays 1.
        host.setFirm("Bills/addDiscountCodes", QStringLiteral("SOOD,ALE"));
        auto m = model(1, {row(50, 1), row(30.05, 1), row(0, 1)});
        QVERIFY(m->setData(m->index(2, BillsRowModel::Code), "SOOD"));
        QCOMPARE(m->index(2, BillsRowModel::Price).data().toString(), QStringLiteral("-8.01"));
        QCOMPARE(m->rows().at(2).amount(), 1.0);
        QCOMPARE(total(*m), QStringLiteral("72.04"));
    }

    void visitTypes33And31TakeCoefficientOne()
    {
        auto m = model(0, {row(0, 1)}, 33);
        QVERIFY(m->setData(m->index(0, BillsRowModel::Code), "7001"));
        // 7001 has 0.8 in the table, so "1" can only come from the visit type reaching the
        // coefficient lookup.
        QCOMPARE(m->rows().at(0).multiplier2(), QByteArray("1"));
    }

    // Another profile or visit type: each Fund row takes its coefficient for them, priced and
    // totalled as when the cell is emptied; a cash row's discount is dropped.
    void profileChange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Data::BillRow>("row");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("appType");
        QTest::addColumn<QString>("multiplier2");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("total");
        Data::BillRow fundRow = row(12.5, 1, "0.8", QStringLiteral("EUR"), "7001");
        fundRow.setMultiplier1(1);
        QTest::newRow("Fund, the profile's own coefficient") << 0 << fundRow << QByteArray("A67") << "1" << "0.5" << "6.25" << "12.50";
        // A66 has no coefficient of its own in the table, so the code's 0.8 applies: 12.50 x 0.8 =
        // 10.00 per row.
        QTest::newRow("Fund, the code's coefficient") << 0 << fundRow << QByteArray("A66") << "2" << "0.8" << "10.00" << "20.00";
        QTest::newRow("Fund, visit type 33") << 0 << fundRow << QByteArray("A66") << "33" << "1" << "12.50" << "25.00";
        QTest::newRow("cash, the discount goes") << 1 << row(100, 1, "10%") << QByteArray("A67") << "1" << "" << "100.00" << "200.00";
    }
    void profileChange()
    {
        QFETCH(int, kind);
        QFETCH(Data::BillRow, row);
        QFETCH(QByteArray, profile);
        QFETCH(QString, appType);
        pricing.profileCoefficients.insert({"7001", "A67"}, QStringLiteral("0.5"));
        auto m = model(kind, {row, row});
        QSignalSpy totals(m.get(), &BillsRowModel::totalChanged);
        m->setProfile(profile, appType);
        // Removed before the first comparison, because a failing one returns at once and would
        // leave the entry for later tests. The coefficients must therefore be looked up within
        // setProfile().
        pricing.profileCoefficients.clear();
        QCOMPARE(m->appointProfile(), profile);
        for (int r = 0; r < 2; ++r) {
            QTEST(QString::fromUtf8(m->rows().at(r).multiplier2()), "multiplier2");
            QTEST(m->index(r, BillsRowModel::Price).data().toString(), "unit");
        }
        // Two rows of that price each.
        QCOMPARE(totals.count(), 1);
        QTEST(totals.at(0).at(0).toString(), "total");
    }

    // The model over another bill's rows: its views are told whenever they have rows to show
    // before or after, and a new row takes the new visit either way.
    void resetToAnotherBill_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("told");
        QTest::newRow("rows to none") << 2 << 0 << true;
        QTest::newRow("none to rows") << 0 << 1 << true;
        QTest::newRow("rows to rows") << 1 << 2 << true;
        QTest::newRow("none to none") << 0 << 0 << false;
    }

    void resetToAnotherBill()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, told);
        const auto rows = [](int count) {
            Data::BillRowList list;
            for (int i = 0; i < count; ++i)
                list << row(10 + i, 1);
            return list;
        };
        auto m = model(1, rows(before));
        QSignalSpy resets(m.get(), &QAbstractItemModel::modelReset);
        Data::Appoint visit;
        visit.setAppDate(QDate(2024, 5, 6));
        m->reset(visit, 3, rows(after));
        QCOMPARE(resets.count(), told ? 1 : 0);
        QCOMPARE(m->rowCount(), after);
        // Holds for none to none as well: the new visit is taken over even when no reset is
        // signalled.
        QCOMPARE(m->newRow().visitDate(), QDate(2024, 5, 6));
    }

    void outOfRange()
    {
        auto m = model(1, {row(10, 1), row(20, 1)});
        const QModelIndex beyond = m->index(5, 3);
        // The model hands out valid indexes past its last row, so data() and setData() have to
        // check the row themselves. Text cells are then empty and the sum reads "0.00".
        QVERIFY(beyond.isValid());
        QCOMPARE(m->data(beyond).toString(), QString());
        QCOMPARE(m->index(5, BillsRowModel::Sum).data().toString(), QStringLiteral("0.00"));
        QSignalSpy resets(m.get(), &QAbstractItemModel::modelReset);
        QVERIFY(!m->setData(beyond, 1));
        // Column 6 is the price and can be edited, but only through the edit role; the refused
        // write leaves 10.0 in place and signals nothing.
        QVERIFY(!m->setData(m->index(0, 6), 1, Qt::DisplayRole));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(m->rows().at(0).price(), 10.0);
    }

    void flags()
    {
        // The codes differ in length only: with six characters the first multiplier can be edited,
        // with five it cannot.
        auto cash = model(1, {row(10, 1, "", QStringLiteral("EUR"), "123456"), row(10, 1, "", QStringLiteral("EUR"), "12345")});
        QVERIFY(!(cash->flags(cash->index(0, BillsRowModel::Sum)) & Qt::ItemIsEditable));
        QVERIFY(!(cash->flags(cash->index(0, BillsRowModel::Tooth)) & Qt::ItemIsEditable));
        QVERIFY(cash->flags(cash->index(0, BillsRowModel::Multiplier1)) & Qt::ItemIsEditable);
        QVERIFY(!(cash->flags(cash->index(1, BillsRowModel::Multiplier1)) & Qt::ItemIsEditable));
        // Set after the model was built and still effective, so flags() must read the setting when
        // asked.
        host.setFirm("Bills/cashTooth", true);
        QVERIFY(cash->flags(cash->index(0, BillsRowModel::Tooth)) & Qt::ItemIsEditable);
        QCOMPARE(cash->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Soodustus EUR/%"));
        auto fund = model(0, {});
        QCOMPARE(fund->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Koef"));
        QCOMPARE(fund->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Koef1"));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestBillsRowModel)
#include "tst_billsrowmodel.moc"
