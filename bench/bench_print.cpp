// A 50-page bill list printed to PDF: a tree view over a QSqlQueryModel of bill rows that fetches
// in steps, through the print manager's table printout, beside the same texts drawn with a bare
// QPainter on a QPdfWriter, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

namespace {

// Rows sets how many records fill() writes, and Columns has to match both the seven fields of
// billRows and the seven entries of widths in main(), because widths.at(c) is read for c from 0 to
// Columns - 1.
const int Rows = 3500;
const int Columns = 7;

void fill()
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE billRows (id INTEGER, billNo TEXT, patient TEXT, code TEXT, "
                              "name TEXT, amount REAL, status INTEGER)"));
    QSqlDatabase::database().transaction();
    query.prepare(QStringLiteral("INSERT INTO billRows VALUES (?,?,?,?,?,?,?)"));
    for (int i = 1; i <= Rows; ++i) {
        // The values stand in the order of the table's columns, since they are bound by position.
        // Row 1 becomes 1, AR10001, "Tamm1 Mari", 7001, "Plommi paigaldus ja hamba ravi 1", 13.5,
        // 2.
        const QVariantList values{i, QStringLiteral("AR%1").arg(10000 + i), QStringLiteral("Tamm%1 Mari").arg(i % 977),
                                  QStringLiteral("%1").arg(7000 + i % 300),
                                  QStringLiteral("Plommi paigaldus ja hamba ravi %1").arg(i % 41), 12.5 + i % 90,
                                  1 + i % 9};
        for (int v = 0; v < values.size(); ++v)
            query.bindValue(v, values.at(v));
        query.exec();
    }
    QSqlDatabase::database().commit();
}

// What the table printout draws, drawn plainly: the header, the rows cut to their columns, and a
// footer on each page.
void bare(const QString &path, const QFont &font, const QList<int> &widths)
{
    QSqlQuery query(QStringLiteral("SELECT * FROM billRows ORDER BY id"));
    QPdfWriter writer(path);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.setFont(font);
    // Measured against the writer, so the ascent is in the units the painter draws in.
    const QFontMetrics metrics(font, &writer);
    const int pageHeight = writer.height();
    int y = 40;
    int page = 1;
    // Captures page by reference, so it prints the number current at the time of the call.
    auto footer = [&] {
        painter.drawText(40, pageHeight - 40, QStringLiteral("Lehekülg %1 / 50").arg(page));
        painter.drawText(writer.width() - 150, pageHeight - 40, QStringLiteral("01.01.2025 10:00:00"));
    };
    // With main()'s widths and a gap of 10, the columns start at x = 40, 100, 180, 300, 360, 550
    // and 620.
    int x = 40;
    for (int c = 0; c < Columns; ++c) {
        painter.drawText(x, y + metrics.ascent(), QStringLiteral("Veerg %1").arg(c));
        x += widths.at(c) + 10;
    }
    y += 17;
    while (query.next()) {
        x = 40;
        for (int c = 0; c < Columns; ++c) {
            painter.drawText(x, y + 8 + metrics.ascent(),
                             metrics.elidedText(query.value(c).toString(), Qt::ElideNone, widths.at(c)));
            x += widths.at(c) + 10;
        }
        y += 15;
        // Tested after a row is drawn: the footer has to go out before newPage(), while the
        // painter and the page number still belong to the full page.
        if (y > pageHeight - 69) {
            footer();
            writer.newPage();
            ++page;
            y = 50;
        }
    }
    // The last page does not end through the break above, so it gets its footer here.
    footer();
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, as Qt reads it while setting up fonts; it
    // matches the writer's 96 dpi.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    fill();

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("list.pdf"));
    const QString plain = dir.filePath(QStringLiteral("bare.pdf"));
    ModalDialogs::Handlers dialogs;
    // Answers with a fixed path instead of opening a dialog. It holds a reference to printed, so
    // the handlers are reset before main() returns.
    dialogs.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return printed; };
    ModalDialogs::install(dialogs);
    Print print;

    const QList<int> widths{50, 70, 110, 50, 180, 60, 40};
    QTreeView view;
    QFont font = view.font();
    const QVariantMap options{{QStringLiteral("title"), QStringLiteral("Arve read")},
                              {QStringLiteral("total"), 5}};
    int pages = 0;
    const QPair<double, double> times = Bench::medianInTurns(
        5,
        [&] {
            // A new model per run starts again with only its first batch fetched, so no run
            // profits from rows loaded by an earlier one.
            QSqlQueryModel model;
            model.setQuery(QStringLiteral("SELECT * FROM billRows ORDER BY id"));
            view.setModel(&model);
            // Widths follow setModel(), because the header has no columns to size without a model.
            for (int c = 0; c < Columns; ++c)
                view.setColumnWidth(c, widths.at(c));
            print.printTable(&view, options, Print::PdfFile);
            // The model is local to this run, so the view lets go of it before it is destroyed.
            view.setModel(nullptr);
        },
        [&] { bare(plain, font, widths); });
    QFile file(printed);
    // The newline in the pattern keeps the "/Type /Pages" tree node out of the count. If the file
    // can't be opened, pages stays 0.
    if (file.open(QIODevice::ReadOnly))
        pages = file.readAll().count("/Type /Page\n");
    std::printf("table printout of %d bill rows to PDF: %.1f ms; bare QPainter on QPdfWriter: %.1f ms; ratio %.2f (goal <= 2)\n",
                Rows, times.first, times.second, times.first / times.second);
    std::printf("PDF pages: %d (list), %.0f kB\n", pages, QFileInfo(printed).size() / 1024.0);
    ModalDialogs::install(ModalDialogs::Handlers());
    return 0;
}
