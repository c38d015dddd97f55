/*
 * Draws a tooth's number and the diagram of its surfaces, and turns clicks on them into changes of
 * the shared tooth record. Surface outlines come from the renderer by element id and are kept
 * under side keys; the same keys serve hit testing, colouring and the actions given to the context
 * menu. The diagram's paint compares the tooth with the state it was last built from, so changes
 * made elsewhere are picked up at the next repaint. Teeth with an object id above 16 are shown
 * through a mirror transform.
 */
#include "client/src/chart/toothsides.h"

#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

namespace {

// A left-right mirror image within the width: the translation by the width after a half turn
// about the Y axis.
QTransform mirrored(qreal width)
{
    // x becomes width - x: at width 44 the point 10 goes to 34, and a second pass brings it back
    // to 10, so the transform also undoes itself.
    return QTransform(-1, 0, 0, 1, width, 0);
}

// The numbers' two cursors, made from their pictures once for the session: a chart sets one on
// each of its numbers, and a long diary shows many charts.
const QCursor &numberCursor(const char *path)
{
    // Keyed by the path's text, not its address, because the pointer is turned into a QByteArray.
    // The hash is never deleted, so no cursor is destroyed after the application object at exit.
    static auto *cursors = new QHash<QByteArray, QCursor>;
    auto it = cursors->find(path);
    if (it == cursors->end())
        it = cursors->insert(path, QCursor(QPixmap(QString::fromLatin1(path)), 1, 1));
    return *it;
}

} // namespace

GraphicsToothNumber::GraphicsToothNumber(QGraphicsItem *parent) : AbstractToothShapeItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setRect(0, 0, 44, 20);
}

GraphicsToothNumber::~GraphicsToothNumber() = default;

void GraphicsToothNumber::setTooth(Data::Tooth *tooth)
{
    AbstractToothShapeItem::setTooth(tooth);
    updateCursor();
}

void GraphicsToothNumber::updateCursor()
{
    if (!isEnabled() || !tooth()) {
        unsetCursor();
        return;
    }
    // Has to run before numberCursor, which keeps the first cursor made for a path: a picture that
    // could not be loaded then would stay blank for the session.
    initChartResources();
    // The cursor shows what a click would turn the tooth into: 51 gets the adult picture, 11 the
    // child one.
    setCursor(numberCursor(tooth()->toothId() > 49 ? ":/images/images/adult_tooth_32x32.png"
                                                   : ":/images/images/child_tooth_32x32.png"));
}

QVariant GraphicsToothNumber::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemEnabledHasChanged)
        updateCursor();
    return QGraphicsItem::itemChange(change, value);
}

void GraphicsToothNumber::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    Data::Tooth *t = tooth();
    if (!t || clippedAway(painter, boundingRect()))
        return;
    const QRectF r = boundingRect();
    const quint8 state = t->groupAction(3);
    painter->setOpacity(state == 3 || state == 4 ? 0.2 : 1.0);
    if (m_hovered)
        painter->drawRect(r);
    if (t->isDeciduous()) {
        painter->save();
        painter->setPen(Qt::NoPen);
        // setOpacity replaces the value set above and does not multiply it: the mark gets 0.3 even
        // on a tooth faded to 0.2.
        if (t->isMolarPosition())
            painter->setOpacity(0.3);
        painter->setBrush(QColor(QStringLiteral("#ffb5c5")));
        painter->drawRoundedRect(QRectF(r.x() + 10, r.y() + 2, r.width() - 20, r.height() - 4), 90, 90, Qt::RelativeSize);
        painter->restore();
        if (t->isMolarPosition())
            return;
    }
    painter->setPen(Qt::black);
    QFont font = painter->font();
    font.setWeight(75);
    font.setPointSize(10);
    painter->setFont(font);
    drawCentredText(painter, r, QString::number(t->toothId()));
}

bool GraphicsToothNumber::sceneEvent(QEvent *event)
{
    Data::Tooth *t = tooth();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // Accepting the press makes this item the mouse grabber; without it the release that does
        // the swap would not be delivered here.
        event->accept();
        return true;
    case QEvent::GraphicsSceneMouseRelease: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
        if (!t || (e->buttonDownPos(Qt::LeftButton) - e->pos()).manhattanLength() > QApplication::startDragDistance())
            return QGraphicsItem::sceneEvent(event);
        const quint8 number = t->toothId();
        // The two numberings lie 40 apart: 11 becomes 51, and a second click brings 51 back to 11.
        t->setToothId(number <= 50 ? quint8(number + 40) : quint8(number - 40));
        t->setSideActions({});
        t->setAdditional({});
        t->setSideAction(3, 0, t->sideAction(3, 0));
        setAction(0, 0, t->sideAction(0, 0));
        setAction(3, 0, t->sideAction(3, 0));
        updateCursor();
        if (parentItem())
            parentItem()->update();
        return true;
    }
    case QEvent::GraphicsSceneHoverEnter: {
        QToolTip::showText(QPoint(), QString());
        if (t) {
            const QString text = t->toothId() < 50 ? QObject::tr("jäävhamba muutmine piimahambaks")
                                                   : QObject::tr("piimahamba muutmine jäävhambaks");
            QToolTip::showText(static_cast<QGraphicsSceneHoverEvent *>(event)->screenPos(), text);
        }
        m_hovered = true;
        update();
        return true;
    }
    case QEvent::GraphicsSceneHoverLeave:
        QToolTip::showText(QPoint(), QString());
        m_hovered = false;
        update();
        return true;
    default:
        return QGraphicsItem::sceneEvent(event);
    }
}

GraphicsToothSides::GraphicsToothSides(QObject *renderer, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_renderer(qobject_cast<ToothRenderer *>(renderer))
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

GraphicsToothSides::~GraphicsToothSides() = default;

void GraphicsToothSides::setTooth(Data::Tooth *tooth)
{
    // The old mirror is undone with the old width before m_rect changes. Transforms accumulate
    // here, so mirroring at 52 and then at 44 would leave the diagram unmirrored and shifted by 8.
    if (m_tooth && m_tooth->objectId() > 16)
        setTransform(mirrored(m_rect.width()), true);
    m_tooth = tooth;
    prepareGeometryChange();
    m_rect.setWidth(tooth && tooth->isMolarPosition() ? 52 : 44);
    if (tooth && tooth->objectId() > 16)
        setTransform(mirrored(m_rect.width()), true);
    rebuild();
}

void GraphicsToothSides::rebuild()
{
    prepareGeometryChange();
    m_shape = QPainterPath();
    m_sides.clear();
    if (!m_tooth)
        return;
    // Noted before the early return below, so that a tooth without surfaces to show does not make
    // paint rebuild at every repaint.
    m_lastToothId = m_tooth->toothId();
    m_lastSideActions = m_tooth->sideActions();
    if (m_tooth->groupAction(3) == 4 || m_tooth->groupAction(7) != 0 || !m_renderer)
        return;
    const QString tooth = QStringLiteral("side_") + QString::number(m_tooth->rightSideToothId()) + QLatin1Char('_');
    for (int s = 1; s <= 5; ++s) {
        const QString side = tooth + QString::number(s);
        const QPainterPath whole = m_renderer->path(side);
        // A surface is either one outline or two parts: surface 3 is kept under key 3, or under 32
        // and 34 from the elements ending in _3_2 and _3_4. Key 0 is never used, which leaves it
        // free to mean no surface.
        if (!whole.isEmpty()) {
            m_sides.insert(quint8(s), whole);
        } else {
            m_sides.insert(quint8(10 * s + 2), m_renderer->path(side + QStringLiteral("_2")));
            m_sides.insert(quint8(10 * s + 4), m_renderer->path(side + QStringLiteral("_4")));
        }
    }
    // In the other states that get this far the shape stays empty, so the surfaces are still drawn
    // but the pointer finds nothing to hit.
    const quint8 state = m_tooth->groupAction(3);
    if (state == 0 || state == 1)
        for (const QPainterPath &side : qAsConst(m_sides))
            m_shape.addPath(side);
}

// pos is in item coordinates, where Qt has already undone the mirror, so it can be tested against
// the unmirrored outlines.
quint8 GraphicsToothSides::sideAt(const QPointF &pos) const
{
    for (auto it = m_sides.constBegin(); it != m_sides.constEnd(); ++it)
        if (it.value().contains(pos))
            return it.key();
    return 0;
}

void GraphicsToothSides::updateHover(const QPointF &pos)
{
    const quint8 side = sideAt(pos);
    if (side == m_hoveredSide)
        return;
    m_hoveredSide = side;
    SharedToothData::showHoverInfo(1, side);
    update();
}

QColor GraphicsToothSides::sideColor(quint8 side) const
{
    SharedToothData *shared = SharedToothData::instance();
    if (!m_tooth || !shared)
        return QColor(Qt::transparent);
    if (m_tooth->sideAction(1, side) != 0)
        return toothActionColor(shared->toothAction(m_tooth, 1, side));
    if (m_tooth->sideAction(2, side) != 0)
        return toothActionColor(shared->toothAction(m_tooth, 2, side));
    return QColor(Qt::transparent);
}

void GraphicsToothSides::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_tooth)
        return;
    if (m_tooth->toothId() != m_lastToothId || m_tooth->sideActions() != m_lastSideActions)
        rebuild();
    const quint8 state = m_tooth->groupAction(3);
    if (state == 2 || state == 3)
        painter->setOpacity(0.2);
    for (auto it = m_sides.constBegin(); it != m_sides.constEnd(); ++it) {
        painter->setBrush(sideColor(it.key()));
        painter->setPen(QPen(QBrush(Qt::black), it.key() == m_hoveredSide ? 3 : 1.5, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
        painter->drawPath(it.value());
    }
}

// Both callers have checked the scene for null. The redraw signal is connected just for a menu the
// user sees; after a menu applied unseen the caller updates the item itself.
void GraphicsToothSides::connectMenu(ToothContextMenu *menu, bool shown)
{
    auto *scene = qobject_cast<AbstractToothScene *>(this->scene());
    QObject::connect(menu, &ToothContextMenu::changesRecorded, scene, &AbstractToothScene::recordChanges);
    QObject::connect(menu, &ToothContextMenu::triggerDiagnoses, scene, &AbstractToothScene::triggerDiagnoses);
    if (shown)
        QObject::connect(menu, &ToothContextMenu::redraw, scene, [scene] { scene->update(); });
}

bool GraphicsToothSides::sceneEvent(QEvent *event)
{
    auto *scene = qobject_cast<AbstractToothScene *>(this->scene());
    const bool visit = qobject_cast<VisitScene *>(scene) != nullptr;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        event->accept();
        // A press is handled like a move, so with an active selection the actions go to the
        // surface clicked and to those the pointer is dragged over.
        Q_FALLTHROUGH();
    case QEvent::GraphicsSceneMouseMove: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
        m_hoveredSide = sideAt(e->pos());
        const QList<Data::ToothActions> selection = SharedToothData::activeSelection(1);
        if (!selection.isEmpty() && m_hoveredSide != 0 && m_tooth) {
            SharedToothData::showHoverInfo(1, m_hoveredSide);
            if (scene) {
                // This menu is not shown: it applies the selection and passes the recorded changes
                // and diagnoses to the scene. It is connected before applyActions, since signals
                // sent earlier would be lost.
                auto *menu = new ToothContextMenu(1, scene->teeth(), m_tooth, m_hoveredSide, visit);
                connectMenu(menu, false);
                menu->applyActions(selection, m_tooth, false);
                menu->deleteLater();
            }
            update();
            return true;
        }
        return QGraphicsItem::sceneEvent(event);
    }
    case QEvent::GraphicsSceneContextMenu: {
        // The menu needs the surface under the pointer now, which the last hover event may not
        // have given.
        updateHover(static_cast<QGraphicsSceneContextMenuEvent *>(event)->pos());
        if (!scene || m_hoveredSide == 0 || !m_tooth)
            return QGraphicsItem::sceneEvent(event);
        auto *menu = new ToothContextMenu(1, scene->teeth(), m_tooth, m_hoveredSide, visit);
        connectMenu(menu, true);
        menu->showAtCursor();
        menu->deleteLater();
        update();
        return true;
    }
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
        updateHover(static_cast<QGraphicsSceneHoverEvent *>(event)->pos());
        return true;
    case QEvent::GraphicsSceneHoverLeave:
        SharedToothData::clearHoverInfo();
        if (m_hoveredSide != 0) {
            m_hoveredSide = 0;
            update();
        }
        return true;
    default:
        return QGraphicsItem::sceneEvent(event);
    }
}
