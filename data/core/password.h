#pragma once

// The text a password login carries in place of the password: what the client sends and what
// the practice server compares.

#include <QByteArray>
#include <QString>

namespace Data {

// The lower-case hex MD5 of the password's Latin-1 bytes, as the practice server expects it
// ("õ" and "ä" are single bytes there; a character outside Latin-1 becomes "?").
QByteArray passwordDigest(const QString &password);

} // namespace Data
