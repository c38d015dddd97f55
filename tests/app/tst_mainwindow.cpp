// The main window without the whole program: the link's statics answer from a stand-in
// application whose settings and user the test sets, over a throw-away cache.

#include "client/src/app/maintainerdialog.h"
#include "client/src/app/findproduct.h"
#include "client/src/app/mainwindow.h"
#include "client/src/usersettings/usersettingsdialog.h"
#include "client/src/bills/priceentry.h"
#include "client/src/app/mainwindowrules.h"
#include "client/src/app/supportmessage.h"
#include "client/src/app/systeminfo.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendar.h"
#include "client/src/kit/secondclickguard.h"
#include "client/src/kit/slidingpanel.h"
#include "client/src/cache/doctorstreemodel.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/waitinglistmodel.h"
#include "client/src/calendar/waitinglistwidget.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/organizationeconsultresourcesdialog.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/patientsearch.h"
#include "client/src/patients/patienttablemodel.h"
#include "client/src/patients/searchpatient.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/xraypoller.h"
#include "client/src/xray/xraypollermanagerwidget.h"
#include "client/src/xray/xraypollerwidget.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "tests/support/fakehost.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every level reads one table; what the window stores is recorded.
class SessionHost : public FakeHost
{
public:
    // The level is ignored, so a value seeded once is seen by a read at any level. The default is
    // returned only when the key is absent; a key stored with an invalid value gives that invalid
    // value.
    QVariant value(const QByteArray &key, int, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        return values.contains(key) ? values.value(key) : defaultValue;
    }
    // Writes replace the value for all levels but remember the level asked for, so a test can
    // check both what was stored and where.
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        QMutexLocker lock(&mutex);
        values.insert(key, value);
        stored.append({key, level});
    }
    // Tests seed this table directly. Such values are not entered in stored, which therefore lists
    // only what the code under test wrote.
    QHash<QByteArray, QVariant> values;
    // Key and level of the writes in their order, with repeated keys kept. For example the
    // accepted terms must appear as "uaMessage/agreed" with level 2.
    QList<QPair<QByteArray, int>> stored;
};

// Makes a user with just the fields the window's rules read. Levels are bit masks, and the default
// is the doctor's bit.
Data::User person(quint32 id, const QString &first, const QString &last, qint32 level = Data::User::DoctorLevel)
{
    Data::User user;
    user.setId(id);
    user.setFirstName(first);
    user.setLastName(last);
    user.setLevel(level);
    return user;
}

// Answers every message box that opens with the button of the given text, and records it.
class WindowBoxAnswerer : public QObject
{
public:
    // An open message box blocks the test in its own event loop, but timers still fire there.
    // Every 5 ms the timer looks for an active modal box, so the answerer has to exist before the
    // call that opens the box.
    explicit WindowBoxAnswerer(const QString &button) : m_button(button)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no modal widget, or one that is not a message box, the tick does nothing, so
            // other dialogs are left to their own handlers.
            if (!box)
                return;
            titles << box->windowTitle();
            texts << box->text();
            QStringList names;
            // Only visible buttons are noted, so a comparison with buttons covers what the user is
            // really offered, in the box's order.
            for (QAbstractButton *candidate : box->buttons()) {
                if (candidate->isVisible())
                    names << candidate->text();
            }
            buttons << names;
            for (QAbstractButton *candidate : box->buttons()) {
                // Button texts may carry a shortcut mark: "&Cancel" has to match "Cancel". text()
                // returns a copy, so the button keeps its mark.
                if (candidate->text().remove(QLatin1Char('&')) == m_button) {
                    candidate->click();
                    return;
                }
            }
            // A box without the wanted button is closed all the same, since the test would
            // otherwise wait forever. It is still recorded above.
            box->reject();
        });
        m_timer.start();
    }
    QStringList titles;
    QStringList texts;
    QList<QStringList> buttons;

private:
    QString m_button;
    QTimer m_timer;
};

QToolBar *toolBarOf(MainWindow &window)
{
    return window.form()->toolBar;
}

// Lists the named actions in tool bar order. isVisible() of an action is its own flag, so the
// result is valid for a window that was not shown. Separators and unnamed actions are skipped
// because a test could not tell them apart.
QStringList shownOnToolBar(MainWindow &window)
{
    QStringList names;
    for (QAction *action : toolBarOf(window)->actions()) {
        if (action->isVisible() && !action->isSeparator() && !action->objectName().isEmpty())
            names << action->objectName();
    }
    return names;
}

// A side panel as the subsystems build them: slides in and out through one call.
class FakePanel : public QWidget, public SlidingPanel
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    int calls = 0;

    // Shows or hides at once where a real panel moves, so the tests can check isVisible() directly
    // after the call.
    void slide(bool shown) override
    {
        ++calls;
        setVisible(shown);
    }
};

// Stands for a window opened by the dispatcher. Qt::Window gives it a frame of its own while it
// stays the main window's child, so findChild() still finds it.
class FakeBillsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FakeBillsWindow(QWidget *parent) : QWidget(parent, Qt::Window) { ++made; }
    // findOrOpen() creates the window itself and the test cannot hand in a counter, so the count
    // is static. dispatcher() sets it back to 0 before using it.
    static int made;
};
int FakeBillsWindow::made = 0;

// Hands every modal dialog of the class that opens to the handler, which must close it.
template <class D>
class ModalHandler : public QObject
{
public:
    // Works like the message box answerer, for any dialog class and with the test's own code. A
    // handler that leaves its dialog open is called again on the next tick, and handled then
    // counts ticks instead of dialogs. The class has no Q_OBJECT because moc does not accept
    // templates.
    explicit ModalHandler(std::function<void(D *)> handle) : m_handle(std::move(handle))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only the active modal widget is looked at, and only when it is a D. Handlers for
            // different classes can therefore run side by side, as billFlow() does for the search
            // and the patient card.
            if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
                ++handled;
                m_handle(dialog);
            }
        });
        m_timer.start();
    }
    int handled = 0;

private:
    std::function<void(D *)> m_handle;
    QTimer m_timer;
};

} // namespace

// The tests set values and a user on SessionHost, build a MainWindow on it and check widgets, the
// calendar, the rules in MainWindowRules and what was written back. Much is read while the window
// is constructed or its session is loaded, so the order is to seed the host, build the window,
// call loadSession() where the test needs it and then hand over the doctors. Modal dialogs are
// closed by timer-driven helpers that must exist before the dialog opens. The local database
// tables are built anew before each test and data row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sessionVisibility_data();
    void sessionVisibility();
    void constructionVisibility();
    void levelZeroKeepsOnlyTheLayoutReset();
    void supportAnswer_data();
    void supportAnswer();
    void title();
    void searchTerms_data();
    void searchTerms();
    void patientSearchActions();
    void addPatientButton_data();
    void addPatientButton();
    void wiredWindows_data();
    void wiredWindows();
    void supportPanelFollowsTheCorner();
    void doctorsTree();
    void collapsedGroupsAreRestored();
    void goodsSearchFollowsItsSetting();
    void xrayPollerPanelIsAColumn();
    void calendarDoctors();
    void aliasAndHideDoctors();
    void worksByWorkSchedule_data();
    void worksByWorkSchedule();
    void worksByTimeSlots_data();
    void worksByTimeSlots();
    void treeClicks();
    void treeClickTellsTheWaitingListItsDoctor();
    void pushedUsersKeepSelection();
    void dispatcher();
    void userSettingsReused();
    void menuActionsFollowTheirEntries();
    void aToolBarMenuClosesOntoAGuardedCalendar_data();
    void aToolBarMenuClosesOntoAGuardedCalendar();
    void eConsultWindowsAreOneFamily();
    void userGuideWithoutBrowser();
    void panelToggles();
    void billFlow_data();
    void billFlow();
    void reservationsBox();
    void trayMessages();
    void trayNoticeOpensTheWholePatient();
    void windowNoticeClickOpensWhatItTells();
    void trayNoticeLeavesTheCalendarHeadings();
    void trayRoute_data();
    void trayRoute();
    void userAgreement();
    void eHealthAnswer_data();
    void eHealthAnswer();
    void closingStoresThePanels();

private:
    void seedTables();
    // The socket gets the host's raw pointer, so the host is declared first and would be destroyed
    // last.
    std::unique_ptr<SessionHost> m_host;
    std::unique_ptr<Socket> m_socket;
};

// The tables live in an in-memory database on the default connection. Such a database exists only
// as long as its connection is open, so it is opened once here and kept for the whole run.
void TestMainWindow::initTestCase()
{
    Data::registerTypes();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
}

// Runs before each data row too, so no row sees the settings or the table contents of another. The
// signed-in user has id 2, the same as Maasikas in threeDoctors(); tests that need another user
// change it before building the window.
void TestMainWindow::init()
{
    m_host = std::make_unique<SessionHost>();
    m_host->currentUser = person(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"));
    m_socket = std::make_unique<Socket>(m_host.get());
    seedTables();
}

// The socket goes first because it was built on the host's pointer.
void TestMainWindow::cleanup()
{
    m_socket.reset();
    m_host.reset();
}

// Drops and creates the tables instead of emptying them, so the same call serves the first test,
// when they do not exist yet. The two schedules differ in form: workSchedule stores the weekday as
// text, timeslots as a number.
void TestMainWindow::seedTables()
{
    QSqlQuery query;
    for (const char *table : {"CitoUserRights", "appGroupTags", "workSchedule", "timeslots"})
        query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE CitoUserRights (userId INTEGER)")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE appGroupTags (code VARCHAR(5), desc1 VARCHAR(30), desc2 VARCHAR(30))")));
    QVERIFY(query.exec(QStringLiteral(
        "CREATE TABLE workSchedule (`id` INTEGER PRIMARY KEY, `userId` smallint(5), `clinicId` smallint(5), "
        "`weekDay` char(3), `workDate` char(10), `workTime` char(5), `workType` tinyint(1), `text` varchar(255))")));
    QVERIFY(query.exec(QStringLiteral(
        "CREATE TABLE timeslots (`id` INTEGER PRIMARY KEY, `userId` smallint(5) NOT NULL, `clinicId` smallint(5) NOT NULL, "
        "`weekDay` tinyint(1) NOT NULL, `slotDate` date, `slotStartTime` time, `slotEndTime` time, "
        "`slotType` tinyint(1) NOT NULL, `doubleBooking` tinyint(1) NOT NULL DEFAULT 0)")));
}

// ---- actions ----

void TestMainWindow::sessionVisibility_data()
{
    // One row sets a level, settings and the table right, and names one action with its expected
    // state. The labels give the level as a bit: 0x1 reception, 0x2 doctor, 0x4 manager, 0x8
    // bills, 0x40 administrator, 0x80 service.
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("settings"); // key=value;key=value
    // Stands for a row of the user in CitoUserRights. It lets a doctor see the materials, which a
    // manager sees without it.
    QTest::addColumn<bool>("cito");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("shown"); // invalid: the rules leave the action alone

    const QVariant yes(true), no(false), untouched;
    // The return type is spelled out because a plain lambda would return by value, and QTestData
    // cannot be copied.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // Untouched differs from hidden: at level 0 the rules give no answer for this action, and the
    // entry must be absent from the result.
    row("level 0 leaves the manager alone") << 0 << "" << false << "actionManager" << untouched;
    row("0x1 no manager") << qint32(Data::User::ReceptionLevel) << "" << false << "actionManager" << no;
    row("0x4 manager") << qint32(Data::User::ManagerLevel) << "" << false << "actionManager" << yes;
    row("0x80 alone no manager") << qint32(Data::User::ServiceLevel) << "" << false << "actionManager" << no;
    row("0x40 system info") << qint32(Data::User::AdministratorLevel) << "" << false << "actionSysteminfo" << yes;
    row("0x80 system info") << qint32(Data::User::ServiceLevel) << "" << false << "actionSysteminfo" << yes;
    // The user under test has id 7. The list "12,,3" does not hold it and "12,,7" does; the empty
    // part between the commas must not disturb the reading.
    row("0x2 not in users") << qint32(Data::User::DoctorLevel) << "SysInfo/users=12,,3" << false << "actionSysteminfo" << no;
    row("0x2 user 7 in 12,,7") << qint32(Data::User::DoctorLevel) << "SysInfo/users=12,,7" << false << "actionSysteminfo" << yes;
    row("0x2 materials without row") << qint32(Data::User::DoctorLevel) << "" << false << "actionMaterials" << no;
    row("0x2 materials with row") << qint32(Data::User::DoctorLevel) << "" << true << "actionMaterials" << yes;
    row("0x4 materials") << qint32(Data::User::ManagerLevel) << "" << false << "actionMaterials" << yes;
    row("0x1 quick bill off") << qint32(Data::User::ReceptionLevel) << "" << false << "actionBillQuick" << no;
    row("0x1 quick bill by setting") << qint32(Data::User::ReceptionLevel) << "Bills/showQuick=true" << false << "actionBillQuick" << yes;
    row("0x2 quick bill") << qint32(Data::User::DoctorLevel) << "" << false << "actionBillQuick" << yes;
    row("0x40 company settings") << qint32(Data::User::AdministratorLevel) << "Clinics/locked=true" << false << "actionCompanySettings" << yes;
    row("0x4 company settings") << qint32(Data::User::ManagerLevel) << "" << false << "actionCompanySettings" << yes;
    row("0x4 locked") << qint32(Data::User::ManagerLevel) << "Clinics/locked=true" << false << "actionCompanySettings" << no;
    // Once the list of supermanagers is set, the manager bit alone no longer opens the company
    // settings: with "3,4" user 7 is left out, with "3,7" he is in. An absent list, as in the
    // plain 0x4 row, restricts nobody.
    row("0x4 not a supermanager") << qint32(Data::User::ManagerLevel) << "Supermanagers/userList=3,4" << false << "actionCompanySettings" << no;
    row("0x4 a supermanager") << qint32(Data::User::ManagerLevel) << "Supermanagers/userList=3,7" << false << "actionCompanySettings" << yes;
    row("0x80 no company settings") << qint32(Data::User::ServiceLevel) << "" << false << "actionCompanySettings" << no;
    row("import needs the module") << qint32(Data::User::ManagerLevel) << "" << false << "actionImportExport" << no;
    // Two conditions have to meet: the module is switched on and the user's level shares a bit
    // with the mask. The default mask 4 fits a manager (4 & 4) and not a doctor (2 & 4 = 0); with
    // mask 2 it is the doctor who passes.
    row("import by default mask 4") << qint32(Data::User::ManagerLevel) << "Modules/importExport=true" << false << "actionImportExport" << yes;
    row("import not for 0x2") << qint32(Data::User::DoctorLevel) << "Modules/importExport=true" << false << "actionImportExport" << no;
    row("import by mask 2") << qint32(Data::User::DoctorLevel) << "Modules/importExport=true;Action/ViewImportExport=2" << false << "actionImportExport" << yes;
    row("e-health 0x2") << qint32(Data::User::DoctorLevel) << "" << false << "actionEtervis" << yes;
    row("e-health 0x1") << qint32(Data::User::ReceptionLevel) << "" << false << "actionEtervis" << no;
    row("log 8 for 0x8") << qint32(Data::User::BillsLevel) << "Action/ViewLog=8" << false << "actionLogData" << yes;
    row("log 8 not for 0x2") << qint32(Data::User::DoctorLevel) << "Action/ViewLog=8" << false << "actionLogData" << no;
    // The service level passes although 0x80 & 8 is 0, so it is admitted apart from the mask.
    row("log 8 for 0x80") << qint32(Data::User::ServiceLevel) << "Action/ViewLog=8" << false << "actionLogData" << yes;
    // A setting of commas alone holds no entry and counts as no restriction, so the doctor sees
    // the log.
    row("log empty parts are no list") << qint32(Data::User::DoctorLevel) << "Action/ViewLog=,," << false << "actionLogData" << yes;
    row("implant mask 1") << qint32(Data::User::ReceptionLevel) << "" << false << "actionSearchImp" << yes;
    row("implant not for 0x2") << qint32(Data::User::DoctorLevel) << "" << false << "actionSearchImp" << no;
    row("slot search off") << qint32(Data::User::DoctorLevel) << "" << false << "actionWorkScheduleSlotSearch" << no;
    // Switched off, the slot search is hidden at every level, even at level 0, where other actions
    // are left alone. Switched on, the rules do not mention it.
    row("slot search off at level 0") << 0 << "" << false << "actionWorkScheduleSlotSearch" << no;
    row("slot search on") << qint32(Data::User::DoctorLevel) << "WorkSchedule/v2enabled=true" << false << "actionWorkScheduleSlotSearch" << untouched;
}

void TestMainWindow::sessionVisibility()
{
    QFETCH(int, level);
    QFETCH(QString, settings);
    QFETCH(bool, cito);
    QFETCH(QString, action);
    QFETCH(QVariant, shown);
    QHash<QByteArray, QVariant> values;
    // Turns "Modules/importExport=true;Action/ViewImportExport=2" into two entries. The values
    // stay strings, so the rules have to cope with "true" and "2" as text. Splitting at the first
    // equals sign leaves any later one in the value.
    for (const QString &pair : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        values.insert(pair.left(eq).toLatin1(), pair.mid(eq + 1));
    }
    // Works as the host does: the level is ignored and the default comes back for absent keys.
    const auto lookup = [&values](const QByteArray &key, int, const QVariant &def) { return values.value(key, def); };
    const Data::User user = person(7, QStringLiteral("A"), QStringLiteral("B"), level);
    const QHash<QString, bool> result = MainWindowRules::sessionVisibility(user, lookup, cito, true);
    if (!shown.isValid()) {
        QVERIFY(!result.contains(action));
    } else {
        // value() returns false for a key that is absent, so without this check a forgotten action
        // would pass as a hidden one.
        QVERIFY(result.contains(action));
        QCOMPARE(result.value(action), shown.toBool());
    }
}

void TestMainWindow::constructionVisibility()
{
    {
        // The first window has the default settings. The block ends it before the settings change,
        // because they take effect when a window is built.
        MainWindow window;
        QVERIFY(window.form()->actionGoods->isVisible());
        QVERIFY(!window.form()->actionToggleSpecialty->isVisible());
        QVERIFY(!window.form()->actionJIRA->isVisible());
        QVERIFY(!window.form()->actionAbi->isVisible());
        QVERIFY(!window.form()->actionManageReserv->isVisible());
        QVERIFY(toolBarOf(window)->actions().contains(window.form()->actionTeamViewer));
        QCOMPARE(toolBarOf(window)->iconSize(), QSize(16, 16));
        // Codes, and the windows that are not in the program yet are disabled.
        QCOMPARE(window.form()->actionBills->data().toInt(), 0);
        QCOMPARE(window.form()->actionPPLog->data().toInt(), 29);
        // An action without a code must have invalid data. toInt() would turn that into 0, which
        // is the code of the bills action.
        QVERIFY(!window.form()->actionAddVisit->data().isValid());
        QVERIFY(!window.form()->actionBills->isEnabled());
        QVERIFY(window.form()->actionRestoreToolbars->isEnabled());
        QCOMPARE(window.form()->actionRestoreToolbars->toolTip(), QStringLiteral("Taasta akende paigutus ( Ctrl+Alt+Shift+R )"));
        QCOMPARE(window.form()->actionOrganizationEConsultResources->text(), QStringLiteral("Asutuse teenused "));
        QVERIFY(window.actions().contains(window.form()->actionRestoreToolbars));
        // Only a manager's e-consultation menu holds the services.
        QCOMPARE(window.form()->actionEConsultMenu->menu()->actions().size(), 1);
    }
    // All of these are set before the second window is built, since loadSession() is not called
    // here.
    m_host->values.insert("Bills/hideGoods", true);
    m_host->values.insert("Specialtys/multi", true);
    m_host->values.insert("Calendar/mergeIcons", true);
    m_host->values.insert("Calendar/iconBig", true);
    m_host->currentUser.setLevel(Data::User::ManagerLevel);
    MainWindow window;
    QVERIFY(!window.form()->actionGoods->isVisible());
    QVERIFY(window.form()->actionToggleSpecialty->isVisible());
    QVERIFY(window.form()->actionAbi->isVisible());
    QCOMPARE(toolBarOf(window)->iconSize(), QSize(48, 48));
    QCOMPARE(toolBarOf(window)->styleSheet(), QStringLiteral("font-size: 16px;"));
    QStringList inMenu;
    for (QAction *action : window.form()->actionAbi->menu()->actions())
        inMenu << action->objectName();
    QCOMPARE(inMenu, QStringList({"actionTeamViewer", "actionRestoreToolbars", "actionHelp", "actionJIRA"}));
    // With merged icons the actions move into the menu and leave the tool bar. An action left in
    // both would show twice.
    QVERIFY(!toolBarOf(window)->actions().contains(window.form()->actionRestoreToolbars));
    QCOMPARE(window.form()->actionEConsultMenu->menu()->actions().size(), 2);
    // From the menu the layout reset runs once, and its code reaches the dispatcher, which ignores it.
    int resets = 0;
    connect(window.form()->actionRestoreToolbars, &QAction::triggered, [&resets] { ++resets; });
    window.form()->actionRestoreToolbars->trigger();
    QCOMPARE(resets, 1);
}

void TestMainWindow::levelZeroKeepsOnlyTheLayoutReset()
{
    m_host->currentUser.setLevel(0);
    MainWindow window;
    // loadSession() opens the question itself and waits for it, so the answerer has to be running
    // before.
    WindowBoxAnswerer answerer(QStringLiteral("Cancel"));
    window.loadSession();
    QCOMPARE(shownOnToolBar(window), QStringList{QStringLiteral("actionRestoreToolbars")});
    QVERIFY(!window.form()->clientSearch->isEnabled());
    // No clinics: the question comes for users without 0x80, once at the load and once at the clinic take-over.
    QVERIFY(answerer.titles.contains(QStringLiteral("Viga andmete laadimisel serverist")));

    m_host->currentUser.setLevel(Data::User::ServiceLevel);
    MainWindow admin;
    WindowBoxAnswerer none(QStringLiteral("Cancel"));
    admin.loadSession();
    QVERIFY(none.titles.isEmpty());
    QVERIFY(admin.form()->clientSearch->isEnabled());
    // isHidden() tells whether the field itself was hidden. isVisible() would be false in any
    // case, as this window is not shown.
    QVERIFY(admin.form()->microchipNumber->isHidden());
    QVERIFY(admin.form()->actionSysteminfo->isVisible());
}

void TestMainWindow::supportAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("enabled");
    // Only status 4 together with the exact text "true" switches the support panel on. "True" and
    // "1" would both pass QVariant's toBool(), so these rows make sure that the text itself is
    // compared.
    QTest::newRow("true") << 4 << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("True") << 4 << QVariant(QStringLiteral("True")) << false;
    QTest::newRow("1") << 4 << QVariant(QStringLiteral("1")) << false;
    QTest::newRow("failed") << 3 << QVariant(QStringLiteral("true")) << false;
    QTest::newRow("none") << 4 << QVariant() << false;
}

void TestMainWindow::supportAnswer()
{
    QFETCH(int, status);
    QFETCH(QVariant, data);
    QFETCH(bool, enabled);
    QCOMPARE(MainWindowRules::supportEnabled(status, data), enabled);
}

void TestMainWindow::title()
{
    // The version ends in a space, and the title keeps it before the closing bracket. The flag
    // adds the host, database and settings names at the end, for which the same arguments are
    // passed in both calls.
    const QString version = QStringLiteral("2.10.38.260810 ");
    QCOMPARE(MainWindowRules::windowTitle(QStringLiteral("Mari Maasikas"), QStringLiteral("Demo OÜ"), version, false,
                                          QStringLiteral("host"), QStringLiteral("db"), QStringLiteral("ini")),
             QStringLiteral("Mari Maasikas - Demo OÜ - Zuvelo [2.10.38.260810 ]"));
    QCOMPARE(MainWindowRules::windowTitle(QStringLiteral("Mari Maasikas"), QStringLiteral("Demo OÜ"), version, true,
                                          QStringLiteral("host"), QStringLiteral("db"), QStringLiteral("ini")),
             QStringLiteral("Mari Maasikas - Demo OÜ - Zuvelo [2.10.38.260810 ] - host: db - ini"));
}

void TestMainWindow::searchTerms_data()
{
    // The last-name field also takes a personal code: 5 to 11 digits count as a code, while 4 or
    // 12 digits are dropped. A mix such as "Maa5" gives no term at all. The first-name field takes
    // a phone number in the same way, and there a letter among the digits does no harm.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("terms"); // first, last, code, phone
    QTest::newRow("names") << "Mari" << "Maasikas" << QStringList{"Mari", "Maasikas", "", ""};
    QTest::newRow("five digits") << "" << "12345" << QStringList{"", "", "12345", ""};
    QTest::newRow("eleven digits") << "" << "49001010000" << QStringList{"", "", "49001010000", ""};
    QTest::newRow("four digits ignored") << "" << "1234" << QStringList{"", "", "", ""};
    QTest::newRow("twelve digits ignored") << "" << "490010100001" << QStringList{"", "", "", ""};
    QTest::newRow("mixed ignored") << "" << "Maa5" << QStringList{"", "", "", ""};
    QTest::newRow("phone") << "5551234" << "" << QStringList{"", "", "", "5551234"};
    QTest::newRow("phone with a letter") << "+372 555a" << "" << QStringList{"", "", "", "+372 555a"};
    QTest::newRow("one letter each") << "M" << "T" << QStringList{"M", "T", "", ""};
    QTest::newRow("short phone") << "555" << "" << QStringList{"", "", "", "555"};
}

void TestMainWindow::searchTerms()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, terms);
    const MainWindowRules::SearchTerms result = MainWindowRules::searchTerms(first, last);
    QCOMPARE(QStringList({result.firstName, result.lastName, result.personalCode, result.phone}), terms);

    // Typed into the window, the terms reach the result list, which waits to search only when
    // one of them is long enough, and stands beside the dock near the window's foot.
    MainWindow window;
    // The size fixes the expected place of the list: with a height of 800 it stands at 219, 500.
    window.resize(1200, 800);
    window.form()->firstName->setText(first);
    window.form()->lastName->setText(last);
    PatientListView *list = window.patientList();
    const PatientSearchTerms given = list->patientSearch()->terms();
    QCOMPARE(QStringList({given.firstName, given.lastName, given.personalCode, given.phone}), terms);
    // A term has to pass its own limit to start the search: a name needs 2 characters, a code 5, a
    // phone number 4. "M" and "T" therefore reach the list as terms but leave the timer idle, and
    // so does "555", while "5551234" starts it.
    const bool longEnough = terms.at(0).size() > 1 || terms.at(1).size() > 1 || terms.at(2).size() > 4
        || terms.at(3).size() > 3;
    QCOMPARE(list->patientSearch()->timer()->isActive(), longEnough);
    QCOMPARE(list->pos(), QPoint(219, window.height() - 300));
    QVERIFY(!list->isWindow());
    list->patientSearch()->timer()->stop();
}

void TestMainWindow::patientSearchActions()
{
    MainWindow window;
    window.show();
    Ui::MainWindow *form = window.form();
    for (QWidget *field : {static_cast<QWidget *>(form->firstName), static_cast<QWidget *>(form->lastName),
                           static_cast<QWidget *>(form->microchipNumber), static_cast<QWidget *>(form->buttonAddPatient)})
        QVERIFY(field->isEnabled());
    QVERIFY(form->actionEditPatient->isEnabled());
    QVERIFY(form->actionClear->isEnabled());
    // Ctrl+Return books a result in the calendar.
    QVERIFY(form->actionAddVisit->isEnabled());

    // With the list hidden "Ctrl+E" opens nothing.
    ModalHandler<PatientDialog> cards([](PatientDialog *card) { card->reject(); });
    form->actionEditPatient->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(cards.handled, 0);

    // "Esc" ends a pending add and empties the search.
    form->lastName->setText(QStringLiteral("Tamm"));
    // Typing "Tamm" started the search timer. It is stopped so that no search runs while the test
    // goes on.
    window.patientList()->patientSearch()->timer()->stop();
    // The pending add is set by hand, which spares the test the choice of a patient. One "Esc" has
    // to end it and empty the fields as well.
    form->calendar->addVisitMode = true;
    form->actionClear->trigger();
    QVERIFY(!form->calendar->addVisitMode);
    QVERIFY(form->lastName->text().isEmpty());
    QVERIFY(!window.patientList()->isVisible());
}

void TestMainWindow::addPatientButton_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QStringList>("card"); // first name, last name, personal code; empty: no card

    QTest::newRow("names") << "Mari" << "Kask" << false << QStringList{"Mari", "Kask", ""};
    // Digits in the last-name field are passed on as the personal code and the last name stays
    // empty. "4800a" in the next row has a letter and becomes the last name, although the search
    // would drop such a text.
    QTest::newRow("digits are the code") << "Mari" << "48001010005" << false << QStringList{"Mari", "", "48001010005"};
    QTest::newRow("digits and letters") << "" << "4800a" << false << QStringList{"", "4800a", ""};
    // With an add pending the button only cancels it. No card may open, so the expected list is
    // empty.
    QTest::newRow("ends a pending add") << "Mari" << "Kask" << true << QStringList();
}

void TestMainWindow::addPatientButton()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, adding);
    QFETCH(QStringList, card);
    MainWindow window;
    window.show();
    Ui::MainWindow *form = window.form();
    form->firstName->setText(first);
    form->lastName->setText(last);
    window.patientList()->patientSearch()->timer()->stop();
    form->calendar->addVisitMode = adding;

    QStringList shown;
    // The three fields are read in the order of the card column. If no card opens, shown stays
    // empty, which is what the pending-add row expects.
    ModalHandler<PatientDialog> cards([&shown](PatientDialog *dialog) {
        for (const char *name : {"firstName", "lastName", "patientCode"})
            shown << dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
        QVERIFY(dialog->isEditing());
        dialog->reject();
    });
    // The card is modal, so click() returns only after the handler has closed it, and the results
    // can be compared at once.
    form->buttonAddPatient->click();
    QCOMPARE(shown, card);
    QVERIFY(!form->calendar->addVisitMode);
    if (!adding) {
        // Closed unsaved: no visit is being added, and the search is empty again.
        QVERIFY(form->firstName->text().isEmpty());
        QVERIFY(form->lastName->text().isEmpty());
        QVERIFY(form->calendar->pendingPatient.id() == 0);
    }
}

void TestMainWindow::wiredWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<int>("triggers");
    // Two triggers must still leave one window: the second has to find the first window and not
    // build another.
    QTest::newRow("connected clients") << "actionSysteminfo" << QByteArray("SystemInfoWidget") << 2;
    // A second trigger would slide the self-update window away again.
    QTest::newRow("self-update") << "actionZuveloMaintainer" << QByteArray("ZuveloMaintainerDialog") << 1;
}

void TestMainWindow::wiredWindows()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, className);
    QFETCH(int, triggers);
    MainWindow window;
    window.show();
    QAction *command = window.findChild<QAction *>(action);
    QVERIFY(command);
    QVERIFY(command->isEnabled());
    for (int i = 0; i < triggers; ++i)
        window.statusBarAction(command);
    QList<QWidget *> opened;
    // The class is given by name because a data row cannot carry a type. inherits() also accepts
    // subclasses.
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (child->inherits(className.constData()))
            opened << child;
    }
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first()->isVisible());
    // This window slides over the calendar, so it must be the calendar's child and not the main
    // window's.
    if (className == "ZuveloMaintainerDialog")
        QCOMPARE(opened.first()->parentWidget(), static_cast<QWidget *>(window.form()->calendar));
}

void TestMainWindow::supportPanelFollowsTheCorner()
{
    MainWindow window;
    // The expected rectangles depend on the exact window size, so a maximized state has to be
    // taken off before resize().
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 700);
    window.show();
    // The panel exists from the start and is only hidden, so it can be found before the first
    // click.
    const QList<JIRA *> panels = window.findChildren<JIRA *>();
    QCOMPARE(panels.size(), 1);
    JIRA *panel = panels.first();
    QVERIFY(!panel->isVisible());
    QAction *jira = window.form()->actionJIRA;
    // Shown once the server answers "true" to "JIRA/enabled".
    jira->setVisible(true);
    QVERIFY(jira->isEnabled());
    window.statusBarAction(jira);
    QVERIFY(panel->isVisible());
    // The panel keeps 400 x 400 in the lower right corner: a 1000 x 700 window puts it at 600, 300
    // and a 1100 x 760 window at 700, 360. The comparison waits because the panel slides into
    // place.
    QTRY_COMPARE(panel->geometry(), QRect(1000 - 400, 700 - 400, 400, 400));
    window.resize(1100, 760);
    QVERIFY(panel->isVisible());
    QTRY_COMPARE(panel->geometry(), QRect(1100 - 400, 760 - 400, 400, 400));
    window.statusBarAction(jira);
    QTRY_VERIFY(!panel->isVisible());
}

// ---- doctors tree and calendar doctors ----

namespace {

// Flattens the two levels of the tree into lines, with the doctors indented by two spaces under
// their group, so one comparison covers order, grouping and texts.
QStringList treeTexts(DoctorsTreeModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        texts << group.data().toString();
        for (int child = 0; child < model->rowCount(group); ++child)
            texts << QStringLiteral("  ") + model->index(child, 0, group).data().toString();
    }
    return texts;
}

// The list order is Maasikas (2), Karu (4), Tamm (3), so neither the ids nor the names are sorted.
// Maasikas carries the tags 5 and 9 and also 0 and 77, which have no group in seedGroups(). Karu
// has no tag and appears only under all doctors.
Data::UserList threeDoctors()
{
    Data::User a = person(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"));
    a.setParam(QStringLiteral("groupTag"), QStringLiteral("5,9,0,77"));
    a.setParam(QStringLiteral("occupation"), QStringLiteral("hambaarst"));
    Data::User b = person(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"));
    b.setParam(QStringLiteral("groupTag"), QStringLiteral("9"));
    Data::User c = person(4, QStringLiteral("Kati"), QStringLiteral("Karu"));
    return {a, c, b};
}

void seedGroups()
{
    // Group 6 has no doctor in threeDoctors() and therefore must not appear in the tree.
    QSqlQuery query;
    // Ordered by desc2 but shown by code.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO appGroupTags VALUES ('9','Ortodontia','1'), ('5','Kirurgia','2'), ('6','Tühi','3')")));
}

} // namespace

void TestMainWindow::doctorsTree()
{
    seedGroups();
    MainWindow window;
    window.setDoctorList(threeDoctors());
    QCOMPARE(treeTexts(window.doctorsTreeModel()),
             QStringList({"Kõik arstid", "  Maasikas Mari", "  Karu Kati", "  Tamm Jaan"}));
    QStandardItemDoctors *all = window.doctorsTreeModel()->doctorItem(window.doctorsTreeModel()->index(0, 0));
    QVERIFY(all->isGroupItem());
    QVERIFY(!window.form()->hideDoctors->isHidden());

    // The same window is used again: both settings have to be read whenever the doctors are set,
    // not just at construction.
    m_host->values.insert("Calendar/useGroupTags", true);
    m_host->values.insert("Modules/showOccupationInTreeView", true);
    window.setDoctorList(threeDoctors());
    // The occupation is added in brackets only for a doctor who has one. A doctor with two known
    // tags is listed in both groups, and the unknown tags add nothing. Kirurgia is row 1 and
    // Ortodontia row 2, which later tests rely on.
    QCOMPARE(treeTexts(window.doctorsTreeModel()),
             QStringList({"Kõik arstid", "  Maasikas Mari (hambaarst)", "  Karu Kati", "  Tamm Jaan",
                          "Kirurgia", "  Maasikas Mari (hambaarst)",
                          "Ortodontia", "  Maasikas Mari (hambaarst)", "  Tamm Jaan"}));
    // A tag group carries its code, here 5, but does not count as a group item. That answer is
    // kept for the row of all doctors.
    QStandardItemDoctors *surgery = window.doctorsTreeModel()->doctorItem(window.doctorsTreeModel()->index(1, 0));
    QCOMPARE(surgery->group(), quint16(5));
    QVERIFY(!surgery->isGroupItem());

    // With one doctor there is nobody to hide, so the check box goes away. An empty list must
    // leave no row behind, not even the one for all doctors.
    window.setDoctorList({person(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"))});
    QVERIFY(window.form()->hideDoctors->isHidden());
    window.setDoctorList({});
    QCOMPARE(window.doctorsTreeModel()->rowCount(), 0);
    QVERIFY(!window.form()->groupDoctorsTreeView->rootIsDecorated());
}

void TestMainWindow::goodsSearchFollowsItsSetting()
{
    m_host->currentUser.setLevel(Data::User::ServiceLevel);
    for (const bool on : {true, false}) {
        m_host->values.insert("Bills/goodsSearch", on);
        MainWindow window;
        window.loadSession();
        auto *box = window.findChild<FindProduct *>(QStringLiteral("showGoodsSearch"));
        QVERIFY(box);
        // The window is not shown, so isVisible() would be false for both settings. isVisibleTo()
        // asks whether the box would be seen once the window is.
        QCOMPARE(box->isVisibleTo(&window), on);
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        auto *completer = qobject_cast<PriceListCompleter *>(edit->completer());
        QVERIFY(completer);
        QCOMPARE(completer->completionColumn(), 8);
        QCOMPARE(box->findChild<QLabel *>()->text(), QStringLiteral("Otsi toodet"));
    }
}

// A running folder poller shows its row in a 200 px column right of the calendar, which keeps its
// height; the row's button opens the poller's own window.
void TestMainWindow::xrayPollerPanelIsAColumn()
{
    m_host->currentUser.setLevel(Data::User::ServiceLevel);
    // Two settings take part: the host's value for the firm and the local one of this computer.
    // The local one is removed at the end so that it does not reach later tests.
    m_host->values.insert("Image/kodakPoller", true);
    Settings().setValue(QStringLiteral("Kodak/Poller"), true);
    MainWindow window;
    window.loadSession();
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *calendar = window.form()->calendar;
    QWidget *container = window.form()->xrayPollerPlaceholderWidget;
    QVERIFY(!container->isVisible());
    // The height is taken before the poller appears, as the measure for the checks below.
    const int calendarHeight = calendar->height();

    QTemporaryDir folder;
    XRayPollerManagerWidget *manager = XRayPollerManagerWidget::instance();
    // The manager is one shared object, and the window has to have put it into its own placeholder
    // before a poller is added.
    QCOMPARE(manager->parentWidget(), container);
    auto *poller = new XRayPoller(folder.path(), 1000, 0, 0, 0, {}, manager);
    QVERIFY(manager->addPoller(poller));
    QTRY_VERIFY(container->isVisible());
    QTRY_COMPARE(container->width(), 200);
    // These four checks tell a column from a strip under the calendar: the calendar loses no
    // height, the container starts at or beyond its right edge, begins above its lower edge and is
    // taller than half of it.
    QVERIFY2(calendar->height() >= calendarHeight, qPrintable(QString::number(calendar->height())));
    QVERIFY(container->geometry().left() >= calendar->geometry().right());
    QVERIFY(container->geometry().top() < calendar->geometry().bottom());
    QTRY_VERIFY2(container->height() > calendarHeight / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(container->height()).arg(calendar->height())));

    XRayPollerWidget *row = poller->pollerWidget();
    QVERIFY(row->isVisible());
    // The row lives in the main window while the poller is a window of its own. It stays closed
    // until the row's button is pressed.
    QCOMPARE(row->window(), &window);
    QVERIFY(!poller->isVisible());
    row->openButton()->click();
    QVERIFY(poller->isVisible());
    QVERIFY(poller->isWindow());
    QVERIFY(QTest::qWaitForWindowExposed(poller));

    // Stopping the last poller has to empty the column and hide it, which may take a turn of the
    // event loop.
    row->stopButton()->click();
    QTRY_VERIFY(!container->isVisible());
    Settings().remove(QStringLiteral("Kodak/Poller"));
}

void TestMainWindow::collapsedGroupsAreRestored()
{
    seedGroups();
    m_host->values.insert("Calendar/useGroupTags", true);
    m_host->values.insert("Calendar/collapsedGroups", QStringLiteral("9"));
    m_host->currentUser.setLevel(Data::User::ServiceLevel);
    MainWindow window;
    // The stored groups are read with the session, before there is a tree. They are applied when
    // the doctors arrive: rows 0 and 1 open, row 2 (group 9) closed.
    window.loadSession();
    QCOMPARE(window.collapsedGroups(), QStringList{QStringLiteral("9")});
    window.setDoctorList(threeDoctors());
    QTreeView *tree = window.form()->groupDoctorsTreeView;
    QVERIFY(tree->isExpanded(window.doctorsTreeModel()->index(0, 0)));
    QVERIFY(tree->isExpanded(window.doctorsTreeModel()->index(1, 0)));
    QVERIFY(!tree->isExpanded(window.doctorsTreeModel()->index(2, 0)));
    // Collapsing twice records once; expanding removes it; expanding an unrecorded group changes nothing.
    tree->collapse(window.doctorsTreeModel()->index(1, 0));
    tree->expand(window.doctorsTreeModel()->index(1, 0));
    tree->collapse(window.doctorsTreeModel()->index(1, 0));
    // The list keeps the order of collapsing, so the restored 9 stands before 5, and 5 is there
    // once after two collapses.
    QCOMPARE(window.collapsedGroups(), QStringList({"9", "5"}));
    tree->expand(window.doctorsTreeModel()->index(2, 0));
    tree->expand(window.doctorsTreeModel()->index(0, 0));
    // Expanding row 2 took out 9. Row 0, all doctors, was not recorded, so expanding it leaves 5
    // alone.
    QCOMPARE(window.collapsedGroups(), QStringList({"5"}));
}

void TestMainWindow::calendarDoctors()
{
    seedGroups();
    m_host->values.insert("Calendar/useGroupTags", true);
    m_host->currentUser.setLevel(Data::User::ReceptionLevel);
    MainWindow window;
    Calendar *calendar = window.form()->calendar;
    QTreeView *tree = window.form()->groupDoctorsTreeView;
    DoctorsTreeModel *model = window.doctorsTreeModel();
    window.setDoctorList(threeDoctors());
    // A receptionist gets the first group by default.
    QCOMPARE(tree->currentIndex(), model->index(0, 0));
    QVERIFY(!calendar->isWeekView());
    // The ids keep the order of the list (2, 4, 3), but the columns are sorted by name: the first
    // is Karu, whose id stands second. An index into one must not be used for the other.
    QCOMPARE(calendar->doctorIds(), QStringList({"2", "4", "3"}));
    QCOMPARE(calendar->doctor(0).lastName(), QStringLiteral("Karu"));
    QCOMPARE(AppointManager::instance()->lastParameters().value(QStringLiteral("doctors")).toString(), QStringLiteral("2,4,3"));
    QCOMPARE(AppointManager::instance()->lastParameters().value(QStringLiteral("patientFetchType")).toInt(), 3);

    // One doctor: the week view, fetched by "doctorId".
    tree->setCurrentIndex(model->index(2, 0, model->index(0, 0)));
    QVERIFY(calendar->isWeekView());
    QCOMPARE(calendar->columnCount(), 7);
    // The request for one doctor covers the seven days of the week, and toDate lies 7 days after
    // fromDate.
    const QVariantMap parameters = AppointManager::instance()->lastParameters();
    QCOMPARE(parameters.value(QStringLiteral("doctorId")).toInt(), 3);
    QCOMPARE(parameters.value(QStringLiteral("toDate")).toDate(), parameters.value(QStringLiteral("fromDate")).toDate().addDays(7));

    // A group that holds one doctor is a week too.
    tree->setCurrentIndex(model->index(1, 0));
    QVERIFY(calendar->isWeekView());
    // Kirurgia holds only Maasikas, so choosing the group is treated like choosing her.
    QCOMPARE(calendar->doctorIds(), QStringList{"2"});

    // Two groups sharing their one doctor: one column, two ids, no week.
    window.setDoctorList({threeDoctors().at(0)});
    // With Maasikas as the only doctor both groups contain her. The columns are merged to one, but
    // the id list keeps both mentions. The week view goes by the ids, so two of them mean the day
    // view.
    QItemSelection both;
    both.select(model->index(1, 0), model->index(1, 0));
    both.select(model->index(2, 0), model->index(2, 0));
    tree->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
    QVERIFY(!calendar->isWeekView());
    QCOMPARE(calendar->doctors().size(), 1);
    QCOMPARE(calendar->doctorIds().size(), 2);
}

void TestMainWindow::aliasAndHideDoctors()
{
    // Index 1 is Karu, id 4, since the list is not in id order.
    Data::UserList doctors = threeDoctors();
    doctors[1].setAliasDoctor(2); // Karu works under Maasikas
    m_host->currentUser.setLevel(Data::User::ReceptionLevel);
    // The clinic must match the clinicId of the schedule row inserted further down, or that row
    // would not count.
    m_host->currentClinic.setId(2);
    MainWindow window;
    window.form()->hideDoctors->setChecked(true);
    window.setDoctorList(doctors);
    QTreeView *tree = window.form()->groupDoctorsTreeView;
    DoctorsTreeModel *model = window.doctorsTreeModel();
    // Maasikas chosen: her alias comes along; chosen directly she is marked, the alias only when working.
    tree->setCurrentIndex(model->index(0, 0, model->index(0, 0)));
    Calendar *calendar = window.form()->calendar;
    QCOMPARE(calendar->doctorIds(), QStringList({"2", "4"}));
    QVERIFY(!calendar->isWeekView());
    // Sorted by name, Karu is column 0 and Maasikas column 1. The column checks below follow this
    // order.
    QCOMPARE(calendar->doctor(0).lastName(), QStringLiteral("Karu"));
    QVERIFY(!calendar->doctor(0).param(QStringLiteral("hasSchedule")).isValid());
    QVERIFY(calendar->doctor(1).param(QStringLiteral("hasSchedule")).toBool());
    // Day view with hiding: the doctor without a schedule loses the column.
    QVERIFY(calendar->isColumnHidden(0));
    QVERIFY(!calendar->isColumnHidden(1));

    // Karu works that day by the schedule: through the alias she is marked too.
    QSqlQuery query;
    // The day is read from the date picker, so the inserted row falls on the day the calendar
    // shows, whatever the date of the run.
    const QDate day = window.form()->schedulerCalendar->selectedDate();
    QVERIFY(query.exec(QStringLiteral("INSERT INTO workSchedule (userId, clinicId, weekDay, workDate, workTime, workType) "
                                      "VALUES (4, 2, NULL, '%1', '09:00', 2)").arg(day.toString(QStringLiteral("yyyy-MM-dd")))));
    // The selection has not changed, so the calendar has to be asked to work out the schedules
    // again.
    window.setCalendarDoctors();
    QVERIFY(calendar->doctor(0).param(QStringLiteral("hasSchedule")).toBool());
    QVERIFY(!calendar->isColumnHidden(0));
}

void TestMainWindow::worksByWorkSchedule_data()
{
    // A row has four fields and may have a fifth, the clinic; without it clinic 2 is meant. Either
    // the weekday or the date is empty, which tells weekly entries from dated ones.
    QTest::addColumn<QString>("rows"); // weekDay|workDate|workTime|workType; ...
    QTest::addColumn<bool>("works");
    // The day asked is Wednesday 2026-12-16 ("K").
    QTest::newRow("nothing") << "" << false;
    // Types 2, 4 and 7 count as work, type 3 does not.
    QTest::newRow("weekly work") << "K||09:00|2" << true;
    QTest::newRow("weekly work type 4") << "K||09:00|4" << true;
    QTest::newRow("weekly work type 7") << "K||09:00|7" << true;
    QTest::newRow("weekly other type") << "K||09:00|3" << false;
    QTest::newRow("another weekday") << "T||09:00|2" << false;
    QTest::newRow("dated work") << "|2026-12-16|09:00|2" << true;
    // The dated entry of type 3 cancels the weekly work because both begin at 09:00. Types 5 and 6
    // do the same. At 13:00 it would leave the 09:00 work standing, so the doctor still works that
    // day.
    QTest::newRow("vacation at that time") << "K||09:00|2;|2026-12-16|09:00|3" << false;
    QTest::newRow("vacation type 5") << "K||09:00|2;|2026-12-16|09:00|5" << false;
    QTest::newRow("vacation type 6") << "K||09:00|2;|2026-12-16|09:00|6" << false;
    QTest::newRow("vacation at another time") << "K||09:00|2;|2026-12-16|13:00|3" << true;
    // Type 4 is a working type, so a dated entry of it takes nothing away.
    QTest::newRow("absence of type 4 is no vacation") << "K||09:00|2;|2026-12-16|09:00|4" << true;
    QTest::newRow("other clinic") << "K||09:00|2|3" << false;
}

void TestMainWindow::worksByWorkSchedule()
{
    QFETCH(QString, rows);
    QFETCH(bool, works);
    QSqlQuery query;
    for (const QString &row : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = row.split(QLatin1Char('|'));
        query.prepare(QStringLiteral("INSERT INTO workSchedule (userId, clinicId, weekDay, workDate, workTime, workType) VALUES (7, ?, ?, ?, ?, ?)"));
        // value() with a default reads the optional fifth field, so "K||09:00|2|3" is stored for
        // clinic 3 and the shorter rows for clinic 2.
        query.addBindValue(f.value(4, QStringLiteral("2")).toInt());
        // An empty field is stored as NULL and not as an empty text, so that weekly rows have no
        // date and dated rows no weekday.
        query.addBindValue(f.at(0).isEmpty() ? QVariant() : f.at(0));
        query.addBindValue(f.at(1).isEmpty() ? QVariant() : f.at(1));
        query.addBindValue(f.at(2));
        query.addBindValue(f.at(3).toInt());
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QCOMPARE(MainWindowRules::worksByWorkSchedule(7, 2, QDate(2026, 12, 16)), works);
}

void TestMainWindow::worksByTimeSlots_data()
{
    // A row has five fields and an optional sixth, the clinic. Weekday 0 marks a slot for one
    // date; otherwise slotDate is the day from which the weekly schedule holds.
    QTest::addColumn<QString>("rows"); // weekDay|slotDate|start|end|type; ...
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("works");
    const QDate wednesday(2026, 12, 16);
    const QDate nextWednesday(2026, 12, 23);
    // Two parts on Wednesdays (3), valid from Monday 2026-12-07: 09:00 to 12:00 and 13:00 to
    // 17:00. The absence rows below are measured against these two parts.
    const QString base = QStringLiteral("3|2026-12-07|09:00:00.000|12:00:00.000|2;3|2026-12-07|13:00:00.000|17:00:00.000|4");
    QTest::newRow("no schedule") << "" << wednesday << false;
    QTest::newRow("base schedule") << base << wednesday << true;
    // The schedule begins on the 20th, so it does not hold yet on the 16th.
    QTest::newRow("base starts later") << "3|2026-12-20|09:00:00.000|12:00:00.000|2" << wednesday << false;
    QTest::newRow("base not on that weekday") << "2|2026-12-07|09:00:00.000|12:00:00.000|2" << wednesday << false;
    QTest::newRow("dated working slot") << "0|2026-12-16|09:00:00.000|10:00:00.000|3" << wednesday << true;
    QTest::newRow("dated absence covers all")
        << base + ";0|2026-12-16|08:00:00.000|18:00:00.000|1" << wednesday << false;
    // Absences have to be joined before they are compared: 13:00 to 15:00 and 14:30 to 17:00
    // overlap and together cover the whole afternoon, and the first one covers the morning.
    QTest::newRow("dated absences cover each part")
        << base + ";0|2026-12-16|09:00:00.000|12:00:00.000|5;0|2026-12-16|13:00:00.000|15:00:00.000|8;0|2026-12-16|14:30:00.000|17:00:00.000|1"
        << wednesday << false;
    // The absence ends at 11:00 and the morning part at 12:00. The free hour is enough for a
    // working day.
    QTest::newRow("absence leaves a gap")
        << base + ";0|2026-12-16|09:00:00.000|11:00:00.000|5;0|2026-12-16|13:00:00.000|17:00:00.000|1" << wednesday << true;
    // An absence inside a part leaves time before and after it, here 09:00 to 10:00 and 11:00 to
    // 17:00.
    QTest::newRow("absence in the middle")
        << QStringLiteral("3|2026-12-07|09:00:00.000|17:00:00.000|2;0|2026-12-16|10:00:00.000|11:00:00.000|1") << wednesday << true;
    QTest::newRow("absence without base") << "0|2026-12-16|09:00:00.000|10:00:00.000|1" << wednesday << false;
    // Two-week schedule from the week of 2026-12-07: 12-16 is week 1 (odd, day 13), 12-23 week 2 (even, day 3).
    const QString twoWeeks = QStringLiteral("3|2026-12-07|09:00:00.000|12:00:00.000|2;11|2026-12-07|09:00:00.000|12:00:00.000|2");
    QTest::newRow("two weeks, odd week has no Wednesday") << twoWeeks << wednesday << false;
    // The 23rd lies 16 days after the start, so two full weeks have passed. The week is even and
    // Wednesday is looked up as 3, which is present.
    QTest::newRow("two weeks, even week") << twoWeeks << nextWednesday << true;
    // The 16th lies 9 days after the start, so one full week has passed. In an odd week 10 is
    // added to the weekday, and Wednesday is looked up as 13.
    QTest::newRow("two weeks, odd week Wednesday")
        << QStringLiteral("13|2026-12-07|09:00:00.000|12:00:00.000|2;1|2026-12-07|09:00:00.000|12:00:00.000|2") << wednesday << true;
    // A two-week schedule dated on a Wednesday counts its weeks from that week's Monday.
    const QDate monday(2026, 12, 14);
    // The schedule is dated the 9th, a Wednesday, and its weeks are counted from Monday the 7th.
    // The 14th is 7 days later, week 1, and Monday is looked up as 11. Counted from the 9th itself
    // only 5 days would have passed and day 1 would be looked up, which has no slot.
    QTest::newRow("two weeks from a Wednesday, next Monday is the second week")
        << QStringLiteral("11|2026-12-09|09:00:00.000|12:00:00.000|2;3|2026-12-09|09:00:00.000|12:00:00.000|2") << monday << true;
    // The counterpart: day 11 has no slot, and the slot for day 1 belongs to the other week. A
    // count from the 9th would wrongly find it.
    QTest::newRow("two weeks from a Wednesday, no first-week Monday then")
        << QStringLiteral("1|2026-12-09|09:00:00.000|12:00:00.000|2;13|2026-12-09|09:00:00.000|12:00:00.000|2") << monday << false;
    QTest::newRow("other clinic") << QStringLiteral("3|2026-12-07|09:00:00.000|12:00:00.000|2|3") << wednesday << false;
}

void TestMainWindow::worksByTimeSlots()
{
    QFETCH(QString, rows);
    QFETCH(QDate, day);
    QFETCH(bool, works);
    QSqlQuery query;
    for (const QString &row : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = row.split(QLatin1Char('|'));
        query.prepare(QStringLiteral("INSERT INTO timeslots (userId, clinicId, weekDay, slotDate, slotStartTime, slotEndTime, slotType) VALUES (7, ?, ?, ?, ?, ?, ?)"));
        // The optional sixth field is the clinic. The question below is for clinic 2, so the row
        // with 3 must not count.
        query.addBindValue(f.value(5, QStringLiteral("2")).toInt());
        // The column does not allow NULL, so dated slots carry 0 as their weekday.
        query.addBindValue(f.at(0).toInt());
        query.addBindValue(f.at(1));
        query.addBindValue(f.at(2));
        query.addBindValue(f.at(3));
        query.addBindValue(f.at(4).toInt());
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QCOMPARE(MainWindowRules::worksByTimeSlots(7, 2, day), works);
}

void TestMainWindow::treeClicks()
{
    seedGroups();
    m_host->values.insert("Calendar/useGroupTags", true);
    // Id 3 is one of the three doctors, so the window can choose the signed-in doctor's own item,
    // row 2 under all doctors.
    m_host->currentUser = person(3, QStringLiteral("Jaan"), QStringLiteral("Tamm"));
    m_host->values.insert("Calendar/interval", 20);
    MainWindow window;
    window.setDoctorList(threeDoctors());
    DoctorsTreeModel *model = window.doctorsTreeModel();
    QTreeView *tree = window.form()->groupDoctorsTreeView;
    // The signed-in doctor gets his own item and the firm's interval.
    QCOMPARE(tree->currentIndex(), model->index(2, 0, model->index(0, 0)));
    QCOMPARE(m_host->values.value("Calendar/visibleinterval").toInt(), 20);

    const QModelIndex doctor = model->index(1, 0, model->index(2, 0)); // Tamm under Ortodontia
    // The click handler is called directly and does not move the selection to the item by itself,
    // so the current item is set first, as a real click would do.
    tree->setCurrentIndex(doctor);
    window.groupDoctorsTreeView_clicked(doctor);
    QCOMPARE(window.selectedGroup(), quint16(9));
    // A second click on the same doctor moves the choice up to his group, and the calendar shows
    // all its doctors, 2 and 3.
    window.groupDoctorsTreeView_clicked(doctor);
    QCOMPARE(tree->currentIndex(), model->index(2, 0));
    QCOMPARE(window.form()->calendar->doctorIds(), QStringList({"2", "3"}));
    // Choosing the doctor again from the group narrows the calendar to him. The click on the group
    // level must not have left anything behind that sends him up at once.
    tree->setCurrentIndex(doctor);
    window.groupDoctorsTreeView_clicked(doctor);
    QCOMPARE(window.form()->calendar->doctorIds(), QStringList({"3"}));
}

// A new waiting-list entry proposes the chosen doctor after a click on a doctor, none after a
// click on a group.
void TestMainWindow::treeClickTellsTheWaitingListItsDoctor()
{
    seedGroups();
    m_host->values.insert("Calendar/useGroupTags", true);
    // The module has to be switched on before the window is built, since the test expects to find
    // the waiting list in it.
    m_host->values.insert("Modules/waitinglist", true);
    m_host->currentUser.setLevel(Data::User::ReceptionLevel);
    MainWindow window;
    window.setDoctorList(threeDoctors());
    auto *waiting = window.findChild<WaitingListWidget *>(QStringLiteral("waitingList"));
    QVERIFY(waiting);
    DoctorsTreeModel *model = window.doctorsTreeModel();
    QTreeView *tree = window.form()->groupDoctorsTreeView;
    const QModelIndex group = model->index(2, 0);
    const QModelIndex doctor = model->index(1, 0, group);

    tree->setCurrentIndex(doctor);
    window.groupDoctorsTreeView_clicked(doctor);
    QVERIFY(waiting->model()->useDefaultDoctor());
    // The doctor's group follows the doctor, and the doctor comes again after it, so the flag is
    // checked in both directions.
    tree->setCurrentIndex(group);
    window.groupDoctorsTreeView_clicked(group);
    QVERIFY(!waiting->model()->useDefaultDoctor());
    tree->setCurrentIndex(doctor);
    window.groupDoctorsTreeView_clicked(doctor);
    QVERIFY(waiting->model()->useDefaultDoctor());
}

void TestMainWindow::pushedUsersKeepSelection()
{
    m_host->currentUser.setLevel(Data::User::ReceptionLevel);
    MainWindow window;
    window.setDoctorList(threeDoctors());
    DoctorsTreeModel *model = window.doctorsTreeModel();
    QTreeView *tree = window.form()->groupDoctorsTreeView;
    tree->setCurrentIndex(model->index(1, 0, model->index(0, 0)));
    QCOMPARE(window.form()->calendar->doctorIds(), QStringList{"4"});
    // The name changes but the order and ids stay the same, so the old selection still has a place
    // in the new tree.
    Data::UserList changed = threeDoctors();
    changed[1].setFirstName(QStringLiteral("Katrin"));
    // The second argument asks to keep the selection. Without it, as at the end of this test, a
    // receptionist falls back to row 0 with all doctors.
    window.setDoctorList(changed, true);
    QCOMPARE(tree->currentIndex(), model->index(1, 0, model->index(0, 0)));
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Karu Katrin"));
    QCOMPARE(window.form()->calendar->doctorIds(), QStringList{"4"});
    // A plain rebuild falls back to the default choice.
    window.setDoctorList(changed);
    QCOMPARE(tree->currentIndex(), model->index(0, 0));
}

// ---- dispatcher ----

// "Kasutusjuhend" tells where the guide is when no browser opens it.
void TestMainWindow::userGuideWithoutBrowser()
{
    // The notifier records boxes instead of showing them, so it must exist before the action is
    // triggered.
    RecordingNotifier notifier;
    // With PATH pointing to a folder that does not exist, no helper program that starts a browser
    // is found. The old value is put back before the first check, because a failing check leaves
    // the method at once.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nonexistent"));
    MainWindow window;
    window.statusBarAction(window.form()->actionHelp);
    qputenv("PATH", path);
    QCOMPARE(notifier.boxes.size(), 1);
    QCOMPARE(notifier.boxes.at(0).title, QStringLiteral("Kasutusjuhend"));
    QVERIFY(notifier.boxes.at(0).text.contains(QStringLiteral("https://www.quorvalent.ee/abi/")));
}

// "Otsing" and "E-konsultatsioon" only open menus: usable once an entry of the menu is.
void TestMainWindow::menuActionsFollowTheirEntries()
{
    MainWindow window;
    Ui::MainWindow *form = window.form();
    // The e-consultation windows, the implant search (23) and the image-bank log (29) are the
    // main window's own: while they are there, their menus are usable.
    QVERIFY(form->actionEConsultMenu->isEnabled());
    QVERIFY(form->actionMore->isEnabled());
    // An empty opener withdraws a window, and its action is disabled. The two e-consultation
    // entries sit in one menu, the implant search and the log in the other; a menu goes off when
    // its last entry does.
    window.setOpener(MainWindow::Action::OrganizationEConsultList, MainWindow::Opener());
    window.setOpener(MainWindow::Action::OrganizationEConsultResources, MainWindow::Opener());
    window.setOpener(MainWindow::Action::SearchImp, MainWindow::Opener());
    window.setOpener(MainWindow::Action::PPLog, MainWindow::Opener());
    QVERIFY(!form->actionMore->isEnabled());
    QVERIFY(!form->actionEConsultMenu->isEnabled());
    // The opener here opens nothing, which shows that an entry's state depends on having an opener
    // and not on its result. Only the menu that holds the entry comes back.
    window.setOpener(MainWindow::Action::SearchImp, [](MainWindow *) { return static_cast<QWidget *>(nullptr); });
    QVERIFY(form->actionMore->isEnabled());
    QVERIFY(!form->actionEConsultMenu->isEnabled());
    window.setOpener(MainWindow::Action::OrganizationEConsultList, [](MainWindow *) { return static_cast<QWidget *>(nullptr); });
    QVERIFY(form->actionEConsultMenu->isEnabled());
    window.setOpener(MainWindow::Action::SearchImp, MainWindow::Opener());
    QVERIFY(!form->actionMore->isEnabled());
}

void TestMainWindow::aToolBarMenuClosesOntoAGuardedCalendar_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("opener");
    QTest::newRow("Veel") << "actionMore" << "actionSearchImp" << int(MainWindow::Action::SearchImp);
    QTest::newRow("E-konsultatsioon") << "actionEConsultMenu" << "actionOrganizationEConsultList"
                                      << int(MainWindow::Action::OrganizationEConsultList);
}

// The tool bar's menus drop over the calendar: an entry picked with the mouse closes its menu
// onto the grid, and a press at that spot then opens no visit until the pointer has moved.
void TestMainWindow::aToolBarMenuClosesOntoAGuardedCalendar()
{
    QFETCH(QString, holder);
    QFETCH(QString, entry);
    QFETCH(int, opener);
    MainWindow window;
    Ui::MainWindow *form = window.form();
    int opened = 0;
    // The opener only counts, so the picked entry opens no window that could cover the calendar.
    window.setOpener(MainWindow::Action(opener), [&opened](MainWindow *) {
        ++opened;
        return static_cast<QWidget *>(nullptr);
    });
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu *menu = window.findChild<QAction *>(holder)->menu();
    QAction *picked = window.findChild<QAction *>(entry);
    QVERIFY(menu && picked && picked->isEnabled());
    // The menu is placed over the middle of the calendar, so the mouse is above the grid when the
    // menu closes.
    menu->popup(form->calendar->viewport()->mapToGlobal(form->calendar->viewport()->rect().center()));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QPoint at = menu->actionGeometry(picked).center();
    // The stamps start ten double-click intervals after the last mouse event of QTest, so the
    // first press cannot be joined with an earlier one into a double click.
    ulong stamp = QTest::lastMouseTimestamp + ulong(10 * QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const auto send = [menu, &stamp](QEvent::Type type, const QPoint &point) {
        stamp += 40;
        // The held buttons describe the state after the event: left is down after the press and
        // nothing after the release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons();
        // The event enters through the menu's window handle, as one from the window system would.
        // It therefore passes the popup handling and the application's event filters, which an
        // event sent straight to the widget would skip in part.
        qt_handleMouseEvent(menu->windowHandle(), point, menu->mapToGlobal(point), held,
                            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier, int(stamp));
    };
    send(QEvent::MouseMove, at);
    // Merely moving over the menu must not arm the guard. It is armed by picking an entry, as
    // checked below.
    QVERIFY(!SecondClickGuard::isArmed(form->calendar));
    send(QEvent::MouseButtonPress, at);
    send(QEvent::MouseButtonRelease, at);
    QTRY_COMPARE(opened, 1);
    QVERIFY(!menu->isVisible());
    QVERIFY(SecondClickGuard::isArmed(form->calendar));
    // These events went past QTest's own clock. It is moved four double-click intervals beyond the
    // last stamp, so the next simulated click is not taken as the second half of a double click.
    QTest::lastMouseTimestamp = stamp + ulong(4 * QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void TestMainWindow::userSettingsReused()
{
    MainWindow window;
    QAction *action = window.form()->actionUserSettings;
    window.statusBarAction(action);
    auto *opened = window.findChild<UserSettingsDialog *>();
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QVERIFY(!opened->isModal());
    // A minimized window has to be restored by the action; a second one would offer the same
    // settings twice.
    opened->showMinimized();
    window.statusBarAction(action);
    QCOMPARE(window.findChildren<UserSettingsDialog *>().size(), 1);
    QVERIFY(!opened->isMinimized());
}

void TestMainWindow::dispatcher()
{
    MainWindow window;
    QAction *bills = window.form()->actionBills;
    QVERIFY(!bills->isEnabled());
    FakeBillsWindow::made = 0;
    // Setting an opener is also what enables the action. findOrOpen() builds the window on the
    // first call and finds it again later.
    window.setOpener(MainWindow::Action::Bills, [](MainWindow *main) { return main->findOrOpen<FakeBillsWindow>(); });
    QVERIFY(bills->isEnabled());
    window.statusBarAction(bills);
    auto *opened = window.findChild<FakeBillsWindow *>();
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    opened->showMinimized();
    window.statusBarAction(bills);
    QCOMPARE(FakeBillsWindow::made, 1);
    QCOMPARE(window.findChildren<FakeBillsWindow *>().size(), 1);
    QVERIFY(!opened->isMinimized());

    // Codes 5 and 19 and unknown codes open nothing, even with an opener.
    int calls = 0;
    // The openers are registered on purpose, so a call would be counted if the dispatcher let one
    // of these codes through.
    for (int code : {5, 19, 30, -1})
        window.setOpener(MainWindow::Action(code), [&calls](MainWindow *) { ++calls; return nullptr; });
    // The dispatcher goes by the code in the action's data, so any action will do, even one that
    // is in no menu.
    QAction stray;
    for (int code : {5, 19, 30, -1}) {
        stray.setData(code);
        window.statusBarAction(&stray);
    }
    QCOMPARE(calls, 0);
}

void TestMainWindow::eConsultWindowsAreOneFamily()
{
    // Offline, every query fails: its error box closes at once, and the modal window by the user.
    Zuvelo::ErrorDialog::setShowHook([](Zuvelo::ErrorDialog *dialog) { QTimer::singleShot(0, dialog, &QDialog::reject); });
    // Both dialogs are modal and block statusBarAction(), so a timer plays the user and closes
    // them.
    QTimer user;
    int closed = 0;
    connect(&user, &QTimer::timeout, this, [&closed] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Other modal dialogs are left alone, so closed counts just these two kinds.
            if (modal->inherits("Zuvelo::OrganizationEConsultListDialog")
                || modal->inherits("Zuvelo::OrganizationEConsultResourcesDialog")) {
                modal->reject();
                ++closed;
            }
        }
    });
    user.start(10);
    MainWindow window;
    window.show();
    QAction *list = window.actionByCode(MainWindow::Action::OrganizationEConsultList);
    QAction *services = window.actionByCode(MainWindow::Action::OrganizationEConsultResources);
    QVERIFY(list && list->isEnabled());
    QVERIFY(services && services->isEnabled());
    QVERIFY(window.form()->actionEConsultMenu->isEnabled());
    // Two rounds with two windows make 4 closings, while only one object of each class may exist
    // afterwards. The windows also have to share one client.
    for (int i = 0; i < 2; ++i) {
        window.statusBarAction(list);
        window.statusBarAction(services);
    }
    user.stop();
    Zuvelo::ErrorDialog::setShowHook(nullptr);
    QCOMPARE(closed, 4);
    QCOMPARE(window.findChildren<Zuvelo::OrganizationEConsultListDialog *>().size(), 1);
    QCOMPARE(window.findChildren<Zuvelo::OrganizationEConsultResourcesDialog *>().size(), 1);
    QCOMPARE(window.findChildren<Zuvelo::EConsultWindows *>().size(), 1);
    QCOMPARE(window.findChildren<Zuvelo::MedicalRecordManagerClient *>().size(), 1);
    QCOMPARE(window.buildEConsultListDialog(), window.findChild<Zuvelo::OrganizationEConsultListDialog *>());
}

// ---- bill flows and reservations ----

void TestMainWindow::billFlow_data()
{
    // The picked, new and cancelled paths are run for both actions, which differ in the type of
    // the bill: 1 for the quick bill and 2 for goods. The typed row runs once, for the quick bill.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("billType");
    QTest::addColumn<QString>("search"); // pick, typed (accepted without a listed patient), new, cancel
    QTest::addColumn<bool>("saveCard");
    QTest::addColumn<int>("patientId"); // the bill editor's patient; 0: no bill editor

    const QList<QPair<QString, int>> actions = {{QStringLiteral("actionBillQuick"), 1}, {QStringLiteral("actionGoods"), 2}};
    for (const auto &action : actions) {
        const QByteArray name = action.first.toLatin1();
        QTest::newRow((name + ": picked").constData()) << action.first << action.second << "pick" << false << 7;
        QTest::newRow((name + ": new patient saved").constData()) << action.first << action.second << "new" << true << 9;
        QTest::newRow((name + ": new patient unsaved").constData()) << action.first << action.second << "new" << false << 0;
        QTest::newRow((name + ": cancelled").constData()) << action.first << action.second << "cancel" << false << 0;
    }
    QTest::newRow("typed text, nobody picked") << "actionBillQuick" << 1 << "typed" << false << 0;
}

void TestMainWindow::billFlow()
{
    QFETCH(QString, action);
    QFETCH(int, billType);
    QFETCH(QString, search);
    QFETCH(bool, saveCard);
    QFETCH(int, patientId);
    // The clinic has to appear in the visit that is handed to the bill editor.
    m_host->currentClinic.setId(3);
    MainWindow window;
    window.show();
    QAction *command = window.findChild<QAction *>(action);
    QVERIFY(command);

    // Without the bill editor the action is off and does nothing.
    QVERIFY(!command->isEnabled());
    window.statusBarAction(command);
    // The search dialog is built when it is first needed, so its absence proves that the flow did
    // not begin.
    QVERIFY(!window.form()->calendar->findChild<SearchPatient *>());

    struct Call
    {
        MainWindow *main;
        Data::Appoint appoint;
        Data::Bill bill;
    };
    QList<Call> calls;
    // The editor is a function the test can replace. It stores copies of its arguments, so they
    // can be checked after the flow has ended.
    window.setBillEditor([&calls](MainWindow *main, const Data::Appoint &appoint, const Data::Bill &bill) {
        calls.append({main, appoint, bill});
    });
    QVERIFY(command->isEnabled());

    Data::Patient listed;
    listed.setCommonId(7);
    listed.setLastName(QStringLiteral("Tamm"));
    listed.setFirstName(QStringLiteral("Jüri"));
    QStringList searchTitles;
    ModalHandler<SearchPatient> searches([&](SearchPatient *dialog) {
        searchTitles << dialog->windowTitle();
        if (search == QLatin1String("cancel")) {
            dialog->reject();
            return;
        }
        // The text is typed in each case except a cancelled one. For a new patient it fills the
        // card: "kask mari" becomes last name "Kask" and first name "Mari".
        dialog->searchLine()->setText(QStringLiteral("kask mari"));
        if (search == QLatin1String("pick")) {
            // The result is put into the model directly, since there is no server to search. The
            // row must be current before accept(), or nobody would count as picked.
            PatientTableModel *results = dialog->patientSearch()->results();
            results->setPatients({listed});
            dialog->list()->setCurrentIndex(results->index(0, 0));
            dialog->accept();
        } else if (search == QLatin1String("typed")) {
            // Accepting with text but no listed patient must end the flow without a bill, so this
            // row expects patient 0.
            dialog->accept();
        } else {
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Lisa uus klient"))
                    button->click();
            }
        }
    });
    QStringList cardShown;
    ModalHandler<PatientDialog> cards([&](PatientDialog *dialog) {
        for (const char *name : {"lastName", "firstName"})
            cardShown << dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
        QVERIFY(dialog->isEditing());
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(&window));
        if (saveCard) {
            // As the server answers a save: the card's patient gets its id.
            Data::Patient saved = dialog->patient();
            saved.setCommonId(9);
            // The saved patient replaces the card's own before it is accepted, so the flow
            // continues with id 9. In the unsaved case there is no id, and no bill may follow.
            dialog->setPatient(saved, false, true);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    // The call returns after the search, and the card if there was one, have been closed by the
    // handlers. All checks can therefore follow directly.
    window.statusBarAction(command);

    QCOMPARE(searches.handled, 1);
    QCOMPARE(searchTitles, QStringList{QStringLiteral("Kliendi otsing")});
    if (search == QLatin1String("new"))
        QCOMPARE(cardShown, QStringList({QStringLiteral("Kask"), QStringLiteral("Mari")}));
    else
        QCOMPARE(cards.handled, 0);
    QCOMPARE(calls.size(), patientId ? 1 : 0);
    if (patientId) {
        const Call &call = calls.first();
        QCOMPARE(call.main, &window);
        QCOMPARE(call.bill.type(), billType);
        // Both ids are 0: the bill and the visit are new objects made for this flow and not stored
        // ones.
        QCOMPARE(call.bill.id(), 0);
        QCOMPARE(call.appoint.appId(), quint32(0));
        QCOMPARE(int(call.appoint.appClinicId()), 3);
        QCOMPARE(call.appoint.appPat().id(), patientId);
        QCOMPARE(call.appoint.appPat().lastName(), patientId == 7 ? QStringLiteral("Tamm") : QStringLiteral("Kask"));
    }

    // The search is ready for the next flow, and the card goes with the event loop.
    SearchPatient *dialog = window.patientSearchDialog();
    // The search dialog is kept and used again, so text, choice and patient of the last flow must
    // be cleared, or the next flow could pick up the old patient.
    QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(window.form()->calendar));
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->searchLine()->text().isEmpty());
    QCOMPARE(dialog->choice(), int(SearchPatient::NoChoice));
    QCOMPARE(dialog->patient().id(), 0);
    // Cards are removed with deleteLater(), which takes effect in the event loop. The test has not
    // returned to one, so the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.findChildren<PatientDialog *>().isEmpty());
}

void TestMainWindow::reservationsBox()
{
    MainWindow window;
    QAction *command = window.form()->actionManageReserv;
    // It is never shown (which disables an action too); shown here, it stays off until the factory comes.
    command->setVisible(true);
    QVERIFY(!command->isEnabled());
    // QPointer turns null when the widget is destroyed, which lets the last check prove that the
    // list goes with its box.
    QPointer<QWidget> made;
    window.setReservationsFactory([&made] {
        made = new QWidget;
        made->setMinimumSize(300, 120);
        return made.data();
    });
    QVERIFY(command->isEnabled());

    QString title, text;
    // The icon and the parent start with values the box must not have, so the later checks cannot
    // pass if the handler did not run.
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons;
    Qt::WindowFlags flags;
    QWidget *parent = &window;
    QList<int> textCell, listCell;
    QRect textRect, listRect;
    bool shownWithTheBox = false;
    // The box exists only during statusBarAction(), so everything is copied out while it is open
    // and compared afterwards.
    ModalHandler<QMessageBox> boxes([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        flags = box->windowFlags();
        parent = box->parentWidget();
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        QLabel *label = nullptr;
        // The label is found by its text because the box creates it itself.
        for (QLabel *candidate : box->findChildren<QLabel *>()) {
            if (candidate->text() == text)
                label = candidate;
        }
        // If the layout, the label or the list is not found, the cells stay empty and the
        // comparisons below fail, instead of the handler using a null pointer.
        if (grid && label && made) {
            int row, column, rows, columns;
            grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
            textCell = {row, column, rows, columns};
            grid->getItemPosition(grid->indexOf(made), &row, &column, &rows, &columns);
            listCell = {row, column, rows, columns};
            textRect = label->geometry();
            listRect = made->geometry();
            shownWithTheBox = made->isVisible() && made->window() == box;
        }
        box->button(QMessageBox::Close)->click();
    });
    window.statusBarAction(command);

    QCOMPARE(boxes.handled, 1);
    QCOMPARE(title, QStringLiteral("Reserveeringud"));
    QCOMPARE(text, QStringLiteral("Reserveeringute loetelu"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    // Only these two flags are tested, since the platform may add others.
    QVERIFY(flags & Qt::Dialog);
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(parent, static_cast<QWidget *>(nullptr));
    // The text over both columns, the list below it as wide.
    QCOMPARE(textCell, QList<int>({0, 0, 1, 2}));
    QCOMPARE(listCell, QList<int>({1, 0, 1, 2}));
    QVERIFY(shownWithTheBox);
    QVERIFY(listRect.top() >= textRect.bottom());
    QVERIFY(listRect.width() >= 300);
    // The list lives only as long as the box.
    QVERIFY(made.isNull());
}

void TestMainWindow::panelToggles()
{
    MainWindow window;
    window.show();
    auto *notifications = new FakePanel(&window);
    auto *slotSearch = new FakePanel(&window);
    auto *support = new FakePanel(&window);
    for (FakePanel *panel : {notifications, slotSearch, support})
        panel->hide();
    // The fakes replace the window's own panels and are hidden first, so the first click on an
    // action has to open its panel.
    window.setSidePanels(notifications, slotSearch, support);
    QAction *notify = window.form()->actionNotifications;
    QAction *search = window.form()->actionWorkScheduleSlotSearch;
    QAction *jira = window.form()->actionJIRA;

    window.statusBarAction(notify);
    QVERIFY(notifications->isVisible());
    // Without v2 schedules the slot search never opens, but the list still closes.
    window.statusBarAction(search);
    QVERIFY(!slotSearch->isVisible());
    QVERIFY(!notifications->isVisible());

    // The switch is read when the session is loaded, so a changed value has no effect before
    // loadSession().
    m_host->values.insert("WorkSchedule/v2enabled", true);
    m_host->currentUser.setLevel(Data::User::ServiceLevel);
    window.loadSession();
    QVERIFY(window.workScheduleV2());
    window.statusBarAction(notify);
    // The list and the slot search exclude each other in both directions: opening one closes the
    // other.
    window.statusBarAction(search);
    QVERIFY(slotSearch->isVisible());
    QVERIFY(!notifications->isVisible());
    window.statusBarAction(notify);
    QVERIFY(notifications->isVisible());
    QVERIFY(!slotSearch->isVisible());
    // The support panel closes the slot search but leaves the list open.
    window.statusBarAction(search);
    window.statusBarAction(notify);
    QVERIFY(notifications->isVisible());
    window.statusBarAction(jira);
    QVERIFY(support->isVisible());
    QVERIFY(notifications->isVisible());
    // The support panel and the slot search exclude each other too, while the list may stay open
    // beside the support panel.
    window.statusBarAction(search);
    QVERIFY(!support->isVisible());
    QVERIFY(slotSearch->isVisible());
    window.statusBarAction(jira);
    QVERIFY(!slotSearch->isVisible());
    QVERIFY(support->isVisible());
    // A second click on the same action closes its panel again.
    window.statusBarAction(jira);
    QVERIFY(!support->isVisible());
    // Resizing closes the list.
    window.statusBarAction(notify);
    QVERIFY(notifications->isVisible());
    // The size is changed relative to the current one, so a resize event is certain to follow.
    window.resize(window.size() + QSize(10, 10));
    QTRY_VERIFY(!notifications->isVisible());
}

// ---- tray ----

// The application's tray always has its icon: one without is refused when it is shown.
static QIcon trayPicture()
{
    // The picture is painted here, so the test needs no image file.
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    return QIcon(picture);
}

void TestMainWindow::trayMessages()
{
    MainWindow window;
    QSystemTrayIcon tray{trayPicture()};
    window.setTrayIcon(&tray);
    QVERIFY(tray.contextMenu());
    QVERIFY(tray.contextMenu()->actions().contains(window.form()->actionSysteminfo));
    Data::Appoint appoint(42);
    window.showTrayMessage(QStringLiteral("Visiidi arve on tasumata"), appoint);
    // What a click will open is kept as two properties on the tray icon: the kind and the visit.
    // The message about an unpaid bill gives "bill", another message about a visit gives
    // "appoint".
    QCOMPARE(tray.property("propertyType").toString(), QStringLiteral("bill"));
    QCOMPARE(tray.property("property").value<Data::Appoint>().appId(), quint32(42));
    window.showTrayMessage(QStringLiteral("Patsient saabus"), appoint);
    QCOMPARE(tray.property("propertyType").toString(), QStringLiteral("appoint"));

    QList<quint32> paid;
    // The payment window is opened through a replaceable function, so the test sees which visit it
    // would get.
    window.openBillPayment = [&paid](const Data::Appoint &a) { paid << a.appId(); };
    window.showTrayMessage(QStringLiteral("Visiidi arve on tasumata"), appoint);
    window.bringToFront();
    QCOMPARE(paid, QList<quint32>{42});
    // Bringing the window forward uses the notice up. If the kind stayed, the next click would
    // open the same payment again.
    QCOMPARE(tray.property("propertyType").toString(), QString());

    // With tray messages switched off, not even the properties may be set, or a later click would
    // open something the user was not told about.
    m_host->values.insert("Settings/systemTrayMessages", false);
    window.showTrayMessage(QStringLiteral("Patsient saabus"), appoint);
    QCOMPARE(tray.property("propertyType").toString(), QString());
}

// The notice's visit carries its patient as the calendar held him (name and id); the window a
// click opens gets the whole record.
void TestMainWindow::trayNoticeOpensTheWholePatient()
{
    MainWindow window;
    QSystemTrayIcon tray{trayPicture()};
    window.setTrayIcon(&tray);
    // The model has to exist before the click, as the window looks the whole patient up in its
    // list. remember() puts him there without a server.
    Model model;
    Data::Patient whole;
    whole.setCommonId(7);
    whole.setFirstName(QStringLiteral("Juhan"));
    whole.setLastName(QStringLiteral("Tamm"));
    whole.setParameter(QStringLiteral("tsernobol"), QStringLiteral("1"));
    whole.setFetchType(Data::Patient::FetchType(2));
    model.patientListModel()->remember(whole);

    // This patient shares only the id and the last name with the whole record, so a first name and
    // a parameter in the result must come from the model.
    Data::Patient shallow;
    shallow.setCommonId(7);
    shallow.setLastName(QStringLiteral("Tamm"));
    Data::Appoint appoint(42);
    appoint.setAppPat(shallow);
    QList<Data::Patient> paid;
    window.openBillPayment = [&paid](const Data::Appoint &a) { paid << a.appPat(); };
    window.showTrayMessage(QStringLiteral("Visiidi arve on tasumata"), appoint);
    window.bringToFront();
    QCOMPARE(paid.size(), 1);
    QCOMPARE(paid.first().firstName(), QStringLiteral("Juhan"));
    QCOMPARE(paid.first().parameter(QStringLiteral("tsernobol")), QStringLiteral("1"));
}

// Without a desktop tray the notice shows in the window; a click on it does what a click on the
// tray's message does.
void TestMainWindow::windowNoticeClickOpensWhatItTells()
{
    // With a tray on the desktop the notice goes there and no widget appears in the window, so
    // there would be nothing to click.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this desktop shows the notices in its tray");
    MainWindow window;
    QSystemTrayIcon tray{trayPicture()};
    window.setTrayIcon(&tray);
    window.resize(1366, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<quint32> paid;
    window.openBillPayment = [&paid](const Data::Appoint &a) { paid << a.appId(); };
    // The notice is the window's child with a fixed object name, which is how the test gets hold
    // of it.
    window.showTrayMessage(QStringLiteral("Visiidi arve on tasumata"), Data::Appoint(42));
    auto *notice = window.findChild<QWidget *>(QStringLiteral("trayNotice"));
    QVERIFY(notice && notice->isVisible());
    QTest::mouseClick(notice, Qt::LeftButton);
    QCOMPARE(paid, QList<quint32>{42});
    QCOMPARE(tray.property("propertyType").toString(), QString());
    // The clicked notice goes away through the event loop, so its end has to be waited for.
    QTRY_VERIFY(!window.findChild<QWidget *>(QStringLiteral("trayNotice")));
}

// Without a desktop tray the notice ("Teil on 1 lugemata teade") shows in the window: in its
// corner, never over the week's day headings, at 1366 x 768 as at 1600 x 1000.
void TestMainWindow::trayNoticeLeavesTheCalendarHeadings()
{
    m_host->currentUser.setLevel(Data::User::ServiceLevel);
    MainWindow window;
    window.loadSession();
    for (const QSize &size : {QSize(1366, 768), QSize(1600, 1000)}) {
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Calendar *calendar = window.form()->calendar;
        QVERIFY(calendar->isVisible());
        // The week is set directly with one doctor and his id, so the header holds day headings
        // without a choice in the tree.
        calendar->doctorsChanged({threeDoctors().at(0)}, true, {QStringLiteral("2")});
        QVERIFY(calendar->horizontalHeader()->height() > 0);
        window.notify(QStringLiteral("Zuvelo"), QStringLiteral("Teil on 1 lugemata teade"), 5000);
        auto *notice = window.findChild<QWidget *>(QStringLiteral("trayNotice"));
        QVERIFY(notice && notice->isVisible());
        QWidget *header = calendar->horizontalHeader();
        // The header and the notice have different parents, so both are mapped to window
        // coordinates before they are compared.
        const QRect headings(header->mapTo(&window, QPoint()), header->size());
        const QRect shown(notice->mapTo(&window, QPoint()), notice->size());
        QVERIFY2(!shown.intersects(headings), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // Keeping clear of the headings is not enough: a notice partly outside the window would
        // pass that check but could not be read.
        QVERIFY(window.rect().contains(shown));
        // The notice of the first size must be gone, or findChild() would find it again in the
        // second round.
        delete notice;
    }
}

void TestMainWindow::trayRoute_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("appId");
    QTest::addColumn<int>("patientId");
    QTest::addColumn<int>("route");
    // An update notice opens nothing, although this row has a visit and a patient.
    QTest::newRow("update") << "update" << qint32(Data::User::DoctorLevel) << 5 << 9 << int(MainWindow::TrayNothing);
    // The rows change one condition at a time. The treatment card needs a visit, a patient and a
    // doctor; without any one of them the window is only raised. The payment row shows that a
    // receptionist's level is enough there.
    QTest::newRow("no visit") << "appoint" << qint32(Data::User::DoctorLevel) << 0 << 9 << int(MainWindow::TrayRaiseOnly);
    QTest::newRow("doctor card") << "appoint" << qint32(Data::User::DoctorLevel) << 5 << 9 << int(MainWindow::TrayTreatmentCard);
    QTest::newRow("doctor, no patient") << "appoint" << qint32(Data::User::DoctorLevel) << 5 << 0 << int(MainWindow::TrayRaiseOnly);
    QTest::newRow("receptionist") << "appoint" << qint32(Data::User::ReceptionLevel) << 5 << 9 << int(MainWindow::TrayRaiseOnly);
    QTest::newRow("bill") << "bill" << qint32(Data::User::ReceptionLevel) << 5 << 9 << int(MainWindow::TrayPayment);
    QTest::newRow("empty") << "" << qint32(Data::User::DoctorLevel) << 5 << 9 << int(MainWindow::TrayRaiseOnly);
}

void TestMainWindow::trayRoute()
{
    QFETCH(QString, type);
    QFETCH(int, level);
    QFETCH(int, appId);
    QFETCH(int, patientId);
    QFETCH(int, route);
    Data::Patient patient;
    patient.setCommonId(quint32(patientId));
    const Data::Appoint appoint(quint32(appId), patient);
    // The route is a static function of kind, level and visit, so neither a window nor a tray is
    // needed to check it.
    QCOMPARE(int(MainWindow::trayRoute(type, level, appoint)), route);
}

// ---- user agreement and closing ----

void TestMainWindow::userAgreement()
{
    Data::User user = person(2, QStringLiteral("Mari"), QStringLiteral("Maasikas"));
    QVERIFY(checkUserAgreement(user)); // no terms
    m_host->values.insert("Settings/uaMessage", QStringLiteral("Tingimused 1"));
    {
        WindowBoxAnswerer answerer(QStringLiteral("Keeldu"));
        QVERIFY(!checkUserAgreement(user));
        QCOMPARE(answerer.titles, QStringList{QStringLiteral("Tingimustega nõustumine")});
        QCOMPARE(answerer.buttons.first(), QStringList({"Nõustu", "Keeldu"}));
        // A refusal must store nothing, or the question would not come again at the next login.
        QVERIFY(!m_host->values.contains("uaMessage/agreed"));
    }
    {
        WindowBoxAnswerer answerer(QStringLiteral("Nõustu"));
        QVERIFY(checkUserAgreement(user));
        // The accepted text itself is stored and not a mere yes. That is how a later change of the
        // terms is noticed: "Tingimused 2" differs from the stored "Tingimused 1" and asks again.
        QCOMPARE(m_host->values.value("uaMessage/agreed").toString(), QStringLiteral("Tingimused 1"));
        QVERIFY(m_host->stored.contains(qMakePair(QByteArray("uaMessage/agreed"), 2)));
    }
    {
        WindowBoxAnswerer answerer(QStringLiteral("Keeldu"));
        QVERIFY(checkUserAgreement(user)); // the same text again
        m_host->values.insert("Settings/uaMessage", QStringLiteral("Tingimused 2"));
        QVERIFY(!checkUserAgreement(user)); // one character changed
        user.setLevel(Data::User::ServiceLevel);
        QVERIFY(checkUserAgreement(user));
        // Of the three calls in this block only the changed text opened a box. The text already
        // accepted and the service level passed without one.
        QCOMPARE(answerer.titles.size(), 1);
    }
}

void TestMainWindow::eHealthAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("asks");
    QTest::newRow("empty") << QByteArray() << false;
    // Only the value under key "0" counts. Here two newlines stand under key "1", and nothing is
    // asked.
    QTest::newRow("no key") << QByteArray("1=a%0Ab%0Ac") << false;
    QTest::newRow("one newline") << QByteArray("0=a%0Ab") << false;
    // The answer is percent-encoded, %0A being a newline. "a%0Ab" has one and does not ask,
    // "a%0Ab%0Ac" has two and does; the parts between them may be empty, as the next row shows.
    QTest::newRow("two newlines") << QByteArray("0=a%0Ab%0Ac") << true;
    QTest::newRow("two newlines, empty parts") << QByteArray("0=%0A%0A") << true;
}

void TestMainWindow::eHealthAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, asks);
    QCOMPARE(MainWindowRules::hasUnconfirmedDocuments(answer), asks);
}

void TestMainWindow::closingStoresThePanels()
{
    seedGroups();
    m_host->values.insert("Calendar/useGroupTags", true);
    m_host->currentUser.setLevel(Data::User::ReceptionLevel);
    MainWindow window;
    window.setDoctorList(threeDoctors());
    window.show();
    window.form()->groupDoctorsTreeView->collapse(window.doctorsTreeModel()->index(2, 0));
    // Row 1 is Kirurgia, so the selected group is 5, while the collapsed row 2 is Ortodontia with
    // code 9. Different groups show that the two settings are not mixed up.
    window.groupDoctorsTreeView_clicked(window.doctorsTreeModel()->index(1, 0));
    // Writes made while the window was set up are forgotten, so the level found below belongs to
    // the closing.
    m_host->stored.clear();
    QVERIFY(window.close());
    QCOMPARE(m_host->values.value("Calendar/selectedGroup").toInt(), 5);
    QCOMPARE(m_host->values.value("Calendar/collapsedGroups").toString(), QStringLiteral("9"));
    QCOMPARE(m_host->values.value("WorkScheduleSlotSearch/Visible").toBool(), false);
    // The layout is an opaque byte array, so the test checks that there is one and at which level
    // it was stored, not its contents.
    QVERIFY(!m_host->values.value("MainWindow/state").toByteArray().isEmpty());
    QVERIFY(m_host->stored.contains(qMakePair(QByteArray("MainWindow/state"), 2)));
    // The stored layout comes back on the next show.
    MainWindow again;
    again.show();
    QVERIFY(again.isVisible());
}

// Here the macro makes the application object, since these tests build the main window alone and
// nothing else would create one.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
