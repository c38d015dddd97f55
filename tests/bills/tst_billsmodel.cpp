/*
 * Fills a bills table with seven lines and checks what the bills model makes of them: the texts,
 * the overdue colour and which bills a login may see, and then which columns the view hides.
 * Before each test and each data row, init() builds a new fixture whose host supplies the time and
 * the firm's settings, and cleanup() drops it. Tests set the firm's settings before they build the
 * model or view that has to follow them.
 */
#include "client/src/bills/billsmodel.h"
#include "client/src/cache/workingtables.h"
#include "tests/bills/billshost.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Filled from brace lists, so the order of the fields matters. The last two may be left out and
// then give doctor 2 and patient 5, the patient whose bills the model is asked for.
struct BillLine
{
    int id;
    int payor;
    int status;
    double billSum;
    double patientSum;
    double paid;
    QDate payDate;
    int doctorId = 2;
    int patientId = 5;
};

// Writes through the default database connection, so the table must have been created first. The
// values are bound by position: their order has to match the twelve columns named in the query.
void insertLine(const BillLine &bill)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO bills (id, billNo, billStarted, patientId, billSum, paydByPatientSum, "
                                 "doctorName, payor, status, doctorId, payDate, paid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QVariantList values{bill.id, QString::number(1000 + bill.id), QDate(2024, 3, 1), bill.patientId, bill.billSum,
                              bill.patientSum, QStringLiteral("Maasikas Mari"), bill.payor, bill.status, bill.doctorId,
                              bill.payDate, bill.paid};
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

} // namespace

class TestBillsModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> fixture;
    const QDate today{2024, 3, 9};

    // The patient is fixed at 5, which leaves bill 7 of patient 6 out of every model. The default
    // user id 1 is not the doctor of any line.
    std::unique_ptr<BillsModel> model(qint32 level = Data::User::ManagerLevel, quint32 userId = 1)
    {
        Data::User user;
        user.setId(userId);
        user.setLevel(level);
        Data::Patient patient;
        patient.setCommonId(5);
        auto m = std::make_unique<BillsModel>(nullptr, Data::Appoint(1, patient), user);
        // The tester checks the model's consistency and reports breaches as test failures. The
        // model is its parent and deletes it, so the bare new does not leak.
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m.get());
        return m;
    }


private slots:
    void init()
    {
        Data::registerTypes();
        fixture = std::make_unique<ModelFixture>();
        // The host's time decides what is overdue: a pay date of 8 March is past and 9 March is
        // not.
        fixture->host.serverTime = QDateTime(today, QTime(10, 0));
        // Status 7 is left without a name on purpose: bill 6 has it, and the display test expects
        // an empty text there.
        ModelFixture::codeTable(QStringLiteral("billStatus"), 1,
                                {{"2", "Maksmata"}, {"3", "Prinditud"}, {"5", "Makstud"}});
        WorkingTables::createBillsStructure();
        const QDate yesterday = today.addDays(-1);
        insertLine({1, 0, 3, 120.50, 0, 0, yesterday});   // a Fund bill
        insertLine({2, 1, 5, 0, -20.00, 20.00, today});   // a credit bill
        insertLine({3, 1, 3, 0, 80.00, 30.00, yesterday}); // overdue
        insertLine({4, 1, 5, 0, 80.00, 80.00, yesterday}); // paid
        insertLine({5, 1, 3, 0, 80.00, 0, today});         // due today
        insertLine({6, 1, 7, 0, 10.00, 0, yesterday, 3});  // another doctor's, status not named
        insertLine({7, 1, 2, 0, 10.00, 0, yesterday, 2, 6}); // another patient's
    }
    void cleanup() { fixture.reset(); }

    void display_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("texts"); // sum, paid, debt, status
        // A Fund bill takes its sum from billSum, a patient bill from paydByPatientSum. For bill 3
        // that is 80.00, less 30.00 paid, which leaves a debt of 50.00.
        QTest::newRow("Fund bill") << 1 << QStringList{"120.50", "0.0", "0.0", "Prinditud"};
        // The table holds the paid 20.00 of a credit bill as a positive number, but it is shown as
        // -20.00 to match the sum, so the debt comes to 0.00.
        QTest::newRow("credit bill") << 2 << QStringList{"-20.00", "-20.00", "0.00", "Makstud"};
        QTest::newRow("part paid") << 3 << QStringList{"80.00", "30.00", "50.00", "Prinditud"};
        QTest::newRow("status not named") << 6 << QStringList{"10.00", "0.00", "10.00", ""};
    }
    void display()
    {
        QFETCH(int, id);
        QFETCH(QStringList, texts);
        auto m = model();
        const int row = rowOfBill(*m, id);
        QVERIFY(row >= 0);
        const QStringList shown{m->index(row, BillsModel::BillSum).data().toString(),
                                m->index(row, BillsModel::PatientSum).data().toString(),
                                m->index(row, BillsModel::Debt).data().toString(),
                                m->index(row, BillsModel::Status).data().toString()};
        QCOMPARE(shown, texts);
        // The payor is shown by an icon and no text, and among the bills tried just the Fund's has
        // the icon.
        QCOMPARE(m->index(row, BillsModel::Payor).data().toString(), QString());
        const QIcon mark = m->index(row, BillsModel::Payor).data(Qt::DecorationRole).value<QIcon>();
        QCOMPARE(!mark.isNull(), id == 1);
        QCOMPARE(m->index(row, BillsModel::Started).data().toString(), QStringLiteral("01.03.24"));
    }

    void overdueRed_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("red");
        QTest::newRow("Fund bill past due") << 1 << false;
        // The one red case: a patient bill in status 3 whose pay date has passed. Each other row
        // breaks one of these conditions or more.
        QTest::newRow("patient bill status 3 past due") << 3 << true;
        QTest::newRow("paid") << 4 << false;
        QTest::newRow("due today") << 5 << false;
        QTest::newRow("status 7") << 6 << false;
    }
    void overdueRed()
    {
        QFETCH(int, id);
        QFETCH(bool, red);
        auto m = model();
        const int row = rowOfBill(*m, id);
        // Three columns spread over the row stand for the whole of it. A cell without a background
        // gives an invalid colour, which does not equal the red.
        for (int column : {2, 10, 16}) {
            const QVariant background = m->index(row, column).data(Qt::BackgroundRole);
            QCOMPARE(background.value<QColor>() == QColor(252, 42, 67, 150), red);
        }
    }

    void hiddenBillsPerLogin()
    {
        fixture->host.firmSettings.insert("Bills/hideBills", true);
        auto doctor = model(2, 2);
        // Patient 5 has six bills; number 6 belongs to doctor 3 and is hidden from doctor 2, which
        // leaves five.
        QCOMPARE(doctor->rowCount(), 5);
        QCOMPARE(rowOfBill(*doctor, 6), -1);
        // A later login of a manager who is also a doctor sees every bill of the patient.
        auto manager = model(2 | 4, 2);
        QCOMPARE(manager->rowCount(), 6);
        fixture->host.firmSettings.insert("Bills/hideBills", false);
        QCOMPARE(model(2, 2)->rowCount(), 6);
    }

    void viewLayout()
    {
        auto m = model();
        BillsView view;
        view.setModel(m.get());
        for (int column : {0, 1, 5, 6, 18, 19, 27, 28})
            QVERIFY2(view.isColumnHidden(column), qPrintable(QString::number(column)));
        for (int column : {2, 3, 4, 10, 11, 12, 13, 14, 16, 29, 33})
            QVERIFY2(!view.isColumnHidden(column), qPrintable(QString::number(column)));
        QCOMPARE(view.columnWidth(2), 70);
        QCOMPARE(view.columnWidth(10), 60);
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        // Set before the second view gets the model. Column 14 was visible in the first view, and
        // both views share one model, so the hiding is done by the view.
        fixture->host.firmSettings.insert("Company/HK", false);
        BillsView noFund;
        noFund.setModel(m.get());
        QVERIFY(noFund.isColumnHidden(14));
    }
};

// The view is a widget, so this test needs the full application that QTEST_MAIN sets up.
QTEST_MAIN(TestBillsModel)
#include "tst_billsmodel.moc"
