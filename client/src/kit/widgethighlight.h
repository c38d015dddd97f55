#pragma once

#include <QFrame>
#include <QPointer>

// A coloured rounded frame round another widget, pointing at a search match or at a field that
// needs attention. Clicks pass through it to the widgets beneath.
class WidgetHighlight : public QFrame
{
    Q_OBJECT

public:
    // The target's parent widget must lie inside the highlight's parent. Not shown yet.
    WidgetHighlight(QWidget *target, QWidget *parent);
    ~WidgetHighlight() override;

    void setColor(const QColor &color);
    void setMargins(int vertical, int horizontal);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_target;
    int m_horizontalMargin = 5;
    int m_verticalMargin = 5;
};
