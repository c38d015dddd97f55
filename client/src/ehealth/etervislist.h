#pragma once

// "E-tervise dokumendid": the documents the practice server exchanges with the national e-health
// system, by state (not confirmed, being forwarded, forwarded, failed: one CSV list each, request
// 128) and the log of single exchanges (137), for a period, clinic, doctor and patient. The
// selected documents are confirmed one key after another (94 with 14, 24 or 32), an exchange is
// looked at (136), an incoming document opens in the browser (94/20), an exchange's record (60)
// and its reset (94/47) come from the state tabs' menu. One window per main window, kept when
// closed; the filter choices are kept on the server for the user.

#include "client/src/kit/hooktable.h"
#include "client/src/kit/persistentdialog.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/stream/response.h"

#include <QModelIndex>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class EtervisList;
}
class LoadingOverlay;
class QLabel;
class QMenu;
class QAction;
class QStandardItemModel;
class QTreeView;
class ReportsModel;

class EtervisList : public PersistentDialog
{
    Q_OBJECT

public:
    // The state lists and the exchange log end after this long.
    static constexpr int LoadTimeoutMs = 60000;
    static constexpr int ConfirmTimeoutMs = 60000;
    static constexpr int ExchangeTimeoutMs = 5000;

    // What other areas lend the window; the application fills them. An unset health record
    // leaves its button disabled; an unset panel leaves the patient card without documents.
    struct Hooks : Wiring::Listed<Hooks>
    {
        // The national health record of a person, run modally; a person who is no registered
        // patient (id 0) comes with the personal code typed and no referral can be saved.
        std::function<void(QWidget *parent, const Data::Patient &person)> healthRecord;
        // Fills the documents panel of a patient card with the visit (id 0, the patient).
        std::function<void(QWidget *card, const Data::Appoint &appoint)> documentsPanel;
        // Every member by name, for the application's guard: what nobody set is listed.
        HookTable table() const
        {
            HookTable t(*this);
            t.member("healthRecord", healthRecord);
            t.member("documentsPanel", documentsPanel);
            return t;
        }
        QStringList unsetMembers() const { return table().names(); }

    };
    static void install(const Hooks &hooks);
    static const Hooks &installed();

    // Tests answer the window's menus (the chosen action, or null), its modal dialogs (the
    // result), the health-record patient search (false when cancelled) and shorten the waits.
    using MenuRun = std::function<QAction *(QMenu *menu, const QPoint &at)>;
    static void setMenuRun(const MenuRun &run);
    using DialogRun = std::function<int(QDialog *dialog)>;
    static void setDialogRun(const DialogRun &run);
    using PatientChoice = std::function<bool(QWidget *parent, Data::Patient *chosen)>;
    static void setPatientChoice(const PatientChoice &choice);
    static void setTimeouts(int loadMs, int confirmMs);
    // The owner-only folder the viewed documents go to (the application's temporary folder);
    // unset: one of the program's own made on first use.
    static void setTemporaryFolder(const QString &folder);

    explicit EtervisList(QWidget *parent = nullptr);
    ~EtervisList() override;

    Ui::EtervisList *form() const { return ui.get(); }
    ReportsModel *stateModel(int tab) const;
    QStandardItemModel *exchangeModel() const { return m_exchangeModel; }
    // The documents written for viewing and not yet removed.
    QStringList temporaryFiles() const { return m_temporaryFiles; }
    // The patient filter: the chosen patient's id, or empty.
    QString patientFilter() const;

public slots:
    void on_filterButton_clicked();
    void on_dateFrom_dateChanged(const QDate &date);
    void on_dateTo_dateChanged(const QDate &date);
    void on_dateAll_linkActivated();
    void on_dateThisMonth_linkActivated();
    void on_dateLastMonth_linkActivated();
    void on_dateFromLast_linkActivated();
    void on_dateToday_linkActivated();
    void on_dateYesterday_linkActivated();
    void on_printEtervis_clicked();
    void on_btnSend_clicked();
    void on_btnSettings_clicked();
    void on_digiLuguButton_clicked();
    void on_btnResourceSettings_clicked();
    void loadData(const Data::Response &data);
    void loadDataEtervisTab(const Data::Response &data);
    void patientSelectSelected(const Data::Patient &patient);
    void view4Model_clicked(const QModelIndex &i);
    void view4ModelContextMenu(const QPoint &p);
    void viewErrorModelContextMenu(const QPoint &p);
    void resetXteeCallback(const Data::Response &resp);
    void showXteeRec(const Data::Response &resp);
    void recieveEDoc(const Data::Response &resp);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QTreeView *stateView(int tab) const;
    void setPeriod(const QDate &from, const QDate &to);
    QVariant comboValue(int which) const;
    void failedLoad();
    void removeTemporaryFiles();

    std::unique_ptr<Ui::EtervisList> ui;
    QLabel *m_busyLabel = nullptr;
    QStandardItemModel *m_exchangeModel = nullptr;
    QStringList m_temporaryFiles;
    ReportsModel *m_models[4] = {};
    // A later filtering's answers replace an earlier one's.
    int m_load = 0;
    int m_warnedLoad = -1;
};
