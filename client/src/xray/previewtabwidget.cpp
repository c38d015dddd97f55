/*
 * Paints tabs of one fixed size, with the preview centred above the caption. The style draws only
 * the tab's shape; picture and text are placed by hand in `paintEvent()`.
 */
#include "client/src/xray/previewtabwidget.h"

#include <QPainter>
#include <QStyleOptionTab>

PreviewTabBar::PreviewTabBar(QWidget *parent)
    : QTabBar(parent)
{
}

PreviewTabBar::~PreviewTabBar() = default;

QSize PreviewTabBar::tabSizeHint(int) const
{
    return QSize(TabWidth, TabHeight);
}

void PreviewTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int index = 0; index < count(); ++index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        const QRect tab = tabRect(index);
        option.rect = tab;
        option.icon = tabIcon(index);
        option.iconSize = QSize(IconWidth, IconHeight);
        option.text = tabText(index);
        // The picture takes pixels 5 to 154 from the top, with (300 - 290) / 2 = 5 at each side;
        // the caption gets the last 30 of the 185.
        const QRect iconRect(tab.left() + (tab.width() - IconWidth) / 2, tab.top() + 5, IconWidth, IconHeight);
        const QRect textRect(tab.left(), tab.top() + 155, tab.width(), tab.bottom() - (tab.top() + 155) + 1);
        painter.save();
        style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
        if (!option.icon.isNull())
            option.icon.paint(&painter, iconRect, Qt::AlignTop | Qt::AlignHCenter, QIcon::Normal, QIcon::Off);
        painter.setPen(option.palette.color(QPalette::Current, QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignTop | Qt::AlignHCenter, option.text);
        painter.restore();
    }
}

PreviewTabWidget::PreviewTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    // `QTabWidget` requires its bar to be replaced before the first page is added, hence in the
    // constructor.
    setTabBar(new PreviewTabBar(this));
}

PreviewTabWidget::~PreviewTabWidget() = default;
