/*
 * Paints the occlusion chart's controls and displays and turns presses and drags into small
 * integers in the tooth records. Each editing item picks its action group in the constructor, then
 * reads with action() and writes with setAction(). Signed quantities are stored with an offset, so
 * zero is 20 for the midline, 40 for the sagittal incisors and 36 for the face boundaries. The
 * midline and lip line items keep a path built from the record and compare it with the record on
 * painting, so after a value change they need a repaint to catch up. HSliderItem and
 * HToothLineVertical meet in group 74: one writes the values, the other draws them.
 */
#include "client/src/chart/occlusioncontrols.h"

#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/toothrenderer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

QPen outlinePen(qreal width)
{
    return QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// A rectangle given by inclusive corners, as the drawings are measured.
QRectF inclusive(int left, int top, int right, int bottom)
{
    // The right and bottom pixels belong to the box, hence the + 1: corners 40, 15, 79, 29 give a
    // box 40 wide and 15 high.
    return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

// Graphics items are not QObjects and have no tr() of their own, so the captions are looked up in
// the "QObject" context. A text moved to another context would no longer find its translation.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// The small captions of the chart's controls, sized in pixels so that they fit their boxes at
// every zoom.
QFont captionFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Spin box ---------------------------------------------------------------------------------------

HSpinBox::HSpinBox(Data::Tooth *tooth, QGraphicsItem *parent) : HoverParts<AbstractShapeItem>(tooth, parent)
{
    setAcceptHoverEvents(true);
    setActionGroup(71);
    setRect(0, 0, 32, 20);
    // The arrows fill the outer 5 pixels on both sides; paint() insets the value box by the same
    // 5, so the two widths have to change together.
    m_increase << QPointF(32, 10) << QPointF(27, 0) << QPointF(27, 20) << QPointF(32, 10);
    m_decrease << QPointF(0, 10) << QPointF(5, 0) << QPointF(5, 20) << QPointF(0, 10);
    // The path takes the bounding rectangles of the arrows, not the triangles, and so matches the
    // 5 by 20 strips that partAt() and mousePressEvent() test.
    QPainterPath path;
    path.addRect(m_increase.boundingRect());
    path.addRect(m_decrease.boundingRect());
    setPath(path);
}

HSpinBox::~HSpinBox() = default;

// The stored number is not shown itself: it is looked up in the shared catalogue under group 71
// and the entry's name is returned. Without the shared data the box stays empty.
QString HSpinBox::text() const
{
    SharedToothData *shared = SharedToothData::instance();
    if (!shared)
        return QString();
    return SharedToothData::findToothAction(shared->chartItemActions(), tooth(), 71, 0).name();
}

void HSpinBox::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF box = boundingRect().adjusted(5, 0, -5, 0);
    painter->drawRect(box);
    painter->drawText(box, Qt::AlignCenter, text());
    // A disabled box still shows its value but loses both arrows.
    if (!isEnabled())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(hoveredPart() == 1 ? Qt::red : Qt::black);
    painter->drawPolygon(m_increase, Qt::OddEvenFill);
    painter->setBrush(hoveredPart() == 2 ? Qt::red : Qt::black);
    painter->drawPolygon(m_decrease, Qt::OddEvenFill);
    painter->restore();
}

int HSpinBox::partAt(const QPointF &pos) const
{
    if (m_increase.boundingRect().contains(pos))
        return 1;
    if (m_decrease.boundingRect().contains(pos))
        return 2;
    return NoPart;
}

// The value stays within 0..4. At a limit the arrow's condition fails and the press falls through
// to the return, so nothing is written: at 4 the increasing arrow does nothing.
void HSpinBox::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const quint8 v = action(0);
    if (m_increase.boundingRect().contains(event->pos()) && v != 4)
        setAction(0, quint8(v + 1));
    else if (m_decrease.boundingRect().contains(event->pos()) && v != 0)
        setAction(0, quint8(v - 1));
    else
        return;
    update();
}

// Midline slider ---------------------------------------------------------------------------------

HSliderItem::HSliderItem(bool upper, Data::Tooth *jawRecord, QGraphicsItem *parent)
    : HoverParts<AbstractShapeItem>(jawRecord, parent), m_upper(upper)
{
    setAcceptHoverEvents(true);
    setActionGroup(74);
    setRect(0, 0, 120, 45);
    QPainterPath left;
    left.addPolygon(QPolygonF() << QPointF(40, 15) << QPointF(40, 30) << QPointF(35, 22));
    left.closeSubpath();
    QPainterPath right;
    right.addPolygon(QPolygonF() << QPointF(80, 15) << QPointF(80, 30) << QPointF(85, 22));
    right.closeSubpath();
    // Arrows 2 and 3 stand in the middle band, y 15 to 30, beside the far value. Arrows 0 and 1
    // are the same shapes 15 lower for the upper slider and 15 higher for the lower one, which
    // puts them beside the main value box that paint() draws there.
    m_arrows[2] = left;
    m_arrows[3] = right;
    const qreal dy = upper ? 15 : -15;
    m_arrows[0] = left.translated(0, dy);
    m_arrows[1] = right.translated(0, dy);
}

HSliderItem::~HSliderItem() = default;

// The far end counts as set when its key is present in the record, not when its value differs from
// the main one. Index 2 is the far end of the upper half, 3 that of the lower half.
bool HSliderItem::hasFarValue() const
{
    return tooth() && tooth()->sideActions().contains(Data::sideKey(74, m_upper ? 2 : 3));
}

quint8 HSliderItem::mainValue() const
{
    return action(m_upper ? 0 : 1);
}

// Until a far value is stored the far end follows the main value, so that half of the midline is
// vertical.
quint8 HSliderItem::farValue() const
{
    return hasFarValue() ? action(m_upper ? 2 : 3) : mainValue();
}

// One step is half a unit around the zero at 20: 20 gives 0.0, 23 gives 1.5, and the limits 0 and
// 40 give -10.0 and 10.0.
QString HSliderItem::valueText(quint8 value)
{
    return QString::number((int(value) - 20) * 0.5, 'f', 1);
}

// Only the arrows take the mouse; the captions and value boxes let it through. A disabled slider
// has an empty shape and so gets neither hover nor presses.
QPainterPath HSliderItem::shape() const
{
    QPainterPath path;
    if (!isEnabled())
        return path;
    for (const QPainterPath &arrow : m_arrows)
        path = path.united(arrow);
    return path;
}

void HSliderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The upper slider runs caption, far value, main value from top to bottom, and the lower one
    // is its mirror image. In both the far value keeps the middle band.
    const int y0 = m_upper ? 0 : 30;
    const int y1 = m_upper ? 30 : 0;
    painter->save();
    painter->setFont(captionFont(painter->font(), 11));
    painter->drawText(inclusive(0, y0, 119, y0 + 14), Qt::AlignCenter, QCoreApplication::translate("QObject", "Keskjoone nihe"));
    painter->drawRect(inclusive(40, 15, 79, 29));
    painter->drawText(inclusive(40, 15, 79, 29), Qt::AlignCenter, valueText(farValue()));
    painter->drawRect(inclusive(40, y1, 79, y1 + 14));
    painter->drawText(inclusive(40, y1, 79, y1 + 14), Qt::AlignCenter, valueText(mainValue()));
    painter->restore();
    if (!isEnabled())
        return;
    painter->save();
    painter->setBrush(Qt::black);
    for (int i = 0; i < 4; ++i) {
        // The loop index is the part number that partAt() returns, so the arrow under the pointer
        // gets the thicker outline.
        painter->setPen(QPen(Qt::black, i == hoveredPart() ? 3 : 1));
        painter->drawPath(m_arrows[i]);
    }
    painter->restore();
}

int HSliderItem::partAt(const QPointF &pos) const
{
    for (int i = 3; i >= 0; --i)
        if (m_arrows[i].contains(pos))
            return i;
    return NoPart;
}

void HSliderItem::press(const QPointF &pos)
{
    const quint8 m = m_upper ? 0 : 1;
    // The far index is the main index plus 2: 0 and 2 for the upper slider, 1 and 3 for the lower.
    const quint8 f = quint8(m + 2);
    const bool far = hasFarValue();
    const int main = mainValue();
    const int farValue = this->farValue();
    if (m_arrows[0].contains(pos)) {
        // The main arrows carry a stored far end along, which keeps the slant of the line. Each
        // end is clamped to 0..40 on its own, so at a limit the slant shrinks: main 0 and far 5
        // become 0 and 4.
        setAction(m, quint8(qMax(main - 1, 0)));
        if (far)
            setAction(f, quint8(qMax(farValue - 1, 0)));
    } else if (m_arrows[1].contains(pos)) {
        setAction(m, quint8(qMin(main + 1, 40)));
        if (far)
            setAction(f, quint8(qMin(farValue + 1, 40)));
    } else if (m_arrows[2].contains(pos)) {
        // The first far step starts from the main value, because farValue() falls back to it: with
        // main 20 and no far entry this writes 19.
        setAction(f, quint8(qMax(farValue - 1, 0)));
    } else if (m_arrows[3].contains(pos)) {
        setAction(f, quint8(qMin(farValue + 1, 40)));
    } else {
        return;
    }
    update();
    // The numbers of this item are not all that changes: HToothLineVertical reads the same group
    // and renews its path only when it is painted.
    if (parentItem())
        parentItem()->update();
}

void HSliderItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    press(event->pos());
}

// Lower-jaw shift arrow --------------------------------------------------------------------------

HBottomItemMove::HBottomItemMove(bool leftArrow, Data::Tooth *jawRecord, QGraphicsItem *parent)
    : HoverParts<AbstractShapeItem>(jawRecord, parent), m_leftArrow(leftArrow)
{
    if (leftArrow)
        m_polygon << QPointF(0, 10) << QPointF(10, 0) << QPointF(10, 3) << QPointF(40, 3) << QPointF(40, 17)
                  << QPointF(10, 17) << QPointF(10, 20) << QPointF(0, 10);
    else
        m_polygon << QPointF(40, 10) << QPointF(30, 0) << QPointF(30, 3) << QPointF(0, 3) << QPointF(0, 17)
                  << QPointF(30, 17) << QPointF(30, 20) << QPointF(40, 10);
    QPainterPath path;
    path.addPolygon(m_polygon);
    setPath(path);
    setRect(path.boundingRect());
    setAcceptHoverEvents(true);
    setActionGroup(79);
    setCursor(Qt::SizeHorCursor);
    // The home transform has to be kept before the first place(), since place() shifts from it and
    // moveBy() subtracts it to recover the current shift.
    m_baseMatrix = transform();
    place();
}

HBottomItemMove::~HBottomItemMove() = default;

QString HBottomItemMove::text() const
{
    return QStringLiteral("%1 mm").arg(value());
}

// The arrow stands its value in pixels away from its home, outwards.
void HBottomItemMove::place()
{
    const int v = value();
    // The shift is set from the home transform each time rather than added to the present one, so
    // repeated calls do not accumulate. A value of 7 puts the left arrow at -7 and the right one
    // at +7.
    setTransform(QTransform(m_baseMatrix).translate(m_leftArrow ? -v : v, 0));
}

void HBottomItemMove::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const quint8 v = value();
    // At zero a disabled arrow disappears; with a value it stays visible as a display.
    if (!isEnabled() && v == 0)
        return;
    // Placed again here so that a value changed in the record by other means than moveBy() also
    // moves the arrow.
    place();
    QLinearGradient gradient(0, 0, 0, 20);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.75, QColor(QStringLiteral("#d1d1ff")));
    painter->save();
    painter->setBrush(gradient);
    painter->setPen(outlinePen(isHovered() ? 2 : 1));
    painter->drawPolygon(m_polygon, Qt::OddEvenFill);
    painter->setFont(captionFont(painter->font(), 10));
    painter->drawText(boundingRect(), Qt::AlignCenter, text());
    painter->restore();
}

void HBottomItemMove::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the press makes this item the mouse grabber, which is what brings it the move
    // events of the drag.
    event->accept();
}

void HBottomItemMove::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}

void HBottomItemMove::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    moveBy(event->lastPos().x(), event->pos().x());
}

void HBottomItemMove::moveBy(qreal lastX, qreal x)
{
    const qreal dx = x - lastX;
    // The arrow can lag behind the pointer because of the limits below. A pointer that has
    // overshot the arrow and turns back is ignored until it is near the arrow again: moving right
    // counts only from x = -5 on, moving left only up to x = 35.
    if ((dx > 0 && x < -5) || (dx < 0 && x > 35))
        return;
    // The present shift plus the pointer's step, turned so that outwards is positive for both
    // arrows, and then held within 0..30.
    qreal offset = dx + (transform().dx() - m_baseMatrix.dx());
    if (m_leftArrow)
        offset = -offset;
    offset = qBound<qreal>(0, offset, 30);
    const int cur = value();
    // One move changes the value by one at most, however fast the pointer went.
    if (cur - offset > 1)
        offset = cur - 1;
    else if (cur - offset < -1)
        offset = cur + 1;
    setAction(m_leftArrow ? 0 : 1, quint8(int(offset)));
    // place() reads the value back from the record, so it has to come after setAction().
    place();
    update();
}

// Sagittal incisor -------------------------------------------------------------------------------

HToothGroupSideMove::HToothGroupSideMove(Data::Tooth *incisor, QObject *renderer, QGraphicsItem *parent)
    : HoverParts<AbstractShapeItem>(incisor, parent)
{
    auto *toothRenderer = qobject_cast<ToothRenderer *>(renderer);
    // With any other renderer the constructor stops before it chooses an action group or a
    // drawing; paint() and moveBy() do nothing while the group is 0.
    if (!toothRenderer)
        return;
    setAcceptHoverEvents(true);
    setCursor(Qt::SizeHorCursor);
    // Ids above 15 take the drawing of tooth 21, the others that of tooth 11. place() and moveBy()
    // split at the same id, so the three tests have to agree.
    const bool left = incisor && incisor->objectId() > 15;
    m_drawing = toothRenderer->path(left ? QStringLiteral("21_orto") : QStringLiteral("11_orto"));
    setActionGroup(78);
    setRect(m_drawing.controlPointRect());
    setPath(m_drawing);
    m_baseMatrix = transform();
    // The drag position starts at the stored value and is kept as a fraction from then on, see
    // moveBy().
    m_offset = action(0);
}

HToothGroupSideMove::~HToothGroupSideMove() = default;

void HToothGroupSideMove::place()
{
    // Half a pixel per step around the zero at 40, cut towards zero: 46 shifts by 3 pixels, 41 and
    // 39 not at all. The two incisors shift in opposite directions for the same value.
    const int d = int((int(action(0)) - 40) * 0.5);
    const bool right = tooth() && tooth()->objectId() < 16;
    setTransform(QTransform(m_baseMatrix).translate(right ? d : -d, 0));
}

void HToothGroupSideMove::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (actionGroup() == 0)
        return;
    place();
    painter->save();
    if (isHovered())
        painter->setPen(outlinePen(2));
    painter->drawPath(m_drawing);
    painter->restore();
}

void HToothGroupSideMove::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}

void HToothGroupSideMove::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}

void HToothGroupSideMove::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    moveBy(event->lastPos().x(), event->pos().x());
}

void HToothGroupSideMove::moveBy(qreal lastX, qreal x)
{
    if (actionGroup() == 0)
        return;
    qreal dx = x - lastX;
    // Mirrors the pointer's step for tooth 21, matching the mirrored shift in place(), so that
    // either tooth follows the pointer.
    if (tooth() && tooth()->objectId() >= 16)
        dx = -dx;
    // Four pixels of pointer travel make one step. The fraction has to survive between moves: from
    // 40, three moves of one pixel reach 40.75 and still store 40, and the fourth stores 41.
    // Adding to the stored integer instead would lose such slow drags.
    m_offset = qBound(0.0, m_offset + dx * 0.25, 80.0);
    setAction(0, quint8(int(m_offset)));
    place();
    // The number above the tooth is painted by the parent panel, not by this item.
    if (parentItem())
        parentItem()->update();
}

// Face profile -----------------------------------------------------------------------------------

HFaceItem::HFaceItem(Data::Tooth *jawRecord, QGraphicsItem *parent) : AbstractShapeItem(jawRecord, parent)
{
    m_upperPixmap.load(QStringLiteral(":/images/images/head_1.jpg"));
    m_middlePixmap.load(QStringLiteral(":/images/images/head_2.jpg"));
    m_lowerPixmap.load(QStringLiteral(":/images/images/head_3.jpg"));
    m_upperRect = m_upperPixmap.rect();
    m_middleRect = m_middlePixmap.rect();
    // QRect::bottom() is the last row inside the rectangle, so each picture starts on the last row
    // of the one above and they overlap by one pixel.
    m_middleRect.moveTop(m_upperRect.bottom());
    m_lowerRect = m_lowerPixmap.rect();
    m_lowerRect.moveTop(m_middleRect.bottom());
    m_upperHandle = QRectF(m_upperRect.left(), m_upperRect.bottom() - 5, m_upperRect.right() - m_upperRect.left(), 10);
    m_lowerHandle = QRectF(m_lowerRect.left(), m_lowerRect.top() - 5, m_lowerRect.right() - m_lowerRect.left(), 10);
    setActionGroup(75);
    setCursor(Qt::SizeVerCursor);
    // The outer rectangle is fixed here for good: dragging moves only the two inner boundaries,
    // while the top of the upper picture and the bottom of the lower one stay put.
    setRect(QRectF(m_upperRect.united(m_middleRect).united(m_lowerRect)));
}

HFaceItem::~HFaceItem() = default;

QRectF HFaceItem::upperHandle() const
{
    QRectF handle = m_upperHandle;
    // The boundary lies a - 36 pixels below its resting place, and 5 more are taken off to centre
    // the 10 pixel handle on it, which makes 41.
    handle.moveTop(m_upperRect.bottom() + action(0) - 41);
    return handle;
}

QRectF HFaceItem::lowerHandle() const
{
    QRectF handle = m_lowerHandle;
    // The lower value counts the other way: a larger one raises the boundary. 36 is the resting
    // place and 30 lies 6 pixels below it.
    handle.moveTop(m_lowerRect.top() + (36 - action(1)) - 5);
    return handle;
}

QPainterPath HFaceItem::shape() const
{
    // Only the two handles take the mouse, and none when the item is disabled.
    QPainterPath path;
    if (!isEnabled())
        return path;
    path.addRect(upperHandle());
    path.addRect(lowerHandle());
    return path;
}

void HFaceItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const int a = action(0);
    const int b = action(1);
    const QRect &u = m_upperRect, &m = m_middleRect, &l = m_lowerRect;
    // The three pictures are stretched to meet at the moved boundaries. With a = 40 and b = 30 the
    // upper one grows by 4, the middle one starts 4 lower and grows by 2, and the lower one starts
    // 6 lower and loses 6.
    painter->drawPixmap(QRect(u.left(), u.top(), u.width(), u.height() + a - 36), m_upperPixmap);
    painter->drawPixmap(QRect(m.left(), m.top() + a - 36, m.width(), m.height() - (a - 36) + (36 - b)), m_middlePixmap);
    painter->drawPixmap(QRect(l.left(), l.top() + (36 - b), l.width(), l.height() - (36 - b)), m_lowerPixmap);
    if (!isEnabled())
        return;
    painter->drawRect(upperHandle());
    painter->drawRect(lowerHandle());
}

// The handle is chosen once at the press and kept until the release, so the drag goes on when the
// pointer slips off it. 0 means no handle, and drag() then changes no value.
void HFaceItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (upperHandle().contains(event->pos()))
        m_dragHandle = 1;
    else if (lowerHandle().contains(event->pos()))
        m_dragHandle = 2;
    else
        m_dragHandle = 0;
}

void HFaceItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    m_dragHandle = 0;
}

void HFaceItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    drag(m_dragHandle, event->lastPos().y(), event->pos().y());
}

void HFaceItem::drag(int handle, qreal lastY, qreal y)
{
    const int a = action(0);
    const int b = action(1);
    const qreal dy = y - lastY;
    const bool up = dy < 0, down = dy > 0;
    // Both values as distances from rest: e is positive downwards, f positive upwards.
    const int e = a - 36, f = b - 36;
    const int upperBottom = m_upperRect.bottom(), upperTop = m_upperRect.top();
    const int lowerTop = m_lowerRect.top(), lowerBottom = m_lowerRect.bottom();
    if (handle == 1) {
        if ((y >= a + 5 && up) || (y < 0 && down))
            return;
        qreal n = e + dy;
        // Leaves at least 5 pixels of the upper picture and at least 10 between the two
        // boundaries, so that the handles, reaching 5 to either side, do not overlap.
        if (upperBottom + n < upperTop + 5)
            n = 5 - upperBottom;
        else if (upperBottom + n + 5 > (lowerTop - f) - 5)
            n = (lowerTop - f) - upperBottom - 10;
        setAction(0, quint8(qRound(n + 36)));
    } else if (handle == 2) {
        if ((b + y < 100 && down) || (y > 100 && up))
            return;
        // Subtracted because this value grows upwards: from 36, a move of 3 down gives n = -3 and
        // stores 33.
        qreal n = f - dy;
        const qreal boundary = lowerTop - n;
        // The same limits seen from below: 5 pixels of the lower picture and 10 between the
        // boundaries remain.
        if (boundary > lowerBottom - 5)
            n = lowerTop - lowerBottom + 5;
        else if ((upperBottom + e) + 5 > boundary - 5)
            n = lowerTop - (upperBottom + e) - 10;
        setAction(1, quint8(qRound(n + 36)));
    }
    update();
}

// Segment balance --------------------------------------------------------------------------------

namespace {

// A segment's letter and the positions of its teeth, which index the tooth list. A to D hold even
// positions and are labelled in the lower half of the picture, E to H hold odd ones and are
// labelled in the upper half.
struct Segment
{
    char letter;
    QList<quint8> positions;
};

const Segment segments[8] = {{'A', {8, 10, 12}},  {'B', {14, 16}}, {'C', {18, 20}}, {'D', {22, 24, 26}},
                             {'E', {7, 9, 11}},   {'F', {13, 15}}, {'G', {17, 19}}, {'H', {21, 23, 25}}};

} // namespace

HTeethItem::HTeethItem(const ToothDataList &teeth, QGraphicsItem *parent)
    : QGraphicsItem(parent),
      m_pixmap(QStringLiteral(":/images/images/orto_teeth.jpg")),
      m_labelPoints{{3, 134}, {45, 175}, {85, 175}, {124, 134}, {3, 55}, {45, 20}, {85, 20}, {124, 55}},
      m_teeth(teeth)
{
}

HTeethItem::~HTeethItem() = default;

QRectF HTeethItem::boundingRect() const
{
    return QRectF(m_pixmap.rect());
}

// Entry 0 of the list is the jaw record, which holds the segment's own figure in group 104 under
// k; the teeth hold theirs in group 103. The balance is the segment minus the sum of its teeth: 7
// against 2 + 2 + 1 gives a blue 2. An absent tooth adds nothing. k has to be 1..8, as both tables
// are indexed with k - 1.
HTeethItem::Label HTeethItem::label(int k) const
{
    const Segment &s = segments[k - 1];
    Data::Tooth *jaw = m_teeth.value(0, nullptr);
    const int segment = jaw ? jaw->sideAction(104, quint8(k)) : 0;
    int teeth = 0;
    for (quint8 p : s.positions)
        if (Data::Tooth *t = m_teeth.value(p, nullptr))
            teeth += t->sideAction(103, 0);
    Label label;
    label.point = m_labelPoints[k - 1];
    // The letter stands only while nothing has been entered. Equal figures above zero show a red 0
    // instead.
    if (segment == 0 && teeth == 0) {
        label.text = QString(QLatin1Char(s.letter));
        label.colour = Qt::black;
    } else {
        const int balance = segment - teeth;
        label.text = QString::number(balance);
        label.colour = balance > 0 ? Qt::blue : Qt::red;
    }
    return label;
}

void HTeethItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    QFont font(QStringLiteral("Arial"), 12);
    font.setBold(true);
    painter->setFont(font);
    painter->drawPixmap(0, 0, m_pixmap);
    for (int k = 1; k <= 8; ++k) {
        const Label l = label(k);
        painter->setPen(l.colour);
        painter->drawText(l.point, l.text);
    }
    painter->restore();
}

// Sagittal-gap panel -----------------------------------------------------------------------------

HToothGroupSide::HToothGroupSide(Data::Tooth *incisor11, Data::Tooth *incisor21, QObject *renderer, QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    m_leftIncisor = new HToothGroupSideMove(incisor11, renderer, this);
    m_rightIncisor = new HToothGroupSideMove(incisor21, renderer, this);
    m_leftIncisor->setPos(20, 40);
    m_rightIncisor->setPos(80, 40);
    // Needs both incisors built, as it measures them: they start at y = 40, and 5 more pixels
    // separate the taller one from the lower teeth.
    m_height = qMax(m_leftIncisor->boundingRect().height(), m_rightIncisor->boundingRect().height()) + 45;
    if (auto *toothRenderer = qobject_cast<ToothRenderer *>(renderer)) {
        m_lowerPaths[0] = toothRenderer->path(QStringLiteral("41_orto"));
        m_lowerPaths[1] = toothRenderer->path(QStringLiteral("31_orto"));
    }
}

HToothGroupSide::~HToothGroupSide() = default;

// Half a unit per step around 40: 46 reads 3.0 and 35 reads -2.5.
QString HToothGroupSide::valueText(quint8 value)
{
    return QString::number((int(value) - 40) * 0.5, 'f', 1);
}

QRectF HToothGroupSide::boundingRect() const
{
    return QRectF(0, 0, 120, int(m_lowerPaths[0].controlPointRect().height() + m_height));
}

void HToothGroupSide::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->drawText(inclusive(20, 0, 99, 19), Qt::AlignCenter, tr("Sagitaalne lahi"));
    font.setBold(true);
    painter->setFont(font);
    painter->drawRect(inclusive(0, 0, 19, 19));
    painter->drawRect(inclusive(100, 0, 119, 19));
    painter->drawText(inclusive(0, 0, 19, 19), Qt::AlignCenter, QStringLiteral("11"));
    painter->drawText(inclusive(100, 0, 119, 19), Qt::AlignCenter, QStringLiteral("21"));
    painter->drawText(inclusive(10, 20, 49, 39), Qt::AlignCenter, valueText(m_leftIncisor->action(0)));
    painter->drawText(inclusive(70, 20, 109, 39), Qt::AlignCenter, valueText(m_rightIncisor->action(0)));
    painter->drawRect(boundingRect().adjusted(0, 20, 0, 0));
    // The lower incisors are drawn at x = 20 and, after the next shift, at x = 80, under the home
    // places of the movable ones. They do not move and so serve as the reference for the gap.
    painter->translate(20, m_height);
    painter->drawPath(m_lowerPaths[0]);
    painter->translate(60, 0);
    painter->drawPath(m_lowerPaths[1]);
    painter->restore();
}

// Lip lines --------------------------------------------------------------------------------------

HToothLine::HToothLine(Data::Tooth *jawRecord, QGraphicsItem *teethRow)
    : QGraphicsItem(teethRow), m_teethRow(teethRow), m_tooth(jawRecord)
{
    setZValue(100);
    // The curves hang on the corners of the tooth groups, so those groups must already be in the
    // row when this item is created.
    updatePath(0);
    updatePath(1);
}

HToothLine::~HToothLine() = default;

int HToothLine::bulge(int index) const
{
    const quint8 v = m_tooth ? m_tooth->sideAction(index == 0 ? 73 : 77, 0) : Data::Tooth::defaultAction(index == 0 ? 73 : 77);
    return index == 0 ? (4 * v) % 256 : (v + 8) % 256;
}

QColor HToothLine::lineColour(int index)
{
    return index == 0 ? QColor(208, 42, 93, 200) : QColor(255, 163, 177, 200);
}

void HToothLine::updatePath(int index)
{
    index &= 1;
    const quint8 v = m_tooth ? m_tooth->sideAction(index == 0 ? 73 : 77, 0) : Data::Tooth::defaultAction(index == 0 ? 73 : 77);
    const qreal b = bulge(index);
    // The cast is made only after the row's type has been checked. With another parent, or where a
    // group is absent, the corner falls back to (0, 0).
    auto *row = m_teethRow && m_teethRow->type() == OcclusionTeethRowType ? static_cast<AbstractTeethGroup *>(m_teethRow)
                                                                           : nullptr;
    auto corner = [&](quint8 position, bool left) {
        AbstractToothGroup *g = row ? row->group(position) : nullptr;
        if (!g)
            return QPointF();
        const QRectF r = g->boundingRect();
        return mapFromItem(g, left ? r.bottomLeft() : r.bottomRight());
    };
    const QPointF p1 = corner(1, true), p7 = corner(7, false), p15 = corner(15, false), p23 = corner(23, false),
                  p31 = corner(31, false);
    // The line runs 10 above the lower corners at both ends and 10 + b above them at position 15,
    // the joint of the two curves. With b = 8 the middle stands 18 above its corner and the ends
    // stay at 10.
    QPainterPath path(p1 - QPointF(0, 10));
    path.cubicTo(p7 - QPointF(0, 10), p7 - QPointF(0, 10 + b), p15 - QPointF(0, 10 + b));
    path.cubicTo(p23 - QPointF(0, 10 + b), p23 - QPointF(0, 10), p31 - QPointF(0, 10));
    // boundingRect() is computed from the stored paths, so the scene has to be told before they
    // change.
    prepareGeometryChange();
    m_paths[index] = path;
    // Remembered for paint(), which rebuilds a line only when its value differs from this one. If
    // the teeth move while the value stays the same, updatePath() has to be called.
    m_drawnValues[index] = v;
}

void HToothLine::setLineVisible(int index, bool visible)
{
    m_visible[index & 1] = visible;
    update();
}

QRectF HToothLine::boundingRect() const
{
    // Half the wider pen beyond the curves.
    return m_paths[0].controlPointRect().united(m_paths[1].controlPointRect()).adjusted(-8, -8, 8, 8);
}

void HToothLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    for (int i = 0; i < 2; ++i)
        if (m_tooth && m_tooth->sideAction(i == 0 ? 73 : 77, 0) != m_drawnValues[i])
            updatePath(i);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (m_visible[1]) {
        painter->setPen(QPen(lineColour(1), 10, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter->drawPath(m_paths[1]);
    }
    if (m_visible[0]) {
        painter->setPen(QPen(lineColour(0), 15, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter->drawPath(m_paths[0]);
    }
    painter->restore();
}

// Midline ----------------------------------------------------------------------------------------

HToothLineVertical::HToothLineVertical(Data::Tooth *jawRecord, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_tooth(jawRecord)
{
    setZValue(100);
    m_midline.moveTo(0, 0);
    m_midline.lineTo(0, 207);
}

HToothLineVertical::~HToothLineVertical() = default;

// Two separate strokes, the upper from y = 0 to 117 and the lower from 117 to 207, each step of
// the value being one pixel from 20. With main 24 and far 20 the upper stroke runs from (0, 0) to
// (4, 117). A far end without an entry takes the main value, as in HSliderItem::farValue().
QPainterPath HToothLineVertical::midline() const
{
    auto x = [this](quint8 side) { return m_tooth ? int(m_tooth->sideAction(74, side)) - 20 : 0; };
    auto has = [this](quint8 side) {
        return m_tooth && m_tooth->sideActions().contains(Data::sideKey(74, side));
    };
    const int x0 = x(0), x1 = x(1);
    const int x2 = has(2) ? x(2) : x0;
    const int x3 = has(3) ? x(3) : x1;
    QPainterPath path(QPointF(x2, 0));
    path.lineTo(x0, 117);
    path.moveTo(x1, 117);
    path.lineTo(x3, 207);
    return path;
}

QRectF HToothLineVertical::boundingRect() const
{
    // The pen's half width around the line, so that a straight line still has an area.
    return m_midline.boundingRect().adjusted(-2, -2, 2, 2);
}

void HToothLineVertical::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPainterPath path = midline();
    // boundingRect() uses the stored path, so a changed line is announced first and stored
    // afterwards.
    if (path != m_midline) {
        prepareGeometryChange();
        m_midline = path;
    }
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(m_midline);
    painter->restore();
}
