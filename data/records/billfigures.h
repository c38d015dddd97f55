#pragma once

// What a bill is shown by wherever it is listed (the card's bill list, the diary's bill buttons,
// the lists and the reports): its number, the total it asks, what it has paid and what it owes.

#include <QByteArray>
#include <QtGlobal>

namespace Data {

// Declared only: this header is read wherever a bill is shown, and the bill's readers are compiled again with
// every change to bill.h.
class Bill;

// A bill's number as it is shown. Each place names the bill as it always has: most by the
// prefix run together with the number, the Fund's exchanges and packages by the serial, the
// card's bill list and the diary's bill buttons by the one a bill of its payer carries.

// The prefix followed by the number ("K21"): the lists, payments, messages, printouts and files.
QByteArray billPrefixedNumber(const Bill &bill);

// The serial followed by the number ("TK1001"): how the Fund knows a bill.
QByteArray billSerialNumber(const Bill &bill);

// A Fund bill's serial, any other bill's prefix, followed by its number ("H125", "K21").
QByteArray billDisplayNumber(const Bill &bill);

// What the bill asks in all: the Fund's sum of a Fund bill; of any other bill what its payer
// pays, after the bill discount and with the VAT (its sum is the rows' before both).
double billTotalAsked(const Bill &bill);

// What the bill has taken in, in cents, as its "paid" carries it: the sum of its payments. A credit
// note takes in no money: once the credited bill books it (`creditBooked`: the credited bill's
// "creditId" names the note) it has paid its own total, whatever cash orders name it (the pair
// that moves the credit to the patient's prepayment among them), and before that nothing. Kept
// without the sign, as the lists read it.
qint64 billPaidCents(const Bill &bill, bool creditBooked);

// What a bill asking `askedCents` has paid, shown with the sign of what it asks (a credit note's
// "paid" is shown negated), and what it still owes.
inline qint64 billShownPaidCents(qint64 askedCents, qint64 paidCents)
{
    return askedCents < 0 ? -paidCents : paidCents;
}
inline qint64 billOwedCents(qint64 askedCents, qint64 paidCents)
{
    return askedCents - billShownPaidCents(askedCents, paidCents);
}

} // namespace Data
