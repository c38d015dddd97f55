#pragma once

// Printing a stored bill as the bill editor's print and PDF buttons do: the bill is read again
// from the server with its payments (and the number of the bill a credit note credits), then
// printed; a Health Insurance Fund bill prints as the Fund's form.

namespace Data {
class Bill;
}

// mode: 0 the user's choice of printer, 4 a PDF file. False when the server did not give the
// bill back, and nothing was printed.
bool printStoredBill(const Data::Bill &bill, int mode);
