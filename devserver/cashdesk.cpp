/*
 * Answers the cash page from the payments of the bills and the cash orders that BillBook holds.
 * installCashDesk puts its handlers for payment lists and quick lists in front of the earlier
 * ones: each looks at the request's parameters, answers the cash page's question and passes other
 * requests on. The list and the running balance both start from the same flattened entries, a
 * payment paired with its bill. A third handler appends saved balances to CashDeskBook, which
 * hangs on the server as a child object and guards its rows with a mutex.
 */
#include "devserver/cashdesk.h"

#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "data/records/billstatus.h"

#include <QMutexLocker>
#include <QSet>

CashDeskBook::CashDeskBook(DevServer &server) : QObject(&server)
{
    // of() finds the book by this name, so the two strings must stay equal; otherwise each call
    // would make another book over the same stored map.
    setObjectName(QStringLiteral("cashDesk"));
    m_saved.attach(server.store(), QStringLiteral("cashBalances"));
}

CashDeskBook *CashDeskBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<CashDeskBook *>(QStringLiteral("cashDesk"), Qt::FindDirectChildrenOnly))
        return existing;
    // The constructor makes the server the parent, so the server deletes the book and callers must
    // not.
    return new CashDeskBook(server);
}

QList<CashDeskBook::SavedBalance> CashDeskBook::savedBalances() const
{
    // The copy is made under the lock because a handler may be adding a row at the same time.
    QMutexLocker lock(&m_mutex);
    return m_saved.values();
}

namespace {

// A selector's key: empty or 0 is the "all" row.
bool cashKeyChosen(const QVariant &key)
{
    // A missing parameter is an invalid QVariant and gives empty text, so it counts as "all" too.
    const QString text = key.toString();
    return !text.isEmpty() && text != QLatin1String("0");
}

struct CashEntry
{
    Data::BillPayment payment;
    Data::Bill bill; // id 0 for a cash order of no bill
};

QList<CashEntry> cashEntries(const BillBook &book)
{
    QList<CashEntry> entries;
    // An order may name a bill, which is looked up so that the filters can ask it for doctor,
    // patient and numbers. The result is in the books' own order, not sorted by date.
    for (const Data::BillPayment &order : book.orders())
        entries << CashEntry{order, order.billId() ? book.bill(order.billId()) : Data::Bill()};
    for (const Data::Bill &bill : book.bills()) {
        for (const Data::BillPayment &payment : bill.payments())
            entries << CashEntry{payment, bill};
    }
    return entries;
}

quint32 entryClinic(const CashEntry &entry)
{
    // The payment's own clinic wins: money taken at clinic 3 for a bill of clinic 2 counts for 3.
    // Only a payment with clinic 0 falls back to the bill's.
    return entry.payment.clinicId() != 0 ? entry.payment.clinicId() : quint32(entry.bill.clinic().id());
}

bool cashOrder(const Data::BillPayment &payment)
{
    return payment.billType() == 4;
}

// An entry is listed when it passes every filter below; a selector on its "all" row filters
// nothing. The payment's action is not looked at here, while cashByClinic skips deleted payments.
Data::BillPaymentList cashPageList(const BillBook &book, const Data::Request &request, quint32 userId)
{
    const auto parameter = [&request](const char *key) { return request.parameter(QLatin1String(key)); };
    const QDate from = parameter("dateFrom").toDate();
    const QDate to = parameter("dateTo").toDate();
    const QVariant patient = parameter("id");
    const QString billNo = parameter("billNo").toString();
    const QVariant entryType = parameter("entryType");
    const bool ownBills = parameter("doctorLocked").toString() == QLatin1String("1");
    Data::BillPaymentList found;
    for (const CashEntry &entry : cashEntries(book)) {
        const Data::BillPayment &payment = entry.payment;
        // A patient or a bill number lifts the period, so their payments are found whatever the
        // date. Otherwise both end days belong to the period.
        if (patient.isValid()) {
            if (quint32(payment.patientId()) != patient.toUInt())
                continue;
        } else if (billNo.isEmpty() && (payment.date() < from || payment.date() > to)) {
            continue;
        }
        // The number may be given in any of four forms; the entry is dropped only when none of
        // them equals it exactly.
        if (!billNo.isEmpty() && QString::fromUtf8(payment.billNo()) != billNo
            && QString::fromUtf8(Data::billPrefixedNumber(entry.bill)) != billNo
            && QString::fromUtf8(Data::billSerialNumber(entry.bill)) != billNo
            && QString::fromUtf8(entry.bill.billNo()) != billNo)
            continue;
        if (cashKeyChosen(parameter("clinic")) && entryClinic(entry) != parameter("clinic").toUInt())
            continue;
        if (cashKeyChosen(parameter("doctorId")) && quint32(entry.bill.doctor().id()) != parameter("doctorId").toUInt())
            continue;
        // This holds beside the chosen doctor, not instead of it: user 5 choosing doctor 7 gets an
        // empty list, as no bill has both.
        if (ownBills && quint32(entry.bill.doctor().id()) != userId)
            continue;
        if (cashKeyChosen(parameter("cBy")) && quint32(payment.cBy()) != parameter("cBy").toUInt())
            continue;
        if (cashKeyChosen(parameter("payType")) && payment.paymentType() != parameter("payType").toInt())
            continue;
        // A desk narrows the list to what was taken at it; money that came by the bank (a statement's
        // payments and prepayments) passed no desk and is listed with every one.
        const QString desk = payment.parameter(QStringLiteral("desk"));
        if (cashKeyChosen(parameter("desk")) && !desk.isEmpty() && desk != parameter("desk").toString())
            continue;
        // Unlike the desk above, a payment that names no account is dropped once an account is
        // chosen.
        if (cashKeyChosen(parameter("bankiban")) && payment.parameter(QStringLiteral("bankiban")) != parameter("bankiban").toString())
            continue;
        // cashKeyChosen() does not fit here, because 0 is a real choice: 0 is bill payments, 4 all
        // cash orders, 5 orders whose direction is not "1", 6 those with "1". Empty text is tested
        // apart since toInt() would turn it into 0.
        if (entryType.isValid() && !entryType.toString().isEmpty()) {
            const int kind = entryType.toInt();
            const QString direction = payment.parameter(QStringLiteral("direction"));
            if ((kind == 0 && cashOrder(payment)) || (kind == 4 && !cashOrder(payment))
                || (kind == 5 && (!cashOrder(payment) || direction == QLatin1String("1")))
                || (kind == 6 && (!cashOrder(payment) || direction != QLatin1String("1"))))
                continue;
        }
        // What the list shows of the payer and of the bill paid.
        Data::BillPayment listed = book.withItsBill(payment);
        // A copy: what is inserted reaches the listed payment only through setParameters() below.
        Data::StringMap shown = listed.parameters();
        // The bill's patient replaces any name the payment carries. Without a bill, a
        // "patientName" already there stays, and only a missing one is filled from "name".
        if (entry.bill.billId() != 0) {
            shown.insert(QStringLiteral("patientName"), entry.bill.patient().fullName(false));
            shown.insert(QStringLiteral("ssid"), QString::fromUtf8(entry.bill.patient().patientCode()));
            // The bill's own payment terms ("Tingimus arvel"), as the bill list shows them: the pay
            // window stores its payments without them.
            listed.setBillPaymentType(qint32(entry.bill.paymentType()));
        } else if (!shown.contains(QStringLiteral("patientName"))) {
            shown.insert(QStringLiteral("patientName"), payment.parameter(QStringLiteral("name")));
        }
        listed.setParameters(shown);
        found << listed;
    }
    return found;
}

// Money that went through the box: the cash kind (0) and its rounding records (99). Transfers,
// card payments and the use of a prepayment never touch it.
bool inCash(const Data::BillPayment &payment)
{
    return payment.paymentType() == 0 || payment.paymentType() == 99;
}

// Cash in the box: cash orders paid in or out by their direction, and the bills' cash payments.
QHash<quint32, qint64> cashByClinic(const BillBook &book)
{
    QHash<quint32, qint64> balances;
    for (const CashEntry &entry : cashEntries(book)) {
        const Data::BillPayment &payment = entry.payment;
        if (!inCash(payment) || payment.action() == Data::PaymentDeletedAction)
            continue;
        // Whole cents add up exactly, which doubles would not. A cash payment of 50.00, an order
        // in of 20.00 and an order out of 15.00 give 5000 + 2000 - 1500 = 5500.
        qint64 cents = Money::toCents(payment.amount());
        if (cashOrder(payment) && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
            cents = -cents;
        // The first entry of a clinic creates its row at 0, so a clinic whose cash sums to 0 still
        // has a row, while one without cash entries has none.
        balances[entryClinic(entry)] += cents;
    }
    return balances;
}

} // namespace

void installCashDesk(DevServer &server)
{
    DevServer *self = &server;
    BillBook *book = BillBook::of(server);
    CashDeskBook *desk = CashDeskBook::of(server);

    // Taken before setHandler() puts the new handler in its place; the old handler's access is
    // joined to the new one's for the requests passed on.
    const DevServer::Handler earlierList = server.takeOver(Data::BillPaymentListType);
    server.setHandler(Data::BillPaymentListType, [self, book, earlierList](ServerSession *session, const Data::Request &request) {
        // The cash page always names its entry kind and issuer, even on their "all" rows.
        const bool cashPage = request.action() != Data::AddAction && request.parameters().contains(QStringLiteral("entryType"))
                              && request.parameters().contains(QStringLiteral("dateFrom"));
        if (!cashPage) {
            if (earlierList)
                earlierList(session, request);
            return;
        }
        const Data::BillPaymentList found = cashPageList(*book, request, quint32(session->user().id()));
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(found)));
    }, DevServer::Access::reads() | server.accessOf(Data::BillPaymentListType));

    const DevServer::Handler earlierQuick = server.takeOver(Data::QuickListType);
    server.setHandler(Data::QuickListType, [self, book, earlierQuick](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("currentBalanceCash"))) {
            if (earlierQuick)
                earlierQuick(session, request);
            else
                self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const QHash<quint32, qint64> balances = cashByClinic(*book);
        const QVariant clinic = request.parameter(QStringLiteral("clinicId"));
        QMap<QByteArray, QVariant> values;
        // One row per clinic with cash: a chosen clinic is one row even when its box is empty.
        if (cashKeyChosen(clinic)) {
            values.insert("foundNumRows", 1);
            values.insert("balanceAmount", Money::text(balances.value(clinic.toUInt())));
        } else {
            // An amount is sent only when it is clear whose it is: with two clinics the answer has
            // foundNumRows 2 and no balanceAmount.
            values.insert("foundNumRows", balances.size());
            if (balances.size() == 1)
                values.insert("balanceAmount", Money::text(balances.cbegin().value()));
        }
        Data::QuickList quick;
        quick.setValues(values);
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(quick)));
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));

    server.setHandler(Data::CurrentBalanceCashType, [self, desk](ServerSession *session, const Data::Request &request) {
        const QVariant clinic = request.parameter(QStringLiteral("clinicId"));
        if (request.action() != Data::AddAction || !cashKeyChosen(clinic)) {
            self->answer(session, refusal(request, QStringLiteral("Kliinik peab olema valitud.")));
            return;
        }
        // Text such as "abc" passes cashKeyChosen() but is no number; the flag tells it from a
        // real id, and the refusal then quotes the text.
        bool number = false;
        const quint32 clinicId = clinic.toString().toUInt(&number);
        const QString unknown = number ? WriteChecks::unknownReference(*self, {{"kliinik", WriteChecks::Named::Clinic, clinicId}})
                                       : QStringLiteral("Tundmatu kliinik %1").arg(clinic.toString());
        if (!unknown.isEmpty()) {
            self->answer(session, refusal(request, unknown));
            return;
        }
        CashDeskBook::SavedBalance saved;
        saved.clinicId = clinicId;
        // User and time come from the session and the server; only the clinic and the balance are
        // the client's. A missing balance is saved as 0.
        saved.userId = quint32(session->user().id());
        saved.balance = request.parameter(QStringLiteral("balance")).toDouble();
        saved.time = self->now();
        {
            QMutexLocker lock(&desk->m_mutex);
            // The row count is the next key: after keys 0, 1 and 2 comes 3, which keeps the order
            // of arrival. This relies on rows never being removed, and on size and insert sharing
            // one lock, or two sessions could get the same key.
            desk->m_saved.insert(quint32(desk->m_saved.size()), saved);
        }
        self->answer(session, answerTo(request));
    }, DevServer::Access::writesOn({Data::AddAction}));
}
