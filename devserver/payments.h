#pragma once

// The payments of the pay window: stored lists of payments (50 action 8, answered with their
// new ids in order), the payment lists by patient, bill, pay kind and the last few, changes and
// deletions pushed as 50 (a deleted payment reopens a bill it no longer pays), the card
// transactions (127), the bills paid on their closing day (85), the patient's unbound
// prepayment (60 "debtAmnt") and the prepayment balances (214). Install after the bills.

#include <QList>
#include <QMutex>
#include <QObject>

#include "data/records/transaction.h"
#include "devserver/storedrecords.h"

class DevServer;

class PaymentBook : public QObject
{
    Q_OBJECT

public:
    static PaymentBook *of(DevServer &server);

    Data::TransactionList transactions() const;
    QList<quint32> paidOnClosingDay() const;
    // Tests: the next stores of payments are refused.
    void setFailStores(bool fail);
    bool failsStores() const;

private:
    explicit PaymentBook(DevServer &server);

    mutable QMutex m_mutex;
    // Kept in the server's store, as every record it acknowledged.
    StoredMap<quint32, Data::Transaction> m_transactions;
    StoredMap<quint32, quint32> m_closingDay; // in arrival order
    StoredCounter m_nextTransactionId;
    bool m_failStores = false;
    friend void installPayments(DevServer &server);
};

void installPayments(DevServer &server);
