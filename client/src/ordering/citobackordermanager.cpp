/*
 * Turns a back-order change into one request to the supplier and hands the caller the pending
 * answer. Adding and cancelling share one send path, which also announces the product once the
 * supplier has accepted the change. The line count and the in-stock news are not worked out here:
 * callers push them in and they go on as signals.
 */
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

namespace {
constexpr int ActionDelete = 7;
// The supplier cancels the whole back order for a quantity above any it holds.
constexpr double CancelAllQuantity = 100000000.0;
} // namespace

CitoBackOrderManager::CitoBackOrderManager(CitoContext *context, QObject *parent)
    : QObject(parent), m_context(context)
{
}

CitoBackOrderManager::~CitoBackOrderManager() = default;

// The quantity is a QVariant because adding sends an int and cancelling a double. The signal hangs
// on the same future the caller gets, so a refused change reaches the caller but emits nothing.
Future<Data::Cito::Response> CitoBackOrderManager::sendChange(qint64 productId, int action, const QVariant &quantity)
{
    Data::Request request(Data::CitoBackOrderType);
    request.setAction(action);
    request.setParameter(QStringLiteral("productId"), QVariant(qint64(productId)));
    request.setParameter(QStringLiteral("quantity"), quantity);
    const Future<Data::Cito::Response> answer = m_context->request<Data::Cito::Response>(request);
    answer.then(this, [this, productId](const Data::Cito::Response &response) {
        if (response.ok())
            emit productQuantityChanged(productId);
    });
    return answer;
}

Future<Data::Cito::Response> CitoBackOrderManager::addBackOrder(qint64 productId, int quantity)
{
    return sendChange(productId, Data::AddAction, QVariant(int(quantity)));
}

Future<Data::Cito::Response> CitoBackOrderManager::removeBackOrder(qint64 productId)
{
    return sendChange(productId, ActionDelete, QVariant(CancelAllQuantity));
}

Future<Data::Cito::BasketOrderFillResponse> CitoBackOrderManager::fillBasket()
{
    return m_context->request<Data::Cito::BasketOrderFillResponse>(Data::Request(Data::CitoBasketFromBackOrderType));
}

void CitoBackOrderManager::setOrdersCount(int count)
{
    m_ordersCount = count;
    emit ordersCountChanged(count);
}

// False is silent: no signal tells listeners that nothing is in stock.
void CitoBackOrderManager::reportInStock(bool inStock)
{
    if (inStock)
        emit backorderInStock();
}
