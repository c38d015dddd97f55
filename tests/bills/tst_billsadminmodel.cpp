// The models of the bills area over the local cache: the bills administration list, the VAT
// price base of the price lists and the data widget mapper.

#include "client/src/bills/abstractvatpricesmodel.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/datawidgetmapper.h"
#include "client/src/bills/priceitem.h"
#include "client/src/cache/workingtables.h"
#include "tests/bills/billshost.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Checks the bills models against local tables filled by hand. init builds a new ModelFixture,
// signs a user in and stores ten bills whose dates lie around the fixed day `today`; a test then
// builds its model through model(), which puts a model tester on it, and compares ids, cell texts
// or colours. The VAT price tests use ThreeColumnPrices, a small concrete price list whose clinics
// come from the ClinicList table, so clinics() has to run before the list is built. The mapper
// test stands on a plain QStandardItemModel.
struct AdminLine
{
    int id;
    int payor;
    int status;
    // A default QDate is invalid and insert stores it as NULL, which is how bill 3 comes to have
    // no pay-by date.
    QDate payDate;
    QDate closed = QDate(2024, 2, 1);
    int doctorId = 2;
    double patientSum = 80;
    double paid = 0;
    int paymentTerm = 1;
    int appType = 1;
};

// The values are bound by position, so their order must follow the column list, 18 of each. A
// failed QVERIFY2 leaves just this helper: the failure is recorded and init goes on with its next
// bill.
void insert(const AdminLine &bill)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO bills (id, billNo, billStarted, billClosed, patientId, patientFirstName, "
                                 "patientLastName, billSum, paydByPatientSum, payor, status, doctorId, payDate, paid, "
                                 "defPaymentType, appType, raviType, overWork) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // The start day is id % 9 + 1, which stays between 1 and 9 and so fits behind the written 0:
    // bill 1 starts on 2024-01-02, bill 9 on 2024-01-01 and bill 10 on 2024-01-02 again.
    const QVariantList values{bill.id, QString::number(1000 + bill.id), QStringLiteral("2024-01-0%1").arg(bill.id % 9 + 1),
                              bill.closed.isValid() ? QVariant(bill.closed.toString(Qt::ISODate)) : QVariant(),
                              5, QStringLiteral("Mari"), QStringLiteral("Tamm"), 120.5, bill.patientSum, bill.payor,
                              bill.status, bill.doctorId,
                              bill.payDate.isValid() ? QVariant(bill.payDate.toString(Qt::ISODate)) : QVariant(),
                              bill.paid, bill.paymentTerm, bill.appType, QStringLiteral("50%"), bill.id == 1 ? 2 : 0};
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

QList<int> ids(const BillsAdminModel &model)
{
    QList<int> found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.index(row, BillsAdminModel::Id).data().toInt();
    // Sorted, so that the expected lists do not depend on the order in which the model lists its
    // rows.
    std::sort(found.begin(), found.end());
    return found;
}

// A price list of three own columns: two items, the first with a child.
class ThreeColumnPrices : public AbstractVatPricesModel
{
public:
    PriceItem tree;
    QList<PriceItem *> saved;

    ThreeColumnPrices() : AbstractVatPricesModel(0, 10, 1)
    {
        // The parent given to each item places it in the tree. The root is handed over at the end,
        // when 7001 with its child 7001a and 7005 are in place.
        auto *first = new PriceItem(item("7001"), &tree);
        new PriceItem(item("7001a"), first);
        new PriceItem(item("7005"), &tree);
        setRoot(&tree);
    }
    static Data::Price item(const QByteArray &code)
    {
        Data::Price price;
        price.setCode(code);
        return price;
    }
    // The clinics' columns start right after these, at column 3, with a price and a VAT column for
    // each clinic.
    int fixedColumnCount() const override { return 3; }
    bool saveItemData(PriceItem *item) override
    {
        // Nothing is stored: the item is noted and the save reported as done. The editing test
        // counts these entries to see how many edits reached saving.
        saved << item;
        return true;
    }
    PriceItem *at(const QModelIndex &index) const { return itemAt(index); }
};

// Defines the whole clinic list: the table is emptied first, so a second call replaces the rows
// instead of adding to them. Being temporary, the table belongs to the database connection that
// made it.
void clinics(const QList<QPair<int, QString>> &list)
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ClinicList (id INTEGER PRIMARY KEY, name CHAR)"));
    query.exec(QStringLiteral("DELETE FROM ClinicList"));
    for (const auto &clinic : list) {
        query.prepare(QStringLiteral("INSERT INTO ClinicList (id, name) VALUES (?, ?)"));
        query.addBindValue(clinic.first);
        query.addBindValue(clinic.second);
        QVERIFY(query.exec());
    }
}

} // namespace

class TestBillsAdminModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> fixture;
    // The server time is set to this day at 10:00, so what counts as overdue does not depend on
    // the machine's clock.
    const QDate today{2024, 3, 9};

    // The tester is a child of the model and goes away with it. It checks the model when it is
    // made and again on the model's signals, so a model that breaks Qt's rules fails the test that
    // built it.
    std::unique_ptr<BillsAdminModel> model(int payor, int status)
    {
        auto m = std::make_unique<BillsAdminModel>(Data::Bill::Payors(payor), status);
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m.get());
        return m;
    }

    // The level is a set of bits: the tests join 4 to 1 or to 2 and get the wider list. The id is
    // compared with a bill's doctorId, see hiddenBillsPerLogin. The user is written under the
    // host's mutex.
    void login(qint32 level, quint32 id = 2)
    {
        QMutexLocker lock(&fixture->host.mutex);
        fixture->host.currentUser.setLevel(level);
        fixture->host.currentUser.setId(id);
    }


private slots:
    // Runs before each test and each data row, so a test may change the bills and settings without
    // touching the next one.
    void init()
    {
        Data::registerTypes();
        fixture = std::make_unique<ModelFixture>();
        fixture->host.serverTime = QDateTime(today, QTime(10, 0));
        login(4, 1);
        ModelFixture::codeTable(QStringLiteral("appTypes"), 1, {{"1", "Hambaravi"}, {"33", "Proteesimine"}});
        WorkingTables::createBillsStructure();
        const QDate yesterday = today.addDays(-1);
        insert({1, 1, 2, yesterday});                  // overdue, unpaid
        insert({2, 1, 2, today});                      // due today
        insert({3, 1, 2, QDate()});                    // no pay-by date
        insert({4, 1, 3, yesterday});                  // printed, overdue
        // Closed the day before the lock date used in receptionistsPaidBills, while bill 6 is
        // closed the day after it. Bill 5 is also doctor 3's, the one paid patient bill that the
        // login with id 3 owns.
        insert({5, 1, 5, yesterday, QDate(2023, 12, 31), 3, -50, 50, 99}); // a paid credit note
        insert({6, 1, 5, yesterday, QDate(2024, 1, 2), 2, 80, 80, 2});
        insert({7, 1, 1, yesterday, QDate(2024, 3, 1), 2, 80, 0, 0, 33});  // unconfirmed
        insert({8, 1, 0, yesterday});
        insert({9, 0, 2, yesterday});                  // a Fund bill
        insert({10, 0, 7, yesterday, QDate(2024, 1, 5), 3});
    }
    void cleanup() { fixture.reset(); }

    void filters_data()
    {
        QTest::addColumn<int>("payor");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("expected");
        // 6, 10 and 0 select by a rule and not by one stored status. For 6, bill 2 is due today,
        // bill 3 has no date and bill 4, though past due, has status 3, which leaves bill 1.
        QTest::newRow("overdue leaves out today's") << 1 << 6 << QList<int>{1};
        QTest::newRow("every status but 0 and 1") << 1 << 10 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("all of the payor") << 0 << 0 << QList<int>{9, 10};
        QTest::newRow("one status") << 1 << 5 << QList<int>{5, 6};
        QTest::newRow("Fund sent") << 0 << 7 << QList<int>{10};
    }
    void filters()
    {
        QFETCH(int, payor);
        QFETCH(int, status);
        QFETCH(QList<int>, expected);
        QCOMPARE(ids(*model(payor, status)), expected);
    }

    void receptionistsPaidBills()
    {
        login(1, 3);
        QCOMPARE(ids(*model(1, 5)), (QList<int>{5, 6}));
        // Bill 5 was closed on 2023-12-31, before the lock date, and drops out of the paid list;
        // bill 6, closed on 2024-01-02, stays.
        fixture->host.firmSettings.insert("Bills/regLockDate", QDate(2024, 1, 1));
        QCOMPARE(ids(*model(1, 5)), (QList<int>{6}));
        QCOMPARE(ids(*model(1, 10)).size(), 6); // the other lists are not limited
        login(1 | 4, 3);
        QCOMPARE(ids(*model(1, 5)), (QList<int>{5, 6}));
    }

    void hiddenBillsPerLogin()
    {
        fixture->host.firmSettings.insert("Bills/hideBills", true);
        // Without the manager's bit the user with id 3 gets the paid bills whose doctorId is 3,
        // which is bill 5; bill 6 belongs to doctor 2.
        login(2, 3);
        QCOMPARE(ids(*model(1, 5)), (QList<int>{5}));
        // A later login of a manager on the same cache sees every bill.
        login(2 | 4, 3);
        QCOMPARE(ids(*model(1, 5)), (QList<int>{5, 6}));
    }

    void display_data()
    {
        QTest::addColumn<int>("payor");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // The same status 2 reads differently by payor, and so does the sum: a Fund bill shows
        // billSum, 120.5, and a patient bill the patient's share, 80.
        QTest::newRow("Fund status 2") << 0 << 2 << 9 << 12 << "Edastamata";
        QTest::newRow("patient status 2") << 1 << 2 << 1 << 12 << "Maksmata";
        QTest::newRow("Fund sum") << 0 << 2 << 9 << 11 << "120.50";
        QTest::newRow("patient sum") << 1 << 2 << 1 << 11 << "80.00";
        // The bill asks -50 and stores 50 as paid. The paid column takes the sign of the bill, so
        // the debt comes to -50 - (-50) = 0.00.
        QTest::newRow("credit note paid") << 1 << 5 << 5 << 14 << "-50.00";
        QTest::newRow("credit note debt") << 1 << 5 << 5 << 17 << "0.00";
        QTest::newRow("term 99") << 1 << 5 << 5 << 19 << "sularahas";
        QTest::newRow("term 2") << 1 << 5 << 6 << 19 << "kaardimakse";
        QTest::newRow("term 1") << 1 << 2 << 1 << 19 << "ülekanne";
        QTest::newRow("term 0") << 1 << 1 << 7 << 19 << "sularahas";
        // Bill 7 does hold a closing date and a pay-by date; the list leaves both blank while its
        // status is 1.
        QTest::newRow("unconfirmed hides its closing") << 1 << 1 << 7 << 9 << "";
        QTest::newRow("unconfirmed hides its pay-by") << 1 << 1 << 7 << 10 << "";
        QTest::newRow("pay-by date") << 1 << 2 << 1 << 10 << "08.03.24";
        QTest::newRow("service name") << 1 << 1 << 7 << 21 << "Proteesimine";
        // insert gives the ten bills the same 50%, so the empty cell of bill 1 comes from its
        // service type 1 and not from missing data.
        QTest::newRow("benefit rate for 33") << 1 << 1 << 7 << 23 << "50%";
        QTest::newRow("no benefit rate for 1") << 1 << 2 << 1 << 23 << "";
        QTest::newRow("overtime mark") << 1 << 2 << 1 << 30 << "X";
        QTest::newRow("patient name") << 1 << 2 << 1 << 7 << "Tamm Mari";
    }
    void display()
    {
        QFETCH(int, payor);
        QFETCH(int, status);
        QFETCH(int, id);
        QFETCH(int, column);
        auto m = model(payor, status);
        const int row = rowOfBill(*m, id);
        QVERIFY(row >= 0);
        QTEST(m->index(row, column).data().toString(), "text");
    }

    void overdueRed_data()
    {
        QTest::addColumn<int>("payor");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("red");
        QTest::newRow("unpaid past due") << 1 << 1 << true;
        QTest::newRow("printed past due") << 1 << 4 << true;
        QTest::newRow("due today") << 1 << 2 << false;
        QTest::newRow("no pay-by date") << 1 << 3 << false;
        QTest::newRow("paid") << 1 << 6 << false;
        QTest::newRow("Fund bill") << 0 << 9 << false;
    }
    void overdueRed()
    {
        QFETCH(int, payor);
        QFETCH(int, id);
        QFETCH(bool, red);
        // Filter 0 lists the Fund's bills and 10 the patient bills from status 2 up, so the wanted
        // bill is in the list whatever its colour.
        auto m = model(payor, payor == 0 ? 0 : 10);
        const int row = rowOfBill(*m, id);
        QVERIFY(row >= 0);
        // Three cells far apart stand for the row, since the colour is meant for the whole line.
        for (int column : {0, 7, 12}) {
            const QColor background = m->index(row, column).data(Qt::BackgroundRole).value<QColor>();
            QCOMPARE(background == QColor(252, 42, 67, 150), red);
        }
    }

    // A list read again paints the rows as they are now, not as they were.
    void overdueRedAfterSelect()
    {
        auto m = model(1, 10);
        const int row = rowOfBill(*m, 1);
        const auto red = [&m](int row) {
            return m->index(row, 7).data(Qt::BackgroundRole).value<QColor>() == QColor(252, 42, 67, 150);
        };
        QVERIFY(red(row));
        QVERIFY(!red(rowOfBill(*m, 2)));
        QSqlQuery query;
        // Both changes go past the model. Bill 1 becomes paid and bill 2, due today until now,
        // gets a date three days back; the colours may change places only once select has read the
        // table again.
        QVERIFY(query.exec(QStringLiteral("UPDATE bills SET status = 5 WHERE id = 1")));
        QVERIFY(query.exec(QStringLiteral("UPDATE bills SET payDate = '%1' WHERE id = 2").arg(today.addDays(-3).toString(Qt::ISODate))));
        QVERIFY(m->select());
        QVERIFY(!red(rowOfBill(*m, 1)));
        QVERIFY(red(rowOfBill(*m, 2)));
    }

    // Three clinics beside three own columns: the firm first, then the others by name.
    void vatPricesColumns()
    {
        clinics({{3, QStringLiteral("Tartu")}, {1, QStringLiteral("Firma")}, {2, QStringLiteral("Narva")}});
        ThreeColumnPrices prices;
        QAbstractItemModelTester tester(&prices, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Three own columns and two for each of three clinics: 3 + 3 * 2 = 9.
        QCOMPARE(prices.columnCount(), 9);
        QStringList headers;
        for (int column = 0; column < 9; ++column)
            headers << prices.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"", "", "", "Firma", "KM%", "Narva", "KM%", "Tartu", "KM%"}));
        QCOMPARE(prices.clinic(2).id(), 3);
        // Past the last clinic an empty one with id 0 comes back, so callers can ask without
        // checking the count.
        QCOMPARE(prices.clinic(3).id(), 0);
        QCOMPARE(prices.rowCount(), 2);
        const QModelIndex first = prices.index(0, 0);
        QCOMPARE(prices.rowCount(first), 1);
        // Children hang under column 0 alone, and the parent of any child cell is the index in
        // column 0.
        QCOMPARE(prices.rowCount(prices.index(0, 4)), 0);
        QCOMPARE(prices.parent(prices.index(0, 5, first)), first);
        QVERIFY(!prices.index(2, 0).isValid());
        QVERIFY(!prices.index(0, 9).isValid());
        // Prices and VAT are set to the right except in the last column, 8, which is set to the
        // left.
        for (int column = 3; column < 9; ++column) {
            const int alignment = prices.index(1, column).data(Qt::TextAlignmentRole).toInt();
            QCOMPARE(bool(alignment & Qt::AlignLeft), column == 8);
            QCOMPARE(bool(alignment & Qt::AlignRight), column != 8);
        }
        QCOMPARE(prices.flags(prices.index(0, 1)), Qt::ItemIsEnabled);
        QVERIFY(!prices.setData(prices.index(0, 1), 5));
    }

    void vatPricesEditing()
    {
        clinics({{1, QStringLiteral("Firma")}, {2, QStringLiteral("Narva")}});
        ThreeColumnPrices prices;
        QAbstractItemModelTester tester(&prices, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&prices, &QAbstractItemModel::dataChanged);
        const QModelIndex price = prices.index(1, 5);
        const QModelIndex vat = prices.index(1, 6);
        // A VAT rate needs a price to belong to: its cell opens for editing once the price beside
        // it is above zero.
        QVERIFY(!(prices.flags(vat) & Qt::ItemIsEditable));
        QVERIFY(prices.setData(price, QStringLiteral("12,5")));
        QCOMPARE(price.data().toString(), QStringLiteral("12,50"));
        QCOMPARE(prices.at(price)->price().price(0, 2), 12.5);
        QVERIFY(prices.flags(vat) & Qt::ItemIsEditable);
        // VAT is kept as a fraction and shown as a whole percentage: 0.2 reads 20, while 0.004 is
        // 0.4 % and shows nothing, though the edit role still gives the stored value.
        QVERIFY(prices.setData(vat, 0.2));
        QCOMPARE(vat.data().toString(), QStringLiteral("20"));
        QVERIFY(prices.setData(vat, 0.004));
        QVERIFY(vat.data().toString().isEmpty());
        QCOMPARE(vat.data(Qt::EditRole).toDouble(), 0.004);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().at(1).value<QModelIndex>(), vat);

        // Below a cent is nothing: the VAT goes with it and both cells are announced.
        QVERIFY(prices.setData(price, QStringLiteral("0,005")));
        QCOMPARE(prices.at(price)->price().price(0, 2), 0.0);
        QCOMPARE(prices.at(price)->price().vat(0, 2), 0.0);
        QVERIFY(price.data().toString().isEmpty());
        QCOMPARE(changed.last().at(0).value<QModelIndex>(), price);
        QCOMPARE(changed.last().at(1).value<QModelIndex>(), vat);
        QVERIFY(!(prices.flags(vat) & Qt::ItemIsEditable));
        QVERIFY(prices.setData(price, -4));
        QCOMPARE(prices.at(price)->price().price(0, 2), 0.0);
        // Five accepted edits, five saves: 12,5, then 0.2, 0.004, 0,005 and -4. The negative price
        // is accepted as well and kept as 0.
        QCOMPARE(prices.saved.size(), 5);
        QVERIFY(prices.saved.at(0) == prices.at(price));
        QVERIFY(!prices.setData(price, 3, Qt::DisplayRole));
        // The firm's own price is apart from the clinic's.
        QVERIFY(prices.index(1, 3).data().toString().isEmpty());
    }

    void vatPricesPrecision()
    {
        clinics({{1, QStringLiteral("Firma")}});
        fixture->host.firmSettings.insert("Bills/serviceComma", 0);
        ThreeColumnPrices prices;
        // With no decimals set, 12.5 is shown as 13. The point is taken as a decimal separator
        // here, as the comma is in the editing test.
        QVERIFY(prices.setData(prices.index(0, 3), QStringLiteral("12.5")));
        QCOMPARE(prices.index(0, 3).data().toString(), QStringLiteral("13"));
    }

    void vatPricesWithoutClinics()
    {
        QSqlQuery().exec(QStringLiteral("DROP TABLE IF EXISTS ClinicList"));
        // The expected warning is announced before the list is built, because the clinics are read
        // while it is being built; a warning that does not come fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to load clinics list: .*no such table: ClinicList")));
        ThreeColumnPrices prices;
        QCOMPARE(prices.columnCount(), 3);
        QVERIFY(!prices.headerData(3, Qt::Horizontal).isValid());
    }

    // The mapper reads the model's record, not what a mapped field shows.
    void mapperReadsTheModel()
    {
        QStandardItemModel records(2, 3);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column)
                records.setItem(row, column, new QStandardItem(QStringLiteral("%1/%2").arg(row).arg(column)));
        }
        DataWidgetMapper mapper(&records);
        QCOMPARE(mapper.model(), &records);
        QLineEdit field;
        mapper.addMapping(&field, 1);
        // A mapping alone gives no record: until a current index is set there is no row to read
        // from.
        QVERIFY(!mapper.data(1).isValid());
        mapper.setCurrentIndex(1);
        QCOMPARE(mapper.data(0).toString(), QStringLiteral("1/0"));
        field.setText(QStringLiteral("typed"));
        QCOMPARE(mapper.data(1).toString(), QStringLiteral("1/1"));
        QVERIFY(!mapper.data(7).isValid());
    }

    void captions()
    {
        auto m = model(1, 2);
        QCOMPARE(m->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Patsient"));
        QCOMPARE(m->headerData(17, Qt::Horizontal).toString(), QStringLiteral("Võlg"));
        // A column without a caption of its own falls back to its field name.
        QCOMPARE(m->headerData(13, Qt::Horizontal).toString(), QStringLiteral("payor"));
        QCOMPARE(m->headerData(30, Qt::Horizontal).toString(), QStringLiteral("Ületöö"));
    }
};

QTEST_MAIN(TestBillsAdminModel)
#include "tst_billsadminmodel.moc"
