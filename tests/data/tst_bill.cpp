// Bills: open amounts, reference numbers, JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/billstatus.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using RecordTest::textMap;
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The default map matters: passing another replaces it whole, so a map holding just "direction"
// leaves the payment without a currency. amountDue_data relies on that in its direction rows,
// where such a payment still counts at face value.
BillPayment payment(double amount, int billType = 0, StringMap parameters = textMap({{"cur", "EUR"}}))
{
    BillPayment p;
    p.setAmount(amount);
    p.setBillType(billType);
    p.setParameters(parameters);
    return p;
}

// Sets the sum alone, so the bill keeps its default parameters, a "cur" of EUR, and has no
// discount or payments unless a row adds them.
Bill billOf(double sum)
{
    Bill bill;
    bill.setBillSum(sum);
    return bill;
}

// goldenBytes spells this day out as 00258ad7, its Julian day number 2460375. Moving the date
// means changing those bytes too.
const QDate March5(2024, 3, 5);

// Fills members with values that differ from a new bill's, so that one lost on the way through
// JSON or the stream makes the comparison fail. A member added to Bill needs a value here to be
// covered by the round trips.
Bill sampleBill()
{
    Bill bill(0x01020304);
    bill.setAction(6);
    bill.setPayor(Bill::HealthInsuranceFundPayor);
    bill.setType(3);
    BillStatus status(0x01020304, 5);
    status.setReason(QStringLiteral("Tasutud"));
    bill.setStatus(status);
    bill.setUrgent(1);
    bill.setSerialNo(QByteArrayLiteral("S"));
    bill.setBillNo(QByteArrayLiteral("1001"));
    bill.setBillPrefix(QByteArrayLiteral("A-"));
    bill.setBillStarted(March5);
    bill.setBillClosed(March5.addDays(3));
    Patient patient;
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setCommonId(88);
    bill.setPatient(patient);
    bill.setPatientHKCode(QByteArrayLiteral("HK"));
    bill.setPatientCountryCode(QByteArrayLiteral("EE"));
    bill.setCompanyRegNo(QByteArrayLiteral("10000000"));
    bill.setReferredByType(QByteArrayLiteral("T"));
    bill.setReferredByDoctorCode(QByteArrayLiteral("D1"));
    bill.setReferredTo(QByteArrayLiteral("R"));
    bill.setAppType(QByteArrayLiteral("1"));
    bill.setAppProfile(QByteArrayLiteral("P"));
    Clinic clinic;
    clinic.setId(3);
    clinic.setName(QStringLiteral("Hambaravi OÜ"));
    bill.setClinic(clinic);
    User doctor;
    doctor.setId(12);
    doctor.setLastName(QStringLiteral("Hammas"));
    bill.setDoctor(doctor);
    DiagnoseHash first;
    first.insert(QByteArrayLiteral("K02"), QByteArrayLiteral("kaaries"));
    DiagnoseHash second;
    // The null value is deliberate: diagnosisJson expects it to come out as a JSON null, while the
    // text in the first map comes out as a string.
    second.insert(QByteArrayLiteral("K04"), QByteArray());
    bill.setDiagnoses({{1, first}, {2, second}});
    bill.setBillSum(123.45);
    bill.setBillPatientPaid(23.45);
    bill.setCreatedBy(1);
    bill.setChangedBy(2);
    bill.setDeletedBy(3);
    bill.setCreatedTime(QDateTime(March5, QTime(9, 0)));
    // The 500 milliseconds make the round trips fail if a format cuts times to whole seconds.
    bill.setChangedTime(QDateTime(March5, QTime(9, 30, 0, 500)));
    BillRow row;
    row.setServiceCode(QByteArrayLiteral("7001"));
    row.setPrice(100);
    // One filled row and one default row, so the list is checked for its length and order as well
    // as for content.
    bill.setRows(BillRowList{row, BillRow()});
    bill.setBillDiscount(QByteArrayLiteral("5%"));
    bill.setPayDate(March5.addDays(14));
    bill.setPayments(BillPaymentList{payment(20, 4, textMap({{"cur", "EUR"}, {"direction", "1"}}))});
    bill.setPaymentType(2);
    bill.setExported(true);
    // The "credit" entry is there for jsonRoundTrip, which expects isCredit() to hold for the bill
    // it reads back.
    bill.setParameters(textMap({{"cur", "EUR"}, {"vat", "20"}, {"credit", "1"}}));
    Transaction transaction;
    transaction.setTId(5);
    // Transactions separate the two formats: JSON carries them, the binary stream does not. The
    // stream tests therefore clear this list in the bill they expect.
    bill.setTransactionList(TransactionList{transaction});
    return bill;
}
} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data runs first and fills a
// table, then the slot of the same name runs once for each row, fetching columns by their names.
// The class has no members, so tests share nothing but the registered types.
class TestBill : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the types are registered before a test
    // sends a bill through a variant.
    void initTestCase() { registerTypes(); }

    // A bill's kind and the action it asks of the server travel as these numbers.
    void codesAreTheWireValues_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("wire");
        QTest::newRow("Fund bill") << int(Bill::FundBill) << 0;
        QTest::newRow("sales bill") << int(Bill::SalesBill) << 1;
        QTest::newRow("goods bill") << int(Bill::GoodsBill) << 2;
        QTest::newRow("no action") << int(BillNoAction) << 0;
        QTest::newRow("new") << int(BillNewAction) << 1;
        QTest::newRow("change") << int(BillChangeAction) << 2;
        QTest::newRow("deleted") << int(BillDeletedAction) << 3;
        // The actions go from 3 to 5, so the enumerators cannot simply be counted up. Renumbering
        // them would change the meaning of bills already written or sent.
        QTest::newRow("moved") << int(BillMovedAction) << 5;
        QTest::newRow("new number") << int(BillNewNumberAction) << 6;
    }

    void codesAreTheWireValues()
    {
        QFETCH(int, code);
        QFETCH(int, wire);
        QCOMPARE(code, wire);
    }

    void defaultJson()
    {
        const QJsonObject json = Bill().toJson().toObject();
        // Adding or removing a JSON member of Bill has to change this count, which catches a new
        // member that no other check names.
        QCOMPARE(json.size(), 40);
        QCOMPARE(json.value(QLatin1String("m_payor")), QJsonValue(1));
        QCOMPARE(json.value(QLatin1String("m_type")), QJsonValue(1));
        QCOMPARE(json.value(QLatin1String("m_paymentType")), QJsonValue(1));
        // QJsonValue compares the type too, so a flag written as the number 0 would fail here. In
        // the same way the two checks on empty containers want [] and {}, not null.
        QCOMPARE(json.value(QLatin1String("m_exported")), QJsonValue(false));
        QCOMPARE(json.value(QLatin1String("m_parameters")), QJsonValue(parseObject(R"({"cur": "EUR"})")));
        QCOMPARE(json.value(QLatin1String("m_transactionList")), QJsonValue(QJsonArray()));
        QCOMPARE(json.value(QLatin1String("m_diagnosis")), QJsonValue(QJsonObject()));
        QCOMPARE(json.value(QLatin1String("m_status")).toObject().value(QLatin1String("m_status")), QJsonValue(0));
        QCOMPARE(Bill().title(), QStringLiteral("Arve"));
        QCOMPARE(Bill(17).id(), 17);
    }

    void amountDue_data()
    {
        QTest::addColumn<Bill>("bill");
        QTest::addColumn<bool>("withVat");
        QTest::addColumn<double>("expected");

        Bill base = billOf(100);
        // The rows copied from this base all start with 30 already paid. The second amount is
        // 1e-13, far below a cent.
        base.setPayments(BillPaymentList{payment(30), payment(0.0000000000001)});

        Bill percent = base;
        // 10% of 100 is 10, and 100 - 10 - 30 leaves 60. Without the percent sign the text is an
        // amount, as in the next row: 100 - 5 - 30 = 65.
        percent.setBillDiscount(QByteArrayLiteral("10%"));
        QTest::newRow("percentage discount, tiny payment skipped") << percent << false << 60.0;

        Bill amount = base;
        amount.setBillDiscount(QByteArrayLiteral("5"));
        QTest::newRow("discount amount") << amount << false << 65.0;
        Bill comma = base;
        // The comma is read as a decimal point: 100 - 5.5 - 30 = 64.5.
        comma.setBillDiscount(QByteArrayLiteral("5,5"));
        QTest::newRow("discount typed with a comma") << comma << false << 64.5;

        Bill eek = base;
        // 15.6466 kroons make one euro. The bill's currency applies to the discount, which becomes
        // 1, but the sum stays 100 and each payment goes by its own "cur": 100 - 1 - 30 = 69.
        eek.setBillDiscount(QByteArrayLiteral("15.6466"));
        eek.setParameters(textMap({{"cur", "EEK"}}));
        QTest::newRow("kroon discount counts as 1, payments keep their euros") << eek << false << 69.0;

        Bill eekPayment = billOf(100);
        // Here the payment carries the kroons and the bill is in euros: 31.2932 / 15.6466 = 2, so
        // 98 is left.
        eekPayment.setPayments(BillPaymentList{payment(31.2932, 0, textMap({{"cur", "EEK"}}))});
        QTest::newRow("kroon payment converted") << eekPayment << false << 98.0;

        Bill refund = billOf(100);
        // Money paid back out raises what is owed: 100 + 20 = 120. It takes both the type 4 and
        // the direction "1"; the next two rows change one of them each and get 100 - 20 = 80.
        refund.setPayments(BillPaymentList{payment(20, 4, textMap({{"cur", "EUR"}, {"direction", "1"}}))});
        QTest::newRow("type 4 with direction 1 raises") << refund << false << 120.0;

        Bill otherDirection = billOf(100);
        otherDirection.setPayments(BillPaymentList{payment(20, 4, textMap({{"direction", "2"}}))});
        QTest::newRow("type 4 with another direction lowers") << otherDirection << false << 80.0;

        Bill directionOnOtherType = billOf(100);
        directionOnOtherType.setPayments(BillPaymentList{payment(20, 3, textMap({{"direction", "1"}}))});
        QTest::newRow("direction 1 on another type lowers") << directionOnOtherType << false << 80.0;

        // The "vat" parameter is an amount in the bill's currency, not a rate. A vat of 20 on 100
        // gives 120 either way, but the kroon row tells them apart: 15.6466 kroons add 1 euro,
        // giving 101.
        const auto withVatParameter = [](const char *vat, const char *currency = "EUR") {
            Bill bill = billOf(100);
            bill.setParameters(textMap({{"cur", currency}, {"vat", vat}}));
            return bill;
        };
        QTest::newRow("vat 20 added") << withVatParameter("20") << true << 120.0;
        QTest::newRow("vat 20 not asked") << withVatParameter("20") << false << 100.0;
        QTest::newRow("vat 0") << withVatParameter("0") << true << 100.0;
        // A negative vat is ignored rather than subtracted, so the result is 100 and not 95.
        QTest::newRow("vat -5") << withVatParameter("-5") << true << 100.0;
        QTest::newRow("vat not a number") << withVatParameter("x") << true << 100.0;
        QTest::newRow("kroon vat converted") << withVatParameter("15.6466", "EEK") << true << 101.0;

        // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // plainly would give 1.00. The rounding has to allow for that error, and do the same for
        // negative sums.
        QTest::newRow("half cent away from zero") << billOf(1.005) << false << 1.01;
        QTest::newRow("negative half cent away from zero") << billOf(-1.005) << false << -1.01;
        // The discount is rounded before it is subtracted: 10% of 100.05 is 10.005, which becomes
        // 10.01, and 100.05 - 10.01 = 90.04. Rounding only the final 90.045 would give 90.05.
        Bill percentOfCents = billOf(100.05);
        percentOfCents.setBillDiscount(QByteArrayLiteral("10%"));
        QTest::newRow("percentage rounds to the cent") << percentOfCents << false << 90.04;
        Bill junk = billOf(100);
        // Text that is no number counts as no discount, and the full sum stays due.
        junk.setBillDiscount(QByteArrayLiteral("abc"));
        QTest::newRow("discount not a number") << junk << false << 100.0;
    }

    void amountDue()
    {
        QFETCH(Bill, bill);
        QFETCH(bool, withVat);
        QFETCH(double, expected);
        QCOMPARE(bill.amountDue(withVat), expected);
    }

    void totalAmountDue_data()
    {
        QTest::addColumn<BillList>("bills");
        QTest::addColumn<double>("expected");
        // The bills differ by 0.004, which must not show up as a debt. QCOMPARE on doubles allows
        // a relative error only, so against 0.0 the result has to be exactly zero.
        QTest::newRow("under a cent is 0") << BillList{billOf(10.004), billOf(-10)} << 0.0;
        QTest::newRow("two cents") << BillList{billOf(10.02), billOf(-10)} << 0.02;
        QTest::newRow("none") << BillList() << 0.0;
        QTest::newRow("sum") << BillList{billOf(10.5), billOf(0.25), billOf(1)} << 11.75;
        Bill deleted = billOf(20);
        // The status code alone takes the bill out of the total: its 20 is still set, yet the
        // result is 10.5 and not 30.5.
        deleted.setStatus(BillStatus(0, BillDeleted));
        QTest::newRow("a deleted bill owes nothing") << BillList{billOf(10.5), deleted} << 10.5;
    }

    void totalAmountDue()
    {
        QFETCH(BillList, bills);
        QFETCH(double, expected);
        QCOMPARE(Bill::totalAmountDue(bills, false), expected);
    }

    // What a bill has paid as the lists read it. A credit note takes in no money: booked by its
    // credited bill it has paid its own total, whatever cash orders name it (a partial credit moved
    // to the prepayment by one, or the pair of them), and before that nothing.
    void paidCents_data()
    {
        QTest::addColumn<Bill>("bill");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<qint64>("cents");
        StringMap out = textMap({{"cur", "EUR"}, {"direction", "1"}});
        StringMap in = textMap({{"cur", "EUR"}, {"direction", "0"}});
        // A credit note has a negative total, set both as its sum and as paid by the patient. The
        // expected cents are positive, so billPaidCents drops the sign: -30.00 booked gives 3000.
        const auto credit = [](double total, const BillPaymentList &payments) {
            Bill note = billOf(total);
            note.setBillPatientPaid(total);
            note.setParameters(textMap({{"credit", "1"}, {"parentId", "30"}}));
            note.setPayments(payments);
            return note;
        };
        // An ordinary bill counts its payments even with booked false: 25.00 + 15.05 gives 4005
        // cents.
        Bill paid = billOf(40.05);
        paid.setBillPatientPaid(40.05);
        paid.setPayments({payment(25.00), payment(15.05)});
        QTest::newRow("a bill: its payments") << paid << false << qint64(4005);
        // The 12.50 cash order does not count: the note reports its whole 30.00, not 1250 cents.
        QTest::newRow("credit note, the part moved to the prepayment")
            << credit(-30.00, {payment(12.50, 4, out)}) << true << qint64(3000);
        QTest::newRow("credit note with the pair of cash orders")
            << credit(-20.00, {payment(20.00, 4, out), payment(20.00, 4, in)}) << true << qint64(2000);
        QTest::newRow("credit note without orders") << credit(-7.35, {}) << true << qint64(735);
        // The same note and order as in the first credit row. Only the booked flag differs, and it
        // alone turns 3000 into 0.
        QTest::newRow("credit note not yet booked") << credit(-30.00, {payment(12.50, 4, out)}) << false << qint64(0);
    }

    void paidCents()
    {
        QFETCH(Bill, bill);
        QFETCH(bool, booked);
        // QTEST fetches the expected value from the "cents" column itself, which is why that
        // column has no QFETCH.
        QTEST(billPaidCents(bill, booked), "cents");
    }

    void referenceNumber_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QVariant>("minimumLength");
        QTest::addColumn<QByteArray>("expected");
        // The check digit weighs the digits 7, 3, 1 in turn from the right and fills the total up
        // to the next ten. For 12345: 5*7 + 4*3 + 3*1 + 2*7 + 1*3 = 67, so the digit is 3.
        QTest::newRow("base") << QByteArrayLiteral("12345") << qint64(0) << QVariant() << QByteArrayLiteral("123453");
        // The minimum length includes the check digit. 42 gives 2*7 + 4*3 = 26, so the digit is 4,
        // and 424 is padded with zeros to five characters in all.
        QTest::newRow("number padded") << QByteArray() << qint64(42) << QVariant(5) << QByteArrayLiteral("00424");
        QTest::newRow("padding from a setting text") << QByteArray() << qint64(42) << QVariant(QStringLiteral("5"))
                                                     << QByteArrayLiteral("00424");
        QTest::newRow("letters and dash dropped") << QByteArrayLiteral("AB-12") << qint64(0) << QVariant()
                                                  << QByteArrayLiteral("123");
        QTest::newRow("single digit") << QByteArray() << qint64(7) << QVariant() << QByteArrayLiteral("71");
        // No digit to check: no reference, rather than a "0" no bank takes.
        QTest::newRow("a base of letters") << QByteArrayLiteral("ABC") << qint64(0) << QVariant() << QByteArray();
        // A base that is not empty rules out the number, even when no digit is left in it. The 12
        // is not used as a fallback and the result is empty.
        QTest::newRow("a base of signs") << QByteArrayLiteral("K-/") << qint64(12) << QVariant(5) << QByteArray();
        QTest::newRow("a bill prefix and number") << QByteArrayLiteral("K21") << qint64(0) << QVariant() << QByteArrayLiteral("217");
        // 5*7 + 5*3 = 50 is already a full ten, so the digit must be 0 and not 10.
        QTest::newRow("check digit 0") << QByteArrayLiteral("55") << qint64(0) << QVariant()
                                       << QByteArrayLiteral("550");
        // The base wins over the number 7, and the minimum length applies only to a reference made
        // from the number.
        QTest::newRow("base is not padded") << QByteArrayLiteral("42") << qint64(7) << QVariant(5)
                                            << QByteArrayLiteral("424");
    }

    void referenceNumber()
    {
        QFETCH(QByteArray, base);
        QFETCH(qint64, number);
        QFETCH(QVariant, minimumLength);
        QFETCH(QByteArray, expected);
        QCOMPARE(Bill::referenceNumber(base, number, minimumLength), expected);
    }

    void jsonRoundTrip()
    {
        const Bill sample = sampleBill();
        Bill back;
        QVERIFY(back.fromJson(sample.toJson()));
        // Compares whole bills, transactions included, since JSON carries them.
        QCOMPARE(back, sample);
        QCOMPARE(back.patientId(), 88);
        QVERIFY(back.isCredit());
        QCOMPARE(back.diagnosis(1).value("K02"), QByteArrayLiteral("kaaries"));
        // Asking for a kind the bill does not have gives an empty map, so callers need not check
        // first.
        QVERIFY(back.diagnosis(9).isEmpty());
    }

    // The diagnosis maps are always objects inside a bill, whatever the bill's flags.
    void diagnosisJson()
    {
        const QJsonObject typed = sampleBill().toJson(FullTypedJson).toObject();
        const QJsonObject diagnosis = typed.value(QLatin1String("m_diagnosis")).toObject();
        QCOMPARE(diagnosis.value(QLatin1String("1")), QJsonValue(parseObject(R"({"K02": "kaaries"})")));
        QCOMPARE(diagnosis.value(QLatin1String("2")), QJsonValue(parseObject(R"({"K04": null})")));

        QJsonObject json = Bill().toJson().toObject();
        // The keys sort as "2", "258", "x". A key that is not a number is read as kind 0, so "x"
        // ends up there and two kinds remain.
        json.insert(QLatin1String("m_diagnosis"), parseObject(R"({"2": {"A": "x"}, "x": {"B": "y"}, "258": {"C": "z"}})"));
        Bill bill;
        QVERIFY(bill.fromJson(json));
        // Members are read in key order, so kind 258 (kept to 8 bits: 2) replaces kind 2 whole.
        QCOMPARE(bill.diagnosis(2), DiagnoseHash({{QByteArrayLiteral("C"), QByteArrayLiteral("z")}}));
        QCOMPARE(bill.diagnosis(0), DiagnoseHash({{QByteArrayLiteral("B"), QByteArrayLiteral("y")}}));
        QCOMPARE(bill.diagnoses().size(), 2);

        // An array in place of the object is refused, even an empty one, and the whole read
        // reports failure.
        json.insert(QLatin1String("m_diagnosis"), QJsonArray());
        QVERIFY(!Bill().fromJson(json));
    }

    void jsonReadRules()
    {
        QJsonObject json = sampleBill().toJson().toObject();
        // A number is not accepted for a boolean: the flag keeps the new bill's false, though the
        // sample had true.
        json.insert(QLatin1String("m_exported"), 1);
        // Whole numbers are cut to the member's width instead: 257 keeps its low byte, 1.
        json.insert(QLatin1String("m_urgent"), 257);
        Bill bill;
        // A failed read is not rolled back. The return value is false, yet the number and rows
        // checked below were still taken from the object, so a caller must look at the result
        // before using the bill.
        QVERIFY(!bill.fromJson(json));
        QCOMPARE(bill.exported(), false);
        QCOMPARE(bill.urgent(), quint8(1));
        QCOMPARE(bill.billNo(), QByteArrayLiteral("1001"));
        QCOMPARE(bill.rows(), sampleBill().rows());
        QVERIFY(!bill.fromJson(QJsonArray()));
    }

    void streamRoundTripLeavesTransactions()
    {
        const Bill sample = sampleBill();
        Bill expected = sample;
        expected.setTransactionList(TransactionList());
        QCOMPARE(fromStream<Bill>(streamed(sample)), expected);

        Bill target;
        // Reading from the stream must leave the target's transactions alone, not clear them. The
        // target gets some first, then a default bill is read over it.
        target.setTransactionList(sample.transactionList());
        QDataStream in(streamed(Bill()));
        // The reader must use the version the bytes were written with, since it decides how dates
        // and times are laid out. In this format a date takes four bytes.
        in.setVersion(QDataStream::Qt_4_3);
        in >> target;
        QCOMPARE(target.transactionList(), sample.transactionList());
    }

    // The members' own order, except that each user travels next to its time and the
    // enumerations go as one byte.
    void goldenBytes()
    {
        // The four bytes of the id all differ, so a wrong byte order shows up. Other members get
        // distinct values so that two swapped fields cannot cancel out.
        Bill bill(0x01020304);
        // Wider than the one byte the stream gives it: 0x105 travels as 05. The payment type below
        // does the same, 0x102 becoming 02.
        bill.setAction(0x105);
        bill.setPayor(Bill::PatientPayor);
        bill.setType(3);
        BillStatus status(7, 5);
        status.setReason(QStringLiteral("r"));
        status.setCBy(9);
        bill.setStatus(status);
        bill.setUrgent(1);
        bill.setSerialNo(QByteArrayLiteral("S"));
        // Empty but not null, which the stream tells apart: this writes length 00000000, while the
        // bill number, never set, writes ffffffff.
        bill.setBillPrefix(QByteArray(""));
        bill.setBillStarted(March5);
        bill.setPatientHKCode(QByteArrayLiteral("H"));
        DiagnoseHash diagnosis;
        diagnosis.insert(QByteArrayLiteral("A"), QByteArrayLiteral("x"));
        bill.setDiagnoses({{2, diagnosis}});
        bill.setBillSum(12.5);
        bill.setCreatedBy(0x11);
        bill.setCreatedTime(QDateTime(March5, QTime(14, 7, 9)));
        bill.setChangedBy(0x22);
        bill.setDeletedBy(0x33);
        bill.setBillDiscount(QByteArrayLiteral("5%"));
        bill.setPaymentType(0x102);
        bill.setExported(true);
        BillPayment paid;
        paid.setPaymentId(0x0A);
        paid.setAmount(20.0);
        paid.setBillPaymentType(0x0D);
        bill.setPayments(BillPaymentList{paid});
        // Set so that the test fails if transactions ever reach the stream. The expected bytes end
        // with the parameters.
        bill.setTransactionList(TransactionList{Transaction()});

        const QByteArray nullText = QByteArray::fromHex("ffffffff");
        const QByteArray nullDateTime = QByteArray::fromHex("00000000ffffffffff");
        // A map is its entry count, then key and value, each with its length in bytes before
        // UTF-16 text: "cur" is three characters and so six bytes.
        const QByteArray euros = QByteArray::fromHex("00000001" "00000006006300750072" "00000006004500550052");

        // Patient, clinic and user come from streamed(), so a change in their own layout does not
        // break this test; the bill's own fields and its payment are spelled out. Users take two
        // bytes in the bill but four in its status. The time 14:07:09 is 50829000 milliseconds,
        // 030796c8.
        QByteArray expected = QByteArray::fromHex("01020304"      // bill id
                                                  "05" "01" "03"  // action (low byte), payor, type
                                                  "00000007" "05" "00" "000000020072" "00000009")
            + nullDateTime                                        // status: bill, code, kind, "r", user, time
            + QByteArray::fromHex("01" "00"                       // urgent, no work sheet
                                  "0000000153")                   // serial "S"
            + nullText                                            // bill number
            + QByteArray::fromHex("00000000"                      // empty prefix
                                  "00258ad7"                      // started 5.3.2024
                                  "00000000")                     // not closed
            + streamed(Patient())
            + QByteArray::fromHex("0000000148")                   // patient's fund code "H"
            + nullText + nullText + nullText + nullText + nullText + nullText + nullText
            + streamed(Clinic()) + streamed(User())
            + QByteArray::fromHex("00000001" "02" "00000001" "0000000141" "0000000178")  // kind 2: A=x
            + QByteArray::fromHex("4029000000000000"              // sum 12.5
                                  "0000000000000000"              // paid by the patient
                                  "0011" "00258ad7" "030796c8" "ff"  // created by, at 14:07:09
                                  "0022")
            + nullDateTime + QByteArray::fromHex("0033") + nullDateTime
            + QByteArray::fromHex("00000000"                      // no rows
                                  "000000023525"                  // discount "5%"
                                  "00000000"                      // no due date
                                  "02" "01")                      // payment type (low byte), exported
            + euros
            + QByteArray::fromHex("00000001"                      // one payment
                                  "0000000a" "00" "00000000" "00" "00000000" "00000000"
                                  "4034000000000000" "0000" "ffffffff" "0000" "00" "0d")
            + euros;
        // Compared as hex text so that a failure prints readable bytes.
        QCOMPARE(streamed(bill).toHex(), expected.toHex());
    }

    void listTravels()
    {
        const BillList list{sampleBill(), Bill()};
        BillList expected = list;
        // Only the binary trip loses the transactions. The typed JSON result further down is
        // compared with the untouched list instead.
        expected[0].setTransactionList(TransactionList());

        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        // The type name is checked first because value<BillList>() gives an empty list when the
        // variant holds something else, which would hide the real cause.
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::BillList"));
        QCOMPARE(back.value<BillList>(), expected);

        QVariant typed;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(list), TypedJson), typed));
        QCOMPARE(QByteArray(typed.typeName()), QByteArrayLiteral("Data::BillList"));
        QCOMPARE(typed.value<BillList>(), list);
    }

    void payorsTravelInQueuedSignals()
    {
        // Queued connections look argument types up by name, so the type has to be registered
        // under its full name, namespace and class included.
        QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<Bill::Payors>())), QByteArrayLiteral("Data::Bill::Payors"));
    }

    void moveEmptiesTheSource()
    {
        Bill source = sampleBill();
        // The source is read after the move on purpose. It ends up emptier than a new bill, whose
        // parameters hold a currency, so a moved-from bill must not be used as a fresh one.
        const Bill moved(std::move(source));
        QCOMPARE(moved, sampleBill());
        QVERIFY(source.parameters().isEmpty());
        QVERIFY(source.payments().isEmpty());
        QVERIFY(source.billNo().isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBill)
#include "tst_bill.moc"
