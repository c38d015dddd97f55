#pragma once

#include <QObject>

class QEvent;

// A click that opens or closes a window on its release leaves the second click of a double-click
// to land on whatever lies under the pointer then: the window just opened, or what lay beneath the
// one just closed. The window system delivers that second press as a plain press followed by a
// double-click event: a press within the double-click time of the taking click, the double-click
// and their release are swallowed, wherever they land. A later press ends the guard and goes
// through, so a click after the gesture works as ever.
class SecondClickGuard : public QObject
{
public:
    // takenAt: the timestamp of the taking click's release (QMouseEvent::timestamp).
    static void arm(QObject *owner, ulong takenAt);
    ~SecondClickGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SecondClickGuard(QObject *owner, ulong takenAt);
    bool partOfTheGesture(ulong pressedAt) const;
    void finish();

    const ulong m_takenAt;
    bool m_swallowing = false;
};
