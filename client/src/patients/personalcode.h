#pragma once

// The Estonian personal identification code and the way names are written.

#include <QDate>
#include <QString>

// 11 digits: century and gender digit 1 to 8, birth date YYMMDD that exists, a serial number and
// the check digit (weights 1..9,1; when that remainder is 10, weights 3..9,1,2,3; a second 10
// gives 0). Blanks around the code make it invalid.
bool isValidPersonalCode(const QString &code);

// The birth date a valid code carries; invalid for an invalid code.
QDate birthDateFromPersonalCode(const QString &code);

// The gender of a valid code as the patient record keeps it: 1 woman, 2 man; 0 for an invalid code.
quint8 genderFromPersonalCode(const QString &code);

// "mari-liis tamm" -> "Mari-Liis Tamm": the first letter and each letter after "-" or a blank in
// upper case, every other letter in lower case.
QString capitalizeName(const QString &name);
