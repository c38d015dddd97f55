#pragma once

// What a bill is shown by wherever it is listed (the card's bill list, the diary's bill buttons,
// the lists and the reports): its number and the total it asks.

#include "data/records/bill.h"

namespace Data {

// A Fund bill's serial, any other bill's prefix, followed by its number ("H125", "K21").
inline QByteArray billDisplayNumber(const Bill &bill)
{
    return (bill.payor() == Bill::HealthInsuranceFundPayor ? bill.serialNo() : bill.billPrefix()) + bill.billNo();
}

// What the bill asks in all: the Fund's sum of a Fund bill; of any other bill what its payer
// pays, after the bill discount and with the VAT (its sum is the rows' before both).
inline double billTotalAsked(const Bill &bill)
{
    return bill.payor() == Bill::HealthInsuranceFundPayor ? bill.billSum() : bill.billPatientPaid();
}

} // namespace Data
