/*
 * Handles payments on top of the bill book: lists them, stores new ones, works out a patient's
 * unused prepayment, and records card transactions and bills paid on their closing day. A payment
 * with a bill id lives inside that bill; one with bill id 0 is a cash order the book keeps by
 * itself. Some handlers wrap earlier ones, which they fetch while being installed, so the handlers
 * to be wrapped have to be registered before installPayments runs. Transactions, closing-day bills
 * and the failure switch sit in one PaymentBook per server, guarded by its mutex.
 */
#include "devserver/payments.h"

#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/records/healthfund.h"
#include "data/records/proof.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

// The server is the QObject parent and so deletes this book. The object name has to stay the one
// PaymentBook::of searches for, otherwise each call would create another book.
PaymentBook::PaymentBook(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("payments"));
    m_transactions.attach(server.store(), QStringLiteral("cardTransactions"));
    m_closingDay.attach(server.store(), QStringLiteral("paidOnClosingDay"));
    m_nextTransactionId.attach(server.store(), QStringLiteral("cardTransactionIds"));
}

// The first call creates the book and later calls find it among the server's direct children, so
// all callers share one mutex and one set of records.
PaymentBook *PaymentBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<PaymentBook *>(QStringLiteral("payments"), Qt::FindDirectChildrenOnly))
        return existing;
    return new PaymentBook(server);
}

// Copies under the lock, so the caller can walk the list while a push handler adds transactions.
Data::TransactionList PaymentBook::transactions() const
{
    QMutexLocker lock(&m_mutex);
    Data::TransactionList list;
    for (const Data::Transaction &transaction : m_transactions)
        list << transaction;
    return list;
}

QList<quint32> PaymentBook::paidOnClosingDay() const
{
    QMutexLocker lock(&m_mutex);
    return m_closingDay.values();
}

bool PaymentBook::failsStores() const
{
    QMutexLocker lock(&m_mutex);
    return m_failStores;
}

// While this is set, storePayments refuses every request before it looks at the list, so nothing
// is written.
void PaymentBook::setFailStores(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_failStores = fail;
}

namespace {

// Every payment and cash order the server holds.
Data::BillPaymentList allPayments(const BillBook &book)
{
    // Cash orders come first, then the payments of each bill. The list is rebuilt on every call by
    // walking all bills.
    Data::BillPaymentList all = book.orders();
    for (const Data::Bill &bill : book.bills())
        all << bill.payments();
    return all;
}

// A cash order's own sign: money paid out counts negative.
qint64 signedCents(const Data::BillPayment &payment)
{
    // An amount of 5.00 counts as 500, or as -500 when "direction" is "1".
    const qint64 cents = Money::toCents(payment.amount());
    return payment.parameter(QStringLiteral("direction")) == QLatin1String("1") ? -cents : cents;
}

// The patient's prepayment not yet used: money taken in by cash orders not linked to a bill,
// less what the prepayment kind (3) has paid.
qint64 unboundPrepayment(const BillBook &book, quint32 patientId)
{
    // With unlinked cash orders of 50.00 in and 10.00 out and a prepayment use of 15.00, the
    // result is 5000 - 1000 - 1500 = 2500 cents. The else keeps an unlinked cash order from being
    // subtracted as well when its payment type is 3.
    qint64 cents = 0;
    for (const Data::BillPayment &payment : allPayments(book)) {
        if (quint32(payment.patientId()) != patientId)
            continue;
        if (payment.billType() == 4 && payment.billId() == 0)
            cents += signedCents(payment);
        else if (payment.paymentType() == 3)
            cents -= Money::toCents(payment.amount());
    }
    return cents;
}

// A "paymentId" decides alone and the other filters are ignored. Otherwise bill, patient and
// payment type narrow the list together.
Data::BillPaymentList listed(const BillBook &book, const Data::Request &request)
{
    const QVariant paymentId = request.parameter(QStringLiteral("paymentId"));
    const QVariant billId = request.parameter(QStringLiteral("billId"));
    const QVariant patient = request.parameter(QStringLiteral("id"));
    const QVariant payType = request.parameter(QStringLiteral("payType"));
    Data::BillPaymentList found;
    if (paymentId.isValid()) {
        const Data::BillPayment one = book.payment(paymentId.toUInt());
        if (one.paymentId() != 0)
            found << book.withItsBill(one);
        return found;
    }
    // The payment type is not enough by itself: without a bill or a patient the answer is empty,
    // not every payment there is.
    if (!billId.isValid() && !patient.isValid())
        return found;
    for (const Data::BillPayment &payment : allPayments(book)) {
        if (billId.isValid() && payment.billId() != billId.toUInt())
            continue;
        if (patient.isValid() && quint32(payment.patientId()) != patient.toUInt())
            continue;
        if (payType.isValid() && payment.paymentType() != payType.toInt())
            continue;
        found << book.withItsBill(payment);
    }
    const int limit = request.parameter(QStringLiteral("limit")).toInt();
    // Sorted only when a limit is given, newest first and the higher id first within a date, so
    // that the cut keeps the latest payments. Without a limit the order of the book stays.
    if (limit > 0) {
        std::stable_sort(found.begin(), found.end(), [](const Data::BillPayment &a, const Data::BillPayment &b) {
            return a.date() != b.date() ? a.date() > b.date() : a.paymentId() > b.paymentId();
        });
        found = found.mid(0, limit);
    }
    return found;
}

// Stores a list of new payments and cash orders at once: every one or none.
Data::Response storePayments(DevServer &server, BillBook &book, PaymentBook &payments, ServerSession *session,
                             const Data::Request &request)
{
    if (payments.failsStores())
        return refusal(request, QStringLiteral("Makseid ei saanud salvestada"));
    const Data::BillPaymentList list = request.parameter(QStringLiteral("data")).value<Data::BillPaymentList>();
    if (list.isEmpty())
        return refusal(request, QStringLiteral("Makseid pole"));
    const QString refused = paymentsRefused(server, session, list);
    if (!refused.isEmpty()) {
        qInfo().noquote() << QStringLiteral("payments of user %1 refused: %2").arg(session->user().id()).arg(refused);
        return refusal(request, refused);
    }
    // A changed cash order (a gift card among them) comes with its own id and changes that order;
    // any other record with an id is stored already.
    const auto changesOrder = [&book](const Data::BillPayment &payment) {
        // The id comparison fails for an id the book does not know. Both the incoming record and
        // the kept one must be without a bill, and a deleted order cannot be changed.
        const Data::BillPayment kept = book.payment(payment.paymentId());
        return payment.billId() == 0 && kept.paymentId() == payment.paymentId() && kept.billId() == 0
            && kept.action() != Data::PaymentDeletedAction;
    };
    // The whole list is checked before the first write, so a bad third record leaves nothing
    // behind of the first two.
    for (const Data::BillPayment &payment : list) {
        if (payment.billId() != 0 && book.bill(payment.billId()).billId() == 0)
            return refusal(request, QStringLiteral("Tundmatu arve %1").arg(payment.billId()));
        // A deleted bill takes no money: it would belong to no bill a window counts.
        if (payment.billId() != 0 && book.bill(payment.billId()).status().status() == Data::BillDeleted)
            return refusal(request, QStringLiteral("Arve on kustutatud"));
        if (payment.paymentId() != 0 && !changesOrder(payment))
            return refusal(request, QStringLiteral("Makse on juba salvestatud"));
    }
    Data::BillPaymentList stored;
    // Lives until the function returns and so spans every write of the loop below.
    StoreBatch batch(book.store());
    // Ids are taken in one go, and just for the records without one. For ids 0, 12, 0 two are
    // taken; if the first is 31, the list ends up as 31, 12, 32.
    quint32 nextId = book.takePaymentIds(int(std::count_if(list.cbegin(), list.cend(), [](const Data::BillPayment &payment) {
        return payment.paymentId() == 0;
    })));
    for (Data::BillPayment payment : list) {
        if (payment.paymentId() == 0)
            payment.setPaymentId(nextId++);
        payment.setAction(Data::PaymentNewAction);
        // The issuer the client chose stays; the signing-in user is the one without a choice.
        if (payment.cBy() == 0)
            payment.setCBy(quint16(session->user().id()));
        if (payment.billId() == 0) {
            book.putOrder(payment);
        } else {
            // The bill is fetched anew for each payment: with two payments on one bill, the second
            // has to see the first, or its put would overwrite it.
            Data::Bill bill = book.bill(payment.billId());
            Data::BillPaymentList paid = bill.payments();
            paid << payment;
            bill.setPayments(paid);
            book.put(BillBook::withSettledKind(bill));
        }
        stored << payment;
    }
    Data::Response response = answerTo(request);
    response.setData(QVariant::fromValue(book.withTheirBills(stored)));
    return response;
}

// A bill marked paid that its payments no longer pay is open for payment again.
void reopenIfShort(BillBook &book, quint32 billId)
{
    // Touches nothing but bills in the paid state; an unknown bill is left alone. Sums are
    // compared in cents: payments of 50.00 against 80.00 due give 5000 < 8000, and the bill goes
    // back to approved, while an exact or higher sum leaves it paid.
    Data::Bill bill = book.bill(billId);
    if (bill.billId() == 0 || bill.status().status() != Data::BillPaid)
        return;
    qint64 paid = 0;
    for (const Data::BillPayment &payment : bill.payments())
        paid += Money::toCents(payment.amount());
    if (paid >= Money::toCents(bill.billPatientPaid()))
        return;
    bill.setStatus(Data::BillStatus(billId, Data::BillApproved));
    book.put(bill);
}

} // namespace

void installPayments(DevServer &server)
{
    DevServer *self = &server;
    BillBook *book = BillBook::of(server);
    PaymentBook *payments = PaymentBook::of(server);

    // The payment lists by bill, patient, payment type and count, and the store of new payments,
    // answer in place of the bills' plain list.
    server.takeOver(Data::BillPaymentListType);
    server.setHandler(Data::BillPaymentListType, [self, book, payments](ServerSession *session, const Data::Request &request) {
        // Adding stores the payments; any other action falls through to the listing below.
        if (request.action() == Data::AddAction) {
            const QString missing = WriteChecks::missingRecords<Data::BillPaymentList>(request.parameter(QStringLiteral("data")));
            if (!missing.isEmpty()) {
                WriteChecks::refused(session, "payments", missing);
                self->answer(session, refusal(request, missing));
                return;
            }
            self->answer(session, storePayments(*self, *book, *payments, session, request));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(listed(*book, request)));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::AddAction}).takes<Data::BillPaymentList>());

    // New cash orders pushed on their own are kept; a change names the record it replaces in
    // "parentId"; a deletion may leave a paid bill short.
    const DevServer::PushHandler earlier = server.takeOverPush(Data::BillPaymentListType);
    // Sorts the pushed records into two groups: new cash orders are stored right here, and
    // everything else is gathered in "rest" and handed to the earlier handler in one push.
    server.setPushHandler(Data::BillPaymentListType, [self, book, earlier](ServerSession *session, const Data::Response &record) {
        const QString missing = WriteChecks::missingRecords<Data::BillPaymentList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "payments", missing);
        Data::BillPaymentList rest;
        QList<quint32> deletedFrom;
        for (Data::BillPayment payment : record.data().value<Data::BillPaymentList>()) {
            // A copy naming the record it replaces (a redeemed gift card moved to its new owner)
            // changes that record; taken as a new order it would book the card's money twice.
            const quint32 parent = payment.parameter(QStringLiteral("parentId")).toUInt();
            // Counts as a replacement only if the named parent exists in the book; with an unknown
            // parent, a record without a bill is treated as a new cash order.
            const bool replaces = payment.action() == Data::PaymentSavedAction && payment.paymentId() == 0 && parent != 0
                && book->payment(parent).paymentId() == parent;
            if (!replaces && payment.paymentId() == 0 && payment.action() != Data::PaymentDeletedAction && payment.billId() == 0) {
                // A new cash order kept here is held to the rules of the payments on bills.
                const QString refused = paymentsRefused(*self, session, {payment});
                if (!refused.isEmpty()) {
                    qInfo().noquote() << QStringLiteral("cash order of user %1 refused: %2").arg(session->user().id()).arg(refused);
                    // Only this order is dropped and the rest of the push goes on, unlike
                    // storePayments, where one refusal stops the whole list.
                    continue;
                }
                payment.setPaymentId(book->takePaymentId());
                if (payment.cBy() == 0)
                    payment.setCBy(quint16(session->user().id()));
                book->putOrder(payment);
                // Already stored, so it must not reach "rest", or the earlier handler would
                // receive it too.
                continue;
            }
            // Taking over the parent's id turns the copy into a change of that record.
            if (replaces)
                payment.setPaymentId(parent);
            // The payment window saves a new payment with action 1 and no id: it is added.
            else if (payment.action() == Data::PaymentSavedAction && payment.paymentId() == 0)
                payment.setAction(Data::PaymentNewAction);
            // Noted now, but acted on after the earlier handler has had the deletions:
            // reopenIfShort adds up the payments the bill holds at that moment.
            if (payment.action() == Data::PaymentDeletedAction && payment.billId() != 0)
                deletedFrom << payment.billId();
            rest << payment;
        }
        if (!rest.isEmpty() && earlier)
            earlier(session, Data::Response(Data::BillPaymentListType, QVariant::fromValue(rest)));
        // A bill that lost several payments appears here more than once. That does no harm, since
        // a reopened bill is no longer in the paid state and is skipped.
        for (quint32 billId : deletedFrom)
            reopenIfShort(*book, billId);
    }, CarriedRecord::of<Data::BillPaymentList>());

    server.setPushHandler(Data::BillPaymentIDType, [self, payments](ServerSession *session, const Data::Response &record) {
        // A bill the server holds.
        const quint32 billId = record.data().toUInt();
        if (billId == 0 || !WriteChecks::knownBill(*self, billId)) {
            WriteChecks::refused(session, "bills paid on their closing day", QStringLiteral("no bill %1").arg(billId));
            return;
        }
        QMutexLocker lock(&payments->m_mutex);
        // The current size serves as the next key, so entries are appended: with three stored
        // under 0 to 2, the next goes under 3.
        payments->m_closingDay.insert(quint32(payments->m_closingDay.size()), billId);
    }, CarriedRecord::of<quint32>());

    server.setPushHandler(Data::TransactionType, [self, payments](ServerSession *session, const Data::Response &record) {
        const QString missing = WriteChecks::missingRecords<Data::TransactionList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "card transactions", missing);
        // Held for the whole list, so the transactions of one push get their ids without another
        // push coming in between.
        QMutexLocker lock(&payments->m_mutex);
        StoreBatch batch(self->store());
        for (Data::Transaction transaction : record.data().value<Data::TransactionList>()) {
            const QString unknown = WriteChecks::unknownReference(
                *self, {{"patsient", WriteChecks::Named::Patient, quint32(transaction.patientId())}});
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "card transactions", unknown);
                // A transaction naming an unknown patient is skipped, and the others in the push
                // are still stored.
                continue;
            }
            // Id and creator are set by the server, replacing whatever the client sent.
            transaction.setTId(payments->m_nextTransactionId.take());
            transaction.setCBy(quint16(session->user().id()));
            payments->m_transactions.insert(transaction.tId(), transaction);
        }
    }, CarriedRecord::of<Data::TransactionList>());

    const DevServer::Handler earlierQuick = server.takeOver(Data::QuickListType);
    // The access combines reading with what the earlier handler had declared, because requests for
    // other quick lists still run through that handler.
    server.setHandler(Data::QuickListType, [self, book, earlierQuick](ServerSession *session, const Data::Request &request) {
        // The presence of "debtAmnt" selects this answer, whatever its value. Other requests go to
        // the earlier handler, or get a failed status when there is none.
        if (!request.parameters().contains(QStringLiteral("debtAmnt"))) {
            if (earlierQuick)
                earlierQuick(session, request);
            else
                self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Data::QuickList quick;
        const qint64 cents = unboundPrepayment(*book, request.parameter(QStringLiteral("id")).toUInt());
        // A negative balance is reported as zero: 20.00 taken in and 25.00 used gives 0, not
        // -5.00.
        quick.setValues({{QByteArray("debtAmnt"), Money::text(qMax<qint64>(cents, 0))}});
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(quick));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));

    // Prepayment kinds of their own are not kept by the stand-in: every balance starts empty.
    server.setHandler(Data::PatientPrePayListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(Data::PatientPrePayList()));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
