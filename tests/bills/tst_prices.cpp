#include "client/src/bills/pricelistmodel.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/bills/priceitem.h"
#include "client/src/bills/priceentry.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/bills/clinicpricemodels.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/notifier.h"
#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "tests/support/linkfixture.h"
#include "client/src/cache/clinicmodels.h"
#include "tests/bills/billshost.h"
#include "tests/bills/pricefixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QAbstractItemView>
#include <QtTest>

namespace {

// Leaves the registration and licence numbers unset; tests that want them set them on the returned
// clinic.
Data::Clinic clinic(quint32 id, const QString &name, bool vatAll = false, const QVariantMap &parameters = {})
{
    Data::Clinic c;
    c.setId(id);
    c.setName(name);
    c.setParameters(parameters);
    c.setVatAll(vatAll);
    return c;
}

// Answers every message box, remembering its text.
class CountingNotifier : public Notifier
{
public:
    // A list rather than a counter, so that a test can check both how many messages came and what
    // they said.
    QStringList texts;
    // Opens no window, so a test that causes a message runs on without waiting for a click.
    void show(Kind, QWidget *, const QString &, const QString &text) override { texts << text; }
};

// A price list of type 1: a group with two codes, a sub-group, an empty group and a group whose
// codes have no prices; clinics 1 (company), 5 and 7.
void seedTree()
{
    // The first three numbers are the list type, the group and the sub-group. A row with code "0"
    // is the heading of its group or sub-group, and the last number rises with each row to give
    // the order.
    PriceFixture::code(1, 1, 0, QStringLiteral("0"), QStringLiteral("Uuringud"), 0, QString(), 0, 1);
    PriceFixture::code(1, 1, 0, QStringLiteral("7001"), QStringLiteral("Läbivaatus"), 0, QString(), 0, 2);
    PriceFixture::code(1, 1, 0, QStringLiteral("5999"), QStringLiteral("Visiiditasu"), 0, QString(), 0, 3);
    PriceFixture::code(1, 2, 0, QStringLiteral("0"), QStringLiteral("Ravi"), 0, QString(), 0, 4);
    PriceFixture::code(1, 2, 1, QStringLiteral("0"), QStringLiteral("Täidised"), 0, QString(), 0, 5);
    PriceFixture::code(1, 2, 1, QStringLiteral("7010"), QStringLiteral("Plomm"), 2, QString(), 0, 6);
    PriceFixture::code(1, 2, 1, QStringLiteral("7030"), QStringLiteral("Proteesi alus"), 5, QString(), 0, 7);
    PriceFixture::code(1, 3, 0, QStringLiteral("0"), QStringLiteral("Tühi"), 0, QString(), 0, 8);
    PriceFixture::code(1, 3, 0, QStringLiteral("7040"), QStringLiteral("Hinnata"), 0, QString(), 0, 9);
    PriceFixture::code(1, 4, 0, QStringLiteral("0"), QStringLiteral("Tühi alamrühm"), 0, QString(), 0, 10);
    PriceFixture::code(1, 4, 2, QStringLiteral("0"), QStringLiteral("Alamrühm"), 0, QString(), 0, 11);
    // Arguments are price list, code, clinic, price and, when given, the VAT rate. Clinic 0 is the
    // Fund's price and list 0 the general list. Code 7001 is split over two lists on purpose: a
    // model of list 2 has to take 50 from its own rows and 30 and 45 from the general list.
    PriceFixture::price(0, QStringLiteral("7001"), 0, 30);
    PriceFixture::price(0, QStringLiteral("7001"), 5, 45, 0.2);
    PriceFixture::price(2, QStringLiteral("7001"), 7, 50, 0.09);
    PriceFixture::price(2, QStringLiteral("5999"), 0, 5);
    PriceFixture::price(2, QStringLiteral("7010"), 0, 45);
    PriceFixture::price(2, QStringLiteral("7030"), 0, 200);
    // Priced only under list 1, so in a tree of list 2 this code counts as unpriced and its group
    // stays out.
    PriceFixture::price(1, QStringLiteral("7040"), 0, 10);
}

// Searches depth first, each row before its children. The code is read from column 1, but children
// hang under column 0, so the recursion takes the index of column 0. The result lies in column 1,
// and callers move to a price with siblingAtColumn. An unknown code gives an invalid index.
QModelIndex find(const QAbstractItemModel &model, const QString &code, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 1, parent);
        if (index.data().toString() == code)
            return index;
        const QModelIndex inner = find(model, code, model.index(row, 0, parent));
        if (inner.isValid())
            return inner;
    }
    return QModelIndex();
}

// Returns -1 when the query cannot be read, so a failed read is not taken for "no marked rows".
int changedRows()
{
    QSqlQuery query(QStringLiteral("SELECT count(*) FROM PriceList WHERE itemChanged = 1"));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestPrices : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are built in this order and destroyed in reverse. The cache is therefore open
        // before the constructor body creates tables, and the host outlives the socket that holds
        // its address.
        CacheDatabase cache;
        BillsHost host;
        Socket socket{&host};
        Fixture()
        {
            PriceFixture::createTables();
            // This is "today" for lookups given no date. It falls between 1 January 2024 and 1
            // July 2025, where the standard VAT rate is 0.22.
            host.serverTime = QDateTime(QDate(2025, 5, 5), QTime(12, 0));
            // Clinic 1 plays the company, whose price stands in where a clinic has none. The ids
            // run 1, 5, 7, while the models put the company first and then sort by name, so Pärnu
            // (7) comes before Tartu (5).
            ClinicListModel::setClinics(QVariant::fromValue(
                Data::ClinicList{clinic(1, QStringLiteral("Firma")), clinic(5, QStringLiteral("Tartu")),
                                 clinic(7, QStringLiteral("Pärnu"))}));
        }
    };

private slots:
    void initTestCase() { Data::registerTypes(); }

    void clinicPriceForCode_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("clinicId");
        QTest::addColumn<bool>("companyPrice");
        QTest::addColumn<bool>("fundWorks");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("expected");
        const QString none;
        // At clinic 5 the Fund's price is 30 and the clinic's 45. Age 10 gets 30 only while the
        // firm does Fund work; an adult or an unknown age (-1) gets 45.
        QTest::newRow("child pays the fund's price") << 10 << 5 << false << true << none << "30";
        QTest::newRow("adult pays the clinic's") << 40 << 5 << false << true << none << "45";
        QTest::newRow("no age: the clinic's") << -1 << 5 << false << true << none << "45";
        QTest::newRow("child without fund work") << 10 << 5 << false << false << none << "45";
        QTest::newRow("other clinic: the fund's") << 40 << 7 << false << true << none << "30";
        QTest::newRow("other clinic: the company's") << 40 << 7 << true << true << none << "12.5";
        // A discount with a per cent sign is a share, 45 - 4.5 = 40.5. Without the sign it is an
        // amount, and one above the price stops at 0 instead of giving -15.
        QTest::newRow("per cent") << 40 << 5 << false << true << "10%" << "40.5";
        QTest::newRow("amount above the price") << 40 << 5 << false << true << "60" << "0";
        QTest::newRow("amount") << 40 << 5 << false << true << "0.01" << "44.99";
    }

    void clinicPriceForCode()
    {
        QFETCH(int, age);
        QFETCH(int, clinicId);
        QFETCH(bool, companyPrice);
        QFETCH(bool, fundWorks);
        QFETCH(QString, discount);
        QFETCH(QString, expected);
        Fixture f;
        f.host.setFirm("Company/HK", fundWorks);
        PriceFixture::price(0, QStringLiteral("1001"), 0, 30);
        PriceFixture::price(0, QStringLiteral("1001"), 5, 45);
        // Added only for the row that expects it. Clinic 7 has no price of its own, so without
        // this row the lookup ends at the Fund's 30, and with it the company's 12.5 comes first.
        if (companyPrice)
            PriceFixture::price(0, QStringLiteral("1001"), 1, 12.5);
        QCOMPARE(Prices::clinicPriceForCode("1001", age, quint8(clinicId), discount, QDate(2025, 5, 5)), expected);
    }

    void clinicPriceFallbacksAndDiscounts()
    {
        Fixture f;
        // A price of 0 counts as no price and sends the lookup on to the company: A gives 20. B is
        // 0 in both places and stays "0". C has no clinic row at all and starts from the company's
        // 50.
        PriceFixture::price(0, QStringLiteral("A"), 5, 0);
        PriceFixture::price(0, QStringLiteral("A"), 1, 20);
        PriceFixture::price(0, QStringLiteral("B"), 5, 0);
        PriceFixture::price(0, QStringLiteral("B"), 1, 0);
        PriceFixture::price(0, QStringLiteral("C"), 1, 50);
        PriceFixture::price(0, QStringLiteral("D"), 5, 12345.67);
        const QDate day(2025, 5, 5);
        QCOMPARE(Prices::clinicPriceForCode("A", 40, 5, QString(), day), QStringLiteral("20"));
        QCOMPARE(Prices::clinicPriceForCode("B", 40, 5, QString(), day), QStringLiteral("0"));
        QCOMPARE(Prices::clinicPriceForCode("C", 40, 5, QStringLiteral("10%"), day), QStringLiteral("45"));
        QCOMPARE(Prices::clinicPriceForCode("C", 40, 5, QStringLiteral("60"), day), QStringLiteral("0"));
        // All the digits have to survive: QString::number with its default six significant digits
        // would give 12345.7.
        QCOMPARE(Prices::clinicPriceForCode("D", 40, 5, QString(), day), QStringLiteral("12345.67"));
        QCOMPARE(Prices::clinicPriceForCode("none", 40, 5, QStringLiteral("10%"), day), QStringLiteral("0"));
        QCOMPARE(Prices::clinicPriceForCode("none", 40, 5, QStringLiteral(""), day), QStringLiteral("0"));
        // An unknown code without a discount gives an empty text, not "0", so the caller can tell
        // a missing price from a free one. With the 10% discount above the same code gives "0".
        QVERIFY(Prices::clinicPriceForCode("none", 40, 5, QString(), day).isEmpty());
    }

    void currentMasterWinsOverTheGeneralList()
    {
        Fixture f;
        PriceFixture::master(1, QDate(2024, 1, 1), QStringLiteral("1"));
        PriceFixture::master(2, QDate(2025, 1, 1), QStringLiteral("1.1"));
        // Inserted current first, so that the order of the rows is not what decides.
        PriceFixture::price(2, QStringLiteral("1001"), 5, 60);
        PriceFixture::price(0, QStringLiteral("1001"), 5, 45);
        PriceFixture::price(1, QStringLiteral("1001"), 5, 50);
        // A master is in force from its start date until the next one starts: 1 March 2025 belongs
        // to master 2 and 1 March 2024 to master 1.
        QCOMPARE(Prices::currentPriceListMasterId(QDate(2025, 3, 1)), quint8(2));
        QCOMPARE(Prices::currentPriceListMasterId(QDate(2024, 3, 1)), quint8(1));
        QCOMPARE(Prices::clinicPriceForCode("1001", 40, 5, QString(), QDate(2025, 3, 1)), QStringLiteral("60"));
        QCOMPARE(Prices::clinicPriceForCode("1001", 40, 5, QString(), QDate(2024, 3, 1)), QStringLiteral("50"));
        // Before every master only the general list counts.
        QCOMPARE(Prices::currentPriceListMasterId(QDate(2020, 1, 1)), quint8(0));
        QCOMPARE(Prices::clinicPriceForCode("1001", 40, 5, QString(), QDate(2020, 1, 1)), QStringLiteral("45"));
        // With no master in force there is nothing to multiply by, and the coefficient is a plain
        // 1.
        QCOMPARE(Prices::fundCoefficient(QDate(2020, 1, 1), "1001", "", QStringLiteral("1"), 0), QStringLiteral("1"));
        // The map is keyed by price list and then by clinic. With true it carries the general
        // list's 45 beside the 60 of list 2.
        const Data::Price::Prices own = Prices::codePriceMap("1001", 2, true);
        QCOMPARE(own.value(0).value(5), 45.0);
        QCOMPARE(own.value(2).value(5), 60.0);
        QCOMPARE(Prices::codePriceMap("1001", 2, false).value(2).value(5), 60.0);
    }

    // Each day is priced by the master in force on it: the one of the latest start not after the
    // day, whatever the masters' ids or the order they came in.
    void masterOfADate_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("master");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("coefficient");
        // The expected master 0 stands for the general list, which has no start date and so covers
        // the days before the first master.
        QTest::newRow("day before every master") << QDate(2023, 12, 31) << 0 << "45" << "1";
        QTest::newRow("first master's first day") << QDate(2024, 1, 1) << 7 << "50" << "1.2";
        QTest::newRow("first master's last day") << QDate(2024, 12, 31) << 7 << "50" << "1.2";
        QTest::newRow("second master's first day") << QDate(2025, 1, 1) << 2 << "60" << "1.5";
        QTest::newRow("long after") << QDate(2030, 6, 1) << 2 << "60" << "1.5";
    }

    void masterOfADate()
    {
        QFETCH(QDate, day);
        QFETCH(int, master);
        QFETCH(QString, price);
        QFETCH(QString, coefficient);
        Fixture f;
        // The ids run against the dates: master 7 starts a year before master 2. A lookup by
        // highest id would answer 7 for 2025, and one by insertion order could go wrong too. The
        // coefficient typed with a comma, "1,5", has to come back as "1.5".
        PriceFixture::master(2, QDate(2025, 1, 1), QStringLiteral("1,5"));
        PriceFixture::master(7, QDate(2024, 1, 1), QStringLiteral("1.2"));
        PriceFixture::price(0, QStringLiteral("1001"), 5, 45);
        PriceFixture::price(7, QStringLiteral("1001"), 5, 50);
        PriceFixture::price(2, QStringLiteral("1001"), 5, 60);
        QCOMPARE(int(Prices::currentPriceListMasterId(day)), master);
        QCOMPARE(Prices::clinicPriceForCode("1001", 40, 5, QString(), day), price);
        QCOMPARE(Prices::fundCoefficient(day, "7001", "", QStringLiteral("4"), 0), coefficient);
        // The visit's price list takes the same master, whatever day it showed before.
        PriceListVisitModel model;
        model.setDate(QDate(2030, 6, 1));
        model.setDate(day);
        QCOMPARE(int(model.masterId()), master);
    }

    // A Fund code of the card's list without a Fund price shows the clinic's price of the list's
    // day (an old visit's), not of the server's today.
    void fundCodeWithoutAPriceTakesTheClinicPriceOfItsDay()
    {
        Fixture f;
        Prices::registerTablePricing();
        PriceFixture::master(1, QDate(2024, 1, 1), QStringLiteral("1"));
        PriceFixture::master(2, QDate(2025, 1, 1), QStringLiteral("1"));
        PriceFixture::code(10, 1, 0, QStringLiteral("5102"), QStringLiteral("Plomm"), 2);
        const int clinic = 5;
        // Takes the clinic from the list the Fixture has set. The next check makes sure that the
        // socket reports this clinic, since the model is given no clinic of its own.
        f.host.currentClinic = ClinicListModel::clinic(clinic);
        QCOMPARE(Socket::clinic().id(), 5u);
        // The Fund rows exist but hold 0, which counts as no price. The list must then show the
        // clinic's price, 50 under master 1 and 60 under master 2.
        for (int master : {1, 2})
            PriceFixture::price(master, QStringLiteral("5102"), 0, 0);
        PriceFixture::price(1, QStringLiteral("5102"), clinic, 50);
        PriceFixture::price(2, QStringLiteral("5102"), clinic, 60);
        PriceListVisitModel model;
        // The day comes first because it decides the master; setVisitType then lists the codes
        // with that master's prices.
        model.setDate(QDate(2024, 6, 1));
        model.setVisitType(52);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("50.00"));
        model.setDate(QDate(2025, 3, 1));
        model.setVisitType(52);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("60.00"));
    }

    void codeVat()
    {
        Fixture f;
        PriceFixture::code(10, 1, 0, QStringLiteral("K1"), QStringLiteral("Plomm"));
        PriceFixture::code(20, 1, 0, QStringLiteral("G1"), QStringLiteral("Hambahari"));
        PriceFixture::price(0, QStringLiteral("K1"), 5, 10, 0.09);
        PriceFixture::price(0, QStringLiteral("K1"), 1, 10, 0.2);
        PriceFixture::price(0, QStringLiteral("G1"), 7, 10);
        const QDate before(2023, 12, 31);
        // The clinic's own row decides first, then the company's: clinic 5 reads 0.09, and clinic
        // 7, without a row, reads the company's 0.2. A stored 0.2 means the standard rate, so it
        // turns into 0.22 from 1 January 2024, while 0.09 stays as it is.
        QCOMPARE(Prices::codeVat("K1", 5, before), 0.09);
        QCOMPARE(Prices::codeVat("K1", 7, before), 0.2);
        QCOMPARE(Prices::codeVat("K1", 7, QDate(2024, 1, 1)), 0.22);
        // The workstation's clock does not decide: the server's today does.
        f.host.serverTime = QDateTime(QDate(2023, 6, 1), QTime(12, 0));
        QCOMPARE(Prices::codeVat("K1", 7), 0.2);
        f.host.serverTime = QDateTime(QDate(2025, 6, 1), QTime(12, 0));
        QCOMPARE(Prices::codeVat("K1", 7), 0.22);
        // Clinic 7 of G1 has a row without a rate: 0.
        QCOMPARE(Prices::codeVat("G1", 7, before), 0.0);
        QCOMPARE(Prices::codeVat("G1", 5, before), 0.0);
        // This clinic has the flag that puts VAT on everything. G1 has no row for clinic 5 and
        // read 0 a moment ago; now it takes the standard rate of the day.
        f.host.currentClinic = clinic(5, QStringLiteral("Tartu"), true);
        f.host.currentClinic.setRegNo("123");
        f.host.currentClinic.setLicenceNo("L1");
        QCOMPARE(Prices::codeVat("G1", 5, before), 0.2);
        QCOMPARE(Prices::codeVat("G1", 5, QDate(2024, 2, 1)), 0.22);
        // Both sides of a change of rate: 30 June 2025 still reads 0.22 and 1 July 2025 reads
        // 0.24.
        QCOMPARE(Prices::codeVat("G1", 5, QDate(2025, 6, 30)), 0.22);
        QCOMPARE(Prices::codeVat("G1", 5, QDate(2025, 7, 1)), 0.24);
        QCOMPARE(Prices::codeVat("K1", 7, QDate(2025, 7, 1)), 0.24);
        // K2 has no price row at all. At the same clinic and on the same day a code of type 10
        // falls back to 0.09, where G1 of type 20 took 0.2.
        PriceFixture::code(10, 1, 0, QStringLiteral("K2"), QStringLiteral("Puhastus"));
        QCOMPARE(Prices::codeVat("K2", 5, before), 0.09);
        // The user's level bit 0x80 reads the raised rate at any date.
        f.host.setUserLevel(Data::User::ServiceLevel);
        QCOMPARE(Prices::codeVat("K1", 7, before), 0.22);
        // The raised level touches only the standard rate; the clinic's 0.09 comes through
        // unchanged.
        QCOMPARE(Prices::vatMap("K1", 0, before).value(0).value(5), 0.09);
    }

    void fundCoefficient_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        // The key is built from the profile and the visit type: profile A66 with type 3 asks for
        // "HKcoefficientA663", then "HKcoefficientA66", then the plain key. The first one found is
        // used.
        const QVariantMap all{{QStringLiteral("Bills/HKcoefficientA663"), QStringLiteral("2")},
                              {QStringLiteral("Bills/HKcoefficientA66"), QStringLiteral("3")},
                              {QStringLiteral("Bills/HKcoefficient"), QStringLiteral("1,2")}};
        // Code 5999 and the types 31 and 33 always answer 1: the parameters, the settings and the
        // master's own 1.1 are all left out.
        QTest::newRow("5999") << QByteArray("5999") << "3" << QVariantMap{{QStringLiteral("HKcoef"), "9"}} << all << "1";
        QTest::newRow("type 31") << QByteArray("7001") << "31" << none << all << "1";
        QTest::newRow("type 33") << QByteArray("7001") << "33" << none << all << "1";
        // The setting is multiplied by the master's coefficient, and its comma is read as a
        // decimal point: 1.2 * 1.1 = 1.32.
        QTest::newRow("firm-wide") << QByteArray("7001") << "4" << none
                                   << QVariantMap{{QStringLiteral("Bills/HKcoefficient"), QStringLiteral("1,2")}} << "1.32";
        QTest::newRow("profile and type") << QByteArray("7001") << "3" << none << all << "2.2";
        // Type 4 has no key of its own here, so the profile's 3 is used: 3 * 1.1 = 3.3.
        QTest::newRow("profile") << QByteArray("7001") << "4" << none << all << "3.3";
        QTest::newRow("no settings") << QByteArray("7001") << "4" << none << none << "1.1";
        // A clinic's parameter wins over the firm's settings, even over the more exact profile and
        // type key. Blanks around the number are dropped: " 1,5 " gives 1.5 * 1.1 = 1.65.
        QTest::newRow("parameters first")
            << QByteArray("7001") << "3" << QVariantMap{{QStringLiteral("HKcoefA66"), QStringLiteral(" 1,5 ")}} << all
            << "1.65";
        QTest::newRow("plain parameter") << QByteArray("7001") << "3" << QVariantMap{{QStringLiteral("HKcoef"), "2"}}
                                         << all << "2.2";
    }

    void fundCoefficient()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, type);
        QFETCH(QVariantMap, parameters);
        QFETCH(QVariantMap, settings);
        QFETCH(QString, expected);
        Fixture f;
        Data::Clinic company = clinic(1, QStringLiteral("Firma"));
        company.setRegNo("1");
        company.setLicenceNo("L1");
        Data::Clinic tartu = clinic(5, QStringLiteral("Tartu"), false, parameters);
        tartu.setRegNo("5");
        tartu.setLicenceNo("L5");
        // Replaces the Fixture's clinics, so that clinic 5 is found with the parameters of this
        // data row.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, tartu}));
        // Runs before the lookup below, as the firm's settings are read from the host.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            f.host.setFirm(it.key().toUtf8(), it.value());
        PriceFixture::master(1, QDate(2024, 1, 1), QStringLiteral("1.1"));
        QCOMPARE(Prices::fundCoefficient(QDate(2025, 1, 1), code, QByteArray("A66"), type, 5), expected);
    }

    void codesWithSubCodes()
    {
        Fixture f;
        // The last argument is the Fund code a code stands for. K1 and K2 point to 7001 and must
        // be found through it; K3 points to 7002 and must not.
        PriceFixture::code(1, 1, 0, QStringLiteral("7001"), QStringLiteral("Fund"), 0, QStringLiteral("7001"));
        PriceFixture::code(10, 1, 0, QStringLiteral("K1"), QStringLiteral("A"), 0, QStringLiteral("7001"));
        PriceFixture::code(10, 1, 0, QStringLiteral("K2"), QStringLiteral("B"), 0, QStringLiteral("7001"));
        PriceFixture::code(10, 1, 0, QStringLiteral("K3"), QStringLiteral("C"), 0, QStringLiteral("7002"));
        QStringList found = Prices::codesWithSubCodes({QStringLiteral("7001")});
        // The code asked for has to come first; the order of the codes found through it is left
        // open, so the list is sorted before it is compared.
        QCOMPARE(found.first(), QStringLiteral("7001"));
        found.sort();
        QCOMPARE(found, (QStringList{QStringLiteral("7001"), QStringLiteral("K1"), QStringLiteral("K2")}));
        // Quotes and SQL words inside a code are plain text: the code matches nothing and comes
        // back alone. The check after it counts the table's four rows, which shows that nothing in
        // the text was run.
        QCOMPARE(Prices::codesWithSubCodes({QStringLiteral("x'); DROP TABLE PriceList; --")}).size(), 1);
        QVERIFY(priceListCodeExistsHere());
    }

    void registeredPricingServesTheBillRows()
    {
        Fixture f;
        PriceFixture::price(0, QStringLiteral("1001"), 0, 30);
        PriceFixture::price(0, QStringLiteral("1001"), 5, 45, 0.2);
        // Bill rows ask for prices through billPricing() and not through Prices directly, so the
        // tables answer them only once this has been called.
        Prices::registerTablePricing();
        const BillPricing *pricing = billPricing();
        QVERIFY(pricing);
        QCOMPARE(pricing->clinicPriceForCode("1001", 10, 5, QByteArray(), QDate(2025, 1, 1)), QStringLiteral("30"));
        // Age 20 pays the clinic's 45 where age 10 paid the Fund's 30, the same rule as in a
        // direct call to Prices.
        QCOMPARE(pricing->clinicPriceForCode("1001", 20, 5, QByteArray(), QDate(2025, 1, 1)), QStringLiteral("45"));
        QCOMPARE(pricing->clinicPriceForCode("1001", 20, 5, QByteArray("10%"), QDate(2025, 1, 1)), QStringLiteral("40.5"));
        // The rate as the price tables hold it, a fraction, as the bill rows keep it.
        QCOMPARE(pricing->vatPercentForCode("1001", 5), 0.22);
        // A row supplied before 2024 keeps the rate of its date, whatever today is.
        QCOMPARE(pricing->vatPercentOn("1001", 5, QDate(2023, 12, 31)), 0.2);
        QCOMPARE(pricing->vatPercentOn("1001", 5, QDate(2024, 1, 1)), 0.22);
        // The registration does not end with the Fixture, so it is taken back here.
        setBillPricing(nullptr);
    }

    void priceListTree()
    {
        Fixture f;
        seedTree();
        PriceListModel model(2, 1, 1);
        // The tester checks the model's indexes, parents and signals now and after each change,
        // and reports a broken rule as a test failure. It is declared after the model, so it is
        // destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Company, Pärnu, Tartu: name, code, fund's price and one column per clinic.
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Firma"));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Pärnu"));
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Tartu"));
        // Groups without priced codes stay out, the sub-group is one row.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Uuringud"));
        const QModelIndex treatment = model.index(1, 0);
        QCOMPARE(treatment.data().toString(), QStringLiteral("Ravi"));
        QCOMPARE(model.rowCount(treatment), 1);
        // The one child of "Ravi" is the sub-group "Täidised", which holds 7010 and 7030.
        QCOMPARE(model.rowCount(model.index(0, 0, treatment)), 2);
        const QModelIndex exam = find(model, QStringLiteral("7001"));
        QVERIFY(exam.isValid());
        // Prices are shown with a comma and two decimals. The 30 and the 45 come from the general
        // list and the 50 from list 2. The company has no price for this code, and its cell is
        // empty instead of "0,00".
        QCOMPARE(exam.siblingAtColumn(2).data().toString(), QStringLiteral("30,00"));
        QCOMPARE(exam.siblingAtColumn(3).data().toString(), QString());
        QCOMPARE(exam.siblingAtColumn(4).data().toString(), QStringLiteral("50,00"));
        QCOMPARE(exam.siblingAtColumn(5).data().toString(), QStringLiteral("45,00"));
        QVERIFY(!(exam.siblingAtColumn(2).flags() & Qt::ItemIsEditable));
        QVERIFY(exam.siblingAtColumn(5).flags() & Qt::ItemIsEditable);
        // Both codes are priced and listed, yet no clinic may change them: every column has to be
        // read-only, unlike 7001, whose clinic columns can be edited.
        for (const QString &locked : {QStringLiteral("5999"), QStringLiteral("7030")}) {
            const QModelIndex index = find(model, locked);
            QVERIFY2(index.isValid(), qPrintable(locked));
            for (int column = 0; column < model.columnCount(); ++column)
                QVERIFY(!(index.siblingAtColumn(column).flags() & Qt::ItemIsEditable));
        }
        // A group row is enabled so that it can be opened, but it can be neither selected nor
        // edited.
        QCOMPARE(model.index(0, 0).flags(), Qt::ItemIsEnabled);

        // No code of type 10 is seeded, so the tree is empty, yet its columns are there, one fewer
        // than in the Fund's list.
        PriceListModel clinicCodes(0, 10, 0);
        QCOMPARE(clinicCodes.rowCount(), 0);
        QCOMPARE(clinicCodes.columnCount(), 5);
    }

    void typedPrices()
    {
        Fixture f;
        seedTree();
        PriceListModel model(2, 1, 1);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &PriceListModel::dataChanged);
        // Column 5 is Tartu, clinic 5. Its 45 comes from the general list, so the first edit has
        // to create a price under list 2.
        const QModelIndex tartu = find(model, QStringLiteral("7001")).siblingAtColumn(5);
        // A comma is accepted on input. The typed price is shown as "12,50", stored as 12.5 under
        // list 2, and marks one row as changed.
        QVERIFY(model.setData(tartu, QStringLiteral("12,5")));
        QCOMPARE(tartu.data().toString(), QStringLiteral("12,50"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changedRows(), 1);
        QCOMPARE(Prices::codePriceMap("7001", 2, true).value(2).value(5), 12.5);
        // The clinics keep their VAT through the rewrite.
        QCOMPARE(Prices::vatMap("7001", 2, QDate(2023, 1, 1)).value(2).value(5), 0.2);
        QCOMPARE(Prices::vatMap("7001", 2, QDate(2023, 1, 1)).value(2).value(7), 0.09);
        // Clears the marks by hand, so that any mark counted below comes from the next edit alone.
        PriceFixture::exec(QStringLiteral("UPDATE PriceList SET itemChanged = 0"));
        // The same value written another way is accepted and signalled, but marks nothing, so it
        // would not be sent again.
        QVERIFY(model.setData(tartu, QStringLiteral("12.50")));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changedRows(), 0);
        // Typing 0 removes the clinic's price from list 2 instead of storing a zero, and the cell
        // turns empty.
        QVERIFY(model.setData(tartu, QStringLiteral("0")));
        QCOMPARE(tartu.data().toString(), QString());
        QVERIFY(!Prices::codePriceMap("7001", 2, true).value(2).contains(5));
        const QModelIndex company = tartu.siblingAtColumn(3);
        // The company had no price for this code, so 0 changes nothing visible, but it is still
        // accepted. A real price can be typed into the empty cell afterwards.
        QVERIFY(model.setData(company, QStringLiteral("0")));
        QCOMPARE(company.data().toString(), QString());
        QVERIFY(model.setData(company, QStringLiteral("7")));
        QCOMPARE(company.data().toString(), QStringLiteral("7,00"));
        // The calls above use the default edit role; a write in the display role is refused.
        QVERIFY(!model.setData(tartu, QStringLiteral("1"), Qt::DisplayRole));
    }

    // A price typed in the day's price list rewrites the code's rows under that list: the bills of
    // later days read the rate each clinic had, the old standard rate becoming the day's.
    void typedPriceKeepsTheRate_data()
    {
        QTest::addColumn<int>("clinicId");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("vat");
        // Clinic 5 has its 0.2 in the general list only. The rewrite has to carry it into list 2
        // as the standard rate, so that each day still reads the rate in force on it: 0.2, 0.22 or
        // 0.24.
        QTest::newRow("general list's 20 per cent, 2023") << 5 << QDate(2023, 6, 1) << 0.2;
        QTest::newRow("general list's 20 per cent, 2024") << 5 << QDate(2024, 3, 1) << 0.22;
        QTest::newRow("general list's 20 per cent, July 2025") << 5 << QDate(2025, 7, 1) << 0.24;
        QTest::newRow("price list's own 9 per cent") << 7 << QDate(2025, 7, 1) << 0.09;
    }
    void typedPriceKeepsTheRate()
    {
        QFETCH(int, clinicId);
        QFETCH(QDate, day);
        QFETCH(double, vat);
        Fixture f;
        seedTree();
        // Starts before the earliest day of the data, so list 2 is in force in every row and its
        // rewritten prices are the ones read.
        PriceFixture::master(2, QDate(2023, 1, 1), QStringLiteral("1"));
        QCOMPARE(Prices::codeVat("7001", quint8(clinicId), day), vat);
        PriceListModel model(2, 1, 1);
        // The edit is made at clinic 5 in every data row. In the row of clinic 7 it shows that
        // changing one clinic's price leaves its neighbour's 0.09 alone.
        QVERIFY(model.setData(find(model, QStringLiteral("7001")).siblingAtColumn(5), QStringLiteral("12,5")));
        QCOMPARE(Prices::codePriceMap("7001", 2, true).value(2).value(5), 12.5);
        QCOMPARE(Prices::codeVat("7001", quint8(clinicId), day), vat);
    }

    void savePricesKeepsMarksWhenNotSent()
    {
        Fixture f;
        CountingNotifier notifier;
        Notifier::setInstance(&notifier);
        seedTree();
        PriceListModel model(2, 1, 1);
        // A real change, 45 to 60, so that one row is waiting to be sent.
        QVERIFY(model.setData(find(model, QStringLiteral("7001")).siblingAtColumn(5), QStringLiteral("60")));
        QCOMPARE(changedRows(), 1);
        // The fixture's link never connected: nothing goes out, the user is told, the marks stay.
        QVERIFY(!model.savePrices());
        QCOMPARE(changedRows(), 1);
        QCOMPARE(notifier.texts.size(), 1);
        QVERIFY(notifier.texts.first().startsWith(QStringLiteral("Ühendus Zuvelo serveriga katkenud!")));
        // The notifier is a local of this test, so the global pointer to it has to go before it is
        // destroyed.
        Notifier::setInstance(nullptr);
    }

    void pushedPricesComeBackAtTheNextRefresh_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("stored");
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << true;
        QTest::newRow("widest rights") << qint32(Data::User::AdministratorLevel) << true;
        // The push of a doctor is received but not stored, so the next refresh must bring nothing
        // back.
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false;
    }

    void pushedPricesComeBackAtTheNextRefresh()
    {
        QFETCH(int, level);
        QFETCH(bool, stored);
        CacheDatabase cache;
        FakeCacheHost cacheHost;
        LinkFixture link;
        // The user's level comes from the data row and is what decides whether the server keeps
        // the pushed price.
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.server->installCodeTables();
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        ClinicListModel::setClinics(QVariant::fromValue(demoClinics()));
        // Asks for the price list with the time of the copy already held. An empty time brings the
        // whole list; the time of the first answer brings only what has changed since.
        auto refresh = [&](const QDateTime &held) {
            Data::Request request(Data::PriceListType);
            request.setTimestamp(held);
            return link.socket->send(request, 5000).waitForResult(6000, Data::Response());
        };
        const Data::Response first = refresh(QDateTime());
        QCOMPARE(first.status(), Data::StatusSuccess);
        // Fills the cache from the server's answer, as the models and the lookups below read the
        // cache and not the answer.
        CreateTables tables(&cacheHost);
        QVERIFY(tables.createPriceList(first));
        // The demo list holds what the rules need: fund, company and clinic prices, VAT rates,
        // every HKType, the visit fee, goods and visit-type links.
        QVERIFY(Prices::codePriceMap("7001", 2, true).value(2).contains(0));
        QCOMPARE(Prices::codeVat("5102", 2, QDate(2025, 1, 1)), 0.09);
        // The goods at the standard rate of today's law, as stored.
        QCOMPARE(Prices::codeVat("B1", 1, QDate(2023, 1, 1)), 0.24);
        QCOMPARE(Prices::codeVat("A2", 2, QDate(2023, 1, 1)), 0.24);
        QSqlQuery kinds(QStringLiteral("SELECT count(DISTINCT HKType) FROM PriceList WHERE type = 1"));
        QVERIFY(kinds.next());
        QCOMPARE(kinds.value(0).toInt(), 6);

        PriceListModel model(2, 1, 1);
        const QModelIndex exam = find(model, QStringLiteral("7001"));
        QVERIFY(exam.isValid());
        int tartu = -1;
        // Columns 0 to 3 are the name, the code, the Fund's price and the company's. The clinics
        // follow in the order of their names, so the column is found by its heading.
        for (int column = 4; column < model.columnCount(); ++column) {
            if (model.headerData(column, Qt::Horizontal).toString() == QStringLiteral("Tartu kliinik"))
                tartu = column;
        }
        QVERIFY(tartu > 0);
        QVERIFY(model.setData(exam.siblingAtColumn(tartu), QStringLiteral("77,7")));
        // Counted before saving, because only a growth in the number proves that this push
        // arrived.
        const int before = link.server->pushedRecords(Data::PriceListType).size();
        QVERIFY(model.savePrices());
        // The marks go as soon as the prices are sent, for the doctor as well: they say "not sent
        // yet", not "accepted by the server".
        QCOMPARE(changedRows(), 0);
        // savePrices does not wait for the server. A refresh asked for before the push has arrived
        // could be answered without it.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->pushedRecords(Data::PriceListType).size() > before; }));

        const Data::Response next = refresh(first.timestamp());
        // Nothing is newer than the first answer, so the reply holds no price list, or an empty
        // one.
        if (!stored) {
            QCOMPARE(next.data().toInt(), 0);
            QVERIFY(!next.data().canConvert<Data::PriceList>() || next.data().value<Data::PriceList>().isEmpty());
            return;
        }
        QVERIFY(next.timestamp() > first.timestamp());
        const Data::PriceList list = next.data().value<Data::PriceList>();
        bool found = false;
        for (const Data::Price &price : list) {
            if (price.code() == "7001") {
                found = true;
                // The arguments are price list and clinic: Tartu kliinik is clinic 3 here and has
                // the typed 77.7. The Fund's 33 under clinic 0 shows that the code comes back with
                // its other prices, not only the edited one.
                QCOMPARE(price.price(2, 3), 77.7);
                QCOMPARE(price.price(2, 0), 33.0);
            }
        }
        QVERIFY(found);
    }

    void editorsOpenTheCompletion_data()
    {
        QTest::addColumn<bool>("fund");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        // The clinic codes take their start from the firm's setting "51", which fits 5101 and
        // 5102. The Fund's codes start with "5" in spite of the setting and find only 5999. Goods
        // get no start and no popup.
        QTest::newRow("clinic code, empty") << false << false << QString() << "51" << 2;
        QTest::newRow("fund code, empty") << true << false << QString() << "5" << 1;
        QTest::newRow("goods, empty") << false << true << QString() << "" << 0;
        // A cell that already has a code keeps its text, and the completion opens on that code
        // alone.
        QTest::newRow("typed again") << false << false << "5102" << "5102" << 1;
    }

    void editorsOpenTheCompletion()
    {
        QFETCH(bool, fund);
        QFETCH(bool, goods);
        QFETCH(QString, start);
        QFETCH(QString, text);
        QFETCH(int, shown);
        Fixture f;
        Model holder;
        seedCompleterCodes();
        f.host.setFirm("Bills/startsWith", QStringLiteral("51"));
        PriceListItemDelegate delegate(0, fund, true, goods);
        QWidget window;
        window.resize(400, 300);
        // The cast makes the test stop if the delegate hands out another kind of editor.
        auto *edit = qobject_cast<PriceLineEdit *>(delegate.createEditor(&window, QStyleOptionViewItem(), QModelIndex()));
        QVERIFY(edit);
        edit->setText(start);
        // Hidden explicitly, the editor does not appear together with its window. The later show()
        // is then the moment it opens, as in a view, with the window already active.
        edit->hide();
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Opened the way a view opens its cell editor: shown in an active window.
        edit->show();
        QCOMPARE(edit->text(), text);
        QCOMPARE(delegate.completer()->popup()->isVisible(), shown > 0);
        if (shown > 0) {
            QCOMPARE(delegate.completer()->completionCount(), shown);
            // A picture is saved only on request, under the name of the data row with its blanks
            // turned into hyphens.
            if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
                delegate.completer()->popup()->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/completer-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        }
        delegate.completer()->popup()->hide();
    }

    // A new row of a patient bill: its code editor types the start "5" itself, and the keys the
    // user types after it arrive once each, none forwarded and inserted twice.
    void aNewRowTakesEachTypedKeyOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("the rest of the code") << QStringLiteral("102") << QStringLiteral("5102");
        QTest::newRow("a key at a time") << QStringLiteral("1") << QStringLiteral("51");
    }
    void aNewRowTakesEachTypedKeyOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        Fixture f;
        Model holder;
        seedCompleterCodes();
        // Installs the factory that gives bill rows their price editor. It is global, and an empty
        // factory takes it away again at the end of the test.
        registerPriceEntry();
        BillsRowModel rows(Data::Appoint(), 2, Data::Bill::SalesBill, Data::BillRowList{}, false);
        BillsRowView view;
        view.setRowModel(&rows);
        view.resize(700, 300);
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.addRow();
        // addRow opens the editor of the code cell by itself, so it can be fetched through
        // indexWidget without a click.
        auto *editor = qobject_cast<PriceLineEdit *>(view.indexWidget(rows.index(0, BillsRowModel::Code)));
        QVERIFY(editor);
        // Focus arrives through the event loop, so the check is repeated until it holds; keys
        // typed earlier could miss the editor.
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->text(), QStringLiteral("5"));
        // Typing "102" after the start "5" must give "5102". Keys that were both forwarded and
        // inserted would give "5110022".
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), code);
        BillsRowView::setCodeEditorFactory({});
    }

    void namePickReportsTheCode()
    {
        Fixture f;
        Model holder;
        seedCompleterCodes();
        PriceListItemDelegate delegate(2, false, true, false);
        // The completer (and its popup) go with the delegate, also one without a parent.
        QCOMPARE(delegate.completer()->parent(), &delegate);
        QSignalSpy picked(&delegate, &PriceListItemDelegate::codeSelected);
        // The user picks a name, but the signal carries the code that belongs to it.
        delegate.activated(QStringLiteral("Plomm, kliiniku hind"));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("5102"));
        // Contains, whatever the case.
        delegate.completer()->setCompletionPrefix(QStringLiteral("KLIINIKU"));
        // "Kliiniku läbivaatus" and "Plomm, kliiniku hind" both hold the word, one at its start
        // and one in the middle.
        QCOMPARE(delegate.completer()->completionCount(), 2);
        // A name that matches no row exactly writes nothing.
        QStandardItemModel rows(1, 4);
        QLineEdit editor;
        // Only the beginning of a name. The completer would offer a row for it, but writing asks
        // for the full name, so the cell stays without a value.
        editor.setText(QStringLiteral("Plomm"));
        delegate.setModelData(&editor, &rows, rows.index(0, 3));
        QVERIFY(!rows.index(0, 2).data().isValid());
        editor.setText(QStringLiteral("Plomm, kliiniku hind"));
        delegate.setModelData(&editor, &rows, rows.index(0, 2));
        // The full name is turned into its code before it is written.
        QCOMPARE(rows.index(0, 2).data().toString(), QStringLiteral("5102"));
    }

    void goodsSearchPutsTheName()
    {
        Fixture f;
        Model holder;
        seedCompleterCodes();
        PriceListCompleter completer(8, false, true);
        QCOMPARE(completer.model()->rowCount(), 2);
        completer.setCompletionPrefix(QStringLiteral("hari"));
        // "hari" is found inside "Hambahari" and nowhere else, as the search is not tied to the
        // start of the name.
        QCOMPARE(completer.completionCount(), 1);
        QCOMPARE(completer.pathFromIndex(completer.currentIndex()), QStringLiteral("Hambahari"));
        completer.setCompletionPrefix(QStringLiteral("a10"));
        // This time the text matches a code, in either case, yet the editor is still given the
        // name.
        QCOMPARE(completer.completionCount(), 1);
        QCOMPARE(completer.pathFromIndex(completer.currentIndex()), QStringLiteral("Hambaniit"));
        // The goods' price: the clinic's, else the company's.
        QCOMPARE(completer.model()->index(0, 7).data().toDouble(), 3.2);
    }

    // The goods completer offers a goods item at the price its bill row then takes: the clinic's
    // price of the valid master, over the company's and over an older master's.
    void goodsOfferedAtTheRowsPrice_data()
    {
        QTest::addColumn<int>("clinicId");
        QTest::addColumn<QString>("price");
        QTest::newRow("the clinic's price of the valid master") << 2 << QStringLiteral("5.40");
        QTest::newRow("a clinic without a price: the company's") << 7 << QStringLiteral("4.50");
    }

    void goodsOfferedAtTheRowsPrice()
    {
        QFETCH(int, clinicId);
        QFETCH(QString, price);
        Fixture f;
        // The delegate below is built the same way for both data rows, so the clinic can reach its
        // price only through the host.
        f.host.currentClinic.setId(quint32(clinicId));
        Model holder;
        seedCompleterCodes();
        // The valid master prices the clinic anew; the general list's 4.90 is past.
        PriceFixture::master(1, QDate(2025, 1, 1), QStringLiteral("1"));
        // Master 1 is in force on the Fixture's day, 5 May 2025, so its 5.40 comes before the 4.90
        // that the general list holds for clinic 2.
        PriceFixture::price(1, QStringLiteral("A2"), 2, 5.4);
        // A zero row for clinic 7 counts as no price, which leaves the company's 4.50.
        PriceFixture::price(0, QStringLiteral("A2"), 7, 0);
        Prices::registerTablePricing();

        PriceListItemDelegate delegate(2, false, true, true);
        PriceListCompleter *completer = delegate.completer();
        completer->setCompletionPrefix(QStringLiteral("hari"));
        QVERIFY(completer->completionCount() >= 1);
        QStringList offered;
        for (int row = 0; row < completer->completionCount(); ++row) {
            completer->setCurrentRow(row);
            // Every offered row is collected, not only the current one; with the duplicates
            // removed exactly one price may remain.
            offered << completer->currentIndex().siblingAtColumn(7).data().toString();
        }
        offered.removeDuplicates();
        QCOMPARE(offered, QStringList{price});

        // The bill row finds its price by another way, from the code set in it for the same
        // clinic. Offer and bill must agree, or the user would pick one price and be billed
        // another.
        BillsRowModel rows(Data::Appoint(), clinicId, Data::Bill::SalesBill, Data::BillRowList{Data::BillRow()}, true);
        QVERIFY(rows.setData(rows.index(0, BillsRowModel::Code), QByteArray("A2")));
        QCOMPARE(rows.index(0, BillsRowModel::Price).data().toString(), price);
    }

    void fullModelsUnderTheTester()
    {
        Fixture f;
        Model holder;
        seedCompleterCodes();
        PriceFixture::exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ClinicList (id INTEGER PRIMARY KEY, name CHAR)"));
        // Each tester is a temporary: it runs its checks in its constructor and is gone at once.
        // The models are therefore checked as they stand and not watched through later changes.
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *>{
                 holder.clinicCodesModel(), holder.fundCodesModel(), holder.goodsCodesModel(), holder.priceGroupsModel()})
            QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(holder.fundCodesModel()->rowCount(), 2);
        QCOMPARE(holder.fundCodesModel()->index(0, 1).data().toString(), QStringLiteral("Uuringud"));
        // Three codes of type 10 and two goods of type 20.
        QCOMPARE(holder.clinicCodesModel()->rowCount(), 5);
        QCOMPARE(holder.priceGroupsModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Töö liik"));
        // The clinic's "ServiceCode" prefixes narrow the clinics' codes; a pattern sign is a letter.
        f.host.currentClinic.setParameters({{QStringLiteral("ServiceCode"), QStringLiteral("510,A_")}});
        PriceListFullModel narrowed(1);
        // 5101 and 5102 start with "510". As an SQL pattern "A_" would also let A2 and A10 in;
        // taken literally it fits no code.
        QCOMPARE(narrowed.rowCount(), 2);
        PriceListMasterModel masters;
        PriceFixture::master(1, QDate(2025, 1, 1), QStringLiteral("1"));
        // The master was added after the model was built, so the model has to read the table
        // again.
        masters.select();
        QCOMPARE(masters.index(0, 1).data().toString(), QStringLiteral("01.01.2025"));
    }

    void goodsModel()
    {
        Fixture f;
        PriceFixture::code(20, 0, 0, QStringLiteral("B1"), QStringLiteral("Suuvesi"));
        PriceFixture::code(20, 0, 0, QStringLiteral("A10"), QStringLiteral("Hambaniit"));
        PriceFixture::code(20, 0, 0, QStringLiteral("A2"), QStringLiteral("Hambahari"));
        PriceFixture::code(10, 0, 0, QStringLiteral("A1"), QStringLiteral("Teenus"));
        PriceFixture::price(0, QStringLiteral("A2"), 5, 4.5, 0.22);
        PriceFixture::price(0, QStringLiteral("A10"), 5, 0);
        GoodsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Only type 20 is goods: A1 of type 10 is left out.
        QCOMPARE(model.rowCount(), 3);
        QStringList codes;
        for (int row = 0; row < model.rowCount(); ++row)
            codes << model.index(row, 1).data().toString();
        // The digits are compared as a number, so A2 comes before A10; plain text order would turn
        // them round.
        QCOMPARE(codes, (QStringList{QStringLiteral("A2"), QStringLiteral("A10"), QStringLiteral("B1")}));
        // Firma, Pärnu, Tartu: price and VAT each.
        QCOMPARE(model.columnCount(), 2 + 6);
        // After the name and the code each clinic has a pair of columns: Firma 2 and 3, Pärnu 4
        // and 5, Tartu 6 and 7.
        const int tartuPrice = 2 + 4;
        QCOMPARE(model.index(0, tartuPrice).data().toString(), QStringLiteral("4,50"));
        // The rate is stored as the fraction 0.22 and shown as the whole per cent 22.
        QCOMPARE(model.index(0, tartuPrice + 1).data().toString(), QStringLiteral("22"));
        // The price of A10 is 0, so there is nothing to set a VAT rate on and the cell is locked.
        QVERIFY(!(model.index(1, tartuPrice + 1).flags() & Qt::ItemIsEditable));
        QVERIFY(!(model.index(0, 1).flags() & Qt::ItemIsEditable));

        const QModelIndex added = model.addItem("C5", QStringLiteral("Hambapasta"));
        QVERIFY(model.setData(added.siblingAtColumn(tartuPrice), QStringLiteral("3,9")));
        // The id given when the new item was first stored. The rename below must keep it, or the
        // same goods would be stored a second time.
        const quint16 tmpId = model.item(added)->tmpId;
        QVERIFY(tmpId != 0);
        QVERIFY(model.setData(added.siblingAtColumn(0), QStringLiteral("Hambapasta 75 ml")));
        QCOMPARE(model.item(added)->tmpId, tmpId);
        // One row for C5 shows that the rename replaced the stored row; its mark says that it
        // still has to be sent.
        QSqlQuery rows(QStringLiteral("SELECT count(*), max(name), max(itemChanged) FROM PriceList WHERE code = 'C5'"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        QCOMPARE(rows.value(1).toString(), QStringLiteral("Hambapasta 75 ml"));
        QCOMPARE(rows.value(2).toInt(), 1);
        QCOMPARE(Prices::codePriceMap("C5", 0, true).value(0).value(5), 3.9);
    }

    void clinicPriceListByVisitType()
    {
        Fixture f;
        // The last number is the place in the order and is compared as a number: 2 comes before
        // 10, although as text "10" would come first.
        PriceFixture::visitType(3, QStringLiteral("Täidised"), 2);
        PriceFixture::visitType(1, QStringLiteral("Ravi"), 10);
        PriceFixture::code(10, 3, 0, QStringLiteral("5102"), QStringLiteral("Plomm"), 0, QStringLiteral("7010"));
        PriceFixture::code(10, 3, 0, QStringLiteral("51"), QStringLiteral("Lühike"), 0, QStringLiteral("0"));
        PriceFixture::code(10, 1, 0, QStringLiteral("5201"), QStringLiteral("Ravi"), 0, QStringLiteral("7001"));
        PriceFixture::link(QStringLiteral("5102"), 3);
        PriceFixture::link(QStringLiteral("51"), 3);
        PriceFixture::link(QStringLiteral("5201"), 1);
        PriceFixture::price(0, QStringLiteral("5102"), 5, 70, 0.09);
        PriceListCustomModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex fillings = model.index(0, 0);
        QCOMPARE(fillings.data().toString(), QStringLiteral("Täidised"));
        // A row of a visit type has no code, so its cell gives an invalid value and not an empty
        // text.
        QCOMPARE(model.index(0, 1).data(), QVariant());
        QCOMPARE(model.rowCount(fillings), 2);
        // Shortest code first; a code standing for no fund code shows its name alone.
        QCOMPARE(model.index(0, 0, fillings).data().toString(), QStringLiteral("Lühike"));
        QCOMPARE(model.index(0, 1, fillings).data(), QVariant());
        QCOMPARE(model.index(1, 2, fillings).data().toByteArray(), QByteArray("7010"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("TK Kood"));

        // With one visit type chosen the tree becomes a flat list: the codes are now the top rows.
        model.setVisitType(3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 1).data().toByteArray(), QByteArray("5102"));
        PriceItem *filling = model.item(model.index(1, 0));
        QCOMPARE(int(filling->price().cat()), 3);
        // Marking the price as deleted does nothing in the tables by itself; saving the item then
        // removes the code's link to its visit type as well.
        filling->price().setDeleted(true);
        model.saveItemData(filling);
        QSqlQuery links(QStringLiteral("SELECT count(*) FROM PriceListVisitTypes WHERE code = '5102'"));
        QVERIFY(links.next());
        QCOMPARE(links.value(0).toInt(), 0);
        // Changing the Fund code saves the row again. Its link to visit type 3 has to be there
        // once, neither lost nor doubled.
        QVERIFY(model.setData(model.index(0, 2), QStringLiteral("7011"), Qt::UserRole));
        QSqlQuery relinked(QStringLiteral("SELECT count(*) FROM PriceListVisitTypes WHERE code = '51' AND visitTypeID = 3"));
        QVERIFY(relinked.next());
        QCOMPARE(relinked.value(0).toInt(), 1);
        model.setVisitType(99);
        QCOMPARE(model.rowCount(), 0);
    }

    void visitCodes()
    {
        Fixture f;
        PriceFixture::master(1, QDate(2024, 1, 1), QStringLiteral("1"));
        PriceFixture::master(2, QDate(2025, 1, 1), QStringLiteral("1"));
        PriceFixture::visitType(3, QStringLiteral("Täidised"), 1);
        // The last argument puts type 4 into the work group of type 3.
        PriceFixture::visitType(4, QStringLiteral("Juureravi"), 2, 3);
        PriceFixture::visitType(9, QStringLiteral("Muu"), 3);
        PriceFixture::code(1, 2, 1, QStringLiteral("0"), QStringLiteral("Ravi"));
        PriceFixture::code(1, 2, 1, QStringLiteral("7010"), QStringLiteral("Plomm"), 2, QStringLiteral("7010"), 2);
        PriceFixture::code(1, 2, 1, QStringLiteral("7020"), QStringLiteral("Juur"), 1, QStringLiteral("0"));
        PriceFixture::code(10, 1, 0, QStringLiteral("5102"), QStringLiteral("Kliiniku plomm"), 0, QStringLiteral("7010"));
        PriceFixture::code(10, 1, 0, QStringLiteral("6102"), QStringLiteral("Valgendus"));
        PriceFixture::code(10, 1, 0, QStringLiteral("7103"), QStringLiteral("Hinnata"));
        // Every code is linked to type 4 and none to type 3, so whatever is listed for type 3 was
        // found through the group.
        for (const char *code : {"7010", "7020", "5102", "6102", "7103"})
            PriceFixture::link(QString::fromLatin1(code), 4);
        PriceFixture::price(2, QStringLiteral("7010"), 0, 45);
        PriceFixture::price(1, QStringLiteral("7010"), 0, 40);
        PriceFixture::price(2, QStringLiteral("7020"), 0, 120);
        PriceFixture::price(0, QStringLiteral("5102"), 5, 70);
        PriceFixture::price(0, QStringLiteral("6102"), 5, 90);
        PriceFixture::price(0, QStringLiteral("7103"), 5, 0);
        Prices::registerTablePricing();
        f.host.currentClinic = clinic(5, QStringLiteral("Tartu"));
        PriceListVisitModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDate(QDate(2025, 3, 1));
        QCOMPARE(model.masterId(), quint8(2));
        // Before a visit type is chosen the model holds a single empty row.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QString());

        // The Fund's prices of the work group of visit type 3 (type 4 belongs to it).
        model.setVisitType(3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("7010"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("45.00"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Plomm ( Ravi )"));
        QCOMPARE(model.index(0, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("Plomm"));
        QCOMPARE(model.index(0, 6).data().toString(), QStringLiteral("4"));
        QCOMPARE(model.index(1, 2).data().toString(), QString());
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("Juur"));
        // 7010 is seeded with HKType 2 and 7020 with 1. The value is read as bits, so each code
        // answers to its own test only.
        QVERIFY(model.hasHkTypeBit2("7010"));
        QVERIFY(!model.hasHkTypeBit2("7020"));
        QVERIFY(model.hasHkTypeBits1Or4("7020"));

        // Clinic prices come from the clinic price chain; the prefixes narrow them.
        model.priceMode = 1;
        model.setVisitType(4);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("70.00"));
        // 7103 has the price 0 and no other to fall back on. It stays in the list and shows
        // "0.00".
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("0.00"));
        f.host.currentClinic.setParameters({{QStringLiteral("ServiceCode"), QStringLiteral("5,7")},
                                            {QStringLiteral("ServiceCodeHK"), true}});
        model.setVisitType(3);
        // The prefixes 5 and 7 keep 5102 and 7103 and drop 6102.
        QCOMPARE(model.rowCount(), 2);
        model.priceMode = 0;
        model.setVisitType(3);
        QCOMPARE(model.rowCount(), 2);
        f.host.currentClinic.setParameters({{QStringLiteral("ServiceCode"), QStringLiteral("5")}});
        model.setVisitType(3);
        // Neither 7010 nor 7020 starts with 5, so the Fund's list turns empty.
        QCOMPARE(model.rowCount(), 0);
        f.host.currentClinic.setParameters({});

        // A Fund-paid visit lists the Fund's codes of HKType bit 2 under the current master only.
        model.setVisitType(52);
        // Only 7010 has bit 2. Its price follows the master of the day: 45 in March 2025 and 40 in
        // June 2024, once the visit type is set again.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("45.00"));
        model.setDate(QDate(2024, 6, 1));
        QCOMPARE(model.rowCount(), 1);
        model.setVisitType(52);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("40.00"));
        f.host.setFirm("Bills/visitHKCash", true);
        model.setVisitType(52);
        // With the firm's setting on, the same visit type lists no Fund codes at all.
        QCOMPARE(model.rowCount(), 0);
        model.setVisitType(77);
        QCOMPARE(model.rowCount(), 0);
        setBillPricing(nullptr);
    }

    // Prices sit at the right edge of their cells, names at the left.
    void priceTreeShowsPricesRightAligned()
    {
        Fixture f;
        seedTree();
        PriceListModel model(2, 1, 1);
        QTreeView view;
        view.setModel(&model);
        view.resize(640, 260);
        // A row inside a closed group has no rectangle, so the tree is opened before the cell is
        // looked up.
        view.expandAll();
        view.setColumnWidth(0, 200);
        const QImage image = view.grab().toImage();
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
            image.save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/pricelist.png"));
        const QModelIndex exam = find(model, QStringLiteral("7001"));
        // visualRect is relative to the viewport, while the image also holds the header and the
        // frame, so the cell is moved by the viewport's position.
        const QRect cell = view.visualRect(exam.siblingAtColumn(2)).translated(view.viewport()->pos());
        // Counts the pixels darker than middle grey from x0 up to, but not including, x1, over the
        // height of the cell.
        auto inkAt = [&](int x0, int x1) {
            int dark = 0;
            for (int x = x0; x < x1; ++x) {
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    dark += qGray(image.pixel(x, y)) < 128;
            }
            return dark;
        };
        // Guards the checks below: in an empty or very narrow cell the left third would have no
        // ink whatever the alignment.
        QVERIFY(cell.width() > 40);
        QVERIFY(inkAt(cell.right() - cell.width() / 3, cell.right()) > 0);
        QCOMPARE(inkAt(cell.left(), cell.left() + cell.width() / 3), 0);
    }

    void contractInstalments()
    {
        // Each year becomes one instalment on 1 March, with the amount year - 2000 and the year as
        // its bill number: 2022 gives 22 and "2022", so a value read from a row tells which
        // instalment it shows.
        auto contract = [](quint32 id, const QString &prefix, const QList<int> &years) {
            Data::Contract c;
            c.setContractId(id);
            c.setBCPref(prefix);
            Data::BillPartList parts;
            for (int year : years) {
                Data::BillPart part;
                part.setPayDate(QDate(year, 3, 1));
                part.setPayAmount(year - 2000);
                Data::StringMap parameters;
                parameters.insert(QStringLiteral("billNo"), QString::number(year));
                part.setParameters(parameters);
                parts << part;
            }
            c.setPList(parts);
            return c;
        };
        ContractsManagerModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setContracts({contract(7, QStringLiteral("L"), {2020, 2021, 2022}), contract(8, QStringLiteral("PAX"), {2023})});
        // Four instalments give two rows: 2021 and 2022 of contract 7. Its first instalment, of
        // 2020, and the contract with the prefix "PAX" are not listed.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("L7"));
        QCOMPARE(model.index(0, 3).data().toDate(), QDate(2021, 3, 1));
        QCOMPARE(model.index(1, 4).data().toDouble(), 22.0);
        QCOMPARE(model.index(1, 5).data().toString(), QStringLiteral("2022"));
        QSignalSpy changed(&model, &ContractsManagerModel::dataChanged);
        // Writes back the value the cell already has. The model still signals once, and the range
        // runs to column 5, so the bill number beside it is painted again too.
        QVERIFY(model.setData(model.index(1, 2), model.index(1, 2).data(Qt::UserRole), Qt::UserRole));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().column(), 5);
        QCOMPARE(model.index(1, 5).data().toString(), QStringLiteral("2022"));
        QList<int> many;
        for (int i = 0; i < 60; ++i)
            many << 2021 + i % 5;
        model.addContract(contract(9, QStringLiteral("L"), many));
        // Sixty more instalments do not fit: the list stops at MaxRows, and a contract added after
        // that leaves it unchanged.
        QCOMPARE(model.rowCount(), ContractsManagerModel::MaxRows);
        model.addContract(contract(10, QStringLiteral("L"), {2024}));
        QCOMPARE(model.rowCount(), ContractsManagerModel::MaxRows);
    }

private:
    // Two Fund codes, three clinic codes and two goods, priced in the general list. The clinic
    // prices are all at clinic 2.
    static void seedCompleterCodes()
    {
        PriceFixture::code(1, 1, 0, QStringLiteral("0"), QStringLiteral("Uuringud"), 0, QString(), 0, 1);
        PriceFixture::code(1, 1, 0, QStringLiteral("7001"), QStringLiteral("Läbivaatus"), 0, QString(), 0, 2);
        PriceFixture::code(10, 1, 0, QStringLiteral("5101"), QStringLiteral("Kliiniku läbivaatus"), 0, QStringLiteral("7001"), 0, 3);
        PriceFixture::code(10, 1, 0, QStringLiteral("5102"), QStringLiteral("Plomm, kliiniku hind"), 0, QString(), 0, 4);
        PriceFixture::code(10, 1, 0, QStringLiteral("6100"), QStringLiteral("Valgendus"), 0, QString(), 0, 5);
        PriceFixture::code(20, 0, 0, QStringLiteral("A2"), QStringLiteral("Hambahari"), 0, QString(), 0, 6);
        PriceFixture::code(20, 0, 0, QStringLiteral("A10"), QStringLiteral("Hambaniit"), 0, QString(), 0, 7);
        PriceFixture::code(1, 1, 0, QStringLiteral("5999"), QStringLiteral("Visiiditasu"), 0, QString(), 0, 8);
        PriceFixture::price(0, QStringLiteral("7001"), 0, 30);
        PriceFixture::price(0, QStringLiteral("5999"), 0, 5);
        PriceFixture::price(0, QStringLiteral("5101"), 2, 40);
        PriceFixture::price(0, QStringLiteral("5102"), 2, 70);
        PriceFixture::price(0, QStringLiteral("6100"), 2, 90);
        // A2 has both a company and a clinic price, and A10 only the company's, so both sides of
        // the choice between them can be tested.
        PriceFixture::price(0, QStringLiteral("A2"), 1, 4.5);
        PriceFixture::price(0, QStringLiteral("A2"), 2, 4.9);
        PriceFixture::price(0, QStringLiteral("A10"), 1, 3.2);
    }

    static bool priceListCodeExistsHere();
};

// True only when the table holds exactly four rows, the number that codesWithSubCodes seeds, so it
// has a meaning in that test alone.
bool TestPrices::priceListCodeExistsHere()
{
    QSqlQuery query(QStringLiteral("SELECT count(*) FROM PriceList"));
    return query.next() && query.value(0).toInt() == 4;
}

// Supplies main with the QApplication that the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPrices)
#include "tst_prices.moc"
