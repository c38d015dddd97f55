#include "client/src/dicom/dicomfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

namespace Dicom {

namespace {

// Values longer than this stay on disk until asked for: pixel data is never read here.
const Uint32 maxReadLength = 4096;

std::unique_ptr<DcmFileFormat> load(const QString &path)
{
    if (!isDicomFile(path))
        return nullptr;
    auto file = std::make_unique<DcmFileFormat>();
    const OFCondition status = file->loadFile(OFFilename(QFile::encodeName(path).constData()), EXS_Unknown,
                                              EGL_noChange, maxReadLength, ERM_autoDetect);
    if (status.bad())
        return nullptr;
    return file;
}

QString text(const OFString &value)
{
    return QString::fromLatin1(value.c_str(), int(value.length())).trimmed();
}

} // namespace

bool isDicomFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(128))
        return false;
    return file.read(4) == "DICM";
}

File::File(const QString &path)
    : m_file(load(path))
{
}

File::~File() = default;

QString File::element(quint16 group, quint16 element) const
{
    if (!m_file)
        return QString();
    OFString value;
    DcmItem *dataset = m_file->getDataset();
    if (dataset && dataset->findAndGetOFStringArray(DcmTagKey(group, element), value).good())
        return text(value);
    return QString();
}

QString File::patientName() const
{
    return displayName(element(0x0010, 0x0010));
}

QString displayName(const QString &personName)
{
    // Only the alphabetic group of the name (before "=").
    const QStringList parts = personName.section(QLatin1Char('='), 0, 0).split(QLatin1Char('^'));
    QStringList shown;
    for (int i : {3, 1, 2, 0, 4}) {
        const QString part = parts.value(i).trimmed();
        if (!part.isEmpty())
            shown << part;
    }
    return shown.join(QLatin1Char(' '));
}

QString readDicomElement(quint16 group, quint16 element, const QString &path)
{
    return File(path).element(group, element);
}

QString dicomPatientName(const QString &path)
{
    return File(path).patientName();
}

QStringList readDicomDir(const QString &folder)
{
    QStringList files;
    const QDir root(folder);
    const std::unique_ptr<DcmFileFormat> dir = load(root.filePath(QStringLiteral("DICOMDIR")));
    if (!dir)
        return files;
    DcmSequenceOfItems *records = nullptr;
    if (dir->getDataset()->findAndGetSequence(DCM_DirectoryRecordSequence, records).bad() || !records)
        return files;
    const QString base = QFileInfo(root.absolutePath()).canonicalFilePath();
    for (unsigned long i = 0; i < records->card(); ++i) {
        DcmItem *record = records->getItem(i);
        OFString type, fileId;
        if (!record || record->findAndGetOFString(DCM_DirectoryRecordType, type).bad())
            continue;
        const QString kind = text(type).toUpper();
        if (kind != QLatin1String("IMAGE") && kind != QLatin1String("PRIVATE"))
            continue;
        if (record->findAndGetOFStringArray(DCM_ReferencedFileID, fileId).bad())
            continue;
        // The components are names within the medium; "." and ".." or separators inside one
        // would point outside the folder.
        const QStringList components = text(fileId).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        bool plain = !components.isEmpty();
        for (const QString &component : components)
            plain = plain && component != QLatin1String(".") && component != QLatin1String("..")
                    && !component.contains(QLatin1Char('/')) && !component.contains(QLatin1Char(':'));
        if (!plain)
            continue;
        QString path = root.filePath(components.join(QLatin1Char('/')));
        // Media written on other systems often differ in letter case from the listing.
        if (!QFileInfo::exists(path)) {
            QDir walk(root);
            bool found = true;
            for (int k = 0; k < components.size() && found; ++k) {
                found = false;
                const QStringList entries = walk.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
                for (const QString &entry : entries) {
                    if (entry.compare(components.at(k), Qt::CaseInsensitive) == 0) {
                        if (k + 1 < components.size())
                            walk.cd(entry);
                        else
                            path = walk.filePath(entry);
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                continue;
        }
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || !canonical.startsWith(base + QLatin1Char('/')))
            continue;
        files << path;
    }
    return files;
}

} // namespace Dicom
