/*
 * Carries a change to the server and turns what comes back into one of three outcomes, telling the
 * user along the way in the texts built here. The general store() is the core: it sends through
 * SaveAttempts, then sorts the answer into stored, not sent, refused or unknown, and loops while
 * the user agrees to send again. The shorter store() and storePayments() wrap it, one with a bill
 * re-read through fetch(), the other without any. Records that travel as pushes get no answer, so
 * push() must be followed by confirm(), which judges by a re-read. No state is kept here between
 * calls; what ties the attempts of one change together lives in the SaveAttempts passed along.
 */
#include "client/src/bills/billchanges.h"

#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/saveattempts.h"
#include "client/src/link/socket.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>

namespace BillChanges {

namespace {
QString title()
{
    return QCoreApplication::translate("BillChanges", "Arve muutmine");
}

QString unknownStem()
{
    return QCoreApplication::translate("BillChanges", "Server ei vastanud: pole teada, kas muudatus jõudis serverisse.");
}

// What the server said when it refused; empty for an answer the link made itself (a time-out,
// a lost link), which carries none.
QString reasonOf(const Data::Response &answer)
{
    // The general store() takes a non-empty text as a refusal and an empty one as an unknown
    // outcome, so whatever is returned here decides whether the change may be sent again. "error"
    // wins; "cause" is read only when "error" is empty.
    const QString error = answer.parameter(QStringLiteral("error")).toString();
    return error.isEmpty() ? answer.parameter(QStringLiteral("cause")).toString() : error;
}
} // namespace

QString notSentText()
{
    return LinkTexts::linkDown();
}

QString notConfirmedText()
{
    return QCoreApplication::translate("BillChanges", "Muudatus ei jõudnud serverisse.");
}

QString refusedText(const QString &reason)
{
    return QCoreApplication::translate("BillChanges", "Server ei salvestanud muudatust: %1").arg(reason);
}

QString answerUnknownText()
{
    return unknownStem() + QLatin1Char('\n')
        + QCoreApplication::translate("BillChanges", "Nimekiri loetakse uuesti, kui ühendus taastub.");
}

QString unknownButShownText(ReadAgain read)
{
    QString line;
    // There is no default case: a new ReadAgain value needs its own case here and in the two
    // switches below, or the user would read the first sentence followed by an empty line.
    switch (read) {
    case ReadAgain::Bill:
        line = QCoreApplication::translate("BillChanges", "Arve loeti uuesti: muudatus on serveris.");
        break;
    case ReadAgain::Payments:
        line = QCoreApplication::translate("BillChanges", "Maksed loeti uuesti: muudatus on serveris.");
        break;
    case ReadAgain::GiftCards:
        line = QCoreApplication::translate("BillChanges", "Kinkekaardid loeti uuesti: muudatus on serveris.");
        break;
    case ReadAgain::FundPackage:
        line = QCoreApplication::translate("BillChanges", "Pakk loeti uuesti: muudatus on serveris.");
        break;
    }
    return unknownStem() + QLatin1Char('\n') + line;
}

QString unknownNotShownText(ReadAgain read)
{
    QString line;
    switch (read) {
    case ReadAgain::Bill:
        line = QCoreApplication::translate("BillChanges",
                                           "Arve loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?");
        break;
    case ReadAgain::Payments:
        line = QCoreApplication::translate("BillChanges",
                                           "Maksed loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?");
        break;
    case ReadAgain::GiftCards:
        line = QCoreApplication::translate(
            "BillChanges", "Kinkekaardid loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?");
        break;
    case ReadAgain::FundPackage:
        line = QCoreApplication::translate("BillChanges",
                                           "Pakk loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?");
        break;
    }
    return unknownStem() + QLatin1Char('\n') + line;
}

QString unknownNotReadText(ReadAgain read)
{
    QString line;
    switch (read) {
    case ReadAgain::Bill:
        line = QCoreApplication::translate("BillChanges",
                                           "Arvet ei õnnestunud uuesti lugeda. Palun vaadake arve üle, kui ühendus taastub.");
        break;
    case ReadAgain::Payments:
        line = QCoreApplication::translate(
            "BillChanges", "Makseid ei õnnestunud uuesti lugeda. Palun vaadake maksed üle, kui ühendus taastub.");
        break;
    case ReadAgain::GiftCards:
        line = QCoreApplication::translate(
            "BillChanges", "Kinkekaarte ei õnnestunud uuesti lugeda. Palun vaadake kinkekaardid üle, kui ühendus taastub.");
        break;
    case ReadAgain::FundPackage:
        line = QCoreApplication::translate(
            "BillChanges", "Pakki ei õnnestunud uuesti lugeda. Palun vaadake pakk üle, kui ühendus taastub.");
        break;
    }
    return unknownStem() + QLatin1Char('\n') + line;
}

QString unknownSendAgainText()
{
    return unknownStem() + QLatin1Char('\n')
        + QCoreApplication::translate("BillChanges", "Kas saadan muudatuse uuesti? Kui server selle juba salvestas, "
                                                     "ei salvesta ta seda teist korda.");
}

QString unknownLinkDownText()
{
    return unknownStem() + QLatin1Char('\n')
        + QCoreApplication::translate("BillChanges", "Ühendus serveriga on katkenud. Kui ühendus taastub, salvestage "
                                                     "uuesti: kui server muudatuse juba salvestas, ei salvesta ta seda "
                                                     "teist korda.");
}

QString refundedNotSentText()
{
    return QCoreApplication::translate("BillChanges",
                                       "Kaardimakse tühistati terminalis, kuid makse kustutamine ei jõudnud Zuvelo "
                                       "serverisse.\nPalun kontrollige internetiühendust ja kustutage makse uuesti.");
}

Data::Bill fetch(const QVariant &billId, int timeoutMs, bool *answered)
{
    // Cleared first, so that the early return without a socket also reads as no answer.
    if (answered)
        *answered = false;
    Socket *socket = Socket::instance();
    if (!socket)
        return Data::Bill();
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), billId);
    const Data::Response answer = socket->wait(request, timeoutMs);
    // An empty list in a successful answer still counts as answered. Callers need the difference:
    // the server not having the bill is a finding, a late answer is none.
    if (answered)
        *answered = answer.status() == Data::StatusSuccess;
    const Data::BillList bills = answer.data().value<Data::BillList>();
    return bills.size() == 1 ? bills.first() : Data::Bill();
}

bool store(QWidget *parent, int type, const QVariant &record, quint32 billId, const Shows &shows)
{
    // Only payments go out as new records; each other type is sent as a change of an existing one.
    const int action = type == Data::BillPaymentListType ? Data::AddAction : Data::ChangeAction;
    Change change;
    change.title = title();
    change.reread = [billId, shows] {
        bool answered = false;
        const Data::Bill now = fetch(billId, ConfirmTimeoutMs, &answered);
        if (!answered)
            return Found::NoAnswer;
        // The id is tested first, so `shows` is never asked about the empty bill that fetch()
        // gives for none or several. Such a result is Missing, which leads to the offer to send
        // again.
        return now.billId() != 0 && shows(now) ? Found::Shown : Found::Missing;
    };
    // Across its attempts the change keeps the first one's id: the server answers a change it
    // stored from that answer instead of storing it again.
    SaveAttempts attempts;
    // NotStored and Unknown both become false here; the user has already been told which it was.
    return store(parent, Data::Request(type, action, record, QString()), attempts, change) == Outcome::Stored;
}

// An example without `first`: the answer does not come within 5000 ms and carries no reason, the
// re-read answers without the change, and the user says Yes. The loop then sends the request again
// through the same `attempts`, and a success this time ends as Stored.
Outcome store(QWidget *parent, const Data::Request &request, SaveAttempts &attempts, const Change &change, Data::Response *answer,
              const Data::Response *first)
{
    // `sendNow` is false only in the first round of a call that brings `first`; the loop step sets
    // it for every later round, so that answer is judged once and then a real send follows.
    for (bool sendNow = !first;; sendNow = true) {
        Socket *socket = Socket::instance();
        // Tested in each round that sends, since the link can fall while a question box is open.
        // It also guarantees a socket for the wait below; a round that judges `first` needs none.
        if (sendNow && (!socket || socket->linkState() != Socket::Connected)) {
            Notifier::warning(parent, change.title, notSentText());
            return Outcome::NotStored;
        }
        const Data::Response answered = sendNow ? socket->wait(attempts.next(request), change.timeoutMs) : *first;
        if (answered.status() == Data::StatusSuccess) {
            attempts.settle();
            if (answer)
                *answer = answered;
            return Outcome::Stored;
        }
        if (answered.status() != Data::StatusFailed) {
            // Not sent at all: the link fell before the change went out.
            Notifier::warning(parent, change.title, notSentText());
            return Outcome::NotStored;
        }
        // Only StatusFailed gets this far, and it covers both a refusal and a lost answer. The
        // reason text is what tells them apart.
        const QString reason = reasonOf(answered);
        if (!reason.isEmpty()) {
            // A refusal is an answer too, so the outcome is known and the attempts are closed
            // before the user reads why.
            attempts.settle();
            const QString own = change.refusal ? change.refusal(answered) : QString();
            Notifier::warning(parent, change.title, own.isEmpty() ? refusedText(reason) : own);
            return Outcome::NotStored;
        }
        // No answer: the server may hold the change or not. A change without a re-read is
        // resolved by its request alone: sent again under its first id, it is stored once.
        if (!change.reread) {
            // The link is looked up anew because the wait may have outlasted it. Asking comes
            // after this test, so the user is not offered a sending that cannot go out.
            Socket *link = Socket::instance();
            if (!link || link->linkState() != Socket::Connected) {
                Notifier::warning(parent, change.title, unknownLinkDownText());
                return Outcome::Unknown;
            }
            // On No the attempts stay unsettled, so a caller that keeps them can still send the
            // change later under the first id.
            if (Questions::ask(parent, change.title, unknownSendAgainText(), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes)
                != QMessageBox::Yes)
                return Outcome::Unknown;
            continue;
        }
        // Only the data as it is now tells.
        switch (change.reread()) {
        case Found::Shown:
            attempts.settle();
            Notifier::information(parent, change.title, unknownButShownText(change.reads));
            return Outcome::Stored;
        // Without a re-read there is nothing to base an offer on, so the loop ends here and
        // `attempts` is left open.
        case Found::NoAnswer:
            Notifier::warning(parent, change.title, unknownNotReadText(change.reads));
            return Outcome::Unknown;
        // Leaves only the switch; the question below follows, and Yes runs into the next round of
        // the loop.
        case Found::Missing:
            break;
        }
        if (Questions::ask(parent, change.title, unknownNotShownText(change.reads), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Yes)
            != QMessageBox::Yes)
            return Outcome::Unknown;
    }
}

bool storePayments(QWidget *parent, const QString &title, const Data::Request &request, SaveAttempts &attempts,
                   Data::BillPaymentList &stored)
{
    // No re-read: records alike of another workstation's store would be taken for these. Sent
    // again under the first id, the store is kept once and its answer names the records.
    Change change;
    change.title = title;
    change.reads = ReadAgain::Payments;
    Data::Response answer;
    // On any outcome but Stored the caller's `stored` list is left untouched.
    if (store(parent, request, attempts, change, &answer) != Outcome::Stored)
        return false;
    // `answer` is filled whenever this line is reached: with no re-read set, Stored can only come
    // from a successful answer. Giving this change a re-read would break that and could hand back
    // an empty list as stored.
    stored = answer.data().value<Data::BillPaymentList>();
    return true;
}

bool push(QWidget *parent, int type, const QVariant &record, const QString &failure)
{
    Socket *socket = Socket::instance();
    // True means no more than that the socket took the record; whether the server kept it is for
    // confirm() to find out.
    if (socket && socket->write(Data::Response(type, record).toVariant()))
        return true;
    Notifier::warning(parent, title(), failure.isEmpty() ? notSentText() : failure);
    return false;
}

bool confirm(QWidget *parent, quint32 billId, const Shows &shows)
{
    // The server applies a connection's pushes before it answers that connection's next request,
    // so one re-read sees every change that was taken.
    bool answered = false;
    const Data::Bill now = fetch(billId, ConfirmTimeoutMs, &answered);
    // A bill the server no longer gives out has id 0 and fails here, so a push that removes the
    // bill itself cannot be confirmed this way.
    if (answered && now.billId() != 0 && shows(now))
        return true;
    Notifier::warning(parent, title(), answered ? notConfirmedText() : unknownNotReadText(ReadAgain::Bill));
    return false;
}

bool pushAndConfirm(QWidget *parent, int type, const QVariant &record, quint32 billId, const Shows &shows)
{
    // When the push fails, confirm() is not run: the user has had one message already and a
    // re-read would add a second.
    return push(parent, type, record) && confirm(parent, billId, shows);
}

} // namespace BillChanges
