// The e-invoice 1.2 files of the sales bills: the bytes of one invoice against a golden file,
// the schema check of every written document, and the sums, variants and file names.

#include "client/src/billadmin/einvoice.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "tests/billadmin/filedecimals.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Builds a row the way the export reads it. The VAT is a share as text, "0.22" for 22 %. The
// discount is a text as well: "10%" is a share, "5" an amount off each unit. The description ends
// in the code, and later cases look for "Hambaravi R1" in the file.
Data::BillRow einvoiceRow(const QByteArray &code, double price, double amount, const QString &vat,
                          const QByteArray &discount = QByteArray())
{
    Data::BillRow row;
    row.setServiceCode(code);
    row.setServiceDesc(QStringLiteral("Hambaravi ") + QString::fromLatin1(code));
    row.setPrice(price);
    row.setAmount(amount);
    row.setMultiplier2(discount);
    // Without a VAT text the parameter isn't set at all, and the file then shows the rate 0.00.
    // This is the exempt row of the cases below.
    if (!vat.isEmpty())
        row.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), vat}}));
    return row;
}

// The bill most cases start from. Its fixed values come back as literals further down: A1001 in
// the problem texts, 2024-01-10 as the invoice date, 2024-01-24 as the due date. The given sum
// becomes both the bill's sum and the patient's payment, so a case with VAT that needs another
// payment sets it afterwards.
Data::Bill einvoiceBill(const Data::BillRowList &rows, double sum)
{
    Data::Clinic clinic;
    clinic.setId(2);
    clinic.setName(QStringLiteral("Demo Kliinik"));
    clinic.setRegNo("10000001");
    clinic.setVatNo("EE100000017");
    clinic.setAddress(QStringLiteral("Tartu mnt 1"));
    clinic.setZip(QStringLiteral("10115"));
    Data::ClinicBankAccount account;
    account.setAccount("EE382200221020145685");
    clinic.setAccounts(Data::ClinicBankAccountList{account});
    Data::Patient patient;
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setPatientCode("48001010005");
    Data::Bill bill;
    bill.setBillId(77);
    bill.setBillPrefix("A");
    bill.setBillNo("1001");
    bill.setBillStarted(QDate(2024, 1, 10));
    bill.setBillClosed(QDate(2024, 1, 11));
    bill.setPayDate(QDate(2024, 1, 24));
    bill.setClinic(clinic);
    bill.setPatient(patient);
    bill.setRows(rows);
    bill.setBillSum(sum);
    bill.setBillPatientPaid(sum);
    // The comment has blanks and a line break around it on purpose: the file must hold it trimmed,
    // as "Ravi jaanuaris". Cases that set another parameter copy this map first, so that these two
    // stay.
    bill.setParameters(Data::StringMap({{QStringLiteral("ref"), QStringLiteral("1234561")},
                                        {QStringLiteral("bComm"), QStringLiteral("  Ravi jaanuaris \n")}}));
    return bill;
}

// The values are given by position, so their order must follow the members of Parties. Members
// that aren't named here, such as decimals, keep their defaults.
EInvoice::Parties einvoiceParties(const QString &buyerName = QStringLiteral("Tamm Mari"))
{
    return {buyerName, QStringLiteral("48001010005"), QStringLiteral("Tallinn"), QStringLiteral("0.5"),
            QStringLiteral("EE382200221020145685")};
}

// The text of the last element of that name.
QString between(const QString &text, const QString &tag)
{
    const QString open = QStringLiteral("<%1>").arg(tag);
    const int from = text.lastIndexOf(open);
    // A word that no element holds, so a missing element can't be taken for an empty one.
    if (from < 0)
        return QStringLiteral("(none)");
    const int start = from + open.size();
    return text.mid(start, text.indexOf(QStringLiteral("</%1>").arg(tag), start) - start);
}

// Joins the invoices with the head and the footer as the export does, at a fixed time. The count
// and the total are taken as given and not compared with the invoices; several cases pass a total
// of 0 and the schema check still accepts the file.
QByteArray document(const QString &invoices, int count, qint64 cents)
{
    return (EInvoice::documentStart(QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9))) + invoices
            + EInvoice::documentEnd(count, cents))
        .toUtf8();
}

// The texts of every element of that name, in order.
QStringList allBetween(const QString &text, const QString &tag)
{
    QStringList values;
    const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
    for (auto it = element.globalMatch(text); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

// An amount of the file in cents; one without exactly two decimals is no amount of the bill's.
qint64 fileCents(const QString &text)
{
    static const QRegularExpression twoDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    return twoDecimals.match(text).hasMatch() ? Money::toCents(text.toDouble()) : std::numeric_limits<qint64>::min() / 4;
}

// An empty list adds up to 0. That is wanted for AddSum, which an entry without a discount doesn't
// have.
qint64 fileSum(const QStringList &texts)
{
    qint64 sum = 0;
    for (const QString &text : texts)
        sum += fileCents(text);
    return sum;
}

// Whole numbers divided and rounded half away from zero: the independent reckoning of the
// property test, in exact decimals, beside the program's doubles.
qint64 halfAway(qint64 numerator, qint64 denominator)
{
    // The rounding below needs a positive denominator, so the sign moves to the numerator. It
    // matters on credit notes, where the net that is divided by is negative.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const qint64 whole = (qAbs(numerator) * 2 + denominator) / (denominator * 2);
    return numerator < 0 ? -whole : whole;
}

// A random bill's row as the property test reckons it: cents, per-mille shares, half units.
struct RandomRow
{
    qint64 priceCents = 0;
    // The value 33333 is no count of tenths but marks the share of 33.333 %, which tenths can't
    // hold. Each place that reads this field must ask for it first.
    qint64 shareTenths = 0; // 125 for 12.5 %; 0 for none
    qint64 offCents = 0;    // an amount off each unit
    qint64 halfUnits = 0;   // the quantity in halves
    int vatPercent = 0;
};

class EInvoiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Two units of 50 make 100.00 before VAT, 22 % adds 22.00, and the invoice asks 122.00, the
    // 12200 cents of the footer. The same 122 is passed as the amount already paid.
    void oneBillMatchesTheGoldenFile()
    {
        // The bill as the editor stores it: its sum before VAT, what the patient pays with it.
        Data::Bill bill = einvoiceBill({einvoiceRow("R1", 50, 2, QStringLiteral("0.22"))}, 100);
        bill.setBillPatientPaid(122);
        const QByteArray written =
            document(EInvoice::invoiceElement(bill, 122, QStringLiteral("2"), false, einvoiceParties()), 1, 12200);
        QFile golden(QFINDTESTDATA("data/einvoice_one_bill.xml"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QByteArray expected = golden.readAll();
        // With the variable set, the bytes just written are saved to the path it names, before the
        // comparison, so they are there even when the case fails. The expected bytes were read
        // earlier, so this run still compares with the old file.
        if (qEnvironmentVariableIsSet("EINVOICE_WRITE_GOLDEN")) {
            QFile out(QString::fromLocal8Bit(qgetenv("EINVOICE_WRITE_GOLDEN")));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(written);
        }
        // Compared line by line first, so that a failure shows the first line that differs and not
        // two whole files. If all the common lines agree, the numbers of lines must differ, and
        // the last check reports that.
        if (written != expected) {
            const QList<QByteArray> a = written.split('\n'), b = expected.split('\n');
            for (int i = 0; i < qMin(a.size(), b.size()); ++i)
                QCOMPARE(a.at(i), b.at(i));
            QCOMPARE(a.size(), b.size());
        }
        // The file ends right after the closing tag of its root element.
        QVERIFY(!written.endsWith('\n'));
        QCOMPARE(EInvoice::schemaProblems(written), QStringList());
    }

    // Every document these cases write must pass the schema as well.
    void sumsAndVariants_data()
    {
        // The rows, the bill's discount, the Fund's share and the bill's sum describe a bill; the
        // last column lists what its invoice must show. Most expectations name the last element of
        // a tag, which is the discount's entry where there is one.
        QTest::addColumn<Data::BillRowList>("rows");
        QTest::addColumn<QByteArray>("billDiscount");
        QTest::addColumn<QString>("fundShare");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QStringList>("expected"); // "Tag=text" of the last such element, "!text" absent, "+text" present

        // 10 + 30 make 40.00, and 20 % of each row gives 2.00 + 6.00 = 8.00 of VAT. Without a
        // discount there must be no Addition element at all.
        QTest::newRow("two rows at 20%") << Data::BillRowList{einvoiceRow("A", 10, 1, QStringLiteral("0.2")),
                                                              einvoiceRow("B", 30, 1, QStringLiteral("0.2"))}
                                         << QByteArray() << QString() << 40.0
                                         << QStringList{QStringLiteral("TotalVATSum=8.00"), QStringLiteral("InvoiceSum=40.00"),
                                                        QStringLiteral("!Addition")};
        // 100 x 2 is 200.00; 10 % off leaves 180.00, the VAT of 22 % on that is 39.60, and the row
        // comes to 219.60. InvoiceSum stays at 180.00, as it is the sum before VAT.
        QTest::newRow("row discount 10% on 200, VAT on the rest")
            << Data::BillRowList{einvoiceRow("C", 100, 2, QStringLiteral("0.22"), "10%")} << QByteArray() << QString()
            << 180.0
            << QStringList{QStringLiteral("AddRate=0.10"), QStringLiteral("AddSum=-20.00"), QStringLiteral("SumBeforeVAT=180.00"),
                           QStringLiteral("VATSum=39.60"), QStringLiteral("ItemTotal=219.60"), QStringLiteral("InvoiceSum=180.00")};
        // A discount given as an amount has no rate to show, so AddRate must be missing and the
        // amount alone stands in AddSum. The row has no VAT text, hence the rate 0.00.
        QTest::newRow("row discount of 5") << Data::BillRowList{einvoiceRow("D", 20, 1, QString(), "5")} << QByteArray()
                                           << QString() << 15.0
                                           << QStringList{QStringLiteral("!AddRate"), QStringLiteral("AddSum=-5.00"),
                                                          QStringLiteral("VATRate=0.00"), QStringLiteral("ItemTotal=15.00")};
        // An amount comes off each unit, as the bill took it: the rows add up to the bill's sum.
        QTest::newRow("row discount of 5 on two") << Data::BillRowList{einvoiceRow("D", 20, 2, QString(), "5")} << QByteArray()
                                                  << QString() << 30.0
                                                  << QStringList{QStringLiteral("AddSum=-10.00"), QStringLiteral("ItemTotal=30.00"),
                                                                 QStringLiteral("InvoiceSum=30.00")};
        // A discount on the whole bill becomes an entry of its own after the rows, with a negative
        // price and the code PTDSC: 80.00 less 8.00 is 72.00.
        QTest::newRow("bill discount 10% of 80") << Data::BillRowList{einvoiceRow("E", 80, 1, QString())} << QByteArray("10%")
                                                 << QString() << 80.0
                                                 << QStringList{QStringLiteral("ItemPrice=-8.00"), QStringLiteral("EAN=PTDSC"),
                                                                QStringLiteral("InvoiceSum=72.00"), QStringLiteral("TotalSum=72.00")};
        // The Fund's share and the bill's discount are both 15 here, and the entry is then written
        // as the Fund's benefit, not as a discount with the code PTDSC. 30.00 less 15.00 leaves
        // 15.00 to pay.
        QTest::newRow("the Fund's benefit") << Data::BillRowList{einvoiceRow("F", 30, 1, QString())} << QByteArray("15")
                                            << QStringLiteral("15") << 30.0
                                            << QStringList{QStringLiteral("Description=Tervisekassa hüvitis"),
                                                           QStringLiteral("!PTDSC"), QStringLiteral("TotalSum=15.00")};
        // The bill's sum is before VAT, as the bill editor stores it: the invoice asks it with its VAT.
        QTest::newRow("a filling at 9%") << Data::BillRowList{einvoiceRow("5102", 70, 1, QStringLiteral("0.09"))}
                                         << QByteArray() << QString() << 70.0
                                         << QStringList{QStringLiteral("InvoiceSum=70.00"), QStringLiteral("TotalVATSum=6.30"),
                                                        QStringLiteral("TotalSum=76.30")};
        // The bill discount lowers the taxed sum: its entry takes the VAT off with it, so that
        // the invoice asks what the bill asks (70.00 less 5 %, VAT 9 %: 66.50 + 5.98).
        QTest::newRow("bill discount 5% on a filling at 9%")
            << Data::BillRowList{einvoiceRow("5102", 70, 1, QStringLiteral("0.09"))} << QByteArray("5%") << QString() << 70.0
            << QStringList{QStringLiteral("ItemPrice=-3.50"), QStringLiteral("VATSum=-0.32"), QStringLiteral("ItemTotal=-3.82"),
                           QStringLiteral("InvoiceSum=66.50"), QStringLiteral("TotalVATSum=5.98"), QStringLiteral("TotalSum=72.48")};
        // Over two rates the discount comes off each in proportion: 10.00 off 100 taxed and 100
        // exempt, 1.20 of the VAT with the taxed half.
        QTest::newRow("bill discount of 10 over a taxed and an exempt row")
            << Data::BillRowList{einvoiceRow("A", 100, 1, QStringLiteral("0.24")), einvoiceRow("B", 100, 1, QString())}
            << QByteArray("10") << QString() << 200.0
            << QStringList{QStringLiteral("+<SumBeforeVAT>-5.00</SumBeforeVAT>"), QStringLiteral("+<VATSum>-1.20</VATSum>"),
                           QStringLiteral("InvoiceSum=190.00"), QStringLiteral("TotalVATSum=22.80"), QStringLiteral("TotalSum=212.80")};
        // A rate outside the four groups still counts in the sums: the file must add up.
        QTest::newRow("13% counts") << Data::BillRowList{einvoiceRow("G", 100, 1, QStringLiteral("0.13")),
                                                         einvoiceRow("H", 100, 1, QStringLiteral("0.09"))}
                                    << QByteArray() << QString() << 200.0
                                    << QStringList{QStringLiteral("TotalVATSum=22.00"), QStringLiteral("InvoiceSum=200.00"),
                                                   QStringLiteral("+<VATRate>13.00</VATRate>")};
    }

    // Builds the data row's bill, writes its invoice and reads the expectations by their first
    // sign. A plain "Tag=text" is compared with the last element of that name; the two marked
    // forms only search the whole text.
    void sumsAndVariants()
    {
        QFETCH(Data::BillRowList, rows);
        QFETCH(QByteArray, billDiscount);
        QFETCH(QString, fundShare);
        QFETCH(double, sum);
        QFETCH(QStringList, expected);
        Data::Bill bill = einvoiceBill(rows, sum);
        bill.setBillDiscount(billDiscount);
        // The share is set only when the data row has one, so the other cases run without the
        // parameter and not with an empty one.
        if (!fundShare.isEmpty()) {
            Data::StringMap parameters = bill.parameters();
            parameters.insert(QStringLiteral("HKd"), fundShare);
            bill.setParameters(parameters);
        }
        const QString invoice = EInvoice::invoiceElement(bill, 0, QString(), false, einvoiceParties());
        for (const QString &item : expected) {
            if (item.startsWith(QLatin1Char('!'))) {
                QVERIFY2(!invoice.contains(item.mid(1)), qPrintable(item));
                continue;
            }
            // Used where the element looked for isn't the last of its name, such as the discount's
            // part of the taxed rate, which is followed by the exempt part.
            if (item.startsWith(QLatin1Char('+'))) {
                QVERIFY2(invoice.contains(item.mid(1)), qPrintable(item));
                continue;
            }
            const QString tag = item.section(QLatin1Char('='), 0, 0);
            QCOMPARE(between(invoice, tag), item.section(QLatin1Char('='), 1));
        }
        // The total of 0 is no mistake of the case: only the form of the document is checked here,
        // and the sums were compared above.
        QCOMPARE(EInvoice::schemaProblems(document(invoice, 1, 0)), QStringList());
    }

    // A row's share goes out as p / 100 where two decimals hold it; 12.5 % and 33.333 % have no
    // such rate: their amount alone says what came off, and the file passes the standard's type.
    void aShareGoesOutWithinTwoDecimals_data()
    {
        // A row with an empty rate expects no AddRate in the file. The sum is expected in every
        // row, negative, as it comes off.
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("sum");
        // 48.10 x 3
        QTest::newRow("15 %") << QByteArray("15%") << "0.15" << "-21.63";
        // The discount follows from the rounded unit, not from the line: 48.10 less 33 % is
        // 32.227, so a unit of 32.23; three of them are 96.69, and 144.30 less 96.69 is 47.61. 33
        // % of the whole line would have been 47.62.
        QTest::newRow("33 %") << QByteArray("33%") << "0.33" << "-47.61";
        // 12.5 % leaves 42.0875 of 48.10, rounded to 42.09; three units are 126.27, which takes
        // 18.03 off 144.30. The spelling with a comma must give the same.
        QTest::newRow("12.5 %") << QByteArray("12.5%") << QString() << "-18.03";
        QTest::newRow("33.333 %") << QByteArray("33.333%") << QString() << "-48.09";
        QTest::newRow("a comma: 12,5 %") << QByteArray("12,5%") << QString() << "-18.03";
        // The upper end of a share: everything comes off, and the rate is still written with its
        // two decimals.
        QTest::newRow("100 %") << QByteArray("100%") << "1.00" << "-144.30";
    }

    void aShareGoesOutWithinTwoDecimals()
    {
        QFETCH(QByteArray, discount);
        QFETCH(QString, rate);
        QFETCH(QString, sum);
        const Data::Bill bill = einvoiceBill({einvoiceRow("B1", 48.10, 3, QStringLiteral("0.13"), discount)}, 0);
        const QString invoice = EInvoice::invoiceElement(bill, 0, QString(), false, einvoiceParties());
        // The whole list is compared, so the rate must be there exactly once or not at all.
        // Reading only the last element would miss a second one.
        QCOMPARE(allBetween(invoice, QStringLiteral("AddRate")), rate.isEmpty() ? QStringList() : QStringList{rate});
        QCOMPARE(between(invoice, QStringLiteral("AddSum")), sum);
        const QByteArray written = document(invoice, 1, 0);
        QCOMPARE(EInvoice::schemaProblems(written), QStringList());
        // Shows why the rate is left out. The share is put back in front of AddSum with all its
        // decimals, 0.125 for 12.5 %, and the check must then find a problem in a document that
        // passed a moment ago.
        if (rate.isEmpty()) {
            // The rate written out to its own decimals, as it once was, is refused.
            QString exact = QString::fromUtf8(written);
            const QString share = QString::number(Money::readDiscount(discount).value / 100, 'g', 6);
            exact.replace(QStringLiteral("<AddSum>"), QStringLiteral("<AddRate>%1</AddRate><AddSum>").arg(share));
            QVERIFY(!EInvoice::schemaProblems(exact.toUtf8()).isEmpty());
        }
    }

    // A kroon-era bill is written in euros, as its currency says: its rows' prices in kroons
    // become euros as every printout of it shows them.
    void aKroonBillIsWrittenInEuros()
    {
        Data::Bill bill = einvoiceBill({einvoiceRow("K1", 156.466, 2, QString())}, 312.93);
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
        bill.setParameters(parameters);
        const QString invoice = EInvoice::invoiceElement(bill, 0, QString(), false, einvoiceParties());
        QCOMPARE(between(invoice, QStringLiteral("ItemPrice")), QStringLiteral("10.00"));
        QCOMPARE(between(invoice, QStringLiteral("ItemSum")), QStringLiteral("20.00"));
        QCOMPARE(between(invoice, QStringLiteral("TotalSum")), QStringLiteral("20.00"));
        QCOMPARE(between(invoice, QStringLiteral("PaymentTotalSum")), QStringLiteral("20.00"));
        // totalCents() is reckoned apart from the invoice's text, and the two must agree, in
        // euros, for a kroon bill as well.
        QCOMPARE(EInvoice::totalCents(bill), qint64(2000));
        // Its discount was typed in kroons, as its prices were: 156.466 is 10.00.
        bill.setBillDiscount("156.466");
        const QString discounted = EInvoice::invoiceElement(bill, 0, QString(), false, einvoiceParties());
        // The last ItemPrice is now that of the discount's entry: 10.00 off, which leaves 10.00 of
        // the 20.00.
        QCOMPARE(between(discounted, QStringLiteral("ItemPrice")), QStringLiteral("-10.00"));
        QCOMPARE(between(discounted, QStringLiteral("TotalSum")), QStringLiteral("10.00"));
        QCOMPARE(EInvoice::totalCents(bill), qint64(1000));
    }

    // Each row's price is the unit it is reckoned with: price times quantity is the row's sum at
    // each of the firm's decimals and on a kroon-era bill, and the rows still add up to the sums.
    void eachRowsPriceTimesItsQuantityIsItsSum_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("kroons");
        for (int decimals = 0; decimals <= 2; ++decimals) {
            QTest::addRow("%d decimals", decimals) << decimals << false;
            QTest::addRow("%d decimals, a kroon-era bill", decimals) << decimals << true;
        }
    }
    // The program's total is taken first, at the chosen decimals, and the invoice must then agree
    // with it in three ways: each entry's price times its quantity, the sums over the entries, and
    // the bill's own totals.
    void eachRowsPriceTimesItsQuantityIsItsSum()
    {
        QFETCH(int, decimals);
        QFETCH(bool, kroons);
        // The prices are picked to fall between cents, such as 3.335 and 0.9995, and the discounts
        // to be shares as well as an amount. A price written before its rounding would then not
        // multiply to the row's sum.
        Data::BillRowList rows{einvoiceRow("P1", 9.59, 5, QStringLiteral("0.22")),
                               einvoiceRow("P2", 20.37, 2, QStringLiteral("0.22"), "10%"),
                               einvoiceRow("P3", 3.335, 3, QStringLiteral("0.09")),
                               einvoiceRow("P4", 12.3456, 2, QString(), "5%"),
                               einvoiceRow("P5", 0.9995, 7, QStringLiteral("0.24"), "0.125"),
                               einvoiceRow("P6", 156.466, 3, QString())};
        // A part of a unit is reckoned to the cent only where amounts have cents.
        if (decimals == 2)
            rows << einvoiceRow("P7", 7.4449, 1.5, QStringLiteral("0.22"));
        Data::Bill bill = einvoiceBill(rows, 0);
        bill.setBillDiscount("10%");
        if (kroons) {
            Data::StringMap parameters = bill.parameters();
            parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
            bill.setParameters(parameters);
        }
        EInvoice::Parties parties = einvoiceParties();
        // The decimals must be the same here and in totalCents() below; otherwise the total would
        // be rounded in another way than the invoice.
        parties.decimals = decimals;
        const qint64 total = EInvoice::totalCents(bill, decimals);
        // What the patient pays is set to the reckoned total, so that the bill and the invoice ask
        // the same amount.
        bill.setBillPatientPaid(total / 100.0);
        const QString invoice = EInvoice::invoiceElement(bill, 0, QString(), false, parties);
        // Splitting at the opening tag leaves the part before the first entry at the front, which
        // is dropped. What remains is one piece for each entry.
        const QStringList entries = invoice.split(QStringLiteral("<ItemEntry>")).mid(1);
        // The rows, and the bill discount off the rates it takes something off.
        QVERIFY(entries.size() > rows.size());
        for (const QString &entry : entries) {
            const QString price = between(entry, QStringLiteral("ItemPrice"));
            const QString quantity = between(entry, QStringLiteral("ItemAmount"));
            const qint64 sum = fileCents(between(entry, QStringLiteral("ItemSum")));
            // Multiplies the texts as they stand in the file, as a reader of it would, and not the
            // doubles they came from. For the first row at two decimals, 9.59 x 5 must be 47.95.
            QVERIFY2(FileDecimals::productCents(price, quantity) == sum,
                     qPrintable(QStringLiteral("%1 x %2 against %3").arg(price, quantity, between(entry, QStringLiteral("ItemSum")))));
        }
        // TotalSum and the entries' ItemTotal include the VAT; SumBeforeVAT and InvoiceSum don't.
        // Each kind is therefore added up and compared only with its own total.
        QCOMPARE(fileCents(between(invoice, QStringLiteral("TotalSum"))), total);
        QCOMPARE(fileSum(allBetween(invoice, QStringLiteral("ItemTotal"))), total);
        QCOMPARE(fileSum(allBetween(invoice, QStringLiteral("SumBeforeVAT"))), fileCents(between(invoice, QStringLiteral("InvoiceSum"))));
        QCOMPARE(fileSum(allBetween(invoice, QStringLiteral("VATSum"))), fileCents(between(invoice, QStringLiteral("TotalVATSum"))));
        QCOMPARE(EInvoice::schemaProblems(document(invoice, 1, total)), QStringList());
    }

    // Every invoice is payable: a clinic without an account is named, not written with an empty one.
    void aBillWithoutItsClinicsAccountIsNamed()
    {
        Data::Bill bill = einvoiceBill({einvoiceRow("R1", 10, 1, QString())}, 10);
        EInvoice::Parties parties = einvoiceParties();
        QCOMPARE(EInvoice::invoiceProblems(bill, parties), QStringList());
        parties.account.clear();
        QCOMPARE(EInvoice::invoiceProblems(bill, parties),
                 QStringList{QStringLiteral("Arve A1001: kliiniku pangakonto puudub, arvet ei saa ülekandega tasuda")});
        // An account of nothing but blanks counts as none, so it gives one problem too.
        parties.account = QStringLiteral("   ");
        QCOMPARE(EInvoice::invoiceProblems(bill, parties).size(), 1);
    }

    // Random bills of a fixed seed against the same figures reckoned here in exact decimals: each
    // row's payable unit rounded to the cent, times the quantity, rounded; its VAT on that; the
    // bill discount off the net and, in the same measure, off the VAT. Each invoice's sums are
    // those, its entries add up to them, and the file of them all passes the schema.
    void randomBillsAgreeWithTheirReckoning()
    {
        // With a fixed seed, a bill that fails has the same number n in the next run. The bills
        // depend on the order of the draws, so a draw added or moved in the loop changes all the
        // bills after it.
        QRandomGenerator random(20240131);
        // Shares in tenths of a per cent, from none to 33 %; the last value is the marker for
        // 33.333 %.
        const qint64 shares[] = {0, 50, 100, 125, 150, 200, 330, 33333};
        const qint64 offs[] = {50, 125};
        const int rates[] = {0, 9, 13, 22, 24};
        QString invoices;
        qint64 footer = 0;
        const int bills = 400;
        for (int n = 0; n < bills; ++n) {
            // About one bill in five is a credit note. The choice is made once for the bill, as it
            // turns the sign of the quantities in all its rows and of the bill's discount.
            const bool credit = random.bounded(5) == 0;
            QList<RandomRow> rows;
            Data::BillRowList billRows;
            const int rowCount = 1 + random.bounded(4);
            for (int r = 0; r < rowCount; ++r) {
                RandomRow row;
                // Prices run from 1.00 to 300.99. With at most four rows of up to five units, the
                // products of the reckoning stay far within 64 bits.
                row.priceCents = 100 + random.bounded(30000);
                const int kind = random.bounded(3);
                if (kind == 1)
                    row.shareTenths = shares[random.bounded(8)];
                else if (kind == 2)
                    row.offCents = offs[random.bounded(2)];
                // Half a unit to five units in steps of one half, negative on a credit note.
                row.halfUnits = (1 + random.bounded(10)) * (credit ? -1 : 1);
                row.vatPercent = rates[random.bounded(5)];
                rows << row;
                // The same discount as a text for the export: 125 tenths become "12.5%", 50 cents
                // an amount without the sign of per cent. The marker has to be caught first, or it
                // would be written as 3333.3%.
                QByteArray discount;
                if (row.shareTenths == 33333)
                    discount = "33.333%";
                else if (row.shareTenths != 0)
                    discount = QByteArray::number(double(row.shareTenths) / 10) + '%';
                else if (row.offCents != 0)
                    discount = Money::text(row.offCents).toLatin1();
                // The percentage becomes the share the export reads, 22 as "0.22"; a rate of 0 is
                // left out, as on an exempt row.
                const QString vat = row.vatPercent == 0 ? QString() : QString::number(row.vatPercent / 100.0);
                billRows << einvoiceRow("R" + QByteArray::number(r), row.priceCents / 100.0, row.halfUnits / 2.0, vat, discount);
            }
            // The bill's own discount: none, a share, or an amount (below zero on a credit note).
            const int billKind = random.bounded(3);
            // Either a share of 5 to 24 % or an amount of 1.00 to 20.99, or neither; never both.
            const qint64 billShare = billKind == 1 ? 5 + random.bounded(20) : 0;
            const qint64 billOff = billKind == 2 ? 100 + random.bounded(2000) : 0;

            // The reckoning.
            qint64 net = 0;
            qint64 vat = 0;
            for (const RandomRow &row : qAsConst(rows)) {
                // The unit is reduced and rounded before it is multiplied. 48.10 less 12.5 % is
                // 4810 x 875 / 1000 = 4208.75, so 42.09, and every unit of the row is charged at
                // that.
                qint64 unit = row.priceCents;
                // 33.333 % needs five more digits than a whole, so it is reckoned in
                // ten-millionths: 10000000 less 3333300 leaves 0.66667 of the price.
                if (row.shareTenths == 33333)
                    unit = halfAway(row.priceCents * (10000000 - 3333300), 10000000);
                else if (row.shareTenths != 0)
                    unit = halfAway(row.priceCents * (1000 - row.shareTenths), 1000);
                else if (row.offCents != 0)
                    // A discount never pays out, but a credit note keeps what its row says.
                    unit = credit ? row.priceCents - row.offCents : qMax<qint64>(row.priceCents - row.offCents, 0);
                // The quantity is in halves, so the product is divided by 2: a unit of 42.09 taken
                // 1.5 times is 4209 x 3 / 2 = 6313.5, rounded to 63.14.
                const qint64 rowNet = halfAway(unit * row.halfUnits, 2);
                net += rowNet;
                // The VAT is rounded for each row and then added up. Taken on the sum of the rows
                // it could differ by a cent, and the entries would no longer add up to the total.
                vat += halfAway(rowNet * row.vatPercent, 100);
            }
            qint64 netAfter = net;
            qint64 vatAfter = vat;
            if (billShare != 0) {
                // The share comes off the net and off the VAT separately, each part rounded by
                // itself. Both signs work alike, as the rounding is the same on either side of
                // zero.
                netAfter = net - halfAway(net * billShare, 100);
                vatAfter = vat - halfAway(vat * billShare, 100);
            } else if (billOff != 0) {
                // A credit note's discount is written below zero: it takes the negative net towards zero.
                const qint64 off = credit ? -billOff : billOff;
                netAfter = net - off;
                // In proportion to the net; with no net to share by, off the VAT whole.
                vatAfter = net == 0 ? vat - off : halfAway(vat * (net - off), net);
                // A discount larger than the bill leaves 0 to pay and no negative invoice: 5.00
                // with 20.00 off ends at 0.00. A credit note has no such floor, as its sums are
                // below zero anyway.
                if (!credit) {
                    netAfter = qMax<qint64>(netAfter, 0);
                    vatAfter = qMax<qint64>(vatAfter, 0);
                }
            }
            const qint64 total = netAfter + vatAfter;

            // The bill holds its sum before VAT and before its own discount, while the payment is
            // the final total.
            Data::Bill bill = einvoiceBill(billRows, net / 100.0);
            bill.setBillId(quint32(1000 + n));
            bill.setBillPatientPaid(total / 100.0);
            // The discount goes in as the user would type it, a share with its sign or an amount.
            // On a credit note the amount carries a minus, which matches the off of the reckoning
            // above.
            if (billShare != 0)
                bill.setBillDiscount(QByteArray::number(billShare) + '%');
            else if (billOff != 0)
                bill.setBillDiscount(Money::text(credit ? -billOff : billOff).toLatin1());
            // The parameter tells the export that the bill is a credit note; the negative
            // quantities alone aren't all a credit note is given here.
            if (credit) {
                Data::StringMap parameters = bill.parameters();
                parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
                bill.setParameters(parameters);
            }
            const QString invoice = EInvoice::invoiceElement(bill, 0, QString(), false, einvoiceParties());
            const QString label = QStringLiteral("bill %1").arg(n);
            // The final sums are read back from the text in the file and compared in cents, so no
            // tolerance is needed.
            QCOMPARE(fileCents(between(invoice, QStringLiteral("InvoiceSum"))), netAfter);
            QCOMPARE(fileCents(between(invoice, QStringLiteral("TotalVATSum"))), vatAfter);
            QCOMPARE(fileCents(between(invoice, QStringLiteral("TotalSum"))), total);
            QCOMPARE(fileCents(between(invoice, QStringLiteral("PaymentTotalSum"))), total);
            QCOMPARE(EInvoice::totalCents(bill), total);
            // The entries must reach the same sums as the totals, the discount's entries included.
            // A cent lost in sharing the discount out over the rates would show here.
            QCOMPARE(fileSum(allBetween(invoice, QStringLiteral("SumBeforeVAT"))), netAfter);
            QCOMPARE(fileSum(allBetween(invoice, QStringLiteral("VATSum"))), vatAfter);
            QCOMPARE(fileSum(allBetween(invoice, QStringLiteral("ItemTotal"))), total);
            // Each entry: its sum less its addition is what VAT is taken on, and that with its VAT its total.
            const QStringList entries = invoice.split(QStringLiteral("<ItemEntry>")).mid(1);
            // There is at least one entry for each row; a bill discount adds more. This also keeps
            // the loop below from passing over an empty list.
            QVERIFY2(entries.size() >= rowCount, qPrintable(label));
            for (const QString &entry : entries) {
                // The amount the entry's VAT is taken on. A row of 200.00 with 20.00 off must have
                // 180.00 here, and with 39.60 of VAT a total of 219.60.
                const qint64 base = fileCents(between(entry, QStringLiteral("SumBeforeVAT")));
                QVERIFY2(fileCents(between(entry, QStringLiteral("ItemSum"))) + fileSum(allBetween(entry, QStringLiteral("AddSum")))
                             == base,
                         qPrintable(label + entry));
                QVERIFY2(base + fileCents(between(entry, QStringLiteral("VATSum"))) == fileCents(between(entry, QStringLiteral("ItemTotal"))),
                         qPrintable(label + entry));
            }
            // All the invoices are kept for one document at the end, so the schema is checked on a
            // file of 400 invoices and its footer instead of on each one.
            invoices += invoice;
            footer += total;
        }
        QCOMPARE(EInvoice::schemaProblems(document(invoices, bills, footer)), QStringList());
    }

    void meritAndStandardBooksDiffer()
    {
        const Data::Bill bill = einvoiceBill({einvoiceRow("R1", 10, 1, QString())}, 10);
        // The rate as typed, with a comma, a blank and a per cent sign, comes out as a plain
        // number with a point.
        QCOMPARE(EInvoice::fineRate(QStringLiteral("0,5 %"), false), QStringLiteral("0.5"));
        // The standard's element is a number in both variants.
        QCOMPARE(EInvoice::fineRate(QStringLiteral("0,5 %"), true), QStringLiteral("0.5"));
        // Paid, and with a method that is no number: the Merit variant then writes the method as 0
        // and still names the paid amount.
        const QString merit = EInvoice::invoiceElement(bill, 10, QStringLiteral("x"), false, einvoiceParties());
        QCOMPARE(between(merit, QStringLiteral("PaymentMethod")), QStringLiteral("0"));
        QVERIFY(merit.contains(QStringLiteral("PaidAmount")));
        // The StandardBooks variant leaves the method out even though the bill is paid and the
        // method is a number.
        const QString books = EInvoice::invoiceElement(bill, 10, QStringLiteral("2"), true, einvoiceParties());
        QVERIFY(!books.contains(QStringLiteral("PaymentMethod")));
        // With nothing paid, neither the method nor the amount is written, whatever method is
        // passed. The one Extension that remains is the TransDate.
        const QString unpaid = EInvoice::invoiceElement(bill, 0, QStringLiteral("2"), false, einvoiceParties());
        QVERIFY(!unpaid.contains(QStringLiteral("PaymentMethod")));
        QVERIFY(!unpaid.contains(QStringLiteral("PaidAmount")));
        QCOMPARE(unpaid.count(QStringLiteral("<Extension>")), 1);
        QVERIFY(unpaid.contains(QStringLiteral("<InformationName>TransDate</InformationName>")));
    }

    // Goes through the three places a text can end up in: an element, an attribute, and a text
    // with signs that XML doesn't allow at all. Both documents must still pass the schema.
    void textsAreEscaped()
    {
        const Data::Bill bill = einvoiceBill({einvoiceRow("R<1>", 10, 1, QString())}, 10);
        const QString invoice = EInvoice::invoiceElement(bill, 0, QString(), false, einvoiceParties(QStringLiteral("Tamm & Poeg")));
        QVERIFY(invoice.contains(QStringLiteral("<PayerName>Tamm &amp; Poeg</PayerName>")));
        QVERIFY(invoice.contains(QStringLiteral("<Name>Tamm &amp; Poeg</Name>")));
        QVERIFY(invoice.contains(QStringLiteral("R&lt;1&gt;")));
        // In an attribute the quote and the blanks a reader would fold are written as references too.
        EInvoice::Parties quoted = einvoiceParties();
        // One value with a quote, an ampersand, a tab and a line break, as the two places treat
        // them differently.
        quoted.buyerRegNo = QStringLiteral("1\"2&3\t4\n5");
        const QString attributed = EInvoice::invoiceElement(bill, 0, QString(), false, quoted);
        QVERIFY2(attributed.contains(QStringLiteral(" regNumber=\"1&quot;2&amp;3&#9;4&#10;5\">\n")), qPrintable(attributed.left(200)));
        // The same value in an element: the quote and the ampersand are still written as
        // references, but the tab and the line break stay as they are.
        QVERIFY(attributed.contains(QStringLiteral("<RegNumber>1&quot;2&amp;3\t4\n5</RegNumber>")));
        // A control character from a record would make the file unreadable: it is left out.
        Data::Bill odd = einvoiceBill({einvoiceRow("C\x01" "D", 10, 1, QString())}, 10);
        const QString oddInvoice = EInvoice::invoiceElement(odd, 0, QString(), false, einvoiceParties(QStringLiteral("Tamm\x02")));
        // The two letters close up where the control character was, and no blank is put in its
        // place.
        QVERIFY(oddInvoice.contains(QStringLiteral("<EAN>CD</EAN>")));
        QCOMPARE(EInvoice::schemaProblems(document(oddInvoice, 1, 1000)), QStringList());
        QCOMPARE(EInvoice::schemaProblems(document(invoice, 1, 1000)), QStringList());
    }

    void emptyRunAndTotals()
    {
        const QByteArray empty = document(QString(), 0, 0);
        // The total of nothing is written as 0.00, and the closing tag is the last thing in the
        // file.
        QVERIFY(empty.contains("<TotalNumberInvoices>0</TotalNumberInvoices>\n\t<TotalAmount>0.00</TotalAmount>\n</Footer>\n</E_Invoice>"));
        // The standard takes no file without an invoice: the export writes none.
        QVERIFY(!EInvoice::schemaProblems(empty).isEmpty());
        // One sound document, on which each of the broken copies below is based. It has to pass
        // first, or their refusal would prove nothing.
        const QByteArray one = document(EInvoice::invoiceElement(einvoiceBill({einvoiceRow("R1", 10, 1, QString())}, 10), 0,
                                                                 QString(), false, einvoiceParties()),
                                        1, 1000);
        QCOMPARE(EInvoice::schemaProblems(one), QStringList());
        // A broken document is caught: the check can fail.
        QVERIFY(!EInvoice::schemaProblems(QByteArray(one).replace("<Version>1.2</Version>", "")).isEmpty());
        // A file cut short is no XML at all; a fault in the file's last element is met too.
        QCOMPARE(EInvoice::schemaProblems(one.left(one.size() - 3)), QStringList{QStringLiteral("the file is not well-formed XML")});
        QVERIFY(!EInvoice::schemaProblems(QByteArray(one).replace("<TotalAmount>", "<TotalAmount>x")).isEmpty());
    }

    // Every bill the export may meet: either its file passes the standard's limits, or the
    // export refuses the bill naming the field, and then the program's schema refuses what
    // would have been written as well.
    void everyBillIsWrittenWithinTheLimitsOrRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("standardBooks");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("expected"); // "Tag=text" of the last such element, "!Tag" absent
        // 120 characters, 20 over the limit. Its first 100 serve as the longest comment that is
        // still accepted.
        const QString longComment = QString(120, QLatin1Char('k'));
        QTest::newRow("no fine rate") << "fineRate" << QString() << false << QString()
                                      << QStringList{QStringLiteral("!FineRatePerDay")};
        QTest::newRow("0,05 % for StandardBooks") << "fineRate" << QStringLiteral("0,05 %") << true << QString()
                                                  << QStringList{QStringLiteral("FineRatePerDay=0.05")};
        QTest::newRow("0,05 % for Merit") << "fineRate" << QStringLiteral("0,05 %") << false << QString()
                                          << QStringList{QStringLiteral("FineRatePerDay=0.05")};
        // The comma is already a point in the message, as the rate is normalised before it is
        // checked. Three decimals are refused and not rounded, which would change what the buyer
        // owes.
        QTest::newRow("a fine rate of three decimals")
            << "fineRate" << QStringLiteral("0,055") << false
            << QStringLiteral("Arve A1001: viivise määr \"0.055\" ei ole kuni kahe komakohaga arv") << QStringList();
        // Without a pay date all three due dates have to be missing, since an empty date element
        // isn't valid. The invoice date comes from another field and stays.
        QTest::newRow("no pay date") << "payDate" << QString() << false << QString()
                                     << QStringList{QStringLiteral("!DueDate"), QStringLiteral("!PayDueDate"),
                                                    QStringLiteral("!PaymDueDate"), QStringLiteral("InvoiceDate=2024-01-10")};
        QTest::newRow("account with blanks") << "account" << QStringLiteral("EE38 2200 2210 2014 5685") << false << QString()
                                             << QStringList{QStringLiteral("PayToAccount=EE382200221020145685")};
        QTest::newRow("lower-case account") << "account" << QStringLiteral("ee382200221020145685") << false << QString()
                                            << QStringList{QStringLiteral("PayToAccount=EE382200221020145685")};
        // Blanks and small letters are put right, as the two rows before show, but hyphens aren't
        // removed: the account is refused and quoted as it was given.
        QTest::newRow("account of other signs") << "account" << QStringLiteral("EE38-2200-2210") << false
                                                << QStringLiteral("Arve A1001: kliiniku pangakonto \"EE38-2200-2210\" ei sobi "
                                                                  "e-arvele (kuni 35 numbrit ja suurtähte)")
                                                << QStringList();
        QTest::newRow("RF creditor reference")
            << "ref" << QStringLiteral("RF181234561") << false
            << QStringLiteral("Arve A1001: viitenumber \"RF181234561\" ei ole kuni 20-kohaline number") << QStringList();
        QTest::newRow("no reference") << "ref" << QString() << false << QString()
                                      << QStringList{QStringLiteral("!PaymentReferenceNumber"), QStringLiteral("!PaymentRefId")};
        QTest::newRow("comment of 120") << "comment" << longComment << false
                                        << QStringLiteral("Arve A1001: kommentaar on pikem kui 100 märki") << QStringList();
        QTest::newRow("comment of 100") << "comment" << longComment.left(100) << false << QString()
                                        << QStringList{QStringLiteral("InvoiceContentText=") + longComment.left(100)};
        QTest::newRow("no comment") << "comment" << QString() << false << QString()
                                    << QStringList{QStringLiteral("!InvoiceContentText")};
        QTest::newRow("buyer name of 110") << "buyerName" << QString(110, QLatin1Char('n')) << false
                                           << QStringLiteral("Arve A1001: ostja nimi on pikem kui 100 märki") << QStringList();
        // The schema counts characters, not halves of them: a sign beyond the basic plane is one.
        QString teeth;
        // This sign takes two QChars, so the name is 200 of them long and yet 100 characters. A
        // limit that counted QChars would refuse it.
        for (int i = 0; i < 100; ++i)
            teeth += QString::fromUcs4(U"\U0001F9B7", 1);
        QTest::newRow("buyer name of 100 signs in pairs") << "buyerName" << teeth << false << QString()
                                                          << QStringList{QStringLiteral("PayerName=") + teeth};
        QTest::newRow("buyer name of 101 signs in pairs")
            << "buyerName" << teeth + QString::fromUcs4(U"\U0001F9B7", 1) << false
            << QStringLiteral("Arve A1001: ostja nimi on pikem kui 100 märki") << QStringList();
        // The rows are counted from 1 in the messages. The limit for a code is 20, and 25 is over
        // it.
        QTest::newRow("service code of 25") << "serviceCode" << QString(25, QLatin1Char('7')) << false
                                            << QStringLiteral("Arve A1001: rea 1 teenuse kood on pikem kui 20 märki")
                                            << QStringList();
        // A missing code is allowed and its elements are left out, while a missing description in
        // the next row is refused.
        QTest::newRow("no service code") << "serviceCode" << QString() << false << QString()
                                         << QStringList{QStringLiteral("!SellerProductId"), QStringLiteral("!EAN")};
        QTest::newRow("row without description") << "description" << QString() << false
                                                 << QStringLiteral("Arve A1001: rea 1 kirjeldus puudub") << QStringList();
        QTest::newRow("no rows") << "rows" << QString() << false << QStringLiteral("Arve A1001: arvel ei ole ridu")
                                 << QStringList();
        QTest::newRow("no VAT number") << "vatNo" << QString() << false << QString()
                                       << QStringList{QStringLiteral("!VATRegNumber")};
        // The quantity as the bill holds it, within the four decimals the type takes; the price as
        // the row is reckoned with.
        QTest::newRow("0.333 x 33.333") << "quantity" << QString() << false << QString()
                                        << QStringList{QStringLiteral("ItemAmount=0.333"), QStringLiteral("ItemPrice=33.33"),
                                                       QStringLiteral("ItemSum=11.10")};
    }

    // Makes the one change, then asks both sides about the same bill: the export's own check,
    // which speaks to the user, and the schema on the written document. The two have to agree
    // either way.
    void everyBillIsWrittenWithinTheLimitsOrRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, value);
        QFETCH(bool, standardBooks);
        QFETCH(QString, problem);
        QFETCH(QStringList, expected);
        // The sound row that the changes start from: 50 x 2 at 22 %.
        Data::BillRow row = einvoiceRow("R1", 50, 2, QStringLiteral("0.22"));
        if (change == QLatin1String("serviceCode"))
            row.setServiceCode(value.toLatin1());
        if (change == QLatin1String("description"))
            row.setServiceDesc(value);
        // The price is charged at the cent, 33.33, while the quantity keeps its three decimals:
        // 33.33 x 0.333 is 11.0989, so 11.10.
        if (change == QLatin1String("quantity")) {
            row.setAmount(0.333);
            row.setPrice(33.333);
        }
        Data::Bill bill = einvoiceBill(change == QLatin1String("rows") ? Data::BillRowList() : Data::BillRowList{row}, 100);
        // The parameters are copied, changed and set back, so a change of the reference leaves the
        // comment in place and the other way round.
        Data::StringMap parameters = bill.parameters();
        if (change == QLatin1String("ref"))
            parameters.insert(QStringLiteral("ref"), value);
        if (change == QLatin1String("comment"))
            parameters.insert(QStringLiteral("bComm"), value);
        bill.setParameters(parameters);
        if (change == QLatin1String("payDate"))
            bill.setPayDate(QDate());
        if (change == QLatin1String("vatNo")) {
            Data::Clinic clinic = bill.clinic();
            clinic.setVatNo(QByteArray());
            bill.setClinic(clinic);
        }
        EInvoice::Parties parties = einvoiceParties();
        // The rate always passes through fineRate(), as typed texts do. Rows that aren't about it
        // get "0,5", which is accepted.
        parties.fineRate = EInvoice::fineRate(change == QLatin1String("fineRate") ? value : QStringLiteral("0,5"), standardBooks);
        if (change == QLatin1String("account"))
            parties.account = value;
        if (change == QLatin1String("buyerName"))
            parties.buyerName = value;

        const QStringList problems = EInvoice::invoiceProblems(bill, parties);
        // The invoice is written even for a bill that is refused, so that the schema can confirm
        // the refusal.
        const QString invoice = EInvoice::invoiceElement(bill, 100, QStringLiteral("2"), standardBooks, parties);
        const QStringList schema = EInvoice::schemaProblems(document(invoice, 1, 10000));
        if (!problem.isEmpty()) {
            // Exactly one problem is expected, so a change may not set off a second message. There
            // is nothing more to read in such an invoice, hence the return.
            QCOMPARE(problems, QStringList{problem});
            QVERIFY2(!schema.isEmpty(), qPrintable(change));
            return;
        }
        QCOMPARE(problems, QStringList());
        QCOMPARE(schema, QStringList());
        for (const QString &item : expected) {
            if (item.startsWith(QLatin1Char('!'))) {
                // The bracket in front makes this the start of a tag, so DueDate can be missing
                // without PayDueDate or PaymDueDate being taken for it.
                QVERIFY2(!invoice.contains(QLatin1Char('<') + item.mid(1)), qPrintable(item));
                continue;
            }
            QCOMPARE(between(invoice, item.section(QLatin1Char('='), 0, 0)), item.section(QLatin1Char('='), 1));
        }
    }

    // The forms the export once wrote and the standard refuses: the program's own check refuses
    // each of them too.
    void theCheckRefusesWhatTheStandardRefuses_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("empty fine rate") << "<FineRatePerDay>0.5</FineRatePerDay>" << "<FineRatePerDay></FineRatePerDay>";
        QTest::newRow("fine rate with per cent") << "<FineRatePerDay>0.5</FineRatePerDay>" << "<FineRatePerDay>0.05%</FineRatePerDay>";
        QTest::newRow("fine rate of three decimals") << "<FineRatePerDay>0.5</FineRatePerDay>"
                                                     << "<FineRatePerDay>0.055</FineRatePerDay>";
        QTest::newRow("empty due date") << "<DueDate>2024-01-24</DueDate>" << "<DueDate></DueDate>";
        QTest::newRow("empty pay due date") << "<PayDueDate>2024-01-24</PayDueDate>" << "<PayDueDate></PayDueDate>";
        QTest::newRow("account with blanks") << "<PayToAccount>EE382200221020145685</PayToAccount>"
                                             << "<PayToAccount>EE38 2200 2210 2014 5685</PayToAccount>";
        QTest::newRow("RF reference") << "<PaymentReferenceNumber>1234561</PaymentReferenceNumber>"
                                      << "<PaymentReferenceNumber>RF181234561</PaymentReferenceNumber>";
        QTest::newRow("comment of 120") << "<InvoiceContentText>Ravi jaanuaris</InvoiceContentText>"
                                        << QStringLiteral("<InvoiceContentText>%1</InvoiceContentText>").arg(QString(120, QLatin1Char('k')));
        QTest::newRow("buyer name of 110") << "<PayerName>Tamm Mari</PayerName>"
                                           << QStringLiteral("<PayerName>%1</PayerName>").arg(QString(110, QLatin1Char('n')));
        QTest::newRow("service code of 25") << "<SellerProductId>R1</SellerProductId>"
                                            << QStringLiteral("<SellerProductId>%1</SellerProductId>").arg(QString(25, QLatin1Char('7')));
        QTest::newRow("row without description") << "<Description>Hambaravi R1</Description>" << "<Description></Description>";
        // Not a text to look for but a mark: the case cuts the whole entry out instead.
        QTest::newRow("bill without rows") << "ROWS" << QString();
        QTest::newRow("two decimals of an item's sum too many") << "<ItemSum>100.00</ItemSum>" << "<ItemSum>100.00001</ItemSum>";
        QTest::newRow("currency in lower case") << "<Currency>EUR</Currency>" << "<Currency>eur</Currency>";
        // 12.5 % as a share of three decimals, as the export once wrote it.
        QTest::newRow("a share of three decimals") << "<AddRate>0.10</AddRate>" << "<AddRate>0.125</AddRate>";
        QTest::newRow("an addition of no kind") << "addCode=\"DSC\"" << "addCode=\"ABC\"";
        QTest::newRow("an invoice of no kind") << "<Type type=\"DEB\"/>" << "<Type type=\"ARVE\"/>";
        QTest::newRow("a buyer's code of 16") << "regNumber=\"48001010005\"" << "regNumber=\"4800101000512345\"";
        QTest::newRow("a seller's code of 16") << "sellerRegnumber=\"10000001\"" << "sellerRegnumber=\"1000000112345678\"";
        QTest::newRow("an EAN of 25") << "<EAN>R1</EAN>" << QStringLiteral("<EAN>%1</EAN>").arg(QString(25, QLatin1Char('7')));
        QTest::newRow("a country of 25") << "<Country>EE</Country>" << QStringLiteral("<Country>%1</Country>").arg(QString(25, QLatin1Char('E')));
    }

    void theCheckRefusesWhatTheStandardRefuses()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // The row has a discount of 10 % so that the document also holds an Addition with its code
        // and the rate 0.10, which two of the replacements need. 100.00 less 10 % is the 90 of the
        // bill.
        const QString invoice = EInvoice::invoiceElement(einvoiceBill({einvoiceRow("R1", 50, 2, QString(), "10%")}, 90), 10,
                                                         QStringLiteral("2"), false, einvoiceParties());
        const QByteArray good = document(invoice, 1, 9000);
        // The document passes before it is changed, so the refusal at the end can only come from
        // the replacement.
        QCOMPARE(EInvoice::schemaProblems(good), QStringList());
        QString bad = QString::fromUtf8(good);
        if (from == QLatin1String("ROWS")) {
            // Cuts from the indentation of the first entry through the line break after its end.
            // The bill has a single row and no discount of its own, so no entry is left.
            const int start = bad.indexOf(QStringLiteral("\t\t<ItemEntry>"));
            const int end = bad.indexOf(QStringLiteral("</ItemEntry>\n")) + int(qstrlen("</ItemEntry>\n"));
            QVERIFY(start > 0 && end > start);
            bad.remove(start, end - start);
        } else {
            // If the text weren't found, the replacement would do nothing and the case would fail
            // with a misleading result; this names the text instead.
            QVERIFY2(bad.contains(from), qPrintable(from));
            bad.replace(from, to);
        }
        QVERIFY(!EInvoice::schemaProblems(bad.toUtf8()).isEmpty());
    }

    // The free name is found by looking at the folder, so each step puts a file there before it
    // asks again. Each kind of file has a count of its own.
    void fileNamesCountUp()
    {
        QTemporaryDir dir;
        // Ends in a slash, because the names below are the folder and the file name simply joined.
        const QString folder = dir.path() + QLatin1Char('/');
        const QDate day(2024, 1, 31);
        const QString first = EInvoice::freeFileName(folder, day, false);
        QCOMPARE(first, folder + QStringLiteral("2024-01-31_merit_1.xml"));
        // Opening for writing is enough to create the file, empty; it is closed again when the
        // unnamed object goes at the end of the statement.
        QFile(first).open(QIODevice::WriteOnly);
        QCOMPARE(EInvoice::freeFileName(folder, day, false), folder + QStringLiteral("2024-01-31_merit_2.xml"));
        QCOMPARE(EInvoice::freeFileName(folder, day, true), folder + QStringLiteral("2024-01-31_sb_1.xml"));
        for (int n : {1, 2})
            QFile(folder + QStringLiteral("2024-01-31_import_%1.txt").arg(n)).open(QIODevice::WriteOnly);
        // With 1 and 2 taken the next is 3, and the Merit file of the same day doesn't count here.
        QCOMPARE(EInvoice::freeHansaraamaName(folder, day), folder + QStringLiteral("2024-01-31_import_3.txt"));
    }
};

} // namespace

// The cases need no window, so this runs with a QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(EInvoiceTest)
#include "tst_einvoice.moc"
