/*
 * Turns answer queries, submissions and deletions into JSON requests to the medical-record client,
 * and its replies into typed results. A manager call builds the body, hands it to the client and
 * maps the reply in a continuation, so the caller gets a future and reads any failure from the
 * delivered struct. The value types write and read their own JSON, and the managers keep nothing
 * but the client pointer between calls.
 */
#include "client/src/medicalrecord/referralanswers.h"

#include "client/src/medicalrecord/servicejson.h"

namespace Zuvelo {

namespace {
// Indexed by EConsultationDecisionType, so the order must follow the enumerator values: type 2
// reads admissionWithin8And42Days.
const char *const DecisionNames[] = {"eConsultation",
                                     "admissionWithin7Days",
                                     "admissionWithin8And42Days",
                                     "admissionMoreThan42DaysLater",
                                     "unsuitableReferral",
                                     "patientIsReferredToHospitalCare",
                                     "patientIsReferredToDayCare"};
} // namespace

QJsonObject ReferralAnswerQuery::toJson() const
{
    QJsonObject body{{QStringLiteral("inquirerOrganizationCode"), inquirerOrganizationCode},
                     {QStringLiteral("patientId"), patientId.toJson()},
                     {QStringLiteral("referralId"), referralId.toJson()}};
    // The period is optional: when either date is invalid the key is left out altogether, so a
    // half-filled period is not sent.
    if (answerSubmissionPeriod.startDate.isValid() && answerSubmissionPeriod.endDate.isValid())
        body.insert(QStringLiteral("answerSubmissionPeriod"), answerSubmissionPeriod.toJson());
    return body;
}

ReferralAnswerListItem ReferralAnswerListItem::fromJson(const QJsonValue &value)
{
    // A value that is not an object becomes an empty one here, so a malformed element gives an
    // item with an invalid submission time, not a failure of the whole list.
    const QJsonObject object = value.toObject();
    ReferralAnswerListItem item;
    item.answerId = ItemId::fromJson(object.value(QLatin1String("answerId")));
    item.submissionDateTime = QDateTime::fromString(object.value(QLatin1String("submissionDateTime")).toString(),
                                                    JsonDateTimeFormat);
    item.author = HealthWorker::fromJson(object.value(QLatin1String("author")));
    item.authorOrganization = Organization::fromJson(object.value(QLatin1String("authorOrganization")));
    return item;
}

Checked<QString> decisionTypeName(int type)
{
    // Both ends are checked before the table is indexed: 6 gives patientIsReferredToDayCare, while
    // -1 and 7 give an empty name and an error. A decision added at the end of the enum needs its
    // name in the table and this upper bound moved.
    if (type < 0 || type > DecisionReferredToDayCare)
        return {QString(), QStringLiteral("E-consultation decision type value '%1' is unexpected").arg(type)};
    return {QLatin1String(DecisionNames[type]), QString()};
}

Checked<QJsonObject> EConsultationAnswer::toJson() const
{
    // The body is built even when the type is refused, then with an empty type text, so a caller
    // has to check the result before using its value.
    const Checked<QString> type = decisionTypeName(decision.type);
    Checked<QJsonObject> result;
    result.error = type.error;
    result.value = {{QStringLiteral("referralId"), referralId.toJson()},
                    {QStringLiteral("patient"), patient.toJson()},
                    {QStringLiteral("authorOrganization"), authorOrganization.toJson()},
                    {QStringLiteral("decision"),
                     QJsonObject{{QStringLiteral("explanation"), decision.explanation}, {QStringLiteral("type"), type.value}}},
                    {QStringLiteral("notes"), notes}};
    return result;
}

ReferralAnswerQueryManager::ReferralAnswerQueryManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

Future<ReferralAnswerQueryManager::ListQueryResponse> ReferralAnswerQueryManager::queryAnswers(const ReferralAnswerQuery &query)
{
    return m_client->queryReferralAnswers(query.toJson()).then([](const MedicalRecordManagerClient::ServiceResponse &response) {
        ListQueryResponse result;
        QJsonArray list;
        if (!response.ok) {
            result.errorMessage = response.error;
        } else if (!readRequiredArray(response.body, "referralAnswers", &list)) {
            // The service answered, but without a usable referralAnswers array. That is reported
            // as a failure, so it is not mistaken for a referral that has no answers yet.
            result.errorMessage = invalidServiceAnswerText();
        } else {
            result.success = true;
            for (const QJsonValue &element : list)
                result.answers.append(ReferralAnswerListItem::fromJson(element));
        }
        return result;
    });
}

ReferralAnswerStateManager::ReferralAnswerStateManager(MedicalRecordManagerClient *client, QObject *parent)
    : QObject(parent), m_client(client)
{}

Future<ReferralAnswerStateManager::SubmissionResponse>
ReferralAnswerStateManager::submitEConsultationAnswer(const EConsultationAnswer &answer)
{
    const Checked<QJsonObject> body = answer.toJson();
    // A decision type without a name is not sent: the caller gets an already finished future
    // carrying the error, and handles it like a failure from the service.
    if (!body.ok()) {
        SubmissionResponse refused;
        refused.errorMessage = body.error;
        return Future<SubmissionResponse>::ready(refused);
    }
    return m_client->submitEConsultationAnswer(body.value).then([](const MedicalRecordManagerClient::ServiceResponse &response) {
        return toSubmissionResult(response, "answerId", &SubmissionResponse::answerId);
    });
}

Future<ReferralAnswerStateManager::DeletionResponse> ReferralAnswerStateManager::deleteAnswer(const RecordDeletion &deletion)
{
    return m_client->deleteReferralAnswer(deletion.toJson()).then(&toDeletionResult);
}

} // namespace Zuvelo
