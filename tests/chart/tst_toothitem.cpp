// The tooth picture: which elements, paths and colours a record composes, and what the chart
// shows when it is painted.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/toothsides.h"
#include "data/core/registry.h"

#include <QPainter>

namespace {

// "4=1,1:2=1": group=value on side 0, or group:side=value.
void recordActions(Data::Tooth *tooth, const QString &actions)
{
    // "1:2=1" sets group 1, side 2 to value 1. In "4=1" there is no second key part, value(1)
    // yields an empty string and toUInt() turns it into side 0. An empty text records nothing, but
    // an entry without "=" breaks the at(1) below.
    for (const QString &entry : actions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = entry.split(QLatin1Char('='));
        const QStringList key = kv.at(0).split(QLatin1Char(':'));
        tooth->setSideAction(quint8(key.at(0).toUInt()), quint8(key.value(1).toUInt()), quint8(kv.at(1).toUInt()));
    }
}

// Compares the number of elements and the bounds, not every point. That tells the named pictures
// apart cheaply, and two empty paths count as equal, which the rows without a root or crown rely
// on.
bool samePath(const QPainterPath &a, const QPainterPath &b)
{
    return a.elementCount() == b.elementCount() && a.boundingRect() == b.boundingRect();
}

} // namespace

// Two ways of checking: the composition tests ask an item which parts it chose, and the painting
// tests read pixels from rendered images. Changes made straight to a record reach an item's
// composition through rebuild() or setTooth(), or when it is painted.
class TestToothItem : public QObject
{
    Q_OBJECT

private:
    ChartDatabase m_db;
    ToothRenderer *m_renderer = nullptr;

    // Renders at one pixel per scene unit on white, so a place where nothing is drawn reads as
    // white.
    QImage renderScene(QGraphicsScene &scene)
    {
        const QRectF source = scene.sceneRect();
        QImage image(source.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
        return image;
    }
    // The scene's rectangle need not start at zero, so its corner is subtracted first. The
    // fraction is then cut off, giving the pixel that contains the point.
    static QColor at(const QImage &image, const QGraphicsScene &scene, const QPointF &scenePoint)
    {
        const QPointF p = scenePoint - scene.sceneRect().topLeft();
        return image.pixelColor(int(p.x()), int(p.y()));
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        ChartDatabase::fillCatalogue();
        QVERIFY(SharedToothData::instance());
        m_renderer = new ToothRenderer(this);
    }

    // A number of 0 keeps the tooth that belongs to the position, and an empty root or crown
    // expects an empty path. A crownCut of 0 asks for the whole crown.
    void pictureRules_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("secondSide");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("canal");
        QTest::addColumn<QString>("crown");
        QTest::addColumn<QStringList>("elements"); // tip, bridge left, bridge right, link 1, link 2, pontic, prosthesis
        QTest::addColumn<QString>("bridgeColor");
        QTest::addColumn<QString>("crownColor");
        QTest::addColumn<int>("crownCut");
        const QStringList none = {"", "", "", "", "", "", ""};
        QTest::newRow("17 at 3") << 3 << 0 << "" << false << "17_root" << true << "17_crown" << none << "#999999" << "#ffffff" << 0;
        // A left-side tooth borrows the pictures of its right-side counterpart, 12 for 22, and is
        // shown mirrored.
        QTest::newRow("22 at 19 from 12") << 19 << 0 << "" << false << "12_root" << true << "12_crown" << none << "#999999" << "#ffffff" << 0;
        QTest::newRow("55 at 7, second side") << 7 << 55 << "" << true << "55_root_side2" << true << "55_crown" << none << "#999999"
                                              << "#ffd3d3" << 0;
        QTest::newRow("14 at 9, second side") << 9 << 0 << "" << true << "14_root_side2" << true << "14_crown" << none << "#999999"
                                              << "#ffffff" << 0;
        QTest::newRow("16 at 5, second side") << 5 << 0 << "" << true << "16_root_side2" << true << "16_crown" << none << "#999999"
                                              << "#ffffff" << 0;
        // With a deciduous number on this molar place neither root nor crown is composed, and the
        // recorded crown action does not replace the deciduous colour.
        QTest::newRow("deciduous at 3") << 3 << 57 << "4=1" << false << "" << false << "" << none << "" << "#ffd3d3" << 0;
        // The implant takes the place of the root and its canal. The tip that 16=1 gives a natural
        // root is not composed.
        QTest::newRow("implant") << 5 << 0 << "9=1,16=1" << false << "imp_top_wide" << false << "16_crown" << none << "#999999"
                                 << "#ffffff" << 0;
        // Without a crown the recorded crown colour has no effect either: it stays white although
        // 4=1 is set.
        QTest::newRow("root only") << 6 << 0 << "9=2,4=1" << false << "46_root" << true << "" << none << "" << "#ffffff" << 0;
        QTest::newRow("no root") << 9 << 0 << "9=3" << false << "" << false << "14_crown" << none << "#999999" << "#ffffff" << 0;
        QTest::newRow("tip") << 9 << 0 << "16=1" << false << "14_root" << true << "14_crown"
                             << QStringList{"14_tip", "", "", "", "", "", ""} << "#999999" << "#ffffff" << 0;
        QTest::newRow("crown colour") << 9 << 0 << "4=1" << false << "14_root" << true << "14_crown" << none << "#999999"
                                      << "#ffd700" << 0;
        QTest::newRow("wear 2 upper") << 9 << 0 << "6=2" << false << "14_root" << true << "14_crown" << none << "#999999"
                                      << "#ffffff" << 10;
        // Value 12 cuts 15 units, as the row's name says of 3, where value 2 cuts 10.
        QTest::newRow("wear 12 as 3") << 10 << 0 << "6=12" << false << "44_root" << true << "44_crown" << none << "#999999"
                                      << "#ffffff" << 15;
        // Group 5 replaces the root with bridge parts, and its value decides both the parts and
        // their colour: 3 gives both sides, 7 the left one in another colour.
        QTest::newRow("bridge 3 both parts") << 9 << 0 << "5=3" << false << "" << false << "14_crown"
                                             << QStringList{"", "14_bridge_left", "14_bridge_right", "", "", "", ""}
                                             << "#b0b0b0" << "#ffffff" << 0;
        QTest::newRow("bridge 7 left part") << 9 << 0 << "5=7" << false << "" << false << "14_crown"
                                            << QStringList{"", "14_bridge_left", "", "", "", "", ""} << "#fff68f" << "#ffffff" << 0;
        // The links of groups 90 and 91 leave the root in place, unlike group 5. They reuse the
        // bridge shapes in slots of their own, and value 2 here adds the pontic where 6 in the
        // next row does not.
        QTest::newRow("link 90 = 2 with pontic") << 9 << 0 << "90=2" << false << "14_root" << true << "14_crown"
                                                 << QStringList{"", "", "", "14_bridge_right", "", "14_m", ""} << "#b0b0b0"
                                                 << "#ffffff" << 0;
        QTest::newRow("link 91 = 6") << 9 << 0 << "91=6" << false << "14_root" << true << "14_crown"
                                     << QStringList{"", "", "", "", "14_bridge_left", "", ""} << "#fff68f" << "#ffffff" << 0;
        QTest::newRow("lock 94") << 10 << 0 << "94=1" << false << "44_root" << true << "44_crown"
                                 << QStringList{"", "", "", "lock_bottom_narrow_94", "", "", ""} << "#999999" << "#ffffff" << 0;
        // Groups 14 and 15 use the same two shapes as a bridge but keep the default colour and the
        // root.
        QTest::newRow("locks 14 and 15") << 9 << 0 << "14=1,15=1" << false << "14_root" << true << "14_crown"
                                         << QStringList{"", "14_bridge_left", "14_bridge_right", "", "", "", ""} << "#999999"
                                         << "#ffffff" << 0;
        QTest::newRow("prosthesis") << 2 << 0 << "7=1" << false << "" << false << "48_crown"
                                    << QStringList{"", "", "", "", "", "", "prostheses_bottom_wide"} << "" << "#ffffff" << 0;
    }
    void pictureRules()
    {
        QFETCH(int, position);
        QFETCH(int, number);
        QFETCH(QString, actions);
        QFETCH(bool, secondSide);
        QFETCH(QString, root);
        QFETCH(bool, canal);
        QFETCH(QString, crown);
        QFETCH(QStringList, elements);
        QFETCH(QString, bridgeColor);
        QFETCH(QString, crownColor);
        QFETCH(int, crownCut);

        Data::Tooth tooth;
        // The position comes first and decides jaw, side and width; a number given afterwards
        // replaces only the tooth shown there.
        tooth.setObjectId(quint8(position));
        if (number)
            tooth.setToothId(quint8(number));
        recordActions(&tooth, actions);
        GraphicsToothItem item(m_renderer);
        // Set before setTooth(), which composes the picture; set later it would need a rebuild().
        item.setData(2, secondSide);
        item.setTooth(&tooth);
        // The renderer's paths start at their own origin while the composed ones lie in item
        // coordinates, so the expected paths are moved to the picture's corner before they are
        // compared.
        const QPointF origin = item.pictureRect().topLeft();
        const GraphicsToothItem::Composition c = item.composition();
        auto element = [&](const QString &id) { return id.isEmpty() ? QPainterPath() : m_renderer->path(id).translated(origin); };

        QVERIFY(samePath(c.rootPath, element(root)));
        QCOMPARE(c.canalPath.isEmpty(), !canal);
        if (crownCut == 0) {
            QVERIFY(samePath(c.crownPath, element(crown)));
        } else {
            // Wear shortens the crown from its biting edge. With y growing downwards, an upper
            // crown keeps its top and loses height below, and a lower one loses it at the top.
            // Rounding absorbs fractions in the path bounds.
            const QRectF full = element(crown).boundingRect();
            QCOMPARE(qRound(full.height() - c.crownPath.boundingRect().height()), crownCut);
            QCOMPARE(c.crownPath.boundingRect().top() == full.top(), tooth.isUpper());
        }
        QCOMPARE((QStringList{c.tipId, c.bridgeLeftId, c.bridgeRightId, c.link1Id, c.link2Id, c.ponticId, c.prosthesisId}),
                 elements);
        QCOMPARE(c.bridgeColor, bridgeColor);
        QCOMPARE(c.crownColor, QColor(crownColor));
        QCOMPARE(item.boundingRect().width(), tooth.isMolarPosition() ? 52.0 : 44.0);
        // Positions 17 to 32 are the left side of the mouth, drawn from right-side pictures.
        QCOMPARE(item.isMirrored(), position > 16);
    }

    void stateShiftsAndCross()
    {
        Data::Tooth tooth;
        tooth.setObjectId(9);
        GraphicsToothItem item(m_renderer);
        item.setTooth(&tooth);
        // The unshifted top, against which both shifts are measured.
        const qreal rest = item.pictureRect().top();
        QCOMPARE(item.crownRect().bottom(), item.pictureRect().bottom());
        // Pairs of a value for group 3 and the units the picture moves up: 1 gives 12 and 2 gives
        // 32. Each is measured from the rest position, so the shifts must not add up over repeated
        // rebuilds.
        for (const auto &shift : {QPair<int, int>{1, 12}, QPair<int, int>{2, 32}}) {
            tooth.setSideAction(3, 0, quint8(shift.first));
            item.rebuild();
            QCOMPARE(item.pictureRect().top(), rest - shift.second);
        }
        // Clears the shift so that the cross is first checked on a tooth in its normal state.
        tooth.setSideAction(3, 0, 0);
        tooth.setSideAction(60, 0, 1);
        item.rebuild();
        QVERIFY(item.composition().crossed);
        // The cross is still recorded in group 60, but value 3 of group 3 suppresses it.
        tooth.setSideAction(3, 0, 3);
        item.rebuild();
        QVERIFY(!item.composition().crossed);
        // The tall form of the visit charts.
        item.setData(1, true);
        // Like the changed actions above, the new data value needs a rebuild before the rectangles
        // follow.
        item.rebuild();
        QCOMPARE(item.boundingRect().height(), 149.0);
        QCOMPARE(item.toothRect().bottom(), 149.0);
    }

    void labels()
    {
        Data::Tooth tooth;
        tooth.setObjectId(9);
        // These five actions and the comment give five labels, so not every record has one. Their
        // order is fixed by the item and not by the order of recording.
        recordActions(&tooth, QStringLiteral("2:62=1,23=1,81=1,6=4,1:3=3"));
        tooth.setAdditionalValue("comment", QStringLiteral("kontroll"));
        GraphicsToothItem item(m_renderer);
        item.setTooth(&tooth);
        QCOMPARE(item.labels(), (QStringList{"*", "6", "CAL", "I", "SK"}));
        // The item is not rebuilt or given the tooth again, so labels() must read the record as it
        // stands. Without groups 81, 6 and 1 the labels "I" and "SK" disappear.
        tooth.setSideActions({});
        tooth.setAdditional({});
        recordActions(&tooth, QStringLiteral("2:62=1,23=1"));
        // A different text gives the same "*": the label tells that there is a comment, not what
        // it says.
        tooth.setAdditionalValue("comment", QStringLiteral("x"));
        QCOMPARE(item.labels().join(QLatin1Char(' ')), QStringLiteral("* 6 CAL"));
    }

    void chartPictures()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        auto *row = scene.teethGroup();
        auto group = [row](int p) { return static_cast<ToothGroup *>(row->group(quint8(p))); };
        recordActions(map[5], QStringLiteral("1:2=1"));   // 16: surface 2 red
        recordActions(map[21], QStringLiteral("1:2=1"));  // 23: surface 2 red, mirrored
        recordActions(map[7], QStringLiteral("4=1"));     // 15: gold crown
        recordActions(map[11], QStringLiteral("4=1,3=4")); // 13: missing
        recordActions(map[13], QStringLiteral("60=1"));   // 12: red cross
        recordActions(map[9], QStringLiteral("5=7"));     // 14: bridge part to the left
        // All records are changed before the one rendering, and the checks below read from this
        // single image.
        const QImage image = renderScene(scene);

        // The toward-midline surface: on the right edge of a right-side tooth, mirrored onto the
        // left edge of a left-side one.
        const QRectF box16 = group(5)->sidesItem()->sceneBoundingRect(), box23 = group(21)->sidesItem()->sceneBoundingRect();
        // Each box is read five units inside both edges. The white reading on the opposite edge
        // shows that the colour fills one surface and not the whole box.
        QCOMPARE(at(image, scene, QPointF(box16.right() - 5, box16.top() + 22)), QColor(Qt::red));
        QCOMPARE(at(image, scene, QPointF(box16.left() + 5, box16.top() + 22)), QColor(Qt::white));
        QCOMPARE(at(image, scene, QPointF(box23.left() + 5, box23.top() + 22)), QColor(Qt::red));
        QCOMPARE(at(image, scene, QPointF(box23.right() - 5, box23.top() + 22)), QColor(Qt::white));

        // Takes the point from the composed crown in item coordinates and maps it to the scene. A
        // missing tooth can be asked too, because the test needs only a point at which to look for
        // white.
        auto crownCentre = [&](int p) {
            GraphicsToothItem *item = group(p)->toothItem();
            return item->mapToScene(item->composition().crownPath.boundingRect().center() + QPointF(0, 4));
        };
        const QColor gold = at(image, scene, crownCentre(7));
        // Limits instead of an exact colour, so shading on the crown does not fail the test.
        QVERIFY2(gold.red() > 200 && gold.green() > 150 && gold.blue() < 100, qPrintable(gold.name()));

        // A missing tooth: the grid only, no crown and no root.
        GraphicsToothItem *missing = group(11)->toothItem();
        QCOMPARE(at(image, scene, crownCentre(11)), QColor(Qt::white));
        const QRectF band = missing->toothRect();
        const QPointF rootPoint = missing->mapToScene(band.center().x(), band.top() + 40);
        QCOMPARE(at(image, scene, rootPoint), QColor(Qt::white));
        // Looks on a horizontal grid line, 7/16 of the way down the band. Equal red and blue below
        // 230 mean a grey line and not the white background.
        const QColor gridLine = at(image, scene, missing->mapToScene(band.left() + 10, band.top() + 7 * band.height() / 16));
        QVERIFY2(gridLine.red() < 230 && gridLine.red() == gridLine.blue(), qPrintable(gridLine.name()));
        // A present tooth's root is drawn at the same place.
        GraphicsToothItem *present = group(15)->toothItem();
        QVERIFY(at(image, scene, present->mapToScene(band.center().x(), band.top() + 60)) != QColor(Qt::white));

        GraphicsToothItem *crossed = group(13)->toothItem();
        const QRectF r = crossed->toothRect();
        // A fifth of the way along the diagonal of the rectangle inset by five units, where one
        // arm of the cross runs. For a width of 44 the x offset is 5 + 0.2 * 34 = 11.8.
        const QColor cross = at(image, scene, crossed->mapToScene(r.left() + 5 + 0.2 * (r.width() - 10), r.top() + 5 + 0.2 * (r.height() - 10)));
        QVERIFY2(cross.red() > 200 && cross.green() < 170 && cross.blue() < 170, qPrintable(cross.name()));

        GraphicsToothItem *bridged = group(9)->toothItem();
        // A point at the picture's left border, outside the crown itself. The same point on place
        // 15, which has no bridge, must be white, so the colour can only come from the bridge
        // part.
        const QColor bridge = at(image, scene, bridged->mapToScene(bridged->pictureRect().left() + 2, bridged->pictureRect().top() + 99));
        QCOMPARE(bridge, QColor(QStringLiteral("#fff68f")));
        GraphicsToothItem *plain = group(15)->toothItem();
        QCOMPARE(at(image, scene, plain->mapToScene(plain->pictureRect().left() + 2, plain->pictureRect().top() + 99)),
                 QColor(Qt::white));
    }

    // Teeth drawn with one renderer share the grids they start from; a tooth whose grid differs
    // from the one drawn before it, by jaw or by the painter's hints alone, still shows its own,
    // and a mirrored tooth shows what it shows alone.
    void eachToothShowsItsOwnGrid_data()
    {
        // Each row names the tooth that fills the shared renderer and the one that is then
        // compared. The pairs differ in jaw, smoothing or side, and the scale shows that the grid
        // is also right at other sizes.
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("firstSmooth");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("secondSmooth");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("upper, then lower") << 9 << false << 10 << false << 1.0;
        QTest::newRow("lower, then upper") << 10 << false << 9 << false << 1.0;
        QTest::newRow("aliased, then antialiased") << 9 << false << 9 << true << 1.0;
        QTest::newRow("antialiased, then aliased") << 10 << true << 10 << false << 1.0;
        QTest::newRow("right side, then mirrored left side") << 9 << false << 21 << false << 1.0;
        QTest::newRow("right side, then mirrored left side, antialiased") << 10 << true << 22 << true << 1.0;
        QTest::newRow("mirrored left side, then right side, antialiased") << 21 << true << 9 << true << 1.0;
        QTest::newRow("mirrored, at one and a half") << 9 << true << 21 << true << 1.5;
        // Positions 2 and 31 are both wide places, but they differ in jaw as well as side.
        QTest::newRow("mirrored molar, twice the size") << 2 << false << 31 << false << 2.0;
    }
    void eachToothShowsItsOwnGrid()
    {
        QFETCH(int, first);
        QFETCH(bool, firstSmooth);
        QFETCH(int, second);
        QFETCH(bool, secondSmooth);
        QFETCH(qreal, scale);
        // The tooth and the item are new for each call, so whatever carries over from one picture
        // to the next lives in the renderer passed in.
        auto paint = [scale](ToothRenderer &renderer, int position, bool smooth) {
            Data::Tooth tooth;
            tooth.setObjectId(quint8(position));
            GraphicsToothItem item(&renderer);
            item.setTooth(&tooth);
            // The image grows with the scale: a narrow tooth, 44 units wide, takes 66 pixels at
            // 1.5.
            QImage image((item.boundingRect().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::Antialiasing, smooth);
            // No style option or widget is passed, so painting must manage without them.
            item.paint(&painter, nullptr, nullptr);
            return image;
        };
        // This renderer has drawn nothing else, which makes its picture the reference.
        ToothRenderer alone;
        const QImage own = paint(alone, second, secondSmooth);
        ToothRenderer shared;
        const QImage other = paint(shared, first, firstSmooth);
        // Makes sure that the two teeth look different; if they were alike, the last comparison
        // would pass even with a wrongly shared grid.
        QVERIFY(other != own);
        QCOMPARE(paint(shared, second, secondSmooth), own);
    }

    // Repaints copy a picture of each tooth; a record changed without any signal, or another
    // scale, still shows at once.
    void repaintsFollowTheRecordAndTheScale()
    {
        ToothMap map;
        ToothScene scene(0, map.teeth, m_renderer);
        GraphicsToothItem *item = static_cast<ToothGroup *>(scene.teethGroup()->group(7))->toothItem();
        // Computed once, before any change, so that all the colours below are read at the same
        // spot.
        const QPointF crown = item->mapToScene(item->composition().crownPath.boundingRect().center() + QPointF(0, 4));
        QImage image = renderScene(scene);
        const QColor white = at(image, scene, crown);
        QVERIFY2(white.red() > 200 && white.blue() > 200, qPrintable(white.name()));
        // Neither dataChanged nor rebuild() follows, so the next painting has to notice the new
        // record by itself.
        recordActions(map[7], QStringLiteral("4=1"));
        image = renderScene(scene);
        QColor gold = at(image, scene, crown);
        QVERIFY2(gold.red() > 200 && gold.green() > 150 && gold.blue() < 100, qPrintable(gold.name()));

        const QRectF source = scene.sceneRect();
        // Two pixels per scene unit. A copy kept from the rendering above has the wrong size for
        // this one.
        QImage twice((source.size() * 2).toSize(), QImage::Format_ARGB32);
        twice.fill(Qt::white);
        {
            QPainter painter(&twice);
            scene.render(&painter, QRectF(twice.rect()), source);
        }
        // From scene to pixels: a point 10 units right of the scene's left edge is at pixel 20.
        gold = twice.pixelColor(((crown - source.topLeft()) * 2).toPoint());
        QVERIFY2(gold.red() > 200 && gold.green() > 150 && gold.blue() < 100, qPrintable(gold.name()));
        // The crown's outline stays a line two pixels wide per unit, drawn at the larger scale.
        const QRectF b = item->mapRectToScene(item->composition().crownPath.boundingRect());
        int dark = 0;
        // Walks twelve pixels across the crown's left edge at half its height, from 4 before it to
        // 7 after, and counts the dark ones. A line drawn at the larger scale leaves at least
        // three.
        for (int x = int((b.left() - source.left()) * 2) - 4; x < int((b.left() - source.left()) * 2) + 8; ++x)
            if (twice.pixelColor(x, int((b.center().y() - source.top()) * 2)).lightness() < 100)
                ++dark;
        QVERIFY2(dark >= 3, qPrintable(QString::number(dark)));

        // A periodontal measurement recorded with a crown change does not hide the crown's.
        recordActions(map[7], QStringLiteral("29:1=12"));
        // The image is not used. This painting lets the item take in the first measurement, so
        // that the next one arrives together with the crown change as a difference from a state
        // already drawn.
        renderScene(scene);
        recordActions(map[7], QStringLiteral("28:1=9,4=2"));
        image = renderScene(scene);
        // Equal red and green mean a grey metal tone, and differing from the earlier gold shows
        // that the crown change came through.
        const QColor silver = at(image, scene, crown);
        QVERIFY2(silver != gold && silver.red() == silver.green(), qPrintable(silver.name()));

        // Missing: the grid alone, grey or white where the gold crown was.
        recordActions(map[7], QStringLiteral("3=4"));
        // The crown action is still recorded, but value 4 of group 3 takes precedence and leaves
        // no crown colour. Equal channels accept either the white ground or a grey grid line at
        // this point.
        image = renderScene(scene);
        const QColor gone = at(image, scene, crown);
        QVERIFY2(gone.red() == gone.green() && gone.green() == gone.blue(), qPrintable(gone.name()));
    }
};

QTEST_MAIN(TestToothItem)
#include "tst_toothitem.moc"
