#include "client/src/kit/tabtitles.h"

#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>

namespace TabTitles {

QString chosenBoldSheet(const QTabWidget *tabs, qreal pointSize, int minimumWidth)
{
    QFont chosen = tabs->tabBar()->font();
    chosen.setBold(true);
    chosen.setPointSizeF(pointSize);
    const QFontMetrics metrics(chosen);
    // A little air on each side of the widest title.
    int width = minimumWidth;
    for (int i = 0; i < tabs->count(); ++i)
        width = qMax(width, metrics.horizontalAdvance(tabs->tabText(i)) + 8);
    return QStringLiteral("QTabBar::tab { min-width: %1px; }\n"
                          "QTabBar::tab:selected { background: white; font-weight: bold; font-size: %2pt; "
                          "border: 1px solid gray; alignment: center; }")
        .arg(width)
        .arg(pointSize);
}

} // namespace TabTitles
