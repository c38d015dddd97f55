/*
 * Gathers the signed-in user, the firm's settings and the current date and passes them to the
 * shared rules in Data::Rights, which give the verdict. What is decided here is which record types
 * count as sensitive and that records other than bills can only be opened. Date-dependent
 * questions take their day from today, so a replaced clock affects them all alike.
 */
#include "client/src/bills/accessrights.h"

#include "client/src/link/socket.h"
#include "data/records/bill.h"
#include "data/records/directive.h"
#include "data/records/recipe.h"
#include "data/records/user.h"

namespace {
std::function<QDate()> &todaySource()
{
    // Starts empty, which today reads as "ask the server"; being local, it is constructed on first
    // use, whatever the start-up order.
    static std::function<QDate()> function;
    return function;
}
} // namespace

AccessRights *AccessRights::instance()
{
    static AccessRights rights;
    return &rights;
}

void AccessRights::setClock(std::function<QDate()> function)
{
    todaySource() = std::move(function);
}

QDate AccessRights::today()
{
    return todaySource() ? todaySource()() : Socket::dateTime().date();
}

bool AccessRights::isBillingLocked(const QDate &date) const
{
    return Data::Rights::billingLocked(writer(), date, billSettings(), today());
}

bool AccessRights::canChangePayment() const
{
    return Data::Rights::mayChangePayments(writer(), billSettings());
}

bool AccessRights::canViewSensitiveDocuments() const
{
    return Data::Rights::mayViewSensitiveDocuments(writer(), receptionistsSeeSensitive());
}

bool AccessRights::canOpen(const QVariant &record, int mode) const
{
    const bool sensitive = record.canConvert<Data::Directive>() || record.canConvert<Data::Recipe>();
    if (mode == Open)
        return sensitive ? canViewSensitiveDocuments() : true;
    // A mode other than Open is a wish to change or delete, and that is granted to bills alone: a
    // directive is refused here even to a user who may view it.
    if (!record.canConvert<Data::Bill>())
        return false;
    return Data::Rights::mayEditBill(writer(), record.value<Data::Bill>(), mode, billSettings(), today());
}

bool AccessRights::canOpen(const Data::Bill &bill, int mode) const
{
    return canOpen(QVariant::fromValue(bill), mode);
}

Data::Rights::Writer AccessRights::writer()
{
    return Data::Rights::writerOf(Socket::user());
}

Data::Rights::BillSettings AccessRights::billSettings()
{
    Data::Rights::BillSettings settings;
    settings.lockBillingAt = firmValue("Bills/lockBillingAt", 0).toInt();
    settings.denyPaymentChg = firmValue("Bills/denyPaymentChg", false).toBool();
    settings.billDelete = firmValue("Bills/billDelete", false).toBool();
    settings.billDeleteGracePeriod = firmValue("Bills/billDeleteGracePeriod", 0).toInt();
    return settings;
}

bool AccessRights::receptionistsSeeSensitive()
{
    // Either setting is enough; with neither set the answer is false.
    return firmValue("allowRegViewSensitiveDocuments", false).toBool() || firmValue("ToothDialog/showReg", false).toBool();
}

QVariant AccessRights::firmValue(const char *key, const QVariant &defaultValue)
{
    return Socket::value(QByteArray(key), Data::FirmLevel, defaultValue);
}
