#include "client/src/billeditor/billgroupbox.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>
#include <vector>

namespace {

// The frames drawn in this run, the last used first, within a budget of bytes: the boxes of an
// editor opened again find theirs. Dropped with the application, before its styles and fonts.
struct Frame {
    BillGroupBox::Look look;
    QPixmap drawn;
};

const qint64 FrameBytes = 16 * 1024 * 1024;

std::vector<Frame> &frames()
{
    static auto *kept = new std::vector<Frame>;
    return *kept;
}

void dropFrames()
{
    frames().clear();
}

qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * 4;
}

const QPixmap *keptFrame(const BillGroupBox::Look &look)
{
    std::vector<Frame> &kept = frames();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->look == look) {
            std::rotate(kept.begin(), it, it + 1);
            return &kept.front().drawn;
        }
    }
    return nullptr;
}

const QPixmap &keepFrame(const BillGroupBox::Look &look, const QPixmap &drawn)
{
    std::vector<Frame> &kept = frames();
    if (kept.empty())
        qAddPostRoutine(dropFrames);
    kept.insert(kept.begin(), Frame{look, drawn});
    qint64 bytes = bytesOf(kept.front().drawn);
    auto end = kept.begin() + 1;
    for (; end != kept.end() && bytes + bytesOf(end->drawn) <= FrameBytes; ++end)
        bytes += bytesOf(end->drawn);
    kept.erase(end, kept.end());
    return kept.front().drawn;
}

} // namespace

bool BillGroupBox::Look::operator==(const Look &other) const
{
    return size == other.size && state == other.state && direction == other.direction && palette == other.palette
           && palette.currentColorGroup() == other.palette.currentColorGroup() && font == other.font
           && text == other.text && textAlignment == other.textAlignment && textColor == other.textColor
           && lineWidth == other.lineWidth && midLineWidth == other.midLineWidth && features == other.features
           && subControls == other.subControls && activeSubControls == other.activeSubControls && style == other.style
           && pixelRatio == other.pixelRatio;
}

BillGroupBox::Look BillGroupBox::lookOf(const QStyleOptionGroupBox &option) const
{
    Look look;
    look.size = size();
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

void BillGroupBox::paintEvent(QPaintEvent *event)
{
    // A frame alone is one layer of the style's picture on each pixel, the same whether drawn on
    // the window or on a clear picture copied there; the title's antialiased text is drawn over
    // it afterwards, as the style draws it over the frame. What a style sheet draws (a window
    // that opens the editor may have one) may be neither, and a style may leave a check box's
    // gap in the frame only while it draws the check box: such a box draws itself.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const bool ownStyle = style() == QApplication::style() && qApp->styleSheet().isEmpty();
    if (!ownStyle || isCheckable() || !(option.subControls & QStyle::SC_GroupBoxFrame)) {
        QGroupBox::paintEvent(event);
        return;
    }
    const Look look = lookOf(option);
    const QPixmap *frame = keptFrame(look);
    if (!frame) {
        // As the group box paints its frame, on a clear picture of its size.
        QPixmap drawn(size() * look.pixelRatio);
        drawn.setDevicePixelRatio(look.pixelRatio);
        drawn.fill(Qt::transparent);
        {
            QStylePainter drawing(&drawn, this);
            QStyleOptionGroupBox alone = option;
            alone.subControls = QStyle::SC_GroupBoxFrame;
            drawing.drawComplexControl(QStyle::CC_GroupBox, alone);
        }
        frame = &keepFrame(look, drawn);
    }
    QStylePainter painter(this);
    // The frame's pixels where the box repaints (a keystroke repaints a few fields of a large
    // box): a copy of the picture's part is the same as the picture clipped.
    if (look.pixelRatio == 1) {
        for (const QRect &part : event->region())
            painter.drawPixmap(part.topLeft(), *frame, part);
    } else {
        painter.drawPixmap(0, 0, *frame);
    }
    option.subControls &= ~QStyle::SubControls(QStyle::SC_GroupBoxFrame);
    if (option.subControls)
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
