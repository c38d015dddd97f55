#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace Data {
class Response;
}

// Files that come from the practice server to be run: the new program and the remote-support
// tool. They are checked against the digests the server sent and swapped in whole.
namespace UpdateFile {

// The name part only; empty for a name that is no file name ("", ".", "..").
QString baseName(const QString &name);
// The SHA-1 digest in hexadecimal of the file (lower case); "ERROR" when it cannot be read.
QString sha1Hex(const QString &path);
// True when the answer's "sha1" decodes to exactly 20 bytes equal to the SHA-1 digest of the
// bytes and, when the server sent one, its "sha256" matches too.
bool digestMatches(const QByteArray &bytes, const Data::Response &answer);
// Writes the bytes beside the target and renames them over it in one step, with the given
// permissions; the target is untouched on failure.
bool replace(const QString &target, const QByteArray &bytes, QFileDevice::Permissions permissions);
// Installs a new program file: the running one is kept as "<program>.old" (an earlier one is
// replaced), the new one gets the old one's permissions plus the owner's execute bit and takes
// its place in one step. On failure the program file stays as it was.
bool install(const QString &program, const QByteArray &bytes);

} // namespace UpdateFile
