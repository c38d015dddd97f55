#pragma once

// A window timed until the application would have painted it: its event loop delivers what a
// show or a change posted (the polish and layout requests, the window system's expose, the
// updates) and paints, until it has nothing left to do. Offscreen, a repaint() before the expose
// paints nothing.

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace Bench {

// Counts the paints of a widget while it lives.
class Paints : public QObject
{
public:
    explicit Paints(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

    int count() const { return m_count; }

private:
    QWidget *m_widget;
    int m_count = 0;
};

// Runs the event loop until the counted widget has been painted and the loop is idle, at most a
// hundred turns: whether the widget was painted.
inline bool paintUntilIdle(const Paints &paints)
{
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 100; ++turn) {
        const bool busy = loop->processEvents(QEventLoop::AllEvents);
        if (paints.count() > 0 && !busy)
            return true;
    }
    return paints.count() > 0;
}

// Shows `window` and runs its event loop so: whether the window was painted.
inline bool showAndPaint(QWidget *window)
{
    Paints paints(window);
    window->show();
    return paintUntilIdle(paints);
}

} // namespace Bench
