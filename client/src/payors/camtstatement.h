#pragma once

// A bank-to-customer statement (ISO 20022 camt.053, any version from .001.02 on) as the bank
// import reads it: the message id and per entry its statement's account and owner, the entry's
// own values and each of its transactions. Elements are found by their local names, so any
// namespace version and any prefix is read. Every value is trimmed.

#include <QByteArray>
#include <QList>
#include <QString>

namespace Camt053 {

// One transaction of an entry (`NtryDtls/TxDtls`): a batch entry holds several, each a payment
// of its own.
struct Transaction
{
    // `AmtDtls/TxAmt/Amt`, else `Amt`; empty when the transaction gives none.
    QString amount;
    QString currency;
    // The transaction's own `CdtDbtInd` (the newer versions write one: a batch entry may net
    // debits against credits); empty when it gives none, as the older versions do.
    QString creditDebit;
    QString acctSvcrRef;
    // The payer as the older versions (`Dbtr/Nm`) or .001.08 (`Dbtr/Pty/Nm`) name it: the debtor,
    // else the ultimate debtor (`UltmtDbtr`), on whose behalf it paid. Name and codes are the
    // same party's.
    QString debtorName;
    QString debtorPrivateId;
    QString debtorOrgId;
    QString unstructured;
    QString reference;
    // `DbtrAcct/Id/IBAN`, else the account's other identification (`DbtrAcct/Id/Othr/Id`).
    QString debtorAccount;
};

struct Entry
{
    // The account and owner of the statement (`Stmt`) the entry belongs to.
    QString accountIban;
    QString ownerRegCode;
    QString ntryRef;
    QString amount;
    QString currency;
    // Each `Dt`, else `DtTm`, as written.
    QString bookingDate;
    QString valueDate;
    // The bank's reference given on the entry itself.
    QString acctSvcrRef;
    QString creditDebit;
    // `Sts` as the older versions write it, or its code `Sts/Cd` (.001.08; else a proprietary
    // `Sts/Prtry`): "BOOK", "PDNG", "INFO"...
    QString status;
    // `RvslInd`: the entry undoes an earlier one of the opposite sign.
    bool reversal = false;
    // At least one: an entry without transaction details holds one empty transaction.
    QList<Transaction> transactions;
};

struct Statement
{
    QString msgId;
    QList<Entry> entries;
};

// False with the reason (and line) for bytes that are not well-formed XML or carry a document
// type: the file is read without network, entities or DTD.
bool read(const QByteArray &bytes, Statement *statement, QString *error);

} // namespace Camt053
