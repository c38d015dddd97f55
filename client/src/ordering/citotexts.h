#pragma once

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

} // namespace CitoTexts
