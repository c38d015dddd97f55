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
    // Built by hand, from the last digit, into one text: lists and files show thousands of sums,
    // and each arg() pass or appended number would scan and copy the text again.
    char digits[24];
    char *const end = digits + sizeof digits;
    char *first = end;
    quint64 whole = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    *--first = char('0' + whole % 10);
    whole /= 10;
    *--first = char('0' + whole % 10);
    whole /= 10;
    *--first = '.';
    do {
        *--first = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (cents < 0)
        *--first = '-';
    return QString::fromLatin1(first, int(end - first));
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
    // The powers of ten from a table: every figure of every bill row is rounded so.
    static const double powers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
    decimals = qBound(0, decimals, 6);
    return std::round(millionths(amount) / powers[6 - decimals]) / powers[decimals];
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
