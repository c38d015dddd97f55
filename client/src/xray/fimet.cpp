#include "client/src/xray/fimet.h"

#include "client/src/xray/readerprogramlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

namespace {

const QString OpenCommunication = QStringLiteral("Xray_Message_Open_Communication");
const QString Activate = QStringLiteral("Xray_Message_Activate");
const QString Deactivate = QStringLiteral("Xray_Message_Deactivate");
const QString CloseCommunication = QStringLiteral("Xray_Message_Close_Communication");
const QString LastSavedFile = QStringLiteral("LastSavedFile");

QString fileKey(const QFileInfo &info)
{
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

Fimet::Fimet(const QVariantMap &settings, QObject *parent)
    : XRay(settings, parent)
    , m_reader(ReaderProgramLink::create(this))
{
    m_newInterface = m_reader->value(QStringLiteral("EnableNewInterface")).toUInt() != 0;
    m_version = settings.value(QStringLiteral("ver")).toInt();
    if (m_version == 1) {
        // The reader's folder is left as it is: only the files this bridge hands over are removed.
        m_folder = settings.value(QStringLiteral("path")).toString();
        const QFileInfo folder(m_folder);
        m_folderUsable = !m_folder.isEmpty() && folder.isDir() && folder.isExecutable() && folder.isWritable();
    }
}

Fimet::~Fimet()
{
    if (m_found) {
        QList<ReaderProgramLink::Message> last{{Deactivate, 0, 0}};
        if (m_newInterface)
            last.append({CloseCommunication, 0, 0});
        m_reader->postAndLeave(last);
    }
    for (const QString &path : qAsConst(m_toDelete))
        QFile::remove(path);
}

bool Fimet::start()
{
    if (!m_folderUsable) {
        emit message(QStringLiteral("Cannot open/edit XRayReader.exe directory"));
        return false;
    }
    m_found = m_reader->find();
    if (!m_found) {
        emit message(QStringLiteral("XRayReader.exe is not running"));
        return false;
    }
    // What is there now belongs to an earlier acquisition, perhaps of another patient: counted as
    // given out. Told by the files themselves, not by their times against this workstation's
    // clock, which the reader's folder on a share need not keep.
    if (m_version == 1) {
        const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.tif")}, QDir::Files);
        for (const QFileInfo &info : files)
            m_handedOver.insert(fileKey(info));
    } else {
        const QVariant saved = m_reader->value(LastSavedFile);
        if (!saved.isNull() && QFileInfo(saved.toString()).isFile())
            m_handedOver.insert(fileKey(QFileInfo(saved.toString())));
    }
    if (m_newInterface)
        m_reader->post(OpenCommunication, 42, 42);
    if (!m_reader->post(Activate, 0, 0)) {
        emit message(QStringLiteral("Failed to send message XRayReader.exe"));
        return false;
    }
    m_timer.start(1000, Qt::CoarseTimer, this);
    return true;
}

void Fimet::canceled()
{
}

bool Fimet::waiting() const
{
    return m_reader->waiting();
}

void Fimet::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        XRay::timerEvent(event);
        return;
    }
    if (!m_found) {
        m_timer.stop();
        return;
    }
    // A tick while the reader is still being asked (its answer is late) asks nothing more.
    if (m_reader->waiting())
        return;
    if (m_version == 1)
        pollFolder();
    else
        pollLastSaved();
}

bool Fimet::isNew(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString key = fileKey(info);
    if (m_handedOver.contains(key))
        return false;
    m_handedOver.insert(key);
    return true;
}

void Fimet::pollFolder()
{
    const QDir folder(m_folder);
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.tif")}, QDir::Files);
    // The reader writes one image per exposure; two new files at once are not ours to choose from.
    QStringList fresh;
    for (const QFileInfo &info : files) {
        if (!m_handedOver.contains(fileKey(info)))
            fresh << info.absoluteFilePath();
    }
    if (fresh.size() != 1 || !isNew(fresh.first()))
        return;
    if (!m_toDelete.contains(fresh.first()))
        m_toDelete << fresh.first();
    emit receivedImage(fresh.first());
}

void Fimet::pollLastSaved()
{
    const QVariant saved = m_reader->value(LastSavedFile);
    if (saved.isNull())
        return;
    const QString path = saved.toString();
    m_reader->removeValue(LastSavedFile);
    if (isNew(path))
        emit receivedImage(path);
}
