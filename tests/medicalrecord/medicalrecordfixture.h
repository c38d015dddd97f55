#pragma once

// A link signed in to a stand-in server whose medical-record service holds its demo records,
// and waits for futures that keep the test's own thread responsive.

#include "client/lib/future/future.h"
#include "devserver/medicalrecords.h"
#include "tests/support/linkfixture.h"

#include <memory>

struct MedicalRecordFixture
{
    std::unique_ptr<LinkFixture> link;

    // signIn false: connected, not signed in. Signed in as a user of the given level.
    explicit MedicalRecordFixture(bool signIn = true, qint32 level = Data::User::DoctorLevel)
        : link(std::make_unique<LinkFixture>())
    {
        link->server->run([level](DevServer &server, Store &store) {
            Data::User user;
            user.setId(2);
            user.setUserName(QStringLiteral("mari"));
            user.setFirstName(QStringLiteral("Mari"));
            user.setLastName(QStringLiteral("Maasikas"));
            user.setLicense("D12345");
            user.setLevel(level);
            store.addUser(user, QStringLiteral("zuvelo"));
            installMedicalRecords(server);
        });
        QVERIFY(link->connect());
        if (!signIn)
            return;
        link->socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([this] { return link->socket->isAuthorized(); }));
    }

    // Changes the stand-in's service on its own thread.
    void service(const std::function<void(MedicalRecords &)> &change)
    {
        link->server->run([&](DevServer &server, Store &) { change(*MedicalRecords::of(server)); });
    }

    // The requests of a type the stand-in received.
    QList<Data::Request> requests(int type) { return link->server->requests(type); }
};

// The result of a future, waiting at most 15 s while this thread's events run.
template <class T>
T resultOf(const Future<T> &future)
{
    LinkFixture::waitFor([&] { return future.isFinished(); });
    if (!future.isFinished() || future.isCanceled() || future.resultCount() < 1) {
        qWarning("The future did not finish with a result");
        return T();
    }
    return future.result();
}
