/*
 * Builds the "please wait" progress box on BriefBox, so that hiding it early does not keep the
 * keyboard.
 */
#include "client/src/kit/briefbox.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace Activation {

QProgressDialog *showWaitBox(QWidget *parent, const QString &label, const QString &cancelText)
{
    // Minimum and maximum both 0 give a busy indicator without a percentage.
    auto *box = new BriefBox<QProgressDialog>(label, cancelText, 0, 0, parent);
    box->setWindowTitle(QCoreApplication::translate("WaitBox", "Palun oodake"));
    box->setWindowModality(Qt::WindowModal);
    if (cancelText.isEmpty()) {
        box->setCancelButton(nullptr);
        // Done before show(), because changing the flags of a visible window hides it.
        box->setWindowFlags(box->windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    }
    box->setMinimumDuration(0);
    box->show();
    return box;
}

} // namespace Activation
