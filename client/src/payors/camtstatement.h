#pragma once

// A bank-to-customer statement (ISO 20022 camt.053, any version from .001.02 on) as the bank
// import reads it: the message id and per entry its statement's account and owner, the entry's
// own values and each of its transactions. Elements are found by their local names, so any
// namespace version and any prefix is read. Every value is trimmed.

#include <QByteArray>
#include <QList>
#include <QString>

namespace Camt053 {

constexpr char StatementMessage[] = "BkToCstmrStmt";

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
    // same party's, but for a debtor given by its code alone: its name is the ultimate debtor's.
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
    // The message the document holds, the local name of the element below `Document`:
    // "BkToCstmrStmt" for a statement. A bank's notification of single credits (camt.054,
    // "BkToCstmrDbtCdtNtfctn") and its intraday account report (camt.052, "BkToCstmrAcctRpt")
    // carry entries of the same shape, but are no statement: what they report comes again, booked,
    // in the day's statement, so their entries are not read.
    QString message;
    QString msgId;
    QList<Entry> entries;

    bool isStatement() const { return message == QLatin1String(StatementMessage); }
};

// The name the import gives a message that is not a statement: "pangateatis (camt.054)".
QString messageName(const QString &message);

// False with the reason (and line) for bytes that are not well-formed XML or carry a document
// type: the file is read without network, entities or DTD.
bool read(const QByteArray &bytes, Statement *statement, QString *error);

} // namespace Camt053
