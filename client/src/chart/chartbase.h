#pragma once

// What the chart items share: the chart event, the two small-item bases and the scene base that
// announces every recorded change and relays it to its items.

#include "client/src/chart/sharedtoothdata.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QVector>

class AbstractTeethGroup;
class QKeyEvent;

// Item types of the chart items: QGraphicsItem::UserType plus a small number.
enum ChartItemType {
    OcclusionTeethRowType = QGraphicsItem::UserType + 3,
    OcclusionToothGroupType = QGraphicsItem::UserType + 4,
    TeethRowType = QGraphicsItem::UserType + 5,
    PeriodontalToothItemType = QGraphicsItem::UserType + 6,
    ToothGroupType = QGraphicsItem::UserType + 7,
    ToothNumberType = QGraphicsItem::UserType + 8
};

// One recorded change of a chart: the tooth's place, the action group and the side.
struct ToothChange
{
    quint8 objectId = 0;
    quint8 actionGroupId = 0;
    quint8 sideId = 0;
    bool operator==(const ToothChange &other) const
    {
        return objectId == other.objectId && actionGroupId == other.actionGroupId && sideId == other.sideId;
    }
};
// The changes of one user action, in the order they were made.
using ToothChanges = QVector<ToothChange>;

// The action groups a user action touched, each once, in the order first touched: what depends on
// a group (the indices) is worked out once per action, not once per tooth or side.
QVector<quint8> changedGroups(const ToothChanges &changes);

// A recorded change, relayed by the scene to every item.
class ToothEvent : public QEvent
{
public:
    static const QEvent::Type EventType = QEvent::User;

    ToothEvent(quint8 objectId, quint8 actionGroupId, quint8 sideId)
        : QEvent(EventType), m_objectId(objectId), m_actionGroupId(actionGroupId), m_sideId(sideId)
    {
    }
    quint8 objectId() const { return m_objectId; }
    quint8 actionGroupId() const { return m_actionGroupId; }
    quint8 sideId() const { return m_sideId; }

private:
    quint8 m_objectId;
    quint8 m_actionGroupId;
    quint8 m_sideId;
};

class AbstractToothScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit AbstractToothScene(const ToothDataList &teeth, QObject *parent = nullptr);
    ~AbstractToothScene() override;

    void setTeeth(const ToothDataList &teeth) { m_teeth = teeth; }
    ToothDataList teeth() const { return m_teeth; }
    AbstractTeethGroup *teethGroup() const { return m_teethGroup; }

    // Records the change on the tooth and announces it through the scene of item (if any).
    static void recordAction(QGraphicsItem *item, Data::Tooth *tooth, quint8 actionGroup, quint8 sideId, quint8 action);

signals:
    void activateObject(Data::Tooth *data);
    // A single change made on the chart's items; it is announced again as changesRecorded.
    void dataChanged(uchar objectId, uchar actionGroupId, uchar sideId);
    // Every change of one user action (a single one, or all a menu action made), once: what
    // follows the chart listens here.
    void changesRecorded(const ToothChanges &changes);
    void dataChanged(Data::Tooth *data);
    void triggerDiagnoses(int diagnose);

public slots:
    void setEnabled(bool enabled);
    void sendEvents(uchar objectId, uchar actionGroupId, uchar sideId);
    // The changes a menu action recorded: relayed to the items in one pass and announced once.
    void recordChanges(const ToothChanges &changes);

protected:
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void setTeethGroup(AbstractTeethGroup *group);

private:
    ToothDataList m_teeth;
    AbstractTeethGroup *m_teethGroup = nullptr;
};

class AbstractShapeItem : public QGraphicsItem
{
public:
    explicit AbstractShapeItem(Data::Tooth *tooth = nullptr, QGraphicsItem *parent = nullptr);

    quint8 actionGroup() const { return m_actionGroup; }
    void setActionGroup(quint8 actionGroup) { m_actionGroup = actionGroup; }
    void setRect(const QRectF &rect);
    void setRect(qreal x, qreal y, qreal width, qreal height) { setRect(QRectF(x, y, width, height)); }
    void setPath(const QPainterPath &path) { m_path = path; }
    Data::Tooth *tooth() const { return m_tooth; }
    virtual void setTooth(Data::Tooth *tooth) { m_tooth = tooth; }

    quint8 action(quint8 sideId) const;
    quint8 action(quint8 actionGroup, quint8 sideId) const;
    void setAction(quint8 sideId, quint8 action);
    void setAction(quint8 actionGroup, quint8 sideId, quint8 action);

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;

protected:
    QRectF m_rect;

private:
    quint8 m_actionGroup = 0;
    QPainterPath m_path;
    Data::Tooth *m_tooth;
};

class AbstractToothShapeItem : public AbstractShapeItem
{
public:
    explicit AbstractToothShapeItem(QGraphicsItem *parent = nullptr);

    void setTooth(Data::Tooth *tooth) override;
    // Subclasses call it first: a removed tooth is drawn faint, a removed or missing one disabled.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

// Whether nothing of rect (in the painter's current coordinates), nor of a marker pen's width
// about it, falls inside the painter's clip: a scene rendered in part (a scrolled piece, a
// printed page) hands each item the whole subtree, and an item wholly outside draws nothing.
bool clippedAway(QPainter *painter, const QRectF &rect);

// Draws a one-line text centred in rect from a cache of laid-out texts: the charts repaint the
// same few numbers and letters in thousands of cells, and laying each out anew cost more than
// drawing it.
void drawCentredText(QPainter *painter, const QRectF &rect, const QString &text);
// The same for a text written from a point on its baseline, as QPainter::drawText(QPointF) writes it.
void drawBaselineText(QPainter *painter, const QPointF &baseline, const QString &text);

// The chart's panels sit in the treatment card, whose default button Return would press: a Return
// or Enter that came up unhandled from a panel's fields (each has taken its value by then) is
// accepted here and goes no further. True when the key was one of the two.
bool takeUnhandledReturn(QKeyEvent *event);

// Scenes announce records by pointer: the owners keep them, the chart shares them.
Q_DECLARE_METATYPE(Data::Tooth *)
Q_DECLARE_METATYPE(ToothChanges)
