// A bill of 300 rows printed to PDF through the bill printout, beside the same texts drawn with a
// bare QPainter on a QPdfWriter, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

// Times the bill printout writing a PDF against a hand-written painter loop that lays out the same
// bill. bill() builds one fixed bill that both sides share, and each side writes its own file in a
// temporary directory. The printout would ask for a file name, so main installs a handler that
// answers at once with the path. After the timing the pages of both files are counted, which shows
// whether the two did a comparable amount of layout.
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
    // Kept in step with the rows so that the printed total agrees with them: the first three add 1
    // x 10, 2 x 11 and 3 x 12, which makes 68.
    double sum = 0;
    for (int i = 0; i < Rows; ++i) {
        Data::BillRow row;
        row.setServiceCode("7001");
        // Every fifth description, 60 in all, is long, so that text wrapping and uneven row
        // heights are part of the work.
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

// The same texts drawn plainly with a painter on a PDF writer, as a program without a printout
// would draw a bill: the title, the table head, each row's code, description (wrapped when long),
// price, amount and sum with a line under it, a new page when one is full, and the total.
void bare(const QString &path, const Data::Bill &printed)
{
    QPdfWriter writer(path);
    // The fixed column positions below are in units of this resolution, so it must be set before
    // the painter starts and before width and height are read.
    writer.setResolution(QPrinter(QPrinter::ScreenResolution).resolution());
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QFont font(QStringLiteral("Arial"), 8);
    QFont bold = font;
    bold.setBold(true);
    // Measured for the writer and not the screen, so heights and wrapping fit what is drawn.
    const QFontMetrics metrics(font, &writer);
    const int width = writer.width();
    const int bottom = writer.height() - 40;
    const int descWidth = 370;
    // y is the top of the next line. drawText with a point expects the baseline, hence the added
    // ascent; the calls that take a rectangle use y itself.
    int y = 0;
    painter.setFont(bold);
    painter.drawText(0, y + metrics.ascent(), QStringLiteral("TASULISE TEENUSE ARVE NR. A1001"));
    y += 2 * metrics.height();
    const auto head = [&] {
        painter.setFont(bold);
        painter.drawText(0, y + metrics.ascent(), QStringLiteral("kood"));
        painter.drawText(45, y + metrics.ascent(), QStringLiteral("kirjeldus"));
        painter.drawText(475, y + metrics.ascent(), QStringLiteral("hind"));
        painter.drawText(520, y + metrics.ascent(), QStringLiteral("kogus"));
        painter.drawText(580, y + metrics.ascent(), QStringLiteral("summa"));
        y += metrics.height();
        painter.drawLine(0, y, width, y);
        y += 3;
        painter.setFont(font);
    };
    head();
    for (const Data::BillRow &row : printed.rows()) {
        // The height of 10000 leaves wrapping unlimited, so the result is the full height of the
        // text at 370 wide. A description of two lines moves y by two line heights.
        const QRect desc = metrics.boundingRect(QRect(0, 0, descWidth, 10000), Qt::TextWordWrap, row.serviceDesc());
        // Checked before anything of the row is drawn, so a row is never split between pages. The
        // new page starts again at 0 with its own table head.
        if (y + desc.height() > bottom) {
            writer.newPage();
            y = 0;
            head();
        }
        painter.drawText(0, y + metrics.ascent(), QString::fromUtf8(row.serviceCode()));
        painter.drawText(QRect(45, y, descWidth, desc.height()), Qt::TextWordWrap, row.serviceDesc());
        painter.drawText(QRect(445, y, 60, metrics.height()), Qt::AlignRight, QString::number(row.price(), 'f', 2));
        painter.drawText(QRect(525, y, 35, metrics.height()), Qt::AlignRight, QString::number(row.amount()));
        painter.drawText(QRect(557, y, 70, metrics.height()), Qt::AlignRight,
                         QString::number(row.price() * row.amount(), 'f', 2));
        y += desc.height() + 1;
        painter.drawLine(0, y, width, y);
        y += 3;
    }
    // The total is drawn one line below y, so it needs room for two lines: the gap and the text.
    if (y + 2 * metrics.height() > bottom) {
        writer.newPage();
        y = 0;
    }
    painter.setFont(bold);
    painter.drawText(0, y + metrics.height() + metrics.ascent(),
                     QStringLiteral("TASUDA JÄÄNUD: %1 EUR").arg(printed.billSum(), 0, 'f', 2));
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
    // The lambda holds file by reference, so the handlers must not be used after main's locals are
    // gone; the empty set installed at the end replaces them.
    dialogs.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return file; };
    ModalDialogs::install(dialogs);
    Print print;
    const QPair<double, double> times = Bench::medianInTurns(
        5, [&] { print.print(Print::BILL, QVariant::fromValue(printed), Print::PdfFile); },
        [&] { bare(plain, printed); });
    std::printf("bill of %d rows to PDF: %.1f ms; the same texts with a bare QPainter on a QPdfWriter: %.1f ms; ratio %.2f "
                "(goal <= 3)\n",
                Rows,
                times.first, times.second, times.first / times.second);
    // Counts page objects in the raw file. The newline in the pattern keeps the page tree's /Type
    // /Pages entry out of the count. A file that cannot be opened gives 0. This has to run before
    // dir is destroyed, which deletes both files.
    const auto pages = [](const QString &path) {
        QFile pdf(path);
        return pdf.open(QIODevice::ReadOnly) ? pdf.readAll().count("/Type /Page\n") : 0;
    };
    std::printf("PDF pages: %d (printout), %d (bare)\n", pages(file), pages(plain));
    ModalDialogs::install(ModalDialogs::Handlers());
    return 0;
}
