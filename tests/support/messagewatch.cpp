#include "tests/support/messagewatch.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest/QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

// Qt Test's log, a class of the library that its public headers leave out: the number of the messages the
// running test said it expects (QTest::ignoreMessage) that have not come yet. One fewer after Qt Test's
// handler saw a message means the test expected that one.
class QTestLog
{
public:
    static int unhandledIgnoreMessages();
};

namespace {

void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

// The handler the watch hands each message on to, and the ones it covered before (main thread only).
std::atomic<QtMessageHandler> s_below{nullptr};
std::vector<QtMessageHandler> s_covered;
// Qt Test's handler while a test object runs (between qInit and the end of qRun), else null.
std::atomic<QtMessageHandler> s_testHandler{nullptr};
// Static initialisation runs on the main thread.
const std::thread::id s_mainThread = std::this_thread::get_id();
thread_local bool t_handling = false;

QBasicMutex s_mutex;
QStringList s_unreported; // faults not yet reported as a test's failure
bool s_flushPosted = false;

// Texts of the SQL driver's and Qt SQL's errors, at any level: the program logs a failed statement's
// error as a debug line.
const char *const SqlErrors[] = {
    "Parameter count mismatch", "no such table", "no such column", "has no column named", "syntax error",
    "ambiguous column name", "no such function", "datatype mismatch", "unrecognized token", "incomplete input",
    "constraint failed", "database is locked", "readonly database", "Unable to fetch row",
    "Unable to execute statement", "Unable to execute multiple statements", "Unable to bind parameters",
    "Driver not loaded", "database not open",
};

// Qt's own warnings that say nothing about the program: the offscreen platform and the machine's fonts.
const char *const HarmlessCategories[] = {"qt.qpa.", "qt.text.font"};
const char *const HarmlessTexts[] = {
    "This plugin does not support", // offscreen: window hints it has no window manager for
    "QFont::", "QFontDatabase:",    // fonts the machine lacks
    "QStandardPaths: ",             // the run-time folder of a test environment
    // The tray icon asks the platform for a signal only a desktop's platform has.
    "QObject::connect: No such signal QPlatformNativeInterface::systemTrayWindowChanged(QScreen*)",
    // The documents panel's slot interface keeps four referral slots its form has no button for; the
    // form's auto-connection says so each time a panel is made.
    "QMetaObject::connectSlotsByName: No matching signal for on_directiveDigiAddButton_clicked()",
    "QMetaObject::connectSlotsByName: No matching signal for on_directiveEtervisButton_clicked()",
    "QMetaObject::connectSlotsByName: No matching signal for on_directiveXrayAddButton_clicked()",
    "QMetaObject::connectSlotsByName: No matching signal for on_directivePolysomnoAddButton_clicked()",
};

bool startsWithQtClass(const QString &text)
{
    // "QObject::connect: ...", "QSqlDatabasePrivate::removeDatabase: ...", "QThread: ...", "Object::connect: ..."
    static const QRegularExpression qtClass(QStringLiteral("^(Q[A-Z][A-Za-z0-9]*|Object)(::~?[A-Za-z_][A-Za-z0-9_]*)?: "));
    return qtClass.match(text).hasMatch();
}

bool onMainThread()
{
    return std::this_thread::get_id() == s_mainThread;
}

bool inTestFunction()
{
    return s_testHandler.load() && onMainThread() && QTest::currentTestFunction();
}

void failTest(const QString &text)
{
    QTest::qFail(qPrintable(text), "Unknown file", 0);
}

// On the main thread: the faults other threads logged fail the test function it is in.
void flushIntoTest()
{
    QStringList faults;
    {
        QMutexLocker lock(&s_mutex);
        s_flushPosted = false;
        if (!inTestFunction())
            return;
        faults.swap(s_unreported);
    }
    for (const QString &fault : qAsConst(faults))
        failTest(fault);
}

void fail(const QString &fault)
{
    if (inTestFunction()) {
        failTest(fault);
        return;
    }
    QMutexLocker lock(&s_mutex);
    s_unreported << fault + (onMainThread() ? QString() : QStringLiteral(" (another thread)"));
    QCoreApplication *application = QCoreApplication::instance();
    if (!onMainThread() && s_testHandler.load() && application && !s_flushPosted) {
        s_flushPosted = true;
        QMetaObject::invokeMethod(application, &flushIntoTest, Qt::QueuedConnection);
    }
}

// Prints the faults no test function took; true when there were any.
bool reportUnreported()
{
    QStringList faults;
    {
        QMutexLocker lock(&s_mutex);
        faults.swap(s_unreported);
    }
    for (const QString &fault : qAsConst(faults))
        std::fprintf(stderr, "FAIL!  : %s, outside a test function\n", qPrintable(fault));
    std::fflush(stderr);
    return !faults.isEmpty();
}

void reportAtExit()
{
    if (reportUnreported())
        std::_Exit(1);
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QtMessageHandler below = s_below.load();
    if (t_handling || type == QtFatalMsg || !MessageWatch::isFault(type, context.category, text)) {
        below(type, context, text);
        return;
    }
    t_handling = true;
    const QtMessageHandler testHandler = s_testHandler.load();
    const bool testBelow = testHandler && below == testHandler;
    const int expected = testBelow ? QTestLog::unhandledIgnoreMessages() : 0;
    below(type, context, text);
    if (!testBelow || QTestLog::unhandledIgnoreMessages() >= expected)
        fail(QStringLiteral("Unexpected message: ") + text);
    t_handling = false;
}

const bool s_installed = [] {
    s_below = qInstallMessageHandler(&handle);
    std::atexit(&reportAtExit);
    return true;
}();

} // namespace

bool MessageWatch::isFault(QtMsgType type, const char *category, const QString &text)
{
    for (const char *error : SqlErrors) {
        if (text.contains(QLatin1String(error)))
            return true;
    }
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const QLatin1String name(category ? category : "");
    for (const char *harmless : HarmlessCategories) {
        if (name.startsWith(QLatin1String(harmless)))
            return false;
    }
    for (const char *harmless : HarmlessTexts) {
        if (text.startsWith(QLatin1String(harmless)))
            return false;
    }
    return name.startsWith(QLatin1String("qt.")) || startsWithQtClass(text)
        || text.startsWith(QLatin1String("Trying to construct an instance of an invalid type"));
}

void MessageWatch::cover()
{
    Q_ASSERT(onMainThread());
    s_covered.push_back(s_below.load());
    s_below = qInstallMessageHandler(&handle);
}

void MessageWatch::uncover()
{
    Q_ASSERT(onMainThread() && !s_covered.empty());
    qInstallMessageHandler(s_below.load());
    s_below = s_covered.back();
    s_covered.pop_back();
}

int MessageWatch::exec(QObject *test, int argc, char **argv)
{
    Q_UNUSED(s_installed);
    QTest::qInit(test, argc, argv);
    const size_t depth = s_covered.size();
    cover();
    s_testHandler = s_below.load();
    int failures = QTest::qRun();
    s_testHandler = nullptr;
    while (s_covered.size() > depth)
        uncover();
    if (reportUnreported())
        failures = qMax(failures, 1);
    QTest::qCleanup();
    return failures;
}
