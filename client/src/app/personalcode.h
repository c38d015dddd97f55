#pragma once

#include <QString>

// An Estonian personal identification code: 11 digits, the first (century and sex) 1 to 8, a
// real birth date and the check digit of the two weight rounds modulo 11.
bool isValidPersonalCode(const QString &code);
