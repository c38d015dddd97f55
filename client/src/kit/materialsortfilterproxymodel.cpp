/*
 * Orders the rows of a MaterialModel by check state and lower-case name, keeping the name keys
 * between comparisons. sort() and the source's change signals empty the kept keys, and lessThan()
 * fills them again row by row through nameKey(). A source must be set before the first comparison,
 * since nameKey() uses it unchecked.
 */
#include "client/src/kit/materialsortfilterproxymodel.h"
#include "client/src/cache/materialmodel.h"

MaterialSortFilterProxyModel::MaterialSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void MaterialSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    forgetNames();
    // With dynamic sorting, the base sort() returns early for an unchanged column and order;
    // invalidate() makes a repeated call sort again.
    invalidate();
    QSortFilterProxyModel::sort(column, order);
}

void MaterialSortFilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // A null source fails the cast too; the earlier source and its connections then stay.
    if (!qobject_cast<MaterialModel *>(source)) {
        qWarning("MaterialSortFilterProxyModel is only to be used with MaterialModel as the source");
        return;
    }
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    forgetNames();
    // Connected before the base class's own handlers, so that a re-sort for a change never
    // compares stale names.
    connect(source, &QAbstractItemModel::dataChanged, this, &MaterialSortFilterProxyModel::forgetNames);
    connect(source, &QAbstractItemModel::rowsInserted, this, &MaterialSortFilterProxyModel::forgetNames);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &MaterialSortFilterProxyModel::forgetNames);
    connect(source, &QAbstractItemModel::rowsMoved, this, &MaterialSortFilterProxyModel::forgetNames);
    connect(source, &QAbstractItemModel::modelReset, this, &MaterialSortFilterProxyModel::forgetNames);
    connect(source, &QAbstractItemModel::layoutChanged, this, &MaterialSortFilterProxyModel::forgetNames);
    QSortFilterProxyModel::setSourceModel(source);
}

const QByteArray &MaterialSortFilterProxyModel::nameKey(int sourceRow) const
{
    const int rows = sourceModel()->rowCount();
    // A size other than the row count means the keys were forgotten; both vectors are remade
    // together, so one index fits both.
    if (m_names.size() != rows) {
        m_names = QVector<QByteArray>(rows);
        m_known = QVector<bool>(rows, false);
    }
    if (!m_known.at(sourceRow)) {
        m_names[sourceRow] = sourceModel()->index(sourceRow, 2).data(Qt::DisplayRole).toString().toLower().toUtf8();
        m_known[sourceRow] = true;
    }
    return m_names.at(sourceRow);
}

bool MaterialSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() > 5) {
        const int cl = left.data(Qt::CheckStateRole).toInt();
        // A right index outside the check columns counts as 2, Qt::Checked. Left 2 against right 0
        // gives -2, so left sorts first; equal states fall through to the names.
        const int cr = right.column() > 5 ? right.data(Qt::CheckStateRole).toInt() : 2;
        if (cr - cl < 0)
            return true;
        if (cr - cl > 0)
            return false;
    }
    return nameKey(left.row()) < nameKey(right.row());
}
