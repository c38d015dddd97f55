#pragma once

// The bill editor's three pages under one tab bar. Typing a sum changes one page's title, so
// the bar is mostly asked to repaint a single tab: it then draws that tab and those the change
// reaches, not every tab of the bar, each with its icon and text laid out again.

#include <QTabBar>
#include <QTabWidget>

class BillTabBar : public QTabBar
{
    Q_OBJECT

public:
    using QTabBar::QTabBar;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class BillTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit BillTabs(QWidget *parent = nullptr);
};
