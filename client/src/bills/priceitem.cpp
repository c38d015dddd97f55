/*
 * Keeps the two sides of each parent and child link in step: appendChild() and removeChild()
 * change both the child list and the parent pointer. Destruction runs down the tree but does not
 * unlink an item from its parent, so take a child out with removeChild() before deleting it alone.
 */
#include "client/src/bills/priceitem.h"

PriceItem::PriceItem(const Data::Price &price, PriceItem *parent) : m_price(price), m_parent(nullptr)
{
    if (parent)
        parent->appendChild(this);
}

PriceItem::~PriceItem()
{
    deleteChildren();
}

PriceItem *PriceItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int PriceItem::row() const
{
    return m_parent ? m_parent->m_children.indexOf(const_cast<PriceItem *>(this)) : -1;
}

void PriceItem::appendChild(PriceItem *child)
{
    if (child->m_parent)
        child->m_parent->m_children.removeOne(child);
    child->m_parent = this;
    m_children.append(child);
}

void PriceItem::deleteChildren()
{
    const QList<PriceItem *> children = m_children;
    m_children.clear();
    qDeleteAll(children);
}

PriceItem *PriceItem::removeChild(quint16 tmpId)
{
    if (tmpId == 0)
        return nullptr;
    for (int i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i)->tmpId == tmpId) {
            PriceItem *child = m_children.takeAt(i);
            child->m_parent = nullptr;
            return child;
        }
    }
    return nullptr;
}
