/*
 * Holds the state behind Application, which its methods reach through the d pointer. The server
 * settings must be given their writer at construction, while the other members start from defaults
 * and are filled in later. The fields that the link's thread reads share one mutex.
 */
#pragma once

#include "client/src/app/application.h"
#include "client/src/app/serverclock.h"
#include "client/src/settings/serversettings.h"
#include "idcard/signingsession.h"

#include <QMutex>
#include <QPointer>
#include <QTranslator>

#include <memory>

class Print;
class ServerMessages;

class QAction;
class CreateTables;

class ApplicationPrivate
{
public:
    // The server-side settings are made with their way to the server.
    explicit ApplicationPrivate(ServerSettings::Writer settingsWriter) : settings(std::move(settingsWriter)) {}

    // A QPointer turns null by itself when the widget is destroyed, so a closed window never
    // leaves a dangling pointer here.
    QPointer<QWidget> topWindow;
    Login *login = nullptr;
    Socket *socket = nullptr;
    MainWindow *mainWindow = nullptr;
    PictureWindow *pictureWindow = nullptr;
    bool initialized = false;
    bool startFailed = false;
    bool hideApps = false;
    bool specialties = false;
    bool quitting = false;
    bool xray = false;
    QAction *closeAction = nullptr;
    Data::Clinic clinic;
    ServerClock clock;
    Data::User user;
    int sessionMethod = 0;
    std::unique_ptr<SigningSession> signing;
    Print *print = nullptr;
    QHash<QString, QString> arguments;
    ServerSettings settings;
    QString language = QStringLiteral("et");
    QString sqliteVersion = QStringLiteral("3");
    QString databaseFile;
    QString temporaryFolder;
    QTranslator appTranslator;
    QTranslator qtTranslator;
    QSystemTrayIcon *trayIcon = nullptr;
    CardMonitor *card = nullptr;
    // Kept beside the card pointer because that stays set after the monitor has been stopped.
    bool cardMonitorRunning = false;
    std::unique_ptr<SecretStore> ownSecrets;
    SecretStore *secrets = nullptr;
    QPointer<ModelUpdates> models;
    ApplicationSeams seams;
    ServerMessages *serverMessages = nullptr;
    // What qInstallMessageHandler returned, put back by removeSupportServices; null brings back
    // Qt's default handler.
    QtMessageHandler previousMessageHandler = nullptr;
    // What the link's thread reads: user, clinic, clock, language, arguments, top window.
    mutable QMutex mutex;
};
