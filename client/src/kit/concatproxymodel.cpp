/*
 * Gives each top-level source row a proxy row of the same number with two columns: the first
 * passes the main source column through, the second joins the display texts of the listed columns.
 * Rows and texts are read from the source at each call and not cached. setColumns() has to be
 * given at least one column before mapToSource() yields a valid index, even for the first proxy
 * column.
 */
#include "client/src/kit/concatproxymodel.h"

ConcatProxyModel::ConcatProxyModel(QObject *parent) : QAbstractProxyModel(parent) {}

void ConcatProxyModel::setMainColumn(int column)
{
    m_mainColumn = column;
}

void ConcatProxyModel::setColumns(const QList<int> &columns)
{
    if (columns == m_columns)
        return;
    m_columns.clear();
    for (int column : columns) {
        // Numbers outside 0 to 255 are dropped; the order given is kept, as it is the order of the
        // joined texts.
        if (column >= 0 && column <= 255)
            m_columns.append(column);
    }
}

void ConcatProxyModel::setSeparator(const QString &separator)
{
    m_separator = separator;
}

QModelIndex ConcatProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= 2 || row >= rowCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ConcatProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int ConcatProxyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->rowCount();
}

int ConcatProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ConcatProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return {};
    if (index.column() == 0)
        return sourceModel()->data(mapToSource(index), role);
    if (role != Qt::DisplayRole)
        return {};
    QStringList texts;
    // "Mari" and "Tamm" with the default separator give "Mari Tamm"; an empty text still gets its
    // separator.
    for (int column : m_columns)
        texts.append(sourceModel()->index(index.row(), column).data(Qt::DisplayRole).toString());
    return texts.join(m_separator);
}

QModelIndex ConcatProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || m_columns.isEmpty() || !sourceModel())
        return {};
    // An index can name only one source column, so the joined column stands for the first of its
    // list.
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column() == 0 ? m_mainColumn : m_columns.first());
}

QModelIndex ConcatProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return {};
    // Tested first, so a column that is both main and listed maps to proxy column 0. With columns
    // 2 and 3 listed and 0 as main, source column 3 maps to proxy column 1, which maps back to 2.
    if (sourceIndex.column() == m_mainColumn)
        return index(sourceIndex.row(), 0);
    if (m_columns.contains(sourceIndex.column()))
        return index(sourceIndex.row(), 1);
    return {};
}
