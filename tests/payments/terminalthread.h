/*
 * Runs a terminal simulator on its own thread, so that it can answer while the test's thread is
 * busy in a window. The constructor turns the settings to a temporary folder, starts the thread,
 * lets the simulator listen and writes its port where the client looks for it.
 */
#pragma once

// The stand-in card terminal on a thread of its own, and this machine's settings pointing at it.

#include "client/src/settings/settings.h"
#include "devserver/terminal/terminalsimulator.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

class TerminalThread
{
public:
    TerminalThread()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.path() + "/system");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path() + "/user");
        m_terminal = new TerminalSimulator;
        m_terminal->moveToThread(&m_thread);
        m_thread.start();
        TerminalSimulator *terminal = m_terminal;
        quint16 port = 0;
        QMetaObject::invokeMethod(
            terminal, [terminal, &port] { port = terminal->listen() ? terminal->port() : 0; }, Qt::BlockingQueuedConnection);
        m_port = port;
        SettingsSystem system;
        system.setValue(QStringLiteral("Terminal/IP"), QStringLiteral("127.0.0.1"));
        system.setValue(QStringLiteral("Terminal/port"), QString::number(m_port));
    }

    ~TerminalThread()
    {
        TerminalSimulator *terminal = m_terminal;
        // The simulator is deleted on the thread it lives in, and before quit(): once the event
        // loop has ended, nothing would carry out this call and the blocking wait would not
        // return.
        QMetaObject::invokeMethod(terminal, [terminal] { delete terminal; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    TerminalSimulator *operator->() const { return m_terminal; }
    quint16 port() const { return m_port; }
    QString settingsPath() const { return m_settings.path(); }

private:
    QTemporaryDir m_settings;
    QThread m_thread;
    TerminalSimulator *m_terminal = nullptr;
    quint16 m_port = 0;
};
