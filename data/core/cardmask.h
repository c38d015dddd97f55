#pragma once

// What a log may keep of a payment card: a card number only by its last four digits, no expiry
// date, no magnetic-stripe track and no receipt. Every line of the client's log passes through
// this rule before it is printed or sent to the practice server. What the program keeps of a
// card number anywhere else is masked as it is set into a card transaction (`cardNumber`).

#include <QByteArray>
#include <QString>

namespace CardMask {

// The text with every run of 13 or more digits (a card number, also as 4-digit groups) cut to
// "****" and its last four digits, track data in stripe form cut after the number, and the
// elements Expires, Track1-3 and the receipts dropped, also when the text ends inside one.
QString forLog(const QString &text);
QByteArray forLog(const QByteArray &text);

// A card number as the program keeps it wherever it goes (a record, a paper, the screen): every
// digit but the last four as "*" ("************1234"), the other characters as they were.
QString cardNumber(const QString &number);
// The text with every card number in it (13 or more digits, also as 4-digit groups) kept so.
QString cardNumbers(const QString &text);

} // namespace CardMask
