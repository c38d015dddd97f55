#pragma once

// A window that deletes itself when closed (Qt::WA_DeleteOnClose) belongs to itself alone: a
// close deletes it from the event loop, and Qt 5's QDialog::exec() deletes it as it returns. A
// copy on the stack, a member or an owning pointer then frees it a second time, and the program
// ends. So such a window is made with `new` and its pointer is never used after its run (hold a
// QPointer where the opener goes on after a close); where its opener keeps the window instead,
// the opener switches the attribute off before running it. These two run a window either way,
// and the guard test of the layers holds every opener of the program to them.

class QDialog;

namespace ModalRun {

// Runs a window made with `new` that deletes itself: gone when this returns, with exec()'s result.
int selfDeleting(QDialog *window);

// Runs a window its opener keeps (on the stack, a member): its delete-on-close is switched off first.
int owned(QDialog &window);

} // namespace ModalRun
