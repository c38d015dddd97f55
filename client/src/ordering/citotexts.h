#pragma once

#include "data/core/money.h"

#include <QDate>
#include <QString>

#include <cmath>

// How the ordering windows show dates and discounts.
namespace CitoTexts {

inline QString date(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A zero discount shows as nothing rather than "0.00 %".
inline QString discount(float percent)
{
    if (std::fabs(percent) <= 0.00001)
        return QString();
    return QString::number(double(percent), 'f', 2) + QStringLiteral(" %");
}

// An amount with VAT in two decimals, half a cent rounded away from zero. The supplier sends
// single-precision prices: each is taken as the decimal it stands for, so that 10.25 at 22 % is
// 12.51 and not 12.50 from a binary remainder.
inline QString amountWithVat(float price, double quantity, double vatPercent)
{
    const double amount = QString::number(double(price), 'g', 7).toDouble() * quantity;
    return Money::amountText(amount + amount * vatPercent / 100.0);
}

} // namespace CitoTexts
