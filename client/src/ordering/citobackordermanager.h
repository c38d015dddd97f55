#pragma once

#include "client/lib/future/future.h"
#include "data/supplier/citorecords.h"

#include <QObject>

class CitoContext;

// Sends the clinic's back-order commands to the supplier and carries the news about back
// orders: a quantity changed, how many lines there are, and that one of them is in stock.
class CitoBackOrderManager : public QObject
{
    Q_OBJECT

public:
    explicit CitoBackOrderManager(CitoContext *context, QObject *parent = nullptr);
    ~CitoBackOrderManager() override;

    Future<Data::Cito::Response> addBackOrder(qint64 productId, int quantity);
    Future<Data::Cito::Response> removeBackOrder(qint64 productId);
    Future<Data::Cito::BasketOrderFillResponse> fillBasket();

    int ordersCount() const { return m_ordersCount; }
    void setOrdersCount(int count);
    void reportInStock(bool inStock);

signals:
    void productQuantityChanged(qlonglong productId);
    void ordersCountChanged(int count);
    void backorderInStock();

private:
    Future<Data::Cito::Response> sendChange(qint64 productId, int action, const QVariant &quantity);

    CitoContext *m_context;
    int m_ordersCount = 0;
};
