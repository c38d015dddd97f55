#pragma once

#include <QObject>
#include <QPoint>

#include <optional>

class QEvent;
class QMenu;
class QWidget;

// A click that opens or closes a window on its release changes what lies under the pointer: the
// window just opened, or what lay beneath the list or menu just closed (another doctor's week,
// another patient's visit). A second click at that spot was aimed at what was there before,
// whether it comes as the rest of a double-click or a moment later: so every press is swallowed,
// with its double-click and release, until the pointer has really moved away from the spot of the
// taking click (further than the drag distance; the window system's moves of zero length, sent
// when a window opens or closes under a resting pointer, do not count). Then the guard ends and
// the next press goes through as ever. Nothing here reads a clock.
class SecondClickGuard : public QObject
{
public:
    // spot: the global position of the taking click's release.
    static void arm(QObject *owner, const QPoint &spot);
    static bool isArmed(const QObject *owner);
    // A menu picked with the mouse closes onto what lies beneath it: the release that picks an
    // entry arms a guard of the owner at its spot, before the entry's command runs.
    static void watchMenu(QMenu *menu, QObject *owner);
    ~SecondClickGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SecondClickGuard(QObject *owner, const QPoint &spot);
    static SecondClickGuard *armedOf(const QObject *owner);
    void movedTo(const QPoint &global);
    void finish();

    QPoint m_spot;
    bool m_moved = false;
    bool m_swallowing = false;
    bool m_done = false;
};

// Where the release that a view's clicked() comes from was: recorded as the viewport's release
// arrives, forgotten at its next press and once taken; a click the program makes itself finds none.
class ReleaseSpot : public QObject
{
public:
    explicit ReleaseSpot(QWidget *viewport);
    std::optional<QPoint> take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<QPoint> m_spot;
};
