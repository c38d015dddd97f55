#include "client/src/kit/emailaddress.h"

#include <QRegularExpression>

bool isValidEmail(const QString &text)
{
    // A function-local static: compiled once, safe to initialise from any thread.
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return pattern.match(text).hasMatch();
}
