#pragma once

// The signed-in user's own settings window "Kasutaja seaded": a tool bar of page buttons over a
// stack of pages, each page loaded when it becomes current. Built so far: the own data and
// preferences (page 0), the work-plan page (page 1: calendar preferences and colours, then the own
// weekly schedule grid or the own work-schedule profiles, as the firm's schedule version says), the
// favourite diagnoses (page 3), favourite services (page 4), printing (page 5) and this workstation's card
// terminal (page 6); the materials page (2) is never shown.

#include "client/src/kit/persistentdialog.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/stream/response.h"

#include <QByteArray>
#include <QModelIndex>
#include <QStringList>

#include <functional>

class QAction;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QItemSelection;
class WorkScheduleView;
class QColor;
class QDialog;
class QPushButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QWidget;
class QTreeView;
class FavoriteModel;
class MultipleSortFilterProxyModel;
class RhkSettings;

class UserSettingsDialog : public PersistentDialog
{
    Q_OBJECT

public:
    enum Page { Preferences = 0, WorkPlan, Materials, Rhk, Services, Print, Computer };

    explicit UserSettingsDialog(QWidget *parent = nullptr);
    ~UserSettingsDialog() override;

    // The own save waits this long for the server's answer (tests shorten it).
    static void setSaveTimeout(int ms);
    static int saveTimeout();
    // The colour chooser of the colour dialog (the system's by default; tests give their own).
    static void setColourChooser(const std::function<QColor(const QColor &initial, QWidget *parent)> &chooser);
    // The calendar colour dialog, built anew for each run; "Salvesta" stores all seven colours.
    QDialog *makeColourDialog();

    // The level-2 preferences of page 0 in load and store order: key, check box object name.
    struct Preference
    {
        const char *key;
        const char *box;
    };
    static const QList<Preference> &preferences();

signals:
    void refreshSettings(const QByteArray &what);

public slots:
    void currentChanged(int index);
    void on_userCancel_clicked();
    void on_userSave_clicked();
    void on_userChange_clicked();
    void calendarDisplaySettingsInit();
    void on_workFavChange_clicked();
    void on_workFavSave_clicked();
    void on_calColPicker_clicked();
    void loadComputerPage();
    void saveComputer();
    void on_btn_setXMLECRName_clicked();
    void loadPrintPage();
    void on_btnPrintChange_clicked();
    void on_btnPrintSave_clicked();
    void disableEnablePrint(bool disable);
    void loadServicesPage();
    void refreshFavoriteServices();
    void changeServiceCategory();
    void moveServiceToFavorites();
    void removeServiceFromFavorites();
    void servicesCustomContextMenu(const QPoint &pos);
    void favoriteServicesCustomContextMenu(const QPoint &pos);

    // The work plan: the weekly grid of the first schedule version.
    void loadWorkPlanPage();
    void loadScheduleClinics();
    void on_btnWork_clicked();
    void on_btnLunch_clicked();
    void on_btnFirstAid_clicked();
    void on_btnClear_clicked();
    void on_scheduleClinicView_clicked(const QModelIndex &index);
    void workScheduleView_selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void on_btnWorkSave_clicked();
    void on_btnWorkCancel_clicked();
    // The work plan: the profiles of the profile version.
    void loadProfileClinics();
    void on_clinics_v2_view_clicked(const QModelIndex &index = QModelIndex());
    void on_profiles_v2_view_clicked(const QModelIndex &index);
    void on_addWorkProfile_clicked();
    void profileCustomContextMenu(const QPoint &pos);
    void copyProfile(QAction *act);
    void refreshWorkProfile();
    void updateWorkProfileModel(Data::Response resp);

public:
    // The profile a copy of the stored one starts as: from its end when that lies ahead, else
    // from today, for one month.
    static Data::WorkScheduleProfile profileCopy(const Data::WorkScheduleProfile &stored, const QDate &today);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QWidget *buildPreferencesPage();
    QWidget *buildPrintPage();
    QWidget *buildWorkPlanPage();
    QWidget *buildComputerPage();
    QWidget *buildServicesPage();
    void buildSchedulePart(QWidget *page, QGridLayout *pageLayout);
    void openWorkProfile(const Data::WorkScheduleProfile &profile);
    // The list "Kinnita" sends: the grid's entries at their rows' clock times, then the user's
    // empty-day markers as stored.
    Data::WorkScheduleItemList scheduleToSend() const;
    // A profile of the local table by id (an id of 0 when there is none).
    static Data::WorkScheduleProfile storedProfile(int id);
    void scheduleSaveFailed();
    // The row test of the services list: blank codes always shown, then the code and name searches.
    bool serviceRowShown(int sourceRow, const QModelIndex &sourceParent) const;
    bool isFavoriteService(const QString &code) const;
    void fillRecord(const Data::User &user);
    void lockForm(const Data::User &user);
    void readOwnRecord();
    bool failCheck(QLabel *label, QWidget *input);
    bool preferenceDefault(const char *key) const;

    QButtonGroup *m_pages = nullptr;
    QStackedWidget *m_stack = nullptr;
    RhkSettings *m_rhk = nullptr;
    bool m_profileVersion = false;
    bool m_profilesChangeable = false;
    // The own record as last read from the server; the save changes only the page's fields of it.
    Data::User m_record;
    bool m_recordFresh = false;
    int m_readGeneration = 0;

    QLabel *m_status = nullptr;
    QWidget *m_group = nullptr;
    QLabel *m_firstLabel = nullptr, *m_lastLabel = nullptr, *m_ssidLabel = nullptr, *m_phoneLabel = nullptr,
           *m_emailLabel = nullptr, *m_userNameLabel = nullptr, *m_passwordLabel = nullptr,
           *m_passwordAgainLabel = nullptr, *m_licenseLabel = nullptr, *m_specialityLabel = nullptr,
           *m_occupationLabel = nullptr, *m_assistantLabel = nullptr, *m_profileLabel = nullptr,
           *m_groupTagLabel = nullptr, *m_managerLabel = nullptr, *m_manager = nullptr;
    QLineEdit *m_first = nullptr, *m_last = nullptr, *m_ssid = nullptr, *m_phone = nullptr, *m_email = nullptr,
              *m_userName = nullptr, *m_password = nullptr, *m_passwordAgain = nullptr, *m_license = nullptr,
              *m_occupation = nullptr;
    QComboBox *m_speciality = nullptr, *m_assistant = nullptr;
    QListView *m_profile = nullptr, *m_groupTag = nullptr;
    QToolButton *m_change = nullptr, *m_save = nullptr, *m_cancel = nullptr;
    QWidget *m_printPage = nullptr;
    QLineEdit *m_terminalIp = nullptr, *m_terminalPort = nullptr;
    QCheckBox *m_terminalCheck = nullptr, *m_terminalLog = nullptr;
    class QSpinBox *m_terminalTimeout = nullptr;
    bool m_fillingComputer = false;
    QCheckBox *m_satSun = nullptr;
    class QTimeEdit *m_start = nullptr, *m_end = nullptr;
    QComboBox *m_visitLength = nullptr;
    QPushButton *m_favChange = nullptr, *m_favSave = nullptr;
    QToolButton *m_printChange = nullptr, *m_printSave = nullptr;
    QComboBox *m_serviceCategories = nullptr;
    QTreeView *m_services = nullptr, *m_favoriteServices = nullptr;
    QLineEdit *m_serviceCode = nullptr, *m_serviceDesc = nullptr;
    // One proxy each for the window's life: a keystroke re-runs the filter, it never builds another.
    MultipleSortFilterProxyModel *m_servicesProxy = nullptr, *m_favoritesProxy = nullptr;
    FavoriteModel *m_favorites = nullptr;

    QGroupBox *m_info = nullptr;
    QFrame *m_scheduleHelp = nullptr;
    QStackedWidget *m_scheduleTabs = nullptr;
    WorkScheduleView *m_schedule = nullptr;
    QListView *m_scheduleClinics = nullptr;
    QGroupBox *m_tools = nullptr;
    QToolButton *m_workSave = nullptr, *m_workCancel = nullptr;
    QGroupBox *m_profileGroup = nullptr;
    QTreeView *m_profileClinics = nullptr, *m_profiles = nullptr;
    bool m_profileMenuConnected = false;
    // Counts the confirmations: only the latest one's read-back decides.
    int m_scheduleGeneration = 0;
};
