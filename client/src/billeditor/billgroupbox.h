#pragma once

// The group boxes of the bill pages. The style stretches its frame picture over the whole box
// each time a box is painted: every opening paints each box of its page, and each keystroke in
// the bill discount repaints the totals' frame beneath the discount, the VAT and the final sum,
// which show it through their rounded corners. A frame is drawn once for its size and looks, kept
// for the boxes of every editor of the run, and copied; the style draws the title and the check
// box over it as a plain group box does.

#include <QFont>
#include <QGroupBox>
#include <QPalette>
#include <QStyle>

class QStyleOptionGroupBox;

class BillGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

    // Everything the style draws a box's frame from.
    struct Look {
        QSize size;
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look lookOf(const QStyleOptionGroupBox &option) const;
};
