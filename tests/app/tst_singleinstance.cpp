/*
 * Tests the guard that lets one instance of a program run, on two levels. The shared block and the
 * hello frame are checked byte by byte through SingleApplicationPrivate; the behaviour is checked
 * by starting a helper program as real processes and reading its output. The helper prints a FIRST
 * line with its key when it is the first instance, and a STARTED line when a later start has
 * greeted it. Starts meet when they share the temporary folder, the user name and the program
 * path, so the tests vary one of these at a time.
 */
#include "client/lib/singleapplication/singleapplication_p.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// One start of the helper, in the test's own temporary folder (where the guard's key file and
// local socket live, so parallel runs do not meet).
struct Start
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    Start(const QString &program, const QString &tmp, const QString &userName = QString())
    {
        // The helper gets the full environment of the test, so that it finds its libraries, with
        // only the named variables replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        // Without a name the helper sees the USERNAME of the test's own environment, so two such
        // starts count as the same user.
        if (!userName.isEmpty())
            env.insert(QStringLiteral("USERNAME"), userName);
        process->setProcessEnvironment(env);
        // Keeps messages on standard error out of the lines that waitForLine() reads.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        // start() does not report a failure here; a helper that could not be started shows up as
        // an empty result of waitForLine().
        process->start(program, QStringList());
    }

    ~Start()
    {
        // Closing the input gives the helper up to 10 seconds to end by itself before it is
        // killed. The last wait lets a killed process really go, so that it does not meet the
        // helpers of the next test in the same folder.
        if (process->state() != QProcess::NotRunning) {
            process->closeWriteChannel();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(10000);
        }
    }

    // The line that starts with `word`, waiting for it.
    QString waitForLine(const QString &word, int timeoutMs = 30000)
    {
        // The time limit covers the whole wait, not each line. Lines passed on the way are used up
        // and kept only in `seen`, so calls must ask for lines in the order in which the helper
        // prints them.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (process->canReadLine()) {
                const QString line = QString::fromLatin1(process->readLine()).trimmed();
                seen << line;
                if (line.startsWith(word))
                    return line;
            }
            // The process has ended and no complete line is left, so waiting on would only use up
            // the time limit.
            if (process->state() == QProcess::NotRunning && !process->canReadLine())
                return QString();
            // No event loop runs here, so this call is what fetches the output. The short slices
            // bring the loop back to check the process state and the clock.
            process->waitForReadyRead(200);
        }
        return QString();
    }

    // Lines read so far, used for the failure message in killedFirstRecovers().
    QStringList seen;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void blockLayout();
    void helloFrameBytes();
    void secondStartEnds();
    void otherUserRuns();
    void otherProgramPathRuns();
    void killedFirstRecovers();
    void badHelloClosesConnection_data();
    void badHelloClosesConnection();

private:
    // Shared by the tests that make no folder of their own. They can follow each other in it
    // because every Start ends its helper at the end of its scope.
    QTemporaryDir m_tmp;
};

void TestSingleInstance::blockLayout()
{
    // The block outlives the process that wrote it, so another process must find the fields at the
    // same places. The three fields before the checksum take 4 + 4 + 8 = 16 bytes, and these are
    // what the checksum covers.
    QCOMPARE(sizeof(InstanceBlock), size_t(24));
    QCOMPARE(offsetof(InstanceBlock, firstRunning), size_t(0));
    QCOMPARE(offsetof(InstanceBlock, extraCount), size_t(4));
    QCOMPARE(offsetof(InstanceBlock, firstProcessId), size_t(8));
    QCOMPARE(offsetof(InstanceBlock, checksum), size_t(16));

    InstanceBlock block;
    // Fills the block with a pattern first, so that a field which resetBlock() leaves alone is
    // noticed.
    std::memset(&block, 0x5a, sizeof block);
    SingleApplicationPrivate::resetBlock(&block);
    const auto *raw = reinterpret_cast<const unsigned char *>(&block);
    // A free block: not running, no extras, process id -1 (little-endian), sealed.
    const QByteArray expected = QByteArray::fromHex("00000000" "00000000" "ffffffffffffffff");
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw), 16), expected);
    const quint16 sum = qChecksum(expected.constData(), 16);
    // Puts the stored sum together from its bytes, low byte first, as a little-endian machine
    // keeps it.
    QCOMPARE(quint16(raw[16] | (raw[17] << 8)), sum);
    // A changed field without a new seal has to give a sum that no longer matches the stored one.
    block.firstRunning = 1;
    QVERIFY(SingleApplicationPrivate::blockSum(block) != block.checksum);
}

void TestSingleInstance::helloFrameBytes()
{
    // Data stream version 17, big-endian: body length, key (32-bit length + Latin-1), kind,
    // instance, checksum over the body before it.
    const QByteArray frame = SingleApplicationPrivate::helloFrame(QStringLiteral("K"), 1, 0xFFFFFFFFu);
    // The body is 4 bytes of key length, 1 of key, 1 of kind and 4 of instance, 10 in all. With
    // the 2 bytes of checksum it makes 12, the 0x0c in the 8-byte length below. The length field
    // itself is not part of the checksum.
    const QByteArray bodyHead = QByteArray::fromHex("00000001" "4b" "01" "ffffffff");
    const quint16 sum = qChecksum(bodyHead.constData(), uint(bodyHead.size()));
    QByteArray expected = QByteArray::fromHex("000000000000000c") + bodyHead;
    expected.append(char(sum >> 8)).append(char(sum & 0xff));
    QCOMPARE(frame.toHex(), expected.toHex());
}

void TestSingleInstance::secondStartEnds()
{
    Start first(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path());
    // Waiting for this line before the second start settles who is first; otherwise the two would
    // race.
    QVERIFY(!first.waitForLine(QStringLiteral("FIRST")).isEmpty());

    Start second(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path());
    QVERIFY(second.process->waitForFinished(30000));
    QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process->exitCode(), 0);
    // Nothing was read from the second process before, and it has ended, so this is its complete
    // output.
    QVERIFY(!second.process->readAllStandardOutput().contains("FIRST"));

    QVERIFY(!first.waitForLine(QStringLiteral("STARTED")).isEmpty());
    QCOMPARE(first.process->state(), QProcess::Running);
}

void TestSingleInstance::otherUserRuns()
{
    // Folder and program are the same for both helpers and only the user name differs, which is
    // enough to make both of them first.
    Start first(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path(), QStringLiteral("mari"));
    QVERIFY(!first.waitForLine(QStringLiteral("FIRST")).isEmpty());
    Start other(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path(), QStringLiteral("kati"));
    QVERIFY(!other.waitForLine(QStringLiteral("FIRST")).isEmpty());
    QCOMPARE(first.process->state(), QProcess::Running);
    QCOMPARE(other.process->state(), QProcess::Running);
}

void TestSingleInstance::otherProgramPathRuns()
{
    // Declared before the helpers and so removed after them: the copy is not deleted while it
    // runs.
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("zuvelo-copy"));
    QVERIFY(QFile::copy(QStringLiteral(SINGLEINSTANCE_HELPER), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    Start first(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path());
    QVERIFY(!first.waitForLine(QStringLiteral("FIRST")).isEmpty());
    Start other(copy, m_tmp.path());
    QVERIFY(!other.waitForLine(QStringLiteral("FIRST")).isEmpty());
}

void TestSingleInstance::killedFirstRecovers()
{
    {
        Start first(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path());
        QVERIFY(!first.waitForLine(QStringLiteral("FIRST")).isEmpty());
        // On Unix kill() sends SIGKILL, so the helper cannot tidy up after itself. The wait after
        // it makes sure that the process is gone before the next start looks for it.
        first.process->kill();
        QVERIFY(first.process->waitForFinished(30000));
    }
    // The block still says a first instance runs; its process is gone.
    Start next(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path());
    QVERIFY2(!next.waitForLine(QStringLiteral("FIRST")).isEmpty(), qPrintable(next.seen.join(QLatin1Char('|'))));
    // And the one that took over guards again.
    Start third(QStringLiteral(SINGLEINSTANCE_HELPER), m_tmp.path());
    QVERIFY(third.process->waitForFinished(30000));
    QCOMPARE(third.process->exitCode(), 0);
    QVERIFY(!third.process->readAllStandardOutput().contains("FIRST"));
}

void TestSingleInstance::badHelloClosesConnection_data()
{
    QTest::addColumn<bool>("wrongKey");
    QTest::addColumn<bool>("wrongChecksum");
    QTest::addColumn<bool>("accepted");
    // The control row: it shows that a frame built by this test is accepted, so a refusal in the
    // other rows comes from the one thing they change.
    QTest::newRow("right key and checksum") << false << false << true;
    QTest::newRow("wrong key") << true << false << false;
    QTest::newRow("wrong checksum") << false << true << false;
}

void TestSingleInstance::badHelloClosesConnection()
{
    QFETCH(bool, wrongKey);
    QFETCH(bool, wrongChecksum);
    QFETCH(bool, accepted);

    // A folder for each row, so that no block or socket of another start plays a part.
    QTemporaryDir tmp;
    Start first(QStringLiteral(SINGLEINSTANCE_HELPER), tmp.path());
    const QString line = first.waitForLine(QStringLiteral("FIRST"));
    QVERIFY(!line.isEmpty());
    // Takes everything after the first space of the FIRST line. The same text serves as the
    // socket's name and as the key inside the frame.
    const QString key = line.section(QLatin1Char(' '), 1);
    QCOMPARE(key.size(), 44);

    // On Unix a local socket name is looked up in the temporary folder, so this process must see
    // the helper's folder while connectToServer() works out the path. Afterwards the variable is
    // not needed.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    QLocalSocket socket;
    socket.connectToServer(key);
    qunsetenv("TMPDIR");
    QVERIFY(socket.waitForConnected(30000));
    // Swaps the first character for a different one, "A" for "B" and anything else for "A". The
    // length stays and helloFrame() computes the checksum over the changed key, so the key is the
    // only thing wrong.
    QByteArray frame = SingleApplicationPrivate::helloFrame(wrongKey ? QString(key).replace(0, 1, QLatin1Char(key.at(0) == QLatin1Char('A') ? 'B' : 'A')) : key, 1, 0xFFFFFFFFu);
    // Flips the lowest bit of the last byte, the low half of the checksum, so 0x3c becomes 0x3d.
    // The result differs whatever the sum was.
    if (wrongChecksum)
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x01);
    socket.write(frame);
    QVERIFY(socket.waitForBytesWritten(30000));
    if (accepted) {
        QVERIFY(!first.waitForLine(QStringLiteral("STARTED")).isEmpty());
        QCOMPARE(socket.state(), QLocalSocket::ConnectedState);
    } else {
        // The macro runs the event loop while it waits, which lets the socket notice that the
        // other side has closed.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 30000);
        // A line that must not come cannot be waited for, so the helper gets half a second in
        // which it could print one. waitForLine() would spend its whole time limit here.
        first.process->waitForReadyRead(500);
        QVERIFY(!first.process->readAllStandardOutput().contains("STARTED"));
    }
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
