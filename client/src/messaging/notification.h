#pragma once

// A short desktop notice: a balloon of the application's tray icon with a title and a text.
// Every notice is an object of its own that reports clicks on it as actions and frees itself
// once it has been shown for its time.

#include "client/src/kit/hooktable.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QSystemTrayIcon;

class Notification : public QObject
{
    Q_OBJECT

public:
    // How long a notice shows, and lives.
    static constexpr int ShowMs = 10000;

    static Notification *show(const QString &title, const QString &message);

    // The application's tray icon (the application sets it).
    static void setTrayIcon(QSystemTrayIcon *tray);
    static QSystemTrayIcon *trayIcon();
    // Where tray messages go: the tray icon unless the application or a test routes them
    // elsewhere (a desktop without a tray shows them in the main window).
    using MessageShower = std::function<void(const QString &title, const QString &text, int msecs)>;
    static void setMessageShower(const MessageShower &shower);
    static void showTrayMessage(QSystemTrayIcon *tray, const QString &title, const QString &text, int msecs);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QList<QAction *> actions() const { return m_actions; }
    void setActions(const QList<QAction *> &actions, QAction *defaultAction);
    uint handle() const { return m_handle; }
    void setHandle(uint handle) { m_handle = handle; }
    bool isTimerActive() const { return m_timer.isActive(); }

signals:
    void defaultActionTriggered();
    void actionTriggered(QAction *action);
    void timeout();

public slots:
    void odActionTriggered(uint handle, const QString &key);
    void trayActivated();

private:
    Notification(const QString &title, const QString &message);

    QString m_title;
    QString m_message;
    QTimer m_timer;
    QAction *m_defaultAction = nullptr;
    QList<QAction *> m_actions;
    uint m_handle = 0;
    QPointer<QSystemTrayIcon> m_tray;
};
