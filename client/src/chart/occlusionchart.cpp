/*
 * Draws the occlusion chart and records what the user does to it. A scene holds one row item, the
 * row holds a group per tooth plus sliders, lines and side panels, and a group wraps the picture
 * of its tooth. Drags, clicks and menu choices on a group end in setAction with a group code (72
 * shift, 76 bite, 3 presence), and painting reads those values back from the tooth. The row lays
 * its parts out in a chain, each placed from the corner of one already placed, so the order of
 * construction matters. The two line values belong to the whole mouth, the entry under key 0, and
 * are stored by the scene itself.
 */
#include "client/src/chart/occlusionchart.h"

#include "client/src/chart/occlusioncontrols.h"
#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/toothrenderer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedPointer>
#include <QSpinBox>

#include <algorithm>

namespace {

QPen occlusionPen(qreal width)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

// Occlusion tooth --------------------------------------------------------------------------------

HGraphicsToothItem::HGraphicsToothItem(Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent)
    : AbstractGraphicsToothItem(renderer, parent)
{
    setCursor(Qt::SizeVerCursor);
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach this override.
    setTooth(tooth);
}

HGraphicsToothItem::~HGraphicsToothItem() = default;

// Loads the outlines of the tooth from the renderer. Without a tooth or a renderer it stops after
// the base call and the former paths stay as they were.
void HGraphicsToothItem::setTooth(Data::Tooth *tooth)
{
    AbstractGraphicsToothItem::setTooth(tooth);
    if (!tooth || !m_renderer)
        return;
    // Element names are built from right-side numbers: tooth 53 becomes 13 and takes
    // "13_group_crown", "13_group_root" and "13_group_line".
    int m = tooth->rightSideToothId();
    // Deciduous teeth are drawn with the permanent pictures.
    if (m >= 51)
        m -= 40;
    // Has to come before the width changes, since boundingRect() returns m_rect and the scene must
    // drop the old area first. The height keeps its initial 117.
    prepareGeometryChange();
    m_rect.setWidth(m_renderer->boundsOnElement(QStringLiteral("%1_group").arg(m)).width());
    m_crownPath = m_renderer->path(QStringLiteral("%1_group_crown").arg(m));
    m_rootPath = m_renderer->path(QStringLiteral("%1_group_root").arg(m));
    m_linePath = m_renderer->path(QStringLiteral("%1_group_line").arg(m));
    // A lower tooth is left with an empty shape; an upper one gets crown and root, the area the
    // group's press handler tests.
    m_shape = QPainterPath();
    if (tooth->isUpper()) {
        m_shape = m_crownPath;
        m_shape.addPath(m_rootPath);
        // The parent is the tooth's group. Bite value 2 puts the upper tooth at -40, behind
        // siblings at the default 0, and other values at 40, in front. applyChoice() sets the same
        // pair when the value changes, so keep the two in step.
        if (parentItem())
            parentItem()->setZValue(tooth->sideAction(76, 0) == 2 ? -40 : 40);
    }
    // A left-side tooth is its right-side counterpart mirrored within its own width.
    if (m_mirrored)
        setTransform(QTransform(-1, 0, 0, 1, m_rect.width(), 0));
}

// Looks the colour up by the tooth's current value in group 76, so a changed bite shows at the
// next paint with nothing cached. Without shared data the colour is invalid.
QColor HGraphicsToothItem::crownColour() const
{
    SharedToothData *shared = SharedToothData::instance();
    if (!shared)
        return QColor();
    return toothActionColor(SharedToothData::findToothAction(shared->chartItemActions(), m_tooth, 76, 0));
}

void HGraphicsToothItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_tooth)
        return;
    // Group 3 holds the menu's choices 3 and 4: a tooth with 4 is not drawn, one with 3 is drawn
    // at a fifth of full opacity.
    const quint8 state = m_tooth->groupAction(3);
    if (state == 4)
        return;
    painter->save();
    if (state == 3)
        painter->setOpacity(0.2);
    // The order is root, crown, lines: the crown covers the root where they overlap.
    painter->setBrush(Qt::white);
    painter->setPen(occlusionPen(2));
    painter->drawPath(m_rootPath);
    painter->setBrush(crownColour());
    painter->drawPath(m_crownPath);
    painter->setPen(occlusionPen(3));
    // The line path is stroked without a brush, as filling it would paint over the crown.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_linePath);
    painter->restore();
}

// Occlusion tooth group --------------------------------------------------------------------------

HToothGroup::HToothGroup(Data::Tooth *tooth, QObject *renderer, QGraphicsItem *parent) : AbstractToothGroup(parent)
{
    // A disabled item gets no mouse events, so the press, drag and click handlers below serve the
    // upper teeth.
    const bool upper = tooth && tooth->isUpper();
    if (upper)
        setFlag(ItemIsSelectable);
    else
        setEnabled(false);
    m_toothItem = new HGraphicsToothItem(tooth, renderer, this);
    // Position 0 stands for no tooth and so gets no spin box.
    const quint8 p = tooth ? tooth->objectId() : 0;
    if (p == 5 || p == 11 || p == 21 || p == 27)
        m_spinBox = new HSpinBox(tooth, this);
    m_tooth = tooth;
    if (tooth)
        updateChildren(tooth->isDeciduous());
}

HToothGroup::~HToothGroup() = default;

// Computes the group's rectangle and the tooth's place from the stored shift. For an upper tooth
// 45 pixels stay free above it, for the spin box and the shift number that paint() writes between
// 25 and 45.
void HToothGroup::updateLayout()
{
    const QRectF r = m_toothItem->boundingRect();
    QPointF offset(0, 0);
    if (m_tooth && m_tooth->isUpper()) {
        if (m_spinBox)
            m_spinBox->setPos((r.width() - m_spinBox->boundingRect().width()) / 2, 0);
        offset.setY(45);
    }
    setGroupRect(QRectF(r.x(), r.y(), r.width(), offset.y() + r.height()));
    m_rest = offset;
    // Group 72 stores the shift plus 12, so that an unsigned byte can hold negative steps. A
    // stored 15 is step 3 and moves the tooth 6 pixels down from m_rest; a stored 12 is no shift.
    m_lastStep = m_tooth ? int(m_tooth->sideAction(72, 0)) - 12 : 0;
    m_toothItem->setPos(m_rest.x(), m_rest.y() + 2 * m_lastStep);
}

// The scene calls this twice per round, with phase 0 and then 1; testing the phase lays the group
// out once.
void HToothGroup::advance(int phase)
{
    if (phase == 0)
        updateLayout();
}

void HToothGroup::setActive(bool active)
{
    m_active = active;
    if (m_tooth && m_tooth->isUpper())
        m_toothItem->setActive(active);
    if (m_spinBox)
        m_spinBox->setEnabled(active);
}

// Clears the drag state for any button, so that nothing is left over from the previous press.
// m_lastStep becomes 0 rather than the stored shift because steps count from the point of the
// press.
void HToothGroup::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragged = false;
    m_pressedOnTooth = false;
    m_lastStep = 0;
    if (event->button() != Qt::LeftButton)
        return;
    // With Ctrl held the base class handles the press, and m_pressedOnTooth stays false, so moving
    // the pointer then shifts nothing.
    if (event->modifiers() & Qt::ControlModifier) {
        AbstractToothGroup::mousePressEvent(event);
        return;
    }
    // Mapping into the tooth item accounts for its present shift and its mirroring, so the test
    // follows the picture as drawn.
    if (m_tooth && m_tooth->isUpper() && m_tooth->hasValidPosition())
        m_pressedOnTooth = m_toothItem->shape().contains(m_toothItem->mapFromParent(event->pos()));
}

// Turns the vertical distance into steps of 2 pixels. Dragging 7 down gives int(3.5) = 3, stored
// as 15 and drawn 6 pixels below rest; dragging 40 up gives -20, held at -12 and stored as 0. The
// limits -12 and 20 keep the stored byte within 0 to 32.
void HToothGroup::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressedOnTooth)
        return;
    // Set even when the step does not change, so the release after any movement is not taken for a
    // click.
    m_dragged = true;
    // Each drag measures from its own press, so a new drag replaces the former shift.
    const int step = qBound(-12, int((event->pos().y() - event->buttonDownPos(Qt::LeftButton).y()) * 0.5), 20);
    // Pointer moves within one step record nothing again.
    if (step == m_lastStep)
        return;
    m_lastStep = step;
    setAction(72, 0, quint8(step + 12));
    m_toothItem->setPos(m_rest.x(), m_rest.y() + 2 * step);
    update();
}

void HToothGroup::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_dragged)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        AbstractToothGroup::mouseReleaseEvent(event);
        return;
    }
    if (m_pressedOnTooth) {
        // A click goes round the bite values: 0 to 1, 1 to 2, and 2 back to 0.
        const int next = m_tooth->sideAction(76, 0) + 1;
        applyChoice(quint8(next > 2 ? 0 : next));
    }
}

// The values are the numbers createMenu() attaches to its entries: 0 to 2 are bites, 3 and 4 go
// unchanged into group 3, 5 and 6 change the tooth's generation. Other values record nothing.
void HToothGroup::applyChoice(quint8 value)
{
    if (m_tooth) {
        switch (value) {
        case 0:
        case 1:
        case 2:
            setAction(76, 0, value);
            setZValue(value == 2 ? -40 : 40);
            break;
        case 3:
        case 4:
            setAction(3, 0, value);
            break;
        case 5:
        case 6:
            // Renumbering comes before the group 0 action, so the refresh meets the new number.
            m_tooth->renumberForAge(value == 5 ? 255 : 0);
            // Group 0 refreshes the tooth: its number changed.
            setAction(0, 0, 0);
            break;
        default:
            break;
        }
    }
    update();
}

// Builds a new menu that the caller must delete. Each choice carries as data the value
// applyChoice() expects; without shared data the bite entries are left out.
QMenu *HToothGroup::createMenu() const
{
    auto *menu = new QMenu;
    if (SharedToothData *shared = SharedToothData::instance()) {
        const QHash<quint8, Data::ToothActions> bites = SharedToothData::actionsOfGroup(shared->chartItemActions(), 76);
        QList<quint8> ids = bites.keys();
        // A QHash returns its keys in no fixed order; sorting keeps the entries in the same places
        // every time.
        std::sort(ids.begin(), ids.end());
        for (quint8 id : ids) {
            QAction *entry = menu->addAction(toothActionIcon(bites.value(id)), bites.value(id).desc());
            entry->setData(id);
        }
    }
    auto add = [menu](const char *text, int value) {
        menu->addAction(QCoreApplication::translate("HToothGroup", text))->setData(value);
    };
    menu->addSeparator();
    add("Jäävhammas", 5);
    add("Piimahammas", 6);
    menu->addSeparator();
    add("Eemaldatud", 3);
    add("Puuduv hammas", 4);
    return menu;
}

// With a selection, the choice goes to the selected groups and not to the one under the pointer,
// unless that is selected too. The type is checked before the cast because selectedItems() returns
// plain graphics items.
void HToothGroup::applyMenuChoice(quint8 value)
{
    const QList<QGraphicsItem *> selected = scene() ? scene()->selectedItems() : QList<QGraphicsItem *>();
    if (selected.isEmpty()) {
        applyChoice(value);
        return;
    }
    for (QGraphicsItem *item : selected)
        if (item->type() == OcclusionToothGroupType)
            static_cast<HToothGroup *>(item)->applyChoice(value);
}

void HToothGroup::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    QScopedPointer<QMenu> menu(createMenu());
    // exec() returns null when the menu is dismissed, and then nothing is applied.
    if (QAction *chosen = menu->exec(event->screenPos()))
        applyMenuChoice(quint8(chosen->data().toInt()));
}

// Gives the signed shift: a stored 15 reads "3" and a stored 9 reads "-3". No shift reads "0"
// while the group is active and is left blank otherwise; lower teeth have no text.
QString HToothGroup::shiftText() const
{
    if (!m_tooth || !m_tooth->isUpper())
        return QString();
    const quint8 shift = m_tooth->sideAction(72, 0);
    if (!m_active && shift == 12)
        return QString();
    return QString::number(int(shift) - 12);
}

void HToothGroup::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (isSelected())
        painter->drawRect(m_rect);
    const QString shift = shiftText();
    if (!shift.isEmpty()) {
        painter->save();
        QFont font = painter->font();
        font.setWeight(75);
        painter->setFont(font);
        painter->drawText(QRectF(0, 25, m_rect.width(), 20), Qt::AlignCenter, shift);
        painter->restore();
    }
    // focusItem() also finds a focused descendant, so the frame shows while the group's spin box
    // is being edited.
    if (m_active && focusItem())
        painter->drawRect(m_rect);
}

// Occlusion row ----------------------------------------------------------------------------------

HTeethGroup::HTeethGroup(const ToothDataList &teeth, QObject *renderer, QGraphicsItem *parent)
    : AbstractTeethGroup(parent)
{
    // Key 0 is the whole-mouth entry: it is handed to the lines, sliders and arrows, and the loop
    // makes no tooth group for it.
    Data::Tooth *jaw = teeth.value(0, nullptr);
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it)
        if (it.key() != 0)
            addGroup(it.key(), new HToothGroup(it.value(), renderer, this));

    // The lower jaw again, outward from the midline, overlapping the upper by 2 pixels.
    auto at = [this](quint8 p) -> QGraphicsItem * { return group(p); };
    // Position 18 anchors the lower row: 20 to 32 follow to its right and 16 down to 2 to its
    // left. Each is placed from its neighbour, so the loops must run outward from it.
    if (at(17) && at(18))
        at(18)->setPos(corner(at(17), Qt::BottomLeftCorner) - QPointF(0, 2));
    for (quint8 p = 20; p <= 32; p += 2)
        if (at(p) && at(quint8(p - 2)))
            at(p)->setPos(corner(at(quint8(p - 2)), Qt::TopRightCorner));
    // Going left, a group's own width is subtracted so that its right edge meets the neighbour's
    // left edge.
    for (int p = 16; p >= 2; p -= 2)
        if (at(quint8(p)) && at(quint8(p + 2)))
            at(quint8(p))->setPos(corner(at(quint8(p + 2)), Qt::TopLeftCorner) -
                                  QPointF(at(quint8(p))->boundingRect().width(), 0));

    m_lipLines = new HToothLine(jaw, this);
    m_upperSlider = new HSliderItem(true, jaw, this);
    m_lowerSlider = new HSliderItem(false, jaw, this);
    if (at(15))
        m_upperSlider->setPos(corner(at(15), Qt::TopRightCorner) - QPointF(m_upperSlider->boundingRect().width() / 2, 45));
    if (at(16))
        m_lowerSlider->setPos(corner(at(16), Qt::BottomRightCorner) - QPointF(m_lowerSlider->boundingRect().width() / 2, 0));
    // The arrows are measured from the lower slider, which must have its position by now.
    m_leftJawArrow = new HBottomItemMove(true, jaw, this);
    m_rightJawArrow = new HBottomItemMove(false, jaw, this);
    m_leftJawArrow->setPos(corner(m_lowerSlider, Qt::TopLeftCorner) - QPointF(80, 0));
    m_rightJawArrow->setPos(corner(m_lowerSlider, Qt::TopRightCorner) + QPointF(40, 0));
    m_midline = new HToothLineVertical(jaw, this);
    if (at(17))
        m_midline->setPos(corner(at(17), Qt::TopLeftCorner) + QPointF(0, 50));
    m_sagittalPanel = new HToothGroupSide(teeth.value(15, nullptr), teeth.value(17, nullptr), renderer, this);
    if (at(31))
        m_sagittalPanel->setPos(corner(at(31), Qt::TopRightCorner) + QPointF(0, -30));
    // The side column is stacked downward: panel, teeth item, face item. boundingRect() takes its
    // right and bottom edges from the last two.
    m_teethItem = new HTeethItem(teeth, this);
    m_teethItem->setPos(corner(m_sagittalPanel, Qt::BottomLeftCorner));
    m_faceItem = new HFaceItem(jaw, this);
    m_faceItem->setPos(corner(m_teethItem, Qt::BottomLeftCorner));
}

HTeethGroup::~HTeethGroup() = default;

// Gives a corner of the item in the row's coordinates, which are also those setPos() takes for the
// row's children. The item must not be null, so callers check optional tooth groups first.
QPointF HTeethGroup::corner(QGraphicsItem *item, Qt::Corner which) const
{
    const QRectF r = item->boundingRect();
    switch (which) {
    case Qt::TopLeftCorner:
        return mapFromItem(item, r.topLeft());
    case Qt::TopRightCorner:
        return mapFromItem(item, r.topRight());
    case Qt::BottomLeftCorner:
        return mapFromItem(item, r.bottomLeft());
    case Qt::BottomRightCorner:
        return mapFromItem(item, r.bottomRight());
    }
    return QPointF();
}

QRectF HTeethGroup::boundingRect() const
{
    return QRectF(QPointF(0, -43),
                  QPointF(corner(m_teethItem, Qt::BottomRightCorner).x(), corner(m_faceItem, Qt::BottomRightCorner).y() + 3));
}

// Writes the two movement labels on either side of the lower slider, then draws the grey midline
// between 15 and 16 and the grey edge of the side column.
void HTeethGroup::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPointF p = corner(m_lowerSlider, Qt::BottomLeftCorner);
    const QPointF q = corner(m_lowerSlider, Qt::BottomRightCorner);
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    painter->drawText(QRectF(p.x() - 150, p.y() - 15, 150, 15), Qt::AlignCenter,
                      QCoreApplication::translate("QObject", "alalõualuu liikuvus paremale"));
    painter->drawText(QRectF(q.x(), q.y() - 15, 150, 15), Qt::AlignCenter,
                      QCoreApplication::translate("QObject", "alalõualuu liikuvus vasakule"));
    painter->restore();
    painter->save();
    painter->setPen(Qt::gray);
    if (group(15) && group(16))
        painter->drawLine(corner(group(15), Qt::TopRightCorner), corner(group(16), Qt::BottomRightCorner));
    painter->drawLine(corner(m_sagittalPanel, Qt::TopLeftCorner), corner(m_faceItem, Qt::BottomLeftCorner));
    painter->restore();
}

void HTeethGroup::setActive(bool active)
{
    AbstractTeethGroup::setActive(active);
    // The lip lines and the midline are not in this list; their enabled state is not changed here.
    for (QGraphicsItem *item : std::initializer_list<QGraphicsItem *>{m_upperSlider, m_lowerSlider, m_sagittalPanel,
                                                                      m_teethItem, m_leftJawArrow, m_rightJawArrow,
                                                                      m_faceItem})
        item->setEnabled(active);
}

void HTeethGroup::setLineVisible(int index, bool visible)
{
    m_lipLines->setLineVisible(index, visible);
    update();
}

// Occlusion scene --------------------------------------------------------------------------------

HToothScene::HToothScene(const ToothDataList &teeth, QObject *renderer, QObject *parent)
    : AbstractToothScene(teeth, parent), m_wholeMouth(teeth.value(0, nullptr))
{
    setTeethGroup(new HTeethGroup(teeth, renderer));
}

void HToothScene::setLineSpinBoxes(QSpinBox *line0, QSpinBox *line1)
{
    m_lineSpinBoxes[0] = line0;
    m_lineSpinBoxes[1] = line1;
    // Loading the values records nothing: the connections come after.
    if (m_wholeMouth) {
        if (line0)
            line0->setValue(m_wholeMouth->sideAction(73, 0));
        if (line1)
            line1->setValue(m_wholeMouth->sideAction(77, 0));
    }
    if (line0)
        connect(line0, qOverload<int>(&QSpinBox::valueChanged), this, &HToothScene::setLine0Value);
    if (line1)
        connect(line1, qOverload<int>(&QSpinBox::valueChanged), this, &HToothScene::setLine1Value);
}

// Stores the value for the whole mouth, then announces it, so that listeners read the new value.
// Index 0 is group 73, index 1 group 77.
void HToothScene::setLineValue(int index, int value)
{
    if (!m_wholeMouth)
        return;
    const quint8 group = index == 0 ? 73 : 77;
    m_wholeMouth->setSideAction(group, 0, quint8(value));
    emit dataChanged(uchar(0), uchar(group), uchar(0));
    // When the call came from the box itself, its value is already equal and setValue() emits
    // nothing, which ends the loop between box and scene. From elsewhere, the box's signal leads
    // back here once more.
    if (QSpinBox *box = m_lineSpinBoxes[index])
        box->setValue(value);
    if (teethGroup())
        teethGroup()->update();
}

void HToothScene::setLine0Value(int value)
{
    setLineValue(0, value);
}

void HToothScene::setLine1Value(int value)
{
    setLineValue(1, value);
}

void HToothScene::setLine0Visible(bool visible)
{
    // teethGroup() is typed as the base row, so the type is checked before the cast to the row
    // that has the lines.
    if (teethGroup() && teethGroup()->type() == OcclusionTeethRowType)
        static_cast<HTeethGroup *>(teethGroup())->setLineVisible(0, visible);
}

void HToothScene::setLine1Visible(bool visible)
{
    if (teethGroup() && teethGroup()->type() == OcclusionTeethRowType)
        static_cast<HTeethGroup *>(teethGroup())->setLineVisible(1, visible);
}
