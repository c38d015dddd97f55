#pragma once

// The status and work charts (all 32 positions in one row) and the small chart of one visit.

#include "client/src/chart/chartbase.h"

class GraphicsToothItem;
class GraphicsToothSides;

class ToothScene : public AbstractToothScene
{
    Q_OBJECT

public:
    // visit: 0 on the treatment card and the status view, 1 on the visit charts of the plans.
    ToothScene(quint8 visit, const ToothDataList &teeth, QObject *renderer, QObject *parent = nullptr);
};

class VisitScene : public AbstractToothScene
{
    Q_OBJECT

public:
    VisitScene(bool surfaces, const ToothDataList &teeth, QObject *renderer, QObject *parent = nullptr);

    void setTooth(Data::Tooth *tooth);
    GraphicsToothItem *toothItem() const { return m_toothItem; }
    GraphicsToothSides *sidesItem() const { return m_sidesItem; }

private:
    GraphicsToothItem *m_toothItem = nullptr;
    GraphicsToothSides *m_sidesItem = nullptr;
};
