/*
 * Paints each cell in the usual way and then draws the chosen edges over it, so that the cell's
 * background cannot cover the lines.
 */
#include "client/src/kit/griddelegate.h"

#include <QPainter>

GridDelegate::GridDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_pen(QColor(204, 204, 204), 1, Qt::SolidLine)
{
}

// Edges combine as bits: Right and Bottom give 2 + 4 = 6. With 0, the initial value, no line is
// drawn.
void GridDelegate::setLines(int edges)
{
    m_edges = edges;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    painter->setPen(m_pen);
    if (m_edges & Left)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (m_edges & Right)
        painter->drawLine(r.topRight(), r.bottomRight());
    if (m_edges & Top)
        painter->drawLine(r.topLeft(), r.topRight());
    if (m_edges & Bottom)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}
