// The sales bills' accounting exports of the bill administration window against the stand-in:
// the e-invoice file of the confirmed bills and the server's Hansaraama file.

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billadmin/einvoice.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/manager/importexportsettingswidget.h"
#include "client/src/payors/importexportwindow.h"
#include "data/core/iban.h"
#include "data/stream/requesttype.h"
#include "devserver/billadmin.h"
#include "devserver/clinics.h"
#include "devserver/bills.h"
#include "devserver/moneyfiles.h"
#include "devserver/reports.h"
#include "devserver/users.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "tests/support/xmlvalues.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The fixed moment behind the expected names and bytes: its date starts the file names
// (2024-01-31_merit_1.xml), and the whole of it, year in two digits first, is the FileId
// 240131091502. Change it and those literals must change with it.
const QDateTime exportNow(QDate(2024, 1, 31), QTime(9, 15, 2));

// One signed-in bill administration window with its server, notifier and an empty export folder.
// Members are destroyed in reverse order, so the window goes first, then the model, and the link
// and cache they were built on go last; keep new members in that order.
struct ExportSetup
{
    CacheDatabase cache;
    LinkFixture link;
    RecordingNotifier notifier;
    QTemporaryDir dir;
    std::unique_ptr<Model> model;
    std::unique_ptr<BillAdminDialog> window;

    // Returns early when the link can't connect, leaving model and window null. That is why the
    // cases check isAuthorized() before they touch the window.
    explicit ExportSetup(int level = Data::User::ManagerLevel, bool hansa = true)
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        // The clock and the request handlers are in place before the client connects, so neither
        // the login nor the window's first requests can reach the server ahead of them.
        link.server->run([](DevServer &server, Store &) {
            server.setClock([] { return exportNow; });
            installBills(server);
            installUsers(server);
            installBillAdmin(server);
            installReports(server);
            installMoneyFiles(server);
        });
        // The client's side gets the same moment as the server's clock, so no expected value
        // depends on the day the test is run.
        link.host.serverTime = exportNow;
        if (!link.connect())
            return;
        // The login is answered later, so the wait that follows holds the set-up until both the
        // authorization and the record of user 9 have arrived. The id is the one given to addUser
        // above.
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // The window reads the signed-in user's level as it is built.
        LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; });
        model = std::make_unique<Model>();
        {
            // The firm's e-invoice modules, as the demo firm has them.
            QMutexLocker lock(&link.host.mutex);
            // These values are written under the host's mutex. The enclosing block releases it
            // before the model's window is built, so code that takes the same mutex during
            // construction isn't blocked by this thread.
            link.host.serverValues.insert("Modules/meritXML", true);
            link.host.serverValues.insert("Modules/sbXML", true);
            // With hansa false the module is stored as an explicit false and not left out; the row
            // "no module" below relies on it.
            link.host.serverValues.insert("Modules/hansa", hansa);
        }
        // The mapping opener the application installs.
        ImportExportWindow::setMappingOpener(&ImportExportSettingsWidget::openDialog);
        window = std::make_unique<BillAdminDialog>();
        // Index 2 is the tab the e-invoice cases work on; the Hansaraama buttons are looked for
        // after tabChanged(3).
        window->tabChanged(2);
        ModalDialogs::Handlers handlers;
        const QString folder = dir.path();
        // Answers the folder question at once with the temporary folder, so no modal dialog holds
        // up the test. The path is captured by value, so the handler doesn't refer back to this
        // object.
        handlers.existingDirectory = [folder](QWidget *, const QString &, const QString &) { return folder; };
        ModalDialogs::install(handlers);
    }
    // The handlers and the mapping opener are set through static functions and would outlive this
    // object. They are reset while the members still exist, so the next case starts without a
    // handler that names a deleted folder.
    ~ExportSetup()
    {
        ModalDialogs::install({});
        ImportExportWindow::setMappingOpener(nullptr);
    }

    // A bill paid in full whose figures agree: one row of quantity 1 without VAT, so the row's
    // price, the bill's sum and the patient's payment are all the given sum. The id doubles as the
    // number, so bill 805 is called M805 in the messages.
    Data::Bill bill(quint32 id, double sum)
    {
        Data::Bill bill;
        bill.setBillId(id);
        bill.setBillPrefix("M");
        bill.setBillNo(QByteArray::number(id));
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setStatus(Data::BillStatus(id, 2));
        bill.setBillSum(sum);
        bill.setBillPatientPaid(sum);
        bill.setBillStarted(exportNow.date());
        bill.setBillClosed(exportNow.date());
        // The clinic the bill is paid to, as the editor stores it with the bill.
        Data::Clinic clinic;
        clinic.setId(2);
        clinic.setName(QStringLiteral("Kesklinna kliinik"));
        clinic.setRegNo("12345678");
        Data::ClinicBankAccount account;
        account.setName(QStringLiteral("Demo Pank"));
        // The export writes this account as PayToAccount, and the case with the refused bill
        // compares it to the letter.
        account.setAccount("EE982200221033554467");
        clinic.setAccounts({account});
        bill.setClinic(clinic);
        // An e-invoice holds at least one row.
        Data::BillRow row;
        row.setServiceCode("7001");
        row.setServiceDesc(QStringLiteral("Kontroll"));
        row.setPrice(sum);
        row.setAmount(1);
        bill.setRows({row});
        return bill;
    }

    // The stand-in keeps `stored`; the list "Kõik kinnitatud" shows `listed`.
    void list(const Data::BillList &stored, const Data::BillList &listed)
    {
        link.server->run([stored](DevServer &server, Store &) {
            for (const Data::Bill &one : stored)
                BillBook::of(server)->put(one);
        });
        Data::Response answer(Data::BillListType, QVariant::fromValue(listed), QString());
        answer.setStatus(Data::StatusSuccess);
        window->setBillList(answer);
    }

    // A missing file and an empty one both give an empty array. Cases that must tell that nothing
    // was written ask QFile::exists or the folder's listing instead.
    QByteArray read(const QString &name)
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

class BillExportsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first case, so the record types are registered by the time a bill list
    // travels in a QVariant.
    void initTestCase() { Data::registerTypes(); }

    void confirmedBillsBecomeOneEInvoiceFile()
    {
        ExportSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // The sums are awkward as doubles: 0.29 times 100 is a hair under 29, and 19.99 times 100
        // a hair under 1999. Cut instead of rounded, the footer would miss 20.28, which is 1999 +
        // 29 cents.
        const Data::BillList bills = {setup.bill(801, 19.99), setup.bill(802, 0.29)};
        setup.list(bills, bills);
        setup.window->exportBillsXML(false);
        const QByteArray first = setup.read(QStringLiteral("2024-01-31_merit_1.xml"));
        QVERIFY(!first.isEmpty());
        // The line break and the tab are part of the expected bytes, so a change of the file's
        // layout fails here too.
        QVERIFY(first.contains("<TotalNumberInvoices>2</TotalNumberInvoices>\n\t<TotalAmount>20.28</TotalAmount>"));
        QVERIFY(first.contains("<Date>2024-01-31</Date>\n\t<FileId>240131091502</FileId>"));
        QCOMPARE(EInvoice::schemaProblems(first), QStringList());
        QCOMPARE(setup.notifier.boxes.last().title, QStringLiteral("Eksport lõpetatud"));
        // By now the server has had at least two requests of this type, although list() passes its
        // answer to the window without one.
        QCOMPARE(setup.link.server->requests(Data::BillListType).size() >= 2, true);

        // The argument true chooses the StandardBooks variant. Its files are counted on their own:
        // merit_1 is already in the folder and this one is still sb_1.
        setup.window->exportBillsXML(true);
        QVERIFY(!setup.read(QStringLiteral("2024-01-31_sb_1.xml")).isEmpty());

        // A listed bill the server does not give is left out and said; no success box.
        setup.list(bills, {setup.bill(801, 19.99), setup.bill(803, 5)});
        // The number of boxes before the export is kept so that the check below proves exactly one
        // new box, the warning, and no success box beside it.
        const int boxes = setup.notifier.boxes.size();
        setup.window->exportBillsXML(false);
        // The first file is still in the folder, so this export takes the number 2. Its total is
        // 19.99 and not 24.99, as bill 803 was never stored on the server.
        const QByteArray second = setup.read(QStringLiteral("2024-01-31_merit_2.xml"));
        QVERIFY(second.contains("<TotalNumberInvoices>1</TotalNumberInvoices>\n\t<TotalAmount>19.99</TotalAmount>"));
        QCOMPARE(setup.notifier.boxes.size(), boxes + 1);
        QCOMPARE(setup.notifier.boxes.last().kind, Notifier::Warning);
        QVERIFY(setup.notifier.boxes.last().text.contains(QStringLiteral("803")));
    }

    // The stand-in's demo bills of patients, as the list "Kõik kinnitatud" would hold them,
    // become one file that passes the standard's limits (a deleted one is no invoice of the books).
    void theDemoBillsBecomeAnEInvoice()
    {
        ExportSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        Data::BillList demo;
        // The list is filled through a reference and read right after, which relies on run()
        // returning only once the function has been carried out.
        setup.link.server->run([&demo](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                // Open bills are dropped here but deleted ones are kept on purpose: the export
                // itself has to leave them out.
                if (bill.payor() == Data::Bill::PatientPayor && bill.status().status() != Data::BillOpen)
                    demo << bill;
            }
        });
        // Each comparison adds 0 or 1, so this counts the bills that aren't deleted, which is the
        // number of invoices the file must hold.
        int invoices = 0;
        for (const Data::Bill &bill : qAsConst(demo))
            invoices += bill.status().status() != Data::BillDeleted;
        // Makes sure the demo holds at least one deleted bill; without one, the export's leaving
        // it out would go untested.
        QVERIFY(invoices < demo.size());
        QVERIFY(invoices >= 5);
        // Nothing has to be stored first, as the listed bills were read from the server's own
        // book.
        setup.list({}, demo);
        setup.window->exportBillsXML(false);
        const QByteArray written = setup.read(QStringLiteral("2024-01-31_merit_1.xml"));
        QCOMPARE(EInvoice::schemaProblems(written), QStringList());
        QCOMPARE(xmlValues(written, "//Invoice").size(), invoices);
        // Leaving out a deleted bill is no failure: the box is still the one of a finished export,
        // unlike the warning for a bill that is missing on the server.
        QCOMPARE(setup.notifier.boxes.last().title, QStringLiteral("Eksport lõpetatud"));
        // Each is paid to its clinic's account, an IBAN whose check digits hold; so are the accounts
        // of every clinic of the demo.
        const QStringList accounts = xmlValues(written, "//PayToAccount");
        // Compared before the loop, since a file without any account would otherwise pass the loop
        // unchecked.
        QCOMPARE(accounts.size(), invoices);
        for (const QString &account : accounts)
            QVERIFY2(Iban::valid(account), qPrintable(account));
        Data::ClinicList clinics;
        setup.link.server->run([&clinics](DevServer &, Store &store) { clinics = clientClinics(store); });
        QVERIFY(clinics.size() >= 4);
        for (const Data::Clinic &clinic : qAsConst(clinics)) {
            // A clinic without accounts would slip through the inner loop, so an empty list is
            // refused first.
            QVERIFY2(!clinic.accounts().isEmpty(), qPrintable(clinic.name()));
            for (const Data::ClinicBankAccount &account : clinic.accounts())
                QVERIFY2(Iban::valid(QString::fromLatin1(account.account())), qPrintable(clinic.name()));
        }
        // Runs only when the variable names a folder: a picture of the window and a copy of the
        // file are left there to be looked at. No check depends on it.
        if (qEnvironmentVariableIsSet("ZUVELO_SHOTS")) {
            const QString folder = QString::fromLocal8Bit(qgetenv("ZUVELO_SHOTS"));
            setup.window->resize(1400, 800);
            setup.window->grab().save(folder + QStringLiteral("/einvoice-demo-bills.png"));
            QFile copy(folder + QStringLiteral("/einvoice-demo-bills.xml"));
            if (copy.open(QIODevice::WriteOnly))
                copy.write(written);
        }
    }

    // A bill over the standard's limits is left out and named with its field, the others are
    // written; when no bill is left there is no file at all. Every invoice is payable by bank: a
    // bill whose clinic has no account is named as well, the others carry their clinic's.
    void aBillOverTheLimitsIsNamedAndTheOthersWritten_data()
    {
        QTest::addColumn<bool>("comment");
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a comment of 120") << true << true << QStringLiteral("Arve M805: kommentaar on pikem kui 100 märki");
        QTest::newRow("no account") << false << false
                                    << QStringLiteral("Arve M805: kliiniku pangakonto puudub, arvet ei saa ülekandega tasuda");
    }

    // Each data row gives bill 805 one defect, and it is exported first beside a sound bill and
    // then alone. Both bills are stored on the server, so a refusal can only come from the bill's
    // content and not from a missing record.
    void aBillOverTheLimitsIsNamedAndTheOthersWritten()
    {
        QFETCH(bool, comment);
        QFETCH(bool, account);
        QFETCH(QString, problem);
        ExportSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Bill refused = setup.bill(805, 12.5);
        Data::StringMap parameters = refused.parameters();
        if (comment)
            parameters.insert(QStringLiteral("bComm"), QString(120, QLatin1Char('k')));
        refused.setParameters(parameters);
        if (!account) {
            // The clinic is changed on a copy and set back on the bill. Only its accounts go; the
            // name and the registry number stay, so the account is the one thing missing.
            Data::Clinic clinic = refused.clinic();
            clinic.setAccounts({});
            refused.setClinic(clinic);
        }
        const Data::BillList bills = {setup.bill(804, 19.99), refused};
        setup.list(bills, bills);
        setup.window->exportBillsXML(false);
        const QByteArray written = setup.read(QStringLiteral("2024-01-31_merit_1.xml"));
        QCOMPARE(xmlValues(written, "//Invoice/@invoiceId"), QStringList{QStringLiteral("804")});
        QCOMPARE(xmlValues(written, "//PayToAccount"), QStringList{QStringLiteral("EE982200221033554467")});
        QVERIFY(written.contains("<TotalNumberInvoices>1</TotalNumberInvoices>\n\t<TotalAmount>19.99</TotalAmount>"));
        QCOMPARE(EInvoice::schemaProblems(written), QStringList());
        QCOMPARE(setup.notifier.boxes.last().kind, Notifier::Warning);
        // The problem must be the first line of the warning, with more text after it. In the
        // second export below it comes last, after the sentence that no file was written.
        QVERIFY2(setup.notifier.boxes.last().text.startsWith(problem + QLatin1Char('\n')), qPrintable(setup.notifier.boxes.last().text));

        // Now just the refused bill is listed. Existence is asked directly, as an empty file would
        // look the same as none through read().
        setup.list(bills, {refused});
        setup.window->exportBillsXML(false);
        QVERIFY(!QFile::exists(setup.dir.filePath(QStringLiteral("2024-01-31_merit_2.xml"))));
        QCOMPARE(setup.notifier.boxes.last().kind, Notifier::Warning);
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Ühtegi arvet ei eksporditud, faili ei kirjutatud.\n") + problem);
    }

    // A disk that takes only the start of the file (full, or over a quota) leaves no export
    // behind, neither whole nor cut: the user is told and the folder stays empty.
    void exportCutShortLeavesNoFile_data()
    {
        QTest::addColumn<bool>("hansaraama");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("written");
        QTest::newRow("e-invoice") << false << QStringLiteral("Eksport ebaõnnestus") << QStringLiteral("2024-01-31_merit_1.xml");
        QTest::newRow("Hansaraama") << true << QStringLiteral("Hansaraama eksport") << QStringLiteral("2024-01-31_import_1.txt");
    }

    // Runs the export twice, first with the process allowed to write 64 bytes to a file, then with
    // its own limit back. Both routes, the e-invoice and the Hansaraama file, go through the same
    // steps.
    void exportCutShortLeavesNoFile()
    {
        QFETCH(bool, hansaraama);
        QFETCH(QString, title);
        QFETCH(QString, written);
        ExportSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        const Data::BillList bills = {setup.bill(801, 19.99), setup.bill(802, 0.29)};
        setup.list(bills, bills);
        // Inside this function the name stands for the export to run and hides the fixed time of
        // the same name above.
        const auto exportNow = [&] {
            if (hansaraama)
                setup.window->on_exportHansa_clicked();
            else
                setup.window->exportBillsXML(false);
        };
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without special rights.
        rlimit small = before;
        small.rlim_cur = 64;
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        const int boxes = setup.notifier.boxes.size();
        // The limit holds for every file the process writes, so it is set right before the export,
        // after the signal has been set to ignored.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        exportNow();
        // Restored before the checks, because a failing check returns from the function at once
        // and the limit would then stay on for the cases that follow.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signalBefore);
        QCOMPARE(setup.notifier.boxes.size(), boxes + 1);
        QCOMPARE(setup.notifier.boxes.last().kind, Notifier::Warning);
        QCOMPARE(setup.notifier.boxes.last().title, title);
        QVERIFY(setup.notifier.boxes.last().text.startsWith(QStringLiteral("Faili ")));
        // Hidden and system files are listed as well, so a leftover temporary file would be found
        // along with a cut export.
        QCOMPARE(QDir(setup.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

        // With room again the same export is written whole.
        exportNow();
        QCOMPARE(setup.notifier.boxes.last().kind, Notifier::Information);
        // More than 64 bytes shows that the first attempt really ran into the limit. The name
        // still ends in 1, so the failed attempt used up no number.
        QVERIFY(setup.read(written).size() > 64);
    }

    // The four buttons as the user clicks them on the shown window: each e-invoice file holds the
    // listed bills, the Hansaraama file the server's bytes, and the mapping opens its window.
    void exportButtonsWorkFromTheWindow()
    {
        ExportSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.window->show();
        // The clicks need a window that is really on the screen, and isVisible() below is true
        // only when all the parents are shown too.
        QVERIFY(QTest::qWaitForWindowExposed(setup.window.get()));
        setup.window->tabChanged(2);
        setup.window->cashTabWidget->setCurrentWidget(setup.window->tab_13);
        const Data::BillList bills = {setup.bill(801, 19.99), setup.bill(802, 0.29)};
        setup.list(bills, bills);

        struct Variant
        {
            QAbstractButton *button;
            QString file;
        };
        for (const Variant &variant : {Variant{setup.window->exportMeritXML, QStringLiteral("2024-01-31_merit_1.xml")},
                                       Variant{setup.window->exportStandardBooks, QStringLiteral("2024-01-31_sb_1.xml")}}) {
            QVERIFY2(variant.button->isVisible(), qPrintable(variant.file));
            const int boxes = setup.notifier.boxes.size();
            // A real click, not a call of the slot, so the button's connection is tested along
            // with the export.
            QTest::mouseClick(variant.button, Qt::LeftButton);
            const QByteArray file = setup.read(variant.file);
            // In the list's order, as the window sorts it.
            QStringList invoices = xmlValues(file, "/E_Invoice/Invoice/@invoiceId");
            // Sorted here, so that the check depends on which bills were written and not on the
            // order the list was in.
            invoices.sort();
            QCOMPARE(invoices, (QStringList{QStringLiteral("801"), QStringLiteral("802")}));
            QCOMPARE(xmlValues(file, "/E_Invoice/Invoice[@invoiceId='801']/InvoiceSumGroup/TotalSum"),
                     QStringList{QStringLiteral("19.99")});
            QCOMPARE(xmlValues(file, "/E_Invoice/Invoice[@invoiceId='802']/InvoiceSumGroup/TotalSum"),
                     QStringList{QStringLiteral("0.29")});
            QCOMPARE(xmlValues(file, "/E_Invoice/Footer/TotalNumberInvoices"), QStringList{QStringLiteral("2")});
            QCOMPARE(xmlValues(file, "/E_Invoice/Footer/TotalAmount"), QStringList{QStringLiteral("20.28")});
            // One click, one file.
            QCOMPARE(setup.notifier.boxes.size(), boxes + 1);
            QCOMPARE(setup.notifier.boxes.last().title, QStringLiteral("Eksport lõpetatud"));
        }
        // Two clicks have left exactly two files, so no stray or temporary file lies beside them.
        QCOMPARE(QDir(setup.dir.path()).entryList(QDir::Files).size(), 2);

        setup.window->tabChanged(3);
        QVERIFY(setup.window->exportHansa->isVisible());
        QTest::mouseClick(setup.window->exportHansa, Qt::LeftButton);
        // The bytes e4 and fc are single-byte letters of a Latin-1 text. They must reach the file
        // as the server sent them; written again as UTF-8 each would become two bytes.
        QCOMPARE(setup.read(QStringLiteral("2024-01-31_import_1.txt")),
                 QByteArray("ARVE;A1001;2024-01-10;Tamm Mari;122.00\r\nARVE;A1002;2024-01-11;M\xe4nd J\xfcri;45.50\r\n"));
        QCOMPARE(setup.notifier.boxes.last().title, QStringLiteral("Hansaraama eksport"));

        QVERIFY(setup.window->exportOptions->isVisible());
        QVERIFY(setup.window->exportOptions->isEnabled());
        QString mappingTitle;
        QWidget *mappingParent = nullptr;
        bool mappingWidget = false;
        QTimer closer;
        // With an interval of 0 the timer fires whenever the event loop is idle, including the
        // loop of the modal dialog. It keeps trying until a dialog is active, then notes what is
        // to be checked and closes it.
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            mappingTitle = dialog->windowTitle();
            mappingParent = dialog->parentWidget();
            mappingWidget = dialog->findChild<ImportExportSettingsWidget *>() != nullptr;
            // Stopped before the dialog is rejected, so the timer can't fire again while the
            // dialog closes. The title and parent are noted earlier, as the dialog may be gone
            // after the click returns.
            closer.stop();
            dialog->reject();
        });
        closer.start();
        // The checks below count on this click coming back only after the dialog was opened and
        // closed by the timer. Had no dialog appeared, the title would still be empty and the
        // first check would fail.
        QTest::mouseClick(setup.window->exportOptions, Qt::LeftButton);
        QCOMPARE(mappingTitle, QStringLiteral("Projekti/toote koodid"));
        QCOMPARE(mappingParent, static_cast<QWidget *>(setup.window.get()));
        QVERIFY(mappingWidget);
    }

    // The export button follows the module alone: the doctor and the receptionist have it too. The
    // mapping button also needs the manager's or the bills level.
    void hansaraamaButtonsFollowTheModuleAndTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("hansa");
        QTest::addColumn<bool>("exportShown");
        QTest::addColumn<bool>("mappingShown");
        QTest::newRow("manager") << int(Data::User::ManagerLevel) << true << true << true;
        QTest::newRow("bills") << int(Data::User::BillsLevel) << true << true << true;
        QTest::newRow("receptionist") << int(Data::User::ReceptionLevel) << true << true << false;
        QTest::newRow("doctor") << int(Data::User::DoctorLevel) << true << true << false;
        QTest::newRow("no module") << int(Data::User::ManagerLevel) << false << false << false;
    }

    void hansaraamaButtonsFollowTheModuleAndTheLevel()
    {
        QFETCH(int, level);
        QFETCH(bool, hansa);
        QFETCH(bool, exportShown);
        QFETCH(bool, mappingShown);
        ExportSetup setup(level, hansa);
        QVERIFY(setup.link.socket->isAuthorized());
        setup.window->show();
        setup.window->tabChanged(3);
        // isVisibleTo tells whether the button would show inside the window, so unlike the
        // clicking case this one doesn't wait for the window to be exposed.
        QCOMPARE(setup.window->exportHansa->isVisibleTo(setup.window.get()), exportShown);
        QCOMPARE(setup.window->exportOptions->isVisibleTo(setup.window.get()), mappingShown);
    }

    void hansaraamaWritesTheScriptsBytes()
    {
        ExportSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // An empty file takes the first name beforehand, so the export must step on to import_2
        // and leave this one as it is.
        QFile taken(setup.dir.filePath(QStringLiteral("2024-01-31_import_1.txt")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        setup.window->on_exportHansa_clicked();
        QList<QPair<QString, QStringList>> runs;
        setup.link.server->run([&](DevServer &server, Store &) { runs = MoneyFiles::of(server)->scriptRuns(); });
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().first, QStringLiteral("hansaraama.php"));
        // The whole list of arguments is compared, its empty last one included, so a change in
        // their order or number shows.
        QCOMPARE(runs.first().second, (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1"),
                                                    QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"),
                                                    QString()}));
        QCOMPARE(setup.read(QStringLiteral("2024-01-31_import_2.txt")),
                 QByteArray("ARVE;A1001;2024-01-10;Tamm Mari;122.00\r\nARVE;A1002;2024-01-11;M\xe4nd J\xfcri;45.50\r\n"));
        QVERIFY(setup.notifier.boxes.last().text.startsWith(QStringLiteral("Andmed salvestati edukalt faili: ")));

        // The script is made to fail with a text of its own, which must reach the user as the
        // second line of the box. Names 1 and 2 are taken, so 3 is the one that must not appear.
        setup.link.server->run([](DevServer &server, Store &) {
            MoneyFiles::of(server)->failingScripts.insert(QStringLiteral("hansaraama.php"), QStringLiteral("Periood on suletud"));
        });
        setup.window->on_exportHansa_clicked();
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Eksport ebaõnnestus.\nPeriood on suletud"));
        QVERIFY(!QFile::exists(setup.dir.filePath(QStringLiteral("2024-01-31_import_3.txt"))));

        setup.link.server->run([](DevServer &server, Store &) {
            // The failure is lifted first, so the next answer is a success with no bytes. That
            // counts as nothing left to export: the user is told and no empty file is made.
            MoneyFiles::of(server)->failingScripts.clear();
            MoneyFiles::of(server)->scriptOutputs.insert(QStringLiteral("hansaraama.php"), QByteArray());
        });
        setup.window->on_exportHansa_clicked();
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Kõik arved on juba eksporditud."));
        QVERIFY(!QFile::exists(setup.dir.filePath(QStringLiteral("2024-01-31_import_3.txt"))));
    }
};

// The window and its clicks need a QApplication, which this macro creates before it runs the
// cases.
QTEST_MAIN(BillExportsTest)
#include "tst_billexports.moc"
