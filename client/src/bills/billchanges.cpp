#include "client/src/bills/billchanges.h"

#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/link/saveattempts.h"
#include "client/src/link/socket.h"
#include "data/records/bill.h"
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

QString unknownButShownText()
{
    return unknownStem() + QLatin1Char('\n')
        + QCoreApplication::translate("BillChanges", "Arve loeti uuesti: muudatus on serveris.");
}

QString unknownNotShownText()
{
    return unknownStem() + QLatin1Char('\n')
        + QCoreApplication::translate("BillChanges", "Arve loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?");
}

QString unknownNotReadText()
{
    return unknownStem() + QLatin1Char('\n')
        + QCoreApplication::translate("BillChanges",
                                      "Arvet ei õnnestunud uuesti lugeda. Palun vaadake arve üle, kui ühendus taastub.");
}

QString refundedNotSentText()
{
    return QCoreApplication::translate("BillChanges",
                                       "Kaardimakse tühistati terminalis, kuid makse kustutamine ei jõudnud Zuvelo "
                                       "serverisse.\nPalun kontrollige internetiühendust ja kustutage makse uuesti.");
}

Data::Bill fetch(const QVariant &billId, int timeoutMs, bool *answered)
{
    if (answered)
        *answered = false;
    Socket *socket = Socket::instance();
    if (!socket)
        return Data::Bill();
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), billId);
    const Data::Response answer = socket->wait(request, timeoutMs);
    if (answered)
        *answered = answer.status() == Data::StatusSuccess;
    const Data::BillList bills = answer.data().value<Data::BillList>();
    return bills.size() == 1 ? bills.first() : Data::Bill();
}

bool store(QWidget *parent, int type, const QVariant &record, quint32 billId, const Shows &shows)
{
    const int action = type == Data::BillPaymentListType ? Data::AddAction : Data::ChangeAction;
    const Data::Request request(type, action, record, QString());
    // Across its attempts the change keeps the first one's id: the server answers a change it
    // stored from that answer instead of storing it again.
    SaveAttempts attempts;
    for (;;) {
        Socket *socket = Socket::instance();
        if (!socket || socket->linkState() != Socket::Connected) {
            Notifier::warning(parent, title(), notSentText());
            return false;
        }
        const Data::Response answer = socket->wait(attempts.next(request), ConfirmTimeoutMs);
        if (answer.status() == Data::StatusSuccess)
            return true;
        if (answer.status() != Data::StatusFailed) {
            // Not sent at all: the link fell before the change went out.
            Notifier::warning(parent, title(), notSentText());
            return false;
        }
        const QString reason = reasonOf(answer);
        if (!reason.isEmpty()) {
            Notifier::warning(parent, title(), refusedText(reason));
            return false;
        }
        // No answer: the server may hold the change or not. Only the bill as it is now tells.
        bool answered = false;
        const Data::Bill now = fetch(billId, ConfirmTimeoutMs, &answered);
        if (answered && now.billId() != 0 && shows(now)) {
            Notifier::information(parent, title(), unknownButShownText());
            return true;
        }
        if (!answered) {
            Notifier::warning(parent, title(), unknownNotReadText());
            return false;
        }
        if (Questions::ask(parent, title(), unknownNotShownText(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes)
            return false;
    }
}

bool push(QWidget *parent, int type, const QVariant &record, const QString &failure)
{
    Socket *socket = Socket::instance();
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
    if (answered && now.billId() != 0 && shows(now))
        return true;
    Notifier::warning(parent, title(), answered ? notConfirmedText() : unknownNotReadText());
    return false;
}

bool pushAndConfirm(QWidget *parent, int type, const QVariant &record, quint32 billId, const Shows &shows)
{
    return push(parent, type, record) && confirm(parent, billId, shows);
}

} // namespace BillChanges
