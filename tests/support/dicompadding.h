#pragma once

// DICOM files padded as some devices pad them: a text value of odd length ends in a NUL byte
// where the standard asks for a space.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Turns the space that pads each value in the file (its bytes followed by one space, found once
// in the file) into a NUL; false when a value is not found so, or found twice.
inline bool padWithNul(const QString &path, const QList<QByteArray> &values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    for (const QByteArray &value : values) {
        const QByteArray padded = value + ' ';
        const int at = bytes.indexOf(padded);
        if (at < 0 || bytes.indexOf(padded, at + 1) >= 0)
            return false;
        bytes[at + value.size()] = '\0';
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}
