/*
 * Masks payment card numbers in text, for logs and for values that are kept. Both uses share two
 * number patterns and one replacing loop that takes the mask as a function: one mask shortens a
 * number, the other keeps its length. The log path drops whole elements first, then cuts stripe
 * tracks, then bare numbers.
 */
#include "data/core/cardmask.h"

#include <QRegularExpression>

namespace CardMask {

namespace {

QString lastFour(const QString &number)
{
    QString digits = number;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("****") + digits.right(4);
}

// Replaces each match by its first group as `mask` writes it.
void maskEach(QString &text, const QRegularExpression &pattern, QString (*mask)(const QString &) = &lastFour)
{
    QString out;
    int from = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(from, match.capturedStart() - from);
        out += mask(match.captured(1));
        from = match.capturedEnd();
    }
    // A match covers at least 13 digits and so ends past 0; 0 here means there was none.
    if (from == 0)
        return;
    out += text.midRef(from);
    text = out;
}

const QRegularExpression &numberRun()
{
    static const QRegularExpression run(QStringLiteral("(?<!\\d)(\\d{13,})(?!\\d)"));
    return run;
}

const QRegularExpression &numberGroups()
{
    // Three groups of four and a tail of 1 to 7 digits: 13 to 19 digits in all.
    static const QRegularExpression groups(QStringLiteral("(?<!\\d)(\\d{4}(?:[ -]\\d{4}){2}[ -]\\d{1,7})(?!\\d)"));
    return groups;
}

} // namespace

QString forLog(const QString &text)
{
    QString masked = text;
    // Elements that carry nothing a log needs; a text cut inside one loses the rest.
    static const QRegularExpression elements(
        QStringLiteral("<(Expires|ExpiryDate|Track1|Track2|Track3|ReceiptText|Receipts|Receipt)\\b[^>]*>.*?(</\\1>|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    masked.remove(elements);
    // Stripe tracks: ";number=YYMM..." and "%Bnumber^NAME^YYMM...".
    static const QRegularExpression track2(QStringLiteral(";?(\\d{13,19})[=D]\\d*\\??"));
    // Tracks go before bare numbers: ";1234567890123=2512?" becomes "****0123" here, but masking
    // the bare number first would hide it from this pattern and leave "=2512?" in the log.
    maskEach(masked, track2);
    static const QRegularExpression track1(QStringLiteral("%?B(\\d{13,19})\\^[^^]*\\^?\\d*\\??"));
    maskEach(masked, track1);
    maskEach(masked, numberRun());
    maskEach(masked, numberGroups());
    return masked;
}

QByteArray forLog(const QByteArray &text)
{
    return forLog(QString::fromUtf8(text)).toUtf8();
}

QString cardNumber(const QString &number)
{
    QString masked = number;
    int digits = 0;
    // Counts from the end, so "1234 5678 9012 3456" becomes "**** **** **** 3456"; four digits or
    // fewer stay as they are.
    for (int i = masked.size() - 1; i >= 0; --i) {
        if (!masked.at(i).isDigit())
            continue;
        if (++digits > 4)
            masked[i] = QLatin1Char('*');
    }
    return masked;
}

QString cardNumbers(const QString &text)
{
    QString masked = text;
    maskEach(masked, numberRun(), &cardNumber);
    maskEach(masked, numberGroups(), &cardNumber);
    return masked;
}

} // namespace CardMask
