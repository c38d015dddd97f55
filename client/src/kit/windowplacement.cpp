#include "client/src/kit/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace WindowPlacement {

QSize frameAllowance(const QWidget *window)
{
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // Zero until the window system has framed the window, hence the style's metrics as a lower
    // bound.
    const QSize known = window->frameGeometry().size() - window->geometry().size();
    return QSize(qMax(known.width(), 2 * border), qMax(known.height(), titleBar + 2 * border));
}

QSize fitted(const QSize &window, const QRect &available, int frameHeight)
{
    if (available.isEmpty())
        return window;
    // A 1200x900 window on a 1024x768 area with a frame height of 30 becomes 1024x738.
    return window.boundedTo(QSize(available.width(), qMax(0, available.height() - frameHeight)));
}

QPoint within(const QSize &framed, const QRect &parent, const QRect &available)
{
    const QPoint centre = parent.isEmpty() ? available.center() : parent.center();
    const auto clamp = [](int start, int length, int low, int room) {
        // A window larger than the room starts where the room does: its title bar stays reachable.
        return qMax(low, qMin(start, low + room - length));
    };
    // On an area from 0 to 1000, a start of 700 with length 400 is pulled back to 600; with length
    // 1200 it becomes 0.
    return QPoint(clamp(centre.x() - framed.width() / 2, framed.width(), available.left(), available.width()),
                  clamp(centre.y() - framed.height() / 2, framed.height(), available.top(), available.height()));
}

namespace {

QRect &standInArea()
{
    static QRect area;
    return area;
}

const QWidget *openerOf(const QWidget *window)
{
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

QScreen *homeOf(const QWidget *window)
{
    const QWidget *parent = openerOf(window);
    return parent ? parent->screen() : QGuiApplication::primaryScreen();
}

} // namespace

QRect availableArea(const QScreen *screen)
{
    if (!standInArea().isEmpty())
        return standInArea();
    return screen ? screen->availableGeometry() : QRect();
}

void setAvailableArea(const QRect &area)
{
    standInArea() = area;
}

void keepOnScreen(QWidget *window)
{
    const QWidget *parent = openerOf(window);
    QScreen *screen = homeOf(window);
    if (!screen)
        return;
    const QRect available = availableArea(screen);
    const QSize frame = frameAllowance(window);
    // fitted() allows only for the frame's height, so its width is taken off the area first. The
    // minimum size wins over the fit, as resize() would enforce it anyway; fitMinimumToScreen() is
    // what lowers it.
    const QSize size = fitted(window->size(), QRect(available.topLeft(), available.size() - QSize(frame.width(), 0)),
                              frame.height())
                           .expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    const QPoint at = within(size + frame, parent ? parent->frameGeometry() : QRect(), available);
    if (at != window->pos())
        window->move(at);
}

QSize room(const QWidget *window)
{
    const QScreen *screen = homeOf(window);
    if (!screen)
        return QSize();
    const QRect available = availableArea(screen);
    const QSize frame = frameAllowance(window);
    // Asking for Qt's largest widget size leaves the area less the frame: 1024x768 with an 8x34
    // frame gives 1016x734.
    return fitted(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                  QRect(available.topLeft(), available.size() - QSize(frame.width(), 0)), frame.height());
}

void fitMinimumToScreen(QWidget *window)
{
    const QSize space = room(window);
    if (space.isEmpty())
        return;
    // Each direction gives way separately: a minimum of 1100x600 in a room of 1016x734 becomes
    // 1016x600.
    const QSize least = window->minimumSize().boundedTo(space);
    if (least != window->minimumSize())
        window->setMinimumSize(least);
}

QRect popupWithin(const QRect &popup, const QRect &available)
{
    if (available.isEmpty())
        return popup;
    const int width = qMin(popup.width(), available.width());
    // A popup 300 wide at 900 on an area from 0 to 1024 moves to 724. The sum avoids
    // QRect::right(), which is one less than left plus width.
    const int left = qMax(available.left(), qMin(popup.left(), available.left() + available.width() - width));
    return QRect(left, popup.top(), width, popup.height());
}

void keepPopupWithinScreen(QWidget *popup)
{
    const QWidget *field = popup->parentWidget();
    const QScreen *screen = field ? field->screen() : popup->screen();
    if (!screen)
        return;
    const QRect placed = popupWithin(popup->geometry(), availableArea(screen));
    // The minimum has to drop before setGeometry(), which would otherwise widen the popup again.
    if (placed.width() < popup->minimumWidth())
        popup->setMinimumWidth(placed.width());
    if (placed != popup->geometry())
        popup->setGeometry(placed);
}

void keepWithinScreen(QWidget *window)
{
    const QScreen *screen = homeOf(window);
    if (!screen)
        return;
    // pos() is the frame's corner, so the frame is added to the size to test the whole outline.
    const QRect framed(window->pos(), window->size() + frameAllowance(window));
    if (!availableArea(screen).contains(framed))
        keepOnScreen(window);
}

} // namespace WindowPlacement
