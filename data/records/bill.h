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
#include <QString>
#include <QVariant>

namespace Data {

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

    quint32 billId() const { return m_billId; }
    void setBillId(quint32 billId) { m_billId = billId; }
    qint32 action() const { return m_action; }
    void setAction(qint32 action) { m_action = action; }
    Payors payor() const { return m_payor; }
    void setPayor(Payors payor) { m_payor = payor; }
    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }
    BillStatus status() const { return m_status; }
    void setStatus(const BillStatus &status) { m_status = status; }
    quint8 urgent() const { return m_urgent; }
    void setUrgent(quint8 urgent) { m_urgent = urgent; }
    quint8 noWorkSheet() const { return m_noWorkSheet; }
    void setNoWorkSheet(quint8 noWorkSheet) { m_noWorkSheet = noWorkSheet; }
    QByteArray serialNo() const { return m_serialNo; }
    void setSerialNo(const QByteArray &serialNo) { m_serialNo = serialNo; }
    QByteArray billNo() const { return m_billNo; }
    void setBillNo(const QByteArray &billNo) { m_billNo = billNo; }
    QByteArray billPrefix() const { return m_billPrefix; }
    void setBillPrefix(const QByteArray &billPrefix) { m_billPrefix = billPrefix; }
    QDate billStarted() const { return m_billStarted; }
    void setBillStarted(const QDate &date) { m_billStarted = date; }
    QDate billClosed() const { return m_billClosed; }
    void setBillClosed(const QDate &date) { m_billClosed = date; }
    Patient patient() const { return m_patient; }
    void setPatient(const Patient &patient) { m_patient = patient; }
    QByteArray patientHKCode() const { return m_patientHKCode; }
    void setPatientHKCode(const QByteArray &code) { m_patientHKCode = code; }
    QByteArray patientCountryCode() const { return m_patientCountryCode; }
    void setPatientCountryCode(const QByteArray &code) { m_patientCountryCode = code; }
    QByteArray companyRegNo() const { return m_companyRegNo; }
    void setCompanyRegNo(const QByteArray &regNo) { m_companyRegNo = regNo; }
    QByteArray referredByType() const { return m_referredByType; }
    void setReferredByType(const QByteArray &type) { m_referredByType = type; }
    QByteArray referredByDoctorCode() const { return m_referredByDoctorCode; }
    void setReferredByDoctorCode(const QByteArray &code) { m_referredByDoctorCode = code; }
    QByteArray referredTo() const { return m_referredTo; }
    void setReferredTo(const QByteArray &referredTo) { m_referredTo = referredTo; }
    QByteArray appType() const { return m_appType; }
    void setAppType(const QByteArray &appType) { m_appType = appType; }
    QByteArray appProfile() const { return m_appProfile; }
    void setAppProfile(const QByteArray &appProfile) { m_appProfile = appProfile; }
    Clinic clinic() const { return m_clinic; }
    void setClinic(const Clinic &clinic) { m_clinic = clinic; }
    User doctor() const { return m_doctor; }
    void setDoctor(const User &doctor) { m_doctor = doctor; }
    // The diagnoses by kind.
    QHash<quint8, DiagnoseHash> diagnoses() const { return m_diagnosis; }
    void setDiagnoses(const QHash<quint8, DiagnoseHash> &diagnoses) { m_diagnosis = diagnoses; }
    // An empty map when the kind is absent.
    DiagnoseHash diagnosis(quint8 kind) const { return m_diagnosis.value(kind); }
    double billSum() const { return m_billSum; }
    void setBillSum(double billSum) { m_billSum = billSum; }
    double billPatientPaid() const { return m_billPatientPaid; }
    void setBillPatientPaid(double paid) { m_billPatientPaid = paid; }
    quint16 createdBy() const { return m_createdBy; }
    void setCreatedBy(quint16 user) { m_createdBy = user; }
    quint16 changedBy() const { return m_changedBy; }
    void setChangedBy(quint16 user) { m_changedBy = user; }
    quint16 deletedBy() const { return m_deletedBy; }
    void setDeletedBy(quint16 user) { m_deletedBy = user; }
    QDateTime createdTime() const { return m_createdTime; }
    void setCreatedTime(const QDateTime &time) { m_createdTime = time; }
    QDateTime changedTime() const { return m_changedTime; }
    void setChangedTime(const QDateTime &time) { m_changedTime = time; }
    QDateTime deletedTime() const { return m_deletedTime; }
    void setDeletedTime(const QDateTime &time) { m_deletedTime = time; }
    BillRowList rows() const { return m_rows; }
    void setRows(const BillRowList &rows) { m_rows = rows; }
    // An amount, or a percentage of the bill sum when it ends with "%".
    QByteArray billDiscount() const { return m_billDiscount; }
    void setBillDiscount(const QByteArray &discount) { m_billDiscount = discount; }
    QDate payDate() const { return m_payDate; }
    void setPayDate(const QDate &payDate) { m_payDate = payDate; }
    BillPaymentList payments() const { return m_payments; }
    void setPayments(const BillPaymentList &payments) { m_payments = payments; }
    qint32 paymentType() const { return m_paymentType; }
    void setPaymentType(qint32 paymentType) { m_paymentType = paymentType; }
    bool exported() const { return m_exported; }
    void setExported(bool exported) { m_exported = exported; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }
    // The card-terminal transactions; they do not travel in the bill's stream form.
    TransactionList transactionList() const { return m_transactionList; }
    void setTransactionList(const TransactionList &transactions) { m_transactionList = transactions; }

    // A null text when the key is absent.
    QString parameter(const QString &key) const { return m_parameters.value(key); }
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
    bool operator!=(const Bill &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Bill &);
    friend QDataStream &operator>>(QDataStream &, Bill &);
    friend struct BillTables;

    quint32 m_billId = 0;
    qint32 m_action = 0;
    Payors m_payor = PatientPayor;
    qint32 m_type = 1;
    BillStatus m_status;
    quint8 m_urgent = 0;
    quint8 m_noWorkSheet = 0;
    QByteArray m_serialNo;
    QByteArray m_billNo;
    QByteArray m_billPrefix;
    QDate m_billStarted;
    QDate m_billClosed;
    Patient m_patient;
    QByteArray m_patientHKCode;
    QByteArray m_patientCountryCode;
    QByteArray m_companyRegNo;
    QByteArray m_referredByType;
    QByteArray m_referredByDoctorCode;
    QByteArray m_referredTo;
    QByteArray m_appType;
    QByteArray m_appProfile;
    Clinic m_clinic;
    User m_doctor;
    QHash<quint8, DiagnoseHash> m_diagnosis;
    double m_billSum = 0;
    double m_billPatientPaid = 0;
    quint16 m_createdBy = 0;
    quint16 m_changedBy = 0;
    quint16 m_deletedBy = 0;
    QDateTime m_createdTime;
    QDateTime m_changedTime;
    QDateTime m_deletedTime;
    BillRowList m_rows;
    QByteArray m_billDiscount;
    QDate m_payDate;
    BillPaymentList m_payments;
    qint32 m_paymentType = 1;
    bool m_exported = false;
    StringMap m_parameters;
    TransactionList m_transactionList;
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
