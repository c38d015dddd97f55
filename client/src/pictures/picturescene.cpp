/*
 * Draws the picture viewer's canvas: the rendered picture as background and, over it, angles,
 * lines, reference lines, a lens and the paging arrows. Mouse events arrive in scene coordinates,
 * which are pixels of the rendered picture; picturePos turns them into pixels of the loaded
 * picture, and the measuring items keep their points in those. The current mode decides what
 * press, move and release do: an unfinished item hangs on one of the pending pointers and moves to
 * m_measures when it is done. Angles and lines are saved as records of a kind and a payload and
 * read back the same way.
 */
#include "client/src/pictures/picturescene.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include <cmath>

namespace {

// (0, 0) is the mark for a point that is not set, so no separate flag is kept. The paint methods
// and mappedMeasuresData rely on it; a point at exactly the picture's origin counts as not set
// too.
bool placed(const QPointF &point)
{
    return point != QPointF(0, 0);
}

void writePoint(QDataStream &out, const QPointF &point)
{
    out << double(point.x()) << double(point.y());
}

QPointF readPoint(QDataStream &in)
{
    double x = 0, y = 0;
    in >> x >> y;
    return QPointF(x, y);
}

// One device pixel wide however the picture is zoomed: the measurements' lines are drawn in the
// picture's coordinates.
QPen measurePen(int width)
{
    QPen pen(Qt::red, width);
    pen.setCosmetic(true);
    return pen;
}

// Whole degrees counter-clockwise from `from` to `to`, folded to 0..180.
int foldedAngle(double from, double to)
{
    // fmod keeps the sign of the difference: from 350 to 10 it gives -340, which the next step
    // lifts to 20. From 10 to 350 it gives 340, which is folded to 20 as well.
    double angle = std::fmod(to - from, 360.0);
    if (angle < 0)
        angle += 360.0;
    int whole = int(angle);
    if (whole > 180)
        whole = 360 - whole;
    return whole;
}

} // namespace

// ---- AbstractMeasureItem ----

AbstractMeasureItem::AbstractMeasureItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
}

void AbstractMeasureItem::drawLabel(QPainter *painter, const QPointF &centre, const QString &text, int padding)
{
    // `centre` is in the painter's current coordinates, for these items pixels of the loaded
    // picture. It has to be mapped before resetTransform below, which switches to device pixels
    // for the font, frame and padding.
    const QPointF device = painter->worldTransform().map(centre);
    painter->save();
    painter->resetTransform();
    const QFontMetrics metrics(painter->font());
    const QRect textRect = metrics.boundingRect(text);
    QRectF box(0, 0, textRect.width() + padding, textRect.height() + 2);
    box.moveCenter(device);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    painter->drawText(box.adjusted(padding / 2.0, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

// ---- AngleItem ----

AngleItem::AngleItem(QGraphicsItem *parent)
    : AbstractMeasureItem(parent)
{
}

// Moves a point without counting it. The scene calls this with the index count() to let the next
// point follow the mouse; addPoint is what makes it final. An index outside 0..2 is ignored.
void AngleItem::setPoint(int index, const QPointF &point)
{
    if (index < 0 || index > 2)
        return;
    prepareGeometryChange();
    m_points[index] = point;
}

void AngleItem::addPoint(const QPointF &point)
{
    if (m_count >= 3)
        return;
    setPoint(m_count, point);
    ++m_count;
}

QRectF AngleItem::boundingRect() const
{
    QRectF rect;
    bool first = true;
    for (const QPointF &point : m_points) {
        if (!placed(point))
            continue;
        if (first)
            rect = QRectF(point, QSizeF(0, 0));
        else
            rect = rect.united(QRectF(point, QSizeF(0, 0)));
        first = false;
    }
    return rect.adjusted(-2, -2, 2, 2);
}

// Both directions start at the vertex m_points[1]. With (20, 10), vertex (10, 10) and (10, 0) they
// are 0 and 90 degrees, so the angle is 90. With two counted points the third may still be the one
// following the mouse, which makes the value run along with it.
int AngleItem::angle() const
{
    if (m_count < 2)
        return -1;
    const QLineF first(m_points[1], m_points[0]);
    const QLineF second(m_points[1], m_points[2]);
    return foldedAngle(first.angle(), second.angle());
}

QString AngleItem::label() const
{
    return QStringLiteral("%1°").arg(angle());
}

void AngleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPolygonF polyline;
    for (const QPointF &point : m_points) {
        if (placed(point))
            polyline << point;
    }
    if (polyline.isEmpty())
        return;
    painter->setPen(measurePen(1));
    painter->drawPolyline(polyline);
    if (m_count >= 2)
        drawLabel(painter, polyline.boundingRect().center(), label(), 2);
}

// Counts the points it could read whole: 32 bytes give a count of two, with the third cleared. The
// loop stops at the first failure.
void AngleItem::fromData(const QByteArray &data)
{
    QDataStream in(data);
    prepareGeometryChange();
    m_count = 0;
    for (QPointF &point : m_points) {
        point = readPoint(in);
        if (in.status() != QDataStream::Ok) {
            point = QPointF();
            break;
        }
        ++m_count;
    }
}

QByteArray AngleItem::toData() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    for (const QPointF &point : m_points)
        writePoint(out, point);
    return data;
}

// ---- LineItem ----

LineItem::LineItem(QGraphicsItem *parent)
    : AbstractMeasureItem(parent)
{
}

void LineItem::setLine(const QLineF &line)
{
    prepareGeometryChange();
    m_line = line;
}

void LineItem::setP2(const QPointF &point)
{
    setLine(QLineF(m_line.p1(), point));
}

QRectF LineItem::boundingRect() const
{
    return QRectF(m_line.p1(), m_line.p2()).normalized().adjusted(-1, -1, 1, 1);
}

// At 0.025 mm per pixel a line of 400 pixels reads "10.0 mm". The length is in pixels of the
// loaded picture, so zooming does not change it.
QString LineItem::label() const
{
    return QStringLiteral("%1 mm").arg(m_line.length() * m_scale, 0, 'f', 1);
}

// A press creates the line with its second end at (0, 0), so nothing is drawn until a move sets
// that end.
void LineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!placed(m_line.p1()) || !placed(m_line.p2()))
        return;
    painter->setPen(measurePen(1));
    painter->drawLine(m_line);
    if (m_showLength)
        drawLabel(painter, m_line.center(), label(), 10);
}

void LineItem::fromData(const QByteArray &data)
{
    QDataStream in(data);
    const QPointF p1 = readPoint(in);
    const QPointF p2 = readPoint(in);
    if (in.status() == QDataStream::Ok)
        setLine(QLineF(p1, p2));
}

QByteArray LineItem::toData() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    writePoint(out, m_line.p1());
    writePoint(out, m_line.p2());
    return data;
}

// ---- OrtoLineItem ----

OrtoLineItem::OrtoLineItem(QGraphicsItem *parent)
    : AbstractMeasureItem(parent)
{
}

QRectF OrtoLineItem::boundingRect() const
{
    if (m_bounds.isValid())
        return m_bounds;
    return QRectF(m_p1 - QPointF(5, 5), QSizeF(10, 10));
}

// Extends the line through both points to the picture's borders and builds the band that shape()
// returns, which is the area where LineAngle mode finds the line under the mouse. For a picture of
// 100 by 50 and the points (10, 20) and (60, 20), the line runs from (100, 20) to (0, 20) and the
// band covers y from 10 to 30.
void OrtoLineItem::setP2(const QPointF &point, const QRectF &bounds)
{
    prepareGeometryChange();
    m_p2 = point;
    m_bounds = bounds;
    const QLineF through(m_p1, m_p2);
    const QLineF top(bounds.topLeft(), bounds.topRight());
    const QLineF right(bounds.topRight(), bounds.bottomRight());
    const QLineF bottom(bounds.bottomRight(), bounds.bottomLeft());
    const QLineF left(bounds.bottomLeft(), bounds.topLeft());
    const QRectF grown = bounds.adjusted(-5, -5, 5, 5);
    // Which border an end lies on decides the direction of its band: 0 top, 1 right, 2 bottom, 3 left.
    auto crossing = [&](const QList<QPair<int, QLineF>> &order, int *side) {
        QPointF found = m_p1;
        for (int i = 0; i < order.size(); ++i) {
            QPointF at;
            const bool parallel = through.intersects(order.at(i).second, &at) == QLineF::NoIntersection;
            const bool last = i == order.size() - 1;
            // The fourth border is taken even when its crossing lies outside, so an end is found
            // in each case. If both points are the same, the line has no direction and counts as
            // parallel to every border; both ends then fall back to m_p1.
            if (last || (!parallel && grown.contains(at))) {
                found = parallel ? m_p1 : at;
                *side = order.at(i).first;
                break;
            }
        }
        return found;
    };
    int startSide = 0, endSide = 0;
    // The two searches go round the borders in opposite orders, which is why they stop at
    // different ends of the line. A horizontal line is parallel to top and bottom, so the first
    // search finds the right border and the second the left.
    const QPointF start = crossing({{0, top}, {1, right}, {2, bottom}, {3, left}}, &startSide);
    const QPointF end = crossing({{3, left}, {2, bottom}, {1, right}, {0, top}}, &endSide);
    m_spanLine = QLineF(start, end);

    auto offsets = [](const QPointF &at, int side) {
        if (side == 0 || side == 2)
            return qMakePair(at - QPointF(10, 0), at + QPointF(10, 0));
        return qMakePair(at - QPointF(0, 10), at + QPointF(0, 10));
    };
    const auto s = offsets(start, startSide);
    auto e = offsets(end, endSide);
    // The band closes without crossing itself: the end's point on the same side of the line as the
    // start's second point comes first.
    auto sideOf = [this](const QPointF &p) {
        const QPointF d = m_spanLine.p2() - m_spanLine.p1();
        const QPointF v = p - m_spanLine.p1();
        return d.x() * v.y() - d.y() * v.x() > 0;
    };
    if (sideOf(e.first) == sideOf(s.second))
        qSwap(e.first, e.second);
    QPainterPath band;
    band.moveTo(s.first);
    band.lineTo(s.second);
    band.lineTo(e.second);
    band.lineTo(e.first);
    band.closeSubpath();
    m_band = band;
    update();
}

// Stores the result on this line alone; the other line's earlier result is dropped. paint uses
// m_partner just as a sign that there is an angle to show. Lines that do not cross within their
// drawn length, or the same line picked twice, clear this line's result.
void OrtoLineItem::measureAngleTo(OrtoLineItem *other, const QPointF &pick, const QPointF &otherPick)
{
    QPointF crossing;
    if (!other || m_spanLine.intersects(other->m_spanLine, &crossing) != QLineF::BoundedIntersection) {
        m_partner = nullptr;
        update();
        return;
    }
    if (other->m_partner)
        other->m_partner = nullptr;
    m_partner = other;
    QPolygonF three;
    three << pick << crossing << otherPick;
    m_labelPos = three.boundingRect().center();
    auto rayAngle = [&crossing](const QPointF &towards, double lineAngle) {
        const double direction = QLineF(crossing, towards).angle();
        if (direction > lineAngle - 5 && direction < lineAngle + 5)
            return lineAngle;
        return lineAngle + 180;
    };
    const double a = rayAngle(pick, m_spanLine.angle());
    const double b = rayAngle(otherPick, other->m_spanLine.angle());
    m_angle = foldedAngle(a, b);
    update();
}

void OrtoLineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!placed(m_p1))
        return;
    painter->setPen(measurePen(m_highlighted ? 3 : 1));
    painter->setBrush(Qt::red);
    painter->drawEllipse(m_p1, 2.5, 2.5);
    if (placed(m_p2)) {
        painter->drawEllipse(m_p2, 2.5, 2.5);
        painter->drawLine(m_spanLine);
    }
    if (m_partner)
        drawLabel(painter, m_labelPos, QStringLiteral("%1°").arg(m_angle), 2);
}

// ---- LensItem ----

LensItem::LensItem(const QImage &image, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_image(image)
{
    // Without this flag Qt does not report position changes to itemChange.
    setFlag(ItemSendsGeometryChanges);
    setZValue(10);
}

void LensItem::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QVariant LensItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged)
        update();
    return QGraphicsItem::itemChange(change, value);
}

void LensItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QTransform world = painter->worldTransform();
    const double unit = QLineF(world.map(QPointF(0, 0)), world.map(QPointF(1, 0))).length();
    if (unit <= 0)
        return;
    // The side of the lens in scene units that covers 200 device pixels: 200 with the view
    // unscaled, 100 when one unit takes two pixels.
    const double f = 200.0 / unit;
    if (m_rect != QRectF(0, 0, f, f)) {
        prepareGeometryChange();
        m_rect = QRectF(0, 0, f, f);
    }
    // The middle half of the lens area, drawn over the whole of it: with f = 200 and the lens at
    // (300, 100), the 100 by 100 pixels from (350, 150) fill 200 by 200. Position and source match
    // because one scene unit is one pixel of m_image.
    const QRectF source(pos() + QPointF(f / 4, f / 4), QSizeF(f / 2, f / 2));
    painter->drawImage(m_rect, m_image, source);
    painter->setPen(QPen(Qt::white, 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_rect);
}

// ---- ArrowItem ----

ArrowItem::ArrowItem(bool right, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_right(right)
{
    setZValue(20);
}

void ArrowItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->resetTransform();
    const QRect viewport = painter->viewport();
    const int x = viewport.x(), w = viewport.width();
    const int cy = int(viewport.y() + viewport.height() / 2);
    QPen pen(Qt::cyan, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::green);
    QPolygon arrow;
    if (m_right)
        arrow << QPoint(x + w - 30, cy - 20) << QPoint(x + w - 10, cy) << QPoint(x + w - 30, cy + 20);
    else
        arrow << QPoint(x + 30, cy - 20) << QPoint(x + 10, cy) << QPoint(x + 30, cy + 20);
    painter->drawPolyline(arrow);
    painter->restore();
}

// ---- PictureScene ----

PictureScene::PictureScene(QObject *parent)
    : QGraphicsScene(parent)
{
    m_leftArrow = new ArrowItem(false);
    m_rightArrow = new ArrowItem(true);
    addItem(m_leftArrow);
    addItem(m_rightArrow);
    m_leftArrow->hide();
    m_rightArrow->hide();
}

PictureScene::~PictureScene() = default;

void PictureScene::setImage(const QImage &image)
{
    m_image = image;
    if (m_lens)
        m_lens->setImage(m_image);
    // Makes one scene unit one pixel of the rendered picture; picturePos, pictureRect, the
    // background and the lens rest on this.
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    update();
}

// Both directions change together or not at all: a transform that cannot be inverted leaves the
// old pair, as mouse positions could not be mapped back through the new one. Unfinished lines and
// angles are scene items too and follow along.
void PictureScene::setPictureTransform(const QTransform &toShown)
{
    bool invertible = false;
    const QTransform back = toShown.inverted(&invertible);
    if (!invertible)
        return;
    m_toShown = toShown;
    m_toPicture = back;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (auto *measure = dynamic_cast<AbstractMeasureItem *>(item))
            measure->setTransform(m_toShown);
    }
    update();
}

void PictureScene::adopt(AbstractMeasureItem *item)
{
    item->setTransform(m_toShown);
    addItem(item);
}

// Walks the records as measuresData writes them: a kind byte, then a payload with its length. With
// a transform that doubles sizes, (10, 20) becomes (20, 40). A record cut short ends the walk, and
// it and whatever follows are left out of the result.
QByteArray PictureScene::mappedMeasuresData(const QByteArray &data, const QTransform &transform)
{
    QByteArray mapped;
    QDataStream out(&mapped, QIODevice::WriteOnly);
    QDataStream in(data);
    while (!in.atEnd()) {
        quint8 kind = 0;
        QByteArray payload;
        in >> kind >> payload;
        if (in.status() != QDataStream::Ok)
            break;
        if (kind == 1 || kind == 2) {
            QDataStream points(payload);
            QByteArray moved;
            QDataStream write(&moved, QIODevice::WriteOnly);
            for (int i = 0; i < (kind == 1 ? 3 : 2); ++i) {
                const QPointF point = readPoint(points);
                if (points.status() != QDataStream::Ok)
                    break;
                // A point not placed stays so.
                writePoint(write, placed(point) ? transform.map(point) : point);
            }
            payload = moved;
        }
        out << kind << payload;
    }
    return mapped;
}

// Deleting a QGraphicsItem also takes it out of its scene. The calibration line goes here as well,
// so its length has to be used, through setCalibration, before setMode is called.
void PictureScene::dropUnfinished()
{
    delete m_lens;
    m_lens = nullptr;
    delete m_pendingAngle;
    m_pendingAngle = nullptr;
    delete m_calibrationLine;
    m_calibrationLine = nullptr;
    delete m_pendingLine;
    m_pendingLine = nullptr;
    // A pending reference line of mode 4 is unfinished; a line picked in mode 3 is a finished one.
    if (m_pendingItem && !m_measures.contains(m_pendingItem))
        delete m_pendingItem;
    m_pendingItem = nullptr;
}

void PictureScene::setMode(int mode)
{
    dropUnfinished();
    m_mode = mode;
    if (m_mode != NoMode)
        hideArrows();
}

// With a line of 400 pixels and a value of 10 mm the result is 0.025 mm per pixel. If there is no
// line to measure by, nothing changes.
void PictureScene::setCalibration(double value, bool fromLine)
{
    if (fromLine) {
        if (!m_calibrationLine || m_calibrationLine->line().length() <= 0)
            return;
        m_calibration = value / m_calibrationLine->line().length();
    } else {
        m_calibration = value;
    }
    for (AbstractMeasureItem *item : qAsConst(m_measures)) {
        if (item->type() == LineItem::Type) {
            item->setScale(m_calibration);
            item->update();
        }
    }
    update();
}

// Reference lines are among m_measures but are not written, so hasMeasures() can be true while
// this returns nothing.
QByteArray PictureScene::measuresData() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    for (AbstractMeasureItem *item : m_measures) {
        if (item->type() == AngleItem::Type)
            out << quint8(1) << item->toData();
        else if (item->type() == LineItem::Type)
            out << quint8(2) << item->toData();
    }
    return data;
}

// Adds to the measures already there, so the caller clears them first for a new picture. An
// unknown kind is skipped; a damaged record ends the reading, and those before it stay.
void PictureScene::setMeasuresData(const QByteArray &data)
{
    QDataStream in(data);
    while (!in.atEnd()) {
        quint8 kind = 0;
        QByteArray payload;
        in >> kind >> payload;
        if (in.status() != QDataStream::Ok)
            break;
        AbstractMeasureItem *item = nullptr;
        if (kind == 1) {
            item = new AngleItem;
        } else if (kind == 2) {
            auto *line = new LineItem;
            line->setShowLength(true);
            item = line;
        } else {
            continue;
        }
        adopt(item);
        item->fromData(payload);
        item->setScale(m_calibration);
        item->update();
        m_measures.append(item);
    }
}

void PictureScene::clearMeasures()
{
    // Has to happen before the items are deleted: afterwards dropUnfinished would find the pointer
    // outside the emptied list and delete the line a second time.
    if (m_measures.contains(m_pendingItem))
        m_pendingItem = nullptr; // a picked line goes with the measures
    qDeleteAll(m_measures);
    m_measures.clear();
    dropUnfinished();
    m_calibration = 0.025;
    update();
}

void PictureScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, Qt::black);
    if (m_image.isNull())
        return;
    const QRectF exposed = rect.intersected(QRectF(QPointF(0, 0), QSizeF(m_image.size())));
    if (!exposed.isEmpty())
        painter->drawImage(exposed, m_image, exposed);
}

void PictureScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF pos = picturePos(event->scenePos());
    switch (m_mode) {
    case NoMode:
        if (m_view) {
            if (m_leftArrow->isVisible())
                emit getLastPicture();
            if (m_rightArrow->isVisible())
                emit getNextPicture();
        }
        break;
    case Calibrate:
    case Length: {
        delete m_pendingLine;
        m_pendingLine = new LineItem;
        m_pendingLine->setScale(m_calibration);
        m_pendingLine->setShowLength(m_mode == Length);
        m_pendingLine->setLine(QLineF(pos, QPointF(0, 0)));
        adopt(m_pendingLine);
        break;
    }
    case Lens:
        delete m_lens;
        m_lens = new LensItem(m_image);
        addItem(m_lens);
        m_lens->update();
        break;
    default:
        break;
    }
    event->accept();
}

void PictureScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF scenePos = event->scenePos();
    const QPointF pos = picturePos(scenePos);
    switch (m_mode) {
    case Calibrate:
    case Length:
        if (m_pendingLine) {
            m_pendingLine->setP2(pos);
            update();
        }
        break;
    case Angle:
        if (m_pendingAngle && m_pendingAngle->count() < 3) {
            m_pendingAngle->setPoint(m_pendingAngle->count(), pos);
            update();
        }
        break;
    case LineAngle:
        for (AbstractMeasureItem *item : qAsConst(m_measures)) {
            const bool over = item->shape().contains(item->mapFromScene(scenePos));
            if (over != item->highlighted()) {
                item->setHighlighted(over);
                item->update();
            }
        }
        break;
    case Lens:
        if (m_lens) {
            const double f = m_lens->rect().width();
            m_lens->setPos(scenePos - QPointF(f / 2, f / 2));
        }
        break;
    default:
        break;
    }
    updateArrows(event->screenPos());
    event->accept();
}

void PictureScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF scenePos = event->scenePos();
    const QPointF pos = picturePos(scenePos);
    switch (m_mode) {
    case Calibrate:
    case Length:
        if (m_pendingLine) {
            LineItem *line = m_pendingLine;
            m_pendingLine = nullptr;
            line->setP2(pos);
            if (line->line().length() == 0) {
                delete line;
            } else if (m_mode == Calibrate) {
                delete m_calibrationLine;
                m_calibrationLine = line;
                // Offers the length at the present calibration, 400 pixels at 0.025 giving 10.0,
                // for the user to correct; setCalibration(value, true) then divides the corrected
                // value by the length of the same line.
                emit calibrateValue(line->line().length() * m_calibration);
            } else {
                m_measures.append(line);
            }
        }
        break;
    case Angle:
        if (!m_pendingAngle) {
            m_pendingAngle = new AngleItem;
            m_pendingAngle->setScale(m_calibration);
            adopt(m_pendingAngle);
        }
        if (m_pendingAngle->count() < 3)
            m_pendingAngle->addPoint(pos);
        m_pendingAngle->update();
        if (m_pendingAngle->count() >= 3) {
            m_measures.append(m_pendingAngle);
            m_pendingAngle = nullptr;
        }
        update();
        break;
    case LineAngle: {
        OrtoLineItem *picked = nullptr;
        for (AbstractMeasureItem *item : qAsConst(m_measures)) {
            if (item->type() == OrtoLineItem::Type && item->shape().contains(item->mapFromScene(scenePos))) {
                picked = static_cast<OrtoLineItem *>(item);
                break;
            }
        }
        if (!picked)
            break;
        // The first pick is kept with its position and the second measures against it. In this
        // mode m_pendingItem points to a line that belongs to m_measures, in ReferenceLine to one
        // that is not yet in it.
        if (!m_pendingItem) {
            m_pendingItem = picked;
            m_pendingPos = pos;
        } else {
            m_pendingItem->measureAngleTo(picked, m_pendingPos, pos);
            m_pendingItem = nullptr;
            update();
        }
        break;
    }
    case ReferenceLine:
        if (m_pendingItem) {
            m_pendingItem->setP2(pos, pictureRect());
            m_measures.append(m_pendingItem);
            m_pendingItem = nullptr;
        } else {
            m_pendingItem = new OrtoLineItem;
            m_pendingItem->setP1(pos);
            adopt(m_pendingItem);
            m_pendingItem->update();
        }
        break;
    case Lens:
        delete m_lens;
        m_lens = nullptr;
        break;
    default:
        break;
    }
    event->accept();
}

void PictureScene::hideArrows()
{
    if (m_leftArrow->isVisible() || m_rightArrow->isVisible()) {
        m_leftArrow->hide();
        m_rightArrow->hide();
        update();
    }
}

// In a view 800 wide the left arrow belongs to x up to 50 and the right one to x from 750. Without
// a view, or with a tool active, both are hidden.
void PictureScene::updateArrows(const QPoint &screenPos)
{
    if (m_mode != NoMode || !m_view) {
        hideArrows();
        return;
    }
    const int x = m_view->mapFromGlobal(screenPos).x();
    const int w = m_view->width() - 50;
    const bool left = x < 51;
    const bool right = x >= w;
    bool changed = false;
    if (m_leftArrow->isVisible() != left) {
        m_leftArrow->setVisible(left);
        changed = true;
    } else if (m_rightArrow->isVisible() != right) {
        m_rightArrow->setVisible(right);
        changed = true;
    }
    if (changed)
        update();
}

bool PictureScene::event(QEvent *event)
{
    // No more moves arrive once the mouse has left, so updateArrows could not hide them.
    if (event->type() == QEvent::Leave)
        hideArrows();
    return QGraphicsScene::event(event);
}
