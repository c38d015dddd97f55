// The tooth renderer: path data, outlines, coloured drawing and its caches.

#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothrenderer.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cstring>

// Checks path parsing and tooth drawing by comparing them with references worked out another way.
// Path strings go through parsePathData() and are flattened into Elements, so a mismatch shows as
// a list of points; the embedded SVG is read again by an XML reader, and coloured groups are drawn
// again by QSvgRenderer from a recoloured copy of the document. Cache behaviour is seen through
// documentScans(), taken as a baseline and compared after further calls. Each test that needs a
// renderer builds its own, so its draws start from that object's own state.
typedef QList<QList<qreal>> Elements; // type, x, y

// QFETCH and addColumn() carry the rows by meta type, so the list type has to be declared here, at
// global scope and ahead of its first use in a column.
Q_DECLARE_METATYPE(Elements)

namespace {

// Rounds to three decimals so thirds can be written in the tables: 3.33333 becomes qRound(3333.33)
// / 1000.0, the same double as the literal 3.333. The scaled value must fit an int, so coordinates
// have to stay within about two million.
Elements elements(const QPainterPath &path)
{
    Elements list;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        list << QList<qreal>{qreal(e.type), qRound(e.x * 1000) / 1000.0, qRound(e.y * 1000) / 1000.0};
    }
    return list;
}

// Held as qreal so the element type can share a row with its coordinates. A cubic takes three
// entries: C holds the first control point, then one D the second control point and another D the
// end point.
const qreal M = QPainterPath::MoveToElement, L = QPainterPath::LineToElement, C = QPainterPath::CurveToElement,
            D = QPainterPath::CurveToDataElement;

// The default size leaves a margin around the 52 by 117 rectangles most tests draw into. The fill
// is needed because a new QImage has undefined pixels, and tests read untouched ones as alpha 0.
QImage canvas(int w = 60, int h = 130)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The tooth document with every path inside the group of that id filled in fill: what the SVG
// renderer itself draws of the recoloured group.
QByteArray recolouredDocument(const QString &groupId, const QString &fill)
{
    initChartResources();
    QFile file(QStringLiteral(":/svg/images/teeth_optimized.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QString document = QString::fromUtf8(file.readAll());
    // The slice ends at the first closing tag after the opening one, so it covers a whole group
    // only when no other group is nested in it. The opening tag must have the id as its sole
    // attribute; an id that is not found gives an empty array, which the caller sees as a failed
    // load.
    const int start = document.indexOf(QStringLiteral("<g id=\"%1\">").arg(groupId));
    const int end = document.indexOf(QStringLiteral("</g>"), start);
    if (start < 0 || end < 0)
        return QByteArray();
    QString group = document.mid(start, end - start);
    // The [^>]* keeps a match inside one path tag, and the captured text up to the quote is put
    // back, so only the value changes: fill="#ccc" becomes fill="#00ff00". A path with no fill
    // attribute stays as it is.
    static const QRegularExpression pathFill(QStringLiteral("(<path[^>]*\\bfill=\")[^\"]*\""));
    group.replace(pathFill, QStringLiteral("\\1%1\"").arg(fill));
    // Both offsets still fit here because the replacement was done on the copy; the new group may
    // differ in length from the old one.
    document.replace(start, end - start, group);
    return document.toUtf8();
}

// A picture drawn onto a clear canvas as the chart's items draw the renderer's pictures.
QImage drawnOnCanvas(const QPixmap &picture, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    return image;
}

} // namespace

// There are no members, so no test depends on another having run. Qt Test calls the slot ending in
// _data first and then runs its partner once for each row.
class TestRenderer : public QObject
{
    Q_OBJECT

private slots:
    void pathData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<Elements>("expected");
        // The closing z adds the fourth element, a line from 10,10 back to the start at 0,0.
        QTest::newRow("bare pairs after M are lines")
            << "M0,0 10,0 10,10z" << Elements{{M, 0, 0}, {L, 10, 0}, {L, 10, 10}, {L, 0, 0}};
        // Each step adds to the current point: h3 takes 3,1 to 6,1, v4 takes it to 6,5, m1 1
        // starts at 7,6, and the bare pair 2 2 is a relative line to 9,8.
        QTest::newRow("relative forms") << "m1,1 l2,0 h3 v4 m1 1 2 2"
                                        << Elements{{M, 1, 1}, {L, 3, 1}, {L, 6, 1}, {L, 6, 5}, {M, 7, 6}, {L, 9, 8}};
        // After the close the current point is 1,1 again, so l0,3 ends at 1,4. The path puts in a
        // new move to 1,1 first, since a line after a closed subpath opens another one.
        QTest::newRow("z returns to the start") << "M1,1 L5,1 Z l0,3" << Elements{{M, 1, 1}, {L, 5, 1}, {L, 1, 1}, {M, 1, 1}, {L, 1, 4}};
        // The last control point 10,10 mirrored about the current point 10,0 gives 10,-10 as the
        // first control point of S.
        QTest::newRow("S reflects after C") << "M0,0 C0,10 10,10 10,0 S20,-10 20,0"
                                            << Elements{{M, 0, 0}, {C, 0, 10}, {D, 10, 10}, {D, 10, 0},
                                                        {C, 10, -10}, {D, 20, -10}, {D, 20, 0}};
        QTest::newRow("S after L takes the point") << "M0,0 L10,0 S20,-10 20,0"
                                                   << Elements{{M, 0, 0}, {L, 10, 0}, {C, 10, 0}, {D, 20, -10}, {D, 20, 0}};
        // A quadratic is stored as a cubic whose control points lie two thirds of the way from
        // each end to the original one: 5,10 gives 3.333,6.667 and 6.667,6.667. T mirrors 5,10
        // about 10,0 to 15,-10, which gives 13.333,-6.667 and 16.667,-6.667.
        QTest::newRow("T reflects after Q") << "M0,0 Q5,10 10,0 T20,0"
                                            << Elements{{M, 0, 0}, {C, 3.333, 6.667}, {D, 6.667, 6.667}, {D, 10, 0},
                                                        {C, 13.333, -6.667}, {D, 16.667, -6.667}, {D, 20, 0}};
        // Only a preceding quadratic is mirrored. Here the control point is the current point 1,0,
        // so the second cubic control point is 3 - 2/3 * 2 = 1.667.
        QTest::newRow("T after C takes the point") << "M0,0 C0,1 1,1 1,0 T3,0"
                                                   << Elements{{M, 0, 0}, {C, 0, 1}, {D, 1, 1}, {D, 1, 0},
                                                               {C, 1, 0}, {D, 1.667, 0}, {D, 3, 0}};
        // A sign ends the number before it just as a second point does, so -1-2 is the pair -1 and
        // -2.
        QTest::newRow("a second point starts a number") << "M1.5.5 L-1-2" << Elements{{M, 1.5, 0.5}, {L, -1, -2}};
        QTest::newRow("exponents") << "M1e1,2E-1 L+3.5e+1,0" << Elements{{M, 10, 0.2}, {L, 35, 0}};
        // The no-break space and the next-line character U+0085 count as white space too, not just
        // the ASCII kinds.
        QTest::newRow("separators") << "M\t1\n,\r2 \u00a0L3\u00853" << Elements{{M, 1, 2}, {L, 3, 3}};
        // Stopping keeps what was read before the arc and drops everything after it, including
        // commands that would be valid on their own.
        QTest::newRow("A stops") << "M0,0 L5,5 A1,1 0 0 1 9,9 L20,20" << Elements{{M, 0, 0}, {L, 5, 5}};
        QTest::newRow("unknown letter stops") << "M0,0 L5,5 X L20,20" << Elements{{M, 0, 0}, {L, 5, 5}};
    }
    void pathData()
    {
        QFETCH(QString, data);
        QFETCH(Elements, expected);
        QPainterPath path;
        parsePathData(data, path);
        QCOMPARE(elements(path), expected);
    }

    // A coordinate is the value the C locale reads from its text, to the last bit; one it cannot
    // read ends the path.
    void numbersAsTheCLocaleReadsThem_data()
    {
        QTest::addColumn<QString>("number");
        // The values sit at the edges of double: the smallest subnormal, the smallest normal and
        // largest finite values, 1e400, which overflows, and 9007199254740993, which is 2^53 + 1
        // and has to be rounded to a neighbour.
        for (const char *text : {"5.", ".5", "+.5e1", "-0", "0.1", "0.3", "1e-5", "7.3125", "123456789.123456789",
                                 "2.2250738585072014e-308", "4.9e-324", "1.7976931348623157e308", "1e400", "9007199254740993",
                                 "0.000000000000000000000000000001234567890123456789"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void numbersAsTheCLocaleReadsThem()
    {
        QFETCH(QString, number);
        bool ok = false;
        const double expected = QLocale::c().toDouble(number, &ok);
        QPainterPath path;
        parsePathData(QStringLiteral("M%1,0 L1,1").arg(number), path);
        // A number that cannot be read leaves even the opening move without a point, so the path
        // must stay empty and the L1,1 after it must not be added.
        if (!ok) {
            QCOMPARE(path.elementCount(), 0);
            return;
        }
        QPainterPath reference;
        // The addition matters for the row -0: 0.0 + -0.0 is +0.0, so the reference holds a
        // positive zero.
        reference.moveTo(QPointF() + QPointF(expected, 0)); // an absolute point is the origin moved
        reference.lineTo(1, 1);
        QCOMPARE(path.elementCount(), reference.elementCount());
        const double x = path.elementAt(0).x, y = reference.elementAt(0).x;
        // The bytes are compared because QCOMPARE on doubles allows a small difference and ==
        // treats 0.0 and -0.0 as equal. Seventeen digits in the message are enough to identify the
        // double.
        QVERIFY2(std::memcmp(&x, &y, sizeof x) == 0, qPrintable(QString::number(x, 'g', 17)));
    }

    // Every path of the document with an id reads as an XML reader reads its data, and every
    // group as the paths inside it joined.
    void everyElementAsTheDocumentReads()
    {
        initChartResources();
        QFile file(QStringLiteral(":/svg/images/teeth_optimized.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&file);
        QMap<QString, QPainterPath> expected;
        QStringList groups;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            // The list is a stack of the open groups. Groups without an id are pushed as empty
            // strings too, so that each end tag removes its own entry.
            if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("g"))
                groups.removeLast();
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString id = attributes.value(QLatin1String("id")).toString();
            if (reader.name() == QLatin1String("g")) {
                groups << id;
                // The entry is made at once so that a group holding no paths is still checked, as
                // an empty outline.
                if (!id.isEmpty())
                    expected[id] = QPainterPath();
            }
            if (reader.name() != QLatin1String("path"))
                continue;
            QPainterPath path;
            parsePathData(attributes.value(QLatin1String("d")).toString(), path);
            // A path belongs to every named group around it, not just the innermost, in document
            // order.
            for (const QString &group : qAsConst(groups))
                if (!group.isEmpty())
                    expected[group].addPath(path);
            if (!id.isEmpty())
                expected[id] = path;
        }
        QVERIFY(!reader.hasError());
        // Guards the loop below, which would pass without checking anything if the map were empty.
        QVERIFY(expected.size() > 400);
        ToothRenderer renderer;
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            if (it.key() != QLatin1String("doc"))
                QVERIFY2(elements(renderer.path(it.key())) == elements(it.value()), qPrintable(it.key()));
    }

    void outlinesAreCachedAlsoWhenMissing()
    {
        ToothRenderer renderer;
        QVERIFY(renderer.isValid());
        // Taken after construction and isValid(), so that any reading done there is not counted.
        const int scans = renderer.documentScans();
        QVERIFY(renderer.path(QStringLiteral("no_such_id")).isEmpty());
        QVERIFY(renderer.path(QStringLiteral("no_such_id")).isEmpty());
        // Two lookups of the missing id cost one scan, which shows that the empty result is
        // remembered as well.
        QCOMPARE(renderer.documentScans(), scans + 1);
        const QPainterPath crown = renderer.path(QStringLiteral("16_crown"));
        QVERIFY(!crown.isEmpty());
        QCOMPARE(renderer.path(QStringLiteral("16_crown")), crown);
        QCOMPARE(renderer.documentScans(), scans + 2);
        // A group's outline joins the paths inside it.
        const QPainterPath group = renderer.path(QStringLiteral("16_group"));
        // Uniting with a null rectangle leaves the group's box unchanged. The boxes of crown, root
        // and line together must make up the same box.
        QCOMPARE(group.boundingRect().united(QRectF()),
                 renderer.path(QStringLiteral("16_group_crown")).boundingRect()
                     .united(renderer.path(QStringLiteral("16_group_root")).boundingRect())
                     .united(renderer.path(QStringLiteral("16_group_line")).boundingRect()));
    }

    void colouredGroupIsRecolouredAndCachedOnce()
    {
        ToothRenderer renderer;
        QImage image = canvas();
        const int scans = renderer.documentScans();
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            renderer.render(&painter, QStringLiteral("16_bridge_left"), QRectF(0, 0, 52, 117), QStringLiteral("#00ff00"));
            renderer.render(&painter, QStringLiteral("16_bridge_left"), QRectF(0, 0, 52, 117), QStringLiteral("#00ff00"));
        }
        QCOMPARE(renderer.documentScans(), scans + 1);
        // The bar runs along the crown from the left edge; its own grey is replaced.
        QCOMPARE(image.pixelColor(2, 99), QColor(Qt::green));
        QCOMPARE(image.pixelColor(40, 99).alpha(), 0);
        {
            QPainter painter(&image);
            renderer.render(&painter, QStringLiteral("16_bridge_left"), QRectF(0, 0, 52, 117), QStringLiteral("#0000ff"));
        }
        // The colour is part of what identifies a cached picture: the same id in blue needs one
        // more scan, where the repeated green needed none.
        QCOMPARE(renderer.documentScans(), scans + 2);
        QCOMPARE(image.pixelColor(2, 99), QColor(Qt::blue));
    }

    // The groups the chart draws in a colour of its own (prostheses, bridges, pontics, locks,
    // links), at their own size, scaled, and narrower than drawn, pixel for pixel as the SVG
    // renderer draws the same group recoloured in the document.
    void recolouredGroupsAsTheSvgRendererDrawsThem_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QSize>("size");
        const QList<QPair<QString, QString>> groups = {
            {QStringLiteral("prostheses_bottom_wide"), QStringLiteral("#c0c0c0")},
            {QStringLiteral("prostheses_bottom_narrow"), QStringLiteral("#fff68f")},
            {QStringLiteral("prostheses_top_wide"), QStringLiteral("#8a2be2")},
            {QStringLiteral("prostheses_top_narrow"), QStringLiteral("#B0B0B0")},
            {QStringLiteral("16_bridge_left"), QStringLiteral("#fff68f")},
            {QStringLiteral("46_bridge_right"), QStringLiteral("#b0b0b0")},
            {QStringLiteral("11_m"), QStringLiteral("#b0b0b0")},
            {QStringLiteral("85_m"), QStringLiteral("#fff68f")},
            {QStringLiteral("lock_top_wide_94"), QStringLiteral("#404040")},
            {QStringLiteral("lock_bottom_narrow_95"), QStringLiteral("#00a000")}};
        for (const auto &group : groups) {
            QSvgRenderer document;
            document.load(recolouredDocument(group.first, group.second));
            // The group's own size comes from the SVG renderer, rounded to whole pixels. An own
            // size of 52 by 117 would be tested at 52 by 117, 104 by 234 and 59 by 114, the last
            // changing the proportions.
            const QSize own = document.boundsOnElement(group.first).size().toSize();
            for (const QSize &size : {own, own * 2, QSize(own.width() + 7, own.height() - 3)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3x%4").arg(group.first, group.second).arg(size.width()).arg(size.height())))
                    << group.first << group.second << size;
        }
        // Every other bridge part, pontic and lock of the document, at its own size and narrower.
        QFile file(QStringLiteral(":/svg/images/teeth_optimized.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        static const QRegularExpression part(QStringLiteral("<g id=\"(\\d+_bridge_(?:left|right)|\\d+_m|lock_\\w+)\""));
        for (auto it = part.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
            const QString id = it.next().captured(1);
            // Ids from the list above already have their rows, so they are not added a second
            // time.
            if (std::any_of(groups.begin(), groups.end(), [&id](const QPair<QString, QString> &group) { return group.first == id; }))
                continue;
            QSvgRenderer document;
            document.load(recolouredDocument(id, QStringLiteral("#8a2be2")));
            const QSize own = document.boundsOnElement(id).size().toSize();
            for (const QSize &size : {own, QSize(own.width() - 5, own.height() + 4)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(id).arg(size.width()).arg(size.height())))
                    << id << QStringLiteral("#8a2be2") << size;
        }
    }
    void recolouredGroupsAsTheSvgRendererDrawsThem()
    {
        QFETCH(QString, id);
        QFETCH(QString, fill);
        QFETCH(QSize, size);
        QSvgRenderer document;
        // An empty array from recolouredDocument() fails to load, so a group that could not be cut
        // out of the document stops the test here.
        QVERIFY(document.load(recolouredDocument(id, fill)));
        QVERIFY(document.elementExists(id));
        QPixmap expected(size);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            document.render(&painter, id, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        ToothRenderer renderer;
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            renderer.render(&painter, id, QRectF(QPointF(0, 0), QSizeF(size)), fill);
        }
        // The reference is drawn into a pixmap and then onto a premultiplied image, so that it has
        // the same format as the drawn image when the two are compared.
        const QImage reference = drawnOnCanvas(expected, size);
        QImage clear(size, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        // Without this check two blank pictures would compare equal and the row would pass with
        // nothing drawn.
        QVERIFY(reference != clear);
        QCOMPARE(drawn, reference);
    }

    void pathIdKeepsItsOwnFill()
    {
        ToothRenderer renderer;
        QImage image = canvas();
        {
            QPainter painter(&image);
            renderer.render(&painter, QStringLiteral("16_crown"), QRectF(0, 0, 52, 34), QStringLiteral("#ff0000"));
        }
        // The id names a single path, not a group, so the red passed in has no effect. The pixel
        // read is the middle of the 52 by 34 target.
        QCOMPARE(image.pixelColor(26, 17), QColor(Qt::white));
    }

    void firstGroupNeverDrawsColoured()
    {
        ToothRenderer renderer;
        QImage image = canvas();
        const int scans = renderer.documentScans();
        {
            QPainter painter(&image);
            renderer.render(&painter, QStringLiteral("doc"), QRectF(0, 0, 52, 117), QStringLiteral("#ff0000"));
            renderer.render(&painter, QStringLiteral("doc"), QRectF(0, 0, 52, 117), QStringLiteral("#ff0000"));
        }
        // Nothing drawn and nothing cached: each call reads the document again.
        QCOMPARE(renderer.documentScans(), scans + 2);
        // Samples every third pixel in both directions, which is enough to notice a drawing
        // without testing each pixel.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        // Only the coloured drawing is refused; the outline of the same id can still be had.
        QVERIFY(!renderer.path(QStringLiteral("doc")).isEmpty());
    }

    void hundredAndFirstPairEvictsLeastRecentlyDrawn()
    {
        ToothRenderer renderer;
        QImage image = canvas();
        QPainter painter(&image);
        auto draw = [&](int i) {
            // The number becomes a six-digit hex colour, so each i is a different pair with the
            // same id: 99 gives #000063 and 100 gives #000064.
            renderer.render(&painter, QStringLiteral("11_tip"), QRectF(0, 0, 44, 117),
                            QStringLiteral("#%1").arg(i, 6, 16, QLatin1Char('0')));
        };
        for (int i = 0; i < 100; ++i)
            draw(i);
        draw(0); // now the most recently drawn
        int scans = renderer.documentScans();
        // The cache holds pairs 0 to 99 at this point. Since 0 was just drawn again, 1 is the
        // oldest and makes room for 100.
        draw(100);
        QCOMPARE(renderer.documentScans(), scans + 1);
        scans = renderer.documentScans();
        // Checked before pair 1, because drawing 1 reads it in again and pushes out another pair.
        draw(0);
        QCOMPARE(renderer.documentScans(), scans);
        draw(1);
        QCOMPARE(renderer.documentScans(), scans + 1);
    }

    void cachedPixmapKeepsItsFirstSize()
    {
        ToothRenderer renderer;
        QImage image = canvas(120, 240);
        QPainter painter(&image);
        renderer.render(&painter, QStringLiteral("11_m"), QRectF(0.4, 0.4, 44, 117), QStringLiteral("#0000ff"));
        const int scans = renderer.documentScans();
        // The same id and colour at twice the width adds no scan: the size is not part of the key,
        // and the picture made for 44 by 117 is stretched.
        renderer.render(&painter, QStringLiteral("11_m"), QRectF(0, 120, 88, 117), QStringLiteral("#0000ff"));
        QCOMPARE(renderer.documentScans(), scans);
        painter.end();
        QCOMPARE(image.pixelColor(22, 105), QColor(Qt::blue));
        // The same spot as above after stretching: x 22 doubles to 44, and y 105 moves down by the
        // target's top, 120.
        QCOMPARE(image.pixelColor(44, 120 + 105), QColor(Qt::blue));
    }
};

// Supplies a main() with a GUI application object, which QPixmap needs. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
