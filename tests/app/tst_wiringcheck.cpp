// The program's start-up check of its wiring: with any one seam of any kind taken away after
// the install functions ran, the check names exactly that seam, and a strict run (CI=true) does
// not start; with nothing taken away the same run starts.

#include "tests/app/apptesting.h"

#include "client/src/app/application.h"
#include "client/src/app/diagnostics.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/sessionwindowwiring.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billowner.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/ehealth/hkprotees.h"
#include "client/src/kit/wiring.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/settings/serversettings.h"
#include "idcard/signingsession.h"

#include <algorithm>
#include <functional>

namespace {

using Drop = std::function<void()>;

// CI=true (or another value) for the life of the value, then as it was.
struct Environment
{
    // Member initializers run before the constructor's body, so this reads the value that stood
    // before qputenv replaces it.
    QByteArray before = qgetenv("CI");
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing; the destructor has to tell the two apart.
    bool wasSet = qEnvironmentVariableIsSet("CI");

    explicit Environment(const QByteArray &ci) { qputenv("CI", ci); }
    // Restoring in the destructor also covers a failed QVERIFY or QCOMPARE, which returns from the
    // test function early.
    ~Environment()
    {
        if (wasSet)
            qputenv("CI", before);
        else
            qunsetenv("CI");
    }
};

// Every seam but the bill administration's lists and their hearings is installed again by the
// next start.
struct KeptBillLists
{
    // Copies, taken while the tables are still whole. A KeptBillLists therefore has to be declared
    // before the AppRun whose start runs the drop.
    QVector<BillAdminDialog::BillList> lists = BillAdminDialog::billLists();
    QHash<BillsAdminView::Entry, QVector<BillAdminDialog::Connection>> hearings = BillAdminDialog::hearings();
    ~KeptBillLists()
    {
        // billLists() and hearings() hand out references to the shared tables, so assigning to the
        // calls puts the copies back in place.
        BillAdminDialog::billLists() = lists;
        BillAdminDialog::hearings() = hearings;
    }
};

// Makes one list stop hearing one entry and leaves the other lists as they are. A name that
// matches no list changes nothing; the row then fails, as the seam it expects is not reported.
void dropBillListEntry(const char *list, BillsAdminView::Entry entry)
{
    // By reference: a copied row would leave the shared table untouched.
    for (BillAdminDialog::BillList &row : BillAdminDialog::billLists()) {
        if (qstrcmp(row.name, list) == 0)
            row.heard.removeAll(entry);
    }
}

// Takes the connection of one signal of a heard entry out of the hearings' table.
void dropHearing(BillsAdminView::Entry entry, const char *signal)
{
    // The subscript adds an empty vector for an entry the table lacks, so a wrong entry is not
    // reported here.
    QVector<BillAdminDialog::Connection> &joined = BillAdminDialog::hearings()[entry];
    // remove_if moves the connections to keep to the front and erase cuts off the rest. The entry
    // stays in the table with its other signals, so MergeWith without mergeBill is reported for
    // that one signal.
    joined.erase(std::remove_if(joined.begin(), joined.end(),
                                [signal](const BillAdminDialog::Connection &c) { return c.signal.name() == signal; }),
                 joined.end());
}

} // namespace

// Lets QTest hold a Drop in a data column and QFETCH read it back. The macro has to stand outside
// the unnamed namespace because it specializes a Qt template.
Q_DECLARE_METATYPE(Drop)

class TestWiringCheck : public QObject
{
    Q_OBJECT

private slots:
    void aDroppedSeamIsNamedAndRefused_data();
    void aDroppedSeamIsNamedAndRefused();
    void aLenientRunNamesItAndStarts();
};

void TestWiringCheck::aDroppedSeamIsNamedAndRefused_data()
{
    // Each row pairs the step that takes a seam away with the exact text the check has to report
    // for it.
    QTest::addColumn<Drop>("drop");
    QTest::addColumn<QString>("named");
    // An empty name marks the control row: the test then expects a normal start.
    QTest::newRow("nothing") << Drop() << QString();
    QTest::newRow("a struct member") << Drop([] {
        // The installed hooks are copied and put back with one member emptied, so that the other
        // hooks stay wired and only printBill is reported.
        BillHooks hooks = BillHooks::installed();
        hooks.printBill = {};
        BillHooks::install(hooks);
    }) << QStringLiteral("hook BillHooks::printBill");
    QTest::newRow("a static hook") << Drop([] { SMSWidget::setMessageViewer({}); })
                                   << QStringLiteral("static hook SMSWidget::messageViewer");
    QTest::newRow("a registration") << Drop([] { BillsAdminView::setBillAction(BillsAdminView::CreditNote, {}); })
                                    << QStringLiteral("registration BillsAdminView::CreditNote");
    QTest::newRow("an opener") << Drop([] { SessionWindowWiring::gathered().openers.erase(MainWindow::Action::Bills); })
                               << QStringLiteral("opener MainWindow::Bills");
    QTest::newRow("a factory of the session window")
        << Drop([] { SessionWindowWiring::gathered().billEditor = {}; }) << QStringLiteral("opener MainWindow::billEditor");
    QTest::newRow("an installed instance") << Drop([] { SigningSession::setInstance(nullptr); })
                                           << QStringLiteral("instance SigningSession::instance");
    QTest::newRow("a bill list's connection")
        << Drop([] { dropBillListEntry("billsCashView_4", BillsAdminView::ShowPayments); })
        << QStringLiteral("connection BillAdminDialog::billsCashView_4.ShowPayments");
    QTest::newRow("a bill list's hand-off")
        << Drop([] { dropBillListEntry("billsCashView_3", BillsAdminView::CreditNote); })
        << QStringLiteral("connection BillAdminDialog::billsCashView_3.CreditNote");
    QTest::newRow("the connection of a heard entry")
        << Drop([] { dropHearing(BillsAdminView::MergeWith, "mergeBill"); })
        << QStringLiteral("connection BillAdminDialog::MergeWith.mergeBill");
    // Here the whole key goes, not one connection, and the report still has to name the signal
    // showBillPayments.
    QTest::newRow("a heard entry without any connection")
        << Drop([] { BillAdminDialog::hearings().remove(BillsAdminView::ShowPayments); })
        << QStringLiteral("connection BillAdminDialog::ShowPayments.showBillPayments");
    // The application exists only once AppRun is made; the lambda asks for it when the drop runs,
    // not when the row is built.
    QTest::newRow("the settings' way to the server")
        << Drop([] { Application::instance()->serverSettings().setWriter({}); })
        << QStringLiteral("hook ServerSettings::writer");
    QTest::newRow("a bill list an editor is opened over")
        << Drop([] { BillOwners::set(BillOwners::TreatmentCard, {}); }) << QStringLiteral("registration BillOwners::TreatmentCard");
    QTest::newRow("the calendar an editor is opened over")
        << Drop([] { BillOwners::set(BillOwners::Calendar, {}); }) << QStringLiteral("registration BillOwners::Calendar");
    QTest::newRow("the bill rows' session facts")
        << Drop([] { BillsRowView::setSessionFacts([] { return false; }, {}); })
        << QStringLiteral("static hook BillsRowView::isEstonian");
    QTest::newRow("the Fund benefit's session facts")
        << Drop([] { HKProtees::setSessionFacts([] { return true; }, {}); })
        << QStringLiteral("static hook HKProtees::specialtiesEnabled");
    QTest::newRow("the log's way to the server") << Drop([] { Diagnostics::setWriter(nullptr); })
                                                 << QStringLiteral("static hook Diagnostics::writer");
}

// Locals are destroyed in reverse order: the program ends first, then CI and the bill lists are
// restored.
void TestWiringCheck::aDroppedSeamIsNamedAndRefused()
{
    QFETCH(Drop, drop);
    QFETCH(QString, named);
    TestHome home;
    KeptBillLists kept;
    Environment strict("true");
    ApplicationSeams seams;
    seams.beforeWiringCheck = drop;
    // Has to be registered before the start that logs it. QTest fails a test whose announced
    // message does not come, so the control row announces none.
    if (!named.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("unwired at start-up - ") + named));
    AppRun run({}, seams);
    if (named.isEmpty()) {
        QVERIFY2(run->isInitialized(), qPrintable(run->unwired().join(QStringLiteral(", "))));
        QCOMPARE(run->unwired(), QStringList());
        return;
    }
    // Only the seam taken away is missing, and the program does not go on.
    QCOMPARE(run->unwired(), QStringList{named});
    QVERIFY(!run->isInitialized());
    QVERIFY(run->startFailed());
    QVERIFY(!run->login());
}

// Outside a strict run the program names what is missing and starts all the same.
void TestWiringCheck::aLenientRunNamesItAndStarts()
{
    TestHome home;
    Environment lenient("false");
    ApplicationSeams seams;
    seams.beforeWiringCheck = [] { SigningSession::setInstance(nullptr); };
    // The lenient run has to log the same critical message as the strict one; only the outcome of
    // the start may differ.
    QTest::ignoreMessage(QtCriticalMsg, "unwired at start-up - instance SigningSession::instance");
    AppRun run({}, seams);
    // A debug build and one configured with ZUVELO_STRICT_WIRING are strict all the same.
    QCOMPARE(run->isInitialized(), !Wiring::strict());
}

// No application object is made here, since AppRun makes a new one for each row.
QTEST_APPLESS_MAIN(TestWiringCheck)
#include "tst_wiringcheck.moc"
