/*
 * Checks length and digits first, then the birth date, then the check digit, since each step
 * relies on the one before.
 */
#include "client/src/app/personalcode.h"

#include <QDate>

bool isValidPersonalCode(const QString &code)
{
    if (code.size() != 11)
        return false;
    int digits[11];
    for (int i = 0; i < 11; ++i) {
        const QChar c = code.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digits[i] = c.unicode() - '0';
    }
    if (digits[0] < 1 || digits[0] > 8)
        return false;
    // Digits pair up by century: 3 and 4 give 1800 + 1 * 100 = 1900, 5 and 6 give 2000.
    const int century = 1800 + (digits[0] - 1) / 2 * 100;
    const int year = century + digits[1] * 10 + digits[2];
    const int month = digits[3] * 10 + digits[4];
    const int day = digits[5] * 10 + digits[6];
    if (!QDate::isValid(year, month, day))
        return false;

    static const int first[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
    static const int second[10] = {3, 4, 5, 6, 7, 8, 9, 1, 2, 3};
    const auto weighted = [&digits](const int *weights) {
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += digits[i] * weights[i];
        return sum % 11;
    };
    // A remainder of 10 is no single digit, so the second weights decide; 10 again counts as 0.
    int check = weighted(first);
    if (check == 10) {
        check = weighted(second);
        if (check == 10)
            check = 0;
    }
    return check == digits[10];
}
