#pragma once

// The e-consultation referrals addressed to the user's organisation, by receiving period and
// service, in three tabs by state: opened as documents, handed on to be answered, their answers
// asked for, and the patient's pictures opened in the national image bank.

#include "client/src/kit/hooktable.h"
#include "client/src/kit/persistentdialog.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "data/records/user.h"

#include <functional>
#include <optional>

class QTableView;

namespace Ui {
class OrganizationEConsultListDialog;
}

namespace Zuvelo {

class LoadingDialog;
class OrganizationEConsultsTableDelegate;
class OrganizationEConsultsTableModel;
class RecordQueryManager;
class ReferralQueryManager;
class ServicesModel;
class XmlPresenter;

class OrganizationEConsultListDialog : public PersistentDialog
{
    Q_OBJECT

public:
    OrganizationEConsultListDialog(ReferralQueryManager *referralQueries, RecordQueryManager *records,
                                   QWidget *parent = nullptr);
    ~OrganizationEConsultListDialog() override;

    void setUser(const Data::User &user);
    void setOrganizationCode(const QString &code);
    void inquireReferrals();

    void openSelectedReferral();
    void answerSelectedReferral();
    void requestAnswers();
    void openImageBank();

    // Whether the current clinic has an image-bank account; the application tells it (none: no).
    static void setImageBankAccountCheck(std::function<bool()> check);

signals:
    void answerCreationRequested(const QByteArray &referralXmlData);
    void answersListRequested(const Zuvelo::ItemId &referralId, const Zuvelo::IdDocument &patientId);
    void dialogOpened();
    void userChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void open();
    void updateButtons();
    void distribute(const QList<ReferralListItem> &referrals);
    QTableView *currentTable() const;
    std::optional<ReferralListItem> selectedReferral() const;
    // The selected referral's clinical document for `done`; none after a warning or an error.
    void fetchSelectedDocument(const std::function<void(const QByteArray &)> &done);

    Ui::OrganizationEConsultListDialog *ui;
    ReferralQueryManager *m_referralQueries;
    RecordQueryManager *m_records;
    OrganizationEConsultsTableModel *m_models[3];
    OrganizationEConsultsTableDelegate *m_delegate;
    LoadingDialog *m_loading;
    // The number of the inquiry whose answer counts; a closing counts too, ending the one under way.
    quint32 m_inquiry = 0;
    XmlPresenter *m_presenter;
    ServicesModel *m_services;
    Data::User m_user;
    QString m_organizationCode;
};

} // namespace Zuvelo
