/*
 * Paints and toggles the cells whose index has the user-checkable flag, and hands other cells to
 * QStyledItemDelegate. The overrides ask the same helper, so painting, editing and clicking agree
 * on which cells are check boxes. The state lives in the model's check-state role: a click writes
 * it there and paint() reads it back.
 */
#include "client/src/kit/checkableviewdelegate.h"

#include <QApplication>
#include <QStyleOptionButton>

namespace {
bool userCheckable(const QModelIndex &index)
{
    return index.flags() & Qt::ItemIsUserCheckable;
}
} // namespace

CheckableViewDelegate::CheckableViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void CheckableViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!userCheckable(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Otherwise the style would draw its own indicator as well as the centred one; the background
    // and selection still come from the item.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | QStyle::State_Active;
    switch (Qt::CheckState(index.data(Qt::CheckStateRole).toInt())) {
    case Qt::Unchecked: box.state |= QStyle::State_Off; break;
    case Qt::PartiallyChecked: box.state |= QStyle::State_NoChange; break;
    case Qt::Checked: box.state |= QStyle::State_On; break;
    }
    const int indicatorWidth = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget).width();
    box.rect = option.rect;
    // A cell 100 wide at x = 20 with an indicator 14 wide gets its box at 20 + 50 - 7 = 63.
    box.rect.setLeft(option.rect.left() + option.rect.width() / 2 - indicatorWidth / 2);
    style->drawControl(QStyle::CE_CheckBox, &box, painter, widget);
}

QWidget *CheckableViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    if (!userCheckable(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    return nullptr;
}

bool CheckableViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (!userCheckable(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Other events count as handled, so a press followed by a release toggles once, on the
    // release.
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    const Qt::CheckState state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    // A partially checked cell becomes checked, as an unchecked one does.
    const Qt::CheckState next = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return model->setData(index, int(next), Qt::CheckStateRole);
}
