// Sending 500 fund bills to the Health Insurance Fund through the bill administration window
// (loading each bill, ten batches over X-tee, each accepted bill re-read, marked and confirmed),
// beside the same calls made by bare code in the same run, as many in flight at once as the window
// has: every bill query of a step sent together, a bill's push and confirming read as soon as its
// fresh read is in, the next batch to the Fund while the bills of the one before are read. The
// stand-in answers each bill query after the time the first argument gives (default 5 ms, a round
// trip to a practice server on the clinic's network; 0 measures the processing alone).

#include "bench/benchtiming.h"
#include "client/lib/future/localwait.h"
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
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

const int BatchSize = 50;

// Waits for an answer as the window does, in a local loop that its arrival ends (at most a minute).
bool waitFor(const Future<Data::Response> &future)
{
    LocalWait wait;
    return wait.until(future, 60000) == LocalWait::Ended && future.isFinished();
}

// Waits for every answer in turn: once the first is in, most of those after it are too.
bool waitForAll(const QList<Future<Data::Response>> &futures)
{
    return std::all_of(futures.cbegin(), futures.cend(), [](const Future<Data::Response> &future) { return waitFor(future); });
}

Data::Response answerOf(const Future<Data::Response> &future)
{
    return !future.isCanceled() && future.resultCount() > 0 ? future.resultAt(0) : Data::Response(QString());
}

Data::Request billQuery(quint32 id)
{
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), uint(id));
    return request;
}

Data::Request fundBatch(const Data::BillList &batch)
{
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 43);
    request.setParameter(QStringLiteral("list"), QStringLiteral("rta_bill"));
    request.setParameter(QStringLiteral("clinic2"), QVariant(Model::issuerClinic().regNo()));
    request.setParameter(QStringLiteral("user"), QVariant(Socket::user().ssid()));
    request.setParameter(QStringLiteral("licNo"), QVariant(Socket::user().license()));
    request.setParameter(QStringLiteral("ssid"), QVariant(QByteArrayLiteral("false")));
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(batch));
    return request;
}

// The Fund's ids of the accepted bills of an answer, by bill number.
QHash<QString, QString> fundIds(const Data::Response &answer)
{
    QHash<QString, QString> ids;
    QXmlStreamReader xml(answer.parameter(QStringLiteral("content")).toString());
    QString number;
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("arveNumber"))
            number = xml.readElementText();
        else if (xml.name() == QLatin1String("arveHkId"))
            ids.insert(number, xml.readElementText());
    }
    return ids;
}

// The window's send as bare calls: the bills loaded together; per batch the Fund's answer, the
// accepted bills read together, each pushed as sent and read again as soon as its read is in, the
// next batch sent to the Fund meanwhile. False when a call went unanswered or a bill was not marked.
bool bareSend(Socket *socket, const QList<quint32> &ids)
{
    QList<Future<Data::Response>> loads;
    for (quint32 id : ids)
        loads << socket->send(billQuery(id), QString(), 10000);
    if (!waitForAll(loads))
        return false;
    QList<Data::BillList> batches;
    for (const Future<Data::Response> &load : qAsConst(loads)) {
        const Data::BillList found = answerOf(load).data().value<Data::BillList>();
        if (found.size() != 1)
            return false;
        if (batches.isEmpty() || batches.last().size() == BatchSize)
            batches.append(Data::BillList());
        batches.last() << found.first();
    }
    Future<Data::Response> fund = socket->send(fundBatch(batches.first()), QString(), 30000);
    for (int batch = 0; batch < batches.size(); ++batch) {
        if (!waitFor(fund))
            return false;
        const QHash<QString, QString> accepted = fundIds(answerOf(fund));
        QList<Future<Data::Response>> reads;
        for (const Data::Bill &bill : qAsConst(batches.at(batch)))
            reads << socket->send(billQuery(bill.billId()), QString(), 30000);
        if (batch + 1 < batches.size())
            fund = socket->send(fundBatch(batches.at(batch + 1)), QString(), 30000);
        QList<Future<Data::Response>> confirms;
        for (const Future<Data::Response> &read : qAsConst(reads)) {
            if (!waitFor(read))
                return false;
            const Data::BillList found = answerOf(read).data().value<Data::BillList>();
            if (found.size() != 1)
                return false;
            Data::Bill bill = found.first();
            Data::BillStatus status(bill.billId(), 7);
            status.setType(0);
            bill.setStatus(status);
            Data::StringMap parameters = bill.parameters();
            parameters.insert(QStringLiteral("xtee"), QStringLiteral("1"));
            parameters.insert(QStringLiteral("HKID"), accepted.value(QString::fromUtf8(bill.serialNo() + bill.billNo())));
            bill.setParameters(parameters);
            if (!socket->write(Data::Response(Data::BillType, QVariant::fromValue(bill)).toVariant()))
                return false;
            confirms << socket->send(billQuery(bill.billId()), QString(), 30000);
        }
        if (!waitForAll(confirms))
            return false;
        for (const Future<Data::Response> &confirm : qAsConst(confirms)) {
            const Data::BillList now = answerOf(confirm).data().value<Data::BillList>();
            if (now.size() != 1 || now.first().status().status() != 7 || now.first().parameter(QStringLiteral("HKID")).isEmpty())
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    const int answerMs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    CacheDatabase cache;
    LinkFixture link;
    link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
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
        link.host.currentUser.setLevel(Data::User::ManagerLevel);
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

    // Every run sends the same bills from their state before: none sent yet.
    const auto unsent = [&] {
        link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            for (quint32 id : ids) {
                Data::Bill bill = book->bill(id);
                bill.setStatus(Data::BillStatus(id, 2));
                book->put(bill);
            }
        });
    };
    const auto allSent = [&] {
        int sent = 0;
        link.server->run([&](DevServer &server, Store &) {
            for (quint32 id : ids)
                sent += BillBook::of(server)->bill(id).status().status() == 7 ? 1 : 0;
        });
        return sent;
    };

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
    bool failed = false;
    const auto windowSend = [&] {
        window.on_btnHKPackRTA_clicked();
        // Waits as the application's own event loop does, woken by each answer: a wait that sleeps
        // between looks would add its naps to every batch's Fund answer. The send ends when its
        // dialog, shown for the first batch, is closed.
        QTimer watchdog;
        watchdog.start(100);
        QElapsedTimer limit;
        limit.start();
        bool shown = false;
        while (limit.elapsed() < 600000) {
            MispXteeDialog *dialog = window.xteeDialog();
            shown = shown || (dialog && dialog->isVisible());
            if (shown && !dialog->isVisible())
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    const auto bare = [&] { failed = failed || !bareSend(link.socket.get(), ids); };
    // Before each run, untimed: the run before marked every bill sent; then none is.
    bool ran = false;
    const auto checkedAndUnsent = [&] {
        failed = failed || (ran && allSent() != count);
        ran = true;
        unsent();
    };
    const QPair<double, double> times = Bench::medianInTurns(5, checkedAndUnsent, windowSend, bare);
    failed = failed || allSent() != count;
    if (failed) {
        std::fprintf(stderr, "a send did not mark every one of the %d bills sent\n", count);
        return 1;
    }
    const double sendMs = times.first, bareMs = times.second;
    std::printf("%-34s %8.0f ms   %-30s %8.0f ms   ratio %.2f (goal <= 1.3)\n",
                qPrintable(QStringLiteral("sending 500 fund bills (%1 ms)").arg(answerMs)), sendMs, "the same calls, bare",
                bareMs, sendMs / bareMs);
    return 0;
}
