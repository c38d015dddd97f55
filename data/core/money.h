#pragma once

// The one money helper of the client and the stand-in: amounts in whole cents, rounded half away
// from zero. Amounts arrive as doubles that stand for decimal texts (1.005 is held as 1.00499...),
// so every rounding first snaps to the nearest millionth and only then rounds.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace Money {

// Kroons per euro, the fixed rate of old bills.
constexpr double KroonsPerEuro = 15.6466;

// Amounts in whole cents, rounded half away from zero.
qint64 toCents(double amount);
// Two decimals and a point.
QString text(qint64 cents);
// The shortest exact form: "30", "12.5", "-0.05"; never an exponent.
QString shortText(qint64 cents);
// An amount as it is stored (a double) in two decimals, rounded as above.
QString amountText(double amount);
// Old bills in kroons become euros, rounded to the cent.
qint64 fromKroons(double amount);
// The amount rounded to `decimals` places (0 to 6), half away from zero.
double round(double amount, int decimals);
// A discount as typed, on a row or a whole bill: a number, or a number followed by "%". A comma
// reads as a point; text that is no number counts as 0.
struct Discount
{
    double value = 0;
    bool percent = false;
    // What it takes off `amount`: that share of it, or the number itself.
    double of(double amount) const { return percent ? value * amount / 100 : value; }
};
Discount readDiscount(const QByteArray &text);
Discount readDiscount(const QString &text);
// An amount after a bill's discount text: "10%" takes that share of it, an amount is shared out
// in proportion to `reference` (taken off whole when `reference` is zero); rounded to `decimals`
// places. A discount never makes an ordinary bill pay out: below zero is 0 unless `credit`.
double afterDiscount(double amount, const QByteArray &discount, bool credit, double reference, int decimals);
// Estonia's standard VAT rate on the day, as a fraction: 0.2 until 31.12.2023, 0.22 from
// 01.01.2024, 0.24 from 01.07.2025. For the rules that pick a rate by date themselves; rates the
// price tables store pass through as they are.
double standardVatRate(const QDate &day);
// Cash rounding to the nearest 5 cents, half away from zero (the sign is kept).
qint64 roundToFiveCents(qint64 cents);

} // namespace Money
