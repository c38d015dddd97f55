#pragma once

// A file written whole or not at all. QSaveFile alone is not enough: when the disk takes only part
// of its buffer (full, or over a quota), the short write is not reported and commit() renames a
// file cut short into place as if it were whole.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace WholeFile {

// The reasons are the user's words (UserFiles::failureReason).

// Writes the bytes as the file's new content; false, with the reason, when not all of them reached
// the disk, and then the file is as it was before (or absent).
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// Makes a new file with the bytes as its content, only where no file of that name exists: it
// comes into being whole, so that another process sees it complete or not at all, and of two
// processes making it at once exactly one succeeds. False, with the reason, when the file exists
// (`exists` then set) or not every byte reached the disk.
bool create(const QString &path, const QByteArray &bytes, QString *error = nullptr, bool *exists = nullptr);
// Ends a save file written by the caller: the file takes its new content only when every byte
// reached the disk; else false, with the reason, and the file is as it was.
bool commit(QSaveFile &file, QString *error = nullptr);

} // namespace WholeFile
