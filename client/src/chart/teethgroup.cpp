/*
 * Places the tooth groups of a chart in two rows and passes the active state on to them. Groups
 * must be added in ascending position, because each later one is placed by or linked to one
 * already in the map.
 */
#include "client/src/chart/teethgroup.h"

#include "client/src/chart/toothgroup.h"

AbstractTeethGroup::AbstractTeethGroup(QGraphicsItem *parent) : QGraphicsItem(parent) {}

AbstractTeethGroup::~AbstractTeethGroup() = default;

void AbstractTeethGroup::addGroup(quint8 position, AbstractToothGroup *group)
{
    m_toothGroups.insert(position, group);
    if (position == 1) {
        group->setPos(0, 0);
    } else if (position == 2) {
        if (AbstractToothGroup *first = m_toothGroups.value(1, nullptr))
            group->setPos(first->mapToParent(first->boundingRect().bottomLeft()));
    } else {
        // Odd positions form the upper row and even ones the lower, so the neighbour is two back:
        // 5 follows 3.
        group->setPreviousGroup(m_toothGroups.value(quint8(position - 2), nullptr));
    }
}

AbstractToothGroup *AbstractTeethGroup::focusedGroup() const
{
    if (!m_active)
        return nullptr;
    for (AbstractToothGroup *group : m_toothGroups)
        if (group->focusItem())
            return group;
    return nullptr;
}

void AbstractTeethGroup::setActive(bool active)
{
    m_active = active;
    const QMap<quint8, AbstractToothGroup *> groups = m_toothGroups;
    for (AbstractToothGroup *group : groups)
        group->setActive(active);
}

QRectF AbstractTeethGroup::boundingRect() const
{
    // Position 32 ends the lower row; until it is added the rectangle is empty.
    AbstractToothGroup *last = m_toothGroups.value(32, nullptr);
    if (!last)
        return QRectF();
    return QRectF(QPointF(0, 0), last->mapToParent(last->boundingRect().bottomRight()));
}

TeethGroup::TeethGroup(quint8 visit, const ToothDataList &teeth, QObject *renderer, QGraphicsItem *parent)
    : AbstractTeethGroup(parent)
{
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it) {
        // Key 0 stands for the whole mouth and gets no group.
        if (it.key() == 0)
            continue;
        addGroup(it.key(), new ToothGroup(visit, it.value(), renderer, this));
    }
}
