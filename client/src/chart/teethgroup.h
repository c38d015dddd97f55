#pragma once

// The row of a chart scene holding its tooth groups: the upper jaw left to right, the lower jaw
// under it.

#include "client/src/chart/chartbase.h"

class AbstractToothGroup;

class AbstractTeethGroup : public QGraphicsItem
{
public:
    explicit AbstractTeethGroup(QGraphicsItem *parent = nullptr);
    ~AbstractTeethGroup() override;

    void addGroup(quint8 position, AbstractToothGroup *group);
    AbstractToothGroup *group(quint8 position) const { return m_toothGroups.value(position, nullptr); }
    AbstractToothGroup *focusedGroup() const;
    virtual void setActive(bool active);
    bool isActive() const { return m_active; }

    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    int type() const override { return TeethRowType; }

protected:
    bool m_active = true;
    QMap<quint8, AbstractToothGroup *> m_toothGroups;
};

class TeethGroup : public AbstractTeethGroup
{
public:
    TeethGroup(quint8 visit, const ToothDataList &teeth, QObject *renderer, QGraphicsItem *parent = nullptr);
};
