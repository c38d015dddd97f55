#pragma once

#include "data/core/common.h"
#include "data/records/billparts.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class ContractData;

// A patient's payment contract: a treatment total paid in monthly instalments, perhaps with a
// first payment and perhaps by someone else, with the bill parts it has produced.
class Contract : public Common
{
public:
    Contract();
    Contract(const Contract &other);
    Contract &operator=(const Contract &other);
    ~Contract() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    // 0 the patient pays, 1 another person (the payor members).
    quint8 payor() const;
    void setPayor(quint8 payor);
    quint8 payDate() const;
    void setPayDate(quint8 day);
    // In months.
    quint8 period() const;
    void setPeriod(quint8 months);
    // Percent of the amount; 100 is the whole amount at once.
    quint8 firstPay() const;
    void setFirstPay(quint8 percent);
    // 0 means the percentage applies.
    double firstPayAmount() const;
    void setFirstPayAmount(double amount);
    quint32 contractId() const;
    void setContractId(quint32 id);
    void setPatientId(quint32 patientId);
    quint32 doctorId() const;
    void setDoctorId(quint32 doctorId);
    quint32 documentId() const;
    void setDocumentId(quint32 documentId);
    quint32 clinicId() const;
    void setClinicId(quint32 clinicId);
    double amount() const;
    void setAmount(double amount);
    QDate contractDate() const;
    void setContractDate(const QDate &date);
    QString payorName() const;
    void setPayorName(const QString &name);
    QString payorBank() const;
    void setPayorBank(const QString &bank);
    QByteArray payorSSID() const;
    void setPayorSSID(const QByteArray &ssid);
    QByteArray payorPhone() const;
    void setPayorPhone(const QByteArray &phone);
    QByteArray payorBankAcc() const;
    void setPayorBankAcc(const QByteArray &account);
    BillPartList pList() const;
    void setPList(const BillPartList &parts);

    // Kept in the extra-value map.
    // The clinic's bill prefix; an empty text removes it.
    QString bCPref() const;
    void setBCPref(const QString &prefix);
    bool payCheck() const;
    void setPayCheck(bool check);
    QDate payDate2() const;
    void setPayDate2(const QDate &date);
    quint32 signerId() const;
    void setSignerId(quint32 signerId);

    bool operator==(const Contract &other) const;
    bool operator!=(const Contract &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Contract &);
    friend QDataStream &operator>>(QDataStream &, Contract &);
    QSharedDataPointer<ContractData> d;
};

QDataStream &operator<<(QDataStream &stream, const Contract &contract);
QDataStream &operator>>(QDataStream &stream, Contract &contract);

class ContractList : public QList<Contract>
{
public:
    using QList<Contract>::QList;
    ContractList() = default;
    ContractList(const QList<Contract> &list) : QList<Contract>(list) {}
};

} // namespace Data

Q_DECLARE_METATYPE(Data::Contract)
Q_DECLARE_METATYPE(Data::ContractList)
