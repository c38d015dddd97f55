#pragma once

#include <QString>
#include <QtGlobal>

// What the basket quantity cell needs of the supplier-ordering context; the ordering window's
// context implements it over its basket, back-order manager and client record.
class CitoOrderingContext
{
public:
    // The answer to a basket quantity change.
    struct BasketChange
    {
        bool success = false;
        QString message;
        // What the supplier can sell from stock, and what is ordered already.
        int availableQuantity = 0;
        int orderedQuantity = 0;
    };

    virtual ~CitoOrderingContext() = default;

    // Asks the server to change (or add) the product's basket line; waits for the answer.
    virtual BasketChange setQuantity(qint64 productId, int quantity) = 0;
    // True only when the clinic's client record has already arrived and allows back orders.
    virtual bool backOrdersAllowed() const = 0;
    // The quantity dialog for a refused change: false when the user rejected it; else the
    // quantities to take from stock and to back-order.
    virtual bool chooseOrderQuantity(const BasketChange &refused, int requested, int *inStock, int *backOrder) = 0;
    virtual void addBackOrder(qint64 productId, int quantity) = 0;
};
