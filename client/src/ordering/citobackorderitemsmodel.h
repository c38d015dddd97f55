#pragma once

#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QElapsedTimer>

class CitoContext;

// The clinic's back orders at the supplier for a period (request 159): finished lines are left
// out, a placeholder row stands at the end while the request runs, and the number of lines and
// whether any is in stock go to the context's back-order manager.
class CitoBackOrderItemsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, ProductIdColumn, NameColumn, DiscountColumn, PriceColumn, QuantityColumn, StartColumn,
                  ArrivalColumn, StatusColumn, ColumnCount };
    static constexpr int RefetchMs = 5000;

    explicit CitoBackOrderItemsModel(CitoContext *context);
    ~CitoBackOrderItemsModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setPeriod(const QDate &from, const QDate &to);
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    bool isLoaded() const { return m_loaded; }

    static QString stockStatusText(int status);

public slots:
    void reset();
    void receiveBackOrderList(const Data::Response &response);

private:
    CitoContext *m_context;
    Data::Cito::BackOrderItemList m_items;
    // The rows of the last good answer for this period, shown again when a reload fails.
    Data::Cito::BackOrderItemList m_lastGood;
    bool m_loading = false;
    QDate m_from;
    QDate m_to;
    QByteArray m_pendingHash;
    QElapsedTimer m_requestTimer;
    bool m_loaded = false;
};
