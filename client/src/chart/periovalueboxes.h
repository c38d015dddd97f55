#pragma once

// The number boxes of the periodontal chart: the margin and depth values of one tooth face
// (three measuring points each) and the one-number boxes of mobility and gingivitis.

#include "client/src/chart/chartbase.h"

#include <QPainterPath>
#include <QPolygonF>

class QMenu;

class PToothSpinBox : public AbstractToothShapeItem
{
public:
    // a: the buccal face (groups 28/29), else the lingual one (30/31); depth: the box edits the
    // depth of the face, else its margin.
    PToothSpinBox(bool a, bool depth, QGraphicsItem *parent = nullptr);
    ~PToothSpinBox() override;

    bool isDepth() const { return m_depth; }
    quint8 editedGroup() const { return quint8(actionGroup() + (m_depth ? 1 : 0)); }
    bool hasValues() const;
    bool isEmpty() const;
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // The number cell c shows.
    int shownValue(int cell) const;
    QRectF upCell(int cell) const;
    QRectF downCell(int cell) const;
    // The value menu of a cell; each entry holds the value it writes.
    QMenu *createMenu(int cell) const;
    int menuCellAt(const QPointF &pos) const;
    void applyMenuValue(int cell, int value);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    qreal cellWidth() const { return (m_rect.width() - 4) / 3; }

    QRectF m_upCells[3];
    QRectF m_downCells[3];
    QPainterPath m_arrows;
    qreal m_arrowsWidth = -1;
    bool m_depth;
    bool m_collapsed = false;
};

class PToothSpinBoxSmall : public AbstractToothShapeItem
{
public:
    PToothSpinBoxSmall(quint8 group, QGraphicsItem *parent = nullptr);
    ~PToothSpinBoxSmall() override;

    bool isEmpty() const;
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    QRectF frameRect() const;
    QPolygonF upArrow() const;
    QPolygonF downArrow() const;
    // The number shown: the chart-item action's id, 0 when the value has none.
    int shownValue() const;
    virtual QMenu *createMenu() const;
    virtual void applyMenuValue(int data);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    bool sceneEvent(QEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    virtual void drawFrame(QPainter *painter, const QRectF &frame);
    // Steps the value with the arrows; false when the press missed them.
    bool pressArrows(const QPointF &pos);

    QPolygonF m_down;
    QPolygonF m_up;
    bool m_collapsed = false;
};

class PToothSpinBoxSmallExtended : public PToothSpinBoxSmall
{
public:
    PToothSpinBoxSmallExtended(quint8 group, QGraphicsItem *parent = nullptr);

    QMenu *createMenu() const override;
    void applyMenuValue(int data) override;

protected:
    bool sceneEvent(QEvent *event) override;
    void drawFrame(QPainter *painter, const QRectF &frame) override;
};
