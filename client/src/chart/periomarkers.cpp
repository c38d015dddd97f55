/*
 * Draws the marks and cells of a tooth column and turns clicks and menu choices into recorded
 * action values. The tooth's record holds the value: an item reads it by action group and side,
 * paints from it and writes it back, and a mark between two teeth writes to both. The lookup
 * functions at the top read the shared catalogue for the menus, the cell colours and the step to a
 * cell's next value. Cells and furcations work out their shapes in setTooth(), so that has to run
 * before a click can hit them.
 */
#include "client/src/chart/periomarkers.h"

#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/toothrenderer.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>

// Without a catalogue the hash is empty, so menus have no entries and a click on a cell finds no
// next value.
QHash<quint8, Data::ToothActions> periodontalActions(quint8 actionGroup)
{
    SharedToothData *shared = SharedToothData::instance();
    return shared ? SharedToothData::actionsOfGroup(shared->chartItemActions(), actionGroup)
                  : QHash<quint8, Data::ToothActions>();
}

// QHash promises no order, so the ids are sorted to list menu entries upwards by id.
QList<Data::ToothActions> sortedPeriodontalActions(quint8 actionGroup)
{
    const QHash<quint8, Data::ToothActions> actions = periodontalActions(actionGroup);
    QList<quint8> ids = actions.keys();
    std::sort(ids.begin(), ids.end());
    QList<Data::ToothActions> sorted;
    for (quint8 id : qAsConst(ids))
        sorted << actions.value(id);
    return sorted;
}

// Gives a default-made action when there is no catalogue or no such entry. The QPointer turns null
// when the catalogue is destroyed, so a new one is noticed even at the same address. The test
// looks at the instance, so entries changed inside it do not reach the index.
Data::ToothActions periodontalAction(quint8 actionGroup, quint8 actionId)
{
    // The cells look their actions up on every repaint: an index by group and id, made once for
    // the catalogue instance it was read from.
    static QPointer<SharedToothData> indexed;
    static QHash<quint16, Data::ToothActions> index;
    SharedToothData *shared = SharedToothData::instance();
    if (!shared)
        return Data::ToothActions();
    if (indexed != shared) {
        index.clear();
        const QList<Data::ToothActions> actions = shared->chartItemActions();
        // The last of equal keys wins, as in the group's hash of the menus.
        for (const Data::ToothActions &action : actions)
            index.insert(Data::sideKey(action.actionGroup(), action.actionId()), action);
        indexed = shared;
    }
    return index.value(Data::sideKey(actionGroup, actionId));
}

namespace {

// The chosen entry's data of a menu of action ids, -1 when nothing was chosen.
int execMenu(QMenu *menu, const QPoint &at)
{
    // Takes the menu over: it is deleted on return, after the chosen entry's data has been read.
    QScopedPointer<QMenu> owned(menu);
    QAction *chosen = owned->exec(at);
    return chosen ? chosen->data().toInt() : -1;
}

// The id stored with an entry is what execMenu() hands back. The menu has no parent, so whoever
// calls this has to delete it or pass it to execMenu().
QMenu *describedActionsMenu(quint8 actionGroup, bool icons)
{
    auto *menu = new QMenu;
    for (const Data::ToothActions &entry : sortedPeriodontalActions(actionGroup)) {
        QAction *item = menu->addAction(QStringLiteral("%1 - %2").arg(entry.name(), entry.desc()));
        if (icons)
            item->setIcon(toothActionIcon(entry));
        item->setData(int(entry.actionId()));
    }
    return menu;
}

} // namespace

PBetweenTeethItem::PBetweenTeethItem(quint8 actionGroup, Data::Tooth *first, Data::Tooth *second, const QRectF &rect,
                                     QGraphicsItem *parent)
    : HoverParts<QGraphicsItem>(parent), m_rect(rect), m_actionGroup(actionGroup), m_firstSide(firstSide(first)),
      m_secondSide(secondSide(second)), m_first(first), m_second(second)
{
    setAcceptHoverEvents(true);
    setZValue(1);
}

// Picks the side of the first tooth that faces the second, and secondSide() is its mirror. Object
// ids 13 and 15 give sides 3 and 5, 17 and 19 give 5 and 3, and 15 and 17, where the halves meet,
// give 3 for both. A missing tooth is treated like an id above 16.
quint8 PBetweenTeethItem::firstSide(const Data::Tooth *first)
{
    return first && first->objectId() <= 16 ? 3 : 5;
}

quint8 PBetweenTeethItem::secondSide(const Data::Tooth *second)
{
    return second && second->objectId() <= 16 ? 5 : 3;
}

// The first tooth speaks for the pair, as a click writes the same value to both. Without a first
// tooth the mark counts as unset.
quint8 PBetweenTeethItem::value() const
{
    return m_first ? m_first->sideAction(m_actionGroup, m_firstSide) : 0;
}

QPen PBetweenTeethItem::markerPen() const
{
    if (value() != 0)
        return QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return QPen(isHovered() ? Qt::black : Qt::gray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Switches between 0 and 1, and any other value goes back to 0. Both teeth have to be there,
// because each one keeps the mark on its own side.
void PBetweenTeethItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_first || !m_second)
        return;
    event->accept();
    const quint8 v = value() == 0 ? 1 : 0;
    // Both records hold the new value before either announcement is heard.
    m_first->setSideAction(m_actionGroup, m_firstSide, v);
    m_second->setSideAction(m_actionGroup, m_secondSide, v);
    AbstractToothScene::recordAction(this, m_first, m_actionGroup, m_firstSide, v);
    AbstractToothScene::recordAction(this, m_second, m_actionGroup, m_secondSide, v);
    update();
}

PToothArc::PToothArc(Data::Tooth *first, Data::Tooth *second, QGraphicsItem *parent)
    : PBetweenTeethItem(34, first, second, QRectF(0, 0, 44, 20), parent)
{
}

PToothArc::~PToothArc() = default;

// placeArc() calls this with the column widths; the 44 from the constructor is a starting value.
// prepareGeometryChange() has to come before the rectangle changes, so that the scene drops the
// old bounds.
void PToothArc::setWidth(qreal width)
{
    prepareGeometryChange();
    m_rect.setWidth(width);
}

// Asks both teeth, unlike value(), so a record on either of them keeps the arc row open in an
// inactive chart.
bool PToothArc::isEmpty() const
{
    return (!m_first || m_first->sideAction(34, m_firstSide) == 0)
        && (!m_second || m_second->sideAction(34, m_secondSide) == 0);
}

void PToothArc::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if ((value() != 1 && !isEnabled()) || clippedAway(painter, m_rect))
        return;
    painter->setPen(markerPen());
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. A start of 180
    // draws the lower half of the ellipse for upper teeth, and a start of 0 the upper half for
    // lower teeth or a missing first tooth.
    const bool upperRow = m_first && m_first->isUpper();
    painter->drawArc(m_rect, (upperRow ? 180 : 0) * 16, 180 * 16);
}

PToothLines::PToothLines(Data::Tooth *first, Data::Tooth *second, QGraphicsItem *parent)
    : PBetweenTeethItem(33, first, second, QRectF(0, 0, 6, 117), parent)
{
    // Upper teeth get strokes from the bottom edge upwards, y 117 to 80.4375, and lower teeth from
    // the top downwards, y 0 to 36.5625. The upward case gives the rectangle a negative height,
    // hence normalized().
    const bool upperRow = first && first->isUpper();
    const qreal y0 = upperRow ? m_rect.bottom() : m_rect.top();
    const qreal d = upperRow ? -36.5625 : 36.5625;
    m_lines[0] = QLineF(0, y0, 0, y0 + d);
    m_lines[1] = QLineF(6, y0, 6, y0 + d);
    m_path.addRect(QRectF(QPointF(0, y0), QPointF(6, y0 + d)).normalized());
}

PToothLines::~PToothLines() = default;

// Either tooth can suppress the lines, even recorded ones: by a non-zero value in group 7, or by 2
// or 3 in group 3. A missing tooth has no say. After that a disabled item shows for the value 1
// alone.
bool PToothLines::isShown() const
{
    for (const Data::Tooth *tooth : {m_first, m_second}) {
        if (!tooth)
            continue;
        const quint8 state = tooth->sideAction(3, 0);
        if (tooth->sideAction(7, 0) != 0 || state == 2 || state == 3)
            return false;
    }
    return value() == 1 || isEnabled();
}

void PToothLines::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!isShown() || clippedAway(painter, m_rect))
        return;
    painter->setPen(markerPen());
    painter->drawLines(m_lines, 2);
}

// The flag picks the record in group 24: side 0 for true, the arrow PToothGroup puts at the buccal
// picture, and side 1 for false.
PToothArrow::PToothArrow(bool f, QGraphicsItem *parent)
    : HoverParts<AbstractToothShapeItem>(parent), m_side(f ? 0 : 1)
{
    setActionGroup(24);
    setRect(0, 0, 44, 12);
    setAcceptHoverEvents(true);
    setZValue(1);
}

PToothArrow::~PToothArrow() = default;

// Value 2 turns the arrow round. An upper tooth, or none, points down at 0 and 1 and up at 2; a
// lower tooth does the reverse.
bool PToothArrow::pointsDown() const
{
    const bool down = !(tooth() && tooth()->isLower());
    return action(m_side) == 2 ? !down : down;
}

// In the 44 by 12 rectangle the centre is at x 22, so the downward triangle has the corners (8,
// 3), (36, 3) and (22, 9).
QPolygonF PToothArrow::triangle() const
{
    const qreal cx = m_rect.center().x();
    const qreal h = m_rect.height();
    if (pointsDown())
        return QPolygonF({QPointF(cx - 14, 3), QPointF(cx + 14, 3), QPointF(cx, h - 3)});
    return QPolygonF({QPointF(cx - 14, h - 3), QPointF(cx + 14, h - 3), QPointF(cx, 3)});
}

void PToothArrow::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    AbstractToothShapeItem::paint(painter, option, widget);
    const quint8 value = action(m_side);
    if (action(3, 0) == 4 || (!isEnabled() && value == 0))
        return;
    // The direction depends on the value, so the path is renewed here, ahead of the clip test; a
    // repaint that clips the arrow away still leaves the path up to date.
    const QPolygonF corners = triangle();
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    outline.addPolygon(corners);
    outline.closeSubpath();
    setPath(outline);
    if (clippedAway(painter, m_rect))
        return;
    painter->setPen(QPen(Qt::black, isHovered() ? 2 : 1));
    painter->setBrush(value == 1 || value == 2 ? QBrush(Qt::red) : QBrush(Qt::transparent));
    painter->drawPolygon(corners, Qt::OddEvenFill);
}

void PToothArrow::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    // Cycles through 0, 1, 2 and back to 0. For 255 the sum wraps to 0 in quint8, and other values
    // go straight to 0.
    const quint8 v = action(m_side);
    setAction(m_side, v == 0 || v == 1 || v == 255 ? quint8(v + 1) : 0);
    update();
}

QMenu *PToothArrow::createMenu() const
{
    return describedActionsMenu(24, false);
}

void PToothArrow::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
    const int chosen = execMenu(createMenu(), event->screenPos());
    // Id 0 is a real choice, while a dismissed menu gives -1 and leaves the record alone.
    if (chosen >= 0) {
        setAction(m_side, quint8(chosen));
        update();
    }
}

PToothRect::PToothRect(quint8 group, QGraphicsItem *parent) : HoverParts<AbstractToothShapeItem>(parent)
{
    setHoverKeepsLastPart(true);
    setActionGroup(group);
    setRect(0, 0, 44, 26);
    setAcceptHoverEvents(true);
}

PToothRect::~PToothRect() = default;

// Cuts the cell into four triangles that meet in its centre, indexed by the side numbers 2 to 5.
// In the 44 by 26 rectangle group 27 gets a square from (12, 3) to (32, 23), the other groups a
// box from (2, 3) to (42, 23). A new tooth needs new triangles, as its jaw and half decide which
// one a side gets.
void PToothRect::setTooth(Data::Tooth *tooth)
{
    AbstractToothShapeItem::setTooth(tooth);
    const QRectF r = m_rect;
    QRectF box;
    if (actionGroup() == 27) {
        const qreal s = r.height() - 6;
        box = QRectF(r.x() + r.width() / 2 - s / 2, r.y() + r.height() / 2 - s / 2, s, s);
    } else {
        box = r.adjusted(2, 3, -2, -3);
    }
    const QPointF c = box.center();
    const QPolygonF top({box.topLeft(), box.topRight(), c, box.topLeft()});
    const QPolygonF bottom({box.bottomRight(), box.bottomLeft(), c, box.bottomRight()});
    const QPolygonF right({box.topRight(), box.bottomRight(), c, box.topRight()});
    const QPolygonF left({box.bottomLeft(), box.topLeft(), c, box.bottomLeft()});
    const bool upperRow = tooth && tooth->isUpper();
    const bool firstHalf = tooth && tooth->objectId() <= 16;
    // Side 3 is at the top for upper teeth and at the bottom otherwise, with 5 across from it.
    // Side 2 is on the right up to object id 16 and on the left otherwise, with 4 across from it.
    m_sides[3] = upperRow ? top : bottom;
    m_sides[5] = upperRow ? bottom : top;
    m_sides[2] = firstHalf ? right : left;
    m_sides[4] = firstHalf ? left : right;
    QPainterPath outline;
    for (quint8 side = 2; side <= 5; ++side) {
        QPainterPath part;
        part.addPolygon(m_sides[side]);
        outline = outline.united(part);
    }
    setPath(outline);
    update();
}

// On an edge shared by two triangles the lower side number wins, as the search stops at the first
// hit. -1 means the point is outside all four, for example beside the square of group 27.
int PToothRect::sideAt(const QPointF &pos) const
{
    for (quint8 side = 2; side <= 5; ++side)
        if (m_sides[side].containsPoint(pos, Qt::WindingFill))
            return side;
    return -1;
}

QString PToothRect::sideText(quint8 side) const
{
    // The side's letter, as the names of the sub-surfaces (side 1x) write it.
    if (actionGroup() == 27)
        return Data::toothSideText(quint8(10 + side)).mid(1);
    // The name is written if it is a whole number above 0: "2" appears in the cell, while "0" or a
    // word leaves it blank.
    const QString name = periodontalAction(actionGroup(), action(side)).name();
    bool number = false;
    const int n = name.toInt(&number);
    return number && n > 0 ? name : QString();
}

PToothRect::SideLook PToothRect::sideLook(quint8 side) const
{
    // Looking the action up and parsing its colour for every side of every cell was most of a
    // repaint: the look is kept per side while its value and the catalogue stay the same.
    SideLook &look = m_looks[side];
    const quint8 value = action(side);
    SharedToothData *shared = SharedToothData::instance();
    // With the catalogue in the test, a look made while there was none is replaced once one
    // exists. Anything further that comes to affect colour or text has to be tested here too.
    if (!look.valid || look.value != value || look.catalogue != shared) {
        const Data::ToothActions entry = periodontalAction(actionGroup(), value);
        look.colour = QColor(QString::fromLatin1(entry.color()));
        look.text = sideText(side);
        look.value = value;
        look.catalogue = shared;
        look.valid = true;
    }
    return look;
}

void PToothRect::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    AbstractToothShapeItem::paint(painter, option, widget);
    if (action(3, 0) == 4 || clippedAway(painter, m_rect))
        return;
    const bool firstHalf = tooth() && tooth()->objectId() <= 16;
    for (quint8 side = 2; side <= 5; ++side) {
        const SideLook look = sideLook(side);
        painter->setPen(QPen(Qt::black, hoveredPart() == side ? 2 : 1));
        painter->setBrush(look.colour);
        painter->drawPolygon(m_sides[side], Qt::OddEvenFill);
        if (look.text.isEmpty())
            continue;
        // The bounding box of a side triangle reaches to its tip in the cell's centre. Taking 10
        // off that end moves the text to the wide part: in the wide cells the right triangle spans
        // x 22 to 42, and its text is centred at 37 instead of 32.
        QRectF text = m_sides[side].boundingRect();
        const bool onRight = (side == 2) == firstHalf;
        if (side == 2 || side == 4) {
            if (onRight)
                text.adjust(10, 0, 0, 0);
            else
                text.adjust(0, 0, -10, 0);
        }
        drawCentredText(painter, text, look.text);
    }
}

void PToothRect::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int side = sideAt(event->pos());
    if (side < 0)
        return;
    event->accept();
    const quint8 v = action(quint8(side));
    // Group 27 switches between 0 and 1. The others go to the next id while the catalogue has it
    // and otherwise back to 0, so with ids 0 to 3 a 3 is followed by 0. The test against 255 keeps
    // the sum from wrapping.
    quint8 next;
    if (actionGroup() == 27)
        next = v == 0 ? 1 : 0;
    else
        next = v < 255 && periodontalActions(actionGroup()).contains(quint8(v + 1)) ? quint8(v + 1) : 0;
    setAction(quint8(side), next);
    update();
}

QMenu *PToothRect::createMenu() const
{
    return describedActionsMenu(actionGroup(), true);
}

void PToothRect::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // Cells of group 22 open no menu; here their value changes by clicks.
    if (actionGroup() == 22)
        return;
    const int side = sideAt(event->pos());
    if (side < 0)
        return;
    event->accept();
    m_menuSide = quint8(side);
    const int chosen = execMenu(createMenu(), event->screenPos());
    if (chosen >= 0) {
        setAction(m_menuSide, quint8(chosen));
        update();
    }
}

PToothFurcations::PToothFurcations(QObject *renderer, QGraphicsItem *parent)
    : HoverParts<AbstractToothShapeItem>(parent), m_renderer(qobject_cast<ToothRenderer *>(renderer))
{
    setHoverKeepsLastPart(true);
    setActionGroup(35);
    setRect(0, 0, 44, 44);
    setAcceptHoverEvents(true);
}

PToothFurcations::~PToothFurcations() = default;

void PToothFurcations::setTooth(Data::Tooth *tooth)
{
    AbstractToothShapeItem::setTooth(tooth);
    m_regions.clear();
    m_image.clear();
    m_twoRooted = false;
    if (!tooth)
        return;
    // Object ids above 16 are mirrored within the cell: x 10 appears at 34. Qt gives event
    // positions in the item's own coordinates, so regionAt() and paint() need no case for it.
    setTransform(tooth->objectId() > 16 ? QTransform::fromTranslate(m_rect.width(), 0).scale(-1, 1) : QTransform());
    // A region key is ten times the side plus the part, 1 or 2, and key 1 is the middle. Teeth
    // outside the cases below keep an empty image and no regions, so painting and clicks pass over
    // them.
    QMap<quint8, QString> suffixes;
    switch (tooth->toothId()) {
    case 16: case 17: case 18: case 26: case 27: case 28:
        m_image = QStringLiteral("furcations_3");
        suffixes = {{1, "_1_3"}, {21, "_2_1"}, {22, "_2_2"}, {31, "_3_1"}, {32, "_3_2"}, {41, "_4_1"}, {42, "_4_2"}};
        break;
    case 46: case 47: case 48: case 36: case 37: case 38:
        m_image = QStringLiteral("furcations_2");
        m_twoRooted = true;
        suffixes = {{1, "_1_2"}, {31, "_3_1"}, {51, "_5_1"}};
        break;
    case 14: case 24:
        m_image = QStringLiteral("furcations_4");
        m_twoRooted = true;
        suffixes = {{1, "_1_2"}, {21, "_2_1"}, {41, "_4_1"}};
        break;
    default:
        break;
    }
    QPainterPath outline;
    for (auto it = suffixes.constBegin(); it != suffixes.constEnd(); ++it) {
        // Without a renderer the regions are empty paths, which contain no point, so no click
        // finds them.
        const QPainterPath region = m_renderer ? m_renderer->path(m_image + it.value()) : QPainterPath();
        m_regions.insert(it.key(), region);
        outline.addPath(region);
    }
    setPath(outline);
    update();
}

// On a two-rooted tooth one record can fill several regions. With side 3 at 1, region 31 is
// filled; at 2 the middle joins it; at 3 region 51 does too, although side 5 itself is still 0. On
// a three-rooted tooth the middle has a record of its own, side 1.
bool PToothFurcations::isRegionFilled(quint8 key) const
{
    if (key == 1) {
        if (m_twoRooted) {
            for (quint8 side = 2; side <= 5; ++side)
                if (action(side) >= 2)
                    return true;
            return false;
        }
        return action(1) == 1;
    }
    const quint8 side = key / 10;
    if (key % 10 == 2)
        return action(side) >= 2;
    const quint8 opposite = side == 2 ? 4 : side == 4 ? 2 : side == 3 ? 5 : 3;
    return action(side) != 0 || (m_twoRooted && action(opposite) == 3);
}

// The map is walked by rising key, so where regions overlap the middle one is found first. 0 can
// mean no region because no key is 0.
quint8 PToothFurcations::regionAt(const QPointF &pos) const
{
    for (auto it = m_regions.constBegin(); it != m_regions.constEnd(); ++it)
        if (it.value().contains(pos))
            return it.key();
    return 0;
}

void PToothFurcations::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_image.isEmpty() || clippedAway(painter, m_rect))
        return;
    for (auto it = m_regions.constBegin(); it != m_regions.constEnd(); ++it) {
        painter->setBrush(isRegionFilled(it.key()) ? QBrush(Qt::red) : QBrush(Qt::transparent));
        painter->setPen(QPen(Qt::black, hoveredPart() == it.key() ? 3 : 1));
        painter->drawPath(it.value());
    }
    if (!m_renderer)
        return;
    // The picture goes over the coloured regions so that they do not cover it, and then comes one
    // more drawing for each side with a value, such as furcations_2_3 for side 3.
    m_renderer->render(painter, m_image, m_rect);
    for (quint8 side = 2; side <= 5; ++side)
        if (action(side) != 0)
            m_renderer->render(painter, m_image + QStringLiteral("_%1").arg(side), m_rect);
}

int PToothFurcations::partAt(const QPointF &pos) const
{
    const quint8 key = regionAt(pos);
    return key != 0 ? key : NoPart;
}

// toggle() writes the value on, or off if on is already there. On a two-rooted tooth with sides 3
// and 5, a press on 31 records 1 at side 3, a press on the middle makes it 2, and one on 51 makes
// it 3, still at side 3. Pressing 51 again returns it to 2.
void PToothFurcations::pressRegion(quint8 key)
{
    auto toggle = [this](quint8 side, quint8 on, quint8 off) { setAction(side, action(side) == on ? off : on); };
    if (key == 1) {
        if (m_twoRooted) {
            for (const auto &pair : {qMakePair(quint8(2), quint8(4)), qMakePair(quint8(3), quint8(5))}) {
                // Of two opposite sides the one with a record is changed, the first of the pair if
                // both have one. With neither recorded the press does nothing, so the middle can
                // extend a record but not start one.
                const quint8 side = action(pair.first) != 0 ? pair.first : action(pair.second) != 0 ? pair.second : 0;
                if (side)
                    toggle(side, 2, 1);
            }
        } else if (action(2) == 2 || action(3) == 2 || action(4) == 2) {
            // With three roots the middle can be switched while one of the sides 2 to 4 stands at
            // 2.
            setAction(1, action(1) == 1 ? 0 : 1);
        }
        update();
        return;
    }
    const quint8 side = key / 10;
    const quint8 opposite = side == 2 ? 4 : side == 4 ? 2 : side == 3 ? 5 : 3;
    // Part 1 changes the opposite record, between 2 and 3, if a two-rooted tooth has one there.
    // Otherwise it switches its own side between 0 and 1, and a 2 there drops to 1. Part 2, found
    // on three-rooted teeth alone, moves between 1 and 2.
    if (key % 10 == 1) {
        if (m_twoRooted && action(opposite) != 0)
            toggle(opposite, 3, 2);
        else
            setAction(side, action(side) == 1 ? 0 : 1);
    } else {
        toggle(side, 2, 1);
    }
    // Upholds the condition for the middle of a three-rooted tooth: once the last 2 is gone from
    // sides 2 to 4, side 1 is cleared as well.
    if (!m_twoRooted && action(2) != 2 && action(3) != 2 && action(4) != 2)
        setAction(1, 0);
    update();
}

void PToothFurcations::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const quint8 key = regionAt(event->pos());
    if (key == 0)
        return;
    event->accept();
    pressRegion(key);
}
