/*
 * Keeps one process-wide hook; exec() gives it the box if set, else runs the dialog's own loop.
 */
#include "client/src/app/modalbox.h"

#include <QDialog>

namespace {
ModalBox::Hook &hook()
{
    static ModalBox::Hook installed;
    return installed;
}
} // namespace

int ModalBox::exec(QDialog *box)
{
    if (hook())
        return hook()(box);
    return box->exec();
}

void ModalBox::setHook(const Hook &newHook)
{
    hook() = newHook;
}
