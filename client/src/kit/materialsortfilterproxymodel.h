#pragma once

#include <QSortFilterProxyModel>

// Sorts the clinic materials: in a flag column the set ones first, then by name.
class MaterialSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MaterialSortFilterProxyModel(QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
