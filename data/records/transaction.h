#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class TransactionData;

// One card payment made through the card-payment terminal, with the terminal's answer kept as
// card, terminal and transaction data by name.
class Transaction : public ToJson
{
public:
    Transaction();
    Transaction(const Transaction &other);
    Transaction &operator=(const Transaction &other);
    ~Transaction() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    // The patient's id.
    int patientId() const override;

    quint32 tId() const;
    void setTId(quint32 tId);
    // The bill payment it belongs to.
    quint32 paymentId() const;
    void setPaymentId(quint32 paymentId);
    quint32 appointId() const;
    void setAppointId(quint32 appointId);
    void setPatientId(quint32 patientId);
    quint16 cBy() const;
    void setCBy(quint16 user);
    QDateTime dateTime() const;
    void setDateTime(const QDateTime &dateTime);
    QByteArray returnCode() const;
    void setReturnCode(const QByteArray &returnCode);
    // The terminal's text of the result; a card number in it is kept masked.
    QString returnText() const;
    void setReturnText(const QString &returnText);
    // The card's data as the terminal gave it, a card number in it kept masked.
    StringMap cardData() const;
    void setCardData(const StringMap &cardData);
    StringMap terminalData() const;
    void setTerminalData(const StringMap &terminalData);
    StringMap transactionData() const;
    void setTransactionData(const StringMap &transactionData);

    bool operator==(const Transaction &other) const;
    bool operator!=(const Transaction &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Transaction &);
    friend QDataStream &operator>>(QDataStream &, Transaction &);
    QSharedDataPointer<TransactionData> d;
};

QDataStream &operator<<(QDataStream &stream, const Transaction &transaction);
QDataStream &operator>>(QDataStream &stream, Transaction &transaction);

class TransactionList : public RecordList<Transaction>
{
public:
    using RecordList<Transaction>::RecordList;
    TransactionList() = default;
    TransactionList(const QList<Transaction> &transactions) : RecordList<Transaction>(transactions) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const TransactionList &transactions);
QDataStream &operator>>(QDataStream &stream, TransactionList &transactions);

} // namespace Data

Q_DECLARE_METATYPE(Data::Transaction)
Q_DECLARE_METATYPE(Data::TransactionList)
