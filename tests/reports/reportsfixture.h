#pragma once

// The reports over a throw-away cache and a link whose stand-in application keeps settings by
// level (the user's falling back to the firm's) and records what the widgets store.

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"
#include "tests/support/linkfixture.h"

#include <memory>

class ReportsHost : public FakeHost
{
public:
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        for (int l = qBound(0, level, 2); l >= 0; --l) {
            const QVariant stored = levels[l].value(key);
            if (stored.isValid() && !stored.isNull())
                return stored;
        }
        return defaultValue;
    }
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        QMutexLocker lock(&mutex);
        levels[qBound(0, level, 2)].insert(key, value);
        stored.insert(key, value);
    }
    void set(const QByteArray &key, const QVariant &value, int level = 0)
    {
        QMutexLocker lock(&mutex);
        levels[level].insert(key, value);
    }
    // The firm's report slots: title, script, rightr, rightd.
    void slot(int n, const QString &title, const QString &script, int rightR = 0, int rightD = 0)
    {
        const QByteArray number = QByteArray::number(n);
        set("Reports/name" + number, title);
        set("Reports/script" + number, script);
        set("Reports/rightr" + number, rightR);
        set("Reports/rightd" + number, rightD);
    }
    void setLevel(qint32 level, quint32 id = 4)
    {
        Data::User user;
        user.setId(id);
        user.setLevel(level);
        QMutexLocker lock(&mutex);
        currentUser = user;
    }

    QHash<QByteArray, QVariant> levels[3];
    QHash<QByteArray, QVariant> stored;
};

// A cache, a link to the stand-in signed in as a user of the given level (the demo firm's
// reports and action log installed), and the link's statics answering from ReportsHost.
struct ReportsFixture
{
    CacheDatabase cache;
    ReportsHost host;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<Model> model;

    ReportsFixture()
    {
        host.setLevel(Data::User::ManagerLevel);
        host.serverTime = QDateTime(QDate(2026, 3, 31), QTime(10, 0));
    }

    // Without a server: the link stays down and requests fail at once.
    void offline()
    {
        socket = std::make_unique<Socket>(&host);
        model = std::make_unique<Model>();
    }

    bool signIn(const QString &name, qint32 level, const std::function<void(DevServer &, Store &)> &install)
    {
        server = std::make_unique<DevServerThread>();
        server->run([&](DevServer &devServer, Store &store) {
            Data::User user;
            user.setId(4);
            user.setUserName(name);
            user.setLevel(level);
            store.addUser(user, QStringLiteral("zuvelo"));
            // The server's clock is the one the client's dates follow.
            devServer.setClock([] { return QDateTime(QDate(2026, 3, 31), QTime(10, 0)); });
            install(devServer, store);
        });
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), server->port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        host.settings.insert(QStringLiteral("Server/timeout"), 30);
        socket = std::make_unique<Socket>(&host);
        model = std::make_unique<Model>();
        socket->start();
        if (!LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }))
            return false;
        socket->loginWithPassword(name, QStringLiteral("zuvelo"));
        if (!LinkFixture::waitFor([this] { return socket->isAuthorized(); }))
            return false;
        host.setLevel(level);
        return true;
    }
};
