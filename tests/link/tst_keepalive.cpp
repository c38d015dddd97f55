// The link's timers: the keep-alive ping, the sign of life of an idle link, the connect
// watchdog and the maintenance stop.

#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include "data/stream/requesttype.h"

#include <QTcpServer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A port whose accept queue is full: the next connection attempt waits for an answer that
// does not come, as with a server that is out of reach.
class SilentPort
{
public:
    SilentPort()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Fill the queue.
        for (int &filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    ~SilentPort()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
    quint16 m_port = 0;
};
} // namespace

class TestKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void pingEveryTick()
    {
        LinkFixture link;
        QVERIFY(link.connect(1));
        SignalLog states(link.socket.get(), &Socket::customState);
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::PingType).size() >= 2; }, 5000));
        // Three more ticks of a second: neither lost nor doubled. Measured from the stand-in's
        // records rather than over a fixed wait, which a busy machine stretches.
        const int pings = link.server->requests(Data::PingType).size();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::PingType).size() >= pings + 3; }, 5000));
        QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(states.count(), 0);
        QVERIFY(LinkFixture::waitFor([&] { return link.host.currentDateTime().isValid(); }));
    }

    // A server that stops answering keeps the connection open: the quiet link asks for a sign of
    // life and, when none comes, counts itself lost (the windows say so) and fails what waits.
    void silentServerIsLost()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        const int pings = link.server->requests(Data::PingType).size();
        SignalLog states(link.socket.get(), &Socket::customState);
        link.server->freeze();
        // A request sent after the stop, without a time-out of its own, does not hide the loss.
        const Future<Data::Response> waiting = link.socket->send(Data::Request(Data::PingType), 0);
        QVERIFY(LinkFixture::waitFor([&] { return states.count() >= 1; }, 10000));
        QCOMPARE(link.socket->linkState(), int(Socket::Disconnected));
        QVERIFY(LinkFixture::waitFor([&] { return waiting.isFinished(); }));
        QCOMPARE(waiting.result().status(), Data::StatusFailed);
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.at(0).at(0).toInt(), int(Socket::Disconnected));
        link.server->thaw();
        // It was the sign of life that went unanswered (the server reads it once it runs again).
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::PingType).size() > pings; }));
    }

    void watchdogRestsAfterTwoExpiries_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("connection unanswered") << false;
        // A hung server: the connection is taken, the handshake never answered. It is not
        // reported as connected.
        QTest::newRow("handshake unanswered") << true;
    }

    void watchdogRestsAfterTwoExpiries()
    {
        QFETCH(bool, accepts);
        SilentPort silent;
        QTcpServer taker;
        QVERIFY(taker.listen(QHostAddress::LocalHost));
        FakeHost host;
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("127.0.0.1"));
        host.settings.insert(QStringLiteral("Server/port"), accepts ? taker.serverPort() : silent.port());
        host.settings.insert(QStringLiteral("Server/timeout"), 1);
        Socket socket(&host);
        socket.setConnectTimeout(200);
        SignalLog states(&socket, &Socket::customState);
        socket.start();
        // Attempt, expiry; tick: attempt, expiry; tick: a rest without an attempt; tick: the next
        // attempt. The log is read once that third attempt is in: the states come from the link's
        // thread, and a busy machine may hand a tick's "disconnected" over before that tick's
        // attempt, so a log read earlier can look like a rest that is none.
        const auto attemptsSoFar = [&] {
            int attempts = 0;
            for (const QVariantList &arguments : states)
                attempts += arguments.at(0).toInt() == Socket::Connecting;
            return attempts;
        };
        QVERIFY(LinkFixture::waitFor([&] { return attemptsSoFar() >= 3; }, 15000));
        // After each attempt, the "disconnected" states up to the next one: the expiry's (where
        // the connection was taken) and each tick's, the rest's own among them.
        QList<int> disconnectedAfter;
        for (const QVariantList &arguments : states) {
            const int state = arguments.at(0).toInt();
            QVERIFY(state != Socket::Connected);
            if (state == Socket::Connecting) {
                if (disconnectedAfter.size() == 3)
                    break;
                disconnectedAfter << 0;
            } else if (state == Socket::Disconnected && !disconnectedAfter.isEmpty()) {
                ++disconnectedAfter.last();
            }
        }
        QCOMPARE(disconnectedAfter.size(), 3);
        // The first expiry is followed by the second attempt at the next tick; after the second
        // comes a tick of rest (its tick and the rest say so both) before the third.
        QVERIFY2(disconnectedAfter.at(0) <= 2, qPrintable(QString::number(disconnectedAfter.at(0))));
        QVERIFY2(disconnectedAfter.at(1) >= 3, qPrintable(QString::number(disconnectedAfter.at(1))));
    }

    void noReconnectAfterMaintenance()
    {
        LinkFixture link;
        QVERIFY(link.connect(1));
        QThread *linkThread = link.socket->thread();
        link.socket->maintenanceDisconnect();
        QVERIFY(LinkFixture::waitFor([&] {
            for (const Data::Request &log : link.server->requests(Data::LogMessageType)) {
                if (log.parameter(QStringLiteral("msg")).toString().startsWith(QLatin1String("Maintenance disconnect (")))
                    return true;
            }
            return false;
        }));
        const int before = link.server->requests(Data::LogMessageType).size();
        // The link's thread has ended: no timer of it is left to connect again.
        QVERIFY(LinkFixture::waitFor([&] { return linkThread->isFinished(); }));
        QCOMPARE(link.socket->linkState(), int(Socket::Disconnected));
        QCOMPARE(link.server->requests(Data::LogMessageType).size(), before);
    }

    void shutdownSaysGoodbye()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        link.socket.reset();
        QVERIFY(LinkFixture::waitFor([&] {
            const QList<Data::Request> logs = link.server->requests(Data::LogMessageType);
            return !logs.isEmpty() && logs.last().parameter(QStringLiteral("msg")).toString().startsWith(QLatin1String("Disconnect ("));
        }));
    }
};

QTEST_GUILESS_MAIN(TestKeepAlive)
#include "tst_keepalive.moc"
