#pragma once

// The cash page of the bill administration window: the payments and cash orders of a period
// (50 with "dateFrom"/"dateTo", narrowed by clinic, doctor, issuer, pay type, entry type, bill
// number, desk, bank account and patient; a doctor-only user sees the payments of own bills),
// the running cash balance of a clinic (60 "currentBalanceCash") and the saved cash positions
// (130 action 8). Install after installPayments; other questions of 50 and 60 go on.

#include "devserver/storedrecords.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>

class DevServer;

class CashDeskBook : public QObject
{
    Q_OBJECT

public:
    struct SavedBalance
    {
        quint32 clinicId = 0;
        quint32 userId = 0;
        double balance = 0;
        QDateTime time;

        friend QDataStream &operator<<(QDataStream &stream, const SavedBalance &saved)
        {
            return stream << saved.clinicId << saved.userId << saved.balance << saved.time;
        }
        friend QDataStream &operator>>(QDataStream &stream, SavedBalance &saved)
        {
            return stream >> saved.clinicId >> saved.userId >> saved.balance >> saved.time;
        }
    };

    static CashDeskBook *of(DevServer &server);

    QList<SavedBalance> savedBalances() const;

private:
    explicit CashDeskBook(DevServer &server);

    mutable QMutex m_mutex;
    // Kept in the server's store, in the order they came.
    StoredMap<quint32, SavedBalance> m_saved;
    friend void installCashDesk(DevServer &server);
};

void installCashDesk(DevServer &server);
