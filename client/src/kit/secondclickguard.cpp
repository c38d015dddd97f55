#include "client/src/kit/secondclickguard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees the menu's own presses and releases before the menu acts on them.
class MenuPickWatch : public QObject
{
public:
    MenuPickWatch(QMenu *menu, QObject *owner) : QObject(menu), m_owner(owner) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || !m_owner)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QAction *entry = menu->actionAt(mouse->pos());
            // An entry that runs its command closes the menu; a separator or a sub-menu keeps it.
            if (entry && entry->isEnabled() && !entry->isSeparator() && !entry->menu())
                SecondClickGuard::arm(m_owner, mouse->globalPos());
        }
        return false;
    }

private:
    QPointer<QObject> m_owner;
    bool m_pressed = false;
};

} // namespace

SecondClickGuard *SecondClickGuard::armedOf(const QObject *owner)
{
    if (!owner)
        return nullptr;
    for (QObject *child : owner->children())
        if (auto *guard = dynamic_cast<SecondClickGuard *>(child))
            if (!guard->m_done)
                return guard;
    return nullptr;
}

SecondClickGuard::SecondClickGuard(QObject *owner, const QPoint &spot) : QObject(owner), m_spot(spot)
{
    qApp->installEventFilter(this);
}

SecondClickGuard::~SecondClickGuard()
{
    qApp->removeEventFilter(this);
}

void SecondClickGuard::arm(QObject *owner, const QPoint &spot)
{
    if (!owner)
        return;
    if (SecondClickGuard *armed = armedOf(owner)) {
        // A pick made while the pointer still rests: the new spot is the one to leave.
        armed->m_spot = spot;
        return;
    }
    new SecondClickGuard(owner, spot);
}

bool SecondClickGuard::isArmed(const QObject *owner)
{
    return armedOf(owner) != nullptr;
}

void SecondClickGuard::watchMenu(QMenu *menu, QObject *owner)
{
    if (!menu || !owner)
        return;
    new MenuPickWatch(menu, owner);
    // An entry of a sub-menu closes the whole chain.
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries)
        if (entry->menu())
            watchMenu(entry->menu(), owner);
}

void SecondClickGuard::movedTo(const QPoint &global)
{
    if (!m_moved && (global - m_spot).manhattanLength() > QApplication::startDragDistance())
        m_moved = true;
    if (m_moved && !m_swallowing)
        finish();
}

bool SecondClickGuard::eventFilter(QObject *, QEvent *event)
{
    if (m_moved && !m_swallowing)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Moves with the button of a swallowed press held belong to that press: none reaches a
        // widget, or a view would drag from a cell it never saw pressed.
        movedTo(static_cast<QMouseEvent *>(event)->globalPos());
        return m_swallowing;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_swallowing = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_swallowing)
            return false;
        m_swallowing = false;
        if (m_moved)
            finish();
        return true;
    case QEvent::ContextMenu:
        // The menu a right press brings up at the spot would act on what lies there now.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        return false;
    }
}

void SecondClickGuard::finish()
{
    qApp->removeEventFilter(this);
    // Out of the owner's sight at once: a pick before the deletion arms a guard of its own. It stays
    // the owner's child, so that it goes with the owner should no event loop run again.
    m_done = true;
    deleteLater();
}

ReleaseSpot::ReleaseSpot(QWidget *viewport) : QObject(viewport)
{
    viewport->installEventFilter(this);
}

std::optional<QPoint> ReleaseSpot::take()
{
    std::optional<QPoint> spot;
    spot.swap(m_spot);
    return spot;
}

bool ReleaseSpot::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_spot.reset();
    else if (event->type() == QEvent::MouseButtonRelease)
        m_spot = static_cast<QMouseEvent *>(event)->globalPos();
    return false;
}
