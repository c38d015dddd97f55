// The kit's flattening and multi-column filter proxies over 50,000 rows, each beside the plain
// model doing the same (a QSortFilterProxyModel testing the same two columns, a list of the
// tree's rows in pre-order), checked to list the same rows, and timed change by change in turns:
// from a filter change (or, for the flattened tree, a change of the source) until a table view
// over the model has been repainted.

#include "bench/benchtiming.h"
#include "client/src/kit/flattreeproxymodel.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSortFilterProxyModel>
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

// The plain multi-column filter: a QSortFilterProxyModel that tests the same two columns for the
// same text, and takes a new text as one layout change (refiltered in place, each run of rows
// that goes or comes is a removal or an insertion the view walks its header for).
class PlainColumnsFilter : public QSortFilterProxyModel
{
public:
    void setText(const QString &text)
    {
        m_text = text;
        invalidate();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (m_text.isEmpty())
            return true;
        for (int column : {1, 2}) {
            if (sourceModel()->index(sourceRow, column, sourceParent).data().toString().contains(m_text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private:
    QString m_text;
};

// The plain flattened tree: the tree's rows in pre-order, listed once with their depth, each
// cell's change told to its one row.
class PlainFlatList : public QAbstractListModel
{
public:
    explicit PlainFlatList(QStandardItemModel *tree) : m_tree(tree)
    {
        add(tree->invisibleRootItem(), -1);
        connect(tree, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
            const int row = m_rows.value(item, -1);
            if (row >= 0)
                emit dataChanged(index(row), index(row));
        });
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_items.size(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QPair<QStandardItem *, int> &row = m_items.at(index.row());
        if (role == Qt::DisplayRole)
            return QString(row.second, QChar(0x2003)) + row.first->text();
        return row.first->data(role);
    }

private:
    void add(QStandardItem *parent, int depth)
    {
        for (int row = 0; row < parent->rowCount(); ++row) {
            // The shown column is the second, as the flattening proxy's.
            QStandardItem *shown = parent->child(row, 1);
            m_rows.insert(shown, m_items.size());
            m_items << qMakePair(shown, depth + 1);
            add(parent->child(row, 0), depth + 1);
        }
    }

    QStandardItemModel *m_tree;
    QVector<QPair<QStandardItem *, int>> m_items;
    QHash<QStandardItem *, int> m_rows;
};

// One change and the view repainted after it.
void update(QTableView &view, const std::function<void()> &change)
{
    change();
    QApplication::processEvents();
    view.viewport()->repaint();
}

void report(const char *what, double ms, const char *baseline, double baseMs, double goal)
{
    std::printf("%-48s %9.2f ms per change\n", what, ms);
    std::printf("%-48s %9.2f ms per change\n", baseline, baseMs);
    std::printf("ratio %.2f (goal <= %g)\n", ms / baseMs, goal);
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

    // Multi-column filter: columns 1 and 2, beside the plain filter of the same columns.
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

        PlainColumnsFilter plain;
        plain.setSourceModel(&flat);
        QTableView plainView;
        plainView.resize(600, 400);
        plainView.setModel(&plain);
        multipleView.show();
        plainView.show();
        QApplication::processEvents();

        // Both keep the same rows for every text, or the figure says nothing.
        for (const QString &text : filters) {
            multiple.setFilterFixedString(text);
            plain.setText(text);
            if (multiple.rowCount() != plain.rowCount())
                qFatal("bench_kitproxies: \"%s\" keeps %d rows, the plain filter %d", qPrintable(text), multiple.rowCount(),
                       plain.rowCount());
        }
        int step = 0, plainStep = 0;
        const QPair<double, double> t = Bench::medianInTurns(
            steps, [&] { update(multipleView, [&] { multiple.setFilterFixedString(filters.at(step++ % filters.size())); }); },
            [&] { update(plainView, [&] { plain.setText(filters.at(plainStep++ % filters.size())); }); });
        std::printf("multi-column filter, %d rows, a filter change to the view repainted, median of %d in turns\n", Rows, steps);
        report("MultipleSortFilterProxyModel (columns 1, 2)", t.first, "baseline: a plain proxy of columns 1, 2", t.second, 1.5);
    }

    // Flattened tree: a change of one source cell until the view shows it, beside a plain list of
    // the same rows.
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

        PlainFlatList plain(&tree);
        QTableView plainView;
        plainView.resize(600, 400);
        plainView.setModel(&plain);
        flatView.show();
        plainView.show();
        QApplication::processEvents();
        if (flattened.rowCount() != plain.rowCount())
            qFatal("bench_kitproxies: the flattened tree lists %d rows, the plain list %d", flattened.rowCount(), plain.rowCount());
        for (int r : {0, 1, 99, 100, Rows - 1})
            if (flattened.index(r, 0).data() != plain.index(r, 0).data())
                qFatal("bench_kitproxies: row %d reads \"%s\" flattened, \"%s\" plain", r,
                       qPrintable(flattened.index(r, 0).data().toString()), qPrintable(plain.index(r, 0).data().toString()));

        int step = 0;
        auto touch = [&] {
            QStandardItem *parent = tree.item(step * 37 % Parents);
            parent->child(step % parent->rowCount(), 1)->setText(names.at(step % names.size()) + QString::number(step));
            ++step;
        };
        const QPair<double, double> t =
            Bench::medianInTurns(steps, [&] { update(flatView, touch); }, [&] { update(plainView, touch); });
        std::printf("flattened tree, %d rows (%d groups), a source change to the view repainted (%d rows listed, plain %d), "
                    "median of %d in turns\n",
                    Rows, Parents, flattened.rowCount(), plain.rowCount(), steps);
        report("FlatTreeProxyModel (one source cell changed)", t.first, "baseline: a plain list of the rows in pre-order", t.second, 1.5);
    }
    return 0;
}
