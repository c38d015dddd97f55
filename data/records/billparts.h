/*
 * Declares the value records that hang on a bill: its rows, payments, status changes, part
 * payments and diagnoses. They share one pattern: plain private members with defaults, a
 * fromJson/toJson pair, and stream operators that reach the members as friends. The diagnosis hash
 * differs in being itself the container it writes. Matching list types wrap RecordList, and the
 * metatype lines at the end let the records and lists travel inside a QVariant.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>

namespace Data {

// One row of a bill: a service with its quantity and price.
class BillRow : public ToJson
{
public:
    // With nothing set, the member defaults below hold: quantity 1, price 0, no discount. Such a
    // row costs nothing until it gets a price.
    BillRow();

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    // Eight bits, so positions run from 0 to 255; a larger number passed to the setter wraps, 256
    // becoming 0.
    quint8 rowOrder() const;
    void setRowOrder(quint8 rowOrder);
    QByteArray structure() const;
    void setStructure(const QByteArray &structure);
    QByteArray serviceCode() const;
    void setServiceCode(const QByteArray &serviceCode);
    QString serviceDesc() const;
    void setServiceDesc(const QString &serviceDesc);
    // The quantity.
    double amount() const;
    void setAmount(double amount);
    double multiplier1() const;
    void setMultiplier1(double multiplier);
    // Kept as bytes, not as a number, since the text itself tells the two kinds of discount apart.
    // With price 40 and multiplier1 2 a unit is 80 before discount: "10" leaves 70, while "10%"
    // leaves 72.
    QByteArray multiplier2() const;
    void setMultiplier2(const QByteArray &multiplier);
    double price() const;
    void setPrice(double price);
    QByteArray visitID() const;
    void setVisitID(const QByteArray &visitID);
    QDate visitDate() const;
    void setVisitDate(const QDate &visitDate);
    QByteArray toothFormula() const;
    void setToothFormula(const QByteArray &toothFormula);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);

    // What one unit costs after the row's discount (multiplier2): an amount comes off each unit,
    // a percentage ("10%") off the unit's price; the price is multiplier1 x price (a zero
    // multiplier1 counts as 1). `unitAfterDiscount` keeps a negative unit as it is, for checks;
    // `payableUnit` makes it 0 when the quantity is positive, since a discount never pays out
    // (a row priced below zero, as a discount code's, stays as it is).
    double unitAfterDiscount() const;
    // Price 20 with a discount of "30" gives -10 from unitAfterDiscount, but 0 here for a quantity
    // of 1. A row priced at -5 without a discount stays -5, so it still lowers the bill. Sums
    // belong on this value, checks for an excessive discount on the other.
    double payableUnit() const;
    // quantity x payableUnit, unrounded.
    double discountedTotal() const;

    bool operator==(const BillRow &other) const;
    bool operator!=(const BillRow &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const BillRow &);
    friend QDataStream &operator>>(QDataStream &, BillRow &);
    // Friendship gives this struct the private members by name, so renaming or retyping a member
    // here touches it as well as the stream operators.
    friend struct BillPartsTables;

    quint8 m_rowOrder = 0;
    QByteArray m_structure;
    QByteArray m_serviceCode;
    QString m_serviceDesc;
    // Starts at 1 so that a row given just a price totals that price; a start of 0 would make the
    // total zero.
    double m_amount = 1.0;
    // Zero stands for "no multiplier" and is priced as 1, so an untouched row costs its plain
    // price and not nothing.
    double m_multiplier1 = 0;
    QByteArray m_multiplier2;
    double m_price = 0;
    QByteArray m_visitID;
    QDate m_visitDate;
    QByteArray m_toothFormula;
    StringMap m_parameters;
};

QDataStream &operator<<(QDataStream &stream, const BillRow &row);
QDataStream &operator>>(QDataStream &stream, BillRow &row);

// One payment of a bill.
class BillPayment : public ToJson
{
public:
    BillPayment();

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The two int getters override ToJson's, while the setters and members use quint32. A number
    // above 2147483647 fits the member but not the int.
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint32 paymentId() const;
    void setPaymentId(quint32 paymentId);
    qint32 paymentType() const;
    void setPaymentType(qint32 paymentType);
    qint32 billPaymentType() const;
    void setBillPaymentType(qint32 billPaymentType);
    quint32 billId() const;
    void setBillId(quint32 billId);
    qint32 billType() const;
    void setBillType(qint32 billType);
    void setPatientId(quint32 patientId);
    QDate date() const;
    void setDate(const QDate &date);
    double amount() const;
    void setAmount(double amount);
    quint16 clinicId() const;
    void setClinicId(quint16 clinicId);
    quint16 cBy() const;
    void setCBy(quint16 user);
    QByteArray billNo() const;
    void setBillNo(const QByteArray &billNo);
    // Holds a BillPaymentActionCode, whose numbers differ from the bill's own: 1 is a saved
    // payment here but a new bill in BillActionCode. Never copy an action from a bill to its
    // payment.
    qint32 action() const;
    void setAction(qint32 action);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);
    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    // An empty value removes the parameter.
    void setParameter(const QString &key, const QString &value)
    {
        // Null and "" both count as empty, so this setter never leaves a key with a blank text
        // behind. Removing an absent key does nothing, and inserting an existing one replaces its
        // value.
        if (value.isEmpty())
            m_parameters.remove(key);
        else
            m_parameters.insert(key, value);
    }

    bool operator==(const BillPayment &other) const;
    bool operator!=(const BillPayment &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const BillPayment &);
    friend QDataStream &operator>>(QDataStream &, BillPayment &);
    friend struct BillPartsTables;

    quint32 m_paymentId = 0;
    qint32 m_paymentType = 0;
    qint32 m_billPaymentType = 0;
    quint32 m_billId = 0;
    qint32 m_billType = 0;
    quint32 m_patientId = 0;
    QDate m_date;
    double m_amount = 0;
    quint16 m_clinicId = 0;
    // Sixteen bits, so user numbers up to 65535, while BillStatus keeps its m_cBy in 32 bits.
    quint16 m_cBy = 0;
    QByteArray m_billNo;
    // Zero is PaymentNewAction, so a default-built payment already reads as a new record; a bill's
    // zero, by contrast, asks nothing.
    qint32 m_action = 0;
    StringMap m_parameters;
};

QDataStream &operator<<(QDataStream &stream, const BillPayment &payment);
QDataStream &operator>>(QDataStream &stream, BillPayment &payment);

// A status of a bill, with who set it and when.
class BillStatus : public ToJson
{
public:
    BillStatus() = default;
    // The bill comes first and the status second. Both are integers that convert into each other,
    // so swapped arguments would still compile.
    BillStatus(unsigned int billId, int status);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    quint32 billId() const;
    void setBillId(quint32 billId);
    // Carries the BillStatusCode numbers as a plain integer. The enum is unscoped, so its names
    // compare with this value without a cast, and the default 0 is BillNoStatus.
    qint32 status() const;
    void setStatus(qint32 status);
    // The kind of status change.
    qint32 type() const;
    void setType(qint32 type);
    QString reason() const;
    void setReason(const QString &reason);
    quint32 cBy() const;
    void setCBy(quint32 user);
    QDateTime cDateTime() const;
    void setCDateTime(const QDateTime &dateTime);

    bool operator==(const BillStatus &other) const;
    bool operator!=(const BillStatus &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const BillStatus &);
    friend QDataStream &operator>>(QDataStream &, BillStatus &);
    friend struct BillPartsTables;

    quint32 m_billId = 0;
    qint32 m_status = 0;
    qint32 m_type = 0;
    QString m_reason;
    quint32 m_cBy = 0;
    // A default-built QDateTime is invalid, so a status without a recorded time can be told by
    // isValid().
    QDateTime m_cDateTime;
};

QDataStream &operator<<(QDataStream &stream, const BillStatus &status);
QDataStream &operator>>(QDataStream &stream, BillStatus &status);

// One part payment of a bill under a payment contract.
class BillPart : public ToJson
{
public:
    BillPart() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint32 partId() const;
    void setPartId(quint32 partId);
    // A part points both to its contract and to the bill it pays, besides the patient; 0 is the
    // value of a link not yet set.
    quint32 contractId() const;
    void setContractId(quint32 contractId);
    quint32 billId() const;
    void setBillId(quint32 billId);
    void setPatientId(quint32 patientId);
    QDate payDate() const;
    void setPayDate(const QDate &payDate);
    double payAmount() const;
    void setPayAmount(double payAmount);
    qint32 action() const;
    void setAction(qint32 action);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);

    bool operator==(const BillPart &other) const;
    bool operator!=(const BillPart &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const BillPart &);
    friend QDataStream &operator>>(QDataStream &, BillPart &);
    friend struct BillPartsTables;

    quint32 m_partId = 0;
    quint32 m_contractId = 0;
    quint32 m_billId = 0;
    quint32 m_patientId = 0;
    // Null until set, and a null QDate sorts before valid dates, so code that looks for parts due
    // by some day must test isValid() first.
    QDate m_payDate;
    double m_payAmount = 0;
    qint32 m_action = 0;
    StringMap m_parameters;
};

QDataStream &operator<<(QDataStream &stream, const BillPart &part);
QDataStream &operator>>(QDataStream &stream, BillPart &part);

// The diagnoses of one kind on a bill; the keys and values are the diagnosis editors'.
class DiagnoseHash : public ToJson, public QHash<QByteArray, QByteArray>
{
public:
    using QHash<QByteArray, QByteArray>::QHash;
    // Inherited constructors leave out the default and copy ones of the base, so the empty hash
    // and the conversion from a plain QHash are spelled out here.
    DiagnoseHash() = default;
    DiagnoseHash(const QHash<QByteArray, QByteArray> &hash) : QHash<QByteArray, QByteArray>(hash) {}

    // An object, or with the full typed flags an array of [key, value] pairs. The hash is not
    // emptied first.
    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
};

// Being exact non-template matches, these are chosen over Qt's own QHash stream templates for this
// type.
QDataStream &operator<<(QDataStream &stream, const DiagnoseHash &hash);
QDataStream &operator>>(QDataStream &stream, DiagnoseHash &hash);

// Keeps the title it inherits, as the part list does; the payment and status lists give their own.
class BillRowList : public RecordList<BillRow>
{
public:
    using RecordList<BillRow>::RecordList;
    BillRowList() = default;
    // Left implicit on purpose of use: a plain QList of rows, such as the result of a QList
    // function, can be passed or assigned where a BillRowList is expected.
    BillRowList(const QList<BillRow> &rows) : RecordList<BillRow>(rows) {}
};

class BillPaymentList : public RecordList<BillPayment>
{
public:
    using RecordList<BillPayment>::RecordList;
    BillPaymentList() = default;
    BillPaymentList(const QList<BillPayment> &payments) : RecordList<BillPayment>(payments) {}

    QString title() const override;
};

class BillStatusList : public RecordList<BillStatus>
{
public:
    using RecordList<BillStatus>::RecordList;
    BillStatusList() = default;
    BillStatusList(const QList<BillStatus> &statuses) : RecordList<BillStatus>(statuses) {}

    QString title() const override;
};

class BillPartList : public RecordList<BillPart>
{
public:
    using RecordList<BillPart>::RecordList;
    BillPartList() = default;
    BillPartList(const QList<BillPart> &parts) : RecordList<BillPart>(parts) {}
};

// The lists derive from QList, whose stream templates would match them too; these exact overloads
// win, so the format of a list is decided by their definitions.
QDataStream &operator<<(QDataStream &stream, const BillRowList &rows);
QDataStream &operator>>(QDataStream &stream, BillRowList &rows);
QDataStream &operator<<(QDataStream &stream, const BillPaymentList &payments);
QDataStream &operator>>(QDataStream &stream, BillPaymentList &payments);
QDataStream &operator<<(QDataStream &stream, const BillStatusList &statuses);
QDataStream &operator>>(QDataStream &stream, BillStatusList &statuses);
QDataStream &operator<<(QDataStream &stream, const BillPartList &parts);
QDataStream &operator>>(QDataStream &stream, BillPartList &parts);

} // namespace Data

// The macro specialises a template of the global namespace, so these lines must stay outside Data
// and name the types in full.
Q_DECLARE_METATYPE(Data::BillRow)
Q_DECLARE_METATYPE(Data::BillPayment)
Q_DECLARE_METATYPE(Data::BillStatus)
Q_DECLARE_METATYPE(Data::BillPart)
Q_DECLARE_METATYPE(Data::BillRowList)
Q_DECLARE_METATYPE(Data::BillPaymentList)
Q_DECLARE_METATYPE(Data::BillStatusList)
Q_DECLARE_METATYPE(Data::BillPartList)
