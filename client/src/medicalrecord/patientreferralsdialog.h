#pragma once

// The referrals and e-consultations the medical-record service holds for one patient, by
// submission period and kind: opened as documents, their answers asked for, deleted by their
// authors. In choice mode the bill editor picks the referral whose number goes on the bill.

#include "client/src/kit/persistentdialog.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <optional>

namespace Ui {
class PatientReferralsDialog;
}

namespace Zuvelo {

class LoadingDialog;
class PatientReferralsTableModel;
class RecordQueryManager;
class ReferralQueryManager;
class ReferralStateManager;
class XmlPresenter;

class PatientReferralsDialog : public PersistentDialog
{
    Q_OBJECT

public:
    PatientReferralsDialog(ReferralQueryManager *referralQueries, ReferralStateManager *referralStates,
                           RecordQueryManager *records, QWidget *parent = nullptr);
    ~PatientReferralsDialog() override;

    void setPatient(const Data::Patient &patient);
    void setUser(const Data::User &user);
    void setOrganizationCode(const QString &code);
    void setChoiceMode(bool choice);
    std::optional<ItemId> chosenReferralId() const { return m_chosen; }

    void inquireReferrals();
    void openSelectedReferral();
    void requestAnswers();
    void deleteSelectedReferral();

signals:
    void answersListRequested(const Zuvelo::ItemId &referralId, const Zuvelo::IdDocument &patientId);
    void dialogOpened();
    void userChanged();
    void patientChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPatientInfo();
    void updateButtons();
    void setLastQueryTime();
    // The last 180 days up to today, and no date after today.
    void setDefaultPeriod(const QDate &today);
    // The selected referral and its model row; a warning when no row is selected.
    std::optional<std::pair<int, ReferralListItem>> selectedReferral();

    Ui::PatientReferralsDialog *ui;
    PatientReferralsTableModel *m_model;
    LoadingDialog *m_loading;
    XmlPresenter *m_presenter;
    ReferralQueryManager *m_referralQueries;
    ReferralStateManager *m_referralStates;
    RecordQueryManager *m_records;
    Data::Patient m_patient;
    Data::User m_user;
    QString m_organizationCode;
    bool m_choiceMode = false;
    std::optional<ItemId> m_chosen;
    QDate m_periodDay;
};

} // namespace Zuvelo
