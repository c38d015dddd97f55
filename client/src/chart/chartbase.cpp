/*
 * Gives the chart items their common behaviour: storing an action on a tooth and telling the scene
 * and its items about it. An item's setAction() goes through recordAction(), which writes to the
 * tooth and then emits dataChanged(); the connection made in the constructor turns that signal
 * into ToothEvents for the items and one changesRecorded(). Changes that a menu action has already
 * stored come in through recordChanges() instead, without dataChanged(). The text functions at the
 * end share one static cache of laid-out texts.
 */
#include "client/src/chart/chartbase.h"

#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothgroup.h"

#include <QCoreApplication>
#include <QGraphicsSceneWheelEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QStaticText>
#include <QVector>

AbstractToothScene::AbstractToothScene(const ToothDataList &teeth, QObject *parent)
    : QGraphicsScene(parent), m_teeth(teeth)
{
    qRegisterMetaType<Data::Tooth *>();
    qRegisterMetaType<ToothChanges>();
    // qOverload picks the three-number signal, as dataChanged is also declared for a tooth
    // pointer. The items receive their event before changesRecorded goes out.
    connect(this, qOverload<uchar, uchar, uchar>(&AbstractToothScene::dataChanged), this,
            [this](uchar objectId, uchar actionGroupId, uchar sideId) {
                sendEvents(objectId, actionGroupId, sideId);
                emit changesRecorded(ToothChanges{ToothChange{objectId, actionGroupId, sideId}});
            });
}

QVector<quint8> changedGroups(const ToothChanges &changes)
{
    QVector<quint8> groups;
    for (const ToothChange &change : changes)
        if (!groups.contains(change.actionGroupId))
            groups << change.actionGroupId;
    return groups;
}

AbstractToothScene::~AbstractToothScene() = default;

// addItem() hands the group to the scene, which then owns it; m_teethGroup merely points at it and
// is null until this call, which setEnabled() and wheelEvent() check.
void AbstractToothScene::setTeethGroup(AbstractTeethGroup *group)
{
    m_teethGroup = group;
    addItem(group);
}

// Stores first, so that whoever reacts to the signal reads the new action from the tooth. Without
// an item, or with one outside such a scene, the tooth still changes but nothing is announced. The
// old action is not compared: recording the same one again is announced too.
void AbstractToothScene::recordAction(QGraphicsItem *item, Data::Tooth *tooth, quint8 actionGroup, quint8 sideId,
                                      quint8 action)
{
    if (!tooth)
        return;
    tooth->setSideAction(actionGroup, sideId, action);
    if (auto *scene = item ? qobject_cast<AbstractToothScene *>(item->scene()) : nullptr)
        emit scene->dataChanged(tooth->objectId(), actionGroup, sideId);
}

void AbstractToothScene::setEnabled(bool enabled)
{
    if (!m_teethGroup)
        return;
    m_teethGroup->setActive(enabled);
    m_teethGroup->update();
}

void AbstractToothScene::sendEvents(uchar objectId, uchar actionGroupId, uchar sideId)
{
    ToothEvent event(objectId, actionGroupId, sideId);
    const QList<QGraphicsItem *> all = items(Qt::DescendingOrder);
    for (QGraphicsItem *item : all)
        sendEvent(item, &event);
}

void AbstractToothScene::recordChanges(const ToothChanges &changes)
{
    if (changes.isEmpty())
        return;
    // The items act on a new tooth number (group 0) only, and read every other action when they
    // are painted: a menu action that touched a whole row walks the scene once, or not at all.
    QList<QGraphicsItem *> all;
    for (const ToothChange &change : changes) {
        if (change.actionGroupId != 0)
            continue;
        // Sixteen changes of group 3 never get here, so no item list is built for them.
        if (all.isEmpty())
            all = items(Qt::DescendingOrder);
        ToothEvent event(change.objectId, change.actionGroupId, change.sideId);
        for (QGraphicsItem *item : qAsConst(all))
            sendEvent(item, &event);
    }
    // Emitted directly, not by way of dataChanged(), whose connection would announce each change
    // again on its own.
    emit changesRecorded(changes);
}

void AbstractToothScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (event->orientation() != Qt::Vertical || !m_teethGroup)
        return;
    AbstractToothGroup *focused = m_teethGroup->focusedGroup();
    if (!focused || !focused->tooth())
        return;
    const int p = focused->tooth()->objectId();
    // Places of equal parity are neighbours, and the ends join both chains into one ring of 32:
    // scrolling down runs 1, 3 ... 31, 2, 4 ... 32 and back to 1, scrolling up the reverse. From 5
    // the wheel leads to 3 or 7.
    int next;
    if (event->delta() >= 0)
        next = p == 1 ? 32 : p == 2 ? 31 : p - 2;
    else
        next = p == 31 ? 2 : p == 32 ? 1 : p + 2;
    AbstractToothGroup *group = m_teethGroup->group(quint8(next));
    if (!group)
        return;
    group->setFocus(Qt::OtherFocusReason);
    emit activateObject(group->tooth());
    // Accepted only once the focus has moved; in the other cases the view is free to scroll.
    event->accept();
}

AbstractShapeItem::AbstractShapeItem(Data::Tooth *tooth, QGraphicsItem *parent) : QGraphicsItem(parent), m_tooth(tooth)
{
}

void AbstractShapeItem::setRect(const QRectF &rect)
{
    // Has to come before m_rect changes, since boundingRect() returns it and the scene's index
    // would otherwise keep the old place.
    prepareGeometryChange();
    m_rect = rect;
}

quint8 AbstractShapeItem::action(quint8 sideId) const
{
    return action(m_actionGroup, sideId);
}

quint8 AbstractShapeItem::action(quint8 actionGroup, quint8 sideId) const
{
    return m_tooth ? m_tooth->sideAction(actionGroup, sideId) : Data::Tooth::defaultAction(actionGroup);
}

void AbstractShapeItem::setAction(quint8 sideId, quint8 action)
{
    setAction(m_actionGroup, sideId, action);
}

void AbstractShapeItem::setAction(quint8 actionGroup, quint8 sideId, quint8 action)
{
    AbstractToothScene::recordAction(this, m_tooth, actionGroup, sideId, action);
}

// With a path set, a disabled item has an empty shape and so cannot be hit by the mouse. Without
// one the base class derives the shape from boundingRect(), enabled or not.
QPainterPath AbstractShapeItem::shape() const
{
    if (m_path.isEmpty())
        return QGraphicsItem::shape();
    return isEnabled() ? m_path : QPainterPath();
}

AbstractToothShapeItem::AbstractToothShapeItem(QGraphicsItem *parent) : AbstractShapeItem(nullptr, parent) {}

void AbstractToothShapeItem::setTooth(Data::Tooth *tooth)
{
    AbstractShapeItem::setTooth(tooth);
    if (tooth) {
        QRectF rect = m_rect;
        // Only the width depends on the tooth's position; the rest of the rectangle stays as the
        // owner set it, and a null tooth leaves it all alone.
        rect.setWidth(tooth->isMolarPosition() ? 52 : 44);
        setRect(rect);
    }
}

// The opacity stays set on the painter after the return, so what a subclass draws next is faint as
// well.
void AbstractToothShapeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const quint8 state = action(3, 0);
    if (state == 3) {
        painter->setOpacity(0.2);
        setEnabled(false);
    } else if (state == 4) {
        setEnabled(false);
    } else {
        painter->setOpacity(1.0);
    }
}

bool clippedAway(QPainter *painter, const QRectF &rect)
{
    if (!painter->hasClipping())
        return false;
    const QRectF clip = painter->clipBoundingRect();
    // The margin of 2 keeps pen strokes at the edge: a rect ending at x = 44 is still drawn for a
    // clip starting at 45, but not for one starting at 47. An empty clip rectangle never causes
    // skipping.
    return !clip.isEmpty() && !clip.intersects(rect.adjusted(-2, -2, 2, 2));
}

namespace {

// The reference points into the cache, which a later call may empty: use it for the drawing at
// hand and do not keep it.
const QStaticText &laidOutText(const QFont &font, const QString &text)
{
    // Laid-out texts by font: the charts use a handful of fonts, compared field by field.
    struct FontTexts
    {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    static QVector<FontTexts> cache;
    static bool cleared = [] {
        // Fonts and laid-out texts go before the application does.
        qAddPostRoutine([] { cache.clear(); });
        return true;
    }();
    Q_UNUSED(cleared)
    FontTexts *entry = nullptr;
    for (FontTexts &f : cache) {
        if (f.font == font) {
            entry = &f;
            break;
        }
    }
    if (!entry) {
        // A full cache is emptied whole instead of tracking use: at 16 fonts here, at 500 texts of
        // one font below.
        if (cache.size() >= 16)
            cache.clear();
        cache.append(FontTexts{font, {}});
        entry = &cache.last();
    }
    auto it = entry->texts.find(text);
    if (it == entry->texts.end()) {
        if (entry->texts.size() >= 500)
            entry->texts.clear();
        QStaticText laidOut(text);
        // Keeps text that looks like markup from being read as rich text.
        laidOut.setTextFormat(Qt::PlainText);
        // Lays the text out now for this font, so that size() is right before the first drawing.
        laidOut.prepare(QTransform(), font);
        it = entry->texts.insert(text, laidOut);
    }
    return *it;
}

} // namespace

void drawCentredText(QPainter *painter, const QRectF &rect, const QString &text)
{
    if (text.isEmpty())
        return;
    const QStaticText &laidOut = laidOutText(painter->font(), text);
    const QSizeF size = laidOut.size();
    // A text larger than rect gets a negative offset and sticks out equally on both sides.
    painter->drawStaticText(QPointF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2),
                            laidOut);
}

void drawBaselineText(QPainter *painter, const QPointF &baseline, const QString &text)
{
    if (text.isEmpty())
        return;
    // A laid-out text is placed by its top: the font's ascent above the baseline.
    painter->drawStaticText(QPointF(baseline.x(), baseline.y() - QFontMetricsF(painter->font()).ascent()),
                            laidOutText(painter->font(), text));
}

bool takeUnhandledReturn(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    return true;
}
