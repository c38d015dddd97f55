// The stand-in and the client against a hostile peer: broken images before any login, frames
// that are never finished, connections that never log in, anonymous lock requests and other
// requests before login, a store that cannot be written, repeated saves and guessed passwords.

#include "data/core/password.h"
#include "tests/support/childprocess.h"
#include "tests/support/devserverprogram.h"
#include "tests/support/hostileimages.h"
#include "tests/support/linkfixture.h"
#include "tests/support/rawpeer.h"
#include "tests/support/signallog.h"

#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "devserver/patients.h"

#include <QAtomicInt>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <memory>
#include <utility>

#include <sys/resource.h>
#include <malloc.h>

using namespace HostileImages;

namespace {

// Keeps every thread of the global pool busy until opened, or until it goes: work given to the
// pool meanwhile waits.
class PoolGate
{
public:
    PoolGate() : m_state(std::make_shared<State>()), m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([state = m_state] {
                state->started.release();
                state->open.acquire();
            });
        }
    }
    ~PoolGate() { open(); }
    // Whether every thread has come to the gate.
    bool closed() { return m_state->started.tryAcquire(m_threads, 30000); }
    void open() { m_state->open.release(std::exchange(m_threads, 0)); }

private:
    struct State
    {
        QSemaphore started;
        QSemaphore open;
    };
    std::shared_ptr<State> m_state; // shared with the threads, which may outlive the gate
    int m_threads;
};

void changeLimits(LinkFixture &link, const std::function<void(ServerLimits &)> &change)
{
    link.server->run([&](DevServer &server, Store &) {
        ServerLimits limits = server.limits();
        change(limits);
        server.setLimits(limits);
    });
}

// A password login's answer status and how long it took, in microseconds.
QPair<int, qint64> timedLogin(RawPeer &peer, const QString &user, const QString &password)
{
    const Data::Request login = RawPeer::loginRequest(user, password);
    QElapsedTimer timer;
    timer.start();
    peer.send(login);
    const int status = peer.answerTo(login).status();
    return {status, timer.nsecsElapsed() / 1000};
}

// The peak resident size since the last reset (Linux keeps it in VmHWM; "5" to clear_refs resets it).
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A frame whose image is a flat list of `count` int variants (nine bytes each), compressed.
QByteArray smallVariantsFrame(quint32 count)
{
    QByteArray image = Image().variant(QMetaType::QVariantList).count(count).bytes;
    const QByteArray one = Image().variant(QMetaType::Int).bytes + QByteArray(4, '\0');
    image.reserve(image.size() + int(count) * one.size());
    for (quint32 i = 0; i < count; ++i)
        image += one;
    return Data::Stream::encodeFrame(qCompress(image, 9));
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

Data::Patient newPatient(const QByteArray &code = "49403136526")
{
    Data::Patient patient;
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setPatientCode(code);
    return patient;
}

int patientCount(DevServerThread &server)
{
    int count = 0;
    server.run([&](DevServer &, Store &store) {
        QSqlQuery query(store.database());
        query.exec(QStringLiteral("SELECT count(*) FROM patients"));
        query.next();
        count = query.value(0).toInt();
    });
    return count;
}

// The stand-in program in a child process whose address space is capped, as `ulimit -v` does.
class CappedProcess : public StandInProcess
{
public:
    explicit CappedProcess(rlim_t bytes) : m_bytes(bytes) {}

protected:
    void setupChildProcess() override
    {
        const rlimit limit{m_bytes, m_bytes};
        setrlimit(RLIMIT_AS, &limit);
    }

private:
    rlim_t m_bytes;
};

} // namespace

class TestHostilePeers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void standInSurvivesBrokenImagesBeforeLogin_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("list of 2^31")
            << Data::Stream::encodeFrame(qCompress(Image().variant(QMetaType::QVariantList).count(Huge).bytes));
        QTest::newRow("string list of 2^31")
            << Data::Stream::encodeFrame(qCompress(Image().variant(QMetaType::QStringList).count(Huge).bytes));
        QTest::newRow("record list of 2^31")
            << Data::Stream::encodeFrame(qCompress(Image().user("Data::AppointList").count(Huge).bytes));
        QTest::newRow("lists 30000 deep")
            << Data::Stream::encodeFrame(qCompress(nested(30000, QMetaType::QVariantList)));
        QTest::newRow("a bomb") << Data::Stream::encodeFrame(qCompress(QByteArray(32 * 1024 * 1024, '\0'), 9));
        QTest::newRow("a 200 MB frame") << QByteArray::fromHex("0000000c");
    }

    // Under `ulimit -v 700000` (with its style sheets served on https) the stand-in program outlives every broken image of the table
    // before login, counts that fit the bytes left nested 60 deep among them, and serves another
    // client after them. Believing those counts reserved 480 MB of address space per frame and
    // ended the program with std::bad_alloc; now the frames raise its peak by at most 16 times
    // the size of the largest image (1 MB, the limit before login).
    void standInUnderAddressLimitSurvivesBrokenImages()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer reserves terabytes of shadow memory");
#endif
        QList<QByteArray> frames;
        constexpr int imageSize = 1000 * 1000;
        for (const quint32 container : {QMetaType::QVariantList, QMetaType::QVariantMap, QMetaType::QVariantHash}) {
            frames << Data::Stream::encodeFrame(qCompress(nestedFittingCounts(60, container, imageSize, unknownVariant()), 9));
            frames << Data::Stream::encodeFrame(qCompress(nestedFittingCounts(60, container, imageSize, QByteArray()), 9));
            // As if every element took one byte.
            frames << Data::Stream::encodeFrame(qCompress(nestedFittingCounts(60, container, imageSize, QByteArray(), 1), 9));
        }
        frames << Data::Stream::encodeFrame(qCompress(Image().variant(QMetaType::QVariantList).count(Huge).bytes))
               << Data::Stream::encodeFrame(qCompress(Image().user("Data::AppointList").count(Huge).bytes))
               << Data::Stream::encodeFrame(qCompress(nested(30000, QMetaType::QVariantList)))
               << Data::Stream::encodeFrame(qCompress(QByteArray(32 * 1024 * 1024, '\0'), 9));
        for (const QByteArray &frame : qAsConst(frames))
            QVERIFY(frame.size() < 64 * 1024); // all within a frame before login

        QTemporaryDir data;
        QVERIFY(data.isValid());
        CappedProcess server(700000ull * 1024);
        const quint16 port = startProgram(server, data,
                                          {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                           QStringLiteral("--https-port"), QStringLiteral("any")});
        QVERIFY(port != 0);
        // Told before the main port, so it is in the output already.
        const quint16 httpsPort = quint16(QRegularExpression(QStringLiteral("style sheets on port (\\d+)"))
                                              .match(QString::fromLatin1(server.peek(400)))
                                              .captured(1)
                                              .toUInt());
        QVERIFY(httpsPort != 0);
        // The style sheets' https listener binds the address the program was told, as the link
        // does: it is not reached on another address of the machine.
        auto reached = [httpsPort](const char *address) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress(QLatin1String(address)), httpsPort);
            return socket.waitForConnected(5000);
        };
        QVERIFY(reached("127.0.0.1"));
        QVERIFY(!reached("127.0.0.2"));
        {
            // A login first, so that the thread it is checked on is there before the peak is read.
            RawPeer warm(port);
            QVERIFY(warm.ready());
            QVERIFY(warm.signIn(QStringLiteral("mari"), QStringLiteral("zuvelo")));
        }
        const qint64 peakBefore = statusKilobytes(QString::number(server.processId()), "VmPeak");
        QVERIFY(peakBefore > 0);
        for (int i = 0; i < frames.size(); ++i) {
            RawPeer hostile(port);
            QVERIFY(hostile.ready());
            hostile.sendBytes(frames.at(i));
            // Refused and closed, or read and ignored: either way the program answers after it.
            const Data::Request ping(Data::PingType);
            hostile.send(ping);
            QVERIFY2(LinkFixture::waitFor([&] {
                         return hostile.socket.state() == QAbstractSocket::UnconnectedState
                             || hostile.answerTo(ping, 10).status() == Data::StatusSuccess;
                     }),
                     qPrintable(QStringLiteral("frame %1").arg(i)));
            QVERIFY2(server.state() == QProcess::Running, qPrintable(QStringLiteral("frame %1 ended the program").arg(i)));
        }
        const qint64 growth = statusKilobytes(QString::number(server.processId()), "VmPeak") - peakBefore;
        qInfo("the stand-in's peak grew by %lld kB over %d frames", growth, int(frames.size()));
        QVERIFY2(growth <= 16 * imageSize / 1024, qPrintable(QStringLiteral("the peak grew by %1 kB").arg(growth)));

        RawPeer other(port);
        QVERIFY(other.ready());
        QVERIFY(other.signIn(QStringLiteral("kati"), QStringLiteral("zuvelo")));
        const Data::Request ping(Data::PingType);
        other.send(ping);
        QCOMPARE(other.answerTo(ping).status(), int(Data::StatusSuccess));
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

    // The broken peer is cut off; everyone else is served on.
    void standInSurvivesBrokenImagesBeforeLogin()
    {
        QFETCH(QByteArray, frame);
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        RawPeer hostile(link.server->port());
        QVERIFY(hostile.ready());
        hostile.sendBytes(frame);
        QVERIFY(hostile.closedWithin(10000));

        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(authorized.wait());
        QCOMPARE(authorized.at(0).at(0).toBool(), true);
    }

    // A server that sends such a frame is left, and the client connects afresh.
    void clientSurvivesBrokenImagesFromTheServer()
    {
        LinkFixture link;
        QVERIFY(link.connect(1));
        const int logsBefore = link.server->requests(Data::LogMessageType).size();
        link.server->run([](DevServer &server, Store &) {
            server.pushRaw(Data::Stream::encodeFrame(qCompress(nested(30000, QMetaType::QVariantList))));
            server.pushRaw(Data::Stream::encodeFrame(qCompress(Image().variant(QMetaType::QStringList).count(Huge).bytes)));
        });
        // The new connection tells itself by its log line.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::LogMessageType).size() > logsBefore; }));
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Connected; }));
        const Data::Response pong = link.socket->send(Data::Request(Data::PingType), 10000).waitForResult(15000, Data::Response());
        QCOMPARE(pong.status(), int(Data::StatusSuccess));
    }

    // Before login frames are small and kept by nobody; a frame begun and not finished, a
    // connection without a handshake and one without a login are closed after their time-outs.
    void anonymousPeersCostLittleAndAreClosed()
    {
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        const qint64 before = residentBytes();
        {
            RawPeer sender(link.server->port());
            QVERIFY(sender.ready());
            // 120 frames of 900 KB images, a few KB each on the wire.
            const QByteArray frame = Data::Stream::encodeFrame(
                Data::Stream::QtSerializer().serialize(QVariant(QByteArray(900 * 1024, 'z'))));
            QVERIFY(frame.size() < 8 * 1024);
            for (int i = 0; i < 120; ++i)
                sender.sendBytes(frame);
            const Data::Request ping(Data::PingType);
            sender.send(ping);
            QCOMPARE(sender.answerTo(ping).status(), int(Data::StatusSuccess));
        }
        // Each time-out is made short only for the peers meant to run into it.
        changeLimits(link, [](ServerLimits &limits) { limits.stallMs = 300; });
        std::vector<std::unique_ptr<RawPeer>> stalled;
        for (int i = 0; i < 8; ++i) {
            stalled.push_back(std::make_unique<RawPeer>(link.server->port()));
            QVERIFY(stalled.back()->ready());
            QByteArray half = QByteArray::fromHex("00f00000"); // 61440 bytes announced
            half += QByteArray(30000, 'h');
            stalled.back()->sendBytes(half);
        }
        for (auto &peer : stalled)
            QVERIFY(peer->closedWithin(10000));
#ifndef ZUVELO_SANITIZED
        QVERIFY2(residentBytes() - before < 16 * 1024 * 1024,
                 qPrintable(QString::number((residentBytes() - before) / 1024)));
#else
        Q_UNUSED(before)
#endif

        // A frame above the small limit closes the connection at once.
        RawPeer large(link.server->port());
        QVERIFY(large.ready());
        large.sendBytes(QByteArray::fromHex("00000200")); // 128 KiB announced
        QVERIFY(large.closedWithin(5000));

        changeLimits(link, [](ServerLimits &limits) { limits.loginMs = 500; });
        RawPeer silent(link.server->port());
        QVERIFY(silent.ready());
        QVERIFY(silent.closedWithin(10000));
        changeLimits(link, [](ServerLimits &limits) { limits.handshakeMs = 300; });
        RawPeer plain(link.server->port(), false);
        QVERIFY(LinkFixture::waitFor([&] { return plain.socket.state() == QAbstractSocket::ConnectedState; }));
        QVERIFY(plain.closedWithin(10000));
    }

    void anonymousLockIsRefused()
    {
        LinkFixture link;
        RawPeer anonymous(link.server->port());
        QVERIFY(anonymous.ready());
        Data::Request lock(Data::PatientType, Data::LockAction, QVariant());
        lock.setParameter(QStringLiteral("id"), 1u);
        anonymous.send(lock);
        QCOMPARE(anonymous.answerTo(lock).status(), int(Data::StatusFailed));
        bool lockedByOther = true;
        link.server->run([&](DevServer &server, Store &) {
            lockedByOther = server.isLockedByOther(Data::PatientType, 1, nullptr);
        });
        QVERIFY(!lockedByOther);
    }

    // The dispatcher answers a session that has not signed in only with login traffic; every
    // other request is refused before its handler runs, whether that handler checks or not.
    void requestsBeforeLoginAreRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("beforeLogin");
        QTest::newRow("patient list") << int(Data::PatientListType) << false;
        QTest::newRow("clinic choice") << int(Data::SetClinicType) << false;
        QTest::newRow("national services") << int(Data::XteeType) << false;
        QTest::newRow("keep-alive") << int(Data::PingType) << true;
        QTest::newRow("log line") << int(Data::LogMessageType) << true;
        QTest::newRow("Mobile-ID step") << int(Data::MobileType) << true;
    }

    void requestsBeforeLoginAreRefused()
    {
        QFETCH(int, type);
        QFETCH(bool, beforeLogin);
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        auto calls = std::make_shared<QAtomicInt>(0);
        link.server->run([type, calls](DevServer &server, Store &) {
            // A handler that checks nothing of the session.
            server.setHandler(type, [&server, calls](ServerSession *session, const Data::Request &request) {
                calls->fetchAndAddOrdered(1);
                Data::Response response = answerTo(request);
                response.setParameter(QStringLiteral("handled"), true);
                server.answer(session, response);
            });
        });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        const Data::Request early(type);
        peer.send(early);
        const Data::Response first = peer.answerTo(early);
        if (beforeLogin) {
            QCOMPARE(first.status(), int(Data::StatusSuccess));
            QVERIFY(first.parameter(QStringLiteral("handled")).toBool());
            QCOMPARE(calls->loadAcquire(), 1);
        } else {
            QCOMPARE(first.status(), int(Data::StatusFailed));
            QCOMPARE(first.parameter(QStringLiteral("error")).toString(), QStringLiteral("Sisselogimine puudub"));
            QVERIFY(!first.parameter(QStringLiteral("handled")).isValid());
            QCOMPARE(calls->loadAcquire(), 0);
        }

        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        const Data::Request later(type);
        peer.send(later);
        const Data::Response second = peer.answerTo(later);
        QCOMPARE(second.status(), int(Data::StatusSuccess));
        QVERIFY(second.parameter(QStringLiteral("handled")).toBool());
    }

    // A store that cannot be written answers a failure, never "stored as 0".
    void unwritableStoreAnswersFailure()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA query_only = 1"));
        });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        const Data::Request add(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot store patient .*readonly database")));
        peer.send(add);
        const Data::Response answer = peer.answerTo(add);
        QCOMPARE(answer.status(), int(Data::StatusFailed));
        QCOMPARE(answer.parameter(QStringLiteral("error")).toString(), QStringLiteral("Andmete salvestamine ebaõnnestus"));
        QCOMPARE(answer.data().value<Data::Patient>().id(), 0u);
    }

    // A save whose answer was lost, sent again with its id, is answered as the first time.
    void repeatedSaveIsAnsweredOnce()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.server->run([](DevServer &server, Store &) { installPatients(server); });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        const int before = patientCount(*link.server);
        const Data::Request add(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient()));
        peer.send(add);
        const Data::Response first = peer.answerTo(add);
        QCOMPARE(first.status(), int(Data::StatusSuccess));
        const uint id = first.parameter(QStringLiteral("id")).toUInt();
        QVERIFY(id != 0);
        peer.answers.clear();
        peer.send(add);
        const Data::Response again = peer.answerTo(add);
        QCOMPARE(again.status(), int(Data::StatusSuccess));
        QCOMPARE(again.parameter(QStringLiteral("id")).toUInt(), id);
        QCOMPARE(patientCount(*link.server), before + 1);
        // A new request is a new save.
        peer.send(Data::Request(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient(QByteArray()))));
        QVERIFY(LinkFixture::waitFor([&] { return patientCount(*link.server) == before + 2; }));
        // The same id with other content (two workstations that drew the same id) is a save of
        // its own: stored, and answered with its own id, never with the first save's answer.
        Data::Patient beta = newPatient(QByteArray());
        beta.setLastName(QStringLiteral("Beta"));
        Data::Request other(Data::PatientType, Data::AddAction, QVariant::fromValue(beta));
        other.setHash(add.hash());
        peer.answers.clear();
        peer.send(other);
        const Data::Response otherAnswer = peer.answerTo(other);
        QCOMPARE(otherAnswer.status(), int(Data::StatusSuccess));
        const uint betaId = otherAnswer.parameter(QStringLiteral("id")).toUInt();
        QVERIFY(betaId != 0);
        QVERIFY(betaId != id);
        QCOMPARE(patientCount(*link.server), before + 3);
        QString firstName;
        QString betaName;
        link.server->run([&](DevServer &, Store &store) {
            firstName = storedPatient(store, id).lastName();
            betaName = storedPatient(store, betaId).lastName();
        });
        QCOMPARE(firstName, QStringLiteral("Tamm"));
        QCOMPARE(betaName, QStringLiteral("Beta"));
    }

    // A save and the answer it is remembered by are kept together or not at all: when the answer
    // cannot be written (as when the program ends between the two) the save is dropped and
    // refused, and nobody hears of it; sent again, it is stored once and answered with the same id
    // every time. A save kept without its remembered answer was stored twice by the repeat.
    void saveIsKeptOnlyWithItsRememberedAnswer()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.addUser(8, QStringLiteral("kati"), QStringLiteral("parool"));
        bool done = false;
        link.server->run([&done](DevServer &server, Store &store) {
            installPatients(server);
            done = QSqlQuery(store.database())
                       .exec(QStringLiteral("CREATE TRIGGER lost BEFORE INSERT ON answered "
                                            "BEGIN SELECT RAISE(ABORT, 'lost'); END"));
        });
        QVERIFY(done);
        RawPeer peer(link.server->port());
        RawPeer watcher(link.server->port());
        QVERIFY(peer.ready() && watcher.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QVERIFY(watcher.signIn(QStringLiteral("kati"), QStringLiteral("parool")));
        const int before = patientCount(*link.server);
        const Data::Request add(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient()));
        peer.send(add);
        const Data::Response refused = peer.answerTo(add);
        QCOMPARE(refused.status(), int(Data::StatusFailed));
        QCOMPARE(refused.parameter(QStringLiteral("error")).toString(), QStringLiteral("Andmete salvestamine ebaõnnestus"));
        QCOMPARE(patientCount(*link.server), before);

        link.server->run([&done](DevServer &, Store &store) {
            done = QSqlQuery(store.database()).exec(QStringLiteral("DROP TRIGGER lost"));
        });
        QVERIFY(done);
        uint id = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            peer.answers.clear();
            peer.send(add);
            const Data::Response stored = peer.answerTo(add);
            QCOMPARE(stored.status(), int(Data::StatusSuccess));
            if (attempt == 0)
                id = stored.parameter(QStringLiteral("id")).toUInt();
            QCOMPARE(stored.parameter(QStringLiteral("id")).toUInt(), id);
        }
        QVERIFY(id != 0);
        QCOMPARE(patientCount(*link.server), before + 1);
        // The other user heard of the save kept, once, and not of the one dropped.
        const Data::Request ping(Data::PingType);
        watcher.send(ping);
        QCOMPARE(watcher.answerTo(ping).status(), int(Data::StatusSuccess));
        QList<uint> heard;
        for (const Data::Response &pushed : qAsConst(watcher.answers)) {
            if (pushed.type() == Data::PatientBroadcastType)
                heard << pushed.parameter(QStringLiteral("id")).toUInt();
        }
        QCOMPARE(heard, QList<uint>{id});
    }

    // Another connection holding the store's write lock (a second program on its file) holds
    // back the saves, not the server: the pings of every client, the saving one's included, are
    // answered at once meanwhile, and the save is stored once the lock is gone. A lock kept past
    // the store's time-out refuses the save, and nothing of it is stored. SQLite's own wait for
    // the lock held the serving thread, and every client with it, for seconds.
    void lockedStoreStallsNobody()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        DevServerThread server(QStringLiteral("server"), path);
        server.run([](DevServer &dev, Store &store) {
            installPatients(dev);
            for (const auto &name : {QStringLiteral("mari"), QStringLiteral("kati")}) {
                Data::User user;
                user.setId(store.nextUserId());
                user.setUserName(name);
                user.setLevel(0x02);
                store.addUser(user, QStringLiteral("salajane"));
            }
        });
        RawPeer saver(server.port());
        RawPeer other(server.port());
        QVERIFY(saver.ready() && other.ready());
        QVERIFY(saver.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QVERIFY(other.signIn(QStringLiteral("kati"), QStringLiteral("salajane")));
        const int before = patientCount(server);
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(path);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            const int sent = server.requests(Data::PatientType).size();
            const Data::Request add(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient()));
            saver.send(add);
            QVERIFY(LinkFixture::waitFor([&] { return server.requests(Data::PatientType).size() > sent; }));
            qint64 worst = 0;
            for (int i = 0; i < 10; ++i) {
                // The saver's last: its answer comes after the save has been taken up.
                RawPeer &pinger = i % 3 == 0 ? saver : other;
                const Data::Request ping(Data::PingType);
                QElapsedTimer timer;
                timer.start();
                pinger.send(ping);
                QCOMPARE(pinger.answerTo(ping).status(), int(Data::StatusSuccess));
                worst = qMax(worst, timer.elapsed());
            }
            QVERIFY2(worst < 500, qPrintable(QStringLiteral("a ping took %1 ms").arg(worst)));
            QCOMPARE(saver.answerTo(add, 0).status(), 0); // still waiting for the store
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            const Data::Response stored = saver.answerTo(add);
            QCOMPARE(stored.status(), int(Data::StatusSuccess));
            QVERIFY(stored.parameter(QStringLiteral("id")).toUInt() != 0);
            QCOMPARE(patientCount(server), before + 1);

            server.run([](DevServer &dev, Store &) {
                ServerLimits limits = dev.limits();
                limits.storeBusyMs = 300;
                dev.setLimits(limits);
            });
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            const Data::Request late(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient(QByteArray())));
            saver.send(late);
            const Data::Response refused = saver.answerTo(late);
            QCOMPARE(refused.status(), int(Data::StatusFailed));
            QCOMPARE(refused.parameter(QStringLiteral("error")).toString(), QStringLiteral("Andmebaas on hõivatud"));
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            QCOMPARE(patientCount(server), before + 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }

    // A store locked by another program holds back only the writes: a signed-in bystander's patient
    // search, and a new client's login and search, are answered while the lock is still held. Every
    // request took the write lock first, so each read waited for the lock (and was refused once the
    // store's time-out had passed).
    void lockedStoreLetsReadsOn()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        DevServerThread server(QStringLiteral("server"), path);
        server.run([](DevServer &dev, Store &store) {
            installPatients(dev);
            storePatient(store, newPatient());
            for (const auto &name : {QStringLiteral("mari"), QStringLiteral("kati")}) {
                Data::User user;
                user.setId(store.nextUserId());
                user.setUserName(name);
                user.setLevel(0x01);
                store.addUser(user, QStringLiteral("salajane"));
            }
            // Short, so that a read held back by the lock is refused within the test's wait.
            ServerLimits limits = dev.limits();
            limits.storeBusyMs = 3000;
            dev.setLimits(limits);
        });
        RawPeer bystander(server.port());
        QVERIFY(bystander.ready());
        QVERIFY(bystander.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        auto searched = [](RawPeer &peer) {
            const Data::Request search(Data::PatientListType);
            peer.send(search);
            const Data::Response answer = peer.answerTo(search, 10000);
            return answer.status() == Data::StatusSuccess ? answer.data().value<Data::PatientList>().size() : -1;
        };
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader-locker"));
            locker.setDatabaseName(path);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QCOMPARE(searched(bystander), 1);
            RawPeer newcomer(server.port());
            QVERIFY(newcomer.ready());
            QVERIFY(newcomer.signIn(QStringLiteral("kati"), QStringLiteral("salajane")));
            QCOMPARE(searched(newcomer), 1);
            // Still held: the answers came while another program kept the store locked.
            QVERIFY(locker.transaction() == false);
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader-locker"));
    }

    // A throttled name gets no password check until its delay has passed: not the right
    // password, not any of 80 guesses sent in one go. The throttle goes by the server's failure
    // clock, which the test moves on instead of waiting.
    void throttledNameIsNotChecked()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        auto now = std::make_shared<QAtomicInteger<qint64>>(1000000);
        link.server->run([now](DevServer &server, Store &) {
            server.setFailureClock([now] { return now->loadAcquire(); });
        });
        changeLimits(link, [](ServerLimits &limits) { limits.failureDelayMs = 100; });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(timedLogin(peer, QStringLiteral("mari"), QStringLiteral("vale")).first, int(Data::StatusFailed));
        int checks = 0;
        link.server->run([&checks](DevServer &server, Store &) { checks = server.passwordChecks(); });
        // The fifth failure throttles the name for 100 ms of the failure clock, which stands
        // still: the sixth guess was refused unchecked.
        QCOMPARE(checks, 5);

        QCOMPARE(timedLogin(peer, QStringLiteral("mari"), QStringLiteral("salajane")).first, int(Data::StatusFailed));
        RawPeer other(link.server->port());
        QVERIFY(other.ready());
        QList<Data::Request> guesses;
        for (int i = 0; i < 80; ++i)
            guesses << RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("vale%1").arg(i));
        guesses << RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
        QByteArray pipelined;
        for (const Data::Request &guess : qAsConst(guesses))
            pipelined += Data::Stream::encodeFrame(other.serializer.serialize(guess.toVariant()));
        other.sendBytes(pipelined);
        for (const Data::Request &guess : qAsConst(guesses))
            QCOMPARE(other.answerTo(guess).status(), int(Data::StatusFailed));
        link.server->run([&checks](DevServer &server, Store &) { checks = server.passwordChecks(); });
        QCOMPARE(checks, 5);

        // Once the delay has passed the right password is checked, and taken.
        now->fetchAndAddOrdered(1000);
        QCOMPARE(timedLogin(peer, QStringLiteral("mari"), QStringLiteral("salajane")).first, int(Data::StatusSuccess));
    }

    // One name guessed over 40 connections at once, the right password sent behind the guesses:
    // the name's checks run one after another, each counted from its start, so the burst costs
    // no more checks than the name's free failures, and the right password meets the throttle.
    void guessesOverManyConnectionsAreCheckedInTurn()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        auto now = std::make_shared<QAtomicInteger<qint64>>(1000000);
        link.server->run([now](DevServer &server, Store &) {
            server.setFailureClock([now] { return now->loadAcquire(); });
        });
        changeLimits(link, [](ServerLimits &limits) { limits.failureDelayMs = 50; });
        int free = 0;
        link.server->run([&free](DevServer &server, Store &) { free = server.limits().failuresBeforeDelay; });
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 41; ++i) {
            peers.push_back(std::make_unique<RawPeer>(link.server->port()));
            QVERIFY(peers.back()->ready());
        }
        QList<Data::Request> guesses;
        for (int i = 0; i < 40; ++i) {
            guesses << RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("vale%1").arg(i));
            peers[size_t(i)]->send(guesses.last());
        }
        // Every guess has been taken up (checked, waiting its turn or refused) before the right one goes.
        auto taken = [&] {
            int logins = 0;
            link.server->run([&logins](DevServer &server, Store &) {
                const QList<QVariant> received = server.received();
                logins = int(std::count_if(received.cbegin(), received.cend(), [](const QVariant &value) {
                    return value.userType() == Data::RequestMetaTypeId
                        && value.value<Data::Request>().type() == Data::UserLoginType;
                }));
            });
            return logins;
        };
        QVERIFY(LinkFixture::waitFor([&] { return taken() == 40; }));
        const Data::Request right = RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
        peers[40]->send(right);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(peers[size_t(i)]->answerTo(guesses.at(i)).status(), int(Data::StatusFailed));
        QCOMPARE(peers[40]->answerTo(right).status(), int(Data::StatusFailed));
        int checks = 0;
        link.server->run([&checks](DevServer &server, Store &) { checks = server.passwordChecks(); });
        QCOMPARE(checks, free);

        // Refused for the throttle, not for the password: once the delay has passed it is taken.
        now->fetchAndAddOrdered(1000);
        RawPeer later(link.server->port());
        QVERIFY(later.ready());
        QVERIFY(later.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
    }

    // A pushed visit that is no whole visit is stored nowhere and relayed to no one; a whole one
    // is both.
    void malformedVisitIsNotRelayed_data()
    {
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<bool>("stored");
        const QVariantMap wrongTypes{{QStringLiteral("appId"), QStringLiteral("abc")},
                                     {QStringLiteral("appDate"), -5},
                                     {QStringLiteral("appStart"), QStringLiteral("25:99")},
                                     {QStringLiteral("appPat"), -1},
                                     {QStringLiteral("appLength"), QStringLiteral("long")}};
        // The patient and the doctor the test's stand-in holds.
        Data::Patient patient;
        patient.setCommonId(1);
        Data::Appoint whole(0, QDate(2024, 3, 11), patient, 7);
        whole.setAppStart(QTime(9, 0));
        whole.setAppLength(2);
        whole.setAction(2);
        Data::Appoint undated = whole;
        undated.setAppDate(QDate());
        Data::Appoint noDoctor = whole;
        noDoctor.setAppDoc(0);
        Data::Appoint noStart = whole;
        noStart.setAppStart(QTime());
        Data::Appoint waiting = whole;
        waiting.setAppStatusId(10);
        waiting.setAppDate(QDate());
        waiting.setAppStart(QTime());
        waiting.setAppDoc(0);
        Data::Appoint waitingForNobody = waiting;
        waitingForNobody.setAppPat(Data::Patient());
        QTest::newRow("a map of wrong types") << QVariant(wrongTypes) << false;
        QTest::newRow("a visit without a day") << QVariant::fromValue(undated) << false;
        QTest::newRow("a visit without a doctor") << QVariant::fromValue(noDoctor) << false;
        QTest::newRow("a visit without a start") << QVariant::fromValue(noStart) << false;
        QTest::newRow("a waiting entry without a patient") << QVariant::fromValue(waitingForNobody) << false;
        QTest::newRow("a waiting entry") << QVariant::fromValue(waiting) << true;
        QTest::newRow("a whole visit") << QVariant::fromValue(whole) << true;
    }

    void malformedVisitIsNotRelayed()
    {
        QFETCH(QVariant, record);
        QFETCH(bool, stored);
        LinkFixture link;
        link.server->installSession();
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.addUser(8, QStringLiteral("kati"), QStringLiteral("parool"));
        link.server->run([](DevServer &, Store &store) { QCOMPARE(storePatient(store, newPatient()).id(), 1); });
        auto visits = [&] {
            int count = 0;
            link.server->run([&](DevServer &, Store &store) {
                QSqlQuery query(store.database());
                query.exec(QStringLiteral("SELECT count(*) FROM appointments"));
                query.next();
                count = query.value(0).toInt();
            });
            return count;
        };
        RawPeer pusher(link.server->port());
        RawPeer bystander(link.server->port());
        QVERIFY(pusher.ready() && bystander.ready());
        QVERIFY(pusher.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QVERIFY(bystander.signIn(QStringLiteral("kati"), QStringLiteral("parool")));
        const int before = visits();
        pusher.sendBytes(Data::Stream::encodeFrame(pusher.serializer.serialize(Data::Response(Data::AppointType, record).toVariant())));
        // Each connection is served in order: once the pusher's ping is answered the push has been
        // handled, and a relay to the bystander was written before the bystander's ping answer.
        const Data::Request ping(Data::PingType);
        pusher.send(ping);
        QCOMPARE(pusher.answerTo(ping).status(), int(Data::StatusSuccess));
        const Data::Request bystanderPing(Data::PingType);
        bystander.send(bystanderPing);
        QCOMPARE(bystander.answerTo(bystanderPing).status(), int(Data::StatusSuccess));
        const bool relayed = std::any_of(bystander.values.cbegin(), bystander.values.cend(), [](const QVariant &value) {
            return value.userType() == qMetaTypeId<Data::Appoint>();
        });
        QCOMPARE(relayed, stored);
        QCOMPARE(visits(), before + (stored ? 1 : 0));
    }

    // A frame of small variants costs the stand-in no more than twice its image (64 MB of nine-byte
    // ints: 7.46 million variants, each a heap node), three at once no more than three times that,
    // and what they cost goes back when their connections close. Every variant was read: one such
    // frame raised the stand-in by 346 MB, and 284 MB stayed.
    void smallVariantsCostLittle()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        constexpr quint32 Count = 7456539; // with the list's own nine bytes, just within the 64 MiB limit
        const qint64 image = qint64(Count) * 9;
        QVERIFY(image > 63 * 1024 * 1024 && image < 64 * 1024 * 1024);
        const QByteArray frame = smallVariantsFrame(Count);
        QVERIFY2(frame.size() < 200 * 1024, qPrintable(QString::number(frame.size())));
        malloc_trim(0);
        for (int peers : {1, 3}) {
            std::vector<std::unique_ptr<RawPeer>> senders;
            for (int i = 0; i < peers; ++i) {
                senders.push_back(std::make_unique<RawPeer>(link.server->port()));
                QVERIFY(senders.back()->ready());
                QVERIFY(senders.back()->signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
            }
            const qint64 before = residentBytes();
            QVERIFY(resetPeakResident());
            for (auto &sender : senders)
                sender->sendBytes(frame);
            // Refused for its variants: each connection is closed.
            for (auto &sender : senders)
                QVERIFY(sender->closedWithin(60000));
            const qint64 raised = peakResidentBytes() - before;
            qInfo("%d peers raised the peak by %lld MB (image %lld MB)", peers, raised >> 20, image >> 20);
            QVERIFY2(raised <= 2 * image * peers,
                     qPrintable(QStringLiteral("%1 peers raised it by %2 MB").arg(peers).arg(raised >> 20)));
            senders.clear();
            QVERIFY2(LinkFixture::waitFor([&] { return residentBytes() - before < 16 * 1024 * 1024; }, 5000),
                     qPrintable(QStringLiteral("%1 MB more than before").arg((residentBytes() - before) >> 20)));
        }
        // The stand-in goes on serving.
        RawPeer later(link.server->port());
        QVERIFY(later.ready());
        QVERIFY(later.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
    }

    // Failed logins with huge names keep nothing once their connection is gone: the failures
    // are kept by a digest of the name, and the refusals hold no request.
    void hugeNamesAreNotKept()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        const QString huge(500000, QLatin1Char('m'));
        const qint64 before = residentBytes();
        {
            std::vector<std::unique_ptr<RawPeer>> peers;
            for (int p = 0; p < 6; ++p) {
                peers.push_back(std::make_unique<RawPeer>(link.server->port()));
                QVERIFY(peers.back()->ready());
            }
            for (int i = 0; i < 600; ++i) {
                RawPeer &peer = *peers[size_t(i % 6)];
                const Data::Request login = RawPeer::loginRequest(huge + QString::number(i), QStringLiteral("vale"));
                const QByteArray frame = Data::Stream::encodeFrame(peer.serializer.serialize(login.toVariant()));
                QVERIFY(frame.size() < 4096);
                peer.sendBytes(frame);
            }
            // All 600 refused (each peer has its 100 answers) before the peers leave.
            for (auto &peer : peers) {
                int answers = 0;
                QVERIFY(LinkFixture::waitFor([&] {
                    peer->decoder.feed(peer->socket.readAll());
                    QByteArray payload;
                    while (peer->decoder.next(payload))
                        ++answers;
                    return answers == 100;
                }, 60000));
            }
        }
        QVERIFY2(LinkFixture::waitFor([&] { return residentBytes() - before < 16 * 1024 * 1024; }, 5000),
                 qPrintable(QStringLiteral("%1 kB more than before").arg((residentBytes() - before) / 1024)));
    }

    // A pushed record whose qCompress header states more than Qt's reader takes is refused with
    // its connection, and nothing of it is applied; the same record with a true header is.
    void lyingCompressedSizeIsRefused()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        constexpr int RecordType = 241; // a kind of record nobody else pushes
        auto applied = std::make_shared<QAtomicInt>(0);
        link.server->run([applied](DevServer &server, Store &) {
            server.setPushHandler(RecordType, [applied](ServerSession *, const Data::Response &) { applied->ref(); });
        });
        Data::Response record(RecordType);
        record.setData(QStringLiteral("kirje"));
        RawPeer liar(link.server->port());
        QVERIFY(liar.ready());
        QVERIFY(liar.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QByteArray payload = liar.serializer.serialize(record.toVariant());
        payload.replace(0, 4, QByteArray::fromHex("fffffff0"));
        liar.sendBytes(Data::Stream::encodeFrame(payload));
        QVERIFY(liar.closedWithin(10000));

        RawPeer honest(link.server->port());
        QVERIFY(honest.ready());
        QVERIFY(honest.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        honest.sendBytes(Data::Stream::encodeFrame(honest.serializer.serialize(record.toVariant())));
        const Data::Request ping(Data::PingType);
        honest.send(ping);
        QCOMPARE(honest.answerTo(ping).status(), int(Data::StatusSuccess));
        QCOMPARE(applied->loadAcquire(), 1);
    }

    // One client's large frames are expanded and read off the serving thread: while they wait
    // for a worker, another client is answered, and the frames and what followed them on their
    // connection are taken in order once a worker is free.
    void largeFramesDoNotStallOthers()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.addUser(8, QStringLiteral("kati"), QStringLiteral("parool"));
        constexpr int BulkType = 240;  // a kind of record nobody else pushes
        constexpr int ProbeType = 242; // a request nobody else asks
        auto arrived = std::make_shared<QAtomicInt>(0);
        link.server->run([arrived](DevServer &server, Store &) {
            server.setRecording(false);
            server.setPushHandler(BulkType, [arrived](ServerSession *, const Data::Response &) { arrived->ref(); });
            // Tells, as the serving thread sees it when it answers, whether a connection's large
            // frame waits for a worker, and how many have been read.
            server.setHandler(ProbeType, [&server, arrived](ServerSession *session, const Data::Request &request) {
                const QList<ServerSession *> sessions = server.sessions();
                const bool waiting = std::any_of(sessions.cbegin(), sessions.cend(),
                                                 [](const ServerSession *other) { return other->isReadingOnWorker(); });
                server.answer(session, answerTo(request, Data::StatusSuccess,
                                                QVariantList{waiting, arrived->loadAcquire()}));
            });
        });
        RawPeer heavy(link.server->port());
        RawPeer light(link.server->port());
        QVERIFY(heavy.ready() && light.ready());
        QVERIFY(heavy.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QVERIFY(light.signIn(QStringLiteral("kati"), QStringLiteral("parool")));
        // 64 MiB images (the limit after login) of a few short texts each, some 100 KB on the wire.
        QStringList texts;
        for (int i = 0; i < 1200 * 1024; ++i)
            texts << QStringLiteral("rida %1").arg(i % 10);
        Data::Response bulk(BulkType);
        bulk.setData(texts);
        const QByteArray image = heavy.serializer.image(bulk.toVariant());
        QVERIFY2(image.size() > 16 * 1024 * 1024 && image.size() < 64 * 1024 * 1024, qPrintable(QString::number(image.size())));
        const QByteArray frame = Data::Stream::encodeFrame(heavy.serializer.serialize(bulk.toVariant()));

        // Every worker is kept busy, so the frames wait for one as long as the test likes.
        PoolGate gate;
        QVERIFY(gate.closed());
        for (int i = 0; i < 4; ++i)
            heavy.sendBytes(frame);
        const Data::Request behind(Data::PingType);
        heavy.send(behind);
        const auto probe = [&light] {
            const Data::Request request(ProbeType);
            light.send(request);
            return light.answerTo(request).data().toList();
        };
        QVariantList seen;
        QVERIFY(LinkFixture::waitFor([&] {
            seen = probe();
            return seen.size() == 2 && seen.at(0).toBool();
        }, 60000));
        QCOMPARE(seen.at(1).toInt(), 0);
        // Answered again while the frame still waits; the heavy peer's ping waits behind its frames.
        seen = probe();
        QCOMPARE(seen, (QVariantList{true, 0}));
        QVERIFY(!heavy.answered(behind));
        QCOMPARE(arrived->loadAcquire(), 0);

        gate.open();
        QCOMPARE(heavy.answerTo(behind, 120000).status(), int(Data::StatusSuccess));
        QCOMPARE(arrived->loadAcquire(), 4);
        QCOMPARE(probe(), (QVariantList{false, 4}));
    }

    // Whether the name exists does not show in the time of a refusal.
    void knownAndUnknownNamesFailAlike()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        changeLimits(link, [](ServerLimits &limits) {
            limits.failuresBeforeDelay = 1000;
            limits.addressFailuresBeforeDelay = 1000;
        });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        auto refusalMs = [&](const QString &user) {
            const QPair<int, qint64> refused = timedLogin(peer, user, QStringLiteral("vale"));
            return refused.first == Data::StatusFailed ? refused.second : -1;
        };
        refusalMs(QStringLiteral("nobody")); // the made-up user is made on first use
        QList<qint64> known;
        QList<qint64> unknown;
        for (int i = 0; i < 9; ++i) {
            known << refusalMs(QStringLiteral("mari"));
            unknown << refusalMs(QStringLiteral("nobody%1").arg(i));
        }
        QVERIFY(!known.contains(-1) && !unknown.contains(-1));
        std::sort(known.begin(), known.end());
        std::sort(unknown.begin(), unknown.end());
        const double ratio = double(unknown.at(4)) / double(known.at(4));
        QVERIFY2(ratio > 0.5 && ratio < 2.0, qPrintable(QStringLiteral("known %1 us, unknown %2 us")
                                                            .arg(known.at(4))
                                                            .arg(unknown.at(4))));
    }

    // The sixth failure in a minute waits.
    void sixthFailureIsSlowed()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        const qint64 delayMs = 4000; // well above the spread of the password checks under a sanitizer
        changeLimits(link, [&](ServerLimits &limits) { limits.failureDelayMs = int(delayMs); });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QList<qint64> elapsed;
        for (int i = 0; i < 6; ++i) {
            const QPair<int, qint64> refused = timedLogin(peer, QStringLiteral("mari"), QStringLiteral("vale"));
            QCOMPARE(refused.first, int(Data::StatusFailed));
            elapsed << refused.second / 1000;
        }
        // Every refusal costs the password check, which a loaded or instrumented build makes
        // slow: measured from the quickest refusal, the sixth waits the delay and the first five
        // do not.
        const auto firstFive = std::minmax_element(elapsed.begin(), elapsed.begin() + 5);
        const QString times = QStringLiteral("sixth %1 ms, first five %2 to %3 ms")
                                  .arg(elapsed.at(5)).arg(*firstFive.first).arg(*firstFive.second);
        QVERIFY2(elapsed.at(5) >= delayMs && elapsed.at(5) >= *firstFive.first + delayMs / 2, qPrintable(times));
        QVERIFY2(*firstFive.second < *firstFive.first + delayMs / 2, qPrintable(times));
        // The right password of another user is not held up by it.
        link.addUser(8, QStringLiteral("kati"), QStringLiteral("parool"));
        RawPeer other(link.server->port());
        QVERIFY(other.ready());
        QCOMPARE(timedLogin(other, QStringLiteral("kati"), QStringLiteral("parool")).first, int(Data::StatusSuccess));
    }

    // Logins checked at once leave the server free to answer others: another client's ping is
    // answered while most of the 200 logins still wait for their password checks, not after them.
    void parallelLoginsLeaveTheServerFree()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        // The 200 handshakes queue on the stand-in's one thread; under a sanitizer the last of
        // them finish after the usual handshake time-out, which is not what this measures.
        changeLimits(link, [](ServerLimits &limits) { limits.handshakeMs = 120000; });
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 200; ++i)
            peers.push_back(std::make_unique<RawPeer>(link.server->port()));
        for (auto &peer : peers)
            QVERIFY(peer->ready());
        RawPeer bystander(link.server->port());
        QVERIFY(bystander.ready());
        QList<Data::Request> logins;
        QElapsedTimer all;
        all.start();
        for (auto &peer : peers) {
            logins << RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
            peer->send(logins.last());
        }
        const Data::Request ping(Data::PingType);
        QElapsedTimer pinged;
        pinged.start();
        bystander.send(ping);
        QCOMPARE(bystander.answerTo(ping).status(), int(Data::StatusSuccess));
        const qint64 pingMs = pinged.elapsed();
        int loggedIn = 0;
        for (size_t i = 0; i < peers.size(); ++i)
            loggedIn += peers[i]->answered(logins.at(int(i))) ? 1 : 0;
        QVERIFY2(loggedIn < 100, qPrintable(QStringLiteral("%1 of 200 logins were in before the ping's answer").arg(loggedIn)));
        for (int i = 0; i < 200; ++i)
            QCOMPARE(peers[size_t(i)]->answerTo(logins.at(i), 60000).status(), int(Data::StatusSuccess));
        const qint64 allMs = all.elapsed();
        qInfo("200 logins in %lld ms; a ping meanwhile in %lld ms, with %d logins in", allMs, pingMs, loggedIn);
    }
};

QTEST_GUILESS_MAIN(TestHostilePeers)
#include "tst_hostilepeers.moc"
