// The stand-in as its program builds it: every request type and every kind of pushed record has
// one handler, which says whether it writes. A feature that answers a type another has taken
// without saying so (the money files once replaced the bills' checked bank-statement lines), or
// a handler that says nothing of its writes, keeps the stand-in from starting. A new store gets
// the demo practice in one transaction.

#include "devserver/bills.h"
#include "devserver/install.h"
#include "devserver/moneyfiles.h"
#include "devserver/payments.h"
#include "devserver/server.h"
#include "tests/support/devserverthread.h"

#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "devserver/store.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

struct Installed
{
    bool started = false;
    QStringList faults;
};

Installed installAll(DevServerThread &thread, const std::function<void(DevServer &)> &before = {})
{
    Installed installed;
    thread.run([&](DevServer &server, Store &) {
        if (before)
            before(server);
        installed.started = installStandIn(server, StandInOptions());
        installed.faults = server.installFaults();
    });
    return installed;
}

} // namespace

class TestStandInInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void wholeStandInAnswersEachTypeOnce()
    {
        DevServerThread thread;
        const Installed installed = installAll(thread);
        QVERIFY2(installed.started, qPrintable(installed.faults.join(QStringLiteral(", "))));
        QVERIFY(installed.faults.isEmpty());
    }

    // A feature installed before the whole stand-in answers its types a second time.
    void secondHandlerFailsTheStart_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("fault");
        QTest::newRow("bank-statement lines") << "moneyFiles" << "push 129";
        QTest::newRow("bills") << "bills" << "request 41";
        QTest::newRow("payments") << "payments" << "push 45";
    }

    void secondHandlerFailsTheStart()
    {
        QFETCH(QString, feature);
        QFETCH(QString, fault);
        DevServerThread thread;
        const Installed installed = installAll(thread, [&](DevServer &server) {
            if (feature == QLatin1String("moneyFiles"))
                installMoneyFiles(server);
            else if (feature == QLatin1String("bills"))
                installBills(server);
            else {
                installBills(server);
                installPayments(server);
            }
        });
        QVERIFY(!installed.started);
        QVERIFY2(installed.faults.contains(fault), qPrintable(installed.faults.join(QStringLiteral(", "))));
    }

    // A handler that does not say whether it writes would be served as a writer and let no
    // user without a level through: the stand-in names it and does not start.
    void handlerThatSaysNothingFailsTheStart()
    {
        DevServerThread thread;
        const Installed installed = installAll(thread, [](DevServer &server) {
            server.setHandler(Data::SalaryListType, [](ServerSession *, const Data::Request &) {});
        });
        QVERIFY(!installed.started);
        QVERIFY2(installed.faults.contains(QStringLiteral("request %1 says not whether it writes").arg(Data::SalaryListType)),
                 qPrintable(installed.faults.join(QStringLiteral(", "))));
    }

    // The program's start on an empty data folder writes the demo practice (its users, patients,
    // visits, bills and the features' records) as one commit: written a statement at a time it
    // was some fifteen hundred, each a flush to the disk before the stand-in listened.
    void freshStartIsOneCommit()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        DevServerThread thread(QStringLiteral("server"), folder.filePath(QStringLiteral("devserver.sqlite")));
        int commits = 0;
        bool started = false;
        int patients = 0;
        QString mari;
        thread.run([&](DevServer &server, Store &store) {
            const QVariant handle = store.database().driver()->handle();
            QVERIFY(handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0);
            sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
            sqlite3_commit_hook(
                db, [](void *counted) { return ++*static_cast<int *>(counted), 0; }, &commits);
            started = startStandIn(server, StandInOptions(), QStringLiteral("zuvelo"));
            sqlite3_commit_hook(db, nullptr, nullptr);
            QSqlQuery query(store.database());
            query.exec(QStringLiteral("SELECT count(*) FROM patients"));
            patients = query.next() ? query.value(0).toInt() : -1;
            mari = store.user(2).userName();
        });
        QVERIFY(started);
        QCOMPARE(mari, QStringLiteral("mari"));
        QVERIFY(patients > 30);
        QCOMPARE(commits, 1);
    }
};

QTEST_GUILESS_MAIN(TestStandInInstall)
#include "tst_standininstall.moc"
