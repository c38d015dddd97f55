#pragma once

#include <QStyledItemDelegate>

// A user-checkable cell shown as one centred check box, toggled by a click anywhere in the cell.
class CheckableViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckableViewDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
