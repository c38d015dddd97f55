#pragma once

// The editor of one visit (or waiting-list entry): its length, status, reason, profile, type,
// comment and tags, with the patient's quick facts, insured status and change history. The
// calendar, the visit menu and other windows give it a visit with setAppoint and run it
// modally; afterwards they read m_saved (the dialog saved the visit itself) and closeButton()
// (2 saved, 3 save and open the treatment card, 4 save and add another visit).

#include "client/src/bills/billowner.h"
#include "client/src/kit/persistentdialog.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QButtonGroup>
#include <QColor>
#include <QModelIndex>
#include <QPointer>

namespace Data {
class Bill;
}

namespace Ui {
class addAppoint;
}
class IcoLetterWidget;
class LockObject;
class QListWidgetItem;
class QSqlQueryModel;

class AppointDialog : public PersistentDialog, public VisitBillOwner
{
    Q_OBJECT

public:
    // A status the dialog offers a user for a visit: its code, name, colour; `waiting` is the
    // "Ootel" entry offered for booked, waiting and missed visits.
    struct StatusChoice
    {
        int code;
        QString name;
        QColor colour;
        bool waiting;
    };
    // The statuses the dialog offers the signed-in user for a visit in `status`.
    static QList<StatusChoice> statusChoices(int status, bool waitingList);

    explicit AppointDialog(QWidget *parent = nullptr);
    ~AppointDialog() override;

    // Fills the dialog once; false for a visit without a patient (the dialog is then not shown).
    bool setAppoint(const Data::Appoint &appoint, const QModelIndex &index);
    Data::Appoint appoint() const { return m_appoint; }
    void updateTitle(const QString &extra);
    void updateReminderCheckBox();
    void updateConfirmEmailButton();
    // The reason, profile and type lists and the status choices for the visit's doctor and status.
    void loadCodeLists();
    // The sender address of the visit's messages: the clinic's, else clinic 1's; empty when neither is valid.
    QString senderAddress() const;
    int closeButton() const { return m_closeButton; }
    QButtonGroup *buttons() { return &m_buttons; }
    Ui::addAppoint *form() const { return ui; }
    bool readOnly() const { return m_readOnly; }

    Data::Appoint m_appoint;
    bool m_saved = false;

public slots:
    void setQuickList(const Data::Response &response);
    void setInjuredStatus(const Data::Response &response);
    void applyReadOnly();
    void updateAppBill(const Data::Bill &bill);
    void updateAppBill();
    // A bill editor opened over the visit paid bills of it: the visit shows its bills anew.
    void visitBillsPaid(const Data::Appoint &visit, const QList<int> &billIds) override;
    void lockStatusChanged(const Data::Response &response);
    void HKlimit(double ravi, double prot, const QByteArray &amountType);
    void appLengthChanged(int length);
    void buttons_clicked(int id);
    void letterIco_X_stateChanged(int state);
    void reject() override;

    void on_inputAppProfile_clicked(const QModelIndex &index);
    void on_inputAppStatus_currentItemChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void on_listTimes_currentRowChanged(int row);
    void on_btnChangePatient_clicked();
    void on_btnChangeAppDoc_clicked();
    void on_btnChangeAppDate_clicked();
    void on_btnDeleteApp_clicked();
    void on_btnAppClient_clicked();
    void on_sendMessageToolButton_clicked();
    void on_buttonPrint_clicked();
    void on_sendConfirmEmail_clicked();

signals:
    void updateApp(const Data::Appoint &appoint, const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    quint8 defaultType() const;
    void selectType(int code);
    void fillLengths();
    QString changeHistory() const;
    bool deleteAllowed() const;
    bool refusesToClose();
    // The form's values.
    int chosenStatus(bool *ok = nullptr) const;
    QVariant chosenCode(const class QListView *view) const;
    int chosenMinutes() const;
    // The end of the overlap period: the chosen length, else the stored one.
    int lengthMinutes() const;

    Ui::addAppoint *ui;
    QModelIndex m_index;
    Data::Patient m_patient;
    LockObject *m_lock;
    QButtonGroup m_buttons;
    QSqlQueryModel *m_reasons;
    QSqlQueryModel *m_profiles;
    QSqlQueryModel *m_types;
    QMap<int, IcoLetterWidget *> m_tags;
    QWidget *m_benefit = nullptr;
    QWidget *m_visitFee = nullptr;
    bool m_readOnly = false;
    bool m_firstTime = false;
    bool m_case = false;
    bool m_v2enabled = false;
    bool m_v2fixedSize = false;
    bool m_waitingList = false;
    bool m_tagsChanged = false;
    bool m_dateChanged = false;
    bool m_messageSent = false;
    bool m_deleted = false;
    // A lock answer said another user holds the visit.
    bool m_lockedElsewhere = false;
    int m_closeButton = 0;
};

// The length texts of the dialog's list: "%1 min" below 46 minutes, else "%1h %2min".
QString appointLengthItemText(int minutes);

// Moves a stored visit to another patient and saves it (action 6); the saved visit, or an
// empty one (id 0) when nothing was moved.
Data::Appoint changeAppointPatient(uint oldPatientId, uint newPatientId, int appointId);
// Moves a stored bill to another patient while holding its lock; false (and a message) when
// another user holds the lock or the bill could not be read.
bool changeBillPatient(uint oldPatientId, uint newPatientId, int billId, QString *message = nullptr);
