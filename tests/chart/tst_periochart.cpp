// The periodontal chart of a jaw: how its columns stack and hide rows, where the curves run,
// what a read-only chart shows, and the one zoom level.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/periochart.h"
#include "client/src/chart/periomarkers.h"
#include "client/src/chart/periovalueboxes.h"
#include "client/src/chart/toothrenderer.h"
#include "data/core/registry.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Delivers the event synchronously, so the zoom state can be read as soon as the call returns. A
// positive delta asks for zooming in, a negative one for zooming out.
void wheel(QGraphicsScene &scene, int delta, const QPointF &at = QPointF(100, 100))
{
    QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
    event.setDelta(delta);
    event.setOrientation(Qt::Vertical);
    event.setScenePos(at);
    QCoreApplication::sendEvent(&scene, &event);
}

// Draws one scene unit as one pixel, with the top left of the items' bounds at pixel (0, 0). A
// caller looking for a scene point must therefore subtract bounds.topLeft() first. The size is
// rounded to whole pixels.
QImage renderScene(QGraphicsScene &scene)
{
    const QRectF r = scene.itemsBoundingRect();
    QImage image(r.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), r.size()), r);
    return image;
}

} // namespace

// Every test builds its own ToothMap, so values written by one test never reach the next; the
// catalogue and the renderer are shared. The map is declared before the scene or items that point
// into it, because locals are destroyed in reverse order and the records have to outlive the
// items.
class TestPerioChart : public QObject
{
    Q_OBJECT

    ChartDatabase m_db;
    // Null until initTestCase() has run; the parent given there deletes it.
    ToothRenderer *m_renderer = nullptr;

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        ChartDatabase::fillCatalogue();
        m_renderer = new ToothRenderer(this);
    }

    void columnRows()
    {
        ToothMap map;
        PTeethGroup upper(1, map.teeth, m_renderer);
        // Columns are looked up by position, and the jaw decides the parity: 15 is found in the
        // upper row, while 16 belongs to the lower row and yields null here.
        PToothGroup *column = upper.column(15);
        QVERIFY(column);
        QVERIFY(!upper.column(16));
        QVERIFY(!upper.group(1));
        QCOMPARE(upper.firstColumn()->pos(), QPointF(10, 0));
        // The rectangles stand rectH + 20 apart, the first furcH + 20 under the furcations.
        const qreal rectH = column->rectItem(0)->boundingRect().height();
        const qreal furcY = column->furcations()->pos().y();
        QCOMPARE(column->rectItem(0)->pos().y(), furcY + column->furcations()->boundingRect().height() + 20);
        for (int i = 1; i < 5; ++i)
            QCOMPARE(column->rectItem(i)->pos().y() - column->rectItem(i - 1)->pos().y(), rectH + 20);
        // The loop above covers the five rectangles 0 to 4. Index 7 lies beyond them and gives the
        // first one instead of null.
        QCOMPARE(column->rectItem(7), column->rectItem(0));
        QCOMPARE(column->rectItem(2)->actionGroup(), quint8(27));

        // Row 0 is the depth box of the buccal face on the upper jaw, the margin box below.
        QCOMPARE(column->spinBoxRow(0)->actionGroup(), quint8(28));
        QVERIFY(column->spinBoxRow(0)->isDepth());
        // Measured before anything is hidden, as the checks below compare against the full layout.
        const qreal spinH = column->spinBoxRow(0)->boundingRect().height();
        const qreal pictureY = column->toothItem(true)->pos().y();
        const qreal height = column->boundingRect().height();
        column->setRowHidden(0, true);
        // setRowHidden() alone is enough for visibility, as the lower column below shows, but
        // positions and heights are only compared after updateLayout() has stacked the rows again.
        column->updateLayout();
        QVERIFY(!column->spinBoxRow(0)->isVisible());
        QCOMPARE(column->toothItem(true)->pos().y(), pictureY - spinH);
        QCOMPARE(column->boundingRect().height(), height - spinH);
        column->setRowHidden(0, false);
        // Hiding the arcs frees their two rows of 20.
        column->setRowHidden(7, true);
        column->updateLayout();
        QCOMPARE(column->boundingRect().height(), height - 40);
        QVERIFY(!column->arc(true)->isVisible());

        // On the lower jaw the order of the two boxes is turned round, so row 0 is the margin box.
        // Both kinds answer 28 as their action group: it names the face, and isDepth() tells the
        // boxes apart.
        PTeethGroup lower(0, map.teeth, m_renderer);
        PToothGroup *lowerColumn = lower.column(16);
        QVERIFY(!lowerColumn->spinBoxRow(0)->isDepth());
        lowerColumn->setRowHidden(0, true);
        QVERIFY(!lowerColumn->spinBoxRow(0)->isVisible());
        QCOMPARE(lowerColumn->spinBoxRow(0)->actionGroup(), quint8(28));
        // The first column of a row has no arcs, yet keeps their rows unless they are hidden.
        QVERIFY(!lower.firstColumn()->arc(true));
        // Without an arc there is nothing that could hold a value, so the row counts as empty for
        // this column.
        QVERIFY(lower.firstColumn()->isRowEmpty(7));
    }

    void updateRowsHidesEmptyRowsOfAnInactiveJaw()
    {
        ToothMap map;
        PToothScene scene(true, map.teeth, m_renderer);
        // The cast relies on the scene having built its row as a PTeethGroup.
        auto *row = static_cast<PTeethGroup *>(scene.teethGroup());
        QCOMPARE(row->shownTitles().size(), 7);
        scene.setEnabled(false);
        // Disabling the scene is all it takes to hide the rows without values; no call to
        // updateRows() is needed here.
        QVERIFY(row->column(7)->isRowHidden(6 - 1));
        QVERIFY(row->column(7)->smallBox(true)->isCollapsed());
        QCOMPARE(row->shownTitles().last(), QStringLiteral("Hambakivi (0-3)"));
        QCOMPARE(row->fillItem()->brush().color(), QColor(Qt::green));

        // One value in one column shows the row in every column.
        map[9]->setSideAction(26, 0, 1);
        // The value went straight into the record, past the scene, so the row has to be told to
        // look at its values again.
        row->updateRows();
        QVERIFY(!row->column(7)->isRowHidden(5));
        QVERIFY(row->column(7)->smallBox(true)->isVisible());
        QCOMPARE(row->shownTitles().last(), QStringLiteral("Gingiviit"));
        // Only the row that got a value returns; its empty neighbour stays hidden.
        QVERIFY(row->column(7)->isRowHidden(4));

        scene.setEnabled(true);
        // An active jaw shows all eight rows, empty ones included, since values are entered there.
        for (int i = 0; i < 8; ++i)
            QVERIFY(!row->column(7)->isRowHidden(i));
        QCOMPARE(row->fillItem()->brush().color(), QColor(Qt::transparent));
    }

    void anchorsAndScale_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("value");
        // Position 7 is on the upper jaw and 8 on the lower, where the scale runs the other way.
        // The value 4 is the one an untouched site holds.
        QTest::newRow("upper 0") << 7 << 0;
        QTest::newRow("upper 4") << 7 << 4;
        QTest::newRow("upper 12") << 7 << 12;
        QTest::newRow("lower 4") << 8 << 4;
        QTest::newRow("lower 20") << 8 << 20;
    }
    void anchorsAndScale()
    {
        QFETCH(int, position);
        QFETCH(int, value);
        ToothMap map;
        PGraphicsToothItem picture(true, m_renderer);
        picture.setTooth(map[position]);
        map[position]->setSideAction(28, 1, quint8(value));
        // The picture is 32 steps high. With a height of 128 a step is 4, so the value 12 on the
        // upper jaw lies at (26 - 12) * 4 + 2 = 58, and the value 4 on the lower jaw at (6 + 4) *
        // 4 + 2 = 42.
        const qreal d = picture.toothRect().height() * 0.03125;
        const qreal y = map[position]->isUpper() ? (26 - value) * d + 2 : (6 + value) * d + 2;
        QCOMPARE(picture.anchorPoint(1, true).y(), y);
        QCOMPARE(picture.anchorPoint(1, true).x(), picture.toothRect().width() / 2 + 2);
        // Index -1 lies before the first site and has no value of its own here, so it sits at the
        // height of the value 4. Index 3 lies past the last site, on the right edge.
        if (value == 4)
            QCOMPARE(picture.anchorPoint(1, true).y(), picture.anchorPoint(-1, true).y());
        QCOMPARE(picture.anchorPoint(3, true).x(), picture.toothRect().right());
        // An empty shape keeps the picture out of the scene's hit tests by shape.
        QVERIFY(picture.shape().isEmpty());
        QCOMPARE(PTeethGroup::scaleText(0), QStringLiteral(" 0"));
        QCOMPARE(PTeethGroup::scaleText(5), QStringLiteral("20"));
    }

    // The curves run through the anchors: red margins, blue depths, the band green when read-only.
    void curvesPicture()
    {
        ToothMap map;
        // Odd positions 1 to 31 are the whole upper row. The same two values at every site keep
        // both curves level, so the point halfway between two anchors is sure to lie inside the
        // band.
        for (int p = 1; p <= 31; p += 2) {
            for (quint8 site = 0; site < 3; ++site) {
                map[p]->setSideAction(28, site, 2);
                map[p]->setSideAction(29, site, 14);
            }
        }
        PToothScene scene(true, map.teeth, m_renderer);
        auto *row = static_cast<PTeethGroup *>(scene.teethGroup());
        scene.setEnabled(false);
        // Taken after the scene is disabled, because that changes which rows are shown.
        const QRectF bounds = scene.itemsBoundingRect();
        QImage image = renderScene(scene);
        PGraphicsToothItem *picture = row->column(9)->toothItem(true);
        // The item point is mapped anew on each call, so it follows the picture when enabling the
        // scene brings rows back. Only the top left of the bounds is kept, which must be the same
        // in both states.
        auto at = [&](const QPointF &itemPoint) {
            return (picture->mapToScene(itemPoint) - bounds.topLeft()).toPoint();
        };
        const QPointF margin = picture->anchorPoint(1, true);
        const QPointF depth = picture->anchorPoint(1, false);
        QCOMPARE(image.pixelColor(at(margin)), QColor(Qt::red));
        QCOMPARE(image.pixelColor(at(depth)), QColor(Qt::blue));
        const QPointF between((margin.x() + depth.x()) / 2, (margin.y() + depth.y()) / 2);
        QCOMPARE(image.pixelColor(at(between)), QColor(Qt::green));

        scene.setEnabled(true);
        image = renderScene(scene);
        QVERIFY(image.pixelColor(at(between)) != QColor(Qt::green));
        QCOMPARE(image.pixelColor(at(margin)), QColor(Qt::red));
    }

    // A value changed after the chart was painted is drawn anew on the next repaint: the cell's
    // colour and the curve's vertex follow the record, not what the last repaint kept.
    void repaintFollowsChangedValues_data()
    {
        QTest::addColumn<int>("group");
        // For group 20 this is a side of the cell; for 28 and 29 it is the index of a site, 0 to
        // 2.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("value");
        QTest::newRow("bleeding, outer side") << 20 << 3 << 1;
        QTest::newRow("bleeding, side towards the midline") << 20 << 4 << 1;
        QTest::newRow("depth") << 29 << 1 << 14;
        QTest::newRow("margin") << 28 << 2 << 9;
    }
    void repaintFollowsChangedValues()
    {
        QFETCH(int, group);
        QFETCH(int, side);
        QFETCH(int, value);
        ToothMap map;
        PToothScene scene(true, map.teeth, m_renderer);
        auto *row = static_cast<PTeethGroup *>(scene.teethGroup());
        const QRectF bounds = scene.itemsBoundingRect();
        // This first rendering is needed although its image is dropped: it lets the items keep
        // whatever they keep between repaints. Without it the second rendering would be the first,
        // and could not show anything stale.
        renderScene(scene);
        map[9]->setSideAction(quint8(group), quint8(side), quint8(value));
        const QImage image = renderScene(scene);
        auto at = [&](QGraphicsItem *item, const QPointF &itemPoint) {
            return (item->mapToScene(itemPoint) - bounds.topLeft()).toPoint();
        };
        if (group < 28) {
            PToothRect *cells = row->column(9)->rectItem(0);
            // Just inside the side's outer edge, clear of its number.
            const QPolygonF polygon = cells->sidePolygon(quint8(side));
            const QPointF edge = (polygon.at(0) + polygon.at(1)) / 2;
            const QLineF inwards(edge, polygon.at(2));
            // pointAt() takes a fraction of the line, so the distance of 2.5 units is divided by
            // the length: on a line of 10 units it is 0.25.
            const QPointF inside = inwards.pointAt(2.5 / inwards.length());
            const QColor shown = QColor(QString::fromLatin1(periodontalAction(quint8(group), quint8(value)).color()));
            // Guards the check below, which would pass without any repaint if the value had the
            // colour of 0.
            QVERIFY(shown != QColor(QString::fromLatin1(periodontalAction(quint8(group), 0).color())));
            QCOMPARE(image.pixelColor(at(cells, inside)), shown);
        } else {
            PGraphicsToothItem *picture = row->column(9)->toothItem(true);
            // Read after the change, so it is the new place. A margin of 9 on this upper tooth
            // lies 17 steps down instead of the 22 of an untouched site.
            const QPointF anchor = picture->anchorPoint(side, group == 28);
            QCOMPARE(image.pixelColor(at(picture, anchor)), QColor(group == 28 ? Qt::red : Qt::blue));
        }
    }

    // A piece of the chart rendered alone (as a scrolled view or a printed page renders it)
    // shows exactly what the whole chart shows there, the items cut by its edges included.
    void pieceMatchesTheWhole_data()
    {
        QTest::addColumn<qreal>("zoom");
        // The slice from here over the width must stay within the chart: QImage::copy() fills what
        // lies outside with transparent pixels, while the piece is filled white.
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("width");
        QTest::newRow("zoom 1, the first columns") << 1.0 << 0.0 << 150.0;
        QTest::newRow("zoom 1, cutting two columns") << 1.0 << 137.0 << 101.0;
        QTest::newRow("zoom 2, cutting arcs and cells") << 2.0 << 301.0 << 77.0;
        QTest::newRow("zoom 2, the last columns") << 2.0 << 450.0 << 300.0;
    }
    void pieceMatchesTheWhole()
    {
        QFETCH(qreal, zoom);
        QFETCH(qreal, from);
        QFETCH(qreal, width);
        ToothMap map;
        for (int p = 1; p <= 31; p += 2) {
            map[p]->setSideAction(20, 3, 1);
            map[p]->setSideAction(34, 3, 1);
            // Depths differ from tooth to tooth, 9, 11, 13 and then 9 again for positions 1, 3, 5
            // and 7, so the curve slopes where a slice cuts it.
            map[p]->setSideAction(29, 1, quint8(8 + p % 6));
        }
        PToothScene scene(true, map.teeth, m_renderer);
        // Whole units, so that both renderings scale by the zoom exactly.
        const QRectF all = scene.itemsBoundingRect().toAlignedRect();
        QImage whole((all.size() * zoom).toSize(), QImage::Format_ARGB32);
        whole.fill(Qt::white);
        {
            // The block ends the painter before the image is read.
            QPainter painter(&whole);
            scene.render(&painter, QRectF(whole.rect()), all);
        }
        const QRectF source(all.x() + from, all.y(), width, all.height());
        QImage piece((source.size() * zoom).toSize(), QImage::Format_ARGB32);
        piece.fill(Qt::white);
        {
            QPainter painter(&piece);
            scene.render(&painter, QRectF(piece.rect()), source);
        }
        // The slice in pixels: from 301 with width 77 at zoom 2 starts at pixel 602 and is 154
        // wide.
        const QImage expected = whole.copy(QRect(QPoint(int(from * zoom), 0), piece.size()));
        // The raster engine may cut a line at the piece's edge a pixel apart; an item left
        // out would take hundreds.
        int differing = 0;
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                differing += piece.pixel(x, y) != expected.pixel(x, y);
        // One differing pixel is allowed for every 50 rows, rounded down: a piece 1000 pixels high
        // may have 20.
        QVERIFY2(differing <= piece.height() / 50, qPrintable(QString::number(differing)));
    }

    void wheelAndMenuZoomOnce()
    {
        ToothMap map;
        PToothScene scene(true, map.teeth, m_renderer);
        QGraphicsView view(&scene);
        QSignalSpy spy(&scene, SIGNAL(actionTriggered(int)));
        wheel(scene, 120);
        // There are only two levels, so the second step up changes nothing and the signal count
        // below stays at 1.
        wheel(scene, 120);
        QVERIFY(scene.isZoomed());
        QCOMPARE(view.transform().m11(), 2.0);
        QCOMPARE(spy.count(), 1);
        // The caller owns the menu. Its single entry names the change that is possible now, so the
        // text differs between the two states.
        QScopedPointer<QMenu> menu(scene.createZoomMenu());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Vähenda"));
        QCOMPARE(menu->actions().first()->data().toInt(), 1);
        wheel(scene, -120);
        QVERIFY(!scene.isZoomed());
        QCOMPARE(view.transform().m11(), 1.0);
        menu.reset(scene.createZoomMenu());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Suurenda"));
        QVERIFY(!menu->actions().first()->icon().pixmap(16).isNull());
        // A request in the state it would produce emits nothing.
        scene.setZoom(false);
        // Counts real changes only: one in, one out, and a third for the first of the two
        // setZoom(true) calls.
        QCOMPARE(spy.count(), 2);
        scene.setZoom(true);
        scene.setZoom(true);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(view.transform().m11(), 2.0);
    }
};

// Supplies main() with the application object that views and menus need. The moc file is included
// below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestPerioChart)
#include "tst_periochart.moc"
