#pragma once

// Whether a widget shows whole where a user would look for it: inside its window and inside the
// visible area of every widget between them (a scroll area's viewport, a splitter's pane).

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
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

// Empty when every shown section of the header is as wide as its title needs, in the header's
// font bold (the style draws the current column's title bold) with the style's margins; else
// each title that is cut, with its width and the width it needs. The sections in `skip` (one
// that takes what the others leave) are not looked at.
inline QString cutTitles(const QHeaderView *header, const QList<int> &skip = {})
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return QStringLiteral("no model");
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QStringList cut;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || skip.contains(section))
            continue;
        const QString title = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        const int needed = metrics.horizontalAdvance(title) + margins;
        if (header->sectionSize(section) < needed)
            cut << QStringLiteral("%1: %2 < %3").arg(title).arg(header->sectionSize(section)).arg(needed);
    }
    return cut.join(QStringLiteral(", "));
}

} // namespace LayoutCheck
