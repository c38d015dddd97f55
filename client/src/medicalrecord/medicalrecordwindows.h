#pragma once

// Where the medical-record windows are opened from: each opener owns one service client (every
// call ends after a minute) with the managers its windows need, all children of the opener's
// parent window, and keeps its windows for the next opening.

#include "client/src/medicalrecord/referralrecords.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;
namespace Data {
class Patient;
}

namespace Zuvelo {

class EConsultAnswerCreationDialog;
class MedicalRecordManagerClient;
class MedicalResourceQueryManager;
class MedicalResourceRequestManager;
class OrganizationEConsultListDialog;
class OrganizationEConsultResourcesDialog;
class PatientReferralsDialog;
class RecordQueryManager;
class ReferralAnswerQueryManager;
class ReferralAnswerStateManager;
class ReferralAnswersDialog;
class ReferralCreationDialog;
class ReferralQueryManager;
class ReferralStateManager;

// The inquiring organisation of every window: the clinic whose data appear on documents.
Organization issuerOrganization();

// The main window's e-consultation windows: the organisation's list with its answers view and
// answer editor, and the organisation's services.
class EConsultWindows : public QObject
{
    Q_OBJECT

public:
    explicit EConsultWindows(QWidget *mainWindow);
    ~EConsultWindows() override;

    // The main window's one opener, made on first use.
    static EConsultWindows *of(QWidget *mainWindow);

    // Modal; return when the window is closed.
    void openList();
    void openResources();

    OrganizationEConsultListDialog *listDialog();
    ReferralAnswersDialog *answersDialog();
    OrganizationEConsultResourcesDialog *resourcesDialog();

private:
    void showAnswers(const ItemId &referralId, const IdDocument &patientId);
    void createAnswer(const QByteArray &referralXmlData);

    QWidget *m_mainWindow;
    MedicalRecordManagerClient *m_client;
    RecordQueryManager *m_records;
    ReferralQueryManager *m_referralQueries;
    ReferralAnswerQueryManager *m_answerQueries;
    ReferralAnswerStateManager *m_answerStates;
    MedicalResourceQueryManager *m_resourceQueries;
    MedicalResourceRequestManager *m_resourceRequests;
    QPointer<OrganizationEConsultListDialog> m_list;
    QPointer<ReferralAnswersDialog> m_answers;
    QPointer<OrganizationEConsultResourcesDialog> m_resources;
};

// A patient's referrals and their answers, as the patient's documents panel and the bill
// editor open them.
class PatientReferralWindows : public QObject
{
    Q_OBJECT

public:
    explicit PatientReferralWindows(QWidget *parent);
    ~PatientReferralWindows() override;

    // The patient's referrals, modal.
    void open(const Data::Patient &patient);
    // In choice mode: the chosen referral's id, none when the window was closed without one.
    std::optional<ItemId> choose(const Data::Patient &patient);

    PatientReferralsDialog *referralsDialog();
    ReferralAnswersDialog *answersDialog();

private:
    void prepare(const Data::Patient &patient);
    void showAnswers(const ItemId &referralId, const IdDocument &patientId);

    QWidget *m_parent;
    MedicalRecordManagerClient *m_client;
    RecordQueryManager *m_records;
    ReferralQueryManager *m_referralQueries;
    ReferralStateManager *m_referralStates;
    ReferralAnswerQueryManager *m_answerQueries;
    ReferralAnswerStateManager *m_answerStates;
    QPointer<PatientReferralsDialog> m_referrals;
    QPointer<ReferralAnswersDialog> m_answers;
};

// The referral window for a patient, as the patient's documents panel and the treatment card
// open it: its own client and managers, the signed-in user (a resident as the doctor), the
// current clinic; deleted when closed. `created` runs after a referral was sent. Null when the
// user may not submit referrals (canSubmitReferrals) or the patient has no contact data to
// write a referral with (the user was told).
ReferralCreationDialog *openReferralCreation(QWidget *parent, const Data::Patient &patient,
                                             const std::function<void(const ItemId &)> &created = {});

// The bill editor's referral picker (the application hands it to the bills area): the number
// (extension) of the referral chosen for the bill; none when none was chosen. The service client
// and its managers are made on the first choice and kept by the parent for the next.
std::optional<QString> pickReferralNumber(QWidget *parent, const Data::Patient &patient);

} // namespace Zuvelo
