// The stand-in as its program builds it: every request type and every kind of pushed record has
// one handler, which says whether it writes. A feature that answers a type another has taken
// without saying so (the money files once replaced the bills' checked bank-statement lines), or
// a handler that says nothing of its writes, keeps the stand-in from starting.

#include "devserver/bills.h"
#include "devserver/install.h"
#include "devserver/moneyfiles.h"
#include "devserver/payments.h"
#include "devserver/server.h"
#include "tests/support/devserverthread.h"

#include "data/core/registry.h"
#include "data/stream/requesttype.h"

#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestStandInInstall)
#include "tst_standininstall.moc"
