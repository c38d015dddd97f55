#pragma once

// Paints a planned visit as a 50-pixel card (teeth, description, price, surfaces) and reports
// clicks on its price.

#include <QStyledItemDelegate>

namespace Data { class ToothVisit; }

class TreatmentViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TreatmentViewDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the price is drawn, within an item's rectangle.
    static QRect priceRect(const QRect &item);

signals:
    void priceClicked(const QModelIndex &index);
};
