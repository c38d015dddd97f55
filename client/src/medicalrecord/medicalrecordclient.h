#pragma once

// The one place that knows how a call of the national medical-record service travels: wrapped
// in request 215 to the practice server, which performs the HTTP call and answers with the
// status code and the body. Success is the expected status code and nothing else.

#include "client/lib/future/future.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QJsonObject>
#include <QObject>

namespace Zuvelo {

class MedicalRecordManagerClient : public QObject
{
    Q_OBJECT

public:
    enum HttpMethod { Get = 0, Post = 1, Delete = 2 };

    struct RawResponse
    {
        int statusCode = 0;
        QJsonObject body;
    };

    struct ServiceResponse
    {
        bool ok = false;
        QJsonObject body;  // when ok
        QString error;     // when not: the answer's body object as compact JSON, "{}" without one
    };

    explicit MedicalRecordManagerClient(QObject *parent = nullptr);

    // A limit for every call of this client; 0 (the default) waits until the server answers or
    // the link is lost. The windows' clients end each call after a minute.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }
    static constexpr int WindowTimeoutMs = 60000;

    Future<ServiceResponse> queryRecord(const QJsonObject &body);
    Future<ServiceResponse> queryMedicalResources(const QJsonObject &body);
    Future<ServiceResponse> queryMedicalResourceDoctors(const QJsonObject &body);
    Future<ServiceResponse> submitMedicalResource(const QJsonObject &body);
    Future<ServiceResponse> deleteMedicalResource(const QJsonObject &body);
    Future<ServiceResponse> queryOrganizationReferrals(const QJsonObject &body);
    Future<ServiceResponse> queryPatientReferrals(const QJsonObject &body);
    Future<ServiceResponse> submitAmbulatoryReferral(const QJsonObject &body);
    Future<ServiceResponse> submitAnalysisReferral(const QJsonObject &body);
    Future<ServiceResponse> submitEConsultationReferral(const QJsonObject &body);
    Future<ServiceResponse> submitExaminationReferral(const QJsonObject &body);
    Future<ServiceResponse> submitHospitalReferral(const QJsonObject &body);
    Future<ServiceResponse> submitProcedureReferral(const QJsonObject &body);
    Future<ServiceResponse> deleteReferral(const QJsonObject &body);
    Future<ServiceResponse> queryReferralAnswers(const QJsonObject &body);
    Future<ServiceResponse> submitEConsultationAnswer(const QJsonObject &body);
    Future<ServiceResponse> deleteReferralAnswer(const QJsonObject &body);
    Future<ServiceResponse> createEConsultImageSession(const QJsonObject &body);
    Future<ServiceResponse> deleteEConsultImageSession(const QString &sessionId);
    Future<ServiceResponse> uploadEConsultImage(const QString &sessionId, const QByteArray &file);

    Future<ServiceResponse> sendRequest(HttpMethod method, const QString &endpoint, const QJsonObject &body,
                                        int expectedStatus);

    static QString methodText(HttpMethod method);
    static Data::Request createRequest(HttpMethod method, const QString &endpoint, const QJsonObject &body);
    static RawResponse readResponse(const Data::Response &response);
    static ServiceResponse toServiceResponse(const RawResponse &raw, int expectedStatus);

private:
    Future<ServiceResponse> send(const Data::Request &request, int expectedStatus);

    int m_timeoutMs = 0;
};

// The managers' answers when an expected status came with a body that lacks what they need.
QString invalidServiceAnswerText();

} // namespace Zuvelo

