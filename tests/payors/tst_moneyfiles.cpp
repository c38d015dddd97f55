// Receipts files, price lists and the accounting exports of the import and export window,
// against the stand-in: what each file books or pushes, and the files refused whole.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/payors/moneyimports.h"
#include "data/records/bill.h"
#include "data/records/price.h"
#include "devserver/bills.h"
#include "devserver/moneyfiles.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/pricelists.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QPushButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray ReceiptCode = "39001010007";

struct FilesSetup
{
    CacheDatabase cache;
    LinkFixture link;
    RecordingNotifier notifier;
    std::unique_ptr<Model> model;
    QTemporaryDir dir;
    // Set by the constructor to the id the store gave the seeded patient; putBill() makes that
    // patient the owner of its bills.
    quint32 patientId = 0;

    FilesSetup()
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
        link.server->run([this](DevServer &server, Store &store) {
            installPatients(server);
            installBills(server);
            installPayments(server);
            installPriceLists(server);
            installMoneyFiles(server);
            Data::Patient patient;
            patient.setFirstName(QStringLiteral("Tõnis"));
            patient.setLastName(QStringLiteral("Männik"));
            patient.setPatientCode(ReceiptCode);
            patientId = quint32(storePatient(store, patient).id());
        });
        // Without a connection the constructor ends early and model stays null. Tests that check
        // isAuthorized() first stop there.
        if (!link.connect())
            return;
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        LinkFixture::waitFor([this] { return link.socket->isAuthorized(); });
        model = std::make_unique<Model>();
    }

    // The whole sum is the patient's share, so putBill(931, 100, "7001") leaves 100 to pay on a
    // bill that receipts files name as P931 with reference 7001.
    void putBill(quint32 id, double share, const QString &reference)
    {
        // Copied to a local because [=] inside a member function captures this, not the value of
        // the member.
        const quint32 patient = patientId;
        link.server->run([=](DevServer &server, Store &) {
            Data::Bill bill;
            bill.setBillId(id);
            bill.setBillPrefix("P");
            bill.setBillNo(QByteArray::number(id));
            bill.setPayor(Data::Bill::PatientPayor);
            bill.setBillSum(share);
            bill.setBillPatientPaid(share);
            bill.setBillStarted(server.now().date());
            Data::Patient owner;
            owner.setCommonId(patient);
            owner.setPatientCode(ReceiptCode);
            bill.setPatient(owner);
            bill.setParameters(Data::StringMap({{QStringLiteral("ref"), reference}}));
            BillBook::of(server)->put(bill);
        });
    }

    // Relies on run() having finished when it returns, since the lambda fills a local variable by
    // reference.
    Data::Bill storedBill(quint32 id)
    {
        Data::Bill bill;
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // Writes the bytes untouched, so a test can use single-byte characters and mixed line ends.
    // The file is flushed and closed when the QFile goes out of scope, after the path has been
    // copied into the result.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile out(dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    }

    // One push can carry several payments. The lists are joined in the order the server recorded
    // them, so tests can address payments by their position.
    QList<Data::BillPayment> pushedPayments()
    {
        QList<Data::BillPayment> payments;
        for (const Data::Response &push : link.server->pushedRecords(Data::BillPaymentListType))
            payments += push.data().value<Data::BillPaymentList>();
        return payments;
    }

    // A marker push after the ones under test: once it has arrived, so have they.
    void settle()
    {
        // Counted first because an earlier settle() or other log messages may already be on
        // record.
        const int before = link.server->pushedRecords(Data::LogMessageType).size();
        link.socket->write(Data::Response(Data::LogMessageType, QStringLiteral("marker"), QString()).toVariant());
        // Polls for up to five seconds, the default limit of QTRY_VERIFY.
        QTRY_VERIFY(link.server->pushedRecords(Data::LogMessageType).size() > before);
    }
};

// Finds a widget by type and object name, so a widget renamed in the window must be renamed in
// these tests too.
template <class W>
W *windowChild(QWidget &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// Answers the file and folder choosers with one path for as long as the object lives. An empty
// path stands for a cancelled chooser.
struct DialogAnswers
{
    explicit DialogAnswers(const QString &path)
    {
        ModalDialogs::Handlers handlers;
        // The path is captured by value because the installed handler outlives this constructor.
        handlers.openFileName = [path](QWidget *, const QString &, const QString &, const QString &) { return path; };
        handlers.existingDirectory = [path](QWidget *, const QString &, const QString &) { return path; };
        ModalDialogs::install(handlers);
    }
    // The handlers are shared by the whole program, so they are emptied again before a later test
    // opens a chooser.
    ~DialogAnswers() { ModalDialogs::install({}); }
};

} // namespace

class MoneyFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Record lists travel inside QVariant, as the value<>() calls below show, so their types are
    // registered once before the first test.
    void initTestCase() { Data::registerTypes(); }

    void receiptsBookPrepaymentsAndNeverOverpayABill()
    {
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.putBill(931, 100, QStringLiteral("7001"));
        setup.putBill(932, 100, QStringLiteral("7002"));
        const QByteArray code = ReceiptCode;
        // The lines have eight fields: the kind, the personal code, a text, the date, the amount,
        // the reference, the bill and a closing field. The blank line and the mixed line ends must
        // not add or lose a record.
        const QString path = setup.file(QStringLiteral("r.txt"),
                                        "Payment;" + code + ";Ettemaks \xa6veits;01.03.2024;25.00;;;x\n\n"
                                        "Arve;" + code + ";;;60.00;7001;P931;x\n"
                                        "Arve;" + code + ";;;60.00;7001;P931;x\r\n"
                                        "Arve;" + code + ";;;150.00;7002;P932;x\n");
        QVERIFY(MoneyImports::importReceipts(path, nullptr));
        setup.settle();
        const QList<Data::BillPayment> payments = setup.pushedPayments();
        // One for each line with content; the blank line books nothing.
        QCOMPARE(payments.size(), 4);
        QCOMPARE(payments.at(0).billType(), 4);
        QCOMPARE(payments.at(0).amount(), 25.0);
        QCOMPARE(payments.at(0).date(), QDate(2024, 3, 1));
        QCOMPARE(payments.at(0).patientId(), int(setup.patientId));
        // Byte A6 is Š in ISO 8859-15 but a broken bar in Latin-1, so this pins the encoding the
        // file is read in.
        QCOMPARE(payments.at(0).parameter(QStringLiteral("reason")), QStringLiteral("Ettemaks Šveits"));
        QCOMPARE(payments.at(0).parameter(QStringLiteral("ssid")), QString::fromLatin1(ReceiptCode));
        // 60 of 100, then the 40 left of it, then 100 of a 150 line.
        QCOMPARE(payments.at(1).amount(), 60.0);
        QCOMPARE(payments.at(2).amount(), 40.0);
        QCOMPARE(payments.at(3).amount(), 100.0);
        QCOMPARE(payments.at(3).paymentType(), 3);
        // Three bill lines touch two bills, so these records are not pushed once per line.
        QCOMPARE(setup.link.server->pushedRecords(Data::BillStatusType).size(), 2);
        QCOMPARE(setup.link.server->pushedRecords(Data::BillPaymentIDType).size(), 2);
        // The server's copy of the bill has both payments added up, 60 and 40, written with two
        // decimals.
        QCOMPARE(setup.storedBill(931).parameter(QStringLiteral("paid")), QStringLiteral("100.00"));
        QCOMPARE(setup.storedBill(931).status().status(), 5);
    }

    // Each row gives the second line of a file whose first line is good, which is why the messages
    // that name a line say "rida 2".
    void aBadLineRefusesTheWholeReceiptsFile_data()
    {
        QTest::addColumn<QByteArray>("lastLine");
        QTest::addColumn<QString>("error");
        QTest::newRow("amount") << QByteArray("Arve;39001010007;;;abc;7001;P931;x") << QStringLiteral("rida 2: summa 'abc'");
        // Seven fields where eight are needed: the closing field is missing.
        QTest::newRow("fields") << QByteArray("Arve;39001010007;;;5;7001;P931") << QStringLiteral("rida 2: 7 välja");
        QTest::newRow("date") << QByteArray("Payment;39001010007;;32.13.2024;5;;;x") << QStringLiteral("rida 2: kuupäev");
        // No patient with this code is seeded; the setup stores only the one with ReceiptCode.
        QTest::newRow("code") << QByteArray("Payment;38001010006;;01.01.2024;5;;;x")
                              << QStringLiteral("Ei leitud isikukoodi: 38001010006");
        // Bill P931 exists but was stored with reference 7001, so a line naming 7999 contradicts
        // it.
        QTest::newRow("reference") << QByteArray("Arve;39001010007;;;5;7999;P931;x")
                                   << QStringLiteral("Arve P931 viitenumber 7001 erineb laekumiste failis olevast 7999!");
        QTest::newRow("bill") << QByteArray("Arve;39001010007;;;5;7001;P999;x") << QStringLiteral("Ei leitud arvet: P999");
        // A payer the practice does not know refuses the file, also on a line that names no bill.
        QTest::newRow("code without bill") << QByteArray("Arve;38001010006;;;5;;;x")
                                           << QStringLiteral("Ei leitud isikukoodi: 38001010006");
    }

    void aBadLineRefusesTheWholeReceiptsFile()
    {
        QFETCH(QByteArray, lastLine);
        QFETCH(QString, error);
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // Makes the first line of the file bookable, so the refusal can come only from the line
        // under test.
        setup.putBill(931, 100, QStringLiteral("7001"));
        const QString path = setup.file(QStringLiteral("bad.txt"), "Arve;39001010007;;;10.00;7001;P931;x\n" + lastLine + "\n");
        QVERIFY(!MoneyImports::importReceipts(path, nullptr));
        // One message for the whole file, holding both the path and the reason.
        QCOMPARE(setup.notifier.boxes.size(), 1);
        QVERIFY2(setup.notifier.boxes.first().text.contains(path), qPrintable(setup.notifier.boxes.first().text));
        QVERIFY2(setup.notifier.boxes.first().text.contains(error), qPrintable(setup.notifier.boxes.first().text));
        // Without the marker a count of zero could just mean that a payment had not arrived yet.
        setup.settle();
        // Not even the good first line is booked, so the whole file has to be checked before
        // anything is pushed.
        QCOMPARE(setup.pushedPayments().size(), 0);
    }

    // The mapping button opens what the application installed, and stays off without it.
    void mappingButtonFollowsTheInstalledOpener()
    {
        FilesSetup setup;
        {
            // Built while no opener is installed; the inner scope destroys this window before the
            // next one is made.
            ImportExportWindow window;
            QVERIFY(!windowChild<QPushButton>(window, "editProjectCodes")->isEnabled());
        }
        QWidget *openedFor = nullptr;
        ImportExportWindow::setMappingOpener([&openedFor](QWidget *parent) { openedFor = parent; });
        {
            ImportExportWindow window;
            auto *button = windowChild<QPushButton>(window, "editProjectCodes");
            QVERIFY(button->isEnabled());
            button->click();
            // The opener receives the window itself, which it can use as the parent of what it
            // opens.
            QCOMPARE(openedFor, &window);
        }
        // The opener is static and holds a reference to the local openedFor, so it must be removed
        // before this test returns.
        ImportExportWindow::setMappingOpener(nullptr);
    }

    void theChooserChecksTheFirstLine()
    {
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        ImportExportWindow window;
        // This line has as many semicolons as the accepted one but nothing after the last, so an
        // empty eighth field does not count.
        const QString seven = setup.file(QStringLiteral("seven.txt"), "a;b;c;d;e;f;g;\n");
        const QString eight = setup.file(QStringLiteral("eight.txt"), "a;b;c;d;e;f;g;h\n");
        {
            DialogAnswers answer(eight);
            window.buttonClicked(2);
        }
        QCOMPARE(windowChild<QLineEdit>(window, "importPayments")->text(), eight);
        {
            DialogAnswers answer(seven);
            window.buttonClicked(2);
        }
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Olete valinud vale faili või faili struktuur ei ole sobilik!"));
        // The refused file leaves the earlier choice in the field.
        QCOMPARE(windowChild<QLineEdit>(window, "importPayments")->text(), eight);
        // A cancelled chooser clears the payments file but keeps the statement.
        windowChild<QLineEdit>(window, "import20022")->setText(QStringLiteral("/tmp/s.xml"));
        {
            // Braces are needed here: with parentheses the line would declare a function instead
            // of creating the object.
            DialogAnswers answer{QString()};
            window.buttonClicked(2);
            // Button 2 chooses the payments file and button 6 the bank statement, and the two
            // treat a cancelled chooser differently.
            window.buttonClicked(6);
        }
        QCOMPARE(windowChild<QLineEdit>(window, "importPayments")->text(), QString());
        QCOMPARE(windowChild<QLineEdit>(window, "import20022")->text(), QStringLiteral("/tmp/s.xml"));
        // Nothing chosen: said, nothing run.
        windowChild<QLineEdit>(window, "import20022")->clear();
        // The cancelled chooser emptied the payments field and the line above emptied the
        // statement, so no file is left to import.
        window.importFiles();
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Ühtegi faili ei ole valitud"));
    }

    void servicesFileReplacesPricesAndReloads()
    {
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // The price list and the export options are loaded from the server into local tables
        // first; the mapping checks and the query below read them.
        CreateTables tables(nullptr);
        QVERIFY(tables.createPriceList(setup.link.socket->wait(Data::Request(Data::PriceListType), 10000)));
        CreateTables::createExportOptionsTable(setup.link.socket->wait(Data::Request(Data::ExportOptionsType), 10000));
        // The type and subtype are looked up as a pair: 81 with 9 gives 4, while 81 with 0 has no
        // entry and gives 0. The 4 comes back below as the group of the imported service.
        QCOMPARE(ImportExportWindow::mappedVisitType(81, 9), quint8(4));
        QCOMPARE(ImportExportWindow::mappedVisitType(1, 0), quint8(3));
        QCOMPARE(ImportExportWindow::mappedVisitType(81, 0), quint8(0));
        // Takes a live code longer than two characters, so it cannot be the same as X2, X3 or X4
        // in the file.
        QSqlQuery existing(QStringLiteral("SELECT code, id FROM PriceList WHERE deleted='0' AND length(code) > 2 LIMIT 1"));
        QVERIFY(existing.next());
        const QByteArray oldCode = existing.value(0).toByteArray();
        const quint16 oldId = quint16(existing.value(1).toUInt());
        // A header, three lines in the long form of 13 fields and one in the short form of code,
        // name and price. In the long form the price is the fourth field, the subcode the tenth,
        // and the type and subtype the last two.
        const QString path = setup.file(
            QStringLiteral("s.txt"),
            "Kood;Nimetus;a;Hind;b;c;d;e;f;Alamkood;g;Liik;Alamliik\n" + oldCode
                + ";Uus hind;;12.50;;;;;;S1;;81;9\n"
                  "X2;\xc4ra kasuta;;3;;;;;;;;81;9\n"
                  "X4;S\xe4\xe4raluu;;3;;;;;;;;81;9\n"
                  "X3;Kreem;4.20\n");
        const int reloads = setup.link.server->requests(Data::PriceListType).size();
        QVERIFY(MoneyImports::importServices(path, nullptr));
        // A successful import asks for the price list exactly once more, so the local copy follows
        // the new prices.
        QCOMPARE(setup.link.server->requests(Data::PriceListType).size(), reloads + 1);
        const QList<Data::Response> pushes = setup.link.server->pushedRecords(Data::PriceListType);
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.first().parameter(QStringLiteral("type")).toString(), QStringLiteral("productPrice"));
        const Data::PriceList items = pushes.first().data().value<Data::PriceList>();
        // "Ära kasuta" is skipped; "ära" inside a word is not a mark.
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.at(0).type(), quint8(10));
        QCOMPARE(items.at(0).groups(), QList<quint8>{4});
        QCOMPARE(items.at(0).subCode(), QByteArray("S1"));
        QCOMPARE(items.at(0).price(0, 0), 12.5);
        QCOMPARE(items.at(1).type(), quint8(20));
        QCOMPARE(items.at(2).type(), quint8(20));
        // The old price is withdrawn by its own id; the new items for the same code stand before
        // it in the list.
        QCOMPARE(items.at(2).id(), int(oldId));
        QVERIFY(items.at(2).deleted());
        QCOMPARE(items.at(3).name(), QStringLiteral("Sääraluu"));
        QCOMPARE(items.at(5).code(), QByteArray("X3"));
        QCOMPARE(items.at(5).type(), quint8(20));
        QCOMPARE(items.at(5).price(0, 0), 4.2);

        // A price that is not a number refuses the file before anything is sent.
        const QString bad = setup.file(QStringLiteral("b.txt"), "A1;Nimi;1.00\nA2;Nimi;1,x0\n");
        QVERIFY(!MoneyImports::importServices(bad, nullptr));
        QVERIFY(setup.notifier.boxes.last().text.contains(QStringLiteral("rida 2")));
        setup.settle();
        QCOMPARE(setup.link.server->pushedRecords(Data::PriceListType).size(), 1);
    }

    // Goods a VAT-paying firm imports carry the standard rate of the day they are imported.
    void importedGoodsTakeTheDaysStandardVat_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("vat");
        // The days are picked at the edges: the last day of the 20% rate, then the first days of
        // 22% and of 24%.
        QTest::newRow("2023") << QDate(2023, 12, 31) << 0.2;
        QTest::newRow("2024") << QDate(2024, 1, 1) << 0.22;
        QTest::newRow("mid 2025") << QDate(2025, 7, 1) << 0.24;
    }

    void importedGoodsTakeTheDaysStandardVat()
    {
        QFETCH(QDate, day);
        QFETCH(double, vat);
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // Moves the client's idea of today after the login; the import must take the rate from
        // this date and not from the computer's clock.
        setup.link.host.serverTime = QDateTime(day, QTime(10, 0));
        Data::Clinic company;
        company.setId(1);
        company.setName(QStringLiteral("Firma"));
        // The VAT number is what makes the firm a VAT payer.
        company.setVatNo("EE100000001");
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company}));
        const QString path = setup.file(QStringLiteral("v.txt"), "G1;Kreem;4.20\n"
                                                                 "G2;Geel;;3.00;;;;;;;;81;9\n");
        QVERIFY(MoneyImports::importServices(path, nullptr));
        const QList<Data::Response> pushes = setup.link.server->pushedRecords(Data::PriceListType);
        QCOMPARE(pushes.size(), 1);
        const Data::PriceList items = pushes.first().data().value<Data::PriceList>();
        // The short line G1 gives one item and the long line G2 two, so both file forms are
        // checked for the rate.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).vat(0, 1), vat);
        QCOMPARE(items.at(1).type(), quint8(10));
        QCOMPARE(items.at(2).type(), quint8(20));
        QCOMPARE(items.at(2).vat(0, 1), vat);
    }

    void productFilesArePushedAsTheirKind()
    {
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // Twenty fields, of which the eighth, "tk", must come back as the subcode.
        const QString products =
            setup.file(QStringLiteral("p.txt"), "P1;2;3;4;5;6;7;tk;9;10;11;12;13;14;15;16;17;18;19;20\n");
        const QString services = setup.file(QStringLiteral("sp.txt"), "P1;S1;Hambapasta;4;5\n");
        QVERIFY(MoneyImports::importProducts(products, nullptr));
        QVERIFY(MoneyImports::importServiceProducts(services, nullptr));
        setup.settle();
        QList<Data::Response> pushes;
        setup.link.server->run([&](DevServer &server, Store &) { pushes = MoneyFiles::of(server)->importPushes(); });
        // Both files travel as price lists, so the type parameter is what tells them apart; the
        // order is that of the two calls.
        QCOMPARE(pushes.size(), 2);
        QCOMPARE(pushes.at(0).parameter(QStringLiteral("type")).toString(), QStringLiteral("productUnit"));
        QCOMPARE(pushes.at(0).data().value<Data::PriceList>().first().subCode(), QByteArray("tk"));
        QCOMPARE(pushes.at(1).parameter(QStringLiteral("type")).toString(), QStringLiteral("serviceProduct"));
        QCOMPARE(pushes.at(1).data().value<Data::PriceList>().first().name(), QStringLiteral("Hambapasta"));
    }

    void exportsWriteTheServersBytes()
    {
        FilesSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // Gives the exported files their 20240305 prefix, while the period exported is February.
        setup.link.host.serverTime = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        ImportExportWindow window;
        windowChild<QDateEdit>(window, "exportStart")->setDate(QDate(2024, 2, 1));
        windowChild<QDateEdit>(window, "exportEnd")->setDate(QDate(2024, 2, 29));
        const QString folder = setup.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
        // Lives to the end of the test, so each export below is answered with the same folder.
        DialogAnswers answer(folder);

        // Only "all in one file": refused, nothing asked.
        windowChild<QCheckBox>(window, "allFiles")->setChecked(true);
        // The box only says how the output is written; with no kind of data ticked there is
        // nothing to export.
        window.exportFiles();
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Palun valige failid, mida soovite eksportida!"));

        windowChild<QCheckBox>(window, "exportBills")->setChecked(true);
        windowChild<QCheckBox>(window, "exportPayments")->setChecked(true);
        window.exportFiles();
        QList<QPair<QString, QStringList>> runs;
        setup.link.server->run([&](DevServer &server, Store &) { runs = MoneyFiles::of(server)->scriptRuns(); });
        // The single run belongs to the second attempt, so the refused one asked the server for
        // nothing.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().first, QStringLiteral("exportAll.php"));
        // The two dates go out in ISO form, followed by five flags, two of them set for the two
        // ticked kinds.
        QCOMPARE(runs.first().second, (QStringList{QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), QStringLiteral("1"),
                                                    QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));
        QFile all(folder + QStringLiteral("/20240305_andmed.txt"));
        QVERIFY(all.open(QIODevice::ReadOnly));
        // Opened without the text flag, so the CR and LF are compared as they lie on disk.
        QCOMPARE(all.readAll(), QByteArray("ALL;A1001;122.00\r\n"));

        // One file per kind; an earlier file of the day is replaced, byte for byte.
        windowChild<QCheckBox>(window, "allFiles")->setChecked(false);
        QFile old(folder + QStringLiteral("/20240305_arved.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new export, so a file that was overwritten without being cut would keep
        // a tail of this text.
        old.write("an older and longer export of the same day\n");
        old.close();
        window.exportFiles();
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The name keeps its single byte E4; converting the answer to UTF-8 on the way would make
        // it two.
        QCOMPARE(old.readAll(), QByteArray("A1001;122.00;M\xe4nd\r\n"));
        QVERIFY(QFile::exists(folder + QStringLiteral("/20240305_maksed.txt")));
        QVERIFY(setup.notifier.boxes.last().text.startsWith(QStringLiteral("Eksportfail salvestati edukalt kataloogi")));

        // A refused script is said with its reason, never as "already exported".
        setup.link.server->run([](DevServer &server, Store &) {
            MoneyFiles::of(server)->failingScripts.insert(QStringLiteral("exportBills.php"), QStringLiteral("Skript puudub"));
        });
        // Leaves bills as the only kind, so the failing script is the only one run.
        windowChild<QCheckBox>(window, "exportPayments")->setChecked(false);
        window.exportFiles();
        QVERIFY(setup.notifier.boxes.last().text.startsWith(QStringLiteral("Eksport ebaõnnestus.")));
        QVERIFY(setup.notifier.boxes.last().text.contains(QStringLiteral("Skript puudub")));
        // Nothing new: said so.
        setup.link.server->run([](DevServer &server, Store &) {
            // The failure has to be lifted first, or the empty output set next would not be what
            // the window sees.
            MoneyFiles::of(server)->failingScripts.clear();
            // A script that succeeds with no bytes means there was nothing left to export, which
            // must read differently from a failure.
            MoneyFiles::of(server)->scriptOutputs.insert(QStringLiteral("exportBills.php"), QByteArray());
        });
        window.exportFiles();
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Kõik andmed on juba eksporditud!"));
    }
};

QTEST_MAIN(MoneyFilesTest)
#include "tst_moneyfiles.moc"
