#pragma once

// The stand-in server on a thread of its own, for tests that drive real round trips.

#include "devserver/server.h"
#include "devserver/store.h"

#include <QSemaphore>
#include <QThread>

#include <functional>
#include <initializer_list>
#include <memory>

class DevServerThread
{
public:
    // `certificate` names the files in the test certificate folder: "server" or "rogue". The
    // store is kept in memory, or in the file `storePath` (which another connection can lock).
    explicit DevServerThread(const QString &certificate = QStringLiteral("server"), const QString &storePath = QString());
    ~DevServerThread();

    quint16 port() const { return m_port; }
    // Runs `work` on the server's thread and waits for it.
    void run(const std::function<void(DevServer &server, Store &store)> &work);
    // Stops the server's thread as a stopped process stops: its connections stay open and
    // nothing is read or answered until `thaw` (no `run` meanwhile).
    void freeze();
    void thaw();
    // Answers the code-table refresh of a login with the demo tables.
    void installCodeTables();
    // Answers what the main window asks after login (settings, appointments, e-health, 204).
    void installSession();
    QList<QVariant> received();
    // The requests received so far, in order, of one type (-1: every request).
    QList<Data::Request> requests(int type = -1);
    // The records the client pushed (as responses), of one type.
    QList<Data::Response> pushedRecords(int type = -1);

    // How many stand-ins run in this process now.
    static int running();

    static QString certificateFolder();
    static QString caFile();
    // Users of the practice whom the records a test writes name (doctors by default), each
    // "user<id>", who cannot sign in. Call it on the server's thread.
    static void addColleagues(Store &store, std::initializer_list<quint32> ids, qint32 level = 0x02);

private:
    QThread m_thread;
    std::unique_ptr<Store> m_store;
    DevServer *m_server = nullptr;
    quint16 m_port = 0;
    QSemaphore m_frozen;
    bool m_isFrozen = false;
};
