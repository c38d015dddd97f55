// Futures and their continuations: where they run, when they are skipped, transforms and the
// bounded wait.

#include "client/lib/future/future.h"
#include "client/lib/future/futurewatcherthread.h"

#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
// Drives Future<int> through QFutureInterface objects the tests settle by hand. A test takes an
// unfinished interface, attaches continuations to futures built on it, then finishes or cancels it
// from this thread or another. Copies of an interface share one state, so each future built on it
// sees the same outcome. Queued continuations need this thread's event loop, which the QTRY macros
// run while they poll; a check that something did not run drains the watcher thread first. Two
// tests skip futures and queue work on threads directly.
QFutureInterface<int> started()
{
    QFutureInterface<int> interface;
    interface.reportStarted();
    return interface;
}

void finish(QFutureInterface<int> &interface, int value)
{
    // The result goes in before the finish: QFutureInterface ignores results reported once it is
    // finished.
    interface.reportResult(value, 0);
    interface.reportFinished();
}

// Returns once the watcher thread has run what was posted to it before, and this thread what
// that posted here meanwhile.
bool drainWatchers()
{
    std::atomic<bool> ran{false};
    auto *probe = new QObject;
    // The probe has no parent, as an object with one cannot change threads. Events of equal
    // priority are delivered in posting order, so its call runs behind whatever was already queued
    // there.
    probe->moveToThread(FutureWatcherThread::instance());
    QMetaObject::invokeMethod(probe, [&ran, probe] {
        probe->deleteLater();
        // Set last: once the caller sees it, this frame and the captured reference may be gone.
        ran = true;
    }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    // Yields without handling events, so anything posted here stays queued until the explicit send
    // below. After 15 s it gives up and the function returns false.
    while (!ran && timer.elapsed() < 15000)
        QThread::yieldCurrentThread();
    QCoreApplication::sendPostedEvents();
    return ran;
}

// Finishes the future from another thread, as the link does.
void finishElsewhere(QFutureInterface<int> interface, int value)
{
    // The lambda owns a copy sharing the caller's state, and is mutable because finish() takes a
    // non-const reference.
    QThread *thread = QThread::create([interface, value]() mutable { finish(interface, value); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

class Context : public QObject
{
    Q_OBJECT

public:
    QList<int> values;
    QThread *ranOn = nullptr;
    int cancellations = 0;

public slots:
    void take(const int &value)
    {
        values.append(value);
        ranOn = QThread::currentThread();
    }
    void cancelled() { ++cancellations; }
};
} // namespace

class TestFuture : public QObject
{
    Q_OBJECT

private slots:
    void thenOnFinishedFutureRunsAtOnce()
    {
        int seen = 0;
        Future<int>::ready(5).then([&seen](const int &value) { seen = value; });
        // No event loop runs between attaching and this check, so the continuation must have run
        // inside then().
        QCOMPARE(seen, 5);
        QCOMPARE(Future<int>::ready(6).waitForResult(0, -1), 6);
    }

    void continuationRunsOnTheAttachingThread()
    {
        QFutureInterface<int> interface = started();
        QThread *ranOn = nullptr;
        int seen = 0;
        Future<int>(interface.future()).then([&](const int &value) {
            seen = value;
            ranOn = QThread::currentThread();
        });
        finishElsewhere(interface, 7);
        QTRY_COMPARE(seen, 7);
        QCOMPARE(ranOn, QThread::currentThread());
    }

    void memberFunctionRunsOnTheContextThread()
    {
        QThread worker;
        worker.start();
        Context context;
        context.moveToThread(&worker);
        QFutureInterface<int> interface = started();
        Future<int>(interface.future()).then(&context, &Context::take);
        finishElsewhere(interface, 8);
        QTRY_COMPARE(context.values.size(), 1);
        QCOMPARE(context.ranOn, &worker);
        // Stopped before the locals go: context is destroyed ahead of worker, and destroying a
        // QThread that still runs is fatal.
        worker.quit();
        worker.wait();
    }

    void deletedContextIsSkipped()
    {
        QFutureInterface<int> interface = started();
        auto *context = new QObject;
        bool called = false;
        Future<int>(interface.future()).then(context, [&called](const int &) { called = true; });
        // A later continuation runs after the first would have.
        QObject alive;
        bool later = false;
        Future<int>(interface.future()).then(&alive, [&later](const int &) { later = true; });
        // Deleted after attaching but before the value exists, so the pending continuation has
        // lost its context by the time 1 arrives.
        delete context;
        finishElsewhere(interface, 1);
        QTRY_VERIFY(later);
        QVERIFY(!called);
    }

    void cancellation()
    {
        QFutureInterface<int> interface = started();
        Future<int> future(interface.future());
        int cancelled = 0;
        bool thenCalled = false;
        future.onCanceled([&cancelled] { ++cancelled; });
        future.then([&thenCalled](const int &) { thenCalled = true; });
        future.cancel();
        QTRY_COMPARE(cancelled, 1);
        future.onCanceled([&cancelled] { ++cancelled; });
        QCOMPARE(cancelled, 2); // already cancelled: at once
        // Gives a wrongly queued continuation the chance to run before its absence is checked.
        QVERIFY(drainWatchers());
        QVERIFY(!thenCalled);

        bool neverCalled = true;
        // A future that finished with a result must not trigger the handler, which would clear the
        // flag.
        Future<int>::ready(1).onCanceled([&neverCalled] { neverCalled = false; });
        QVERIFY(drainWatchers());
        QVERIFY(neverCalled);
    }

    void transform()
    {
        QFutureInterface<int> interface = started();
        // The converter's return type makes this a Future<QString>: 21 is doubled and arrives as
        // "42".
        const Future<QString> text = Future<int>(interface.future()).then([](const int &value) {
            return QString::number(value * 2);
        });
        finishElsewhere(interface, 21);
        QTRY_VERIFY(text.isFinished());
        QCOMPARE(text.result(), QStringLiteral("42"));

        // A converter that hands back a future of its own.
        QFutureInterface<int> source = started();
        QFutureInterface<QString> inner;
        inner.reportStarted();
        const Future<QString> chained = Future<int>(source.future()).then([inner](const int &) mutable {
            return Future<QString>(inner.future());
        });
        finish(source, 1);
        QVERIFY(drainWatchers());
        // The source has finished and the converter has had its turn, but the future it returned
        // is still open, so the chained one must be too.
        QVERIFY(!chained.isFinished());
        inner.reportResult(QStringLiteral("sisemine"), 0);
        inner.reportFinished();
        QTRY_COMPARE(chained.resultCount(), 1);
        QCOMPARE(chained.result(), QStringLiteral("sisemine"));
    }

    void transformFollowsCancellation()
    {
        QFutureInterface<int> source = started();
        const Future<int> doubled = Future<int>(source.future()).then([](const int &value) { return value * 2; });
        // Cancels through a second Future on the same interface; the transformed future must
        // follow its source.
        Future<int>(source.future()).cancel();
        QTRY_VERIFY(doubled.isCanceled());

        QFutureInterface<int> outer = started();
        QFutureInterface<int> inner = started();
        const Future<int> chained = Future<int>(outer.future()).then([inner](const int &) mutable { return Future<int>(inner.future()); });
        finish(outer, 1);
        // Here the outer future succeeds and only the one returned by the converter is cancelled.
        Future<int>(inner.future()).cancel();
        QTRY_VERIFY(chained.isCanceled());
    }

    // Work queued to a thread whose event loop never runs again must be freed with the thread,
    // not kept (with the thread's data) until the process ends.
    void undeliveredWorkIsFreedWithItsThread()
    {
        // First pass: the thread runs and finishes. Second pass: it is deleted without ever being
        // started.
        for (const bool deleteWithoutFinishing : {false, true}) {
            QSemaphore queued;
            // The body only waits on the semaphore and never enters an event loop, so queued work
            // cannot be delivered.
            QThread *thread = QThread::create([&queued] { queued.acquire(); });
            if (!deleteWithoutFinishing)
                thread->start();
            auto payload = std::make_shared<int>(1);
            const std::weak_ptr<int> watch = payload;
            bool ran = false;
            Detail::runOnThread(thread, [payload, &ran] { ran = *payload == 1; });
            // Leaves the queued closure as the only owner, so the weak pointer expires exactly
            // when that closure is destroyed.
            payload.reset();
            QVERIFY(!watch.expired());
            if (!deleteWithoutFinishing) {
                queued.release();
                QVERIFY(thread->wait(5000));
            }
            delete thread;
            QVERIFY2(watch.expired(), deleteWithoutFinishing ? "never started" : "finished");
            QVERIFY(!ran);
        }
    }

    void queuedWorkRunsOnItsThread()
    {
        QThread thread;
        thread.start();
        QThread *ranOn = nullptr;
        QSemaphore done;
        for (int i = 0; i < 3; ++i)
            Detail::runOnThread(&thread, [&ranOn, &done] {
                ranOn = QThread::currentThread();
                done.release();
            });
        // Needs all three releases, so every queued call has run before ranOn is read.
        QVERIFY(done.tryAcquire(3, 5000));
        QCOMPARE(ranOn, &thread);
        thread.quit();
        QVERIFY(thread.wait(5000));
        // Work queued while it stands still runs when the same thread object starts again.
        Detail::runOnThread(&thread, [&done] { done.release(); });
        thread.start();
        QVERIFY(done.tryAcquire(1, 5000));
        Detail::runOnThread(&thread, [&done] { done.release(); });
        QVERIFY(done.tryAcquire(1, 5000));
        thread.quit();
        QVERIFY(thread.wait(5000));
    }

    void waitForResult()
    {
        QFutureInterface<int> never = started();
        // The test fails if this warning does not appear, so it checks the message as well as
        // silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Timed out after \\d+ ms$")));
        QCOMPARE(Future<int>(never.future()).waitForResult(30, -1), -1);

        QFutureInterface<int> empty = started();
        empty.reportFinished();
        // Finished without a result: the fallback -2 comes back.
        QCOMPARE(Future<int>(empty.future()).waitForResult(30, -2), -2); // no warning expected

        QFutureInterface<int> later = started();
        finishElsewhere(later, 9);
        // With -1 as the limit the wait lasts until the other thread answers, giving 9 and not the
        // fallback -3.
        QCOMPARE(Future<int>(later.future()).waitForResult(-1, -3), 9);
    }
};

// Supplies a QCoreApplication, which queued deliveries to this thread depend on, without needing a
// display.
QTEST_GUILESS_MAIN(TestFuture)
#include "tst_future.moc"
