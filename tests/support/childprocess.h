#pragma once

// Child processes of a test: a piece of the test run in a fork of this process, and what the
// kernel tells of a process's memory.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child forked from this process and hands back the bytes it returned (empty
// when no child could be made): for what must start from this process's state without what
// this process did since (its peak address space, the state of its generators).
inline QByteArray inForkedChild(const std::function<QByteArray()> &work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QByteArray();
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        const QByteArray bytes = work();
        (void)!::write(pipe[1], bytes.constData(), size_t(bytes.size()));
        _exit(0);
    }
    ::close(pipe[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t read = 0;
    while (child > 0 && (read = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(read));
    ::close(pipe[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return bytes;
}

// A kilobyte figure of /proc/<process>/status ("VmPeak", "VmSize", "VmRSS"); -1 when not found.
inline qint64 statusKilobytes(const QString &process, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
