// The chart scenes: the relay of changes to the items, the row's layout, the groups' refresh,
// the wheel's walk over the teeth and the visit chart's drag payload.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothsides.h"
#include "data/core/registry.h"

#include <QGraphicsSceneWheelEvent>
#include <QSignalSpy>

namespace {

// Records which items a chart event reached, in order.
class EventRecorder : public QGraphicsRectItem
{
public:
    // Filled in delivery order, so comparing it with an expected list checks both the sequence and
    // that no item is reached twice.
    QList<QGraphicsItem *> reached;

protected:
    // Returning false lets the event go on to the watched item, so recording does not change what
    // the scene does. Events of other types pass without being noted.
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override
    {
        if (event->type() == ToothEvent::EventType)
            reached << watched;
        return false;
    }
};

} // namespace

// The test cases share the catalogue and one renderer, but each builds its own ToothMap and scene.
// The map is declared before the scene that uses its records, so it is destroyed after it.
class TestScenes : public QObject
{
    Q_OBJECT

private:
    ChartDatabase m_db;
    ToothRenderer *m_renderer = nullptr;

    // Gives a place the focus, turns the wheel once and returns the group that has the focus
    // afterwards, or null if none has.
    static AbstractToothGroup *focusAndWheel(ToothScene &scene, int from, int delta)
    {
        scene.teethGroup()->group(quint8(from))->setFocus(Qt::OtherFocusReason);
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setOrientation(Qt::Vertical);
        wheel.setDelta(delta);
        // sendEvent delivers before it returns, so the event can live on the stack and the new
        // focus can be read on the next line.
        QCoreApplication::sendEvent(&scene, &wheel);
        return scene.teethGroup()->focusedGroup();
    }

private slots:
    // Runs once before the tests. The types and the catalogue are set up before the renderer,
    // which belongs to the test object and serves the scenes of every test here.
    void initTestCase()
    {
        Data::registerTypes();
        ChartDatabase::fillCatalogue();
        m_renderer = new ToothRenderer(this);
    }

    void everyItemGetsOneEventTopmostFirst()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        // The scene takes ownership of the recorder. It has to be in the same scene as the items
        // it filters, which is why the loop below must skip it.
        auto *recorder = new EventRecorder;
        scene.addItem(recorder);
        QList<QGraphicsItem *> expected;
        for (QGraphicsItem *item : scene.items(Qt::DescendingOrder)) {
            if (item == recorder)
                continue;
            item->installSceneEventFilter(recorder);
            expected << item;
        }
        // One row item plus four items for each of the 32 places gives 129, the recorder not
        // counted.
        QCOMPARE(expected.size(), 1 + 32 * 4);
        // The signal names place 9 alone, yet the whole list is expected: the scene passes the
        // change on to every item and leaves it to them whether it concerns them.
        emit scene.dataChanged(9, 20, 2);
        QCOMPARE(recorder->reached, expected);
    }

    void groupRefreshesOnlyOnANewNumber()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        auto *group = static_cast<ToothGroup *>(scene.teethGroup()->group(2));
        // Only the tooth number changes; the place stays 2, and the scene finds the group by
        // place. The items stay as they were until a signal arrives.
        map[2]->setToothId(88);
        QCOMPARE(map[2]->objectId(), quint8(2));
        // Three signals narrow down the condition. Place 2 with a second argument of 5 changes
        // nothing, place 3 with 0 changes nothing, and only place 2 with 0 hides the tooth and its
        // surfaces.
        emit scene.dataChanged(2, 5, 0);
        QVERIFY(group->toothItem()->isVisible());
        emit scene.dataChanged(3, 0, 0);
        QVERIFY(group->toothItem()->isVisible());
        emit scene.dataChanged(2, 0, 0);
        QVERIFY(!group->toothItem()->isVisible());
        QVERIFY(!group->sidesItem()->isVisible());
        QVERIFY(group->numberItem()->isVisible());
        // On a place that has a deciduous tooth the children stay and are repainted.
        auto *front = static_cast<ToothGroup *>(scene.teethGroup()->group(8));
        map[8]->setToothId(85);
        emit scene.dataChanged(8, 0, 0);
        QVERIFY(front->toothItem()->isVisible());
    }

    // Odd places form the upper row and even ones the lower. A negative delta moves two places up
    // within a row (5 to 7), a positive one two down (10 to 8). Past a row's end the walk enters
    // the other row, where the two places add up to 33: 31 leads to 2, and 1 to 32.
    void wheelWalksTheTeeth_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("to");
        QTest::newRow("backward from 31") << 31 << -120 << 2;
        QTest::newRow("backward from 32") << 32 << -120 << 1;
        QTest::newRow("backward from 5") << 5 << -120 << 7;
        QTest::newRow("forward from 1") << 1 << 120 << 32;
        QTest::newRow("forward from 2") << 2 << 120 << 31;
        QTest::newRow("forward from 10") << 10 << 120 << 8;
    }
    void wheelWalksTheTeeth()
    {
        QFETCH(int, from);
        QFETCH(int, delta);
        QFETCH(int, to);
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        // No view shows this scene, so the activation that a window would bring is sent by hand
        // before focus is used.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&scene, &activate);
        // The spy is in place before the helper sets the focus, so the single expected signal
        // covers both steps: the wheel announces a tooth, the initial focus does not.
        QSignalSpy activated(&scene, &AbstractToothScene::activateObject);
        AbstractToothGroup *focused = focusAndWheel(scene, from, delta);
        QVERIFY(focused);
        QCOMPARE(int(focused->tooth()->objectId()), to);
        QCOMPARE(activated.count(), 1);
        // Compares pointers: the signal must carry the map's own record, not an equal copy.
        QCOMPARE(activated.at(0).at(0).value<Data::Tooth *>(), map[to]);
    }

    void wheelIgnoredOnAnInactiveChart()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&scene, &activate);
        // Disabled after activation, so the missing focus and signal come from the disabling and
        // not from an inactive scene.
        scene.setEnabled(false);
        QSignalSpy activated(&scene, &AbstractToothScene::activateObject);
        QVERIFY(!focusAndWheel(scene, 9, 120));
        QCOMPARE(activated.count(), 0);
        QVERIFY(!static_cast<ToothGroup *>(scene.teethGroup()->group(9))->numberItem()->isEnabled());
        scene.setEnabled(true);
        QVERIFY(static_cast<ToothGroup *>(scene.teethGroup()->group(9))->numberItem()->isEnabled());
        // Once enabled again, the chart has its focus on place 9, where the helper put it; the
        // ignored wheel turn did not move it on to 7.
        QCOMPARE(scene.teethGroup()->focusedGroup(), scene.teethGroup()->group(9));
    }

    void rowCorners()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        AbstractTeethGroup *row = scene.teethGroup();
        // Maps a corner of a group's own rectangle into the row's coordinates, so that corners of
        // different groups can be compared.
        auto corner = [row](int p, Qt::Corner c) {
            AbstractToothGroup *g = row->group(quint8(p));
            const QRectF r = g->boundingRect();
            const QPointF point = c == Qt::TopLeftCorner ? r.topLeft() : c == Qt::TopRightCorner ? r.topRight()
                                  : c == Qt::BottomLeftCorner ? r.bottomLeft() : r.bottomRight();
            return g->mapToItem(row, point);
        };
        QCOMPARE(corner(1, Qt::TopLeftCorner), QPointF(0, 0));
        QCOMPARE(corner(3, Qt::TopLeftCorner), corner(1, Qt::TopRightCorner));
        QCOMPARE(corner(2, Qt::TopLeftCorner), corner(1, Qt::BottomLeftCorner));
        QCOMPARE(corner(4, Qt::TopLeftCorner), corner(2, Qt::TopRightCorner));
        QCOMPARE(row->boundingRect().bottomRight(), corner(32, Qt::BottomRightCorner));
        // Neighbours are two numbers apart because they stay within one row. Place 0 does not
        // exist and gives null.
        QCOMPARE(row->group(3)->previousGroup(), row->group(1));
        QCOMPARE(row->group(1)->nextGroup(), row->group(3));
        QVERIFY(!row->group(0));
        // Upper teeth stand on their numbers' row, lower ones hang below theirs.
        auto *upper = static_cast<ToothGroup *>(row->group(5));
        QVERIFY(upper->numberItem()->y() > upper->toothItem()->y());
        auto *lower = static_cast<ToothGroup *>(row->group(6));
        QVERIFY(lower->numberItem()->y() < lower->toothItem()->y());
        QCOMPARE(row->group(5)->boundingRect().width(), 52.0);
        QCOMPARE(row->group(7)->boundingRect().width(), 44.0);
    }

    void visitDragPayload()
    {
        ToothMap map;
        ToothScene visits(1, map.teeth, m_renderer);
        ToothScene status(0, map.teeth, m_renderer);
        auto *visitGroup = static_cast<ToothGroup *>(visits.teethGroup()->group(9));
        auto *statusGroup = static_cast<ToothGroup *>(status.teethGroup()->group(9));
        QVERIFY(!(visitGroup->flags() & QGraphicsItem::ItemIsFocusable));
        QVERIFY(statusGroup->flags() & QGraphicsItem::ItemIsFocusable);
        // One pixel beyond the platform's drag distance, so a refusal at this offset must have
        // another cause than too short a move.
        const QPointF far(QApplication::startDragDistance() + 1, 0);
        QVERIFY(!visitGroup->canStartDrag(far));
        // Both scenes show this same record, so the later difference between them comes from their
        // first argument, 1 or 0. A drag needs the visit chart, a recorded action and enough
        // distance.
        map[9]->setSideAction(4, 0, 1);
        QVERIFY(visitGroup->canStartDrag(far));
        QVERIFY(!visitGroup->canStartDrag(QPointF(1, 0)));
        QVERIFY(!statusGroup->canStartDrag(far));

        // Reads the payload back the way a drop target could, and expects a record equal to the
        // source.
        QDataStream stream(ToothGroup::dragPayload(*map[9]));
        Data::Tooth copy;
        stream >> copy;
        QCOMPARE(copy, *map[9]);
        QCOMPARE(copy.groupAction(4), quint8(1));
        // The visit charts draw neither the grid nor the labels' tall form.
        QVERIFY(!visitGroup->toothItem()->data(0).toBool());
        QVERIFY(statusGroup->toothItem()->data(1).toBool());
    }

    void visitSceneHoldsOneItem()
    {
        ToothMap map;
        // The first argument picks the one item: false creates the tooth picture, true the
        // surfaces. The other accessor then gives null, and so does teethGroup().
        VisitScene teeth(false, map.teeth, m_renderer);
        QVERIFY(teeth.toothItem() && !teeth.sidesItem());
        QVERIFY(teeth.toothItem()->data(1).toBool());
        teeth.setTooth(map[21]);
        QCOMPARE(teeth.toothItem()->tooth(), map[21]);
        QVERIFY(teeth.toothItem()->isMirrored());
        QCOMPARE(teeth.items().size(), 1);
        VisitScene surfaces(true, map.teeth, m_renderer);
        QVERIFY(surfaces.sidesItem() && !surfaces.toothItem());
        surfaces.setTooth(map[5]);
        QCOMPARE(surfaces.sidesItem()->tooth(), map[5]);
        QVERIFY(!teeth.teethGroup());
        // Nothing is asserted after this; the call itself must cope with a scene that has no row.
        teeth.setEnabled(false);
    }
};

QTEST_MAIN(TestScenes)
#include "tst_scenes.moc"
