// The working tables of bills, their rows and payments, with the counters the bill windows show.

#include "client/src/cache/companymodel.h"
#include "client/src/cache/workingtables.h"
#include "data/records/bill.h"
#include "tests/cache/modelfixture.h"

#include <QSqlQuery>

namespace {

// A fixed day, given to the host as its server time, keeps the due-date test independent of the
// day it runs on.
const QDate Today(2026, 3, 10);

// The payor decides which amount enters the totals: a patient-paid bill counts with patientPaid, a
// fund bill with sum.
Data::Bill makeBill(quint32 id, int status, double sum, double patientPaid, Data::Bill::Payors payor = Data::Bill::PatientPayor)
{
    Data::Bill bill(id);
    bill.setStatus(Data::BillStatus(id, status));
    bill.setBillSum(sum);
    bill.setBillPatientPaid(patientPaid);
    bill.setPayor(payor);
    Data::Patient patient;
    patient.setCommonId(77);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setPatientCode("48001010000");
    bill.setPatient(patient);
    return bill;
}

Data::BillRow makeRow(const QByteArray &code, double price)
{
    Data::BillRow row;
    row.setServiceCode(code);
    row.setServiceDesc(QStringLiteral("Plomm"));
    row.setPrice(price);
    // This is Julian day 2451545, the number storedColumns() expects in the visitDate column.
    row.setVisitDate(QDate(2000, 1, 1));
    return row;
}

// The defaults make an ordinary bill payment; cashOrders() passes billType 4 for cash orders, and
// paymentSums() sets payment type 3 for a prepayment.
Data::BillPayment payment(quint32 id, quint32 billId, double amount, int billType = 1)
{
    Data::BillPayment p;
    p.setPaymentId(id);
    p.setBillId(billId);
    p.setAmount(amount);
    p.setBillType(billType);
    p.setPaymentType(1);
    return p;
}

Data::StringMap params(std::initializer_list<std::pair<QString, QString>> entries)
{
    Data::StringMap map;
    for (const auto &entry : entries)
        map.insert(entry.first, entry.second);
    return map;
}

Data::Response bills(const Data::BillList &list)
{
    return answer(42, QVariant::fromValue(list));
}

Data::Response payments(const Data::BillPaymentList &list, int type = 50)
{
    return answer(type, QVariant::fromValue(list));
}

} // namespace

// Tests of WorkingTables: a test function builds its own ModelFixture, so it starts from an empty
// database, passes hand-made answers in, then compares the counters and reads the tables back by
// SQL.
class TestBillTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void countersByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("counted");
        // Counted and summed are separate columns because of status 9, which raises cntClosed but
        // not totalClosed.
        QTest::addColumn<QStringList>("summed");
        // For the other statuses one list serves both columns. Status 2, for example, is expected
        // under Approved and under Closed, and status 0 in no counter.
        const auto row = [](int status, const QStringList &counted) {
            QTest::newRow(qPrintable(QString::number(status))) << status << counted << counted;
        };
        row(0, {});
        row(1, {"Open"});
        row(2, {"Approved", "Closed"});
        row(3, {"Closed"});
        row(4, {"Deleted", "Closed"});
        row(5, {"Paid", "Closed"});
        row(6, {"Closed"});
        row(7, {"SentToHK", "Closed"});
        row(8, {"Rejected", "Closed"});
        // Deleted for good: listed among the closed bills, in no total.
        QTest::newRow("9") << 9 << QStringList{"Closed"} << QStringList();
    }
    void countersByStatus()
    {
        QFETCH(int, status);
        QFETCH(QStringList, counted);
        QFETCH(QStringList, summed);
        ModelFixture f;
        Data::StringMap counters;
        // An entry the caller already had must survive: createBillsList() adds its own keys to the
        // map and does not clear it.
        counters.insert(QStringLiteral("other"), QStringLiteral("kept"));
        // The patient's parts add up to 12.25 + 0.10 = 12.35. Using the bill sums would give
        // 130.50.
        WorkingTables::createBillsList(bills({makeBill(1, status, 30.5, 12.25), makeBill(2, status, 100, 0.1)}), counters, true);
        for (const char *name : {"Open", "Closed", "Approved", "Unpaid", "Paid", "SentToHK", "Rejected", "Deleted"}) {
            QCOMPARE(counters.value(QStringLiteral("cnt") + QLatin1String(name)),
                     counted.contains(QLatin1String(name)) ? QStringLiteral("2") : QStringLiteral("0"));
            // A patient-paid bill counts with what the patient paid.
            QCOMPARE(counters.value(QStringLiteral("total") + QLatin1String(name)),
                     summed.contains(QLatin1String(name)) ? QStringLiteral("12.35") : QStringLiteral("0.00"));
        }
        // Eight cnt and eight total keys, plus totalUnpaid2 and totalApproved2, make 18; the extra
        // one is the caller's own entry.
        QCOMPARE(counters.size(), 18 + 1);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills")).toInt(), 2);
    }

    // Three approved bills check currency, credit and due date together. Amounts in EEK become
    // euros at 15.6466, so 156.466 is 10.00. The fund's bill counts with its sum and the other two
    // with the patient's part: 10 + 20 + 12 = 42.00.
    void amountsAndDueDates()
    {
        ModelFixture f;
        f.host.serverTime = QDateTime(Today, QTime(9, 0));
        Data::Bill fund = makeBill(1, 2, 156.466, 3, Data::Bill::HealthInsuranceFundPayor);
        fund.setParameters(params({{"cur", "EEK"}}));
        // A pay date of yesterday makes this the one unpaid bill. The next is due on the day
        // itself and the third has no pay date; neither counts as unpaid.
        fund.setPayDate(Today.addDays(-1));
        Data::Bill today = makeBill(2, 2, 50, 20);
        today.setPayDate(Today);
        // A credit of -5 adds to the 10 already paid, giving 15 of the 20 due.
        today.setParameters(params({{"paid", "10"}, {"creditAmnt", "-5"}}));
        Data::Bill overpaid = makeBill(3, 2, 50, 12);
        // Here 10 + 5 would exceed the 12 due; the expected paid amount stays 10 and 2 remain
        // outstanding.
        overpaid.setParameters(params({{"paid", "10"}, {"creditAmnt", "-5"}}));
        Data::StringMap counters;
        WorkingTables::createBillsList(bills({fund, today, overpaid}), counters, true);

        QCOMPARE(counters.value(QStringLiteral("cntApproved")), QStringLiteral("3"));
        QCOMPARE(counters.value(QStringLiteral("totalApproved")), QStringLiteral("42.00"));
        QCOMPARE(counters.value(QStringLiteral("cntUnpaid")), QStringLiteral("1"));
        QCOMPARE(counters.value(QStringLiteral("totalUnpaid")), QStringLiteral("10.00"));
        // Outstanding: 3 EEK is 0.19; 20 - 15; 12 - 10.
        QCOMPARE(counters.value(QStringLiteral("totalUnpaid2")), QStringLiteral("0.19"));
        QCOMPARE(counters.value(QStringLiteral("totalApproved2")), QStringLiteral("7.19"));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, paid FROM bills ORDER BY id")),
                 (QList<QVariantList>{{1, 0.0}, {2, 15.0}, {3, 10.0}}));
    }

    void storedColumns()
    {
        ModelFixture f;
        // The clinic name is looked up in this table, which the test has to provide itself; clinic
        // 2 exists and clinic 8 does not.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE ClinicList (id INTEGER PRIMARY KEY, name CHAR)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO ClinicList VALUES (2, 'Pärnu')")));
        // The parameter comp holds a company id: 5 is found here, while the 9 of the second bill
        // is not and leaves the company name NULL.
        f.model->companyModel()->setCompanies({[] {
            Data::Company c;
            c.setId(5);
            c.setName(QStringLiteral("Kindlustus AS"));
            return c;
        }()});
        Data::Bill bill = makeBill(10, 1, 20, 20, Data::Bill::HealthInsuranceFundPayor);
        bill.setBillPrefix("AB");
        bill.setBillNo("123");
        bill.setRows({makeRow("P1", 20), makeRow("P2", 5)});
        Data::Clinic clinic;
        clinic.setId(2);
        bill.setClinic(clinic);
        // Keys and values are percent-encoded when stored, so the ampersand inside a value is not
        // read as a separator: the last pair becomes a%20b=x%26y. The pairs are expected in key
        // order.
        bill.setParameters(params({{"newRTA", "true"}, {"comp", "5"}, {"packDate", "2026-02-03"}, {"overWork", "true"}, {"a b", "x&y"}}));
        Data::Bill other = makeBill(11, 1, 20, 20);
        Data::Clinic own;
        own.setName(QStringLiteral("Oma nimi"));
        other.setClinic(own);
        // Also marked newRTA, yet RTA is expected to be 0 here. This bill has the patient as
        // payor, the first one has the fund.
        other.setParameters(params({{"newRTA", "true"}, {"comp", "9"}}));
        Data::Bill missingClinic = makeBill(12, 1, 20, 20);
        Data::Clinic unknown;
        unknown.setId(8);
        missingClinic.setClinic(unknown);
        Data::StringMap counters;
        WorkingTables::createBillsList(bills({bill, other, missingClinic}), counters, true);

        // The stored number is prefix and number joined, AB + 123, and is a blob. In SQLite a blob
        // never equals a text of the same characters, so a query must bind it as bytes.
        QCOMPARE(CacheDatabase::rows(QStringLiteral(
                     "SELECT billNo, typeof(billNo), typeof(patientSsid), clinicName, RTA, patientPayorCompanyName, packDate, "
                     "overWork, params FROM bills WHERE id=10")),
                 (QList<QVariantList>{{QByteArray("AB123"), "blob", "blob", "Pärnu", 1, "Kindlustus AS", "2026-02-03", 1,
                                       QByteArray("a%20b=x%26y&comp=5&newRTA=true&overWork=true&packDate=2026-02-03")}}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT clinicName, RTA, patientPayorCompanyName IS NULL FROM bills WHERE id=11")),
                 (QList<QVariantList>{{"Oma nimi", 0, 1}}));
        QVERIFY(CacheDatabase::scalar(QStringLiteral("SELECT clinicName FROM bills WHERE id=12")).isNull());
        // The patient id comes from the bill, since makeRow() sets none, and dates are stored as
        // Julian day numbers.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT code, typeof(code), total, visitDate, patientId FROM bills_row ORDER BY code")),
                 (QList<QVariantList>{{QByteArray("P1"), "blob", 0.0, 2451545, 77}, {QByteArray("P2"), "blob", 0.0, 2451545, 77}}));
    }

    void refillsWithoutDuplicatedRows()
    {
        ModelFixture f;
        Data::Bill bill = makeBill(10, 1, 20, 20);
        bill.setRows({makeRow("P1", 20)});
        Data::StringMap counters;
        WorkingTables::createBillsList(bills({bill}), counters, true);
        // The same bill again without clearing is refused, and its rows are not doubled.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("createBillsList.*UNIQUE constraint failed: bills.id")));
        // Bill 10 repeats a stored id and is skipped while bill 11 still goes in. cntOpen is 1
        // because the counters cover what this call stored, not what the table holds.
        WorkingTables::createBillsList(bills({bill, makeBill(11, 1, 5, 5)}), counters, false);
        QCOMPARE(counters.value(QStringLiteral("cntOpen")), QStringLiteral("1"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills_row")).toInt(), 1);
        // A caller that removed the bill and stores it anew gets its rows once.
        QVERIFY(CacheDatabase::exec(QStringLiteral("DELETE FROM bills WHERE id=10")));
        // Deleting from bills left the old row in bills_row, so storing the bill again has to
        // remove that row first; otherwise two would remain.
        WorkingTables::createBillsList(bills({bill}), counters, false);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills_row")).toInt(), 1);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills")).toInt(), 2);

        // A failed answer empties the tables when asked, and the payments stay.
        WorkingTables::createBillsPaymentList(payments({payment(1, 10, 5)}), counters);
        // Status 3 with no list still clears, because the last argument asks for it. The counters
        // are written anew as zeros rather than left from the previous call.
        WorkingTables::createBillsList(answer(42, QVariant(), QDateTime(), 3), counters, true);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills")).toInt(), 0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills_row")).toInt(), 0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills_payment")).toInt(), 1);
        QCOMPARE(counters.value(QStringLiteral("totalClosed")), QStringLiteral("0.00"));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("bills_part")));
    }

    // A bill's rows are found through an index: the list clears each bill's earlier rows as it
    // stores the bill, and a scan per bill made a list of thousands take seconds.
    void billRowsFoundByBill()
    {
        ModelFixture f;
        Data::Bill bill = makeBill(10, 1, 20, 20);
        bill.setRows({makeRow("P1", 20)});
        Data::StringMap counters;
        WorkingTables::createBillsList(bills({bill}), counters, true);
        QSqlQuery plan;
        // EXPLAIN QUERY PLAN describes the statement without running it, so nothing is deleted.
        // Column 3 holds the text of a step, which starts with SEARCH when an index is used and
        // SCAN when the whole table is read.
        QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN DELETE FROM bills_row WHERE billId=10")));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QCOMPARE(steps.size(), 1);
        QVERIFY2(steps.first().startsWith(QLatin1String("SEARCH")) && steps.first().contains(QLatin1String("(billId=?)")),
                 qPrintable(steps.first()));
    }

    void paymentTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("cash") << 0 << QStringLiteral("sularahas");
        QTest::newRow("card") << 2 << QStringLiteral("kaardimakse");
        QTest::newRow("rounding") << 99 << QStringLiteral("sularahaümardus");
        QTest::newRow("transfer 1") << 1 << QStringLiteral("ülekanne");
        QTest::newRow("transfer 3") << 3 << QStringLiteral("ülekanne");
    }
    void paymentTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        ModelFixture f;
        Data::BillPayment p = payment(1, 10, 5);
        // This sets the kind of payment; the billType of 1 from payment() stays. The text for the
        // kind nevertheless ends up in the column named billType.
        p.setBillPaymentType(kind);
        Data::StringMap counters;
        WorkingTables::createBillsPaymentList(payments({p}), counters);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT billType FROM bills_payment")).toString(), text);
    }

    void cashOrders()
    {
        ModelFixture f;
        // Desk names come from CashDesk and payment type names from payTypes. An unknown desk is
        // stored as NULL, while the unknown payment type 6 below compares equal to an empty text.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE CashDesk (id INT, name CHAR, clinic INT)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO CashDesk VALUES (1, 'Kassa 1', 2)")));
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"1", "Sularaha"}});
        Data::BillPayment out = payment(1234, 10, 50, 4);
        // Direction 1 is money going out: the amount is stored as -50.00 with the text väljaminek.
        // Desk 257 is 256 + 1 and finds desk 1. Without a no parameter the number is made from
        // prefix and payment id, KO-1234. KK puts its mark before the reason.
        out.setParameters(params({{"direction", "1"}, {"desk", "257"}, {"KK", "1"}, {"reason", "kinkekaart"}}));
        Data::BillPayment in = payment(1235, 11, 50, 4);
        // A number given in no is taken as it is, KO-9, and without a direction the order counts
        // as money coming in.
        in.setParameters(params({{"no", "KO-9"}, {"desk", "2"}}));
        Data::BillPayment bill = payment(1236, 12, 7.5, 1);
        bill.setBillNo("AB12");
        bill.setPaymentType(6);
        Data::StringMap counters;
        WorkingTables::createBillsPaymentList(payments({out, in, bill}), counters);
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT billNo, amount, text, coalesce(deskId, 'NULL'), coalesce(reason, 'NULL'), paymentType "
                                                    "FROM bills_payment ORDER BY paymentId")),
                 (QList<QVariantList>{{"KO-1234", "-50.00", "väljaminek", "Kassa 1", "KK: kinkekaart", "Sularaha"},
                                      {"KO-9", "50.00", "sissetulek", "NULL", "NULL", "Sularaha"},
                                      {QByteArray("AB12"), "7.50", "", "NULL", "NULL", ""}}));
        QCOMPARE(counters.value(QStringLiteral("total")), QStringLiteral("7.50"));

        // The prefix is read from the firm's settings when the list is filled, so a change shows
        // on the next call, which also replaces the previous rows.
        f.host.firmSettings.insert("Order/counterPrefix", QStringLiteral("KA"));
        WorkingTables::createBillsPaymentList(payments({out}), counters);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT billNo FROM bills_payment")).toString(), QStringLiteral("KA-1234"));
    }

    // Several payments may carry the sum of the same bill, which must enter totalBill once per
    // bill: 100 for bill 10, 30 for bill 11 from its second payment, 10 for bill 13, together
    // 140.00.
    void paymentSums()
    {
        ModelFixture f;
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE ClinicList (id INTEGER PRIMARY KEY, name CHAR)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO ClinicList VALUES (2, 'Pärnu')")));
        Data::BillPayment first = payment(1, 10, 40);
        first.setClinicId(2);
        first.setParameters(params({{"billSum", "100"}}));
        Data::BillPayment second = payment(2, 10, 60);
        second.setParameters(params({{"billSum", "100"}}));
        Data::BillPayment noSum = payment(3, 11, 5);
        Data::BillPayment laterSum = payment(4, 11, 5);
        laterSum.setParameters(params({{"billSum", "30"}}));
        Data::BillPayment prepay = payment(5, 12, 20);
        // Prepayments go to totalPrepay and stay out of total and totalBill, so the 999 must not
        // appear there.
        prepay.setPaymentType(3);
        prepay.setParameters(params({{"billSum", "999"}}));
        // Payment and bill have separate currency parameters, cur and billCur. Both amounts of
        // 156.466 EEK become 10.00.
        Data::BillPayment kroons = payment(6, 13, 156.466);
        kroons.setParameters(params({{"cur", "EEK"}, {"billCur", "EEK"}, {"billSum", "156.466"}}));
        // Payment id 1 again: the row is refused and its 1000 enters no total, though the counter
        // rows still includes it. The total is 40 + 60 + 5 + 5 + 10 = 120.00.
        Data::BillPayment repeated = payment(1, 14, 1000);
        Data::StringMap counters;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("createBillsPaymentList.*UNIQUE constraint failed: bills_payment.paymentId")));
        WorkingTables::createBillsPaymentList(payments({first, second, noSum, laterSum, prepay, kroons, repeated}), counters);
        QCOMPARE(counters.value(QStringLiteral("rows")), QStringLiteral("7"));
        QCOMPARE(counters.value(QStringLiteral("total")), QStringLiteral("120.00"));
        QCOMPARE(counters.value(QStringLiteral("totalBill")), QStringLiteral("140.00"));
        QCOMPARE(counters.value(QStringLiteral("totalPrepay")), QStringLiteral("20.00"));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT coalesce(clinicId, 'NULL'), billSum FROM bills_payment WHERE paymentId IN (1, 6) ORDER BY paymentId")),
                 (QList<QVariantList>{{"Pärnu", "100.00"}, {"NULL", "10.00"}}));

        // An answer without payments empties the table.
        WorkingTables::createBillsPaymentList(answer(50, QVariant(), QDateTime(), 3), counters);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM bills_payment")).toInt(), 0);
        QCOMPARE(counters.value(QStringLiteral("rows")), QStringLiteral("0"));
        QCOMPARE(counters.value(QStringLiteral("totalBill")), QStringLiteral("0.00"));
    }

    void bankStatementLines()
    {
        ModelFixture f;
        // This table keeps values as they came: billSum stays 156.466 despite billCur EEK, and
        // desk stays 257. An OK of 0 is stored as 0 and a missing one as NULL, so the two can be
        // told apart.
        Data::BillPayment a = payment(1, 10, 12.5);
        a.setParameters(params({{"acctsvcrref", "R1"}, {"ntryref", "N1"}, {"IBAN", "EE1"}, {"billSum", "156.466"},
                                {"billCur", "EEK"}, {"desk", "257"}, {"OK", "0"}}));
        // The same references under a new payment id are refused, and so is the next payment,
        // which has no references but a used id.
        Data::BillPayment sameReferences = payment(2, 11, 1);
        sameReferences.setParameters(params({{"acctsvcrref", "R1"}, {"ntryref", "N1"}, {"IBAN", "EE1"}}));
        Data::BillPayment sameId = payment(1, 12, 1);
        // Two lines without references must both be kept. A SQLite unique index lets NULLs repeat,
        // whereas equal empty texts would collide.
        Data::BillPayment noReferences = payment(3, 13, 2);
        Data::BillPayment noReferencesEither = payment(4, 14, 3);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("UNIQUE constraint failed: bills_payment_20022.acctsvcrref")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("UNIQUE constraint failed: bills_payment_20022.paymentId")));
        WorkingTables::createBillsPayment20022List(payments({a, sameReferences, sameId, noReferences, noReferencesEither}, 129));
        QCOMPARE(CacheDatabase::rows(QStringLiteral(
                     "SELECT paymentId, coalesce(OK, 'NULL'), billSum, deskId, automag, typeof(text) FROM bills_payment_20022 "
                     "ORDER BY paymentId")),
                 (QList<QVariantList>{{1, 0, 156.466, 257, 0, "blob"}, {3, "NULL", 0.0, 0, 0, "blob"}, {4, "NULL", 0.0, 0, 0, "blob"}}));
        // A refill replaces the lines.
        WorkingTables::createBillsPayment20022List(payments({sameReferences}, 129));
        // Payment 2 was refused in the first fill because payment 1 had the same references. It
        // goes in now, as the old lines are cleared first.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT paymentId FROM bills_payment_20022")).toInt(), 2);
    }
};

QTEST_MAIN(TestBillTables)
#include "tst_billtables.moc"
