#pragma once

#include "client/src/cache/sqlmodels.h"
#include "data/records/ipaccess.h"

#include <QAbstractItemModel>

// What filling the basket from an earlier order gave per product: the quantity put into the
// basket and the quantity left for a back order, which the user may change while back orders
// are wanted.
class CitoBasketImportResultsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, BasketColumn, BackOrderColumn, ColumnCount };

    class Item : public AbstractModelItem
    {
    public:
        explicit Item(const Data::CitoBasketImportResult &result = Data::CitoBasketImportResult(),
                      AbstractModelItem *parent = nullptr)
            : AbstractModelItem(parent), m_result(result)
        {}
        void clear() override
        {
            AbstractModelItem::clear();
            m_result = Data::CitoBasketImportResult();
        }
        Data::CitoBasketImportResult result() const { return m_result; }
        void setBackOrder(qint64 quantity) { m_result.setQuantityBackOrder(quantity); }

    private:
        Data::CitoBasketImportResult m_result;
    };

    explicit CitoBasketImportResultsModel(QObject *parent = nullptr);
    ~CitoBasketImportResultsModel() override;

    void setResults(const Data::CitoBasketImportResultList &results);
    // Every back-order quantity is 0 while back orders are not wanted (the rows keep theirs).
    Data::CitoBasketImportResultList results() const;
    void setBackOrdersWanted(bool wanted);
    bool backOrdersWanted() const { return m_backOrdersWanted; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    Item *m_root;
    bool m_backOrdersWanted = true;
};
