// A document states its bill: sales bills typed into the bill editor and stored by the stand-in,
// their printout, and their e-invoice and accounting file as the export writes them from the
// stand-in's answer. Each states the bill's net, VAT and total as the editor shows them, at each of
// the firm's decimals of amounts, and the file's rows add up to its sums.

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billadmin/einvoice.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "data/stream/requesttype.h"
#include "devserver/billadmin.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/users.h"
#include "tests/billadmin/filedecimals.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/pdfreader.h"
#include "tests/support/recordingnotifier.h"
#include "tests/support/xmlvalues.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const quint32 ClerkId = 7;
const quint16 DoctorId = 12;
// The server's clock: the bills' day and the export's.
const QDateTime DocumentsNow(QDate(2026, 3, 10), QTime(10, 0));

// A row as the editor's price list gives it: its text and its VAT rate (a fraction; none exempt).
Data::BillRow documentRow(const QByteArray &code, double price, double quantity, const QByteArray &discount, double vat)
{
    Data::BillRow row;
    row.setServiceCode(code);
    row.setServiceDesc(QStringLiteral("Teenus %1").arg(QString::fromLatin1(code)));
    row.setPrice(price);
    row.setAmount(quantity);
    row.setMultiplier2(discount);
    Data::StringMap parameters = row.parameters();
    parameters.insert(QStringLiteral("vatPercent"), QString::number(vat));
    row.setParameters(parameters);
    return row;
}

// The firm and the centre the bills are issued by: the centre bills under numbers of its own,
// with its VAT number and the account it is paid to.
Data::ClinicList documentClinics()
{
    Data::Clinic company(1, QStringLiteral("Demo Hambaravi OÜ"), "L12345", 0);
    company.setRegNo("12345678");
    company.setVatNo("EE100000001");
    Data::Clinic centre(2, QStringLiteral("Kesklinna kliinik"), "L-2", 0);
    centre.setRegNo("12345678");
    centre.setVatNo("EE100000001");
    Data::ClinicBankAccount account;
    account.setName(QStringLiteral("Demo Pank"));
    account.setAccount("EE982200221033554467");
    centre.setAccounts({account});
    return {company, centre};
}

// Amounts of a file as cents: exactly two decimals, or the file is not the bill's.
qint64 documentCents(const QString &text)
{
    static const QRegularExpression twoDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    if (!twoDecimals.match(text).hasMatch())
        return std::numeric_limits<qint64>::min();
    return Money::toCents(text.toDouble());
}

qint64 documentSum(const QStringList &texts)
{
    qint64 cents = 0;
    for (const QString &text : texts)
        cents += documentCents(text);
    return cents;
}

// One stand-in and one login for the program; each bill has its editor, its printout and its export.
struct DocumentWorld
{
    CacheDatabase cache;
    LinkFixture link;
    RecordingNotifier notifier;
    std::unique_ptr<Model> model;
    Data::Patient patient;

    DocumentWorld()
    {
        link.addUser(ClerkId, QStringLiteral("kassa"), QStringLiteral("zuvelo"), Data::User::ManagerLevel | Data::User::BillsLevel);
        link.addUser(DoctorId, QStringLiteral("arst"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        // The bills' patient: the demo's first, as the stand-in keeps her.
        link.server->run([this](DevServer &server, Store &store) {
            server.setClock([] { return DocumentsNow; });
            installPatients(server);
            seedDemoPatients(store);
            patient = storedPatient(store, 1);
            installBillEditorData(server);
            installBills(server);
            installUsers(server);
            installBillAdmin(server);
        });
        link.host.serverTime = DocumentsNow;
        if (!link.connect())
            return;
        link.socket->loginWithPassword(QStringLiteral("kassa"), "zuvelo");
        LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == ClerkId; });
        model = std::make_unique<Model>();
        {
            QMutexLocker lock(&link.host.mutex);
            link.host.currentUser.setId(ClerkId);
            link.host.currentUser.setLevel(Data::User::ManagerLevel | Data::User::BillsLevel);
            link.host.currentClinic = documentClinics().at(1);
            link.host.serverValues.insert("Modules/meritXML", true);
        }
        ModelFixture::billEditorTables();
        model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(documentClinics())));
        // The visit's doctor and the clerk who bills, as the user list gives them.
        const auto user = [](quint32 id, const QString &name, qint32 level, const QByteArray &licence) {
            Data::User one;
            one.setId(id);
            one.setFirstName(name.section(QLatin1Char(' '), 0, 0));
            one.setLastName(name.section(QLatin1Char(' '), 1));
            one.setLevel(level);
            one.setLicense(licence);
            one.setClinics({2});
            return one;
        };
        const Data::UserList users{user(DoctorId, QStringLiteral("Tiina Arst"), Data::User::DoctorLevel, "D1234"),
                                   user(ClerkId, QStringLiteral("Kati Kassa"), Data::User::ManagerLevel | Data::User::BillsLevel, QByteArray())};
        model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(users)));
        BillDialog::setPatientWaitTimeout(5000);
    }

    ~DocumentWorld() { BillDialog::setPatientWaitTimeout(30000); }
};

DocumentWorld *world = nullptr;

// The bill as the editor shows it and as the stand-in stored it.
struct TypedBill
{
    QString net;
    QString vat;
    QString total;
    Data::Bill stored;
};

TypedBill typeBill(const Data::BillRowList &rows, const QString &discount, quint32 credited)
{
    TypedBill typed;
    Data::Appoint visit;
    visit.setAppPat(world->patient);
    visit.setAppDoc(DoctorId);
    visit.setAppType(2);
    visit.setAppProfile("A66");
    visit.setAppClinicId(2);
    visit.setAppDate(DocumentsNow.date());
    Data::Bill bill;
    bill.setType(Data::Bill::SalesBill);
    bill.setPayor(Data::Bill::PatientPayor);
    if (credited != 0) {
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
        parameters.insert(QStringLiteral("parentId"), QString::number(credited));
        bill.setParameters(parameters);
    }
    BillDialog editor(visit, bill, false, false);
    for (const Data::BillRow &row : rows)
        editor.patientRows()->appendRow(row);
    editor.patientRows()->recalcTotal();
    Ui::billDialog &ui = editor.form();
    ui.patientDiscount->setText(discount);
    typed.net = ui.billTotal_2->text();
    typed.vat = ui.billTotal_vat->text();
    typed.total = ui.billTotal_3->text();
    world->notifier.boxes.clear();
    // Approved: the bills the accounting file takes.
    editor.on_billApprove_clicked();
    if (editor.storedBills().size() == 1)
        typed.stored = editor.storedBills().first();
    return typed;
}

// The stored bill's printout, through the print manager to a PDF as the editor's PDF button
// prints it, read back a line of text each.
QStringList printedLines(const Data::Bill &stored, const QTemporaryDir &folder)
{
    const QString pdfPath = folder.filePath(QStringLiteral("arve.pdf"));
    QFile::remove(pdfPath);
    ModalDialogs::Handlers handlers;
    handlers.saveFileName = [pdfPath](QWidget *, const QString &, const QString &, const QString &) { return pdfPath; };
    ModalDialogs::install(handlers);
    {
        Print print;
        print.print(Print::BILL, QVariant::fromValue(stored), Print::PdfFile);
    }
    ModalDialogs::install({});
    const PdfReader pdf = PdfReader::fromFile(pdfPath);
    QStringList printed;
    for (int page = 0; page < pdf.pageCount(); ++page)
        printed << pdf.lines(page);
    return printed;
}

// The accounting file of the list "Kõik kinnitatud" holding the stored bill, from the stand-in's
// answer; empty when none was written.
QByteArray exportedFile(const Data::Bill &stored, const QTemporaryDir &folder)
{
    for (const QString &old : QDir(folder.path()).entryList({QStringLiteral("*_merit_*.xml")}, QDir::Files))
        QFile::remove(folder.filePath(old));
    ModalDialogs::Handlers handlers;
    handlers.existingDirectory = [&folder](QWidget *, const QString &, const QString &) { return folder.path(); };
    ModalDialogs::install(handlers);
    {
        BillAdminDialog window;
        window.tabChanged(2);
        Data::Response listed(Data::BillListType, QVariant::fromValue(Data::BillList{stored}), QString());
        listed.setStatus(Data::StatusSuccess);
        window.setBillList(listed);
        window.exportBillsXML(false);
    }
    ModalDialogs::install({});
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*_merit_*.xml")}, QDir::Files);
    if (files.size() != 1)
        return QByteArray();
    QFile file(folder.filePath(files.first()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An amount as a paper prints it, at any decimals ("592", "591.6", "-5.00 EUR"), in cents; a
// text that is no amount is none.
std::optional<qint64> paperCents(QString text)
{
    text.remove(QStringLiteral(" EUR"));
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,2})?$"));
    if (!amount.match(text).hasMatch())
        return std::nullopt;
    return Money::toCents(text.toDouble());
}

// The amount a printed line holds after its label ("Summa: 592.00 EUR"); none when no line has it.
std::optional<qint64> printedAmount(const QStringList &printed, const QString &label)
{
    const QStringList found = printed.filter(label + QLatin1Char(' '));
    if (found.size() != 1)
        return std::nullopt;
    const QString line = found.first();
    return paperCents(line.mid(line.indexOf(label) + label.size()).section(QLatin1Char(' '), 1, 2));
}

// The firm's decimals of amounts, as the server's settings give them.
void setFirmDecimals(int decimals)
{
    QMutexLocker lock(&world->link.host.mutex);
    world->link.host.serverValues.insert("Bills/serviceComma", decimals);
}

} // namespace

class BillDocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        world = new DocumentWorld;
        QVERIFY(world->link.socket && world->link.socket->isAuthorized());
    }

    void cleanupTestCase()
    {
        delete world;
        world = nullptr;
    }

    // Figures where a row's discount taken off the rounded row, or the VAT of a rate taken off
    // the rows' sum, gives another cent than each row's payable unit rounded times its quantity.
    void eachDocumentStatesTheBill_data()
    {
        QTest::addColumn<Data::BillRowList>("rows");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<QString>("net");   // the rows' net before the bill discount
        QTest::addColumn<QString>("vat");   // the VAT, after the bill discount
        QTest::addColumn<QString>("total"); // what the bill asks
        QTest::addColumn<QString>("paid");  // the net after the bill discount
        QTest::addColumn<QStringList>("vatLines");

        // 205.76 less 15 % is 174.896: 174.90 a unit, 874.50 the five; 9 % of it 78.705.
        QTest::newRow("15 % off each of five at 9 %")
            << Data::BillRowList{documentRow("5102", 205.76, 5, "15%", 0.09)} << QString() << false << "874.50" << "78.71"
            << "953.21" << "874.50" << QStringList{"KM 9%: 78.71 EUR"};
        // 12.35 less 0.50 is 11.85 a unit; 1.25 off 19.99 is 18.74.
        QTest::newRow("0.50 and 1.25 off each unit at 22 % and 24 %")
            << Data::BillRowList{documentRow("A1", 12.35, 3, "0.50", 0.22), documentRow("A2", 19.99, 7, "1.25", 0.24)}
            << QString() << false << "166.73" << "39.30" << "206.03" << "166.73"
            << QStringList{"KM 22%: 7.82 EUR", "KM 24%: 31.48 EUR"};
        // 48.10 less 12.5 % is 42.0875: 42.09 a unit, 126.27 the three; 13 % of it 16.4151.
        QTest::newRow("12.5 % off at 13 % beside an exempt row")
            << Data::BillRowList{documentRow("B1", 48.10, 3, "12.5%", 0.13), documentRow("B2", 25.00, 1, QByteArray(), 0)}
            << QString() << false << "151.27" << "16.42" << "167.69" << "151.27" << QStringList{"KM 13%: 16.42 EUR"};
        // 59.90 less 33.333 % is 39.9335...: 39.93 a unit; the bill's 10 % takes 13.77 of the net
        // and 2.28 of the VAT (17.57 + 5.20).
        QTest::newRow("33.333 % off at 22 % and 9 %, less 10 % of the bill")
            << Data::BillRowList{documentRow("C1", 59.90, 2, "33.333%", 0.22), documentRow("C2", 14.45, 4, QByteArray(), 0.09)}
            << QStringLiteral("10%") << false << "137.66" << "20.49" << "144.38" << "123.89"
            << QStringList{"KM 22%: 15.81 EUR", "KM 9%: 4.68 EUR"};
        // 10 % of the VAT (1.25 + 0.45) is 0.17; 10 % of each rate's alone, 0.125 and 0.045, would
        // round to 0.18: the rates' shares of the 0.17 add up to the VAT the bill asks.
        QTest::newRow("10 % off a bill at 22 % and 9 %")
            << Data::BillRowList{documentRow("E1", 5.68, 1, QByteArray(), 0.22), documentRow("E2", 5.00, 1, QByteArray(), 0.09)}
            << QStringLiteral("10%") << false << "10.68" << "1.53" << "11.14" << "9.61"
            << QStringList{"KM 9%: 0.40 EUR", "KM 22%: 1.13 EUR"};
        // 5.00 off the bill comes off the VAT in proportion to the net: 24 x 135 / 140 = 23.142...
        QTest::newRow("5.00 off a bill of an exempt and a 24 % row")
            << Data::BillRowList{documentRow("D1", 100, 1, QByteArray(), 0.24), documentRow("D2", 40, 1, QByteArray(), 0)}
            << QStringLiteral("5") << false << "140.00" << "23.14" << "158.14" << "135.00" << QStringList{"KM 24%: 23.14 EUR"};
        // The credit note of the first bill: the same figures below zero.
        QTest::newRow("a credit note of 15 % off at 9 %")
            << Data::BillRowList{documentRow("5102", 205.76, -5, "15%", 0.09)} << QString() << true << "-874.50"
            << "-78.71" << "-953.21" << "-874.50" << QStringList{"KM 9%: -78.71 EUR"};
        // A credit note of 0.50 off each of three at 22 % and 5.00 off the bill (written -5).
        QTest::newRow("a credit note of 0.50 off each unit, less 5.00")
            << Data::BillRowList{documentRow("A1", 12.35, -3, "0.50", 0.22)} << QStringLiteral("-5") << true << "-35.55"
            << "-6.72" << "-37.27" << "-30.55" << QStringList{"KM 22%: -6.72 EUR"};
    }

    // Bills at each of the firm's decimals of amounts: the printout states each row's price as the
    // unit it is reckoned with and its sum, the discount, the VAT by rate and what is asked, as the
    // editor shows them and the e-invoice writes them; an ordinary bill shows nothing below zero.
    void everyPaperStatesTheBillAtTheFirmsDecimals_data()
    {
        QTest::addColumn<Data::BillRowList>("rows");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QList<int>>("units");  // each row's price as stated, in cents
        QTest::addColumn<QList<int>>("sums");   // each row's price times its quantity
        QTest::addColumn<int>("workedNet");
        QTest::addColumn<int>("workedVat");
        QTest::addColumn<int>("workedTotal");
        // What each bill comes to at 0, 1 and 2 decimals, worked out by hand: each row's unit price
        // rounded, times the quantity; its payable unit (less the row's own discount) rounded, times
        // the quantity, and the VAT of that; then the bill discount off the rows' net and VAT.
        // E.g. the first bill at 0 decimals: 10 x 5, 18 x 2 (20.37 less 10 %), 14 x 3 (14.45 less
        // 0.50) and 25 make 153.00 net; VAT 11 + 8 + 4 = 23.00.
        struct Figures
        {
            QList<int> units;
            QList<int> sums;
            int net, vat, total;
        };
        const struct
        {
            const char *name;
            Data::BillRowList rows;
            const char *discount;
            bool credit;
            Figures at[3];
        } bills[] = {
            {"shares and amounts off rows at 22 %, 9 % and exempt",
             {documentRow("R101", 9.59, 5, QByteArray(), 0.22), documentRow("R102", 20.37, 2, "10%", 0.22),
              documentRow("R103", 14.45, 3, "0.50", 0.09), documentRow("R104", 25.40, 1, QByteArray(), 0)},
             "", false,
             {{{1000, 2000, 1400, 2500}, {5000, 4000, 4200, 2500}, 15300, 2300, 17600},
              {{960, 2040, 1450, 2540}, {4800, 4080, 4350, 2540}, 15200, 2250, 17450},
              {{959, 2037, 1445, 2540}, {4795, 4074, 4335, 2540}, 15186, 2239, 17425}}},
            {"10 % off a bill at 24 %, 13 % and exempt",
             {documentRow("R201", 48.15, 3, "12.5%", 0.13), documentRow("R202", 19.99, 7, "1.25", 0.24),
              documentRow("R203", 33.33, 1, QByteArray(), 0)},
             "10%", false,
             {{{4800, 2000, 3300}, {14400, 14000, 3300}, 26300, 4300, 30600},
              {{4820, 2000, 3330}, {14460, 14000, 3330}, 26140, 4300, 30440},
              {{4815, 1999, 3333}, {14445, 13993, 3333}, 26181, 4312, 30493}}},
            {"7.45 off a bill at 22 % and 9 %",
             {documentRow("R301", 12.35, 3, QByteArray(), 0.22), documentRow("R302", 5.55, 2, "5%", 0.09)}, "7.45", false,
             {{{1200, 600}, {3600, 1200}, 3900, 800, 4700},
              {{1240, 560}, {3720, 1120}, 4040, 780, 4820},
              {{1235, 555}, {3705, 1110}, 4014, 768, 4782}}},
            {"20.00 off a bill of 15.00", {documentRow("R401", 15, 1, QByteArray(), 0)}, "20", false,
             {{{1500}, {1500}, 0, 0, 0},
              {{1500}, {1500}, 0, 0, 0},
              {{1500}, {1500}, 0, 0, 0}}},
            {"40.00 off a bill of 22 %", {documentRow("R501", 12.35, 2, QByteArray(), 0.22), documentRow("R502", 4.6, 1, QByteArray(), 0)},
             "40", false,
             {{{1200, 500}, {2400, 500}, 0, 0, 0},
              {{1240, 460}, {2480, 460}, 0, 0, 0},
              {{1235, 460}, {2470, 460}, 0, 0, 0}}},
            {"prices of three and four decimals",
             {documentRow("R601", 3.335, 3, QByteArray(), 0.22), documentRow("R602", 12.3456, 2, "5%", 0.09),
              documentRow("R603", 0.9995, 7, QByteArray(), 0), documentRow("R604", 7.4449, 3, "0.125", 0.24)},
             "3%", false,
             {{{300, 1200, 100, 700}, {900, 2400, 700, 2100}, 5900, 900, 6800},
              {{330, 1230, 100, 740}, {990, 2460, 700, 2220}, 6030, 930, 6960},
              {{334, 1235, 100, 744}, {1002, 2470, 700, 2232}, 6057, 929, 6986}}},
            {"a credit note of shares and amounts, less 5.00",
             {documentRow("R701", 9.59, -5, "10%", 0.22), documentRow("R702", 14.45, -3, "0.50", 0.09),
              documentRow("R703", 25.4, -1, QByteArray(), 0)},
             "-5", true,
             {{{1000, 1400, 2500}, {-5000, -4200, -2500}, -10700, -1300, -12000},
              {{960, 1450, 2540}, {-4800, -4350, -2540}, -10540, -1270, -11810},
              {{959, 1445, 2540}, {-4795, -4335, -2540}, -10540, -1266, -11806}}},
        };
        for (int decimals = 0; decimals <= 2; ++decimals)
            for (const auto &bill : bills)
                QTest::addRow("%s, %d decimals", bill.name, decimals)
                    << bill.rows << QString::fromLatin1(bill.discount) << bill.credit << decimals << bill.at[decimals].units
                    << bill.at[decimals].sums << bill.at[decimals].net << bill.at[decimals].vat << bill.at[decimals].total;
    }

    void everyPaperStatesTheBillAtTheFirmsDecimals()
    {
        QFETCH(Data::BillRowList, rows);
        QFETCH(QString, discount);
        QFETCH(bool, credit);
        QFETCH(int, decimals);
        QFETCH(QList<int>, units);
        QFETCH(QList<int>, sums);
        QFETCH(int, workedNet);
        QFETCH(int, workedVat);
        QFETCH(int, workedTotal);
        setFirmDecimals(decimals);
        const auto restore = qScopeGuard([] { setFirmDecimals(2); });
        quint32 credited = 0;
        if (credit) {
            const TypedBill parent = typeBill({documentRow("7001", 10, 1, QByteArray(), 0)}, QString(), 0);
            QVERIFY(parent.stored.billId() != 0);
            credited = parent.stored.billId();
        }

        // The editor's figures.
        TypedBill typed = typeBill(rows, discount, credited);
        const qint64 typedTotal = Money::toCents(typed.total.toDouble());
        if (typed.stored.billId() == 0 && !credit && !world->notifier.boxes.isEmpty()
            && world->notifier.boxes.last().text == QLatin1String("Soodustuse summa ei saa olla suurem arve summast!")) {
            // The editor stores no discount above the bill; a bill that holds one all the same (the
            // discount changed after it was stored) is printed and exported as the server keeps it.
            QCOMPARE(typedTotal, qint64(0));
            typed.stored = typeBill(rows, QString(), credited).stored;
            typed.stored.setBillDiscount(discount.toLatin1());
            typed.stored.setBillPatientPaid(0);
            Data::StringMap parameters = typed.stored.parameters();
            parameters.insert(QStringLiteral("vat"), typed.vat);
            typed.stored.setParameters(parameters);
            const Data::Bill held = typed.stored;
            world->link.server->run([held](DevServer &server, Store &) { BillBook::of(server)->put(held); });
        }
        QVERIFY2(typed.stored.billId() != 0, qPrintable(world->notifier.boxes.isEmpty() ? QString() : world->notifier.boxes.last().text));
        // The editor's figures are the hand-worked ones.
        const qint64 total = typedTotal;
        const qint64 vat = Money::toCents(typed.vat.toDouble());
        const qint64 net = total - vat;
        QCOMPARE(total, qint64(workedTotal));
        QCOMPARE(vat, qint64(workedVat));
        QCOMPARE(net, qint64(workedNet));
        QCOMPARE(Money::toCents(typed.stored.billPatientPaid()), total);
        if (!credit)
            QVERIFY2(net >= 0 && vat >= 0, qPrintable(typed.total));

        QTemporaryDir folder;
        const QStringList printed = printedLines(typed.stored, folder);
        const QString text = printed.join(QLatin1Char('\n'));
        QVERIFY2(!printed.isEmpty(), "no printout");
        const QByteArray xml = exportedFile(typed.stored, folder);
        QVERIFY(!xml.isEmpty());
        QCOMPARE(EInvoice::schemaProblems(xml), QStringList());
        const QString invoice = QStringLiteral("/E_Invoice/Invoice[@invoiceId='%1']").arg(typed.stored.billId());
        const auto values = [&](const QString &path) { return xmlValues(xml, invoice + path); };
        const auto cents = [&](const QString &path) { return documentSum(values(path)); };

        // The e-invoice's sums are the editor's.
        QCOMPARE(cents(QStringLiteral("/InvoiceSumGroup/InvoiceSum")), net);
        QCOMPARE(cents(QStringLiteral("/InvoiceSumGroup/TotalVATSum")), vat);
        QCOMPARE(cents(QStringLiteral("/InvoiceSumGroup/TotalSum")), total);

        // Each row: the printout's price, quantity and sum are the file's, and price times quantity
        // is the sum.
        const QString entries = invoice + QStringLiteral("/InvoiceItem/InvoiceItemGroup/ItemEntry");
        qint64 listed = 0;
        for (int row = 1; row <= rows.size(); ++row) {
            const QString at = QStringLiteral("%1[%2]").arg(entries).arg(row);
            const QString price = xmlValues(xml, at + QStringLiteral("/ItemDetailInfo/ItemPrice")).value(0);
            const QString quantity = xmlValues(xml, at + QStringLiteral("/ItemDetailInfo/ItemAmount")).value(0);
            const qint64 sum = documentCents(xmlValues(xml, at + QStringLiteral("/ItemSum")).value(0));
            listed += sum;
            const QString label = QStringLiteral("row %1: %2 x %3 = %4").arg(row).arg(price, quantity).arg(sum);
            QVERIFY2(FileDecimals::productCents(price, quantity) == sum, qPrintable(label));
            QVERIFY2(documentCents(price) == units.at(row - 1) && sum == sums.at(row - 1),
                     qPrintable(label + QStringLiteral(" against %1 x %2 = %3").arg(units.at(row - 1)).arg(quantity).arg(sums.at(row - 1))));
            const QByteArray code = rows.at(row - 1).serviceCode();
            const QStringList line = printed.filter(QRegularExpression(QStringLiteral("^%1 ").arg(QString::fromLatin1(code))));
            QVERIFY2(line.size() == 1, qPrintable(text));
            const QStringList cells = line.first().split(QLatin1Char(' '));
            QVERIFY2(cells.size() >= 3, qPrintable(line.first()));
            QVERIFY2(paperCents(cells.at(cells.size() - 3)) == documentCents(price), qPrintable(label + QStringLiteral(" printed ") + line.first()));
            QCOMPARE(cells.at(cells.size() - 2).toDouble(), quantity.toDouble());
            QVERIFY2(paperCents(cells.last()) == sum, qPrintable(label + QStringLiteral(" printed ") + line.first()));
        }

        // The totals column: the rows, what came off them and the bill, the net, the VAT by rate
        // and what the bill asks.
        const auto printedOr = [&](const QString &label) { return printedAmount(printed, label).value_or(-1234567); };
        const qint64 taken = -cents(QStringLiteral("/InvoiceItem/InvoiceItemGroup/ItemEntry/Addition/AddSum"))
                             - documentSum(xmlValues(xml, entries + QStringLiteral("[SellerProductId='PTDSC']/ItemSum")));
        QCOMPARE(taken, listed - net);
        if (taken != 0) {
            QVERIFY2(printedOr(QStringLiteral("Visiidi maksumus:")) == listed, qPrintable(text));
            QVERIFY2(printedOr(QStringLiteral("Soodustus:")) == taken, qPrintable(text));
        } else {
            QVERIFY2(!text.contains(QStringLiteral("Soodustus:")), qPrintable(text));
        }
        if (net != 0)
            QVERIFY2(printedOr(QStringLiteral("Summa:")) == net, qPrintable(text));
        else
            QVERIFY2(!text.contains(QStringLiteral("Summa:")), qPrintable(text));
        qint64 printedVat = 0;
        for (const QString &line : printed.filter(QRegularExpression(QStringLiteral("KM [0-9]+%: ")))) {
            const QString rate = line.section(QStringLiteral("KM "), 1).section(QLatin1Char('%'), 0, 0);
            const qint64 rateVat = documentSum(xmlValues(xml, entries + QStringLiteral("/VAT[VATRate='%1.00']/VATSum").arg(rate)));
            const std::optional<qint64> shown = printedAmount(printed, QStringLiteral("KM %1%:").arg(rate));
            QVERIFY2(shown == rateVat, qPrintable(line + QStringLiteral(" against ") + QString::number(rateVat)));
            printedVat += rateVat;
        }
        QCOMPARE(printedVat, vat);
        const qint64 exempt = documentSum(xmlValues(xml, entries + QStringLiteral("/VAT[@vatId='TAXEX']/SumBeforeVAT")));
        if (exempt != 0)
            QVERIFY2(printedOr(QStringLiteral("Sh. KM-ta:")) == exempt, qPrintable(text));
        if (text.contains(QStringLiteral("KOKKU:")))
            QVERIFY2(printedOr(QStringLiteral("KOKKU:")) == total, qPrintable(text));
        QVERIFY2(printedOr(QStringLiteral("TASUDA JÄÄNUD:")) == total, qPrintable(text));
        // Outside a credit note nothing the paper states is below zero.
        if (!credit)
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^| )-[0-9]"), QRegularExpression::MultilineOption)),
                     qPrintable(text));
    }

    void eachDocumentStatesTheBill()
    {
        QFETCH(Data::BillRowList, rows);
        QFETCH(QString, discount);
        QFETCH(bool, credit);
        QFETCH(QString, net);
        QFETCH(QString, vat);
        QFETCH(QString, total);
        QFETCH(QString, paid);
        QFETCH(QStringList, vatLines);

        quint32 credited = 0;
        if (credit) {
            // The credited bill, stored first.
            const TypedBill parent = typeBill({documentRow("7001", 10, 1, QByteArray(), 0)}, QString(), 0);
            QVERIFY(parent.stored.billId() != 0);
            credited = parent.stored.billId();
        }

        // The editor.
        const TypedBill typed = typeBill(rows, discount, credited);
        QCOMPARE(typed.net, net);
        QCOMPARE(typed.vat, vat);
        QCOMPARE(typed.total, total);
        QVERIFY2(typed.stored.billId() != 0, qPrintable(world->notifier.boxes.isEmpty() ? QString() : world->notifier.boxes.last().text));
        const Data::Bill &stored = typed.stored;
        QCOMPARE(stored.isCredit(), credit);
        QVERIFY(stored.status().status() != int(Data::BillOpen));
        QCOMPARE(Money::toCents(stored.billPatientPaid()), Money::toCents(total.toDouble()));

        // The printout of the stored bill.
        QTemporaryDir folder;
        const QStringList printed = printedLines(stored, folder);
        const auto printedLine = [&printed](const QString &line) { return printed.filter(line).size() == 1; };
        QVERIFY2(printedLine(QStringLiteral("Summa: %1 EUR").arg(paid)), qPrintable(printed.join('\n')));
        for (const QString &line : vatLines)
            QVERIFY2(printedLine(line), qPrintable(line + QStringLiteral(" in\n") + printed.join('\n')));
        QCOMPARE(printed.filter(QStringLiteral("KM ")).filter(QStringLiteral("%: ")).size(), vatLines.size());
        QVERIFY2(printedLine(QStringLiteral("TASUDA JÄÄNUD: %1 EUR").arg(total)), qPrintable(printed.join('\n')));

        // The accounting file of the list "Kõik kinnitatud" holding the stored bill, from the stand-in's answer.
        const QByteArray xml = exportedFile(stored, folder);
        QVERIFY2(!xml.isEmpty(), qPrintable(world->notifier.boxes.isEmpty() ? QString() : world->notifier.boxes.last().text));
        QCOMPARE(EInvoice::schemaProblems(xml), QStringList());
        const QString invoice = QStringLiteral("/E_Invoice/Invoice[@invoiceId='%1']").arg(stored.billId());
        const auto one = [&](const QString &path) {
            const QStringList values = xmlValues(xml, invoice + path);
            return values.size() == 1 ? values.first() : values.join(QLatin1Char('|'));
        };
        // The invoice's sums are the bill's...
        QCOMPARE(one(QStringLiteral("/InvoiceSumGroup/InvoiceSum")), paid);
        QCOMPARE(one(QStringLiteral("/InvoiceSumGroup/TotalVATSum")), vat);
        QCOMPARE(one(QStringLiteral("/InvoiceSumGroup/TotalSum")), total);
        QCOMPARE(one(QStringLiteral("/PaymentInfo/PaymentTotalSum")), total);
        QCOMPARE(xmlValues(xml, QStringLiteral("/E_Invoice/Footer/TotalAmount")), QStringList{total});
        QCOMPARE(one(QStringLiteral("/PaymentInfo/PayToAccount")), QStringLiteral("EE982200221033554467"));
        // ... and its entries add up to them, each entry to its own total.
        const QString entries = invoice + QStringLiteral("/InvoiceItem/InvoiceItemGroup/ItemEntry");
        QCOMPARE(documentSum(xmlValues(xml, entries + QStringLiteral("/VAT/SumBeforeVAT"))), documentCents(paid));
        QCOMPARE(documentSum(xmlValues(xml, entries + QStringLiteral("/VAT/VATSum"))), documentCents(vat));
        QCOMPARE(documentSum(xmlValues(xml, entries + QStringLiteral("/ItemTotal"))), documentCents(total));
        const int count = xmlValues(xml, entries + QStringLiteral("/RowNo")).size();
        QVERIFY(count >= rows.size());
        for (int entry = 1; entry <= count; ++entry) {
            const QString at = QStringLiteral("%1[%2]").arg(entries).arg(entry);
            const qint64 itemSum = documentCents(xmlValues(xml, at + QStringLiteral("/ItemSum")).value(0));
            const qint64 addSum = documentSum(xmlValues(xml, at + QStringLiteral("/Addition/AddSum")));
            const qint64 base = documentCents(xmlValues(xml, at + QStringLiteral("/VAT/SumBeforeVAT")).value(0));
            const qint64 rowVat = documentCents(xmlValues(xml, at + QStringLiteral("/VAT/VATSum")).value(0));
            const qint64 rowTotal = documentCents(xmlValues(xml, at + QStringLiteral("/ItemTotal")).value(0));
            QCOMPARE(itemSum + addSum, base);
            QCOMPARE(base + rowVat, rowTotal);
        }
    }
};

QTEST_MAIN(BillDocumentsTest)
#include "tst_billdocuments.moc"
