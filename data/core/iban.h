#pragma once

// International bank account numbers (ISO 13616): the one check of the client and the stand-in.

#include <QString>

namespace Iban {

// The length of that country's IBANs as the standard's registry gives it; 0 for a country
// without IBANs.
int countryLength(const QString &country);

// The electronic form of an account as typed or printed: no blanks, capitals.
QString electronic(const QString &text);

// True for an IBAN in its electronic form (capitals and digits only, no blanks) with its
// country's length and check digits that hold (the first four moved to the end, letters read
// as 10 to 35, mod 97 gives 1).
bool valid(const QString &iban);

} // namespace Iban
