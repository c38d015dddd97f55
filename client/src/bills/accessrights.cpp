#include "client/src/bills/accessrights.h"

#include "client/src/link/socket.h"
#include "data/records/bill.h"
#include "data/records/directive.h"
#include "data/records/recipe.h"

namespace {
enum LevelBits { Receptionist = 1, Doctor = 2, Manager = 4, BillingClerk = 8 };

std::function<QDate()> &todaySource()
{
    static std::function<QDate()> function;
    return function;
}

qint32 level()
{
    return Socket::user().level();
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
    if (level() & (Manager | BillingClerk))
        return false;
    if (date.isNull())
        return false;
    const int lockDay = AccessRights::firmValue("Bills/lockBillingAt", 0).toInt();
    if (lockDay == 0)
        return false;
    const QDate now = today();
    const int yearDiff = now.year() - date.year();
    const int monthDiff = now.month() - date.month();
    if (yearDiff > 0)
        return true;
    if (yearDiff < 0)
        return false;
    if (monthDiff >= 2)
        return true;
    return monthDiff == 1 && now.day() >= lockDay;
}

bool AccessRights::canChangePayment() const
{
    return !(AccessRights::firmValue("Bills/denyPaymentChg", false).toBool() && !(level() & Manager));
}

bool AccessRights::canViewSensitiveDocuments() const
{
    const qint32 bits = level();
    if (bits & Doctor)
        return true;
    if (!(bits & Receptionist))
        return false;
    return AccessRights::firmValue("allowRegViewSensitiveDocuments", false).toBool()
        || AccessRights::firmValue("ToothDialog/showReg", false).toBool();
}

bool AccessRights::canOpen(const QVariant &record, int mode) const
{
    const bool sensitive = record.canConvert<Data::Directive>() || record.canConvert<Data::Recipe>();
    if (mode == Open)
        return sensitive ? canViewSensitiveDocuments() : true;
    if (!record.canConvert<Data::Bill>())
        return false;
    return canEditBill(record.value<Data::Bill>(), mode);
}

bool AccessRights::canOpen(const Data::Bill &bill, int mode) const
{
    return canOpen(QVariant::fromValue(bill), mode);
}

bool AccessRights::canEditBill(const Data::Bill &bill, int mode) const
{
    if (mode != Change && mode != Delete)
        return true;
    const bool fundBill = bill.payor() == Data::Bill::HealthInsuranceFundPayor;
    const int status = bill.status().status();
    if (fundBill && status == 7) {
        if (mode == Change || bill.parameter(QStringLiteral("newRTA")) != QLatin1String("true"))
            return false;
    }
    if (fundBill)
        return true;
    if (status == 5)
        return false;
    const qint32 bits = level();
    if (bill.exported() && !(bits & Manager))
        return false;
    if (mode == Change && (bits & Receptionist))
        return true;
    if (!(bits & Manager) && Socket::user().id() != bill.doctor().id())
        return false;
    if (mode == Change)
        return true;
    if (bits & Manager)
        return true;
    if (bits == Doctor && AccessRights::firmValue("Bills/billDelete", false).toBool()) {
        const QDate closed = bill.billClosed();
        const qint64 days = closed.isNull() ? 0 : closed.daysTo(today());
        if (days >= AccessRights::firmValue("Bills/billDeleteGracePeriod", 0).toInt())
            return false;
    }
    if (bill.parameter(QStringLiteral("manualAdd")) == QLatin1String("true")
        && bill.parameters().contains(QStringLiteral("contractId")))
        return false;
    return bits != Receptionist;
}

QVariant AccessRights::firmValue(const char *key, const QVariant &defaultValue)
{
    return Socket::value(QByteArray(key), Data::SettingLevels(0), defaultValue);
}
