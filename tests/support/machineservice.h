#pragma once

// Tests that need a service of the machine (pcscd, slapd): on a developer's machine without
// it they are skipped; under continuous integration (CI=true) they fail, so that a broken
// install step cannot pass as green.

#include <QStandardPaths>
#include <QtTest>

inline bool runsUnderCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1" || ci == "yes";
}

// A program of the service where the shell would find it: on PATH (test puts the sbin folders
// there), so a run with the service taken off PATH shows as a machine without it.
inline QString serviceProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// In a test function: ends it as skipped, or as failed under CI, when `present` is false.
#define ZUVELO_REQUIRE_SERVICE(present, why)                                                                 \
    do {                                                                                                      \
        if (!(present)) {                                                                                     \
            if (runsUnderCi())                                                                                \
                QFAIL(qPrintable(QStringLiteral("missing under CI: ") + (why)));                              \
            QSKIP(qPrintable(why));                                                                           \
        }                                                                                                     \
    } while (false)
