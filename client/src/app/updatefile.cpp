#include "client/src/app/updatefile.h"

#include "data/stream/response.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

QString UpdateFile::baseName(const QString &name)
{
    const QString base = QFileInfo(name).fileName();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QString();
    return base;
}

QString UpdateFile::sha1Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("ERROR");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

bool UpdateFile::digestMatches(const QByteArray &bytes, const Data::Response &answer)
{
    const QByteArray sha1 = QByteArray::fromHex(answer.parameter(QStringLiteral("sha1")).toByteArray());
    if (sha1.size() != 20 || sha1 != QCryptographicHash::hash(bytes, QCryptographicHash::Sha1))
        return false;
    const QByteArray sha256Hex = answer.parameter(QStringLiteral("sha256")).toByteArray();
    if (sha256Hex.isEmpty())
        return true;
    return QByteArray::fromHex(sha256Hex) == QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

namespace {

// A complete copy of the bytes beside the target, ready to be renamed over it; empty on failure.
QString writeBeside(const QString &target, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QTemporaryFile file(QFileInfo(target).absolutePath() + QStringLiteral("/.zuvelo-XXXXXX"));
    if (!file.open())
        return QString();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return QString();
    file.close();
    if (!file.setPermissions(permissions))
        return QString();
    file.setAutoRemove(false);
    return file.fileName();
}

bool renameOver(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool UpdateFile::replace(const QString &target, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    if (QFileInfo(target).isDir())
        return false;
    const QString written = writeBeside(target, bytes, permissions);
    if (written.isEmpty())
        return false;
    if (!renameOver(written, target)) {
        QFile::remove(written);
        return false;
    }
    return true;
}

bool UpdateFile::install(const QString &program, const QByteArray &bytes)
{
    const QFileInfo current(program);
    if (!current.isFile())
        return false;
    const QString old = program + QStringLiteral(".old");
    const QFileDevice::Permissions permissions = QFile::permissions(program) | QFile::ExeOwner | QFile::ReadOwner
                                                 | QFile::WriteOwner;
    const QString written = writeBeside(program, bytes, permissions);
    if (written.isEmpty())
        return false;
    // The running program stays reachable under its own name the whole time: the ".old" name is
    // a second link to it (a copy where links are not possible), and the new file then replaces
    // the name in one rename.
    if (QFile::exists(old) && !QFile::remove(old)) {
        QFile::remove(written);
        return false;
    }
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(old).constData()) != 0
        && !QFile::copy(program, old)) {
        QFile::remove(written);
        return false;
    }
    if (!renameOver(written, program)) {
        QFile::remove(written);
        return false;
    }
    return true;
}
