/*
 * Catches fatal signals, writes a text dump, and leaves a flag file with the dump's path for a
 * later report. installCrashHandler() has to run first, because the handler works from the paths
 * it stores in static buffers. On a crash onFatalSignal() asks dumpFilter(), calls writeDump() and
 * lets the signal end the process. Later readLastCrash() consumes the flag, and its path and time
 * go into crashReportParameters().
 */
#include "client/src/app/crashhandler.h"

#include "client/lib/threadstack/signalstack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<bool> s_quitting{false};
// Prepared before any crash: the handler may not allocate.
char s_dumpDir[2048];
char s_flagPath[2048];
const int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Async-signal-safe text helpers.
size_t append(char *buffer, size_t used, size_t size, const char *text)
{
    // One byte is kept for the terminating zero, so text that does not fit is cut: with size 8 and
    // used 5, two characters go in. Needs used below size.
    while (*text && used + 1 < size)
        buffer[used++] = *text++;
    buffer[used] = '\0';
    return used;
}

// Digits come out lowest first, so they are collected and then copied backwards: 26 in base 16
// gives 'a', then '1', written as "1a". The do loop turns zero into "0".
size_t appendNumber(char *buffer, size_t used, size_t size, unsigned long long value, unsigned base)
{
    char digits[32];
    int count = 0;
    do {
        const unsigned digit = unsigned(value % base);
        digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value && count < 32);
    while (count > 0 && used + 1 < size)
        buffer[used++] = digits[--count];
    buffer[used] = '\0';
    return used;
}

void writeAll(int fd, const char *data, size_t length)
{
    // write() may take only part of the data, so the loop goes on from there; an error or a zero
    // result ends it.
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

void writeDump(int signal, siginfo_t *info)
{
    char id[64];
    size_t used = appendNumber(id, 0, sizeof id, unsigned(::getpid()), 10);
    used = append(id, used, sizeof id, "-");
    appendNumber(id, used, sizeof id, static_cast<unsigned long long>(::time(nullptr)), 10);

    // Large enough for the longest path: 2047 characters of folder, a slash, at most 63 of id and
    // 4 of suffix make 2115.
    char dumpPath[2200];
    used = append(dumpPath, 0, sizeof dumpPath, s_dumpDir);
    used = append(dumpPath, used, sizeof dumpPath, "/");
    used = append(dumpPath, used, sizeof dumpPath, id);
    append(dumpPath, used, sizeof dumpPath, ".dmp");

    const int dump = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (dump < 0)
        return;
    char header[256];
    used = append(header, 0, sizeof header, "Zuvelo crash dump\nsignal=");
    used = appendNumber(header, used, sizeof header, unsigned(signal), 10);
    used = append(header, used, sizeof header, "\ncode=");
    used = appendNumber(header, used, sizeof header, unsigned(info ? info->si_code : 0), 10);
    used = append(header, used, sizeof header, "\naddress=0x");
    used = appendNumber(header, used, sizeof header, info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0, 16);
    used = append(header, used, sizeof header, "\nmaps:\n");
    writeAll(dump, header, used);
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char chunk[4096];
        ssize_t read;
        while ((read = ::read(maps, chunk, sizeof chunk)) > 0)
            writeAll(dump, chunk, size_t(read));
        ::close(maps);
    }
    ::close(dump);

    // Comes after the dump is closed: a dump that could not be opened leaves no new flag.
    const int flag = ::open(s_flagPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (flag < 0)
        return;
    writeAll(flag, dumpPath, std::strlen(dumpPath));
    ::close(flag);
}

void onFatalSignal(int signal, siginfo_t *info, void *)
{
    // Without a dump the signal still ends the process. It is blocked while its own handler runs,
    // so raise() leaves it pending until this function returns.
    if (dumpFilter())
        writeDump(signal, info);
    // The handler was reset to the default: the signal now ends the process as it would have.
    ::raise(signal);
}

void copyPath(char *target, size_t size, const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::strncpy(target, bytes.constData(), size - 1);
    target[size - 1] = '\0';
}

} // namespace

QString crashDumpDir()
{
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                    + QStringLiteral("/dump"));
}

QString crashFlagFile()
{
    return crashDumpDir() + QStringLiteral("/flag");
}

bool dumpFilter()
{
    return !s_quitting.load();
}

void setCrashQuitting(bool quitting)
{
    s_quitting.store(quitting);
}

bool installCrashHandler()
{
    // The lambda runs on the first call only. It fills the path buffers before it installs the
    // handlers, which read them.
    static const bool installed = [] {
        QDir().mkpath(crashDumpDir());
        copyPath(s_dumpDir, sizeof s_dumpDir, crashDumpDir());
        copyPath(s_flagPath, sizeof s_flagPath, crashFlagFile());
        // A stack overflow leaves no stack for the handler: it runs on its own, one per thread
        // (the threads the program starts give themselves theirs).
        giveThreadSignalStack();
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        // SA_RESETHAND restores the default action on entry; without it the raise() in the handler
        // would call the handler again, endlessly.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int signal : FatalSignals)
            ::sigaction(signal, &action, nullptr);
        return true;
    }();
    return installed;
}

// A second call returns nothing unless there was another crash; the dump file itself stays on
// disk.
std::optional<std::pair<QString, QDateTime>> readLastCrash()
{
    QFile flag(crashFlagFile());
    if (!flag.exists() || !flag.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = flag.readAll();
    flag.close();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QFileInfo info(crashFlagFile());
    // Taken before the flag is removed. Not every file system records a birth time, hence the
    // second choice.
    QDateTime time = info.birthTime();
    if (!time.isValid())
        time = info.metadataChangeTime();
    QFile::remove(crashFlagFile());
    return std::make_pair(QString::fromLatin1(bytes), time);
}

QVariantMap crashReportParameters(const QString &dumpPath, const QDateTime &time, bool attachDump)
{
    QVariantMap parameters;
    // All values go in through one arg() call, so a percent sign in the path is not taken for a
    // place marker.
    parameters.insert(QStringLiteral("msg"),
                      QStringLiteral("Client crashed: version=%1 time=%2 dump='%3' CPU=%4 OS=%5(%6)")
                          .arg(QStringLiteral("2.10.38.260810"), time.toString(Qt::ISODate), dumpPath,
                               QSysInfo::currentCpuArchitecture(), QSysInfo::productType(),
                               QSysInfo::productVersion()));
    QFile dump(dumpPath);
    // The file is opened only if wanted. When that fails, the report is still built, without the
    // content and name entries.
    if (attachDump && dump.open(QIODevice::ReadOnly)) {
        parameters.insert(QStringLiteral("dumpfileAttached"), true);
        parameters.insert(QStringLiteral("dumpfileContent"), dump.readAll());
        parameters.insert(QStringLiteral("dumpfileName"), QFileInfo(dumpPath).fileName());
    } else {
        parameters.insert(QStringLiteral("dumpfileAttached"), false);
    }
    return parameters;
}

DbgHelpStatus probeDbgHelp()
{
    DbgHelpStatus status;
    status.error = QStringLiteral("dbghelp.dll not found in DLL search path");
    return status;
}

DbgHelpStatus dbgHelpStatus()
{
    // Probed once per process; probeDbgHelp() itself builds a new status on each call.
    static const DbgHelpStatus status = probeDbgHelp();
    return status;
}

QString fileVersion(const QString &path)
{
    Q_UNUSED(path)
    return QString();
}

QString dbgHelpLine(const DbgHelpStatus &status)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    QString line = QStringLiteral("[DbgHelp] present=%1 path=%2 version=%3 hasMiniDumpWriteDump=%4 testDumpOk=%5")
                       .arg(flag(status.present), status.path, status.version, flag(status.hasMiniDumpWriteDump),
                            flag(status.testDumpOk));
    if (!status.error.isEmpty())
        line += QStringLiteral(" error=") + status.error;
    return line;
}
