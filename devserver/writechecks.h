#pragma once

// What every write the stand-in stores goes through, by request or by push: the writer as the
// shared rules see him and the firm's settings those rules read. The rules themselves are the
// data library's (data/records/rights.h), the same the client asks.

#include "data/records/rights.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ServerSession;

namespace WriteChecks {

// The session's signed-in user.
Data::Rights::Writer writer(const ServerSession *session);
// A firm-wide setting as the stand-in hands it out (the default when it has none).
QVariant firmSetting(const QByteArray &key, const QVariant &defaultValue = QVariant());
// A setting list: the text split at "," with empty parts dropped.
QStringList firmList(const QByteArray &key);
// Receptionists may open and write referrals and prescriptions.
bool receptionistsSeeSensitive();
// Logs a refused write of this kind.
void refused(const ServerSession *session, const char *kind, const QString &why);

} // namespace WriteChecks
