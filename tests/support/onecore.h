#pragma once

// Keeps this thread, and the threads it starts meanwhile, on the core it runs on: the link's and
// the stand-in's threads then run before it resumes, so that answers come back before the code
// that sent the request goes on, as on a busy machine.

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <sched.h>

struct OneCore
{
    cpu_set_t before;
    bool pinned = false;

    OneCore()
    {
        CPU_ZERO(&before);
        if (sched_getaffinity(0, sizeof before, &before) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    // Runs for a few milliseconds: a thread that has used its share gives way at once to the
    // threads it wakes.
    static void useSlice()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.nsecsElapsed() < 4000000) {
        }
    }
    // Every thread goes back, those started meanwhile too (the pool's stay for later tests).
    ~OneCore()
    {
        if (!pinned)
            return;
        const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads)
            sched_setaffinity(pid_t(thread.toInt()), sizeof before, &before);
    }
};
