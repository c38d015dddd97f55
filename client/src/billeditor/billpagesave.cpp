#include "client/src/billeditor/billpagesave.h"

#include "client/lib/future/localwait.h"
#include "client/src/link/socket.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>
#include <QWidget>

namespace BillPageSave {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("BillDialog", text);
}

// How long a sent page's answer is waited for beyond its request's own time-out, which ends the
// wait first; this only stands in for a timer that could not run.
constexpr int AnswerMarginMs = 5000;
} // namespace

QString title(int billType)
{
    switch (billType) {
    case Data::Bill::SalesBill:
        return tr("Müügiarve salvestamine");
    case Data::Bill::GoodsBill:
        return tr("Kauba arve salvestamine");
    default:
        return tr("Arve salvestamine");
    }
}

QString refusalText(int billType, const Data::Response &refusal)
{
    if (billType == Data::Bill::GoodsBill && refusal.parameter(QStringLiteral("directoSaveFailed")).isValid())
        return tr("Arve edastamine directosse ebaõnnestus");
    const QVariantMap items = refusal.parameter(QStringLiteral("problematicItems")).toMap();
    if (billType == Data::Bill::GoodsBill && !items.isEmpty()) {
        const QString name = items.firstKey();
        const int count = items.first().toInt();
        QString text;
        if (count >= 0)
            text = tr("Toote \"%1\" laojääk on %2!").arg(name).arg(count);
        else if (count == -2)
            text = tr("Toote \"%1\" laoseis puudub!").arg(name);
        return text + tr("\nPalun sulgege arve ja koostage uuesti.");
    }
    const QString reason = refusal.parameter(QStringLiteral("error")).toString();
    return reason.isEmpty() ? tr("Arve salvestamine ebaõnnestus!") : tr("Arve salvestamine ebaõnnestus!\n%1").arg(reason);
}

Data::Request request(const Data::Bill &sent)
{
    return Data::Request(Data::BillType, sent.billId() == 0 ? Data::AddAction : Data::ChangeAction,
                         QVariant::fromValue(sent), QString());
}

Data::Bill storedBill(const Data::Bill &sent, const Data::Response &answer)
{
    const Data::Bill stored = answer.data().value<Data::Bill>();
    return stored.billId() == 0 ? sent : stored;
}

namespace {
BillChanges::Change pageChange(int type, int timeoutMs, const QString &boxTitle)
{
    BillChanges::Change change;
    change.title = boxTitle.isEmpty() ? title(type) : boxTitle;
    change.reads = BillChanges::ReadAgain::Bill;
    change.timeoutMs = timeoutMs;
    // No re-read: only the request sent again tells whether the server holds the page.
    change.refusal = [type](const Data::Response &refusal) { return refusalText(type, refusal); };
    return change;
}
} // namespace

BillChanges::Outcome learn(QWidget *parent, SaveAttempts &attempts, int timeoutMs, Data::Bill &stored,
                           const QString &boxTitle)
{
    const Data::Request earlier = attempts.first();
    const Data::Bill sent = earlier.parameter(QStringLiteral("data")).value<Data::Bill>();
    Data::Response learned;
    const BillChanges::Outcome outcome =
        BillChanges::store(parent, earlier, attempts, pageChange(sent.type(), timeoutMs, boxTitle), &learned);
    // Kept at once: whatever becomes of the page's next change, the server holds this bill of
    // it, and the page is that bill from now on.
    if (outcome == BillChanges::Outcome::Stored)
        stored = storedBill(sent, learned);
    // Not sent again (the link down): the outcome is as unknown as before.
    if (outcome == BillChanges::Outcome::NotStored && attempts.unknown())
        return BillChanges::Outcome::Unknown;
    return outcome;
}

BillChanges::Outcome store(QWidget *parent, const Data::Bill &sent, int timeoutMs, SaveAttempts &attempts,
                           Data::Bill &stored, const Data::Response *first, const QString &boxTitle)
{
    const BillChanges::Change change = pageChange(sent.type(), timeoutMs, boxTitle);
    Data::Bill page = sent;
    // A new page of which the server holds a bill already (learned while a change after it was
    // refused) changes that bill; sent as new, it would be a second bill beside it.
    if (page.billId() == 0 && stored.billId() != 0)
        page = asChangeOf(sent, stored);
    // The page changed since a save of it went out whose outcome is unknown: that save is sent
    // again as it went, under its first id, and stored once or answered from the server's memory
    // of it. Sent as a new bill instead, the page would be a second bill beside the first.
    if (!first && attempts.unknown() && !attempts.isSame(request(page))) {
        const BillChanges::Outcome outcome = learn(parent, attempts, timeoutMs, stored, boxTitle);
        if (outcome != BillChanges::Outcome::Stored)
            return outcome;
        page = asChangeOf(sent, stored);
    }
    Data::Response answer;
    const BillChanges::Outcome outcome = BillChanges::store(parent, request(page), attempts, change, &answer, first);
    if (outcome == BillChanges::Outcome::Stored)
        stored = storedBill(page, answer);
    return outcome;
}

Data::Bill asChangeOf(const Data::Bill &page, const Data::Bill &stored)
{
    Data::Bill change = page;
    change.setBillId(stored.billId());
    change.setBillNo(stored.billNo());
    change.setBillPrefix(stored.billPrefix());
    change.setSerialNo(stored.serialNo());
    // The status the page gives, or the one the server gave a page that came without one.
    const int status = page.status().status() != Data::BillNoStatus ? page.status().status() : stored.status().status();
    change.setStatus(Data::BillStatus(stored.billId(), status));
    change.setAction(Data::BillChangeAction);
    // The payment reference the server gave it when it was stored.
    if (change.parameter(QStringLiteral("ref")).isEmpty() && !stored.parameter(QStringLiteral("ref")).isEmpty()) {
        Data::StringMap parameters = change.parameters();
        parameters.insert(QStringLiteral("ref"), stored.parameter(QStringLiteral("ref")));
        change.setParameters(parameters);
    }
    return change;
}

Sending send(const Data::Bill &sent, int timeoutMs)
{
    Sending sending;
    sending.bill = sent;
    sending.timeoutMs = timeoutMs;
    sending.clock.start();
    Socket *link = Socket::instance();
    if (link && link->linkState() == Socket::Connected) {
        sending.answer = link->send(sending.attempts.next(request(sent)), timeoutMs);
        sending.sent = true;
    }
    return sending;
}

BillChanges::Outcome take(QWidget *parent, Sending &sending, Data::Bill &stored)
{
    Future<Data::Response> &future = sending.answer;
    if (sending.sent && !future.isFinished() && !future.isCanceled()) {
        LocalWait wait(parent);
        wait.until(future, int(qMax<qint64>(0, sending.timeoutMs - sending.clock.elapsed())) + AnswerMarginMs);
    }
    // Not sent: the steps tell the link is down.
    Data::Response first;
    if (sending.sent && future.isFinished() && !future.isCanceled() && future.resultCount() > 0) {
        first = future.resultAt(0);
    } else if (sending.sent) {
        // Sent, and no answer in its time: as the link tells a request it gave up.
        first = Data::Response(request(sending.bill));
        first.setStatus(Data::StatusFailed);
    }
    return store(parent, sending.bill, sending.timeoutMs, sending.attempts, stored, &first);
}

} // namespace BillPageSave
