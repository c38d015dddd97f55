// The call forms of the link: time-outs, what happens without a connection, request ids and
// the delivery of answers to receivers.

#include "tests/support/linkfixture.h"

#include "data/stream/requesttype.h"

#include "tests/support/signallog.h"

#include "client/lib/future/futurewatcherthread.h"

#include <QSemaphore>

#include <atomic>

namespace {
// The stand-in answers a log line with success; holding that type keeps a request pending.
const int Answered = Data::LogMessageType;

// The "msg" text and the ChangeAction are what set a test's request apart, since the link sends
// log lines of its own under the same type but without an action. Tests that count requests or
// watch for answers filter on one of the two.
Data::Request logRequest(const QString &text)
{
    Data::Request request(Answered);
    request.setAction(Data::ChangeAction);
    request.setParameter(QStringLiteral("msg"), text);
    return request;
}

class Receiver : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival: index 0 is the first delivery, which the ordering test below
    // relies on.
    QList<Data::Response> answers;

public slots:
    void takeAnswer(const Data::Response &response) { answers.append(response); }
};
} // namespace

// Each test that needs a server makes a LinkFixture of its own, so a hold or delay set in one does
// not reach the next. The usual pattern is to hold the type Answered, send a request that then
// stays pending, and check what ends it: its time-out, the loss of the link, a cancel or the
// deletion of its context.
class TestCalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the Data types are registered before the
    // first request or answer travels in a QVariant.
    void initTestCase() { Data::registerTypes(); }

    void callGetsTheAnswer()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        QObject context;
        const Data::Response answer = link.socket->call(&context, logRequest(QStringLiteral("x")), 5000);
        QCOMPARE(answer.status(), int(Data::StatusSuccess));
        QCOMPARE(answer.type(), Answered);

        // Without a context object the call still comes back, with the answer or at its time-out.
        QCOMPARE(link.socket->call(nullptr, logRequest(QStringLiteral("y")), 5000).status(), int(Data::StatusSuccess));
        // From here on no answer comes, so the next call can only end by its 300 ms. With the same
        // null context the call above succeeds and the one below fails.
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        QCOMPARE(link.socket->call(nullptr, logRequest(QStringLiteral("z")), 300).status(), int(Data::StatusFailed));
    }

    // A window closed under its own call (the card's bill editor, opened from a queued offer as
    // the card closed): the call returns as when the link is lost, and its request leaves the
    // pending table. A deletion asked for with deleteLater waits for the call instead.
    void callEndsWhenItsWindowGoes_data()
    {
        // "how" chooses what is deleted and when; "status" also tells the test which set of checks
        // applies afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::newRow("deleted") << QStringLiteral("delete") << int(Data::StatusFailed);
        QTest::newRow("its parent deleted") << QStringLiteral("parent") << int(Data::StatusFailed);
        QTest::newRow("deleteLater") << QStringLiteral("later") << int(Data::StatusSuccess);
    }
    void callEndsWhenItsWindowGoes()
    {
        QFETCH(QString, how);
        QFETCH(int, status);
        LinkFixture link;
        QVERIFY(link.connect());
        // Should the call wait for ever, the program stops rather than the suite's clock.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { qFatal("the call did not return"); });
        // The 20 s lie below the call's own 30 s time-out on purpose: a call that missed the
        // deletion and ended by its time-out would also give StatusFailed, and would pass if the
        // watchdog did not stop it first.
        watchdog.start(20000);

        auto *parent = new QObject;
        // QPointer turns null when its object is deleted, whoever deletes it. The checks after the
        // call and the final delete both depend on that.
        QPointer<QObject> context(new QObject(parent));
        QPointer<QObject> top(parent);
        if (how == QLatin1String("later")) {
            // The type is not held in this branch: the answer has to arrive while the deletion is
            // still waiting.
            context->deleteLater();
        } else {
            link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
            // A zero timer fires only once events are processed, which here happens inside the
            // call, so the object goes while the call is waiting and not before it starts. The
            // captures by reference hold because the call returns before these locals end.
            QTimer::singleShot(0, [&] { delete (how == QLatin1String("parent") ? top.data() : context.data()); });
        }
        const Data::Response answer = link.socket->call(context, logRequest(QStringLiteral("x")), 30000);
        QCOMPARE(answer.status(), status);
        QCOMPARE(answer.type(), Answered);
        if (status == int(Data::StatusFailed)) {
            // Shows that the deletion did run, so the failed status is not due to something else.
            QVERIFY(context.isNull());
            // An empty list means that nothing of this type was still waiting for an answer.
            QCOMPARE(link.socket->expireWaiting(Answered), QList<int>());
        } else {
            QVERIFY(!context.isNull());
            // The test slot does not return to an event loop here, so the posted deletion has to
            // be sent by hand before it can be checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(context.isNull());
        }
        // When the parent was deleted during the call this pointer is null and delete does
        // nothing. In the other rows the child has already taken itself off its parent, so it is
        // not deleted twice.
        delete top.data();
    }

    // The failed response carries the type, action, id and parameters of its request, so the
    // caller can tell what failed. The second half sends a real answer with the same id and checks
    // that a finished future is not overwritten.
    void timeOutGivesStatusThreeAndLateAnswerChangesNothing()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        const Data::Request request = logRequest(QStringLiteral("ootan"));
        QElapsedTimer timer;
        timer.start();
        Future<Data::Response> future = link.socket->send(request, 500);
        QVERIFY(LinkFixture::waitFor([&] { return future.isFinished(); }));
        // The bound is 450 and not 500 so that a timer firing slightly early still passes, while a
        // failure on the spot does not.
        QVERIFY(timer.elapsed() >= 450);
        const Data::Response failed = future.result();
        QCOMPARE(failed.status(), int(Data::StatusFailed));
        QCOMPARE(failed.type(), request.type());
        QCOMPARE(failed.action(), request.action());
        QCOMPARE(failed.hash(), request.hash());
        QCOMPARE(failed.parameter(QStringLiteral("msg")).toString(), QStringLiteral("ootan"));

        // The answer comes after all: it is announced, the future keeps its result.
        SignalLog received(link.socket.get(), &Socket::received);
        // The signal log is connected before this push, or the signal could pass unseen. Making
        // the response from the request gives it the same id, which the hash check below needs.
        link.server->run([request](DevServer &server, Store &) {
            Data::Response late(request);
            late.setStatus(Data::StatusSuccess);
            server.push(late.toVariant());
        });
        QVERIFY(received.wait());
        QCOMPARE(received.at(0).at(0).value<Data::Response>().hash(), request.hash());
        QCOMPARE(future.result().status(), int(Data::StatusFailed));
    }

    void withoutConnection()
    {
        LinkFixture link;
        link.socket = std::make_unique<Socket>(&link.host); // never started
        QObject context;
        QElapsedTimer timer;
        // One clock covers the three calls that follow. Its 500 ms limit is below the 1000 ms
        // given to wait, so wait must have come back without using up its time.
        timer.start();
        QCOMPARE(link.socket->call(&context, logRequest(QStringLiteral("x")), 0).status(), int(Data::StatusFailed));
        // The two forms differ without a link: wait returns status 0 where call returns
        // StatusFailed.
        QCOMPARE(link.socket->wait(logRequest(QStringLiteral("x")), 1000).status(), 0);
        QVERIFY(!link.socket->write(logRequest(QStringLiteral("x")).toVariant()));
        QVERIFY(timer.elapsed() < 500);
        // The sends so far had no description and must stay silent; the one below has one and
        // gives exactly one warning.
        QVERIFY(link.host.warnings.isEmpty());

        const Future<Data::Response> described = link.socket->send(logRequest(QStringLiteral("x")), QStringLiteral("Salvestamine"), 0);
        QVERIFY(described.isFinished());
        QCOMPARE(link.host.warnings.size(), 1);
        QCOMPARE(link.host.warnings.at(0).first, QStringLiteral("No connection"));
        QCOMPARE(link.host.warnings.at(0).second,
                 QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
    }

    // A call must never hang once its answer can no longer come.
    void lostConnectionEndsPendingCalls()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        // With a time-out of 0 no timer ends this request, so only the cut connection can finish
        // the future.
        Future<Data::Response> future = link.socket->send(logRequest(QStringLiteral("x")), 0);
        // Two are awaited because the link's own log lines come under the same type, so a single
        // one need not be this request. The cut must find the request already at the server.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Answered).size() >= 2; }));
        link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QVERIFY(LinkFixture::waitFor([&] { return future.isFinished(); }));
        QCOMPARE(future.result().status(), int(Data::StatusFailed));
    }

    void sameRequestTwiceGetsTwoIds()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        const Data::Request request = logRequest(QStringLiteral("kaks"));
        // Taken before the sends, to show at the end that sending leaves the caller's request as
        // it was.
        const QByteArray id = request.hash();
        // Held and without a time limit, the first is still pending when the second goes out. That
        // overlap is what forces a second id.
        link.socket->send(request, 0);
        link.socket->send(request, 0);
        QVERIFY(LinkFixture::waitFor([&] {
            int mine = 0;
            for (const Data::Request &seen : link.server->requests(Answered))
                mine += seen.parameter(QStringLiteral("msg")).toString() == QLatin1String("kaks");
            return mine == 2;
        }));
        // The server's list is read in order of arrival: the first keeps the request's own id, the
        // second has another.
        QList<QByteArray> ids;
        for (const Data::Request &seen : link.server->requests(Answered)) {
            if (seen.parameter(QStringLiteral("msg")).toString() == QLatin1String("kaks"))
                ids.append(seen.hash());
        }
        QCOMPARE(ids.at(0), id);
        QVERIFY(ids.at(1) != id);
        QCOMPARE(request.hash(), id);
    }

    // A request given up without an answer and sent again is the same request to the server: it
    // keeps its id (while two sent at once, above, cannot share one).
    void retryAfterNoAnswerKeepsItsId_data()
    {
        QTest::addColumn<bool>("polled");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("wait") << true << 100;
        // One look: no timer would ever take the request out of the pending table.
        QTest::newRow("wait, no time to wait") << true << 0;
        QTest::newRow("call") << false << 100;
    }
    // The attempts follow one another, so the first must have left the pending table before the
    // second is sent. If it were still there, the second would get a new id as in the test above.
    void retryAfterNoAnswerKeepsItsId()
    {
        QFETCH(bool, polled);
        QFETCH(int, timeoutMs);
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        const Data::Request request = logRequest(QStringLiteral("uuesti"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Data::Response answer = polled ? link.socket->wait(request, timeoutMs)
                                                   : link.socket->call(nullptr, request, timeoutMs);
            QCOMPARE(answer.status(), int(Data::StatusFailed));
        }
        QList<QByteArray> ids;
        QVERIFY(LinkFixture::waitFor([&] {
            // The condition is evaluated repeatedly; without clearing, one request seen in two
            // rounds would count as two.
            ids.clear();
            for (const Data::Request &seen : link.server->requests(Answered)) {
                if (seen.parameter(QStringLiteral("msg")).toString() == QLatin1String("uuesti"))
                    ids.append(seen.hash());
            }
            return ids.size() == 2;
        }));
        QCOMPARE(ids.at(0), request.hash());
        QCOMPARE(ids.at(1), request.hash());
    }

    void cancelledCallWithDescriptionWarns()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        const Data::Request request = logRequest(QStringLiteral("x"));
        Future<Data::Response> future = link.socket->send(request, Socket::requestDescription(request), 0);
        // The time-out is 0 and the answer is held, so the warning can only stem from this cancel.
        future.cancel();
        QVERIFY(LinkFixture::waitFor([&] { return link.host.warnings.size() == 1; }));
        QCOMPARE(link.host.warnings.at(0).first, QStringLiteral("Andmevahetus serveriga ebaõnnestus"));
        // The text is requestDescription's result: type name, the word for ChangeAction, then the
        // id in Base64.
        QCOMPARE(link.host.warnings.at(0).second,
                 QStringLiteral("Päring:LogMessageType Muutmine \nRäsi:") + QString::fromLatin1(request.hash().toBase64()));
    }

    void waitPollsForTheAnswer()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        QCOMPARE(link.socket->wait(logRequest(QStringLiteral("x")), 2000).status(), int(Data::StatusSuccess));
        link.server->run([](DevServer &server, Store &) { server.hold(Answered); });
        QCOMPARE(link.socket->wait(logRequest(QStringLiteral("x")), 100).status(), int(Data::StatusFailed));
    }

    void sendToDeliversWhileReceiverLives()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        Receiver receiver;
        link.socket->sendTo(logRequest(QStringLiteral("x")), &receiver, &Receiver::takeAnswer);
        QVERIFY(LinkFixture::waitFor([&] { return receiver.answers.size() == 1; }));
        QCOMPARE(receiver.answers.at(0).status(), int(Data::StatusSuccess));

        auto *gone = new Receiver;
        // The 200 ms delay leaves time to delete the receiver and connect the log before the
        // answer arrives.
        link.server->run([](DevServer &server, Store &) { server.delay(Answered, 200); });
        link.socket->sendTo(logRequest(QStringLiteral("y")), gone, &Receiver::takeAnswer);
        delete gone;
        SignalLog received(link.socket.get(), &Socket::received);
        QVERIFY(received.wait());
        // The answer's delivery to the receiver that is gone has been run.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
    }

    // An answer whose delivery waits for its turn (held here on the watcher thread) still comes
    // before the answer to a later request of the same receiver's method that is delivered at
    // once (asked with the link down: failed on the spot).
    void sendToDeliversInTheOrderAsked()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        Receiver receiver;
        // "entered" tells that the watcher thread has reached the block, "gate" lets it go on.
        // Both have 10 s limits, so a failing test does not hang.
        QSemaphore entered, gate;
        // Made without a parent, since Qt does not move an object that has one to another thread.
        auto *watcherSide = new QObject;
        watcherSide->moveToThread(FutureWatcherThread::instance());
        QMetaObject::invokeMethod(watcherSide, [&] {
            entered.release();
            gate.tryAcquire(1, 10000);
        }, Qt::QueuedConnection);
        QVERIFY(entered.tryAcquire(1, 10000));
        std::atomic<bool> firstIn{false};
        // The direct connection runs this on whichever thread emits the signal, without the test's
        // event loop; hence the atomic flag.
        QObject::connect(link.socket.get(), &Socket::received, link.socket.get(), [&firstIn](const Data::Response &response) {
            // The link's own log lines go as requests of the same type, without an action.
            if (response.type() == Answered && response.action() == Data::ChangeAction)
                firstIn = true;
        }, Qt::DirectConnection);

        link.socket->sendTo(logRequest(QStringLiteral("first")), &receiver, &Receiver::takeAnswer);
        QElapsedTimer timer;
        timer.start();
        // Sleeping runs no events on this thread, so the first answer can be seen to have come in
        // while the receiver has not yet been given it.
        while (!firstIn && timer.elapsed() < 10000)
            QThread::usleep(100);
        QVERIFY(firstIn);
        link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The same timer runs on, so both loops together have 20 s.
        while (link.socket->linkState() == Socket::Connected && timer.elapsed() < 20000)
            QThread::usleep(100);
        QVERIFY(link.socket->linkState() != Socket::Connected);
        link.socket->sendTo(logRequest(QStringLiteral("second")), &receiver, &Receiver::takeAnswer);
        // Only now can the first delivery go on, after the second request has already failed. The
        // statuses tell the two apart: success must come before failure.
        gate.release();
        QVERIFY(LinkFixture::waitFor([&] { return receiver.answers.size() == 2; }));
        QCOMPARE(receiver.answers.at(0).status(), int(Data::StatusSuccess));
        QCOMPARE(receiver.answers.at(1).status(), int(Data::StatusFailed));
        // The object lives on the watcher thread, so its deletion is left to that thread's event
        // loop.
        watcherSide->deleteLater();
    }

    void requestDescription_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("change") << 6 << "PatientType Muutmine";
        QTest::newRow("add") << 8 << "PatientType Lisamine";
        QTest::newRow("delete") << 7 << "PatientType Kustutamine";
        // Action 9 has no word of its own in the text: it gets the general "Päring".
        QTest::newRow("merge") << 9 << "PatientType Päring";
    }

    void requestDescription()
    {
        QFETCH(int, action);
        QFETCH(QString, text);
        Data::Request request(Data::PatientType);
        request.setAction(action);
        QCOMPARE(Socket::requestDescription(request), text);
    }
};

QTEST_GUILESS_MAIN(TestCalls)
#include "tst_calls.moc"
