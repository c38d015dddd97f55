#include "client/src/billeditor/billtabs.h"

#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolButton>

void BillTabBar::paintEvent(QPaintEvent *event)
{
    const QRegion &dirty = event->region();
    const int current = currentIndex();
    // Tabs reach a pixel into their neighbours, and the current tab is drawn over the tabs
    // beside it: a repaint within the current tab needs no other tab, any other repaint the tabs
    // it touches and those beside them.
    const bool withinCurrent = current >= 0 && dirty.subtracted(QRegion(tabRect(current))).isEmpty();
    const auto reached = [&](int tab) {
        if (!isTabVisible(tab) || (withinCurrent && tab != current))
            return false;
        return dirty.intersects(tabRect(tab).adjusted(-1, -1, 1, 1));
    };
    // A base line, a moved tab and scroll buttons with their torn tab ends are the bar's own
    // drawing; so is a repaint that reaches every tab anyway.
    bool own = drawBase() || isMovable();
    for (const QToolButton *scroll : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        own = own || scroll->isVisible();
    int drawn = 0;
    for (int tab = 0; tab < count(); ++tab)
        drawn += reached(tab) ? 1 : 0;
    if (own || drawn == count()) {
        QTabBar::paintEvent(event);
        return;
    }
    // As the bar draws them: the other tabs, and the current one last, on top.
    QStylePainter painter(this);
    const auto draw = [&](int tab) {
        if (!reached(tab))
            return;
        QStyleOptionTab option;
        initStyleOption(&option, tab);
        if (!(option.state & QStyle::State_Enabled))
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    };
    for (int tab = 0; tab < count(); ++tab) {
        if (tab != current)
            draw(tab);
    }
    if (current >= 0)
        draw(current);
}

QRect BillTabBar::titleRect(int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    // The style centres the title's one line in its text rectangle, fitted (elided) to its width;
    // glyphs reach a little beyond the line's box (accents, antialiased edges).
    const QRect text = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
    const int height = option.fontMetrics.height() + 4;
    const QRect line(text.left() - 2, text.center().y() - height / 2, text.width() + 4, height);
    return line & tabRect(index);
}

BillTabs::BillTabs(QWidget *parent) : QTabWidget(parent)
{
    // As the tab widget makes its own bar.
    auto *bar = new BillTabBar(this);
    bar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    bar->setDrawBase(false);
    setTabBar(bar);
}

void BillTabs::paintEvent(QPaintEvent *event)
{
    // The tab widget draws only the pane's frame, inside the pane: a repaint of the bar above it
    // (a title) has nothing of it to draw.
    if (!documentMode()) {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        if (!event->region().intersects(style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this)))
            return;
    }
    QTabWidget::paintEvent(event);
}

void BillScrollArea::setWidget(QWidget *contents)
{
    // Where QScrollArea::setWidget puts them. A child of a widget not yet shown is not hidden:
    // it shows with its parent, and is not polished before it is needed.
    contents->setParent(viewport());
    m_contents = contents;
}

void BillScrollArea::takeContents()
{
    if (QWidget *contents = m_contents.data()) {
        m_contents = nullptr;
        QScrollArea::setWidget(contents);
    }
}

void BillScrollArea::setVisible(bool visible)
{
    if (visible)
        takeContents();
    QScrollArea::setVisible(visible);
}
