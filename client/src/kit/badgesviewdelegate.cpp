/*
 * Draws a cell's badges at its right end and answers clicks and tool-tip requests on them.
 * BadgeCell::place() works out the rectangles afresh from the option and the model's
 * BadgeListRole; painting, size hint and hit test all go through it, so a click is tested against
 * the same layout that was drawn. The two delegates differ in their base class, forward to the
 * shared functions and leave to the base handling what no badge takes.
 */
#include "client/src/kit/badgesviewdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
const int badgeSize = 16;
const int badgeGap = 6;

// Left-button release on a badge: true when the event is consumed.
template<typename Emit>
bool clickBadge(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index, int mode, Emit emitUrl)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    Badge badge;
    if (!BadgeCell::hit(option, index, mouse->localPos(), &badge))
        return false;
    // A badge without a link still consumes the release, so the base delegate does not act on it.
    if (badge.url().isEmpty())
        return true;
    // Any mode other than 1 or 2 consumes the click and does nothing more.
    if (mode == 1)
        QDesktopServices::openUrl(badge.url());
    else if (mode == 2)
        emitUrl(badge.url());
    return true;
}

bool badgeToolTip(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                  const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    Badge badge;
    if (!BadgeCell::hit(option, index, event->pos(), &badge))
        return false;
    if (!badge.toolTip().isEmpty())
        QToolTip::showText(event->globalPos(), badge.toolTip(), view);
    // True even without a tip text, so the cell's own tool tip does not appear over a badge.
    return true;
}
} // namespace

QList<BadgeCell::Placed> BadgeCell::place(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QList<Placed> placed;
    const QRect cell = option.rect;
    // Laid out from the right edge leftwards, so the first badge in the list is the rightmost. In
    // a cell at x 100, 200 wide, `right` starts at 294: a 16-pixel badge gets x 278, the next
    // `right` is 272, and a second such badge gets x 256.
    int right = cell.x() + cell.width() - badgeGap; // exclusive
    for (const Badge &badge : index.data(Badge::BadgeListRole).value<BadgeList>()) {
        const QPixmap pixmap = badge.icon().pixmap(QSize(badgeSize, badgeSize), QIcon::Normal, QIcon::Off);
        // Pixmap sizes are in device pixels, so 32 at a ratio of 2 gives 16 in the cell's units.
        // The real size is used because an icon may yield a smaller pixmap than asked for. A badge
        // without an icon has an empty rectangle, which cannot be hit, but still takes a gap.
        const int width = pixmap.isNull() ? 0 : int(pixmap.width() / pixmap.devicePixelRatio());
        const int height = pixmap.isNull() ? 0 : int(pixmap.height() / pixmap.devicePixelRatio());
        const QRect rect(right - width, cell.top() + cell.height() / 2 - height / 2, width, height);
        placed.append({badge, pixmap, rect});
        right = rect.x() - badgeGap;
    }
    return placed;
}

void BadgeCell::paint(const QStyledItemDelegate *delegate, QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index)
{
    painter->save();
    // Keeps badges that do not fit from being drawn over the neighbouring cells.
    painter->setClipRect(option.rect);
    QStyleOptionViewItem copy(option);
    const QVariant background = index.data(Qt::BackgroundRole);
    copy.backgroundBrush = background.canConvert<QBrush>() ? background.value<QBrush>() : QBrush();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The panel is drawn over the whole cell before the badges, since the delegate's own painting
    // below gets a narrowed rectangle and would leave the part under the badges without background
    // or selection.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &copy, painter, widget);
    int widths = 0;
    const QList<Placed> placed = place(option, index);
    for (const Placed &badge : placed) {
        painter->drawPixmap(badge.rect, badge.pixmap);
        widths += badge.rect.width();
    }
    painter->restore();
    // Takes the badges' room away from the text: two 16-pixel badges move the right edge by 32 +
    // 12 = 44, in the cell at x 100 from 299 to 255, just before the left badge at 256.
    if (!placed.isEmpty())
        copy.rect.setRight(copy.rect.right() - (widths + 2 * badgeGap));
    // The qualified call goes past the delegate's own paint(), which would call this function
    // again without end.
    delegate->QStyledItemDelegate::paint(painter, copy, index);
}

QSize BadgeCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QRect united;
    for (const Placed &badge : place(option, index))
        united = united.united(badge.rect);
    // Only the span of the badges counts, not where the cell lies: two 16-pixel badges with their
    // gap span 38, so the hint is 50 wide. The text is not measured.
    return QSize(united.width() + 2 * badgeGap, united.height());
}

bool BadgeCell::hit(const QStyleOptionViewItem &option, const QModelIndex &index, const QPointF &position, Badge *badge)
{
    const QPoint point = position.toPoint();
    for (const Placed &placed : place(option, index)) {
        // `badge` is written only on a hit; a miss leaves the caller's value as it was.
        if (placed.rect.contains(point)) {
            *badge = placed.badge;
            return true;
        }
    }
    return false;
}

BadgesViewDelegate::BadgesViewDelegate(QObject *parent) : CitoBasketQuantityViewDelegate(parent) {}

void BadgesViewDelegate::setUrlHandling(int mode)
{
    m_urlHandling = mode;
}

void BadgesViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    BadgeCell::paint(this, painter, option, index);
}

QSize BadgesViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return BadgeCell::sizeHint(option, index);
}

bool BadgesViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Badges come first; the base class sees the event only when no badge consumed it.
    if (clickBadge(event, option, index, m_urlHandling, [this](const QUrl &url) { emit customUrlHandlerRequested(url); }))
        return true;
    return CitoBasketQuantityViewDelegate::editorEvent(event, model, option, index);
}

bool BadgesViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (badgeToolTip(event, view, option, index))
        return true;
    // Named directly, so Qt's plain handling of the cell's own tool tip runs, without going
    // through CitoBasketQuantityViewDelegate.
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}

OnlyBadgesViewDelegate::OnlyBadgesViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void OnlyBadgesViewDelegate::setUrlHandling(int mode)
{
    m_urlHandling = mode;
}

void OnlyBadgesViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    BadgeCell::paint(this, painter, option, index);
}

QSize OnlyBadgesViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return BadgeCell::sizeHint(option, index);
}

bool OnlyBadgesViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    // The signal belongs to this class and not to a base shared with BadgesViewDelegate, so each
    // delegate passes clickBadge() its own way to emit it.
    if (clickBadge(event, option, index, m_urlHandling, [this](const QUrl &url) { emit customUrlHandlerRequested(url); }))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool OnlyBadgesViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (badgeToolTip(event, view, option, index))
        return true;
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}
