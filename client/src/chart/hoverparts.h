#pragma once

// The hover handling the chart's small controls share: the part under the pointer (an arrow, a
// side, a furcation region, or the whole item) is remembered and drawn highlighted.

#include <QGraphicsSceneHoverEvent>

template <class Item>
class HoverParts : public Item
{
public:
    using Item::Item;

    static constexpr int NoPart = -1;

    // The part under the pointer, NoPart while it is elsewhere.
    int hoveredPart() const { return m_hoveredPart; }
    bool isHovered() const { return m_hoveredPart != NoPart; }

protected:
    // The part at pos in item coordinates, NoPart for none; an item of one part is 0 throughout.
    virtual int partAt(const QPointF &) const { return 0; }
    // Whether crossing a gap between parts keeps the last one lit (the markers' sides and
    // regions do, so the highlight does not flicker over their borders).
    void setHoverKeepsLastPart(bool keep) { m_keepLastPart = keep; }

    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override { hoverMoveEvent(event); }

    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override
    {
        const int part = partAt(event->pos());
        if (part == m_hoveredPart || (part == NoPart && m_keepLastPart))
            return;
        m_hoveredPart = part;
        this->update();
    }

    void hoverLeaveEvent(QGraphicsSceneHoverEvent *) override
    {
        m_hoveredPart = NoPart;
        this->update();
    }

private:
    int m_hoveredPart = NoPart;
    bool m_keepLastPart = false;
};
