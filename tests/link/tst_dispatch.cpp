// What the link does with what arrives: answers that complete calls, answers the link keeps
// for itself, and records the server pushes.

#include "tests/support/linkfixture.h"

#include "client/src/link/linkhost.h"
#include "data/records/calendarroom.h"
#include "data/records/material.h"
#include "data/records/message.h"
#include "data/stream/requesttype.h"

#include "tests/support/signallog.h"

namespace {
void push(LinkFixture &link, const QVariant &value)
{
    link.server->run([value](DevServer &server, Store &) { server.push(value); });
}

// Takes the place of the ID card and notes what it is asked to sign, so that a test can tell which
// digest the link chose and how often it turned to the card.
class RecordingCard : public IdCardSigner
{
public:
    // Returned by cardKind(). In the digest test below, kind 0 gets the SHA-1 digest to sign and
    // kind 2 the SHA-256 one.
    int kind = 0;
    QList<QByteArray> signedData;
    int cardKind() const override { return kind; }
    IdCardSignature sign(int, int, const QString &pin, const QByteArray &data, QSsl::KeyAlgorithm) override
    {
        // Noted before the PIN is looked at, so a refused attempt leaves an entry too. With PIN
        // 1234 the data "abc" gives the signature "signed:abc" and status word 9000; any other PIN
        // gives 63C2, status 1 and no signature.
        signedData.append(data);
        IdCardSignature result;
        if (pin == QLatin1String("1234")) {
            result.signature = "signed:" + data;
            result.statusWord = "9000";
        } else {
            result.statusWord = "63C2";
            result.status = 1;
        }
        return result;
    }
};
} // namespace

class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void pingSetsServerTimeThenAnnounces()
    {
        LinkFixture link;
        const QDateTime serverTime(QDate(2026, 12, 16), QTime(9, 30));
        // A clock that stands still lets the timestamps be compared for equality.
        link.server->run([serverTime](DevServer &server, Store &) { server.setClock([serverTime] { return serverTime; }); });
        QVERIFY(link.connect());
        SignalLog received(link.socket.get(), &Socket::received);
        const Future<Data::Response> answer = link.socket->send(Data::Request(Data::PingType), 5000);
        QVERIFY(LinkFixture::waitFor([&] { return answer.isFinished(); }));
        QCOMPARE(answer.result().timestamp(), serverTime);
        // The time and the announcement are waited for separately, as the test does not assume
        // that either is in place once the future has finished.
        QVERIFY(LinkFixture::waitFor([&] { return Socket::dateTime() == serverTime; }));
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(Data::PingType) == 1; }));
    }

    // A test's own server time holds over the keep-alive's answers, which come whenever the link
    // was quiet for a second; cleared, the server's time comes back with the next one.
    void aTestsServerTimeOutlastsPings()
    {
        LinkFixture link;
        const QDateTime server(QDate(2026, 12, 16), QTime(9, 30));
        link.server->run([server](DevServer &stand, Store &) { stand.setClock([server] { return server; }); });
        QVERIFY(link.connect());
        link.socket->send(Data::Request(Data::PingType), 5000);
        QVERIFY(LinkFixture::waitFor([&] { return Socket::dateTime() == server; }));
        const QDateTime own(QDate(2025, 1, 31), QTime(10, 0));
        {
            // The host's fields are also used by the link while it runs, so the time is set under
            // the host's mutex, which the block releases before the next request is sent.
            QMutexLocker lock(&link.host.mutex);
            link.host.serverTime = own;
        }
        const Future<Data::Response> ping = link.socket->send(Data::Request(Data::PingType), 5000);
        // A server message behind the ping's answer goes the same way to the host.
        Data::ServerMessage behind;
        behind.setType(13);
        push(link, QVariant::fromValue(behind));
        QVERIFY(LinkFixture::waitFor([&] { return ping.isFinished() && link.host.serverMessages.size() == 1; }));
        QCOMPARE(ping.result().timestamp(), server);
        QCOMPARE(Socket::dateTime(), own);

        {
            QMutexLocker lock(&link.host.mutex);
            // A null time ends the override. Socket::dateTime() may go on giving the old value
            // until another ping is answered, hence the wait.
            link.host.serverTime = QDateTime();
        }
        link.socket->send(Data::Request(Data::PingType), 5000);
        QVERIFY(LinkFixture::waitFor([&] { return Socket::dateTime() == server; }));
    }

    // The same kind of record takes different ways: an answer to a pending call completes it and
    // is announced by received, a list nobody asked for goes to receivedTimeSlotList, and a failed
    // notes list goes to received although no call waits for it.
    void timeSlotAnswersAndPushes()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Data::WorkScheduleTimeSlotsListType); });
        SignalLog received(link.socket.get(), &Socket::received);
        SignalLog slotPushes(link.socket.get(), &Socket::receivedTimeSlotList);

        const Data::Request request(Data::WorkScheduleTimeSlotsListType);
        const Future<Data::Response> pending = link.socket->send(request, 0);
        // The answer must not leave before the request has arrived, or it would be no answer to a
        // held request.
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->requests(Data::WorkScheduleTimeSlotsListType).isEmpty(); }));
        Data::Response answer(request);
        answer.setStatus(Data::StatusSuccess);
        push(link, answer.toVariant());
        QVERIFY(LinkFixture::waitFor([&] { return pending.isFinished(); }));
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(Data::WorkScheduleTimeSlotsListType) == 1; }));
        QCOMPARE(slotPushes.count(), 0);

        // Built from the type alone and not from a request, so it matches no pending call.
        Data::Response unsolicited(Data::WorkScheduleTimeSlotsListType);
        push(link, unsolicited.toVariant());
        QVERIFY(slotPushes.wait());
        // Still the one from the answered call: the unsolicited list was not announced a second
        // time through received.
        QCOMPARE(received.countOf<Data::Response>(Data::WorkScheduleTimeSlotsListType), 1);

        Data::Response failure(Data::WorkScheduleTimeSlotsNotesListType);
        failure.setStatus(Data::StatusFailed);
        push(link, failure.toVariant());
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(Data::WorkScheduleTimeSlotsNotesListType) == 1; }));
        // Still the one from the unsolicited list, so the failure did not pass for a list of time
        // slots.
        QCOMPARE(slotPushes.count(), 1);
    }

    // Patients carried by an appointment list are announced one by one before the call for the
    // list completes.
    void appointmentPatientsComeBeforeTheAnswer()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Data::AppointListType); });
        const Data::Request request(Data::AppointListType);
        Future<Data::Response> pending = link.socket->send(request, 0);
        QList<int> order; // patient ids, then 0 for the answer
        QObject here; // delivers on this thread, in the order of emission
        QObject::connect(link.socket.get(), qOverload<const Data::Patient &>(&Socket::receivedPatient), &here,
                         [&order](const Data::Patient &patient) { order.append(int(patient.id())); });
        pending.then([&order](const Data::Response &) { order.append(0); });

        Data::AppointList appoints;
        for (quint32 id : {11u, 12u, 13u}) {
            Data::Patient patient;
            patient.setCommonId(id);
            // Patient 12 alone gets fetch type 1, the other two get 2. The link is expected to
            // announce only those with 2.
            patient.setFetchType(id == 12 ? Data::Patient::FetchType(1) : Data::Patient::FetchType(2));
            appoints.append(Data::Appoint(id, patient));
        }
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->requests(Data::AppointListType).isEmpty(); }));
        Data::Response answer(request);
        answer.setData(QVariant::fromValue(appoints));
        push(link, answer.toVariant());
        QVERIFY(LinkFixture::waitFor([&] { return order.size() == 3; }));
        // 11 and 13 come in list order, 12 is left out, and the closing 0 shows that the
        // continuation ran after both patients.
        QCOMPARE(order, (QList<int>{11, 13, 0}));
    }

    void loginAnswerNeverCompletesACall()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Data::UserLoginType); });
        SignalLog received(link.socket.get(), &Socket::received);
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        // Sent as a plain request instead of through loginWithPassword(), which gives the test a
        // future to watch.
        const Data::Request request(Data::UserLoginType);
        const Future<Data::Response> pending = link.socket->send(request, 0);
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->requests(Data::UserLoginType).isEmpty(); }));
        push(link, Data::Response(request).toVariant());
        // The signal shows that the link has handled the answer. Without this wait the two checks
        // below would pass simply because nothing had arrived yet.
        QVERIFY(authorized.wait());
        QCOMPARE(received.countOf<Data::Response>(Data::UserLoginType), 0);
        QVERIFY(!pending.isFinished());
    }

    void lockActionsAreLockAnswers()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        SignalLog locks(link.socket.get(), &Socket::receivedLock);
        SignalLog received(link.socket.get(), &Socket::received);
        // The type is an ordinary patient record; the action alone makes the link treat it as a
        // lock answer.
        Data::Response push4(Data::PatientType);
        push4.setAction(Data::UnwatchAction);
        push(link, push4.toVariant());
        QVERIFY(locks.wait());
        QCOMPARE(received.countOf<Data::Response>(Data::PatientType), 0);
    }

    // Digests pushed by the server are kept by the link and signed at the next card login, the
    // card's kind choosing between the two.
    void digestsFeedTheNextIdCardLogin()
    {
        LinkFixture link;
        RecordingCard card;
        link.host.card = &card;
        QVERIFY(link.connect());
        Data::ServerMessage digests;
        digests.setType(10);
        digests.setParameters({{QStringLiteral("digest"), QByteArray("sha1-digest")},
                               {QStringLiteral("digestSha256"), QByteArray("sha256-digest")}});
        push(link, QVariant::fromValue(digests));
        // The round trip ends after the push has been handled, so the digests are in place for the
        // login and the empty list below means that the host was passed over.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QCOMPARE(link.host.serverMessages.size(), 0);

        link.socket->loginWithIdCard(QByteArray(), QStringLiteral("1234"), "demo");
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->requests(Data::UserLoginType).isEmpty(); }));
        QCOMPARE(card.signedData, QList<QByteArray>{"sha1-digest"});
        const Data::Request login = link.server->requests(Data::UserLoginType).at(0);
        QCOMPARE(login.parameter(QStringLiteral("sign")).toByteArray(), QByteArray("signed:sha1-digest"));
        QCOMPARE(login.parameter(QStringLiteral("db")).toByteArray(), QByteArray("demo"));
        QVERIFY(LinkFixture::waitFor([&] { return !link.host.loginWindowObject.statuses.isEmpty(); }));
        // The flag beside the text is false for a success and true for the PIN error further down.
        QCOMPARE(link.host.loginWindowObject.statuses.last(), qMakePair(QStringLiteral("Login OK"), false));

        // The digests of the one push serve this second login as well, now with the other kind of
        // card and a wrong PIN.
        card.kind = 2;
        link.socket->loginWithIdCard(QByteArray(), QStringLiteral("0000"), "demo");
        QVERIFY(LinkFixture::waitFor([&] { return link.host.loginWindowObject.statuses.size() == 2; }));
        QCOMPARE(card.signedData.last(), QByteArray("sha256-digest"));
        QCOMPARE(link.host.loginWindowObject.statuses.last(), qMakePair(QStringLiteral("Vale PIN kood!"), true));
        // Still only the first login: when the card refuses to sign, nothing is sent to the
        // server.
        QCOMPARE(link.server->requests(Data::UserLoginType).size(), 1);
    }

    // The PIN is not kept: after a reconnection the user is asked again.
    void reconnectionAsksForThePinAgain()
    {
        LinkFixture link;
        RecordingCard card;
        link.host.card = &card;
        link.server->run([](DevServer &server, Store &) {
            // Accepts whatever login arrives, as the signature made by the test card is no real
            // one.
            server.setLoginScript([](const Data::Request &) {
                Data::User user;
                user.setId(5);
                Data::Response answer;
                answer.setStatus(Data::StatusSuccess);
                answer.setData(QVariant::fromValue(user));
                return answer;
            });
        });
        QVERIFY(link.connect(1));
        SignalLog pin(link.socket.get(), &Socket::idCardPinRequired);
        link.socket->loginWithIdCard(QByteArray(), QStringLiteral("1234"), "demo");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QVERIFY(pin.wait());
        // One signature from the first login and none after the cut: the link asked for the PIN
        // and did not turn to the card by itself.
        QCOMPARE(card.signedData.size(), 1);
    }

    // Each kind of pushed record has its own way out: appointments and messages become signals,
    // while calendar rooms and server messages are handed to the host.
    void pushedRecords()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        SignalLog appoint(link.socket.get(), &Socket::receivedAppoint);
        SignalLog notification(link.socket.get(), &Socket::receivedNotification);
        push(link, QVariant::fromValue(Data::Appoint()));
        QVERIFY(appoint.wait());

        push(link, QVariant::fromValue(Data::Message()));
        QVERIFY(notification.wait());
        // The signal's argument is itself a QVariant, so it is unwrapped once before the type of
        // the record inside is compared.
        QCOMPARE(notification.at(0).at(0).value<QVariant>().userType(), Data::MessageMetaTypeId);

        push(link, QVariant::fromValue(Data::CalendarRoom()));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.rooms.size() == 1; }));

        Data::ServerMessage maintenance;
        // Type 13 is passed on to the host, unlike the digests of type 10, which the link keeps.
        maintenance.setType(13);
        push(link, QVariant::fromValue(maintenance));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.serverMessages.size() == 1; }));
        QCOMPARE(link.host.serverMessages.at(0).type(), 13);
    }

    // Pushed materials are applied here and never sent back, so two workstations cannot echo
    // them to each other.
    void pushedMaterialsAreNotEchoed()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        Data::MaterialList materials;
        materials.append(Data::Material());
        materials.append(Data::Material());
        push(link, QVariant::fromValue(materials));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.materials.size() == 2; }));
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QVERIFY(link.server->pushedRecords(Data::MaterialListType).isEmpty());
    }

    // The stand-in applies a client's pushed record before it answers that client's next
    // request, and ignores records pushed before login.
    void pushedRecordsAreAppliedInOrder()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        // Shared by the test and both handlers, so the list lives as long as any of them holds it.
        auto order = std::make_shared<QStringList>();
        link.server->run([order](DevServer &server, Store &) {
            server.setPushHandler(Data::AppointType, [order](ServerSession *, const Data::Response &record) {
                order->append(QStringLiteral("push %1").arg(record.action()));
            });
            server.setHandler(Data::PingType, [order, &server](ServerSession *session, const Data::Request &request) {
                order->append(QStringLiteral("ping"));
                // This handler takes over the ping, so it has to answer as well, or the call below
                // would not get its answer.
                server.answer(session, answerTo(request));
            });
        });
        QVERIFY(link.connect());
        // Action 1 marks the record written before login, action 2 the one after it, and the list
        // shows them as "push 1" and "push 2".
        Data::Response early(Data::AppointType);
        early.setAction(1);
        QVERIFY(link.socket->write(early.toVariant()));

        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        Data::Response record(Data::AppointType);
        record.setAction(2);
        QVERIFY(link.socket->write(record.toVariant()));
        const Future<Data::Response> answer = link.socket->send(Data::Request(Data::PingType), 5000);
        QVERIFY(LinkFixture::waitFor([&] { return answer.isFinished(); }));
        QStringList seen;
        // Copied inside run(), where the handlers do their appending, rather than read directly
        // from the test's side.
        link.server->run([order, &seen](DevServer &, Store &) { seen = *order; });
        QVERIFY(!seen.contains(QStringLiteral("push 1")));
        QVERIFY(seen.contains(QStringLiteral("push 2")));
        QCOMPARE(seen.last(), QStringLiteral("ping"));
        // The last ping is taken because keep-alive pings may have put earlier ones in the list.
        // The contains() check above is needed too: a missing "push 2" would give index -1, which
        // is also less.
        QVERIFY(seen.indexOf(QStringLiteral("push 2")) < seen.lastIndexOf(QStringLiteral("ping")));
    }
};

// Runs the tests on a QCoreApplication, which gives them an event loop without needing a display.
QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
