#pragma once

// The periodontal chart of one jaw: a column per tooth with its two face pictures, value boxes
// and markers; the margin and depth curves through the pictures; one zoom level.

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"

#include <QMultiHash>
#include <QVector>

class GraphicsToothNumber;
class PToothArc;
class PToothArrow;
class PToothFurcations;
class PToothLines;
class PToothRect;
class PToothSpinBox;
class PToothSpinBoxSmall;
class QGraphicsPathItem;

class PGraphicsToothItem : public GraphicsToothItem
{
public:
    PGraphicsToothItem(bool buccal, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~PGraphicsToothItem() override;

    void rebuild() override;
    // Site -1 and 3: the ends of the reference line; sites 0..2: the point of the recorded value
    // (the margin when primary, else the depth) in the left, middle or right anchor column.
    QPointF anchorPoint(int site, bool primary) const;
    quint8 baseGroup() const { return m_baseGroup; }
    int type() const override { return PeriodontalToothItemType; }

private:
    QMultiHash<int, QRectF> m_anchors;
    QVector<QPointF> m_anchorCentres[3];
    quint8 m_baseGroup;
    QPointF m_referenceEnd;
    QPointF m_referenceStart;
};

class PToothGroup : public AbstractToothGroup
{
public:
    PToothGroup(Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~PToothGroup() override;

    void setPreviousGroup(AbstractToothGroup *group) override;
    void setTooth(Data::Tooth *tooth) override;
    void setActive(bool active) override;
    void updateLayout() override;

    void setRowHidden(int row, bool hidden);
    bool isRowHidden(int row) const { return row >= 0 && row < 8 && m_rowHidden[row]; }
    bool isRowEmpty(int row) const;

    PToothSpinBox *spinBoxRow(int row) const;
    PToothRect *rectItem(int index) const;
    PToothSpinBoxSmall *smallBox(bool gingivitis) const;
    PGraphicsToothItem *toothItem(bool second) const { return second ? m_picture1 : m_picture0; }
    PToothFurcations *furcations() const { return m_furcations; }
    PToothArc *arc(bool second) const { return second ? m_arcB : m_arcA; }
    PToothLines *lines(bool second) const { return second ? m_linesB : m_linesA; }
    PToothArrow *arrow(bool second) const { return second ? m_arrow1 : m_arrow0; }

private:
    void handTooth(Data::Tooth *tooth);
    void placeArc(qreal &y, qreal h, PToothArc *arc);

    bool m_rowHidden[8] = {false, false, false, false, false, false, false, false};
    PToothFurcations *m_furcations;
    PToothArc *m_arcA = nullptr;
    PToothArc *m_arcB = nullptr;
    PToothLines *m_linesA = nullptr;
    PToothLines *m_linesB = nullptr;
    GraphicsToothNumber *m_number;
    PToothArrow *m_arrow0;
    PToothArrow *m_arrow1;
    PGraphicsToothItem *m_picture0;
    PGraphicsToothItem *m_picture1;
    // Spin boxes 0..3, rectangles of the groups 20, 21, 27, 22, 23, small boxes 25 and 26.
    PToothSpinBox *m_spinBoxes[4];
    PToothRect *m_rects[5];
    PToothSpinBoxSmall *m_small25;
    PToothSpinBoxSmall *m_small26;
};

class PTeethGroup : public AbstractTeethGroup
{
public:
    PTeethGroup(quint8 upper, const ToothDataList &teeth, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~PTeethGroup() override;

    void setActive(bool active) override;
    void updateRows();
    void updateCurves();
    PToothGroup *column(quint8 position) const;
    PToothGroup *firstColumn() const;
    PToothGroup *lastColumn() const;
    QGraphicsPathItem *fillItem() const { return m_fillItem; }
    QGraphicsPathItem *depthItem() const { return m_depthItem; }
    QGraphicsPathItem *marginItem() const { return m_marginItem; }
    // The row titles painted beside the first column, in the order drawn.
    QStringList shownTitles() const;
    static QString scaleText(int step);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return TeethRowType; }

private:
    // Each shown title with the item it stands above.
    QList<QPair<QGraphicsItem *, QString>> titles() const;
    QVector<qreal> curveKey() const;

    QGraphicsPathItem *m_fillItem;
    QGraphicsPathItem *m_depthItem;
    QGraphicsPathItem *m_marginItem;
    quint8 m_upper;
    QMap<quint8, AbstractToothGroup *> m_columns;
    // What the curves were last built from.
    QVector<qreal> m_curveKey;
};

class PToothScene : public AbstractToothScene
{
    Q_OBJECT

public:
    PToothScene(bool upper, const ToothDataList &teeth, QObject *renderer, QObject *parent = nullptr);

    bool isZoomed() const { return m_zoomed; }
    QPointF zoomCentre() const { return m_zoomCentre; }
    // The zoom menu's one entry: "Suurenda" (value 0) or "Vähenda" (value 1).
    class QMenu *createZoomMenu() const;

signals:
    void actionTriggered(int action);

public slots:
    void setAction(int a);
    void setZoom(bool in);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    QPointF m_zoomCentre;
    bool m_zoomed = false;
};
