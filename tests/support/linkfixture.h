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
    void addUser(quint32 id, const QString &name, const QString &password, qint32 level = 0x02)
    {
        server->run([=](DevServer &, Store &store) {
            Data::User user;
            user.setId(id);
            user.setUserName(name);
            user.setLevel(level);
            store.addUser(user, password);
        });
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
