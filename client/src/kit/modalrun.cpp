/*
 * Runs a dialog modally once it is settled whether the dialog or its opener deletes it.
 */
#include "client/src/kit/modalrun.h"

#include <QDialog>

namespace ModalRun {

int selfDeleting(QDialog *window)
{
    Q_ASSERT(window->testAttribute(Qt::WA_DeleteOnClose));
    return window->exec();
}

int owned(QDialog &window)
{
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    return window.exec();
}

} // namespace ModalRun
