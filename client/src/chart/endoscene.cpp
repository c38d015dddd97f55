/*
 * Lets the user place lines and numbered notes on the picture of a tooth and keeps them as bytes
 * in a working copy of its side actions. setTooth() loads the copy, the picture and the stored
 * marks; setAction() chooses the tool, and the mouse handlers then create, finish or erase marks
 * and enter their coordinates in m_values. Marks reach the tooth in save(), whereas setToothType()
 * writes the type to it at once. Scene coordinates are picture pixels, and a coordinate of 0 means
 * that there is no mark.
 */
#include "client/src/chart/endoscene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

namespace {

// The key layout of Data::Tooth::sideActions(), which m_values is copied from and compared with;
// save() takes the key apart again.
quint16 sceneKey(quint8 group, quint8 side)
{
    return quint16(group << 8 | side);
}

QPen markPen(const QColor &color)
{
    return QPen(color, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// A coordinate of a mark as the record keeps it: low byte at side, high byte at side + 20.
int wordOf(const Data::Tooth *tooth, quint8 group, quint8 side)
{
    return 256 * tooth->sideAction(group, quint8(side + 20)) + tooth->sideAction(group, side);
}

} // namespace

RefItem::~RefItem() = default;

void RefItem::setHovered(bool hovered)
{
    // Mouse moves call this again and again with the same state; only a change is worth a repaint.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

// ---- RefLine

QRectF RefLine::spanned() const
{
    const QRectF span = QRectF(m_line.p1(), m_line.p2()).normalized();
    // The circle of radius 5 about the second point reaches beyond the line itself, so its 10 x 10
    // box is added.
    return span.united(QRectF(m_line.p2() - QPointF(5, 5), QSizeF(10, 10)));
}

QRectF RefLine::boundingRect() const
{
    // Room for the cross of a hovered line, which is drawn from 4 to 9 to the right of the spanned
    // area.
    return spanned().adjusted(0, 0, 10, 0);
}

void RefLine::setP1(const QPointF &p)
{
    prepareGeometryChange();
    m_line.setP1(p);
}

void RefLine::setP2(const QPointF &p)
{
    prepareGeometryChange();
    m_line.setP2(p);
}

void RefLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // An end at (0, 0) is not set yet: a line just begun stays invisible until the mouse gives it
    // a second point.
    if (m_line.p1().isNull() || m_line.p2().isNull())
        return;
    const QColor color = m_hovered ? Qt::blue : Qt::red;
    painter->setPen(markPen(color));
    painter->drawLine(m_line);
    if (m_hovered) {
        const QRectF r = spanned();
        const QPointF corner(r.right() + 4, r.top());
        painter->drawLine(corner, corner + QPointF(5, 5));
        painter->drawLine(corner + QPointF(5, 0), corner + QPointF(0, 5));
    }
    painter->setBrush(color);
    painter->drawEllipse(m_line.p2(), 5, 5);
}

// ---- RefPoint

QRectF RefPoint::boundingRect() const
{
    return QRectF(m_point - QPointF(40, 40), QSizeF(80, 80));
}

QPainterPath RefPoint::shape() const
{
    QPainterPath path;
    // Only the circle reacts to the mouse, not the corners of its bounding square.
    path.addEllipse(boundingRect());
    return path;
}

void RefPoint::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_point.isNull())
        return;
    QFont font = painter->font();
    font.setBold(true);
    font.setPointSize(12);
    painter->setFont(font);
    const QString text = QString::number(m_index + 1);
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    QRectF textRect(QPointF(), size);
    textRect.moveCenter(boundingRect().center());
    painter->setBrush(Qt::white);
    painter->drawRect(textRect.adjusted(-2, -2, 2, 2));
    painter->drawText(textRect, Qt::AlignCenter, text);
    painter->setPen(markPen(m_hovered ? Qt::blue : Qt::green));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(boundingRect());
}

// ---- EndoScene

EndoScene::EndoScene(QObject *parent) : QGraphicsScene(parent) {}

EndoScene::~EndoScene() = default;

void EndoScene::setTooth(Data::Tooth *tooth)
{
    // Deletes the marks of the previous tooth, so m_currentLine must be reset as well or it would
    // point at a deleted line.
    clear();
    m_values.clear();
    m_imageNames.clear();
    m_currentLine = nullptr;
    m_tooth = tooth;
    m_background = QPixmap();
    setSceneRect(QRectF());
    if (!tooth || tooth->isDeciduous())
        return;
    m_values = tooth->sideActions();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT toothTypeId,imageName FROM toothTypes WHERE toothId=?"));
    query.addBindValue(tooth->rightSideToothId());
    if (query.exec())
        while (query.next())
            m_imageNames.insert(quint8(query.value(0).toUInt()), query.value(1).toString());
    // Needs m_tooth, m_values and m_imageNames filled by now: it looks up the picture's name and
    // writes the type to both the copy and the tooth.
    setToothType(tooth->groupAction(61));

    for (quint8 i = 0; i < kMaxLines; ++i) {
        const int x1 = wordOf(tooth, 64, i), y1 = wordOf(tooth, 65, i);
        const int x2 = wordOf(tooth, 66, i), y2 = wordOf(tooth, 67, i);
        // Erased marks are stored as zeros, so a line needs all four coordinates above 0 to be
        // shown.
        if (x1 > 0 && y1 > 0 && x2 > 0 && y2 > 0)
            addItem(new RefLine(i, QLineF(x1, y1, x2, y2)));
    }
    for (quint8 j = 0; j < kMaxNotes; ++j) {
        const int x = wordOf(tooth, 68, j), y = wordOf(tooth, 69, j);
        if (x > 0 && y > 0)
            addItem(new RefPoint(j, QPointF(x, y)));
    }
}

void EndoScene::setToothType(quint8 typeId)
{
    m_background = QPixmap(QStringLiteral(":/detailedTooth/images/detailedTooth/%1.jpg").arg(m_imageNames.value(typeId)));
    setSceneRect(m_background.isNull() ? QRectF() : QRectF(m_background.rect()));
    m_values.insert(sceneKey(61, 0), typeId);
    if (m_tooth)
        m_tooth->setGroupAction(61, typeId);
    update();
}

QList<quint8> EndoScene::toothTypes() const
{
    QList<quint8> types = m_imageNames.keys();
    std::sort(types.begin(), types.end());
    return types;
}

quint8 EndoScene::value(quint8 group, quint8 side) const
{
    return m_values.value(sceneKey(group, side), 0);
}

void EndoScene::drawBackground(QPainter *painter, const QRectF &)
{
    if (m_background.isNull())
        return;
    painter->drawPixmap(sceneRect().toRect(), m_background);
}

void EndoScene::setAction(int action)
{
    m_action = action;
    QString icon;
    if (action == 1)
        icon = QStringLiteral(":/images/images/pin2_red_32x32.png");
    else if (action == 2)
        icon = QStringLiteral(":/images/images/pencil_32x32.png");
    else if (action == 3)
        icon = QStringLiteral(":/images/images/eraser_32x32.png");
    // An unfinished line goes when the tool changes. Its coordinates are entered only by
    // finishLine(), so m_values needs no clearing here.
    removeRefItem(m_currentLine);
    m_currentLine = nullptr;
    const QCursor cursor(icon.isEmpty() ? QPixmap() : QPixmap(icon), 3, 30);
    for (QGraphicsView *view : views())
        view->setCursor(icon.isEmpty() ? QCursor() : cursor);
}

// The inverse of wordOf(): 300 is stored as 44 at side and 1 at side + 20, and read back as 256 *
// 1 + 44. Mark indices must therefore stay below 20, or the low byte of one mark would overwrite
// the high byte of another.
void EndoScene::setWordValue(quint8 group, quint8 side, int value)
{
    m_values.insert(sceneKey(group, side), quint8(value % 256));
    m_values.insert(sceneKey(group, quint8(side + 20)), quint8((value / 256) % 256));
}

QPointF EndoScene::inside(const QPointF &p) const
{
    // Without a picture the scene rectangle follows the items; only the picture bounds marks.
    const QRectF picture = m_background.isNull() ? QRectF() : QRectF(m_background.rect());
    if (picture.isEmpty())
        return QPointF(qMax(1.0, p.x()), qMax(1.0, p.y()));
    // The lower limit is 1 because 0 stands for no mark. On a picture of 360 x 489 the point (400,
    // -3) becomes (359, 1). The inner qMax keeps the upper limit from falling below the lower one.
    return QPointF(qBound(1.0, p.x(), qMax(1.0, picture.width() - 1)), qBound(1.0, p.y(), qMax(1.0, picture.height() - 1)));
}

// Gives the lowest index without a visible mark of this kind, so erased numbers are used again:
// with 0, 1 and 3 taken it returns 2, and a note there shows as "3". With all of them taken it
// returns -1.
int EndoScene::freeIndex(int refType, int limit) const
{
    QSet<int> used;
    for (QGraphicsItem *item : items())
        if (item->type() == RefItem::Type && static_cast<RefItem *>(item)->refType() == refType && item->isVisible())
            used.insert(static_cast<RefItem *>(item)->index());
    for (int i = 0; i < limit; ++i)
        if (!used.contains(i))
            return i;
    return -1;
}

// Expects m_currentLine to be set. The line stays in the scene; clearing the pointer ends the
// drawing, so the next press starts a new one.
void EndoScene::finishLine(const QPointF &p2)
{
    RefLine *line = m_currentLine;
    line->setP2(inside(p2));
    line->update();
    const QLineF l = line->line();
    setWordValue(64, line->index(), qRound(l.x1()));
    setWordValue(65, line->index(), qRound(l.y1()));
    setWordValue(66, line->index(), qRound(l.x2()));
    setWordValue(67, line->index(), qRound(l.y2()));
    m_currentLine = nullptr;
}

void EndoScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->scenePos();
    if (m_action == 1) {
        // A line can be made with two clicks or by dragging. This is the second click; a drag is
        // finished in mouseReleaseEvent().
        if (m_currentLine) {
            finishLine(pos);
            return;
        }
        const int index = freeIndex(1, kMaxLines);
        if (index < 0) {
            emit warning(tr("Märkida saab maksimaalselt %1 referentsipunkti.").arg(kMaxLines));
            return;
        }
        auto *line = new RefLine(quint8(index));
        addItem(line);
        m_currentLine = line;
        line->setP1(inside(pos));
        line->update();
    } else if (m_action == 2) {
        const int index = freeIndex(2, kMaxNotes);
        if (index < 0) {
            emit warning(tr("Märkida saab maksimaalselt %1 kommentaari.").arg(kMaxNotes));
            return;
        }
        const QPointF p = inside(pos);
        addItem(new RefPoint(quint8(index), p));
        setWordValue(68, quint8(index), qRound(p.x()));
        setWordValue(69, quint8(index), qRound(p.y()));
        setWordValue(70, quint8(index), 0);
    } else if (m_action == 3) {
        QGraphicsItem *item = itemAt(pos, QTransform());
        if (!item || item->type() != RefItem::Type)
            return;
        auto *mark = static_cast<RefItem *>(item);
        // The groups that hold the mark's data differ by kind; setting their words to 0 makes
        // save() clear them on the tooth and setTooth() pass over the mark.
        const QList<quint8> groups = mark->refType() == 1 ? QList<quint8>{64, 65, 66, 67} : QList<quint8>{68, 69, 70};
        for (quint8 group : groups)
            setWordValue(group, mark->index(), 0);
        removeRefItem(mark);
    }
}

void EndoScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_action == 1 && m_currentLine) {
        // Taken before the end point moves, so that the area the line leaves is repainted too.
        const QRectF before = m_currentLine->sceneBoundingRect();
        m_currentLine->setP2(inside(event->scenePos()));
        update(before);
        m_currentLine->update();
    } else if (m_action == 3) {
        const QList<QGraphicsItem *> under = items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
        if (under.isEmpty()) {
            for (QGraphicsItem *item : items())
                if (item->type() == RefItem::Type)
                    static_cast<RefItem *>(item)->setHovered(false);
        } else {
            for (QGraphicsItem *item : under)
                if (item->type() == RefItem::Type)
                    static_cast<RefItem *>(item)->setHovered(true);
        }
    }
}

void EndoScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_action != 1 || !m_currentLine)
        return;
    const QPointF p = inside(event->scenePos());
    const QPointF p1 = m_currentLine->line().p1();
    // A release where the press was leaves the line open for a second click. Both points have gone
    // through inside(), so they are at least 1, and qFuzzyCompare, which is of no use against 0,
    // works here.
    if (!qFuzzyCompare(p.x(), p1.x()) || !qFuzzyCompare(p.y(), p1.y()))
        finishLine(p);
}

void EndoScene::removeRefItem(QGraphicsItem *item)
{
    if (!item)
        return;
    // Hidden at once, so that freeIndex() no longer counts it.
    item->hide();
    if (QGraphicsObject *object = item->toGraphicsObject()) {
        // Marks are never deleted inside the event handler that removes them.
        if (object->property("__endo_deleteScheduled").toBool())
            return;
        // Marks the object as handed over, so that a second call does not schedule it again.
        object->setProperty("__endo_deleteScheduled", true);
        if (object->scene())
            object->scene()->removeItem(object);
        object->deleteLater();
        return;
    }
    if (item->scene())
        item->scene()->removeItem(item);
    // Once out of the scene the item belongs to the caller; it is deleted when control is back in
    // the event loop.
    QTimer::singleShot(0, [item] { delete item; });
}

// Takes the marks off the scene only; their coordinates in m_values remain. items() returns a list
// of its own, so removing while walking it does no harm.
void EndoScene::removeMarks()
{
    for (QGraphicsItem *item : items())
        if (item->type() == RefItem::Type)
            removeRefItem(item);
    m_currentLine = nullptr;
}

// The endodontic entries (groups 61-70) that differ from the record; an absent entry reads 0.
static QList<quint16> endoDifferences(const QMap<quint16, quint8> &values, const QMap<quint16, quint8> &record)
{
    QList<quint16> keys;
    // Entries of the working copy: a 0 the record does not have is no difference, a 5 it does not
    // have is one.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int group = it.key() >> 8;
        if (group >= 61 && group <= 70 && record.value(it.key(), 0) != it.value())
            keys << it.key();
    }
    // Entries only the record has. They count when not 0, and save() then writes 0 for them. The
    // two passes cannot meet on one key, so none is listed twice.
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const int group = it.key() >> 8;
        if (group >= 61 && group <= 70 && !values.contains(it.key()) && it.value() != 0)
            keys << it.key();
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool EndoScene::isModified() const
{
    return m_tooth && !endoDifferences(m_values, m_tooth->sideActions()).isEmpty();
}

void EndoScene::save()
{
    if (!m_tooth)
        return;
    // Only the endodontic entries that differ: chart work done on the tooth meanwhile stays.
    const QList<quint16> keys = endoDifferences(m_values, m_tooth->sideActions());
    // The keys were collected beforehand, so writing to the tooth does not disturb the walk. Key
    // 16384 splits into group 64 and side 0. Each signal follows its own write, so a listener
    // finds the new value on the tooth.
    for (quint16 k : keys) {
        const quint8 group = quint8(k >> 8);
        const quint8 side = quint8(k & 0xff);
        m_tooth->setSideAction(group, side, m_values.value(k, 0));
        emit dataChanged(m_tooth->objectId(), group, side);
    }
}
