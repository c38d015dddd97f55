#include "data/core/personalcode.h"

#include <QStringList>

namespace Data {

namespace {

bool digitsOnly(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int digitAt(const QString &code, int i)
{
    return code.at(i).unicode() - '0';
}

} // namespace

QDate personalCodeDate(const QString &code)
{
    if (code.size() != 11 || !digitsOnly(code))
        return QDate();
    const int century = digitAt(code, 0);
    if (century < 1 || century > 8)
        return QDate();
    const int year = 1800 + (century - 1) / 2 * 100 + code.midRef(1, 2).toInt();
    return QDate(year, code.midRef(3, 2).toInt(), code.midRef(5, 2).toInt());
}

int personalCodeCheckDigit(const QString &code)
{
    if (code.size() < 10 || !digitsOnly(code.left(10)))
        return -1;
    static const int first[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
    static const int second[10] = {3, 4, 5, 6, 7, 8, 9, 1, 2, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digitAt(code, i) * first[i];
    if (sum % 11 != 10)
        return sum % 11;
    sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digitAt(code, i) * second[i];
    return sum % 11 == 10 ? 0 : sum % 11;
}

bool isValidPersonalCode(const QString &code)
{
    return personalCodeDate(code).isValid() && personalCodeCheckDigit(code) == digitAt(code, 10);
}

QByteArray personalCodeFromSerial(const QString &serial)
{
    static const QStringList prefixes{QStringLiteral("PAS"), QStringLiteral("IDC"), QStringLiteral("PNO"),
                                      QStringLiteral("TAX"), QStringLiteral("TIN")};
    if (serial.size() > 6 && (prefixes.contains(serial.left(3)) || serial.at(2) == QLatin1Char(':'))
        && serial.at(5) == QLatin1Char('-'))
        return serial.mid(6).toUtf8();
    return serial.toUtf8();
}

} // namespace Data
