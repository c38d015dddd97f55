#include "data/core/password.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace Data {

QByteArray passwordDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex();
}

PasswordProblem passwordProblem(const QString &password)
{
    if (password.isEmpty())
        return PasswordProblem::None;
    if (password.trimmed() != password)
        return PasswordProblem::BlankAtEnd;
    for (const QChar c : password) {
        if (c.unicode() > 0xff)
            return PasswordProblem::NotLatin1;
    }
    static const QRegularExpression rule(QStringLiteral("(?=.{8,})(?=.*[a-z])(?=.*[A-Z])(?=.*\\d).+"));
    return rule.match(password).hasMatch() ? PasswordProblem::None : PasswordProblem::Weak;
}

} // namespace Data
