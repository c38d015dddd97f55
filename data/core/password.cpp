#include "data/core/password.h"

#include <QCryptographicHash>

namespace Data {

QByteArray passwordDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex();
}

} // namespace Data
