#pragma once

// Storing one page of the bill editor as one bill (41: a new bill added, a stored one changed)
// by the steps every change of a bill takes (`BillChanges::store`): a page counts as stored only
// when the server's answer says so, or, that answer lost, when the bill read again shows it. A
// page whose answer never came is read again: the one bill for a stored bill, the patient's
// bills for a new one (the newest that holds what was sent and that the server did not hold
// before the page's first attempt). Only a re-read that does not show the page offers to send it again, under its first
// attempt's request id (`attempts`): a server that stored it answers from its first answer, and
// a later press of the same save does the same. Not a widget: the editor composes the record and
// shows the outcome.

#include "client/src/bills/billchanges.h"
#include "client/src/link/saveattempts.h"

#include <QSet>
#include <QString>

namespace Data {
class Bill;
class Response;
}

class QWidget;

namespace BillPageSave {

// What a page of that kind (`Data::Bill::type`) tells in its boxes' titles.
QString title(int billType);

// What a refusal of the page tells: the goods page's stock and accounting refusals in their own
// words, any other with the server's reason.
QString refusalText(int billType, const Data::Response &refusal);

// Whether the bill as the server holds it now (`now`) holds the page as it was sent.
bool holds(const Data::Bill &now, const Data::Bill &sent);

// The page sent, read again: shown when the server holds it (`found` is then the stored bill),
// missing when not, no answer when the re-read got none. `known` names the bills of this
// editing stored before, which a new page is not.
BillChanges::Found find(const Data::Bill &sent, const QSet<quint32> &known, Data::Bill &found);

// One page's save across its attempts: its request's (the first id), and, for a new bill, the
// patient's bills the server held before the first attempt went out, none of which the page is.
struct Attempts
{
    SaveAttempts request;
    QSet<quint32> before;
    bool beforeRead = false;
};

// Stores the page, waiting `timeoutMs` for its answer. `stored` is the bill as the server holds
// it once stored: its answer's, what the re-read found, or the one sent when the answer has none.
// `known` names the bills this editing stored before.
BillChanges::Outcome store(QWidget *parent, const Data::Bill &sent, int timeoutMs, Attempts &attempts,
                           const QSet<quint32> &known, Data::Bill &stored);

} // namespace BillPageSave
