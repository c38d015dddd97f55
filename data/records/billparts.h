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
    BillRow();

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    quint8 rowOrder() const { return m_rowOrder; }
    void setRowOrder(quint8 rowOrder) { m_rowOrder = rowOrder; }
    QByteArray structure() const { return m_structure; }
    void setStructure(const QByteArray &structure) { m_structure = structure; }
    QByteArray serviceCode() const { return m_serviceCode; }
    void setServiceCode(const QByteArray &serviceCode) { m_serviceCode = serviceCode; }
    QString serviceDesc() const { return m_serviceDesc; }
    void setServiceDesc(const QString &serviceDesc) { m_serviceDesc = serviceDesc; }
    // The quantity.
    double amount() const { return m_amount; }
    void setAmount(double amount) { m_amount = amount; }
    double multiplier1() const { return m_multiplier1; }
    void setMultiplier1(double multiplier) { m_multiplier1 = multiplier; }
    QByteArray multiplier2() const { return m_multiplier2; }
    void setMultiplier2(const QByteArray &multiplier) { m_multiplier2 = multiplier; }
    double price() const { return m_price; }
    void setPrice(double price) { m_price = price; }
    QByteArray visitID() const { return m_visitID; }
    void setVisitID(const QByteArray &visitID) { m_visitID = visitID; }
    QDate visitDate() const { return m_visitDate; }
    void setVisitDate(const QDate &visitDate) { m_visitDate = visitDate; }
    QByteArray toothFormula() const { return m_toothFormula; }
    void setToothFormula(const QByteArray &toothFormula) { m_toothFormula = toothFormula; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }

    // What one unit costs after the row's discount (multiplier2): an amount comes off each unit,
    // a percentage ("10%") off the unit's price; the price is multiplier1 x price (a zero
    // multiplier1 counts as 1). `unitAfterDiscount` keeps a negative unit as it is, for checks;
    // `payableUnit` makes it 0 when the quantity is positive, since a discount never pays out
    // (a row priced below zero, as a discount code's, stays as it is).
    double unitAfterDiscount() const;
    double payableUnit() const;
    // quantity x payableUnit, unrounded.
    double discountedTotal() const;

    bool operator==(const BillRow &other) const;
    bool operator!=(const BillRow &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BillRow &);
    friend QDataStream &operator>>(QDataStream &, BillRow &);
    friend struct BillPartsTables;

    quint8 m_rowOrder = 0;
    QByteArray m_structure;
    QByteArray m_serviceCode;
    QString m_serviceDesc;
    double m_amount = 1.0;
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
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint32 paymentId() const { return m_paymentId; }
    void setPaymentId(quint32 paymentId) { m_paymentId = paymentId; }
    qint32 paymentType() const { return m_paymentType; }
    void setPaymentType(qint32 paymentType) { m_paymentType = paymentType; }
    qint32 billPaymentType() const { return m_billPaymentType; }
    void setBillPaymentType(qint32 billPaymentType) { m_billPaymentType = billPaymentType; }
    quint32 billId() const { return m_billId; }
    void setBillId(quint32 billId) { m_billId = billId; }
    qint32 billType() const { return m_billType; }
    void setBillType(qint32 billType) { m_billType = billType; }
    void setPatientId(quint32 patientId) { m_patientId = patientId; }
    QDate date() const { return m_date; }
    void setDate(const QDate &date) { m_date = date; }
    double amount() const { return m_amount; }
    void setAmount(double amount) { m_amount = amount; }
    quint16 clinicId() const { return m_clinicId; }
    void setClinicId(quint16 clinicId) { m_clinicId = clinicId; }
    quint16 cBy() const { return m_cBy; }
    void setCBy(quint16 user) { m_cBy = user; }
    QByteArray billNo() const { return m_billNo; }
    void setBillNo(const QByteArray &billNo) { m_billNo = billNo; }
    qint32 action() const { return m_action; }
    void setAction(qint32 action) { m_action = action; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }
    // A null text when the key is absent.
    QString parameter(const QString &key) const { return m_parameters.value(key); }
    // An empty value removes the parameter.
    void setParameter(const QString &key, const QString &value)
    {
        if (value.isEmpty())
            m_parameters.remove(key);
        else
            m_parameters.insert(key, value);
    }

    bool operator==(const BillPayment &other) const;
    bool operator!=(const BillPayment &other) const { return !(*this == other); }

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
    quint16 m_cBy = 0;
    QByteArray m_billNo;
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
    BillStatus(unsigned int billId, int status);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    quint32 billId() const { return m_billId; }
    void setBillId(quint32 billId) { m_billId = billId; }
    qint32 status() const { return m_status; }
    void setStatus(qint32 status) { m_status = status; }
    // The kind of status change.
    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }
    QString reason() const { return m_reason; }
    void setReason(const QString &reason) { m_reason = reason; }
    quint32 cBy() const { return m_cBy; }
    void setCBy(quint32 user) { m_cBy = user; }
    QDateTime cDateTime() const { return m_cDateTime; }
    void setCDateTime(const QDateTime &dateTime) { m_cDateTime = dateTime; }

    bool operator==(const BillStatus &other) const;
    bool operator!=(const BillStatus &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BillStatus &);
    friend QDataStream &operator>>(QDataStream &, BillStatus &);
    friend struct BillPartsTables;

    quint32 m_billId = 0;
    qint32 m_status = 0;
    qint32 m_type = 0;
    QString m_reason;
    quint32 m_cBy = 0;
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

    quint32 partId() const { return m_partId; }
    void setPartId(quint32 partId) { m_partId = partId; }
    quint32 contractId() const { return m_contractId; }
    void setContractId(quint32 contractId) { m_contractId = contractId; }
    quint32 billId() const { return m_billId; }
    void setBillId(quint32 billId) { m_billId = billId; }
    void setPatientId(quint32 patientId) { m_patientId = patientId; }
    QDate payDate() const { return m_payDate; }
    void setPayDate(const QDate &payDate) { m_payDate = payDate; }
    double payAmount() const { return m_payAmount; }
    void setPayAmount(double payAmount) { m_payAmount = payAmount; }
    qint32 action() const { return m_action; }
    void setAction(qint32 action) { m_action = action; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }

    bool operator==(const BillPart &other) const;
    bool operator!=(const BillPart &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BillPart &);
    friend QDataStream &operator>>(QDataStream &, BillPart &);
    friend struct BillPartsTables;

    quint32 m_partId = 0;
    quint32 m_contractId = 0;
    quint32 m_billId = 0;
    quint32 m_patientId = 0;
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
    DiagnoseHash() = default;
    DiagnoseHash(const QHash<QByteArray, QByteArray> &hash) : QHash<QByteArray, QByteArray>(hash) {}

    // An object, or with the full typed flags an array of [key, value] pairs. The hash is not
    // emptied first.
    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
};

QDataStream &operator<<(QDataStream &stream, const DiagnoseHash &hash);
QDataStream &operator>>(QDataStream &stream, DiagnoseHash &hash);

class BillRowList : public RecordList<BillRow>
{
public:
    using RecordList<BillRow>::RecordList;
    BillRowList() = default;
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

QDataStream &operator<<(QDataStream &stream, const BillRowList &rows);
QDataStream &operator>>(QDataStream &stream, BillRowList &rows);
QDataStream &operator<<(QDataStream &stream, const BillPaymentList &payments);
QDataStream &operator>>(QDataStream &stream, BillPaymentList &payments);
QDataStream &operator<<(QDataStream &stream, const BillStatusList &statuses);
QDataStream &operator>>(QDataStream &stream, BillStatusList &statuses);
QDataStream &operator<<(QDataStream &stream, const BillPartList &parts);
QDataStream &operator>>(QDataStream &stream, BillPartList &parts);

} // namespace Data

Q_DECLARE_METATYPE(Data::BillRow)
Q_DECLARE_METATYPE(Data::BillPayment)
Q_DECLARE_METATYPE(Data::BillStatus)
Q_DECLARE_METATYPE(Data::BillPart)
Q_DECLARE_METATYPE(Data::BillRowList)
Q_DECLARE_METATYPE(Data::BillPaymentList)
Q_DECLARE_METATYPE(Data::BillStatusList)
Q_DECLARE_METATYPE(Data::BillPartList)
