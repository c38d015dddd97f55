/*
 * Packs each service operation into a request to the practice server and turns the answer into a
 * success with a body or a failure with an error text. The named operations differ only in method,
 * endpoint and expected status and go through sendRequest, which builds the request and passes it
 * to send. The picture upload builds a request of another shape but joins the same path at send.
 * There the time limit is applied and the answer runs through readResponse and then
 * toServiceResponse.
 */
#include "client/src/medicalrecord/medicalrecordclient.h"

#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace Zuvelo {

MedicalRecordManagerClient::MedicalRecordManagerClient(QObject *parent) : QObject(parent) {}

QString invalidServiceAnswerText()
{
    // The context is named by hand because a free function has no tr() of its own; the text must
    // stand under "QObject" in the translations.
    return QCoreApplication::translate("QObject", "Teenuse vastus on vigane.");
}

QString MedicalRecordManagerClient::methodText(HttpMethod method)
{
    switch (method) {
    case Get:
        return QStringLiteral("GET");
    case Post:
        return QStringLiteral("POST");
    case Delete:
        return QStringLiteral("DELETE");
    }
    // Reached only by a value outside the enumeration, which yields an empty method name.
    return QString();
}

Data::Request MedicalRecordManagerClient::createRequest(HttpMethod method, const QString &endpoint,
                                                        const QJsonObject &body)
{
    Data::Request request(Data::MedicalRecordManagerRequest, QString());
    request.setParameter(QStringLiteral("httpMethod"), QVariant(methodText(method)));
    request.setParameter(QStringLiteral("endpoint"), QVariant(endpoint));
    // The body travels as compact JSON bytes, and an empty object as "{}", so the parameter is
    // present for calls without content too.
    request.setParameter(QStringLiteral("requestBody"), QVariant(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    return request;
}

// Does not fail on a poor answer: a missing or non-numeric status becomes 0, and a body that is
// not a JSON object, such as an array or broken text, becomes an empty object.
MedicalRecordManagerClient::RawResponse MedicalRecordManagerClient::readResponse(const Data::Response &response)
{
    RawResponse raw;
    raw.statusCode = response.parameter(QStringLiteral("statusCode")).toInt();
    raw.body = QJsonDocument::fromJson(response.parameter(QStringLiteral("responseBody")).toByteArray()).object();
    return raw;
}

MedicalRecordManagerClient::ServiceResponse MedicalRecordManagerClient::toServiceResponse(const RawResponse &raw,
                                                                                          int expectedStatus)
{
    ServiceResponse result;
    // Equality, not a range: a 200 where 201 is expected counts as a failure, and the body then
    // goes into the error text instead of the result.
    result.ok = raw.statusCode == expectedStatus;
    if (result.ok)
        result.body = raw.body;
    else
        result.error = QString::fromUtf8(QJsonDocument(raw.body).toJson(QJsonDocument::Compact));
    return result;
}

// The limit is read when the call is sent, so a later setTimeout affects only later calls.
Future<MedicalRecordManagerClient::ServiceResponse> MedicalRecordManagerClient::send(const Data::Request &request,
                                                                                      int expectedStatus)
{
    Socket *socket = Socket::instance();
    // Without a socket the caller still gets a finished future: the default status 0 matches no
    // expected status used here, so the result is a failure with the error "{}".
    if (!socket)
        return Future<ServiceResponse>::ready(toServiceResponse(RawResponse(), expectedStatus));
    // Without a limit the practice server answers when the service has; a lost link ends the call.
    return socket->send(request, m_timeoutMs).then([expectedStatus](const Data::Response &response) {
        // Captures the status alone and not the client, so the answer can still be converted after
        // the client is gone.
        return toServiceResponse(readResponse(response), expectedStatus);
    });
}

Future<MedicalRecordManagerClient::ServiceResponse>
MedicalRecordManagerClient::sendRequest(HttpMethod method, const QString &endpoint, const QJsonObject &body,
                                        int expectedStatus)
{
    return send(createRequest(method, endpoint, body), expectedStatus);
}

// Carries a flag, the session id and the raw file bytes in place of method, endpoint and JSON
// body, which is why it bypasses createRequest.
Future<MedicalRecordManagerClient::ServiceResponse> MedicalRecordManagerClient::uploadEConsultImage(const QString &sessionId,
                                                                                                     const QByteArray &file)
{
    Data::Request request(Data::MedicalRecordManagerRequest, QString());
    request.setParameter(QStringLiteral("eConsultImage"), QVariant(true));
    request.setParameter(QStringLiteral("sessionId"), QVariant(sessionId));
    request.setParameter(QStringLiteral("file"), QVariant(file));
    return send(request, 200);
}

// Defines one member function per line below. The endpoint must be a string literal, as
// QStringLiteral accepts nothing else, and each name needs its declaration in the class.
#define ZUVELO_OPERATION(name, method, endpoint, status)                                                  \
    Future<MedicalRecordManagerClient::ServiceResponse> MedicalRecordManagerClient::name(const QJsonObject &body) \
    {                                                                                                      \
        return sendRequest(method, QStringLiteral(endpoint), body, status);                              \
    }

// The submissions expect 201, the queries, the deletions and the image session 200. The deletions
// name their target in the body, so they take one like the others.
ZUVELO_OPERATION(queryRecord, Post, "/v1/record/query", 200)
ZUVELO_OPERATION(queryMedicalResources, Post, "/v1/medical-resource/query", 200)
ZUVELO_OPERATION(queryMedicalResourceDoctors, Post, "/v1/medical-resource/query/doctors", 200)
ZUVELO_OPERATION(submitMedicalResource, Post, "/v1/medical-resource/submission", 201)
ZUVELO_OPERATION(deleteMedicalResource, Delete, "/v1/medical-resource/submission", 200)
ZUVELO_OPERATION(queryOrganizationReferrals, Post, "/v1/referral/list-query/organization", 200)
ZUVELO_OPERATION(queryPatientReferrals, Post, "/v1/referral/list-query/patient", 200)
ZUVELO_OPERATION(submitAmbulatoryReferral, Post, "/v1/referral/submission/ambulatory", 201)
ZUVELO_OPERATION(submitAnalysisReferral, Post, "/v1/referral/submission/analysis", 201)
ZUVELO_OPERATION(submitEConsultationReferral, Post, "/v1/referral/submission/e-consultation", 201)
ZUVELO_OPERATION(submitExaminationReferral, Post, "/v1/referral/submission/examination", 201)
ZUVELO_OPERATION(submitHospitalReferral, Post, "/v1/referral/submission/hospital", 201)
ZUVELO_OPERATION(submitProcedureReferral, Post, "/v1/referral/submission/procedure", 201)
ZUVELO_OPERATION(deleteReferral, Delete, "/v1/referral/submission", 200)
ZUVELO_OPERATION(queryReferralAnswers, Post, "/v1/referral-answer/list-query", 200)
ZUVELO_OPERATION(submitEConsultationAnswer, Post, "/v1/referral-answer/submission/e-consultation", 201)
ZUVELO_OPERATION(deleteReferralAnswer, Delete, "/v1/referral-answer/submission", 200)
ZUVELO_OPERATION(createEConsultImageSession, Post, "/v1/e-consult-images/session", 200)

#undef ZUVELO_OPERATION

Future<MedicalRecordManagerClient::ServiceResponse> MedicalRecordManagerClient::deleteEConsultImageSession(const QString &sessionId)
{
    // Here the session is named in the path, so the body stays an empty object.
    return sendRequest(Delete, QStringLiteral("/v1/e-consult-images/session/") + sessionId, QJsonObject(), 200);
}

} // namespace Zuvelo
