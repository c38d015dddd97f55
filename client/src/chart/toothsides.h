#pragma once

// The tooth number (a click swaps the permanent and the deciduous tooth of the position) and the
// diagram of the tooth's surfaces, where surface actions are shown and chosen.

#include "client/src/chart/chartbase.h"

class ToothRenderer;

class GraphicsToothNumber : public AbstractToothShapeItem
{
public:
    explicit GraphicsToothNumber(QGraphicsItem *parent = nullptr);
    ~GraphicsToothNumber() override;

    void setTooth(Data::Tooth *tooth) override;
    void updateCursor();
    bool isHovered() const { return m_hovered; }

    int type() const override { return ToothNumberType; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    bool sceneEvent(QEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    bool m_hovered = false;
};

class GraphicsToothSides : public QGraphicsItem
{
public:
    explicit GraphicsToothSides(QObject *renderer, QGraphicsItem *parent = nullptr);
    ~GraphicsToothSides() override;

    void setTooth(Data::Tooth *tooth);
    Data::Tooth *tooth() const { return m_tooth; }
    void rebuild();
    quint8 sideAt(const QPointF &pos) const;
    void updateHover(const QPointF &pos);
    quint8 hoveredSide() const { return m_hoveredSide; }
    QHash<quint8, QPainterPath> sides() const { return m_sides; }
    // The fill of a surface: group 1 over group 2, else transparent.
    QColor sideColor(quint8 side) const;

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    bool sceneEvent(QEvent *event) override;

private:
    void connectMenu(class ToothContextMenu *menu, bool shown);

    quint8 m_hoveredSide = 0;
    QRectF m_rect = QRectF(0, 0, 44, 44);
    ToothRenderer *m_renderer;
    QPainterPath m_shape;
    Data::Tooth *m_tooth = nullptr;
    QHash<quint8, QPainterPath> m_sides;
    quint8 m_lastToothId = 0;
    QMap<quint16, quint8> m_lastSideActions;
};
