/*
 * Turns queries, submissions and deletions into JSON bodies, passes them to the client and maps
 * each answer onto a typed result. The two managers hold nothing but a borrowed client pointer,
 * and the conversions work on their arguments alone. Lists share one path: toResponse checks the
 * answer, then builds each element through its type's fromJson. The continuations capture nothing,
 * so no manager state is involved once a request has been sent.
 */
#include "client/src/medicalrecord/medicalresources.h"

#include "client/src/medicalrecord/servicejson.h"

namespace Zuvelo {

// Empty filters are left out instead of being sent as empty values. A query with just the inquirer
// set gives a body with the one key inquirerOrganizationCode.
QJsonObject MedicalResourceQuery::toJson() const
{
    QJsonObject body{{QStringLiteral("inquirerOrganizationCode"), inquirerOrganizationCode}};
    if (!services.isEmpty()) {
        QJsonArray list;
        for (const MedicalService &service : services)
            list.append(service.toJson());
        body.insert(QStringLiteral("services"), list);
    }
    if (!resourceOrganizationCode.isEmpty())
        body.insert(QStringLiteral("resourceOrganizationCode"), resourceOrganizationCode);
    return body;
}

// Lenient by Qt's JSON rules: a value that is no object reads as an empty one, an absent name as
// an empty string and absent services as no elements. One incomplete entry therefore doesn't fail
// the whole list.
MedicalResourcesListItem MedicalResourcesListItem::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    MedicalResourcesListItem item;
    item.resourceId = ItemId::fromJson(object.value(QLatin1String("resourceId")));
    item.resourceName = object.value(QLatin1String("resourceName")).toString();
    item.organization = Organization::fromJson(object.value(QLatin1String("organization")));
    for (const QJsonValue &service : object.value(QLatin1String("services")).toArray())
        item.services.append(MedicalService::fromJson(service));
    return item;
}

// The braces fill the members in declared order, so a member added to the struct needs its place
// here too.
Practitioner Practitioner::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return {object.value(QLatin1String("healthWorkerCode")).toString(),
            PersonName::fromJson(object.value(QLatin1String("name")))};
}

MedicalResourceQueryManager::MedicalResourceQueryManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

// T needs a static fromJson taking a QJsonValue. The template's body is visible in this source
// file alone, so a new element type has to be used here or explicitly instantiated here.
template <class T>
MedicalResourceQueryManager::Response<T>
MedicalResourceQueryManager::toResponse(const MedicalRecordManagerClient::ServiceResponse &response, const char *key)
{
    Response<T> result;
    if (!response.ok) {
        result.errorMessage = response.error;
        return result;
    }
    QJsonArray list;
    // An answer can be ok and still lack the list under `key`. That counts as a failure with a
    // general text, not as an empty list.
    if (!readRequiredArray(response.body, key, &list)) {
        result.errorMessage = invalidServiceAnswerText();
        return result;
    }
    // Set after both checks, so a failed result carries no items, while a success with no items
    // means that nothing was found.
    result.success = true;
    for (const QJsonValue &element : list)
        result.items.append(T::fromJson(element));
    return result;
}

Future<MedicalResourceQueryManager::Response<MedicalResourcesListItem>>
MedicalResourceQueryManager::queryResources(const MedicalResourceQuery &query)
{
    return m_client->queryMedicalResources(query.toJson()).then([](const MedicalRecordManagerClient::ServiceResponse &response) {
        return toResponse<MedicalResourcesListItem>(response, "resources");
    });
}

// Static, so the body can be built without a manager or a client.
QJsonObject MedicalResourceQueryManager::doctorsBody(const ItemId &resourceId)
{
    return {{QStringLiteral("resourceId"), resourceId.toJson()}};
}

Future<MedicalResourceQueryManager::Response<Practitioner>> MedicalResourceQueryManager::queryDoctors(const ItemId &resourceId)
{
    return m_client->queryMedicalResourceDoctors(doctorsBody(resourceId))
        .then([](const MedicalRecordManagerClient::ServiceResponse &response) {
            return toResponse<Practitioner>(response, "doctors");
        });
}

QJsonObject MedicalResourceSubmission::toJson() const
{
    return {{QStringLiteral("resourceName"), resourceName},
            {QStringLiteral("service"), service.toJson()},
            {QStringLiteral("organization"), organization.toJson()}};
}

// The organisation goes as its bare code here, whereas a submission sends the whole organisation
// object.
QJsonObject MedicalResourceDeletion::toJson() const
{
    return {{QStringLiteral("resourceId"), resourceId.toJson()},
            {QStringLiteral("resourceName"), resourceName},
            {QStringLiteral("resourceOrganizationCode"), resourceOrganizationCode}};
}

MedicalResourceRequestManager::MedicalResourceRequestManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

// The key and the member pointer tell the shared helper which field of the answer belongs in which
// member of the result.
Future<MedicalResourceRequestManager::SubmissionResponse>
MedicalResourceRequestManager::submitResource(const MedicalResourceSubmission &submission)
{
    return m_client->submitMedicalResource(submission.toJson()).then([](const MedicalRecordManagerClient::ServiceResponse &response) {
        return toSubmissionResult(response, "resourceId", &SubmissionResponse::resourceId);
    });
}

Future<MedicalResourceRequestManager::DeletionResponse>
MedicalResourceRequestManager::deleteResource(const MedicalResourceDeletion &deletion)
{
    return m_client->deleteMedicalResource(deletion.toJson()).then(&toDeletionResult);
}

} // namespace Zuvelo
