#include "devserver/writechecks.h"

#include "data/records/user.h"
#include "devserver/codetables.h"
#include "devserver/server.h"

#include <QtDebug>

namespace WriteChecks {

Data::Rights::Writer writer(const ServerSession *session)
{
    return Data::Rights::writerOf(session->user());
}

QVariant firmSetting(const QByteArray &key, const QVariant &defaultValue)
{
    for (const Data::Setting &setting : demoSettings()) {
        if (setting.key() == key && setting.level() == Data::FirmLevel)
            return setting.value();
    }
    return defaultValue;
}

QStringList firmList(const QByteArray &key)
{
    return firmSetting(key, QString()).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool receptionistsSeeSensitive()
{
    return firmSetting("allowRegViewSensitiveDocuments", false).toBool() || firmSetting("ToothDialog/showReg", false).toBool();
}

void refused(const ServerSession *session, const char *kind, const QString &why)
{
    qInfo().noquote() << QStringLiteral("%1: refused from user %2: %3")
                             .arg(QLatin1String(kind))
                             .arg(session->user().id())
                             .arg(why);
}

} // namespace WriteChecks
