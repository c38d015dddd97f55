// The tooth number's permanent/deciduous switch and the surfaces: their outlines, fills, hit
// shapes and the click-and-drag use of the surfaces menu's active selection.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothsides.h"
#include "data/core/registry.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QToolTip>

namespace {

// Delivers a left-button event straight to one item, bypassing the view and its hit testing. The
// item must already be in the scene, and both positions are in the item's own coordinates. The
// press point travels in every event, so a release can be sent without a press before it.
void sendMouse(QGraphicsScene &scene, QGraphicsItem *item, QEvent::Type type, const QPointF &down, const QPointF &pos)
{
    QGraphicsSceneMouseEvent event(type);
    // Qt keeps two notions apart: a move has no causing button but a held one, while a release has
    // a causing button and none held any more.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setButtonDownPos(Qt::LeftButton, down);
    event.setButtonDownScenePos(Qt::LeftButton, item->mapToScene(down));
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    scene.sendEvent(item, &event);
}

// Each inner list is object id, action group id, side id, in that order.
typedef QList<QList<int>> Emissions;

// Every change the spied signal announced, one by one: a single change, or the changes of an action.
Emissions sideEmissions(const QSignalSpy &spy)
{
    Emissions list;
    for (const QList<QVariant> &args : spy) {
        // One argument means a ToothChanges list to unpack, otherwise the ids come as three
        // separate arguments. Both end up flattened in the order they were emitted, so tests can
        // compare sequences.
        if (args.size() == 1) {
            for (const ToothChange &change : args.at(0).value<ToothChanges>())
                list << QList<int>{change.objectId, change.actionGroupId, change.sideId};
        } else {
            list << QList<int>{args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt()};
        }
    }
    return list;
}

// Calls paint() directly, so the item's own transform and its neighbours play no part. The
// translation puts the top left of the bounding rectangle on pixel (0, 0).
QImage paintItem(QGraphicsItem *item)
{
    QImage image(item->boundingRect().size().toSize(), QImage::Format_ARGB32);
    // The colour tests below depend on this ground: white matches none of their conditions, so
    // what they count was painted by the item.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-item->boundingRect().topLeft());
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    return image;
}

int countColour(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// Runs the items partly inside a ToothScene and partly on their own. Each test builds its own
// records; the renderer and the static SharedToothData are common to the tests, so whatever a test
// leaves there has to be cleared.
class TestNumberSides : public QObject
{
    Q_OBJECT

private:
    ChartDatabase m_db;
    ToothRenderer *m_renderer = nullptr;

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        ChartDatabase::fillCatalogue();
        m_renderer = new ToothRenderer(this);
    }
    // Qt Test calls this before each test function and each data row. Without it a selection set
    // by one test would still be active in the next, and a press expected to do nothing would
    // record an action.
    void init() { SharedToothData::clearActiveSelections(); }

    // Position 5 holds 16 as a permanent tooth and 56 as a deciduous one. A swap keeps the
    // position but drops what was recorded for the old tooth.
    void numberClickSwapsPermanentAndDeciduous()
    {
        // Declared before the scene that is given its records, so it is destroyed after it.
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        auto *group = static_cast<ToothGroup *>(scene.teethGroup()->group(5));
        GraphicsToothNumber *number = group->numberItem();
        QCOMPARE(number->boundingRect().width(), 52.0);
        QCOMPARE(number->type(), int(ToothNumberType));
        // Gives the record an action and a comment to lose, so that the swap can be seen to remove
        // both.
        map[5]->setSideAction(4, 0, 1);
        map[5]->setAdditionalValue("comment", QStringLiteral("x"));
        QSignalSpy changes(&scene, qOverload<uchar, uchar, uchar>(&AbstractToothScene::dataChanged));

        // A click that moved too far changes nothing.
        sendMouse(scene, number, QEvent::GraphicsSceneMouseRelease, QPointF(2, 2), QPointF(30, 2));
        // The release was 28 units from the press point. The next click moves 1 unit and does
        // count, so the limit lies between the two.
        QCOMPARE(map[5]->toothId(), quint8(16));

        sendMouse(scene, number, QEvent::GraphicsSceneMousePress, QPointF(5, 5), QPointF(5, 5));
        sendMouse(scene, number, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5), QPointF(6, 5));
        QCOMPARE(map[5]->toothId(), quint8(56));
        QCOMPARE(map[5]->objectId(), quint8(5));
        // The action of group 4 is gone. What remains are entries of value 0 for groups 0 and 3,
        // the same two groups that are announced below.
        QCOMPARE(map[5]->sideActions(), (QMap<quint16, quint8>{{Data::sideKey(0, 0), 0}, {Data::sideKey(3, 0), 0}}));
        QVERIFY(map[5]->additional().isEmpty());
        QCOMPARE(sideEmissions(changes), (Emissions{{5, 0, 0}, {5, 3, 0}}));
        // The chart event of group 0 refreshed the group: a molar place has no deciduous tooth.
        QVERIFY(!group->toothItem()->isVisible());
        QVERIFY(!group->sidesItem()->isVisible());
        QVERIFY(number->isVisible());

        // No press comes first: the press point carried by the release is enough to make it a
        // click.
        sendMouse(scene, number, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5), QPointF(5, 5));
        QCOMPARE(map[5]->toothId(), quint8(16));
        QVERIFY(group->toothItem()->isVisible());
    }

    void pillsCursorsAndTooltips()
    {
        QGraphicsScene scene;
        GraphicsToothNumber number;
        scene.addItem(&number);
        Data::Tooth deciduous(55);
        number.setTooth(&deciduous);
        QCOMPARE(deciduous.objectId(), quint8(7));
        const QColor pink(QStringLiteral("#ffb5c5"));
        QImage image = paintItem(&number);
        QVERIFY(countColour(image, [&](const QColor &c) { return c == pink; }) > 100);
        QVERIFY(countColour(image, [](const QColor &c) { return c.red() < 60 && c.green() < 60; }) > 5);
        // The cursor shows the kind of tooth a click would lead to, so a deciduous tooth gets the
        // adult picture and a permanent one the child picture.
        QCOMPARE(number.cursor().pixmap().toImage(),
                 QPixmap(QStringLiteral(":/images/images/adult_tooth_32x32.png")).toImage());
        QCOMPARE(number.cursor().hotSpot(), QPoint(1, 1));

        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        scene.sendEvent(&number, &enter);
        QCOMPARE(QToolTip::text(), QStringLiteral("piimahamba muutmine jäävhambaks"));
        QVERIFY(number.isHovered());
        QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
        scene.sendEvent(&number, &leave);
        QVERIFY(!number.isHovered());

        // 58 at position 1: a faint pill and no number.
        Data::Tooth molar(58);
        number.setTooth(&molar);
        image = paintItem(&number);
        QCOMPARE(countColour(image, [&](const QColor &c) { return c == pink; }), 0);
        // Pink has green 181, so at opacity a over white it gives 255 - 74a. The range 221 to 244
        // accepts an opacity of about 0.15 to 0.46 and excludes both full pink and bare white.
        QVERIFY(countColour(image, [](const QColor &c) { return c.red() == 255 && c.green() < 245 && c.green() > 220; }) > 100);
        QCOMPARE(countColour(image, [](const QColor &c) { return c.red() < 60; }), 0);

        Data::Tooth permanent(16);
        number.setTooth(&permanent);
        image = paintItem(&number);
        // Looks for a pink tint of nearly any strength, not just the full colour, and must find
        // none.
        QCOMPARE(countColour(image, [&](const QColor &c) { return c.red() == 255 && c.blue() < 250 && c.green() < 250; }), 0);
        QVERIFY(countColour(image, [](const QColor &c) { return c.red() < 60; }) > 5);
        QCOMPARE(number.cursor().pixmap().toImage(), QPixmap(QStringLiteral(":/images/images/child_tooth_32x32.png")).toImage());
        scene.sendEvent(&number, &enter);
        QCOMPARE(QToolTip::text(), QStringLiteral("jäävhamba muutmine piimahambaks"));
        number.setEnabled(false);
        QVERIFY(!number.hasCursor());
        // addItem() gave the scene ownership of an object on the stack; this takes it back before
        // the locals are destroyed.
        scene.removeItem(&number);
    }

    // Actions are written "group=value", empty for an untouched record. Outlines and hit shape are
    // separate columns because a tooth can keep its 8 outlines and still not be clickable, as with
    // 3=2.
    void surfacesByState_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<int>("sides");
        QTest::addColumn<bool>("hittable");
        QTest::newRow("sound") << "" << 8 << true;
        QTest::newRow("shifted") << "3=1" << 8 << true;
        QTest::newRow("shifted far") << "3=2" << 8 << false;
        QTest::newRow("removed") << "3=3" << 8 << false;
        QTest::newRow("missing") << "3=4" << 0 << false;
        QTest::newRow("prosthesis") << "7=1" << 0 << false;
    }
    void surfacesByState()
    {
        QFETCH(QString, actions);
        QFETCH(int, sides);
        QFETCH(bool, hittable);
        Data::Tooth tooth(16);
        // "3=1" splits at the equals sign into group 3 and value 1, set on side 0.
        if (!actions.isEmpty())
            tooth.setSideAction(quint8(actions.section('=', 0, 0).toUInt()), 0, quint8(actions.section('=', 1).toUInt()));
        GraphicsToothSides item(m_renderer);
        item.setTooth(&tooth);
        QCOMPARE(item.sides().size(), sides);
        // Graphics View finds the item under the pointer through shape(), so an empty shape puts
        // the surfaces out of the mouse's reach.
        QCOMPARE(!item.shape().isEmpty(), hittable);
        QCOMPARE(item.boundingRect().width(), 52.0);
    }

    void fillsAndMirror()
    {
        Data::Tooth left;
        left.setObjectId(19);
        QCOMPARE(left.toothId(), quint8(22));
        GraphicsToothSides item(m_renderer);
        item.setTooth(&left);
        // Tooth 22 borrows the outline of its right-hand counterpart 12 and is flipped by the
        // transform: x lands on 44 - x in the parent, so 10 becomes 34.
        QCOMPARE(item.sides().value(2), m_renderer->path(QStringLiteral("side_12_2")));
        QCOMPARE(item.transform().m11(), -1.0);
        QCOMPARE(item.mapToParent(QPointF(0, 0)), QPointF(44, 0));
        Data::Tooth right;
        right.setObjectId(5);
        // The same item is reused, so setTooth() has to undo the mirroring of the previous tooth.
        item.setTooth(&right);
        QVERIFY(item.transform().isIdentity());
        QCOMPARE(item.boundingRect().width(), 52.0);

        // Arguments are group, side, action. Side 2 gets an action from group 1 and one from group
        // 2, and the blue of group 1 wins; side 4 has just the yellow of group 2. The colours
        // follow without another setTooth().
        right.setSideAction(1, 2, 2);
        right.setSideAction(2, 2, 5);
        right.setSideAction(2, 4, 5);
        QCOMPARE(item.sideColor(2), QColor(Qt::blue));
        QCOMPARE(item.sideColor(4), QColor(Qt::yellow));
        QCOMPARE(item.sideColor(12), QColor(Qt::transparent));
    }

    void pressAndDragApplyTheSelection()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        GraphicsToothSides *sides = static_cast<ToothGroup *>(scene.teethGroup()->group(9))->sidesItem();
        const QPointF onTwo = sides->sides().value(2).boundingRect().center();
        const QPointF onThree = sides->sides().value(3).boundingRect().center();
        // The centre of a bounding rectangle need not lie inside an irregular outline, so the two
        // points are checked before they are used.
        QCOMPARE(sides->sideAt(onTwo), quint8(2));
        QCOMPARE(sides->sideAt(onThree), quint8(3));
        QSignalSpy changes(&scene, &AbstractToothScene::changesRecorded);

        // Without a selection a press does nothing.
        sendMouse(scene, sides, QEvent::GraphicsSceneMousePress, onTwo, onTwo);
        QCOMPARE(changes.count(), 0);

        SharedToothData::setActiveSelection(1, {SharedToothData::instance()->action(1, 1)});
        sendMouse(scene, sides, QEvent::GraphicsSceneMousePress, onTwo, onTwo);
        sendMouse(scene, sides, QEvent::GraphicsSceneMouseMove, onTwo, onThree);
        QCOMPARE(map[9]->sideAction(1, 2), quint8(1));
        QCOMPARE(map[9]->sideAction(1, 3), quint8(1));
        const Emissions list = sideEmissions(changes);
        QVERIFY(list.contains({9, 1, 2}));
        // This also proves that side 3 was announced: a missing entry has index -1, which would
        // fail the comparison.
        QVERIFY(list.indexOf({9, 1, 2}) < list.indexOf({9, 1, 3}));
        QCOMPARE(sides->hoveredSide(), quint8(3));
        // The hover state is shared as well, and init() clears just the selections.
        SharedToothData::clearHoverInfo();
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included after it, where the
// class is complete.
QTEST_MAIN(TestNumberSides)
#include "tst_numbersides.moc"
