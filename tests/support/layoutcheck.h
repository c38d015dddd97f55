#pragma once

// Whether a widget shows whole where a user would look for it: inside its window and inside the
// visible area of every widget between them (a scroll area's viewport, a splitter's pane).

#include <QRect>
#include <QString>
#include <QWidget>

namespace LayoutCheck {

// Empty when the widget is shown and lies wholly inside each of its ancestors up to its window;
// else which ancestor cuts it and how.
inline QString cutOff(const QWidget *widget)
{
    if (!widget->isVisible())
        return QStringLiteral("%1 is hidden").arg(widget->objectName());
    const QWidget *window = widget->window();
    const QRect own(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
        const QRect area(above->mapTo(window, QPoint(0, 0)), above->size());
        if (!area.contains(own)) {
            const auto text = [](const QRect &r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            return QStringLiteral("%1 (%2) is cut by %3 %4 (%5)")
                .arg(widget->objectName(), text(own), QString::fromLatin1(above->metaObject()->className()),
                     above->objectName(), text(area));
        }
        if (above == window)
            break;
    }
    return QString();
}

} // namespace LayoutCheck
