// The ID-card library over the real PC/SC stack: pcsc-lite's daemon with the virtual reader
// driver, and a scripted card that speaks the driver's socket protocol.

#include "idcard/idmanager.h"
#include "idcard/pcsc.h"
#include "tests/idcard/cardfixtures.h"
#include "tests/support/machineservice.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const QString driver = QStringLiteral("/usr/lib/pcsc/drivers/serial/libifdvpcd.so");

// pcscd with only the virtual reader. Where namespaces may be made, it runs in a mount
// namespace of its own in which the folder of its socket is a private one, so it never meets
// the machine's daemon nor another test's; else (as root) at the usual place, one test at a time.
class Daemon
{
public:
    // Private runs in a mount namespace, Shared uses the real /run as root, and Unavailable means
    // that this user can do neither.
    enum Mode { Private, Shared, Unavailable };

    explicit Daemon(const QString &folder) : m_folder(folder) {}
    // The daemon must be gone before the lock is released, or the next test could take the lock
    // and still find this one's socket. Closing the descriptor releases the lock.
    ~Daemon()
    {
        stop();
        if (m_lock >= 0)
            ::close(m_lock);
    }

    static Mode mode(const QString &folder)
    {
        // Found out once per process, with the folder of the first call. Later calls get the same
        // answer whatever folder they pass.
        static const Mode found = [&] {
            QDir(folder).mkpath(QStringLiteral("probe"));
            QProcess probe;
            // Tries the same bind mount that start() needs. The second "sh" becomes $0 of the
            // script, so the folder arrives as $1 and may contain spaces.
            probe.start(QStringLiteral("unshare"),
                        namespaceArguments() << QStringLiteral("sh") << QStringLiteral("-c")
                                             << QStringLiteral("mount --bind \"$1\" /run") << QStringLiteral("sh")
                                             << folder + QStringLiteral("/probe"));
            // A missing unshare, a crash, a timeout and a refused mount all end up in the fallback
            // below.
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return Private;
            return geteuid() == 0 ? Shared : Unavailable;
        }();
        return found;
    }

    static QString socketPath(const QString &folder)
    {
        // Inside the namespace the daemon writes to /run/pcscd, but /run there is the bound
        // folder. Seen from the test, the same socket lies under folder/run/pcscd.
        return mode(folder) == Private ? folder + QStringLiteral("/run/pcscd/pcscd.comm")
                                       : QStringLiteral("/run/pcscd/pcscd.comm");
    }
    quint16 port() const { return m_port; }

    // Empty when it runs; else why not.
    QString start()
    {
        const Mode how = mode(m_folder);
        if (how == Unavailable)
            return QStringLiteral("pcscd needs its own socket folder: this user may neither make namespaces nor "
                                  "write /run/pcscd");
        const QString pcscd = serviceProgram(QStringLiteral("pcscd"));
        {
            // Listening on port 0 lets the system pick a free one. The block closes the probe
            // before the daemon starts, otherwise the driver could not bind that port.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free port");
            m_port = probe.serverPort();
        }
        QDir(m_folder).mkpath(QStringLiteral("run"));
        QDir(m_folder).mkpath(QStringLiteral("conf"));
        QFile conf(m_folder + QStringLiteral("/conf/vpcd"));
        if (!conf.open(QIODevice::WriteOnly))
            return conf.errorString();
        // The first arg() fills both places marked %1. With port 40001 the device name ends in
        // :40001 and the channel is 40001 as well.
        conf.write(QStringLiteral("FRIENDLYNAME \"Virtual PCD\"\nDEVICENAME /dev/null:%1\nLIBPATH %2\nCHANNELID %1\n")
                       .arg(m_port)
                       .arg(driver)
                       .toUtf8());
        conf.close();

        // Error output is merged in so that the text returned for a failed start also holds what
        // pcscd wrote there.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (how == Private) {
            // exec replaces the shell with pcscd, so the signal sent by stop() reaches the daemon
            // itself and not a shell that would leave it running.
            m_process.start(QStringLiteral("unshare"),
                            namespaceArguments()
                                << QStringLiteral("sh") << QStringLiteral("-c")
                                << QStringLiteral("mount --bind \"$1\" /run && exec \"$2\" --foreground --config \"$3\"")
                                << QStringLiteral("sh") << m_folder + QStringLiteral("/run") << pcscd
                                << m_folder + QStringLiteral("/conf"));
        } else {
            // The lock comes before the look at the socket. Once it is held, no other test that
            // uses it has a daemon here, so a socket found now is taken for the machine's own.
            m_lock = takeSharedPlace();
            if (m_lock < 0)
                return QStringLiteral("another test keeps pcscd");
            if (QFileInfo::exists(socketPath(m_folder)))
                return QStringLiteral("a pcscd of the machine runs already at /run/pcscd");
            m_process.start(pcscd, {QStringLiteral("--foreground"), QStringLiteral("--config"),
                                    m_folder + QStringLiteral("/conf")});
        }
        if (!m_process.waitForStarted(15000))
            return m_process.errorString();
        // Ends early when the process dies, so a failed start doesn't use up the whole 30 seconds.
        const bool listening = QTest::qWaitFor(
            [&] { return QFileInfo::exists(socketPath(m_folder)) || m_process.state() == QProcess::NotRunning; },
            30000);
        // The state is checked again because a socket file alone doesn't prove that its daemon
        // still lives.
        if (!listening || m_process.state() == QProcess::NotRunning)
            return QStringLiteral("pcscd did not start: ") + QString::fromLocal8Bit(m_process.readAll());
        return QString();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks politely first and kills after 15 seconds. The shared lock is not released here;
        // that is left to the destructor.
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(15000);
        }
    }

    // The usual socket folder is for one test at a time; -1 when it stays taken.
    static int takeSharedPlace()
    {
        // O_CLOEXEC keeps the descriptor out of the daemon started later. An inherited copy would
        // hold the lock for as long as that process lived.
        const int lock = ::open("/tmp/zuvelo-pcscd-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0 && QTest::qWaitFor([&] { return ::flock(lock, LOCK_EX | LOCK_NB) == 0; }, 240000))
            return lock;
        if (lock >= 0)
            ::close(lock);
        return -1;
    }

private:
    static QStringList namespaceArguments()
    {
        QStringList arguments;
        // An ordinary user may mount only as the mapped root of a user namespace of its own; root
        // needs just the mount namespace.
        if (geteuid() != 0)
            arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
        return arguments << QStringLiteral("--mount");
    }

    QString m_folder;
    quint16 m_port = 0;
    QProcess m_process;
    // Stays -1 in Private mode, where no lock is needed.
    int m_lock = -1;
};

// A card in the virtual reader: it connects to the driver's port and answers from a transcript
// on a thread of its own, so that a caller blocked in a PC/SC call still gets its answer.
class VirtualCard
{
public:
    explicit VirtualCard(std::shared_ptr<FakeCard> card) : m_card(std::move(card)) {}
    ~VirtualCard() { remove(); }

    bool insert(quint16 port)
    {
        // The driver may not listen yet, so the connection is tried until it succeeds or 30
        // seconds pass. The thread starts afterwards and so finds m_socket already set.
        const bool connected = QTest::qWaitFor([&] { return tryConnect(port); }, 30000);
        if (connected)
            m_thread = std::thread([this] { serve(); });
        return connected;
    }

    void remove()
    {
        // Makes a second call harmless, such as the destructor's after an explicit remove().
        if (m_socket < 0)
            return;
        ::shutdown(m_socket, SHUT_RDWR);
        // The shutdown above wakes the thread from its blocking read. It is joined before the
        // descriptor is closed, as the number could otherwise be reused while the thread still
        // reads from it.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
        m_socket = -1;
    }

    std::atomic<int> apdus{0};

private:
    bool tryConnect(quint16 port)
    {
        // Each try gets a new socket, because the state of one whose connect failed is
        // unspecified.
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            m_socket = socket;
            return true;
        }
        ::close(socket);
        return false;
    }

    bool readAll(char *buffer, size_t size)
    {
        // TCP keeps no message borders, so a message may arrive in pieces. A result of 0 means the
        // connection has ended, which also happens after remove() shuts it down.
        while (size > 0) {
            const ssize_t got = ::recv(m_socket, buffer, size, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            buffer += got;
            size -= size_t(got);
        }
        return true;
    }

    bool sendMessage(const QByteArray &message)
    {
        QByteArray frame;
        // The length goes out high byte first: a 300-byte answer starts with 01 2C.
        frame.append(char(message.size() >> 8)).append(char(message.size() & 0xFF)).append(message);
        // MSG_NOSIGNAL turns a connection closed by the driver into an error return; without it
        // SIGPIPE would end the whole test program.
        return ::send(m_socket, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) == frame.size();
    }

    // The driver's messages: a 2-byte big-endian length, then a control byte (0 off, 1 on,
    // 2 reset, 4 give the ATR) or a command APDU.
    void serve()
    {
        for (;;) {
            char header[2];
            if (!readAll(header, 2))
                return;
            // The casts matter where char is signed: a byte such as 0x90 would otherwise become
            // negative and spoil the length.
            const int length = quint8(header[0]) << 8 | quint8(header[1]);
            QByteArray message(length, '\0');
            if (length > 0 && !readAll(message.data(), size_t(length)))
                return;
            // A command APDU has at least four bytes, so a single byte can only be a control
            // message. Of these just the ATR request gets an answer; replying to the others would
            // put the exchange out of step.
            if (length == 1) {
                if (message.at(0) == 4 && !sendMessage(m_card->atr))
                    return;
                continue;
            }
            ++apdus;
            if (!sendMessage(m_card->answer(message)))
                return;
        }
    }

    std::shared_ptr<FakeCard> m_card;
    int m_socket = -1;
    std::thread m_thread;
};

} // namespace

// Qt Test runs the slots in the order they are declared, and noService() needs to come before the
// test that starts a daemon.
class TestPcscLite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noService();
    void cardThroughRealStack();

private:
    QTemporaryDir m_folder;
    QList<int> m_events;
};

void TestPcscLite::initTestCase()
{
    ZUVELO_REQUIRE_SERVICE(QFileInfo::exists(driver) && !serviceProgram(QStringLiteral("pcscd")).isEmpty(),
                           QStringLiteral("pcscd and the virtual reader driver (Debian packages pcscd, "
                                          "vsmartcard-vpcd) are not installed"));
    QVERIFY(m_folder.isValid());
    // Read by pcsc-lite at its first call: every context of this process talks to our daemon.
    qputenv("PCSCLITE_CSOCK_NAME", QFile::encodeName(Daemon::socketPath(m_folder.path())));
}

// Before the daemon runs: no context, and the monitor has nothing to tell.
void TestPcscLite::noService()
{
    // In Shared mode the lock keeps other tests from starting their daemon while this one checks
    // that none answers.
    int sharedPlace = -1;
    if (Daemon::mode(m_folder.path()) == Daemon::Shared) {
        sharedPlace = Daemon::takeSharedPlace();
        QVERIFY2(sharedPlace >= 0, "another test keeps pcscd");
        if (QFileInfo::exists(Daemon::socketPath(m_folder.path()))) {
            ::close(sharedPlace);
            QSKIP("a pcscd of the machine answers at /run/pcscd");
        }
    }
    // Releases the lock on every later way out, including the early return of a failed check. The
    // skip above comes before the guard exists and so closes by hand.
    const auto release = qScopeGuard([sharedPlace] {
        if (sharedPlace >= 0)
            ::close(sharedPlace);
    });
    Pcsc::LiteApi api;
    // Starts at 1 so that the 0 expected below can only have been written by the failing call.
    quintptr context = 1;
    QCOMPARE(api.establishContext(&context), qint32(Pcsc::NoService));
    QCOMPARE(context, quintptr(0));

    IDManager manager(&api, 20);
    QVERIFY(!manager.establishContext());
    connect(&manager, &IDManager::readerEvent, this, [this](IDManager::ReaderEvent event) { m_events << event; });
    manager.start();
    manager.stop();
    QCoreApplication::processEvents();
    QVERIFY(m_events.isEmpty());
}

void TestPcscLite::cardThroughRealStack()
{
    // The driver's port is found free and then bound by the driver: another program can take it in
    // between, and then the reader never comes. The daemon starts again on another port.
    std::unique_ptr<Daemon> daemon;
    Pcsc::LiteApi api;
    // Declared after the daemon and the API, so it is destroyed while both still exist.
    std::unique_ptr<IDManager> manager;
    QStringList readers;
    for (int attempt = 0; attempt < 3 && readers.isEmpty(); ++attempt) {
        // The manager goes before the daemon it is connected to, and the old daemon before its
        // successor, since both use the same folder and, in Shared mode, the same lock.
        manager.reset();
        daemon.reset();
        daemon = std::make_unique<Daemon>(m_folder.path());
        const QString failure = daemon->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        manager = std::make_unique<IDManager>(&api, 50);
        QVERIFY(manager->establishContext());
        // The predicate also stores the list. A timeout leaves it empty, which starts the next
        // attempt instead of failing the test.
        QTest::qWaitFor([&] { return !(readers = manager->listReaders()).isEmpty(); }, 20000);
    }
    QVERIFY(!readers.isEmpty());
    QVERIFY2(readers.first().startsWith(QStringLiteral("Virtual PCD")), qPrintable(readers.join(',')));

    m_events.clear();
    connect(manager.get(), &IDManager::readerEvent, this, [this](IDManager::ReaderEvent event) { m_events << event; });
    manager->start();

    const QByteArray auth = Fixture::readFile(QFINDTESTDATA("data/auth_rsa.der"));
    const QByteArray sign = Fixture::readFile(QFINDTESTDATA("data/sign_ec.der"));
    auto script = Fixture::idemia(auth, sign);
    // PIN2 12345 as five digits and seven FF bytes, twelve (0C) in all.
    script->on("002000850C3132333435FFFFFFFFFFFFFF", {"9000"});
    script->on("002241B6098004FF15080084019F", {"9000"});
    const QByteArray hash(48, '\x5A');
    // 30 is the length of the hash, 48 bytes, and the closing 00 asks for the answer. The script
    // is complete before insert(), after which the card's thread reads it.
    script->on("002A9E9A30" + hash.toHex().toUpper() + "00", {"C0FFEE" "9000"});
    VirtualCard card(script);
    QVERIFY(card.insert(daemon->port()));

    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(IDManager::CardRead), 30000);
    QCOMPARE(m_events, QList<int>{IDManager::CardRead});
    const CardData data = manager->cardData();
    QCOMPARE(data.kind(), 1);
    QCOMPARE(data.atr(), QString::fromLatin1(Fixture::idemiaAtr));
    QCOMPARE(data.surname(), QStringLiteral("TAMM"));
    QCOMPARE(data.field(CardData::PersonalCode).toString(), QStringLiteral("39003120000"));
    QCOMPARE(data.field(CardData::ExpiryDate).toDate(), QDate(2029, 11, 5));
    QCOMPARE(data.authCertificate().toDer(), auth);
    QCOMPARE(data.signCertificate().toDer(), sign);
    // The two counters differ, so mixing up PIN1 and PIN2 would be noticed.
    QCOMPARE(data.pinRetries(1), quint8(3));
    QCOMPARE(data.pinRetries(2), quint8(2));

    const CardResponse signature = manager->sign(2, 3, QStringLiteral("12345"), hash, QSsl::Ec);
    QCOMPARE(signature.sw.toHex().toUpper(), QByteArray("9000"));
    QCOMPARE(signature.data.toHex().toUpper(), QByteArray("C0FFEE"));

    // Closing the connection is how a card leaves the virtual reader.
    card.remove();
    QTRY_VERIFY_WITH_TIMEOUT(m_events.size() == 2, 30000);
    QCOMPARE(m_events, (QList<int>{IDManager::CardRead, IDManager::CardRemoved}));
    QVERIFY(manager->cardData().isNull());
    manager->stop();
}

QTEST_GUILESS_MAIN(TestPcscLite)
#include "tst_pcsclite.moc"
