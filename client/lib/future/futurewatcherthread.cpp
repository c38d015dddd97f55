/*
 * Runs an event loop on a lazily started thread, so that future watchers moved there get their
 * signals.
 */
#include "client/lib/future/futurewatcherthread.h"

#include "client/lib/threadstack/signalstack.h"

FutureWatcherThread *FutureWatcherThread::instance()
{
    static FutureWatcherThread *thread = [] {
        // Not deleted here: destroying a QThread that is still running aborts the process.
        auto *created = new FutureWatcherThread;
        created->setObjectName(QStringLiteral("FutureWatcherThread"));
        created->start(QThread::InheritPriority);
        return created;
    }();
    return thread;
}

void FutureWatcherThread::run()
{
    giveThreadSignalStack();
    exec();
}
