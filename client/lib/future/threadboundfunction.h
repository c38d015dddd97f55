#pragma once

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>

#include <functional>

namespace Detail {
// Runs `work` on `thread`: at once when called there, else queued to its event loop.
inline void runOnThread(QThread *thread, std::function<void()> work)
{
    // No messenger object here: its deleteLater() would wait for an event loop that may never
    // run again on this thread (the last call before exit), and the object would be lost.
    if (thread == QThread::currentThread()) {
        work();
        return;
    }
    auto *receiver = new QObject;
    receiver->moveToThread(thread);
    QMetaObject::invokeMethod(
        receiver,
        [receiver, work = std::move(work)] {
            receiver->deleteLater();
            work();
        },
        Qt::AutoConnection);
}
} // namespace Detail

// A function bound to a thread: calling it runs the function there. Copies share the binding.
template <class... Args>
class ThreadBoundFunction
{
public:
    ThreadBoundFunction(QThread *thread, std::function<void(Args...)> function)
        : d(QSharedPointer<Private>::create(Private{thread, std::move(function)}))
    {}

    void operator()(Args... args) const
    {
        auto function = d->function;
        Detail::runOnThread(d->thread, [function, args...] { function(args...); });
    }

    QThread *thread() const { return d->thread; }

private:
    struct Private
    {
        QThread *thread;
        std::function<void(Args...)> function;
    };
    QSharedPointer<Private> d;
};
