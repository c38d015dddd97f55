#include "client/src/kit/multiplesortfilterproxymodel.h"

#include <QRegExp>
#include <QRegularExpression>

MultipleSortFilterProxyModel::MultipleSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void MultipleSortFilterProxyModel::setFilterColumn(int column)
{
    m_columns = {column};
    invalidate();
}

void MultipleSortFilterProxyModel::addFilterColumn(int column)
{
    m_columns.insert(column);
    invalidate();
}

void MultipleSortFilterProxyModel::addRowFilter(const RowFilter &filter)
{
    m_rowFilters << filter;
    invalidateFilter();
}

void MultipleSortFilterProxyModel::refilter()
{
    invalidateFilter();
}

void MultipleSortFilterProxyModel::setFilterFixedString(const QString &text)
{
    // The standard setter refilters in place: each run of rows that goes or comes is a removal
    // or an insertion of its own, and a table view walks its whole header for each one. A text
    // that keeps scattered rows of a long list makes thousands of them. The rows are held while
    // the pattern changes, and the new filter then comes as one layout change.
    m_holdRows = true;
    QSortFilterProxyModel::setFilterFixedString(text);
    m_holdRows = false;
    invalidate();
}

bool MultipleSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_holdRows)
        return mapFromSource(sourceModel()->index(sourceRow, 0, sourceParent)).isValid();
    for (const RowFilter &filter : m_rowFilters) {
        if (!filter(sourceRow, sourceParent))
            return false;
    }
    // Whichever of the two standard setters was used last holds the pattern.
    const QRegExp pattern = filterRegExp();
    const QRegularExpression expression = filterRegularExpression();
    const bool useExpression = pattern.isEmpty() && !expression.pattern().isEmpty();
    // No text: every row matches, without reading a cell.
    if (pattern.isEmpty() && !useExpression && !m_columns.isEmpty())
        return true;
    // A plain text is searched as text: no expression engine per cell.
    const bool fixed = !useExpression && pattern.patternSyntax() == QRegExp::FixedString;
    const QString fixedText = pattern.pattern();
    for (int column : m_columns) {
        const QModelIndex index = sourceModel()->index(sourceRow, column, sourceParent);
        if (!index.isValid())
            continue;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (fixed ? text.contains(fixedText, pattern.caseSensitivity())
                  : useExpression ? text.contains(expression) : text.contains(pattern))
            return true;
    }
    return false;
}
