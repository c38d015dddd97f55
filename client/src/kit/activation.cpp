/*
 * Activates the window under a closing one if it is visible and the focus is not elsewhere in the
 * program.
 */
#include "client/src/kit/activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace Activation {

void handBack(QWidget *closing)
{
    QWidget *owner = closing->parentWidget() ? closing->parentWidget()->window() : nullptr;
    if (!owner || owner == closing || !owner->isVisible())
        return;
    // Null when no window of the program has the focus; the owner is then activated too.
    const QWindow *focus = QGuiApplication::focusWindow();
    if (focus && focus != closing->windowHandle())
        return;
    owner->activateWindow();
}

} // namespace Activation
