/*
 * Checks a code as a whole before reading digits from it, so an invalid code yields an invalid
 * date or gender 0.
 */
#include "client/src/patients/personalcode.h"

#include "data/core/personalcode.h"

bool isValidPersonalCode(const QString &code)
{
    return Data::isValidPersonalCode(code);
}

QDate birthDateFromPersonalCode(const QString &code)
{
    return isValidPersonalCode(code) ? Data::personalCodeDate(code) : QDate();
}

quint8 genderFromPersonalCode(const QString &code)
{
    if (!isValidPersonalCode(code))
        return 0;
    // An odd first digit means a man: '3' gives 2, '4' gives 1.
    return (code.at(0).unicode() - '0') % 2 == 1 ? 2 : 1;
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
