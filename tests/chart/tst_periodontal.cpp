// The periodontal chart's value boxes and markers: what a click or a menu entry records on which
// teeth, and what the items show.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/occlusioncontrols.h"
#include "client/src/chart/periomarkers.h"
#include "client/src/chart/periovalueboxes.h"
#include "client/src/chart/toothrenderer.h"

#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>

namespace {

// Hands the press directly to the item, so the scene does not search for the item under the point
// and the item's shape plays no part in the delivery. QGraphicsScene::sendEvent() skips disabled
// items. The result tells whether the item took the press. No release follows, as the items act on
// the press itself.
bool press(QGraphicsScene &scene, QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setButton(button);
    event.setButtons(button);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    // Events start out accepted, so without this line a press nobody handled would be reported as
    // taken.
    event.setAccepted(false);
    scene.sendEvent(item, &event);
    return event.isAccepted();
}

// Turns each recorded signal into plain integers in the order position, group, side, so that a
// test can compare the whole sequence with a literal list.
QList<QList<int>> perioEmissions(const QSignalSpy &spy)
{
    QList<QList<int>> list;
    for (const QList<QVariant> &args : spy)
        list << QList<int>{args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt()};
    return list;
}

// Calls paint() directly, so the item needs no scene and its own position and transformation are
// not applied. The top left of the bounding rectangle becomes pixel (0, 0); tests that use item
// coordinates as pixel coordinates depend on that rectangle starting at the origin. The white
// ground stands for "nothing drawn".
QImage paintPerioItem(QGraphicsItem *item)
{
    const QRectF r = item->boundingRect();
    QImage image(r.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-r.topLeft());
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    return image;
}

// The type chooses between enter, move and leave. Items keep the part under the pointer from one
// event to the next, so the order of calls matters.
void hover(QGraphicsScene &scene, QGraphicsItem *item, QEvent::Type type, const QPointF &pos = QPointF())
{
    QGraphicsSceneHoverEvent event(type);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    scene.sendEvent(item, &event);
}

// Leaves separators out, so an index into this list can differ from the index into
// menu->actions().
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Translates a tooth id such as 16 or 46 into the index that ToothMap takes. In rectSides() a
// local variable of the same name hides this function.
int position(int toothId)
{
    return Data::Tooth::positionForToothId(quint8(toothId));
}

} // namespace

// The tests act on an item through press(), hover() or its own methods and then read the tooth
// record back, so what counts is the stored value and not only the item's state. Each test has its
// own ToothMap; where there is a scene it is declared after the map and is destroyed first,
// together with the items it owns.
class TestPeriodontal : public QObject
{
    Q_OBJECT

    ChartDatabase m_db;
    // Only the furcation items take the renderer; the other items are built without it.
    ToothRenderer *m_renderer = nullptr;

private slots:
    void initTestCase()
    {
        ChartDatabase::fillCatalogue();
        // The tests depend on which ids exist, since clicks and arrows move along them: group 25
        // ends at 2 and group 26 at 1, which is where the small boxes must stop, and group 24
        // wraps after 2. Texts and colours are checked as well, such as #ff4040 for value 2 of
        // group 20. Adding or removing a row here changes those expectations.
        const CatalogueRow rows[] = {
            {20, 0, "0", "Ei veritse", "#ffffff", nullptr, 0, 0, 0}, {20, 2, "2", "Veritsus 2", "#ff4040", nullptr, 0, 2, 0},
            {20, 3, "3", "Veritsus 3", "#ff8080", nullptr, 0, 3, 0}, {20, 4, "4", "Veritsus 4", "#ffa0a0", nullptr, 0, 4, 0},
            {24, 0, "0", "Ei", "#ffffff", nullptr, 0, 0, 0},         {24, 1, "1", "Alla", "#ff0000", nullptr, 0, 1, 0},
            {24, 2, "2", "Üles", "#ff0000", nullptr, 0, 2, 0},       {25, 0, "0", "", "#ffffff", nullptr, 0, 0, 0},
            {25, 1, "1", "", "#ffffff", nullptr, 0, 1, 0},           {25, 2, "2", "", "#ffffff", nullptr, 0, 2, 0},
            {26, 0, "0", "", "#ffffff", nullptr, 0, 0, 0},           {26, 1, "1", "", "#ffffff", nullptr, 0, 1, 0},
            {27, 0, "", "Ei", "#ffffff", nullptr, 0, 0, 0},          {27, 1, "", "Jah", "#00ff00", nullptr, 0, 1, 0},
            {32, 0, "", "Ringita", "#ffffff", nullptr, 0, 0, 0},     {32, 1, "R", "Ring", "#ffffff", nullptr, 0, 1, 0}};
        for (const CatalogueRow &row : rows)
            ChartDatabase::addAction(row);
        m_renderer = new ToothRenderer(this);
    }

    // Arrows step the edited value by the jaw; the two values of a cell keep the margin above
    // the depth; values outside their ranges are not written.
    void spinBoxPress_data()
    {
        QTest::addColumn<int>("tooth");
        // Chooses the box that is pressed: the depth box or the margin box. Both start values are
        // set either way, because a step in one can move the other.
        QTest::addColumn<bool>("depth");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("pocket");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("newMargin");
        QTest::addColumn<int>("newPocket");
        // The number of dataChanged signals: 0 for a refused step, 1 for a plain one, 2 when the
        // other value is taken along.
        QTest::addColumn<int>("writes");
        QTest::newRow("upper margin up") << 16 << false << 4 << 10 << true << 5 << 10 << 1;
        QTest::newRow("upper margin down") << 16 << false << 4 << 10 << false << 3 << 10 << 1;
        // On the lower jaw the arrows work the other way round, so the upper arrow takes the
        // margin from 4 to 3.
        QTest::newRow("lower margin up lowers") << 46 << false << 4 << 10 << true << 3 << 10 << 1;
        QTest::newRow("lower margin down raises") << 46 << false << 4 << 10 << false << 5 << 10 << 1;
        // A margin of 6 stepped to 7 would pass the depth of 6, so the depth is raised to 7 too.
        // The next row is the mirror case: a depth going from 8 to 7 pulls the margin of 8 down
        // with it.
        QTest::newRow("margin above depth writes both") << 16 << false << 6 << 6 << true << 7 << 7 << 2;
        QTest::newRow("depth below margin writes both") << 16 << true << 8 << 8 << false << 7 << 7 << 2;
        // From here on the steps run into the ends of the ranges, 4 to 24 for the depth and 0 to
        // 24 for the margin. A refused step leaves both values alone and emits nothing.
        QTest::newRow("depth not below 4") << 16 << true << 4 << 4 << false << 4 << 4 << 0;
        QTest::newRow("depth not above 24") << 16 << true << 4 << 24 << true << 4 << 24 << 0;
        QTest::newRow("margin not below 0") << 16 << false << 0 << 4 << false << 0 << 4 << 0;
        // The margin's own limit is tested before the depth is taken along: 25 is out of range, so
        // the depth of 24 is not touched either.
        QTest::newRow("margin not above 24") << 16 << false << 24 << 24 << true << 24 << 24 << 0;
    }
    void spinBoxPress()
    {
        QFETCH(int, tooth);
        QFETCH(bool, depth);
        QFETCH(int, margin);
        QFETCH(int, pocket);
        QFETCH(bool, up);
        QFETCH(int, newMargin);
        QFETCH(int, newPocket);
        QFETCH(int, writes);
        ToothMap map;
        Data::Tooth *record = map[position(tooth)];
        // Group 28 holds the margin and 29 the depth of the same face. Only site 1 is set, which
        // leaves the sites beside it as a control.
        record->setSideAction(28, 1, quint8(margin));
        record->setSideAction(29, 1, quint8(pocket));
        AbstractToothScene scene(map.teeth);
        auto *box = new PToothSpinBox(true, depth);
        // The scene takes ownership of the item here, so the test never deletes it.
        scene.addItem(box);
        box->setTooth(record);
        QSignalSpy spy(&scene, SIGNAL(dataChanged(uchar, uchar, uchar)));
        // The press goes to the centre of the arrow cell above or below site 1.
        press(scene, box, (up ? box->upCell(1) : box->downCell(1)).center());
        QCOMPARE(int(record->sideAction(28, 1)), newMargin);
        QCOMPARE(int(record->sideAction(29, 1)), newPocket);
        QCOMPARE(spy.count(), writes);
        // Cells 0 and 2 are untouched.
        QCOMPARE(int(record->sideAction(28, 0)), 4);
        // 4 is what an untouched site holds; the boxes show it as 0.
        QCOMPARE(int(record->sideAction(29, 2)), 4);
    }

    void spinBoxRightButtonChangesNothing()
    {
        ToothMap map;
        Data::Tooth *record = map[position(16)];
        AbstractToothScene scene(map.teeth);
        // With false as the first argument the box works on the other face, whose margin is group
        // 30 and whose depth is group 31.
        auto *box = new PToothSpinBox(false, false);
        scene.addItem(box);
        box->setTooth(record);
        press(scene, box, box->upCell(0).center(), Qt::RightButton);
        QCOMPARE(int(record->sideAction(30, 0)), 4);
        // The same point with the left button does step the value, which shows that the button,
        // and not a missed cell, kept it at 4 before.
        press(scene, box, box->upCell(0).center());
        QCOMPARE(int(record->sideAction(30, 0)), 5);
    }

    void spinBoxMenus()
    {
        ToothMap map;
        Data::Tooth *record = map[position(16)];
        record->setSideAction(28, 2, 10);
        record->setSideAction(29, 2, 12);
        PToothSpinBox depth(true, true);
        depth.setTooth(record);
        QScopedPointer<QMenu> menu(depth.createMenu(2));
        // The depth menu counts from the margin: the texts are distances, while the data hold the
        // values to store. With a margin of 10 the entry "0" stores 10, and the depth of 12 is the
        // checked entry "2".
        QCOMPARE(entryTexts(menu.data()), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(menu->actions().first()->data().toInt(), 10);
        QVERIFY(menu->actions().at(2)->isChecked());
        PToothSpinBox margin(true, false);
        margin.setTooth(record);
        menu.reset(margin.createMenu(0));
        QCOMPARE(menu->actions().size(), 18);
        // The margin menu counts from the stored value 4, so its first entry, "-4", stands for 0
        // and the untouched site has the fifth entry checked.
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("-4"));
        QVERIFY(menu->actions().at(4)->isChecked());
        // The cell is found from the horizontal place alone in these checks: x of 1, 20 and 40
        // fall into the left, middle and right third.
        QCOMPARE(depth.menuCellAt(QPointF(1, 10)), 0);
        QCOMPARE(depth.menuCellAt(QPointF(20, 10)), 1);
        QCOMPARE(depth.menuCellAt(QPointF(40, 10)), 2);
        // A menu value is written to the edited group only.
        depth.applyMenuValue(2, 4);
        // The depth of 4 now lies below the margin of 10. An arrow would have moved the margin
        // along; the menu does not.
        QCOMPARE(int(record->sideAction(29, 2)), 4);
        QCOMPARE(int(record->sideAction(28, 2)), 10);
    }

    void spinBoxShowsDepthAndMargin()
    {
        ToothMap map;
        Data::Tooth *record = map[position(16)];
        PToothSpinBox depth(false, true);
        PToothSpinBox margin(false, false);
        depth.setTooth(record);
        margin.setTooth(record);
        // Untouched sites hold 4 and not 0, so a box has values only once some site differs from
        // that.
        QVERIFY(!depth.hasValues());
        QVERIFY(!margin.hasValues());
        QVERIFY(depth.isEmpty());
        record->setSideAction(30, 0, 6);
        record->setSideAction(31, 0, 12);
        record->setSideAction(31, 1, 9);
        // The margin is shown less 4, so 6 gives 2. The depth is shown as its distance from the
        // margin: 12 - 6 = 6 at site 0, and 9 - 4 = 5 at site 1, whose margin is untouched.
        QCOMPARE(margin.shownValue(0), 2);
        QCOMPARE(depth.shownValue(0), 6);
        QCOMPARE(depth.shownValue(1), 5);
        QVERIFY(depth.hasValues());
        QVERIFY(margin.hasValues());

        // Depth over the margin by 6 shows on orange; by 5 it does not.
        const QImage image = paintPerioItem(&depth);
        // The box keeps 2 units free on the left and right and divides the rest into three cells.
        // The pixels checked lie 6 left of a cell's centre, beside the number.
        const qreal cw = (depth.boundingRect().width() - 4) / 3;
        const QColor orange(QStringLiteral("#ffa54f"));
        QCOMPARE(image.pixelColor(int(2 + 0.5 * cw) - 6, 8), orange);
        QCOMPARE(image.pixelColor(int(2 + 1.5 * cw) - 6, 8), QColor(Qt::white));
        // Arrows in the box's colour: blue for the depth, red for the margin.
        QCOMPARE(image.pixelColor(int(2 + 0.5 * cw), 3), QColor(Qt::blue));
        const QImage marginImage = paintPerioItem(&margin);
        QCOMPARE(marginImage.pixelColor(int(2 + 0.5 * cw), 3), QColor(Qt::red));
    }

    void readOnlyShowsSetValuesOnly()
    {
        ToothMap map;
        Data::Tooth *record = map[position(21)];
        PToothSpinBox margin(true, false);
        PToothSpinBoxSmall small(26);
        margin.setTooth(record);
        small.setTooth(record);
        margin.setEnabled(false);
        small.setEnabled(false);
        // True as soon as one pixel is not white, that is, when the item has drawn anything at
        // all.
        auto inked = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != QColor(Qt::white))
                        return true;
            return false;
        };
        // With nothing recorded, a read-only box leaves its place blank instead of showing a zero
        // or a frame.
        QVERIFY(!inked(paintPerioItem(&margin)));
        QVERIFY(!inked(paintPerioItem(&small)));
        record->setSideAction(28, 1, 5);
        record->setSideAction(26, 0, 1);
        const QImage marginImage = paintPerioItem(&margin);
        QVERIFY(inked(marginImage));
        // No arrows on a read-only box.
        QCOMPARE(marginImage.pixelColor(22, 2), QColor(Qt::white));
        const QImage smallImage = paintPerioItem(&small);
        QVERIFY(inked(smallImage));
        // The arrow's place is still known to a read-only box, so the pixel where it would be
        // drawn can be checked.
        const QPointF arrow = small.upArrow().boundingRect().center();
        QCOMPARE(smallImage.pixelColor(arrow.toPoint()), QColor(Qt::white));
    }

    // The arrows step only to ids the catalogue holds; the extended box's number toggles the ring.
    void smallBoxes()
    {
        ToothMap map;
        Data::Tooth *record = map[position(11)];
        AbstractToothScene scene(map.teeth);
        auto *mobility = new PToothSpinBoxSmallExtended(25);
        auto *gingivitis = new PToothSpinBoxSmall(26);
        scene.addItem(mobility);
        scene.addItem(gingivitis);
        mobility->setTooth(record);
        gingivitis->setTooth(record);
        // The places of the arrows are asked from the box instead of being written out, so a
        // change of its layout does not break the test.
        const QPointF up = mobility->upArrow().boundingRect().center();
        const QPointF down = mobility->downArrow().boundingRect().center();
        QVERIFY(press(scene, mobility, up));
        QVERIFY(press(scene, mobility, up));
        QCOMPARE(int(record->sideAction(25, 0)), 2);
        // Group 25 has no id 3 in the catalogue, so a third press leaves the value at 2.
        press(scene, mobility, up);
        QCOMPARE(int(record->sideAction(25, 0)), 2);
        QCOMPARE(int(record->sideAction(32, 0)), 0);
        press(scene, mobility, down);
        QCOMPARE(int(record->sideAction(25, 0)), 1);
        press(scene, gingivitis, gingivitis->upArrow().boundingRect().center());
        // Group 26 ends at 1, so the second press has no effect. The two presses down that follow
        // stop at 0 in the same way.
        press(scene, gingivitis, gingivitis->upArrow().boundingRect().center());
        QCOMPARE(int(record->sideAction(26, 0)), 1);
        press(scene, gingivitis, gingivitis->downArrow().boundingRect().center());
        press(scene, gingivitis, gingivitis->downArrow().boundingRect().center());
        QCOMPARE(int(record->sideAction(26, 0)), 0);

        // A point inside the frame, on the number and away from both arrows.
        const QPointF number = mobility->frameRect().topLeft() + QPointF(10, 10);
        QVERIFY(press(scene, mobility, number));
        QCOMPARE(int(record->sideAction(32, 0)), 1);
        // The ring is kept in group 32, apart from the mobility in group 25, so switching it
        // leaves the mobility at 1.
        QCOMPARE(int(record->sideAction(25, 0)), 1);
        press(scene, mobility, number);
        QCOMPARE(int(record->sideAction(32, 0)), 0);
        // The right button leaves both values alone.
        QVERIFY(!press(scene, mobility, number, Qt::RightButton));
        QCOMPARE(int(record->sideAction(32, 0)), 0);
        // The plain box has no ring to switch, so it does not take a press on its number.
        QVERIFY(!press(scene, gingivitis, gingivitis->frameRect().topLeft() + QPointF(10, 10)));

        QScopedPointer<QMenu> menu(mobility->createMenu());
        // The ring entries come first, then the mobility values. An entry joins name and text with
        // a dash: the first has an empty name and begins with the dash, while entries without a
        // text show the bare name.
        QCOMPARE(entryTexts(menu.data()), QStringList({" - Ringita", "R - Ring", "0", "1", "2"}));
        QVERIFY(menu->actions().at(1)->isSeparator() == false && menu->actions().at(2)->isSeparator());
        // One number serves both groups of the menu: 256 is added to ring ids, so 257 stores 1 in
        // group 32, while 2 goes to group 25 as it stands.
        mobility->applyMenuValue(257);
        QCOMPARE(int(record->sideAction(32, 0)), 1);
        mobility->applyMenuValue(2);
        QCOMPARE(int(record->sideAction(25, 0)), 2);
    }

    void deciduousMolarPositionIsEmpty()
    {
        ToothMap map;
        Data::Tooth *record = map[5];
        // Gives the record a deciduous tooth's id at the same position, which is what the boxes go
        // by.
        record->setToothId(Data::Tooth::toothIdForPosition(5, 4));
        QVERIFY(record->isDeciduous());
        PToothSpinBox margin(true, false);
        PToothSpinBoxSmall small(26);
        margin.setTooth(record);
        small.setTooth(record);
        record->setSideAction(28, 0, 7);
        record->setSideAction(26, 0, 1);
        // Values are present in the record, yet the boxes count as empty for this tooth.
        QVERIFY(margin.isEmpty());
        QVERIFY(small.isEmpty());
        margin.setCollapsed(true);
        small.setCollapsed(true);
        // Here collapsing does not hide the item, although isCollapsed() reports it. The permanent
        // tooth below shows the usual case, where a collapsed box is invisible until it is opened
        // again.
        QVERIFY(margin.isVisible());
        QVERIFY(small.isVisible());
        QVERIFY(margin.isCollapsed());

        PToothSpinBox permanent(true, false);
        permanent.setTooth(map[7]);
        permanent.setCollapsed(true);
        QVERIFY(!permanent.isVisible());
        permanent.setCollapsed(false);
        QVERIFY(permanent.isVisible());
    }

    // Across the midline both teeth record side 3; elsewhere the face turned away is side 5.
    void betweenTeethSides_data()
    {
        // The columns name the two neighbours by position, the smaller one first, and the side
        // each of them records for the gap between them. In 3/5 the tooth at 3 stands further from
        // the midline, so it faces the gap with side 3 and its neighbour with side 5; past the
        // midline, in 19/21, the two change places.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("firstSide");
        QTest::addColumn<int>("secondSide");
        QTest::newRow("15/17") << 15 << 17 << 3 << 3;
        QTest::newRow("16/18") << 16 << 18 << 3 << 3;
        QTest::newRow("3/5") << 3 << 5 << 3 << 5;
        QTest::newRow("19/21") << 19 << 21 << 5 << 3;
    }
    void betweenTeethSides()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, firstSide);
        QFETCH(int, secondSide);
        ToothMap map;
        AbstractToothScene scene(map.teeth);
        auto *arc = new PToothArc(map[first], map[second]);
        // Arc and gap lines for the same pair work on the same sides but store in different
        // groups, 34 and 33.
        auto *lines = new PToothLines(map[first], map[second]);
        scene.addItem(arc);
        scene.addItem(lines);
        QCOMPARE(int(arc->firstSide()), firstSide);
        QCOMPARE(int(arc->secondSide()), secondSide);
        QSignalSpy spy(&scene, SIGNAL(dataChanged(uchar, uchar, uchar)));
        QVERIFY(arc->isEmpty());
        // One click marks the gap on both teeth, so either record alone tells of it.
        QVERIFY(press(scene, arc, QPointF(22, 10)));
        QCOMPARE(int(map[first]->sideAction(34, quint8(firstSide))), 1);
        QCOMPARE(int(map[second]->sideAction(34, quint8(secondSide))), 1);
        QVERIFY(!arc->isEmpty());
        // The signals come in a fixed order, first tooth before second. This is compared before
        // the gap lines are pressed, because the spy goes on collecting.
        QCOMPARE(perioEmissions(spy), (QList<QList<int>>{{first, 34, firstSide}, {second, 34, secondSide}}));
        // The gap lines react between their lines only.
        const QPointF inside = lines->shape().boundingRect().center();
        QVERIFY(press(scene, lines, inside));
        QCOMPARE(int(map[first]->sideAction(33, quint8(firstSide))), 1);
        QCOMPARE(int(map[second]->sideAction(33, quint8(secondSide))), 1);
    }

    void arcClearsBothTeeth()
    {
        ToothMap map;
        AbstractToothScene scene(map.teeth);
        auto *arc = new PToothArc(map[7], map[9]);
        scene.addItem(arc);
        // Both teeth are marked directly in their records, on the sides the arc reads for this
        // pair, 3 and 5.
        map[7]->setSideAction(34, 3, 1);
        map[9]->setSideAction(34, 5, 1);
        press(scene, arc, QPointF(22, 10));
        QCOMPARE(int(map[7]->sideAction(34, 3)), 0);
        QCOMPARE(int(map[9]->sideAction(34, 5)), 0);
        QVERIFY(arc->isEmpty());
        // The right button is not taken, so the cleared mark does not come back.
        QVERIFY(!press(scene, arc, QPointF(22, 10), Qt::RightButton));
        QCOMPARE(int(map[7]->sideAction(34, 3)), 0);
    }

    void arcPicture()
    {
        ToothMap map;
        PToothArc upper(map[7], map[9]);
        // With a width of 44 the middle of the arc is at x = 22, where the pixels below are read.
        upper.setWidth(44);
        // Only one of the two teeth is marked, which is enough for the arc to be drawn as set.
        map[7]->setSideAction(34, 3, 1);
        QImage image = paintPerioItem(&upper);
        // An upper-row arc is the lower half of the ellipse, black and thick when set.
        QCOMPARE(image.pixelColor(22, 19), QColor(Qt::black));
        QCOMPARE(image.pixelColor(22, 1), QColor(Qt::white));
        PToothArc lower(map[8], map[10]);
        image = paintPerioItem(&lower);
        // The lower row has the upper half of the ellipse, so its line is at the top. An arc that
        // is not set is drawn in gray while it can be edited.
        QCOMPARE(image.pixelColor(22, 0), QColor(Qt::gray));
        // When read-only, an arc that is not set disappears.
        lower.setEnabled(false);
        image = paintPerioItem(&lower);
        QCOMPARE(image.pixelColor(22, 0), QColor(Qt::white));
    }

    void gapLinesHidden_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("shown");
        // Group 0 means that no value is written.
        QTest::newRow("nothing") << 0 << 0 << true;
        QTest::newRow("prosthesis") << 7 << 1 << false;
        QTest::newRow("state 1") << 3 << 1 << true;
        // Of group 3 only the values 2 and 3 hide the lines; 1 leaves them.
        QTest::newRow("state 2") << 3 << 2 << false;
        QTest::newRow("state 3") << 3 << 3 << false;
    }
    void gapLinesHidden()
    {
        QFETCH(int, group);
        QFETCH(int, value);
        QFETCH(bool, shown);
        ToothMap map;
        // Only the second tooth gets the value, so one of the two neighbours is enough to hide the
        // lines.
        PToothLines lines(map[7], map[9]);
        if (group)
            map[9]->setSideAction(quint8(group), 0, quint8(value));
        QCOMPARE(lines.isShown(), shown);
        const QImage image = paintPerioItem(&lines);
        // The pixel lies on the lines when they are drawn, so it differs from white exactly when
        // they are shown.
        QCOMPARE(image.pixelColor(0, 116) != QColor(Qt::white), shown);
    }

    void arrowCycleAndDirection()
    {
        ToothMap map;
        AbstractToothScene scene(map.teeth);
        auto *upper = new PToothArrow(true);
        auto *lower = new PToothArrow(false);
        scene.addItem(upper);
        scene.addItem(lower);
        upper->setTooth(map[7]);
        lower->setTooth(map[8]);
        // The upper jaw's arrow stores under side 0 and the lower jaw's under side 1 of group 24.
        QCOMPARE(int(upper->side()), 0);
        QCOMPARE(int(lower->side()), 1);
        // With nothing stored, the direction follows the jaw: down for the upper and up for the
        // lower.
        QVERIFY(upper->pointsDown());
        QVERIFY(!lower->pointsDown());
        QCOMPARE(upper->triangle().at(2), QPointF(22, 9));
        QList<int> cycle;
        for (int i = 0; i < 4; ++i) {
            press(scene, upper, QPointF(22, 5));
            cycle << map[7]->sideAction(24, 0);
        }
        // Each press goes to the next id in the catalogue, and after 2 the arrow returns to 0.
        QCOMPARE(cycle, QList<int>({1, 2, 0, 1}));
        map[7]->setSideAction(24, 0, 2);
        // A stored value overrides the jaw's own direction: 2 points up, as its menu text says.
        QVERIFY(!upper->pointsDown());
        // A set arrow is filled red.
        const QImage image = paintPerioItem(upper);
        QCOMPARE(image.pixelColor(22, 7), QColor(Qt::red));
        QScopedPointer<QMenu> menu(upper->createMenu());
        QCOMPARE(entryTexts(menu.data()), QStringList({"0 - Ei", "1 - Alla", "2 - Üles"}));
    }

    void rectSides_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("side2Right");
        QTest::addColumn<bool>("side3Top");
        // Two things decide where a side lies. The jaw, even or odd position, puts side 3 at the
        // bottom or top; the half of the row, here 3 and 4 against 19 and 20, puts side 2 on the
        // right or left.
        QTest::newRow("3") << 3 << true << true;
        QTest::newRow("4") << 4 << true << false;
        QTest::newRow("19") << 19 << false << true;
        QTest::newRow("20") << 20 << false << false;
    }
    void rectSides()
    {
        QFETCH(int, position);
        QFETCH(bool, side2Right);
        QFETCH(bool, side3Top);
        ToothMap map;
        PToothRect rect(20);
        rect.setTooth(map[position]);
        const QRectF box = rect.boundingRect();
        // The points lie 4 units inside each edge, halfway along it, well within the side that
        // borders on it.
        QCOMPARE(rect.sideAt(QPointF(box.right() - 4, box.center().y())), side2Right ? 2 : 4);
        QCOMPARE(rect.sideAt(QPointF(box.left() + 4, box.center().y())), side2Right ? 4 : 2);
        QCOMPARE(rect.sideAt(QPointF(box.center().x(), box.top() + 4)), side3Top ? 3 : 5);
        QCOMPARE(rect.sideAt(QPointF(box.center().x(), box.bottom() - 4)), side3Top ? 5 : 3);
        // The corner belongs to no side, which is reported as -1.
        QCOMPARE(rect.sideAt(QPointF(0.5, 0.5)), -1);
    }

    void rectPresses()
    {
        ToothMap map;
        AbstractToothScene scene(map.teeth);
        auto *bleeding = new PToothRect(20);
        auto *retention = new PToothRect(27);
        scene.addItem(bleeding);
        scene.addItem(retention);
        bleeding->setTooth(map[3]);
        retention->setTooth(map[3]);
        // Position 3 has side 3 at the top, so this point near the upper edge is on side 3.
        const QPointF top(bleeding->boundingRect().center().x(), 5);
        QList<int> cycle;
        for (int i = 0; i < 6; ++i) {
            press(scene, bleeding, top);
            cycle << map[3]->sideAction(20, 3);
        }
        // Six presses pass all five ids from 0 to 4 and wrap once, which leaves the value at 1 for
        // the text check below.
        QCOMPARE(cycle, QList<int>({1, 2, 3, 4, 0, 1}));
        // An action named by a positive number writes it; the action's colour fills the side.
        QCOMPARE(bleeding->sideText(3), QString());
        press(scene, bleeding, top);
        // From 2 on the side carries its number, while a value of 1 is shown by the colour alone.
        QCOMPARE(bleeding->sideText(3), QStringLiteral("2"));
        const QImage image = paintPerioItem(bleeding);
        // Read 8 pixels left of the centre, so that the digit is not hit.
        QCOMPARE(image.pixelColor(int(top.x()) - 8, 5), QColor(QStringLiteral("#ff4040")));

        // Unset sides of group 27 carry letters naming the face. They are checked before the first
        // press, which sets a side.
        QCOMPARE(retention->sideText(2), QStringLiteral("M"));
        QCOMPARE(retention->sideText(3), QStringLiteral("B"));
        QCOMPARE(retention->sideText(4), QStringLiteral("D"));
        QCOMPARE(retention->sideText(5), QStringLiteral("L"));
        // The sides of group 27 are small squares, so the point to press comes from the polygon.
        // The group has only the ids 0 and 1, so a second press clears the side.
        const QPointF square = retention->sidePolygon(5).boundingRect().center();
        press(scene, retention, square);
        QCOMPARE(int(map[3]->sideAction(27, 5)), 1);
        press(scene, retention, square);
        QCOMPARE(int(map[3]->sideAction(27, 5)), 0);
        // Outside the square nothing happens.
        QVERIFY(!press(scene, retention, QPointF(1, 13)));
    }

    // The part under the pointer, for the markers here and the occlusion chart's controls alike:
    // sides and regions stay lit across their gaps, arrows do not, single-part items are lit
    // anywhere on them.
    void hoverFollowsParts()
    {
        ToothMap map;
        AbstractToothScene scene(map.teeth);
        auto *rect = new PToothRect(20);
        auto *arrow = new PToothArrow(true);
        auto *spin = new HSpinBox(map[5]);
        auto *slider = new HSliderItem(true, map[0]);
        for (QGraphicsItem *item : QList<QGraphicsItem *>{rect, arrow, spin, slider})
            scene.addItem(item);
        rect->setTooth(map[3]);
        arrow->setTooth(map[3]);
        // For position 3, side 3 is the upper one and side 4 the left one.
        const QPointF top = rect->sidePolygon(3).boundingRect().center();
        const QPointF left = rect->sidePolygon(4).boundingRect().center();
        const QPointF increase = spin->increaseArrow().boundingRect().center();
        const QPointF decrease = spin->decreaseArrow().boundingRect().center();
        const QPointF far = slider->arrow(3).boundingRect().center();
        // One event and the part expected to be lit after it. The steps of an item build on each
        // other: a gap keeps the side lit before it, so the same point gives -1 on entering and 3
        // after side 3.
        struct Step
        {
            QGraphicsItem *item;
            QEvent::Type type;
            QPointF pos;
            int part;
        };
        const QEvent::Type enter = QEvent::GraphicsSceneHoverEnter, move = QEvent::GraphicsSceneHoverMove,
                           leave = QEvent::GraphicsSceneHoverLeave;
        const Step steps[] = {
            {rect, enter, QPointF(0.5, 0.5), -1}, {rect, move, top, 3},         {rect, move, QPointF(0.5, 0.5), 3},
            {rect, move, left, 4},                {rect, leave, left, -1},
            {arrow, enter, QPointF(1, 1), 0},     {arrow, move, QPointF(30, 6), 0}, {arrow, leave, QPointF(), -1},
            {spin, enter, increase, 1},           {spin, move, QPointF(16, 10), -1}, {spin, move, decrease, 2},
            {spin, leave, decrease, -1},
            {slider, enter, far, 3},              {slider, move, QPointF(1, 1), -1}, {slider, leave, QPointF(), -1},
        };
        // The cell rectangle reports its part through hoverSide(), the other items through
        // hoveredPart(), so the items are told apart by their pointers.
        auto partOf = [&](QGraphicsItem *item) {
            if (item == rect)
                return rect->hoverSide();
            if (item == arrow)
                return arrow->hoveredPart();
            return item == spin ? spin->hoveredPart() : slider->hoveredPart();
        };
        for (const Step &step : steps) {
            hover(scene, step.item, step.type, step.pos);
            QCOMPARE(partOf(step.item), step.part);
        }
        // The lit arrow of the spin box is drawn red.
        hover(scene, spin, enter, decrease);
        // The last step left the spin box with nothing lit, so the red comes from the enter just
        // sent. Painting reads the part kept by the item.
        const QImage image = paintPerioItem(spin);
        QCOMPARE(image.pixelColor(decrease.toPoint() + QPoint(1, 0)), QColor(Qt::red));
        QCOMPARE(image.pixelColor(increase.toPoint() - QPoint(1, 0)), QColor(Qt::black));
    }

    void furcationsByTooth_data()
    {
        QTest::addColumn<int>("tooth");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("twoRooted");
        // A key is ten times the side plus the grade, and 1 alone is the centre: 21 and 22 are
        // grades 1 and 2 of side 2, and 51 is the entrance on side 5. Three-rooted teeth have two
        // grades to a side, two-rooted ones a single entrance.
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("16") << 16 << "furcations_3" << false << QList<int>({1, 21, 22, 31, 32, 41, 42});
        QTest::newRow("36") << 36 << "furcations_2" << true << QList<int>({1, 31, 51});
        QTest::newRow("24") << 24 << "furcations_4" << true << QList<int>({1, 21, 41});
        // A tooth without furcations has neither picture nor regions, so there is nothing to
        // press.
        QTest::newRow("11") << 11 << "" << false << QList<int>();
    }
    void furcationsByTooth()
    {
        QFETCH(int, tooth);
        QFETCH(QString, image);
        QFETCH(bool, twoRooted);
        QFETCH(QList<int>, keys);
        ToothMap map;
        PToothFurcations furcations(m_renderer);
        furcations.setTooth(map[position(tooth)]);
        QCOMPARE(furcations.image(), image);
        QCOMPARE(furcations.isTwoRooted(), twoRooted);
        QList<int> found;
        for (quint8 key : furcations.regions().keys()) {
            found << key;
            // A region with an empty outline could never be hit, so each key must come with an
            // area.
            QVERIFY2(!furcations.regions().value(key).isEmpty(), qPrintable(QString::number(key)));
        }
        // The comparison depends on the order, so the expected keys are listed in ascending order.
        QCOMPARE(found, keys);
        // Positions above 16 use the same picture mirrored: a negative m11 turns it round
        // horizontally.
        QCOMPARE(furcations.transform().m11() < 0, position(tooth) > 16);
    }

    void furcationPresses()
    {
        ToothMap map;
        AbstractToothScene scene(map.teeth);
        auto *upper = new PToothFurcations(m_renderer);
        auto *lower = new PToothFurcations(m_renderer);
        scene.addItem(upper);
        scene.addItem(lower);
        Data::Tooth *t16 = map[position(16)];
        Data::Tooth *t36 = map[position(36)];
        upper->setTooth(t16);
        lower->setTooth(t36);

        // Three roots: the centre opens only beside a side of grade 2.
        upper->pressRegion(1);
        // No side has grade 2 yet, so the press on the centre is ignored.
        QCOMPARE(int(t16->sideAction(35, 1)), 0);
        upper->pressRegion(21);
        QCOMPARE(int(t16->sideAction(35, 2)), 1);
        upper->pressRegion(22);
        // The second region of a side raises its grade from 1 to 2, which is what lets the centre
        // open next.
        QCOMPARE(int(t16->sideAction(35, 2)), 2);
        upper->pressRegion(1);
        QCOMPARE(int(t16->sideAction(35, 1)), 1);
        QVERIFY(upper->isRegionFilled(1));
        upper->pressRegion(22);
        // Pressing the region of the grade already reached takes the side back by one. With no
        // side left at 2, the centre is cleared along with it.
        QCOMPARE(int(t16->sideAction(35, 2)), 1);
        QCOMPARE(int(t16->sideAction(35, 1)), 0);

        // Two roots: an entrance whose opposite side is set turns that side through.
        lower->pressRegion(31);
        QCOMPARE(int(t36->sideAction(35, 3)), 1);
        lower->pressRegion(51);
        // Side 3 was at 1, so the press on the opposite entrance makes it 3 and stores nothing for
        // side 5. The drawing follows from that one value: the entrance on side 5 and the centre
        // count as filled as well.
        QCOMPARE(int(t36->sideAction(35, 3)), 3);
        QCOMPARE(int(t36->sideAction(35, 5)), 0);
        QVERIFY(lower->isRegionFilled(51));
        QVERIFY(lower->isRegionFilled(1));
        lower->pressRegion(1);
        // Pressing the filled centre takes the passage back from 3 to 2, still on side 3.
        QCOMPARE(int(t36->sideAction(35, 3)), 2);

        // The filled region is drawn red where the item shows it.
        t16->setSideAction(35, 2, 1);
        // Item coordinates serve directly as pixel coordinates here, since the item is painted
        // without its transformation.
        const QPointF centre = upper->regions().value(21).boundingRect().center();
        const QImage image = paintPerioItem(upper);
        QCOMPARE(image.pixelColor(centre.toPoint()), QColor(Qt::red));
        const QPointF other = upper->regions().value(31).boundingRect().center();
        QVERIFY(image.pixelColor(other.toPoint()) != QColor(Qt::red));
        // A click reaches the region under it.
        QVERIFY(press(scene, upper, other));
        // Unlike the calls above, this press goes through the item's event handler, which has to
        // find region 31 from the point; grade 1 on side 3 shows that it did.
        QCOMPARE(int(t16->sideAction(35, 3)), 1);
    }
};

// Defines main(), so these tests are a program of their own with their own catalogue setup.
QTEST_MAIN(TestPeriodontal)
#include "tst_periodontal.moc"
