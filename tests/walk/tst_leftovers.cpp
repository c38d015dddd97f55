// A walk that ends before its end (Qt Test's time limit, a signal, a kill) leaves none of the
// programs it started running: another walk's run is started in a folder of this test's own,
// ended once its client is up, and the programs still working in that folder are counted.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The programs whose working folder lies in `folder` (every program a walk starts works in its
// walk's folder), as "pid program".
QStringList programsWorkingIn(const QString &folder)
{
    QStringList found;
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(entry)).symLinkTarget();
        if (cwd.isEmpty() || !(cwd + QLatin1Char('/')).startsWith(root))
            continue;
        found << entry + QLatin1Char(' ') + QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
    }
    return found;
}

// The walk's client, found by its program among those in the folder; 0 when it is not there.
qint64 clientIn(const QString &folder)
{
    for (const QString &program : programsWorkingIn(folder)) {
        if (program.endsWith(QLatin1String("/zuvelo")))
            return program.section(QLatin1Char(' '), 0, 0).toLongLong();
    }
    return 0;
}

class LeftoversWalk : public QObject
{
    Q_OBJECT

private slots:
    void aWalkEndedEarlyLeavesNoProgramRunning_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("timeLimit");
        QTest::newRow("terminated") << int(SIGTERM) << false;
        QTest::newRow("interrupted") << int(SIGINT) << false;
        QTest::newRow("aborted") << int(SIGABRT) << false;
        QTest::newRow("killed") << int(SIGKILL) << false;
        // The client stops answering: the walk waits for it until Qt Test's limit of a function
        // ends the program.
        QTest::newRow("time limit") << 0 << true;
    }

    void aWalkEndedEarlyLeavesNoProgramRunning()
    {
        QFETCH(int, signal);
        QFETCH(bool, timeLimit);
        const QStringList missing = Walk::missingPrograms();
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", "))));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), home.path());
        environment.remove(QStringLiteral("ZUVELO_WALK_KEEP"));
        // Qt Test ends a signalled program by first attaching a debugger for its stack, which on
        // a loaded machine takes longer than the end this test waits for; what is left running
        // after the end is what it looks at.
        environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        // Long enough for the programs to start, well short of the walk's own patience.
        const qint64 limit = Walk::patience(20000);
        if (timeLimit)
            environment.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QString::number(limit));
        QProcess walk;
        walk.setProcessEnvironment(environment);
        walk.setProcessChannelMode(QProcess::MergedChannels);
        walk.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("walk_referral"), QStringLiteral("theReferralWindowOpensFromTheCard")});
        QVERIFY(walk.waitForStarted(30000));
        const auto walkEnded = [&walk](qint64 ms) {
            return walk.state() == QProcess::NotRunning || walk.waitForFinished(int(ms));
        };
        // Its programs are up once its client is.
        qint64 client = 0;
        QDeadlineTimer started(Walk::patience(Walk::Patience));
        while (!started.hasExpired() && walk.state() == QProcess::Running && !(client = clientIn(home.path())))
            walk.waitForFinished(100);
        QVERIFY2(client != 0, walk.readAll().constData());
        const QStringList running = programsWorkingIn(home.path());
        QVERIFY2(running.size() >= 5, qPrintable(running.join(QLatin1String(", "))));
        if (timeLimit) {
            // Once the walk's functions run (its start has its own bounds): the first one waits on
            // the stopped client.
            QByteArray said;
            QDeadlineTimer loggedIn(Walk::patience(Walk::Patience));
            while (!said.contains("PASS   : ReferralWalk::initTestCase()") && !loggedIn.hasExpired()
                   && walk.state() == QProcess::Running) {
                walk.waitForReadyRead(100);
                said += walk.readAll();
            }
            QVERIFY2(said.contains("PASS   : ReferralWalk::initTestCase()"), said.constData());
            ::kill(pid_t(client), SIGSTOP);
            QVERIFY2(walkEnded(limit + Walk::patience(Walk::Patience)), "the walk did not end at its time limit");
            said += walk.readAll();
            QVERIFY2(said.contains("timed out"), said.constData());
        } else {
            ::kill(pid_t(walk.processId()), signal);
            QVERIFY2(walkEnded(Walk::patience(30000)), "the walk did not end");
        }
        QStringList left;
        QDeadlineTimer gone(Walk::patience(10000));
        while (!(left = programsWorkingIn(home.path())).isEmpty() && !gone.hasExpired())
            QTest::qWait(50);
        // Nothing of the ended walk is left for the next one to meet (or for this test to leave).
        for (const QString &program : qAsConst(left))
            ::kill(pid_t(program.section(QLatin1Char(' '), 0, 0).toLongLong()), SIGKILL);
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left running: %1").arg(left.join(QLatin1String(", ")))));
    }
};

} // namespace

QTEST_GUILESS_MAIN(LeftoversWalk)
#include "tst_leftovers.moc"
