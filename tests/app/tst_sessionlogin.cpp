// The whole program against the stand-in, logged in through the login window: the ordering
// rights of the refresh decide the materials action, a password with Estonian letters goes
// through, and the title names the host a redirect led to.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/settings/settings.h"
#include "data/records/setting.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/demodata.h"
#include "devserver/store.h"

#include <QAtomicInteger>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString DemoPassword = QStringLiteral("Jõgi2024");

// Types the user's name and password into the login window and presses its button.
void typeLogin(Login *login, const QString &user, const QString &password)
{
    namedChild<QTabWidget>(login, "tabBar")->setCurrentIndex(Login::PasswordPage);
    namedChild<QLineEdit>(login, "userDBIdInput")->setText(QStringLiteral("demo"));
    namedChild<QLineEdit>(login, "userUserNameInput")->setText(user);
    namedChild<QLineEdit>(login, "userPasswordInput")->setText(password);
    QPushButton *button = namedChild<QPushButton>(login, "login");
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 15000);
    button->click();
}

void serveDemo(DevServerThread *server)
{
    server->installCodeTables();
    server->installSession();
    server->run([](DevServer &, Store &store) { seedDemoData(store, DemoPassword); });
}

// The program against one stand-in with the demo users, whose password is DemoPassword.
struct DemoRun
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<AppRun> run;

    DemoRun()
    {
        ApplicationSeams seams;
        seams.beforeLinkStart = servedLinkStart(server, serveDemo);
        run = std::make_unique<AppRun>(QStringList(), seams, false);
    }
    ~DemoRun()
    {
        server.reset(); // while the application's loop still runs
        run.reset();
    }
    AppRun &operator*() { return *run; }
};

} // namespace

class TestSessionLogin : public QObject
{
    Q_OBJECT

private slots:
    void orderingRightShowsTheMaterials_data();
    void orderingRightShowsTheMaterials();
    void pushedCompanyReachesTheBillEditorsList();
    void managerActionBringsBackTheOpenWindow();
    void wrongPasswordIsRefused();
    void throttledLoginSaysHowLongItWaits();
    void titleNamesTheRedirectedHost();
};

void TestSessionLogin::orderingRightShowsTheMaterials_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("materials");
    // The right shows the action; so does the manager's bit 0x4 without it.
    QTest::newRow("doctor with the right") << "mari" << 2u << true;
    QTest::newRow("reception without") << "kati" << 3u << false;
    QTest::newRow("manager without the right") << "jaan" << 4u << true;
}

void TestSessionLogin::orderingRightShowsTheMaterials()
{
    QFETCH(QString, user);
    QFETCH(uint, id);
    QFETCH(bool, materials);
    DemoRun demo;
    AppRun &run = *demo;
    QVERIFY(run->isInitialized());
    typeLogin(run->login(), user, DemoPassword);

    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    QCOMPARE(run->user().id(), quint32(id));
    QVERIFY(!demo.server->requests(Data::CitoUserRightsType).isEmpty());
    QVERIFY(CreateTables::hasOrderingRight(2));
    QVERIFY(!CreateTables::hasOrderingRight(3));
    QVERIFY(!CreateTables::hasOrderingRight(4));
    QCOMPARE(run->sessionWindow()->form()->actionMaterials->isVisible(), materials);
    if (!materials)
        return;
    // One materials window: closing hides it, the action shows it again.
    QAction *action = run->sessionWindow()->form()->actionMaterials;
    QVERIFY(action->isEnabled());
    action->trigger();
    QTRY_COMPARE(run->sessionWindow()->findChildren<MaterialsDialog *>().size(), 1);
    MaterialsDialog *window = run->sessionWindow()->findChild<MaterialsDialog *>();
    QVERIFY(window->isVisible());
    window->close();
    action->trigger();
    QCOMPARE(run->sessionWindow()->findChildren<MaterialsDialog *>().size(), 1);
    QVERIFY(window->isVisible());
    QCOMPARE(window->context()->clinicId(), int(run->clinic().id()));
}

// A company another workstation saved comes as the stand-in's push; the program's own wiring
// takes it into the cache's company list, which the bill editor's payer choice shows.
void TestSessionLogin::pushedCompanyReachesTheBillEditorsList()
{
    DemoRun demo;
    AppRun &run = *demo;
    QVERIFY(run->isInitialized());
    typeLogin(run->login(), QStringLiteral("mari"), DemoPassword);
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    const auto names = [] {
        QStringList list;
        if (Model *model = Model::instance()) {
            for (const Data::Company &company : model->companyModel()->companies())
                list << company.name();
        }
        return list;
    };
    QVERIFY(!names().contains(QStringLiteral("Naabri Hambaravi OÜ")));
    Data::Company company;
    company.setId(77);
    company.setName(QStringLiteral("Naabri Hambaravi OÜ"));
    company.setRegNo("12345678");
    Data::Response push(Data::CompanyType, QVariant::fromValue(company));
    push.setAction(8);
    push.setStatus(Data::StatusSuccess);
    demo.server->run([value = push.toVariant()](DevServer &server, Store &) { server.push(value); });
    QTRY_VERIFY_WITH_TIMEOUT(names().contains(QStringLiteral("Naabri Hambaravi OÜ")), 15000);
}

// "Juhataja" a second time brings the manager's open window back, minimised or not, instead of
// making another.
void TestSessionLogin::managerActionBringsBackTheOpenWindow()
{
    DemoRun demo;
    AppRun &run = *demo;
    QVERIFY(run->isInitialized());
    typeLogin(run->login(), QStringLiteral("jaan"), DemoPassword);
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    QAction *action = run->sessionWindow()->form()->actionManager;
    QVERIFY(action->isEnabled());
    action->trigger();
    QTRY_COMPARE(run->sessionWindow()->findChildren<ManagerDialog *>().size(), 1);
    QPointer<ManagerDialog> first = run->sessionWindow()->findChild<ManagerDialog *>();
    QVERIFY(first->isVisible());
    first->showMinimized();
    action->trigger();
    QCOMPARE(run->sessionWindow()->findChildren<ManagerDialog *>().size(), 1);
    QCOMPARE(run->sessionWindow()->findChild<ManagerDialog *>(), first.data());
    QVERIFY(first->isVisible());
    QVERIFY(!first->isMinimized());
}

void TestSessionLogin::wrongPasswordIsRefused()
{
    DemoRun demo;
    AppRun &run = *demo;
    QVERIFY(run->isInitialized());
    // The same letters in other bytes (a UTF-8 digest) are another password.
    typeLogin(run->login(), QStringLiteral("mari"), QStringLiteral("Jogi2024"));
    QTRY_VERIFY_WITH_TIMEOUT(run->login()->statusText().contains(QStringLiteral("Vale kasutajanimi või parool")), 15000);
    QVERIFY(!run->socket()->isAuthorized());
    QVERIFY(!run->sessionWindow() || !run->sessionWindow()->isVisible());
}

// The window shows what the stand-in's throttle said: a login from an address that guessed
// too often waits, with its seconds, the button staying pressed and the link alive (the stand-in
// answers its keep-alives meanwhile); once its turn has come it signs in.
void TestSessionLogin::throttledLoginSaysHowLongItWaits()
{
    DemoRun demo;
    AppRun &run = *demo;
    QVERIFY(run->isInitialized());
    auto now = std::make_shared<QAtomicInteger<qint64>>(1000000);
    demo.server->run([now](DevServer &server, Store &) {
        server.setFailureClock([now] { return now->loadAcquire(); });
        ServerLimits limits = server.limits();
        limits.addressFailuresBeforeDelay = 1;
        limits.failureDelayMs = 4000;
        server.setLimits(limits);
    });
    typeLogin(run->login(), QStringLiteral("keegi"), QStringLiteral("vale"));
    QTRY_VERIFY_WITH_TIMEOUT(run->login()->statusText().contains(QStringLiteral("Vale kasutajanimi või parool")), 15000);
    typeLogin(run->login(), QStringLiteral("mari"), DemoPassword);
    const QString waiting = QStringLiteral("Sellelt aadressilt on tehtud liiga palju vigaseid sisenemisi. Teie "
                                           "sisselogimist kontrollitakse 4 sekundi pärast, palun oodake.");
    QTRY_COMPARE_WITH_TIMEOUT(run->login()->statusText(), waiting, 15000);
    QVERIFY(!namedChild<QPushButton>(run->login(), "login")->isEnabled());
    QVERIFY(!run->socket()->isAuthorized());
    // The link asks for signs of life while it waits, and gets them: it stays connected.
    const int pings = demo.server->requests(Data::PingType).size();
    QTRY_VERIFY_WITH_TIMEOUT(demo.server->requests(Data::PingType).size() >= pings + 2, 15000);
    QCOMPARE(run->socket()->linkState(), int(Socket::Connected));
    QCOMPARE(run->login()->statusText(), waiting);
    now->fetchAndAddOrdered(4000);
    demo.server->run([](DevServer &server, Store &) { server.retryDelayedLoginsNow(); });
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    QCOMPARE(run->user().userName(), QStringLiteral("mari"));
}

void TestSessionLogin::titleNamesTheRedirectedHost()
{
    TestHome home;
    std::unique_ptr<DevServerThread> first;
    std::unique_ptr<DevServerThread> second;
    SettingsSystem().setValue(QStringLiteral("Server/caFile"), DevServerThread::caFile());
    ApplicationSeams seams;
    seams.beforeLinkStart = [&first, &second](Socket *) {
        second = std::make_unique<DevServerThread>();
        serveDemo(second.get());
        second->run([](DevServer &server, Store &) {
            server.setDatabases({{QStringLiteral("demo"), QStringLiteral("Demo")}});
        });
        const quint16 secondPort = second->port();
        first = std::make_unique<DevServerThread>();
        // The listener the settings name sends every login on to another name of this machine.
        first->run([secondPort](DevServer &server, Store &) {
            server.setLoginScript([secondPort](const Data::Request &) {
                Data::Response answer;
                answer.setStatus(Data::StatusRedirect);
                answer.setParameter(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
                answer.setParameter(QStringLiteral("port"), secondPort);
                return answer;
            });
        });
        Settings().setValue(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        Settings().setValue(QStringLiteral("Server/port"), first->port());
    };
    AppRun run({}, seams, false);
    QVERIFY(run->isInitialized());
    // The administrator (level bit 0x40) sees the server in the title.
    typeLogin(run->login(), QStringLiteral("admin"), DemoPassword);

    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    QCOMPARE(first->requests(Data::UserLoginType).size(), 1);
    QCOMPARE(second->requests(Data::UserLoginType).size(), 1);
    QCOMPARE(run->socket()->peerHost(), QStringLiteral("127.0.0.1"));
    const QString title = run->sessionWindow()->windowTitle();
    QVERIFY2(title.endsWith(QStringLiteral("Zuvelo [2.10.38.260810 ] - 127.0.0.1: demo - ")), qPrintable(title));
    QCOMPARE(Settings().value(QStringLiteral("Server/host")).toString(), QStringLiteral("localhost"));
    first.reset();
    second.reset();
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestSessionLogin)
#include "tst_sessionlogin.moc"
