/*
 * Declares the table model of a referral's answers and the dialog that works on it. The owner sets
 * the user, organisation code, referral and patient first, since showing the dialog starts a query
 * with those values, and setting them later does not start another. Handlers read the selected
 * answer from the model, and signals report back to the owner.
 */
#pragma once

// The answers the medical-record service holds for one referral: listed newest first, opened
// as documents by doctors and deleted by their authors. The window that lists referrals asks
// for it; its owner fills it and shows it.

#include "client/src/kit/persistentdialog.h"
#include "client/src/medicalrecord/referralanswers.h"
#include "data/records/user.h"

#include <QAbstractTableModel>

#include <optional>

namespace Ui {
class ReferralAnswersDialog;
}

namespace Zuvelo {

class LoadingDialog;
class RecordQueryManager;
class XmlPresenter;

// Three columns: submission time, author and the author's organisation. The rows keep the order
// they were given in, because sorting is done by a proxy in front of the model.
class ReferralAnswersTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReferralAnswersTableModel(QObject *parent = nullptr);
    ~ReferralAnswersTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Changes the shown list only; the deletion at the service goes through the answer state
    // manager.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void setAnswers(const QList<ReferralAnswerListItem> &answers);
    std::optional<ReferralAnswerListItem> answerAt(int row) const;

private:
    QList<ReferralAnswerListItem> m_answers;
};

class ReferralAnswersDialog : public PersistentDialog
{
    Q_OBJECT

public:
    ReferralAnswersDialog(ReferralAnswerQueryManager *answerQueries, ReferralAnswerStateManager *answerStates,
                          RecordQueryManager *records, QWidget *parent = nullptr);
    ~ReferralAnswersDialog() override;

    void setUser(const Data::User &user);
    void setOrganizationCode(const QString &code);
    // Has to belong to the patient given to setPatientId, as both go into the same query.
    void setReferralId(const ItemId &referralId);
    void setPatientId(const IdDocument &patientId);
    void clearAnswers();

    void inquireAnswers();
    void openSelectedAnswer();
    void deleteSelectedAnswer();

signals:
    // Comes only after the service has confirmed the deletion; a cancelled, refused or failed one
    // sends nothing.
    void answerDeleted();
    void dialogOpened();
    void userChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();

    Ui::ReferralAnswersDialog *ui;
    ReferralAnswerQueryManager *m_answerQueries;
    ReferralAnswerStateManager *m_answerStates;
    RecordQueryManager *m_records;
    ReferralAnswersTableModel *m_model;
    LoadingDialog *m_loading;
    XmlPresenter *m_presenter;
    // Decides which buttons show, and its licence code is compared with an answer's author before
    // deletion.
    Data::User m_user;
    QString m_organizationCode;
    ItemId m_referralId;
    IdDocument m_patientId;
};

} // namespace Zuvelo
