#pragma once

// A file written whole or not at all. QSaveFile alone is not enough: when the disk takes only part
// of its buffer (full, or over a quota), the short write is not reported and commit() renames a
// file cut short into place as if it were whole.

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Writes the bytes as the file's new content; false, with the reason, when not all of them reached
// the disk, and then the file is as it was before (or absent).
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace WholeFile
