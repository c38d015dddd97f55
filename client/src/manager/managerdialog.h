#pragma once

// The manager's window "Juhataja": a tool bar of pages over one page stack. Each page is prepared
// the first time it is shown; the window keeps its geometry, maximized state and page as the
// user's own server settings and deletes itself when closed.

#include "client/src/kit/hooktable.h"
#include "client/src/kit/persistentdialog.h"

#include "data/records/contract.h"
#include "data/records/hpappreason.h"
#include "data/records/price.h"
#include "data/records/workschedule.h"

#include <QHash>
#include <QDate>
#include <QModelIndex>

#include <functional>

namespace Ui {
class ManagerDialog;
}
class QAbstractItemModel;
class QAbstractButton;
class QAbstractItemView;
class WorkScheduleView;
class QButtonGroup;
class QLabel;
class QLineEdit;
class PriceItem;
class AbstractVatPricesModel;
class QTreeView;
class DataWidgetMapper;
class ManagerReports;
class ContractsManagerModel;
class LoadingOverlay;
class ManagerOnlineBookingPanel;
class PriceListMasterModel;
namespace Data {
class Request;
class Response;
}

class ManagerDialog : public PersistentDialog
{
    Q_OBJECT

public:
    explicit ManagerDialog(QWidget *parent = nullptr);
    ~ManagerDialog() override;

    // Whether the window's own preparation of a page has run (each runs once per window).
    bool isPrepared(QWidget *page) const { return m_preparedPages.value(page); }
    ManagerReports *reports() const { return m_reports; }
    // The session's specialty mode, which a user may switch from the main window; the application
    // tells it. Unset (a window's test), the firm's setting holds.
    static void setSpecialtiesEnabled(const std::function<bool()> &enabled);
    static bool specialtiesEnabled();

    // ---- documents ----
    // Runs the template editor modally on the view's current row; the application installs the
    // document editor. Unset, "Lisa" and "Muuda" stay off.
    using TemplateEditor = std::function<void(QAbstractItemView *view, QWidget *parent)>;
    static void setTemplateEditor(const TemplateEditor &editor);

    // ---- price list ----
    // The version shown (the mapper's row), as the price records key it.
    quint8 priceVersion() const;
    // (Re)builds the standard views for the shown version; the firm-code and goods views once.
    void loadPriceListViews();
    // Every page of the price tabs gets its position, report title and view name.
    void setPriceTabProperties();
    // The shown price page's report title and tree view.
    QString shownPriceTitle() const;
    QTreeView *shownPriceView() const;
    // The shown price page as CSV text (without the byte-order mark).
    QByteArray priceListCsv() const;
    // The four VAT rates of the price views: percent shown, fraction as user data.
    static QAbstractItemModel *vatRateModel(QObject *parent);
    // How long the price list's refresh after a save or a discard may take (30 s).
    static void setPriceRefreshTimeout(int ms);

    // ---- statistics ----
    // The tabs left after the page's preparation, and how many of them have answered the last run.
    int statisticsTabCount() const { return m_statisticsTabCount; }
    int statisticsDoneCount() const { return m_statisticsDoneCount; }
    // The request of one statistics tab at that position for the chosen period and filters.
    Data::Request statisticsRequest(int position) const;

    // ---- time-slot schedules ----
    // The start of the doctor's schedule in force on the date in the clinic; null when none is.
    static QDate v3scheduleStartAt(const QDate &date, quint16 userId, quint16 clinicId);
    // The first start after the date; null when there is none.
    static QDate v3nextScheduleStart(const QDate &date, quint16 userId, quint16 clinicId);
    // Every start from the first date to the last (both included), latest first.
    static QList<QDate> v3scheduleStartsBetween(const QDate &first, const QDate &last, quint16 userId, quint16 clinicId);
    static QDate mondayOf(const QDate &date);
    // Deletes one schedule on the server (212 action 8 with its rows' ids); true on status 4.
    static bool v3deleteSchedule(quint16 userId, quint16 clinicId, const QDate &start);
    // The delete confirmation of the time-slot page: reset ends it, otherwise it flips.
    void v3toggleDeleteConfirm(bool reset);
    // The clinic chosen on the time-slot page and the doctors selected there.
    quint16 v3clinicId() const;
    QList<quint16> v3selectedDoctorIds() const { return m_v3SelectedDoctorIds; }

    // ---- weekly schedules and profiles (time slots off) ----
    // The user whose week the grid shows (0 before one is chosen).
    quint16 scheduleUserId() const { return m_scheduleUserId; }
    // The online-booking panel beside the page; unset, there is none.
    static void setOnlineBookingFactory(const std::function<ManagerOnlineBookingPanel *(int kind, QWidget *parent)> &factory);
    // Whether the factory is set (the application's guard lists what it left unset).
    static bool hasOnlineBookingFactory();
    ManagerOnlineBookingPanel *onlineBookingPanel() const { return m_onlineBookingSettings; }
    // Reads the profile list again (133), as a saved profile asks, and shows the chosen doctor's.
    void refreshWorkProfile();

    // ---- firm codes and goods ----
    // A company price as the editors show it: two decimals with a comma, empty for 0.
    static QString companyPriceText(double price);
    // The editors' text read back; false when it is no number.
    static bool readCompanyPrice(const QString &text, double *price);

    // ---- online booking ----
    // Runs the callback after the delay; the clipboard's clearing goes through it (tests: at once).
    using Later = std::function<void(int ms, QObject *context, const std::function<void()> &run)>;
    static void setLater(const Later &later);
    const Data::HPAppReason &hpReason() const { return m_hpReason; }

    // ---- contract bills ----
    ContractsManagerModel *contractsModel() const { return m_contractsModel; }
    // The run's question: mail the bills, and with which template (0: none chosen).
    struct MailChoice
    {
        bool yes = false;
        quint32 templateId = 0;
    };
    using MailQuestion = std::function<MailChoice()>;
    // Tests answer the question; unset, the box asks.
    static void setMailQuestion(const MailQuestion &question);
    // Whether a billing run goes on.
    bool contractRunActive() const { return m_contractRun; }

public slots:
    // Shows and prepares the page of the tool-bar button with this id (the page's stack index).
    void tabChanged(int id);

    void recieveDocumentList(const Data::Response &answer);
    void on_documentAdd_clicked();
    void on_documentEdit_clicked();
    void on_documentRemove_clicked();
    void on_documentView_doubleClicked(const QModelIndex &index);

    void on_priceDate_currentIndexChanged(int index);
    void on_priceSignLink_clicked();
    void on_buttonSavePrices_clicked();
    void priceEdited();
    void on_printPriceList_clicked();
    void on_savePriceListCSV_clicked();
    void on_savePriceListPDF_clicked();

    void on_treeTypeUser_clicked(const QModelIndex &index);
    void on_customPriceDeleteButton_clicked();
    void on_customPriceCancelButton_clicked();
    void on_customPriceChangeButton_clicked();
    void on_customPriceAddButton_clicked();
    void on_goodsTree_clicked(const QModelIndex &index);
    void on_goodsDelete_clicked();
    void on_goodsCancel_clicked();
    void on_goodsChange_clicked();
    void on_goodsAdd_clicked();

    void v3slotListReceived(const Data::Response &response);
    void on_v3docList_clicked(const QModelIndex &index);
    void v3tabChanged(int id);
    void on_v3menuHide_clicked();
    void on_v3menuShow_clicked();
    void v3refreshDocList();
    void v3refreshSlots();
    void on_buttonV3zoomIn_clicked();
    void on_buttonV3zoomOut_clicked();
    void on_buttonV3zoomReset_clicked();
    bool v3updateSlotScheduleList(const QDate &date = QDate(), bool select = false);
    void v3scheduleSelected();
    void v3docInput_FilterDocList();
    void on_buttonV3deleteSchedule_clicked();
    void on_buttonV3newSchedule_clicked();
    void on_buttonV3alterSchedule_clicked();
    void on_buttonV3reset_clicked();
    void on_buttonV3save_clicked();
    void v3toggleEditMode(bool on);
    void on_buttonV3conflicts_toggled(bool checked);
    void v3_initConflictMarking();
    void v3_markConflicts();
    void loadConflictsFromSchedule(const QString &clinicId, const QString &userId, const QDate &from, const QDate &to);
    void on_buttonV3slotWork_clicked();
    void on_buttonV3slotOffice_clicked();
    void on_buttonV3slotWeb_clicked();
    void on_buttonV3slotLunch_clicked();
    void on_buttonV3slotFirstAid_clicked();
    void on_buttonV3slotClear_clicked();
    void on_buttonV3slotVacation_clicked();
    void on_buttonV3cancelDelete_clicked();
    void on_buttonV3confirmDelete_clicked();

    void on_filterButton_S_clicked();
    void on_dateFrom_S_dateChanged(const QDate &date);
    void on_dateTo_S_dateChanged(const QDate &date);
    void on_dateAll_S_toggled(bool checked);
    void on_dateThisMonth_S_toggled(bool checked);
    void on_dateLastMonth_S_toggled(bool checked);
    void on_dateFromLast_S_toggled(bool checked);
    void on_date4Last_S_toggled(bool checked);
    void on_thisQuarter_toggled(bool checked);
    void on_lastQuarter_toggled(bool checked);
    void on_dateToday_S_toggled(bool checked);
    void setStatisticsVisit();
    void setStatisticsTreatment();
    void setStatisticsProsthesis();
    void setStatisticsOrto();
    void setStatisticsSurgery();
    void setStatisticsXray();
    void setStatisticsLine();
    void on_printStatistics_clicked();
    void on_saveStatistics_clicked();
    void on_hpAPIKeySee_clicked();
    void on_hpAPIKeyNew_clicked();
    void on_hpAPIKeyCopy_clicked();
    void on_hpAPIHostCopy_clicked();
    void on_hpManyVisitsNotifyEnabled_stateChanged(int);
    void on_hpManyVisitsNotifyCount_valueChanged(int);
    void on_hpHolidays_stateChanged(int);
    void on_disableWebCancel_stateChanged(int);
    void on_patientAppLimit_valueChanged(int);
    void on_minAge_valueChanged(int);
    void on_hpHideGlobal_stateChanged(int state);
    void on_hpMiscSettingsSave_clicked();
    void on_hpMiscSettingsCancel_clicked();
    void on_hpAppReasonView_doubleClicked(const QModelIndex &index);
    void on_hpAppReasonBtnAdd_clicked();
    void on_hpAppReasonBtnEdit_clicked();
    void on_hpAppReasonBtnRemove_clicked();
    void on_hpAppReasonBtnCancel_clicked();
    void refreshHPAppReasonList(const Data::Response &answer);

    void on_btnContractsAdd_clicked();
    void on_btnContractsApprove_clicked();
    void on_contractsPrint_clicked();
    void on_contractsPDF_clicked();
    void on_contractsCSV_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void preparePriceList();
    // The answer No to the unsaved-prices question: the local tables are fetched again.
    void discardPriceChanges();
    void printPriceList(int mode);
    // After a save: the refreshed list is compared with what was pushed.
    void priceListSaved(const Data::PriceList &sent, const Data::Response &answer);

    void prepareTimeSlots();
    void v3patternChanged(int index);
    void v3setCollapse(int factor);
    void v3startDateChanged(const QDate &date);
    void v3endDateChanged(const QDate &date);
    // The rows of the schedule in force on the date for the doctor in the chosen clinic, each dated
    // the day after the end date.
    Data::WorkScheduleTimeSlotList v3loadScheduleSlots(quint16 userId, const QDate &date) const;
    // The painted grid as runs of equal cells, dated from the start for the doctor.
    Data::WorkScheduleTimeSlotList v3gridRuns(quint16 userId, const QDate &start) const;

    void prepareWorkSchedule();
    void scheduleUserChosen(const QModelIndex &index);
    void scheduleClinicChosen(const QModelIndex &index);
    void scheduleMarksChanged();
    void scheduleCancel();
    void scheduleSave();
    void profileClinicChosen(const QModelIndex &index);
    void profileDoctorChosen(const QModelIndex &index);
    void openWorkProfile(const Data::WorkScheduleProfile &profile);
    void profileClicked(const QModelIndex &index);
    void addWorkProfile();
    void profileMenu(const QPoint &pos);

    void prepareStatistics();
    void setStatisticsPeriod(const QDate &from, const QDate &to);
    // A tab's model was refilled: its columns are fitted and the run's count grows.
    void statisticsLoaded(int index);
    QTreeView *statisticsView(int position) const;
    void statisticsTimedOut(int run);

    // The firm-code box's checks; the first failing one is shown and focused.
    bool customPriceChecked(PriceItem *picked);
    bool goodsChecked(PriceItem *picked);
    // The editors' common end: the tree rebuilt from the local tables, the box emptied.
    void refreshCustomPrices();
    void refreshGoods();
    PriceItem *customPriceGroupItem() const;
    void refuseEntry(const QString &title, const QString &text, QLineEdit *field);
    // The "Veeb" page: options, the key check, the reasons; the key is masked when the page is left.
    void prepareOnlineBooking();
    void loadOnlineBookingSettings();
    void maskApiKey();
    void resetHPAppReasonForm();
    // The form into m_hpReason; false (with the warning) when no profile is chosen.
    bool readHPAppReasonForm();
    void sendHPAppReason(int action);
    void prepareContracts();
    // Loads the list (107 "dateTo" the end of the server's month); false when the call failed.
    // `all`, when given, gets every contract of the answer, also those the list had no room for.
    bool loadContracts(Data::ContractList *all = nullptr);

    Ui::ManagerDialog *ui;
    Data::HPAppReason m_hpReason;
    bool m_apiKeyShown = false;
    ContractsManagerModel *m_contractsModel = nullptr;
    LoadingOverlay *m_busyOverlay = nullptr;
    bool m_contractRun = false;
    QButtonGroup *m_pageButtons = nullptr;
    QHash<QWidget *, bool> m_preparedPages;
    ManagerReports *m_reports = nullptr;
    PriceListMasterModel *m_priceMasterModel = nullptr;
    DataWidgetMapper *m_priceMapper = nullptr;

    QButtonGroup *m_v3PageButtons = nullptr;
    QList<quint16> m_v3SelectedDoctorIds;
    bool m_v3EditMode = false;
    bool m_v3DeleteConfirm = false;
    // A time-slot push came while a schedule was being drawn: the page reloads when drawing ends.
    bool m_v3PushWaiting = false;
    QMetaObject::Connection m_v3SlotPushes;
    // The web sub-page reloads a moment after the doctor choice settles.
    bool m_v3WebReloadPending = false;
    // The web sub-page's doctor: the last selected row's (nothing selected: the page is off).
    void v3refreshDocSet();
    static ManagerOnlineBookingPanel *makeOnlineBookingPanel(int kind, QWidget *parent);

    // The weekly schedule page: the week of one user, or the profiles of a clinic's doctors.
    quint16 m_scheduleUserId = 0;
    int m_scheduleGeneration = 0;
    QTreeView *m_scheduleUsers = nullptr;
    QTreeView *m_scheduleClinics = nullptr;
    WorkScheduleView *m_schedule = nullptr;
    QAbstractButton *m_workSave = nullptr;
    QAbstractButton *m_workCancel = nullptr;
    QTreeView *m_profileClinics = nullptr;
    QTreeView *m_profileDoctors = nullptr;
    QTreeView *m_profiles = nullptr;
    ManagerOnlineBookingPanel *m_onlineBookingSettings = nullptr;

    int m_statisticsTabCount = 0;
    int m_statisticsDoneCount = 0;
    QLabel *m_statisticsBusyLabel = nullptr;
    // The run each statistics view waits for; later answers of an earlier run are dropped.
    QHash<QTreeView *, int> m_statisticsPending;
    int m_statisticsRun = 0;
};
