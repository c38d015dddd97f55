// The appointment relay: what it announces of pushed visits and lists, of loads and of saves.

#include "client/src/calendar/appointmanager.h"
#include "data/stream/requesttype.h"
#include "devserver/appointments.h"
#include "devserver/patients.h"
#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include <QtTest>

namespace {

// The checks below compare only the id and the comment, so nothing else is set. A null comment
// still prints: visit(5) is described as "5:".
Data::Appoint visit(quint32 id, const QString &comment = QString())
{
    Data::Appoint appoint(id);
    appoint.setAppComment(comment);
    return appoint;
}

// Turns a list into one comparable string of "id:comment" items. The items are sorted, so a test
// does not depend on the order in which the relay lists visits. The sort is by text, so "10:a"
// would come before "9:a".
QString describe(const Data::AppointList &list)
{
    QStringList items;
    for (const Data::Appoint &appoint : list)
        items << QStringLiteral("%1:%2").arg(appoint.appId()).arg(appoint.appComment());
    items.sort();
    return items.join(QLatin1Char(' '));
}

// Gives one string per logged signal in the order of emission, so one comparison checks both the
// number of announcements and what each held.
QStringList announcements(const SignalLog &log)
{
    QStringList list;
    for (const QVariantList &call : log)
        list << describe(call.value(0).value<Data::AppointList>());
    return list;
}

// A link signed in as mari to a stand-in that keeps visits.
struct RelayFixture
{
    LinkFixture link;

    // Fills the server before a client connects. The stored visit is given id 0, which leaves the
    // numbering to the server. The save tests rely on the outcome: this visit has id 1 and the
    // next new one gets id 2.
    RelayFixture()
    {
        link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
        link.server->run([](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installAppointments(server);
            Data::Patient patient;
            patient.setCommonId(3);
            Data::Appoint stored(0, QDate(2026, 3, 4), patient, 2);
            stored.setAppStart(QTime(9, 0));
            storeAppointment(store, stored);
        });
    }

    // Returns false when the link or the login does not come up in time. Nothing here stops the
    // test, so callers check the result with QVERIFY.
    bool signIn()
    {
        if (!link.connect())
            return false;
        link.socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
        return LinkFixture::waitFor([this] { return link.socket->isAuthorized(); });
    }
};

} // namespace

class TestAppointManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void takesInWhatArrives_data()
    {
        // The type of each arrival picks the relay method it is fed to. "announced" holds one
        // string per expected signal, so an empty QStringList means silence, not an announcement
        // of an empty list.
        QTest::addColumn<QVariantList>("arrivals");
        QTest::addColumn<QStringList>("announced");
        // The parameter type turns a braced group of visits into an AppointList first.
        // QVariant::fromValue alone cannot deduce a type from braces.
        const auto list = [](const Data::AppointList &l) { return QVariant::fromValue(l); };
        const auto response = [](int type, const QVariant &data) {
            Data::Response r(type, data);
            return QVariant::fromValue(r);
        };
        QTest::newRow("one visit") << QVariantList{QVariant::fromValue(visit(5, "a"))} << QStringList{"5:a"};
        QTest::newRow("a visit without id") << QVariantList{QVariant::fromValue(visit(0, "a"))} << QStringList();
        QTest::newRow("the later copy of an id wins")
            << QVariantList{list({visit(7, "old"), visit(8, "b"), visit(7, "new")})} << QStringList{"7:new 8:b"};
        QTest::newRow("an empty list") << QVariantList{list({})} << QStringList();
        QTest::newRow("a list without ids") << QVariantList{list({visit(0), visit(0)})} << QStringList();
        QTest::newRow("a list answer") << QVariantList{response(Data::AppointListType, list({visit(3, "c")}))}
                                       << QStringList{"3:c"};
        QTest::newRow("a list answer without a list") << QVariantList{response(Data::AppointListType, QStringLiteral("x"))}
                                                      << QStringList();
        // The payload is the same list that is announced under AppointListType. Under another type
        // it is ignored, so the relay goes by the response's type and not by its content.
        QTest::newRow("another type") << QVariantList{response(Data::PatientType, list({visit(3, "c")}))} << QStringList();
        QTest::newRow("visits one by one") << QVariantList{QVariant::fromValue(visit(1, "a")), QVariant::fromValue(visit(1, "b"))}
                                           << QStringList{"1:a", "1:b"};
    }
    void takesInWhatArrives()
    {
        QFETCH(QVariantList, arrivals);
        QFETCH(QStringList, announced);
        // The receive methods are called directly, so this relay works without a socket.
        AppointManager relay(nullptr);
        SignalLog log(&relay, &AppointManager::appointListChanged);
        for (const QVariant &value : arrivals) {
            if (value.userType() == qMetaTypeId<Data::Appoint>())
                relay.receiveAppoint(value.value<Data::Appoint>());
            else if (value.userType() == qMetaTypeId<Data::AppointList>())
                relay.receiveAppointList(value.value<Data::AppointList>());
            else
                relay.receiveResponse(value.value<Data::Response>());
        }
        QCOMPARE(announcements(log), announced);
    }

    void pushesOverTheLinkReachTheRelay()
    {
        // Nobody signs in here: a connected link is enough for the server's pushes to arrive.
        LinkFixture link;
        QVERIFY(link.connect());
        AppointManager relay(link.socket.get());
        SignalLog log(&relay, &AppointManager::appointListChanged);
        link.server->run([](DevServer &server, Store &) {
            server.push(QVariant::fromValue(visit(4, "one")));
            server.push(QVariant::fromValue(Data::AppointList{visit(5, "x"), visit(6, "y")}));
        });
        QVERIFY(LinkFixture::waitFor([&] { return log.count() == 2; }));
        QCOMPARE(announcements(log), (QStringList{"4:one", "5:x 6:y"}));
    }

    void aLoadedListIsAnnouncedOnce()
    {
        RelayFixture f;
        QVERIFY(f.signIn());
        AppointManager relay(f.link.socket.get());
        SignalLog log(&relay, &AppointManager::appointListChanged);
        SignalLog linkAnswers(f.link.socket.get(), &Socket::received);
        const Future<Data::AppointList> loaded = relay.loadAppointList(
            {{"fromDate", QDate(2026, 3, 2)}, {"toDate", QDate(2026, 3, 9)}, {"doctorId", 2}, {"patientFetchType", 3}});
        // Waits for both because the future and the signal may come in either order. The socket's
        // own copy of the answer and a full round trip are awaited next, so that a second
        // announcement would have shown up before the count is read.
        QVERIFY(LinkFixture::waitFor([&] { return loaded.isFinished() && log.count() == 1; }));
        QVERIFY(LinkFixture::waitFor([&] { return linkAnswers.countOf<Data::Response>(Data::AppointListType) == 1; }));
        QVERIFY(LinkFixture::roundTrip(f.link.socket.get()));
        QCOMPARE(log.count(), 1);
        const Data::AppointList list = loaded.result();
        QCOMPARE(list.size(), 1);
        // The patient comes at the calendar's depth: the grid asks nobody for it.
        QCOMPARE(int(list.first().appPat().fetchType()), int(Data::Patient::CalendarFetch));
        QVERIFY(!list.first().appPat().lastName().isEmpty());

        // Another window's load of the same kind is still announced.
        Data::Request other(Data::AppointListType);
        other.setParameters({{"fromDate", QDate(2026, 3, 4)}, {"toDate", QDate(2026, 3, 4)}});
        // Sent past the relay, so it is the relay's receiving side that has to notice the answer
        // and raise the count from 1 to 2.
        const Future<Data::Response> answer = f.link.socket->send(other, 5000);
        QVERIFY(LinkFixture::waitFor([&] { return log.count() == 2; }));

        // The map is the request's whole parameter map.
        relay.loadAppointList({});
        QVERIFY(LinkFixture::waitFor([&] { return f.link.server->requests(Data::AppointListType).size() == 3; }));
        QVERIFY(f.link.server->requests(Data::AppointListType).last().parameters().isEmpty());
    }

    void aFailedLoadAnnouncesNothing()
    {
        RelayFixture f;
        QVERIFY(f.signIn());
        // The request is still answered, but with a string where the list belongs.
        f.link.server->run([](DevServer &server, Store &) { server.setCannedAnswer(Data::AppointListType, QStringLiteral("no list")); });
        AppointManager relay(f.link.socket.get());
        SignalLog log(&relay, &AppointManager::appointListChanged);
        const Future<Data::AppointList> loaded = relay.loadAppointList({});
        QVERIFY(LinkFixture::waitFor([&] { return loaded.isFinished(); }));
        // A failed load ends its future with an empty list, so a caller waiting for it is
        // released.
        QVERIFY(loaded.result().isEmpty());
        QVERIFY(LinkFixture::roundTrip(f.link.socket.get()));
        QCOMPARE(log.count(), 0);
    }

    void aSentSaveIsAnnouncedAndTheStoredVisitFollows()
    {
        RelayFixture f;
        QVERIFY(f.signIn());
        AppointManager relay(f.link.socket.get());
        SignalLog log(&relay, &AppointManager::appointListChanged);
        Data::Patient patient;
        patient.setCommonId(3);
        // Id 1 is the visit the fixture stored at 9:00, so this write changes it and does not add
        // one.
        Data::Appoint changed(1, QDate(2026, 3, 4), patient, 2);
        changed.setAppStart(QTime(10, 0));
        changed.setAppComment(QStringLiteral("moved"));
        const Future<Data::Appoint> saved = relay.write(changed);
        QVERIFY(saved.isFinished() && !saved.isCanceled());
        QCOMPARE(saved.result().appComment(), QStringLiteral("moved"));
        // At once, before the server has it.
        QCOMPARE(announcements(log), QStringList{"1:moved"});
        // The relay's own announcement is already logged, so this waits for a further signal, the
        // server's stored copy. That copy is told from the written one by the signed-in user's id
        // 2 in changedBy and by the patient's last name, which the written visit lacked.
        QVERIFY(log.wait());
        const Data::Appoint stored = log.last().value(0).value<Data::AppointList>().first();
        QCOMPARE(stored.appStart(), QTime(10, 0));
        QCOMPARE(int(stored.changedBy()), 2);
        QVERIFY(!stored.appPat().lastName().isEmpty());
        QCOMPARE(f.link.server->pushedRecords(Data::AppointType).size(), 1);
    }

    void aNewVisitGetsItsIdFromTheServer()
    {
        RelayFixture f;
        QVERIFY(f.signIn());
        AppointManager relay(f.link.socket.get());
        SignalLog log(&relay, &AppointManager::appointListChanged);
        Data::Appoint fresh(0, QDate(2026, 3, 5), Data::Patient(), 2);
        fresh.setAppStart(QTime(12, 0));
        // Has to stand before the write, since it applies to a message still to come. QtTest fails
        // the test if the warning is never printed.
        QTest::ignoreMessage(QtWarningMsg, "AppointManager does not support inserting of appointments");
        const Future<Data::Appoint> saved = relay.write(fresh);
        QVERIFY(saved.isFinished() && !saved.isCanceled());
        QVERIFY(log.wait());
        // A visit with id 0 is not announced at once as a known one is. The single signal is the
        // server's, carrying the new id.
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.last().value(0).value<Data::AppointList>().first().appId(), quint32(2));
    }

    void anUnsentSaveIsNeitherAnnouncedNorReported()
    {
        LinkFixture link; // never connected
        link.socket = std::make_unique<Socket>(&link.host);
        AppointManager relay(link.socket.get());
        SignalLog log(&relay, &AppointManager::appointListChanged);
        bool cancelled = false;
        const Future<Data::Appoint> saved = relay.write(visit(9, "lost"));
        // The future is already cancelled when the callback is attached. The callback may still
        // run only later from the event loop, hence the wait below.
        saved.onCanceled([&cancelled] { cancelled = true; });
        QVERIFY(saved.isCanceled());
        QVERIFY(LinkFixture::waitFor([&] { return cancelled; }));
        QCOMPARE(log.count(), 0);
        QVERIFY(link.server->pushedRecords(Data::AppointType).isEmpty());
    }
};

QTEST_MAIN(TestAppointManager)
#include "tst_appointmanager.moc"
