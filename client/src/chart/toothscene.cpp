/*
 * Sets up two kinds of chart scene: one hands all its teeth to a single group item, the other
 * holds one item whose tooth is swapped in through setTooth.
 */
#include "client/src/chart/toothscene.h"

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothsides.h"

ToothScene::ToothScene(quint8 visit, const ToothDataList &teeth, QObject *renderer, QObject *parent)
    : AbstractToothScene(teeth, parent)
{
    setTeethGroup(new TeethGroup(visit, teeth, renderer));
}

VisitScene::VisitScene(bool surfaces, const ToothDataList &teeth, QObject *renderer, QObject *parent)
    : AbstractToothScene(teeth, parent)
{
    // Exactly one of the two items is made; the other pointer stays null, and setTooth picks its
    // branch by that.
    if (surfaces) {
        m_sidesItem = new GraphicsToothSides(renderer);
        addItem(m_sidesItem);
    } else {
        m_toothItem = new GraphicsToothItem(renderer);
        m_toothItem->setData(1, true);
        addItem(m_toothItem);
    }
}

void VisitScene::setTooth(Data::Tooth *tooth)
{
    QGraphicsItem *item = m_toothItem ? static_cast<QGraphicsItem *>(m_toothItem) : m_sidesItem;
    if (m_toothItem)
        m_toothItem->setTooth(tooth);
    else
        m_sidesItem->setTooth(tooth);
    update(item->sceneBoundingRect());
    update();
}
