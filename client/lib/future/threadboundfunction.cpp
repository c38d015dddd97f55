#include "client/lib/future/threadboundfunction.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QObject>

namespace {
// One receiver per target thread, living in it. Qt deletes the events posted to an object with
// the object, so an undelivered call is freed once its receiver goes; a receiver per call would
// be freed by nobody when its event is never delivered, and would keep the thread's data (and
// every queued call in it) alive with it.
struct Receiver
{
    QObject *object = nullptr;
    QMetaObject::Connection destroyed;
};

QMutex receiversMutex;
QHash<QThread *, Receiver> receivers;

void dropReceiver(QThread *thread)
{
    Receiver receiver;
    {
        QMutexLocker locker(&receiversMutex);
        const auto it = receivers.find(thread);
        if (it == receivers.end())
            return;
        receiver = it.value();
        receivers.erase(it);
    }
    QObject::disconnect(receiver.destroyed);
    // Outside the lock: the dropped calls' destructors may queue work themselves. No one posts
    // to this object any more, since posting happens under the lock and it has left the table.
    delete receiver.object;
}

void dropApplicationReceiver()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        dropReceiver(app->thread());
}

// Called with the lock held.
QObject *receiverFor(QThread *thread)
{
    auto it = receivers.find(thread);
    if (it != receivers.end())
        return it->object;
    Receiver receiver;
    receiver.object = new QObject;
    receiver.object->moveToThread(thread);
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        // The application's thread never finishes: its calls go when the application does.
        qAddPostRoutine(dropApplicationReceiver);
    } else {
        // Not when the thread finishes: started again, it still delivers what waits for it.
        receiver.destroyed = QObject::connect(thread, &QObject::destroyed, [thread] { dropReceiver(thread); });
    }
    return receivers.insert(thread, receiver)->object;
}
} // namespace

void Detail::runOnThread(QThread *thread, std::function<void()> work)
{
    if (thread == QThread::currentThread()) {
        work();
        return;
    }
    QMutexLocker locker(&receiversMutex);
    QMetaObject::invokeMethod(receiverFor(thread), std::move(work), Qt::QueuedConnection);
}
