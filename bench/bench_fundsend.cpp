// Sending 500 fund bills to the Health Insurance Fund through the bill administration window
// (loading each bill, ten batches over X-tee, each accepted bill re-read, marked and confirmed),
// beside the 500 re-queries of the same bills as bare calls in the same run. The stand-in answers
// each bill query after the time the first argument gives (default 5 ms, a round trip to a
// practice server on the clinic's network; 0 measures the processing alone).

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/fundexchange.h"
#include "devserver/xtee.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    const int answerMs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    CacheDatabase cache;
    LinkFixture link;
    link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), 0x04);
    const int count = 500;
    QList<quint32> ids;
    link.server->run([&](DevServer &server, Store &) {
        installXtee(server);
        installBills(server);
        installFundExchange(server);
        if (answerMs > 0)
            server.delay(Data::BillListType, answerMs);
        BillBook *book = BillBook::of(server);
        for (int i = 0; i < count; ++i) {
            Data::Bill bill;
            bill.setBillId(90000 + quint32(i));
            bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
            bill.setSerialNo("H");
            bill.setBillNo(QByteArray::number(90000 + i));
            bill.setBillClosed(server.now().date());
            bill.setBillSum(100);
            Data::Patient patient;
            patient.setCommonId(1);
            bill.setPatient(patient);
            bill.setStatus(Data::BillStatus(bill.billId(), 2));
            book->put(bill);
            ids << bill.billId();
        }
    });
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert("Xtee/useXtee", true);
        link.host.serverValues.insert("Xtee/oid", QStringLiteral("1.3.6.1.4.1"));
        link.host.currentUser.setId(9);
        link.host.currentUser.setLevel(0x4);
    }
    if (!link.connect()) {
        std::fprintf(stderr, "no connection to the stand-in server\n");
        return 1;
    }
    link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); })) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    Model model;

    QElapsedTimer timer;
    timer.start();
    for (quint32 id : ids) {
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), uint(id));
        link.socket->wait(request, 5000);
    }
    const double bareMs = timer.nsecsElapsed() / 1e6;

    BillAdminDialog window;
    window.show();
    BillAdminDialog::setSendQuestion([](QWidget *, const QString &, bool *test) {
        *test = false;
        return true;
    });
    auto *list = new QStandardItemModel(0, 25, &window);
    for (quint32 id : ids) {
        QList<QStandardItem *> cells;
        for (int column = 0; column < 25; ++column)
            cells << new QStandardItem();
        cells[BillsAdminModel::Id]->setData(uint(id), Qt::DisplayRole);
        cells[24]->setData(1, Qt::EditRole);
        list->appendRow(cells);
    }
    window.billsView2->setSortingEnabled(false);
    window.billsView2->setModel(list);
    // The user clicks in a window already painted: its first paint is no part of the send.
    QTest::qWaitForWindowExposed(&window);
    QCoreApplication::processEvents();
    timer.restart();
    window.on_btnHKPackRTA_clicked();
    // Waits as the application's own event loop does, woken by each answer: a wait that sleeps
    // between looks would add its naps to every batch's Fund answer.
    QTimer watchdog;
    watchdog.start(100);
    QElapsedTimer limit;
    limit.start();
    while (!(window.xteeDialog() && !window.xteeDialog()->isVisible()) && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double sendMs = timer.nsecsElapsed() / 1e6;
    int sent = 0;
    link.server->run([&](DevServer &server, Store &) {
        for (quint32 id : ids)
            sent += BillBook::of(server)->bill(id).status().status() == 7 ? 1 : 0;
    });
    if (sent != count) {
        std::fprintf(stderr, "%d bills marked sent, not %d\n", sent, count);
        return 1;
    }
    std::printf("%-34s %8.0f ms   %-30s %8.0f ms   ratio %.2f (goal <= 1.3)\n",
                qPrintable(QStringLiteral("sending 500 fund bills (%1 ms)").arg(answerMs)), sendMs, "500 bare bill re-queries",
                bareMs, sendMs / bareMs);
    return 0;
}
