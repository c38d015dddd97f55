#pragma once

// The accounting programs' e-invoice 1.2 files of the sales bills: one Invoice element per bill
// between a header and a footer, whitespace and all, since the programs compare the bytes.

#include "data/records/bill.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace EInvoice {

// What the writer takes from outside the bill: the buyer (the patient or the payor company), the
// seller's city name, the firm's fine rate and the clinic's account.
struct Parties
{
    QString buyerName;
    QString buyerRegNo;
    QString sellerCity;
    QString fineRate;
    QString account;
};

// The firm's "Bills/interest" as the variant writes it: points for commas, no blanks, and for
// Merit no per-cent sign.
QString fineRate(const QString &setting, bool standardBooks);

// What the bill's invoice asks in all: its sum less the bill discount, with the rows' VAT.
qint64 totalCents(const Data::Bill &bill);

// The Invoice element of one bill, ending with a line end.
QString invoiceElement(const Data::Bill &bill, double paidByPatient, const QString &defaultPaymentType,
                       bool standardBooks, const Parties &parties);

// The declaration, the root start tag and the Header of a file made at `now` (the server's clock).
QString documentStart(const QDateTime &now);
// The Footer and the root end tag, no line end after it.
QString documentEnd(int invoices, qint64 totalCents);

// What the e-invoice schema finds wrong with a whole file, one text a fault; empty when it passes.
QStringList schemaProblems(const QByteArray &document);

// The first "<folder><day>_<merit|sb>_<n>.xml" that does not exist; `folder` ends with a separator.
QString freeFileName(const QString &folder, const QDate &day, bool standardBooks);
// The first "<folder><day>_import_<n>.txt" that does not exist; `folder` ends with a separator.
QString freeHansaraamaName(const QString &folder, const QDate &day);

} // namespace EInvoice
