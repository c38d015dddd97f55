// The kit's flattening and multi-column filter proxies over 50,000 rows, each beside a
// QSortFilterProxyModel on the same rows, measured in the same run: from a filter change (or,
// for the flattened tree, a change of the source) until a table view over the proxy has been
// repainted.

#include "client/src/kit/flattreeproxymodel.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <functional>

namespace {

const int Rows = 50000;
const int Parents = 500; // the tree: 500 groups of 99 children each, 50,000 rows in all

const QStringList names{QStringLiteral("Mari"), QStringLiteral("Jüri"), QStringLiteral("Õie"), QStringLiteral("Kalle"),
                        QStringLiteral("Ülle"), QStringLiteral("Tõnu"), QStringLiteral("Aino"), QStringLiteral("Peeter")};

QList<QStandardItem *> row(int i)
{
    return {new QStandardItem(QString::number(i)), new QStandardItem(names.at(i % names.size()) + QString::number(i % 977)),
            new QStandardItem(QStringLiteral("Tamm%1").arg(i % 1231))};
}

// Runs `change` for each step and repaints the view after it; milliseconds in all.
double timeUpdates(QTableView &view, int steps, const std::function<void(int)> &change)
{
    view.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step) {
        change(step);
        QApplication::processEvents();
        view.viewport()->repaint();
    }
    return timer.nsecsElapsed() / 1e6;
}

void report(const char *what, double ms, const char *baseline, double baseMs)
{
    std::printf("%-48s %9.1f ms\n", what, ms);
    std::printf("%-48s %9.1f ms\n", baseline, baseMs);
    std::printf("ratio %.2f (goal <= 1)\n", ms / baseMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList filters{QStringLiteral("Mari"), QStringLiteral("Õie1"), QStringLiteral("Tamm12"), QStringLiteral("xyz"),
                              QStringLiteral("ü"), QString(), QStringLiteral("9")};
    const int steps = 14;

    // Multi-column filter: columns 1 and 2 against the standard proxy over every column.
    {
        QStandardItemModel flat;
        flat.setColumnCount(3);
        for (int i = 0; i < Rows; ++i)
            flat.appendRow(row(i));

        MultipleSortFilterProxyModel multiple;
        multiple.setSourceModel(&flat);
        multiple.setFilterColumn(1);
        multiple.addFilterColumn(2);
        multiple.setFilterCaseSensitivity(Qt::CaseInsensitive);
        QTableView multipleView;
        multipleView.resize(600, 400);
        multipleView.setModel(&multiple);

        QSortFilterProxyModel standard;
        standard.setSourceModel(&flat);
        standard.setFilterKeyColumn(-1);
        standard.setFilterCaseSensitivity(Qt::CaseInsensitive);
        QTableView standardView;
        standardView.resize(600, 400);
        standardView.setModel(&standard);

        const double multipleMs = timeUpdates(multipleView, steps, [&](int step) {
            multiple.setFilterFixedString(filters.at(step % filters.size()));
        });
        const double standardMs = timeUpdates(standardView, steps, [&](int step) {
            standard.setFilterFixedString(filters.at(step % filters.size()));
        });
        std::printf("multi-column filter, %d rows, %d filter changes to view repainted\n", Rows, steps);
        report("MultipleSortFilterProxyModel (columns 1, 2)", multipleMs, "baseline: QSortFilterProxyModel (all columns)",
               standardMs);
    }

    // Flattened tree: a change of one source cell until the view shows it; the standard proxy
    // over the same tree re-filters the changed row.
    {
        QStandardItemModel tree;
        tree.setColumnCount(3);
        int n = 0;
        for (int p = 0; p < Parents; ++p) {
            QList<QStandardItem *> parent = row(n++);
            for (int c = 0; c < Rows / Parents - 1; ++c)
                parent.first()->appendRow(row(n++));
            tree.appendRow(parent);
        }

        FlatTreeProxyModel flattened(&tree);
        QTableView flatView;
        flatView.resize(600, 400);
        flatView.setModel(&flattened);

        QSortFilterProxyModel standard;
        standard.setRecursiveFilteringEnabled(true);
        standard.setFilterKeyColumn(1);
        standard.setSourceModel(&tree);
        QTableView standardView;
        standardView.resize(600, 400);
        standardView.setModel(&standard);

        auto touch = [&](int step) {
            QStandardItem *parent = tree.item(step * 37 % Parents);
            parent->child(step % parent->rowCount(), 1)->setText(names.at(step % names.size()) + QString::number(step));
        };
        const double flatMs = timeUpdates(flatView, steps, touch);
        const double standardMs = timeUpdates(standardView, steps, touch);
        std::printf("flattened tree, %d rows (%d groups), %d source changes to view repainted (%d rows listed)\n", Rows,
                    Parents, steps, flattened.rowCount());
        report("FlatTreeProxyModel (one source cell changed)", flatMs, "baseline: QSortFilterProxyModel over the tree", standardMs);
    }
    return 0;
}
