#pragma once

// The Estonian personal identification code: 11 digits, the first for century and sex, then
// the birth date as yyMMdd, a serial and a check digit. The client, the ID-card logins and
// the stand-in server all read codes the same way.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace Data {

// The birth date that the code's shape gives; a null date when the shape or the date is wrong
// (the check digit is not looked at).
QDate personalCodeDate(const QString &code);
// The check digit of the first ten digits (two rounds of weights modulo 11); -1 when they are
// not ten digits.
int personalCodeCheckDigit(const QString &code);
// A real date and a matching check digit.
bool isValidPersonalCode(const QString &code);
// The code in a certificate's serial number, which may carry a type and country prefix
// ("PNOEE-48001010005"); other serials come back unchanged.
QByteArray personalCodeFromSerial(const QString &serial);

} // namespace Data
