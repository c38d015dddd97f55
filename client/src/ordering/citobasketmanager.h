#pragma once

#include "client/lib/future/future.h"
#include "data/supplier/citorecords.h"

#include <QObject>
#include <QSet>

class CitoContext;
class CitoBasketManagerPrivate;

// The clinic's basket as a whole: its totals, emptying it, and submitting it as an order with
// the order's follow-ups (documents to sign, the confirmation e-mail to the supplier, clinic
// materials for newly ordered products), which run only when the supplier took the order.
class CitoBasketManager : public QObject
{
    Q_OBJECT

public:
    explicit CitoBasketManager(CitoContext *context, QObject *parent = nullptr);
    ~CitoBasketManager() override;

    Data::Cito::BasketHeader header() const;
    Future<Data::Cito::BasketEmptyResponse> emptyBasket();
    Future<Data::Cito::BasketSubmitResponse> submit(const QString &userMessage);

public slots:
    void reloadHeader();

signals:
    void headerChanged(const Data::Cito::BasketHeader &header);
    void confirmed();
    void emptied();
    void materialsCreated();
    void unsignedDocuments(const QStringList &documentIds);

private:
    friend class CitoBasketManagerPrivate;
    CitoBasketManagerPrivate *d;
};

// The visit types (work types) whose supplier service group (visitTypes.desc5) is one of these.
QSet<quint8> workTypes(const Data::Cito::ProductServiceGroupList &serviceGroups);
