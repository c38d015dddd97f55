// An answer of 5,000 bills with their rows to the bill administration window, from arrival to
// every count, total and tab text written (the Fund page and the sales page), beside plain code in
// turns: every column of the bills and their rows through plain prepared inserts into tables of
// the same columns, each status's count and sum added up in the same pass, and the list read by a
// bare QSqlQueryModel into a QTableView, painted.

#include "bench/benchtiming.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/core/money.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <memory>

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

QTableView *plainView = nullptr;
std::unique_ptr<QSqlQueryModel> plainModel;

// Tables of the same columns as the cache's bills and their rows, and the rows' index.
void makePlainTables()
{
    CreateTables::createBillsStructure();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE plain_bills AS SELECT * FROM bills LIMIT 0"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE plain_bills_row AS SELECT * FROM bills_row LIMIT 0"));
    query.exec(QStringLiteral("CREATE INDEX plain_bills_row_billId ON plain_bills_row (billId)"));
}

// The bills as plain code lists them: every column of each bill and its rows through statements
// prepared once with values bound by place, each status's count and sum added up as the bills go
// in, and the list read through a bare QSqlQueryModel into a QTableView, painted.
void plainList(const Data::Response &response)
{
    const Data::BillList bills = response.data().value<Data::BillList>();
    plainView->setModel(nullptr);
    plainModel.reset();
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery clear;
    clear.exec(QStringLiteral("DELETE FROM plain_bills"));
    clear.exec(QStringLiteral("DELETE FROM plain_bills_row"));
    QSqlQuery insert, rows;
    insert.prepare(QStringLiteral("INSERT INTO plain_bills VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    rows.prepare(QStringLiteral("INSERT INTO plain_bills_row VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QHash<int, QPair<int, qint64>> perStatus;
    for (const Data::Bill &bill : bills) {
        const Data::Patient patient = bill.patient();
        const Data::StringMap parameters = bill.parameters();
        const QVariant values[] = {bill.billId(), bill.serialNo(), Data::billPrefixedNumber(bill), bill.billStarted(),
                                   bill.billClosed(), bill.patientHKCode(), uint(patient.id()), patient.firstName(),
                                   patient.lastName(), bill.appProfile(), bill.billSum(), bill.billPatientPaid(),
                                   bill.clinic().name(), bill.doctor().firstName(), int(bill.payor()), bill.billDiscount(),
                                   bill.status().status(), uint(bill.clinic().id()), uint(bill.doctor().id()), bill.payDate(),
                                   bill.status().reason(), bill.paymentType(), bill.billPatientPaid(),
                                   parameters.value(QStringLiteral("cur")), parameters.isEmpty() ? QVariant() : parameters.toQuery(),
                                   bill.appType(), QVariant(), parameters.value(QStringLiteral("raviType")), 0,
                                   int(bill.createdBy()), bill.createdTime(), patient.patientCode(), QVariant(), 0};
        for (int i = 0; i < int(std::size(values)); ++i)
            insert.bindValue(i, values[i]);
        if (!insert.exec())
            continue;
        auto &sums = perStatus[int(bill.status().status())];
        ++sums.first;
        sums.second += Money::toCents(Data::billTotalAsked(bill));
        for (const Data::BillRow &row : bill.rows()) {
            const QVariant cells[] = {bill.billId(), row.toothFormula(), row.serviceCode(), row.serviceDesc(),
                                      row.multiplier1(), row.multiplier2(), row.price(), row.amount(), 0, row.visitID(),
                                      row.visitDate().toJulianDay(), row.structure(), uint(patient.id())};
            for (int i = 0; i < int(std::size(cells)); ++i)
                rows.bindValue(i, cells[i]);
            rows.exec();
        }
    }
    db.commit();
    plainModel = std::make_unique<QSqlQueryModel>();
    plainModel->setQuery(QStringLiteral("SELECT billNo, patientLastName, patientFirstName, patientSsid, billStarted, billClosed, "
                                        "payDate, billSum, paydByPatientSum, status FROM plain_bills ORDER BY billStarted DESC"));
    plainView->setModel(plainModel.get());
    plainView->setWindowTitle(QString::number(perStatus.size()));
    plainView->repaint();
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

    makePlainTables();
    QTableView view;
    view.resize(1200, 650);
    view.show();
    plainView = &view;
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
            [&] { plainList(bills); });
        std::printf("%s: %d bills with rows to every label: %.1f ms; plain inserts, counts and a bare QSqlQueryModel in a QTableView: %.1f ms; "
                    "ratio %.2f (goal <= 1.5)\n",
                    fund ? "Fund page" : "sales page", Bills, times.first, times.second, times.first / times.second);
    }
    // The baseline must have stored every bill and row.
    QSqlQuery stored(QStringLiteral("SELECT (SELECT COUNT(*) FROM plain_bills), (SELECT COUNT(*) FROM plain_bills_row)"));
    if (!stored.next() || stored.value(0).toInt() != Bills || stored.value(1).toInt() != 3 * Bills) {
        std::fprintf(stderr, "the baseline did not store every bill and row\n");
        return 1;
    }
    // The work must have reached the labels.
    std::printf("listed: Fund \"%s\", sales \"%s\"\n", qPrintable(window.hkTabWidget->tabText(5)),
                qPrintable(window.cashTabWidget->tabText(4)));
    return 0;
}
