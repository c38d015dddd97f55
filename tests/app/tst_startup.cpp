/*
 * Builds the complete client application inside the test process and checks its start, login,
 * locking and clean-up. init() gives each test a fresh TestHome, settings are written next, and
 * AppRun then builds the application from the arguments and from ApplicationSeams, which carries a
 * card monitor, a secret store and a hook of the test's choice. After that the tests take the
 * server's part by emitting the signals of Socket, and read the outcome from the login window, the
 * session window and the boxes collected in run.notifier. Objects whose address goes into the
 * seams are declared before AppRun, so they outlive the application.
 */
#include "tests/app/apptesting.h"

#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/modelupdates.h"
#include "client/src/app/picturewindow.h"
#include "client/src/bills/billhooks.h"
#include "client/src/cache/createtables.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/core/enumtexts.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>

namespace {

// Counts the calls that the application passes on from the link's signals. The last two methods do
// nothing, so calls to them leave no trace in the counts.
class CountingModels : public ModelUpdates
{
public:
    int companies = 0;
    int patients = 0;
    int users = 0;
    int remembered = 0;
    void updateCompany(const Data::Response &) override { ++companies; }
    void updatePatient(const Data::Response &) override { ++patients; }
    void updateUser(const Data::User &) override { ++users; }
    void rememberPatient(const Data::Patient &) override { ++remembered; }
    void applyModelAnswer(const Data::Response &) override {}
    void applyPushedMaterial(const Data::Material &) override {}
};

// Who listens to a signal of the link. QObject::receivers is protected; a member pointer named
// through a subclass reaches it on the real Socket, where casting the Socket to a subclass it
// is not would be undefined.
struct SocketPeek : Socket
{
    static int listeners(const Socket *socket, const char *signal)
    {
        // receivers() is declared in QObject, so the expression has the type of a pointer to a
        // QObject member and can be applied to a plain Socket.
        return (socket->*(&SocketPeek::receivers))(signal);
    }
};

// The signal has to be written with SIGNAL(), because receivers() compares the text which that
// macro makes.
int listeners(Socket *socket, const char *signal)
{
    return SocketPeek::listeners(socket, signal);
}

QString sqliteVersionOfLibrary()
{
    // A connection with its own name leaves the default connection, which the application uses,
    // untouched.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QString version;
    if (db.open()) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next())
            version = query.value(0).toString();
    }
    // The query is already out of scope here. The handle has to be let go as well, because
    // removeDatabase() warns about a connection that is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return version;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void argumentTable_data();
    void argumentTable();
    void cleanUpVerbEndsWithoutLogin_data();
    void cleanUpVerbEndsWithoutLogin();
    void cleanUpMovesDatabaseAside();
    void databaseFileName_data();
    void databaseFileName();
    void databaseThatDoesNotOpenEndsTheProgram();
    void filesAreTheUsersOnly();
    void iniArgumentRenamesUserSettings();
    void trustComesFromTheMachineOnly();
    void linkSignalsConnectedBeforeStart();
    void billsGetTheReferralPicker();
    void monitorStartsOnlyWithContext();
    void refusedLoginStartsNoRefresh();
    void secondLoginReusesWindowAndConnections();
    void monitorStoppedUnlessCardSession_data();
    void monitorStoppedUnlessCardSession();
    void cardRemovedLocksCardSession();
    void closeWindowRejectsDialog();
    void automaticLoginPasswordStaysInSecretStore();

private:
    // Made anew in init() and dropped in cleanup(), so files written by one test are not there for
    // the next.
    std::unique_ptr<TestHome> m_home;
};

void TestStartup::init()
{
    m_home = std::make_unique<TestHome>();
    // The name is static and outlives a test: iniArgumentRenamesUserSettings() leaves "second"
    // behind. An empty name restores the default.
    Settings::setSettingsName(QString());
}

void TestStartup::cleanup()
{
    m_home.reset();
}

void TestStartup::argumentTable_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("ini");

    QTest::newRow("HOST=") << QStringList{QStringLiteral("HOST=10.0.0.5")} << "10.0.0.5" << "" << "";
    // "hostname" is another spelling of "host", and the case of the name does not matter.
    QTest::newRow("hostname= also") << QStringList{QStringLiteral("hostname=10.0.0.5")} << "10.0.0.5" << "" << "";
    QTest::newRow("bare host") << QStringList{QStringLiteral("host")} << "" << "" << "";
    // The argument is cut at every "=", and only the second piece becomes the value: "ini=a=b"
    // gives "a".
    QTest::newRow("second piece only") << QStringList{QStringLiteral("ini=a=b")} << "" << "" << "a";
    QTest::newRow("empty ini") << QStringList{QStringLiteral("ini=")} << "" << "" << "";
    QTest::newRow("later wins") << QStringList{QStringLiteral("port=1"), QStringLiteral("Port=4570")} << "" << "4570" << "";
    QTest::newRow("secondary") << QStringList{QStringLiteral("--secondary")} << "" << "" << "";
}

void TestStartup::argumentTable()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, ini);
    // The real argument list begins with the program's path, so one is put in front and must not
    // be taken for an argument.
    const QHash<QString, QString> table = Application::argumentTableOf(QStringList{QStringLiteral("/usr/bin/zuvelo")} + arguments);
    // The three names are in the table for every row, given or not. An unknown argument such as
    // "--secondary" adds no entry.
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.value(QStringLiteral("host")), host);
    QCOMPARE(table.value(QStringLiteral("port")), port);
    QCOMPARE(table.value(QStringLiteral("ini")), ini);
}

void TestStartup::cleanUpVerbEndsWithoutLogin_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("install with a host") << QStringList{QStringLiteral("install"), QStringLiteral("host=10.0.0.5")};
    QTest::newRow("CleanFiles") << QStringList{QStringLiteral("CleanFiles")};
    QTest::newRow("UNINSTALL") << QStringList{QStringLiteral("UNINSTALL")};
}

void TestStartup::cleanUpVerbEndsWithoutLogin()
{
    QFETCH(QStringList, arguments);
    // The file is made beforehand, since no start has created one in this fresh home, and its
    // disappearance proves the clean-up.
    const QString db = m_home->dataFolder() + QStringLiteral("/zuvelo_ZUVELO.db");
    QVERIFY(QDir().mkpath(m_home->dataFolder()));
    QFile file(db);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("cache");
    file.close();

    AppRun run(arguments, ApplicationSeams(), false);
    // Ending after a clean-up is neither a completed start nor a failed one, so both flags are
    // false and no login window or link exists.
    QVERIFY(!run->isInitialized());
    QVERIFY(!run->startFailed()); // main ends with 0
    QVERIFY(!run->login());
    QVERIFY(!run->socket());
    QVERIFY(run->argumentTable().value(QStringLiteral("host")).isEmpty());
    QVERIFY(!QFile::exists(db));
    QCOMPARE(run.notifier.boxes.size(), 1);
    QCOMPARE(run.notifier.boxes.at(0).kind, Notifier::Information);
    QCOMPARE(run.notifier.boxes.at(0).title, QStringLiteral("Ajutiste failide kustutamine"));
    QCOMPARE(run.notifier.boxes.at(0).text, QStringLiteral("Zuvelo programmi ajutiste failide kustutamine õnnestus!"));
}

void TestStartup::cleanUpMovesDatabaseAside()
{
    // The verbs reach the file that the program opens, named by Server/datafile.
    Settings().setValue(QStringLiteral("Server/datafile"), QStringLiteral("clinic"));
    QVERIFY(QDir().mkpath(m_home->dataFolder()));
    const QString db = m_home->dataFolder() + QStringLiteral("/clinic.db");
    // A folder under the name cannot be removed as a file: it is moved aside, which counts.
    QVERIFY(QDir().mkpath(db));
    AppRun run({QStringLiteral("cleanfiles")}, ApplicationSeams(), false);
    QVERIFY(!QFileInfo::exists(db));
    QVERIFY(QFileInfo(db + QStringLiteral(".old")).isDir());
    // Moving the folder aside is reported like a removal, with one information box.
    QCOMPARE(run.notifier.boxes.size(), 1);
    QCOMPARE(run.notifier.boxes.at(0).kind, Notifier::Information);
}

void TestStartup::databaseFileName_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("datafile");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("pictureWindow");

    // A row without a datafile leaves Server/datafile unset. The setting replaces the whole base
    // name whatever the mode, while the mode alone decides which window is used, as the last row
    // shows.
    QTest::newRow("default") << QStringList() << QString() << "zuvelo_ZUVELO.db" << false;
    QTest::newRow("xray") << QStringList{QStringLiteral("XRay")} << QString() << "xray_ZUVELO.db" << true;
    QTest::newRow("datafile") << QStringList() << "clinic" << "clinic.db" << false;
    QTest::newRow("datafile in xray mode") << QStringList{QStringLiteral("xray")} << "clinic" << "clinic.db" << true;
}

void TestStartup::databaseFileName()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, datafile);
    QFETCH(QString, file);
    QFETCH(bool, pictureWindow);
    // Has to be written before AppRun is made, because the database is opened while the
    // application is built.
    if (!datafile.isEmpty())
        Settings().setValue(QStringLiteral("Server/datafile"), datafile);

    AppRun run(arguments);
    QVERIFY(run->isFirstInstance());
    QVERIFY(run->isInitialized());
    const QString expected = m_home->dataFolder() + QLatin1Char('/') + file;
    // The application's database is the default connection, and its path must agree with what
    // databaseFile() reports.
    QCOMPARE(QSqlDatabase::database().databaseName(), expected);
    QCOMPARE(run->databaseFile(), expected);
    QVERIFY(QFile::exists(expected));
    QCOMPARE(run->sqliteVersion(), sqliteVersionOfLibrary());
    // "3" is the version reported while no database is open, see
    // databaseThatDoesNotOpenEndsTheProgram(); here the real one must have replaced it.
    QVERIFY(run->sqliteVersion() != QStringLiteral("3"));

    // Hiding the login brings up the window for the work. Exactly one of the two kinds exists
    // afterwards, and mainWindow() points to it.
    run->hideLogin();
    QCOMPARE(run->pictureWindow() != nullptr, pictureWindow);
    QCOMPARE(run->sessionWindow() == nullptr, pictureWindow);
    // The two windows have different classes, so both are cast to QWidget to give the conditional
    // expression one type.
    QCOMPARE(run->mainWindow(), pictureWindow ? static_cast<QWidget *>(run->pictureWindow())
                                              : static_cast<QWidget *>(run->sessionWindow()));
}

void TestStartup::databaseThatDoesNotOpenEndsTheProgram()
{
    // SQLite creates a missing file but not missing folders, so this name cannot be opened.
    Settings().setValue(QStringLiteral("Server/datafile"), QStringLiteral("missing/folder/cache"));
    AppRun run({});
    QVERIFY(!run->isInitialized());
    // Here the start did fail, unlike after a clean-up verb, although isInitialized() is false in
    // both cases.
    QVERIFY(run->startFailed());
    QCOMPARE(run->sqliteVersion(), QStringLiteral("3"));
    QVERIFY(!run->login());
    QCOMPARE(run.notifier.boxes.size(), 1);
    QCOMPARE(run.notifier.boxes.at(0).kind, Notifier::Critical);
    // The name in the message shows that ".db" is added to the setting's text and tells the user
    // which file is meant.
    QVERIFY(run.notifier.boxes.at(0).text.contains(QStringLiteral("missing/folder/cache.db")));
}

// The permission bits of a file or folder, as `ls -l` shows them.
static int modeOf(const QString &path)
{
    struct stat status;
    // The mask drops the bits for the file type, so a folder gives 0700 and not 040700.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// After a first start, whatever the process's default mode: the local cache (patients, their
// personal codes) and the user's own settings are his only; the machine's settings, which the
// workstation's administrator writes, stay readable by every user of it.
void TestStartup::filesAreTheUsersOnly()
{
    // With this mask new files would normally get 0644 and new folders 0755. The stricter modes
    // checked below must then come from the program and not from the environment of whoever runs
    // the test.
    const mode_t before = ::umask(022);
    SettingsSystem().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("10.0.0.5"));
    // Declared outside the block because the path is needed after the application has gone. The
    // modes are looked at only then, when everything has been written to disk.
    QString database;
    {
        AppRun run({});
        QVERIFY(run->isInitialized());
        database = run->databaseFile();
        Settings().setValue(QStringLiteral("Client/language"), QStringLiteral("et"));
    }
    const QString user = Settings().fileName();
    const QString machine = SettingsSystem().fileName();
    ::umask(before);
    QCOMPARE(modeOf(m_home->dataFolder()), 0700);
    QCOMPARE(modeOf(database), 0600);
    QCOMPARE(modeOf(user), 0600);
    QCOMPARE(modeOf(QFileInfo(user).absolutePath()), 0700);
    // Only the read bits of group and others matter here: 0644 & 0044 gives 0044, and the owner's
    // bits are left open.
    QCOMPARE(modeOf(machine) & 0044, 0044);
}

void TestStartup::iniArgumentRenamesUserSettings()
{
    {
        // Written with plain QSettings at the place that Settings uses for this name. The block
        // ends the object, which writes the file before the application reads it.
        QSettings branch(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalent"), QStringLiteral("second"));
        branch.setValue(QStringLiteral("Client/language"), QStringLiteral("en"));
    }
    AppRun run({QStringLiteral("ini=second")});
    QCOMPARE(Settings::settingsName(), QStringLiteral("second"));
    // The language stands only in second.ini, so this shows that the name was applied before the
    // language was read.
    QCOMPARE(run->language(), QStringLiteral("en"));
    QVERIFY(Settings().fileName().endsWith(QStringLiteral("/Quorvalent/second.ini")));
    QVERIFY(SettingsSystem().fileName().endsWith(QStringLiteral("/Quorvalent/Zuvelo_ZUVELO.ini")));
}

// A user's own file may name the server but never add an authority or a host to trust.
void TestStartup::trustComesFromTheMachineOnly()
{
    // The user's file gets two entries that must be ignored and one, the host, that must be read.
    // This way a refusal cannot be explained by the file not being read at all.
    Settings().setValue(QStringLiteral("Server/caFile"), QStringLiteral("/home/someone/own-ca.pem"));
    Settings().setValue(QStringLiteral("Server/trustedHosts"), QStringLiteral("evil.example"));
    Settings().setValue(QStringLiteral("Server/host"), QStringLiteral("server.clinic"));
    AppRun run({});
    QVERIFY(!run->hasSetting(QStringLiteral("Server/caFile")));
    QVERIFY(!run->setting(QStringLiteral("Server/caFile")).isValid());
    QVERIFY(!run->setting(QStringLiteral("Server/trustedHosts")).isValid());
    QCOMPARE(run->setting(QStringLiteral("Server/host")).toString(), QStringLiteral("server.clinic"));
    // Written while the application runs: the machine's settings are looked up at the time of the
    // question and not copied at start.
    SettingsSystem().setValue(QStringLiteral("Server/caFile"), QStringLiteral("/etc/clinic-ca.pem"));
    QVERIFY(run->hasSetting(QStringLiteral("Server/caFile")));
    QCOMPARE(run->setting(QStringLiteral("Server/caFile")).toString(), QStringLiteral("/etc/clinic-ca.pem"));
}

void TestStartup::billsGetTheReferralPicker()
{
    // The installed hooks belong to the whole process. Putting empty ones in first means that the
    // picker found below comes from this start and not from an earlier test.
    BillHooks::install(BillHooks());
    AppRun run({});
    QVERIFY(run->isInitialized());
    QVERIFY(BillHooks::installed().pickReferral);
}

void TestStartup::linkSignalsConnectedBeforeStart()
{
    // Right before the link's thread starts, everything it says must already reach the login
    // window and the application.
    bool checked = false;
    ApplicationSeams seams;
    // The hook runs while AppRun builds the application, so it has to be in the seams beforehand.
    seams.beforeLinkStart = [&checked](Socket *socket) {
        Application *app = Application::instance();
        QVERIFY(app);
        Login *login = app->login();
        QVERIFY(login);
        QVERIFY(login->isVisible());
        // The text is checked straight after each emit, without an event loop in between, so the
        // login window must receive these signals by direct calls.
        emit socket->customState(Socket::Connecting);
        QCOMPARE(login->statusText(), QStringLiteral("Loon ühendust serveriga"));
        emit socket->accessDenied(QStringLiteral("authFailLimitExceeded"));
        QCOMPARE(login->statusText(), QStringLiteral("Liiga palju vigaseid sisenemisi"));
        emit socket->selectDatabase(QVariantMap{{QStringLiteral("b"), QStringLiteral("Beta")},
                                                {QStringLiteral("a"), QStringLiteral("Alfa")}});
        QCOMPARE(login->statusText(), QStringLiteral("Vali andmebaas"));
        // Exactly one listener: none would lose the signal and two would handle it twice.
        QCOMPARE(listeners(socket, SIGNAL(Autologinblocked())), 1);
        // The application's own answer to the login counts only once it is set up.
        QCOMPARE(listeners(socket, SIGNAL(authorized(bool))), 1);
        checked = true;
    };
    AppRun run({}, seams);
    QVERIFY(checked);
    QVERIFY(run->isInitialized());
    // The same signal after the start has finished: now the refusal appears in the login window.
    emit run->socket()->authorized(false);
    QCOMPARE(run->login()->statusText(), QStringLiteral("Puudub ligipääs"));
}

void TestStartup::monitorStartsOnlyWithContext()
{
    {
        AppRun run({});
        // The card monitor that AppRun brings has no context here, so it is not started and the
        // login window says that the card service does not work.
        QCOMPARE(run.card.starts, 0);
        QCOMPARE(run->login()->lastCardEvent(), 0);
        QCOMPARE(run->login()->cardText(), QStringLiteral("ID teenus ei tööta"));
        // Without a context no reader events reach the application.
        run.card.sendEvent(2);
        QCOMPARE(run->login()->lastCardEvent(), 0);
    }
    // The second application needs a fresh home like any test. QtTest calls these two only around
    // whole slots, so they are called by hand, after the block above has ended the first
    // application.
    cleanup();
    init();
    FakeCardMonitor card;
    card.context = true;
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run({}, seams);
    QCOMPARE(card.starts, 1);
    // The same event that was ignored without a context now reaches the login window and changes
    // its text.
    card.sendEvent(2);
    QCOMPARE(run->login()->lastCardEvent(), 2);
    QCOMPARE(run->login()->cardText(), QStringLiteral("Sisesta ID kaart"));
}

void TestStartup::refusedLoginStartsNoRefresh()
{
    AppRun run({});
    CountingModels models;
    run->setModelUpdates(&models);
    emit run->socket()->authorized(false);
    // The refresh of the tables is done by CreateTables objects that are children of the
    // application, so having none means that no refresh began.
    QVERIFY(run->findChildren<CreateTables *>().isEmpty());
    QCOMPARE(run->login()->statusText(), QStringLiteral("Puudub ligipääs"));
    // Data from the link is passed on to the models only after an accepted login, so the count
    // stays at 0.
    emit run->socket()->receivedUser(Data::User());
    QCOMPARE(models.users, 0);
}

void TestStartup::secondLoginReusesWindowAndConnections()
{
    AppRun run({});
    CountingModels models;
    run->setModelUpdates(&models);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);

    emit run->socket()->authorized(true);
    // One accepted login starts one refresh, and until it is over the login window shows the
    // progress and hides its button.
    QCOMPARE(run->findChildren<CreateTables *>().size(), 1);
    QCOMPARE(run->login()->statusText(), QStringLiteral("Palun oota: laen tabeleid"));
    QCOMPARE(run->login()->progress(), 1);
    QVERIFY(!run->login()->loginButtonVisible());
    // Called by hand to finish the login without waiting for the refresh; this creates and shows
    // the session window.
    run->hideLogin();
    MainWindow *window = run->sessionWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!run->login()->isVisible());

    emit run->socket()->authorized(true);
    run->hideLogin();
    // The second login takes the same window object and only loads the session into it again,
    // hence 2 loads for one window.
    QCOMPARE(run->sessionWindow(), window);
    QCOMPARE(window->sessionLoads(), 2);

    // Sent after two logins. If each login connected the signals again, every count below would be
    // 2 instead of 1.
    emit run->socket()->receivedUser(Data::User());
    emit run->socket()->receivedCompany(Data::Response());
    emit run->socket()->receivedPatient(Data::Response());
    // receivedPatient has two overloads: the one with a response ends in updatePatient(), the one
    // with a patient in rememberPatient().
    emit run->socket()->receivedPatient(Data::Patient());
    QCOMPARE(models.users, 1);
    QCOMPARE(models.companies, 1);
    QCOMPARE(models.patients, 1);
    QCOMPARE(models.remembered, 1);
}

void TestStartup::monitorStoppedUnlessCardSession_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("stops");
    // A session opened without the card has no use for the reader, so the monitor is stopped once.
    // The ID card session keeps it running, because the removal of the card must lock it.
    QTest::newRow("password") << int(Data::PasswordAuthMethod) << 1;
    QTest::newRow("Mobile-ID") << int(Data::MobileIdAuthMethod) << 1;
    QTest::newRow("ID card") << int(Data::IdCardAuthMethod) << 0;
}

void TestStartup::monitorStoppedUnlessCardSession()
{
    QFETCH(int, method);
    QFETCH(int, stops);
    FakeCardMonitor card;
    // Without a context the monitor would not be started, and there would be nothing to stop.
    card.context = true;
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run({}, seams);
    run->login()->setAuthMethod(method);
    emit run->socket()->authorized(true);
    run->hideLogin();
    QCOMPARE(card.stops, stops);
    QCOMPARE(run->sessionMethod(), method);
}

void TestStartup::cardRemovedLocksCardSession()
{
    FakeCardMonitor card;
    card.context = true;
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run({}, seams);
    run->login()->setAuthMethod(Data::IdCardAuthMethod);
    emit run->socket()->authorized(true);
    run->hideLogin();
    MainWindow *window = run->sessionWindow();
    QVERIFY(window->isVisible());

    card.sendEvent(3); // other events leave the session alone
    QVERIFY(window->isVisible());
    // Event 4 locks the session: the window is only hidden, the login comes back, and mainWindow()
    // now means the login window.
    card.sendEvent(4);
    QVERIFY(!window->isVisible());
    QVERIFY(run->login()->isVisible());
    QCOMPARE(run->mainWindow(), static_cast<QWidget *>(run->login()));
    QCOMPARE(run->login()->statusText(), QStringLiteral("Puudub ligipääs"));

    // Logging in again shows the same window.
    emit run->socket()->authorized(true);
    // The window was kept through the lock, so the pointer taken before it is still good and must
    // be the one shown again.
    run->hideLogin();
    QCOMPARE(run->sessionWindow(), window);
    QVERIFY(window->isVisible());
}

void TestStartup::closeWindowRejectsDialog()
{
    AppRun run({});
    QDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    // closeWindow() works on the active window, and showing a dialog does not make it active on
    // every platform. It is therefore activated explicitly, and the next line waits until Qt
    // reports it as active.
    QApplication::setActiveWindow(&dialog);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(&dialog), 10000);
    run->closeWindow();
    QVERIFY(!dialog.isVisible());
    // Rejected is 0, which is also the result of a dialog that was never finished, so this check
    // counts only together with the one on visibility.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestStartup::automaticLoginPasswordStaysInSecretStore()
{
    {
        // The block ends this object and writes the values to the file before the application
        // starts and reads them.
        Settings settings;
        settings.setValue(QStringLiteral("Autologin/DB"), QStringLiteral("demo"));
        settings.setValue(QStringLiteral("Autologin/Username"), QStringLiteral("reception"));
    }
    MemorySecretStore secrets;
    // The password is put into the secret store and nowhere else, so finding it in the settings
    // file later would mean that the program copied it there.
    secrets.write(QStringLiteral("Autologin/Password"), QStringLiteral("s3cret-word"));
    ApplicationSeams seams;
    seams.secrets = &secrets;
    AppRun run({}, seams);
    // The login is handed to the link at once.
    QCOMPARE(run->login()->authMethod(), int(Data::PasswordAuthMethod));

    // The server refuses an automatic login for a privileged user: the name and the password go.
    emit run->socket()->Autologinblocked();
    QCOMPARE(run->login()->statusText(), QStringLiteral("Autologin keelatud"));
    QVERIFY(secrets.read(QStringLiteral("Autologin/Password")).isEmpty());
    Settings settings;
    // Only the user name is removed from the settings. The database name stays, so the next login
    // by hand can still use it.
    QVERIFY(!settings.contains(QStringLiteral("Autologin/Username")));
    QCOMPARE(settings.value(QStringLiteral("Autologin/DB")).toString(), QStringLiteral("demo"));
    // Writes out pending changes, so that the file read next holds the present state. The whole
    // file is searched, which finds the password under any key.
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("s3cret-word"));
}

int main(int argc, char **argv)
{
    // Each test builds its own application; there is none around the test object.
    TestStartup test;
    // QTEST_MAIN would create an application object of its own, and Qt allows only one at a time.
    // This call runs the test without one and leaves that place to AppRun.
    return MessageWatch::exec(&test, argc, argv);
}

#include "tst_startup.moc"
