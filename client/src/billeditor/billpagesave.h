#pragma once

// Storing one page of the bill editor as one bill (41: a new bill added, a stored one changed)
// by the steps every change of a bill takes (`BillChanges::store`). A page counts as stored only
// when the server's answer says so. A page whose answer never came is resolved by its request,
// never by a bill that looks like it: sent again under its first attempt's request id
// (`attempts`), it is stored by a server that never got it and answered from the first answer by
// one that did, so that the page is stored once and the answer tells which bill it is. Not a
// widget: the editor composes the record and shows the outcome.

#include "client/src/bills/billchanges.h"

#include <QString>

namespace Data {
class Bill;
class Request;
class Response;
}

class QWidget;
class SaveAttempts;

namespace BillPageSave {

// What a page of that kind (`Data::Bill::type`) tells in its boxes' titles.
QString title(int billType);

// What a refusal of the page tells: the goods page's stock and accounting refusals in their own
// words, any other with the server's reason.
QString refusalText(int billType, const Data::Response &refusal);

// The page's request: a bill without an id is added, one with an id changed.
Data::Request request(const Data::Bill &sent);

// The bill the server holds once the page is stored: its answer's, or the one sent when the
// answer carries none.
Data::Bill storedBill(const Data::Bill &sent, const Data::Response &answer);

// Stores the page, waiting `timeoutMs` for each attempt's answer. `stored` is the bill as the
// server holds it once stored.
BillChanges::Outcome store(QWidget *parent, const Data::Bill &sent, int timeoutMs, SaveAttempts &attempts,
                           Data::Bill &stored);

} // namespace BillPageSave
