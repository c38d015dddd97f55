/*
 * Draws and edits number boxes bound to one tooth: a three-cell box for a margin or a depth, a box
 * with a single number, and a variant of it that can ring the number. The numbers are kept as
 * action ids in groups and read back through action() on each paint, press or menu; the boxes keep
 * no copy. A left press on an arrow steps a value, while the context menu carries the id to store
 * in each entry's data. The three-cell boxes are coupled, since a shown depth is the depth group's
 * id minus the margin group's id for the same cell.
 */
#include "client/src/chart/periovalueboxes.h"

#include "client/src/chart/periomarkers.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>

namespace {

// True for a deciduous tooth at a molar position. A null tooth gives false, so a box without a
// tooth still follows collapsing.
bool noToothHere(const Data::Tooth *tooth)
{
    return tooth && tooth->isDeciduous() && tooth->isMolarPosition();
}

void applyCollapsed(QGraphicsItem *item, const Data::Tooth *tooth, bool collapsed)
{
    // Where the tooth has no place, visibility is left as it was; otherwise expanding would call
    // setVisible(true) and bring the box back.
    if (!noToothHere(tooth))
        item->setVisible(!collapsed);
}

} // namespace

PToothSpinBox::PToothSpinBox(bool a, bool depth, QGraphicsItem *parent) : AbstractToothShapeItem(parent), m_depth(depth)
{
    // The margin ids live in group 28 or 30 and the matching depth ids in the group after it, 29
    // or 31. Both kinds of box carry the margin group as their action group, and the code adds 1
    // to reach the depth.
    setActionGroup(a ? 28 : 30);
    setRect(0, 0, 44, 25);
}

PToothSpinBox::~PToothSpinBox() = default;

bool PToothSpinBox::hasValues() const
{
    for (quint8 c = 0; c < 3; ++c) {
        const quint8 m = action(actionGroup(), c);
        // Compares stored ids, not shown numbers: a depth counts once it differs from its margin,
        // a margin once it differs from 4, the id shown as 0.
        if (m_depth ? action(quint8(actionGroup() + 1), c) != m : m != 4)
            return true;
    }
    return false;
}

bool PToothSpinBox::isEmpty() const
{
    return noToothHere(tooth()) || !hasValues();
}

void PToothSpinBox::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    applyCollapsed(this, tooth(), collapsed);
}

// Turns stored ids into the number drawn. With margin id 6 and depth id 9, the margin box shows 6
// - 4 = 2 and the depth box 9 - 6 = 3. A margin id below 4 shows as negative.
int PToothSpinBox::shownValue(int cell) const
{
    const int m = action(actionGroup(), quint8(cell));
    return m_depth ? action(quint8(actionGroup() + 1), quint8(cell)) - m : m - 4;
}

// The box is 25 high: an arrow strip at 0 to 5, the number frame at 5 to 20 and the second arrow
// strip at 20 to 25. The triangles built in paint() use the same bounds, so change them together.
QRectF PToothSpinBox::upCell(int cell) const
{
    return QRectF(2 + cell * cellWidth(), 0, cellWidth(), 5);
}

QRectF PToothSpinBox::downCell(int cell) const
{
    return QRectF(2 + cell * cellWidth(), 20, cellWidth(), 5);
}

void PToothSpinBox::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // A disabled box draws nothing until it holds a value; an enabled one always shows its zeros
    // and arrows.
    if ((!isEnabled() && !hasValues()) || clippedAway(painter, m_rect))
        return;
    static const QColor deep(QStringLiteral("#ffa54f"));
    const QColor colour = m_depth ? QColor(Qt::blue) : QColor(Qt::red);
    painter->setPen(colour);
    const qreal cw = cellWidth();
    painter->drawRect(QRect(2, 5, int(3 * cw), 15));
    if (isEnabled()) {
        // The arrows depend on the box's size alone: built once, not per cell and repaint.
        if (m_arrowsWidth != m_rect.width()) {
            m_arrows = QPainterPath();
            m_arrows.setFillRule(Qt::WindingFill);
            for (int c = 0; c < 3; ++c) {
                const qreal xc = 2 + c * cw;
                m_arrows.addPolygon(QPolygonF({QPointF(xc, 5), QPointF(xc + cw, 5), QPointF(xc + cw / 2, 0)}));
                m_arrows.addPolygon(QPolygonF({QPointF(xc, 20), QPointF(xc + cw, 20), QPointF(xc + cw / 2, 25)}));
                m_upCells[c] = upCell(c);
                m_downCells[c] = downCell(c);
            }
            // Remembering the width is what marks the path and cell rectangles as current; a later
            // change of width makes the next enabled paint rebuild them.
            m_arrowsWidth = m_rect.width();
        }
        painter->fillPath(m_arrows, colour);
    }
    for (int c = 0; c < 3; ++c) {
        const qreal xc = 2 + c * cw;
        // Only depths above 5 get the filled background, so 6 is the first highlighted one. The
        // fill comes before the text, which would otherwise be covered.
        const int n = shownValue(c);
        if (m_depth && n > 5)
            painter->fillRect(QRect(int(xc + 1), 6, int(cw - 1), 13), deep);
        drawCentredText(painter, QRect(int(xc), 5, int(cw), 15), QString::number(n));
    }
}

void PToothSpinBox::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->pos();
    int cell = -1;
    int step = 0;
    for (int c = 0; c < 3 && cell < 0; ++c) {
        if (upCell(c).contains(pos))
            cell = c, step = 1;
        else if (downCell(c).contains(pos))
            cell = c, step = -1;
    }
    if (cell < 0)
        return;
    event->accept();
    Data::Tooth *t = tooth();
    // On a lower tooth the direction is reversed: the top arrow lowers the stored id and the
    // bottom arrow raises it.
    if (t && t->isLower())
        step = -step;
    const quint8 side = quint8(cell);
    const quint8 margin = actionGroup();
    const quint8 depth = quint8(margin + 1);
    const int value = action(editedGroup(), side) + step;
    if (m_depth) {
        if (value < 4 || value > 24)
            return;
        setAction(depth, side, quint8(value));
        // A depth stepped below its margin takes the margin down with it. From 6 and 6, a step
        // down leaves both at 5 and the shown depth stays 0 rather than turning negative.
        if (value < action(margin, side))
            setAction(margin, side, quint8(value));
    } else {
        if (value < 0 || value > 24)
            return;
        // A margin stepped past its depth pushes the depth up first, so the depth is not below the
        // margin when the new margin is stored. From 6 and 6, a step up gives 7 and 7.
        if (value > action(depth, side))
            setAction(depth, side, quint8(value));
        setAction(margin, side, quint8(value));
    }
    update();
}

// Splits the whole box into thirds instead of using the cell rectangles, so a point on the border
// or an arrow still picks a cell. In a box 44 wide, x = 14 gives cell 0 and x = 15 gives cell 1.
int PToothSpinBox::menuCellAt(const QPointF &pos) const
{
    const qreal f = (pos.x() - int(m_rect.x())) / int(m_rect.width());
    return f < 1.0 / 3 ? 0 : f < 2.0 / 3 ? 1 : 2;
}

// The caller owns the returned menu. Labels show the displayed number while the data holds the
// stored id: for a depth over margin 6, the entries run from id 6, labelled 0, to id 17, labelled
// 11.
QMenu *PToothSpinBox::createMenu(int cell) const
{
    auto *menu = new QMenu;
    const int current = action(editedGroup(), quint8(cell));
    const int m = action(actionGroup(), quint8(cell));
    for (int i = m_depth ? 4 : 0; i <= 17; ++i) {
        if (m_depth && i < m)
            continue;
        QAction *entry = menu->addAction(QString::number(m_depth ? i - m : i - 4));
        entry->setCheckable(true);
        entry->setChecked(i == current);
        entry->setData(i);
    }
    return menu;
}

void PToothSpinBox::applyMenuValue(int cell, int value)
{
    setAction(editedGroup(), quint8(cell), quint8(value));
    update();
}

void PToothSpinBox::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (!m_rect.contains(event->pos()))
        return;
    const int cell = menuCellAt(event->pos());
    QScopedPointer<QMenu> menu(createMenu(cell));
    // exec() returns null when the menu is dismissed, and then nothing is stored. The chosen entry
    // belongs to the menu, so its data is read while the scoped pointer still holds it.
    if (QAction *chosen = menu->exec(event->screenPos()))
        applyMenuValue(cell, chosen->data().toInt());
    event->accept();
}

PToothSpinBoxSmall::PToothSpinBoxSmall(quint8 group, QGraphicsItem *parent) : AbstractToothShapeItem(parent)
{
    setActionGroup(group);
    setRect(0, 0, 44, 25);
}

PToothSpinBoxSmall::~PToothSpinBoxSmall() = default;

bool PToothSpinBoxSmall::isEmpty() const
{
    return noToothHere(tooth()) || action(0) == 0;
}

void PToothSpinBoxSmall::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    applyCollapsed(this, tooth(), collapsed);
}

// Centres a frame 35 wide in the box, leaving 2 above and below. For the 44 by 25 box this is x
// 4.5, y 2, height 21; the number takes the left 20 and the arrows lie to the right of it.
QRectF PToothSpinBoxSmall::frameRect() const
{
    const qreal h = m_rect.height() - 4;
    return QRectF(m_rect.x() + m_rect.width() / 2 - 17.5, m_rect.y() + m_rect.height() / 2 - h / 2, 35, h);
}

QPolygonF PToothSpinBoxSmall::upArrow() const
{
    const QRectF f = frameRect();
    return QPolygonF({QPointF(f.x() + 27.5, f.y() + 2), QPointF(f.x() + 33, f.y() + f.height() / 2 - 2),
                      QPointF(f.x() + 22, f.y() + f.height() / 2 - 2)});
}

QPolygonF PToothSpinBoxSmall::downArrow() const
{
    const QRectF f = frameRect();
    return QPolygonF({QPointF(f.x() + 27.5, f.y() + f.height() - 2), QPointF(f.x() + 33, f.y() + f.height() / 2 + 2),
                      QPointF(f.x() + 22, f.y() + f.height() / 2 + 2)});
}

int PToothSpinBoxSmall::shownValue() const
{
    return periodontalAction(actionGroup(), action(0)).actionId();
}

void PToothSpinBoxSmall::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    AbstractToothShapeItem::paint(painter, option, widget);
    const quint8 value = action(0);
    if (action(3, 0) == 4 || (!isEnabled() && value == 0))
        return;
    const QRectF frame = frameRect();
    QPainterPath outline;
    outline.addRect(frame);
    setPath(outline);
    if (clippedAway(painter, m_rect))
        return;
    painter->setPen(Qt::black);
    drawFrame(painter, frame);
    if (!isEnabled()) {
        QFont font = painter->font();
        font.setWeight(75);
        painter->setFont(font);
    }
    drawCentredText(painter, QRectF(frame.x(), frame.y(), 20, frame.height()), QString::number(shownValue()));
    if (isEnabled()) {
        m_up = upArrow();
        m_down = downArrow();
        QPainterPath arrows;
        arrows.addPolygon(m_up);
        arrows.addPolygon(m_down);
        painter->fillPath(arrows, Qt::black);
    }
}

void PToothSpinBoxSmall::drawFrame(QPainter *painter, const QRectF &frame)
{
    painter->drawRect(frame);
}

// Returns whether an arrow was hit, not whether the value changed, so a press at the end of the
// range still counts as handled. The hit areas are padded by 3 and overlap in the middle, where
// the up arrow wins because it is tested first.
bool PToothSpinBoxSmall::pressArrows(const QPointF &pos)
{
    int value = action(0);
    if (upArrow().boundingRect().adjusted(-3, -3, 3, 3).contains(pos))
        ++value;
    else if (downArrow().boundingRect().adjusted(-3, -3, 3, 3).contains(pos))
        --value;
    else
        return false;
    // The range test must precede the cast, since -1 would wrap to 255. The step also needs an
    // action with exactly that id: with ids 1, 2 and 4, stepping up from 2 changes nothing.
    if (value >= 0 && value <= 255 && periodontalActions(actionGroup()).contains(quint8(value))) {
        setAction(0, quint8(value));
        update();
    }
    return true;
}

// Mouse presses are handled here and not passed to the base class; other events, the context menu
// among them, are.
bool PToothSpinBoxSmall::sceneEvent(QEvent *event)
{
    if (event->type() != QEvent::GraphicsSceneMousePress)
        return AbstractToothShapeItem::sceneEvent(event);
    auto *press = static_cast<QGraphicsSceneMouseEvent *>(event);
    if (press->button() != Qt::LeftButton || !pressArrows(press->pos()))
        return false;
    press->accept();
    return true;
}

QMenu *PToothSpinBoxSmall::createMenu() const
{
    auto *menu = new QMenu;
    const quint8 current = action(0);
    for (const Data::ToothActions &entry : sortedPeriodontalActions(actionGroup())) {
        QAction *item = menu->addAction(QString::number(entry.actionId()));
        item->setCheckable(true);
        item->setChecked(entry.actionId() == current);
        item->setData(int(entry.actionId()));
    }
    return menu;
}

void PToothSpinBoxSmall::applyMenuValue(int data)
{
    setAction(0, quint8(data));
    update();
}

void PToothSpinBoxSmall::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    QScopedPointer<QMenu> menu(createMenu());
    if (QAction *chosen = menu->exec(event->screenPos()))
        applyMenuValue(chosen->data().toInt());
    event->accept();
}

PToothSpinBoxSmallExtended::PToothSpinBoxSmallExtended(quint8 group, QGraphicsItem *parent)
    : PToothSpinBoxSmall(group, parent)
{
}

void PToothSpinBoxSmallExtended::drawFrame(QPainter *painter, const QRectF &frame)
{
    const QRectF number(frame.x(), frame.y(), 20, frame.height());
    // A non-zero id in group 32 rings the number, even in a disabled box. Without it the plain
    // rectangle appears only while the box can be edited.
    if (action(32, 0) != 0) {
        painter->save();
        painter->setPen(QPen(Qt::black, 1));
        painter->drawEllipse(number);
        painter->restore();
    } else if (isEnabled()) {
        painter->drawRect(number);
    }
}

bool PToothSpinBoxSmallExtended::sceneEvent(QEvent *event)
{
    if (event->type() != QEvent::GraphicsSceneMousePress)
        return PToothSpinBoxSmall::sceneEvent(event);
    auto *press = static_cast<QGraphicsSceneMouseEvent *>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    // A left press that misses both arrows toggles the ring: any non-zero id becomes 0, and 0
    // becomes 1.
    if (!pressArrows(press->pos())) {
        setAction(32, 0, action(32, 0) == 0 ? 1 : 0);
        update();
    }
    press->accept();
    return true;
}

QMenu *PToothSpinBoxSmallExtended::createMenu() const
{
    auto *menu = new QMenu;
    const quint8 ring = action(32, 0);
    for (const Data::ToothActions &entry : sortedPeriodontalActions(32)) {
        QAction *item = menu->addAction(QStringLiteral("%1 - %2").arg(entry.name(), entry.desc()));
        item->setCheckable(true);
        item->setChecked(entry.actionId() == ring);
        // Two groups share this menu, so ring ids are shifted by 256, beyond any 8-bit value id.
        // Ring id 1 is stored as 257, while value id 1 stays 1.
        item->setData(256 + entry.actionId());
    }
    menu->addSeparator();
    QScopedPointer<QMenu> values(PToothSpinBoxSmall::createMenu());
    // actions() returns a copy of the list, so removing entries does not disturb the loop. Each
    // entry is reparented because the temporary menu deletes its remaining children when it goes
    // out of scope.
    for (QAction *item : values->actions()) {
        values->removeAction(item);
        item->setParent(menu);
        menu->addAction(item);
    }
    return menu;
}

void PToothSpinBoxSmallExtended::applyMenuValue(int data)
{
    // Undoes the shift from createMenu(): 257 sets ring id 1 in group 32, and anything below 256
    // goes to the box's own group.
    if (data >= 256)
        setAction(32, 0, quint8(data & 0xff));
    else
        setAction(0, quint8(data));
    update();
}
