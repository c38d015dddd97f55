// Bills from the treatment card's entries: which bill the card offers, a bill that covers the
// visit, the rows a composed bill gets and the visit's status when no bill is wanted.

#include "client/src/bills/billsrowmodel.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/visitdiary.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "tests/bills/billshost.h"
#include "tests/bills/pricefixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSqlQuery>
#include <QtTest>

namespace {

using Facts = VisitBilling::Facts;

// The surroundings a billing test needs: a host with settings and a clock, a small price list and
// empty bill tables. Tests declare it before their VisitBilling, so the card handed over as
// `&f.card` outlives the object that was given it.
struct BillsFixture
{
    CacheDatabase cache;
    BillsHost host;
    // Members are built from top to bottom and destroyed in reverse. The socket is given the
    // host's address, so host has to stay declared above it.
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};
    QWidget card;

    BillsFixture()
    {
        // The same day as the appointment in billedVisit. newBillHeader later turns this clock
        // back to 2019.
        host.serverTime = QDateTime(QDate(2025, 5, 5), QTime(12, 0));
        // The 4 comes back as the last argument of the appointment in billedVisit, as the creator
        // in entry and as the doctorId in addBill; keep them equal when changing one.
        host.setUserLevel(Data::User::DoctorLevel, 4);
        PriceFixture::createTables();
        // Dated well before the visits of May 2025.
        PriceFixture::master(1, QDate(2020, 1, 1), QStringLiteral("1"));
        // 7010 a benefit code, 5200 a type-20 (sales) code, C100 the clinic's service behind 7010,
        // P100 the clinic's crown behind the Fund's prosthetics code 9100.
        PriceFixture::code(1, 2, 1, QStringLiteral("7010"), QStringLiteral("Plomm"), 2);
        // The code whose row gets the "DMF" parameter; rowsFromEntries follows it to the Fund side
        // on an ordinary bill and to the sales side under the adult benefit.
        PriceFixture::code(1, 2, 1, QStringLiteral("52400"), QStringLiteral("DMF"), 0);
        PriceFixture::code(20, 2, 1, QStringLiteral("5200"), QStringLiteral("Valgendus"), 0);
        // The last argument links the service to a Fund code. With "Bills/visitHKCash" on, a C100
        // entry becomes a 7010 row through this link.
        PriceFixture::code(10, 2, 1, QStringLiteral("C100"), QStringLiteral("Kliiniku plomm"), 0, QStringLiteral("7010"));
        PriceFixture::code(1, 2, 1, QStringLiteral("9100"), QStringLiteral("Proteesi hüvitis"), 5);
        PriceFixture::code(10, 2, 1, QStringLiteral("P100"), QStringLiteral("Kroon"), 0, QStringLiteral("9100"));
        // The Fund codes get their prices here and the clinic's two services below. 5200 gets no
        // price, as the tests that use it compare codes, amounts and teeth but no sums.
        for (const char *code : {"7010", "52400", "9100"})
            PriceFixture::price(1, QString::fromLatin1(code), 0, 10);
        PriceFixture::price(0, QStringLiteral("C100"), 5, 30);
        PriceFixture::price(0, QStringLiteral("P100"), 5, 150);
        QSqlQuery query;
        // Both bill tables start empty and are filled through addBill. Being temporary, they
        // belong to the database connection and disappear with it.
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE bills (id INTEGER, status INTEGER, params TEXT, payor INTEGER, "
                                  "doctorId INTEGER, patientId INTEGER, billNo TEXT, billStarted TEXT, billClosed TEXT, "
                                  "createdTime TEXT)"));
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE bills_row (billId INTEGER, visitId TEXT, patientId INTEGER)"));
    }
    // The hook is static and outlives a test, while the lambdas put into it capture locals by
    // reference. A failing QCOMPARE returns early from the test, so clearing the hook in the
    // destructor keeps a later question from calling into variables that are gone.
    ~BillsFixture() { VisitBilling::setQuestionRuns(nullptr); }
};

// Patient 1 is the patientId that addBill writes, so stored bills and visits belong together. Born
// on 1 January 1980, the patient is 45 on the day of the visit. The profile "A1" shows up again as
// the structure of the bill rows.
Data::Appoint billedVisit(quint32 id = 23)
{
    Data::Patient patient;
    patient.setCommonId(1);
    patient.setBirthDate(QDate(1980, 1, 1));
    Data::Appoint appoint(id, QDate(2025, 5, 5), patient, 4);
    appoint.setAppProfile("A1");
    appoint.setAppType(1);
    return appoint;
}

// Builds one treatment entry of visit appId. Tooth 0 stands for an entry without a tooth and gets
// object 0 instead of 5. Each code doubles as its own name.
Data::ToothVisit entry(quint32 appId, quint8 tooth, const QList<QByteArray> &codes, quint8 group = 1)
{
    Data::ToothVisit e;
    e.setAppoint(billedVisit(appId));
    e.prependTooth(tooth);
    e.prependObject(tooth ? 5 : 0);
    e.setCreatedBy(4);
    // Gives entries on different teeth of one visit different ids: visit 23 with tooth 16 makes
    // 246, with tooth 17 it makes 247.
    e.setId(int(appId) * 10 + tooth);
    for (const QByteArray &code : codes)
        e.addHKCode(group, code, QString::fromLatin1(code));
    return e;
}

// Keeps row order and repeats, so a comparison with the result checks the place and number of the
// rows as well as their codes.
QStringList codesOf(const BillsRowModel &model)
{
    QStringList codes;
    for (const Data::BillRow &row : model.rows())
        codes << QString::fromLatin1(row.serviceCode());
    return codes;
}

// Stores a bill with a single row record. visitIds is written as given, so a test decides the
// exact form of the comma list that the lookup has to read.
void addBill(int id, int status, int payor, const QString &visitIds)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO bills (id, status, payor, doctorId, patientId, billNo, billStarted) "
                                 "VALUES (?, ?, ?, 4, 1, ?, '2025-05-01')"));
    // The placeholders are positional: values must be added in the order of the question marks.
    // Bill 501 gets the number "A-501".
    query.addBindValue(id);
    query.addBindValue(status);
    query.addBindValue(payor);
    query.addBindValue(QStringLiteral("A-%1").arg(id));
    query.exec();
    query.prepare(QStringLiteral("INSERT INTO bills_row (billId, visitId, patientId) VALUES (?, ?, 1)"));
    query.addBindValue(id);
    query.addBindValue(visitIds);
    query.exec();
}

} // namespace

// Lets the test table carry Facts in its "facts" column and QFETCH read it back. The macro must
// stand at global scope, hence its place after the unnamed namespace and the full type name.
Q_DECLARE_METATYPE(VisitBilling::Facts)

class TestVisitBills : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test function, so the data types are registered for
    // every test below.
    void initTestCase() { Data::registerTypes(); }

    // QtTest calls this by its name to get the rows for billKind. Values are streamed in the order
    // of the columns and must have the column's type; a plain string literal is stored as a
    // QString. Unless f is assigned anew, a row inherits the facts of the row before it.
    void billKind_data()
    {
        QTest::addColumn<Facts>("facts");
        QTest::addColumn<char>("rule");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("fundLabel");
        QTest::addColumn<bool>("newRTA");
        Facts estonian;
        estonian.country = 49;
        estonian.est = true;
        estonian.type = 1;
        estonian.profile = "A1";

        Facts f = estonian;
        f.age = 40;
        // The flag alone makes the difference: the adult of 40 without it, in the row "h adult",
        // gets rule h and no new RTA.
        f.detainee = true;
        QTest::newRow("a detainee") << f << 'a' << QString() << QString() << true;
        f = estonian;
        f.age = 19;
        QTest::newRow("b 19") << f << 'b' << "Patsient on 19 aastane." << QString() << true;
        // Still aged 19, so both reasons apply and the note joins them in one sentence.
        f.type = 11;
        f.ortho = true;
        QTest::newRow("b 19 ortho") << f << 'b' << "Patsient on 19 aastane ja visiidi ravitüüp või arsti eriala on ortodontia."
                                    << QString() << true;
        // At 15 the age is no longer a reason and the note names orthodontics alone. The same age
        // without ortho gives rule f further down, so b is chosen ahead of f.
        f.age = 15;
        QTest::newRow("b ortho") << f << 'b' << "Visiidi ravitüüp või arsti eriala on ortodontia." << QString() << true;
        f = estonian;
        f.age = 45;
        f.type = 33;
        f.adultBenefit = true;
        f.ravi = 120;
        QTest::newRow("c adult benefit") << f << 'c' << QString() << "Täiskasvanute hambaravihüvitise" << false;
        // 255 stands for an unknown age; the benefit is still offered.
        f.age = 255;
        QTest::newRow("c adult benefit, age unknown") << f << 'c' << QString() << "Täiskasvanute hambaravihüvitise" << false;
        // The age is put back, so the only thing that differs from the first benefit row is the
        // amount left. With ravi 0 the choice falls through to h although adultBenefit is still
        // set.
        f.age = 45;
        f.ravi = 0;
        QTest::newRow("c no benefit left") << f << 'h' << QString() << QString() << false;
        // adultBenefit is still true and ravi still 0 here; the type together with the amount type
        // leads to d instead of h.
        f.type = 35;
        f.amountType = "TASUTA";
        QTest::newRow("d free care") << f << 'd' << QString() << QString() << true;
        f = estonian;
        f.age = 50;
        f.type = 31;
        f.protBenefit = true;
        f.prot = 300;
        QTest::newRow("e prosthetics") << f << 'e' << QString() << "Tervisekassa proteesihüvitise" << false;
        f = estonian;
        f.age = 15;
        QTest::newRow("f child") << f << 'f' << QString() << QString() << true;
        // Starts from blank facts rather than from estonian, so est and the profile are cleared
        // too.
        f = Facts();
        f.country = 46;
        f.age = 30;
        f.type = 3;
        f.euInsured = true;
        QTest::newRow("f EU insured") << f << 'f' << "Patsient on EL kindlustatu." << QString() << true;
        // One fact changes: without the EU insurance the same patient moves from f to g, and the
        // Fund's button is labelled for emergency care.
        f.euInsured = false;
        QTest::newRow("g uninsured") << f << 'g' << "Patsiendil puudub ravikindlustus." << "Tervisekassa vältimatu abi"
                                     << true;
        f = estonian;
        f.age = 40;
        QTest::newRow("h adult") << f << 'h' << QString() << QString() << false;
        // Turns the adult of the row above from h to f, and the new RTA on with it.
        f.manager = true;
        QTest::newRow("f manager") << f << 'f' << QString() << QString() << true;
    }
    // Runs once for each row of the table. The choice depends on nothing but the facts passed in,
    // so no fixture is needed. A failed comparison ends the row, which is why the rule letter is
    // compared first.
    void billKind()
    {
        QFETCH(Facts, facts);
        QFETCH(char, rule);
        QFETCH(QString, note);
        QFETCH(QString, fundLabel);
        QFETCH(bool, newRTA);
        const VisitBilling::Choice choice = VisitBilling::choose(facts);
        QCOMPARE(choice.rule, rule);
        QCOMPARE(choice.note, note);
        QCOMPARE(choice.fundLabel, fundLabel);
        QCOMPARE(choice.newRTA, newRTA);
    }

    void theQuestionsButtons()
    {
        QStringList buttons;
        QString text;
        // The hook gets the finished box and its return value becomes the answer of askBillType,
        // so the test runs without anyone clicking.
        VisitBilling::setQuestionRuns([&](QMessageBox *box) {
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            return 2;
        });
        // The first argument is the note, put on its own line above the question. The second is
        // the label that, with " arve" added, names the first button.
        QCOMPARE(VisitBilling::askBillType(QStringLiteral("Patsiendil puudub ravikindlustus."),
                                           QStringLiteral("Tervisekassa vältimatu abi")),
                 2);
        QCOMPARE(text, QStringLiteral("Patsiendil puudub ravikindlustus.\nMillist arvet soovite visiidi kohta koostada?"));
        QCOMPARE(buttons, (QStringList{"Tervisekassa vältimatu abi arve", "Müügiarve", "Ei soovi arvet koostada"}));
        // No fixture lives in this test to clear the hook, and the lambda refers to the locals
        // above.
        VisitBilling::setQuestionRuns(nullptr);
    }

    // A bill covers a visit named as a whole element of its rows' visit list; an open one is
    // offered for the rows, a finished one for a new bill.
    void coveringBills()
    {
        QVERIFY(VisitBilling::coversVisit(QStringLiteral("12,23"), 23));
        QVERIFY(VisitBilling::coversVisit(QStringLiteral(",12,23,"), 23));
        // The text "123,2" contains the characters 23, so a plain substring search would wrongly
        // match it.
        QVERIFY(!VisitBilling::coversVisit(QStringLiteral("123,2"), 23));
        BillsFixture f;
        // Status 1 and payor 1 make this the open sales bill that the first question below is
        // about.
        addBill(501, 1, 1, QStringLiteral("12,23"));
        addBill(502, 2, 0, QStringLiteral("123"));
        VisitBilling billing(&f.card, billedVisit(), nullptr, [] { return QString(); });
        billing.setVisits({entry(23, 0, {"7010"})}, billedVisit());
        QStringList asked;
        VisitBilling::setQuestionRuns([&](QMessageBox *box) {
            asked << box->text();
            return 1;
        });
        // With false in the first two places the check concerns a sales bill and finds 501; with
        // true in both, as below, it concerns a Fund bill. Comparing the whole list also proves
        // that exactly one question was put.
        billing.continueBillCheck(false, false, -1, -1, true);
        QCOMPARE(asked, QStringList{"Sellele visiidile on juba müügiarve koostatud ja see on avatud.\nKas soovite read lisada?"});
        // Bill 502 names visit 123, not 23: the Fund check finds nothing and asks for a new bill.
        asked.clear();
        billing.continueBillCheck(true, true, -1, -1, true);
        QCOMPARE(asked, QStringList{"Kas soovite visiidi kohta koostada tervisekassa arve?"});
    }

    void rowsFromEntries()
    {
        BillsFixture f;
        // The space after the comma is deliberate: 5678 must be recognised without it.
        f.host.setFirm("Bills/notAddedCodes", QStringLiteral("1234, 5678"));
        // The string from the last argument is the DMF text; it is expected unchanged in the 52400
        // row.
        VisitBilling billing(&f.card, billedVisit(), nullptr, [] { return QStringLiteral("D3M1F2"); });
        BillsRowModel fund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel sales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);

        // A Fund bill: the sales code moves to the sales rows, DMF gets its text, an unwanted code stays out.
        billing.setVisits({entry(23, 16, {"7010", "52400", "5200", "5678"})}, billedVisit());
        // The last two arguments are the adult and the prosthetics benefit, -1 for none. Without a
        // benefit 52400 stays on the Fund rows; with 120 in the first place, further down, the
        // same entries send it to the sales rows.
        billing.addBillRows(&fund, &sales, true, -1, -1);
        QCOMPARE(codesOf(fund), (QStringList{"7010", "52400"}));
        QCOMPARE(codesOf(sales), QStringList{"5200"});
        QCOMPARE(fund.rows().at(1).parameters().value(QStringLiteral("DMF")), QStringLiteral("D3M1F2"));
        QCOMPARE(fund.rows().at(0).toothFormula(), QByteArray("16"));
        QCOMPARE(fund.rows().at(0).visitID(), QByteArray("23"));
        // Taken from the profile that billedVisit sets.
        QCOMPARE(fund.rows().at(0).structure(), QByteArray("A1"));

        // Built again for the same visit: the rows are replaced, not added.
        billing.addBillRows(&fund, &sales, true, -1, -1);
        QCOMPARE(codesOf(fund), (QStringList{"7010", "52400"}));

        // The adult benefit keeps its codes on the Fund rows; everything else goes to the sales rows.
        BillsRowModel benefitFund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel benefitSales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        billing.addBillRows(&benefitFund, &benefitSales, true, 120, -1);
        QCOMPARE(codesOf(benefitFund), QStringList{"7010"});
        // The codes keep the order they have in the entry.
        QCOMPARE(codesOf(benefitSales), (QStringList{"52400", "5200"}));

        // Prosthetics: the clinic's crown is billed under the Fund's code and keeps its own.
        BillsRowModel protFund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel protSales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        // Replaces the entries given before, so no 7010 or 52400 is left over for this case.
        billing.setVisits({entry(23, 16, {"P100", "5200"})}, billedVisit());
        billing.addBillRows(&protFund, &protSales, true, -1, 300);
        QCOMPARE(codesOf(protFund), QStringList{"9100"});
        // The row's code is now the Fund's 9100, so this parameter is where the clinic's own P100
        // can still be found.
        QCOMPARE(protFund.rows().first().parameters().value(QStringLiteral("cashCode")), QStringLiteral("P100"));
        QCOMPARE(protFund.rows().first().parameters().value(QStringLiteral("HK")), QStringLiteral("true"));
        QCOMPARE(codesOf(protSales), QStringList{"5200"});
    }

    void salesRowsMergeAndFundCodesReplaceServices()
    {
        BillsFixture f;
        VisitBilling billing(&f.card, billedVisit(), nullptr, [] { return QString(); });
        // Two entries of the visit with the same code: one row, quantities added, the visit once.
        BillsRowModel fund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel sales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        // Each entry brings a quantity of 1, so the merged row has 1 + 1 = 2, the teeth "16,17"
        // and visit "23" named once.
        billing.setVisits({entry(23, 16, {"5200"}), entry(23, 17, {"5200"})}, billedVisit());
        billing.addBillRows(&fund, &sales, false, -1, -1);
        QCOMPARE(codesOf(sales), QStringList{"5200"});
        QCOMPARE(sales.rows().first().amount(), 2.0);
        QCOMPARE(sales.rows().first().visitID(), QByteArray("23"));
        QCOMPARE(sales.rows().first().toothFormula(), QByteArray("16,17"));
        // The merged row keeps its place among the others.
        BillsRowModel placeFund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel placeSales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        billing.setVisits({entry(23, 16, {"5200", "C100"}), entry(23, 17, {"5200"})}, billedVisit());
        billing.addBillRows(&placeFund, &placeSales, false, -1, -1);
        QCOMPARE(codesOf(placeSales), (QStringList{"5200", "C100"}));
        QCOMPARE(placeSales.rows().first().amount(), 2.0);
        // The user who keeps the quantity of a code already billed: the first entry's.
        f.host.setUserSetting("Settings/visitQuantity", true);
        BillsRowModel keptFund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel keptSales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        billing.setVisits({entry(23, 16, {"5200"}), entry(23, 17, {"5200"})}, billedVisit());
        billing.addBillRows(&keptFund, &keptSales, false, -1, -1);
        QCOMPARE(codesOf(keptSales), QStringList{"5200"});
        QCOMPARE(keptSales.rows().first().amount(), 1.0);
        QCOMPARE(keptSales.rows().first().toothFormula(), QByteArray("16,17"));

        // Clinic services billed to the Fund under their linked Fund codes.
        f.host.setFirm("Bills/visitHKCash", true);
        BillsRowModel cashFund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel cashSales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        billing.setVisits({entry(23, 16, {"C100"})}, billedVisit());
        billing.addBillRows(&cashFund, &cashSales, true, -1, -1);
        QCOMPARE(codesOf(cashFund), QStringList{"7010"});
        QCOMPARE(cashFund.rows().first().parameters().value(QStringLiteral("cashCode")), QStringLiteral("C100"));
    }

    // A stored bill opened to take the visit's rows, holding no diagnosis, takes the entries'
    // codes (a custom one left out, each once, an empty one as a code); one with a diagnosis
    // keeps its own.
    void loadedBillWithoutDiagnosesTakesTheEntries()
    {
        BillsFixture f;
        VisitBilling billing(&f.card, billedVisit(), nullptr, [] { return QString(); });
        QList<Data::ToothVisit> visits;
        // Five entries give three diagnoses, numbered 1 to 3 without gaps: K02.1, K04.0 and the
        // empty code. The custom code and the second K02.1 use up no number.
        for (const QByteArray &code : {QByteArray("K02.1"), QByteArray("CUSTOM"), QByteArray("K02.1"), QByteArray("K04.0"),
                                       QByteArray()}) {
            Data::ToothVisit e = entry(23, 16, {"7010"});
            e.setRhkCode(code);
            visits << e;
        }
        billing.setVisits(visits, billedVisit());
        Data::Bill empty(5);
        billing.fillBillDiagnoses(empty);
        QCOMPARE(empty.diagnoses().size(), 3);
        QCOMPARE(empty.diagnosis(1).keys(), QList<QByteArray>{"K02.1"});
        // The value is the sign beside the code, "-" when the entry sets none; newBillHeader shows
        // an entry with "+".
        QCOMPARE(empty.diagnosis(1).value("K02.1"), QByteArray("-"));
        QCOMPARE(empty.diagnosis(2).keys(), QList<QByteArray>{"K04.0"});
        QCOMPARE(empty.diagnosis(3).keys(), QList<QByteArray>{QByteArray()});

        Data::Bill diagnosed(6);
        Data::DiagnoseHash own;
        own.insert("K05.1", "Igemepõletik");
        // Stored under number 2 on purpose: a size of 1 afterwards shows that number 1 was not
        // filled from the entries.
        diagnosed.setDiagnoses({{quint8(2), own}});
        billing.fillBillDiagnoses(diagnosed);
        QCOMPARE(diagnosed.diagnoses().size(), 1);
        QCOMPARE(diagnosed.diagnosis(2).value("K05.1"), QByteArray("Igemepõletik"));

        // No entry: one empty diagnosis.
        billing.setVisits({}, billedVisit());
        Data::Bill none(7);
        billing.fillBillDiagnoses(none);
        QCOMPARE(none.diagnosis(1).keys(), QList<QByteArray>{QByteArray()});
    }

    void addedCodesOfSalesBills()
    {
        BillsFixture f;
        // The blank element between the commas must add no row, and the spaces must not become
        // part of a code. Neither code is in the fixture's price list, yet each gets a row with
        // amount 1.
        f.host.setFirm("Bills/cashBillsAddCodes", QStringLiteral("5999, ,6000"));
        VisitBilling billing(&f.card, billedVisit(), nullptr, [] { return QString(); });
        billing.setVisits({entry(23, 16, {"5200"})}, billedVisit());
        BillsRowModel fund(billedVisit(), 5, Data::Bill::FundBill, {}, false);
        BillsRowModel sales(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        billing.addBillRows(&fund, &sales, false, -1, -1);
        // Called after addBillRows, so the extra codes follow the visit's own.
        billing.addCashBillCodes(&fund, &sales, billedVisit().appPat());
        QCOMPARE(codesOf(sales), (QStringList{"5200", "5999", "6000"}));
        QCOMPARE(sales.rows().at(1).amount(), 1.0);
        // A second time adds nothing.
        billing.addCashBillCodes(&fund, &sales, billedVisit().appPat());
        QCOMPARE(sales.rowCount(), 3);
        // Not for an emergency visit when the firm says so.
        f.host.setFirm("Bills/cashBillsAddCodesNoType", true);
        Data::Appoint emergency = billedVisit();
        emergency.setAppType(3);
        // The emergency type reaches billing through this appointment alone; the row model and the
        // patient below still come from the ordinary billedVisit.
        billing.setVisits({entry(23, 16, {"5200"})}, emergency);
        BillsRowModel other(billedVisit(), 5, Data::Bill::SalesBill, {}, true);
        billing.addCashBillCodes(&fund, &other, billedVisit().appPat());
        QCOMPARE(other.rowCount(), 0);
    }

    void billButtonTexts()
    {
        Data::Bill fund(4711);
        fund.setPayor(Data::Bill::HealthInsuranceFundPayor);
        fund.setStatus(Data::BillStatus(4711, 1));
        fund.setSerialNo("H1");
        fund.setBillNo("25");
        fund.setBillPrefix("X-");
        // A Fund bill is named by serial and number, "H1" + "25"; the prefix "X-" is left out.
        // Status 1 adds the word in brackets.
        QCOMPARE(VisitBilling::buttonText(fund), QStringLiteral("TK(avatud) #H125"));
        Data::Bill sales(4712);
        sales.setPayor(Data::Bill::PatientPayor);
        sales.setStatus(Data::BillStatus(4712, 2));
        sales.setSerialNo("H1");
        sales.setBillPrefix("A-");
        sales.setBillNo("7");
        // A sales bill is named by prefix and number, "A-" + "7"; its serial is left out, and
        // status 2 adds no word.
        QCOMPARE(VisitBilling::buttonText(sales), QStringLiteral("müügi #A-7"));
    }

    // The diary lists a bill from the cache, which keeps a sales bill's prefix with its number:
    // its button names the bill as the refreshed button and the card's bill list do.
    void diaryNamesTheBillAsTheCard()
    {
        Data::Bill sales(21);
        sales.setPayor(Data::Bill::PatientPayor);
        sales.setStatus(Data::BillStatus(21, 5));
        sales.setBillPrefix("K2");
        sales.setBillNo("1");
        VisitDiary::BillButton cached;
        cached.status = 5;
        // The prefix "K2" and the number "1" already joined, as the cache holds them.
        cached.number = QStringLiteral("K21");
        QCOMPARE(VisitDiary::billText(false, cached), VisitBilling::buttonText(sales));
        QCOMPARE(VisitDiary::billText(false, cached), QStringLiteral("müügi #") + QString::fromUtf8(Data::billDisplayNumber(sales)));
        Data::Bill fund(22);
        fund.setPayor(Data::Bill::HealthInsuranceFundPayor);
        fund.setStatus(Data::BillStatus(22, 1));
        fund.setSerialNo("H1");
        fund.setBillNo("25");
        // The same button is reused for the Fund bill. Here serial and number stay apart, so both
        // have to be set, and "K21" is overwritten.
        cached.status = 1;
        cached.serial = QStringLiteral("H1");
        cached.number = QStringLiteral("25");
        QCOMPARE(VisitDiary::billText(true, cached), VisitBilling::buttonText(fund));
        QCOMPARE(QString::fromUtf8(Data::billDisplayNumber(fund)), QStringLiteral("H125"));
    }

    void newBillHeader()
    {
        BillsFixture f;
        VisitBilling billing(&f.card, billedVisit(), nullptr, [] { return QStringLiteral("D1"); });
        Data::ToothVisit first = entry(23, 16, {"7010"});
        first.setRhkCode("K02.1");
        // Gives the sign of the entry's main code K02.1. The entry's second code, set below, has
        // no sign of its own and therefore ends up with "-".
        first.setMapValue(QStringLiteral("diagA1"), QStringLiteral("+"));
        first.setMapValue(QStringLiteral("diag2"), QStringLiteral("K04.0"));
        Data::ToothVisit custom = entry(23, 17, {"7010"});
        custom.setRhkCode("CUSTOM");
        billing.setVisits({first, custom}, billedVisit());
        Data::Bill bill;
        // Passed by reference: fillNewBill may turn it off, and in 2025 it has to leave it on.
        bool newRTA = true;
        billing.fillNewBill(bill, true, newRTA);
        QVERIFY(newRTA);
        QCOMPARE(bill.payor(), Data::Bill::HealthInsuranceFundPayor);
        QCOMPARE(bill.diagnosis(1).value("K02.1"), QByteArray("+"));
        QCOMPARE(bill.diagnosis(2).value("K04.0"), QByteArray("-"));
        QCOMPARE(bill.parameter(QStringLiteral("dv1")), QStringLiteral("D1"));
        QCOMPARE(bill.billStarted(), QDate(2025, 5, 5));
        // Before 2020 the newer treatment bill does not exist.
        f.host.serverTime = QDateTime(QDate(2019, 12, 31), QTime(12, 0));
        // Set again so that a false afterwards can come only from fillNewBill. The same billing
        // object is used, so the changed clock must be read at the call and not at construction.
        newRTA = true;
        billing.fillNewBill(bill, true, newRTA);
        QVERIFY(!newRTA);
    }
};

// Supplies main with an application object, which the widgets and message boxes need. The moc
// output is included after it because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestVisitBills)
#include "tst_visitbills.moc"
