#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

// A filter that searches several columns at once: a row stays when any filter column matches.
class MultipleSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MultipleSortFilterProxyModel(QObject *parent = nullptr);

    void setFilterColumn(int column);
    void addFilterColumn(int column);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QSet<int> m_columns;
};
