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

// Replaces each match by the last four digits of its first group.
void maskEach(QString &text, const QRegularExpression &pattern)
{
    QString out;
    int from = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(from, match.capturedStart() - from);
        out += lastFour(match.captured(1));
        from = match.capturedEnd();
    }
    if (from == 0)
        return;
    out += text.midRef(from);
    text = out;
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
    maskEach(masked, track2);
    static const QRegularExpression track1(QStringLiteral("%?B(\\d{13,19})\\^[^^]*\\^?\\d*\\??"));
    maskEach(masked, track1);
    static const QRegularExpression run(QStringLiteral("(?<!\\d)(\\d{13,})(?!\\d)"));
    maskEach(masked, run);
    static const QRegularExpression groups(QStringLiteral("(?<!\\d)(\\d{4}(?:[ -]\\d{4}){2}[ -]\\d{1,7})(?!\\d)"));
    maskEach(masked, groups);
    return masked;
}

QByteArray forLog(const QByteArray &text)
{
    return forLog(QString::fromUtf8(text)).toUtf8();
}

} // namespace CardMask
