#include "client/src/kit/multiplesortfilterproxymodel.h"

#include <QRegExp>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

MultipleSortFilterProxyModel::MultipleSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void MultipleSortFilterProxyModel::setFilterColumn(int column)
{
    m_columns = {column};
    invalidate();
}

void MultipleSortFilterProxyModel::addFilterColumn(int column)
{
    const auto at = std::lower_bound(m_columns.begin(), m_columns.end(), column);
    if (at == m_columns.end() || *at != column)
        m_columns.insert(at, column);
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
    // The top level's rows held are known from the rows shown, not asked of the mapping row by row.
    m_heldRows = QVector<bool>(sourceModel() ? sourceModel()->rowCount() : 0, false);
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        const int sourceRow = mapToSource(index(row, 0)).row();
        if (sourceRow >= 0 && sourceRow < m_heldRows.size())
            m_heldRows[sourceRow] = true;
    }
    m_holdRows = true;
    QSortFilterProxyModel::setFilterFixedString(text);
    m_holdRows = false;
    m_heldRows.clear();
    // The pattern is read once for the whole list, not again for each row.
    m_pattern = Pattern(*this);
    m_patternKnown = true;
    invalidate();
    rowCount();
    m_patternKnown = false;
}

MultipleSortFilterProxyModel::Pattern::Pattern(const QSortFilterProxyModel &proxy)
    : regExp(proxy.filterRegExp()), expression(proxy.filterRegularExpression())
{
    // Whichever of the two standard setters was used last holds the pattern.
    useExpression = regExp.isEmpty() && !expression.pattern().isEmpty();
    // A plain text is searched as text: no expression engine per cell.
    fixed = !useExpression && regExp.patternSyntax() == QRegExp::FixedString;
    fixedText = regExp.pattern();
    caseSensitivity = regExp.caseSensitivity();
}

bool MultipleSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_holdRows) {
        if (!sourceParent.isValid() && sourceRow < m_heldRows.size())
            return m_heldRows.at(sourceRow);
        return mapFromSource(sourceModel()->index(sourceRow, 0, sourceParent)).isValid();
    }
    for (const RowFilter &filter : m_rowFilters) {
        if (!filter(sourceRow, sourceParent))
            return false;
    }
    std::optional<Pattern> read;
    if (!m_patternKnown)
        read.emplace(*this);
    const Pattern &pattern = m_patternKnown ? m_pattern : *read;
    // No text: every row matches, without reading a cell.
    if (pattern.regExp.isEmpty() && !pattern.useExpression && !m_columns.isEmpty())
        return true;
    for (int column : m_columns) {
        const QModelIndex index = sourceModel()->index(sourceRow, column, sourceParent);
        if (!index.isValid())
            continue;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (pattern.fixed ? text.contains(pattern.fixedText, pattern.caseSensitivity)
                          : pattern.useExpression ? text.contains(pattern.expression) : text.contains(pattern.regExp))
            return true;
    }
    return false;
}
