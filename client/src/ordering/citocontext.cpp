/*
 * Relays requests to the supplier's service and keeps what comes back. A call passes through
 * request() to send(), which adds the virtual contextParameters(), hands the copy to the socket
 * and lets handleResponse() derive the status from the answer. Client and products are answered
 * from memory once known and asked for otherwise, while groups and document headers are known only
 * after someone has cached them. The managers and models are created on first use, and those
 * listening to resetRequested fetch their data anew.
 */
#include "client/src/ordering/citocontext.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citoclientsmodel.h"
#include "client/src/ordering/citocontext_p.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/ordering/materialsorderquantitydialog.h"
#include "data/stream/requesttype.h"

CitoContextPrivate::CitoContextPrivate(CitoContext *context) : q(context) {}

CitoContextPrivate::~CitoContextPrivate()
{
    // The context owns these objects although they get no parent here. They go while the
    // CitoContext they were given still exists, since its destructor deletes this object; deleting
    // one that was never created (null) does nothing.
    delete productGroupsModel;
    delete clientsModel;
    delete basketManager;
    delete basketItemsModel;
    delete backOrderManager;
}

void CitoContextPrivate::setClient(const Data::Cito::Client &newClient)
{
    client = newClient;
}

void CitoContextPrivate::setStatus(CitoContext::Status newStatus)
{
    if (status == newStatus)
        return;
    status = newStatus;
    emit q->statusChanged(newStatus);
}

void CitoContextPrivate::handleResponse(const Data::Response &response)
{
    // An answer without this parameter yields an invalid QVariant, which toBool() reads as false,
    // so it sets the status back to Online.
    const bool upstreamError = response.parameter(QStringLiteral("_info[upstream_error]")).toBool();
    setStatus(upstreamError ? CitoContext::UpstreamError : CitoContext::Online);
}

CitoContext::CitoContext(int clinicId) : d(new CitoContextPrivate(this))
{
    d->clinicId = clinicId;
}

CitoContext::~CitoContext()
{
    delete d;
}

int CitoContext::clinicId() const
{
    return d->clinicId;
}

void CitoContext::setClinicId(int clinicId)
{
    d->clinicId = clinicId;
}

CitoContext::Status CitoContext::status() const
{
    return d->status;
}

bool CitoContext::isEnabled() const
{
    if (!CitoSettings::isEnabled())
        return false;
    const Data::Clinic clinic = ClinicListModel::clinic(uint(d->clinicId));
    bool numeric = false;
    // The client number is stored as text: an empty or non-numeric value fails the conversion, "0"
    // converts but counts as no client, and "1204" passes. The username may then come from the
    // clinic or, failing that, from the firm.
    const int clientId = clinic.parameter(QStringLiteral("Cito/clientId")).toString().toInt(&numeric);
    if (!numeric || clientId == 0)
        return false;
    if (!clinic.parameter(QStringLiteral("Cito/username")).toString().isEmpty())
        return true;
    return !Socket::value("Cito/username", Data::FirmLevel).toString().isEmpty();
}

Future<Data::Response> CitoContext::send(const Data::Request &request)
{
    const QVariantMap parameters = contextParameters();
    // With nothing to name the sender, or no socket, the caller gets a future that is already
    // finished and canceled, so its onCanceled path handles this like any other canceled call. The
    // base context always has one parameter; the transient one has none without a username.
    if (parameters.isEmpty() || !Socket::instance()) {
        QFutureInterface<Data::Response> canceled;
        canceled.reportStarted();
        canceled.reportCanceled();
        canceled.reportFinished();
        return Future<Data::Response>(canceled.future());
    }
    Data::Request copy(request);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        copy.setParameter(it.key(), it.value());
    const Future<Data::Response> answer = Socket::instance()->send(copy, TimeoutMs);
    answer.then(d, &CitoContextPrivate::handleResponse);
    return answer;
}

Future<Data::Cito::Client> CitoContext::client()
{
    // Id 0 marks a client that has not arrived; setClient() stores the answer, after which no
    // further request is sent until reset().
    if (d->client.id() != 0)
        return Future<Data::Cito::Client>::ready(d->client);
    const Future<Data::Cito::Client> answer = request<Data::Cito::Client>(Data::Request(Data::CitoClientType));
    answer.then(d, &CitoContextPrivate::setClient);
    return answer;
}

Data::Cito::Client CitoContext::currentClient() const
{
    return d->client;
}

bool CitoContext::hasClient() const
{
    return d->client.id() != 0;
}

// Looks in the cache, then among the pending requests, and only then asks. If product 42 is wanted
// by two rows before its answer arrives, the second call gets the first one's future and a single
// request goes out. Id 0 in an answer means that no product came, so it is never cached here.
Future<Data::Cito::Product> CitoContext::product(qint64 id)
{
    const auto cached = d->products.constFind(id);
    if (cached != d->products.constEnd())
        return Future<Data::Cito::Product>::ready(cached.value());
    const auto pending = d->pendingProducts.constFind(id);
    if (pending != d->pendingProducts.constEnd()) {
        const Future<Data::Cito::Product> shared = pending.value();
        if (!shared.isFinished())
            return shared;
        // Answered, its continuation not yet run: a product is taken, a failure asked again.
        const Data::Cito::Product answered = shared.isCanceled() || shared.resultCount() < 1 ? Data::Cito::Product() : shared.result();
        d->pendingProducts.remove(id);
        if (answered.id() != 0) {
            cacheProduct(answered);
            return Future<Data::Cito::Product>::ready(answered);
        }
    }
    Data::Request ask(Data::CitoProductType);
    ask.setParameter(QStringLiteral("id"), QVariant(qint64(id)));
    const Future<Data::Cito::Product> answer = request<Data::Cito::Product>(ask);
    QPointer<CitoContextPrivate> guard(d);
    // A failed or empty answer is not cached: the pending entry goes, so the next call asks again.
    answer.then(this, [this, guard, id](const Data::Cito::Product &product) {
        // The private object is deleted in the context's destructor, before the QObject part of
        // the context is gone; the guard is null from then on.
        if (!guard)
            return;
        // Only an answered entry goes: a newer request of the id may be pending by now.
        const auto entry = d->pendingProducts.constFind(id);
        if (entry != d->pendingProducts.constEnd() && entry.value().isFinished())
            d->pendingProducts.remove(id);
        if (product.id() != 0)
            cacheProduct(product);
    });
    answer.onCanceled(this, [this, guard, id] {
        const auto entry = guard ? d->pendingProducts.constFind(id) : d->pendingProducts.constEnd();
        if (guard && entry != d->pendingProducts.constEnd() && entry.value().isFinished())
            d->pendingProducts.remove(id);
    });
    // Should the future already be finished here, the entry is not a trap: the next call sees that
    // it is finished, removes it and uses its product or asks again.
    d->pendingProducts.insert(id, answer);
    return answer;
}

Future<Data::Cito::ProductGroup> CitoContext::productGroup(const QString &id)
{
    return Future<Data::Cito::ProductGroup>::ready(d->groups.value(id));
}

Future<Data::Cito::DocumentHeader> CitoContext::documentHeader(const QString &id)
{
    return Future<Data::Cito::DocumentHeader>::ready(d->headers.value(id));
}

// The pending entry goes with the insert, as the next product() call finds the cached record
// first. Callers that already hold the shared future keep it.
void CitoContext::cacheProduct(const Data::Cito::Product &product)
{
    d->products.insert(product.id(), product);
    d->pendingProducts.remove(product.id());
}

void CitoContext::cacheProductGroup(const Data::Cito::ProductGroup &group)
{
    d->groups.insert(group.id(), group);
}

void CitoContext::cacheDocumentHeader(const Data::Cito::DocumentHeader &header)
{
    d->headers.insert(header.id(), header);
}

void CitoContext::cacheDocumentHeaderList(const Data::Cito::DocumentHeaderList &headers)
{
    for (const Data::Cito::DocumentHeader &header : headers)
        cacheDocumentHeader(header);
}

// Forgets the client and cached records before announcing the reset, so that listeners who ask
// again during the signal do not get the old ones. Since the client's id is 0 again, the closing
// client() call sends a new request.
void CitoContext::reset()
{
    d->client = Data::Cito::Client();
    d->products.clear();
    d->pendingProducts.clear();
    d->headers.clear();
    d->setStatus(Online);
    emit resetRequested();
    client();
}

CitoBackOrderManager *CitoContext::backOrderManager()
{
    if (!d->backOrderManager)
        d->backOrderManager = new CitoBackOrderManager(this);
    return d->backOrderManager;
}

CitoBasketItemsModel *CitoContext::basketItemsModel()
{
    if (!d->basketItemsModel)
        d->basketItemsModel = new CitoBasketItemsModel(this);
    return d->basketItemsModel;
}

CitoBasketManager *CitoContext::basketManager()
{
    if (!d->basketManager)
        d->basketManager = new CitoBasketManager(this);
    return d->basketManager;
}

CitoClientsModel *CitoContext::clientsModel()
{
    // The model starts its request in its constructor, so the first call of this method already
    // sends one. The context keeps ownership of the returned pointer.
    if (!d->clientsModel)
        d->clientsModel = new CitoClientsModel(this);
    return d->clientsModel;
}

CitoProductGroupsModel *CitoContext::productGroupsModel()
{
    if (!d->productGroupsModel)
        d->productGroupsModel = new CitoProductGroupsModel(this);
    return d->productGroupsModel;
}

QVariantMap CitoContext::contextParameters() const
{
    return {{QStringLiteral("ctx[clinic_id]"), d->clinicId}};
}

CitoOrderingContext::BasketChange CitoContext::setQuantity(qint64 productId, int quantity)
{
    BasketChange change;
    // A negative quantity never reaches the basket model and returns a default BasketChange; 0 is
    // passed on like any other quantity.
    if (quantity < 0)
        return change;
    const Data::Cito::BasketItemChangeResponse answer = basketItemsModel()->setProductQuantity(productId, quantity);
    change.success = answer.ok();
    change.message = answer.message();
    change.availableQuantity = answer.availableQuantity();
    change.orderedQuantity = answer.orderedQuantity();
    return change;
}

bool CitoContext::backOrdersAllowed() const
{
    // False until the client record has arrived, and again after reset() until the new one does.
    return d->client.id() != 0 && d->client.backOrdersAllowed();
}

// Rebuilds a change response from the refused change because the dialog takes that type. The two
// output values are written only when the dialog is accepted; on false they keep what the caller
// put there. Both pointers must be valid.
bool CitoContext::chooseOrderQuantity(const BasketChange &refused, int requested, int *inStock, int *backOrder)
{
    MaterialsOrderQuantityDialog dialog;
    Data::Cito::BasketItemChangeResponse answer;
    answer.setMessage(refused.message);
    answer.setAvailableQuantity(refused.availableQuantity);
    answer.setOrderedQuantity(refused.orderedQuantity);
    dialog.setChangeResponse(answer);
    dialog.setWantedQuantity(requested);
    MaterialsOrderQuantityDialog::run(&dialog);
    if (dialog.choice() != MaterialsOrderQuantityDialog::Accepted)
        return false;
    *inStock = dialog.quantity();
    *backOrder = dialog.backOrderQuantity();
    return true;
}

void CitoContext::addBackOrder(qint64 productId, int quantity)
{
    // Zero is ignored, so a caller can pass on the back order part of a chosen quantity without
    // testing it first.
    if (quantity > 0)
        backOrderManager()->addBackOrder(productId, quantity);
}

CitoTransientContext::CitoTransientContext() : CitoContext(0) {}

void CitoTransientContext::setUser(const QString &username, int clinicId)
{
    if (username == m_username && clinicId == this->clinicId())
        return;
    // Both values are stored before the signal, because a listener such as the clients model sends
    // its request from within it and must go out under the new username. Setting the same pair
    // again does nothing.
    setClinicId(clinicId);
    m_username = username;
    emit resetRequested();
}

QVariantMap CitoTransientContext::contextParameters() const
{
    // The empty map is what makes send() cancel instead of asking. The clinic id is not sent from
    // here.
    if (m_username.isEmpty())
        return {};
    return {{QStringLiteral("ctx[flush]"), true}, {QStringLiteral("ctx[username]"), m_username}};
}
