#pragma once

// Which window takes the keys typed next. A window manager gives a closed box's window back the
// keyboard; without one (X alone, the offscreen platform) nothing does, the keyboard stays with
// the hidden box, and what the user types next into the window under it goes nowhere.

class QWidget;

namespace Activation {

// As `closing` hides: the window it was opened over takes the keyboard back, unless another
// window holds it meanwhile.
void handBack(QWidget *closing);

} // namespace Activation
