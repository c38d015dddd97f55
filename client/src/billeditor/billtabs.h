#pragma once

// The bill editor's three pages under one tab bar. Typing a sum changes one page's title, so
// the bar is mostly asked to repaint a single tab, or only the line its title is drawn in: it
// then draws that tab and those the change reaches, not every tab of the bar, each with its icon
// and text laid out again, and the pane's frame below the bar is not drawn for it.

#include "client/src/billeditor/billfields.h"

#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QPair>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class BillTabBar : public QTabBar
{
    Q_OBJECT

public:
    using QTabBar::QTabBar;

    // Where a tab's title is drawn: a title that changes while the tab keeps its place and size
    // changes only these pixels.
    QRect titleRect(int index) const;
    // Repaints a title that changed while its tab kept its place and size.
    void updateTitle(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What a tab's title line is worked out from, but its text: the style lays the title out in
    // the tab's place beside its icon and buttons whatever it says, and a tab typed into keeps
    // all of these from keystroke to keystroke.
    struct TitlePlace {
        QRect tab;
        bool current = false;
        QSize iconSize;
        qint64 icon = 0;
        QFont font;
        const QStyle *style = nullptr;
        int shape = 0;
        bool documentMode = false;
        QSize leftButton;
        QSize rightButton;

        bool operator==(const TitlePlace &other) const;
    };
    TitlePlace titlePlace(int index) const;

    mutable QVector<QPair<TitlePlace, QRect>> m_titleRects;

    // What a tab's option, which the style draws its shape from, is made of (but its title,
    // drawn over the shape): read from the bar, without laying the tab out.
    struct ShapeLook {
        TitlePlace place;
        QRect title;
        int index = 0;
        int count = 0;
        quint64 shownTabs = 0;
        bool enabled = false;
        bool active = false;
        bool focus = false;
        QPalette palette;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize size;
        const QWidget *corners[2] = {nullptr, nullptr};
        qreal pixelRatio = 1;

        bool operator==(const ShapeLook &other) const;
    };
    ShapeLook shapeLook(int index, const QRect &title) const;
    // Whether the current tab's shape covers its title line whatever lies beneath.
    bool shapeCoversTitle(int index, const QRect &title);

    AloneRepaint *m_alone = new AloneRepaint(this, AloneRepaint::AnyEvent);
    bool m_shapeKnown = false;
    ShapeLook m_shapeLook;
    bool m_shapeCovers = false;
};

class BillTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit BillTabs(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A page's scroll area. Taking its contents measures the whole page's minimum size; the form
// gives them while the page is still being built, before the opening fills and hides its parts,
// so that the page was measured once for nothing. The contents are placed in the area at once
// and taken when the area is first shown, measured then as the user sees them.
class BillScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

    // For the form: hides QScrollArea::setWidget.
    void setWidget(QWidget *contents);
    // Takes the contents given now, not at the first show.
    void takeContents();
    void setVisible(bool visible) override;

private:
    QPointer<QWidget> m_contents;
};
