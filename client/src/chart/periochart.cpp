/*
 * Builds one jaw's periodontal chart, draws its curves and zooms its scene. PTeethGroup makes a
 * PToothGroup for each tooth of its jaw, and a column stacks its own child items in
 * updateLayout(). A change of activity goes from setActive() to updateRows(), which decides row by
 * row over all the columns, lays them out again and ends in updateCurves(). The curves join points
 * that PGraphicsToothItem works out in rebuild(), so a picture has to be rebuilt before its
 * anchors can be used. PToothScene turns wheel and menu events into setAction(), which scales the
 * views.
 */
#include "client/src/chart/periochart.h"

#include "client/src/chart/periomarkers.h"
#include "client/src/chart/periovalueboxes.h"
#include "client/src/chart/toothsides.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>

// The base group is 28 for the buccal picture and 30 for the other. It holds the margin, and the
// group after it, 29 or 31, holds the depth.
PGraphicsToothItem::PGraphicsToothItem(bool buccal, QObject *renderer, QGraphicsItem *parent)
    : GraphicsToothItem(renderer, parent), m_baseGroup(quint8(28 + 2 * (buccal ? 0 : 1)))
{
    setData(2, !buccal);
}

PGraphicsToothItem::~PGraphicsToothItem() = default;

// Places 25 anchors in each of three columns, 1/32 of the picture height apart, starting near the
// top for an upper tooth and near the bottom for a lower one. With a height of 320, an upper
// tooth's anchors run from y 20 to 260 and a lower tooth's from 300 back to 60.
void PGraphicsToothItem::rebuild()
{
    GraphicsToothItem::rebuild();
    // Both stores are emptied first, since the inserts below add to what is there and old anchors
    // would shift the indexes that anchorPoint() uses.
    m_anchors.clear();
    for (QVector<QPointF> &centres : m_anchorCentres)
        centres.clear();
    const QRectF r = toothRect();
    const qreal d = r.height() * 0.03125;
    const bool lower = tooth() && tooth()->isLower();
    qreal y = lower ? 31 * d : d;
    for (int i = 0; i <= 24; ++i) {
        y += lower ? -d : d;
        // Step 20 is the reference line, and the + 2 runs it through the centre of the 4 high
        // anchors. Listed newest first, step 24 has index 0 and step 20 has index 4, so a recorded
        // 4 falls on the line and a recorded 24 at the far end.
        if (i == 20) {
            m_referenceStart = QPointF(r.x(), y + 2);
            m_referenceEnd = QPointF(r.x() + r.width(), y + 2);
        }
        m_anchors.insert(0, QRectF(r.x() + 8, y, 4, 4));
        m_anchors.insert(1, QRectF(r.x() + r.width() / 2, y, 4, 4));
        m_anchors.insert(2, QRectF(r.x() + r.width() - 8, y, 4, 4));
    }
    // The centres by site, newest first as the hash lists them: the curves ask for them on
    // every repaint.
    for (int site = 0; site < 3; ++site)
        for (const QRectF &anchor : m_anchors.values(site))
            m_anchorCentres[site] << anchor.center();
    m_shape = QPainterPath();
}

// The recorded action id is itself the index into the site's centres, and without a tooth the
// group's default is used. An id above 24, a picture not yet rebuilt or a site outside -1 to 3
// gives QPointF(), the picture's own origin.
QPointF PGraphicsToothItem::anchorPoint(int site, bool primary) const
{
    if (site == -1)
        return m_referenceStart;
    if (site == 3)
        return m_referenceEnd;
    if (site < 0 || site > 2)
        return QPointF();
    const QVector<QPointF> &centres = m_anchorCentres[site];
    const quint8 group = quint8(m_baseGroup + (primary ? 0 : 1));
    const int index = tooth() ? tooth()->sideAction(group, quint8(site)) : Data::Tooth::defaultAction(group);
    return index < centres.size() ? centres.at(index) : QPointF();
}

// The items made here have this group as parent, so Qt deletes them with it. Picture 0, arrow 0
// and spin boxes 0 and 1 belong to the lingual face, the others to the buccal one. Arcs and lines
// stay null until setPreviousGroup(), so code that uses them has to test for null.
PToothGroup::PToothGroup(Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent) : AbstractToothGroup(parent)
{
    m_furcations = new PToothFurcations(renderer, this);
    m_number = new GraphicsToothNumber(this);
    m_picture0 = new PGraphicsToothItem(false, renderer, this);
    m_picture1 = new PGraphicsToothItem(true, renderer, this);
    m_spinBoxes[0] = new PToothSpinBox(false, true, this);
    m_spinBoxes[1] = new PToothSpinBox(false, false, this);
    m_spinBoxes[2] = new PToothSpinBox(true, true, this);
    m_spinBoxes[3] = new PToothSpinBox(true, false, this);
    m_arrow0 = new PToothArrow(false, this);
    m_arrow1 = new PToothArrow(true, this);
    const quint8 groups[5] = {20, 21, 27, 22, 23};
    for (int i = 0; i < 5; ++i)
        m_rects[i] = new PToothRect(groups[i], this);
    m_small25 = new PToothSpinBoxSmallExtended(25, this);
    m_small26 = new PToothSpinBoxSmall(26, this);
    // The number takes no input. setActive() passes over it as well, so it stays disabled.
    m_number->setEnabled(false);
    handTooth(tooth);
    m_tooth = tooth;
    if (tooth)
        updateChildren(tooth->isDeciduous());
}

PToothGroup::~PToothGroup() = default;

void PToothGroup::handTooth(Data::Tooth *tooth)
{
    m_furcations->setTooth(tooth);
    m_number->setTooth(tooth);
    m_picture0->setTooth(tooth);
    m_picture1->setTooth(tooth);
    m_arrow0->setTooth(tooth);
    m_arrow1->setTooth(tooth);
    for (PToothSpinBox *box : m_spinBoxes)
        box->setTooth(tooth);
    for (PToothRect *rect : m_rects)
        rect->setTooth(tooth);
    m_small25->setTooth(tooth);
    m_small26->setTooth(tooth);
}

void PToothGroup::setTooth(Data::Tooth *tooth)
{
    handTooth(tooth);
    AbstractToothGroup::setTooth(tooth);
}

// Arcs and lines tie this tooth to its neighbour, whose tooth is null when there is no group. A
// call creates four new items, so it belongs once to a column, as PTeethGroup does it. The base
// call comes before updateLayout() because placeArc() reads m_previousGroup for the arc's width.
void PToothGroup::setPreviousGroup(AbstractToothGroup *group)
{
    Data::Tooth *previous = group ? group->tooth() : nullptr;
    m_arcA = new PToothArc(previous, m_tooth, this);
    m_linesA = new PToothLines(previous, m_tooth, this);
    m_arcB = new PToothArc(previous, m_tooth, this);
    m_linesB = new PToothLines(previous, m_tooth, this);
    AbstractToothGroup::setPreviousGroup(group);
    updateLayout();
}

// Pictures are told through their own setActive() instead of being disabled. For arcs, lines and
// arrows the enabled flag also steers painting: disabled, they show a recorded mark but no empty
// outline.
void PToothGroup::setActive(bool active)
{
    m_active = active;
    for (QGraphicsItem *child : childItems())
        if (child->type() != PeriodontalToothItemType && child->type() != ToothNumberType)
            child->setEnabled(active);
    m_picture0->setActive(active);
    m_picture1->setActive(active);
}

// Rows count from the top, two buccal and then two lingual. An upper tooth gives boxes 2, 3, 0, 1
// and a lower one 3, 2, 1, 0. updateLayout() places the boxes in the same order, so the two have
// to change together.
PToothSpinBox *PToothGroup::spinBoxRow(int row) const
{
    // The lower jaw shows each face's pair the other way round.
    const int l = m_tooth && m_tooth->isLower() ? 1 : 0;
    switch (row) {
    case 0: return m_spinBoxes[2 + l];
    case 1: return m_spinBoxes[3 - l];
    case 2: return m_spinBoxes[0 + l];
    default: return m_spinBoxes[1 - l];
    }
}

PToothRect *PToothGroup::rectItem(int index) const
{
    return index >= 0 && index < 5 ? m_rects[index] : m_rects[0];
}

PToothSpinBoxSmall *PToothGroup::smallBox(bool gingivitis) const
{
    return gingivitis ? m_small26 : m_small25;
}

// Rows 0 to 3 are the spin boxes, 4 and 5 the small boxes 25 and 26, 6 both pictures and 7 both
// arcs; isRowEmpty() counts the same way. Nothing moves here: updateLayout() has to follow to
// close or open the gap, as it does in updateRows().
void PToothGroup::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row > 7)
        return;
    m_rowHidden[row] = hidden;
    if (row < 4) {
        spinBoxRow(row)->setCollapsed(hidden);
    } else if (row < 6) {
        smallBox(row == 5)->setCollapsed(hidden);
    } else if (row == 6) {
        m_picture0->setCollapsed(hidden);
        m_picture1->setCollapsed(hidden);
    } else {
        for (PToothArc *arc : {m_arcB, m_arcA})
            if (arc)
                arc->setVisible(!hidden);
    }
}

bool PToothGroup::isRowEmpty(int row) const
{
    if (row < 4)
        return spinBoxRow(row)->isEmpty();
    if (row < 6)
        return smallBox(row == 5)->isEmpty();
    if (row == 6)
        return m_picture1->isUnshifted();
    return (!m_arcA || m_arcA->isEmpty()) && (!m_arcB || m_arcB->isEmpty());
}

// Stretches an arc from the middle of the previous column to the middle of this one: with both 50
// wide it starts at x -25 and is 50 wide. The sign of h shifts it down or up by half an arrow. y
// grows by 20 even without an arc, so the first column stays level with the rest.
void PToothGroup::placeArc(qreal &y, qreal h, PToothArc *arc)
{
    if (m_rowHidden[7])
        return;
    if (arc) {
        const qreal previousWidth = m_previousGroup ? m_previousGroup->boundingRect().width() : 0;
        arc->setWidth((previousWidth + m_picture1->boundingRect().width()) / 2);
        arc->setPos(-previousWidth / 2, y + h / 2);
    }
    y += 20;
}

// Stacks the items from the top, with y as the lower edge reached so far. The columns of a jaw
// stay level because they go through the same steps with the same hidden rows. The final y becomes
// the height of the group.
void PToothGroup::updateLayout()
{
    const qreal arrowH = m_arrow1->boundingRect().height();
    const qreal furcH = m_furcations->boundingRect().height();
    const qreal picH = m_picture1->boundingRect().height();
    const qreal spinH = m_spinBoxes[2]->boundingRect().height();
    const qreal smallH = m_small25->boundingRect().height();
    const qreal rectH = m_rects[0]->boundingRect().height();
    const bool lower = m_tooth && m_tooth->isLower();
    const int l = lower ? 1 : 0;
    qreal y = 0;
    // A collapsed box takes no space.
    auto placeSpin = [&y, spinH](PToothSpinBox *box) {
        if (box->isCollapsed())
            return;
        box->setPos(0, y);
        y += spinH;
    };
    placeSpin(m_spinBoxes[2 + l]);
    placeSpin(m_spinBoxes[3 - l]);
    // Arc and arrow belong at the upper edge of a lower tooth's picture and at the lower edge of
    // an upper tooth's. y moves on by half the arrow's height, so the arrow overlaps the picture
    // with its other half.
    if (lower) {
        placeArc(y, arrowH, m_arcB);
        m_arrow1->setPos(0, y);
        y += arrowH / 2;
    }
    m_picture1->setPos(0, y);
    // The picture has to be in place by now, since mapFromItem() uses its current position. The
    // lines are 6 wide, so x -3 centres them on the column's left edge.
    if (m_linesB)
        m_linesB->setPos(-3, mapFromItem(m_picture1, m_picture1->toothRect().topLeft()).y());
    y += picH;
    if (!lower) {
        m_arrow1->setPos(0, y - arrowH / 2);
        y += arrowH / 2;
        placeArc(y, -arrowH, m_arcB);
    }
    m_number->setPos(0, y);
    y += 20;
    placeSpin(m_spinBoxes[l]);
    placeSpin(m_spinBoxes[1 - l]);
    if (lower) {
        placeArc(y, arrowH, m_arcA);
        m_arrow0->setPos(0, y);
        y += arrowH / 2;
    }
    m_picture0->setPos(0, y);
    if (m_linesA)
        m_linesA->setPos(-3, mapFromItem(m_picture0, m_picture0->toothRect().topLeft()).y());
    y += picH;
    if (!lower) {
        m_arrow0->setPos(0, y - arrowH / 2);
        y += arrowH / 2;
        placeArc(y, -arrowH, m_arcA);
    }
    if (!m_small25->isCollapsed()) {
        m_small25->setPos(0, y + 20);
        y += 20 + smallH;
    }
    m_furcations->setPos(0, y);
    // The 20 leaves room for the title that paint() writes above a row. With cells 26 high the
    // step is 46, the fifth cell starts at r0 + 184 and y ends at r0 + 230, which already holds
    // the gap above the last small box.
    const qreal step = rectH + 20;
    const qreal r0 = y + furcH + 20;
    for (int i = 0; i < 5; ++i)
        m_rects[i]->setPos(0, r0 + i * step);
    y = r0 + 5 * step;
    if (!m_small26->isCollapsed()) {
        m_small26->setPos(0, y);
        y += smallH;
    }
    QRectF rect = m_picture1->boundingRect();
    rect.setHeight(y);
    setGroupRect(rect);
}

PTeethGroup::PTeethGroup(quint8 upper, const ToothDataList &teeth, QObject *renderer, QGraphicsItem *parent)
    : AbstractTeethGroup(parent), m_upper(upper ? 1 : 0)
{
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it) {
        const quint8 p = it.key();
        // Odd positions make up the upper jaw and even ones the lower, so neighbours are two
        // apart. The loop relies on meeting p - 2 before p; where that column is missing, null is
        // passed on as the previous group.
        if (p == 0 || (p & 1) != m_upper)
            continue;
        auto *column = new PToothGroup(it.value(), renderer, this);
        m_columns.insert(p, column);
        if (p == 1 || p == 2)
            column->setPos(10, 0);
        else
            column->setPreviousGroup(m_columns.value(quint8(p - 2)));
    }
    m_fillItem = new QGraphicsPathItem(this);
    m_depthItem = new QGraphicsPathItem(this);
    m_marginItem = new QGraphicsPathItem(this);
    m_fillItem->setPen(QPen(Qt::transparent, 1));
    m_depthItem->setPen(QPen(Qt::blue, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_marginItem->setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (QGraphicsPathItem *item : {m_fillItem, m_depthItem, m_marginItem})
        item->setZValue(10);
    updateCurves();
}

PTeethGroup::~PTeethGroup() = default;

PToothGroup *PTeethGroup::column(quint8 position) const
{
    return static_cast<PToothGroup *>(m_columns.value(position, nullptr));
}

PToothGroup *PTeethGroup::firstColumn() const
{
    return column(m_upper ? 1 : 2);
}

PToothGroup *PTeethGroup::lastColumn() const
{
    return column(m_upper ? 31 : 32);
}

QRectF PTeethGroup::boundingRect() const
{
    const PToothGroup *last = lastColumn();
    if (!last)
        return QRectF();
    return QRectF(QPointF(0, 0), mapFromItem(last, last->boundingRect().bottomRight()));
}

void PTeethGroup::setActive(bool active)
{
    m_active = active;
    for (AbstractToothGroup *column : qAsConst(m_columns))
        column->setActive(active);
    updateRows();
    m_fillItem->setBrush(QBrush(active ? Qt::transparent : Qt::green));
}

// While the chart is active no row is hidden. Otherwise a row is hidden if it is empty in every
// column: one value in row 0 of a single tooth keeps that row open for the whole jaw.
// prepareGeometryChange() has to come before the new layout, because boundingRect() depends on the
// last column.
void PTeethGroup::updateRows()
{
    bool hidden[8];
    for (bool &h : hidden)
        h = !m_active;
    for (AbstractToothGroup *group : qAsConst(m_columns)) {
        auto *c = static_cast<PToothGroup *>(group);
        for (int i = 0; i < 8; ++i)
            if (hidden[i])
                hidden[i] = c->isRowEmpty(i);
    }
    prepareGeometryChange();
    for (AbstractToothGroup *group : qAsConst(m_columns)) {
        auto *c = static_cast<PToothGroup *>(group);
        for (int i = 0; i < 8; ++i)
            c->setRowHidden(i, hidden[i]);
        c->updateLayout();
    }
    updateCurves();
    update();
}

QVector<qreal> PTeethGroup::curveKey() const
{
    // What the curves follow: where each column and its pictures stand, and the recorded value
    // of each anchor. Cheaper to compare on every repaint than the curves are to build.
    QVector<qreal> key;
    key.reserve(m_columns.size() * 16);
    // Whatever else comes to move a curve point has to join this key, or paint() would go on
    // showing the old curve.
    for (AbstractToothGroup *group : qAsConst(m_columns)) {
        auto *c = static_cast<PToothGroup *>(group);
        key << c->pos().x() << c->pos().y();
        for (bool second : {false, true}) {
            PGraphicsToothItem *picture = c->toothItem(second);
            Data::Tooth *t = picture->tooth();
            key << picture->pos().y() << picture->toothRect().y() << picture->toothRect().width();
            for (quint8 g : {picture->baseGroup(), quint8(picture->baseGroup() + 1)})
                for (quint8 site = 0; site < 3; ++site)
                    key << (t ? t->sideAction(g, site) : Data::Tooth::defaultAction(g));
        }
    }
    return key;
}

// Without both end columns the former paths and key stay. A k of 2 or 3 means the buccal face, an
// even k the margin. Each curve starts on the first column's reference line, takes three points
// per tooth and ends on the last column's reference line.
void PTeethGroup::updateCurves()
{
    PToothGroup *first = firstColumn();
    PToothGroup *last = lastColumn();
    if (!first || !last)
        return;
    m_curveKey = curveKey();
    auto point = [this](PGraphicsToothItem *picture, int site, bool primary) {
        return mapFromItem(picture, picture->anchorPoint(site, primary));
    };
    // Lingual margin, lingual depth, buccal margin, buccal depth.
    QPainterPath paths[4];
    for (int k = 0; k < 4; ++k)
        paths[k].moveTo(point(first->toothItem(k >= 2), -1, true));
    for (AbstractToothGroup *group : qAsConst(m_columns)) {
        auto *c = static_cast<PToothGroup *>(group);
        for (int site = 0; site < 3; ++site)
            for (int k = 0; k < 4; ++k)
                paths[k].lineTo(point(c->toothItem(k >= 2), site, k % 2 == 0));
    }
    for (int k = 0; k < 4; ++k)
        paths[k].lineTo(point(last->toothItem(k >= 2), 3, true));
    QPainterPath depth = paths[1];
    depth.addPath(paths[3]);
    QPainterPath margin = paths[0];
    margin.addPath(paths[2]);
    // Margin and depth of a face share their start and end points, so under QPainterPath's default
    // odd-even rule the joined path fills the area between them.
    QPainterPath fill = depth;
    fill.addPath(margin);
    if (m_depthItem->path() != depth)
        m_depthItem->setPath(depth);
    if (m_marginItem->path() != margin)
        m_marginItem->setPath(margin);
    if (m_fillItem->path() != fill)
        m_fillItem->setPath(fill);
}

// Pads to two characters, so step 1 gives " 4" and step 3 gives "12".
QString PTeethGroup::scaleText(int step)
{
    return QStringLiteral("%1").arg(4 * step, 2, 10, QLatin1Char(' '));
}

// The texts follow rectItem(0) to rectItem(4), then the small boxes 25 and 26, so both orders have
// to change together. Rows are hidden alike in all columns, which lets the first one speak for the
// jaw.
QList<QPair<QGraphicsItem *, QString>> PTeethGroup::titles() const
{
    static const char *const texts[7] = {"Veritsus (0-4)", "Hambakatt (0-3)", "Katu retensioon (0/1)", "Mädavool (0/1)",
                                         "Hambakivi (0-3)", "Liikuvus", "Gingiviit"};
    QList<QPair<QGraphicsItem *, QString>> shown;
    const PToothGroup *first = firstColumn();
    for (int t = 0; t < 7 && first; ++t) {
        if (t < 5)
            shown.append({first->rectItem(t), QObject::tr(texts[t])});
        else if (!first->smallBox(t == 6)->isCollapsed())
            shown.append({first->smallBox(t == 6), QObject::tr(texts[t])});
    }
    return shown;
}

QStringList PTeethGroup::shownTitles() const
{
    QStringList texts;
    for (const auto &title : titles())
        texts << title.second;
    return texts;
}

void PTeethGroup::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    PToothGroup *first = firstColumn();
    if (!first) {
        updateCurves();
        return;
    }
    PGraphicsToothItem *buccal = first->toothItem(true);
    PGraphicsToothItem *lingual = first->toothItem(false);
    const QRectF r = buccal->toothRect();
    const QList<QPair<PGraphicsToothItem *, QString>> faces = {{buccal, QObject::tr("Bukaalne")},
                                                                {lingual, QObject::tr("Lingvaalne")}};
    // After the turn by -90 degrees the text runs up the picture from its lower edge, so a box as
    // long as the picture is high centres the word beside it.
    for (const auto &face : faces) {
        painter->save();
        painter->translate(mapFromItem(face.first, QPointF(r.x() - 20, r.y() + r.height())));
        painter->rotate(-90);
        painter->drawText(QRect(0, 0, int(r.height()), 10), Qt::AlignCenter, face.second);
        painter->restore();
    }
    // A label stands for four anchor steps, the 4 * step of scaleText(). For a picture 320 high at
    // y 0 the upper jaw's labels go from y 230 for 0 up to 30 for 20, the lower jaw's from 110
    // down to 310.
    const qreal step = r.height() * 0.0625;
    for (int j = 0; j <= 5; ++j) {
        const int k = 5 + 2 * j;
        qreal y = m_upper ? r.y() + r.height() - k * step : k * step;
        y += step / 2;
        for (PGraphicsToothItem *picture : {buccal, lingual})
            drawBaselineText(painter, QPointF(0, mapFromItem(picture, QPointF(0, y)).y()), scaleText(j));
    }
    for (const auto &title : titles()) {
        const QPointF p = mapFromItem(title.first, title.first->boundingRect().topLeft());
        drawBaselineText(painter, QPointF(p.x(), p.y() - 5), title.second);
    }
    // A newly recorded value reaches the curves through this test, without a call to
    // updateCurves() from whoever recorded it.
    if (curveKey() != m_curveKey)
        updateCurves();
}

PToothScene::PToothScene(bool upper, const ToothDataList &teeth, QObject *renderer, QObject *parent)
    : AbstractToothScene(teeth, parent)
{
    setTeethGroup(new PTeethGroup(upper ? 1 : 0, teeth, renderer));
}

// 0 zooms in and 1 zooms out; other values, and a request for the state already reached, do
// nothing and emit nothing. The factors 2 and 0.5 cancel out, so the views return to their former
// scale. Views are centred on the point the last wheel or menu event stored.
void PToothScene::setAction(int a)
{
    if ((a == 0 && m_zoomed) || (a == 1 && !m_zoomed) || (a != 0 && a != 1))
        return;
    m_zoomed = a == 0;
    const qreal factor = m_zoomed ? 2 : 0.5;
    for (QGraphicsView *view : views()) {
        view->scale(factor, factor);
        view->centerOn(m_zoomCentre);
    }
    emit actionTriggered(a);
}

void PToothScene::setZoom(bool in)
{
    setAction(in ? 0 : 1);
}

// The menu has no parent, so the caller has to delete it. Its entry carries the action that leaves
// the present state.
QMenu *PToothScene::createZoomMenu() const
{
    auto *menu = new QMenu;
    QAction *entry = m_zoomed ? menu->addAction(QIcon(QStringLiteral(":/images/images/zoom_out_16x16.png")), tr("Vähenda"))
                              : menu->addAction(QIcon(QStringLiteral(":/images/images/zoom_in_16x16.png")), tr("Suurenda"));
    entry->setData(m_zoomed ? 1 : 0);
    return menu;
}

void PToothScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // Qt hands the event over as accepted, so it is cleared first; afterwards isAccepted() tells
    // whether an item has taken it for a menu of its own.
    event->ignore();
    QGraphicsScene::contextMenuEvent(event);
    if (!teethGroup() || !teethGroup()->isActive() || event->isAccepted())
        return;
    m_zoomCentre = event->scenePos();
    QScopedPointer<QMenu> menu(createZoomMenu());
    if (QAction *chosen = menu->exec(event->screenPos()))
        setAction(chosen->data().toInt());
    event->accept();
}

void PToothScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (event->orientation() != Qt::Vertical)
        return;
    if (!teethGroup() || !teethGroup()->isActive()) {
        AbstractToothScene::wheelEvent(event);
        return;
    }
    // Stored before setAction(), which centres the views on it. The event is accepted even when
    // the zoom stays as it is, so a vertical turn over an active chart goes no further.
    m_zoomCentre = event->scenePos();
    if (event->delta() > 0 && !m_zoomed)
        setAction(0);
    else if (event->delta() < 0 && m_zoomed)
        setAction(1);
    event->accept();
}
