#pragma once

// A bank-to-customer statement (ISO 20022 camt.053) as the bank import reads it: the message id,
// the account and its owner, and per entry the values the booking needs. Elements are found by
// their local names, so any namespace version and any prefix is read; several transaction
// details of one entry give their values joined by single blanks. Every value is trimmed.

#include <QByteArray>
#include <QList>
#include <QString>

namespace Camt053 {

struct Entry
{
    QString ntryRef;
    QString amount;
    QString currency;
    QString bookingDate;
    QString valueDate;
    QString acctSvcrRef;
    QString debtorName;
    QString debtorPrivateId;
    QString debtorOrgId;
    QString unstructured;
    QString reference;
    QString creditDebit;
    QString debtorIban;
};

struct Statement
{
    QString msgId;
    QString iban;
    QString ownerRegCode;
    QList<Entry> entries;
};

// False with the reason (and line) for bytes that are not well-formed XML or carry a document
// type: the file is read without network, entities or DTD.
bool read(const QByteArray &bytes, Statement *statement, QString *error);

} // namespace Camt053
