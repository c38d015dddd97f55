#pragma once

// The decimals of a file as the test reads them, digit by digit: the test's own reckoning of what
// a file states, beside the program's doubles.

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace FileDecimals {

// A decimal text ("9.59", "-5", "0.333") in units of 10^-places; none when it is no number or has
// more places.
inline std::optional<qint64> units(const QString &text, int places)
{
    static const QRegularExpression number(QStringLiteral("^(-?)([0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch() || match.captured(3).size() > places)
        return std::nullopt;
    qint64 result = match.captured(2).toLongLong();
    const QString fraction = match.captured(3).leftJustified(places, QLatin1Char('0'));
    for (int i = 0; i < places; ++i)
        result = result * 10 + (fraction.at(i).unicode() - '0');
    return match.captured(1).isEmpty() ? result : -result;
}

// A price times a quantity as the file states them (up to four decimals each), in cents rounded
// half away from zero.
inline std::optional<qint64> productCents(const QString &price, const QString &quantity)
{
    const std::optional<qint64> p = units(price, 4);
    const std::optional<qint64> q = units(quantity, 4);
    if (!p || !q)
        return std::nullopt;
    // Ten-thousandths times ten-thousandths: a cent is 10^6 of them.
    const qint64 product = *p * *q;
    const qint64 whole = (qAbs(product) * 2 + 1000000) / 2000000;
    return product < 0 ? -whole : whole;
}

} // namespace FileDecimals
