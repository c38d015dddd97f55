// Both periodontal charts with every value set, repainted at zoom 1 and 2 while scrolled and
// after a value change, beside a bare QPainter drawing the same elements from plain lists: the
// tooth pictures and the furcations (drawn once per zoom by a bare QSvgRenderer), the value cells
// and fields with their texts, the curves as polylines, numbers, arrows, arcs and titles. Then the
// renderer's path-cache misses with the four chart tabs (status, both periodontal jaws,
// occlusion) open on one renderer.

#include "bench/benchchart.h"
#include "bench/benchtiming.h"
#include "client/src/chart/occlusionchart.h"
#include "client/src/chart/periochart.h"
#include "client/src/chart/periomarkers.h"
#include "client/src/chart/periovalueboxes.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothsides.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QStaticText>
#include <QSvgRenderer>
#include <QtMath>
#include <QTextStream>

namespace {

// Gives each tooth values that differ with its position, so that neighbouring cells show different
// numbers and colours. It has to run before readJaw, which copies the values out of the chart's
// items.
void chartEveryValue(const ToothDataList &teeth)
{
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it) {
        Data::Tooth *t = it.value();
        const int p = it.key();
        // The entry with key 0 gets no values; the columns read further down are numbered from 1.
        if (p == 0)
            continue;
        for (quint8 site = 0; site < 3; ++site) {
            for (quint8 g : {28, 30}) {
                // Groups 28 and 30 get 2 to 6, and the groups one above them 6 to 14, so a depth
                // is never smaller than its margin. Tooth 9 gets margin 2 + 10 % 5 = 2 and depth 6
                // + 28 % 9 = 7 at its middle site.
                t->setSideAction(g, site, quint8(2 + (p + site) % 5));
                t->setSideAction(quint8(g + 1), site, quint8(6 + (p * 3 + site) % 9));
            }
        }
        for (quint8 side = 2; side <= 5; ++side) {
            for (quint8 g : {20, 21, 22, 23, 27})
                t->setSideAction(g, side, 1);
            t->setSideAction(35, side, quint8(1 + (p + side) % 2));
            t->setSideAction(33, side, 1);
            t->setSideAction(34, side, 1);
        }
        t->setSideAction(24, 0, 1);
        t->setSideAction(24, 1, 2);
        t->setSideAction(25, 0, 1);
        t->setSideAction(26, 0, 1);
        t->setSideAction(32, 0, 1);
    }
}

// The pictures the periodontal columns draw: root, crown and canal of both faces, and the
// furcation drawing with its entrances.
QList<Element> drawnElements(PToothScene *scene)
{
    QList<Element> list;
    auto *row = static_cast<PTeethGroup *>(scene->teethGroup());
    for (quint8 p = 1; p <= 32; ++p) {
        PToothGroup *column = row->column(p);
        if (!column)
            continue;
        PToothFurcations *furcations = column->furcations();
        if (furcations->image().isEmpty())
            continue;
        const QRectF rect = furcations->sceneBoundingRect();
        list << Element{furcations->image(), rect};
        for (int side = 2; side <= 5; ++side)
            list << Element{furcations->image() + QStringLiteral("_%1").arg(side), rect};
    }
    return list;
}

// A quarter of the chart's width, scrolled along the row, at the zoom.
void paintScrolled(QGraphicsScene *scene, QImage &image, qreal zoom, int step)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF all = scene->sceneRect();
    const qreal w = image.width() / zoom;
    const qreal h = image.height() / zoom;
    // The step picks one of four positions from the left end to the right end. With a chart 1200
    // wide and an image of 600 at zoom 1 the offsets are 0, 200, 400 and 600; at zoom 2, where 300
    // are seen, they are 0, 300, 600 and 900. paintBare and comparePictures repeat this formula,
    // and the three must stay alike.
    const QRectF source(all.x() + (all.width() - w) * (step % 4) / 3.0, all.y(), w, h);
    scene->render(&painter, QRectF(image.rect()), source);
}

// What the bare painter draws of one jaw, read once from the chart's items into plain lists in
// scene coordinates: a column per tooth (skipped when it lies outside the painted part, as the
// scene's index skips items), the curves and the row titles over the whole row.
struct BareText
{
    // The top left corner of the text, not its baseline, as drawStaticText expects.
    QPointF at;
    QStaticText text;
    QColor colour;
    // Chooses the font in paintBare, which has to be the one the text was prepared with, or it is
    // laid out again while painting.
    bool bold = false;
};

struct BareOutlined
{
    QPolygonF polygon;
    QPen pen;
    QBrush brush;
};

struct BareFill
{
    QPolygonF polygon;
    QColor colour;
};

struct BareArc
{
    QRectF rect;
    // In whole degrees; paintBare turns it into the sixteenths that QPainter takes and draws half
    // a circle from it.
    int start;
    QPen pen;
};

// The lists are drawn in a fixed order of kinds, and within a kind in the order they were
// appended. BareJaw keeps positions into texts and fills, so nothing may be inserted or removed
// once a jaw is read.
struct BareColumn
{
    QRectF bounds;
    // Each face's picture (grid, root, crown, canal) and each furcation drawing drawn once at
    // zoom 1 and at zoom 2, as a plain chart keeps a picture that only a record's change alters.
    QVector<QPair<QRectF, QVector<QImage>>> pictures;
    QVector<QPair<QRectF, QVector<QImage>>> furcations;
    QVector<BareOutlined> outlined;
    QVector<BareFill> fills;
    // Runs in step with regionColours: the entry at a position in one belongs to the same position
    // in the other.
    QVector<QPainterPath> regions;
    QVector<QColor> regionColours;
    QVector<QRectF> ellipses;
    QVector<BareArc> arcs;
    QVector<QPair<QLineF, QPen>> lines;
    QVector<BareText> texts;
};

struct BareJaw
{
    QRectF all;
    QVector<BareColumn> columns;
    // Lingual margin, lingual depth, buccal margin, buccal depth: the even ones are drawn red, the
    // odd ones blue.
    QPolygonF curves[4];
    QVector<BareText> texts;
    QVector<QPair<QTransform, QString>> faces;
    // The depth cell a value change writes: its column, text and fill, its curve and vertex.
    int changedColumn = -1, changedText = -1, changedFill = -1, changedVertex = -1, changedMargin = 0;
    // The vertex of a depth lies at changedX and at changedY0 less depth times changedStep, so a
    // deeper value moves it up the picture.
    qreal changedX = 0, changedY0 = 0, changedStep = 0;
};

// A face's picture: the grid, the root and crown filled with their shading and outlined, the
// canal.
void drawPicture(QPainter &painter, const GraphicsToothItem::Composition &picture, const QRectF &r, bool upper)
{
    // A sixteenth of the height between two grid lines.
    const qreal step = r.height() * 0.0625;
    QPainterPath grid;
    for (qreal y = r.y(); y <= r.y() + r.height(); y += step) {
        grid.moveTo(r.x(), y);
        grid.lineTo(r.x() + r.width(), y);
    }
    painter.setOpacity(0.5);
    painter.setPen(QPen(QBrush(Qt::black), 0.7, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.drawPath(grid);
    painter.setPen(QPen(QBrush(Qt::black), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    // The heavier line lies 11 steps from the top in the upper jaw and 5 in the lower, which is
    // the same distance seen from the opposite edge.
    const qreal y = r.y() + (upper ? 11 : 5) * step;
    painter.drawLine(QLineF(int(r.x()), int(y), int(r.x() + r.width()), int(y)));
    painter.setOpacity(1);
    const QPen outline(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // The root comes first so that the crown covers it where they overlap. The root is shaded from
    // white, the crown from its own colour, and an empty path is passed over.
    for (const auto &part : {qMakePair(picture.rootPath, QColor(Qt::white)), qMakePair(picture.crownPath, picture.crownColor)}) {
        if (part.first.isEmpty())
            continue;
        const QRectF b = part.first.boundingRect();
        QLinearGradient gradient(b.topLeft(), b.topRight());
        gradient.setColorAt(0, part.second.lighter(130));
        gradient.setColorAt(1, part.second.darker(130));
        painter.setPen(outline);
        painter.setBrush(gradient);
        painter.drawPath(part.first);
    }
    painter.setPen(QPen());
    painter.setBrush(picture.canalBrush);
    painter.drawPath(picture.canalPath);
}

// The layout is done here, outside any timing. Plain text is set so that Qt does not look for
// markup in the string.
QStaticText preparedText(const QString &text, const QFont &font)
{
    QStaticText s(text);
    s.setTextFormat(Qt::PlainText);
    s.prepare(QTransform(), font);
    return s;
}

// A text centred in a rectangle, laid out once.
BareText centredText(const QRectF &rect, const QString &text, const QColor &colour, const QFont &font, bool bold)
{
    BareText t;
    t.text = preparedText(text, font);
    const QSizeF size = t.text.size();
    // A text larger than its rectangle hangs over equally on both sides, since the offset then
    // turns negative.
    t.at = QPointF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2);
    t.colour = colour;
    t.bold = bold;
    return t;
}

QColor actionColour(quint8 group, quint8 id)
{
    return QColor(QString::fromLatin1(periodontalAction(group, id).color()));
}

// One element of the tooth document drawn into a picture at zoom 1 and at zoom 2.
QVector<QImage> elementPictures(QSvgRenderer &svg, const Element &e)
{
    QVector<QImage> images;
    for (int zoom : {1, 2}) {
        QImage picture(QSize(qCeil(e.rect.width() * zoom), qCeil(e.rect.height() * zoom)), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the picture is laid over others, so it must
        // start out transparent.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        svg.render(&painter, e.id, QRectF(picture.rect()));
        images << picture;
    }
    return images;
}

// Reads a jaw in two passes: first the columns with their pictures, cells and texts, then the
// curves, which run across columns. Titles and face names come last. What is read is a copy, so a
// later change of a tooth does not reach it except through setBareDepth.
BareJaw readJaw(PToothScene *scene, const QList<Element> &elements, QSvgRenderer &svg)
{
    BareJaw jaw;
    jaw.all = scene->sceneRect();
    const QFont plain;
    QFont bold = plain;
    bold.setWeight(75);
    // paintBare builds the same weight and size again for the bold texts; the two have to be
    // changed together.
    QFont number = bold;
    number.setPointSize(10);
    auto *row = static_cast<PTeethGroup *>(scene->teethGroup());
    // Marks the elements already given to a column, so that one whose centre lies within two
    // columns is drawn once.
    QVector<bool> taken(elements.size(), false);
    for (quint8 p = 1; p <= 32; ++p) {
        PToothGroup *column = row->column(p);
        if (!column)
            continue;
        BareColumn c;
        // The children may reach outside the column's own rectangle. Without their bounds
        // paintBare would skip a column whose overhanging part is still in view.
        c.bounds = column->sceneBoundingRect().united(column->mapRectToScene(column->childrenBoundingRect()));
        for (int i = 0; i < elements.size(); ++i) {
            if (!taken.at(i) && column->sceneBoundingRect().contains(elements.at(i).rect.center())) {
                c.furcations << qMakePair(elements.at(i).rect, elementPictures(svg, elements.at(i)));
                taken[i] = true;
            }
        }
        for (bool second : {false, true}) {
            PGraphicsToothItem *item = column->toothItem(second);
            const QRectF bounds = item->boundingRect();
            QVector<QImage> images;
            for (int zoom : {1, 2}) {
                QImage picture((bounds.size() * zoom).toSize(), QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                painter.scale(zoom, zoom);
                painter.translate(-bounds.topLeft());
                if (column->tooth()->objectId() > 16)
                    painter.setTransform(QTransform(-1, 0, 0, 1, bounds.width(), 0), true);
                drawPicture(painter, item->composition(), item->toothRect(), column->tooth()->isUpper());
                images << picture;
            }
            c.pictures << qMakePair(item->sceneBoundingRect(), images);
        }
        for (int i = 0; i < 5; ++i) {
            PToothRect *cells = column->rectItem(i);
            const QTransform m = cells->sceneTransform();
            const bool firstHalf = column->tooth()->objectId() <= 16;
            for (quint8 side = 2; side <= 5; ++side) {
                const QPolygonF polygon = cells->sidePolygon(side);
                c.outlined << BareOutlined{m.map(polygon), QPen(Qt::black, 1),
                                           actionColour(cells->actionGroup(), cells->action(side))};
                QRectF text = polygon.boundingRect();
                // Sides 2 and 4 lose 10 units at one edge before the text is centred, which moves
                // it by 5. Up to tooth 16 side 2 loses them on the left and side 4 on the right;
                // above 16 it is the other way round.
                if (side == 2 || side == 4) {
                    if ((side == 2) == firstHalf)
                        text.adjust(10, 0, 0, 0);
                    else
                        text.adjust(0, 0, -10, 0);
                }
                const QString label = cells->sideText(side);
                if (!label.isEmpty())
                    c.texts << centredText(m.mapRect(text), label, Qt::black, plain, false);
            }
        }
        for (int r = 0; r < 4; ++r) {
            PToothSpinBox *box = column->spinBoxRow(r);
            const QTransform m = box->sceneTransform();
            const QColor colour = box->isDepth() ? QColor(Qt::blue) : QColor(Qt::red);
            // Three equal cells between margins of 2: a box 64 wide gives cells of 20 starting at
            // 2, 22 and 42.
            const qreal cw = (box->boundingRect().width() - 4) / 3;
            c.outlined << BareOutlined{m.map(QPolygonF(QRectF(QRect(2, 5, int(3 * cw), 15)))), QPen(colour), Qt::NoBrush};
            for (int cell = 0; cell < 3; ++cell) {
                const qreal xc = 2 + cell * cw;
                // The two triangles are the arrows of the cell, one with its tip at the top of the
                // box and one with its tip at the bottom.
                c.fills << BareFill{m.map(QPolygonF({QPointF(xc, 5), QPointF(xc + cw, 5), QPointF(xc + cw / 2, 0)})), colour};
                c.fills << BareFill{m.map(QPolygonF({QPointF(xc, 20), QPointF(xc + cw, 20), QPointF(xc + cw / 2, 25)})), colour};
                const int n = box->shownValue(cell);
                // The middle site of tooth 9 in group 29 is the cell that main changes and
                // setBareDepth rewrites; the three places must name the same one.
                const bool changed = p == 9 && box->editedGroup() == 29 && cell == 1;
                if (changed) {
                    // The positions are taken just before the entries are appended: the column
                    // goes in at the end of this pass, the fill and the text right below. Anything
                    // appended in between would make them point at the wrong entry.
                    jaw.changedColumn = jaw.columns.size();
                    jaw.changedText = c.texts.size();
                    jaw.changedFill = c.fills.size();
                    jaw.changedMargin = box->action(28, 1);
                }
                // This cell gets a fill even while its number is 5 or less, a transparent one, so
                // that setBareDepth has an entry to recolour when the number rises above 5.
                if (changed || (box->isDepth() && n > 5))
                    c.fills << BareFill{m.map(QPolygonF(QRectF(QRect(int(xc + 1), 6, int(cw - 1), 13)))),
                                        n > 5 ? QColor(QStringLiteral("#ffa54f")) : QColor(Qt::transparent)};
                c.texts << centredText(m.mapRect(QRectF(QRect(int(xc), 5, int(cw), 15))), QString::number(n), colour, plain,
                                       false);
            }
        }
        for (bool gingivitis : {false, true}) {
            PToothSpinBoxSmall *box = column->smallBox(gingivitis);
            const QTransform m = box->sceneTransform();
            const QRectF frame = box->frameRect();
            const QRectF numberRect(frame.x(), frame.y(), 20, frame.height());
            // A value in group 32 rings the number instead of framing it, and chartEveryValue sets
            // that group. The gingivitis box is framed over its whole width, the other one over
            // the 20 units of its number.
            if (!gingivitis && box->action(32, 0) != 0)
                c.ellipses << m.mapRect(numberRect);
            else
                c.outlined << BareOutlined{m.map(QPolygonF(gingivitis ? frame : numberRect)), QPen(Qt::black), Qt::NoBrush};
            c.texts << centredText(m.mapRect(numberRect), QString::number(box->shownValue()), Qt::black, plain, false);
            c.fills << BareFill{m.map(box->upArrow()), Qt::black} << BareFill{m.map(box->downArrow()), Qt::black};
        }
        for (bool second : {false, true}) {
            PToothArrow *arrow = column->arrow(second);
            const quint8 value = arrow->action(arrow->side());
            c.outlined << BareOutlined{arrow->sceneTransform().map(arrow->triangle()), QPen(Qt::black, 1),
                                       value == 1 || value == 2 ? QBrush(Qt::red) : QBrush(Qt::transparent)};
            PToothArc *arc = column->arc(second);
            const QPen marker = arc && arc->value() != 0 ? QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
                                                         : QPen(Qt::gray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            // Angles run counter-clockwise from three o'clock, so a half circle from 180 is the
            // lower half, for upper teeth, and one from 0 the upper half. A column may have no arc
            // for a face, and then none is added.
            if (arc)
                c.arcs << BareArc{arc->mapRectToScene(arc->boundingRect()), column->tooth()->isUpper() ? 180 : 0, marker};
            PToothLines *lines = column->lines(second);
            if (lines && lines->isShown()) {
                const QRectF b = lines->boundingRect();
                const bool upperRow = column->tooth()->isUpper();
                // The pair of lines, 6 apart, starts at the bottom edge and goes up in the upper
                // row, and starts at the top edge and goes down in the lower one.
                const qreal y0 = upperRow ? b.bottom() : b.top();
                const qreal d = upperRow ? -36.5625 : 36.5625;
                const QTransform m = lines->sceneTransform();
                const QPen pen = lines->value() != 0 ? QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
                                                     : QPen(Qt::gray, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
                c.lines << qMakePair(m.map(QLineF(0, y0, 0, y0 + d)), pen) << qMakePair(m.map(QLineF(6, y0, 6, y0 + d)), pen);
            }
        }
        PToothFurcations *furcations = column->furcations();
        const QMap<quint8, QPainterPath> regions = furcations->regions();
        for (auto it = regions.constBegin(); it != regions.constEnd(); ++it) {
            c.regions << furcations->sceneTransform().map(it.value());
            // A region that is not filled still gets an entry, a transparent one, which keeps the
            // two lists in step and its outline drawn.
            c.regionColours << (furcations->isRegionFilled(it.key()) ? QColor(Qt::red) : QColor(Qt::transparent));
        }
        for (QGraphicsItem *child : column->childItems()) {
            if (child->type() == ToothNumberType)
                c.texts << centredText(child->sceneBoundingRect(), QString::number(column->tooth()->toothId()), Qt::black,
                                       number, true);
        }
        // Appended only now, which makes the list's size during this pass the position that
        // changedColumn took.
        jaw.columns << c;
    }
    // The curves through each column's anchors: lingual margin, lingual depth, buccal margin,
    // buccal depth.
    PToothGroup *first = row->firstColumn();
    PToothGroup *last = row->lastColumn();
    // The anchor is given in the picture's own coordinates and mapped to the scene, so that
    // mirrored and shifted pictures join into one curve.
    auto point = [](PGraphicsToothItem *picture, int site, bool primary) {
        return picture->mapToScene(picture->anchorPoint(site, primary));
    };
    for (int k = 0; k < 4; ++k)
        jaw.curves[k] << point(first->toothItem(k >= 2), -1, true);
    for (quint8 p = 1; p <= 32; ++p) {
        PToothGroup *column = row->column(p);
        if (!column)
            continue;
        for (int site = 0; site < 3; ++site) {
            if (p == 9 && site == 1) {
                PGraphicsToothItem *picture = column->toothItem(true);
                const QRectF r = picture->mapRectToScene(picture->toothRect());
                // Taken before the loop below appends the point, so it is that point's position:
                // after the opening vertex, eight columns of three and one site of this column it
                // is 26.
                jaw.changedVertex = jaw.curves[3].size();
                // A depth unit is half a grid step, a thirty-second of the height. In a picture
                // 320 high depth 0 lies 262 below the top and depth 13 at 262 - 130 = 132.
                jaw.changedStep = r.height() * 0.03125;
                jaw.changedX = r.x() + r.width() / 2 + 2;
                jaw.changedY0 = r.y() + 26 * jaw.changedStep + 2;
            }
            for (int k = 0; k < 4; ++k)
                jaw.curves[k] << point(column->toothItem(k >= 2), site, k % 2 == 0);
        }
    }
    for (int k = 0; k < 4; ++k)
        jaw.curves[k] << point(last->toothItem(k >= 2), 3, true);
    // The face names turned up the row's side, the scale beside each picture, the row titles.
    PGraphicsToothItem *buccal = first->toothItem(true);
    PGraphicsToothItem *lingual = first->toothItem(false);
    const QRectF r = buccal->toothRect();
    const bool upper = first->tooth()->isUpper();
    for (const auto &face : {qMakePair(buccal, QStringLiteral("Bukaalne")), qMakePair(lingual, QStringLiteral("Lingvaalne"))}) {
        QTransform t;
        // The origin is put 20 to the left of the picture at its lower edge, and the quarter turn
        // after it makes the name run upwards from there.
        t.translate(face.first->mapToScene(QPointF(r.x() - 20, r.y() + r.height())).x(),
                    face.first->mapToScene(QPointF(r.x() - 20, r.y() + r.height())).y());
        t.rotate(-90);
        jaw.faces << qMakePair(t, face.second);
    }
    const qreal step = r.height() * 0.0625;
    for (int j = 0; j <= 5; ++j) {
        const int k = 5 + 2 * j;
        // The scale counts from the bottom in the upper jaw and from the top in the lower. For a
        // picture 160 high at y 0 the first two entries lie at 115 and 95, or at 55 and 75.
        const qreal y = (upper ? r.y() + r.height() - k * step : k * step) + step / 2;
        for (PGraphicsToothItem *picture : {buccal, lingual}) {
            BareText t;
            t.text = preparedText(PTeethGroup::scaleText(j), plain);
            // drawText(QPointF) writes from the baseline.
            t.at = QPointF(row->scenePos().x(), picture->mapToScene(QPointF(0, y)).y() - QFontMetricsF(plain).ascent());
            t.colour = Qt::black;
            jaw.texts << t;
        }
    }
    const QStringList titles = row->shownTitles();
    for (int t = 0; t < titles.size(); ++t) {
        // The first five titles belong to the five cell rows, the sixth to the small box asked for
        // with false and the seventh to the one asked for with true.
        QGraphicsItem *item = t < 5 ? static_cast<QGraphicsItem *>(first->rectItem(t)) : first->smallBox(t == 6);
        BareText title;
        title.text = preparedText(titles.at(t), plain);
        const QPointF at = item->mapToScene(item->boundingRect().topLeft());
        title.at = QPointF(at.x(), at.y() - 5 - QFontMetricsF(plain).ascent());
        title.colour = Qt::black;
        jaw.texts << title;
    }
    return jaw;
}

// The one depth value of a value change, written as a bare chart would: its number, its fill
// and its vertex of the curve.
void setBareDepth(BareJaw &jaw, int depth)
{
    if (jaw.changedColumn < 0)
        return;
    BareColumn &c = jaw.columns[jaw.changedColumn];
    // The cell shows the depth less the margin, so depth 13 over margin 2 is written as 11, while
    // the curve below uses the full depth.
    const int n = depth - jaw.changedMargin;
    // Kept between calls, so that a number is laid out the first time it appears and later changes
    // only copy it.
    static QHash<int, QStaticText> numbers;
    auto it = numbers.find(n);
    if (it == numbers.end())
        it = numbers.insert(n, preparedText(QString::number(n), QFont()));
    BareText &text = c.texts[jaw.changedText];
    // The centre has to come from the old text before it is replaced; the new one is then placed
    // about it, so a change from one digit to two stays centred.
    const QPointF centre = text.at + QPointF(text.text.size().width() / 2, text.text.size().height() / 2);
    text.text = *it;
    text.at = centre - QPointF(it->size().width() / 2, it->size().height() / 2);
    c.fills[jaw.changedFill].colour = n > 5 ? QColor(QStringLiteral("#ffa54f")) : QColor(Qt::transparent);
    jaw.curves[3][jaw.changedVertex] = QPointF(jaw.changedX, jaw.changedY0 - depth * jaw.changedStep);
}

void paintBare(const BareJaw &jaw, QImage &image, qreal zoom, int step)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    // Clipped to the part painted, as a widget's paint event is and as the scene clips its
    // render: unclipped, the raster engine draws the cells' one-pixel outlines several times
    // slower.
    painter.setClipRect(image.rect());
    const qreal w = image.width() / zoom;
    const QRectF visible(jaw.all.x() + (jaw.all.width() - w) * (step % 4) / 3.0, jaw.all.y(), w, image.height() / zoom);
    painter.scale(zoom, zoom);
    // From here the painter takes scene coordinates: the visible corner moves to the origin and is
    // then scaled by the zoom.
    painter.translate(-visible.topLeft());
    QFont bold;
    bold.setWeight(75);
    bold.setPointSize(10);
    for (const BareColumn &c : jaw.columns) {
        if (!c.bounds.intersects(visible))
            continue;
        for (const auto &picture : c.pictures)
            painter.drawImage(picture.first, picture.second.at(zoom > 1 ? 1 : 0));
        for (const auto &picture : c.furcations)
            painter.drawImage(picture.first, picture.second.at(zoom > 1 ? 1 : 0));
        painter.setPen(QPen(Qt::black, 1));
        for (int i = 0; i < c.regions.size(); ++i) {
            painter.setBrush(c.regionColours.at(i));
            painter.drawPath(c.regions.at(i));
        }
        for (const BareOutlined &o : c.outlined) {
            painter.setPen(o.pen);
            painter.setBrush(o.brush);
            painter.drawPolygon(o.polygon, Qt::OddEvenFill);
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF &e : c.ellipses)
            painter.drawEllipse(e);
        painter.setPen(Qt::NoPen);
        // The fills come after the outlined boxes and before the texts, so that the colour of a
        // deep cell lies under its number.
        for (const BareFill &f : c.fills) {
            painter.setBrush(f.colour);
            painter.drawPolygon(f.polygon);
        }
        painter.setBrush(Qt::NoBrush);
        for (const BareArc &a : c.arcs) {
            painter.setPen(a.pen);
            painter.drawArc(a.rect, a.start * 16, 180 * 16);
        }
        for (const auto &line : c.lines) {
            painter.setPen(line.second);
            painter.drawLine(line.first);
        }
        for (const BareText &t : c.texts) {
            painter.setPen(t.colour);
            painter.setFont(t.bold ? bold : QFont());
            painter.drawStaticText(t.at, t.text);
        }
    }
    painter.setFont(QFont());
    painter.setPen(Qt::black);
    // The jaw's own texts and names are not tied to a column and are drawn at each scroll
    // position, where the clip cuts off what is out of view.
    for (const BareText &t : jaw.texts)
        painter.drawStaticText(t.at, t.text);
    for (const auto &face : jaw.faces) {
        painter.save();
        // Combined with the zoom and scroll already set, and restored after each name so that the
        // next one does not start from a turned painter.
        painter.setTransform(face.first, true);
        painter.drawText(QRect(0, 0, 117, 10), Qt::AlignCenter, face.second);
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::blue, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The depth curves are drawn before the margin curves, so red stays on top where the two meet.
    painter.drawPolyline(jaw.curves[1]);
    painter.drawPolyline(jaw.curves[3]);
    painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPolyline(jaw.curves[0]);
    painter.drawPolyline(jaw.curves[2]);
}

int textCount(const BareJaw &jaw)
{
    int n = 0;
    for (const BareColumn &c : jaw.columns)
        n += c.texts.size();
    return n;
}

// Where the two pictures of a jaw differ in what a user reads off them: the value texts (the
// dark pixels of each text's box) and the curves (the pixel under each vertex). Empty when they
// agree.
QString comparePictures(const BareJaw &jaw, const QImage &chart, const QImage &plain, qreal zoom, int step)
{
    const qreal w = chart.width() / zoom;
    const QRectF visible(jaw.all.x() + (jaw.all.width() - w) * (step % 4) / 3.0, jaw.all.y(), w, chart.height() / zoom);
    auto toImage = [&](const QPointF &p) { return ((p - visible.topLeft()) * zoom).toPoint(); };
    auto dark = [](const QImage &image, const QRect &box) {
        int n = 0;
        const QRect r = box.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    int texts = 0;
    for (const BareColumn &c : jaw.columns) {
        for (const BareText &t : c.texts) {
            const QRect box(toImage(t.at), (t.text.size() * zoom).toSize());
            // A text cut by the edge of the view is left out, since only part of its pixels would
            // be there.
            if (!visible.contains(QRectF(t.at, t.text.size())))
                continue;
            const int a = dark(chart, box), b = dark(plain, box);
            // Up to a fifth and 2 more pixels may differ: with 40 in the bare picture, a chart
            // between 30 and 50 agrees. A bare text without dark pixels is reported as a
            // difference too.
            if (b == 0 || qAbs(a - b) > b / 5 + 2)
                return QStringLiteral("the text \"%1\" at %2,%3: %4 dark pixels, bare %5")
                    .arg(t.text.text()).arg(t.at.x()).arg(t.at.y()).arg(a).arg(b);
            ++texts;
        }
    }
    // The curves' own colours in a small box about each vertex.
    auto curvePixels = [](const QImage &image, const QRect &box) {
        int n = 0;
        const QRect r = box.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixel(x, y) == qRgb(255, 0, 0) || image.pixel(x, y) == qRgb(0, 0, 255);
        return n;
    };
    int vertices = 0;
    for (const QPolygonF &curve : jaw.curves) {
        for (const QPointF &p : curve) {
            const QRect box(toImage(p) - QPoint(2, 2), QSize(5, 5));
            if (!chart.rect().contains(box))
                continue;
            const int a = curvePixels(chart, box), b = curvePixels(plain, box);
            // The tolerance is wider here, half and one more, because a box of 5 by 5 holds few
            // pixels: for 10 in the bare picture the chart may have 4 to 16.
            if (b == 0 || qAbs(a - b) > b / 2 + 1)
                return QStringLiteral("the curve at %1,%2: %3 pixels of its colours, bare %4").arg(p.x()).arg(p.y()).arg(a).arg(b);
            ++vertices;
        }
    }
    // Without this, a view in which nothing could be compared would pass as agreement.
    if (texts == 0 || vertices == 0)
        return QStringLiteral("nothing to compare");
    return QString();
}

} // namespace

// The order matters: set the values, build the scenes, copy them into the bare jaws, prove that
// both pictures agree, fill the caches, and only then take times. A picture that differs ends the
// run with 1; a missed goal is only printed.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareChartBench();
    QTextStream out(stdout);

    ToothDataList teeth = SharedToothData::createToothMap();
    chartEveryValue(teeth);
    // One renderer serves all four scenes and is declared before them, so that it outlives them.
    ToothRenderer renderer;
    ToothScene status(0, teeth, &renderer);
    PToothScene upper(true, teeth, &renderer);
    PToothScene lower(false, teeth, &renderer);
    HToothScene occlusion(teeth, &renderer);
    const QRectF upperRect = upper.sceneRect();
    const QRectF lowerRect = lower.sceneRect();
    // Half the chart's width, and as high as the higher jaw, so one buffer serves both.
    QImage image(int(upperRect.width() / 2), int(qMax(upperRect.height(), lowerRect.height())),
                 QImage::Format_ARGB32_Premultiplied);
    // The two other tabs are painted once here, so that the paths they need have been looked up
    // before the misses are counted.
    for (QGraphicsScene *scene : {static_cast<QGraphicsScene *>(&status), static_cast<QGraphicsScene *>(&occlusion)}) {
        QImage picture(scene->sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        scene->render(&painter);
    }
    const QList<Element> upperElements = drawnElements(&upper);
    const QList<Element> lowerElements = drawnElements(&lower);
    QFile file(QStringLiteral(":/svg/images/teeth_optimized.svg"));
    file.open(QIODevice::ReadOnly);
    QSvgRenderer bare(file.readAll());
    BareJaw bareUpper = readJaw(&upper, upperElements, bare);
    BareJaw bareLower = readJaw(&lower, lowerElements, bare);

    int step = 0;
    auto charts = [&](qreal zoom) {
        paintScrolled(&upper, image, zoom, step);
        paintScrolled(&lower, image, zoom, step);
        // The position moves on only after both jaws are painted, so a pair is always taken at the
        // same place.
        ++step;
    };
    auto bareCharts = [&](qreal zoom) {
        paintBare(bareUpper, image, zoom, step);
        paintBare(bareLower, image, zoom, step);
        ++step;
    };
    // Before any timing: both pictures show the same value texts and the same curves, also
    // after a value change.
    for (int depth : {0, 13}) {
        if (depth) {
            teeth.value(9)->setSideAction(29, 1, quint8(depth));
            setBareDepth(bareUpper, depth);
        }
        for (int s = 0; s < 4; ++s) {
            for (auto jaw : {qMakePair(&upper, &bareUpper), qMakePair(&lower, &bareLower)}) {
                QImage chart(image.size(), image.format());
                QImage plain(image.size(), image.format());
                paintScrolled(jaw.first, chart, 1, s);
                paintBare(*jaw.second, plain, 1, s);
                const QString mismatch = comparePictures(*jaw.second, chart, plain, 1, s);
                if (!mismatch.isEmpty()) {
                    out << "the bare picture differs from the chart's: " << mismatch << "\n";
                    return 1;
                }
            }
        }
    }
    // A first round at both zooms, not timed. The misses are read after it, so the difference
    // printed at the end comes from the timed repaints alone.
    charts(1);
    charts(2);
    bareCharts(1);
    const int scansBefore = renderer.documentScans();

    // The chart and the bare renderer take turns, so that other work on the machine weighs on
    // both alike.
    const int runs = 24;
    out << "furcation elements per pair of charts: " << upperElements.size() + lowerElements.size()
        << ", value texts: " << textCount(bareUpper) + textCount(bareLower) << "\n";
    for (qreal zoom : {1.0, 2.0}) {
        const QPair<double, double> t = Bench::medianInTurns(runs, [&] { charts(zoom); }, [&] { bareCharts(zoom); });
        out << QStringLiteral("zoom %1, scrolled: both charts %2 ms, bare QPainter %3 ms, ratio %4 (goal <= 1.5)\n")
                   .arg(zoom).arg(t.first, 0, 'f', 2).arg(t.second, 0, 'f', 2).arg(t.first / t.second, 0, 'f', 2);
    }
    // Each side has a counter of its own, so both go through the depths 6 to 13 in the same order
    // however the turns fall. Over margin 2 that shows 4 to 11, and the fill turns orange from
    // depth 8 on.
    int value = 0;
    int bareValue = 0;
    const QPair<double, double> t = Bench::medianInTurns(
        runs,
        [&] {
            teeth.value(9)->setSideAction(29, 1, quint8(6 + value++ % 8));
            charts(1);
        },
        [&] {
            setBareDepth(bareUpper, 6 + bareValue++ % 8);
            bareCharts(1);
        });
    out << QStringLiteral("after a value change: both charts %1 ms, bare QPainter %2 ms, ratio %3 (goal <= 1.5)\n")
               .arg(t.first, 0, 'f', 2).arg(t.second, 0, 'f', 2).arg(t.first / t.second, 0, 'f', 2);
    out << "path-cache misses with all four chart tabs open: " << scansBefore
        << " (none more while repainting: " << renderer.documentScans() - scansBefore << ")\n";
    qDeleteAll(teeth);
    return 0;
}
