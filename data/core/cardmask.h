#pragma once

// What a log may keep of a payment card: a card number only by its last four digits, no expiry
// date, no magnetic-stripe track and no receipt. Every line of the client's log passes through
// this rule before it is printed or sent to the practice server.

#include <QByteArray>
#include <QString>

namespace CardMask {

// The text with every run of 13 or more digits (a card number, also as 4-digit groups) cut to
// "****" and its last four digits, track data in stripe form cut after the number, and the
// elements Expires, Track1-3 and the receipts dropped, also when the text ends inside one.
QString forLog(const QString &text);
QByteArray forLog(const QByteArray &text);

} // namespace CardMask
