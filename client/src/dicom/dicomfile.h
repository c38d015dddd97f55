#pragma once

// The program's one DICOM reader (dcmtk's dcmdata): the Part 10 check, single elements of any
// transfer syntax, the patient's name for display and the image files a DICOMDIR lists. Values
// are read without loading pixel data. Text is decoded by the file's Specific Character Set
// (Latin-1 when it names none). A file nested deeper than `MaxNesting` (dicomnesting.h) reads as
// one whose data do not parse, here and in the writer.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DcmFileFormat;
class QIODevice;

namespace Dicom {

// The file opens and its four bytes at offset 128 are "DICM".
bool isDicomFile(const QString &path);

// The 6-byte explicit-VR little-endian header of an element: group, element, then the VR letters.
QByteArray dicomTagPattern(quint16 group, quint16 element, const char *vr);
// One element of the data set, parsed by dcmtk in the file's own transfer syntax (implicit VR
// too), as Latin-1 bytes trimmed of white space (a NUL that pads the value stays: `valueText`
// reads the bytes as text); several values are joined by "\". Empty when the element is absent
// or the data does not parse. An element is taken only from the data set itself, never from
// inside another value, and parsing stops before the pixel data. `vr` names
// the element's kind for the caller; the dictionary's or the file's own VR decides the reading.
// The device is read from its start (a file by name, other devices whole); its position moves.
QByteArray readDicomTag(quint16 group, quint16 element, const char *vr, QIODevice &device);
// The same over the bytes of a whole file.
QByteArray readDicomTag(quint16 group, quint16 element, const char *vr, const QByteArray &data);
// A value of `readDicomTag` as text, compared or shown: Latin-1 up to its first NUL byte, trimmed
// of white space (writers pad a value with NUL or spaces).
QString valueText(const QByteArray &value);
// Patient's Name (0010,0010) of the device's data, rendered for display (`displayName`).
QString dicomPatientName(QIODevice &device);

class File
{
public:
    explicit File(const QString &path);
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    bool isOpen() const { return bool(m_file); }
    // The element's value as text (several values joined by "\"), decoded by the file's
    // character set, a byte it cannot decode shown as U+FFFD; empty when absent. The text ends
    // at the value's first NUL byte and is trimmed of white space, so that padding never shows.
    QString element(quint16 group, quint16 element) const;
    // Patient's Name (0010,0010) for display: given and middle names, then the family name.
    QString patientName() const;

private:
    std::unique_ptr<DcmFileFormat> m_file;
};

QString readDicomElement(quint16 group, quint16 element, const QString &path);
QString dicomPatientName(const QString &path);
// A person name ("Family^Given^Middle^Prefix^Suffix") in reading order: prefix, given, middle
// and family name separated by blanks, then ", " and the suffix. The given name's slot stays when
// it is empty (one leading blank); a name of six or more components drops the suffix.
QString displayName(const QString &personName);
// A value a copy of a file gets: the element (group, element) of its data set holds `text`.
struct Value
{
    quint16 group;
    quint16 element;
    QByteArray text;
};
// The one DICOM writer: writes a copy of a DICOM file to `target` whose data set holds the values,
// whether the file had those elements, had them empty or had not, in the file's own transfer
// syntax (compressed pixel data stays as it is); the original stays untouched. False when the
// file does not read whole (truncated, malformed) or the copy cannot be written.
bool writeCopy(const QString &source, const QString &target, const QList<Value> &values);
// The bytes of such a copy; null when it cannot be made.
QByteArray copyBytes(const QString &source, const QList<Value> &values);
// A copy whose Patient ID (0010,0020) is `code`.
bool copyWithPatientId(const QString &source, const QString &target, const QByteArray &code);
// The DICOM files of a removable-media folder: empty unless the folder's "DICOMDIR" is a DICOM
// file. The image records of the DICOMDIR name the files, in its order (a listed path that would
// leave the folder is skipped); a DICOMDIR without image records, or one that does not read,
// falls back to the walk.
QStringList dicomDirFiles(const QString &folder);
// The DICOM files in the subfolders of a folder, depth first in listing order; files lying
// directly in the folder (the DICOMDIR among them) are not taken.
QStringList collectDicomFiles(const QString &folder);

} // namespace Dicom
