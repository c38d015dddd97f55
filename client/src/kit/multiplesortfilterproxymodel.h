#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

#include <functional>

// A filter that searches several columns at once: a row stays when any filter column matches
// and every row filter lets it pass.
class MultipleSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MultipleSortFilterProxyModel(QObject *parent = nullptr);

    void setFilterColumn(int column);
    void addFilterColumn(int column);
    // A test of the source row (row, parent) that a row must pass besides the text.
    using RowFilter = std::function<bool(int sourceRow, const QModelIndex &sourceParent)>;
    void addRowFilter(const RowFilter &filter);
    // Runs the row filters again, after what they read (a search field) changed.
    void refilter();
    // The standard setter, applied as one layout change (see the source).
    void setFilterFixedString(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QSet<int> m_columns;
    bool m_holdRows = false;
    QList<RowFilter> m_rowFilters;
};
