#pragma once

// The bill editor's three pages under one tab bar. Typing a sum changes one page's title, so
// the bar is mostly asked to repaint a single tab, or only the line its title is drawn in: it
// then draws that tab and those the change reaches, not every tab of the bar, each with its icon
// and text laid out again, and the pane's frame below the bar is not drawn for it.

#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

class BillTabBar : public QTabBar
{
    Q_OBJECT

public:
    using QTabBar::QTabBar;

    // Where a tab's title is drawn: a title that changes while the tab keeps its place and size
    // changes only these pixels.
    QRect titleRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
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
