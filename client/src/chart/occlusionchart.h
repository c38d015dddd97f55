#pragma once

// The occlusion chart: both jaws of simplified tooth pictures aligned on the midline, the bite of
// each upper tooth (a click cycles it, a vertical drag shifts the tooth), the chart's controls and
// displays, and the two lip lines with their spin boxes.

#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"

class HBottomItemMove;
class HFaceItem;
class HSliderItem;
class HSpinBox;
class HTeethItem;
class HToothGroupSide;
class HToothLine;
class HToothLineVertical;
class QMenu;
class QSpinBox;

class HGraphicsToothItem : public AbstractGraphicsToothItem
{
public:
    HGraphicsToothItem(Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~HGraphicsToothItem() override;

    void setTooth(Data::Tooth *tooth) override;
    QPainterPath crownPath() const { return m_crownPath; }
    // The crown's fill: the colour of the tooth's bite (group 76) in the catalogue.
    QColor crownColour() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPainterPath m_crownPath;
    QPainterPath m_linePath;
    QPainterPath m_rootPath;
};

class HToothGroup : public AbstractToothGroup
{
public:
    HToothGroup(Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~HToothGroup() override;

    void updateLayout() override;
    void setActive(bool active) override;
    void advance(int phase) override;
    // 0..2 the bite, 3 removed, 4 missing, 5 permanent, 6 deciduous.
    void applyChoice(quint8 value);

    HGraphicsToothItem *toothItem() const { return m_toothItem; }
    HSpinBox *spinBox() const { return m_spinBox; }
    QPointF restingPosition() const { return m_rest; }
    // The shift shown above an upper tooth, or empty when none is drawn.
    QString shiftText() const;
    // The menu of the tooth: the bite values by ascending id, then the dentition and the state.
    QMenu *createMenu() const;
    // A chosen menu value goes to every selected occlusion group, or to this one alone.
    void applyMenuChoice(quint8 value);

    int type() const override { return OcclusionToothGroupType; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    int m_lastStep = 0;
    HSpinBox *m_spinBox = nullptr;
    HGraphicsToothItem *m_toothItem;
    QPointF m_rest;
    bool m_dragged = false;
    bool m_pressedOnTooth = false;
};

class HTeethGroup : public AbstractTeethGroup
{
public:
    HTeethGroup(const ToothDataList &teeth, QObject *renderer, QGraphicsItem *parent = nullptr);
    ~HTeethGroup() override;

    void setActive(bool active) override;
    void setLineVisible(int index, bool visible);

    HTeethItem *teethItem() const { return m_teethItem; }
    HBottomItemMove *jawArrow(bool left) const { return left ? m_leftJawArrow : m_rightJawArrow; }
    HSliderItem *slider(bool upper) const { return upper ? m_upperSlider : m_lowerSlider; }
    HToothLine *lipLines() const { return m_lipLines; }
    HToothGroupSide *sagittalPanel() const { return m_sagittalPanel; }
    HFaceItem *faceItem() const { return m_faceItem; }
    HToothLineVertical *midline() const { return m_midline; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return OcclusionTeethRowType; }

private:
    QPointF corner(QGraphicsItem *item, Qt::Corner which) const;

    HTeethItem *m_teethItem;
    HBottomItemMove *m_leftJawArrow;
    HBottomItemMove *m_rightJawArrow;
    HSliderItem *m_upperSlider;
    HSliderItem *m_lowerSlider;
    HToothLine *m_lipLines;
    HToothGroupSide *m_sagittalPanel;
    HFaceItem *m_faceItem;
    HToothLineVertical *m_midline;
};

class HToothScene : public AbstractToothScene
{
    Q_OBJECT

public:
    HToothScene(const ToothDataList &teeth, QObject *renderer, QObject *parent = nullptr);

    void setLineSpinBoxes(QSpinBox *line0, QSpinBox *line1);
    Data::Tooth *wholeMouth() const { return m_wholeMouth; }

public slots:
    void setLine0Visible(bool visible);
    void setLine1Visible(bool visible);
    void setLine0Value(int value);
    void setLine1Value(int value);

private:
    void setLineValue(int index, int value);

    QSpinBox *m_lineSpinBoxes[2] = {nullptr, nullptr};
    Data::Tooth *m_wholeMouth;
};
