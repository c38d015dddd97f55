/*
 * Draws one tooth of the chart and turns clicks on it into actions on the tooth's record.
 * rebuild() translates the record's group values into rectangles, paths, colours and element
 * names, and paint() calls it again when the record has changed in something visible. The composed
 * tooth then goes through drawPicture(), which keeps it as an image for raster painters, while
 * letters, triangle, cross and labels are drawn on top at each paint. Teeth of the left side reuse
 * the right side's artwork, mirrored inside paintPicture() only, so that text stays readable.
 */
#include "client/src/chart/graphicstoothitem.h"

#include "client/src/chart/chartbase.h"
#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QtMath>
#include <QSet>

#include <cstring>

namespace {

QString colourText(const Data::ToothActions &action)
{
    const QByteArray bytes = action.color();
    // The bytes may hold a terminator before their end; the text stops at the first one, or takes
    // the whole array if there is none.
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

QColor catalogueColour(quint8 group, quint8 id)
{
    SharedToothData *shared = SharedToothData::instance();
    // Without the shared catalogue the result is an invalid colour, and the text version below
    // gives an empty string.
    return shared ? toothActionColor(shared->action(group, id)) : QColor();
}

QString catalogueColourText(quint8 group, quint8 id)
{
    SharedToothData *shared = SharedToothData::instance();
    return shared ? colourText(shared->action(group, id)) : QString();
}

// A left-right mirror image within the width: the translation by the width after a half turn
// about the Y axis.
QTransform mirror(qreal width)
{
    // Maps x to width - x and leaves y alone: in a width of 44, x = 10 becomes 34.
    return QTransform(-1, 0, 0, 1, width, 0);
}

QPen blackPen(qreal width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// The periodontal measurements (bleeding, plaque, pus, the arrows, mobility, gingivitis, the
// letters, margins and depths, the ring, gaps, arcs and furcations): kept on the tooth's record,
// but no part of its picture or of the labels beside it.
bool outsidePicture(quint16 key)
{
    const quint8 group = Data::highByte(key);
    // Group 23 lies between the two ranges and counts as visible: labels() prints CAL for it.
    return (group >= 20 && group <= 22) || (group >= 24 && group <= 35);
}

// Whether two records differ in anything the picture is made from: a measurement changed alone
// leaves the picture as it was drawn.
bool pictureDiffers(const QMap<quint16, quint8> &a, const QMap<quint16, quint8> &b)
{
    // Both maps iterate in ascending key order, so one parallel walk finds the keys that only one
    // of them has. If a holds 0x0400 and 0x1400 and b holds just 0x0400 with the same value, the
    // first pair matches, 0x1400 (group 20) is passed over as a measurement, and the result is
    // false.
    auto i = a.constBegin();
    auto j = b.constBegin();
    while (i != a.constEnd() || j != b.constEnd()) {
        // The end tests come before the key comparison, because an end iterator must not be
        // dereferenced. A key on one side only is a difference even if its value is 0.
        if (j == b.constEnd() || (i != a.constEnd() && i.key() < j.key())) {
            if (!outsidePicture(i.key()))
                return true;
            ++i;
        } else if (i == a.constEnd() || j.key() < i.key()) {
            if (!outsidePicture(j.key()))
                return true;
            ++j;
        } else {
            if (i.value() != j.value() && !outsidePicture(i.key()))
                return true;
            ++i;
            ++j;
        }
    }
    return false;
}

} // namespace

// The cast gives null for an object of another class; rebuild() and paint() check for that before
// using the renderer.
AbstractGraphicsToothItem::AbstractGraphicsToothItem(QObject *renderer, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_renderer(qobject_cast<ToothRenderer *>(renderer))
{
}

AbstractGraphicsToothItem::~AbstractGraphicsToothItem() = default;

void AbstractGraphicsToothItem::setTooth(Data::Tooth *tooth)
{
    m_tooth = tooth;
    if (!tooth)
        return;
    // Positions above 16 are drawn from the artwork of their right side counterpart, see
    // rightSideToothId() in rebuild(), and therefore have to be mirrored.
    if (tooth->objectId() > 16)
        m_mirrored = true;
    // The scene's index relies on the old bounds until it is told, so this call has to come before
    // the rectangle changes.
    prepareGeometryChange();
    m_rect.setWidth(tooth->isMolarPosition() ? 52 : 44);
    m_shape = QPainterPath();
    m_shape.addRect(m_rect);
}

QPainterPath AbstractGraphicsToothItem::shape() const
{
    // An empty shape takes no part in the scene's hit testing, so an inactive tooth receives no
    // mouse events while it is still painted.
    return m_active ? m_shape : QPainterPath();
}

GraphicsToothItem::GraphicsToothItem(QObject *renderer, QGraphicsItem *parent) : AbstractGraphicsToothItem(renderer, parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    // Key 0 switches the grid, key 1 the label strip and key 2 the second side variant of the
    // root. rebuild() reads 1 and 2, so a change to them shows fully only after the next rebuild;
    // 0 is read at each paint.
    setData(1, false);
    setData(0, true);
    setData(2, false);
    // 149 is the height with the label strip, 117 + 32. The first rebuild() with a tooth sets it
    // according to key 1, which starts as false and gives 117.
    m_rect = QRectF(0, 0, 44, 149);
}

GraphicsToothItem::~GraphicsToothItem()
{
    // The context menu stays alive after it was shown, and this item owns it.
    delete m_menu;
}

void GraphicsToothItem::setTooth(Data::Tooth *tooth)
{
    // The base class sets the width and mirroring first. With a null tooth, rebuild() does no more
    // than invalidate the kept image.
    AbstractGraphicsToothItem::setTooth(tooth);
    rebuild();
}

void GraphicsToothItem::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    rebuild();
}

bool GraphicsToothItem::isUnshifted() const
{
    // 1 and 2 are the two values of group 3 for which rebuild() moves the picture. An item without
    // a tooth counts as unshifted.
    const quint8 state = m_tooth ? m_tooth->groupAction(3) : 0;
    return state != 1 && state != 2;
}

// Works from the geometry to the root, canal, crown, prosthesis, bridge parts and links. Several
// values end the method early, and whatever comes after that point stays empty, so a new part has
// to be placed with those returns in mind.
void GraphicsToothItem::rebuild()
{
    m_picture.valid = false;
    Data::Tooth *t = m_tooth;
    if (!t)
        return;
    prepareGeometryChange();
    m_rect.setHeight(117 + 32 * (data(1).toBool() ? 1 : 0));
    const quint8 state = t->groupAction(3);
    // The picture and crown move by this much towards the root, up in the upper jaw and down in
    // the lower one, while the tooth rectangle with its grid stays put. In state 2 an upper
    // tooth's picture ends 32 above the bottom of the tooth rectangle.
    const qreal shift = state == 1 ? 12 : state == 2 ? 32 : 0;
    const QRectF r = boundingRect();
    const qreal width = t->isMolarPosition() ? 52 : 44;
    m_toothRect.setWidth(width);
    m_pictureRect.setWidth(width);
    m_crownRect.setWidth(width);
    if (t->isUpper()) {
        // An upper tooth sits at the bottom of the bounds and a lower one at the top, which leaves
        // the 32 units of the label strip on the root side.
        m_toothRect.moveTop(r.y() + r.height() - m_toothRect.height());
        m_pictureRect.moveTop(m_toothRect.y() + m_toothRect.height() - shift - m_pictureRect.height());
        m_crownRect.moveTop(m_pictureRect.y() + m_pictureRect.height() - m_crownRect.height());
    } else {
        m_toothRect.moveTop(r.y());
        m_pictureRect.moveTop(r.y() + shift);
        m_crownRect.moveTop(r.y() + shift);
    }

    // Cleared before the first early return below, or parts of the previous record would remain in
    // the picture.
    m_crossed = false;
    m_crownState = m_link1Value = m_link2Value = 0;
    for (QString *s : {&m_bridgeLeftId, &m_bridgeRightId, &m_link1Id, &m_link2Id, &m_prosthesisId, &m_ponticId, &m_tipId,
                       &m_prosthesisColor, &m_bridgeColor, &m_link1Color, &m_link2Color, &m_rootElement, &m_crownElement})
        s->clear();
    m_crownPath = m_crownBandPath = m_rootPath = m_canalPath = QPainterPath();
    m_crownColor = m_crownBandColor = QColor(Qt::white);
    m_canalBrush = QBrush(Qt::white);
    if (t->isDeciduous())
        m_crownColor = QColor(QStringLiteral("#ffd3d3"));
    // Noted before the return for an invalid position, so that paint() finds the record unchanged
    // and does not rebuild at each repaint.
    m_lastToothId = t->toothId();
    m_lastSideActions = t->sideActions();
    if (!t->hasValidPosition() || !m_renderer)
        return;

    SharedToothData *shared = SharedToothData::instance();
    const bool upper = t->isUpper();
    m_jaw = upper ? QStringLiteral("top") : QStringLiteral("bottom");
    m_width = t->isMolarPosition() ? QStringLiteral("wide") : QStringLiteral("narrow");
    // The cross belongs to states 0 to 2 only. The higher states handled in painting have their
    // own look: 3 is faded, 4 leaves just the grid and 5 carries a V.
    m_crossed = state < 3 && t->groupAction(60) != 0;
    const int n = t->rightSideToothId();
    // The renderer's paths are relative to the picture, so each is moved to where the picture
    // stands after the shift.
    const QPointF origin = m_pictureRect.topLeft();
    auto action = [t](quint8 g) { return t->groupAction(g); };

    // Group 9 decides the root: 1 replaces it with an element shared by jaw and width, 3 omits it.
    // Otherwise the natural root appears only if group 5 is 0 or above 7 and group 7 is 0 or 3.
    // The crown is still worked out when the root is left out.
    const quint8 r9 = action(9);
    if (r9 == 1) {
        m_rootElement = QStringLiteral("imp_%1_%2").arg(m_jaw, m_width);
        m_rootPath = m_renderer->path(m_rootElement).translated(origin);
    } else if (r9 == 3) {
        // no root
    } else if ((action(5) == 0 || action(5) > 7) && (action(7) == 0 || action(7) == 3)) {
        static const QSet<int> secondSide = {1, 3, 5, 9, 23, 27, 29, 31};
        const int p = t->objectId();
        // The positions in the set have a second root drawing in either dentition; 7 and 25 use
        // theirs only when deciduous. With key 2 off, the plain element is used throughout.
        const bool side2 = data(2).toBool() && (secondSide.contains(p) || ((p == 7 || p == 25) && t->isDeciduous()));
        const QString suffix = side2 ? QStringLiteral("_side2") : QString();
        if (action(16) != 0)
            m_tipId = QStringLiteral("%1_tip").arg(n);
        m_rootElement = QStringLiteral("%1_root%2").arg(n).arg(suffix);
        m_rootPath = m_renderer->path(m_rootElement).translated(origin);
        m_canalPath = m_renderer->path(QStringLiteral("%1_canal").arg(n)).translated(origin);
        if (r9 == 5 || r9 == 6) {
            const QRectF R = m_rootPath.boundingRect().united(m_canalPath.boundingRect());
            // Keeps the three quarters nearest the crown. For a root from y = 0 to 80, an upper
            // tooth keeps 20 to 80 and a lower one 0 to 60. The canal is included in the bounds so
            // that both are cut at the same height.
            const QRectF band = upper ? QRectF(R.x(), R.y() + R.height() / 4, R.width(), R.height() * 0.75)
                                      : QRectF(R.x(), R.y(), R.width(), R.height() * 0.75);
            QPainterPath cut;
            if (r9 == 6) {
                cut.addRect(band);
            } else {
                // Value 5 gives a jagged edge. The fixed corners are listed so that the last one
                // lies at the right end of the cut, where the zigzag starts.
                const qreal x = R.x(), w = R.width(), top = band.top(), bottom = band.bottom();
                QPolygonF polygon;
                if (upper)
                    polygon << QPointF(x, top) << QPointF(x, bottom) << QPointF(x + w, bottom) << QPointF(x + w, top);
                else
                    polygon << QPointF(x, bottom) << QPointF(x, top) << QPointF(x + w, top) << QPointF(x + w, bottom);
                const qreal edge = upper ? top : bottom;
                // Steps left by 2 units, alternating between the edge and 8 above it. With w = 10
                // the points lie at offsets 10, 8, 6, 4 and 2, and closing the path joins the last
                // one to the first corner.
                for (int k = 0; x + w - 2 * k > x; ++k)
                    polygon << QPointF(x + w - 2 * k, edge - 8 * (k % 2));
                cut.addPolygon(polygon);
                cut.closeSubpath();
            }
            m_rootPath = m_rootPath.intersected(cut);
            // The path no longer matches the element, so its ready-made outline would be wrong. An
            // empty name makes drawOutlined() stroke the path itself.
            m_rootElement.clear();
            m_canalPath = m_canalPath.intersected(cut);
        }
        const quint8 r19 = action(19), r18 = action(18);
        if (r19 == 1 || r19 == 3) {
            m_canalBrush = QBrush(shared ? toothActionColor(shared->toothAction(t, 19, 0)) : QColor());
        } else if (r19 == 2) {
            const QRectF b = m_canalPath.boundingRect();
            QLinearGradient gradient(b.topLeft(), b.bottomLeft());
            // The stops are swapped between the jaws because the root tip is at the top in one and
            // at the bottom in the other: the group 18 colour stays at the tip and the group 19
            // colour at the crown end, blending over the middle fifth.
            gradient.setColorAt(upper ? 0.4 : 0.6, catalogueColour(18, r18));
            gradient.setColorAt(upper ? 0.6 : 0.4, catalogueColour(19, 2));
            m_canalBrush = QBrush(gradient);
        } else {
            // With neither group set the canal has no fill, but paintPicture() still draws its
            // outline.
            m_canalBrush = r18 == 0 ? QBrush(Qt::transparent) : QBrush(catalogueColour(18, r18));
        }
        // Only the root and canal remain: crown, prosthesis, bridge parts and links are not built.
        if (r9 == 2)
            return;
    }

    m_crownState = action(4);
    // Value 9 removes the crown, and with it a prosthesis, bridge or link the record may also
    // hold.
    if (m_crownState == 9)
        return;
    m_crownElement = QStringLiteral("%1_crown").arg(n);
    m_crownPath = m_renderer->path(m_crownElement).translated(origin);
    // A prosthesis is drawn over the whole, uncut crown in its standard colour; the crown, bridge
    // and link groups below are not looked at.
    if (action(7) != 0) {
        m_prosthesisId = QStringLiteral("prostheses_%1_%2").arg(m_jaw, m_width);
        m_prosthesisColor = shared ? colourText(shared->toothAction(t, 7, 0)) : QString();
        return;
    }
    const QRectF B = m_crownPath.boundingRect();
    // Group 13 takes precedence over group 4. Its band covers the crown except for the last 10
    // units at the free edge, the bottom in the upper jaw and the top in the lower, where the
    // crown's default colour shows.
    if (action(13) != 0) {
        QPainterPath band;
        band.addRect(upper ? QRectF(B.x(), B.y(), B.width(), B.height() - 10)
                           : QRectF(B.x(), B.y() + 10, B.width(), B.height() - 10));
        m_crownBandPath = m_crownPath.intersected(band);
        m_crownBandColor = catalogueColour(13, action(13));
    } else if (action(4) != 0) {
        // A tooth without a crown action keeps its own colour (deciduous pink).
        m_crownColor = catalogueColour(4, action(4));
    }

    // Three runs of values share the same three depths: 1 to 3, 7 to 9 and 10 to 12 all become k =
    // 1 to 3. Value 8 gives k = 2 and takes 10 units off the free edge. Other values leave k at 0.
    const quint8 w6 = action(6);
    int k = 0;
    if (w6 >= 1 && w6 <= 3)
        k = w6;
    else if (w6 >= 7 && w6 <= 9)
        k = w6 - 6;
    else if (w6 >= 10 && w6 <= 12)
        k = w6 - 9;
    if (k > 0) {
        QPainterPath cut;
        cut.addRect(upper ? QRectF(B.x(), B.y(), B.width(), B.height() - 5 * k)
                          : QRectF(B.x(), B.y() + 5 * k, B.width(), B.height() - 5 * k));
        m_crownPath = m_crownPath.intersected(cut);
        m_crownElement.clear();
    } else if (w6 == 4) {
        // Takes off one corner at the free edge, the right one before mirroring. For an upper
        // crown 40 wide and 50 high at the origin, the slanted cut runs from (15, 50) to (40, 20).
        QPolygonF polygon;
        polygon << QPointF(B.x(), B.y()) << QPointF(B.x(), B.y() + B.height());
        if (upper)
            polygon << QPointF(B.x() + B.width() / 2 - 5, B.y() + B.height()) << QPointF(B.x() + B.width(), B.y() + B.height() / 2 - 5)
                    << QPointF(B.x() + B.width(), B.y());
        else
            polygon << QPointF(B.x() + B.width(), B.y() + B.height()) << QPointF(B.x() + B.width(), B.y() + B.height() / 2 + 5)
                    << QPointF(B.x() + B.width() / 2 - 5, B.y());
        QPainterPath cut;
        cut.addPolygon(polygon);
        cut.closeSubpath();
        m_crownPath = m_crownPath.intersected(cut);
        m_crownElement.clear();
    }

    const quint8 p5 = action(5);
    if (p5 != 0) {
        m_bridgeColor = (p5 >= 5 && p5 <= 8) ? QStringLiteral("#fff68f") : QStringLiteral("#b0b0b0");
        // 6 and 8 show the right part alone, 7 the left part alone, and the remaining nonzero
        // values both.
        if (p5 == 6 || p5 == 8) {
            m_bridgeRightId = QStringLiteral("%1_bridge_right").arg(n);
        } else if (p5 == 7) {
            m_bridgeLeftId = QStringLiteral("%1_bridge_left").arg(n);
        } else {
            m_bridgeLeftId = QStringLiteral("%1_bridge_left").arg(n);
            m_bridgeRightId = QStringLiteral("%1_bridge_right").arg(n);
        }
    } else {
        if (action(14) != 0)
            m_bridgeLeftId = QStringLiteral("%1_bridge_left").arg(n);
        if (action(15) != 0)
            m_bridgeRightId = QStringLiteral("%1_bridge_right").arg(n);
        // One colour serves both parts, whichever of groups 14 and 15 is set. A link found below
        // may still replace it.
        m_bridgeColor = catalogueColourText(14, 1);
    }

    // The links to the neighbours: link 1 (groups 90, 94) on the right part, link 2 (91, 95) on the left.
    const struct Link {
        quint8 group, lockGroup, lockColourGroup;
        QString ownSide, otherSide;
        quint8 *value;
        QString *id, *colour;
    } links[] = {{90, 94, 15, QStringLiteral("right"), QStringLiteral("left"), &m_link1Value, &m_link1Id, &m_link1Color},
                 {91, 95, 14, QStringLiteral("left"), QStringLiteral("right"), &m_link2Value, &m_link2Id, &m_link2Color}};
    // A link value takes precedence over the lock group. Lock value 1 uses the lock element, while
    // 2 uses the bridge part of the opposite side: group 94 with value 2 names the left part for
    // link 1.
    for (const Link &link : links) {
        *link.value = action(link.group);
        const quint8 lock = action(link.lockGroup);
        if (*link.value != 0) {
            *link.id = QStringLiteral("%1_bridge_%2").arg(n).arg(link.ownSide);
            if (*link.value >= 5) {
                *link.colour = QStringLiteral("#fff68f");
            } else {
                *link.colour = QStringLiteral("#b0b0b0");
                m_ponticId = QStringLiteral("%1_m").arg(n);
            }
            // The tooth's own bridge parts and the pontic take the link's colour. If both links
            // are set, the second one decides, as it is handled last.
            m_bridgeColor = *link.colour;
        } else if (lock == 1) {
            *link.colour = catalogueColourText(link.lockColourGroup, 1);
            *link.id = QStringLiteral("lock_%1_%2_%3").arg(m_jaw, m_width).arg(link.lockGroup);
        } else if (lock == 2) {
            *link.colour = catalogueColourText(link.lockColourGroup, 2);
            *link.id = QStringLiteral("%1_bridge_%2").arg(n).arg(link.otherSide);
        }
    }
}

GraphicsToothItem::Composition GraphicsToothItem::composition() const
{
    // The values are matched by position to the members of Composition. Many neighbours are
    // strings, so two exchanged entries would still compile.
    return {m_crossed,       m_bridgeLeftId,  m_bridgeRightId, m_link1Id,       m_link2Id,    m_prosthesisId,
            m_ponticId,      m_tipId,         m_prosthesisColor, m_bridgeColor, m_link1Color, m_link2Color,
            m_crownPath,     m_crownBandPath, m_rootPath,      m_canalPath,     m_canalBrush, m_crownColor,
            m_crownBandColor};
}

QStringList GraphicsToothItem::labels() const
{
    QStringList labels;
    if (!m_tooth)
        return labels;
    SharedToothData *shared = SharedToothData::instance();
    auto name = [shared](quint8 g, quint8 v) { return shared ? shared->action(g, v).name() : QString(); };
    // Read from the record at each call, not from what rebuild() stored, so the labels follow a
    // change that needs no new picture.
    const QMap<quint16, quint8> sideActions = m_tooth->sideActions();
    for (auto it = sideActions.constBegin(); it != sideActions.constEnd(); ++it) {
        const quint8 g = Data::highByte(it.key()), s = Data::lowByte(it.key()), v = it.value();
        switch (g) {
        case 1:
            if (v == 3 || v == 4)
                labels << name(1, v);
            // Group 1 shares the side test of group 2: sides 60 to 69 give the label 6 and sides
            // 70 to 79 the label 7, in addition to the name for values 3 and 4.
            Q_FALLTHROUGH();
        case 2:
            if (v != 0 && s / 10 == 6)
                labels << QStringLiteral("6");
            else if (v != 0 && s / 10 == 7)
                labels << QStringLiteral("7");
            break;
        case 6:
            if (v == 1 || v == 2 || v == 3 || v == 5 || (v >= 7 && v <= 12))
                labels << name(6, v);
            break;
        case 9:
            if (v == 4)
                labels << name(9, 4);
            break;
        case 23:
            if (v != 0)
                labels << QStringLiteral("CAL");
            break;
        case 81:
            labels << name(81, v);
            break;
        default:
            break;
        }
    }
    if (!m_tooth->additionalValue("comment").toString().isEmpty())
        labels << QStringLiteral("*");
    // Several sides can yield the same label. After sorting, the order no longer depends on the
    // record's keys: 7, CAL, * and 6 become * 6 7 CAL.
    labels.removeDuplicates();
    labels.sort(Qt::CaseSensitive);
    return labels;
}

void GraphicsToothItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_renderer || !m_tooth)
        return;
    Data::Tooth *t = m_tooth;
    const QMap<quint16, quint8> actions = t->sideActions();
    // The full comparison comes first and is cheap when the map is still shared; the walk through
    // both maps runs only when they differ.
    if (t->toothId() != m_lastToothId || (actions != m_lastSideActions && pictureDiffers(actions, m_lastSideActions)))
        rebuild();
    else
        m_lastSideActions = actions; // shared with the record: the next comparison is by reference
    if (clippedAway(painter, boundingRect()))
        return;

    drawPicture(painter);
    const quint8 s3 = t->groupAction(3);

    // Centred on the crown's rectangle, not on its path, so a letter also appears where no crown
    // was built.
    auto letter = [&](const QString &text) {
        painter->save();
        painter->setPen(blackPen(1));
        QFont font(QStringLiteral("Arial"), 18);
        font.setWeight(75);
        painter->setFont(font);
        painter->drawText(m_crownRect, Qt::AlignCenter, text);
        painter->restore();
    };
    if (m_crownState == 6)
        letter(QStringLiteral("F"));
    // A red triangle 20 wide and 8 high around the crown's centre, pointing up in the upper jaw
    // and down in the lower. Some tooth numbers move it: 54, 55, 64 and 65 down by 6, 33 and 43 up
    // by 1, and the lower teeth not listed here up by 5.
    if (t->groupAction(6) == 6) {
        const QRectF B = m_crownPath.boundingRect();
        const qreal cx = B.x() + B.width() / 2, cy = B.y() + B.height() / 2;
        const int id = t->toothId();
        QPolygonF triangle;
        if (t->isUpper()) {
            const qreal c = (id == 54 || id == 55 || id == 64 || id == 65) ? cy + 6 : cy;
            triangle << QPointF(cx, c - 4) << QPointF(cx + 10, c + 4) << QPointF(cx - 10, c + 4);
        } else {
            const qreal c = (id == 41 || id == 42 || id == 31 || id == 32) ? cy : (id == 43 || id == 33) ? cy - 1 : cy - 5;
            triangle << QPointF(cx, c + 4) << QPointF(cx - 10, c - 4) << QPointF(cx + 10, c - 4);
        }
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QStringLiteral("red")));
        painter->drawPolygon(triangle);
        painter->restore();
    }
    if (s3 == 5)
        letter(QStringLiteral("V"));
    if (m_crossed) {
        painter->save();
        painter->setPen(QPen(QBrush(Qt::red), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setOpacity(0.5);
        // Follows the tooth rectangle, so the cross does not move with a shifted picture.
        const QRectF r = m_toothRect;
        painter->drawLine(QPointF(r.x() + 5, r.y() + 5), QPointF(r.x() + r.width() - 5, r.y() + r.height() - 5));
        painter->drawLine(QPointF(r.x() + r.width() - 5, r.y() + 5), QPointF(r.x() + 5, r.y() + r.height() - 5));
        painter->restore();
    }
    if (data(1).toBool()) {
        const QStringList list = labels();
        if (!list.isEmpty()) {
            painter->save();
            QFont font = painter->font();
            font.setWeight(75);
            painter->setFont(font);
            // Aligned to the root side, where rebuild() added the 32 units for this text.
            painter->drawText(boundingRect(),
                              Qt::TextWordWrap | Qt::AlignHCenter | (t->isUpper() ? Qt::AlignTop : Qt::AlignBottom),
                              list.join(QLatin1Char(' ')));
            painter->restore();
        }
    }
}

void GraphicsToothItem::paintPicture(QPainter *painter, bool grid)
{
    painter->save();
    // Combined with the painter's present transform, so that the scale and offset of the target
    // remain in force.
    if (m_mirrored)
        painter->setTransform(mirror(boundingRect().width()), true);
    if (grid)
        drawGrid(painter);
    // State 4 stops after the grid. The opacity for state 3 is set only now, so the grid keeps its
    // full strength while the tooth on it is faded to a fifth.
    const quint8 s3 = m_tooth->groupAction(3);
    if (s3 == 4) {
        painter->restore();
        return;
    }
    painter->setOpacity(s3 == 3 ? 0.2 : 1.0);
    // Later layers cover earlier ones: tip, root, crown with its additions, canal, and the group
    // 10 element last.
    if (!m_tipId.isEmpty())
        m_renderer->render(painter, m_tipId, m_pictureRect);
    if (!m_rootPath.isEmpty()) {
        painter->save();
        const QRectF b = m_rootPath.boundingRect();
        QLinearGradient gradient(b.topLeft(), b.topRight());
        gradient.setColorAt(0, QColor(Qt::white).lighter(130));
        gradient.setColorAt(1, QColor(Qt::white).darker(130));
        drawOutlined(painter, m_rootPath, m_rootElement, gradient);
        painter->restore();
    }
    drawCrownLayer(painter);
    if (m_canalPath.elementCount() > 0) {
        painter->save();
        painter->fillPath(m_canalPath, m_canalBrush);
        // The outline uses the pen the painter came with, which is why drawPicture() compares the
        // pen before reusing its image.
        painter->drawPath(m_canalPath);
        painter->restore();
    }
    if (m_tooth->groupAction(10) != 0)
        m_renderer->render(painter, QStringLiteral("connect_%1_10_%2").arg(m_jaw).arg(m_tooth->groupAction(10)), m_pictureRect);
    painter->restore();

}

void GraphicsToothItem::drawPicture(QPainter *painter)
{
    // The grid and the composed tooth change only with the record, which paint() compares
    // first: they are drawn once per record and scale into a picture at the device's
    // resolution, and repaints copy it. Printers and other engines get the drawing itself.
    const QTransform world = painter->worldTransform();
    // The image is copied upright, so it serves only plain positive scaling. A rotated, sheared or
    // flipped view is drawn directly.
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0 ||
        painter->paintEngine()->type() != QPaintEngine::Raster) {
        paintPicture(painter, data(0).toBool());
        return;
    }
    const QRectF r = boundingRect();
    // Rounded up to whole pixels: 44 by 117 units at a scale of 1.5 need 66 by 176.
    const QSize size(qCeil(r.width() * world.m11()), qCeil(r.height() * world.m22()));
    if (size.isEmpty())
        return;
    const QPen pen = painter->pen();
    const bool grid = data(0).toBool();
    // rebuild() clears the valid flag when the record changes; the other tests cover what comes
    // from the painter or from item data.
    if (!m_picture.valid || m_picture.image.size() != size || m_picture.grid != grid || m_picture.pen != pen ||
        m_picture.hints != painter->renderHints()) {
        // Drawn again into the picture's own pixels: a new image at every change cost more in
        // fresh memory than the drawing itself.
        if (m_picture.image.size() != size)
            m_picture.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (grid) {
            const QImage start = gridPicture(size, painter->renderHints());
            // Both images have the same size and format, hence the same number of bytes, so one
            // block copy is enough.
            std::memcpy(m_picture.image.bits(), start.constBits(), size_t(start.sizeInBytes()));
        } else {
            m_picture.image.fill(Qt::transparent);
        }
        QPainter p(&m_picture.image);
        p.setRenderHints(painter->renderHints());
        p.setPen(pen);
        // The scale comes from the rounded size, not from the view, so that the bounds fill the
        // image exactly: 176 / 117 rather than 1.5 in the example above.
        p.scale(size.width() / r.width(), size.height() / r.height());
        p.translate(-r.topLeft());
        // The grid is already in the image; drawing it again would darken its half-transparent
        // lines.
        paintPicture(&p, false);
        m_picture.valid = true;
        m_picture.grid = grid;
        m_picture.pen = pen;
        m_picture.hints = painter->renderHints();
    }
    painter->drawImage(r, m_picture.image);
}

// The grid is the picture's first layer, drawn on a clear picture: a copy of it drawn once is the
// same start, and most changes to a record leave it as it was.
QImage GraphicsToothItem::gridPicture(const QSize &size, QPainter::RenderHints hints)
{
    const QRectF r = boundingRect();
    // All the grid is drawn from: the teeth of a jaw and a width share one, on either side, as
    // its lines run across the whole picture.
    const qreal from[] = {qreal(size.width()), qreal(size.height()), r.x(), r.y(), r.width(), r.height(),
                          m_toothRect.x(), m_toothRect.y(), m_toothRect.width(), m_toothRect.height(),
                          qreal(m_tooth->isUpper()), qreal(int(hints))};
    const QByteArray key(reinterpret_cast<const char *>(from), int(sizeof(from)));
    QImage grid = m_renderer->grid(key);
    if (!grid.isNull())
        return grid;
    grid = QImage(size, QImage::Format_ARGB32_Premultiplied);
    grid.fill(Qt::transparent);
    {
        // The block ends this painter before the image is handed to the renderer.
        QPainter p(&grid);
        p.setRenderHints(hints);
        p.scale(size.width() / r.width(), size.height() / r.height());
        p.translate(-r.topLeft());
        drawGrid(&p);
    }
    m_renderer->keepGrid(key, grid);
    return grid;
}

void GraphicsToothItem::drawCrownLayer(QPainter *painter)
{
    painter->save();
    // Shades from lighter on the left to darker on the right across the path's own bounds, so the
    // band gets the full range and not a section of the crown's.
    auto gradientFill = [this, painter](const QPainterPath &path, const QString &element, const QColor &colour) {
        const QRectF b = path.boundingRect();
        QLinearGradient gradient(b.topLeft(), b.topRight());
        gradient.setColorAt(0, colour.lighter(130));
        gradient.setColorAt(1, colour.darker(130));
        drawOutlined(painter, path, element, gradient);
    };
    if (!m_crownPath.isEmpty())
        gradientFill(m_crownPath, m_crownElement, m_crownColor);
    // The band is a cut of the crown and has no element of its own, so its outline is stroked on
    // the spot.
    if (!m_crownBandPath.isEmpty())
        gradientFill(m_crownBandPath, QString(), m_crownBandColor);
    // drawOutlined() may not have run or may have left other settings; this pen also outlines the
    // circles on the links.
    painter->setPen(blackPen(2));
    if (!m_prosthesisId.isEmpty()) {
        if (m_prosthesisColor.isEmpty())
            m_renderer->render(painter, m_prosthesisId, m_pictureRect);
        else
            m_renderer->render(painter, m_prosthesisId, m_pictureRect, m_prosthesisColor);
    }
    for (const QString *id : {&m_ponticId, &m_bridgeLeftId, &m_bridgeRightId})
        if (!id->isEmpty())
            m_renderer->render(painter, *id, m_pictureRect, m_bridgeColor);
    // Moves the circle 4.5 units from the crown's centre towards the root, up in the upper jaw and
    // down in the lower.
    const qreal d = m_tooth->isUpper() ? -4.5 : 4.5;
    const QPointF c = m_crownRect.center();
    const struct { const QString *id; const QString *colour; quint8 value; } links[] = {
        {&m_link1Id, &m_link1Color, m_link1Value}, {&m_link2Id, &m_link2Color, m_link2Value}};
    for (const auto &link : links) {
        if (link.id->isEmpty())
            continue;
        m_renderer->render(painter, *link.id, m_pictureRect, *link.colour);
        // Link value 4 gets a circle 8 units across in the crown's colour, drawn after the link so
        // that it lies on top.
        if (link.value == 4) {
            painter->setBrush(m_crownColor);
            painter->drawEllipse(QRectF(c.x() - 4, c.y() + d - 4, 8, 8));
        }
    }
    painter->restore();
}

// The path filled, then outlined two units wide. An element's outline is the renderer's, stroked
// once for every tooth that shows it; a cut path, a printer or a turned painter strokes it here.
void GraphicsToothItem::drawOutlined(QPainter *painter, const QPainterPath &path, const QString &element, const QBrush &brush)
{
    painter->setBrush(brush);
    const QTransform device = painter->combinedTransform();
    // Mirroring still counts as scaling, so mirrored teeth use the ready-made outline too.
    if (element.isEmpty() || device.type() > QTransform::TxScale || painter->paintEngine()->type() != QPaintEngine::Raster) {
        painter->setPen(blackPen(2));
        painter->drawPath(path);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->drawPath(path);
    // Mirroring makes m11 negative, so the size of the factor counts: -1.5 across and 1.5 down ask
    // for an outline at 1.5.
    const qreal scale = qMax(qAbs(device.m11()), qAbs(device.m22()));
    // The outline is relative to the picture, as the renderer's paths are, and needs the same
    // offset that rebuild() gave the path.
    painter->fillPath(m_renderer->outline(element, 2, scale).translated(m_pictureRect.topLeft()), QBrush(Qt::black));
    // Leaves the painter with the same pen as the branch above.
    painter->setPen(blackPen(2));
}

void GraphicsToothItem::drawGrid(QPainter *painter)
{
    const QRectF r = m_toothRect;
    // A sixteenth of the height. For a rectangle 160 high the lines are 10 apart, and the heavier
    // line lies 110 below the top for an upper tooth and 50 for a lower one, so it is equally far
    // from the crown end in both jaws.
    const qreal step = r.height() * 0.0625;
    QPainterPath grid;
    for (qreal y = r.y(); y <= r.y() + r.height(); y += step) {
        grid.moveTo(r.x(), y);
        grid.lineTo(r.x() + r.width(), y);
    }
    painter->save();
    painter->setPen(blackPen(0.7, Qt::FlatCap));
    painter->setOpacity(0.5);
    painter->drawPath(grid);
    painter->setPen(blackPen(1.2, Qt::FlatCap));
    const qreal y = r.y() + (m_tooth->isUpper() ? 11 : 5) * step;
    // Cut to whole units, unlike the thin lines.
    painter->drawLine(QLineF(int(r.x()), int(y), int(r.x() + r.width()), int(y)));
    painter->restore();
}

int GraphicsToothItem::menuAt(const QPointF &pos) const
{
    // 2 over the crown and 3 elsewhere. Click, context menu and hover text share this number, so
    // they agree on the part of the tooth that is meant.
    return m_crownRect.contains(pos) ? 2 : 3;
}

bool GraphicsToothItem::sceneEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // Accepting the press makes this item the mouse grabber; without that the move and release
        // would not arrive here.
        event->accept();
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
        // Horizontal and vertical distance are added: 6 across and 5 down make 11, which exceeds a
        // drag distance of 10. The release below applies the same test, so a drag does not count
        // as a click.
        if ((e->buttonDownPos(Qt::LeftButton) - e->pos()).manhattanLength() > QApplication::startDragDistance())
            e->ignore();
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(event);
        if ((e->buttonDownPos(Qt::LeftButton) - e->pos()).manhattanLength() > QApplication::startDragDistance()) {
            e->ignore();
            return true;
        }
        const int menu = menuAt(e->pos());
        const QList<Data::ToothActions> selection = SharedToothData::activeSelection(quint8(menu));
        // The local variable hides the method of the same name, even in its own initialiser, so
        // the call needs this->.
        auto *scene = qobject_cast<AbstractToothScene *>(this->scene());
        if (!selection.isEmpty() && scene && m_tooth) {
            // This menu is never shown; it only applies the active selection to the tooth. The
            // signals are connected first so that those sent during applyActions() reach the
            // scene, and the object is deleted once control is back in the event loop.
            auto *applier = new ToothContextMenu(menu, scene->teeth(), m_tooth, 0, qobject_cast<VisitScene *>(scene) != nullptr);
            QObject::connect(applier, &ToothContextMenu::changesRecorded, scene, &AbstractToothScene::recordChanges);
            QObject::connect(applier, &ToothContextMenu::triggerDiagnoses, scene, &AbstractToothScene::triggerDiagnoses);
            applier->applyActions(selection, m_tooth, false);
            applier->deleteLater();
            scene->update();
            return true;
        }
        // With no active selection, or outside a tooth scene, the release gets the default
        // handling.
        return QGraphicsItem::sceneEvent(event);
    }
    case QEvent::GraphicsSceneContextMenu: {
        auto *scene = qobject_cast<AbstractToothScene *>(this->scene());
        if (!m_tooth || !scene)
            return QGraphicsItem::sceneEvent(event);
        auto *e = static_cast<QGraphicsSceneContextMenuEvent *>(event);
        // One menu per tooth at a time: the previous one is kept until the next request or the
        // item's end.
        delete m_menu;
        m_menu = new ToothContextMenu(menuAt(e->pos()), scene->teeth(), m_tooth, 0, qobject_cast<VisitScene *>(scene) != nullptr);
        QObject::connect(m_menu, &ToothContextMenu::changesRecorded, scene, &AbstractToothScene::recordChanges);
        // The scene is the connection's context, so the lambda is no longer called once the scene
        // is gone.
        QObject::connect(m_menu, &ToothContextMenu::redraw, scene, [scene] { scene->update(); });
        QObject::connect(m_menu, &ToothContextMenu::triggerDiagnoses, scene, &AbstractToothScene::triggerDiagnoses);
        m_menu->showAtCursor();
        return true;
    }
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
        // Repeated on each move, since the pointer can pass from crown to root without leaving the
        // item.
        SharedToothData::showHoverInfo(quint8(menuAt(static_cast<QGraphicsSceneHoverEvent *>(event)->pos())), 0);
        return true;
    case QEvent::GraphicsSceneHoverLeave:
        SharedToothData::clearHoverInfo();
        return true;
    default:
        return QGraphicsItem::sceneEvent(event);
    }
}
