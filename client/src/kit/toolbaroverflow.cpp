#include "client/src/kit/toolbaroverflow.h"
#include "client/src/kit/secondclickguard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

const char *const ExtensionButton = "qt_toolbar_ext_button";

} // namespace

ToolBarOverflow *ToolBarOverflow::install(QToolBar *bar, const std::function<void(QAction *)> &dispatch)
{
    return new ToolBarOverflow(bar, dispatch);
}

ToolBarOverflow::ToolBarOverflow(QToolBar *bar, const std::function<void(QAction *)> &dispatch)
    : QObject(bar), m_bar(bar), m_dispatch(dispatch)
{
    // The layout connects the button to its unfolding again at every relayout: the presses are
    // taken before they reach the button instead.
    if (QToolButton *button = bar->findChild<QToolButton *>(QLatin1String(ExtensionButton)))
        button->installEventFilter(this);
}

QList<QAction *> ToolBarOverflow::hiddenActions() const
{
    QList<QAction *> hidden;
    for (QAction *action : m_bar->actions()) {
        QWidget *widget = m_bar->widgetForAction(action);
        if (action->isVisible() && !action->isSeparator() && widget && !widget->isVisible())
            hidden << action;
    }
    return hidden;
}

bool ToolBarOverflow::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            showMenu(button);
        return true;
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            showMenu(button);
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    default:
        return false;
    }
}

void ToolBarOverflow::showMenu(QWidget *button)
{
    QMenu menu(button);
    for (QAction *action : hiddenActions())
        menu.addAction(action);
    if (menu.isEmpty())
        return;
    connect(&menu, &QMenu::triggered, this, [this](QAction *action) {
        // An entry of a submenu reaches its own handler. An action with a tool button of its
        // own, hidden or not, is reported by the bar itself (the button follows every trigger of
        // its action): dispatching it here too would run it twice, and a command that toggles
        // its window would open and close it at once.
        if (m_bar->actions().contains(action) && m_dispatch
            && !qobject_cast<QToolButton *>(m_bar->widgetForAction(action)))
            m_dispatch(action);
    });
    m_menu = &menu;
    // It opens over the window's main view, onto which an entry picked with the mouse closes it.
    SecondClickGuard::watchMenu(&menu, m_bar);
    // Above a tool bar at the bottom of the window, below one at the top.
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    const QPoint above = button->mapToGlobal(QPoint(0, -menu.sizeHint().height()));
    const bool atBottom = m_bar->parentWidget() && m_bar->y() > m_bar->parentWidget()->height() / 2;
    QPointer<ToolBarOverflow> self(this);
    menu.exec(atBottom ? above : below);
    if (self)
        m_menu = nullptr;
}
