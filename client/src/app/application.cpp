/*
 * Builds the running program and owns its session: settings, local SQLite cache, server link,
 * login window and the window shown after login. Start-up runs in a fixed order, from the cache
 * file through the wiring of the areas to the socket, the card monitor and the login window. A
 * successful login goes from setupData(), which refreshes the cached tables, to hideLogin(), which
 * opens the working window; returnToLogin() leads back without destroying it. Session values read
 * from the link's thread are guarded by one mutex in the private data. Teardown reverses the
 * dependencies and closes the cache connection after the windows.
 */
#include "client/src/app/application.h"

#include "data/core/ownerfiles.h"

#include "client/src/app/application_p.h"
#include "client/src/app/cachemodels.h"
#include "client/src/app/cardmonitor.h"
#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/modelupdates.h"
#include "client/src/app/picturewindow.h"
#include "client/src/app/secretstore.h"
#include "client/src/app/sessionrules.h"
#include "client/src/app/wiring.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/cache/tempfolder.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/kit/badge.h"
#include "client/src/kit/defaultstyle.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/decimalkeys.h"
#include "client/src/kit/scrollguard.h"
#include "client/src/kit/wiring.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "client/src/settings/settings.h"
#include "client/src/tooth/digiluguwidget.h"
#include "data/core/enumtexts.h"
#include "data/core/registry.h"
#include "data/records/calendarroom.h"
#include "data/records/material.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QtDebug>

#include <cmath>
#include <cstdlib>

namespace {

const char *const IconPath = ":/images/images/zuvelo.png";

// Reads the local settings, not the server's, since the language is needed before there is a link.
// Estonian is the default.
QString readLanguage()
{
    return Settings().value(QStringLiteral("Client/language"), QStringLiteral("et")).toString();
}

// Dates, weekdays and months (date edits, calendars, every QLocale() text) follow the chosen
// language, not the machine's own locale.
void applyLocale(const QString &code)
{
    QLocale::setDefault(code == QLatin1String("et") ? QLocale(QLocale::Estonian, QLocale::Estonia) : QLocale(code));
}

} // namespace

namespace {
// What the document signing dialog reads of the session.
class ApplicationSigningSession : public SigningSession
{
public:
    // Keeps only a pointer and asks the application at each call, so the signing dialog sees the
    // session as it is now, also after a new login by another method.
    explicit ApplicationSigningSession(const Application *application) : m_application(application) {}

    int authMethod() const override { return m_application->sessionMethod(); }
    // The Smart-ID account that logged in signs the session's documents.
    QString smartIdDocumentNumber() const override
    {
        // Without a login window the number is empty.
        return m_application->login() ? m_application->login()->smartIdDocumentNumber() : QString();
    }
    QByteArray signingCertificate() const override { return m_application->signingCertificate(); }

private:
    const Application *m_application;
};
} // namespace

Application::Application(int &argc, char **argv, bool extraInstanceAllowed, const ApplicationSeams &seams)
    : SingleApplication(argc, argv, extraInstanceAllowed, Mode(PerUser | IgnoreVersion), 1000),
      d(new ApplicationPrivate([this](const QVariant &message) { return write(message); }))
{
    // The seams come first because the choices below, such as the secret store, depend on them.
    d->seams = seams;
    d->language = readLanguage();
    applyLocale(d->language);
    std::srand(uint(QDateTime::currentDateTime().toSecsSinceEpoch()));
    setApplicationVersion(QString::fromLatin1(Version));
    setWindowIcon(QIcon(QString::fromLatin1(IconPath)));
    setStyle(new DefaultStyle);
    installTranslator(&d->appTranslator);
    installTranslator(&d->qtTranslator);

    // One action serves all windows: setAction() adds it to each window that gets the focus, and
    // closeWindow() then acts on the active one.
    d->closeAction = new QAction(tr("Sulge aken"), this);
    d->closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(d->closeAction, &QAction::triggered, this, &Application::closeWindow);
    connect(this, &QApplication::focusChanged, this, &Application::setAction);

    // A store handed in through the seams stays the caller's; ownSecrets owns only the one made
    // here. d->secrets points to whichever is in use.
    if (d->seams.secrets) {
        d->secrets = d->seams.secrets;
    } else {
        d->ownSecrets = std::make_unique<KeychainSecretStore>();
        d->secrets = d->ownSecrets.get();
    }

    const QStringList args = QCoreApplication::arguments();
    // Must be known before cleanFiles() or initialize(), because databaseFile() picks the file
    // name by it.
    d->xray = isXRayMode(args);
    // A clean-up run only removes files. It never calls initialize(), so there is no socket or
    // login window and isInitialized() stays false.
    if (isCleanUpVerb(args)) {
        cleanFiles();
    } else {
        parseArguments(args);
        const QString ini = d->arguments.value(QStringLiteral("ini"));
        // The language was read from the default settings above. Another settings file may hold a
        // different one, so it is read again before any window is built.
        if (!ini.isEmpty()) {
            Settings::setSettingsName(ini);
            d->language = readLanguage();
            applyLocale(d->language);
        }
        initialize();
    }

    installEventFilter(new ScrollGuard(this));
    installEventFilter(new DecimalKeys(this));
    d->trayIcon = new QSystemTrayIcon(QIcon(QString::fromLatin1(IconPath)));
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { d->quitting = true; });
    installSupportServices();
}

// Also runs after a clean-up or a failed start, when much of the private data was never filled;
// the block under initialized covers only a completed start.
Application::~Application()
{
    removeSupportServices();
    // Clears the global signing session only if it is still the one owned here, since it points
    // into the private data deleted below.
    if (d->signing && SigningSession::instance() == d->signing.get())
        SigningSession::setInstance(nullptr);
    if (d->initialized) {
        d->initialized = false;
        if (d->card && d->cardMonitorRunning)
            d->card->stop();
        if (d->socket) {
            // Cut the link's signals to the application, the login window and the models first, so
            // none of them is called while it is being torn down.
            d->socket->disconnect(this);
            if (d->login)
                d->socket->disconnect(d->login);
            if (d->models)
                d->socket->disconnect(d->models);
        }
        delete d->trayIcon;
        d->trayIcon = nullptr;
        // The login window was given the socket, the card monitor and the secret store, so it goes
        // before the socket.
        delete d->login;
        d->login = nullptr;
        delete d->mainWindow;
        d->mainWindow = nullptr;
        delete d->pictureWindow;
        d->pictureWindow = nullptr;
        delete d->socket;
        d->socket = nullptr;
        // The cache's connection goes last: the windows write to it as they close, and the models and
        // the table builders the application owns keep queries of it.
        qDeleteAll(findChildren<ModelUpdates *>(QString(), Qt::FindDirectChildrenOnly));
        // Table builders normally delete themselves when they finish or time out; one still at
        // work when the program ends is removed here.
        qDeleteAll(findChildren<CreateTables *>(QString(), Qt::FindDirectChildrenOnly));
        {
            // The inner scope matters: removeDatabase() needs every QSqlDatabase handle of the
            // connection gone, and db is released at the closing brace. The argument false keeps
            // the call from opening the database again.
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    // Covers the runs that skipped the block above; after it the pointer is already null and the
    // delete does nothing.
    delete d->trayIcon;
    delete d;
    d = nullptr;
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

// ---- start-up ----

QHash<QString, QString> Application::argumentTableOf(const QStringList &arguments)
{
    // The three keys are always present, so a caller gets an empty string for an argument that was
    // not given.
    QHash<QString, QString> table{{QStringLiteral("host"), QString()},
                                  {QStringLiteral("port"), QString()},
                                  {QStringLiteral("ini"), QString()}};
    for (const QString &argument : arguments) {
        for (auto it = table.begin(); it != table.end(); ++it) {
            // The name is matched as a case-insensitive prefix without dashes: Host=abc sets host
            // to abc, while --host=abc is ignored. When an argument is repeated, the later value
            // wins.
            if (!argument.startsWith(it.key(), Qt::CaseInsensitive))
                continue;
            const QStringList pieces = argument.split(QLatin1Char('='));
            // A bare name without an equals sign leaves the value as it was. Only the second piece
            // is taken, so ini=a=b gives a.
            if (pieces.size() >= 2)
                it.value() = pieces.at(1);
        }
    }
    return table;
}

// The argument must be the whole word in any letter case: CleanFiles matches, cleanfiles=1 does
// not.
bool Application::isCleanUpVerb(const QStringList &arguments)
{
    for (const char *verb : {"install", "uninstall", "cleanfiles"}) {
        for (const QString &argument : arguments) {
            if (argument.compare(QLatin1String(verb), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool Application::isXRayMode(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.compare(QLatin1String("xray"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Application::parseArguments(const QStringList &arguments)
{
    // The table is built before the lock is taken, so the mutex is held only for the assignment.
    const QHash<QString, QString> table = argumentTableOf(arguments);
    QMutexLocker lock(&d->mutex);
    d->arguments = table;
}

QString Application::dataFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString Application::databaseFile() const
{
    // Once openDatabase() has succeeded the path is fixed, and a later change of the setting does
    // not point this run at another file.
    if (!d->databaseFile.isEmpty())
        return d->databaseFile;
    // The X-ray mode has its own default file name, so by default the two modes do not share a
    // cache. A value in Server/datafile replaces the whole default name in both modes.
    const QString base = (d->xray ? QStringLiteral("xray_") : QStringLiteral("zuvelo_")) + Data::editionCode(0);
    const QString name = Settings().value(QStringLiteral("Server/datafile"), base).toString();
    return QStringLiteral("%1/%2.db").arg(dataFolder(), name);
}

QString Application::temporaryFolder() const
{
    return d->temporaryFolder;
}

bool Application::cleanFiles()
{
    // The file that the program opens; one that cannot be removed is moved aside, which is as
    // good: the next start makes a new cache.
    const QString path = databaseFile();
    bool removed = true;
    if (QFile::exists(path) && !QFile::remove(path)) {
        const QString aside = path + QStringLiteral(".old");
        // QFile::rename() does not overwrite an existing file, so the copy set aside by an earlier
        // clean-up has to go first.
        QFile::remove(aside);
        removed = QFile::rename(path, aside);
    }
    if (removed) {
        // These are SQLite's companion files. They belong to the removed database and must not lie
        // beside a new one of the same name, where SQLite could try to apply them. They stay when
        // the database itself stayed.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    d->temporaryFolder = prepareTemporaryFolder(QDir::tempPath(), userName());
    const QString title = tr("Ajutiste failide kustutamine");
    // Checks the disk once more: success is reported only if nothing is left at the path.
    if (!removed || QFile::exists(path)) {
        Notifier::warning(nullptr, title,
                          tr("Zuvelo programmi ajutiste failide kustutamine ebaõnnestus!\n\nPalun veenduge, et Zuvelo "
                             "programmid oleks suletud ja proovige uuesti."));
        return false;
    }
    Notifier::information(nullptr, title, tr("Zuvelo programmi ajutiste failide kustutamine õnnestus!"));
    return true;
}

// Opens the default connection, which later code fetches without a name. The path is stored only
// at the end, so after a failure databaseFile() still works it out from the settings.
bool Application::openDatabase()
{
    const QString path = databaseFile();
    // The local cache holds patients and their personal codes: its folder and file (and the
    // journal SQLite makes beside it with the file's mode) are the user's only.
    OwnerFiles::keepFolder(dataFolder());
    // Skipped when the folder does not exist, for example when a configured name contains a
    // subfolder nobody has made.
    if (QFileInfo(path).dir().exists())
        OwnerFiles::keepFile(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    // SQLite opens lazily: a file that cannot be read shows only at the first statement.
    QSqlQuery probe(db);
    // The order counts: open() must succeed before the probe statement can run, and the probe
    // forces SQLite to read the file header.
    if (!db.open() || !probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        qCritical() << "local database" << path << "does not open:" << db.lastError().text();
        db.close();
        return false;
    }
    QSqlQuery query(db);
    // Temporary tables and indexes are kept in memory instead of in files on disk.
    query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // SQLite honours the encoding only while the database is still empty; for an existing file the
    // statement changes nothing.
    query.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    CreateTables::checkSchemaVersion();
    if (query.exec(QStringLiteral("SELECT sqlite_version();")) && query.next())
        d->sqliteVersion = query.value(0).toString();
    d->databaseFile = path;
    return true;
}

// Returns false with startFailed set when the cache does not open or the wiring check fails. The
// initialized flag is set only at the very end, and setupData() and hideLogin() do nothing before
// that.
bool Application::initialize()
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(dataFolder());
    d->temporaryFolder = prepareTemporaryFolder(QDir::tempPath(), userName());
    // Not fatal: the program starts without the folder, and the two widgets are simply not told of
    // one.
    if (d->temporaryFolder.isEmpty()) {
        qWarning() << "no private temporary folder below" << QDir::tempPath();
    } else {
        DigiluguWidget::setTemporaryFolder(d->temporaryFolder);
        EtervisList::setTemporaryFolder(d->temporaryFolder);
    }
    if (!openDatabase()) {
        d->startFailed = true;
        Notifier::critical(nullptr, QStringLiteral("Zuvelo"),
                           tr("Kohalikku andmebaasi ei saa avada:\n%1\n\nPalun kontrollige, et kaustale oleks "
                              "kirjutamisõigus ja kettal oleks vaba ruumi.")
                               .arg(QDir::toNativeSeparators(databaseFile())));
        return false;
    }

    // Types carried by queued signals must be registered before the first such signal, so this
    // precedes the socket and its thread.
    qRegisterMetaType<QVector<int>>("QVector<int>");
    Data::registerTypes();
    Data::registerCitoTypes();
    registerBadgeTypes();
    initKitResources();
    // Each area gets what it needs of the others; what one leaves unset is named below.
    Install::patients(*this);
    Install::calendar(*this);
    Install::bills(*this);
    Install::reports(*this);
    Install::ehealth(*this);
    Install::messaging(*this);
    Install::pictures(*this);
    Install::tooth(*this);
    Install::session(*this);
    Install::manager(*this);
    Install::sessionWindow(*this);

    // A wiring step above may already have set the models through setModelUpdates(); the default
    // is made only if none did.
    if (!d->models)
        d->models = new CacheModels(this);
    d->print = new Print(this);
    // The windows of other areas print through the one print manager.
    Print::serveChartPrints();
    d->signing = std::make_unique<ApplicationSigningSession>(this);
    SigningSession::setInstance(d->signing.get());
    // A lookup given through the seams wins; otherwise clinics come from the cached clinic list.
    if (!d->seams.clinicLookup)
        d->seams.clinicLookup = [](uint clinicId) { return ClinicListModel::clinic(clinicId); };
    ClinicListModel::setLogoFolder(d->temporaryFolder);
    installDiagnosticsWriter();
    if (d->seams.beforeWiringCheck)
        d->seams.beforeWiringCheck();
    // Runs after all the installs and the optional hook, and before the socket exists, so a
    // program that lacks a part never contacts the server.
    if (!checkWiring("start-up")) {
        d->startFailed = true;
        return false;
    }

    d->socket = new Socket(this);
    QSize resolution(0, 0);
    // Without a screen the resolution is reported as 0 by 0.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resolution = screen->geometry().size();
    d->socket->setResolution(resolution);

    d->card = d->seams.cardMonitor ? d->seams.cardMonitor : createIdCardMonitor(this);
    d->login = new Login(d->socket, d->card, d->secrets);
    {
        // mainWindow() and loginWindow() read this pointer under the same lock, and the link calls
        // in from its own thread.
        QMutexLocker lock(&d->mutex);
        d->topWindow = d->login;
    }

    // Connect before start(), so that the first reader event is not lost. cardMonitorRunning
    // records that stop() is owed later.
    if (d->card->openContext()) {
        qRegisterMetaType<int>("ReaderEvent");
        // The login window shows the card's state first; a removed card that locks the session
        // then leaves "Puudub ligipääs" on it.
        connect(d->card, &CardMonitor::readerEvent, d->login, &Login::showCardStatus);
        connect(d->card, &CardMonitor::readerEvent, this, &Application::parseCardStatus);
        d->card->start();
        d->cardMonitorRunning = true;
    } else {
        // No card service: the login window gets one fixed status, as no events will follow.
        d->login->showCardStatus(0);
    }

    // All the link's signals are connected before start() below, so that no early state or login
    // answer is missed.
    connect(d->socket, &Socket::authorized, this, &Application::setupData);
    connect(d->socket, &Socket::customState, d->login, &Login::showSocketState);
    connect(d->socket, &Socket::selectDatabase, d->login, &Login::showDatabases);
    connect(d->socket, &Socket::Autologinblocked, d->login, &Login::Autologinblocked);
    connect(d->socket, &Socket::accessDenied, d->login, &Login::accessDenied);
    connect(d->socket, &Socket::loginThrottled, d->login, &Login::loginThrottled);
    connect(d->socket, &Socket::idCardPinRequired, this, &Application::askIdCardPin);

    // The window is visible before the link starts, so its first status messages have a place to
    // appear.
    d->login->show();
    if (d->seams.beforeLinkStart)
        d->seams.beforeLinkStart(d->socket);
    d->socket->start();
    // No login can have been answered yet: that takes a round trip on the link's thread.
    connectLoginDiagnostics();
    d->initialized = true;
    return true;
}

bool Application::isInitialized() const
{
    return d->initialized;
}

bool Application::startFailed() const
{
    return d->startFailed;
}

bool Application::isQuitting() const
{
    return d->quitting;
}

bool Application::isXRayMode() const
{
    return d->xray;
}

// ---- the hand-over ----

void Application::setupData(bool authorized)
{
    // Ignores an answer that arrives before start-up has finished or once teardown has begun.
    if (!d->initialized)
        return;
    d->login->setAuthorized(authorized);
    if (!authorized)
        return;
    // Copied from the login window so that the method stays fixed for the session, whatever is
    // selected there later.
    d->sessionMethod = d->login->authMethod();
    // Setting changes that could not be sent earlier go out now that there is an authorized link.
    d->settings.resendUnsent();

    if (d->models) {
        // This runs at every login, and a session can return to the login window many times. Each
        // disconnect removes the connection of the previous login; without it the slot would run
        // twice after the second login and three times after the third.
        disconnect(d->socket, &Socket::receivedCompany, d->models, &ModelUpdates::updateCompany);
        connect(d->socket, &Socket::receivedCompany, d->models, &ModelUpdates::updateCompany);
        disconnect(d->socket, qOverload<const Data::Response &>(&Socket::receivedPatient), d->models,
                   &ModelUpdates::updatePatient);
        connect(d->socket, qOverload<const Data::Response &>(&Socket::receivedPatient), d->models,
                &ModelUpdates::updatePatient);
        disconnect(d->socket, qOverload<const Data::Patient &>(&Socket::receivedPatient), d->models,
                   &ModelUpdates::rememberPatient);
        connect(d->socket, qOverload<const Data::Patient &>(&Socket::receivedPatient), d->models,
                &ModelUpdates::rememberPatient);
        disconnect(d->socket, &Socket::receivedUser, d->models, &ModelUpdates::updateUser);
        connect(d->socket, &Socket::receivedUser, d->models, &ModelUpdates::updateUser);
    }

    d->login->showWaitText(tr("laen tabeleid"));
    // One builder per login. It deletes itself through deleteLater() on either outcome, finished
    // or timed out.
    auto *tables = new CreateTables(this, this);
    // The shared lists follow the new session's tables and settings before any window shows them.
    connect(tables, &CreateTables::stop, this, [] {
        if (Model *model = Model::instance())
            model->refreshForLogin();
    });
    // Slots run in the order they were connected: the shared lists are refreshed first, then this
    // opens the window that shows them. Swapping the two would show the previous session's lists.
    connect(tables, &CreateTables::stop, this, &Application::hideLogin);
    connect(tables, &CreateTables::stop, tables, &QObject::deleteLater);
    // After a timeout the login window stays up and is told of the failure; hideLogin() is not
    // reached.
    connect(tables, &CreateTables::timedOut, d->login, &Login::refreshFailed);
    connect(tables, &CreateTables::timedOut, tables, &QObject::deleteLater);
    // Started last, when both outcomes have their receivers.
    tables->refresh();
}

// Opens the working window once the tables are in place. The window is created at the first login
// and reused at later ones, but its session is loaded each time.
void Application::hideLogin()
{
    if (!d->initialized)
        return;
    d->login->hide();
    // Only an ID-card session needs to notice the card leaving. For other methods the monitor
    // stops here, and nothing in this class starts it again.
    if (d->sessionMethod != Data::IdCardAuthMethod && d->card && d->cardMonitorRunning) {
        d->card->stop();
        d->cardMonitorRunning = false;
    }
    if (!d->mainWindow && !d->pictureWindow) {
        if (d->xray) {
            d->pictureWindow = new PictureWindow;
            d->pictureWindow->initModels();
        } else {
            // The openers are handed over right after construction, because checkWiring() below
            // asks the window what it lacks.
            d->mainWindow = new MainWindow;
            Install::mainWindow(*this, *d->mainWindow);
        }
    }
    QWidget *window = d->pictureWindow ? static_cast<QWidget *>(d->pictureWindow) : d->mainWindow;
    {
        QMutexLocker lock(&d->mutex);
        d->topWindow = window;
    }
    // The second check covers the main window, which did not exist at start-up.
    if (!checkWiring("login")) {
        d->startFailed = true;
        // exit() only ends the event loop and returns here, so the return is needed to keep the
        // window from being loaded and shown.
        exit(1);
        return;
    }
    if (d->pictureWindow)
        d->pictureWindow->setupSession();
    else if (!d->mainWindow->loadSession())
        return;
    window->show();
}

// Gathers the names of everything not yet connected: the registered hooks, the settings writer and
// the main window's openers. An empty list means the wiring is complete.
QStringList Application::unwired() const
{
    QStringList unset = Wiring::unset(d->mainWindow != nullptr);
    // Without its writer every change of a setting stays in this program, unsent, and nothing
    // else says so.
    if (!d->settings.hasWriter())
        unset << Wiring::kindName(Wiring::Table) + QStringLiteral(" ServerSettings::writer");
    // The window made from the gathered openers lacks what they lack: each is named once.
    if (d->mainWindow) {
        for (const QString &name : d->mainWindow->unwired()) {
            const QString line = Wiring::kindName(Wiring::Opener) + QLatin1Char(' ') + name;
            if (!unset.contains(line))
                unset << line;
        }
    }
    return unset;
}

// Logs every gap but blocks only in strict mode; otherwise it returns true even with gaps in the
// list.
bool Application::checkWiring(const char *moment) const
{
    const QStringList unset = unwired();
    for (const QString &name : unset)
        qCritical().noquote() << "unwired at" << moment << "-" << name;
    return unset.isEmpty() || !Wiring::strict();
}

void Application::parseCardStatus(int event)
{
    if (event != 4 || !d->login)
        return;
    // Only a session that the card opened keeps the monitor running, so only such a session
    // locks when the card leaves the reader.
    returnToLogin();
}

void Application::askIdCardPin()
{
    if (!d->login)
        return;
    // The link came back but the PIN is never kept: the session waits behind the login window
    // until the user gives PIN1 again.
    returnToLogin();
    d->login->setInfoText(tr("Ühendus serveriga taastus. Jätkamiseks sisestage uuesti PIN1."), false);
}

// The windows are hidden, not deleted, so open work survives until hideLogin() shows them again
// after the next login.
void Application::returnToLogin()
{
    if (d->mainWindow)
        d->mainWindow->hide();
    if (d->pictureWindow)
        d->pictureWindow->hide();
    {
        // The login window becomes the top window again, so messages and status texts find it as
        // their parent.
        QMutexLocker lock(&d->mutex);
        d->topWindow = d->login;
    }
    d->login->setAuthorized(false);
    d->login->show();
}

void Application::setAction(QWidget *old, QWidget *now)
{
    Q_UNUSED(old)
    if (!now)
        return;
    // The focus sits on an inner widget, while the shortcut has to hang on its top-level window.
    // Popup menus are left out.
    QWidget *window = now->window();
    if (!window || qobject_cast<QMenu *>(window))
        return;
    // Focus moves often within one window; the check keeps the action from being added again.
    if (!window->actions().contains(d->closeAction))
        window->addAction(d->closeAction);
}

void Application::closeWindow()
{
    QWidget *window = activeWindow();
    // A dialog is rejected, so its caller gets the same result as from Cancel. Other windows get
    // an ordinary close, and without an active window nothing happens.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else if (window)
        window->close();
}

// ---- settings ----

QVariant Application::value(const QByteArray &key, int level, const QVariant &defaultValue) const
{
    return d->settings.value(key, level, defaultValue);
}

QVariant Application::value(const QByteArray &key, const QVariant &defaultValue) const
{
    // Without a level the value is looked up at user level.
    return d->settings.value(key, Data::UserLevel, defaultValue);
}

bool Application::setValue(const QByteArray &key, const QVariant &value, int level)
{
    return d->settings.setValue(key, value, level);
}

void Application::setValue(const QByteArray &key, int level, const QVariant &value)
{
    d->settings.setValue(key, value, level);
}

ServerSettings &Application::serverSettings()
{
    return d->settings;
}

QVariantMap Application::valuesContaining(const QByteArray &text, int level) const
{
    return d->settings.valuesContaining(text, level);
}

QVariantMap Application::values(int level, const QString &key) const
{
    return valuesContaining(key.toUtf8(), level);
}

void Application::updateSettings(const Data::Response &list)
{
    d->settings.update(list);
    // The flag is kept in a member so that specialtiesEnabled() needs no lookup; each settings
    // update overwrites what setSpecialtiesEnabled() put there.
    d->specialties = value("Specialtys/enabled", Data::FirmLevel, false).toBool();
}

// What the link trusts is the machine's to say: a user's own file must not add an authority or
// a host to follow a redirect to.
static bool machineOnly(const QString &key)
{
    return key == QLatin1String("Server/caFile") || key == QLatin1String("Server/trustedHosts");
}

bool Application::hasSetting(const QString &key) const
{
    // Must follow the same rule as setting(): a machine-only key found in the user's file counts
    // as absent.
    return (!machineOnly(key) && Settings().contains(key)) || SettingsSystem().contains(key);
}

QVariant Application::setting(const QString &key, const QVariant &defaultValue) const
{
    // The user's file first, then the machine's (where an administrator names the server and
    // its certificate authority).
    const Settings user;
    if (!machineOnly(key) && user.contains(key))
        return user.value(key, defaultValue);
    return SettingsSystem().value(key, defaultValue);
}

void Application::setSetting(const QString &key, const QVariant &value)
{
    // Writes to the user's file. A key that machineOnly() names would be stored there but never
    // read back by setting().
    Settings().setValue(key, value);
}

// ---- the session ----

QDateTime Application::currentDateTime() const
{
    // The clock is set when the server's time arrives and read from other places, so both sides
    // take the lock.
    QMutexLocker lock(&d->mutex);
    return d->clock.currentDateTime();
}

void Application::setDateTime(const QDateTime &dateTime)
{
    QMutexLocker lock(&d->mutex);
    d->clock.setServerTime(dateTime);
}

Data::User Application::user() const
{
    QMutexLocker lock(&d->mutex);
    return d->user;
}

void Application::setUser(const Data::User &user)
{
    QMutexLocker lock(&d->mutex);
    d->user = user;
}

Data::Clinic Application::clinic() const
{
    QMutexLocker lock(&d->mutex);
    return d->clinic;
}

void Application::setClinic(const Data::Clinic &clinic)
{
    QMutexLocker lock(&d->mutex);
    d->clinic = clinic;
}

void Application::setClinic(uint clinicId)
{
    // The lookup runs before setClinic() takes the mutex, so it may itself call methods that lock.
    // With no lookup set, the current clinic becomes an empty one.
    const Data::Clinic found = d->seams.clinicLookup ? d->seams.clinicLookup(clinicId) : Data::Clinic();
    setClinic(found);
}

QString Application::language() const
{
    QMutexLocker lock(&d->mutex);
    return d->language;
}

void Application::setLanguage(const QString &code)
{
    // language() takes and releases the mutex itself, so the comparison must stay outside the
    // locked block below. Setting the same language again keeps the cached tables.
    if (code != language()) {
        // The code tables carry texts in the language; the next refresh fetches them all.
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (db.isOpen()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("DELETE FROM tableStatus"));
        }
    }
    {
        QMutexLocker lock(&d->mutex);
        d->language = code;
    }
    applyLocale(code);
    // The translators were installed in the constructor; loading replaces their content. For et
    // the files are :/translations/et and :/translations/qtet.
    d->appTranslator.load(QStringLiteral(":/translations/") + code);
    d->qtTranslator.load(QStringLiteral(":/translations/qt") + code);
}

int Application::sessionMethod() const
{
    return d->sessionMethod;
}

namespace {
// Gives every caller the certificate in DER form, whichever encoding came in. Bytes that do not
// parse give an empty array.
QByteArray derOf(const QByteArray &bytes, QSsl::EncodingFormat format)
{
    const QSslCertificate certificate(bytes, format);
    return certificate.isNull() ? QByteArray() : certificate.toDer();
}
} // namespace

QByteArray Application::loginCertificate() const
{
    // The Mobile-ID service hands its certificate over as text.
    return derOf(d->socket->loginCertificate(),
                 d->sessionMethod == Data::MobileIdAuthMethod ? QSsl::Pem : QSsl::Der);
}

QByteArray Application::signingCertificate() const
{
    // An ID-card session reads the certificate from the card while one is in the reader; otherwise
    // the one held by the socket is used.
    if (d->sessionMethod == Data::IdCardAuthMethod && d->card && d->card->openContext() && d->card->hasCard())
        return d->card->signingCertificate();
    return derOf(d->socket->signingCertificate(), QSsl::Der);
}

QByteArray Application::signerCertificate() const
{
    // Other login methods yield an empty certificate here, even if the socket holds one.
    const bool signs = d->sessionMethod == Data::IdCardAuthMethod || d->sessionMethod == Data::MobileIdAuthMethod;
    return signs ? loginCertificate() : QByteArray();
}

QByteArray Application::sessionCertificate() const
{
    switch (d->sessionMethod) {
    case Data::IdCardAuthMethod:
        return derOf(d->socket->loginCertificate(), QSsl::Der);
    // A Mobile-ID session is represented by its signing certificate, an ID-card session by its
    // login certificate, and any other by none.
    case Data::MobileIdAuthMethod:
        return signingCertificate();
    default:
        return QByteArray();
    }
}

Socket *Application::socket() const
{
    return d->socket;
}

Print *Application::print() const
{
    return d->print;
}

Login *Application::login() const
{
    return d->login;
}

// Returns the window now on top, which is the login window while the session is locked;
// sessionWindow() gives the main window itself.
QWidget *Application::mainWindow() const
{
    QMutexLocker lock(&d->mutex);
    return d->topWindow;
}

MainWindow *Application::sessionWindow() const
{
    return d->mainWindow;
}

PictureWindow *Application::pictureWindow() const
{
    return d->pictureWindow;
}

QSystemTrayIcon *Application::trayIcon() const
{
    return d->trayIcon;
}

CardMonitor *Application::cardMonitor() const
{
    return d->card;
}

void Application::setModelUpdates(ModelUpdates *models)
{
    d->models = models;
}

QHash<QString, QString> Application::argumentTable() const
{
    QMutexLocker lock(&d->mutex);
    return d->arguments;
}

int Application::screenDpi() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Rounds to the nearest whole number: 119.6 becomes 120 and 96.4 becomes 96. Without a screen
    // the result is 96.
    return screen ? int(std::floor(screen->logicalDotsPerInchX() + 0.5)) : 96;
}

QString Application::sqliteVersion() const
{
    return d->sqliteVersion;
}

// Reads the executable itself and returns its SHA-1 as 40 hexadecimal digits, or an empty string
// when the file cannot be opened or read.
QString Application::programFileHash() const
{
    QFile file(applicationFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool Application::isEstonian() const
{
    // Decided by the clinic with id 1, not by the current one; false while no lookup is set.
    return d->seams.clinicLookup && ClinicListModel::isEstonianFirm(d->seams.clinicLookup(1));
}

QByteArray Application::personalCode() const
{
    return d->socket ? d->socket->ssid() : QByteArray();
}

QString Application::imageBankAccount(uint clinicId) const
{
    const Data::Clinic current = clinic();
    Data::Clinic chosen = current;
    // The current clinic is used as it is held; only another id goes through the lookup, and gives
    // an empty clinic if there is none.
    if (uint(current.id()) != clinicId)
        chosen = d->seams.clinicLookup ? d->seams.clinicLookup(clinicId) : Data::Clinic();
    // The rules receive the local account setting, the chosen clinic and a reader for firm-level
    // settings, so they need no access to the application.
    return SessionRules::imageBankAccount(Settings().value(QStringLiteral("PP/accNr")).toString(), chosen,
                                          [this](const QByteArray &key) { return value(key, Data::FirmLevel, QVariant()); });
}

bool Application::hasImageBankAccount(uint clinicId) const
{
    // Id 0 means the current clinic here; imageBankAccount() itself gives 0 no such meaning.
    return !imageBankAccount(clinicId == 0 ? uint(clinic().id()) : clinicId).isEmpty();
}

bool Application::requireCardAuthentication(const QString &title, const QString &message, bool show,
                                             bool idCardOnly) const
{
    // True means the session's login method is accepted. With show false the question is asked
    // silently; an empty title or message is replaced by a default text.
    if (!SessionRules::cardAuthenticationRefused(d->sessionMethod, idCardOnly))
        return true;
    if (show)
        Notifier::warning(nullptr, title.isEmpty() ? tr("Viga") : title,
                          message.isEmpty() ? SessionRules::cardAuthenticationMessage(idCardOnly) : message);
    return false;
}

bool Application::specialtiesEnabled() const
{
    return d->specialties;
}

void Application::setSpecialtiesEnabled(bool enabled)
{
    d->specialties = enabled;
}

bool Application::hideApps() const
{
    return d->hideApps;
}

bool Application::toggleHideApps()
{
    d->hideApps = !d->hideApps;
    return d->hideApps;
}

// ---- what the link and the cache need ----

QObject *Application::loginWindow()
{
    QMutexLocker lock(&d->mutex);
    // Null unless the login window is the one on top, which is how callers learn whether the
    // session is at the login.
    return d->topWindow && d->topWindow == d->login ? d->login : nullptr;
}

void Application::showLoginStatus(const QString &text, bool error)
{
    // Shown only while the login window is on top; showStatus() below writes to it even when it is
    // hidden.
    if (auto *login = qobject_cast<Login *>(loginWindow()))
        login->showStatus(text, error);
}

void Application::saveCalendarRoom(const Data::CalendarRoom &room)
{
    // Called on the link's thread: the cache queues the write to the thread that owns its
    // connection (the only thread Qt lets use it), in the order pushed.
    CreateTables::saveCalendarRoom(room);
}

void Application::applyPushedMaterial(const Data::Material &material)
{
    // Applied to the list and the cache only, on the thread that owns them (this is called on the
    // link's thread); a material the server pushed is never pushed back.
    if (ModelUpdates *models = d->models)
        QMetaObject::invokeMethod(models, [models, material] { models->applyPushedMaterial(material); }, Qt::AutoConnection);
}

IdCardSigner *Application::idCard()
{
    return d->card ? d->card->signer() : nullptr;
}

void Application::warn(const QString &title, const QString &text)
{
    // Always queued, so a caller on the link's thread returns at once and the message box opens on
    // the application's thread. Its parent is chosen when it opens, not when it was asked for.
    QMetaObject::invokeMethod(
        this, [this, title, text] { Notifier::warning(mainWindow(), title, text); }, Qt::QueuedConnection);
}

QByteArray Application::database() const
{
    return d->socket ? d->socket->database() : QByteArray();
}

Socket *Application::link()
{
    return d->socket;
}

bool Application::write(const QVariant &message)
{
    // The settings send through this. False tells them the message did not go out, which is also
    // the answer while there is no socket.
    return d->socket && d->socket->write(message);
}

void Application::showStatus(const QString &text, bool error)
{
    if (d->login)
        d->login->showStatus(text, error);
}

void Application::applyModelAnswer(const Data::Response &response)
{
    if (d->models)
        d->models->applyModelAnswer(response);
}
