#include "client/src/kit/wholefile.h"

#include <QSaveFile>

namespace WholeFile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // The buffer is flushed before the commit: only a flush reports the write that came back short.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (!written)
        file.cancelWriting();
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace WholeFile
