#include "client/src/patients/personalcode.h"

namespace {

bool allDigits(const QString &code)
{
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int digit(const QString &code, int i)
{
    return code.at(i).unicode() - '0';
}

QDate codeDate(const QString &code)
{
    if (code.size() != 11 || !allDigits(code))
        return QDate();
    const int century = digit(code, 0);
    if (century < 1 || century > 8)
        return QDate();
    const int year = 1800 + (century - 1) / 2 * 100 + code.mid(1, 2).toInt();
    return QDate(year, code.mid(3, 2).toInt(), code.mid(5, 2).toInt());
}

int checkDigit(const QString &code)
{
    static const int first[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
    static const int second[10] = {3, 4, 5, 6, 7, 8, 9, 1, 2, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digit(code, i) * first[i];
    if (sum % 11 != 10)
        return sum % 11;
    sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digit(code, i) * second[i];
    return sum % 11 == 10 ? 0 : sum % 11;
}

} // namespace

bool isValidPersonalCode(const QString &code)
{
    if (!codeDate(code).isValid())
        return false;
    return checkDigit(code) == digit(code, 10);
}

QDate birthDateFromPersonalCode(const QString &code)
{
    return isValidPersonalCode(code) ? codeDate(code) : QDate();
}

quint8 genderFromPersonalCode(const QString &code)
{
    if (!isValidPersonalCode(code))
        return 0;
    return digit(code, 0) % 2 == 1 ? 2 : 1;
}

QString capitalizeName(const QString &name)
{
    QString result = name.toLower();
    bool startOfPart = true;
    for (QChar &c : result) {
        if (startOfPart)
            c = c.toUpper();
        startOfPart = c == QLatin1Char('-') || c == QLatin1Char(' ');
    }
    return result;
}
