/*
 * Draws each visit as a card and turns a mouse release over the price into a signal. The visit is
 * read from the model's edit role at each paint, so the delegate keeps no state. Drawing and hit
 * testing both ask priceRect, so the area that reacts is the area where the price stands.
 */
#include "client/src/tooth/treatmentviewdelegate.h"

#include "data/records/toothvisit.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TreatmentViewDelegate::TreatmentViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize TreatmentViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), 50};
}

QRect TreatmentViewDelegate::priceRect(const QRect &item)
{
    // For an item with top 0 and right edge 299 this gives x 189 to 293 and y 5 to 24.
    return QRect(QPoint(item.right() - 110, item.top() + 5), QPoint(item.right() - 6, item.top() + 24));
}

void TreatmentViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (index.row() < 0 || value.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Data::ToothVisit visit = value.value<Data::ToothVisit>();
    const QRect r = option.rect;
    // The font and pen set below must not reach the next item, so the painter is restored at the
    // end.
    painter->save();
    painter->fillRect(r, Qt::white);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 3)), option.palette.highlight());
    QFont font = painter->font();
    font.setPixelSize(14);
    font.setWeight(75);
    painter->setFont(font);
    const int x0 = r.left() + 5;
    const int y0 = r.top() + 5;
    const QString teeth = visit.toothListText();
    const QString shown = teeth.isEmpty() ? tr("Üldine") : teeth;
    // Each tooth gets 21 pixels, so three teeth make a box of 63; the general caption is measured
    // instead.
    const int w = teeth.isEmpty() ? QFontMetrics(font).horizontalAdvance(shown) + 4 : 21 * visit.toothList().size();
    const QRect box(QPoint(x0, y0), QPoint(x0 + w - 1, y0 + 19));
    painter->drawText(box, Qt::AlignCenter, shown);
    painter->drawText(QRect(QPoint(x0 + w + 10, y0), QPoint(r.right() - 5, y0 + 19)), Qt::AlignLeft | Qt::AlignVCenter,
                      visit.comment());
    painter->drawText(priceRect(r), Qt::AlignRight | Qt::AlignVCenter,
                      tr("%1 EUR").arg(QString::number(visit.hkTotal(), 'f', 2)));
    const QString sides = visit.sidesJoined();
    if (!sides.isEmpty())
        painter->drawText(QRect(QPoint(x0 + w - 20, y0 + 21), QPoint(x0 + w - 20 + (r.right() - r.left()) - 30, y0 + 40)),
                          Qt::AlignLeft | Qt::AlignVCenter, tr("pinnad: %1").arg(sides));
    painter->setPen(QPen(QColor(QStringLiteral("#000000")), 1));
    painter->drawRect(box.adjusted(-2, -2, 2, 2));
    painter->drawRect(QRect(r.topLeft(), QPoint(r.right() - 1, r.bottom() - 3)));
    painter->restore();
}

bool TreatmentViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // Other events are reported as unhandled; a release counts as handled even when it misses the
    // price.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const QPoint at = static_cast<QMouseEvent *>(event)->localPos().toPoint();
    if (priceRect(option.rect).contains(at))
        emit priceClicked(index);
    return true;
}
