// Where a window opens: centred over its opener and wholly within the free area of the screen,
// at the sizes of the clinics' screens, over openers that reach beyond them.

#include "client/src/kit/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

// Checks the placing rules in two ways: within() and popupWithin() as plain arithmetic on given
// rectangles, and keepWithinScreen() and fitMinimumToScreen() on real windows. The first kind
// gives the same numbers on any machine; the second builds its cases from the primary screen,
// whatever its size.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placedWithinTheScreen_data()
    {
        // framed is the window's size with its title bar, since the whole frame has to fit.
        QTest::addColumn<QSize>("framed");
        QTest::addColumn<QRect>("opener");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        // A 900 x 600 form with a 30-pixel title bar.
        const QSize form(900, 630);
        // The opener's centre is (599, 399), as QRect::center() rounds down. Less half the form,
        // 450 and 315, that gives (149, 84).
        QTest::newRow("1366 x 768, over a session window taller than the screen")
            << form << QRect(0, 0, 1200, 800) << QRect(0, 0, 1366, 768) << QPoint(149, 84);
        // Centring would give y = 668 - 315 = 353, but the form's bottom fits only up to 768 - 630
        // = 138. x stays centred at 639 - 450 = 189.
        QTest::newRow("1366 x 768, over a card placed low: moved up to the screen's bottom")
            << form << QRect(0, 300, 1280, 738) << QRect(0, 0, 1366, 768) << QPoint(189, 138);
        QTest::newRow("1600 x 1000, centred over the card")
            << form << QRect(100, 50, 1280, 900) << QRect(0, 0, 1600, 1000) << QPoint(289, 184);
        // The opener's centre is at x = -300, which would put the form at -750, so x is held at
        // the screen's left edge. y = 349 - 315 = 34 needs no change.
        QTest::newRow("an opener beyond the left edge")
            << form << QRect(-800, 0, 1000, 700) << QRect(0, 0, 1366, 768) << QPoint(0, 34);
        // The screen starts at x = 1366, so the limits have to count from its left edge and not
        // from zero: 1999 - 450 = 1549.
        QTest::newRow("a second screen to the right")
            << form << QRect(1400, 100, 1200, 800) << QRect(1366, 0, 1600, 1000) << QPoint(1549, 184);
        QTest::newRow("larger than the screen: at its top left, the title bar reachable")
            << QSize(1500, 900) << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 768) << QPoint(0, 0);
        // An empty rectangle stands for no opener; the screen's own centre (682, 383) takes its
        // place.
        QTest::newRow("no opener: centred on the screen")
            << form << QRect() << QRect(0, 0, 1366, 768) << QPoint(232, 68);
    }
    void placedWithinTheScreen()
    {
        QFETCH(QSize, framed);
        QFETCH(QRect, opener);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        const QPoint at = WindowPlacement::within(framed, opener, screen);
        QCOMPARE(at, expected);
        // A frame larger than the screen cannot be contained, so for that row only the position is
        // checked.
        if (framed.width() <= screen.width() && framed.height() <= screen.height())
            QVERIFY(screen.contains(QRect(at, framed)));
    }

    // A window that lies within the free area keeps the size and place it was given (a kept
    // geometry); one that reaches beyond it is made to fit and moved onto it.
    void keptWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("given");
        QTest::addColumn<bool>("moved");
        // The cases are measured from the real free area, which need not start at (0, 0).
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize half = room.size() / 2;
        QTest::newRow("within: left where it was")
            << QRect(room.topLeft() + QPoint(10, 40), half) << false;
        QTest::newRow("taller than the screen")
            << QRect(room.topLeft() + QPoint(10, 40), QSize(half.width(), room.height() + 130)) << true;
        // Starts a quarter of the area's height above its bottom and is half the area high, so
        // about half of the window hangs below.
        QTest::newRow("its bottom below the screen's")
            << QRect(room.topLeft() + QPoint(10, room.height() - half.height() / 2), half) << true;
        QTest::newRow("wider than the screen")
            << QRect(room.topLeft() + QPoint(0, 40), QSize(room.width() + 50, half.height())) << true;
    }
    void keptWithinTheScreen()
    {
        QFETCH(QRect, given);
        QFETCH(bool, moved);
        QWidget window;
        window.setGeometry(given);
        // Read back from the window, as pos() of a top-level window counts its frame while
        // setGeometry() places the area inside it.
        const QPoint at = window.pos();
        WindowPlacement::keepWithinScreen(&window);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // pos() is the frame's corner but size() leaves the frame out, so the allowance is added
        // to get the whole outer rectangle.
        const QRect framed(window.pos(), window.size() + WindowPlacement::frameAllowance(&window));
        QVERIFY2(room.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y())
                                                       .arg(framed.width()).arg(framed.height())));
        // The exact place and size matter only for a window that already fitted. For the others,
        // lying within the free area is enough.
        if (!moved) {
            QCOMPARE(window.pos(), at);
            QCOMPARE(window.size(), given.size());
        }
    }

    // A popup list stays at its height under (or above) its field and within the free area across.
    void popupWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("popup");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");
        // Row 1 is unchanged because 200 + 900 = 1100 stays left of 1366. Only x and the width may
        // change; y and the height are the same in every row.
        const QRect screen(0, 0, 1366, 738);
        QTest::newRow("room enough: as placed") << QRect(200, 300, 900, 120) << screen << QRect(200, 300, 900, 120);
        // 479 + 900 = 1379 is 13 past 1366, so x becomes 466. The next row starts at that result
        // and must not move again.
        QTest::newRow("13 px past the right edge: moved left")
            << QRect(479, 300, 900, 120) << screen << QRect(466, 300, 900, 120);
        QTest::newRow("ending at the right edge: as placed")
            << QRect(466, 300, 900, 120) << screen << QRect(466, 300, 900, 120);
        QTest::newRow("above its field, past the edge") << QRect(1100, 20, 420, 200) << screen << QRect(946, 20, 420, 200);
        // The width is cut to the screen's 1366 and x goes to 0, as no other place holds it.
        QTest::newRow("wider than the screen: its width capped")
            << QRect(300, 300, 1500, 120) << screen << QRect(0, 300, 1366, 120);
        // This screen ends at 1366 + 1600 = 2966, so x = 2966 - 900 = 2066.
        QTest::newRow("a second screen to the right")
            << QRect(2700, 100, 900, 120) << QRect(1366, 0, 1600, 1000) << QRect(2066, 100, 900, 120);
        QTest::newRow("beyond a screen's left edge") << QRect(1300, 100, 420, 120) << QRect(1366, 0, 1600, 1000)
                                                     << QRect(1366, 100, 420, 120);
    }
    void popupWithinTheScreen()
    {
        QFETCH(QRect, popup);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::popupWithin(popup, screen), expected);
    }

    // A designed least size that the free area cannot hold with the window's frame gives way to
    // the area; the window then fits it. One that fits is kept.
    void leastSizeGivesWayToTheScreen_data()
    {
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("expected");
        QWidget probe;
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QSize frame = WindowPlacement::frameAllowance(&probe);
        // The largest inner size that still fits once the frame is added. The rows test exactly
        // this size and one pixel beyond it.
        const QSize inner = room - frame;
        QTest::newRow("within: kept") << room / 2 << room / 2;
        QTest::newRow("as much as the room holds: kept") << inner << inner;
        // Width and height give way separately: only the height is cut here, while the width keeps
        // its designed value.
        QTest::newRow("one pixel taller than the room holds")
            << QSize(room.width() / 2, inner.height() + 1) << QSize(room.width() / 2, inner.height());
        QTest::newRow("taller than the screen")
            << QSize(room.width() / 2, room.height() + 120) << QSize(room.width() / 2, inner.height());
        QTest::newRow("wider than the screen")
            << QSize(room.width() + 200, room.height() / 2) << QSize(inner.width(), room.height() / 2);
    }
    void leastSizeGivesWayToTheScreen()
    {
        QFETCH(QSize, least);
        QFETCH(QSize, expected);
        QWidget window;
        window.setMinimumSize(least);
        // Starts larger than the least size, so lowering the minimum alone does not make the
        // window fit.
        window.resize(least + QSize(10, 10));
        // Has to come before keepWithinScreen(), because a widget cannot be made smaller than its
        // minimum size.
        WindowPlacement::fitMinimumToScreen(&window);
        QCOMPARE(window.minimumSize(), expected);
        WindowPlacement::keepWithinScreen(&window);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(room.contains(QRect(window.pos(), window.size() + WindowPlacement::frameAllowance(&window))));
    }
};

// Creates the application object before the tests run; the data functions need it too, as they ask
// for the primary screen and build a widget.
QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
