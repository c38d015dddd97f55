#include "client/src/billeditor/billtotalsbox.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

bool BillTotalsBox::Look::operator==(const Look &other) const
{
    return rect == other.rect && state == other.state && direction == other.direction && palette == other.palette
           && palette.currentColorGroup() == other.palette.currentColorGroup() && font == other.font
           && text == other.text && textAlignment == other.textAlignment && textColor == other.textColor
           && lineWidth == other.lineWidth && midLineWidth == other.midLineWidth && features == other.features
           && subControls == other.subControls && activeSubControls == other.activeSubControls && style == other.style
           && pixelRatio == other.pixelRatio;
}

BillTotalsBox::Look BillTotalsBox::lookOf(const QStyleOptionGroupBox &option) const
{
    Look look;
    look.rect = option.rect;
    look.state = option.state;
    look.direction = option.direction;
    look.palette = option.palette;
    look.font = font();
    look.text = option.text;
    look.textAlignment = int(option.textAlignment);
    look.textColor = option.textColor;
    look.lineWidth = option.lineWidth;
    look.midLineWidth = option.midLineWidth;
    look.features = int(option.features);
    look.subControls = option.subControls;
    look.activeSubControls = option.activeSubControls;
    look.style = style();
    look.pixelRatio = devicePixelRatioF();
    return look;
}

void BillTotalsBox::paintEvent(QPaintEvent *event)
{
    // A frame alone is one layer of the style's picture on each pixel, the same whether drawn on
    // the window or on a clear picture copied there; a title's antialiased text or a check box
    // blended over the frame is not, and neither may be what a style sheet draws (a window that
    // opens the editor may have one): such a box draws itself.
    const bool ownStyle = style() == QApplication::style() && qApp->styleSheet().isEmpty();
    if (!ownStyle || !title().isEmpty() || isCheckable()) {
        m_drawn = QPixmap();
        QGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const Look look = lookOf(option);
    if (m_drawn.isNull() || !(look == m_look)) {
        // As the group box paints itself, on a clear picture of its size.
        m_drawn = QPixmap(size() * look.pixelRatio);
        m_drawn.setDevicePixelRatio(look.pixelRatio);
        m_drawn.fill(Qt::transparent);
        QStylePainter drawing(&m_drawn, this);
        drawing.drawComplexControl(QStyle::CC_GroupBox, option);
        m_look = look;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}
