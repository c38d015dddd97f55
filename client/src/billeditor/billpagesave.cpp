#include "client/src/billeditor/billpagesave.h"

#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>

#include <algorithm>

namespace BillPageSave {

using BillChanges::Found;

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("BillDialog", text);
}

// Quantities are kept to three decimals on every row.
qint64 thousandths(double amount)
{
    return qRound64(amount * 1000.0);
}

bool sameRows(const Data::BillRowList &now, const Data::BillRowList &sent)
{
    if (now.size() != sent.size())
        return false;
    for (int i = 0; i < sent.size(); ++i) {
        const Data::BillRow &kept = now.at(i);
        const Data::BillRow &row = sent.at(i);
        if (kept.serviceCode() != row.serviceCode() || Money::toCents(kept.price()) != Money::toCents(row.price())
            || thousandths(kept.amount()) != thousandths(row.amount()) || kept.multiplier2() != row.multiplier2()
            || kept.toothFormula() != row.toothFormula() || kept.visitDate() != row.visitDate())
            return false;
    }
    return true;
}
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

bool holds(const Data::Bill &now, const Data::Bill &sent)
{
    if (now.billId() == 0 || (sent.billId() != 0 && now.billId() != sent.billId()))
        return false;
    if (now.type() != sent.type() || now.payor() != sent.payor() || now.patientId() != sent.patientId()
        || now.clinic().id() != sent.clinic().id() || now.doctor().id() != sent.doctor().id()
        || Money::toCents(now.billSum()) != Money::toCents(sent.billSum())
        || Money::toCents(now.billPatientPaid()) != Money::toCents(sent.billPatientPaid())
        || now.billDiscount() != sent.billDiscount() || now.payDate() != sent.payDate()
        || now.billStarted() != sent.billStarted() || now.billClosed() != sent.billClosed())
        return false;
    // A new bill is opened by the server when it is sent with no status.
    if (sent.status().status() != Data::BillNoStatus && now.status().status() != sent.status().status())
        return false;
    // The server fills in what was sent empty (a new bill's reference): only what was sent counts.
    const Data::StringMap parameters = sent.parameters();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!it.value().isEmpty() && now.parameter(it.key()) != it.value())
            return false;
    }
    return sameRows(now.rows(), sent.rows());
}

Found find(const Data::Bill &sent, const QSet<quint32> &known, Data::Bill &found)
{
    found = Data::Bill();
    if (sent.billId() != 0) {
        bool answered = false;
        const Data::Bill now = BillChanges::fetch(sent.billId(), BillChanges::ConfirmTimeoutMs, &answered);
        if (!answered)
            return Found::NoAnswer;
        if (!holds(now, sent))
            return Found::Missing;
        found = now;
        return Found::Shown;
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return Found::NoAnswer;
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("id"), quint32(sent.patientId()));
    const Data::Response answer = socket->wait(request, BillChanges::ConfirmTimeoutMs);
    if (answer.status() != Data::StatusSuccess)
        return Found::NoAnswer;
    // Newest first: of two bills alike, the one stored last is the one this save made.
    Data::BillList bills = answer.data().value<Data::BillList>();
    std::stable_sort(bills.begin(), bills.end(), [](const Data::Bill &a, const Data::Bill &b) { return a.billId() > b.billId(); });
    for (const Data::Bill &now : qAsConst(bills)) {
        if (!known.contains(now.billId()) && holds(now, sent)) {
            found = now;
            return Found::Shown;
        }
    }
    return Found::Missing;
}

BillChanges::Outcome store(QWidget *parent, const Data::Bill &sent, int timeoutMs, Attempts &attempts,
                           const QSet<quint32> &known, Data::Bill &stored)
{
    // A bill alike stored earlier (the same rows for the same visit) is not this page: a new
    // page is looked for among the bills that came after its first attempt went out.
    if (sent.billId() == 0 && !attempts.beforeRead) {
        attempts.before.clear();
        if (Socket *socket = Socket::instance()) {
            Data::Request request(Data::BillListType, QString());
            request.setParameter(QStringLiteral("id"), quint32(sent.patientId()));
            request.setParameter(QStringLiteral("noRows"), true);
            const Data::Response answer = socket->wait(request, BillChanges::FetchTimeoutMs);
            attempts.beforeRead = answer.status() == Data::StatusSuccess;
            for (const Data::Bill &bill : answer.data().value<Data::BillList>())
                attempts.before.insert(bill.billId());
        }
    }
    const QSet<quint32> earlier = known + attempts.before;
    const int type = sent.type();
    Data::Bill found;
    BillChanges::Change change;
    change.title = title(type);
    change.reads = BillChanges::ReadAgain::Bill;
    change.timeoutMs = timeoutMs;
    change.reread = [&found, sent, earlier] { return find(sent, earlier, found); };
    change.refusal = [type](const Data::Response &refusal) { return refusalText(type, refusal); };
    const Data::Request request(Data::BillType, sent.billId() == 0 ? Data::AddAction : Data::ChangeAction,
                                QVariant::fromValue(sent), QString());
    Data::Response answer;
    const BillChanges::Outcome outcome = BillChanges::store(parent, request, attempts.request, change, &answer);
    // Known, the outcome ends the save: the next is a new one, with the bills as they are then.
    if (outcome != BillChanges::Outcome::Unknown)
        attempts.beforeRead = false;
    if (outcome != BillChanges::Outcome::Stored)
        return outcome;
    if (answer.status() == Data::StatusSuccess) {
        stored = answer.data().value<Data::Bill>();
        if (stored.billId() == 0)
            stored = sent;
    } else {
        stored = found;
    }
    return outcome;
}

} // namespace BillPageSave
