/*
 * Shows short notices through the tray icon or through a replacement function, and turns clicks on
 * them into signals. The icon and the function are shared by all notices; show() takes the icon at
 * that time, displays the text and starts the timer whose end deletes the object. Actions are
 * attached afterwards with setActions(), which is when the notice starts to listen for clicks on
 * the tray message.
 */
#include "client/src/messaging/notification.h"

#include <QAction>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include "client/src/kit/wiring.h"

namespace {

// The QPointer turns null when the icon is destroyed, so later notices find no icon instead of a
// dangling pointer.
QPointer<QSystemTrayIcon> &tray()
{
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

Wiring::StaticHook<Notification::MessageShower> showerHook("Notification", "messageShower", Wiring::Static, true);

Notification::MessageShower &shower()
{
    return *showerHook;
}

} // namespace

// A notice still showing when the program ends goes with the application.
Notification::Notification(const QString &title, const QString &message)
    : QObject(QCoreApplication::instance()), m_title(title), m_message(message)
{
    m_timer.setSingleShot(true);
}

void Notification::setTrayIcon(QSystemTrayIcon *icon)
{
    tray() = icon;
}

QSystemTrayIcon *Notification::trayIcon()
{
    return tray();
}

void Notification::setMessageShower(const MessageShower &function)
{
    shower() = function;
}


void Notification::showTrayMessage(QSystemTrayIcon *icon, const QString &title, const QString &text, int msecs)
{
    // A set function wins even when there is an icon. With neither of the two, nothing is shown.
    if (shower())
        shower()(title, text, msecs);
    else if (icon)
        icon->showMessage(title, text, QSystemTrayIcon::Information, msecs);
}

Notification *Notification::show(const QString &title, const QString &message)
{
    auto *notice = new Notification(title, message);
    notice->m_tray = tray();
    connect(&notice->m_timer, &QTimer::timeout, notice, &Notification::timeout);
    if (!notice->m_actions.isEmpty() && notice->m_tray)
        connect(notice->m_tray, &QSystemTrayIcon::messageClicked, notice, &Notification::trayActivated);
    showTrayMessage(notice->m_tray, title, message, ShowMs);
    // deleteLater() waits for the event loop, because the notice is still emitting its own signal
    // here.
    connect(notice, &Notification::timeout, notice, &QObject::deleteLater);
    // The notice is gone from the desktop after its time; so is the object.
    notice->m_timer.start(ShowMs);
    return notice;
}

void Notification::setActions(const QList<QAction *> &actions, QAction *defaultAction)
{
    m_actions = actions;
    m_defaultAction = defaultAction;
    // Qt::UniqueConnection keeps a second call from making one click report the action twice.
    if (!m_actions.isEmpty() && m_tray)
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &Notification::trayActivated, Qt::UniqueConnection);
}

void Notification::odActionTriggered(uint handle, const QString &key)
{
    if (handle != m_handle)
        return;
    // The key is the action's position as text: with two actions "1" picks the second, and "2" is
    // out of range and ignored.
    const int index = key.toInt();
    if (index < 0 || index >= m_actions.size())
        return;
    QAction *action = m_actions.at(index);
    if (!action)
        return;
    emit actionTriggered(action);
    if (action == m_defaultAction)
        emit defaultActionTriggered();
}

void Notification::trayActivated()
{
    // The icon's signal does not tell whose message was clicked, so a notice stops listening after
    // the first click.
    if (m_tray)
        disconnect(m_tray, &QSystemTrayIcon::messageClicked, this, &Notification::trayActivated);
    if (m_actions.isEmpty())
        return;
    QAction *action = m_defaultAction ? m_defaultAction : m_actions.first();
    emit actionTriggered(action);
    if (m_defaultAction)
        emit defaultActionTriggered();
}
