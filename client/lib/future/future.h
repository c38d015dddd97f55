#pragma once

// Future<T>: a QFuture with continuations. A continuation runs on the thread that attached it
// (or on its context object's thread), never on the thread that completed the future.

#include "client/lib/future/futurewatcherthread.h"
#include "client/lib/future/threadboundfunction.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>

#include <functional>
#include <type_traits>

template <class T>
class Future;

namespace Detail {
template <class R>
struct FutureResult
{
    using type = R; // a converter giving a plain value
    static constexpr bool isFuture = false;
};
template <class U>
struct FutureResult<QFuture<U>>
{
    using type = U;
    static constexpr bool isFuture = true;
};
template <class U>
struct FutureResult<Future<U>>
{
    using type = U;
    static constexpr bool isFuture = true;
};
} // namespace Detail

template <class T>
class Future : public QFuture<T>
{
public:
    Future() = default;
    Future(const QFuture<T> &future) : QFuture<T>(future) {}
    explicit Future(QFutureInterface<T> *interface) : QFuture<T>(interface) {}

    // A future that already holds `value` and is finished.
    static Future ready(const T &value)
    {
        QFutureInterface<T> interface;
        interface.reportStarted();
        interface.reportResult(value, 0);
        interface.reportFinished();
        return Future(interface.future());
    }

    // With a callable taking const T&: runs it on this thread with the result. With a
    // converter (a callable returning a value, a QFuture or a Future): a new future of the
    // converted result.
    template <class F>
    auto then(F function) const
    {
        using R = std::invoke_result_t<F, const T &>;
        if constexpr (std::is_void_v<R>) {
            const Future self = *this;
            watchFinished(ThreadBoundFunction<>(QThread::currentThread(), [self, function] { function(self.result()); }));
            return *this;
        } else {
            return transform(function);
        }
    }

    // Runs on this thread, unless `context` is gone by then.
    template <class F>
    Future then(QObject *context, F function) const
    {
        QPointer<QObject> guard(context);
        return then([guard, function](const T &value) {
            if (guard)
                function(value);
        });
    }

    // Runs the member function on the context's thread, while the context exists.
    template <class C, class A>
    Future then(C *context, void (C::*member)(A)) const
    {
        QPointer<C> guard(context);
        QThread *thread = context->thread() ? context->thread() : QThread::currentThread();
        ThreadBoundFunction<T> bound(thread, [guard, member](T value) {
            if (guard)
                (guard.data()->*member)(value);
        });
        const Future self = *this;
        watchFinished([self, guard, bound] {
            if (guard)
                bound(self.result());
        });
        return *this;
    }

    template <class F>
    Future onCanceled(F function) const
    {
        watchCanceled(ThreadBoundFunction<>(QThread::currentThread(), std::function<void()>(function)));
        return *this;
    }

    template <class F>
    Future onCanceled(QObject *context, F function) const
    {
        QPointer<QObject> guard(context);
        return onCanceled([guard, function] {
            if (guard)
                function();
        });
    }

    template <class C>
    Future onCanceled(C *context, void (C::*member)()) const
    {
        QPointer<C> guard(context);
        QThread *thread = context->thread() ? context->thread() : QThread::currentThread();
        watchCanceled(ThreadBoundFunction<>(thread, [guard, member] {
            if (guard)
                (guard.data()->*member)();
        }));
        return *this;
    }

    // Waits here, keeping this thread's events processed, until the result is there or the
    // limit passes (a negative limit never passes); the default on time-out, cancellation or
    // a finish without result.
    T waitForResult(qint64 timeoutMs, const T &defaultValue) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!this->isFinished()) {
            if (this->isCanceled())
                return defaultValue;
            if (quint64(timer.elapsed()) > quint64(timeoutMs)) {
                qWarning() << "Timed out after" << timer.elapsed() << "ms";
                return defaultValue;
            }
            QThread::usleep(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (this->isCanceled() || this->resultCount() < 1)
            return defaultValue;
        return this->resultAt(0);
    }

private:
    template <class F>
    auto transform(F converter) const
    {
        using R = std::invoke_result_t<F, const T &>;
        using U = typename Detail::FutureResult<R>::type;
        auto result = QSharedPointer<QFutureInterface<U>>::create(QFutureInterfaceBase::NoState);
        result->reportStarted();
        const Future self = *this;
        watchFinished([self, converter, result]() mutable {
            Future<U> inner;
            if constexpr (Detail::FutureResult<R>::isFuture)
                inner = Future<U>(converter(self.result()));
            else
                inner = Future<U>::ready(converter(self.result()));
            inner.watchFinished([inner, result] {
                if (inner.resultCount() > 0)
                    result->reportResult(inner.resultAt(0), 0);
                result->reportFinished();
            });
            inner.watchCanceled([result] {
                result->reportCanceled();
                result->reportFinished();
            });
        });
        watchCanceled([result] {
            result->reportCanceled();
            result->reportFinished();
        });
        return Future<U>(result->future());
    }

    // Calls `callback` once the future has finished without being cancelled: at once when it
    // already has, else from the watcher thread.
    void watchFinished(std::function<void()> callback) const
    {
        if (this->isFinished()) {
            if (!this->isCanceled())
                callback();
            return;
        }
        auto *watcher = new QFutureWatcher<T>;
        const Future self = *this;
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, watcher,
            [watcher, self, callback] {
                if (!self.isCanceled())
                    callback();
                watcher->deleteLater();
            },
            Qt::DirectConnection);
        // A cancelled future may never finish; its watcher must not stay behind.
        QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, &QObject::deleteLater, Qt::DirectConnection);
        watcher->moveToThread(FutureWatcherThread::instance());
        watcher->setFuture(*this);
    }

    // Calls `callback` once the future is cancelled: at once when it already is.
    void watchCanceled(std::function<void()> callback) const
    {
        if (this->isFinished() || this->isCanceled()) {
            if (this->isCanceled())
                callback();
            return;
        }
        auto *watcher = new QFutureWatcher<T>;
        QObject::connect(
            watcher, &QFutureWatcherBase::canceled, watcher,
            [watcher, callback] {
                callback();
                watcher->deleteLater();
            },
            Qt::DirectConnection);
        // A future that finishes uncancelled never signals cancellation.
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater, Qt::DirectConnection);
        watcher->moveToThread(FutureWatcherThread::instance());
        watcher->setFuture(*this);
    }

    template <class>
    friend class Future;
};
