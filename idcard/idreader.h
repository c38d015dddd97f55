#pragma once

#include "idcard/pcsc.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class IDManager;

// The answer of one card exchange or card operation.
struct CardResponse
{
    QByteArray sw;   // empty when the exchange failed at the PC/SC level
    QByteArray data; // without the status word
    qint32 error = 0;

    bool isOk() const;
    // 0 success, 1 wrong PIN with tries left, 2 PIN blocked, 3 any other failure.
    int pinStatus() const;
};

// One PC/SC reader for one short piece of work: state, connect, transaction, exchanges.
class IDReader : public QObject
{
    Q_OBJECT

public:
    IDReader(const QString &name, IDManager *manager);
    ~IDReader() override;

    QString atr() const;
    bool cardPresent() const;
    bool connectCard(quint32 shareMode, quint32 protocols);
    bool beginTransaction();
    CardResponse transmit(const QByteArray &apdu);
    quint32 activeProtocol() const { return m_protocol; }

private:
    void refreshState();
    CardResponse exchange(const QByteArray &apdu);

    Pcsc::Api *m_api;
    const quintptr *m_context;
    quintptr m_card = 0;
    quint32 m_protocol = 0;
    Pcsc::ReaderState m_state;
    QByteArray m_name;
    bool m_inTransaction = false;
};
