// The manager's monthly contract billing: a run over 48 due instalments against the stand-in
// (each bill composed, approved and saved by the hidden bill editor, then linked to its
// instalment), beside the same requests made by bare code with as many in flight at once: the
// contract list, each patient's contract list together, the 48 saves of the run's bills (request
// 41 action 8, each after the action-log row the editor writes for the bill it opens) sent
// together and their answers awaited, the 48 links pushed and the contract list read again, as
// the run ends. Five runs of each in turns, each run over 48 new contracts; the medians.

#include "bench/benchtiming.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/manager/managerdialog.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/clinic.h"
#include "data/records/contract.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/codetables.h"
#include "devserver/contracts.h"
#include "devserver/patients.h"
#include "devserver/reports.h"
#include "tests/cache/modelfixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

#include <cstdio>

namespace {

const int Contracts = 48;

// A round of contracts, each with one instalment due this month.
void addContracts(DevServer &server, int round)
{
    for (int i = 0; i < Contracts; ++i) {
        Data::Contract contract;
        contract.setPatientId(quint32(2 + (i + round) % 30));
        contract.setDoctorId(2);
        contract.setClinicId(2);
        contract.setBCPref(QStringLiteral("B"));
        Data::BillPart part;
        part.setPayDate(QDate(2027, 1, 1 + i % 28));
        part.setPayAmount(100 + i);
        contract.setPList({part});
        addStoredContract(server, contract);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    const QDateTime now(QDate(2027, 1, 10), QTime(10, 0));
    ReportsFixture fixture;
    const bool signedIn = fixture.signIn(QStringLiteral("mari"), Data::User::ManagerLevel, [now](DevServer &server, Store &store) {
        server.setClock([now] { return now; });
        installPatients(server);
        seedDemoPatients(store);
        installBillEditorData(server);
        installBills(server);
        installCodeTables(server);
        // The editor's action-log rows are kept, as a practice server keeps them, on both sides.
        installReports(server);
        addContracts(server, 0);
    });
    if (!signedIn) {
        std::fprintf(stderr, "no stand-in\n");
        return 1;
    }
    fixture.host.serverTime = now;
    fixture.host.set("Bills/caseCode", QStringLiteral("7001"));
    Data::Clinic clinic;
    clinic.setId(2);
    {
        QMutexLocker lock(&fixture.host.mutex);
        fixture.host.currentClinic = clinic;
    }
    fixture.model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList({clinic}))));
    Data::User doctor;
    doctor.setId(2);
    doctor.setLastName(QStringLiteral("Arst"));
    doctor.setLevel(Data::User::DoctorLevel);
    doctor.setClinics({2});
    fixture.model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(Data::UserList({doctor}))));
    // The code tables as the login's refresh leaves them: the editor fills its choice lists from
    // them for every bill.
    ModelFixture::billEditorTables();
    ModelFixture::codeTable(QStringLiteral("visitTypes"), 1, {{"1", "Visiit"}});
    FakeCacheHost cacheHost;
    CreateTables tables(&cacheHost);
    tables.createPriceList(fixture.socket->wait(Data::Request(Data::PriceListType), 5000));
    RecordingNotifier notifier;
    ManagerDialog::setMailQuestion([] { return ManagerDialog::MailChoice{false, 0}; });

    auto contractBills = [&] {
        QList<Data::Bill> found;
        fixture.server->run([&found](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                if (!bill.parameters().value(QStringLiteral("contractId")).isEmpty())
                    found << bill;
            }
        });
        return found;
    };

    ManagerDialog window;
    const auto madeSince = [&](const QSet<quint32> &before) {
        QList<Data::Bill> since;
        for (const Data::Bill &bill : contractBills())
            if (!before.contains(bill.billId()))
                since << bill;
        return since;
    };
    const auto billIds = [&] {
        QSet<quint32> ids;
        for (const Data::Bill &bill : contractBills())
            ids.insert(bill.billId());
        return ids;
    };
    QList<Data::Bill> made;
    int listed = 0;
    bool complete = true;
    int round = 0;
    const auto run = [&] {
        window.on_btnContractsAdd_clicked();
        listed = window.contractsModel()->rowCount();
        const QSet<quint32> before = billIds();
        QElapsedTimer timer;
        timer.start();
        window.on_btnContractsApprove_clicked();
        const double ms = timer.nsecsElapsed() / 1e6;
        made = madeSince(before);
        complete = complete && made.size() >= Contracts;
        return ms;
    };
    const QDate monthEnd(2027, 1, 31);
    const auto direct = [&] {
        QElapsedTimer timer;
        timer.start();
        Data::Request load(Data::ContractListType, QString());
        load.setParameter(QStringLiteral("dateTo"), monthEnd);
        Future<Data::Response> contracts = fixture.socket->send(load, 120000);
        QList<Future<Data::Response>> answers;
        QSet<quint32> patients;
        for (const Data::Bill &bill : made) {
            const quint32 patient = bill.patient().commonId();
            if (patients.contains(patient))
                continue;
            patients.insert(patient);
            Data::Request lists(Data::ContractListType);
            lists.setParameter(QStringLiteral("id"), patient);
            answers << fixture.socket->send(lists, 120000);
        }
        QList<Future<Data::Response>> saves;
        for (Data::Bill bill : made) {
            // The editor logs each bill it opens in the action log, unanswered.
            const Data::LogDataRow opened(quint32(bill.patient().id()), QStringLiteral("Raviteenuste arve"), 0, 14, QByteArray());
            fixture.socket->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(opened), QString()).toVariant());
            bill.setBillId(0);
            bill.setBillNo(QByteArray());
            saves << fixture.socket->send(Data::Request(Data::BillType, 8, QVariant::fromValue(bill), QString()), 10000);
        }
        const auto finished = [](const QList<Future<Data::Response>> &all) {
            return std::all_of(all.begin(), all.end(), [](const Future<Data::Response> &f) { return f.isFinished(); });
        };
        // The answers come on the link's thread and post nothing to this one, so the wait would
        // look again only at its timer's next tick, up to 20 ms after the last answer: the last
        // request's answer (the server answers in the order asked) wakes it, as a watched answer
        // wakes the run's own waits.
        QFutureWatcher<Data::Response> last;
        last.setFuture(saves.isEmpty() ? contracts : saves.last());
        if (!Bench::waitUntil([&] { return contracts.isFinished() && finished(answers) && finished(saves); }, 60000))
            complete = false;
        // Each saved bill on the first instalment of its contract.
        QHash<QString, Data::BillPart> firstParts;
        const Data::ContractList all = contracts.resultCount() > 0 ? contracts.resultAt(0).data().value<Data::ContractList>()
                                                                   : Data::ContractList();
        for (const Data::Contract &contract : all)
            if (!contract.pList().isEmpty())
                firstParts.insert(QString::number(contract.contractId()), contract.pList().first());
        for (const Future<Data::Response> &save : saves) {
            const Data::Bill saved = save.resultCount() > 0 ? save.resultAt(0).data().value<Data::Bill>() : Data::Bill();
            complete = complete && saved.billId() != 0;
            Data::BillPart part = firstParts.value(saved.parameters().value(QStringLiteral("contractId")));
            part.setBillId(saved.billId());
            Data::StringMap parameters = part.parameters();
            parameters.insert(QStringLiteral("billNo"), QString::fromLatin1(Data::billPrefixedNumber(saved)));
            part.setParameters(parameters);
            fixture.socket->write(Data::Response(Data::BillPartListType, QVariant::fromValue(Data::BillPartList{part})).toVariant());
        }
        // The list read again once the links are in, as the run shows it at its end.
        const Future<Data::Response> reread = fixture.socket->send(load, 120000);
        QFutureWatcher<Data::Response> rereadAnswer;
        rereadAnswer.setFuture(reread);
        if (!Bench::waitUntil([&] { return reread.isFinished(); }, 60000) || reread.resultCount() == 0
            || reread.resultAt(0).status() != Data::StatusSuccess)
            complete = false;
        return timer.nsecsElapsed() / 1e6;
    };
    // Warm: the first run asks for every patient, which the later ones have.
    run();
    direct();
    QList<double> runs, directs;
    for (round = 1; round <= 5; ++round) {
        // The last round's contracts are billed and go: the manager's list holds the first 51
        // instalments whatever their bills.
        fixture.server->run([round](DevServer &server, Store &store) {
            QSqlQuery(store.database()).exec(QStringLiteral("DELETE FROM contracts"));
            addContracts(server, round);
        });
        runs << run();
        directs << direct();
    }
    const double runMs = Bench::median(runs), directMs = Bench::median(directs);
    std::printf("%-60s %9.2f ms\n", qPrintable(QStringLiteral("contract run: %1 listed, %2 bills made and linked").arg(listed).arg(made.size())),
                runMs);
    std::printf("%-60s %9.2f ms\n", qPrintable(QStringLiteral("the same requests by bare code, %1 saves in flight").arg(made.size())),
                directMs);
    std::printf("ratio %.2f (goal <= 1.5)\n", runMs / directMs);
    if (!notifier.boxes.isEmpty())
        std::printf("messages: %s\n", qPrintable(notifier.boxes.first().text));
    ManagerDialog::setMailQuestion(nullptr);
    if (!complete)
        std::fprintf(stderr, "a run or its bare requests did not bill every instalment\n");
    return complete ? 0 : 1;
}
