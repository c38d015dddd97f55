#include "data/records/proof.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/money.h"

#include <cmath>

namespace Data {

namespace {

const Fields::JsonFields<Proof> &proofJsonFields()
{
    using P = Proof;
    static const Fields::JsonFields<P> fields{
        {"m_proofId", &P::m_proofId},
        {"m_appointId", &P::m_appointId},
        {"m_clientId", &P::m_clientId},
        {"m_clientFirstName", &P::m_clientFirstName},
        {"m_clientLastName", &P::m_clientLastName},
        {"m_clientAddress", &P::m_clientAddress},
        {"m_clientSSID", &P::m_clientSSID},
        {"m_clientDOB", &P::m_clientDOB},
        {"m_date", &P::m_date},
        {"m_output", &P::m_output},
        {"m_decision", &P::m_decision},
        {"m_doctorId", &P::m_doctorId},
        {"m_doctorName", &P::m_doctorName},
        {"m_doctorCode", &P::m_doctorCode},
        {"m_doctorPhone", &P::m_doctorPhone},
        {"m_companyName", &P::m_companyName},
        {"m_companyAddress", &P::m_companyAddress},
        {"m_companyRegNo", &P::m_companyRegNo},
        {"m_companyPhone", &P::m_companyPhone},
        {"m_createdBy", &P::m_createdBy},
        {"m_deletedBy", &P::m_deletedBy},
        {"m_createdTime", &P::m_createdTime},
        {"m_deletedTime", &P::m_deletedTime},
        {"m_action", &P::m_action},
    };
    return fields;
}

// Each user id travels next to its time.
const Fields::StreamFields<Proof> &proofStreamFields()
{
    using P = Proof;
    static const Fields::StreamFields<P> fields{
        &P::m_proofId,     &P::m_appointId,      &P::m_clientId,     &P::m_clientFirstName,
        &P::m_clientLastName, &P::m_clientAddress, &P::m_clientSSID,  &P::m_clientDOB,
        &P::m_date,        &P::m_output,         &P::m_decision,     &P::m_doctorId,
        &P::m_doctorName,  &P::m_doctorCode,     &P::m_doctorPhone,  &P::m_companyName,
        &P::m_companyAddress, &P::m_companyRegNo, &P::m_companyPhone, &P::m_createdBy,
        &P::m_createdTime, &P::m_deletedBy,      &P::m_deletedTime,  Fields::asByte(&P::m_action),
    };
    return fields;
}

const Fields::JsonFields<PatientPrePay> &prePayJsonFields()
{
    using P = PatientPrePay;
    static const Fields::JsonFields<P> fields{
        {"m_id", &P::m_id},
        {"m_patientId", &P::m_patientId},
        {"m_payorId", &P::m_payorId},
        {"m_documentDataType", &P::m_documentDataType},
        {"m_documentId", &P::m_documentId},
        {"m_amt", &P::m_amt},
        {"m_date", &P::m_date},
        {"m_desc", &P::m_desc},
        {"m_cBy", &P::m_cBy},
        {"m_cTime", &P::m_cTime},
        {"m_dBy", &P::m_dBy},
        {"m_dTime", &P::m_dTime},
    };
    return fields;
}

// Each user id travels next to its time, and the description last.
const Fields::StreamFields<PatientPrePay> &prePayStreamFields()
{
    using P = PatientPrePay;
    static const Fields::StreamFields<P> fields{
        &P::m_id,   &P::m_patientId, &P::m_payorId, &P::m_documentDataType, Fields::as<quint16>(&P::m_documentId),
        &P::m_date, &P::m_amt,       &P::m_cBy,     &P::m_cTime,            &P::m_dBy,
        &P::m_dTime, &P::m_desc,
    };
    return fields;
}

template <class R>
bool readPrePayOrProof(const QJsonValue &value, R &record, const Fields::JsonFields<R> &fields)
{
    return Fields::readJson(value, record, fields);
}

} // namespace

// ---- Proof ----

bool Proof::fromJson(const QJsonValue &value)
{
    return readPrePayOrProof(value, *this, proofJsonFields());
}

QJsonValue Proof::toJson(int flags) const
{
    return Fields::writeJson(*this, proofJsonFields(), flags);
}

int Proof::id() const { return int(m_proofId); }
int Proof::patientId() const { return int(m_clientId); }
QString Proof::title() const { return QStringLiteral("Tõend"); }

bool Proof::operator==(const Proof &other) const
{
    return m_proofId == other.m_proofId && m_appointId == other.m_appointId && m_clientId == other.m_clientId
        && m_clientFirstName == other.m_clientFirstName && m_clientLastName == other.m_clientLastName
        && m_clientAddress == other.m_clientAddress && m_clientSSID == other.m_clientSSID
        && m_clientDOB == other.m_clientDOB && m_date == other.m_date && m_output == other.m_output
        && m_decision == other.m_decision && m_doctorId == other.m_doctorId && m_doctorName == other.m_doctorName
        && m_doctorCode == other.m_doctorCode && m_doctorPhone == other.m_doctorPhone
        && m_companyName == other.m_companyName && m_companyAddress == other.m_companyAddress
        && m_companyRegNo == other.m_companyRegNo && m_companyPhone == other.m_companyPhone
        && m_createdBy == other.m_createdBy && m_deletedBy == other.m_deletedBy
        && m_createdTime == other.m_createdTime && m_deletedTime == other.m_deletedTime
        && m_action == other.m_action;
}

QDataStream &operator<<(QDataStream &stream, const Proof &proof)
{
    Fields::save(stream, proof, proofStreamFields());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Proof &proof)
{
    Fields::load(stream, proof, proofStreamFields());
    return stream;
}

// ---- PatientPrePay ----

bool PatientPrePay::fromJson(const QJsonValue &value)
{
    return readPrePayOrProof(value, *this, prePayJsonFields());
}

QJsonValue PatientPrePay::toJson(int flags) const
{
    return Fields::writeJson(*this, prePayJsonFields(), flags);
}

int PatientPrePay::id() const { return int(m_id); }
QString PatientPrePay::title() const { return QStringLiteral("PatientPrePay"); }

bool PatientPrePay::hasValidDocumentId() const
{
    return m_documentId <= 0xFFFF;
}

bool PatientPrePay::operator==(const PatientPrePay &other) const
{
    return m_id == other.m_id && m_patientId == other.m_patientId && m_payorId == other.m_payorId
        && m_documentDataType == other.m_documentDataType && m_documentId == other.m_documentId
        && m_cBy == other.m_cBy && m_dBy == other.m_dBy && m_date == other.m_date && m_amt == other.m_amt
        && m_cTime == other.m_cTime && m_dTime == other.m_dTime && m_desc == other.m_desc;
}

QDataStream &operator<<(QDataStream &stream, const PatientPrePay &prePay)
{
    Fields::save(stream, prePay, prePayStreamFields());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, PatientPrePay &prePay)
{
    Fields::load(stream, prePay, prePayStreamFields());
    return stream;
}

// ---- PatientPrePayList ----

QString PatientPrePayList::title() const { return QStringLiteral("PatientPrePayList"); }

double PatientPrePayList::sumForPayor(quint16 payorId) const
{
    qint64 cents = 0;
    for (const PatientPrePay &prePay : *this) {
        if (prePay.m_payorId == payorId)
            cents += Money::toCents(prePay.m_amt);
    }
    return double(cents) / 100.0;
}

QDataStream &operator<<(QDataStream &stream, const PatientPrePayList &list)
{
    return stream << static_cast<const QList<PatientPrePay> &>(list);
}

QDataStream &operator>>(QDataStream &stream, PatientPrePayList &list)
{
    Stream::read(stream, static_cast<QList<PatientPrePay> &>(list));
    return stream;
}

} // namespace Data
