/*
 * Holds the state behind CitoContext: the caches, the status and the objects created on demand.
 * Being a QObject, it can receive answers in its slots and be watched by a QPointer.
 */
#pragma once

#include "client/src/ordering/citocontext.h"

#include <QHash>

class CitoContextPrivate : public QObject
{
    Q_OBJECT

public:
    explicit CitoContextPrivate(CitoContext *context);
    ~CitoContextPrivate() override;

public slots:
    void setClient(const Data::Cito::Client &client);
    void setStatus(CitoContext::Status status);
    void handleResponse(const Data::Response &response);

public:
    CitoContext *q;
    int clinicId = 0;
    Data::Cito::Client client;
    CitoContext::Status status = CitoContext::Online;
    CitoBackOrderManager *backOrderManager = nullptr;
    CitoBasketItemsModel *basketItemsModel = nullptr;
    CitoBasketManager *basketManager = nullptr;
    CitoClientsModel *clientsModel = nullptr;
    CitoProductGroupsModel *productGroupsModel = nullptr;
    QHash<qint64, Data::Cito::Product> products;
    QHash<QString, Data::Cito::ProductGroup> groups;
    /* Requests by product id, shared by callers until answered; an entry may be finished already,
       so check isFinished() before handing it out. */
    QHash<qint64, Future<Data::Cito::Product>> pendingProducts;
    QHash<QString, Data::Cito::DocumentHeader> headers;
};
