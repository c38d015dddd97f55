/*
 * Derives a folder name from the login, checks what stands at that path and who owns it, and only
 * then restricts its permissions and empties it.
 */
#include "client/src/cache/tempfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <unistd.h>

namespace {
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// Replaces other characters, so no path separator gets into the folder name: "a/b.c" becomes
// "a_b_c".
QString safeUserPart(const QString &userName)
{
    QString out;
    for (const QChar c : userName)
        out.append(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ? c : QLatin1Char('_'));
    return out.isEmpty() ? QStringLiteral("user") : out;
}
} // namespace

QString prepareTemporaryFolder(const QString &systemTemp, const QString &userName)
{
    const QString path = QDir(systemTemp).filePath(QStringLiteral("zuvelo_client-") + safeUserPart(userName));
    QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        qWarning("temporary folder refused: not a plain folder");
        return QString();
    }
    if (!info.exists() && !QDir().mkdir(path))
        return QString();
    // QFileInfo caches what it read before the folder was made; without the refresh the owner
    // check could use old data.
    info.refresh();
    if (info.ownerId() != uint(::getuid())) {
        qWarning("temporary folder refused: owned by another account");
        return QString();
    }
    if (!QFile::setPermissions(path, ownerOnly))
        return QString();
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a file, so the folder it points to keeps its contents.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    return path;
}
