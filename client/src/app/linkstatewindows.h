#pragma once

// The lost link told in every window a user saves from, not only over the calendar: a maximised
// treatment card or bill editor hides the session window, and its user learnt of the loss only
// when "Salvesta" failed. The session window's bar is the one state; each saving window shows a
// copy of it along its top edge while the link is down, its own contents moved down below it.

#include <QObject>
#include <QPointer>

class LinkStateBar;
class QWidget;

class LinkStateWindows : public QObject
{
    Q_OBJECT

public:
    // Watches every window the application shows from now on; `reference` is the session
    // window's bar, which the copies follow.
    explicit LinkStateWindows(LinkStateBar *reference, QObject *parent = nullptr);

    // Whether a top-level window is one a user saves from.
    static bool isSavingWindow(const QWidget *window);
    // The copy a saving window shows once it has been shown; null before and for other windows.
    static LinkStateBar *barOf(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach(QWidget *window);
    static void place(QWidget *window, LinkStateBar *bar);

    QPointer<LinkStateBar> m_reference;
};
