#pragma once

// What a bill is shown by wherever it is listed (the card's bill list, the diary's bill buttons,
// the lists and the reports): its number, the total it asks, what it has paid and what it owes.

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

namespace Data {

// Declared only: this header is read wherever a bill is shown, and the bill's readers are compiled again with
// every change to bill.h.
class Bill;
class BillRow;
class BillRowList;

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

// A sales bill's money, the one rule of the editor, the printout, the e-invoice, the accounting
// file and the reports: each row's payable unit (its unit price less its own discount) rounded,
// times the quantity, rounded; the VAT of each row on that; the bill discount off the rows' net
// and, in the same measure, off their VAT. Figures are in cents, rounded half away from zero to
// `decimals` places.
struct BillFigureRules
{
    // A credit note's rows keep a unit below zero, and its discount may take it below zero.
    bool credit = false;
    // The firm's decimals of amounts ("Bills/serviceComma"), 0 to 2.
    int decimals = 2;
    // A kroon-era bill: its prices are in kroons, its figures in euros.
    bool kroons = false;
};
// The rules of that bill: its credit flag and its currency.
BillFigureRules billFigureRules(const Bill &bill, int decimals = 2);

// One row's figures.
struct BillRowFigures
{
    // The row's VAT rate, a fraction (0.22 for 22 %); 0 for an exempt row.
    double rate = 0;
    // The unit price the row is reckoned with: in euros, rounded to the decimals. What a paper or a
    // file states as the row's price, so that it times the quantity is the row's `list`.
    double unit = 0;
    // The quantity times the unit price before the row's discount, the unit rounded first.
    qint64 list = 0;
    // The unit the row is charged at: the unit less the row's own discount, rounded to the
    // decimals (0 when the discount would take it below zero, but on a credit note).
    double payable = 0;
    // What the row costs before VAT: the quantity times the payable unit rounded.
    qint64 net = 0;
    qint64 vat = 0;
    // What the row's own discount takes off.
    qint64 discount() const { return list - net; }
    qint64 total() const { return net + vat; }
};
BillRowFigures billRowFigures(const BillRow &row, const BillFigureRules &rules);

// The rows of one VAT rate, and the bill discount's share of their net and of their VAT.
struct BillRateFigures
{
    double rate = 0;
    qint64 net = 0;
    qint64 vat = 0;
    qint64 netOff = 0;
    qint64 vatOff = 0;
};

// A bill's sums: its rows' net and VAT, what the bill discount takes off each, and the same by
// VAT rate (the exempt rows first, then by rising rate), whose shares add up to the whole.
struct BillSums
{
    qint64 rowsNet = 0;
    qint64 rowsVat = 0;
    qint64 netOff = 0;
    qint64 vatOff = 0;
    QVector<BillRateFigures> rates;
    qint64 net() const { return rowsNet - netOff; }
    qint64 vat() const { return rowsVat - vatOff; }
    // What the bill asks.
    qint64 total() const { return net() + vat(); }
};

// What a bill discount as typed ("10%" or an amount) takes off the rows' net and off their VAT:
// a share takes that share of each, an amount comes off the net and off the VAT in proportion
// to the net. A discount never makes an ordinary bill pay out.
void billDiscountOff(qint64 rowsNet, qint64 rowsVat, const QByteArray &discount, const BillFigureRules &rules,
                     qint64 *netOff, qint64 *vatOff);

BillSums billSums(const BillRowList &rows, const QByteArray &discount, const BillFigureRules &rules);
// The sums of the bill's own rows and discount.
BillSums billSums(const Bill &bill, int decimals = 2);

} // namespace Data
