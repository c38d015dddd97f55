#pragma once

// One tooth position of a chart: the tooth picture with its number and surfaces, laid out and
// linked to its left neighbour; it follows hover, focus and the chart event.

#include "client/src/chart/chartbase.h"

class GraphicsToothItem;
class GraphicsToothNumber;
class GraphicsToothSides;

class AbstractToothGroup : public QGraphicsItem
{
public:
    explicit AbstractToothGroup(QGraphicsItem *parent = nullptr);
    ~AbstractToothGroup() override;

    virtual void updateChildren(bool deciduous);
    virtual void setActive(bool active);
    virtual void updateLayout() = 0;
    virtual void setPreviousGroup(AbstractToothGroup *group);
    virtual void setTooth(Data::Tooth *tooth);

    Data::Tooth *tooth() const { return m_tooth; }
    bool isActive() const { return m_active; }
    AbstractToothGroup *nextGroup() const { return m_nextGroup; }
    AbstractToothGroup *previousGroup() const { return m_previousGroup; }
    void setAction(quint8 actionGroup, quint8 sideId, quint8 action);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return ToothGroupType; }

protected:
    bool sceneEvent(QEvent *event) override;
    void setGroupRect(const QRectF &rect);

    bool m_active = true;
    AbstractToothGroup *m_nextGroup = nullptr;
    AbstractToothGroup *m_previousGroup = nullptr;
    QRectF m_rect;
    Data::Tooth *m_tooth = nullptr;
    quint8 m_lastToothId = 0;
};

class ToothGroup : public AbstractToothGroup
{
public:
    ToothGroup(quint8 visit, Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~ToothGroup() override;

    void updateLayout() override;
    void setActive(bool active) override;

    GraphicsToothItem *toothItem() const { return m_toothItem; }
    GraphicsToothNumber *numberItem() const { return m_number; }
    GraphicsToothSides *sidesItem() const { return m_sides; }
    bool isVisit() const { return m_visit; }

    // The drag payload of a visit chart: the record in its stream form.
    static QByteArray dragPayload(const Data::Tooth &tooth);
    // Marks drags that started in this process: a drop target refuses a payload of another
    // program, which could carry any record. Random per process, under `DragOriginFormat`.
    static QByteArray dragOrigin();
    static const QString DragOriginFormat;
    // A visit tooth with recorded actions is dragged once the pointer moved this far.
    bool canStartDrag(const QPointF &moved) const;

protected:
    bool sceneEvent(QEvent *event) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void startDrag(QWidget *widget);

    GraphicsToothItem *m_toothItem;
    GraphicsToothNumber *m_number;
    GraphicsToothSides *m_sides;
    bool m_visit;
};
