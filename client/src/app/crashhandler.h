#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

// Crash dumps: an own handler of the fatal signals writes a small dump (the signal, the fault
// address and the process's memory map; no memory contents) into the dump folder and names it
// in the flag file, which the next login reports.

// Installs the handler once per process; call after the application's names are set.
bool installCrashHandler();
QString crashDumpDir();
QString crashFlagFile();
// Whether a crash now writes a dump: not while the program is quitting.
bool dumpFilter();
// Told by the application when it starts to quit.
void setCrashQuitting(bool quitting);
// The dump of the last crash and its time; the flag is deleted.
std::optional<std::pair<QString, QDateTime>> readLastCrash();
// The parameters of the crash report (request 89) for a crash; the dump's bytes are attached
// only when `attachDump`.
QVariantMap crashReportParameters(const QString &dumpPath, const QDateTime &time, bool attachDump);

// What the platform offers for writing dumps; this platform has no dbghelp library, and the own
// handler above does the work.
struct DbgHelpStatus
{
    bool present = false;
    QString path;
    QString version;
    bool hasMiniDumpWriteDump = false;
    bool testDumpOk = false;
    QString error;
};

DbgHelpStatus dbgHelpStatus();
DbgHelpStatus probeDbgHelp();
QString fileVersion(const QString &path);
// The log line of the status: "[DbgHelp] present=false path= ...".
QString dbgHelpLine(const DbgHelpStatus &status);
