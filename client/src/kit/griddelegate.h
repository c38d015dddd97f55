#pragma once

#include <QPen>
#include <QStyledItemDelegate>

// Draws chosen edges of each cell as grid lines (the price lists mark column groups with them).
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Edge { Top = 1, Right = 2, Bottom = 4, Left = 8 };

    explicit GridDelegate(QObject *parent = nullptr);

    void setLines(int edges);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_edges = 0;
    QPen m_pen;
};
