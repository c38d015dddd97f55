#pragma once

// The common steps of every change that the bill lists make on a single bill: fetch it by id
// (request 42 "billId", exactly one bill or nothing), send a change, and count the change as
// done only when the server says it holds it. A change that did not reach the server, or that
// the server refused, is told to the user; the caller then leaves its lists as they are.
//
// A change whose answer never came (late, or the link fell after it went out) may be stored or
// not: the user is told that the outcome is not known and the bill is read again. Only a re-read
// that does not show the change offers to send it once more, under the first attempt's request id,
// which the server answers from its first answer when it did store it: nothing is changed twice.
// The same steps serve the stores whose outcome another re-read tells (a redemption of cards by
// their ids): the caller says what is read again and how. A store of new records is never
// resolved by a re-read: records alike that another workstation stored would be taken for its
// own; only its request, sent again under the first id, tells.

#include <QString>

#include <functional>

namespace Data {
class Bill;
class BillPaymentList;
class Request;
class Response;
}

class QVariant;
class QWidget;
class SaveAttempts;

namespace BillChanges {

// Time limits of a fetch for a click or a menu, and of a change's answer and the re-read that
// confirms a change.
constexpr int FetchTimeoutMs = 3000;
constexpr int ConfirmTimeoutMs = 5000;

using Shows = std::function<bool(const Data::Bill &)>;

// The one bill of that id; a bill with id 0 when the answer is late, empty or holds several.
// `answered`, when given, tells whether an answer came at all.
Data::Bill fetch(const QVariant &billId, int timeoutMs = FetchTimeoutMs, bool *answered = nullptr);

// Sends the record as a change request of the type and waits for the server's answer: a bill
// (41) or a bill's status (45) as a change (6), new payments (50) as an addition (8). True when
// the server stored it, or when, its answer lost, a re-read of the bill shows it (`shows`).
// Otherwise false with the user told why: the link is down, the server's reason for refusing
// it, or that the outcome is not known (with the offer to send it again where the re-read does
// not show it).
bool store(QWidget *parent, int type, const QVariant &record, quint32 billId, const Shows &shows);

// What a change's re-read found, when the change's own answer never came.
enum class Found { NoAnswer, Missing, Shown };

// What a change reads again to learn its outcome: the bill, the patient's payments, gift cards,
// a Fund package.
enum class ReadAgain { Bill, Payments, GiftCards, FundPackage };

// One change as an answered request: the title of its boxes, and how it is read again when its
// answer does not come (none: it is sent again under its first request id, as the user agrees).
struct Change
{
    QString title;
    ReadAgain reads = ReadAgain::Bill;
    std::function<Found()> reread;
    // How long its answer is waited for.
    int timeoutMs = ConfirmTimeoutMs;
    // What a refusal tells the user, when the change has words of its own for some (empty: the
    // server's reason, as every change tells it).
    std::function<QString(const Data::Response &refusal)> refusal;
};

// How a change ended: stored (the server's answer said so, or a re-read showed it), not stored
// (refused, or not sent at all), or not known (no answer, and no re-read that showed it).
enum class Outcome { Stored, NotStored, Unknown };

// The steps of `store` for any request that stores: sent through `attempts` (so that sending it
// again carries the first attempt's id, and a server that stored it answers from its first
// answer) and awaited; a refusal told with the server's reason; without an answer, the change's
// re-read decides, and only one that does not show the change offers to send it again (a change
// without a re-read offers it at once: its request alone tells the outcome). The
// server's answer goes to `answer` when it came; a change that only its re-read showed leaves it
// unset. `attempts` is settled once the outcome is known; a caller that keeps it over several
// tries sends the same change again under the first id.
// When `first` is given, the first attempt went out already through `attempts` and `first` is
// its answer: the steps take it up from there.
Outcome store(QWidget *parent, const Data::Request &request, SaveAttempts &attempts, const Change &change,
              Data::Response *answer = nullptr, const Data::Response *first = nullptr);

// A store of new payments through `store`, resolved by its request alone when its answer is lost
// (sent again under its first id, as the user agrees). True when stored; `stored` then holds
// the server's records, from its answer.
bool storePayments(QWidget *parent, const QString &title, const Data::Request &request, SaveAttempts &attempts,
                   Data::BillPaymentList &stored);

// Pushes the record as a response of the type (no answer is awaited). False, with the user told
// that the link is down (or `failure`, when given), when it could not be sent.
bool push(QWidget *parent, int type, const QVariant &record, const QString &failure = QString());

// Re-reads the bill after pushes and asks `shows` whether the change is in it; false, with the
// user told, when it is not ("Muudatus ei jõudnud serverisse.": a push carries no reason) or
// when the re-read got no answer (the outcome is not known).
bool confirm(QWidget *parent, quint32 billId, const Shows &shows);

// Push and confirm in one, for the records the server takes only as pushes.
bool pushAndConfirm(QWidget *parent, int type, const QVariant &record, quint32 billId, const Shows &shows);

// The texts the user reads.
QString notSentText();
QString notConfirmedText();
// The server refused a change, with its reason.
QString refusedText(const QString &reason);
// A change sent whose answer or re-read got no answer: the server may hold it or not. The
// first line is the same in each; the rest tells what happens next.
QString answerUnknownText();
QString unknownButShownText(ReadAgain read = ReadAgain::Bill);
QString unknownNotShownText(ReadAgain read = ReadAgain::Bill);
QString unknownNotReadText(ReadAgain read = ReadAgain::Bill);
// A change resolved by its request alone (no re-read) whose answer never came: the offer to send
// it again under its first id, and, the link down, what the user does when it is back.
QString unknownSendAgainText();
QString unknownLinkDownText();
// A card payment refunded at the terminal whose deletion could not be sent.
QString refundedNotSentText();

} // namespace BillChanges
