#pragma once

#include "client/lib/singleapplication/singleapplication.h"
#include "client/src/cache/cachehost.h"
#include "client/src/link/linkhost.h"
#include "data/records/clinic.h"
#include "data/records/servermessage.h"
#include "data/records/user.h"
#include "data/stream/response.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class ApplicationPrivate;
class CardMonitor;
class Login;
class MainWindow;
class ModelUpdates;
class PictureWindow;
class Print;
class QSystemTrayIcon;
class SecretStore;
class ServerMessages;
class ServerSettings;
class Socket;

// What the application takes from outside instead of its own parts; tests give stand-ins.
struct ApplicationSeams
{
    CardMonitor *cardMonitor = nullptr; // null: the ID-card manager; not owned
    SecretStore *secrets = nullptr;     // null: the desktop's secret service; not owned
    // Runs right before the link's thread starts.
    std::function<void(Socket *)> beforeLinkStart;
    // Runs once everything is installed, right before the start-up check of the wiring.
    std::function<void()> beforeWiringCheck;
    // A clinic of the local clinic table by id; empty when unknown.
    std::function<Data::Clinic(uint clinicId)> clinicLookup;
};

// The program as a whole: one running instance per user and program file, the local cache,
// the link to the practice server, the login and the session window, the server-side settings
// by level and the session's state (user, clinic, server time, language).
class Application : public SingleApplication, public LinkHost, public CacheHost
{
    Q_OBJECT

public:
    static constexpr const char *Version = "2.10.38.260810 ";

    Application(int &argc, char **argv, bool extraInstanceAllowed, const ApplicationSeams &seams = ApplicationSeams());
    ~Application() override;

    static Application *instance();

    // ---- start-up ----
    // The argument table of a command line: "host", "port" and "ini".
    static QHash<QString, QString> argumentTableOf(const QStringList &arguments);
    static bool isCleanUpVerb(const QStringList &arguments);
    static bool isXRayMode(const QStringList &arguments);
    void parseArguments(const QStringList &arguments);
    // Removes the local database and the temporary files; true when nothing is left behind.
    bool cleanFiles();
    bool initialize();
    // Every hook, static hook, registration and opener the program left unset, by name (the
    // openers once the session window is there).
    QStringList unwired() const;
    // Logs each unset one as critical, saying at which moment; false when one is unset and the
    // build or the environment is strict (a debug build, ZUVELO_STRICT_WIRING, CI=true): the
    // program then does not go on.
    bool checkWiring(const char *moment) const;
    bool openDatabase();
    bool isInitialized() const;
    // The set-up failed (no local database): the program ends with an error.
    bool startFailed() const;
    bool isQuitting() const;
    bool isXRayMode() const;
    // The local database file that the program opens.
    QString databaseFile() const;
    QString dataFolder() const;
    QString temporaryFolder() const;

    // ---- server-side settings by level ----
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override;
    // Level 2.
    QVariant value(const QByteArray &key, const QVariant &defaultValue = QVariant()) const;
    bool setValue(const QByteArray &key, const QVariant &value, int level);
    QVariantMap valuesContaining(const QByteArray &text, int level) const;
    // The three tables themselves, made with their writer (the wiring check names a missing one).
    ServerSettings &serverSettings();

    // ---- the session ----
    QDateTime currentDateTime() const override;
    Data::User user() const override;
    Data::Clinic clinic() const override;
    QString language() const override;
    void setLanguage(const QString &code);
    // Data::AuthMethod of the session that the server accepted; 0 before.
    int sessionMethod() const;
    // The session's certificates in DER; empty when there is none.
    QByteArray loginCertificate() const;
    QByteArray signingCertificate() const;
    QByteArray sessionCertificate() const;
    // The certificate (DER) the session's Fund queries are signed with: the ID card's
    // authentication certificate or the Mobile-ID certificate of the login; empty otherwise.
    QByteArray signerCertificate() const;

    Socket *socket() const;
    // The print service, made once with the application.
    Print *print() const;
    Login *login() const;
    // The window to parent dialogs on: the login window, then the session window.
    QWidget *mainWindow() const;
    MainWindow *sessionWindow() const;
    PictureWindow *pictureWindow() const;
    QSystemTrayIcon *trayIcon() const;
    CardMonitor *cardMonitor() const;
    void setModelUpdates(ModelUpdates *models);

    // ---- server messages, crash reports and diagnostics ----
    ServerMessages *serverMessages() const;
    void downloadUpdate();
    void checkProgramHash(const Data::ServerMessage &msg);
    void sendCrashReport();
    void logDbgHelpStatus();
    void logXrayEnabledDevices();
    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QHash<QString, QString> argumentTable() const;
    int screenDpi() const override;
    QString sqliteVersion() const;
    QString programFileHash() const;
    bool isEstonian() const;
    QByteArray personalCode() const;

    QString imageBankAccount(uint clinicId) const;
    bool hasImageBankAccount(uint clinicId) const;
    bool requireCardAuthentication(const QString &title = QString(), const QString &message = QString(),
                                   bool show = true, bool idCardOnly = false) const;

    bool specialtiesEnabled() const;
    void setSpecialtiesEnabled(bool enabled);
    bool hideApps() const;
    bool toggleHideApps();

    // The Mobile-ID number of the session ("+372...").
    QString mobileNumber;

    // ---- what the link and the cache need ----
    QObject *applicationObject() override { return this; }
    QObject *loginWindow() override;
    void showLoginStatus(const QString &text, bool error) override;
    QHash<QString, QString> arguments() const override { return argumentTable(); }
    void setValue(const QByteArray &key, int level, const QVariant &value) override;
    QVariantMap values(int level, const QString &key) const override;
    bool hasSetting(const QString &key) const override;
    QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const override;
    void setSetting(const QString &key, const QVariant &value) override;
    void saveCalendarRoom(const Data::CalendarRoom &room) override;
    void applyPushedMaterial(const Data::Material &material) override;
    IdCardSigner *idCard() override;
    void warn(const QString &title, const QString &text) override;
    QByteArray database() const override;
    Socket *link() override;
    bool write(const QVariant &message) override;
    void showStatus(const QString &text, bool error) override;
    void applyModelAnswer(const Data::Response &response) override;

public slots:
    void closeWindow();
    void hideLogin();
    void setAction(QWidget *old, QWidget *now);
    void setupData(bool authorized);
    void parseCardStatus(int event);
    void askIdCardPin();
    void setDateTime(const QDateTime &dateTime) override;
    void setUser(const Data::User &user) override;
    void setClinic(const Data::Clinic &clinic) override;
    void setClinic(uint clinicId) override;
    void updateSettings(const Data::Response &list) override;
    void processServerMessage(const Data::ServerMessage &msg) override;
    void trayMsgClicked();

private:
    // Hides the session windows behind the login window, whose page asks for the login again.
    void returnToLogin();
    void installSupportServices();
    void installDiagnosticsWriter();
    void connectLoginDiagnostics();
    void removeSupportServices();

    ApplicationPrivate *d;
};
