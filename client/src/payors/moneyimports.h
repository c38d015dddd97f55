#pragma once

// The readers of the files the import window takes in: bank statements (camt.053), receipts
// files and another system's price lists. Each reads its whole file first and refuses it, naming
// file and line, before anything is sent; each shows its own message boxes and says whether it
// went through.

#include "client/src/payors/camtstatement.h"
#include "data/records/billparts.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace MoneyImports {

// Where a statement's account leads: the clinic of its owner and the firm's name of its bank.
struct StatementAccount
{
    quint32 clinicId = 0;
    QString bankName;
};
using StatementAccountOf = std::function<StatementAccount(const QString &iban, const QString &ownerRegCode)>;

// An entry's transaction that the import did not book, as it names it: amount, currency, date,
// payer and why.
struct UnbookedEntry
{
    QString text;
    // Money received that could not be booked (no amount, no readable date, no payer account,
    // another currency than the euro, a batch whose transactions do not add up to its entry);
    // false for what is no receipt: a debit, an entry the bank has not booked, a reversal.
    bool receipt = false;
};

// The payments of a statement's money received, one per transaction, each for the clinic of its
// own statement's account: only a credit of an entry the bank has booked ("BOOK") that undoes
// nothing, each transaction with its own sign (else its entry's), in an entry whose transactions
// add up to it. Every other transaction is named in `unbooked`, in the order of the file.
Data::BillPaymentList statementPayments(const Camt053::Statement &statement, const StatementAccountOf &accountOf,
                                        QList<UnbookedEntry> *unbooked);

// A camt.053 file: refused when the server already holds its message id; its payments pushed
// as one list of statement lines (129). What it did not book is named in one message, a warning
// when a receipt is among it; false then, as for a file refused.
bool importStatement(const QString &path, QWidget *parent);

// A receipts file (ISO 8859-15, ";"): prepayments by personal code, bill payments by bill
// number, reference and patient, never more than what is left of a bill.
bool importReceipts(const QString &path, QWidget *parent);

// Price lists: the products file (units, 100 "productUnit"), the service-product file (100
// "serviceProduct") and the services file (31 "productPrice", then the price list again).
bool importProducts(const QString &path, QWidget *parent);
bool importServiceProducts(const QString &path, QWidget *parent);
bool importServices(const QString &path, QWidget *parent);

// The other system's visit type and sub-type as this system's visit type, by the export code
// mapping (ExportOptions); 0 when neither is mapped.
quint8 mappedVisitType(quint8 type, quint8 subType);

// The number of fields of a ";" file's first line; -1 when it cannot be read.
int firstLineFields(const QString &path);

} // namespace MoneyImports
