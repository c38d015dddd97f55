// Record locks: watching, taking and giving back the edit lock, and the server's lock pushes.

#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include "client/src/link/lockobject.h"
#include "data/stream/requesttype.h"

namespace {
// Keeps only the requests whose action lies in 1 to 4, so other traffic of the same kind does not
// disturb the counts and positions the tests compare.
QList<Data::Request> lockRequests(LinkFixture &link, int kind)
{
    QList<Data::Request> requests;
    for (const Data::Request &request : link.server->requests(kind)) {
        if (request.action() >= 1 && request.action() <= 4)
            requests.append(request);
    }
    return requests;
}

// The stand-in serves locks to signed-in users only.
bool connectSignedIn(LinkFixture &link)
{
    link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
    if (!link.connect())
        return false;
    link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
    // The login is answered later, so the helper returns true only once the link is authorized; a
    // lock asked for earlier could overtake the sign-in.
    return LinkFixture::waitFor([&] { return link.socket->isAuthorized(); });
}
} // namespace

class TestLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // An id of 0 sends nothing, the first real id (42) sends the watch, and the later 43 is
    // ignored. The inner scope ends the lock's life while the link still stands, so the unwatch
    // can go out.
    void watchesOneRecordForLife()
    {
        LinkFixture link;
        QVERIFY(connectSignedIn(link));
        {
            LockObject lock(Data::PatientType);
            lock.setId(0);
            lock.setId(42);
            lock.setId(43);
            QVERIFY(LinkFixture::waitFor([&] { return lockRequests(link, Data::PatientType).size() == 1; }));
            const Data::Request watch = lockRequests(link, Data::PatientType).at(0);
            QCOMPARE(watch.action(), int(Data::WatchAction));
            QCOMPARE(watch.parameter(QStringLiteral("id")).toUInt(), 42u);
        }
        // The second request being the unwatch also shows that 43 sent no watch of its own: that
        // would stand at index 1.
        QVERIFY(LinkFixture::waitFor([&] { return lockRequests(link, Data::PatientType).size() == 2; }));
        QCOMPARE(lockRequests(link, Data::PatientType).at(1).action(), int(Data::UnwatchAction));
    }

    void tryLockAndPushes()
    {
        LinkFixture link;
        QVERIFY(connectSignedIn(link));
        LockObject lock(Data::AppointType);
        SignalLog changes(&lock, &LockObject::lockStatusChanged);
        lock.setId(7);
        QVERIFY(lock.tryLock());
        // Our own lock is given back first, so that the foreign lock set next meets a free record.
        lock.releaseLock();

        link.server->run([](DevServer &server, Store &) { server.setForeignLock(Data::AppointType, 7, true); });
        QVERIFY(LinkFixture::waitFor([&] { return lock.lockedByOther(); }));
        QVERIFY(!lock.tryLock());

        link.server->run([](DevServer &server, Store &) { server.setForeignLock(Data::AppointType, 7, false); });
        QVERIFY(LinkFixture::waitFor([&] { return !lock.lockedByOther(); }));
        // At least two changes: one when the foreign lock came, one when it went.
        QVERIFY(changes.count() >= 2);
        QVERIFY(lock.tryLock());
    }

    void tryLockFailsWithoutAnswer()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Data::PatientType); });
        LockObject lock(Data::PatientType);
        lock.setId(3);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!lock.tryLock());
        // The lower bound shows that tryLock() waited for the held-back answer and did not fail at
        // once.
        QVERIFY(timer.elapsed() >= 900);
    }

    // A push about patient 7 says nothing about appointment 7.
    void pushForAnotherKindIsIgnored()
    {
        LinkFixture link;
        QVERIFY(connectSignedIn(link));
        LockObject appointment(Data::AppointType);
        LockObject patient(Data::PatientType);
        SignalLog appointmentChanges(&appointment, &LockObject::lockStatusChanged);
        SignalLog patientChanges(&patient, &LockObject::lockStatusChanged);
        appointment.setId(7);
        patient.setId(7);
        // The push must not be sent before the server has the patient's watch, or there would be
        // nobody to tell.
        QVERIFY(LinkFixture::waitFor([&] { return lockRequests(link, Data::PatientType).size() == 1; }));
        link.server->run([](DevServer &server, Store &) { server.setForeignLock(Data::PatientType, 7, true); });
        QVERIFY(patientChanges.wait());
        QVERIFY(patient.lockedByOther());
        // Anything already sent to the appointment's lock has arrived after this round trip;
        // without it, a count of 0 could merely be early.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QCOMPARE(appointmentChanges.count(), 0);
        QVERIFY(!appointment.lockedByOther());
    }
};

QTEST_GUILESS_MAIN(TestLock)
#include "tst_lock.moc"
