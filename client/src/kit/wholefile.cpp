#include "client/src/kit/wholefile.h"

#include <QSaveFile>

namespace WholeFile {

bool commit(QSaveFile &file, QString *error)
{
    // The buffer is flushed before the commit: only a flush reports the write that came back short.
    if (!file.flush())
        file.cancelWriting();
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        file.cancelWriting();
    return commit(file, error);
}

} // namespace WholeFile
