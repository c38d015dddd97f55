#pragma once

// An item of the price-list trees: one price-list item with its child items and its parent.
// An item owns its children; the tree's root is owned by the model that built it.

#include "data/records/price.h"

#include <QList>

class PriceItem
{
public:
    explicit PriceItem(const Data::Price &price = Data::Price(), PriceItem *parent = nullptr);
    ~PriceItem();
    PriceItem(const PriceItem &) = delete;
    PriceItem &operator=(const PriceItem &) = delete;

    Data::Price &price() { return m_price; }
    const Data::Price &price() const { return m_price; }
    void setPrice(const Data::Price &price) { m_price = price; }

    // The child at that row; null outside the children.
    PriceItem *child(int row) const;
    int childCount() const { return m_children.size(); }
    // The position among the parent's children; -1 without a parent.
    int row() const;
    PriceItem *parent() const { return m_parent; }

    // Takes the child over and becomes its parent.
    void appendChild(PriceItem *child);
    void deleteChildren();
    // Takes the first child of that local row out of the children without deleting it; 0 takes none.
    PriceItem *removeChild(quint16 tmpId);

    // A group row: the code is "0" or empty.
    bool isGroup() const { return m_price.code().isEmpty() || m_price.code() == "0"; }

    // The item's row in the local PriceList table; 0 when it has none.
    quint16 tmpId = 0;
    // The Fund's type of the code (the row's HKType).
    quint8 hkType = 0;

private:
    Data::Price m_price;
    PriceItem *m_parent;
    QList<PriceItem *> m_children;
};
