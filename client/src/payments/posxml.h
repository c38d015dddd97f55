#pragma once

// The card-payment terminal's PosXML 7.1.0 documents and the reading of its answers. The
// terminal window sends the documents and keeps the state an answer changes.

#include "data/records/transaction.h"

#include <QByteArray>
#include <QString>

namespace PosXml {

QByteArray statusRequest();
QByteArray parametersRequest();
// Writes the cash register's name into the terminal.
QByteArray setNameRequest();
QByteArray cancelRequest();
// `cents` whole cents of euros; `printReceipt` the terminal prints the receipt itself.
QByteArray transactionRequest(qint64 cents, bool printReceipt);
// Only for a checked STAN (`validStan`); empty otherwise.
QByteArray reverseRequest(const QString &stan, bool printReceipt);

// Euros as the terminal takes them: whole cents (12.345 → 1235).
qint64 cents(double euros);
// A STAN the terminal can have given: 1 to 12 digits.
bool validStan(const QString &stan);
// "Terminal/IP" and "Terminal/port" as they may go into the terminal's URL.
bool validHost(const QString &host);
bool validPort(const QString &port);

// The text of a terminal return code: its row of the table, else the code itself.
QString codeText(const QByteArray &code);

// What the answers of one exchange have told.
struct State
{
    Data::Transaction transaction;
    bool done = false;
    bool ready = false;
    QString notReadyText;
};

enum class Next {
    Nothing,
    // A configuration answer: the window closes.
    Close,
    // The terminal asks for the PIN: the payment request goes again.
    Resend,
};

// Applies one answer body to the state, by the order in which its kinds are looked for.
Next apply(const QByteArray &body, State &state);

} // namespace PosXml
