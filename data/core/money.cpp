#include "data/core/money.h"

#include <cmath>

namespace Money {

namespace {
// A decimal amount as a whole number of millionths.
double millionths(double amount)
{
    return std::round(amount * 1e6);
}
} // namespace

qint64 toCents(double amount)
{
    return qint64(std::round(millionths(amount) / 1e4));
}

QString text(qint64 cents)
{
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString shortText(qint64 cents)
{
    QString full = text(cents);
    if (full.endsWith(QLatin1String(".00")))
        full.chop(3);
    else if (full.endsWith(QLatin1Char('0')))
        full.chop(1);
    return full;
}

QString amountText(double amount)
{
    return text(toCents(amount));
}

qint64 fromKroons(double amount)
{
    return toCents(amount / KroonsPerEuro);
}

double round(double amount, int decimals)
{
    decimals = qBound(0, decimals, 6);
    const double step = std::pow(10.0, 6 - decimals);
    const double scale = std::pow(10.0, decimals);
    return std::round(millionths(amount) / step) / scale;
}

qint64 roundToFiveCents(qint64 cents)
{
    const qint64 whole = cents < 0 ? -cents : cents;
    const qint64 rounded = (whole + 2) / 5 * 5;
    return cents < 0 ? -rounded : rounded;
}

double afterDiscount(double amount, const QByteArray &discount, bool credit, double reference, int decimals)
{
    // A number typed with a point or a comma; anything else counts as 0.
    const auto number = [](QByteArray text) { return text.trimmed().replace(',', '.').toDouble(); };
    const auto isZero = [](double value) { return std::fabs(value) <= 1e-12; };
    const QByteArray text = discount.trimmed();
    double result = amount;
    if (text.endsWith('%')) {
        const double percent = number(text.left(text.size() - 1));
        result = amount - round(percent * amount / 100, decimals);
    } else {
        const double value = number(text);
        if (isZero(value))
            return round(amount, decimals);
        result = isZero(reference) ? round(amount - value, decimals) : amount * (reference - value) / reference;
    }
    if (result < 0 && !credit)
        result = 0;
    return round(result, decimals);
}

} // namespace Money
