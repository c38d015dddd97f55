#pragma once

// The frame around a bill page's totals. Each keystroke in the bill discount repaints the
// discount, the VAT and the final sum, and the frame shows through their rounded corners, so it
// is repainted beneath them: the style stretches its frame picture over the whole box each time.
// The frame is drawn once for its size and looks, and then copied (a box without a title).

#include <QFont>
#include <QGroupBox>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

class QStyleOptionGroupBox;

class BillTotalsBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Everything the style draws the box from.
    struct Look {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPalette palette;
        QFont font;
        QString text;
        int textAlignment = 0;
        QColor textColor;
        int lineWidth = 0;
        int midLineWidth = 0;
        int features = 0;
        QStyle::SubControls subControls;
        QStyle::SubControls activeSubControls;
        const QStyle *style = nullptr;
        qreal pixelRatio = 1;

        bool operator==(const Look &other) const;
    };
    Look lookOf(const QStyleOptionGroupBox &option) const;

    Look m_look;
    QPixmap m_drawn;
};
