#pragma once

#include "client/lib/future/future.h"
#include "client/src/kit/citoorderingcontext.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "data/supplier/citorecords.h"

#include <QObject>
#include <QVariantMap>

class CitoBackOrderManager;
class CitoBasketItemsModel;
class CitoBasketManager;
class CitoClientsModel;
class CitoProductGroupsModel;
class CitoContextPrivate;

// The clinic's gateway to the supplier's ordering service, which the practice server relays:
// every ordering request goes out through send(), which names the clinic (or, in a transient
// context, the username) the server acts for and watches each answer for the marker that the
// supplier's side failed. It caches what the ordering screens ask for again and again and owns
// the clinic's basket, back orders and their models.
class CitoContext : public QObject, public CitoOrderingContext
{
    Q_OBJECT

public:
    enum Status { Online = 0, UpstreamError = 1 };
    Q_ENUM(Status)

    // The supplier's own answer time plus the relay's; no link message box for these calls.
    static constexpr int TimeoutMs = 6500;

    explicit CitoContext(int clinicId);
    ~CitoContext() override;

    int clinicId() const;
    void setClinicId(int clinicId);
    Status status() const;
    // Ordering is switched on for the firm and the clinic has a client number and a username.
    bool isEnabled() const;

    Future<Data::Response> send(const Data::Request &request);
    // The answer's data as T; an empty T for a failed call or another record.
    template <class T>
    Future<T> request(const Data::Request &request)
    {
        return send(request).then([](const Data::Response &response) { return response.data().value<T>(); });
    }

    Future<Data::Cito::Client> client();
    Data::Cito::Client currentClient() const;
    // Whether the client record has arrived (a number other than 0).
    bool hasClient() const;
    Future<Data::Cito::Product> product(qint64 id);
    // From the cache only; an empty record when not cached. Never sends.
    Future<Data::Cito::ProductGroup> productGroup(const QString &id);
    Future<Data::Cito::DocumentHeader> documentHeader(const QString &id);

    void reset();

    CitoBackOrderManager *backOrderManager();
    CitoBasketItemsModel *basketItemsModel();
    CitoBasketManager *basketManager();
    CitoClientsModel *clientsModel();
    // The shared group tree; its "MMKK" sub-groups are what the products model pages.
    CitoProductGroupsModel *productGroupsModel();

    virtual QVariantMap contextParameters() const;

    // The basket quantity cell's view of the context.
    BasketChange setQuantity(qint64 productId, int quantity) override;
    bool backOrdersAllowed() const override;
    bool chooseOrderQuantity(const BasketChange &refused, int requested, int *inStock, int *backOrder) override;
    void addBackOrder(qint64 productId, int quantity) override;

public slots:
    void cacheProduct(const Data::Cito::Product &product);
    void cacheProductGroup(const Data::Cito::ProductGroup &group);
    void cacheDocumentHeader(const Data::Cito::DocumentHeader &header);
    void cacheDocumentHeaderList(const Data::Cito::DocumentHeaderList &headers);

signals:
    void resetRequested();
    void statusChanged(CitoContext::Status status);

private:
    friend class CitoContextPrivate;
    CitoContextPrivate *d;
};

// A context bound to a username that is being typed on the clinics settings page, before it is
// saved: the server looks up that username's client accounts. Without a username it sends
// nothing.
class CitoTransientContext : public CitoContext
{
    Q_OBJECT

public:
    CitoTransientContext();

    QString username() const { return m_username; }
    void setUser(const QString &username, int clinicId);

    QVariantMap contextParameters() const override;

private:
    QString m_username;
};

Q_DECLARE_METATYPE(CitoContext::Status)
