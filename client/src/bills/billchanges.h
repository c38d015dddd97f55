#pragma once

// The common steps of every change that the bill lists make on a single bill: fetch it by id
// (request 42 "billId", exactly one bill or nothing), push a change, and count the change as
// done only when a re-read of the bill shows it. A change that did not reach the server is
// told to the user; the caller then leaves its lists as they are.

#include <functional>

namespace Data {
class Bill;
}

class QWidget;

namespace BillChanges {

// Time limits of a fetch for a click or a menu, and of the re-read that confirms a change.
constexpr int FetchTimeoutMs = 3000;
constexpr int ConfirmTimeoutMs = 5000;

// The one bill of that id; a bill with id 0 when the answer is late, empty or holds several.
Data::Bill fetch(const QVariant &billId, int timeoutMs = FetchTimeoutMs);

// Pushes the record as a response of the type (no answer is awaited). False, with the user told
// that the link is down (or `failure`, when given), when it could not be sent.
bool push(QWidget *parent, int type, const QVariant &record, const QString &failure = QString());

// Re-reads the bill and asks `shows` whether the change is in it; false, with the user told
// "Muudatus ei jõudnud serverisse.", when it is not (or the bill did not come back).
bool confirm(QWidget *parent, quint32 billId, const std::function<bool(const Data::Bill &)> &shows);

// Push and confirm in one.
bool pushAndConfirm(QWidget *parent, int type, const QVariant &record, quint32 billId,
                    const std::function<bool(const Data::Bill &)> &shows);

// The texts the user reads.
QString notSentText();
QString notConfirmedText();
// A change sent whose re-read got no answer: the server may hold it or not.
QString answerUnknownText();
// A card payment refunded at the terminal whose deletion could not be sent.
QString refundedNotSentText();

} // namespace BillChanges
