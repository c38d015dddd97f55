// The manager's monthly contract billing: a run over 50 due instalments against the stand-in
// (each bill composed, approved and saved by the hidden bill editor, then linked to its
// instalment), beside 50 direct saves of the same bills (request 41 action 8, one after another)
// in the same run.

#include "bench/benchtiming.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/manager/managerdialog.h"
#include "data/records/bill.h"
#include "data/records/clinic.h"
#include "data/records/contract.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/codetables.h"
#include "devserver/contracts.h"
#include "devserver/patients.h"
#include "tests/cache/modelfixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>

#include <cstdio>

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
        for (int i = 0; i < 48; ++i) {
            Data::Contract contract;
            contract.setPatientId(quint32(2 + i % 30));
            contract.setDoctorId(2);
            contract.setClinicId(2);
            contract.setBCPref(QStringLiteral("B"));
            Data::BillPart part;
            part.setPayDate(QDate(2027, 1, 1 + i % 28));
            part.setPayAmount(100 + i);
            contract.setPList({part});
            addStoredContract(server, contract);
        }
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
    for (const char *table : {"appTypes", "appProfiles", "billDiscounts", "billComments", "billEndReason", "referredTypes", "visitTypes"})
        ModelFixture::codeTable(QString::fromLatin1(table), 1, {{"1", "Üks"}});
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
    window.on_btnContractsAdd_clicked();
    const int listed = window.contractsModel()->rowCount();
    const double runMs = Bench::bestOf([&] { window.on_btnContractsApprove_clicked(); }, 1);
    const QList<Data::Bill> made = contractBills();

    const double directMs = Bench::bestOf(
        [&] {
            for (Data::Bill bill : made) {
                bill.setBillId(0);
                bill.setBillNo(QByteArray());
                fixture.socket->wait(Data::Request(Data::BillType, 8, QVariant::fromValue(bill), QString()), 10000);
            }
        },
        1);
    std::printf("%-60s %9.2f ms\n", qPrintable(QStringLiteral("contract run: %1 listed, %2 bills made and linked").arg(listed).arg(made.size())),
                runMs);
    std::printf("%-60s %9.2f ms\n", qPrintable(QStringLiteral("%1 direct saves of the same bills (41 action 8)").arg(made.size())),
                directMs);
    std::printf("ratio %.2f (goal <= 1.5)\n", runMs / directMs);
    if (!notifier.boxes.isEmpty())
        std::printf("messages: %s\n", qPrintable(notifier.boxes.first().text));
    ManagerDialog::setMailQuestion(nullptr);
    return made.size() >= 48 ? 0 : 1;
}
