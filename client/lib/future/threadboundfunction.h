#pragma once

#include <QSharedPointer>
#include <QThread>

#include <functional>

namespace Detail {
// Runs `work` on `thread`: at once when called there, else queued to its event loop. A call that
// the thread never delivers (its loop does not run again) is freed when its QThread is deleted,
// or, for the application's thread, when the application ends.
void runOnThread(QThread *thread, std::function<void()> work);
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
