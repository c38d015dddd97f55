/*
 * Turns an amount into words by splitting its whole cents into millions, thousands and the last
 * three digits, each worded by the same group function, and then adding the currency and the
 * cents. The digit words are built once per call and handed to each group.
 */
#include "client/src/print/suminwords.h"

#include "data/core/money.h"

namespace {

// The index is the digit itself; 0 is empty because a zero digit is not spoken.
QStringList digitWords()
{
    return {QString(),
            QStringLiteral("üks"),
            QStringLiteral("kaks"),
            QStringLiteral("kolm"),
            QStringLiteral("neli"),
            QStringLiteral("viis"),
            QStringLiteral("kuus"),
            QStringLiteral("seitse"),
            QStringLiteral("kaheksa"),
            QStringLiteral("üheksa")};
}

} // namespace

// Hundreds come first, then either a teen or tens and ones: 215 gives " kakssada viisteist", 321
// gives " kolmsada kakskümmend üks".
QString groupInWords(int n, const QString &groupWord, const QStringList &digits)
{
    // The size check keeps each digit lookup below within the list.
    if (n < 1 || n > 999 || digits.size() < 10)
        return QString();
    QString text;
    const int hundreds = n / 100;
    if (hundreds >= 1)
        text += QStringLiteral(" %1sada").arg(digits.at(hundreds));
    const int rest = n % 100;
    // 11 to 19 are one word made from the last digit; 10 is left to the tens below.
    if (rest >= 11 && rest <= 19) {
        text += QStringLiteral(" %1teist").arg(digits.at(rest - 10));
    } else {
        const int tens = rest / 10;
        if (tens == 1)
            text += QStringLiteral(" kümme");
        else if (tens >= 2)
            text += QStringLiteral(" %1kümmend").arg(digits.at(tens));
        const int ones = rest % 10;
        if (ones >= 1)
            text += QLatin1Char(' ') + digits.at(ones);
    }
    if (!groupWord.isEmpty()) {
        // Estonian counts in the partitive plural after two or more: "kaks miljonit".
        const bool plural = n >= 2 && groupWord == QLatin1String("miljon");
        text += QLatin1Char(' ') + groupWord + (plural ? QStringLiteral("it") : QString());
    }
    return text;
}

QString sumInWords(double amount, bool euro)
{
    // Whole cents by the money rule, so 0.995 is a euro and 1 000 000 000.00 is out of range.
    const qint64 cents = Money::toCents(amount);
    // The amount is tested as well as the cents, since a tiny negative one can round to 0 cents.
    // The upper limit keeps millions at 999 or less, which is what a group accepts.
    if (amount < 0 || cents < 0 || cents > Q_INT64_C(99999999999))
        return QString();
    const QStringList digits = digitWords();
    const qint64 whole = cents / 100;
    // 1234567.05 is 123456705 cents, so the groups are 1, 234 and 567, with 5 cents left over.
    const int millions = int(whole / 1000000);
    const int thousands = int((whole % 1000000) / 1000);
    const int last = int(whole % 1000);
    QString text = groupInWords(millions, QStringLiteral("miljon"), digits) +
                   groupInWords(thousands, QStringLiteral("tuhat"), digits) + groupInWords(last, QString(), digits);
    // Cents as a number ("ja 5 senti"); none at all as "00".
    const int rest = int(cents % 100);
    text += QStringLiteral(" %1 ja %2 senti")
                .arg(euro ? QStringLiteral("eurot") : QStringLiteral("krooni"))
                .arg(rest > 0 ? QString::number(rest) : QStringLiteral("00"));
    return text;
}
