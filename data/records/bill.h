#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "data/records/billparts.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/transaction.h"
#include "data/records/user.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

class BillData;
class BillList;

// One bill of the practice: a treatment bill the patient pays, a bill to the Health Insurance
// Fund or a sales bill, with its patient, clinic, doctor, diagnoses, rows, payments and status.
class Bill : public ToJson
{
public:
    // Who pays the bill; the bill lists filter by it.
    enum Payors : qint32 {
        HealthInsuranceFundPayor = 0,
        PatientPayor = 1,
    };

    // What the bill is (`type`), as the server stores it: the Fund's treatment bill, the patient's
    // treatment and sales bill, or a bill of goods. The bill editor opens the page of that kind.
    enum Types : qint32 {
        FundBill = 0,
        SalesBill = 1,
        GoodsBill = 2,
    };

    Bill();
    explicit Bill(unsigned int billId);
    Bill(const Bill &other);
    Bill(Bill &&other);
    Bill &operator=(const Bill &other);
    Bill &operator=(Bill &&other);
    ~Bill() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    // The id of the patient billed.
    int patientId() const override;
    QString title() const override;

    quint32 billId() const;
    void setBillId(quint32 billId);
    qint32 action() const;
    void setAction(qint32 action);
    Payors payor() const;
    void setPayor(Payors payor);
    qint32 type() const;
    void setType(qint32 type);
    BillStatus status() const;
    void setStatus(const BillStatus &status);
    quint8 urgent() const;
    void setUrgent(quint8 urgent);
    quint8 noWorkSheet() const;
    void setNoWorkSheet(quint8 noWorkSheet);
    QByteArray serialNo() const;
    void setSerialNo(const QByteArray &serialNo);
    QByteArray billNo() const;
    void setBillNo(const QByteArray &billNo);
    QByteArray billPrefix() const;
    void setBillPrefix(const QByteArray &billPrefix);
    QDate billStarted() const;
    void setBillStarted(const QDate &date);
    QDate billClosed() const;
    void setBillClosed(const QDate &date);
    Patient patient() const;
    void setPatient(const Patient &patient);
    QByteArray patientHKCode() const;
    void setPatientHKCode(const QByteArray &code);
    QByteArray patientCountryCode() const;
    void setPatientCountryCode(const QByteArray &code);
    QByteArray companyRegNo() const;
    void setCompanyRegNo(const QByteArray &regNo);
    QByteArray referredByType() const;
    void setReferredByType(const QByteArray &type);
    QByteArray referredByDoctorCode() const;
    void setReferredByDoctorCode(const QByteArray &code);
    QByteArray referredTo() const;
    void setReferredTo(const QByteArray &referredTo);
    QByteArray appType() const;
    void setAppType(const QByteArray &appType);
    QByteArray appProfile() const;
    void setAppProfile(const QByteArray &appProfile);
    Clinic clinic() const;
    void setClinic(const Clinic &clinic);
    User doctor() const;
    void setDoctor(const User &doctor);
    // The diagnoses by kind.
    QHash<quint8, DiagnoseHash> diagnoses() const;
    void setDiagnoses(const QHash<quint8, DiagnoseHash> &diagnoses);
    // An empty map when the kind is absent.
    DiagnoseHash diagnosis(quint8 kind) const;
    double billSum() const;
    void setBillSum(double billSum);
    double billPatientPaid() const;
    void setBillPatientPaid(double paid);
    quint16 createdBy() const;
    void setCreatedBy(quint16 user);
    quint16 changedBy() const;
    void setChangedBy(quint16 user);
    quint16 deletedBy() const;
    void setDeletedBy(quint16 user);
    QDateTime createdTime() const;
    void setCreatedTime(const QDateTime &time);
    QDateTime changedTime() const;
    void setChangedTime(const QDateTime &time);
    QDateTime deletedTime() const;
    void setDeletedTime(const QDateTime &time);
    BillRowList rows() const;
    void setRows(const BillRowList &rows);
    // An amount, or a percentage of the bill sum when it ends with "%".
    QByteArray billDiscount() const;
    void setBillDiscount(const QByteArray &discount);
    QDate payDate() const;
    void setPayDate(const QDate &payDate);
    BillPaymentList payments() const;
    void setPayments(const BillPaymentList &payments);
    qint32 paymentType() const;
    void setPaymentType(qint32 paymentType);
    bool exported() const;
    void setExported(bool exported);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);
    // The card-terminal transactions; they do not travel in the bill's stream form.
    TransactionList transactionList() const;
    void setTransactionList(const TransactionList &transactions);

    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    bool isCredit() const;

    // The open amount: the sum, with the VAT when asked, less the payments and the discount.
    // Amounts marked "EEK" are converted to euros.
    double amountDue(bool withVat) const;
    static double totalAmountDue(const BillList &bills, bool withVat);
    // An Estonian payment reference number (7-3-1 check digit). An empty base takes the number,
    // padded with zeros so that the result has at least minimumLength digits. Only the base's
    // digits count; a base without any gives no reference (empty).
    static QByteArray referenceNumber(const QByteArray &base, qint64 number, const QVariant &minimumLength);

    bool operator==(const Bill &other) const;
    bool operator!=(const Bill &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const Bill &);
    friend QDataStream &operator>>(QDataStream &, Bill &);
    friend struct BillTables;

    // Shared between copies until one changes: the fields live in bill.cpp, so a field added there, like any
    // accessor's body, rebuilds the data library and not every reader of a bill.
    QSharedDataPointer<BillData> d;
};

QDataStream &operator<<(QDataStream &stream, const Bill &bill);
// The transactions are left as they were.
QDataStream &operator>>(QDataStream &stream, Bill &bill);

class BillList : public QList<Bill>
{
public:
    using QList<Bill>::QList;
    BillList() = default;
    BillList(const QList<Bill> &list) : QList<Bill>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const BillList &list);
QDataStream &operator>>(QDataStream &stream, BillList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::Bill)
Q_DECLARE_METATYPE(Data::Bill::Payors)
Q_DECLARE_METATYPE(Data::BillList)
