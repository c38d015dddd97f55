#include "client/src/dicom/dicomfile.h"

#include "client/src/dicom/dicomnesting.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcspchrs.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/ofchrenc.h>

namespace Dicom {

namespace {

// Values longer than this stay on disk until asked for: pixel data is never read here.
const Uint32 maxReadLength = 4096;

// dcmtk warns on every read that stops before the pixel data, which is what this reader wants.
// Some writers store an implicit-VR data set's elements as UN under an explicit-VR syntax: an
// element whose tag the dictionary knows is read by its real VR, as dcmtk's tools do with "+uc".
void quietDcmtk()
{
    static const bool quiet = [] {
        OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
        dcmEnableUnknownVRConversion.set(OFTrue);
        return true;
    }();
    Q_UNUSED(quiet)
}

bool hasMarker(const QByteArray &head)
{
    return head.size() >= 132 && head.mid(128, 4) == "DICM";
}

// dcmtk recurses once per level of nesting: a file nested deeper than the limit is refused as
// one that does not read, before dcmtk sees it.
std::unique_ptr<DcmFileFormat> load(const QString &path)
{
    if (!isDicomFile(path) || !nestsWithinLimit(path))
        return nullptr;
    quietDcmtk();
    auto file = std::make_unique<DcmFileFormat>();
    const OFCondition status =
        file->loadFileUntilTag(OFFilename(QFile::encodeName(path).constData()), EXS_Unknown, EGL_noChange,
                               maxReadLength, ERM_autoDetect, DCM_PixelData);
    if (status.bad())
        return nullptr;
    return file;
}

std::unique_ptr<DcmFileFormat> parse(const QByteArray &data)
{
    if (!hasMarker(data) || !nestsWithinLimit(data))
        return nullptr;
    quietDcmtk();
    auto file = std::make_unique<DcmFileFormat>();
    DcmInputBufferStream stream;
    stream.setBuffer(data.constData(), offile_off_t(data.size()));
    stream.setEos();
    file->transferInit();
    // The buffer is gone after this call: every value before the pixel data is read now.
    const OFCondition status = file->readUntilTag(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength, DCM_PixelData);
    file->transferEnd();
    if (status.bad())
        return nullptr;
    return file;
}

// A value taken as text ends at its first NUL: writers pad with NUL where the standard pads
// with a space, and what follows a NUL is no part of the value.
OFString beforeNul(const OFString &value)
{
    const size_t nul = value.find('\0');
    return nul == OFString_npos ? value : value.substr(0, nul);
}

QString text(const OFString &value)
{
    const OFString kept = beforeNul(value);
    return QString::fromLatin1(kept.c_str(), int(kept.length())).trimmed();
}

// The meta group (0002,xxxx) lives in the meta header, everything else in the data set.
DcmItem *itemOf(DcmFileFormat *file, quint16 group)
{
    if (!file || !file->getDataset())
        return nullptr;
    return group == 0x0002 ? static_cast<DcmItem *>(file->getMetaInfo()) : file->getDataset();
}

QByteArray valueOf(DcmFileFormat *file, quint16 group, quint16 element)
{
    OFString value;
    DcmItem *item = itemOf(file, group);
    if (!item || item->findAndGetOFStringArray(DcmTagKey(group, element), value).bad())
        return QByteArray();
    return QByteArray(value.c_str(), int(value.length())).trimmed();
}

// Text values in the character set the data set names in Specific Character Set (0008,0005),
// converted by dcmtk. Devices that name none write Latin-1 as often as ASCII, so Latin-1 it is.
// dcmtk does not know Latin-9 (ISO_IR 203), which the C library's converter reads as ISO-8859-15.
// A byte the set cannot decode becomes the replacement character, the rest of the value stays.
class TextDecoder
{
public:
    explicit TextDecoder(DcmItem *dataset)
    {
        OFString terms;
        if (dataset)
            dataset->findAndGetOFStringArray(DCM_SpecificCharacterSet, terms);
        m_terms = QByteArray(terms.c_str(), int(terms.length())).trimmed();
        if (m_terms.isEmpty())
            m_terms = "ISO_IR 100";
        if (m_terms == "ISO_IR 203")
            m_latin9 = m_encoding.selectEncoding("ISO-8859-15", "UTF-8").good();
        else
            m_known = m_set.selectCharacterSet(m_terms.constData()).good();
    }

    QString decode(const OFString &raw, const OFString &delimiters)
    {
        if (raw.empty())
            return QString();
        OFString converted;
        if (convert(raw.c_str(), raw.length(), converted, delimiters))
            return QString::fromUtf8(converted.c_str(), int(converted.length()));
        if (!m_known && !m_latin9)
            return unknownSet(raw);
        // With code extensions each escape sequence starts a piece that converts on its own.
        if (m_terms.contains('\\')) {
            QString shown;
            size_t start = 0;
            while (start < raw.length()) {
                size_t end = raw.find('\x1b', start + 1);
                if (end == OFString_npos)
                    end = raw.length();
                if (convert(raw.c_str() + start, end - start, converted, delimiters))
                    shown += QString::fromUtf8(converted.c_str(), int(converted.length()));
                else
                    shown += QChar::ReplacementCharacter;
                start = end;
            }
            return shown;
        }
        // Otherwise the longest character is four bytes (UTF-8, GB18030): the shortest run that
        // converts is the next character.
        QString shown;
        size_t at = 0;
        while (at < raw.length()) {
            size_t length = 1;
            for (; length <= 4 && at + length <= raw.length(); ++length) {
                if (convert(raw.c_str() + at, length, converted, delimiters))
                    break;
            }
            if (length <= 4 && at + length <= raw.length()) {
                shown += QString::fromUtf8(converted.c_str(), int(converted.length()));
                at += length;
            } else {
                shown += QChar::ReplacementCharacter;
                ++at;
            }
        }
        return shown;
    }

private:
    bool convert(const char *bytes, size_t length, OFString &converted, const OFString &delimiters)
    {
        converted.clear();
        if (m_latin9)
            return m_encoding.convertString(bytes, length, converted).good();
        return m_known && m_set.convertString(bytes, length, converted, delimiters).good();
    }

    // A set the converter lacks: plain ASCII is shown, every character of another set (escape
    // sequences switch to it) is one replacement character.
    static QString unknownSet(const OFString &raw)
    {
        QString shown;
        bool other = false;
        bool doubleByte = false;
        for (size_t at = 0; at < raw.length(); ++at) {
            const uchar byte = uchar(raw[at]);
            if (byte == 0x1b) {
                size_t end = at + 1;
                while (end < raw.length() && uchar(raw[end]) >= 0x20 && uchar(raw[end]) <= 0x2f)
                    ++end;
                const OFString sequence = raw.substr(at + 1, end - at);
                other = sequence != "(B" && sequence != "(J";
                doubleByte = !sequence.empty() && sequence[0] == '$';
                at = end;
            } else if (byte == '^' || byte == '=' || byte == '\\' || byte == '\r' || byte == '\n') {
                other = false;
                shown += QLatin1Char(char(byte));
            } else if (byte >= 0x80 || other) {
                shown += QChar::ReplacementCharacter;
                if (doubleByte && at + 1 < raw.length())
                    ++at;
            } else {
                shown += QLatin1Char(char(byte));
            }
        }
        return shown;
    }

    QByteArray m_terms;
    DcmSpecificCharacterSet m_set;
    OFCharacterEncoding m_encoding;
    bool m_known = false;
    bool m_latin9 = false;
};

// An element's value as text: the character set applies to the kinds of value it governs.
QString textOf(DcmFileFormat *file, quint16 group, quint16 element)
{
    DcmItem *item = itemOf(file, group);
    DcmElement *found = nullptr;
    OFString raw;
    if (!item || item->findAndGetElement(DcmTagKey(group, element), found).bad() || !found
        || found->getOFStringArray(raw).bad())
        return QString();
    if (group == 0x0002 || !found->isAffectedBySpecificCharacterSet())
        return text(raw);
    return TextDecoder(file->getDataset()).decode(beforeNul(raw), DcmVR(found->getVR()).getDelimiterChars()).trimmed();
}

} // namespace

bool isDicomFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(128))
        return false;
    return file.read(4) == "DICM";
}

QByteArray dicomTagPattern(quint16 group, quint16 element, const char *vr)
{
    QByteArray pattern;
    pattern.append(char(group & 0xFF)).append(char(group >> 8));
    pattern.append(char(element & 0xFF)).append(char(element >> 8));
    pattern.append(vr, 2);
    return pattern;
}

namespace {

std::unique_ptr<DcmFileFormat> parseDevice(QIODevice &device)
{
    if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->fileName().isEmpty()) {
        // A file is parsed by name, so a large volume is never read into memory.
        file->seek(132);
        return load(file->fileName());
    }
    if (!device.isReadable() || !device.seek(0))
        return nullptr;
    return parse(device.readAll());
}

} // namespace

QByteArray readDicomTag(quint16 group, quint16 element, const char *vr, QIODevice &device)
{
    Q_UNUSED(vr)
    return valueOf(parseDevice(device).get(), group, element);
}

QByteArray readDicomTag(quint16 group, quint16 element, const char *vr, const QByteArray &data)
{
    Q_UNUSED(vr)
    return valueOf(parse(data).get(), group, element);
}

QString valueText(const QByteArray &value)
{
    const int nul = value.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? value : value.left(nul)).trimmed();
}

QString dicomPatientName(QIODevice &device)
{
    return displayName(textOf(parseDevice(device).get(), 0x0010, 0x0010));
}

File::File(const QString &path)
    : m_file(load(path))
{
}

File::~File() = default;

QString File::element(quint16 group, quint16 element) const
{
    return textOf(m_file.get(), group, element);
}

QString File::patientName() const
{
    return displayName(element(0x0010, 0x0010));
}

QString displayName(const QString &personName)
{
    // Only the alphabetic group of the name (before "=").
    const QStringList parts = personName.section(QLatin1Char('='), 0, 0).split(QLatin1Char('^'));
    if (parts.size() == 1)
        return parts.first();
    QString shown;
    if (!parts.value(3).isEmpty())
        shown += parts.value(3) + QLatin1Char(' ');
    shown += parts.value(1);
    if (!parts.value(2).isEmpty())
        shown += QLatin1Char(' ') + parts.value(2);
    shown += QLatin1Char(' ') + parts.value(0);
    // A sixth component means the name is not of the standard's form: its suffix is not trusted.
    if (parts.size() == 5 && !parts.value(4).isEmpty())
        shown += QStringLiteral(", ") + parts.value(4);
    return shown;
}

QString readDicomElement(quint16 group, quint16 element, const QString &path)
{
    return File(path).element(group, element);
}

QString dicomPatientName(const QString &path)
{
    return File(path).patientName();
}

bool writeCopy(const QString &source, const QString &target, const QList<Value> &values)
{
    if (!isDicomFile(source) || !nestsWithinLimit(source))
        return false;
    quietDcmtk();
    DcmFileFormat file;
    if (file.loadFile(OFFilename(QFile::encodeName(source).constData())).bad() || file.loadAllDataIntoMemory().bad())
        return false;
    DcmDataset *data = file.getDataset();
    for (const Value &value : values) {
        // A text with a NUL inside would be cut there: such a value is refused, not shortened.
        if (value.text.contains('\0')
            || data->putAndInsertString(DcmTagKey(value.group, value.element), value.text.constData()).bad())
            return false;
    }
    const E_TransferSyntax syntax = data->getOriginalXfer();
    return file.saveFile(OFFilename(QFile::encodeName(target).constData()), syntax).good();
}

QByteArray copyBytes(const QString &source, const QList<Value> &values)
{
    const QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("copy.dcm"));
    QFile copy(target);
    if (!folder.isValid() || !writeCopy(source, target, values) || !copy.open(QIODevice::ReadOnly))
        return QByteArray();
    return copy.readAll();
}

bool copyWithPatientId(const QString &source, const QString &target, const QByteArray &code)
{
    return writeCopy(source, target, {{0x0010, 0x0020, code}});
}

namespace {

void collectInto(const QString &folder, QStringList &files)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            collectInto(entry.filePath(), files);
        else if (isDicomFile(entry.filePath()))
            files << entry.filePath();
    }
}

} // namespace

QStringList collectDicomFiles(const QString &folder)
{
    QStringList files;
    const QFileInfoList subfolders = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &subfolder : subfolders) {
        if (!subfolder.isSymLink())
            collectInto(subfolder.filePath(), files);
    }
    return files;
}

QStringList dicomDirFiles(const QString &folder)
{
    QStringList files;
    const QDir root(folder);
    const QString listing = root.filePath(QStringLiteral("DICOMDIR"));
    if (!isDicomFile(listing))
        return files;
    // A DICOMDIR that does not read whole (damaged, nested past the limit, flooding) lists
    // nothing: the medium's folders still hold its files.
    const std::unique_ptr<DcmFileFormat> dir = load(listing);
    if (!dir)
        return collectDicomFiles(folder);
    DcmSequenceOfItems *records = nullptr;
    if (dir->getDataset()->findAndGetSequence(DCM_DirectoryRecordSequence, records).bad() || !records)
        return collectDicomFiles(folder);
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
    return files.isEmpty() ? collectDicomFiles(folder) : files;
}

} // namespace Dicom
