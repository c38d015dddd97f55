// The manager's time-slot editor as a manager's hands draw a doctor's new schedule: a brush taken,
// a click on a row's time opens the folded rows below it and paints none of its days, and the grid
// given the keyboard back as its window comes to the front paints no cell either; a click on a
// cell paints that one cell, in the brush's colour, for which the pictures of the steps before are
// searched. The firm keeps time-slot schedules (its "WorkSchedule/v3enabled"), set before the
// manager logs in.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QtTest>

namespace {

const QString GridsManagerTitle = QStringLiteral("Juhataja");
const QString GridsRoomTitle = QStringLiteral("Kabineti info");
// The room typed for the brush: each painted cell shows it.
const QString GridsRoom = QStringLiteral("K7");
const QString GridsDoctor = QStringLiteral("Maasikas");

QJsonObject gridsIn(const char *key, const QString &value)
{
    return Walk::in(GridsManagerTitle, key, value);
}

QJsonObject gridsCell(int row, int column)
{
    QJsonObject cell = gridsIn("name", QStringLiteral("slotView"));
    cell.insert(QStringLiteral("row"), row);
    cell.insert(QStringLiteral("column"), column);
    return cell;
}

class ScheduleGridsWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    // The grid's cells on the screen, and the screen as the steps left it before a cell was painted.
    QRect m_cells;
    QList<QPair<QString, QImage>> m_unpainted;

    bool present(const QJsonObject &what) { return m_walk.find(what).value(QLatin1String("found")).toBool(); }

    // The grid's cells that show the brush's room: the painted ones.
    int paintedCells() { return m_walk.find(gridsIn("text", GridsRoom)).value(QLatin1String("count")).toInt(); }

    // Whether the grid shows the row (a folded one is hidden under the shown row above it).
    bool rowShown(int row) { return !Walk::rect(m_walk.find(gridsCell(row, 0)), "rect").isEmpty(); }

    // The first row's time in the grid's times (a whole hour).
    QJsonObject firstTime()
    {
        const int middle = Walk::rect(m_walk.find(gridsCell(0, 0)), "rect").center().y();
        for (int hour = 0; hour < 24; ++hour) {
            const QJsonObject time = gridsIn("text", QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
            const QJsonObject answer = m_walk.find(time);
            const QRect at = Walk::rect(answer, "rect");
            if (answer.value(QLatin1String("class")).toString() == QLatin1String("QHeaderView") && !at.isEmpty()
                && qAbs(at.center().y() - middle) <= 2)
                return time;
        }
        return {};
    }

    // The colours that fill a cell: each on a twentieth of its inside at least (its lines, its
    // letters' edges and a focus frame left out).
    static QSet<QRgb> coloursIn(const QImage &picture, const QRect &cell)
    {
        QHash<QRgb, int> counts;
        const QRect inside = cell.adjusted(2, 2, -2, -2).intersected(picture.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[picture.pixel(x, y)];
        QSet<QRgb> colours;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() * 20 >= inside.width() * inside.height())
                colours.insert(it.key());
        return colours;
    }

    // The pixels of an area near one of the colours: the current cell is drawn a shade off.
    static int pixelsOf(const QImage &picture, const QRect &area, const QSet<QRgb> &colours)
    {
        const auto near = [&](QRgb pixel) {
            for (QRgb colour : colours)
                if (qAbs(qRed(pixel) - qRed(colour)) <= 10 && qAbs(qGreen(pixel) - qGreen(colour)) <= 10
                    && qAbs(qBlue(pixel) - qBlue(colour)) <= 10)
                    return true;
            return false;
        };
        int count = 0;
        const QRect within = area.intersected(picture.rect());
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                count += near(picture.pixel(x, y));
        return count;
    }

    // The editor as the program paints it (Xvfb may show it black), and the grid's cells within it.
    QImage editorPicture()
    {
        return m_walk.picture(m_walk.find(gridsIn("name", QStringLiteral("slotView"))).value(QLatin1String("window")).toObject());
    }
    QRect inEditor(const QRect &onScreen)
    {
        const QJsonObject window = m_walk.find(gridsIn("name", QStringLiteral("slotView"))).value(QLatin1String("window")).toObject();
        return onScreen.translated(-Walk::rect(window, "geometry").topLeft());
    }

    void keepUnpainted(const QString &step)
    {
        m_walk.screenshot(step);
        m_unpainted.append({step, editorPicture()});
    }

private slots:
    void initTestCase()
    {
        WALK_START(m_walk);
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("admin"), "WorkSchedule/v3enabled", true), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("jaan")));
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // "Juhataja", its "Töögraafik": the doctor chosen, "Lisa graafik" of two weeks, the rows
    // folded by the zoom's "−", the brush "Tööaeg" with its room typed into the box it asks (its
    // "Save").
    void aNewScheduleIsOpenWithABrush()
    {
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), GridsManagerTitle}}));
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonWorkSchedule"))));
        QVERIFY(m_walk.click(gridsIn("text", GridsDoctor)));
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonV3newSchedule"))));
        const QJsonObject pattern = gridsIn("name", QStringLiteral("v3patternSelect"));
        QVERIFY(m_walk.click(pattern));
        QVERIFY(m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("Kahenädalane")}}));
        // The second week's days show.
        QVERIFY(m_walk.waitUntil([&] { return !Walk::rect(m_walk.find(gridsCell(0, 13)), "rect").isEmpty(); }));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(gridsIn("name", QStringLiteral("slotView"))).value(QLatin1String("enabled")).toBool(); }));
        QVERIFY(rowShown(1));
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonV3zoomOut"))));
        QVERIFY(m_walk.waitUntil([&] { return !rowShown(1); }));

        // The room's box closes by Esc and by its title bar too, each time asked again by the brush.
        const QJsonObject room = Walk::in(GridsRoomTitle, "class", QStringLiteral("QLineEdit"));
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonV3slotWork"))));
        QVERIFY(m_walk.waitFor(room).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(room));
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonV3slotWork"))));
        QVERIFY(m_walk.closeByTitleBar(GridsRoomTitle));
        QVERIFY(m_walk.waitGone(room));
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonV3slotWork"))));
        QVERIFY(m_walk.typeInto(room, GridsRoom));
        QVERIFY(m_walk.click(Walk::in(GridsRoomTitle, "class", QStringLiteral("QPushButton"))));
        QVERIFY(m_walk.waitGone(room));
        QCOMPARE(paintedCells(), 0);
        const QJsonObject grid = m_walk.waitFor(gridsIn("name", QStringLiteral("slotView")));
        // The cells lie right of the times and below the days.
        const QRect first = Walk::rect(m_walk.find(gridsCell(0, 0)), "rect");
        m_cells = inEditor(Walk::rect(grid, "visible").intersected(QRect(first.topLeft(), QPoint(INT_MAX / 2, INT_MAX / 2))));
        QVERIFY(!m_cells.isEmpty());
        keepUnpainted(QStringLiteral("slot-grid-brush-taken"));
    }

    // A click on the first row's time opens the rows folded below it: no day of it is painted, no
    // cell is chosen.
    void aTimeClickOpensItsRowsAndPaintsNothing()
    {
        QVERIFY(!rowShown(1));
        const QJsonObject time = firstTime();
        QVERIFY2(!time.isEmpty(), "no time beside the first row");
        QVERIFY(m_walk.click(time));
        WALK_VERIFY2(m_walk.waitUntil([&] { return rowShown(1); }, 10000), QStringLiteral("the row below stays folded after a click on the time"));
        keepUnpainted(QStringLiteral("slot-grid-time-clicked"));
        WALK_VERIFY2(paintedCells() == 0, QStringLiteral("%1 cells painted by a click on a row's time").arg(paintedCells()));
        QVERIFY(m_walk.chosenRows(gridsIn("name", QStringLiteral("slotView"))).isEmpty());
    }

    // The session window brought to the front and the editor back by its title bar: the grid, which
    // the time's click gave the keyboard, takes it again and paints no cell.
    void theWindowsActivationPaintsNoCell()
    {
        const QJsonObject grid = gridsIn("name", QStringLiteral("slotView"));
        WALK_VERIFY2(m_walk.find(grid).value(QLatin1String("focus")).toBool(), QStringLiteral("the grid has not the keyboard"));
        const QJsonObject mainWindow{{QStringLiteral("name"), QStringLiteral("MainWindow")}, {QStringLiteral("class"), QStringLiteral("MainWindow")}};
        const QJsonObject manager = m_walk.settledWindow(GridsManagerTitle);
        const QRect frame = Walk::rect(manager, "frame");
        const QRect session = Walk::rect(m_walk.find(mainWindow).value(QLatin1String("window")).toObject(), "frame");
        // A place of the session window that the editor does not cover: its title bar's left end.
        QVERIFY(!session.isEmpty());
        QVERIFY(m_walk.clickAt(QPoint(session.left() + 40, session.top() + 8)));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(mainWindow).value(QLatin1String("window")).toObject().value(QLatin1String("active")).toBool(); }));
        QVERIFY(m_walk.clickAt(QPoint(frame.center().x(), frame.top() + 8)));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(grid).value(QLatin1String("focus")).toBool(); }));
        QVERIFY(m_walk.settledWindow(GridsManagerTitle).value(QLatin1String("active")).toBool());
        keepUnpainted(QStringLiteral("slot-grid-activated"));
        WALK_VERIFY2(paintedCells() == 0, QStringLiteral("%1 cells painted as the window came to the front").arg(paintedCells()));
        QVERIFY(m_walk.chosenRows(grid).isEmpty());
    }

    // A click on a cell paints it, and the screen shows the brush's colour there: the shots of the
    // steps before hold none of it in the grid's cells. The cell clicked last stays chosen, drawn
    // in the choice's colour over the brush's: a second cell takes the choice from the first.
    void aCellClickPaintsItAndTheShotsBeforeHoldNone()
    {
        const QJsonObject cell = gridsCell(1, 2);
        const QJsonObject next = gridsCell(1, 4);
        for (const QJsonObject &clicked : {cell, next}) {
            QVERIFY(m_walk.click(clicked));
            QVERIFY(m_walk.waitUntil([&] { return m_walk.find(clicked).value(QLatin1String("text")).toString() == GridsRoom; }, 10000));
        }
        m_walk.screenshot(QStringLiteral("slot-grid-cell-painted"));
        const QRect painted = inEditor(Walk::rect(m_walk.find(cell), "rect"));
        const QRect chosen = inEditor(Walk::rect(m_walk.find(next), "rect"));
        const QRect empty = inEditor(Walk::rect(m_walk.find(gridsCell(1, 3)), "rect"));
        const QImage editor = editorPicture();
        // The brush's colours, alone and under the choice's: those that fill the two cells and
        // not the empty cell between them.
        QSet<QRgb> brush = coloursIn(editor, painted) + coloursIn(editor, chosen);
        brush.subtract(coloursIn(editor, empty));
        const int brushed = pixelsOf(editor, painted, brush);
        WALK_VERIFY2(brushed > painted.width() * painted.height() / 2,
                     QStringLiteral("the painted cell shows its brush in %1 of its pixels").arg(brushed));
        WALK_VERIFY2(pixelsOf(editor, empty, brush) == 0, QStringLiteral("the empty cell shows the brush"));
        for (const auto &shot : qAsConst(m_unpainted))
            WALK_VERIFY2(pixelsOf(shot.second, m_cells, brush) == 0,
                         QStringLiteral("%1 pixels of the brush in the grid's cells after \"%2\"")
                             .arg(pixelsOf(shot.second, m_cells, brush)).arg(shot.first));
        QCOMPARE(paintedCells(), 2);
    }

    // "Tühista" leaves the new schedule; the editor closes by Esc and by its title bar.
    void theEditorCloses()
    {
        QVERIFY(m_walk.click(gridsIn("name", QStringLiteral("buttonV3reset"))));
        const QJsonObject yes{{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
        QVERIFY(m_walk.waitUntil([&] { return present(yes) || !m_walk.find(gridsIn("name", QStringLiteral("buttonV3reset"))).value(QLatin1String("enabled")).toBool(); }));
        if (present(yes))
            QVERIFY(m_walk.click(yes));
        QVERIFY(m_walk.waitUntil([&] { return !m_walk.find(gridsIn("name", QStringLiteral("buttonV3reset"))).value(QLatin1String("enabled")).toBool(); }));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(gridsIn("name", QStringLiteral("slotView"))));
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), GridsManagerTitle}}));
        QVERIFY(m_walk.waitFor(gridsIn("name", QStringLiteral("buttonWorkSchedule"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.closeByTitleBar(GridsManagerTitle));
        QVERIFY(m_walk.waitGone(gridsIn("name", QStringLiteral("buttonWorkSchedule"))));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(ScheduleGridsWalk)
#include "tst_schedulegrids.moc"
