#include "client/src/kit/secondclickguard.h"

#include <QApplication>
#include <QMenu>
#include <QStyleHints>
#include <QtTest>

namespace {

// Counts the presses that reach a widget.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget *widget) { widget->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

// Mouse events through the window system's own path, which moves the pointer to a press
// somewhere else first and tells a double-click from the stamps; each event a while after the
// one before, so that none is part of a double-click unless asked.
class Pointer
{
public:
    Pointer() : m_stamp(QTest::lastMouseTimestamp + ulong(10 * doubleClick())) {}
    ~Pointer() { QTest::lastMouseTimestamp = m_stamp + ulong(4 * doubleClick()); }
    static int doubleClick() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    void send(QWidget *target, QEvent::Type type, const QPoint &at, ulong after = 0)
    {
        m_stamp += after ? after : ulong(2 * doubleClick());
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons();
        qt_handleMouseEvent(target->window()->windowHandle(), target->mapTo(target->window(), at), target->mapToGlobal(at), held,
                            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier, int(m_stamp));
    }
    void click(QWidget *target, const QPoint &at)
    {
        send(target, QEvent::MouseButtonPress, at);
        send(target, QEvent::MouseButtonRelease, at, 40);
    }

private:
    ulong m_stamp;
};

} // namespace

class TestSecondClickGuard : public QObject
{
    Q_OBJECT

private slots:
    // Only a move further than the drag distance from the taking click's spot ends the guard: a
    // hand resting on the mouse trembles by a pixel or two.
    void movesBeyondTheDragDistanceOnly_data()
    {
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<bool>("passes");
        const int drag = QApplication::startDragDistance();
        QTest::newRow("no length") << QPoint(0, 0) << false;
        QTest::newRow("within, both ways") << QPoint(drag / 2, drag - drag / 2) << false;
        QTest::newRow("at the distance") << QPoint(-drag, 0) << false;
        QTest::newRow("one past it") << QPoint(0, drag + 1) << true;
        QTest::newRow("far") << QPoint(120, -60) << true;
    }
    void movesBeyondTheDragDistanceOnly()
    {
        QFETCH(QPoint, moved);
        QFETCH(bool, passes);
        QWidget pad;
        pad.resize(400, 300);
        PressCounter counter(&pad);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        const QPoint spot(200, 150);
        Pointer pointer;
        pointer.send(&pad, QEvent::MouseMove, spot);
        QObject owner;
        SecondClickGuard::arm(&owner, pad.mapToGlobal(spot));
        pointer.send(&pad, QEvent::MouseMove, spot + moved);
        QCOMPARE(SecondClickGuard::isArmed(&owner), !passes);
        // The press at the spot it moved to, and another after it.
        pointer.click(&pad, spot + moved);
        pointer.click(&pad, spot + moved);
        QCOMPARE(counter.presses, passes ? 2 : 0);
    }

    // A swallowed press whose button is held while the pointer moves away keeps its moves and its
    // release from the widget; the press after it goes through.
    void aSwallowedDragStaysSwallowed()
    {
        QWidget pad;
        pad.resize(400, 300);
        pad.setMouseTracking(false);
        PressCounter counter(&pad);
        int moves = 0;
        int releases = 0;
        struct Watch : QObject
        {
            int *moves;
            int *releases;
            Watch(int *m, int *r) : moves(m), releases(r) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::MouseMove)
                    ++*moves;
                if (event->type() == QEvent::MouseButtonRelease)
                    ++*releases;
                return false;
            }
        } watch(&moves, &releases);
        pad.installEventFilter(&watch);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        const QPoint spot(100, 100);
        Pointer pointer;
        pointer.send(&pad, QEvent::MouseMove, spot);
        QObject owner;
        SecondClickGuard::arm(&owner, pad.mapToGlobal(spot));
        moves = 0;
        pointer.send(&pad, QEvent::MouseButtonPress, spot);
        const Qt::MouseButtons held(Qt::LeftButton);
        qt_handleMouseEvent(pad.windowHandle(), spot + QPoint(80, 0), pad.mapToGlobal(spot + QPoint(80, 0)), held, Qt::NoButton,
                            QEvent::MouseMove, Qt::NoModifier, int(QTest::lastMouseTimestamp + ulong(20 * Pointer::doubleClick())));
        pointer.send(&pad, QEvent::MouseButtonRelease, spot + QPoint(80, 0));
        QCOMPARE(counter.presses, 0);
        QCOMPARE(moves, 0);
        QCOMPARE(releases, 0);
        QVERIFY(!SecondClickGuard::isArmed(&owner));
        pointer.click(&pad, spot + QPoint(80, 0));
        QCOMPARE(counter.presses, 1);
    }

    // An entry picked with the mouse closes the menu onto what lies beneath: the press at that
    // spot after it reaches nothing until the pointer moves; a separator closes nothing.
    void aMenuPickGuardsWhatLiesBeneath_data()
    {
        QTest::addColumn<bool>("onEntry");
        QTest::newRow("entry") << true;
        QTest::newRow("separator") << false;
    }
    void aMenuPickGuardsWhatLiesBeneath()
    {
        QFETCH(bool, onEntry);
        QWidget pad;
        pad.resize(500, 400);
        PressCounter counter(&pad);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        QMenu menu(&pad);
        int triggered = 0;
        menu.addSeparator()->setText(QStringLiteral("Visiit"));
        QAction *entry = menu.addAction(QStringLiteral("Lisa visiit"));
        connect(entry, &QAction::triggered, [&triggered] { ++triggered; });
        SecondClickGuard::watchMenu(&menu, &pad);
        menu.popup(pad.mapToGlobal(QPoint(100, 100)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QAction *aimed = onEntry ? entry : menu.actions().first();
        const QPoint inMenu = menu.actionGeometry(aimed).center();
        Pointer pointer;
        pointer.send(&menu, QEvent::MouseMove, inMenu);
        pointer.click(&menu, inMenu);
        QCOMPARE(triggered, onEntry ? 1 : 0);
        QCOMPARE(SecondClickGuard::isArmed(&pad), onEntry);
        if (!onEntry)
            return;
        QVERIFY(!menu.isVisible());
        const QPoint beneath = pad.mapFromGlobal(menu.mapToGlobal(inMenu));
        pointer.click(&pad, beneath);
        QCOMPARE(counter.presses, 0);
        pointer.send(&pad, QEvent::MouseMove, beneath + QPoint(40, 40));
        pointer.click(&pad, beneath + QPoint(40, 40));
        QCOMPARE(counter.presses, 1);
    }
};

QTEST_MAIN(TestSecondClickGuard)
#include "tst_secondclickguard.moc"
