// A new file made whole, never over one that is there: its content when it is made, the file
// left alone when it exists, nothing when the disk takes only part, and of several threads
// making it at once exactly one.

#include "client/src/kit/wholefile.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

class WholeFileTest : public QObject
{
    Q_OBJECT

private slots:
    void create_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<none>": no file
        QTest::addColumn<qulonglong>("sizeLimit"); // the largest file the process may write, 0: any
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("after");
        const QByteArray bytes(200, 'x');
        QTest::newRow("new") << QByteArray("<none>") << 0ULL << true << false << bytes;
        QTest::newRow("there") << QByteArray("theirs") << 0ULL << false << true << QByteArray("theirs");
        QTest::newRow("empty one there") << QByteArray() << 0ULL << false << true << QByteArray();
        QTest::newRow("disk full") << QByteArray("<none>") << 64ULL << false << false << QByteArray("<none>");
    }
    void create()
    {
        QFETCH(QByteArray, before);
        QFETCH(qulonglong, sizeLimit);
        QFETCH(bool, made);
        QFETCH(bool, exists);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("entry.zxplock"));
        if (before != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit unlimited = limit;
        // Past the limit a write fails with EFBIG instead of the signal ending the process.
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        if (sizeLimit) {
            limit.rlim_cur = rlim_t(sizeLimit);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        QString error;
        bool found = !exists;
        const bool result = WholeFile::create(path, QByteArray(200, 'x'), &error, &found);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, signalBefore);
        QCOMPARE(result, made);
        QCOMPARE(found, exists);
        QCOMPARE(error.isEmpty(), made);
        QCOMPARE(contentOf(path), after);
        // Nothing of the making is left beside it.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, after == "<none>" ? QStringList() : QStringList{QStringLiteral("entry.zxplock")});
    }

    // Threads let go at once, round after round: one of them makes the file, the others find it,
    // and it holds the maker's bytes.
    void oneOfManyAtOnce()
    {
        QTemporaryDir dir;
        const int threads = 4;
        for (int round = 0; round < 50; ++round) {
            const QString path = dir.filePath(QStringLiteral("lock%1").arg(round));
            QSemaphore ready;
            QSemaphore go;
            std::atomic<int> made{0};
            std::atomic<int> found{0};
            QByteArray winner;
            std::vector<std::unique_ptr<QThread>> workers;
            for (int i = 0; i < threads; ++i) {
                const QByteArray bytes = "maker " + QByteArray::number(i) + QByteArray(100 * i, '.');
                workers.emplace_back(QThread::create([&, bytes] {
                    ready.release();
                    go.acquire();
                    bool exists = false;
                    if (WholeFile::create(path, bytes, nullptr, &exists)) {
                        ++made;
                        winner = bytes;
                    } else if (exists) {
                        ++found;
                    }
                }));
                workers.back()->start();
            }
            ready.acquire(threads);
            go.release(threads);
            for (auto &worker : workers)
                worker->wait();
            QCOMPARE(made.load(), 1);
            QCOMPARE(found.load(), threads - 1);
            QCOMPARE(contentOf(path), winner);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 50);
    }
};

} // namespace

QTEST_MAIN(WholeFileTest)
#include "tst_wholefile.moc"
