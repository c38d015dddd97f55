/*
 * Declares two asynchronous managers over a shared kind of service client: one reads lists, the
 * other changes what the service holds. A caller fills a query struct or a referral record, passes
 * it to a manager and gets a Future of a typed response. Static converters build the list and
 * submission responses from the client's raw answers.
 */
#pragma once

// Referral lists of an organisation and of a patient, and the submission and deletion of
// referrals of the six kinds.

#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "client/src/medicalrecord/servicejson.h"

#include <QObject>

namespace Zuvelo {

struct OrganizationReferralQuery
{
    QString inquirerOrganizationCode;
    // When this list, the statuses or the services are empty, the key is left out of the request.
    QList<ReferralType> referralTypes;
    DatePeriod referralSubmissionPeriod;
    QList<ReferralStatus> referralStatuses;
    QList<MedicalService> services;

    // Fails with the message of a kind or a status outside its table.
    Checked<QJsonObject> toJson() const;
};

struct PatientReferralQuery
{
    QString inquirerOrganizationCode;
    IdDocument patientId;
    QList<ReferralType> referralTypes;
    DatePeriod referralSubmissionPeriod;
    QList<ReferralStatus> referralStatuses;
    QString referrerHealthWorkerCode;

    // Fails like the organisation query on a kind or a status without a name; the value must not
    // be sent then.
    Checked<QJsonObject> toJson() const;
};

class ReferralQueryManager : public QObject
{
    Q_OBJECT

public:
    // A list is whole or absent: success with no referrals means the service listed none, while a
    // failure has an empty list and its reason in errorMessage.
    struct ListQueryResponse
    {
        bool success = false;
        QList<ReferralListItem> referrals;
        QString errorMessage;
    };

    ReferralQueryManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<ListQueryResponse> queryOrganizationReferrals(const OrganizationReferralQuery &query);
    Future<ListQueryResponse> queryPatientReferrals(const PatientReferralQuery &query);

    static ListQueryResponse toListQueryResponse(const MedicalRecordManagerClient::ServiceResponse &response);

private:
    // Stored as given and not owned, so it must outlive the calls made through this manager.
    MedicalRecordManagerClient *m_client;
};

class ReferralStateManager : public QObject
{
    Q_OBJECT

public:
    struct SubmissionResponse
    {
        bool success = false;
        ItemId referralId;
        QString errorMessage;
    };
    using DeletionResponse = DeletionResult;

    ReferralStateManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<SubmissionResponse> submitAmbulatoryReferral(const AmbulatoryReferral &referral);
    Future<SubmissionResponse> submitAnalysisReferral(const AnalysisReferral &referral);
    Future<SubmissionResponse> submitEConsultationReferral(const EConsultationReferral &referral);
    Future<SubmissionResponse> submitExaminationReferral(const ExaminationReferral &referral);
    Future<SubmissionResponse> submitHospitalReferral(const HospitalReferral &referral);
    Future<SubmissionResponse> submitProcedureReferral(const ProcedureReferral &referral);
    Future<DeletionResponse> deleteReferral(const RecordDeletion &deletion);

    static SubmissionResponse toSubmissionResponse(const MedicalRecordManagerClient::ServiceResponse &response);

private:
    using Operation = Future<MedicalRecordManagerClient::ServiceResponse> (MedicalRecordManagerClient::*)(const QJsonObject &);
    // Operation points to a client method, which lets one function serve the six public
    // submissions. The referral is taken by its base class, so toJson has to stay virtual or the
    // fields of the kind would be lost.
    Future<SubmissionResponse> submit(const Referral &referral, Operation operation);

    MedicalRecordManagerClient *m_client;
};

} // namespace Zuvelo
