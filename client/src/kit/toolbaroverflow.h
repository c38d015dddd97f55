#pragma once

// A tool bar of a main window that is narrower than its actions: Qt would unfold it in place
// over the window's panels when its extension button is pressed; this shows the actions that
// do not fit in a menu from that button instead.

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QToolBar;

class ToolBarOverflow : public QObject
{
    Q_OBJECT

public:
    // `dispatch` runs an action chosen from the menu that the tool bar does not report itself
    // (one without a tool button: the bar's `actionTriggered` follows every trigger of an action
    // with a button, hidden ones included); actions with a menu of their own show it as a submenu.
    static ToolBarOverflow *install(QToolBar *bar, const std::function<void(QAction *)> &dispatch);

    // The tool bar's actions that are shown but have no room.
    QList<QAction *> hiddenActions() const;
    // The menu of the last press, while it is open.
    QMenu *menu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToolBarOverflow(QToolBar *bar, const std::function<void(QAction *)> &dispatch);
    void showMenu(class QWidget *button);

    QToolBar *m_bar;
    std::function<void(QAction *)> m_dispatch;
    QMenu *m_menu = nullptr;
};
