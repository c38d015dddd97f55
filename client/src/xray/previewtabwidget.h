#pragma once

// The folder poller's tabs: large previews, the picture above its caption.

#include <QTabBar>
#include <QTabWidget>

class PreviewTabBar : public QTabBar
{
    Q_OBJECT

public:
    static constexpr int TabWidth = 300;
    static constexpr int TabHeight = 185;
    static constexpr int IconWidth = 290;
    static constexpr int IconHeight = 150;

    explicit PreviewTabBar(QWidget *parent = nullptr);
    ~PreviewTabBar() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize tabSizeHint(int index) const override;
};

// A tab widget whose bar is a `PreviewTabBar` (only a subclass can replace the bar).
class PreviewTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit PreviewTabWidget(QWidget *parent = nullptr);
    ~PreviewTabWidget() override;
};
