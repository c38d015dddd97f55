// The occlusion chart (teeth, controls, displays, lip lines) and the status view that holds the
// four chart tabs and collects the changes for saving.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/occlusionchart.h"
#include "client/src/chart/occlusioncontrols.h"
#include "client/src/chart/periochart.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothstatusview.h"
#include "data/core/registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

// A mouse event delivered straight to an item, positions in its own coordinates.
void mouse(QGraphicsItem *item, QEvent::Type type, const QPointF &pos, const QPointF &down = QPointF(),
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    // A press is its own press point. Moves and releases take it from the caller, and it falls
    // back to (0, 0) when left out.
    event.setButtonDownPos(Qt::LeftButton, type == QEvent::GraphicsSceneMousePress ? pos : down);
    event.setModifiers(modifiers);
    event.setAccepted(true);
    // Goes through the item's own scene, so the item must have been added to one.
    item->scene()->sendEvent(item, &event);
}

// Press and release share one point, so the travelled distance is zero and the item cannot take it
// for a drag.
void click(QGraphicsItem *item, const QPointF &pos)
{
    mouse(item, QEvent::GraphicsSceneMousePress, pos);
    mouse(item, QEvent::GraphicsSceneMouseRelease, pos, pos);
}

// Makes a single jump to the target instead of small steps, so the item has to work from the
// distance to the press point. The coordinates are those of the receiving item; a tooth moving
// inside its group does not shift them.
void drag(QGraphicsItem *item, const QPointF &from, const QPointF &to)
{
    mouse(item, QEvent::GraphicsSceneMousePress, from);
    mouse(item, QEvent::GraphicsSceneMouseMove, to, from);
    mouse(item, QEvent::GraphicsSceneMouseRelease, to, from);
}

// A move event for the controls that follow the pointer step by step.
void move(QGraphicsItem *item, const QPointF &last, const QPointF &pos)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setButtons(Qt::LeftButton);
    event.setLastPos(last);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    item->scene()->sendEvent(item, &event);
}

// Draws the whole scene rectangle at one pixel per scene unit. That 1:1 scale is what lets pixel()
// find a point by subtraction alone.
QImage render(QGraphicsScene &scene)
{
    const QRectF r = scene.sceneRect();
    QImage image(r.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), r.size()), r);
    return image;
}

// With a scene rectangle starting at (-10, 5), scene point (0, 65) is read at pixel (10, 60). The
// point must lie inside the rectangle, or the colour returned is invalid.
QColor pixel(const QImage &image, QGraphicsScene &scene, const QPointF &scenePoint)
{
    return image.pixelColor((scenePoint - scene.sceneRect().topLeft()).toPoint());
}

} // namespace

// Drives an HToothScene directly through item events, and then the ToothStatusView around it.
// Results are read back from the records: those of single teeth by position, and values of the
// whole chart, such as lip lines, sliders and jaw shift, from record 0. Odd positions are upper
// teeth, even ones lower.
class TestOcclusion : public QObject
{
    Q_OBJECT

    ChartDatabase m_db;
    ToothRenderer *m_renderer = nullptr;

    // The cast is unchecked; it relies on an HToothScene building its row from this type, as does
    // the cast to HToothGroup in group().
    HTeethGroup *row(HToothScene &scene) { return static_cast<HTeethGroup *>(scene.teethGroup()); }
    HToothGroup *group(HToothScene &scene, int p) { return static_cast<HToothGroup *>(row(scene)->group(quint8(p))); }
    // Gives the crown's centre in the group's coordinates, where the mouse helpers want it. The
    // point moves with the tooth, so it has to be asked for again after a drag or a new layout.
    QPointF crownPoint(HToothGroup *g)
    {
        const QRectF crown = g->toothItem()->crownPath().boundingRect();
        return g->toothItem()->mapToParent(crown.center());
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        ChartDatabase::fillCatalogue();
        const CatalogueRow rows[] = {{76, 0, "", "Normaalne", "#ffffff", nullptr, 0, 0, 0},
                                     {76, 2, "", "Risthambumus", "#0000ff", nullptr, 0, 2, 0},
                                     {71, 0, "", "Klass 0", "#ffffff", nullptr, 0, 0, 0},
                                     {71, 1, "I", "Klass I", "#ffffff", nullptr, 0, 1, 0},
                                     {71, 4, "IV", "Klass IV", "#ffffff", nullptr, 0, 4, 0}};
        for (const CatalogueRow &r : rows)
            ChartDatabase::addAction(r);
        QVERIFY(SharedToothData::instance());
        m_renderer = new ToothRenderer(this);
    }

    // The vertical shift is stored in group 72 with 12 as its neutral value, and one step is two
    // scene units. The bite is stored in group 76 and changes by clicking.
    void upperToothDragsAndClicks()
    {
        ToothMap map;
        HToothScene scene(map.teeth, m_renderer);
        QSignalSpy changes(&scene, SIGNAL(dataChanged(uchar, uchar, uchar)));
        QVERIFY(!group(scene, 2)->isEnabled());
        QVERIFY(group(scene, 9)->isEnabled());
        HToothGroup *g = group(scene, 9);
        const QPointF crown = crownPoint(g);
        const qreal restY = g->toothItem()->y();

        // 24 units are 12 steps, so the neutral 12 becomes 24. The text shows the distance from
        // neutral, 24 - 12 = 12.
        drag(g, crown, crown + QPointF(0, 24));
        QCOMPARE(int(map[9]->sideAction(72, 0)), 24);
        QCOMPARE(g->shiftText(), QStringLiteral("12"));
        QCOMPARE(g->toothItem()->y(), restY + 24);
        // A drag is no click: the bite stays.
        QCOMPARE(int(map[9]->sideAction(76, 0)), 0);

        // The crown is now 24 units lower, so the old point could miss it.
        const QPointF moved = crownPoint(g);
        drag(g, moved, moved - QPointF(0, 60));
        // 60 units up are 30 steps; 24 - 30 would be -6, and the value stops at 0, shown as -12.
        QCOMPARE(int(map[9]->sideAction(72, 0)), 0);
        QCOMPARE(g->shiftText(), QStringLiteral("-12"));

        g->applyChoice(0);
        map[9]->setSideAction(72, 0, 12);
        // Writing to the record directly does not move the tooth; the group has to be told to lay
        // itself out again.
        g->updateLayout();
        // Clicks run through the bites in a circle, from 0 to 1, 2 and back to 0. Bite 2 also
        // lowers the group to z -40, so it is painted beneath anything with a higher z.
        const QList<int> bites = {1, 2, 0};
        const QList<qreal> zs = {40, -40, 40};
        for (int i = 0; i < 3; ++i) {
            click(g, crownPoint(g));
            QCOMPARE(int(map[9]->sideAction(76, 0)), bites[i]);
            QCOMPARE(g->zValue(), zs[i]);
        }
        // The arguments of the signal are object, group and side, so index 1 is the action group.
        QCOMPARE(changes.last().at(1).toInt(), 76);

        // A click beside the tooth records nothing; a lower tooth has no hit shape at all.
        const int before = changes.count();
        // The point lies in the group but off the crown, and the crown is what takes clicks.
        click(g, QPointF(1, 2));
        QCOMPARE(changes.count(), before);
        QVERIFY(group(scene, 10)->toothItem()->shape().isEmpty());
        // A read-only chart cannot be hit.
        scene.setEnabled(false);
        QVERIFY(g->toothItem()->shape().isEmpty());
        QVERIFY(g->shiftText().isEmpty());
    }

    void menuOnSelectedGroups()
    {
        ToothMap map;
        HToothScene scene(map.teeth, m_renderer);
        // The caller owns the menu that createMenu() returns; the scoped pointer deletes it.
        QScopedPointer<QMenu> menu(group(scene, 9)->createMenu());
        QStringList texts;
        QList<int> values;
        for (QAction *a : menu->actions()) {
            // Separators carry neither text nor value and would spoil both lists.
            if (a->isSeparator())
                continue;
            texts << a->text();
            values << a->data().toInt();
        }
        QCOMPARE(texts, QStringList({"Normaalne", "Ees", "Risthambumus", "Jäävhammas", "Piimahammas", "Eemaldatud",
                                     "Puuduv hammas"}));
        // One number range serves different kinds of choice: 0 to 2 are bites, 3 and 4 are states
        // of group 3, and 5 and 6 switch to the permanent or the deciduous tooth. The numbers
        // follow no visual order, so the menu has to keep text and value paired.
        QCOMPARE(values, QList<int>({0, 1, 2, 5, 6, 3, 4}));

        group(scene, 9)->setSelected(true);
        group(scene, 11)->setSelected(true);
        // A selection takes precedence over the group whose menu was used: 9 and 11 change, 13
        // stays as it was.
        group(scene, 13)->applyMenuChoice(3);
        QCOMPARE(int(map[9]->groupAction(3)), 3);
        QCOMPARE(int(map[11]->groupAction(3)), 3);
        QCOMPARE(int(map[13]->groupAction(3)), 0);
        // With nothing selected, the choice falls back to the group it was made on.
        scene.clearSelection();
        group(scene, 13)->applyMenuChoice(6);
        // Position 13 turns from 12 into 52, and the next choice turns it back.
        QCOMPARE(int(map[13]->toothId()), 52);
        group(scene, 13)->applyMenuChoice(5);
        QCOMPARE(int(map[13]->toothId()), 12);
        group(scene, 13)->applyMenuChoice(2);
        QCOMPARE(group(scene, 13)->zValue(), -40.0);
    }

    // Covers the two step controls of the chart: the spin box at a molar and the sliders that can
    // hold a second, far value.
    void spinBoxAndSlider()
    {
        ToothMap map;
        HToothScene scene(map.teeth, m_renderer);
        HSpinBox *spin = group(scene, 5)->spinBox();
        QVERIFY(spin);
        // Not every upper tooth has a spin box: position 5 does, 7 does not.
        QVERIFY(!group(scene, 7)->spinBox());
        const QPointF up = spin->increaseArrow().boundingRect().center();
        const QPointF down = spin->decreaseArrow().boundingRect().center();
        // At 0 the down arrow neither wraps round nor goes negative, and the text stays empty.
        click(spin, down);
        QCOMPARE(int(map[5]->sideAction(71, 0)), 0);
        QCOMPARE(spin->text(), QStringLiteral(""));
        click(spin, up);
        QCOMPARE(spin->text(), QStringLiteral("I"));
        // One press gave 1; five more would give 6, but the value stops at 4.
        for (int i = 0; i < 5; ++i)
            click(spin, up);
        QCOMPARE(int(map[5]->sideAction(71, 0)), 4);
        QCOMPARE(spin->text(), QStringLiteral("IV"));

        HSliderItem *slider = row(scene)->slider(true);
        // Arrows 0 and 1 lower and raise the main value, 2 and 3 the far one. Side 0 of group 74
        // holds the main value of the upper slider and side 2 its far value.
        auto centre = [&](int arrow) { return slider->arrow(arrow).boundingRect().center(); };
        QCOMPARE(HSliderItem::valueText(slider->mainValue()), QStringLiteral("0.0"));
        slider->press(centre(1));
        // The neutral 0.0 is stored as 20, so one press up records 21. The shown value is (stored
        // - 20) / 2, which makes a press half a unit.
        QCOMPARE(int(map[0]->sideAction(74, 0)), 21);
        QVERIFY(!slider->hasFarValue());
        // The far value does not exist until one of its arrows is pressed. It starts from the main
        // value, 21, and this press lowers it to 20.
        slider->press(centre(2));
        QVERIFY(slider->hasFarValue());
        QCOMPARE(int(map[0]->sideAction(74, 2)), 20);
        // Once there is a far value, the main arrows carry both along: 21 becomes 22 and 20
        // becomes 21, keeping the distance.
        slider->press(centre(1));
        QCOMPARE(int(map[0]->sideAction(74, 0)), 22);
        QCOMPARE(int(map[0]->sideAction(74, 2)), 21);
        // Far more presses than the range has steps. Both values end at stored 0, so the distance
        // of one between them is lost at the lower end.
        for (int i = 0; i < 50; ++i)
            slider->press(centre(0));
        QCOMPARE(HSliderItem::valueText(slider->mainValue()), QStringLiteral("-10.0"));
        QCOMPARE(int(map[0]->sideAction(74, 2)), 0);
        // The far arrows leave the main value alone: the far value climbs to 40, shown as 10.0,
        // while side 0 stays at 0.
        for (int i = 0; i < 50; ++i)
            slider->press(centre(3));
        QCOMPARE(HSliderItem::valueText(slider->farValue()), QStringLiteral("10.0"));
        QCOMPARE(int(map[0]->sideAction(74, 0)), 0);
        // The lower slider writes its own sides.
        row(scene)->slider(false)->press(row(scene)->slider(false)->arrow(1).boundingRect().center());
        QCOMPARE(int(map[0]->sideAction(74, 1)), 21);
    }

    // The two numbers given to moveBy() are the previous and the current pointer position, so
    // their difference gives the direction of the move.
    void shiftArrowsIncisorsAndFace()
    {
        ToothMap map;
        HToothScene scene(map.teeth, m_renderer);
        HBottomItemMove *left = row(scene)->jawArrow(true);
        HBottomItemMove *right = row(scene)->jawArrow(false);
        QCOMPARE(left->text(), QStringLiteral("0 mm"));
        // A fast move still changes the value by one.
        left->moveBy(20, 0);
        QCOMPARE(int(left->value()), 1);
        // The left arrow grows towards the left, so a value of 1 shifts it by -1.
        QCOMPARE(left->transform().dx(), -1.0);
        // Forty more moves would give 41; the value stops at 30. The left arrow writes side 0 of
        // group 79, the right one side 1.
        for (int i = 0; i < 40; ++i)
            left->moveBy(20, 10);
        QCOMPARE(int(left->value()), 30);
        QCOMPARE(int(map[0]->sideAction(79, 0)), 30);
        // For the right arrow moving right adds: 10 to 12 to 14 makes 2, and going back from 14 to
        // 4 takes off one, however long the move.
        right->moveBy(10, 12);
        right->moveBy(12, 14);
        QCOMPARE(int(map[0]->sideAction(79, 1)), 2);
        right->moveBy(14, 4);
        QCOMPARE(int(map[0]->sideAction(79, 1)), 1);
        // Right while left of the arrow, or left while right of it, is no move.
        right->moveBy(-20, -10);
        right->moveBy(50, 40);
        QCOMPARE(int(map[0]->sideAction(79, 1)), 1);

        HToothGroupSide *panel = row(scene)->sagittalPanel();
        QVERIFY(!panel->incisor11()->drawing().isEmpty());
        // The incisors start from a neutral 40 and do count distance: 8 units are 2 steps. The
        // same movement raises tooth 11 to 42 and lowers tooth 21 to 38.
        panel->incisor11()->moveBy(0, 8);
        QCOMPARE(int(map[15]->sideAction(78, 0)), 42);
        panel->incisor21()->moveBy(0, 8);
        QCOMPARE(int(map[17]->sideAction(78, 0)), 38);
        // (38 - 40) / 2 = -1.0, again half a unit for each step.
        QCOMPARE(HToothGroupSide::valueText(38), QStringLiteral("-1.0"));

        HFaceItem *face = row(scene)->faceItem();
        QCOMPARE(face->upperRect().height(), 40);
        QVERIFY(face->middleRect().top() == face->upperRect().bottom());
        // The outer edges are noted before any drag, as the limits for both handles.
        const qreal top = face->upperRect().top(), bottom = face->lowerRect().bottom();
        // The targets of these drags lie well past what is allowed. A handle's centre stops 5
        // units inside the outer edge, and the two centres stay at least 10 apart, so neither
        // handle can pass the other.
        face->drag(1, 30, -100);
        QCOMPARE(face->upperHandle().center().y(), top + 5);
        face->drag(1, 0, 200);
        QCOMPARE(face->lowerHandle().center().y() - face->upperHandle().center().y(), 10.0);
        // Puts the upper handle back at the top to make room for testing the lower one.
        face->drag(1, 30, -100);
        face->drag(2, 80, 200);
        QCOMPARE(face->lowerHandle().center().y(), bottom - 5);
        face->drag(2, 100, 0);
        QCOMPARE(face->lowerHandle().center().y() - face->upperHandle().center().y(), 10.0);
        scene.setEnabled(false);
        QVERIFY(face->shape().isEmpty());
    }

    // The label shows the length of the segment minus the sum of its teeth: 9 - 9 = 0, 10 - 9 = 1,
    // 5 - 6 = -1. Blue stands for room left over, red for none or too little. With nothing
    // recorded the segment shows its letter in black.
    void neutralDisplaysAndSegments_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QList<int>>("teeth");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("empty") << 0 << QList<int>{0, 0, 0} << "A" << QColor(Qt::black);
        QTest::newRow("equal") << 9 << QList<int>{3, 3, 3} << "0" << QColor(Qt::red);
        QTest::newRow("room") << 10 << QList<int>{3, 3, 3} << "1" << QColor(Qt::blue);
        QTest::newRow("crowded") << 5 << QList<int>{3, 3, 0} << "-1" << QColor(Qt::red);
    }

    void neutralDisplaysAndSegments()
    {
        QFETCH(int, segment);
        QFETCH(QList<int>, teeth);
        ToothMap map;
        // The measurements are written before the scene is built, so the labels have to pick them
        // up on construction, without a change signal.
        map[0]->setSideAction(104, 1, quint8(segment));
        const int positions[] = {8, 10, 12};
        for (int i = 0; i < 3; ++i)
            map[positions[i]]->setSideAction(103, 0, quint8(teeth[i]));
        HToothScene scene(map.teeth, m_renderer);
        const HTeethItem::Label label = row(scene)->teethItem()->label(1);
        // QTEST looks up the expected value in the current data row by column name, so text and
        // colour need no QFETCH.
        QTEST(label.text, "text");
        QTEST(label.colour, "colour");
        QCOMPARE(label.point, QPointF(3, 134));
        // Segment 6 got no measurements in any row, so it keeps its letter throughout.
        QCOMPARE(row(scene)->teethItem()->label(6).text, QStringLiteral("F"));

        // A neutral record: both lip lines bulge 8, the midline is straight at 0, the values 0.
        QCOMPARE(row(scene)->lipLines()->bulge(0), 8);
        QCOMPARE(row(scene)->lipLines()->bulge(1), 8);
        const QPainterPath midline = row(scene)->midline()->midline();
        // A width of 0 means no sideways bend anywhere along the 207 units.
        QCOMPARE(midline.boundingRect(), QRectF(0, 0, 0, 207));
        QCOMPARE(HSliderItem::valueText(row(scene)->slider(true)->mainValue()), QStringLiteral("0.0"));
        QCOMPARE(HToothGroupSide::valueText(row(scene)->sagittalPanel()->incisor11()->action(0)), QStringLiteral("0.0"));
        QCOMPARE(row(scene)->jawArrow(true)->text(), QStringLiteral("0 mm"));
    }

    void rowPlacementAndActivity()
    {
        ToothMap map;
        HToothScene scene(map.teeth, m_renderer);
        HTeethGroup *r = row(scene);
        // Brings each group's rectangle into the coordinates of the row, so that edges of
        // different groups can be compared.
        auto rect = [&](int p) { return r->group(quint8(p))->mapRectToParent(r->group(quint8(p))->boundingRect()); };
        // Tooth 17 stands directly above 18, overlapping it by 2 units. Neighbours in one row
        // share an edge without a gap.
        QCOMPARE(rect(18).left(), rect(17).left());
        QCOMPARE(rect(18).top(), rect(17).bottom() - 2);
        QCOMPARE(rect(16).right(), rect(18).left());
        QCOMPARE(rect(20).left(), rect(18).right());
        QCOMPARE(rect(3).left(), rect(1).right());

        scene.setEnabled(false);
        // The controls have different types; the casts give the list the one common type it needs.
        for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(r->slider(true)), static_cast<QGraphicsItem *>(r->slider(false)),
                                    static_cast<QGraphicsItem *>(r->jawArrow(true)), static_cast<QGraphicsItem *>(r->jawArrow(false)),
                                    static_cast<QGraphicsItem *>(r->sagittalPanel()), static_cast<QGraphicsItem *>(r->teethItem()),
                                    static_cast<QGraphicsItem *>(r->faceItem())})
            QVERIFY(!item->isEnabled());
        // The lip lines are the exception: they stay enabled while the controls around them are
        // switched off.
        QVERIFY(r->lipLines()->isEnabled());
        QVERIFY(!group(scene, 5)->spinBox()->isEnabled());
        scene.setEnabled(true);
        QVERIFY(r->faceItem()->isEnabled());
        QVERIFY(group(scene, 5)->spinBox()->isEnabled());
    }

    void lipLineSpinBoxes()
    {
        ToothMap map;
        map[0]->setSideAction(77, 0, 3);
        HToothScene scene(map.teeth, m_renderer);
        QSpinBox line0, line1;
        line0.setMaximum(10);
        // The spy is in place before the boxes are connected, so it would catch a change caused by
        // filling them in.
        QSignalSpy changes(&scene, SIGNAL(dataChanged(uchar, uchar, uchar)));
        scene.setLineSpinBoxes(&line0, &line1);
        // Without a record the box shows the default 2. Showing it must not store it, or merely
        // opening the chart would count as a change.
        QCOMPARE(line0.value(), 2);
        QCOMPARE(line1.value(), 3);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!map[0]->sideActions().contains(Data::sideKey(73, 0)));
        // A change of the value goes to record 0, group 73, and is announced once.
        line0.setValue(5);
        QCOMPARE(int(map[0]->sideAction(73, 0)), 5);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first(), QVariantList({0, 73, 0}));
        // The bulge is four units for each step: 5 gives 20, as the default 2 gives 8.
        QCOMPARE(row(scene)->lipLines()->bulge(0), 20);

        scene.setLine0Visible(false);
        QVERIFY(!row(scene)->lipLines()->isLineVisible(0));
        QVERIFY(row(scene)->lipLines()->isLineVisible(1));
    }

    // The picture: an upper crown in its bite colour, both lip lines, the red midline following
    // the slider.
    void occlusionPicture()
    {
        ToothMap map;
        map[9]->setSideAction(76, 0, 2);
        HToothScene scene(map.teeth, m_renderer);
        scene.setLine1Visible(false);
        HToothGroup *g = group(scene, 9);
        QImage image = render(scene);
        const QPointF crown = g->mapToScene(crownPoint(g));
        QCOMPARE(pixel(image, scene, crown), QColor(Qt::blue));
        const QPointF untouched = group(scene, 7)->mapToScene(crownPoint(group(scene, 7)));
        QCOMPARE(pixel(image, scene, untouched), QColor(Qt::white));

        // Each lip line over the same spot, blended over what lies under it.
        HToothLine *lines = row(scene)->lipLines();
        const QPointF spot = lines->mapToScene(lines->path(0).pointAtPercent(0.3));
        scene.setLine0Visible(false);
        const QColor under = pixel(render(scene), scene, spot);
        // Computes what painting a translucent colour over the background gives, channel by
        // channel. A channel of 0 at alpha 0.4 over 255 becomes 153.
        auto blended = [&](int index) {
            const QColor c = HToothLine::lineColour(index);
            const qreal a = c.alphaF();
            return QColor(qRound(c.red() * a + under.red() * (1 - a)), qRound(c.green() * a + under.green() * (1 - a)),
                          qRound(c.blue() * a + under.blue() * (1 - a)));
        };
        // Allows 3 levels per channel for rounding in the painter.
        auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
        };
        for (int index : {0, 1}) {
            // Just one line is shown in each round; with both, their colours would mix and match
            // neither expectation.
            scene.setLine0Visible(index == 0);
            scene.setLine1Visible(index == 1);
            const QColor seen = pixel(render(scene), scene, spot);
            QVERIFY2(near(seen, blended(index)), qPrintable(seen.name() + QLatin1Char(' ') + blended(index).name()));
        }
        // Makes sure the check above means something: if the two expected colours were this close,
        // it could not tell the lines apart.
        QVERIFY(!near(blended(0), blended(1)));
        image = render(scene);

        HToothLineVertical *midline = row(scene)->midline();
        const QPointF top = midline->mapToScene(QPointF(0, 60));
        QCOMPARE(pixel(image, scene, top), QColor(Qt::red));
        // Six presses move the line six units to the right. The image is a snapshot, so it has to
        // be rendered again before looking.
        for (int i = 0; i < 6; ++i)
            row(scene)->slider(true)->press(row(scene)->slider(true)->arrow(1).boundingRect().center());
        image = render(scene);
        // The scene point was taken before the move, so red must now be 6 units beside it and gone
        // from the point itself.
        QCOMPARE(pixel(image, scene, top + QPointF(6, 0)), QColor(Qt::red));
        QVERIFY(pixel(image, scene, top) != QColor(Qt::red));
    }

    void statusViewTabsAndZoom()
    {
        ToothMap map;
        ToothStatusView view;
        view.setTeeth(map.teeth, m_renderer);
        // Charts are made on demand: handing over the teeth creates none, and opening a tab
        // creates the chart of that tab alone.
        QVERIFY(!view.scene(0));
        view.tabChanged(0);
        QVERIFY(qobject_cast<ToothScene *>(view.scene(0)));
        QVERIFY(!view.scene(1));
        QVERIFY(!view.hasOcclusionChart());

        view.tabChanged(1);
        view.tabChanged(2);
        auto *upper = qobject_cast<PToothScene *>(view.scene(1));
        auto *lower = qobject_cast<PToothScene *>(view.scene(2));
        QVERIFY(upper && lower);
        // The two periodontal charts share their zoom, and it works in both directions.
        lower->setZoom(true);
        QVERIFY(upper->isZoomed());
        upper->setZoom(false);
        QVERIFY(!lower->isZoomed());

        // Opened second, the lower chart takes the zoom of the upper one.
        ToothStatusView other;
        other.setTeeth(map.teeth, m_renderer);
        other.tabChanged(1);
        qobject_cast<PToothScene *>(other.scene(1))->setZoom(true);
        other.tabChanged(2);
        QVERIFY(qobject_cast<PToothScene *>(other.scene(2))->isZoomed());
        QSignalSpy spy(other.scene(1), SIGNAL(actionTriggered(int)));
        qobject_cast<PToothScene *>(other.scene(2))->setZoom(false);
        QVERIFY(!qobject_cast<PToothScene *>(other.scene(1))->isZoomed());
        // Exactly one signal: the upper chart follows the lower one without the change echoing
        // between them.
        QCOMPARE(spy.count(), 1);

        // A resize of a periodontal view unzooms both charts and fits the chart to its tab's width.
        lower->setZoom(true);
        QVERIFY(upper->isZoomed());
        view.view(2)->viewport()->resize(600, 300);
        // The view was not shown, and Qt holds back resize events of hidden widgets, so the event
        // is sent by hand.
        QResizeEvent resize(QSize(600, 300), QSize(100, 100));
        QCoreApplication::sendEvent(view.view(2)->viewport(), &resize);
        QVERIFY(!lower->isZoomed());
        QVERIFY(!upper->isZoomed());
        const QRectF chart = lower->sceneRect();
        const qreal fit = 600 / chart.width();
        const qreal scale = view.view(2)->transform().m11();
        // The scale may fall up to 10 percent short of an exact fit, leaving room for margins, but
        // exceed it by no more than 1 percent.
        QVERIFY2(scale > fit * 0.9 && scale <= fit * 1.01, qPrintable(QStringLiteral("%1 %2").arg(scale).arg(fit)));
        QCOMPARE(view.view(2)->transform().m22(), scale);

        view.tabChanged(3);
        QVERIFY(view.hasOcclusionChart());
        // A new view is read-only until told otherwise. The lip line box is disabled then but
        // still shows its value.
        QVERIFY(!view.scene(3)->teethGroup()->isActive());
        QVERIFY(!view.findChild<QSpinBox *>(QStringLiteral("spinH1"))->isEnabled());
        QCOMPARE(view.findChild<QSpinBox *>(QStringLiteral("spinH1"))->value(), 2);
        view.setReadOnly(false);
        QVERIFY(view.scene(3)->teethGroup()->isActive());
        QVERIFY(view.findChild<QSpinBox *>(QStringLiteral("spinH2"))->isEnabled());
        view.findChild<QCheckBox *>(QStringLiteral("checkH1"))->setChecked(false);
        QVERIFY(!static_cast<HTeethGroup *>(view.scene(3)->teethGroup())->lipLines()->isLineVisible(0));
    }

    // Through the view of the tab: a click on a crown cycles the bite, a drag shifts the tooth,
    // a click on a spin-box arrow counts.
    // The periodontal chart fills its pane's width when shown and whenever the pane changes size;
    // taller than the pane, it scrolls.
    void periodontalChartFillsItsPane_data()
    {
        // The sizes are those of the view when first shown and after a resize. One row gets
        // narrower and the other wider, so the chart must both shrink and grow.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("then");
        QTest::newRow("upper, wide pane") << 1 << QSize(1050, 420) << QSize(700, 500);
        QTest::newRow("lower, narrow pane") << 2 << QSize(640, 700) << QSize(1300, 380);
    }
    void periodontalChartFillsItsPane()
    {
        QFETCH(int, tab);
        QFETCH(QSize, first);
        QFETCH(QSize, then);
        ToothMap map;
        ToothStatusView view;
        view.setTeeth(map.teeth, m_renderer);
        view.setCurrentIndex(tab);
        view.resize(first);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QGraphicsView *graphics = view.view(tab);
        // The columns of the viewport where the chart draws something not of the pane's own colour.
        const auto drawnShare = [&] {
            // Lets pending resize and paint events run first; otherwise the grab could show the
            // old layout.
            QCoreApplication::processEvents();
            const QImage shot = graphics->viewport()->grab().toImage();
            // Without a background brush, the bottom right pixel is taken as the colour of the
            // pane.
            const QColor pane = graphics->backgroundBrush().style() != Qt::NoBrush
                                    ? graphics->backgroundBrush().color()
                                    : shot.pixelColor(shot.width() - 1, shot.height() - 1);
            // Both ends start on the wrong side of each other, so a picture with nothing drawn
            // leaves right below left and yields a share of 0.
            int left = shot.width();
            int right = -1;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (shot.pixelColor(x, y) != pane) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            }
            // Optional aid: with this variable naming a folder, each picture is kept there for a
            // look. The checks do not depend on it.
            if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS"))
                shot.save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/perio-%1-%2.png").arg(tab).arg(shot.width()));
            // Both end columns count, hence the + 1: columns 5 to 994 of 1000 give 0.99. The left
            // margin is returned too, so a chart pushed to one side is noticed.
            return QPair<double, int>(right < left ? 0.0 : double(right - left + 1) / shot.width(), left);
        };
        const QPair<double, int> shown = drawnShare();
        QVERIFY2(shown.first > 0.95, qPrintable(QString::number(shown.first)));
        QVERIFY2(shown.second < graphics->viewport()->width() * 0.03, qPrintable(QString::number(shown.second)));
        view.resize(then);
        const QPair<double, int> resized = drawnShare();
        QVERIFY2(resized.first > 0.95, qPrintable(QString::number(resized.first)));
        QVERIFY2(resized.second < graphics->viewport()->width() * 0.03, qPrintable(QString::number(resized.second)));
        // Not stretched: taller than its pane, it scrolls.
        QCOMPARE(graphics->transform().m22(), graphics->transform().m11());
        QVERIFY(graphics->verticalScrollBar()->maximum() > 0);
        // The scroll bar rests at its minimum, so the top of the chart is what the user sees
        // first.
        QCOMPARE(graphics->verticalScrollBar()->value(), graphics->verticalScrollBar()->minimum());
    }

    void returnOnTheChartsPressesNoButton_data()
    {
        // The widgets are looked up by object name, one for the status chart and two for the lip
        // line fields on the occlusion tab.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("widget");
        QTest::newRow("status chart") << 0 << "tabStatus";
        QTest::newRow("lip line value") << 3 << "spinH1";
        QTest::newRow("lip line shown") << 3 << "checkH2";
    }

    // The charts sit in the treatment card, whose first button (the printout) is the default one:
    // Return on a chart or on a lip line's field, which none of them takes, goes no further.
    void returnOnTheChartsPressesNoButton()
    {
        QFETCH(int, tab);
        QFETCH(QString, widget);
        ToothMap map;
        CardWithPrintout card;
        // The card's window is the parent and deletes the view. The card is declared after the
        // records, so both are gone before the records are.
        auto *view = new ToothStatusView(&card.window);
        view->setTeeth(map.teeth, m_renderer);
        view->setReadOnly(false);
        view->setCurrentIndex(tab);
        QVERIFY(card.showWith(view));
        auto *field = view->findChild<QWidget *>(widget);
        QVERIFY(field);
        field->setFocus();
        // The key is sent to the field directly, so this check makes sure that it is also where a
        // user's Return would go.
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(card.pressed, 0);
        QVERIFY(card.window.isVisible());
    }

    // Unlike the tests that address items directly, this one sends events to the viewport, so it
    // also covers the mapping from pixels to scene and the choice of the item under the pointer.
    void pointerThroughTheView()
    {
        ToothMap map;
        ToothStatusView view;
        view.setTeeth(map.teeth, m_renderer);
        view.setReadOnly(false);
        view.resize(1400, 700);
        view.setCurrentIndex(3);
        view.show();
        // Positions in the viewport are dependable once the window is shown and laid out, so they
        // are calculated after this.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QGraphicsView *graphics = view.view(3);
        HToothScene *scene = qobject_cast<HToothScene *>(view.scene(3));
        QVERIFY(scene);
        HToothGroup *g = group(*scene, 9);
        auto at = [&](const QPointF &scenePoint) { return graphics->mapFromScene(scenePoint); };
        const QPoint crown = at(g->mapToScene(crownPoint(g)));
        QTest::mouseClick(graphics->viewport(), Qt::LeftButton, Qt::NoModifier, crown);
        QCOMPARE(int(map[9]->sideAction(76, 0)), 1);
        QVERIFY(view.changedTeeth().contains(9));

        // The drag is meant in scene units; the view's scale turns 24 of them into pixels.
        const qreal scale = graphics->transform().m22();
        QTest::mousePress(graphics->viewport(), Qt::LeftButton, Qt::NoModifier, crown);
        // Built by hand so that it reports the left button as held, which makes the move part of a
        // drag.
        QMouseEvent moved(QEvent::MouseMove, crown + QPoint(0, qRound(24 * scale)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(graphics->viewport(), &moved);
        QTest::mouseRelease(graphics->viewport(), Qt::LeftButton, Qt::NoModifier, crown + QPoint(0, qRound(24 * scale)));
        // 12 + 24 / 2 = 24, with one step of slack because the pointer can land only on whole
        // pixels.
        QVERIFY2(qAbs(int(map[9]->sideAction(72, 0)) - 24) <= 1, qPrintable(QString::number(map[9]->sideAction(72, 0))));
        QCOMPARE(int(map[9]->sideAction(76, 0)), 1);

        HSpinBox *spin = group(*scene, 11)->spinBox();
        QTest::mouseClick(graphics->viewport(), Qt::LeftButton, Qt::NoModifier,
                          at(spin->mapToScene(spin->increaseArrow().boundingRect().center())));
        QCOMPARE(int(map[11]->sideAction(71, 0)), 1);
    }

    void statusViewCollectsChanges()
    {
        ToothMap map;
        ToothStatusView view;
        view.setTeeth(map.teeth, m_renderer);
        view.setReadOnly(false);
        view.tabChanged(3);
        QSignalSpy changed(&view, SIGNAL(dataChanged()));
        QSignalSpy groups(&view, SIGNAL(actionGroupChanged(uchar)));
        HToothScene *scene = qobject_cast<HToothScene *>(view.scene(3));
        HToothGroup *g = static_cast<HToothGroup *>(scene->teethGroup()->group(9));
        // The choices go to different groups, bite 76 and state 3, but to the same tooth, so they
        // have to end up in one collected record.
        g->applyChoice(1);
        g->applyChoice(3);
        QCOMPARE(view.changedTeeth().size(), 1);
        Data::Tooth *record = view.changedTeeth().value(9);
        QCOMPARE(int(record->typeId()), 1);
        QCOMPARE(int(record->toothId()), 14);
        QCOMPARE(int(record->sideAction(76, 0)), 1);
        QCOMPARE(int(record->groupAction(3)), 3);
        // The collected record holds the two changed values and nothing more from the chart.
        QCOMPARE(record->sideActions().size(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(groups.last().first().toInt(), 3);

        view.findChild<QSpinBox *>(QStringLiteral("spinH1"))->setValue(5);
        // Lip lines belong to no single tooth, so their change is collected under object 0.
        QVERIFY(view.changedTeeth().contains(0));
        QCOMPARE(int(view.changedTeeth().value(0)->sideAction(73, 0)), 5);

        view.updateAdditionalData(9, "comment", QStringLiteral("kontroll"));
        QCOMPARE(record->additionalValue("comment").toString(), QStringLiteral("kontroll"));
        // Two choices and the spin box make three group signals. The comment adds none, as it
        // belongs to no action group, but it does count among the four data changes.
        QCOMPARE(groups.count(), 3);
        QCOMPARE(changed.count(), 4);
        view.updateStatusData(40, 3, 0);
        // Object 40 adds no record: the collection still holds just 9 and 0.
        QCOMPARE(view.changedTeeth().size(), 2);

        // A record changed elsewhere: the occlusion group lays itself out again.
        map[9]->setSideAction(72, 0, 20);
        view.updateScenes();
        // Neutral is 12 and a step is two units, so (20 - 12) * 2 = 16 below the resting position.
        QCOMPARE(g->toothItem()->y(), g->restingPosition().y() + 16);

        view.clearChangedTeeth();
        QVERIFY(view.changedTeeth().isEmpty());
    }

    void tabPicturesLabelAndLegend()
    {
        ToothMap map;
        ToothStatusView view;
        view.setTeeth(map.teeth, m_renderer);
        for (int tab = 0; tab < 4; ++tab) {
            // No tab has been opened here, yet the scene is used right after, so asking for the
            // picture must create the chart by itself.
            const QPixmap pixmap = view.tabPixmap(tab);
            QVERIFY(!pixmap.isNull());
            QCOMPARE(pixmap.toImage().pixelColor(2, pixmap.height() - 2), QColor(Qt::white));
            // The white belongs to the picture alone; the scene's background must be left without
            // a brush afterwards.
            QCOMPARE(view.scene(tab)->backgroundBrush().style(), Qt::NoBrush);
        }

        StatusLabel *label = view.statusLabel();
        label->updateData(QStringLiteral("12345678901234567890"));
        QCOMPARE(label->width(), 160);
        QVERIFY(!label->isHidden());
        label->updateData(QString());
        QVERIFY(label->isHidden());
        // The label also listens to the shared signal, so a text can reach it without a direct
        // call.
        emit SharedToothData::instance()->updateLabel(QStringLiteral("17"));
        QCOMPARE(label->text(), QStringLiteral("17"));

        const QImage swatch1 = view.findChild<QLabel *>(QStringLiteral("labelHpix1"))->pixmap()->toImage();
        const QImage swatch2 = view.findChild<QLabel *>(QStringLiteral("labelHpix2"))->pixmap()->toImage();
        // Pixel (5, 5) lies in the fill of a swatch and (0, 5) on its black border.
        QCOMPARE(swatch1.pixelColor(5, 5), QColor(QStringLiteral("#00ff00")));
        QCOMPARE(swatch2.pixelColor(5, 5), QColor(QStringLiteral("#0000ff")));
        QCOMPARE(swatch1.pixelColor(0, 5), QColor(Qt::black));

        view.setViewsForegroundBrush(QColor(0, 0, 0, 40));
        // The brush reaches the views with its transparency intact, so the charts stay visible
        // beneath it.
        QCOMPARE(view.view(3)->foregroundBrush().color().alpha(), 40);
    }
};

QTEST_MAIN(TestOcclusion)
#include "tst_occlusion.moc"
