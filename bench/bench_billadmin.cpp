// An answer of 5,000 bills with their rows to the bill administration window, from arrival to
// every count, total and tab text written (the Fund page and the sales page), beside the refill
// of the local bill tables alone.

#include "bench/benchtiming.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QApplication>
#include <QSqlDatabase>

#include <cstdio>

namespace {

const int Bills = 5000;

Data::Response answer(bool fund)
{
    static const int fundStates[] = {1, 2, 4, 7, 8};
    static const int salesStates[] = {1, 2, 3, 5};
    Data::BillList list;
    const QDate today(2026, 3, 9);
    for (int i = 1; i <= Bills; ++i) {
        Data::Bill bill{quint32(i)};
        bill.setPayor(fund ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::Payors(1));
        const int status = fund ? fundStates[i % 5] : salesStates[i % 4];
        bill.setStatus(Data::BillStatus(quint32(i), status));
        bill.setSerialNo(fund ? "TK" : "AR");
        bill.setBillNo(QByteArray::number(10000 + i));
        Data::Patient patient;
        patient.setCommonId(quint32(i % 900 + 1));
        patient.setFirstName(QStringLiteral("Eesnimi"));
        patient.setLastName(QStringLiteral("Perenimi %1").arg(i % 900));
        patient.setPatientCode(QByteArray::number(48000000000LL + i));
        bill.setPatient(patient);
        bill.setBillStarted(today.addDays(-(i % 300)));
        if (status != 1)
            bill.setBillClosed(today.addDays(-(i % 300) + 1));
        bill.setPayDate(today.addDays(-(i % 300) + 14));
        bill.setBillSum(40.0 + i % 60);
        bill.setBillPatientPaid(fund ? 0 : 40.0 + i % 60);
        Data::BillRowList rows;
        for (int r = 0; r < 3; ++r) {
            Data::BillRow row;
            row.setRowOrder(quint8(r + 1));
            row.setServiceCode("7001");
            row.setServiceDesc(QStringLiteral("Kontroll"));
            row.setAmount(1);
            row.setPrice(10.0 + r);
            row.setVisitDate(today);
            rows << row;
        }
        bill.setRows(rows);
        list << bill;
    }
    Data::Response response(Data::BillListType, QVariant::fromValue(list));
    response.setStatus(Data::StatusSuccess);
    return response;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    Data::registerTypes();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();

    BillAdminDialog window;
    window.tabChanged(2);
    window.tabChanged(0);
    window.resize(1200, 650);
    window.show();
    QCoreApplication::processEvents();

    for (bool fund : {true, false}) {
        const Data::Response bills = answer(fund);
        const QPair<double, double> times = Bench::medianInTurns(
            7,
            [&] {
                if (fund)
                    window.setHKBillList(bills);
                else
                    window.setBillList(bills);
                QCoreApplication::processEvents();
            },
            [&] {
                Data::StringMap counters;
                CreateTables::createBillsList(bills, counters, true);
            });
        std::printf("%s: %d bills with rows to every label: %.1f ms; table refill alone: %.1f ms; ratio %.2f (goal <= 1.5)\n",
                    fund ? "Fund page" : "sales page", Bills, times.first, times.second, times.first / times.second);
    }
    // The work must have reached the labels.
    std::printf("listed: Fund \"%s\", sales \"%s\"\n", qPrintable(window.hkTabWidget->tabText(5)),
                qPrintable(window.cashTabWidget->tabText(4)));
    return 0;
}
