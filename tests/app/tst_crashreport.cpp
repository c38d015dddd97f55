// Crash dumps written by a child process that really crashes, the report made of them, and the
// client's log as the server receives it.

#include "client/src/app/crashhandler.h"
#include "client/src/app/diagnostics.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/core/registry.h"
#include "data/records/servermessage.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "tests/support/fakehost.h"
#include "tests/support/messagewatch.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <cstring>

namespace {

// Serves as both the test and its victim: with a mode argument the executable crashes on purpose,
// otherwise it runs the tests, which start it again and read what the child left on disk. Both
// roles set the same names here, and the child inherits the test's directories through the
// environment, so the two agree on where the dump and the flag file lie. The flag holds the path
// of the dump and leads from the crash to the report. The remaining tests need no child and check
// log texts and the message handler in the process itself.
void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zuvelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvalent.ee"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalent"));
}

// The child: installs the handler and crashes, or crashes while quitting.
int runChild(const char *mode)
{
    setNames();
    installCrashHandler();
    // Set after the handler is installed and before the crash, so the handler is in place but
    // finds the program quitting.
    if (std::strcmp(mode, "crash-quitting") == 0)
        setCrashQuitting(true);
    // Volatile keeps the compiler from dropping the write. Writing through null raises the
    // segmentation fault, signal 11 on Linux, that the dump's header is checked for.
    volatile int *nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

// Never set, but being volatile it must be read on each call, so the compiler cannot treat the
// recursion as endless.
volatile bool s_stop = false;

int overflow(int depth)
{
    // Each call takes at least 1 KiB of stack, so 8 MiB, for example, would be used up in fewer
    // than 8192 calls.
    volatile char frame[1024];
    frame[0] = char(depth);
    if (s_stop)
        return 0;
    // The addition after the call reads this call's frame, so the recursion cannot be turned into
    // a loop that uses no stack.
    return overflow(depth + 1) + frame[0];
}

// The child: installs the handler, starts the link's thread and overflows the stack there.
int runLinkOverflowChild()
{
    setNames();
    Data::registerTypes();
    installCrashHandler();
    FakeHost host;
    // The settings are filled in before the Socket is given the host and started.
    host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
    host.settings.insert(QStringLiteral("Server/port"), 1);
    Socket link(&host);
    link.start();
    // Runs in the thread the link lives in, so it is that thread's stack that overflows and not
    // the main one.
    QMetaObject::invokeMethod(&link, [] { overflow(0); });
    // Keeps the main thread waiting until the crash in the other thread ends the whole process.
    return QCoreApplication::exec();
}

} // namespace

// The crash tests share one path: crashChild runs a mode, the flag file names the dump, and the
// dump is read back. What they write stays inside m_home.
class TestCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        QVERIFY(m_home.isValid());
        // The variables also reach the children, which get a copy of this environment;
        // QSettings::setPath acts on this process only. All of it must be in place before the
        // first child starts.
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.filePath(QStringLiteral("config")));
        setNames();
    }

    // Runs before each test. The overflow test leaves its flag behind while noDumpWhileQuitting
    // requires that none exists, so this must clear flag and dumps alike. A directory that does
    // not exist yet is no error.
    void init() { QDir(crashDumpDir()).removeRecursively(); }

    void crashWritesDumpAndFlag()
    {
        QCOMPARE(crashChild("crash"), QProcess::CrashExit);
        QFile flag(crashFlagFile());
        QVERIFY(flag.open(QIODevice::ReadOnly));
        const QString named = QString::fromLatin1(flag.readAll());
        flag.close();
        // The directory is escaped so that dots and other special characters in the temporary path
        // match literally. A name such as 123-45.dmp fits the pattern.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/[0-9]+-[0-9]+\\.dmp$")
                                        .arg(QRegularExpression::escape(crashDumpDir())))
                     .match(named)
                     .hasMatch(),
                 qPrintable(named));
        QFile dump(named);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray content = dump.readAll();
        QVERIFY(content.startsWith("Zuvelo crash dump\nsignal=11\n"));
        QVERIFY(content.contains("maps:\n"));

        // The next login's report: once, then the flag is gone.
        const auto crash = readLastCrash();
        QVERIFY(crash.has_value());
        QCOMPARE(crash->first, named);
        QVERIFY(crash->second.isValid());
        // Reading the crash uses up the flag but leaves the dump in place, since
        // crashReportParameters still has to load it by its path.
        QVERIFY(!QFile::exists(crashFlagFile()));
        QVERIFY(!readLastCrash().has_value());

        const QVariantMap attached = crashReportParameters(crash->first, crash->second, true);
        // The five values are filled in by one arg() call, so a percent sign in the dump's path is
        // not taken for a placeholder. The version is spelled out and has to follow the one the
        // program reports.
        const QString expected = QStringLiteral("Client crashed: version=2.10.38.260810 time=%1 dump='%2' CPU=%3 OS=%4(%5)")
                                     .arg(crash->second.toString(Qt::ISODate), named, QSysInfo::currentCpuArchitecture(),
                                          QSysInfo::productType(), QSysInfo::productVersion());
        QCOMPARE(attached.value(QStringLiteral("msg")).toString(), expected);
        QCOMPARE(attached.value(QStringLiteral("dumpfileAttached")).toBool(), true);
        QCOMPARE(attached.value(QStringLiteral("dumpfileContent")).toByteArray(), content);
        QCOMPARE(attached.value(QStringLiteral("dumpfileName")).toString(), QFileInfo(named).fileName());
        // Without the user's consent only the line goes.
        const QVariantMap refused = crashReportParameters(crash->first, crash->second, false);
        // The key stays present and false, while the content is left out of the map altogether.
        QCOMPARE(refused.value(QStringLiteral("dumpfileAttached")).toBool(), false);
        QVERIFY(!refused.contains(QStringLiteral("dumpfileContent")));
    }

    // The link's thread has a stack of its own for the handler, so its overflow leaves a dump.
    void stackOverflowOnTheLinkThreadLeavesADump()
    {
        QCOMPARE(crashChild("overflow-link"), QProcess::CrashExit);
        QFile flag(crashFlagFile());
        QVERIFY(flag.open(QIODevice::ReadOnly));
        QFile dump(QString::fromLatin1(flag.readAll()));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        // An overflow ends in the same signal as the null write. A handler running on the
        // exhausted stack would have no room to write this.
        QVERIFY(dump.readAll().startsWith("Zuvelo crash dump\nsignal=11\n"));
    }

    void noDumpWhileQuitting()
    {
        // Quitting suppresses the dump and the flag, not the crash: the child still ends by the
        // signal.
        QCOMPARE(crashChild("crash-quitting"), QProcess::CrashExit);
        QVERIFY(!QFile::exists(crashFlagFile()));
        QCOMPARE(QDir(crashDumpDir()).entryList({QStringLiteral("*.dmp")}).size(), 0);
    }

    void flagWithoutZeroOrDump()
    {
        QDir().mkpath(crashDumpDir());
        QFile flag(crashFlagFile());
        QVERIFY(flag.open(QIODevice::WriteOnly));
        // The explicit length keeps the zero byte and what follows: 14 characters of path, the
        // zero and 4 of "tail" make 19. The path read back must stop at the zero.
        flag.write(QByteArray("/nowhere/x.dmp\0tail", 19));
        flag.close();
        const auto crash = readLastCrash();
        QVERIFY(crash.has_value());
        QCOMPARE(crash->first, QStringLiteral("/nowhere/x.dmp"));
        const QVariantMap report = crashReportParameters(crash->first, crash->second, true);
        // Consent is given, but no dump exists at that path, so nothing is attached and no name is
        // sent.
        QCOMPARE(report.value(QStringLiteral("dumpfileAttached")).toBool(), false);
        QVERIFY(!report.contains(QStringLiteral("dumpfileName")));
    }

    void dbgHelpLineOnThisPlatform()
    {
        // Empty path and version keep their keys with nothing after the equals sign, whereas the
        // error part disappears when there is no error, as the second case shows.
        QCOMPARE(dbgHelpLine(dbgHelpStatus()),
                 QStringLiteral("[DbgHelp] present=false path= version= hasMiniDumpWriteDump=false testDumpOk=false "
                                "error=dbghelp.dll not found in DLL search path"));
        DbgHelpStatus fine;
        fine.present = true;
        fine.path = QStringLiteral("x");
        QCOMPARE(dbgHelpLine(fine), QStringLiteral("[DbgHelp] present=true path=x version= hasMiniDumpWriteDump=false "
                                                   "testDumpOk=false"));
    }

    void xrayDevicesLine()
    {
        QCOMPARE(Diagnostics::xrayDevicesLine(),
                 QStringLiteral("[XRayDevices] Kodak=false Romexis=false Planmeca=false Twain=false Fimet=false"));
        Settings settings;
        // The devices are judged differently: Romexis counts by its path alone and Twain by its
        // switch, while Fimet stays false with a path because it is switched off.
        settings.setValue(QStringLiteral("Romexis/path"), QStringLiteral("C:/x"));
        settings.setValue(QStringLiteral("Twain/enabled"), true);
        settings.setValue(QStringLiteral("Fimet/enabled"), false);
        settings.setValue(QStringLiteral("Fimet/path"), QStringLiteral("y"));
        settings.sync();
        QCOMPARE(Diagnostics::xrayDevicesLine(),
                 QStringLiteral("[XRayDevices] Kodak=false Romexis=true Planmeca=false Twain=true Fimet=false"));
        // Emptied again so that these devices do not show up in a later test that reads the
        // settings.
        settings.clear();
    }

    void messageTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("text");
        // A debug message drops its place even when one is given, and an info message carries the
        // same [DEBUG] label.
        QTest::newRow("debug keeps no place") << int(QtDebugMsg) << QByteArray("a.cpp") << 3 << QByteArray("f()")
                                              << QStringLiteral("[DEBUG] m");
        QTest::newRow("info") << int(QtInfoMsg) << QByteArray() << 0 << QByteArray() << QStringLiteral("[DEBUG] m");
        QTest::newRow("warning with place") << int(QtWarningMsg) << QByteArray("a.cpp") << 3 << QByteArray("f()")
                                            << QStringLiteral("[WARN] m\n\tat a.cpp:3\n\tin function f()");
        QTest::newRow("warning, function only") << int(QtWarningMsg) << QByteArray() << 0 << QByteArray("f()")
                                                << QStringLiteral("[WARN] m\n\tin function f()");
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << 7 << QByteArray()
                                  << QStringLiteral("[CRITICAL] m\n\tat :7");
    }

    void messageTexts()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QByteArray, function);
        QFETCH(QString, text);
        // An empty value is passed as null, as Qt does when the place is unknown. The context
        // stores only the pointers, so the byte arrays must outlive it.
        const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), line,
                                         function.isEmpty() ? nullptr : function.constData(), nullptr);
        QCOMPARE(Data::SystemDiagnosticMessage(QtMsgType(type), context, QStringLiteral("m")).toString(), text);
    }

    void messagesGoToTheServerOnceAndNotTheNoise()
    {
        QList<Data::Request> sent;
        // Called for each message that is to be sent. It logs a line itself, so a handler that did
        // not guard against being re-entered would send that line too, and so on without end.
        Diagnostics::setWriter([&sent](const QVariant &request) {
            sent.append(request.value<Data::Request>());
            // Logging while sending must not send again.
            qDebug() << "written";
        });
        const QtMessageHandler previous = qInstallMessageHandler(&Diagnostics::messageHandler);
        // Counts as noise and must not be sent. Of the three messages two remain, and the
        // "written" line logged for each adds nothing, hence the size of 2 below.
        qWarning("QTableView::setSpan: single cell span won't be added");
        qWarning("Tallinn ütleb tere");
        qDebug("debug line");
        qInstallMessageHandler(previous);
        // The writer refers to the local list, so it must be removed before this function returns.
        Diagnostics::setWriter(nullptr);

        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).type(), int(Data::SystemDiagnosticType));
        QCOMPARE(sent.at(0).action(), 0);
        QVERIFY(sent.at(0).parameters().contains(QStringLiteral("function")));
        const auto first = sent.at(0).parameter(QStringLiteral("data")).value<Data::SystemDiagnosticMessage>();
        QCOMPARE(first.message(), QStringLiteral("Tallinn ütleb tere"));
        // The levels are Qt's own message type values: 1 for a warning, 0 for debug.
        QCOMPARE(first.level(), 1);
        const auto second = sent.at(1).parameter(QStringLiteral("data")).value<Data::SystemDiagnosticMessage>();
        QCOMPARE(second.message(), QStringLiteral("debug line"));
        QCOMPARE(second.level(), 0);
    }

private:
    // Starts this same executable with the mode as its only argument, which main() turns into a
    // crash, and reports how it ended.
    QProcess::ExitStatus crashChild(const char *mode)
    {
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        // A child that does not start or hangs for 30 seconds is reported as a normal exit, so the
        // callers' comparison with CrashExit fails.
        if (!child.waitForFinished(30000))
            return QProcess::NormalExit;
        return child.exitStatus();
    }

    // Deleted with its contents when the test object goes, so the dumps and settings do not
    // outlast the run.
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    // Only an exact mode name as the single argument selects a child. Other arguments, such as the
    // name of a test function, fall through to the test run.
    if (argc == 2 && std::strcmp(argv[1], "overflow-link") == 0) {
        QCoreApplication application(argc, argv);
        return runLinkOverflowChild();
    }
    if (argc == 2 && (std::strcmp(argv[1], "crash") == 0 || std::strcmp(argv[1], "crash-quitting") == 0)) {
        // A child never reaches the test object below, so a crash cannot start further children.
        QCoreApplication application(argc, argv);
        return runChild(argv[1]);
    }
    QCoreApplication application(argc, argv);
    TestCrashReport test;
    return MessageWatch::exec(&test, argc, argv);
}

#include "tst_crashreport.moc"
