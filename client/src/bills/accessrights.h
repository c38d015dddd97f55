#pragma once

// Who may close, change, delete or pay which bill: the billing lock, payment changes, the
// sensitive documents and the bill rule. Nothing is kept between questions: the signed-in user's
// level, the firm-wide settings and today's date (the server's) are read anew every time.

#include "data/records/rights.h"

#include <QDate>
#include <QVariant>

#include <functional>

namespace Data {
class Bill;
}

class AccessRights
{
public:
    // Modes of canOpen.
    enum Mode { Open = 0, Change = 1, Delete = 2 };

    static AccessRights *instance();

    bool isBillingLocked(const QDate &date) const;
    bool canChangePayment() const;
    bool canViewSensitiveDocuments() const;
    bool canOpen(const QVariant &record, int mode) const;
    bool canOpen(const Data::Bill &bill, int mode) const;

    // Today as the rules see it; the server's date unless a test sets another clock
    // (an empty function restores the server's).
    static void setClock(std::function<QDate()> clock);
    static QDate today();
    // A firm-wide setting as it stands now (never cached: a manager may change it at any time).
    static QVariant firmValue(const char *key, const QVariant &defaultValue = QVariant());

    // The signed-in user and the firm's settings as the shared rules read them.
    static Data::Rights::Writer writer();
    static Data::Rights::BillSettings billSettings();
    static bool receptionistsSeeSensitive();

private:
    AccessRights() = default;
};
