#pragma once

// The records in which referrals, their deletions and listed referrals travel to and from the
// medical-record service, the service and specialty records, and their JSON.

#include "client/src/medicalrecord/jsoncodes.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Zuvelo {

// Dates of the service's JSON.
inline const QString JsonDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString JsonDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
QString dateText(const QDate &date);
QDate dateFromText(const QJsonValue &value);

// ---- identifiers and coded values ----

struct ItemId
{
    QString root;
    QString extension;

    QJsonObject toJson() const;
    static ItemId fromJson(const QJsonValue &value);
    bool operator==(const ItemId &other) const { return root == other.root && extension == other.extension; }
};

struct Reference : JsonSerializable
{
    QString codeSystem;
    QString code;

    Reference() = default;
    Reference(const QString &system, const QString &value) : codeSystem(system), code(value) {}
    QJsonObject toJson() const override;
    static Reference fromJson(const QJsonValue &value);
};

// A person's identity document: the country's index in the country table and the code.
struct IdDocument
{
    int country = NoCountry;
    QString idCode;

    QJsonObject toJson() const;
    static IdDocument fromJson(const QJsonValue &value);
};

// ---- parts of a referral ----

struct ReferralPriority
{
    bool urgent = false;
    QString explanation;

    QJsonObject toJson() const;
    static ReferralPriority fromJson(const QJsonValue &value);
};

enum DiagnosisFrequency { FirstOccurrence = 0, Recurring = 1, OccurrenceUnconfirmed = 2 };
Checked<QString> diagnosisFrequencyName(int frequency);

struct Diagnosis
{
    QString rhk10Code;
    QString description;
    int frequency = FirstOccurrence;

    QJsonObject toJson() const;
};

struct PersonName
{
    QString given;
    QString family;

    QJsonObject toJson() const;
    static PersonName fromJson(const QJsonValue &value);
};

struct ContactInfo
{
    QString phoneNumber;
    QString emailAddress;

    QJsonObject toJson() const;
};

struct ReferralPatient
{
    IdDocument idDocument;
    PersonName name;
    int gender = 0; // 0 male, any other value female
    QDate birthdate;
    ContactInfo contactInfo;

    QJsonObject toJson() const;
};

enum InfectionStatus { InfectionUnknown = 0, InfectionNegative = 1, InfectionPositive = 2 };

struct InfectiousDiseaseInfo
{
    int mrsaInfection = InfectionUnknown;
    int esblInfection = InfectionUnknown;

    QJsonObject toJson() const;
};

struct Organization
{
    QString registrationCode;
    QString name;

    QJsonObject toJson() const;
    static Organization fromJson(const QJsonValue &value);
};

struct OrganizationWithContactInfo
{
    QString registrationCode;
    QString name;
    ContactInfo contactInfo;

    QJsonObject toJson() const;
};

struct HealthWorker
{
    QString healthWorkerCode;
    PersonName name;

    static HealthWorker fromJson(const QJsonValue &value);
};

struct DatePeriod
{
    QDate startDate;
    QDate endDate;

    QJsonObject toJson() const;
    static DatePeriod fromJson(const QJsonValue &value);
};

// ---- services and specialties ----

struct MedicalServiceQualifier
{
    QString codeSystem;
    QString codeSystemName;
    QString code;
    QString name;

    QJsonObject toJson() const;
    static MedicalServiceQualifier fromJson(const QJsonValue &value);
};

struct MedicalService
{
    QString codeSystem;
    QString codeSystemName;
    QString code;
    QString name;
    QList<MedicalServiceQualifier> qualifiers;

    QJsonObject toJson() const;
    static MedicalService fromJson(const QJsonValue &value);
};

struct MedicalSpecialty : JsonSerializable
{
    QString code;
    QString name;

    MedicalSpecialty() = default;
    MedicalSpecialty(const QString &specialtyCode, const QString &specialtyName) : code(specialtyCode), name(specialtyName) {}
    QJsonObject toJson() const override;
};

// ---- kinds, statuses ----

// A fixed underlying type: a kind or status read from outside may hold any number, and the
// writers refuse one outside the table; without it such a value would be undefined.
enum ReferralType : int {
    NoReferralType = 0,
    EConsultationReferralType = 1,
    AmbulatoryReferralType = 2,
    HospitalReferralType = 3,
    AnalysisReferralType = 4,
    ExaminationReferralType = 5,
    ProcedureReferralType = 6,
};

enum ReferralStatus : int {
    StatusOpen = 0,
    StatusNeedsInvitation = 1,
    StatusLocked = 2,
    StatusAppointmentDone = 3,
    StatusCompleted = 4,
    StatusOutdated = 5,
    StatusCanceled = 6,
    StatusNoShow = 7,
};

Checked<QString> referralStatusToString(int status);
Checked<ReferralStatus> referralStatusFromString(const QString &name);
Checked<QString> referralStatusText(int status);

// ---- submissions ----

// What every kind holds.
struct Referral : JsonSerializable
{
    ReferralPriority priority;
    QString purpose;
    QString anamnesis;
    Diagnosis mainDiagnosis;
    QList<Diagnosis> concomitantDiagnoses;
    MedicalService requestedService;
    ReferralPatient patient;
    InfectiousDiseaseInfo infectiousDiseaseInfo;
    OrganizationWithContactInfo authorOrganization;
    std::optional<Organization> performerOrganization;
    QString notes;

    QJsonObject toJson() const override;
    // Why the referral cannot be written (a diagnosis frequency outside its table); empty when it can.
    QString jsonError() const;
};

struct ReferralWithExpiryDate : JsonSerializable
{
    QDate expiryDate;

    QJsonObject toJson() const override;
};

struct ReferralPerformer : JsonSerializable
{
    std::optional<QString> healthWorkerCode;
    std::optional<PersonName> name;
    std::optional<MedicalSpecialty> specialty;

    QJsonObject toJson() const override;
};

struct ReferralWithPerformer : JsonSerializable
{
    ReferralPerformer performer;

    QJsonObject toJson() const override;
};

// The six kinds. The kind itself is not written: the endpoint names it. Each kind's toJson
// is the whole kind's object through whichever base it is called.
struct AmbulatoryReferral : Referral, ReferralWithExpiryDate, ReferralWithPerformer
{
    QJsonObject toJson() const override;
};

struct HospitalReferral : Referral, ReferralWithExpiryDate, ReferralWithPerformer
{
    QJsonObject toJson() const override;
};

struct AnalysisReferral : Referral, ReferralWithPerformer
{
    QJsonObject toJson() const override;
};

struct ExaminationReferral : Referral, ReferralWithPerformer
{
    QJsonObject toJson() const override;
};

struct ProcedureReferral : Referral, ReferralWithPerformer
{
    QJsonObject toJson() const override;
};

struct EConsultationReferral : Referral, ReferralWithExpiryDate
{
    QJsonObject toJson() const override;
};

// The body of a deletion of a referral or of an answer.
struct RecordDeletion : JsonSerializable
{
    ItemId recordId;
    Reference recordType;
    IdDocument patientId;
    QString authorOrganizationCode;

    QJsonObject toJson() const override;
};

// The record types of a deletion.
inline Reference eConsultationRecordType() { return {CodeSystem::RecordTypes, QStringLiteral("63.9")}; }
inline Reference referralAnswerRecordType() { return {CodeSystem::RecordTypes, QStringLiteral("64")}; }

// ---- listed referrals ----

struct ReferralListPatient
{
    IdDocument idDocument;
    PersonName name;
    QStringList contactInfo;
};

struct ReferralListItem
{
    ItemId referralId;
    QString version;
    QString type;
    Reference typeReference;
    ReferralStatus status = StatusOpen;
    DatePeriod validityPeriod;
    ReferralPriority priority;
    QString referralPurpose;
    MedicalService requestedService;
    ReferralListPatient patient;
    HealthWorker author;
    Organization authorOrganization;
    HealthWorker performer;
    Organization performerOrganization;

    // Fails with the message of an unexpected "status".
    static Checked<ReferralListItem> fromJson(const QJsonValue &value);
};

} // namespace Zuvelo

// The windows hand referral and patient ids on in signals.
Q_DECLARE_METATYPE(Zuvelo::ItemId)
Q_DECLARE_METATYPE(Zuvelo::IdDocument)
