// Both periodontal charts with every value set, repainted at zoom 1 and 2 while scrolled and
// after a value change, beside a bare QSvgRenderer drawing the same tooth pictures and
// furcations into the same rectangles. Then the renderer's path-cache misses with the four
// chart tabs (status, both periodontal jaws, occlusion) open on one renderer.

#include "bench/benchchart.h"
#include "bench/benchtiming.h"
#include "client/src/chart/occlusionchart.h"
#include "client/src/chart/periochart.h"
#include "client/src/chart/periomarkers.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

void chartEveryValue(const ToothDataList &teeth)
{
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it) {
        Data::Tooth *t = it.value();
        const int p = it.key();
        if (p == 0)
            continue;
        for (quint8 site = 0; site < 3; ++site) {
            for (quint8 g : {28, 30}) {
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
        const int n = column->tooth()->rightSideToothId();
        for (bool second : {false, true}) {
            PGraphicsToothItem *item = column->toothItem(second);
            const QRectF picture = item->mapRectToScene(item->pictureRect());
            for (const char *part : {"root", "crown", "canal"})
                list << Element{QStringLiteral("%1_%2").arg(n).arg(QLatin1String(part)), picture};
        }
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
    const QRectF source(all.x() + (all.width() - w) * (step % 4) / 3.0, all.y(), w, h);
    scene->render(&painter, QRectF(image.rect()), source);
}

void paintBare(QSvgRenderer &svg, const QList<Element> &elements, QImage &image, qreal zoom, int step, const QRectF &all)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    const qreal w = image.width() / zoom;
    painter.scale(zoom, zoom);
    painter.translate(-(all.x() + (all.width() - w) * (step % 4) / 3.0), -all.y());
    for (const Element &e : elements)
        svg.render(&painter, e.id, e.rect);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareChartBench();
    QTextStream out(stdout);

    ToothDataList teeth = SharedToothData::createToothMap();
    chartEveryValue(teeth);
    ToothRenderer renderer;
    ToothScene status(0, teeth, &renderer);
    PToothScene upper(true, teeth, &renderer);
    PToothScene lower(false, teeth, &renderer);
    HToothScene occlusion(teeth, &renderer);
    const QRectF upperRect = upper.sceneRect();
    const QRectF lowerRect = lower.sceneRect();
    QImage image(int(upperRect.width() / 2), int(qMax(upperRect.height(), lowerRect.height())),
                 QImage::Format_ARGB32_Premultiplied);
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

    int step = 0;
    auto charts = [&](qreal zoom) {
        paintScrolled(&upper, image, zoom, step);
        paintScrolled(&lower, image, zoom, step);
        ++step;
    };
    auto bareCharts = [&](qreal zoom) {
        paintBare(bare, upperElements, image, zoom, step, upperRect);
        paintBare(bare, lowerElements, image, zoom, step, lowerRect);
        ++step;
    };
    charts(1);
    charts(2);
    bareCharts(1);
    const int scansBefore = renderer.documentScans();

    // The chart and the bare renderer take turns, so that other work on the machine weighs on
    // both alike.
    const int runs = 24;
    out << "elements drawn per pair of charts: " << upperElements.size() + lowerElements.size() << "\n";
    for (qreal zoom : {1.0, 2.0}) {
        const QPair<double, double> t = Bench::medianInTurns(runs, [&] { charts(zoom); }, [&] { bareCharts(zoom); });
        out << QStringLiteral("zoom %1, scrolled: both charts %2 ms, bare QSvgRenderer %3 ms, ratio %4 (goal <= 3)\n")
                   .arg(zoom).arg(t.first, 0, 'f', 2).arg(t.second, 0, 'f', 2).arg(t.first / t.second, 0, 'f', 2);
    }
    int value = 0;
    const QPair<double, double> t = Bench::medianInTurns(
        runs,
        [&] {
            teeth.value(9)->setSideAction(29, 1, quint8(6 + value++ % 8));
            charts(1);
        },
        [&] { bareCharts(1); });
    out << QStringLiteral("after a value change: both charts %1 ms, bare QSvgRenderer %2 ms, ratio %3 (goal <= 3)\n")
               .arg(t.first, 0, 'f', 2).arg(t.second, 0, 'f', 2).arg(t.first / t.second, 0, 'f', 2);
    out << "path-cache misses with all four chart tabs open: " << scansBefore
        << " (none more while repainting: " << renderer.documentScans() - scansBefore << ")\n";
    qDeleteAll(teeth);
    return 0;
}
