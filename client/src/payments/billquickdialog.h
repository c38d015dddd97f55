#pragma once

// The quick bill ("Kiirarve"): one form that finds or adds the client, books the visit in the
// calendar, writes its treatment-card entry and stores the bill, and checks a Health Insurance
// Fund bill against the Fund's rules before anything is sent.

#include "client/src/kit/persistentdialog.h"
#include "client/src/link/saveattempts.h"
#include "data/records/appoint.h"
#include "data/records/healthfund.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QDate>
#include <QScopedPointer>

#include <memory>

class BillsRowModel;
class LoadingOverlay;
class PatientListView;
class QComboBox;
class QSqlQueryModel;

namespace Data {
class Bill;
}

namespace Ui {
class BillQuickDialog;
}

class BillQuickDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit BillQuickDialog(QWidget *parent = nullptr);
    ~BillQuickDialog() override;

    // Turns the window into the bill of an existing visit: its own fields are fixed, the bill
    // becomes a sales bill and the firm's visit row is added. Called once, before addServices.
    void setAppoint(const Data::Appoint &appoint);
    // One row per code, in order, priced for the visit's patient on the visit's day.
    void addServices(const QStringList &codes);

    // Empty when the bill may be stored; else the one rule it breaks.
    QStringList checkHKBill() const;
    // The new client made from the form and added on the server; id 0 when that failed.
    Data::Patient createPatient();
    // True when the chosen start and the visit's length touch no booked visit of the doctor
    // on that day; false also when the calendar could not be asked (`timeCheckFailed`).
    bool isTimeFree();
    bool timeCheckFailed() const { return m_timeCheckFailed; }
    void showSaveError(const QString &text);

    Data::Appoint appoint() const { return m_appoint; }
    Data::Bill bill() const;
    Data::Injured injured() const { return m_injured; }
    bool fromAppoint() const { return m_fromAppoint; }
    BillsRowModel *rowModel() const;

    // Tests: a shorter wait for the server's answers (the bill, the booking, the calendar).
    static void setWaitTimeouts(int callMs, int calendarMs);

public slots:
    // Closing with the bill's outcome unknown learns it first, under the save's first request id,
    // and tells it: the window is the only one that knows the sale was sent.
    void done(int result) override;
    void handleSearch();
    void on_btnApprove_clicked();
    void on_btnPay_clicked();
    void on_btnSave_clicked();
    void pressed();
    void selectPatient(const Data::Patient &patient);
    void setInjuredStatus(const Data::Response &response);
    void on_cashType_toggled();
    void on_HKType_toggled();
    void on_doctorSelect_currentIndexChanged(int index);
    void on_profileSelect_currentIndexChanged(int index);
    void on_type_currentIndexChanged(int index);
    void on_dateEnd_dateChanged(const QDate &date);

private:
    void installRowModel();
    void reloadVisitTypes(const QStringList &excluded);
    void reloadProfiles(const QList<QByteArray> &codes);
    void startInsuredQuery(const QString &code);
    void addServiceRow(const QString &code, int age);
    bool save();
    bool stopSave(const QString &text);
    void finishSave();
    // The title of the save's boxes, and what closing tells of a bill whose answer was lost.
    static QString saveTitle();
    static QString storedAtCloseText();
    static QString unknownAtCloseText();
    static void setBillParameter(Data::Bill &bill, const QString &key, const QString &value);

    QScopedPointer<Ui::BillQuickDialog> ui;
    Data::Appoint m_appoint;
    // Behind a pointer, so that this header only declares a bill (the windows that open the quick bill are not
    // compiled again with every change to bill.h).
    std::unique_ptr<Data::Bill> m_bill;
    Data::Injured m_injured;
    bool m_fromAppoint = false;
    bool m_timeCheckFailed = false;
    // The visit and its card entry went out, the bill did not: a retry sends only the bill.
    bool m_visitSent = false;
    // The bill's store: sent again after no answer, it is the same request to the server.
    SaveAttempts m_billStore;
    // The bill the server holds of this sale once it is known to hold one (its id 0 before): a
    // later save of the sale changes it.
    std::unique_ptr<Data::Bill> m_storedBill;
    bool m_learning = false;
    PatientListView *m_search = nullptr;
    QSqlQueryModel *m_profiles = nullptr;
    QSqlQueryModel *m_types = nullptr;
    LoadingOverlay *m_busy = nullptr;
};
