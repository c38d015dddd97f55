/*
 * Declares the data sent and received about referral answers and the two managers that carry it,
 * one for reading the list and one for changing what the service holds. A caller fills a query, an
 * answer or a deletion, passes it to a manager and checks success in the struct that the future
 * delivers.
 */
#pragma once

// The answers to referrals: the list of one referral's answers, the submission of an
// e-consultation's answer and the deletion of an answer.

#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "client/src/medicalrecord/servicejson.h"

#include <QDateTime>
#include <QObject>

namespace Zuvelo {

struct ReferralAnswerQuery
{
    QString inquirerOrganizationCode;
    IdDocument patientId;
    ItemId referralId;
    DatePeriod answerSubmissionPeriod; // written only when both dates are valid

    QJsonObject toJson() const;
};

// Describes an answer without its content; the document itself is asked for separately, with
// answerId as the record id.
struct ReferralAnswerListItem
{
    ItemId answerId;
    QDateTime submissionDateTime;
    HealthWorker author;
    Organization authorOrganization;

    static ReferralAnswerListItem fromJson(const QJsonValue &value);
};

// The values index the table of service names in the source file, so they have to run from 0
// without gaps and in the table's order.
enum EConsultationDecisionType {
    DecisionEConsultation = 0,
    DecisionAdmissionWithin7Days = 1,
    DecisionAdmissionWithin8And42Days = 2,
    DecisionAdmissionMoreThan42DaysLater = 3,
    DecisionUnsuitableReferral = 4,
    DecisionReferredToHospitalCare = 5,
    DecisionReferredToDayCare = 6,
};
Checked<QString> decisionTypeName(int type);

struct EConsultationDecision
{
    QString explanation;
    // A plain int, so a number outside the enum can be stored here; it is noticed only when the
    // answer is written as JSON.
    int type = DecisionEConsultation;
};

struct EConsultationAnswer
{
    ItemId referralId;
    ReferralPatient patient;
    Organization authorOrganization;
    EConsultationDecision decision;
    QString notes;

    // Fails with the message of a decision type outside its table.
    Checked<QJsonObject> toJson() const;
};

class ReferralAnswerQueryManager : public QObject
{
    Q_OBJECT

public:
    // On success an empty list is a valid result; on failure answers stays empty and errorMessage
    // tells why.
    struct ListQueryResponse
    {
        bool success = false;
        QList<ReferralAnswerListItem> answers;
        QString errorMessage;
    };

    ReferralAnswerQueryManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<ListQueryResponse> queryAnswers(const ReferralAnswerQuery &query);

private:
    // Not owned: the manager neither deletes the client nor becomes its parent, so the client has
    // to outlive the calls made here.
    MedicalRecordManagerClient *m_client;
};

class ReferralAnswerStateManager : public QObject
{
    Q_OBJECT

public:
    struct SubmissionResponse
    {
        bool success = false;
        ItemId answerId;
        QString errorMessage;
    };
    using DeletionResponse = DeletionResult;

    ReferralAnswerStateManager(MedicalRecordManagerClient *client, QObject *parent = nullptr);

    Future<SubmissionResponse> submitEConsultationAnswer(const EConsultationAnswer &answer);
    Future<DeletionResponse> deleteAnswer(const RecordDeletion &deletion);

private:
    MedicalRecordManagerClient *m_client;
};

} // namespace Zuvelo
