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
#include "data/records/hpappreason.h"
#include "data/records/patient.h"
#include "data/records/price.h"
#include "data/records/tooth.h"
#include "data/records/servermessage.h"
#include "data/records/setting.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "data/stream/boundedread.h"
#include "data/stream/serializer.h"
#include "devserver/patients.h"

#include <QAtomicInt>
#include <QtEndian>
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

// A key of its own for each i: two characters, as a search's filters carry them.
void putKey(char *at, quint32 i)
{
    qToBigEndian<quint32>(4, at);
    qToBigEndian<quint16>(quint16(0x100 + i / 0xF000), at + 4);
    qToBigEndian<quint16>(quint16(0x1000 + i % 0xF000), at + 6);
}

// The image of `request` with the bytes of a placeholder in it replaced: millions of elements
// written by hand, as a peer sends them, where building them as Qt values would take longer than
// the test.
QByteArray splicedImage(const Data::Request &request, const QByteArray &placeholder, const QByteArray &elements)
{
    QByteArray image = Data::Stream::QtSerializer().image(request.toVariant());
    const int at = image.indexOf(placeholder);
    if (at < 0 || image.indexOf(placeholder, at + 1) >= 0)
        return QByteArray();
    return image.replace(at, placeholder.size(), elements);
}

const QString Placeholder = QString(QChar(0xFFF0)) + QChar(0xFFF1);

// A patient search whose filters hold `count` distinct two-letter keys with empty values.
QByteArray distinctFiltersImage(quint32 count)
{
    Data::Request search(Data::PatientListType);
    search.setParameter(QStringLiteral("filters"), QVariant::fromValue(Data::PatientFilters({{Placeholder, QLatin1String("")}})));
    QByteArray entries(int(4 + count * 12), Qt::Uninitialized);
    qToBigEndian<quint32>(count, entries.data());
    for (quint32 i = 0; i < count; ++i) {
        char *entry = entries.data() + 4 + i * 12;
        putKey(entry, i);
        qToBigEndian<quint32>(0, entry + 8);
    }
    return splicedImage(search, QByteArray::fromHex("0000000100000004fff0fff100000000"), entries);
}

// A request whose parameter is a list of `count` lists, each holding one empty list.
QByteArray nestedListsImage(quint32 count)
{
    Data::Request request(Data::PatientListType);
    request.setParameter(QStringLiteral("lists"), QVariantList{Placeholder});
    const QByteArray one = QByteArray::fromHex("0000000900" "00000001" "0000000900" "00000000");
    QByteArray elements(int(4 + count * quint32(one.size())), Qt::Uninitialized);
    qToBigEndian<quint32>(count, elements.data());
    for (quint32 i = 0; i < count; ++i)
        memcpy(elements.data() + 4 + i * quint32(one.size()), one.constData(), size_t(one.size()));
    return splicedImage(request, QByteArray::fromHex("00000001" "0000000a00" "00000004fff0fff1"), elements);
}

// A pushed record of a kind nobody keeps, carrying eight long texts: a few large strings, as a
// document's are. (A request would do, but its answer carries its parameters back.)
QByteArray longTextsImage(int characters)
{
    QStringList texts;
    for (int i = 0; i < 8; ++i)
        texts << QString(characters, QLatin1Char('a' + i));
    Data::Response record(241);
    record.setData(texts);
    return Data::Stream::QtSerializer().image(record.toVariant());
}

// The signed-in session of a user, on the stand-in's thread.
ServerSession *sessionOf(DevServer &server, quint32 userId)
{
    for (ServerSession *session : server.sessions()) {
        if (session->user().id() == userId)
            return session;
    }
    return nullptr;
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

// A stand-in that keeps no record of what it gets (the probes send hundreds of MiB), with the user
// mari; its limits as it starts.
ServerLimits quietStandInForMari(LinkFixture &link)
{
    link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
    link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
    ServerLimits limits;
    link.server->run([&limits](DevServer &server, Store &) { limits = server.limits(); });
    return limits;
}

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

    // A frame must have come whole within the stall limit of its first byte: a peer that sends
    // a byte of it now and then is closed all the same. The limit started again at every byte,
    // so that one byte a second kept a connection and its frame for ever.
    void trickledFrameIsTimedFromItsFirstByte()
    {
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        changeLimits(link, [](ServerLimits &limits) { limits.stallMs = 300; });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QByteArray head(8, '\0');
        qToLittleEndian<quint32>(60 * 1024, head.data());
        qToBigEndian<quint32>(1024, head.data() + 4);
        peer.sendBytes(head);
        int trickled = 0;
        // A byte at every look, far more often than the limit, until the connection is closed.
        const bool closed = LinkFixture::waitFor([&] {
            if (peer.socket.state() == QAbstractSocket::UnconnectedState)
                return true;
            peer.sendBytes(QByteArray(1, 't'));
            ++trickled;
            return false;
        }, 20000);
        QVERIFY2(closed, qPrintable(QStringLiteral("still open after %1 bytes").arg(trickled)));
        QVERIFY(trickled < 60 * 1024);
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

    // A save whose answer is kept back (made, then lost on its way) is remembered as any other:
    // sent again under its id, it is answered from the first answer and stored once.
    void keptAnswerIsRemembered()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.server->run([](DevServer &server, Store &) {
            installPatients(server);
            server.keepNextAnswer(Data::PatientType);
        });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        const int before = patientCount(*link.server);
        const Data::Request add(Data::PatientType, Data::AddAction, QVariant::fromValue(newPatient()));
        peer.send(add);
        QVERIFY(peer.settled());
        QCOMPARE(patientCount(*link.server), before + 1);
        peer.answers.clear();
        peer.send(add);
        const Data::Response again = peer.answerTo(add);
        QCOMPARE(again.status(), int(Data::StatusSuccess));
        const uint id = again.parameter(QStringLiteral("id")).toUInt();
        QVERIFY(id != 0);
        QCOMPARE(patientCount(*link.server), before + 1);
        // The answer kept back is the same.
        peer.answers.clear();
        link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        const Data::Response first = peer.answerTo(add);
        QCOMPARE(first.status(), int(Data::StatusSuccess));
        QCOMPARE(first.parameter(QStringLiteral("id")).toUInt(), id);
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
                user.setLevel(Data::User::DoctorLevel);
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
                user.setLevel(Data::User::ReceptionLevel);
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
        // The sender learns why what it pushed was not stored.
        const bool told = std::any_of(pusher.values.cbegin(), pusher.values.cend(), [](const QVariant &value) {
            return value.userType() == qMetaTypeId<Data::ServerMessage>() && value.value<Data::ServerMessage>().type() == 14
                   && value.value<Data::ServerMessage>().message().startsWith(QStringLiteral("Visiiti ei salvestatud: "));
        });
        QCOMPARE(told, !stored);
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
            // What the stand-in still holds, not what the allocator keeps of freed memory for later:
            // freed blocks of a thread's arena stay resident until trimmed.
            QVERIFY2(LinkFixture::waitFor(
                         [&] {
                             malloc_trim(0);
                             return residentBytes() - before < 16 * 1024 * 1024;
                         },
                         5000),
                     qPrintable(QStringLiteral("%1 MB more than before").arg((residentBytes() - before) >> 20)));
        }
        // The stand-in goes on serving.
        RawPeer later(link.server->port());
        QVERIFY(later.ready());
        QVERIFY(later.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
    }

    // At the limits after login (a 64 MiB image), frames of small elements are read within twice
    // the image: the reader's budget is what twice the image limit leaves beside the image, and
    // its own accounting refuses at it, before more is made. Before, only variants counted: a
    // search whose filters held 5.6 million two-letter keys raised the stand-in by 606 MB, and was
    // answered. A few long texts of the same image arrive, charged about their size.
    void standInReadsWithinTwiceTheImage_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("arrives");
        const quint32 limit = ServerLimits().image;
        QTest::newRow("filters of distinct two-letter keys") << distinctFiltersImage((limit - 1024) / 12) << false;
        QTest::newRow("nested lists") << nestedListsImage((limit - 1024) / 18) << false;
        QTest::newRow("long texts") << longTextsImage(int(limit / 17)) << true;
    }

    void standInReadsWithinTwiceTheImage()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        QFETCH(QByteArray, image);
        QFETCH(bool, arrives);
        const qint64 limit = ServerLimits().image;
        QVERIFY(image.size() > limit * 7 / 8 && image.size() < limit);
        const qint64 imageSize = image.size();
        const QByteArray frame = Data::Stream::encodeFrame(qCompress(image, 1));
        image = QByteArray();
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        malloc_trim(0);
        const qint64 before = residentBytes();
        QVERIFY(resetPeakResident());
        peer.sendBytes(frame);
        const Data::Request ping(Data::PingType);
        peer.send(ping);
        if (arrives)
            QCOMPARE(peer.answerTo(ping, 60000).status(), int(Data::StatusSuccess));
        else
            QVERIFY(peer.closedWithin(60000));
        const qint64 raised = peakResidentBytes() - before;
        qint64 charged = 0;
        link.server->run([&charged](DevServer &server, Store &) { charged = server.largestFrameCharge(); });
        const qint64 budget = 2 * limit - imageSize;
        qInfo("image %lld kB (%lld kB on the wire), charged %lld kB of %lld kB, the peak raised by %lld kB", imageSize >> 10,
              qint64(frame.size()) >> 10, charged >> 10, budget >> 10, raised >> 10);
        QVERIFY2(charged <= budget, qPrintable(QString::number(charged)));
        if (arrives)
            QVERIFY2(charged >= imageSize * 9 / 10, qPrintable(QString::number(charged)));
        else
            QVERIFY2(charged > budget - 64 * 1024, qPrintable(QString::number(charged))); // refused at its budget
        // A coarse check of the whole process: the frame itself is held several times over by both
        // ends in it (the test's copy, the peer's buffers, plain and encrypted, the stand-in's socket,
        // its decoder as the frame grows, the payload taken from it).
        QVERIFY2(raised <= 2 * limit + 8 * frame.size() + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("raised by %1 MB").arg(raised >> 20)));
    }

    // The multiple of its image a frame is read within is sized above the largest requests a
    // client makes: each is read whole, taking with its image less than three quarters of what
    // the multiple allows it.
    void standInBudgetTakesTheLargestRealRequests_data()
    {
        QTest::addColumn<QVariant>("request");
        {
            // A price list imported from another system: twenty thousand services, priced and
            // taxed in two price lists at three clinics.
            Data::PriceList prices;
            for (int i = 0; i < 20000; ++i) {
                Data::Price price;
                price.setId(quint16(i + 1));
                price.setType(quint8(i % 6));
                price.setCat(quint8(i % 20));
                price.setCode(QByteArray("T") + QByteArray::number(1000 + i));
                price.setSubCode(QByteArray::number(i % 7));
                price.setName(QStringLiteral("Teenus %1, hamba ravi ja kontroll").arg(i));
                for (quint8 master = 1; master <= 2; ++master) {
                    for (quint8 clinic = 1; clinic <= 3; ++clinic) {
                        price.setPrice(master, clinic, 10.5 + i % 90);
                        price.setVat(master, clinic, 0.22);
                    }
                }
                prices << price;
            }
            Data::Response push(Data::PriceListType, QVariant::fromValue(prices), QString());
            QTest::newRow("20,000 prices") << push.toVariant();
        }
        {
            // A chart saved whole: a patient's teeth with their actions over years of visits.
            Data::ToothList teeth;
            for (int i = 0; i < 6000; ++i) {
                Data::Tooth tooth;
                tooth.setTypeId(quint8(i % 4));
                tooth.setToothId(quint8(11 + i % 38));
                tooth.setTreat(i % 2);
                for (quint8 side = 1; side <= 5; ++side)
                    tooth.setSideAction(quint8(i % 3), side, quint8(i % 11));
                tooth.setAdditionalValue("note", QStringLiteral("Plomm %1").arg(i % 40));
                teeth << tooth;
            }
            Data::Request save(Data::ToothListType, Data::AddAction, QVariant::fromValue(teeth), QString());
            save.setParameter(QStringLiteral("list"), true);
            QTest::newRow("6,000 chart records") << save.toVariant();
        }
        QTest::newRow("a picture of 8 MB")
            << Data::Request(Data::ImageType, Data::AddAction, QVariant(QByteArray(8 * 1024 * 1024, 'p')), QString()).toVariant();
    }

    void standInBudgetTakesTheLargestRealRequests()
    {
        QFETCH(QVariant, request);
        const ServerLimits limits;
        Data::Stream::QtSerializer serializer;
        const QByteArray image = serializer.image(request);
        serializer.setPeakLimit(qint64(limits.frameReadMultiple) * image.size());
        const QByteArray payload = serializer.serialize(request);
        Data::Stream::resetRefusal();
        QVERIFY(serializer.deserialize(payload).isValid());
        QVERIFY(!Data::Stream::refused());
        const double taken = double(serializer.charged() + image.size()) / image.size();
        qInfo("image %lld kB, charged %lld kB: %.2f times the image", qint64(image.size()) >> 10,
              serializer.charged() >> 10, taken);
        QVERIFY2(taken < limits.frameReadMultiple * 0.75, qPrintable(QString::number(taken)));
    }

    // Ten clients at once, each sending a search whose filters hold 699,039 distinct two-letter
    // keys (an 8 MiB image, 1.6 MB on the wire), and one an 8 MiB record of long texts: each frame
    // is read within its multiple of its own image, the frames read at once within the process's
    // budget (the others wait unread in their sockets until it is free), and every one is taken
    // in its turn. All ten searches were read at once: the stand-in grew by 679 MB. A list of as
    // large an image of records of nothing, which would take more than its multiple, is refused
    // at it, its connection closed: the searches alone are read within theirs whatever the bound.
    void manyLargeFramesShareOneBudget()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        const ServerLimits limits;
        const QByteArray image = distinctFiltersImage(699039);
        const qint64 imageSize = image.size();
        QVERIFY(imageSize > 8 * 1024 * 1024 - 64 * 1024 && imageSize <= 8 * 1024 * 1024);
        const QByteArray frame = Data::Stream::encodeFrame(qCompress(image, 1));
        const QByteArray texts = longTextsImage(int(imageSize / 17));
        const QByteArray textsFrame = Data::Stream::encodeFrame(qCompress(texts, 1));
        // Records of default values, a few bytes of image each and a block of the heap: more than
        // the multiple of the image would take to read whole, as a reader without bounds shows.
        QByteArray overImage;
        {
            const auto nothing = [](int count) {
                QList<Data::HPAppReasonAssignment> records;
                records.reserve(count);
                for (int i = 0; i < count; ++i)
                    records.append(Data::HPAppReasonAssignment());
                return Data::HPAppReasonAssignmentList(records);
            };
            Data::Stream::QtSerializer serializer;
            const int each = int(serializer.image(QVariant::fromValue(nothing(1000))).size()
                                 - serializer.image(QVariant::fromValue(nothing(0))).size())
                / 1000;
            const Data::HPAppReasonAssignmentList records = nothing(int((imageSize - 1024) / each));
            overImage = serializer.image(QVariant::fromValue(records));
            const QByteArray payload = serializer.serialize(QVariant::fromValue(records));
            Data::Stream::resetRefusal();
            QVERIFY(serializer.deserialize(payload).isValid());
            QVERIFY2(serializer.charged() + overImage.size() > qint64(limits.frameReadMultiple) * overImage.size(),
                     qPrintable(QStringLiteral("%1 bytes of image, %2 charged").arg(overImage.size()).arg(serializer.charged())));
        }
        QVERIFY(overImage.size() <= imageSize);
        const QByteArray overFrame = Data::Stream::encodeFrame(qCompress(overImage, 1));
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 12; ++i) {
            peers.push_back(std::make_unique<RawPeer>(link.server->port()));
            QVERIFY(peers.back()->ready());
            QVERIFY(peers.back()->signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        }
        auto searched = std::make_shared<QAtomicInt>(0);
        link.server->run([searched](DevServer &server, Store &) {
            server.resetFrameCharges();
            QObject::connect(&server, &DevServer::requestHandled, &server, [searched](int type) {
                if (type == Data::PatientListType)
                    searched->ref();
            });
        });
        malloc_trim(0);
        const qint64 before = residentBytes();
        QVERIFY(resetPeakResident());
        for (int i = 0; i < 10; ++i)
            peers[size_t(i)]->sendBytes(frame);
        RawPeer &overreaching = *peers.back();
        overreaching.sendBytes(overFrame);
        RawPeer &honest = *peers[10];
        honest.sendBytes(textsFrame);
        const Data::Request ping(Data::PingType);
        honest.send(ping);
        QCOMPARE(honest.answerTo(ping, 60000).status(), int(Data::StatusSuccess));
        // The searches are answered, one after another as the budget lets them be read; their
        // answers (which carry the filters back) wait unread in the peers' sockets.
        QVERIFY(LinkFixture::waitFor([&] { return searched->loadAcquire() == 10; }, 120000));
        QVERIFY(overreaching.closedWithin(120000));
        const qint64 raised = peakResidentBytes() - before;
        qint64 charged = 0;
        qint64 atOnce = 0;
        link.server->run([&](DevServer &server, Store &) {
            charged = server.largestFrameCharge();
            atOnce = server.mostReadAtOnce();
        });
        qInfo("the records of nothing refused at %lld kB beside their %lld kB image (%.1f times); %lld MB at once; "
              "the peak raised by %lld MB",
              charged >> 10, qint64(overImage.size()) >> 10, double(charged + overImage.size()) / overImage.size(), atOnce >> 20,
              raised >> 20);
        // The records' frame was refused at its own multiple, not before it; none took more.
        QVERIFY2(charged + overImage.size() <= limits.frameReadMultiple * overImage.size(), qPrintable(QString::number(charged)));
        // (its elements are charged in steps as the list grows: the last one did not fit)
        QVERIFY2(charged + overImage.size() > limits.frameReadMultiple * overImage.size() * 3 / 4,
                 qPrintable(QStringLiteral("%1 charged beside an image of %2").arg(charged).arg(overImage.size())));
        QVERIFY2(charged + imageSize <= limits.frameReadMultiple * imageSize, qPrintable(QString::number(charged)));
        QVERIFY2(atOnce <= limits.readBudget, qPrintable(QString::number(atOnce)));
        // Beside the budget, the frames themselves, held several times over by both ends.
        QVERIFY2(raised <= limits.readBudget + 8 * 12 * frame.size() + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("raised by %1 MB").arg(raised >> 20)));
    }

    // While a large frame waits to be read, its connection's socket takes no more of what follows
    // than its bounded buffer: the junk sent behind the frame waits in the peer's own buffers, and
    // is never read, since the frame is refused and the connection closed. Before, the socket read
    // on while the frame was decoded: 960 MiB of junk behind a 64 MiB frame took the stand-in to
    // 2.5 GB.
    void junkBehindALargeFrameIsNotHeld()
    {
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        changeLimits(link, [](ServerLimits &limits) {
            limits.frame = 8 * 1024 * 1024;
            limits.image = 16 * 1024 * 1024;
        });
        qint64 readAhead = 0;
        link.server->run([&readAhead](DevServer &server, Store &) { readAhead = server.limits().readAhead; });
        RawPeer heavy(link.server->port());
        QVERIFY(heavy.ready());
        QVERIFY(heavy.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        const QByteArray large = Data::Stream::encodeFrame(qCompress(distinctFiltersImage((16 * 1024 * 1024 - 1024) / 12), 1));
        QVERIFY(large.size() < 8 * 1024 * 1024);
        // Frames of a megabyte whose payloads expand to nothing.
        QByteArray junk;
        const QByteArray junkFrame = Data::Stream::encodeFrame(QByteArray::fromHex("00000010") + QByteArray(1024 * 1024, 'j'));
        for (int i = 0; i < 48; ++i)
            junk += junkFrame;

        // The large frame waits for a worker as long as the test likes.
        PoolGate gate;
        QVERIFY(gate.closed());
        heavy.sendBytes(large + junk);
        junk = QByteArray();
        qint64 held = 0;
        qint64 mostHeld = 0;
        bool paused = false;
        qint64 unsent = 0;
        QVERIFY(LinkFixture::waitFor([&] {
            link.server->run([&](DevServer &server, Store &) {
                if (ServerSession *session = sessionOf(server, 7)) {
                    held = session->heldBytes();
                    mostHeld = session->mostHeldBytes();
                    paused = session->isReadingOnWorker() && session->readingPaused();
                }
            });
            unsent = heavy.socket.bytesToWrite() + heavy.socket.encryptedBytesToWrite();
            return paused || held > 3 * readAhead;
        }, 60000));
        qInfo("held %lld kB (at most %lld kB), %lld kB not yet sent", held >> 10, mostHeld >> 10, unsent >> 10);
        // The socket decrypts at once what its encrypted buffer held (as large again, and each
        // may take one read past its size): its own buffer holds at most a few times its size.
        QVERIFY2(held <= 3 * readAhead, qPrintable(QString::number(held)));
        // The large frame was held while it came; beyond it, that buffer.
        QVERIFY2(mostHeld <= large.size() + 3 * readAhead, qPrintable(QString::number(mostHeld)));
        QVERIFY2(unsent > 24 * 1024 * 1024, qPrintable(QString::number(unsent)));
        gate.open();
        QVERIFY(heavy.closedWithin(60000));
    }

    // An answer whose elements would take more than twice the client's image limit is refused
    // once its budget is spent: a 250 MiB image of nine-byte ints (7 MB on the wire at most)
    // raises the client by less than twice its image, and the link connects afresh. Without a
    // budget the client read every int: 1.36 GB for a 509 KB frame.
    void clientRefusesAnAnswerBeyondItsBudget()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        LinkFixture link;
        QVERIFY(link.connect(1));
        constexpr quint32 Count = 250 * 1024 * 1024 / 9 - 1;
        const qint64 image = qint64(Count) * 9 + 9;
        const QByteArray frame = smallVariantsFrame(Count);
        QVERIFY2(frame.size() < 7 * 1024 * 1024, qPrintable(QString::number(frame.size())));
        const int logsBefore = link.server->requests(Data::LogMessageType).size();
        malloc_trim(0);
        const qint64 before = residentBytes();
        QVERIFY(resetPeakResident());
        link.server->run([&frame](DevServer &server, Store &) { server.pushRaw(frame); });
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::LogMessageType).size() > logsBefore; }, 60000));
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Connected; }));
        const qint64 raised = peakResidentBytes() - before;
        qInfo("the client's peak raised by %lld MB for an image of %lld MB", raised >> 20, image >> 20);
        QVERIFY2(raised <= 2 * image, qPrintable(QStringLiteral("raised by %1 MB").arg(raised >> 20)));
    }

    // The client's budget is sized well above the largest answers a clinic's data gives: each
    // of these is read whole, charged less than half of what the budget leaves it.
    void clientBudgetTakesTheLargestRealAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        {
            // The action log's longest list.
            Data::LogDataRowList rows;
            const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
            for (int r = 0; r < 100000; ++r) {
                Data::LogDataRow row(quint32(r % 977 + 1), r % 3 ? QStringLiteral("Visiit") : QStringLiteral("Arve"),
                                     quint32(r % 5000), quint32(r % 2 ? 14 : 6), QByteArray("muudetud"));
                row.setLogged(quint32(r + 1), 2, QStringLiteral("Mari Maasikas"), QStringLiteral("10.0.0.%1").arg(r % 250),
                              start.addSecs(r * 60), QStringLiteral("Patsient %1").arg(r % 977));
                rows << row;
            }
            QTest::newRow("100,000 log rows") << QVariant::fromValue(rows);
        }
        {
            // A year of a busy clinic's visits (ten doctors, 24 a day, 250 days), each with its patient.
            Data::AppointList visits;
            for (int v = 0; v < 60000; ++v) {
                Data::Patient patient;
                patient.setCommonId(quint32(v % 9000 + 1));
                patient.setFirstName(QStringLiteral("Eesnimi%1").arg(v % 300));
                patient.setLastName(QStringLiteral("Perekonnanimi%1").arg(v % 900));
                patient.setPatientCode("48001010005");
                patient.setCell(QByteArray("+3725") + QByteArray::number(1000000 + v % 9000));
                Data::Appoint visit(quint32(v + 1), QDate(2026, 1, 1).addDays(v / 240), patient, quint16(v % 10 + 1));
                visit.setAppStart(QTime(8, 0).addSecs(60 * 20 * (v % 24)));
                visit.setAppLength(2);
                visit.setAppComment(QStringLiteral("Kontroll ja hambakivi eemaldamine, %1").arg(v % 50));
                visits << visit;
            }
            QTest::newRow("a year of visits") << QVariant::fromValue(visits);
        }
        QTest::newRow("a picture of 8 MB") << QVariant(QByteArray(8 * 1024 * 1024, 'p'));
    }

    void clientBudgetTakesTheLargestRealAnswers()
    {
        QFETCH(QVariant, answer);
        Data::Stream::QtSerializer serializer;
        serializer.setPeakLimit(Socket::AnswerPeakBytes);
        const QByteArray image = serializer.image(answer);
        const QByteArray payload = serializer.serialize(answer);
        Data::Stream::resetRefusal();
        QVERIFY(serializer.deserialize(payload).isValid());
        QVERIFY(!Data::Stream::refused());
        qInfo("image %lld kB, charged %lld kB", qint64(image.size()) >> 10, serializer.charged() >> 10);
        QVERIFY(serializer.charged() < (Socket::AnswerPeakBytes - image.size()) / 2);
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

    // The sixth failure in a minute meets the throttle: it is not checked, and it is told so at
    // once, with the seconds left of the delay, instead of waiting them out to learn nothing.
    void sixthFailureIsThrottled()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        const qint64 delayMs = 4000;
        changeLimits(link, [&](ServerLimits &limits) { limits.failureDelayMs = int(delayMs); });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(timedLogin(peer, QStringLiteral("mari"), QStringLiteral("vale")).first, int(Data::StatusFailed));
        const Data::Request sixth = RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
        peer.send(sixth);
        const Data::Response refused = peer.answerTo(sixth);
        QCOMPARE(refused.status(), int(Data::StatusFailed));
        QCOMPARE(refused.parameter(QStringLiteral("cause")).toString(), QStringLiteral("authFailLimitExceeded"));
        // Told the delay, less what has passed of it (the test's own steps take some of it).
        const int seconds = refused.parameter(QStringLiteral("retryAfter")).toInt();
        QVERIFY2(seconds >= 1 && seconds <= 4, qPrintable(QString::number(seconds)));
        int checks = 0;
        link.server->run([&checks](DevServer &server, Store &) { checks = server.passwordChecks(); });
        QCOMPARE(checks, 5);
        // The right password of another user is not held up by it.
        link.addUser(8, QStringLiteral("kati"), QStringLiteral("parool"));
        RawPeer other(link.server->port());
        QVERIFY(other.ready());
        QCOMPARE(timedLogin(other, QStringLiteral("kati"), QStringLiteral("parool")).first, int(Data::StatusSuccess));
    }

    // A name guessed too often is refused, saying how long it must wait: the seconds left of its
    // delay by the failure clock, rounded up (2.5 s left is 3, 1.5 s is 2), never the delay a
    // further failure would call for; once they have passed, its right password is taken.
    void throttledNameIsToldItsWait()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        auto now = std::make_shared<QAtomicInteger<qint64>>(1000000);
        link.server->run([now](DevServer &server, Store &) {
            server.setFailureClock([now] { return now->loadAcquire(); });
        });
        changeLimits(link, [](ServerLimits &limits) { limits.failureDelayMs = 2500; });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(timedLogin(peer, QStringLiteral("mari"), QStringLiteral("vale")).first, int(Data::StatusFailed));
        auto attempt = [&peer] {
            const Data::Request login = RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
            peer.send(login);
            return peer.answerTo(login);
        };
        for (const QPair<int, int> &step : {qMakePair(0, 3), qMakePair(1000, 2), qMakePair(0, 2)}) {
            now->fetchAndAddOrdered(step.first);
            const Data::Response refused = attempt();
            QCOMPARE(refused.status(), int(Data::StatusFailed));
            QCOMPARE(refused.parameter(QStringLiteral("cause")).toString(), QStringLiteral("authFailLimitExceeded"));
            QCOMPARE(refused.parameter(QStringLiteral("retryAfter")).toInt(), step.second);
            QVERIFY(!refused.parameter(QStringLiteral("delayed")).toBool());
        }
        int checks = 0;
        link.server->run([&checks](DevServer &server, Store &) { checks = server.passwordChecks(); });
        QCOMPARE(checks, 5);
        now->fetchAndAddOrdered(1500);
        QCOMPARE(attempt().status(), int(Data::StatusSuccess));
    }

    // Made-up names from one address throttle the address, not the names of its other users: a
    // colleague's right password from it is held back, told so at once with the seconds left, and
    // taken once the address's delay has passed. Before, it was answered "Vale kasutajanimi või
    // parool" after the delay, and a login after 45 failures waited past 20 s for any answer.
    void throttledAddressDelaysAnotherUsersRightPassword()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        auto now = std::make_shared<QAtomicInteger<qint64>>(1000000);
        link.server->run([now](DevServer &server, Store &) {
            server.setFailureClock([now] { return now->loadAcquire(); });
        });
        changeLimits(link, [](ServerLimits &limits) { limits.failureDelayMs = 1500; });
        int free = 0;
        link.server->run([&free](DevServer &server, Store &) { free = server.limits().addressFailuresBeforeDelay; });
        RawPeer guesser(link.server->port());
        QVERIFY(guesser.ready());
        for (int i = 0; i < free; ++i)
            QCOMPARE(timedLogin(guesser, QStringLiteral("nimi%1").arg(i), QStringLiteral("vale")).first, int(Data::StatusFailed));
        // The address has used its free failures: the next logins from it wait, whoever they are.
        RawPeer desk(link.server->port());
        QVERIFY(desk.ready());
        const Data::Request right = RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
        desk.send(right);
        const Data::Request guess = RawPeer::loginRequest(QStringLiteral("nimi%1").arg(free), QStringLiteral("vale"));
        guesser.send(guess);
        const Data::Response held = desk.answerTo(right);
        QCOMPARE(held.status(), int(Data::StatusFailed));
        QCOMPARE(held.parameter(QStringLiteral("cause")).toString(), QStringLiteral("authFailLimitExceeded"));
        QCOMPARE(held.parameter(QStringLiteral("retryAfter")).toInt(), 2);
        QVERIFY(held.parameter(QStringLiteral("delayed")).toBool());
        QVERIFY(guesser.answerTo(guess).parameter(QStringLiteral("delayed")).toBool());
        // While the failure clock stands the login waits, and so does what the desk sent behind
        // it, to be answered as its user's; its keep-alive is answered, so its link stays.
        const Data::Request settings(Data::SettingListType);
        desk.send(settings);
        const Data::Request ping(Data::PingType);
        desk.send(ping);
        QCOMPARE(desk.answerTo(ping).status(), int(Data::StatusSuccess));
        int checks = 0;
        link.server->run([&checks](DevServer &server, Store &) { checks = server.passwordChecks(); });
        QCOMPARE(checks, free);
        QVERIFY(!desk.answered(settings));
        // A larger frame behind it (80,000 ints: a small image, too many elements for the limits
        // before a login) waits unread for the login's decision, and is then read as mari's.
        QVariantList many;
        for (int i = 0; i < 80000; ++i)
            many << i;
        desk.sendBytes(Data::Stream::encodeFrame(desk.serializer.serialize(Data::Response(241, many).toVariant())));
        const Data::Request last(Data::SettingListType);
        desk.send(last);
        now->fetchAndAddOrdered(1500);
        link.server->run([](DevServer &server, Store &) { server.retryDelayedLoginsNow(); });
        QVERIFY(LinkFixture::waitFor([&] {
            desk.answered(right); // reads what came
            return std::count_if(desk.answers.cbegin(), desk.answers.cend(), [&](const Data::Response &answer) {
                       return answer.hash() == right.hash();
                   }) == 2;
        }));
        const auto final = std::find_if(desk.answers.crbegin(), desk.answers.crend(),
                                        [&](const Data::Response &answer) { return answer.hash() == right.hash(); });
        QCOMPARE(final->status(), int(Data::StatusSuccess));
        QCOMPARE(final->data().value<Data::User>().id(), 7u);
        QCOMPARE(desk.answerTo(settings).status(), int(Data::StatusSuccess));
        QCOMPARE(desk.answerTo(last).status(), int(Data::StatusSuccess));
        // The guess was checked in its turn, and found wrong.
        QVERIFY(LinkFixture::waitFor([&] {
            guesser.answered(guess);
            return std::count_if(guesser.answers.cbegin(), guesser.answers.cend(), [&](const Data::Response &answer) {
                       return answer.hash() == guess.hash()
                           && answer.parameter(QStringLiteral("cause")).toString() == QStringLiteral("Vale kasutajanimi või parool");
                   }) == 1;
        }));

        // A slip of mari's own at another desk, checked once the address's delay has passed, fails
        // and lengthens the address's delay, not her name's: her next right password waits again.
        // The answer that follows those that said the login waits: each time the failure clock is
        // moved on by the seconds it said (the check that lengthened the address's delay may
        // have ended before or after the other one running beside it).
        auto finalAnswer = [&](RawPeer &peer, const Data::Request &login) {
            Data::Response found;
            int waits = 0;
            LinkFixture::waitFor([&] {
                peer.answered(login);
                int told = 0;
                for (const Data::Response &answer : qAsConst(peer.answers)) {
                    if (answer.hash() != login.hash())
                        continue;
                    if (!answer.parameter(QStringLiteral("delayed")).toBool()) {
                        found = answer;
                        return true;
                    }
                    if (++told > waits) {
                        ++waits;
                        now->fetchAndAddOrdered(answer.parameter(QStringLiteral("retryAfter")).toInt() * 1000);
                        link.server->run([](DevServer &server, Store &) { server.retryDelayedLoginsNow(); });
                    }
                }
                return false;
            });
            return found;
        };
        RawPeer second(link.server->port());
        QVERIFY(second.ready());
        const Data::Request slip = RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("vale"));
        second.send(slip);
        QCOMPARE(finalAnswer(second, slip).parameter(QStringLiteral("cause")).toString(),
                 QStringLiteral("Vale kasutajanimi või parool"));
        RawPeer third(link.server->port());
        QVERIFY(third.ready());
        const Data::Request again = RawPeer::loginRequest(QStringLiteral("mari"), QStringLiteral("salajane"));
        third.send(again);
        const Data::Response waiting = third.answerTo(again);
        QCOMPARE(waiting.parameter(QStringLiteral("cause")).toString(), QStringLiteral("authFailLimitExceeded"));
        // The address's 22nd failure: the delay doubled three times over.
        QCOMPARE(waiting.parameter(QStringLiteral("retryAfter")).toInt(), 6);
        QCOMPARE(finalAnswer(third, again).status(), int(Data::StatusSuccess));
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

    // Twenty signed-in peers each send all but a kilobyte of a 64 MiB frame: the bytes of frames
    // still arriving are held within the process's budget for them, the connections that come
    // after it has filled waiting their turn with their further bytes in their own buffers.
    // Each frame held whatever it had received: ten such peers raised the stand-in by 658 MB,
    // twenty by 1,310 MB.
    void framesStillArrivingShareOneBudget()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        LinkFixture link;
        const ServerLimits limits = quietStandInForMari(link);
        constexpr int Peers = 20;
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < Peers; ++i) {
            peers.push_back(std::make_unique<RawPeer>(link.server->port()));
            QVERIFY(peers.back()->ready());
            QVERIFY(peers.back()->signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        }
        // A frame at the limit, its payload stating a small image; all of it but the last
        // kilobyte is sent, a piece at a time as each peer's socket takes it.
        const quint32 length = limits.frame - 16;
        QByteArray head(8, '\0');
        qToLittleEndian<quint32>(length, head.data());
        qToBigEndian<quint32>(1024, head.data() + 4);
        const qint64 toSend = qint64(length) + 4 - 1024;
        const QByteArray piece(256 * 1024, 'f');
        std::vector<qint64> sent(Peers, 0);
        link.server->run([](DevServer &server, Store &) { server.resetFrameCharges(); });
        malloc_trim(0);
        const qint64 before = residentBytes();
        QVERIFY(resetPeakResident());
        for (auto &peer : peers)
            peer->sendBytes(head);
        std::fill(sent.begin(), sent.end(), head.size());
        int waiting = 0;
        int whole = 0;
        const bool settledDown = LinkFixture::waitFor([&] {
            for (int i = 0; i < Peers; ++i) {
                RawPeer &peer = *peers[size_t(i)];
                while (sent[size_t(i)] < toSend && peer.socket.bytesToWrite() + peer.socket.encryptedBytesToWrite() < 512 * 1024) {
                    const qint64 step = qMin<qint64>(piece.size(), toSend - sent[size_t(i)]);
                    peer.socket.write(piece.constData(), step);
                    sent[size_t(i)] += step;
                }
            }
            // Each connection either waits for its turn or holds all its peer sent.
            waiting = 0;
            whole = 0;
            link.server->run([&](DevServer &server, Store &) {
                for (ServerSession *session : server.sessions()) {
                    if (session->waitsToReceive())
                        ++waiting;
                    else if (session->heldBytes() >= toSend - 8) // the frame's length is not kept
                        ++whole;
                }
            });
            return waiting + whole == Peers;
        }, 120000);
        const qint64 raised = peakResidentBytes() - before;
        qint64 most = 0;
        link.server->run([&most](DevServer &server, Store &) { most = server.mostReceivingBytes(); });
        qInfo("%d frames held whole, %d waiting their turn; at most %lld MB of frames arriving at once; "
              "the peak raised by %lld MB",
              whole, waiting, most >> 20, raised >> 20);
        QVERIFY2(settledDown, qPrintable(QStringLiteral("%1 waiting, %2 whole").arg(waiting).arg(whole)));
        QVERIFY2(most <= limits.receiveBudget, qPrintable(QString::number(most)));
        QVERIFY2(waiting > 0, "every frame was taken whole");
        // Beside the budget, each connection's bounded socket buffers at both ends (plain and
        // encrypted, each a TLS record past its size, as the machine's load lets them fill) and
        // the peers' own pieces in this process: 200 MB alone, up to 263 MB under the suite.
        QVERIFY2(raised <= limits.receiveBudget + Peers * (6 * limits.readAhead + 2 * 1024 * 1024) + 32 * 1024 * 1024,
                 qPrintable(QStringLiteral("raised by %1 MB").arg(raised >> 20)));
        // A connection of its own is still served.
        RawPeer bystander(link.server->port());
        QVERIFY(bystander.ready());
        QVERIFY(bystander.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QVERIFY(bystander.settled());
    }

    // Two thousand peers connect before any login, each sending most of a frame of the size
    // allowed before login: the connections of one address before login are limited, tighter
    // than after it, and those beyond the limit are closed at once. Each was taken and held
    // its frame: the stand-in grew by 377 to 381 MB.
    void manyAnonymousConnectionsAreLimited()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator keeps freed memory in quarantine");
#endif
        LinkFixture link;
        const ServerLimits limits = quietStandInForMari(link);
        // The handshakes of the connections taken are not what is asked here: on a loaded machine
        // two hundred and more of them at once outlast their usual limit, and a connection closed
        // for it would count as refused.
        changeLimits(link, [](ServerLimits &changed) { changed.handshakeMs = 10 * 60 * 1000; });
        QVERIFY(limits.anonymousPerAddress < limits.connectionsPerAddress);
        constexpr int Peers = 2000;
        malloc_trim(0);
        const qint64 before = residentBytes();
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < Peers; ++i)
            peers.push_back(std::make_unique<RawPeer>(link.server->port()));
        int taken = 0;
        int closed = 0;
        QVERIFY2(LinkFixture::waitFor([&] {
            taken = 0;
            closed = 0;
            for (auto &peer : peers) {
                taken += peer->socket.isEncrypted() ? 1 : 0;
                closed += peer->socket.state() == QAbstractSocket::UnconnectedState ? 1 : 0;
            }
            return taken + closed == Peers;
        }, 120000), qPrintable(QStringLiteral("%1 taken, %2 closed, %3 neither").arg(taken).arg(closed).arg(Peers - taken - closed)));
        // Most of a frame of the largest size before login, from each taken.
        QByteArray most(8, '\0');
        qToLittleEndian<quint32>(limits.preLoginFrame - 16, most.data());
        qToBigEndian<quint32>(1024, most.data() + 4); // the image it says it expands to
        most += QByteArray(int(limits.preLoginFrame) - 1024, 'a');
        for (auto &peer : peers) {
            if (peer->socket.isEncrypted())
                peer->sendBytes(most);
        }
        int holding = 0;
        int refused = 0;
        int sessions = 0;
        qint64 mostHeld = 0;
        QVERIFY2(LinkFixture::waitFor([&] {
            link.server->run([&](DevServer &server, Store &) {
                holding = 0;
                mostHeld = 0;
                for (ServerSession *session : server.sessions()) {
                    holding += session->heldBytes() >= most.size() - 8 ? 1 : 0; // its length is not kept
                    mostHeld = qMax(mostHeld, session->heldBytes());
                }
                sessions = server.sessionCount();
                refused = server.refusedConnections();
            });
            return holding == taken;
        }, 120000), qPrintable(QStringLiteral("%1 of %2 taken hold their frame; %3 sessions, most held %4").arg(holding).arg(taken).arg(sessions).arg(mostHeld)));
        // What the refused peers of this process cost is theirs, not the stand-in's.
        peers.erase(std::remove_if(peers.begin(), peers.end(),
                                   [](const std::unique_ptr<RawPeer> &peer) { return !peer->socket.isEncrypted(); }),
                    peers.end());
        malloc_trim(0);
        const qint64 raised = residentBytes() - before;
        qInfo("%d of %d connections taken, %d refused at once, each holding its frame's %d kB; the process raised by %lld MB",
              taken, Peers, refused, int(most.size() >> 10), raised >> 20);
        // As many as one address may open before login are taken, not fewer: none was closed
        // for another reason.
        QCOMPARE(taken, limits.anonymousPerAddress);
        QVERIFY(refused >= Peers - limits.anonymousPerAddress);
        // Both ends' TLS sessions and socket buffers of each taken connection, and its frame: some
        // 480 kB a connection in this one process.
        QVERIFY2(raised <= qint64(limits.anonymousPerAddress) * 640 * 1024, qPrintable(QStringLiteral("raised by %1 MB").arg(raised >> 20)));
        peers.clear();
        // Once they are gone, a client connects and signs in.
        QVERIFY(LinkFixture::waitFor([&] {
            int sessions = 0;
            link.server->run([&sessions](DevServer &server, Store &) { sessions = server.sessionCount(); });
            return sessions == 0;
        }));
        RawPeer late(link.server->port());
        QVERIFY(late.ready());
        QVERIFY(late.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
    }

    // A peer sends three thousand code-table refreshes and reads none of the answers: once what it has not
    // taken passes the bound, its connection is read no further, its requests waiting in its own
    // buffers; when it reads, every search is answered, in the order sent. Every request was read
    // and answered into the socket's buffer: the stand-in grew by 284 MB.
    void peerThatReadsNoAnswersIsReadNoFurther()
    {
        LinkFixture link;
        const ServerLimits limits = quietStandInForMari(link);
        link.server->installCodeTables();
        auto searched = std::make_shared<QAtomicInt>(0);
        link.server->run([searched](DevServer &server, Store &) {
            QObject::connect(&server, &DevServer::requestHandled, &server, [searched](int type) {
                if (type == Data::TableRequestType)
                    searched->ref();
            });
        });
        RawPeer peer(link.server->port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        // It takes nothing more from the link than a small buffer holds.
        peer.socket.setReadBufferSize(16 * 1024);
        constexpr int Searches = 3000;
        QList<Data::Request> sent;
        QByteArray all;
        for (int i = 0; i < Searches; ++i) {
            sent << Data::Request(Data::TableRequestType);
            all += Data::Stream::encodeFrame(peer.serializer.serialize(sent.last().toVariant()));
        }
        peer.sendBytes(all);
        bool held = false;
        qint64 unsent = 0;
        QVERIFY(LinkFixture::waitFor([&] {
            link.server->run([&](DevServer &server, Store &) {
                if (ServerSession *session = sessionOf(server, 7)) {
                    held = session->waitsForPeerToRead();
                    unsent = session->unsentBytes();
                }
            });
            return held || searched->loadAcquire() == Searches;
        }, 120000));
        const int answeredBefore = searched->loadAcquire();
        qInfo("read no further after %d of %d requests, %lld kB of answers unsent", answeredBefore, Searches, unsent >> 10);
        QVERIFY2(held, qPrintable(QStringLiteral("%1 requests answered into a peer that reads nothing").arg(answeredBefore)));
        QVERIFY(answeredBefore < Searches);
        // Once what waits passes the bound, no further request is read: one answer beyond it at most.
        QVERIFY2(unsent <= 2 * limits.unsentAnswers, qPrintable(QString::number(unsent)));
        // It reads: every search is answered, in the order it was sent.
        peer.socket.setReadBufferSize(0);
        QList<QByteArray> order;
        QVERIFY(LinkFixture::waitFor([&] {
            peer.answered(sent.last());
            order.clear();
            for (const Data::Response &answer : qAsConst(peer.answers)) {
                if (answer.type() == Data::TableRequestType)
                    order << answer.hash();
            }
            return order.size() >= Searches;
        }, 120000));
        QCOMPARE(order.size(), Searches);
        for (int i = 0; i < Searches; ++i)
            QCOMPARE(order.at(i), sent.at(i).hash());
    }

    // While another program holds the store's write lock, a peer's pushed records are decoded and
    // wait for it: what reading them took stays charged until each is handled, and past the bound
    // the connection reads no more of them; when the lock ends every one is applied and the charge
    // is gone. The frames waiting for the store were kept uncharged, read on without end.
    void framesHeldBehindTheStoresLockStayCharged()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        DevServerThread server(QStringLiteral("server"), path);
        constexpr int BulkType = 240; // a kind of record nobody else pushes
        constexpr int Records = 200;
        auto applied = std::make_shared<QAtomicInt>(0);
        ServerLimits limits;
        server.run([&](DevServer &dev, Store &store) {
            dev.setRecording(false);
            limits = dev.limits();
            Data::User user;
            user.setId(7);
            user.setUserName(QStringLiteral("mari"));
            user.setLevel(Data::User::DoctorLevel);
            store.addUser(user, QStringLiteral("salajane"));
            dev.setPushHandler(BulkType, [applied](ServerSession *, const Data::Response &) { applied->ref(); });
        });
        RawPeer peer(server.port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        // Records of 256 kB of texts each, a few kB on the wire.
        QStringList texts;
        for (int i = 0; i < 12 * 1024; ++i)
            texts << QStringLiteral("rida %1").arg(i % 10);
        Data::Response bulk(BulkType);
        bulk.setData(texts);
        const qint64 image = peer.serializer.image(bulk.toVariant()).size();
        QByteArray all;
        for (int i = 0; i < Records; ++i)
            all += Data::Stream::encodeFrame(peer.serializer.serialize(bulk.toVariant()));
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("heldlocker"));
            locker.setDatabaseName(path);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            server.run([](DevServer &dev, Store &) { dev.resetFrameCharges(); });
            peer.sendBytes(all);
            qint64 held = 0;
            qint64 connectionHeld = 0;
            qint64 frameCharge = 0;
            QVERIFY(LinkFixture::waitFor([&] {
                server.run([&](DevServer &dev, Store &) {
                    held = dev.heldFrameCharge();
                    frameCharge = dev.largestFrameCharge() + image;
                    if (ServerSession *session = sessionOf(dev, 7))
                        connectionHeld = session->heldCharge();
                });
                return connectionHeld > limits.heldFrames || connectionHeld >= Records * image;
            }, 60000));
            qInfo("%lld kB of decoded records held for the store, each charged %lld kB", held >> 10, frameCharge >> 10);
            QCOMPARE(applied->loadAcquire(), 0);
            QCOMPARE(held, connectionHeld);
            QVERIFY2(held > limits.heldFrames && held <= limits.heldFrames + frameCharge, qPrintable(QString::number(held)));
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("heldlocker"));
        QVERIFY(LinkFixture::waitFor([&] { return applied->loadAcquire() == Records; }, 60000));
        qint64 left = -1;
        server.run([&left](DevServer &dev, Store &) { left = dev.heldFrameCharge(); });
        QCOMPARE(left, qint64(0));
    }

    // Ten connections re-sending the largest search a client sends take their turns with a
    // bystander's search: once it waits, none of them has a second frame let in before it. The
    // pool's threads are held at a gate twice, so that the frames wait as they would behind slow
    // readers: first until every heavy connection has frames waiting, then, once they re-send,
    // until the bystander's waits among them.
    void largeFramesAreReadInTurn()
    {
        constexpr int Heavy = 10;
        constexpr int FramesEach = 4;
        const QByteArray heavy = Data::Stream::encodeFrame(qCompress(distinctFiltersImage(699039), 1));
        const QByteArray light = Data::Stream::encodeFrame(qCompress(distinctFiltersImage(174760), 1));
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) { server.setRecording(false); });
        // Room for one search at a time beside the serving thread's share: the bystander's, too,
        // waits for a turn, and one that came later could take it first.
        changeLimits(link, [](ServerLimits &limits) {
            limits.readBudget = qint64(limits.frameReadMultiple) * 1024 * 1024 + 2 * qint64(limits.image);
        });
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        std::vector<std::unique_ptr<RawPeer>> peers;
        QList<int> ids;
        for (int i = 0; i <= Heavy; ++i) {
            peers.push_back(std::make_unique<RawPeer>(link.server->port()));
            QVERIFY(peers.back()->ready());
            QVERIFY(peers.back()->signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
            link.server->run([&ids](DevServer &server, Store &) {
                int newest = 0;
                for (const ServerSession *session : server.sessions())
                    newest = qMax(newest, session->id());
                ids.append(newest);
            });
        }
        const int bystanderId = ids.takeLast();
        RawPeer &bystander = *peers.back();
        auto searched = std::make_shared<QAtomicInt>(0);
        link.server->run([searched](DevServer &server, Store &) {
            server.resetFrameCharges();
            QObject::connect(&server, &DevServer::requestHandled, &server, [searched](int type) {
                if (type == Data::PatientListType)
                    searched->ref();
            });
        });
        const auto waitingHeavy = [&] {
            int waiting = 0;
            link.server->run([&](DevServer &server, Store &) {
                for (const ServerSession *session : server.sessions())
                    waiting += ids.contains(session->id()) && session->waitsToRead() ? 1 : 0;
            });
            return waiting;
        };
        const auto grants = [&] {
            QList<int> granted;
            link.server->run([&granted](DevServer &server, Store &) { granted = server.readGrants(); });
            return granted;
        };
        int bystanderWaitedAfter = 0;
        {
            PoolGate gate;
            QVERIFY(gate.closed());
            for (int i = 0; i < Heavy; ++i)
                peers[size_t(i)]->sendBytes(heavy.repeated(FramesEach));
            // One is let in (its reading held at the gate), the others wait for the budget.
            QVERIFY(LinkFixture::waitFor([&] { return waitingHeavy() == Heavy - 1; }, 60000));
            QCOMPARE(grants().size(), 1);
        }
        {
            // Once some have had their turn and re-sent, the pool is held again.
            QVERIFY(LinkFixture::waitFor([&] { return grants().size() > Heavy + 2; }, 120000));
            PoolGate gate;
            QVERIFY(gate.closed());
            QVERIFY(grants().size() < Heavy * FramesEach);
            // Every connection with frames left waits, but the one let in last (its reading held).
            QVERIFY(LinkFixture::waitFor([&] {
                const QList<int> granted = grants();
                int left = 0;
                for (int id : qAsConst(ids))
                    left += id != granted.last() && granted.count(id) < FramesEach ? 1 : 0;
                return waitingHeavy() == left;
            }, 60000));
            bystanderWaitedAfter = grants().size();
            bystander.sendBytes(light);
            bool waits = false;
            QVERIFY(LinkFixture::waitFor([&] {
                link.server->run([&](DevServer &server, Store &) {
                    for (const ServerSession *session : server.sessions())
                        waits = waits || (session->id() == bystanderId && session->waitsToRead());
                });
                return waits;
            }, 60000));
            QCOMPARE(grants().size(), bystanderWaitedAfter);
        }
        QVERIFY(LinkFixture::waitFor([&] { return searched->loadAcquire() == Heavy * FramesEach + 1; }, 300000));
        const QList<int> granted = grants();
        QCOMPARE(granted.size(), Heavy * FramesEach + 1);
        QCOMPARE(granted.count(bystanderId), 1);
        const int served = granted.indexOf(bystanderId);
        const QList<int> ahead = granted.mid(bystanderWaitedAfter, served - bystanderWaitedAfter);
        QString order;
        for (int id : granted)
            order += (id == bystanderId ? QStringLiteral("[B] ") : QStringLiteral("%1 ").arg(id));
        qInfo("frames let in, by connection: %s (the bystander waited after %d)", qPrintable(order.trimmed()), bystanderWaitedAfter);
        for (int id : qAsConst(ids))
            QVERIFY2(ahead.count(id) <= 1, qPrintable(QStringLiteral("connection %1 had %2 turns ahead of the bystander's: %3")
                                                          .arg(id)
                                                          .arg(ahead.count(id))
                                                          .arg(order)));
        QVERIFY(ahead.size() <= Heavy);
    }

    // A frame of a few kilobytes on the wire whose texts expand to megabytes is charged by what
    // it expands to, not by its wire size, while it is read and until it is handled: only then do
    // others' large frames get what it held.
    void expandedFrameIsChargedUntilHandled()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        DevServerThread server(QStringLiteral("server"), folder.filePath(QStringLiteral("store.sqlite")));
        constexpr int TextsType = 240; // a kind of record nobody else pushes
        auto chargedWhileHandled = std::make_shared<QAtomicInteger<qint64>>(-1);
        server.run([&](DevServer &dev, Store &store) {
            dev.setRecording(false);
            Data::User user;
            user.setId(7);
            user.setUserName(QStringLiteral("mari"));
            user.setLevel(Data::User::DoctorLevel);
            store.addUser(user, QStringLiteral("salajane"));
            DevServer *self = &dev;
            dev.setPushHandler(TextsType, [self, chargedWhileHandled](ServerSession *, const Data::Response &) {
                chargedWhileHandled->storeRelease(self->readCharge());
            });
        });
        RawPeer peer(server.port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(QStringLiteral("mari"), QStringLiteral("salajane")));
        QStringList texts;
        for (int i = 0; i < 8; ++i)
            texts << QString(512 * 1024, QLatin1Char('a' + i));
        Data::Response record(TextsType);
        record.setData(texts);
        const qint64 image = peer.serializer.image(record.toVariant()).size();
        const QByteArray frame = Data::Stream::encodeFrame(peer.serializer.serialize(record.toVariant()));
        QVERIFY2(frame.size() * 100 < image, qPrintable(QStringLiteral("%1 bytes for %2").arg(frame.size()).arg(image)));
        server.run([](DevServer &dev, Store &) { dev.resetFrameCharges(); });
        peer.sendBytes(frame);
        QVERIFY(LinkFixture::waitFor([&] { return chargedWhileHandled->loadAcquire() >= 0; }, 60000));
        qint64 elements = 0;
        qint64 left = -1;
        server.run([&](DevServer &dev, Store &) {
            elements = dev.largestFrameCharge();
            left = dev.readCharge();
        });
        const qint64 charged = chargedWhileHandled->loadAcquire();
        qInfo("%lld bytes on the wire, %lld kB of image and %lld kB of texts: %lld kB charged while handled",
              qint64(frame.size()), image >> 10, elements >> 10, charged >> 10);
        QVERIFY(elements >= image / 2); // the texts themselves
        QVERIFY2(charged >= image + elements, qPrintable(QString::number(charged)));
        QCOMPARE(left, qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestHostilePeers)
#include "tst_hostilepeers.moc"
