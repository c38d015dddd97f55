#pragma once

#include "client/lib/future/future.h"
#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>

class CitoContext;

// The mirror of the clinic's basket at the supplier: loads the whole basket (request 150) and
// is the one place where a line is added or its quantity changed (request 151), applying the
// lines the answer reports changed, added and removed.
class CitoBasketItemsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, ProductIdColumn, NameColumn, DiscountColumn, ProducerColumn, PriceColumn,
                  QuantityColumn, SumColumn, ColumnCount };
    // A view asks again only after this while no answer has come.
    static constexpr int RefetchMs = 5000;
    // How long a quantity change waits: beyond the context's own time-out, so that a late
    // answer ends as the link's failed answer rather than as a wait given up early.
    static constexpr int ChangeWaitMs = 7000;

    explicit CitoBasketItemsModel(CitoContext *context);
    ~CitoBasketItemsModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Adds the product or changes its line; waits for the supplier's answer (at most ChangeWaitMs).
    Data::Cito::BasketItemChangeResponse setProductQuantity(qint64 productId, int quantity);
    int productQuantity(qint64 productId) const;
    Data::Cito::BasketItemList items() const { return m_items; }
    bool isLoaded() const { return m_loaded; }

public slots:
    void reload();
    void receiveBasketList(const Data::Response &response);
    void clear();

private:
    void updateItems(const Data::Cito::BasketItemList &items);
    void removeItems(const QStringList &ids);
    int rowOfProduct(qint64 productId) const;
    void reloadHeader();

    CitoContext *m_context;
    Data::Cito::BasketItemList m_items;
    QByteArray m_pendingHash;
    // The basket's read under way, which a change waits for.
    Future<Data::Response> m_pendingRead;
    QElapsedTimer m_requestTimer;
    bool m_loaded = false;
};
