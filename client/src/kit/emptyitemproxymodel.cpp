/*
 * Shows a source model one row lower, with an empty row 0 above it. The two mapping methods hold
 * the shift, and data goes through them to reach the source. Changes of the source are not
 * translated row by row: they end in reset, after which views read everything again and indexes
 * they held are invalid.
 */
#include "client/src/kit/emptyitemproxymodel.h"

EmptyItemProxyModel::EmptyItemProxyModel(QObject *parent) : QAbstractProxyModel(parent) {}

QModelIndex EmptyItemProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex EmptyItemProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int EmptyItemProxyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    // An empty source gives 1, the blank row alone; without a source the count is 0.
    return sourceModel()->rowCount() + 1;
}

int EmptyItemProxyModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

bool EmptyItemProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant EmptyItemProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() == 0 || !sourceModel())
        return {};
    return sourceModel()->data(mapToSource(index), role);
}

Qt::ItemFlags EmptyItemProxyModel::flags(const QModelIndex &index) const
{
    // Row 0 maps to no source index, so its flags are set here: it must be selectable for the
    // empty choice to be picked.
    if (index.isValid() && index.row() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}

void EmptyItemProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset spans the whole swap, so views do not read a half-changed state. The old source is
    // disconnected first, or its later changes would still reset this model.
    beginResetModel();
    if (QAbstractItemModel *old = sourceModel()) {
        disconnect(old, &QAbstractItemModel::dataChanged, this, &EmptyItemProxyModel::reset);
        disconnect(old, &QAbstractItemModel::modelReset, this, &EmptyItemProxyModel::reset);
        disconnect(old, &QAbstractItemModel::rowsInserted, this, &EmptyItemProxyModel::reset);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &EmptyItemProxyModel::reset);
    }
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &EmptyItemProxyModel::reset);
        connect(source, &QAbstractItemModel::modelReset, this, &EmptyItemProxyModel::reset);
        connect(source, &QAbstractItemModel::rowsInserted, this, &EmptyItemProxyModel::reset);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &EmptyItemProxyModel::reset);
    }
    endResetModel();
}

QModelIndex EmptyItemProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() == 0 || !sourceModel())
        return {};
    // Proxy row 3 is source row 2; mapFromSource adds the 1 again.
    return sourceModel()->index(proxyIndex.row() - 1, proxyIndex.column());
}

QModelIndex EmptyItemProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return index(sourceIndex.row() + 1, sourceIndex.column());
}

void EmptyItemProxyModel::reset()
{
    beginResetModel();
    endResetModel();
}
