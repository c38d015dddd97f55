#pragma once

// Where a top-level window goes and how large it may be: within the available area (the screen
// less its panels) of the screen its parent is on, the window system's frame included.

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace WindowPlacement {

// The room a window's frame takes (borders across, title bar and borders down). Before the
// window system has framed a window its frame reads too little: a title bar and borders at least.
QSize frameAllowance(const QWidget *window);
// The size on an available area that also holds a frame of `frameHeight`: a larger window is made
// smaller, so that its own lists scroll and nothing is cut off.
QSize fitted(const QSize &window, const QRect &available, int frameHeight);
// Where a framed window of `framed` size goes: centred over its parent's window, moved as little
// as keeps it wholly within the available area (its top left corner there when it is larger).
QPoint within(const QSize &framed, const QRect &parent, const QRect &available);
// Fits and places a window on the screen of its parent's window (without one, the primary
// screen), centred over the parent.
void keepOnScreen(QWidget *window);
// The same for a window that reaches beyond that area (its design size taller than the screen, a
// size or place kept from a larger screen); one that lies within it keeps its size and place.
void keepWithinScreen(QWidget *window);
// For a window whose designed least size is more than that area holds with the window's frame:
// the least size gives way to the area (the contents take less room rather than reach beyond
// the screen's edge). A least size that fits is kept.
void fitMinimumToScreen(QWidget *window);
// The largest size a window may take on the available area of its parent's screen (without a
// parent, the primary screen's) and still show whole with its frame; empty without a screen.
QSize room(const QWidget *window);

// The available area of a screen (the screen less its panels). A test stands in a screen of the
// clinics' sizes with `setAvailableArea`; an empty area gives back each screen's own.
QRect availableArea(const QScreen *screen);
void setAvailableArea(const QRect &area);

// Where a popup list placed at `popup` (under or above its field) goes on an available area: at
// the same height, moved left as far as keeps it within the area, and no wider than the area.
QRect popupWithin(const QRect &popup, const QRect &available);
// The same for a popup list on the screen of its field (the popup's parent), its least width
// giving way to a narrower screen.
void keepPopupWithinScreen(QWidget *popup);

} // namespace WindowPlacement
