#pragma once

#include <QByteArray>
#include <QSortFilterProxyModel>
#include <QVector>

// Sorts the clinic materials: in a check column the checked ones first, then by name (lower
// case, compared as UTF-8 bytes).
class MaterialSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MaterialSortFilterProxyModel(QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    const QByteArray &nameKey(int sourceRow) const;
    void forgetNames()
    {
        m_names.clear();
        m_known.clear();
    }

    // The name keys by source row, made once per sort instead of twice per comparison; forgotten
    // on every change of the source, before this proxy sorts again for it.
    mutable QVector<QByteArray> m_names;
    mutable QVector<bool> m_known;
};
