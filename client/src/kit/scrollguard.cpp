#include "client/src/kit/scrollguard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

bool ScrollGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    if (!qobject_cast<QComboBox *>(watched) && !qobject_cast<QAbstractSpinBox *>(watched))
        return false;
    QWidget *widget = static_cast<QWidget *>(watched);
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return !widget->hasFocus();
}
