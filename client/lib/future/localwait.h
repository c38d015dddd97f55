#pragma once

// LocalWait: a local event loop that always ends. A window that waits for the server inside a
// slot or a constructor runs one, and whatever happens meanwhile must end it: the answer (also
// one that was there before the wait began), a cancellation, the link's own time-out, the limit,
// or the waiting object itself being destroyed.
//
// While it runs, deleteLater() of the context and of the windows it sits in is held back and
// posted again when the wait is over. Qt runs such deferred deletions inside a nested loop when
// they were asked for outside any loop (at start-up, or from a test), and a window deleted under
// its own constructor or slot would go on running on freed memory once the wait returned.

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>

class LocalWait : public QObject
{
public:
    enum Outcome {
        Ended,       // quit() was called, or the future finished or was cancelled
        ContextGone, // the context object was destroyed while waiting
        TimedOut,    // the limit passed
    };

    // `context` may be null: the wait then ends only by quit() or its limit.
    explicit LocalWait(QObject *context = nullptr);
    ~LocalWait() override;

    // Runs the loop until one of the ends above; `limitMs` negative for no limit of its own.
    Outcome exec(int limitMs = -1, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // Ends the wait; called before exec(), exec() returns at once.
    void quit();

    // Waits until the future has finished or was cancelled.
    template <class T>
    Outcome until(const QFuture<T> &future, int limitMs = -1,
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
    {
        if (future.isFinished() || future.isCanceled())
            return Ended;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, this, [this] { quit(); });
        QObject::connect(&watcher, &QFutureWatcherBase::canceled, this, [this] { quit(); });
        // A future that ends before the watcher is set still reports its end to it.
        watcher.setFuture(future);
        return exec(limitMs, flags);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEventLoop m_loop;
    QList<QPointer<QObject>> m_guarded; // the context and its ancestors
    QList<QPointer<QObject>> m_heldBack;
    bool m_quit = false;
    bool m_contextGone = false;
    bool m_running = false;
};
