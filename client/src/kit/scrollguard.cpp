#include "client/src/kit/scrollguard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace {

bool guarded(QObject *object)
{
    return qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object);
}

} // namespace

bool ScrollGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || !guarded(watched))
        return false;
    QWidget *widget = static_cast<QWidget *>(watched);
    // Combo and spin boxes take the focus from the wheel itself, before any filter sees the turn
    // (so a page scrolled under the pointer would change them after all): they take it from a
    // click or the tab key only.
    if (event->type() == QEvent::Polish && widget->focusPolicy() == Qt::WheelFocus) {
        widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return !widget->hasFocus();
}
