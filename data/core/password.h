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

namespace Data {

// The one password rule of the client's forms: at least 8 characters with a lower-case letter, an
// upper-case letter and a digit; no blank at either end (it would silently become part of the
// digest) and nothing outside Latin-1 (it would become "?"). An empty text is "keep the password".
enum class PasswordProblem { None, Weak, BlankAtEnd, NotLatin1 };
PasswordProblem passwordProblem(const QString &password);

} // namespace Data
