#pragma once

// A box shown while the program waits for an answer, and hidden again once it comes: often within
// the same moment.
//
// A modal window asks the window system for the keyboard as it is shown, and, when it is not yet
// on the screen, asks again once the window manager has put it there. A box shown and hidden before
// that (the service answered at once) is still put there by a window manager, after the program has
// hidden it, and the request that comes with it gives the hidden box the program's keyboard: the
// window under it keeps the window manager's focus, so nothing gives the keyboard back, and
// everything typed into it goes to the hidden box. Without its native window the box has nothing
// left for the window manager to show or to activate; the next show makes a new one.

#include "client/src/kit/activation.h"

#include <QHideEvent>
#include <QString>
#include <QWindow>

class QProgressDialog;

namespace Activation {

// `Box` (a dialog kind) whose hiding before the window system has shown it also lets its native
// window go, and whose hiding hands the keyboard back to the window it was opened over.
template <class Box>
class BriefBox : public Box
{
public:
    using Box::Box;

    void setVisible(bool visible) override
    {
        const bool neverOnScreen = !visible && this->isVisible() && this->windowHandle() && !this->windowHandle()->isExposed();
        Box::setVisible(visible);
        if (neverOnScreen)
            this->destroy();
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        Box::hideEvent(event);
        handBack(this);
    }
};

// "Palun oodake" over `parent`, window-modal, shown at once with `label`; without `cancelText` it
// has neither a cancel button nor a close button. The caller closes and deletes it.
QProgressDialog *showWaitBox(QWidget *parent, const QString &label, const QString &cancelText = QString());

} // namespace Activation
