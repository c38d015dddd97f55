#pragma once

// The occlusion chart's editing controls (the spin box of a canine or first molar, the midline
// sliders, the lower-jaw shift arrows, the sagittal incisors and the face profile) and its
// displays (segment balance, sagittal-gap panel, lip lines and the red midline). The controls
// write every step straight into their record; the displays only read.

#include "client/src/chart/chartbase.h"
#include "client/src/chart/hoverparts.h"

#include <QPixmap>
#include <QPolygonF>
#include <QTransform>

class HSpinBox : public HoverParts<AbstractShapeItem>
{
public:
    explicit HSpinBox(Data::Tooth *tooth, QGraphicsItem *parent = nullptr);
    ~HSpinBox() override;

    QString text() const;
    QPolygonF increaseArrow() const { return m_increase; }
    QPolygonF decreaseArrow() const { return m_decrease; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Part 1 is the increasing arrow, 2 the decreasing one.
    int partAt(const QPointF &pos) const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPolygonF m_increase;
    QPolygonF m_decrease;
};

class HSliderItem : public HoverParts<AbstractShapeItem>
{
public:
    HSliderItem(bool upper, Data::Tooth *jawRecord, QGraphicsItem *parent = nullptr);
    ~HSliderItem() override;

    // Arrows 0 and 1 move the whole midline, 2 and 3 its far end.
    QPainterPath arrow(int index) const { return m_arrows[index]; }
    quint8 mainValue() const;
    quint8 farValue() const;
    bool hasFarValue() const;
    static QString valueText(quint8 value);
    void press(const QPointF &pos);

    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The arrow under pos, the last drawn over the others first.
    int partAt(const QPointF &pos) const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool m_upper;
    QPainterPath m_arrows[4];
};

class HBottomItemMove : public HoverParts<AbstractShapeItem>
{
public:
    HBottomItemMove(bool leftArrow, Data::Tooth *jawRecord, QGraphicsItem *parent = nullptr);
    ~HBottomItemMove() override;

    quint8 value() const { return action(m_leftArrow ? 0 : 1); }
    QString text() const;
    // One move of the pointer from lastX to x, both in item coordinates.
    void moveBy(qreal lastX, qreal x);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void place();

    bool m_leftArrow;
    QTransform m_baseMatrix;
    QPolygonF m_polygon;
};

class HToothGroupSideMove : public HoverParts<AbstractShapeItem>
{
public:
    HToothGroupSideMove(Data::Tooth *incisor, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~HToothGroupSideMove() override;

    void moveBy(qreal lastX, qreal x);
    QPainterPath drawing() const { return m_drawing; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void place();

    QTransform m_baseMatrix;
    double m_offset = 0;
    QPainterPath m_drawing;
};

class HFaceItem : public AbstractShapeItem
{
public:
    explicit HFaceItem(Data::Tooth *jawRecord, QGraphicsItem *parent = nullptr);
    ~HFaceItem() override;

    QRect upperRect() const { return m_upperRect; }
    QRect middleRect() const { return m_middleRect; }
    QRect lowerRect() const { return m_lowerRect; }
    // The handles where the boundaries stand now.
    QRectF upperHandle() const;
    QRectF lowerHandle() const;
    // handle 1 the upper boundary, 2 the lower; y and lastY in item coordinates.
    void drag(int handle, qreal lastY, qreal y);

    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int m_dragHandle = 0;
    QPixmap m_upperPixmap, m_middlePixmap, m_lowerPixmap;
    QRect m_upperRect, m_middleRect, m_lowerRect;
    QRectF m_upperHandle, m_lowerHandle;
};

class HTeethItem : public QGraphicsItem
{
public:
    HTeethItem(const ToothDataList &teeth, QGraphicsItem *parent = nullptr);
    ~HTeethItem() override;

    struct Label
    {
        QString text;
        QColor colour;
        QPointF point;
    };
    // Segment k (1..8): its letter in black, or the balance in blue (above 0) or red.
    Label label(int k) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPixmap m_pixmap;
    QPointF m_labelPoints[8];
    ToothDataList m_teeth;
};

class HToothGroupSide : public QGraphicsItem
{
public:
    HToothGroupSide(Data::Tooth *incisor11, Data::Tooth *incisor21, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~HToothGroupSide() override;

    // The movable incisors: tooth 11 (position 15) and tooth 21 (position 17).
    HToothGroupSideMove *incisor11() const { return m_leftIncisor; }
    HToothGroupSideMove *incisor21() const { return m_rightIncisor; }
    static QString valueText(quint8 value);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    HToothGroupSideMove *m_leftIncisor;
    HToothGroupSideMove *m_rightIncisor;
    double m_height = 0;
    QPainterPath m_lowerPaths[2];
};

class HToothLine : public QGraphicsItem
{
public:
    HToothLine(Data::Tooth *jawRecord, QGraphicsItem *teethRow);
    ~HToothLine() override;

    void setLineVisible(int index, bool visible);
    bool isLineVisible(int index) const { return m_visible[index & 1]; }
    // The bulge of line index from the record: 4 v for line 0, v + 8 for line 1.
    int bulge(int index) const;
    QPainterPath path(int index) const { return m_paths[index & 1]; }
    void updatePath(int index);
    static QColor lineColour(int index);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    bool m_visible[2] = {true, true};
    QPainterPath m_paths[2];
    QGraphicsItem *m_teethRow;
    Data::Tooth *m_tooth;
    quint8 m_drawnValues[2] = {2, 0};
};

class HToothLineVertical : public QGraphicsItem
{
public:
    HToothLineVertical(Data::Tooth *jawRecord, QGraphicsItem *parent = nullptr);
    ~HToothLineVertical() override;

    QPainterPath midline() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath m_midline;
    Data::Tooth *m_tooth;
};
