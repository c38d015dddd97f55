#include "client/src/kit/wholefile.h"

#include "client/src/kit/userfiles.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace WholeFile {

bool commit(QSaveFile &file, QString *error)
{
    if (!file.isOpen()) {
        if (error)
            *error = UserFiles::failureReason(&file);
        return false;
    }
    // The buffer is flushed before the commit: only a flush reports the write that came back short.
    if (!file.flush())
        file.cancelWriting();
    if (file.commit())
        return true;
    if (error)
        *error = UserFiles::failureReason(&file);
    return false;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = UserFiles::failureReason(&file);
        return false;
    }
    if (file.write(bytes) != bytes.size())
        file.cancelWriting();
    return commit(file, error);
}

bool create(const QString &path, const QByteArray &bytes, QString *error, bool *exists)
{
    if (exists)
        *exists = false;
    // Written under a hidden name beside it, then renamed: a rename never replaces a file that is
    // there (renameat2 with RENAME_NOREPLACE, or link and unlink).
    const QFileInfo info(path);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = UserFiles::failureReason(&file);
        return false;
    }
    if (file.rename(path)) {
        file.setAutoRemove(false);
        return true;
    }
    if (exists)
        *exists = QFileInfo::exists(path);
    if (error)
        *error = UserFiles::failureReason(&file);
    return false;
}

} // namespace WholeFile
