// The status chart with a status on every tooth painted into an image: warm (the renderer's
// caches filled) and cold (a new renderer and new items), beside bare QPainter and QSvgRenderer
// code drawing the same picture: the grid's lines, the document's paths with the chart's gradients
// and outlines, its pictures drawn by id, the crosses, labels, numbers (laid out once) and
// stroked surfaces (its document read, loaded and its paths parsed counted in the cold figure;
// the two pictures compared once before timing). Then two heavy menu actions (a prosthesis on a
// whole row, clearing a fully charted tooth) with the chart's repaint, each run in turn with the
// bare code drawing what the action left, with their emissions; medians of five.

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothsides.h"
#include "bench/benchchart.h"
#include "bench/benchtiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSvgRenderer>
#include <QStaticText>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtMath>

#include <algorithm>

#include <memory>

namespace {

// A status on every tooth: crowns, fillings, canals, implants, bridges, wear and marks.
void chartEveryTooth(const ToothDataList &teeth)
{
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it) {
        Data::Tooth *t = it.value();
        const int p = it.key();
        if (p == 0)
            continue;
        t->setSideAction(1, 1 + p % 5, 1);
        t->setSideAction(2, 1 + (p + 2) % 5, 1);
        switch (p % 6) {
        case 0: t->setGroupAction(4, 1); t->setGroupAction(19, 1); break;
        case 1: t->setGroupAction(9, 1); t->setGroupAction(4, 2); break;
        case 2: t->setGroupAction(5, 3); t->setGroupAction(4, 1); break;
        case 3: t->setGroupAction(6, 2); t->setGroupAction(18, 1); t->setGroupAction(16, 1); break;
        case 4: t->setGroupAction(60, 1); t->setGroupAction(13, 1); break;
        default: t->setGroupAction(90, 2); t->setGroupAction(10, 1); break;
        }
    }
}

struct Chart
{
    ToothDataList teeth = SharedToothData::createToothMap();
    ToothRenderer *renderer = new ToothRenderer;
    ToothScene *scene = nullptr;
    Chart()
    {
        chartEveryTooth(teeth);
        scene = new ToothScene(0, teeth, renderer);
    }
    ~Chart()
    {
        delete scene;
        delete renderer;
        qDeleteAll(teeth);
    }
};

void paintScene(QGraphicsScene *scene, QImage &image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(0, 0), scene->sceneRect().size()), scene->sceneRect());
}

// A path of the tooth document where a tooth shows it, cut to a rectangle where the chart cuts it.
struct PathPart
{
    QString id;
    QPointF offset;
    QRectF cut;
};

// All the chart draws of one tooth position: the grid, the picture (the document's paths with
// their gradients and outlines, its pictures drawn by id), the cross and the labels beside it,
// the number and the surfaces with their colours and strokes.
struct ToothDrawing
{
    // The tooth item's own transform (its labels and cross), and the one its picture is drawn in.
    QTransform item, picture;
    QRectF toothRect, pictureRect, bounds;
    bool upper = false;
    bool hidden = false;
    qreal opacity = 1;
    QString tip, connect;
    QStringList overlays;
    QList<PathPart> root, crown, band, canal;
    QColor crownColour, bandColour;
    QBrush canalBrush;
    bool crossed = false;
    QString labels;
    QTransform number;
    QRectF numberRect;
    QString numberText;
    qreal numberOpacity = 1;
    bool deciduous = false, molar = false;
    QTransform sides;
    qreal sidesOpacity = 1;
    QList<QPair<QString, QColor>> surfaces;
    // What the tooth's picture (grid and picture) is drawn from: a picture kept for an equal key
    // is the same.
    QString pictureKey;
};

struct Drawing
{
    QList<ToothDrawing> teeth;
    QSet<QString> paths;
    int elements = 0;
};

// The part of the document's element that the chart shows: the whole of it, or the element cut to
// the bounds of what the chart kept (its cuts are rectangles).
QList<PathPart> pathPart(ToothRenderer *renderer, const QString &id, const QPointF &offset, const QPainterPath &shown)
{
    if (shown.isEmpty())
        return {};
    const QPainterPath whole = renderer->path(id).translated(offset);
    return {PathPart{id, offset, whole == shown ? QRectF() : shown.boundingRect()}};
}

QTransform mirrorWithin(qreal width)
{
    return QTransform(-1, 0, 0, 1, width, 0);
}

Drawing drawnElements(Chart &chart)
{
    Drawing drawing;
    for (quint8 p = 1; p <= 32; ++p) {
        auto *group = static_cast<ToothGroup *>(chart.scene->teethGroup()->group(p));
        GraphicsToothItem *item = group->toothItem();
        const Data::Tooth *tooth = chart.teeth.value(p);
        const int n = tooth->rightSideToothId();
        const QString jaw = tooth->isUpper() ? QStringLiteral("top") : QStringLiteral("bottom");
        const GraphicsToothItem::Composition c = item->composition();
        ToothDrawing t;
        t.item = item->sceneTransform();
        t.picture = item->isMirrored() ? mirrorWithin(item->boundingRect().width()) * t.item : t.item;
        t.toothRect = item->toothRect();
        t.pictureRect = item->pictureRect();
        t.bounds = item->boundingRect();
        t.upper = tooth->isUpper();
        const quint8 state = tooth->groupAction(3);
        t.hidden = state == 4;
        t.opacity = state == 3 ? 0.2 : 1.0;
        t.crossed = c.crossed;
        t.labels = item->labels().join(QLatin1Char(' '));
        const QPointF origin = t.pictureRect.topLeft();
        // The pictures the tooth shows: an implant in place of the root, no root or canal under
        // some bridge parts, and the connection between neighbours.
        const QString root = tooth->groupAction(9) == 1
                                 ? QStringLiteral("imp_%1_%2").arg(jaw, tooth->isMolarPosition() ? QStringLiteral("wide") : QStringLiteral("narrow"))
                                 : QStringLiteral("%1_root").arg(n);
        t.root = pathPart(chart.renderer, root, origin, c.rootPath);
        t.crown = pathPart(chart.renderer, QStringLiteral("%1_crown").arg(n), origin, c.crownPath);
        t.band = pathPart(chart.renderer, QStringLiteral("%1_crown").arg(n), origin, c.crownBandPath);
        t.canal = pathPart(chart.renderer, QStringLiteral("%1_canal").arg(n), origin, c.canalPath);
        t.crownColour = c.crownColor;
        t.bandColour = c.crownBandColor;
        t.canalBrush = c.canalBrush;
        t.tip = c.tipId;
        if (tooth->groupAction(10) != 0)
            t.connect = QStringLiteral("connect_%1_10_%2").arg(jaw).arg(tooth->groupAction(10));
        for (const QString &id : {c.prosthesisId, c.ponticId, c.bridgeLeftId, c.bridgeRightId, c.link1Id, c.link2Id})
            if (!id.isEmpty())
                t.overlays << id;
        GraphicsToothNumber *number = group->numberItem();
        t.number = number->sceneTransform();
        t.numberRect = number->boundingRect();
        t.numberText = QString::number(tooth->toothId());
        t.numberOpacity = state == 3 || state == 4 ? 0.2 : 1.0;
        t.deciduous = tooth->isDeciduous();
        t.molar = tooth->isMolarPosition();
        GraphicsToothSides *sides = group->sidesItem();
        t.sides = sides->sceneTransform();
        t.sidesOpacity = state == 2 || state == 3 ? 0.2 : 1.0;
        for (auto it = sides->sides().constBegin(); it != sides->sides().constEnd(); ++it) {
            const QString id = it.key() < 10 ? QStringLiteral("side_%1_%2").arg(n).arg(it.key())
                                             : QStringLiteral("side_%1_%2_%3").arg(n).arg(it.key() / 10).arg(it.key() % 10);
            t.surfaces << qMakePair(id, sides->sideColor(it.key()));
        }
        QStringList key{t.tip, t.connect, t.overlays.join(QLatin1Char(',')), t.crownColour.name(QColor::HexArgb),
                        t.bandColour.name(QColor::HexArgb), t.canalBrush.color().name(QColor::HexArgb),
                        QString::number(int(t.canalBrush.style())), QString::number(t.opacity), QString::number(t.hidden)};
        for (const QList<PathPart> *parts : {&t.root, &t.crown, &t.band, &t.canal}) {
            for (const PathPart &part : *parts) {
                drawing.paths << part.id;
                key << part.id << QString::number(part.offset.x()) << QString::number(part.offset.y())
                    << QString::number(part.cut.x()) << QString::number(part.cut.y()) << QString::number(part.cut.width())
                    << QString::number(part.cut.height());
            }
            key << QStringLiteral("|");
        }
        t.pictureKey = key.join(QLatin1Char(' '));
        for (const auto &surface : qAsConst(t.surfaces))
            drawing.paths << surface.first;
        drawing.elements += t.root.size() + t.crown.size() + t.band.size() + t.canal.size() + t.surfaces.size()
                            + t.overlays.size() + (t.tip.isEmpty() ? 0 : 1) + (t.connect.isEmpty() ? 0 : 1);
        drawing.teeth << t;
    }
    return drawing;
}

// The document's paths the drawing shows, read in one pass of a stream reader.
QHash<QString, QPainterPath> readPaths(const QByteArray &document, const QSet<QString> &wanted)
{
    QHash<QString, QPainterPath> paths;
    paths.reserve(wanted.size());
    QXmlStreamReader reader(document);
    const QLatin1String pathTag("path"), idName("id"), dataName("d");
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != pathTag)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString id = attributes.value(idName).toString();
        if (wanted.contains(id))
            parsePathData(attributes.value(dataName).toString(), paths[id]);
    }
    return paths;
}

// What a bare drawing keeps between paints: the document's renderer, its paths, the laid-out
// numbers and each tooth's picture (grid and picture) with the key it was drawn for, as a plain
// chart keeps a picture that only a change of the tooth alters.
struct BareState
{
    QSvgRenderer *svg;
    QHash<QString, QPainterPath> paths;
    QHash<QString, QStaticText> numbers;
    QVector<QPair<QString, QImage>> pictures = QVector<QPair<QString, QImage>>(32);
};

QPen blackPen(qreal width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// A tooth's grid and picture, drawn in the painter's transform.
void paintPicture(QPainter &painter, BareState &state, const ToothDrawing &t)
{
    const QPen defaultPen = painter.pen();
    const QPen outline = blackPen(2);
    auto shape = [&state](const PathPart &part) {
        const QPainterPath whole = state.paths.value(part.id).translated(part.offset);
        if (part.cut.isNull())
            return whole;
        QPainterPath cut;
        cut.addRect(part.cut);
        return whole.intersected(cut);
    };
    auto gradientFill = [&](const QPainterPath &path, const QColor &colour) {
        const QRectF b = path.boundingRect();
        QLinearGradient gradient(b.topLeft(), b.topRight());
        gradient.setColorAt(0, colour.lighter(130));
        gradient.setColorAt(1, colour.darker(130));
        painter.setBrush(gradient);
        painter.drawPath(path);
    };
    QVector<QLineF> lines;
    {
        const QRectF r = t.toothRect;
        const qreal step = r.height() * 0.0625;
        lines.clear();
        for (qreal y = r.y(); y <= r.y() + r.height(); y += step)
            lines << QLineF(r.x(), y, r.x() + r.width(), y);
        painter.setOpacity(0.5);
        painter.setPen(blackPen(0.7, Qt::FlatCap));
        painter.drawLines(lines);
        painter.setPen(blackPen(1.2, Qt::FlatCap));
        const qreal y = r.y() + (t.upper ? 11 : 5) * step;
        painter.drawLine(QLineF(int(r.x()), int(y), int(r.x() + r.width()), int(y)));
        if (t.hidden)
            return;
        painter.setOpacity(t.opacity);
        if (!t.tip.isEmpty())
            state.svg->render(&painter, t.tip, t.pictureRect);
        painter.setPen(outline);
        for (const PathPart &part : t.root)
            gradientFill(shape(part), Qt::white);
        for (const PathPart &part : t.crown)
            gradientFill(shape(part), t.crownColour);
        for (const PathPart &part : t.band)
            gradientFill(shape(part), t.bandColour);
        for (const QString &id : t.overlays)
            state.svg->render(&painter, id, t.pictureRect);
        painter.setPen(defaultPen);
        painter.setBrush(Qt::NoBrush);
        for (const PathPart &part : t.canal) {
            const QPainterPath canal = shape(part);
            painter.fillPath(canal, t.canalBrush);
            painter.drawPath(canal);
        }
        if (!t.connect.isEmpty())
            state.svg->render(&painter, t.connect, t.pictureRect);
    }
}

void paintBare(BareState &state, const Drawing &drawing, QImage &image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    // Clipped to the part painted, as a widget's paint event is and as the scene clips its render.
    painter.setClipRect(image.rect());
    const QPen defaultPen = painter.pen();
    const QFont defaultFont = painter.font();
    QFont bold = defaultFont;
    bold.setWeight(75);
    QFont numberFont = bold;
    numberFont.setPointSize(10);
    // Each tooth's picture, drawn again only when the tooth changed.
    for (int i = 0; i < drawing.teeth.size(); ++i) {
        const ToothDrawing &t = drawing.teeth.at(i);
        QPair<QString, QImage> &kept = state.pictures[i];
        const QSize size(qCeil(t.bounds.width()), qCeil(t.bounds.height()));
        if (kept.second.isNull() || kept.first != t.pictureKey || kept.second.size() != size) {
            kept.second = QImage(size, QImage::Format_ARGB32_Premultiplied);
            kept.second.fill(Qt::transparent);
            QPainter picture(&kept.second);
            picture.setTransform(t.picture * t.item.inverted() * QTransform::fromTranslate(-t.bounds.x(), -t.bounds.y()));
            paintPicture(picture, state, t);
            kept.first = t.pictureKey;
        }
        painter.setTransform(t.item);
        painter.drawImage(t.bounds, kept.second);
    }
    // The crosses as the chart draws them: two lines inset by five, half seen.
    painter.setPen(QPen(QBrush(Qt::red), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setOpacity(0.5);
    for (const ToothDrawing &t : drawing.teeth) {
        if (!t.crossed)
            continue;
        painter.setTransform(t.item);
        const QRectF r = t.toothRect;
        painter.drawLine(QPointF(r.x() + 5, r.y() + 5), QPointF(r.right() - 5, r.bottom() - 5));
        painter.drawLine(QPointF(r.right() - 5, r.y() + 5), QPointF(r.x() + 5, r.bottom() - 5));
    }
    // The labels beside the teeth, then the numbers, laid out once.
    painter.setOpacity(1);
    painter.setPen(defaultPen);
    painter.setFont(bold);
    for (const ToothDrawing &t : drawing.teeth) {
        if (t.labels.isEmpty())
            continue;
        painter.setTransform(t.item);
        painter.drawText(t.bounds, Qt::TextWordWrap | Qt::AlignHCenter | (t.upper ? Qt::AlignTop : Qt::AlignBottom), t.labels);
    }
    painter.setFont(numberFont);
    for (const ToothDrawing &t : drawing.teeth) {
        painter.setTransform(t.number);
        painter.setOpacity(t.numberOpacity);
        const QRectF r = t.numberRect;
        if (t.deciduous) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xff, 0xb5, 0xc5));
            if (t.molar)
                painter.setOpacity(t.numberOpacity * 0.3);
            painter.drawRoundedRect(QRectF(r.x() + 10, r.y() + 2, r.width() - 20, r.height() - 4), 90, 90, Qt::RelativeSize);
            painter.setBrush(Qt::NoBrush);
            if (t.molar)
                continue;
        }
        painter.setPen(Qt::black);
        auto text = state.numbers.find(t.numberText);
        if (text == state.numbers.end()) {
            text = state.numbers.insert(t.numberText, QStaticText(t.numberText));
            text->prepare(QTransform(), numberFont);
        }
        const QSizeF size = text->size();
        painter.drawStaticText(QPointF(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2), *text);
    }
    // The surfaces, filled in their colours and stroked.
    painter.setPen(QPen(QBrush(Qt::black), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const ToothDrawing &t : drawing.teeth) {
        painter.setTransform(t.sides);
        painter.setOpacity(t.sidesOpacity);
        for (const auto &surface : t.surfaces) {
            painter.setBrush(surface.second);
            painter.drawPath(state.paths.value(surface.first));
        }
    }
}

// Whether the bare drawing shows what the chart shows, region by region: the ink (dark pixels)
// and the colour of each tooth's number, picture with its labels and surfaces, and the rows on
// which each tooth's grid lines lie. Empty when they agree; else what differs.
QStringList pictureDifferences(const Drawing &drawing, const QImage &chart, const QImage &bare)
{
    QStringList differences;
    auto measure = [](const QImage &image, const QRect &box) {
        struct { int dark = 0; qint64 red = 0, green = 0, blue = 0; } m;
        const QRect r = box & image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = line[x];
                if (qGray(c) < 128)
                    ++m.dark;
                m.red += qRed(c);
                m.green += qGreen(c);
                m.blue += qBlue(c);
            }
        }
        return m;
    };
    int index = 0;
    for (const ToothDrawing &t : drawing.teeth) {
        ++index;
        const struct { const char *name; QRect box; } regions[] = {
            {"number", t.number.mapRect(t.numberRect).toAlignedRect()},
            {"picture", t.item.mapRect(t.toothRect).toAlignedRect()},
            {"labels", t.item.mapRect(t.upper ? QRectF(t.bounds.topLeft(), QPointF(t.bounds.right(), t.toothRect.top()))
                                              : QRectF(QPointF(t.bounds.left(), t.toothRect.bottom()), t.bounds.bottomRight()))
                           .toAlignedRect()},
            {"surfaces", t.sides.mapRect(QRectF(0, 0, t.numberRect.width(), t.numberRect.width())).toAlignedRect()}};
        for (const auto &region : regions) {
            // Each half alone, so that a picture drawn the wrong way round is told apart.
            const QRect whole = region.box;
            const struct { const char *side; QRect box; } halves[] = {
                {"left", whole.adjusted(0, 0, -whole.width() / 2, 0)}, {"right", whole.adjusted(whole.width() - whole.width() / 2, 0, 0, 0)}};
            for (const auto &half : halves) {
                const auto a = measure(chart, half.box), b = measure(bare, half.box);
                const int area = qMax(1, half.box.width() * half.box.height());
                const int darkTolerance = qMax(6, a.dark / 20);
                const bool colourClose = qAbs(a.red - b.red) / area <= 4 && qAbs(a.green - b.green) / area <= 4
                                         && qAbs(a.blue - b.blue) / area <= 4;
                if (qAbs(a.dark - b.dark) > darkTolerance || !colourClose)
                    differences << QStringLiteral("position %1 %2, %3 half: chart %4 dark pixels, mean rgb %5/%6/%7; bare %8, %9/%10/%11")
                                       .arg(index).arg(QLatin1String(region.name), QLatin1String(half.side)).arg(a.dark)
                                       .arg(a.red / area).arg(a.green / area).arg(a.blue / area).arg(b.dark)
                                       .arg(b.red / area).arg(b.green / area).arg(b.blue / area);
            }
        }
        // The grid's rows in the column just inside the tooth's left edge, which no picture covers.
        const QRect rows = t.item.mapRect(t.toothRect).toAlignedRect();
        const int x = rows.left() + 1;
        auto gridRows = [&](const QImage &image) {
            QList<int> ys;
            for (int y = rows.top(); y <= rows.bottom(); ++y)
                if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 250)
                    ys << y;
            return ys;
        };
        const QList<int> chartRows = gridRows(chart), bareRows = gridRows(bare);
        if (chartRows != bareRows) {
            QStringList a, b;
            for (int y : chartRows)
                a << QString::number(y);
            for (int y : bareRows)
                b << QString::number(y);
            differences << QStringLiteral("position %1 grid rows at x %2: chart %3; bare %4").arg(index).arg(x).arg(a.join(QLatin1Char(',')), b.join(QLatin1Char(',')));
        }
    }
    return differences;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareChartBench();
    QTextStream out(stdout);

    Chart warmChart;
    QImage image(warmChart.scene->sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    paintScene(warmChart.scene, image);
    const QImage chartPicture = image.copy();
    const Drawing elements = drawnElements(warmChart);
    QFile file(QStringLiteral(":/svg/images/teeth_optimized.svg"));
    file.open(QIODevice::ReadOnly);
    const QByteArray document = file.readAll();
    QSvgRenderer bare(document);
    BareState warmBare{&bare, readPaths(document, elements.paths), {}};
    paintBare(warmBare, elements, image);
    // The baseline must show the chart's picture, or its time says nothing.
    const QStringList differences = pictureDifferences(elements, chartPicture, image);
    if (!differences.isEmpty()) {
        out << "the bare drawing differs from the chart's picture:\n  " << differences.join(QStringLiteral("\n  ")) << "\n";
        return 1;
    }

    const int runs = 15;
    const QPair<double, double> warm = Bench::medianInTurns(runs, [&] { paintScene(warmChart.scene, image); },
                                                            [&] { paintBare(warmBare, elements, image); });
    const double chartWarm = warm.first, bareWarm = warm.second;
    // Read from the resource as the chart's renderer reads it: a cold chart has no bytes in hand.
    const QPair<double, double> cold = Bench::medianInTurns(
        9,
        [&] {
            Chart chart;
            paintScene(chart.scene, image);
        },
        [&] {
            QFile resource(file.fileName());
            resource.open(QIODevice::ReadOnly);
            const QByteArray bytes = resource.readAll();
            QSvgRenderer svg(bytes);
            BareState cold{&svg, readPaths(bytes, elements.paths), {}};
            paintBare(cold, elements, image);
        });
    const double chartCold = cold.first, bareCold = cold.second;
    out << "elements drawn per chart: " << elements.elements << ", crosses: "
        << std::count_if(elements.teeth.begin(), elements.teeth.end(), [](const ToothDrawing &t) { return t.crossed; }) << "\n";
    out << QStringLiteral("warm repaint: chart %1 ms, bare QSvgRenderer %2 ms, ratio %3 (goal <= 1.5)\n")
               .arg(chartWarm, 0, 'f', 2).arg(bareWarm, 0, 'f', 2).arg(chartWarm / bareWarm, 0, 'f', 2);
    out << QStringLiteral("cold paint: chart %1 ms, bare QSvgRenderer with load %2 ms, ratio %3 (goal <= 1.5)\n")
               .arg(chartCold, 0, 'f', 2).arg(bareCold, 0, 'f', 2).arg(chartCold / bareCold, 0, 'f', 2);

    // withMenu: the tooth menu beside the chart recomputes its indices on every change, as the
    // treatment card connects it.
    auto heavyAction = [&](const char *title, quint8 position, quint8 group, quint8 id, bool withMenu) {
        QList<double> actions, bares;
        int emissions = 0;
        int changes = 0;
        for (int run = 0; run < 5; ++run) {
            Chart chart;
            std::unique_ptr<ToothMenu> side;
            if (withMenu) {
                side = std::make_unique<ToothMenu>();
                side->init(chart.teeth, chart.renderer);
                side->setActiveView(0);
                ToothMenu *indices = side.get();
                // As the card's status view passes the chart's changes on to the menu. The card builds
                // its menu before the chart first paints, and so does this: made between the paints
                // and the action, the menu's set-up would leave the action's repaint to run from
                // caches that the card's never are.
                QObject::connect(chart.scene, &AbstractToothScene::changesRecorded,
                                 [indices](const ToothChanges &changes) { indices->calcIndices(changedGroups(changes)); });
            }
            paintScene(chart.scene, image);
            chart.teeth.value(position)->setGroupAction(3, 0);
            for (quint8 g : {1, 2, 4, 6, 9, 10, 13, 16, 18, 19, 60, 81})
                chart.teeth.value(position)->setSideAction(g, g < 3 ? 2 : 0, 1);
            paintScene(chart.scene, image);
            ToothContextMenu menu(2, chart.teeth, chart.teeth.value(position), 0, false);
            QObject::connect(&menu, &ToothContextMenu::changesRecorded, chart.scene, &AbstractToothScene::recordChanges);
            int count = 0;
            int changed = 0;
            QObject::connect(&menu, &ToothContextMenu::changesRecorded, [&count, &changed](const ToothChanges &changes) {
                ++count;
                changed = changes.size();
            });
            QElapsedTimer timer;
            timer.start();
            menu.applyAction(SharedToothData::instance()->action(group, id), chart.teeth.value(position), false);
            paintScene(chart.scene, image);
            actions << timer.nsecsElapsed() / 1e6;
            emissions = count;
            changes = changed;
            // In turn, the chart as the action left it drawn by a bare QSvgRenderer whose document
            // is loaded: the same elements into the same rectangles.
            const Drawing after = drawnElements(chart);
            BareState loaded{&bare, readPaths(document, after.paths), {}};
            paintBare(loaded, elements, image);
            timer.restart();
            paintBare(loaded, after, image);
            bares << timer.nsecsElapsed() / 1e6;
        }
        const double ms = Bench::median(actions), bareMs = Bench::median(bares);
        out << QStringLiteral("%1%2: %3 ms with its repaint, %4 emissions of %5 changes; bare QSvgRenderer drawing of the "
                              "result %6 ms; ratio %7 (goal <= 1.5)\n")
                   .arg(QLatin1String(title), withMenu ? QStringLiteral(", tooth menu's indices per change") : QString())
                   .arg(ms, 0, 'f', 2)
                   .arg(emissions)
                   .arg(changes)
                   .arg(bareMs, 0, 'f', 2)
                   .arg(ms / bareMs, 0, 'f', 2);
    };
    heavyAction("prosthesis on the whole lower row", 6, 7, 4, false);
    heavyAction("prosthesis on the whole lower row", 6, 7, 4, true);
    heavyAction("clearing a fully charted tooth (missing)", 9, 3, 4, false);
    heavyAction("clearing a fully charted tooth (missing)", 9, 3, 4, true);
    return 0;
}
