// A bill of 300 rows printed to PDF through the bill printout, beside the same texts laid out as
// a QTextDocument table and printed to PDF, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"

#include <QApplication>
#include <QPrinter>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

namespace {

const int Rows = 300;

Data::Bill bill()
{
    Data::Bill result;
    result.setType(1);
    result.setBillPrefix("A");
    result.setBillNo("1001");
    result.setBillStarted(QDate(2025, 3, 1));
    result.setClinic(Data::Clinic(1, QStringLiteral("Hambakliinik"), "L123", 0));
    Data::Patient patient;
    patient.setCommonId(31);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    result.setPatient(patient);
    Data::BillRowList rows;
    double sum = 0;
    for (int i = 0; i < Rows; ++i) {
        Data::BillRow row;
        row.setServiceCode("7001");
        row.setServiceDesc(i % 5 == 0 ? QStringLiteral("Plommi paigaldus kahele pinnale koos anesteesia ja isolatsiooniga, rida %1").arg(i)
                                      : QStringLiteral("Plommi paigaldus, rida %1").arg(i));
        row.setAmount(1 + i % 3);
        row.setPrice(10 + i % 7);
        row.setVisitDate(QDate(2025, 3, 1).addDays(i % 10));
        sum += row.amount() * row.price();
        rows << row;
    }
    result.setRows(rows);
    result.setBillSum(sum);
    return result;
}

// The same texts as a plain document: the title, a table of the rows and the total.
void asDocument(const QString &path, const Data::Bill &printed)
{
    QString html = QStringLiteral("<h3>TASULISE TEENUSE ARVE NR. A1001</h3><table width=\"100%\">"
                                  "<tr><th>kood</th><th>kirjeldus</th><th>hind</th><th>kogus</th><th>summa</th></tr>");
    for (const Data::BillRow &row : printed.rows())
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3</td><td align=right>%4</td>"
                               "<td align=right>%5</td></tr>")
                    .arg(QString::fromUtf8(row.serviceCode()), row.serviceDesc().toHtmlEscaped())
                    .arg(row.price(), 0, 'f', 2)
                    .arg(row.amount())
                    .arg(row.price() * row.amount(), 0, 'f', 2);
    html += QStringLiteral("</table><p>TASUDA JÄÄNUD: %1 EUR</p>").arg(printed.billSum(), 0, 'f', 2);
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 8));
    document.setHtml(html);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    document.print(&printer);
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

    QTemporaryDir dir;
    const Data::Bill printed = bill();
    const QString file = dir.filePath(QStringLiteral("arve.pdf"));
    const QString plain = dir.filePath(QStringLiteral("dokument.pdf"));
    ModalDialogs::Handlers dialogs;
    dialogs.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return file; };
    ModalDialogs::install(dialogs);
    Print print;
    const QPair<double, double> times = Bench::medianInTurns(
        5, [&] { print.print(Print::BILL, QVariant::fromValue(printed), Print::PdfFile); },
        [&] { asDocument(plain, printed); });
    std::printf("bill of %d rows to PDF: %.1f ms; the same text as a QTextDocument to PDF: %.1f ms; ratio %.2f (goal <= 3)\n", Rows,
                times.first, times.second, times.first / times.second);
    ModalDialogs::install(ModalDialogs::Handlers());
    return 0;
}
