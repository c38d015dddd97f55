// The status chart with a status on every tooth painted into an image: warm (the renderer's
// caches filled) and cold (a new renderer and new items), beside a bare QSvgRenderer drawing the
// same elements into the same rectangles (its document read and load counted in the cold figure). Then two
// heavy menu actions (a prosthesis on a whole row, clearing a fully charted tooth) with the chart's
// repaint, each run in turn with a bare QSvgRenderer drawing the elements the action left, with
// their emissions; medians of five.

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
#include <QTextStream>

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

// What the chart's paint shows of the tooth document, and the red crosses it marks teeth with.
struct Drawing
{
    QList<Element> elements;
    QList<QRectF> crosses;
};

Drawing drawnElements(Chart &chart)
{
    Drawing drawing;
    QList<Element> &list = drawing.elements;
    for (quint8 p = 1; p <= 32; ++p) {
        auto *group = static_cast<ToothGroup *>(chart.scene->teethGroup()->group(p));
        GraphicsToothItem *item = group->toothItem();
        const QRectF picture = item->mapRectToScene(item->pictureRect());
        const Data::Tooth *tooth = chart.teeth.value(p);
        const int n = tooth->rightSideToothId();
        const QString jaw = tooth->isUpper() ? QStringLiteral("top") : QStringLiteral("bottom");
        const GraphicsToothItem::Composition c = item->composition();
        if (c.crossed)
            drawing.crosses << item->mapRectToScene(item->toothRect());
        // The pictures the tooth shows: an implant in place of the root, no root or canal under
        // some bridge parts, and the connection between neighbours.
        QStringList shown;
        if (!c.rootPath.isEmpty())
            shown << (tooth->groupAction(9) == 1
                          ? QStringLiteral("imp_%1_%2").arg(jaw, tooth->isMolarPosition() ? QStringLiteral("wide") : QStringLiteral("narrow"))
                          : QStringLiteral("%1_root").arg(n));
        if (!c.crownPath.isEmpty())
            shown << QStringLiteral("%1_crown").arg(n);
        if (!c.canalPath.isEmpty())
            shown << QStringLiteral("%1_canal").arg(n);
        if (tooth->groupAction(10) != 0)
            shown << QStringLiteral("connect_%1_10_%2").arg(jaw).arg(tooth->groupAction(10));
        for (const QString &id : shown)
            list << Element{id, picture};
        for (const QString &id : {c.tipId, c.bridgeLeftId, c.bridgeRightId, c.link1Id, c.link2Id, c.ponticId, c.prosthesisId})
            if (!id.isEmpty())
                list << Element{id, picture};
        GraphicsToothSides *sides = group->sidesItem();
        const QRectF sideRect = sides->sceneBoundingRect();
        for (auto it = sides->sides().constBegin(); it != sides->sides().constEnd(); ++it) {
            const QString id = it.key() < 10 ? QStringLiteral("side_%1_%2").arg(n).arg(it.key())
                                             : QStringLiteral("side_%1_%2_%3").arg(n).arg(it.key() / 10).arg(it.key() % 10);
            list << Element{id, it.value().boundingRect().translated(sideRect.topLeft())};
        }
    }
    return drawing;
}

void paintBare(QSvgRenderer &svg, const Drawing &drawing, QImage &image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const Element &e : drawing.elements)
        svg.render(&painter, e.id, e.rect);
    // The crosses as the chart draws them: two lines inset by five, half seen.
    painter.setPen(QPen(QBrush(Qt::red), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setOpacity(0.5);
    for (const QRectF &r : drawing.crosses) {
        painter.drawLine(QPointF(r.x() + 5, r.y() + 5), QPointF(r.right() - 5, r.bottom() - 5));
        painter.drawLine(QPointF(r.right() - 5, r.y() + 5), QPointF(r.x() + 5, r.bottom() - 5));
    }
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
    const Drawing elements = drawnElements(warmChart);
    QFile file(QStringLiteral(":/svg/images/teeth_optimized.svg"));
    file.open(QIODevice::ReadOnly);
    const QByteArray document = file.readAll();
    QSvgRenderer bare(document);
    paintBare(bare, elements, image);

    const int runs = 15;
    const double chartWarm = median(runs, [&] { paintScene(warmChart.scene, image); });
    const double bareWarm = median(runs, [&] { paintBare(bare, elements, image); });
    const double chartCold = median(5, [&] {
        Chart chart;
        paintScene(chart.scene, image);
    });
    // Read from the resource as the chart's renderer reads it: a cold chart has no bytes in hand.
    const double bareCold = median(5, [&] {
        QSvgRenderer svg(file.fileName());
        paintBare(svg, elements, image);
    });
    out << "elements drawn per chart: " << elements.elements.size() << ", crosses: " << elements.crosses.size() << "\n";
    out << QStringLiteral("warm repaint: chart %1 ms, bare QSvgRenderer %2 ms, ratio %3 (goal <= 2)\n")
               .arg(chartWarm, 0, 'f', 2).arg(bareWarm, 0, 'f', 2).arg(chartWarm / bareWarm, 0, 'f', 2);
    out << QStringLiteral("cold paint: chart %1 ms, bare QSvgRenderer with load %2 ms, ratio %3 (goal <= 10)\n")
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
            timer.restart();
            paintBare(bare, after, image);
            bares << timer.nsecsElapsed() / 1e6;
        }
        const double ms = Bench::median(actions), bareMs = Bench::median(bares);
        out << QStringLiteral("%1%2: %3 ms with its repaint, %4 emissions of %5 changes; bare QSvgRenderer drawing of the "
                              "result %6 ms; ratio %7 (goal <= 2)\n")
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
