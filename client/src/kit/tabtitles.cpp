#include "client/src/kit/tabtitles.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

namespace TabTitles {

QString chosenBoldSheet(const QTabWidget *tabs, qreal pointSize, int minimumWidth)
{
    QFont chosen = tabs->tabBar()->font();
    chosen.setBold(true);
    chosen.setPointSizeF(pointSize);
    const QFontMetrics metrics(chosen);
    // The title shares its tab with a close button and an icon (a report's check mark), each
    // with its spacing: the bar's size for the normal font leaves no room for the larger title.
    const QTabBar *bar = tabs->tabBar();
    int beside = 0;
    if (tabs->tabsClosable())
        beside += bar->style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, bar) + 4;
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->tabIcon(i).isNull()) {
            beside += bar->iconSize().width() + 4;
            break;
        }
    }
    // A little air on each side of the widest title.
    int width = minimumWidth;
    for (int i = 0; i < tabs->count(); ++i)
        width = qMax(width, metrics.horizontalAdvance(tabs->tabText(i)) + 8 + beside);
    return QStringLiteral("QTabBar::tab { min-width: %1px; }\n"
                          "QTabBar::tab:selected { background: white; font-weight: bold; font-size: %2pt; "
                          "border: 1px solid gray; alignment: center; }")
        .arg(width)
        .arg(pointSize);
}

} // namespace TabTitles
