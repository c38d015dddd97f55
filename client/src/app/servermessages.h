#pragma once

#include "data/records/servermessage.h"

#include <QObject>
#include <QUrl>

#include <functional>

class QSystemTrayIcon;

// What the practice server pushes to the workstation (update notices, forced updates, quit,
// remote support, maintenance, messages of other users) turned into its effect.
class ServerMessages : public QObject
{
    Q_OBJECT

public:
    struct ChangeLogEntry
    {
        QString version;
        QString date;
        QString content;
    };

    // What the messages act on besides the link; the application gives its own parts, tests
    // their stand-ins.
    struct Environment
    {
        std::function<QString()> programPath;
        std::function<bool(const QString &, const QStringList &)> start;
        std::function<void(int)> quit;
        std::function<void(const QUrl &)> openUrl;
        std::function<void(const QString &title, const QString &text, int msecs)> showTrayMessage;
        // The login window shows that the program is being updated, with the download's progress.
        std::function<void()> downloadStarting;
        std::function<void(qulonglong received, uint total)> downloadProgress;
        std::function<QWidget *()> mainWindow;
        std::function<void()> stopCardMonitor;
        std::function<void()> openMaintainer;
        // The signed-in user's own server settings (level 2).
        std::function<QVariant(const QByteArray &key, const QVariant &defaultValue)> userValue;
        std::function<void(const QByteArray &key, const QVariant &value)> setUserValue;
    };

    static constexpr int OwnBuild = 260810;

    ServerMessages(QSystemTrayIcon *tray, QObject *parent = nullptr);

    Environment &environment() { return m_environment; }

    void process(const Data::ServerMessage &message);
    void trayMessageClicked();
    void downloadUpdate();
    void checkProgramHash(const Data::ServerMessage &message);

    // The releases newer than the running program, in the order of the server's list.
    static QList<ChangeLogEntry> newerReleases(const QByteArray &json);
    static QString noticeText(const QList<ChangeLogEntry> &entries);
    static QString changeLogHtml(const QList<ChangeLogEntry> &entries);
    // The maker's web site (a setting).
    static QUrl webPage();
    // Links from outside are opened only when they are https.
    void openOutsideLink(const QUrl &url);

private:
    void showUpdateNotice(const Data::ServerMessage &message);
    void forcedUpdate(const Data::ServerMessage &message);
    void remoteSupport(const Data::ServerMessage &message);
    void maintenanceStop();
    void userMessage(const Data::ServerMessage &message);

    QSystemTrayIcon *m_tray;
    Environment m_environment;
};
