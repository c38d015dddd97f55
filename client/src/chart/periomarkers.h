#pragma once

// The drawn markers of the periodontal chart: the arcs and gap lines between two teeth, the
// arrows, the measurement rectangles and the furcations of one tooth.

#include "client/src/chart/chartbase.h"
#include "client/src/chart/hoverparts.h"

class QMenu;
class ToothRenderer;

// The chart-item actions of a group, keyed by id, and the same in ascending id order.
QHash<quint8, Data::ToothActions> periodontalActions(quint8 actionGroup);
QList<Data::ToothActions> sortedPeriodontalActions(quint8 actionGroup);
// The chart-item action of a group with that id (an empty action when there is none).
Data::ToothActions periodontalAction(quint8 actionGroup, quint8 actionId);

// What the arc and the gap lines share: two neighbouring teeth and the side each records on.
class PBetweenTeethItem : public HoverParts<QGraphicsItem>
{
public:
    PBetweenTeethItem(quint8 actionGroup, Data::Tooth *first, Data::Tooth *second, const QRectF &rect,
                      QGraphicsItem *parent);

    // The face turned to the midline is side 3, the one turned away side 5.
    static quint8 firstSide(const Data::Tooth *first);
    static quint8 secondSide(const Data::Tooth *second);
    quint8 firstSide() const { return m_firstSide; }
    quint8 secondSide() const { return m_secondSide; }
    quint8 value() const;

    QRectF boundingRect() const override { return m_rect; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    QPen markerPen() const;

    QRectF m_rect;
    quint8 m_actionGroup;
    quint8 m_firstSide;
    quint8 m_secondSide;
    Data::Tooth *m_first;
    Data::Tooth *m_second;
};

class PToothArc : public PBetweenTeethItem
{
public:
    PToothArc(Data::Tooth *first, Data::Tooth *second, QGraphicsItem *parent = nullptr);
    ~PToothArc() override;

    void setWidth(qreal width);
    bool isEmpty() const;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

class PToothLines : public PBetweenTeethItem
{
public:
    PToothLines(Data::Tooth *first, Data::Tooth *second, QGraphicsItem *parent = nullptr);
    ~PToothLines() override;

    // Whether the lines are drawn at all (a prosthesis or a missing tooth hides them).
    bool isShown() const;
    QPainterPath shape() const override { return m_path; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath m_path;
    QLineF m_lines[2];
};

class PToothArrow : public HoverParts<AbstractToothShapeItem>
{
public:
    PToothArrow(bool f, QGraphicsItem *parent = nullptr);
    ~PToothArrow() override;

    quint8 side() const { return m_side; }
    bool pointsDown() const;
    QPolygonF triangle() const;
    QMenu *createMenu() const;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    quint8 m_side;
};

class PToothRect : public HoverParts<AbstractToothShapeItem>
{
public:
    PToothRect(quint8 group, QGraphicsItem *parent = nullptr);
    ~PToothRect() override;

    void setTooth(Data::Tooth *tooth) override;
    QPolygonF sidePolygon(quint8 side) const { return side < 6 ? m_sides[side] : QPolygonF(); }
    // The first of the sides 2..5 under pos, -1 for none.
    int sideAt(const QPointF &pos) const;
    int hoverSide() const { return hoveredPart(); }
    // The text drawn in a side: the letter for group 27, else the action's name when it is a number.
    QString sideText(quint8 side) const;
    QMenu *createMenu() const;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    int partAt(const QPointF &pos) const override { return sideAt(pos); }
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    struct SideLook
    {
        QColor colour;
        QString text;
        const SharedToothData *catalogue = nullptr;
        quint8 value = 0;
        bool valid = false;
    };
    SideLook sideLook(quint8 side) const;

    quint8 m_menuSide = 0;
    QPolygonF m_sides[6];
    mutable SideLook m_looks[6];
};

class PToothFurcations : public HoverParts<AbstractToothShapeItem>
{
public:
    PToothFurcations(QObject *renderer, QGraphicsItem *parent = nullptr);
    ~PToothFurcations() override;

    void setTooth(Data::Tooth *tooth) override;
    QString image() const { return m_image; }
    bool isTwoRooted() const { return m_twoRooted; }
    QMap<quint8, QPainterPath> regions() const { return m_regions; }
    bool isRegionFilled(quint8 key) const;
    quint8 regionAt(const QPointF &pos) const;
    void pressRegion(quint8 key);
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    int partAt(const QPointF &pos) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    ToothRenderer *m_renderer;
    QMap<quint8, QPainterPath> m_regions;
    QString m_image;
    bool m_twoRooted = false;
};
