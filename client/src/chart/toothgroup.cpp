/*
 * Draws one chart position as a stack of picture, number and surfaces, reports hover to the scene,
 * and lets a visit chart start a drag of the tooth's record. The base class keeps the tooth, the
 * active flag and the links to both neighbours, while ToothGroup builds the three child items and
 * stacks them. A new tooth number reaches updateChildren, which refreshes the children and then
 * calls updateLayout, and that sets the group's rectangle. A group must be laid out and placed
 * before the next one is linked to it, because the new position comes from its rectangle.
 */
#include "client/src/chart/toothgroup.h"

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothsides.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyleOptionGraphicsItem>

AbstractToothGroup::AbstractToothGroup(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsFocusable);
}

AbstractToothGroup::~AbstractToothGroup() = default;

// The scene indexes items by their bounding rectangle, so it has to be told before m_rect changes;
// the other order leaves stale areas on screen.
void AbstractToothGroup::setGroupRect(const QRectF &rect)
{
    prepareGeometryChange();
    m_rect = rect;
}

void AbstractToothGroup::setTooth(Data::Tooth *tooth)
{
    m_tooth = tooth;
    if (tooth)
        updateChildren(tooth->isDeciduous());
}

// Works only when the tooth number differs from the last one handled, so repeated calls cost
// nothing and cause no new layout. At a molar position a deciduous tooth has nothing to show, so
// all children but the number are hidden there.
void AbstractToothGroup::updateChildren(bool deciduous)
{
    if (!m_tooth || m_tooth->toothId() == m_lastToothId)
        return;
    m_lastToothId = m_tooth->toothId();
    for (QGraphicsItem *child : childItems()) {
        if (child->type() == ToothNumberType)
            continue;
        if (m_tooth->isMolarPosition())
            child->setVisible(!deciduous);
        else
            child->update();
    }
    updateLayout();
}

void AbstractToothGroup::setActive(bool active)
{
    m_active = active;
    for (QGraphicsItem *child : childItems())
        child->setEnabled(active);
}

// Links both directions and moves this group to the neighbour's top right corner. With the
// neighbour at x 100 and 40 wide, a group at x 10 sees that corner at 130 in its own coordinates,
// and 10 + 130 puts it at 140.
void AbstractToothGroup::setPreviousGroup(AbstractToothGroup *group)
{
    m_previousGroup = group;
    if (!group)
        return;
    group->m_nextGroup = this;
    const QRectF r = group->boundingRect();
    setPos(pos() + mapFromItem(group, r.topRight()));
}

void AbstractToothGroup::setAction(quint8 actionGroup, quint8 sideId, quint8 action)
{
    AbstractToothScene::recordAction(this, m_tooth, actionGroup, sideId, action);
}

void AbstractToothGroup::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_active && focusItem())
        painter->drawRect(m_rect);
}

bool AbstractToothGroup::sceneEvent(QEvent *event)
{
    auto *scene = qobject_cast<AbstractToothScene *>(this->scene());
    switch (int(event->type())) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        return true;
    case QEvent::GraphicsSceneHoverEnter:
        if (scene)
            emit scene->activateObject(m_tooth);
        return true;
    case QEvent::GraphicsSceneHoverLeave: {
        // When the pointer leaves, the row's focused tooth becomes the active one again, or none
        // if nothing has the focus. The type check has to come before the static_cast.
        Data::Tooth *active = nullptr;
        if (parentItem() && parentItem()->type() == TeethRowType)
            if (AbstractToothGroup *group = static_cast<AbstractTeethGroup *>(parentItem())->focusedGroup())
                active = group->tooth();
        if (scene)
            emit scene->activateObject(active);
        return true;
    }
    case ToothEvent::EventType: {
        auto *e = static_cast<ToothEvent *>(event);
        e->accept();
        // Action group 0 marks a change of the tooth itself, whose number may now be different;
        // events for other groups or objects are accepted without any work here.
        if (e->actionGroupId() == 0 && m_tooth && m_tooth->objectId() == e->objectId())
            updateChildren(m_tooth->isDeciduous());
        return true;
    }
    default:
        return QGraphicsItem::sceneEvent(event);
    }
}

ToothGroup::ToothGroup(quint8 visit, Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent)
    : AbstractToothGroup(parent), m_visit(visit != 0)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemIsFocusable, !m_visit);
    m_toothItem = new GraphicsToothItem(renderer, this);
    m_number = new GraphicsToothNumber(this);
    m_sides = new GraphicsToothSides(renderer, this);
    m_toothItem->setData(1, !m_visit);
    m_toothItem->setData(0, !m_visit);
    m_toothItem->setTooth(tooth);
    m_number->setTooth(tooth);
    m_sides->setTooth(tooth);
    m_tooth = tooth;
    if (tooth)
        updateChildren(tooth->isDeciduous());
}

ToothGroup::~ToothGroup() = default;

// Stacks from top to bottom: number, surfaces, picture for a lower tooth, and the reverse for an
// upper one. Each item is placed under the bottom edge of the one before, so the order of the
// calls matters.
void ToothGroup::updateLayout()
{
    auto below = [](QGraphicsItem *item, QGraphicsItem *previous) {
        item->setPos(0, previous->mapToParent(previous->boundingRect().bottomLeft()).y());
    };
    if (m_tooth && m_tooth->isLower()) {
        m_number->setPos(0, 0);
        below(m_sides, m_number);
        below(m_toothItem, m_sides);
    } else {
        m_toothItem->setPos(0, 0);
        below(m_sides, m_toothItem);
        below(m_number, m_sides);
    }
    setGroupRect(childrenBoundingRect());
}

void ToothGroup::setActive(bool active)
{
    m_active = active;
    const bool editable = active && !m_visit;
    m_toothItem->setActive(editable);
    m_number->setEnabled(editable);
    m_sides->setEnabled(editable);
    updateLayout();
}

// Scene event filters work only between items of the same scene, so they are installed once the
// group has entered one. A null scene in the value means the group was removed.
QVariant ToothGroup::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSceneHasChanged && m_visit && value.value<QGraphicsScene *>()) {
        m_toothItem->installSceneEventFilter(this);
        m_number->installSceneEventFilter(this);
        m_sides->installSceneEventFilter(this);
    }
    return AbstractToothGroup::itemChange(change, value);
}

bool ToothGroup::sceneEventFilter(QGraphicsItem *, QEvent *event)
{
    if (event->type() != QEvent::GraphicsSceneMouseMove)
        return false;
    auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
    // Moves over the children are swallowed, and past the system's drag distance they are handed
    // to the group's own handler, which decides on the drag.
    if ((e->scenePos() - e->buttonDownScenePos(Qt::LeftButton)).manhattanLength() > QApplication::startDragDistance())
        sceneEvent(event);
    return true;
}

bool ToothGroup::canStartDrag(const QPointF &moved) const
{
    return m_visit && m_tooth && moved.manhattanLength() >= QApplication::startDragDistance()
           && !m_tooth->sideActions().isEmpty();
}

const QString ToothGroup::DragOriginFormat = QStringLiteral("application/x-zuvelo-origin");

QByteArray ToothGroup::dragOrigin()
{
    // The static is filled on the first call and stays the same until the process ends, so a drop
    // handler can compare it with the bytes in the mime data.
    static const QByteArray origin = [] {
        QByteArray bytes(16, '\0');
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }();
    return origin;
}

QByteArray ToothGroup::dragPayload(const Data::Tooth &tooth)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << tooth;
    return bytes;
}

bool ToothGroup::sceneEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
        if (canStartDrag(e->scenePos() - e->buttonDownScenePos(Qt::LeftButton))) {
            startDrag(e->widget());
            return true;
        }
        return AbstractToothGroup::sceneEvent(event);
    }
    case QEvent::GraphicsSceneMousePress:
        // The item that accepts the press becomes the mouse grabber and so receives the moves from
        // which a drag starts.
        if (m_visit)
            event->accept();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        unsetCursor();
        return true;
    default:
        return AbstractToothGroup::sceneEvent(event);
    }
}

void ToothGroup::startDrag(QWidget *widget)
{
    setCursor(Qt::ClosedHandCursor);
    auto *drag = new QDrag(widget);
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-tooth"), dragPayload(*m_tooth));
    mime->setData(DragOriginFormat, dragOrigin());
    drag->setMimeData(mime);
    QPixmap pixmap(qRound(m_rect.width()), qRound(m_rect.height()));
    pixmap.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
        QStyleOptionGraphicsItem option;
        for (QGraphicsItem *child : childItems()) {
            painter.save();
            painter.setTransform(child->itemTransform(this), true);
            painter.translate(-m_rect.topLeft());
            child->paint(&painter, &option, nullptr);
            painter.restore();
        }
    }
    drag->setPixmap(pixmap);
    drag->exec(Qt::MoveAction);
    // exec returns only after the drop or a cancel, and the drag takes the mouse release, so the
    // cursor is restored here as well.
    unsetCursor();
}
