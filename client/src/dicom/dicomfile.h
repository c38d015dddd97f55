#pragma once

// The program's one DICOM reader (dcmtk's dcmdata): the Part 10 check, single elements of any
// transfer syntax, the patient's name for display and the image files a DICOMDIR lists. Values
// are read without loading pixel data. Rewriting goes through the kit's setDicomValue.

#include <QString>
#include <QStringList>

#include <memory>

class DcmFileFormat;

namespace Dicom {

// The file opens and its four bytes at offset 128 are "DICM".
bool isDicomFile(const QString &path);

class File
{
public:
    explicit File(const QString &path);
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    bool isOpen() const { return bool(m_file); }
    // The element's value as text (several values joined by "\"); empty when absent.
    QString element(quint16 group, quint16 element) const;
    // Patient's Name (0010,0010) for display: given and middle names, then the family name.
    QString patientName() const;

private:
    std::unique_ptr<DcmFileFormat> m_file;
};

QString readDicomElement(quint16 group, quint16 element, const QString &path);
QString dicomPatientName(const QString &path);
// A person name's components ("Family^Given^Middle^Prefix^Suffix") in reading order.
QString displayName(const QString &personName);
// The files of the image records of the folder's "DICOMDIR", in its order; empty when that is
// no DICOM file. A listed path that would leave the folder is skipped.
QStringList readDicomDir(const QString &folder);

} // namespace Dicom
