#pragma once

#include <QAbstractItemModel>
#include <QScopedPointer>

class FlatTreeProxyModelPrivate;

// A tree shown as a one-column list in pre-order, each row indented by one em space per level.
// A change of the source's rows rebuilds the whole list; a change of data repaints the rows it
// touches.
class FlatTreeProxyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit FlatTreeProxyModel(QAbstractItemModel *source, QObject *parent = nullptr);
    ~FlatTreeProxyModel() override;

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const;
    // The source column shown (1 unless set); a one-column tree shows its column 0.
    void setColumn(int column);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    friend class FlatTreeProxyModelPrivate;
    QScopedPointer<FlatTreeProxyModelPrivate> d;
};
