/*
 * Turns typed referral queries and submissions into JSON calls of the medical-record client, and
 * the client's answers into result structs. A query's toJson checks its filters, the manager sends
 * the body only when that check passed, and a continuation parses the answer. Submissions of the
 * six kinds share one path, which checks the diagnoses before it writes the record. A filter or a
 * diagnosis frequency outside its table stops the call and comes back as an already finished
 * future of the usual response type, so a caller handles both sorts of failure in one place.
 */
#include "client/src/medicalrecord/referralmanagers.h"

#include "client/src/medicalrecord/referraltexts.h"
#include "client/src/medicalrecord/servicejson.h"

namespace Zuvelo {

namespace {

// Writes the kinds and the statuses of a filter; false with the message of the first value
// outside its table.
bool writeFilterLists(QJsonObject &body, const QList<ReferralType> &types, const QList<ReferralStatus> &statuses,
                      QString *error)
{
    // Names are gathered in local arrays and inserted only after both loops, so a failure leaves
    // the body with neither list. With a good kind and the status 9, for example, the error reads
    // "Referral status value '9' is unexpected" and the kind is not written either.
    QJsonArray typeNames;
    for (ReferralType type : types) {
        const Checked<QString> name = referralTypeName(type);
        if (!name.ok()) {
            *error = name.error;
            return false;
        }
        typeNames.append(name.value);
    }
    QJsonArray statusNames;
    for (ReferralStatus status : statuses) {
        const Checked<QString> name = referralStatusToString(status);
        if (!name.ok()) {
            *error = name.error;
            return false;
        }
        statusNames.append(name.value);
    }
    // An empty list leaves its key out, so the body carries no empty array for it.
    if (!typeNames.isEmpty())
        body.insert(QStringLiteral("referralTypes"), typeNames);
    if (!statusNames.isEmpty())
        body.insert(QStringLiteral("referralStatuses"), statusNames);
    return true;
}

// Gives a check that failed before the call the same shape as a service failure. Response must
// have an errorMessage; its success flag keeps the default, which is false in the structs used
// here.
template <class Response>
Future<Response> failedAtOnce(const QString &error)
{
    Response response;
    response.errorMessage = error;
    return Future<Response>::ready(response);
}

} // namespace

Checked<QJsonObject> OrganizationReferralQuery::toJson() const
{
    Checked<QJsonObject> result;
    QJsonObject &body = result.value;
    body.insert(QStringLiteral("inquirerOrganizationCode"), inquirerOrganizationCode);
    body.insert(QStringLiteral("referralSubmissionPeriod"), referralSubmissionPeriod.toJson());
    // The return value is not needed: the message lands in result.error, and the managers test
    // ok() before they use the body. After a failure the value is incomplete and must not be sent.
    writeFilterLists(body, referralTypes, referralStatuses, &result.error);
    if (!services.isEmpty()) {
        QJsonArray list;
        for (const MedicalService &service : services)
            list.append(service.toJson());
        body.insert(QStringLiteral("services"), list);
    }
    return result;
}

Checked<QJsonObject> PatientReferralQuery::toJson() const
{
    Checked<QJsonObject> result;
    QJsonObject &body = result.value;
    body.insert(QStringLiteral("inquirerOrganizationCode"), inquirerOrganizationCode);
    body.insert(QStringLiteral("patientId"), patientId.toJson());
    body.insert(QStringLiteral("referralSubmissionPeriod"), referralSubmissionPeriod.toJson());
    writeFilterLists(body, referralTypes, referralStatuses, &result.error);
    // The health worker is optional and is left out without a code, whereas the organisation code,
    // the patient and the period are written as they stand.
    if (!referrerHealthWorkerCode.isEmpty())
        body.insert(QStringLiteral("referrerHealthWorkerCode"), referrerHealthWorkerCode);
    return result;
}

ReferralQueryManager::ReferralQueryManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

// Continuation of both list queries; being static, it does not touch the manager when the answer
// arrives.
ReferralQueryManager::ListQueryResponse
ReferralQueryManager::toListQueryResponse(const MedicalRecordManagerClient::ServiceResponse &response)
{
    ListQueryResponse result;
    if (!response.ok) {
        result.errorMessage = response.error;
        return result;
    }
    QJsonArray list;
    // An answer reported as ok still fails here when the array cannot be read, so a caller does
    // not mistake it for an empty list.
    if (!readRequiredArray(response.body, "referrals", &list)) {
        result.errorMessage = invalidServiceAnswerText();
        return result;
    }
    for (const QJsonValue &element : list) {
        const Checked<ReferralListItem> item = ReferralListItem::fromJson(element);
        if (!item.ok()) {
            // One referral the list cannot show makes the whole list a failure with its reason.
            result.referrals.clear();
            result.errorMessage = item.error;
            return result;
        }
        result.referrals.append(item.value);
    }
    // Set only after the last item was read, so the early returns above leave success at its
    // default of false.
    result.success = true;
    return result;
}

Future<ReferralQueryManager::ListQueryResponse> ReferralQueryManager::queryOrganizationReferrals(const OrganizationReferralQuery &query)
{
    const Checked<QJsonObject> body = query.toJson();
    if (!body.ok())
        return failedAtOnce<ListQueryResponse>(body.error);
    return m_client->queryOrganizationReferrals(body.value).then(&ReferralQueryManager::toListQueryResponse);
}

Future<ReferralQueryManager::ListQueryResponse> ReferralQueryManager::queryPatientReferrals(const PatientReferralQuery &query)
{
    const Checked<QJsonObject> body = query.toJson();
    if (!body.ok())
        return failedAtOnce<ListQueryResponse>(body.error);
    return m_client->queryPatientReferrals(body.value).then(&ReferralQueryManager::toListQueryResponse);
}

ReferralStateManager::ReferralStateManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

ReferralStateManager::SubmissionResponse
ReferralStateManager::toSubmissionResponse(const MedicalRecordManagerClient::ServiceResponse &response)
{
    // The key and the member pointer tell the shared helper where the new referral's id stands in
    // the answer and which field receives it.
    return toSubmissionResult(response, "referralId", &SubmissionResponse::referralId);
}

// The record is turned into JSON before this method returns, so the caller's referral need not
// outlive the call.
Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submit(const Referral &referral, Operation operation)
{
    // Has to come before toJson, which cannot report a bad frequency and would write an empty text
    // for it. A referral whose main diagnosis has the frequency -1 is therefore not sent.
    const QString error = referral.jsonError();
    if (!error.isEmpty())
        return failedAtOnce<SubmissionResponse>(error);
    // Through the base, toJson writes the whole kind.
    return (m_client->*operation)(referral.toJson()).then(&ReferralStateManager::toSubmissionResponse);
}

// This method and the five below differ only in the client operation they pass. The operation must
// fit the kind by hand: it takes plain JSON, so the compiler would accept a wrong pairing.
Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submitAmbulatoryReferral(const AmbulatoryReferral &referral)
{
    return submit(referral, &MedicalRecordManagerClient::submitAmbulatoryReferral);
}

Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submitAnalysisReferral(const AnalysisReferral &referral)
{
    return submit(referral, &MedicalRecordManagerClient::submitAnalysisReferral);
}

Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submitEConsultationReferral(const EConsultationReferral &referral)
{
    return submit(referral, &MedicalRecordManagerClient::submitEConsultationReferral);
}

Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submitExaminationReferral(const ExaminationReferral &referral)
{
    return submit(referral, &MedicalRecordManagerClient::submitExaminationReferral);
}

Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submitHospitalReferral(const HospitalReferral &referral)
{
    return submit(referral, &MedicalRecordManagerClient::submitHospitalReferral);
}

Future<ReferralStateManager::SubmissionResponse> ReferralStateManager::submitProcedureReferral(const ProcedureReferral &referral)
{
    return submit(referral, &MedicalRecordManagerClient::submitProcedureReferral);
}

// A deletion's toJson returns a plain object, not a checked one, so unlike a submission there is
// no early failure.
Future<ReferralStateManager::DeletionResponse> ReferralStateManager::deleteReferral(const RecordDeletion &deletion)
{
    return m_client->deleteReferral(deletion.toJson()).then(&toDeletionResult);
}

} // namespace Zuvelo
