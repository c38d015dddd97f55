#pragma once

// Storing one page of the bill editor as one bill (41: a new bill added, a stored one changed)
// by the steps every change of a bill takes (`BillChanges::store`). A page counts as stored only
// when the server's answer says so. A page whose answer never came is resolved by its request,
// never by a bill that looks like it: sent again under its first attempt's request id
// (`attempts`), it is stored by a server that never got it and answered from the first answer by
// one that did, so that the page is stored once and the answer tells which bill it is. Not a
// widget: the editor composes the record and shows the outcome.

#include "client/lib/future/future.h"
#include "client/src/bills/billchanges.h"
#include "client/src/link/saveattempts.h"
#include "data/records/bill.h"
#include "data/stream/response.h"

#include <QElapsedTimer>
#include <QString>

namespace Data {
class Request;
}

class QWidget;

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

// The page as a change of the bill the server stored of it: the stored bill's id and number,
// with the page's content.
Data::Bill asChangeOf(const Data::Bill &page, const Data::Bill &stored);

// Stores the page, waiting `timeoutMs` for each attempt's answer. When `first` is given, the
// page's first attempt went out already through `attempts` and `first` is its answer (the link's
// own when none came). `stored` is the bill as the server holds it once stored; given with an
// id, it is the bill the server holds of the page already, and a new page is stored as a change
// of it. A page changed while an earlier save of it has no known outcome first learns that
// outcome by the earlier save's own request (`learn`); stored, the page is stored as a change of
// that bill. The boxes are titled `boxTitle`, or by the page's kind when it is empty.
BillChanges::Outcome store(QWidget *parent, const Data::Bill &sent, int timeoutMs, SaveAttempts &attempts,
                           Data::Bill &stored, const Data::Response *first = nullptr,
                           const QString &boxTitle = QString());

// Learns the outcome of the save in `attempts` whose outcome is unknown, by sending it again as
// it went, under its first request id: stored once by a server that never got it, answered from
// the first answer by one that did. Stored, `stored` is the bill the server holds. Unknown when
// `attempts` is still unknown after (no answer again, or the link down).
BillChanges::Outcome learn(QWidget *parent, SaveAttempts &attempts, int timeoutMs, Data::Bill &stored,
                           const QString &boxTitle = QString());

// A page whose first attempt went out without its answer awaited: a run of bills sends one bill
// while it composes the next, and takes the answers up after.
struct Sending
{
    Data::Bill bill;
    int timeoutMs = 0;
    SaveAttempts attempts;
    // Whether it went out: not when the link was down.
    bool sent = false;
    Future<Data::Response> answer;
    QElapsedTimer clock;
};

// Sends the page's first attempt. Nothing goes out when the link is down: taking it up tells.
Sending send(const Data::Bill &sent, int timeoutMs);

// The page's outcome, by the steps of `store`: its answer awaited while its time lasts, and,
// lost, the page sent again under its first request id as the user agrees.
BillChanges::Outcome take(QWidget *parent, Sending &sending, Data::Bill &stored);

} // namespace BillPageSave
