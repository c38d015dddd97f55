// The application's side of the server's messages, the crash reports and the diagnostics.

#include "client/src/app/application.h"

#include "client/src/app/application_p.h"
#include "client/src/app/cardmonitor.h"
#include "client/src/app/crashhandler.h"
#include "client/src/app/diagnostics.h"
#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/modalbox.h"
#include "client/src/app/servermessages.h"
#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QtDebug>

// The tray icon must be in place before this runs: one made later would neither reach
// ServerMessages nor have its clicks connected.
void Application::installSupportServices()
{
    d->previousMessageHandler = qInstallMessageHandler(&Application::messageHandler);
    connect(this, &QCoreApplication::aboutToQuit, this, [] { setCrashQuitting(true); });

    d->serverMessages = new ServerMessages(d->trayIcon, this);
    ServerMessages::Environment &environment = d->serverMessages->environment();
    // The callbacks read the members of d when they are called, not now, so windows made or
    // removed later are still seen correctly.
    environment.downloadStarting = [this] {
        if (!d->login)
            return;
        d->login->setInfoText(tr("Programmi uuendamine"), false);
        // findChild searches the whole widget tree and gives null when nothing matches, so a login
        // window without tabs or a bar is left as it is.
        if (auto *tabs = d->login->findChild<QTabWidget *>())
            tabs->setEnabled(false);
        if (auto *progress = d->login->findChild<QProgressBar *>()) {
            progress->setMaximum(100);
            progress->show();
        }
    };
    environment.downloadProgress = [this](qulonglong received, uint total) {
        if (d->login)
            d->login->updateDownloadProgress(received, total);
    };
    environment.mainWindow = [this] { return static_cast<QWidget *>(d->mainWindow); };
    // Most desktops have no tray: the session window shows the notice instead.
    environment.showTrayMessage = [this](const QString &title, const QString &text, int msecs) {
        // With neither a session window nor a tray icon the notice is dropped.
        if (d->mainWindow)
            d->mainWindow->notify(title, text, msecs);
        else if (d->trayIcon)
            d->trayIcon->showMessage(title, text, QSystemTrayIcon::Information, msecs);
    };
    environment.stopCardMonitor = [this] {
        // The flag makes a repeated call harmless: the first one stops the monitor and clears it,
        // the next finds it false.
        if (d->card && d->cardMonitorRunning) {
            d->card->stop();
            d->cardMonitorRunning = false;
        }
    };
    if (d->trayIcon)
        connect(d->trayIcon, &QSystemTrayIcon::messageClicked, this, &Application::trayMsgClicked);
}

void Application::installDiagnosticsWriter()
{
    // Set before the start-up check, which names a log that has no way to the server; the
    // messages logged before the link is made are only printed.
    Diagnostics::setWriter([](const QVariant &request) {
        // The link is looked up anew for each request, so the writer can be set before the link
        // exists and holds no pointer to it.
        if (Socket *socket = Socket::instance())
            socket->write(request);
    });
}

// The link must already be made, since its signal is connected here. Passing the application as
// context makes Qt run the lambda in the application's thread, which the message box in
// sendCrashReport needs.
void Application::connectLoginDiagnostics()
{
    connect(d->socket, &Socket::authorized, this, [this](bool authorized) {
        if (!authorized)
            return;
        // The two diagnostic lines come first because the crash report may wait for the user's
        // answer.
        logDbgHelpStatus();
        logXrayEnabledDevices();
        sendCrashReport();
    });
}

void Application::removeSupportServices()
{
    // The link goes before the application: nothing may be handed to it any more.
    Diagnostics::setWriter(nullptr);
    qInstallMessageHandler(d->previousMessageHandler);
}

ServerMessages *Application::serverMessages() const
{
    return d->serverMessages;
}

// Needs installSupportServices to have run, as that creates the object; the same holds for the
// three forwarding methods that follow.
void Application::processServerMessage(const Data::ServerMessage &msg)
{
    d->serverMessages->process(msg);
}

void Application::trayMsgClicked()
{
    d->serverMessages->trayMessageClicked();
}

void Application::downloadUpdate()
{
    d->serverMessages->downloadUpdate();
}

void Application::checkProgramHash(const Data::ServerMessage &msg)
{
    d->serverMessages->checkProgramHash(msg);
}

// Static because Qt takes a plain function pointer as message handler, with no object attached.
void Application::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Diagnostics::messageHandler(type, context, text);
}

void Application::logDbgHelpStatus()
{
    // Without noquote and nospace Qt would put quotes around the string and escape characters in
    // it. The line then passes through messageHandler like other log output.
    qDebug().noquote().nospace() << dbgHelpLine(dbgHelpStatus());
}

void Application::logXrayEnabledDevices()
{
    qDebug().noquote().nospace() << Diagnostics::xrayDevicesLine();
}

// Sends nothing when no crash was recorded. Otherwise the report goes out whatever the user
// answers; the answer only decides whether the dump file goes with it. If the dump file is gone,
// no question is asked and attach stays false.
void Application::sendCrashReport()
{
    const auto crash = readLastCrash();
    if (!crash)
        return;
    bool attach = false;
    if (QFile::exists(crash->first)) {
        // The dump holds no memory contents, but it leaves the workstation only when the user agrees.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Zuvelo"),
                        tr("Zuvelo programm lõpetas eelmisel korral töö vea tõttu.\nKas saata kasutajatoele koos "
                           "veateatega ka tõrkefail?"),
                        QMessageBox::Yes | QMessageBox::No, mainWindow());
        box.setDefaultButton(QMessageBox::Yes);
        ModalBox::exec(&box);
        // Only a click on Yes sets this; No or closing the box leaves the dump on the workstation.
        attach = box.clickedButton() == box.button(QMessageBox::Yes);
    }
    Data::Request request(Data::LogMessageType, QString());
    const QVariantMap parameters = crashReportParameters(crash->first, crash->second, attach);
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        request.setParameter(it.key(), it.value());
    write(request.toVariant());
}
