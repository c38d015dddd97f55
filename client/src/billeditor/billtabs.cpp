#include "client/src/billeditor/billtabs.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolButton>

bool BillTabBar::ShapeLook::operator==(const ShapeLook &other) const
{
    return place == other.place && title == other.title && index == other.index && count == other.count
           && shownTabs == other.shownTabs           && enabled == other.enabled && active == other.active && focus == other.focus && palette == other.palette
           && palette.currentColorGroup() == other.palette.currentColorGroup() && direction == other.direction
           && size == other.size && corners[0] == other.corners[0] && corners[1] == other.corners[1]
           && pixelRatio == other.pixelRatio;
}

BillTabBar::ShapeLook BillTabBar::shapeLook(int index, const QRect &title) const
{
    ShapeLook look;
    look.place = titlePlace(index);
    look.title = title;
    look.index = index;
    look.count = count();
    // Where a tab stands among those shown (first, middle, last, alone) is drawn.
    for (int tab = 0; tab < qMin(count(), 64); ++tab)
        look.shownTabs |= isTabVisible(tab) ? quint64(1) << tab : 0;
    look.enabled = isEnabled() && isTabEnabled(index);
    look.active = isActiveWindow();
    look.focus = hasFocus();
    look.palette = palette();
    look.direction = layoutDirection();
    look.size = size();
    // The tab widget's corner widgets beside the bar.
    if (const auto *tabs = qobject_cast<const QTabWidget *>(parentWidget())) {
        int corner = 0;
        for (Qt::Corner at : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
            const QWidget *widget = tabs->cornerWidget(at);
            look.corners[corner++] = widget && widget->isVisible() ? widget : nullptr;
        }
    }
    look.pixelRatio = devicePixelRatioF();
    return look;
}

bool BillTabBar::shapeCoversTitle(int index, const QRect &title)
{
    // A tab under the mouse is drawn as hovered, which the bar alone knows.
    if (testAttribute(Qt::WA_UnderMouse))
        return false;
    const ShapeLook look = shapeLook(index, title);
    if (m_shapeKnown && m_shapeLook == look)
        return m_shapeCovers;
    // The tab's shape as the bar paints it.
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const bool covers = AloneRepaint::coversWhateverBeneath(size(), look.pixelRatio, title, [this, &option](QPainter &painter) {
        style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
    });
    m_shapeKnown = true;
    m_shapeLook = look;
    m_shapeCovers = covers;
    return covers;
}

void BillTabBar::updateTitle(int index)
{
    const QRect title = titleRect(index);
    // The current tab alone is drawn within it (see paintEvent); where its shape covers the line,
    // the window and the tab widget need not paint beneath it.
    bool own = drawBase() || isMovable();
    for (const QToolButton *scroll : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        own = own || scroll->isVisible();
    if (!own && index == currentIndex() && isTabVisible(index) && AloneRepaint::wholeShown(this)
        && shapeCoversTitle(index, title))
        m_alone->repaint(title);
    else
        update(title);
}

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

bool BillTabBar::TitlePlace::operator==(const TitlePlace &other) const
{
    return tab == other.tab && current == other.current && iconSize == other.iconSize && icon == other.icon
           && font == other.font && style == other.style && shape == other.shape
           && documentMode == other.documentMode && leftButton == other.leftButton && rightButton == other.rightButton;
}

BillTabBar::TitlePlace BillTabBar::titlePlace(int index) const
{
    TitlePlace place;
    place.tab = tabRect(index);
    place.current = index == currentIndex();
    place.iconSize = iconSize();
    place.icon = tabIcon(index).cacheKey();
    place.font = font();
    place.style = style();
    place.shape = int(shape());
    place.documentMode = documentMode();
    const QWidget *left = tabButton(index, LeftSide);
    const QWidget *right = tabButton(index, RightSide);
    place.leftButton = left ? left->size() : QSize();
    place.rightButton = right ? right->size() : QSize();
    return place;
}

QRect BillTabBar::titleRect(int index) const
{
    // Laying the tab out elides its title for the option: a place known already is taken as it was.
    const TitlePlace place = titlePlace(index);
    if (index < m_titleRects.size() && m_titleRects.at(index).first == place)
        return m_titleRects.at(index).second;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    // The style centres the title's one line in its text rectangle, fitted (elided) to its width;
    // glyphs reach a little beyond the line's box (accents, antialiased edges).
    const QRect text = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this);
    const int height = option.fontMetrics.height() + 4;
    const QRect line(text.left() - 2, text.center().y() - height / 2, text.width() + 4, height);
    if (m_titleRects.size() < count())
        m_titleRects.resize(count());
    m_titleRects[index] = qMakePair(place, line & place.tab);
    return m_titleRects.at(index).second;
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
