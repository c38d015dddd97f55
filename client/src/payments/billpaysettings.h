#pragma once

// What both halves of the pay window (its lists and its saving) read: the firm's settings, each
// read anew, and the window's title for its messages.

#include "client/src/bills/accessrights.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

namespace BillPay {

inline QVariant firm(const char *key, const QVariant &fallback)
{
    return AccessRights::firmValue(key, fallback);
}

inline QString title()
{
    return QCoreApplication::translate("BillPayDialog", "Arve tasumine");
}

} // namespace BillPay
