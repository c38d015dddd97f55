#include "client/src/cache/materialmodel.h"

MaterialModel::MaterialModel(QObject *parent) : QSqlQueryModel(parent)
{
    refresh();
}

void MaterialModel::refresh()
{
    setQuery(QStringLiteral("SELECT id, code, description, alias, rate, unit, isCito FROM Materials"));
}

QVariant MaterialModel::data(const QModelIndex &index, int role) const
{
    if (index.column() > 5) {
        if (role == Qt::CheckStateRole)
            return QSqlQueryModel::data(index, Qt::DisplayRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
    }
    return QSqlQueryModel::data(index, role);
}
