#pragma once

// Whether a widget shows whole where a user would look for it: inside its window and inside the
// visible area of every widget between them (a scroll area's viewport, a splitter's pane).

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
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

// The application's font at the size of a desktop's (9 pt, smaller than the offscreen platform's)
// while it lives: a title drawn larger than its bar's font is cut only where that font is small.
class DesktopFont
{
public:
    DesktopFont() : m_font(QApplication::font()) { QApplication::setFont(QFont(m_font.family(), 9)); }
    ~DesktopFont() { QApplication::setFont(m_font); }
    DesktopFont(const DesktopFont &) = delete;
    DesktopFont &operator=(const DesktopFont &) = delete;

private:
    QFont m_font;
};

// Empty when, each tab of the bar chosen in turn, its title in the chosen font (bold at
// `pointSize`) fits its tab beside its icon and close button and every tab keeps its place;
// else the first title that is cut or the tab that moved.
inline QString cutChosenTitles(QTabWidget *tabs, qreal pointSize)
{
    QTabBar *bar = tabs->tabBar();
    QFont chosen = bar->font();
    chosen.setBold(true);
    chosen.setPointSizeF(pointSize);
    const QFontMetrics metrics(chosen);
    QList<QRect> places;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QRect tab = bar->tabRect(i);
        if (!bar->rect().contains(tab))
            return QStringLiteral("%1: beyond its bar").arg(tabs->tabText(i));
        int room = tab.width();
        if (!tabs->tabIcon(i).isNull())
            room -= bar->iconSize().width() + 4;
        if (const QWidget *close = bar->tabButton(i, QTabBar::RightSide))
            room = qMin(room, close->geometry().left() - tab.left());
        // Room for the title and the chosen tab's frame.
        const int title = metrics.horizontalAdvance(tabs->tabText(i));
        if (title + 4 > room)
            return QStringLiteral("%1: %2 px in %3").arg(tabs->tabText(i)).arg(title).arg(room);
        if (i == 0)
            for (int j = 0; j < tabs->count(); ++j)
                places << bar->tabRect(j);
        for (int j = 0; j < tabs->count(); ++j)
            if (bar->tabRect(j) != places.at(j))
                return QStringLiteral("%1 moved when %2 was chosen").arg(tabs->tabText(j), tabs->tabText(i));
    }
    return QString();
}

} // namespace LayoutCheck
