#pragma once

// The answer of a clinic to an e-consultation addressed to it: who answers, the patient named in
// the referral document, the decision with its explanation and notes; sent once the service
// says the referral has no answer yet.

#include "client/src/kit/persistentdialog.h"
#include "client/src/medicalrecord/referralanswers.h"
#include "data/records/user.h"

namespace Ui {
class EConsultAnswerCreationDialog;
}

namespace Zuvelo {

class LoadingDialog;

class EConsultAnswerCreationDialog : public PersistentDialog
{
    Q_OBJECT

public:
    EConsultAnswerCreationDialog(ReferralAnswerStateManager *answerStates, ReferralAnswerQueryManager *answerQueries,
                                 QWidget *parent = nullptr);
    ~EConsultAnswerCreationDialog() override;

    void setReferralXmlData(const QByteArray &referralXmlData);
    void setAuthorOrganization(const Organization &organization);
    void setAuthor(const Data::User &author);

    // The answer as the form holds it now.
    EConsultationAnswer answer() const;
    void submitAnswer();

signals:
    void answerSubmitted();
    void foundAlreadyAnsweredReferral();
    void referralXmlDataChanged();
    void authorOrganizationChanged();
    void authorChanged();

private:
    void showReferral();
    void showAuthor();
    void showOrganization();
    void send(const EConsultationAnswer &answer);

    Ui::EConsultAnswerCreationDialog *ui;
    ReferralAnswerStateManager *m_answerStates;
    ReferralAnswerQueryManager *m_answerQueries;
    LoadingDialog *m_loading;
    QByteArray m_referralXml;
    Organization m_organization;
    Data::User m_author;
    ReferralPatient m_patient;
    ItemId m_referralId;
};

} // namespace Zuvelo
