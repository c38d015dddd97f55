/*
 * Turns account numbers into their electronic form and checks them by country length and the mod
 * 97 rule. A typed text has to go through electronic() first, since valid() refuses blanks and
 * small letters instead of converting them. The lengths come from a hash that is built on first
 * use and then shared by later calls.
 */
#include "data/core/iban.h"

#include <QHash>

namespace {

// The registry's lengths, by country code.
const QHash<QString, int> &ibanLengths()
{
    static const QHash<QString, int> lengths = [] {
        const struct
        {
            const char *country;
            int length;
        } table[] = {
            {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
            {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
            {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27},
            {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22},
            {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32},
            {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19},
            {"MN", 20}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
            {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24}, {"SC", 31},
            {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23},
            {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
        };
        QHash<QString, int> byCountry;
        for (const auto &entry : table)
            byCountry.insert(QString::fromLatin1(entry.country), entry.length);
        return byCountry;
    }();
    return lengths;
}

} // namespace

namespace Iban {

int countryLength(const QString &country)
{
    // An unlisted code, or one in small letters, gives 0. No text passes valid() with that,
    // because four characters are demanded first.
    return ibanLengths().value(country, 0);
}

QString electronic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

bool valid(const QString &iban)
{
    if (iban.size() < 4 || iban.size() != countryLength(iban.left(2)))
        return false;
    for (int i = 0; i < iban.size(); ++i) {
        const ushort c = iban.at(i).unicode();
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Two letters, two digits, then either kind. Only ASCII gets through, which the arithmetic
        // on 'A' and '0' below relies on.
        if ((i < 2 && !letter) || (i >= 2 && i < 4 && !digit) || (!letter && !digit))
            return false;
    }
    const QString moved = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (const QChar ch : moved) {
        const ushort c = ch.unicode();
        // A letter counts as two decimal digits, hence the factor 100: remainder 5 followed by 'D'
        // (13) gives 513 % 97 = 28. Reducing at each step keeps the number at 9635 or less, so int
        // suffices for any length.
        if (c >= 'A' && c <= 'Z')
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
        else
            remainder = (remainder * 10 + (c - '0')) % 97;
    }
    return remainder == 1;
}

} // namespace Iban
