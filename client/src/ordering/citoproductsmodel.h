#pragma once

#include "client/lib/future/future.h"
#include "client/src/cache/sqlmodels.h"
#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStringList>

class CitoContext;

// The supplier's catalogue, loaded page by page as the views ask for more (request 142), or the
// products bought in a recent period in one request (179, filtered here), or the special offers
// followed by the agreement products. A placeholder row stands at the end while a request is out.
class CitoProductsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum FilterKey { GroupFilter, GeneralFilter, NameFilter, ProducerFilter, InStockFilter, NewFilter, PeriodFilter,
                     SpecialsFilter };
    typedef QHash<int, QVariant> Filters;
    enum Column { IdColumn, NameColumn, DiscountColumn, ProducerColumn, CodeColumn, PriceColumn, QuantityColumn,
                  ColumnCount };
    // An unanswered page blocks further fetches this long (about 5.8 days): only an answer, a
    // failure or a clear frees the model.
    static constexpr qint64 RefetchMs = 500000000;

    class Item : public AbstractModelItem
    {
    public:
        explicit Item(const Data::Cito::Product &product = Data::Cito::Product(), AbstractModelItem *parent = nullptr)
            : AbstractModelItem(parent), m_product(product)
        {}
        void clear() override
        {
            AbstractModelItem::clear();
            m_product = Data::Cito::Product();
        }
        Data::Cito::Product product() const { return m_product; }

    private:
        Data::Cito::Product m_product;
    };

    // The "Andmete laadimine..." row.
    class LoadingItem : public AbstractModelItem
    {
    public:
        explicit LoadingItem(AbstractModelItem *parent = nullptr) : AbstractModelItem(parent) {}
    };

    CitoProductsModel(CitoContext *context, QObject *parent = nullptr);
    ~CitoProductsModel() override;

    virtual void setFilters(const Filters &filters);
    virtual int basketQuantity(qint64 productId) const;
    virtual void setBasketQuantity(qint64 productId, int quantity);

    Filters filters() const { return m_filters; }
    static bool isSortableColumn(int column) { return column == NameColumn || column == ProducerColumn; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The product of a row; an empty record for the placeholder or an invalid index.
    Data::Cito::Product product(const QModelIndex &index) const;
    bool isLoading() const { return !m_pendingHash.isEmpty(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

public slots:
    void clear();
    void receiveProducts(const Data::Response &response);
    void receivePeriodProducts(const Data::Response &response);
    void receiveAgreementSpecialProducts(const Data::Response &response);

private:
    // The group and sub-group queue named by the filter table's group.
    void takeGroupFromFilters();
    // Everything clear() forgets, without the reset around it.
    void resetState();
    void send(const Data::Request &request, void (CitoProductsModel::*receiver)(const Data::Response &));
    void requestFailed(const QByteArray &hash);
    void removePlaceholder();
    bool hasPlaceholder() const;
    void appendProducts(const QList<Data::Cito::Product> &products);
    // Special offers and agreement products become rows in list order as their records arrive.
    void queueProducts(const QList<qint64> &ids);
    void takeArrivedProducts();

    CitoContext *m_context;
    AbstractModelItem *m_root;
    Filters m_filters;
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_loaded = false;
    int m_loadedCount = 0;
    QElapsedTimer m_requestTimer;
    QByteArray m_pendingHash;
    QStringList m_groupQueue;
    QString m_groupId;
    int m_offset = 0;
    int m_total = 0;
    QList<Future<Data::Cito::Product>> m_productQueue;
    int m_generation = 0;
};

// The catalogue tab's model: its quantity column is the product's quantity in the basket, and
// an edit there changes the basket.
class CitoOrderProductsModel : public CitoProductsModel
{
    Q_OBJECT

public:
    CitoOrderProductsModel(CitoContext *context, QObject *parent = nullptr);

    int basketQuantity(qint64 productId) const override;
    void setBasketQuantity(qint64 productId, int quantity) override;

signals:
    void errorMessage(const QString &message);

private:
    void basketChanged();

    CitoContext *m_orderContext;
};
