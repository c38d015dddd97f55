#pragma once

// A link to a stand-in server on loopback, ready for a test to drive.

#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "tests/support/devserverthread.h"
#include "tests/support/fakehost.h"

#include <QtTest>

#include <memory>

struct LinkFixture
{
    FakeHost host;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<Socket> socket;

    explicit LinkFixture(const QString &certificate = QStringLiteral("server"))
        : server(std::make_unique<DevServerThread>(certificate))
    {
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), server->port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
    }

    ~LinkFixture()
    {
        socket.reset();
        server.reset();
    }

    // Creates and starts the link; true once both ends have the connection: the client's state
    // says so before the TLS handshake ends, and a push sent before the server has its session
    // would reach nobody.
    bool connect(int keepAliveSeconds = 30)
    {
        host.settings.insert(QStringLiteral("Server/timeout"), keepAliveSeconds);
        const int logsBefore = server->requests(Data::LogMessageType).size();
        socket = std::make_unique<Socket>(&host);
        socket->start();
        return waitFor([this] { return socket->linkState() == Socket::Connected; })
            && waitFor([&] { return server->requests(Data::LogMessageType).size() > logsBefore; });
    }

    // Adds a user the stand-in knows, with the given password.
    void addUser(quint32 id, const QString &name, const QString &password, qint32 level = Data::User::DoctorLevel)
    {
        server->run([=](DevServer &, Store &store) {
            Data::User user;
            user.setId(id);
            user.setUserName(name);
            user.setLevel(level);
            store.addUser(user, password);
        });
    }

    // Returns once the stand-in has taken in every frame the link sent before, and the link every
    // frame the stand-in sent before: the stand-in handles a connection's frames in order and
    // answers this request behind them. "Nothing was sent" or "a push changed nothing" holds then,
    // without waiting for a while. (Not for a request the stand-in was told to delay: that one
    // is taken in later.)
    static bool roundTrip(Socket *socket, int timeoutMs = 15000)
    {
        // What a window queued to send from its event loop goes out first.
        QCoreApplication::sendPostedEvents();
        QObject context;
        const Data::Response answer = socket->call(&context, Data::Request(Data::LogMessageType), timeoutMs);
        return answer.status() == Data::StatusSuccess;
    }

    template <class Condition>
    static bool waitFor(Condition condition, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }
};
