#pragma once

// The stand-in server's bills: demo bills of both payors in every status with their rows and
// payments; the bill list (request 42) by "billId" or by patient "id"; bills stored by request 41
// (8 adds one with its number by its serial or prefix, 6 changes one; goods short of stock are
// refused) and bill statuses by request 45 (6), answered with the stored bill or the reason the
// user reads; and the pushed bills (41),
// bill statuses (45) and payments (50), applied in arrival order after the same level, menu and
// billing-lock checks the client makes, by the server's clock. A refused push is only logged.

#include "data/records/billparts.h"
#include "devserver/storedrecords.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <memory>

namespace Data {
class Bill;
class BillList;
}

class DevServer;
class ServerSession;
class Store;

class BillBook : public QObject
{
    Q_OBJECT

public:
    // The server's own, made on first use with the demo bills (it lives as long as the server).
    static BillBook *of(DevServer &server);
    ~BillBook() override;

    // Firm-wide rules the checks read (tests change them).
    int lockBillingAt = 0;
    bool denyPaymentChg = false;
    // A receptionist deletes only payments of the server's today (also when the firm's
    // "Bills/regDeleteToday" says so).
    bool regDeleteToday = false;
    // Goods in stock by code (a code not listed is not counted); a stored goods bill takes its
    // quantities off; kept in the store. The demo, put into a new store: "A10" three left, "B1"
    // none at all.
    StoredMap<QByteArray, int> stock;
    // The accounting system refuses every goods bill (its answer "directoSaveFailed").
    bool directoFails = false;

    // Where the book keeps its records (none: memory only).
    Store *store() const { return m_store; }

    Data::Bill bill(quint32 billId) const;
    bool holds(quint32 billId) const;
    Data::BillList bills() const;
    void put(const Data::Bill &bill);
    // A patient bill of the transfer kind that payments without a transfer have paid in full takes
    // the kind that brought the most of its money: cash (with its rounding) or card.
    static Data::Bill withSettledKind(Data::Bill bill);

    // Payments by id, on a bill or a cash order not yet linked to one (bill id 0).
    Data::BillPayment payment(quint32 paymentId) const;
    // A payment as every answer hands it out: with the number its bill is shown by and what the
    // bill asks ("billSum"), whatever the payment itself carries. The pay window stores its
    // payments with neither, and the payment window shows both and caps a change at the sum.
    Data::BillPayment withItsBill(Data::BillPayment payment) const;
    Data::BillPaymentList withTheirBills(const Data::BillPaymentList &payments) const;
    Data::BillPaymentList orders() const;
    void putOrder(const Data::BillPayment &order);
    // A new payment id (stored payments and orders share the run).
    quint32 takePaymentId();
    // Ids for `count` new payments stored at once: the first of them, the rest follow it.
    quint32 takePaymentIds(int count);

    // The bank-statement lines the server holds (the money files answer and store them: 129).
    Data::BillPaymentList statementLines() const;
    void setStatementLines(const Data::BillPaymentList &lines);

private:
    explicit BillBook(DevServer &server);
    void seed(const QDate &today);

    mutable QMutex m_mutex;
    // Kept in the server's store: what a client was told is stored outlives the process. Held apart, so that
    // the many readers of this header (the tests) do not read the bill's own header.
    std::unique_ptr<StoredMap<quint32, Data::Bill>> m_bills;
    StoredMap<quint32, Data::BillPayment> m_orders;
    StoredMap<quint32, Data::BillPayment> m_statementLines;
    StoredCounter m_nextPaymentId;
    Store *m_store = nullptr;
    friend void installBills(DevServer &server);
// Whether the session's user may store these payments and cash orders (new ones, changes and
// deletions), by request or by push: a user without a level stores none, the firm's
// "Bills/denyPaymentChg" leaves them to managers, and none falls in a closed billing period, by
// its own date or the date of the payment it changes. The reason when refused.
QString paymentsRefused(DevServer &server, const ServerSession *session, const Data::BillPaymentList &payments);
    friend struct BillPushes;
};

void installBills(DevServer &server);
// Whether the session's user may store these payments and cash orders (new ones, changes and
// deletions), by request or by push: a user without a level stores none, the firm's
// "Bills/denyPaymentChg" leaves them to managers, and none falls in a closed billing period, by
// its own date or the date of the payment it changes. The reason when refused.
QString paymentsRefused(DevServer &server, const ServerSession *session, const Data::BillPaymentList &payments);
