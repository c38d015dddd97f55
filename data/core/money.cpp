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
    // Built by hand: lists show thousands of sums, and each arg() pass scans and copies the text.
    const qint64 whole = cents < 0 ? -cents : cents;
    const int rest = int(whole % 100);
    QString result;
    result.reserve(24);
    if (cents < 0)
        result += QLatin1Char('-');
    result += QString::number(whole / 100);
    result += QLatin1Char('.');
    result += QLatin1Char(char('0' + rest / 10));
    result += QLatin1Char(char('0' + rest % 10));
    return result;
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

Discount readDiscount(const QByteArray &text)
{
    QByteArray figure = text.trimmed();
    Discount discount;
    discount.percent = figure.endsWith('%');
    if (discount.percent)
        figure.chop(1);
    discount.value = figure.trimmed().replace(',', '.').toDouble();
    return discount;
}

Discount readDiscount(const QString &text)
{
    return readDiscount(text.toUtf8());
}

double afterDiscount(double amount, const QByteArray &discount, bool credit, double reference, int decimals)
{
    const auto isZero = [](double value) { return std::fabs(value) <= 1e-12; };
    const Discount typed = readDiscount(discount);
    double result = amount;
    if (typed.percent) {
        result = amount - round(typed.of(amount), decimals);
    } else {
        const double value = typed.value;
        if (isZero(value))
            return round(amount, decimals);
        result = isZero(reference) ? round(amount - value, decimals) : amount * (reference - value) / reference;
    }
    if (result < 0 && !credit)
        result = 0;
    return round(result, decimals);
}

double standardVatRate(const QDate &day)
{
    if (day >= QDate(2025, 7, 1))
        return 0.24;
    if (day >= QDate(2024, 1, 1))
        return 0.22;
    return 0.2;
}

} // namespace Money
