#include "client/src/kit/materialsortfilterproxymodel.h"
#include "client/src/cache/materialmodel.h"

MaterialSortFilterProxyModel::MaterialSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void MaterialSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    invalidate();
    QSortFilterProxyModel::sort(column, order);
}

void MaterialSortFilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    if (!qobject_cast<MaterialModel *>(source)) {
        qWarning("MaterialSortFilterProxyModel is only to be used with MaterialModel as the source");
        return;
    }
    QSortFilterProxyModel::setSourceModel(source);
}

bool MaterialSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() > 5) {
        const int cl = left.data(Qt::CheckStateRole).toInt();
        const int cr = right.column() > 5 ? right.data(Qt::CheckStateRole).toInt() : 2;
        if (cr - cl < 0)
            return true;
        if (cr - cl > 0)
            return false;
    }
    const QAbstractItemModel *source = sourceModel();
    const QByteArray leftName = source->index(left.row(), 2).data(Qt::DisplayRole).toString().toLower().toUtf8();
    const QByteArray rightName = source->index(right.row(), 2).data(Qt::DisplayRole).toString().toLower().toUtf8();
    return leftName < rightName;
}
