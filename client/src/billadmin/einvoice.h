#pragma once

// The accounting programs' e-invoice 1.2 files of the sales bills: one Invoice element per bill
// between a header and a footer, whitespace and all, since the programs compare the bytes.


#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Data {
class Bill;
}

namespace EInvoice {

// What the writer takes from outside the bill: the buyer (the patient or the payor company), the
// seller's city name, the firm's fine rate, the clinic's account and the firm's decimals of
// amounts ("Bills/serviceComma"), by which the bill editor rounds the bill's figures.
struct Parties
{
    QString buyerName;
    QString buyerRegNo;
    QString sellerCity;
    QString fineRate;
    QString account;
    int decimals = 2;
};

// The firm's "Bills/interest" as the invoice writes it: points for commas, no blanks, no
// per-cent sign (the standard's element is a number).
QString fineRate(const QString &setting, bool standardBooks);

// What the bill's invoice asks in all (its `TotalSum`): the bill's total by its one rule
// (data/records/billfigures.h), amounts rounded to `decimals` places.
qint64 totalCents(const Data::Bill &bill, int decimals = 2);

// What the e-invoice standard would refuse in this bill's invoice, one message a fault naming
// the bill and the field ("Arve K21: kommentaar on pikem kui 100 märki"); empty when the bill
// can be written. Nothing is cut to fit: such a bill is left out of the file, for the user to mend.
QStringList invoiceProblems(const Data::Bill &bill, const Parties &parties);

// The Invoice element of one bill, ending with a line end, added to the end of a file's text;
// what it asks in all (its `TotalSum`, as totalCents() at the parties' decimals).
qint64 appendInvoice(QString *document, const Data::Bill &bill, double paidByPatient, const QString &defaultPaymentType,
                     bool standardBooks, const Parties &parties);
// The same element as a text of its own.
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
