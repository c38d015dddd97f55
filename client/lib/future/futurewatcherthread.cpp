#include "client/lib/future/futurewatcherthread.h"

FutureWatcherThread *FutureWatcherThread::instance()
{
    static FutureWatcherThread *thread = [] {
        auto *created = new FutureWatcherThread;
        created->setObjectName(QStringLiteral("FutureWatcherThread"));
        created->start(QThread::InheritPriority);
        return created;
    }();
    return thread;
}

void FutureWatcherThread::run()
{
    exec();
}
