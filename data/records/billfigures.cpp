#include "data/records/billfigures.h"

#include "data/core/money.h"
#include "data/records/bill.h"

namespace Data {

QByteArray billPrefixedNumber(const Bill &bill)
{
    return bill.billPrefix() + bill.billNo();
}

QByteArray billSerialNumber(const Bill &bill)
{
    return bill.serialNo() + bill.billNo();
}

QByteArray billDisplayNumber(const Bill &bill)
{
    return bill.payor() == Bill::HealthInsuranceFundPayor ? billSerialNumber(bill) : billPrefixedNumber(bill);
}

double billTotalAsked(const Bill &bill)
{
    return bill.payor() == Bill::HealthInsuranceFundPayor ? bill.billSum() : bill.billPatientPaid();
}

qint64 billPaidCents(const Bill &bill, bool creditBooked)
{
    if (bill.isCredit())
        return creditBooked ? qAbs(Money::toCents(bill.billPatientPaid())) : 0;
    qint64 cents = 0;
    for (const BillPayment &payment : bill.payments())
        cents += Money::toCents(payment.amount());
    return cents;
}

} // namespace Data
