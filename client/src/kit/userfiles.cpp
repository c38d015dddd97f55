#include "client/src/kit/userfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace {

// The user's documents folder; the home folder where the account has none.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("UserFiles", text);
}

// The system's reasons the program can meet when writing a file.
const int KnownErrors[] = {ENOENT, ENOTDIR, EACCES, EPERM, EROFS, ENOSPC, EDQUOT, EFBIG, EISDIR, ENAMETOOLONG,
                           EEXIST, EIO, EMFILE, ENFILE, EBUSY, ETXTBSY, ELOOP, EINVAL};

} // namespace

namespace UserFiles {

QString startFolder(const QString &stored)
{
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return documentsFolder();
}

QString offeredPath(const QString &lastUsed, const QString &fileName)
{
    const QFileInfo last(lastUsed);
    QString folder;
    if (!lastUsed.isEmpty() && last.isDir())
        folder = last.absoluteFilePath();
    else if (!lastUsed.isEmpty() && last.isAbsolute() && QFileInfo(last.absolutePath()).isDir())
        folder = last.absolutePath();
    else
        folder = documentsFolder();
    return QDir(folder).filePath(fileName);
}

QString systemReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return tr("sellist kausta ei ole");
    case ENOTDIR: return tr("tee üks osa ei ole kaust, vaid fail");
    case EACCES:
    case EPERM: return tr("sinna kirjutamiseks puudub õigus");
    case EROFS: return tr("kettale saab ainult lugeda");
    case ENOSPC:
    case EDQUOT: return tr("kettal ei ole piisavalt ruumi");
    case EFBIG: return tr("fail on suurem, kui kettale lubatud");
    case EISDIR: return tr("selle nimega on kaust");
    case ENAMETOOLONG: return tr("faili nimi on liiga pikk");
    case EEXIST: return tr("selle nimega fail on juba olemas");
    case EIO: return tr("kettaviga");
    case EMFILE:
    case ENFILE: return tr("liiga palju faile on avatud");
    case EBUSY:
    case ETXTBSY: return tr("fail on kasutusel");
    case ELOOP: return tr("tee viitab iseendale");
    case EINVAL: return tr("faili nimi ei sobi");
    default: return QString();
    }
}

QString failureReason(const QIODevice *device)
{
    // Qt keeps the system's text of the failure, not its number: the number is the one whose text it is.
    const QString said = device ? device->errorString() : QString();
    for (int known : KnownErrors) {
        if (!said.isEmpty() && said == qt_error_string(known))
            return systemReason(known);
    }
    const auto *file = qobject_cast<const QFileDevice *>(device);
    // A device of the program's own says its own reason.
    if (!file && !said.isEmpty())
        return said;
    // A save file names no system reason for a folder of the file's name.
    if (file && !file->fileName().isEmpty() && QFileInfo(file->fileName()).isDir())
        return systemReason(EISDIR);
    switch (file ? file->error() : QFileDevice::UnspecifiedError) {
    case QFileDevice::OpenError: return tr("faili ei saa avada");
    case QFileDevice::WriteError: return tr("faili ei saa kirjutada");
    case QFileDevice::RenameError: return tr("faili ei saa lõpliku nimega salvestada");
    case QFileDevice::ResourceError: return tr("kettal ei ole piisavalt ruumi");
    case QFileDevice::PermissionsError: return tr("sinna kirjutamiseks puudub õigus");
    default: return tr("faili ei saa kirjutada");
    }
}

} // namespace UserFiles
