#pragma once

// The stand-in's relay to the sport-benefit service: a purchase calculated for a person's
// services (246: what the person's balance covers of them), confirmed (247: the balance is
// spent, the purchases get ids) or released (248). The clinic's key is the one its clinic
// settings keep; a session names its clinic with the key check (244). Every demo person has a
// balance of 30.00 unless a test sets another; each unit of a service is worth 20.00 unless set.
// The purchases and what each person spent are kept in the stand-in's store.

#include "devserver/storedrecords.h"

#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

class DevServer;

class StebbyService : public QObject
{
    Q_OBJECT

public:
    static StebbyService *of(DevServer &server);

    struct Purchase
    {
        int reference = 0;
        QString personalCode;
        qint64 cents = 0;
        enum State { Calculated, Confirmed, Released } state = Calculated;
        QList<int> ids;

        friend QDataStream &operator<<(QDataStream &stream, const Purchase &p)
        {
            return stream << qint32(p.reference) << p.personalCode << p.cents << qint32(p.state) << p.ids;
        }
        friend QDataStream &operator>>(QDataStream &stream, Purchase &p)
        {
            qint32 reference = 0;
            qint32 state = 0;
            stream >> reference >> p.personalCode >> p.cents >> state >> p.ids;
            p.reference = reference;
            p.state = State(state);
            return stream;
        }
    };

    // Tests: a person's balance and a service unit's worth, in cents (0: not covered).
    void setBalance(const QString &personalCode, qint64 cents);
    qint64 balance(const QString &personalCode) const;
    void setUnitValue(const QString &code, qint64 cents);
    // Tests: the next confirmations are refused with this message (empty: with none), still
    // naming the purchases they would have made; and calculations refused with a message.
    void setFailingConfirmations(bool fail, const QString &message = QString());
    void setFailingCalculations(const QString &message);
    // Tests: the next calculation answers these values as they are (amounts the service gives
    // beyond cents).
    void setNextCalculation(const QVariantMap &data);

    QList<Purchase> purchases() const;
    // The references released, in the order the requests came.
    QList<int> releases() const;

private:
    explicit StebbyService(DevServer &server);

    mutable QMutex m_mutex;
    // A person's balance before any purchase kept here (tests set it); what was spent is kept.
    QHash<QString, qint64> m_balances;
    StoredMap<QString, qint64> m_spent;
    QHash<QString, qint64> m_unitValues;
    QHash<int, uint> m_clinicOfSession;
    // By reference, so in the order they were calculated.
    StoredMap<int, Purchase> m_purchases;
    QList<int> m_releases;
    StoredCounter m_nextReference;
    StoredCounter m_nextPurchaseId;
    qint64 balanceOf(const QString &personalCode) const;
    void spend(const QString &personalCode, qint64 cents);
    bool m_failConfirmations = false;
    QString m_confirmationError;
    QString m_calculationError;
    QVariantMap m_nextCalculation;
    friend void installStebby(DevServer &server);
};

// Install after the clinics: wraps their key check (244).
void installStebby(DevServer &server);
// ./run: the demo clinics get the demo key and the firm the flags that say so.
void seedDemoStebby(DevServer &server);
