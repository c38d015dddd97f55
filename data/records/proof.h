#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Data {

// An attendance certificate: a statement for an institution or a person that the patient was
// treated. A plain value: the dialog and the printout work on the members directly.
class Proof : public ToJson
{
public:
    Proof() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    bool operator==(const Proof &other) const;
    bool operator!=(const Proof &other) const { return !(*this == other); }

    quint32 m_proofId = 0;
    quint32 m_appointId = 0;
    quint32 m_clientId = 0;
    QString m_clientFirstName;
    QString m_clientLastName;
    QString m_clientAddress;
    QByteArray m_clientSSID;
    QDate m_clientDOB;
    QDate m_date;
    // The institution or person the certificate is issued to.
    QString m_output;
    QString m_decision;
    quint16 m_doctorId = 0;
    QString m_doctorName;
    QByteArray m_doctorCode;
    QByteArray m_doctorPhone;
    QString m_companyName;
    QString m_companyAddress;
    QByteArray m_companyRegNo;
    QByteArray m_companyPhone;
    quint16 m_createdBy = 0;
    quint16 m_deletedBy = 0;
    QDateTime m_createdTime;
    QDateTime m_deletedTime;
    // Only 0 to 255 survive the stream.
    qint32 m_action = 0;
};

QDataStream &operator<<(QDataStream &stream, const Proof &proof);
QDataStream &operator>>(QDataStream &stream, Proof &proof);

class ProofList : public QList<Proof>
{
public:
    using QList<Proof>::QList;
    ProofList() = default;
    ProofList(const QList<Proof> &list) : QList<Proof>(list) {}
};

// One prepayment a patient has made, or that a payor holds for the patient.
class PatientPrePay : public ToJson
{
public:
    PatientPrePay() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    // The stream carries the document id in 16 bits: a larger id would arrive as another
    // document's, so such a prepayment must not be sent.
    bool hasValidDocumentId() const;

    bool operator==(const PatientPrePay &other) const;
    bool operator!=(const PatientPrePay &other) const { return !(*this == other); }

    quint32 m_id = 0;
    quint32 m_patientId = 0;
    // The pay-type code the prepayment is summed under.
    quint16 m_payorId = 0;
    quint16 m_documentDataType = 0;
    // Held whole so that an id too large for the stream can be noticed (hasValidDocumentId).
    quint32 m_documentId = 0;
    quint16 m_cBy = 0;
    quint16 m_dBy = 0;
    QDate m_date;
    double m_amt = 0;
    QDateTime m_cTime;
    QDateTime m_dTime;
    QString m_desc;
};

QDataStream &operator<<(QDataStream &stream, const PatientPrePay &prePay);
QDataStream &operator>>(QDataStream &stream, PatientPrePay &prePay);

class PatientPrePayList : public RecordList<PatientPrePay>
{
public:
    using RecordList<PatientPrePay>::RecordList;
    PatientPrePayList() = default;
    PatientPrePayList(const QList<PatientPrePay> &list) : RecordList<PatientPrePay>(list) {}

    QString title() const override;
    // The sum of the prepayments under the pay-type code, to the cent.
    double sumForPayor(quint16 payorId) const;
};

QDataStream &operator<<(QDataStream &stream, const PatientPrePayList &list);
QDataStream &operator>>(QDataStream &stream, PatientPrePayList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::Proof)
Q_DECLARE_METATYPE(Data::ProofList)
Q_DECLARE_METATYPE(Data::PatientPrePay)
Q_DECLARE_METATYPE(Data::PatientPrePayList)
