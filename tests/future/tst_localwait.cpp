// The local wait every blocking call runs: each way it ends, and the deletions it holds back
// while it runs.

#include "client/lib/future/localwait.h"

#include <QFutureInterface>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// What happens while the wait runs (or just before it starts), given the wait, the future it
// waits for and its context.
using During = std::function<void(LocalWait &, QFutureInterface<int> &, std::unique_ptr<QObject> &)>;

void finishWith(QFutureInterface<int> &interface, int value)
{
    interface.reportResult(value, 0);
    interface.reportFinished();
}

// Stops the test program should a wait never end: a wait for ever is the fault under test.
struct WaitWatchdog
{
    QTimer timer;
    WaitWatchdog()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { qFatal("a local wait did not end"); });
        timer.start(60000);
    }
};
} // namespace

Q_DECLARE_METATYPE(During)
Q_DECLARE_METATYPE(LocalWait::Outcome)

class TestLocalWait : public QObject
{
    Q_OBJECT

private slots:
    void endsWhateverHappens_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<During>("during");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<LocalWait::Outcome>("outcome");

        const auto finish = [](LocalWait &, QFutureInterface<int> &future, std::unique_ptr<QObject> &) { finishWith(future, 7); };
        const auto elsewhere = [](LocalWait &, QFutureInterface<int> &future, std::unique_ptr<QObject> &) {
            QThread *thread = QThread::create([future]() mutable { finishWith(future, 7); });
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            thread->start();
        };
        const auto cancel = [](LocalWait &, QFutureInterface<int> &future, std::unique_ptr<QObject> &) {
            future.reportCanceled();
            future.reportFinished();
        };
        const auto quit = [](LocalWait &wait, QFutureInterface<int> &, std::unique_ptr<QObject> &) { wait.quit(); };
        const auto destroy = [](LocalWait &, QFutureInterface<int> &, std::unique_ptr<QObject> &context) { context.reset(); };
        const auto nothing = [](LocalWait &, QFutureInterface<int> &, std::unique_ptr<QObject> &) {};

        QTest::newRow("answer during the wait") << false << During(finish) << -1 << LocalWait::Ended;
        QTest::newRow("answer before the wait") << true << During(finish) << -1 << LocalWait::Ended;
        QTest::newRow("answer from another thread") << false << During(elsewhere) << -1 << LocalWait::Ended;
        QTest::newRow("cancelled during the wait") << false << During(cancel) << -1 << LocalWait::Ended;
        QTest::newRow("cancelled before the wait") << true << During(cancel) << -1 << LocalWait::Ended;
        QTest::newRow("quit during the wait") << false << During(quit) << -1 << LocalWait::Ended;
        QTest::newRow("quit before the wait") << true << During(quit) << -1 << LocalWait::Ended;
        QTest::newRow("context deleted during the wait") << false << During(destroy) << -1 << LocalWait::ContextGone;
        QTest::newRow("limit") << false << During(nothing) << 20 << LocalWait::TimedOut;
    }
    void endsWhateverHappens()
    {
        QFETCH(bool, before);
        QFETCH(During, during);
        QFETCH(int, limitMs);
        QFETCH(LocalWait::Outcome, outcome);
        WaitWatchdog watchdog;

        QFutureInterface<int> future;
        future.reportStarted();
        auto context = std::make_unique<QObject>();
        LocalWait wait(context.get());
        if (before)
            during(wait, future, context);
        else
            QTimer::singleShot(0, [&] { during(wait, future, context); });
        QCOMPARE(wait.until(future.future(), limitMs), outcome);
    }

    // A deletion asked for outside any event loop would run inside the wait, under the window
    // that waits: it is held back until the wait is over, for the context and its parents alike.
    void deferredDeletionWaitsForTheWaitsEnd_data()
    {
        QTest::addColumn<bool>("ofParent");
        QTest::newRow("the context") << false;
        QTest::newRow("its parent") << true;
    }
    void deferredDeletionWaitsForTheWaitsEnd()
    {
        QFETCH(bool, ofParent);
        WaitWatchdog watchdog;
        auto *parent = new QObject;
        QPointer<QObject> context(new QObject(parent));
        QPointer<QObject> top(parent);
        QFutureInterface<int> future;
        future.reportStarted();
        bool aliveWhenAnswered = false;
        {
            LocalWait wait(context);
            (ofParent ? static_cast<QObject *>(parent) : context.data())->deleteLater();
            // The answer comes after the deletion had its chance to run.
            QTimer::singleShot(0, [&] {
                QTimer::singleShot(0, [&] {
                    aliveWhenAnswered = !context.isNull();
                    finishWith(future, 1);
                });
            });
            QCOMPARE(wait.until(future.future()), LocalWait::Ended);
            QVERIFY(aliveWhenAnswered);
            QVERIFY(!context.isNull());
        }
        // Asked for again when the wait ended: it happens in the caller's turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(context.isNull());
        QCOMPARE(top.isNull(), ofParent);
        delete top.data();
    }
};

QTEST_GUILESS_MAIN(TestLocalWait)
#include "tst_localwait.moc"
