#include "data/core/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QFileDevice::Permissions FolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool setMode(const QString &path, QFileDevice::Permissions mode)
{
    return QFile::setPermissions(path, mode);
}

} // namespace

namespace OwnerFiles {

bool keepFolder(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    return setMode(path, FolderMode);
}

bool keepFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path)) {
        // Made with the owner's mode at once: a file made by whoever writes it first takes the
        // process's default, readable by everyone, until it is changed.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return setMode(path, FileMode);
}

bool restrict(const QString &path)
{
    const QFileInfo file(path);
    bool kept = true;
    if (file.exists())
        kept = setMode(path, FileMode);
    if (file.dir().exists())
        kept = setMode(file.absolutePath(), FolderMode) && kept;
    return kept;
}

} // namespace OwnerFiles
