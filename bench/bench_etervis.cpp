// The e-health documents list: an answer with a 10,000-row state list to the tab shown with its
// columns sized to the rows in sight, beside the same CSV split into a QStandardItemModel in a bare
// QTreeView with fixed column widths, both painted, timed in turns in the same run.

#include "bench/benchtiming.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/reports/reportmodels.h"
#include "data/core/registry.h"
#include "data/core/stringmap.h"
#include "data/stream/response.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>

namespace {

const int Rows = 10000;

// The list as the server writes it: keys in column 0, commas inside fields as "|,".
QString stateList()
{
    QString text = QStringLiteral("HVõti,Kuupäev,Patsient,Isikukood,Raviarst,Kliinik,Dokument,Olek,Kanne\n");
    for (int r = 0; r < Rows; ++r) {
        // Row 0 begins "1|5000|90000|2|1,01.03.2026,Patsient0|, Mari,48001010000". The day stays
        // within 1 to 28, and every fifth row has an empty last field. The personal code needs the
        // 64-bit literal, as 8001010000 does not fit an int.
        text += QStringLiteral("%1|%2|%3|2|%4,%5.03.2026,Patsient%6|, Mari,4%7,Mari Maasikas,Kesklinna kliinik,"
                               "Ambulatoorne visiit|, saatekiri,kinnitamata,%8\n")
                    .arg(r % 977 + 1)
                    .arg(5000 + r)
                    .arg(90000 + r)
                    .arg(r % 3 + 1)
                    .arg(r % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(r % 977)
                    .arg(8001010000LL + r)
                    .arg(r % 5 ? QString::number(70000 + r) : QString());
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();

    const QString csv = stateList();
    Data::StringMap lists;
    lists.insert(QStringLiteral("0"), csv);
    // The other three lists have a header and no rows, so the rows loaded are those of list "0".
    for (const char *key : {"1", "2", "3"})
        lists.insert(QLatin1String(key), QStringLiteral("HVõti,Kuupäev\n"));
    Data::Response answer;
    answer.setStatus(Data::StatusSuccess);
    answer.setData(lists.toQuery());

    EtervisList window;
    window.resize(1072, 647);
    window.show();
    QTreeView bare;
    bare.resize(1072, 520);
    bare.setUniformRowHeights(true);
    bare.show();
    // Both windows are shown and their first events handled here, outside the timing.
    app.processEvents();

    const auto work = [&] {
        window.loadData(answer);
        window.repaint();
        // Runs what the load and the repaint left queued, so that it counts in this run and not in
        // the next.
        app.processEvents();
    };
    const auto baseline = [&] {
        auto *model = new QStandardItemModel(&bare);
        // Skipping empty parts drops the piece after the last newline, leaving the header and
        // 10,000 rows. The references point into csv, which must stay unchanged meanwhile.
        const QVector<QStringRef> lines = csv.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
        model->setHorizontalHeaderLabels(lines.first().toString().split(QLatin1Char(',')));
        for (int i = 1; i < lines.size(); ++i) {
            QList<QStandardItem *> items;
            // Escaped commas are hidden as semicolons during the split and then put back:
            // "Patsient0|, Mari" becomes "Patsient0; Mari", then "Patsient0, Mari". This works
            // because the generated text has no semicolons of its own.
            for (const QString &field : lines.at(i).toString().replace(QLatin1String("|,"), QLatin1String(";")).split(QLatin1Char(',')))
                items << new QStandardItem(QString(field).replace(QLatin1Char(';'), QLatin1Char(',')));
            model->appendRow(items);
        }
        // A view does not delete the model it is given up for, so the old one is deleted here,
        // after the swap. On the first run it is null, which delete accepts.
        QAbstractItemModel *old = bare.model();
        bare.setModel(model);
        delete old;
        for (int c = 0; c < model->columnCount(); ++c)
            bare.setColumnWidth(c, 110);
        bare.repaint();
        app.processEvents();
    };
    // One untimed run of each warms both up and gives the row check its models; before it the bare
    // view has none.
    work();
    baseline();
    if (window.stateModel(0)->rowCount() != Rows || bare.model()->rowCount() != Rows) {
        std::fprintf(stderr, "rows: list %d, bare %d\n", window.stateModel(0)->rowCount(), bare.model()->rowCount());
        return 1;
    }
    const QPair<double, double> times = Bench::medianInTurns(7, work, baseline);
    std::printf("e-health state list of %d rows to the sized tab: %.1f ms; bare item model in a tree view: %.1f ms; "
                "ratio %.2f (goal <= 1.5)\n",
                Rows, times.first, times.second, times.first / times.second);
    return 0;
}
