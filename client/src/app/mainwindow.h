#pragma once

#include "data/records/appoint.h"
#include "data/records/user.h"

#include "ui_mainwindow.h"

#include <QHash>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <map>

namespace Data {
class Bill;
}

class DoctorsTreeModel;
class QDialog;
class LinkStateBar;
class WaitingListWidget;
class PatientListView;
class QStandardItemDoctors;
class SearchPatient;

// The session window. It is created once per run at the first hand-over from the login window
// and reused after every return to it: the calendar and the doctors panel in the dock, the tool
// bar whose coded actions all end in one dispatcher, the tray icon's menu and messages.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Opens (or finds) the window of an action code; the subsystem that builds the window registers
    // it, which enables the action.
    using Opener = std::function<QWidget *(MainWindow *)>;
    // The coded actions of the tool bar, the tray menu and the menus, by their actions' names (the
    // code is the action's data); code 5 is no action.
    enum class Action {
        Bills = 0, Goods = 1, BillQuick = 2, Communications = 3, Help = 4, Manager = 6, Schedule = 7,
        CompanySettings = 8, Systeminfo = 9, UserSettings = 10, ImportExport = 11, Notifications = 12,
        WorkScheduleSlotSearch = 13, Etervis = 14, TeamViewer = 15, Materials = 16, LogData = 17, JIRA = 18,
        RestoreToolbars = 19, ManageReserv = 20, Abi = 21, More = 22, SearchImp = 23, EConsultMenu = 24,
        OrganizationEConsultList = 25, OrganizationEConsultResources = 26, ZuveloMaintainer = 27,
        ToggleSpecialty = 28, PPLog = 29
    };
    Q_ENUM(Action)
    // Whether the action's work is its opener's (else this window's own, a panel or a menu).
    static bool opensWindow(Action action);

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // After every login: rights, title, clinic, doctors panel.
    // False when the session ended the program instead (terms refused, no clinics and the user
    // chose to close); the window is then not to be shown.
    bool loadSession();
    int sessionLoads() const { return m_sessionLoads; }

    Ui::MainWindow *form() { return &ui; }
    QAction *actionByCode(Action code) const;
    void setOpener(Action code, const Opener &opener);
    // The openers of the support windows of this program, which every window sets itself; the
    // application hands it the rest as it is made.
    static const std::map<Action, Opener> &ownOpeners();
    // What the session's window still lacks: openers of its actions, its panels' factories, its bill
    // flows and tray routes (for the application's wiring check).
    QStringList unwired() const;

    // Opens the bill editor on a new bill of "Kaupade arve" (type 2) or "Müügiarve" (type 1) for
    // the visit-less appointment the flow built (session's clinic, chosen patient). The bill
    // editor sets it: the editor takes the main window as parent, deletes itself on close, has its
    // follow-up flags switched off (the goods bill the second, the sales bill both), sets up its
    // doctor selection and opens window-modal without waiting. Setting it enables both actions.
    using BillEditor = std::function<void(MainWindow *, const Data::Appoint &, const Data::Bill &)>;
    void setBillEditor(const BillEditor &editor);
    // Makes the reservations list (without parent) that the "Reserveeringud" box shows; the
    // reservations subsystem sets it, which enables the action.
    using ReservationsFactory = std::function<QWidget *()>;
    void setReservationsFactory(const ReservationsFactory &factory);
    // The patient search of the bill flows; the calendar owns it, made at its first use.
    SearchPatient *patientSearchDialog();

    // Finds a window of the class among all descendants or makes one (`made` wires a new one), and
    // shows it in the normal state without waiting.
    template <class W>
    W *findOrOpen(const std::function<void(W *window)> &made = {})
    {
        W *window = findChild<W *>();
        if (!window) {
            window = new W(this);
            if (made)
                made(window);
        }
        window->showNormal();
        return window;
    }

    // The organisation's e-consultations (with their answers) and its e-consultation services,
    // modal; one family of windows, made at the first opening and kept.
    void openOrganizationEConsultList();
    void openOrganizationEConsultResources();
    QDialog *buildEConsultListDialog();

    // The sliding side panels (each a SlidingPanel; the slot search's chosen period opens a visit).
    void setSidePanels(QWidget *notifications, QWidget *slotSearch, QWidget *support);
    // The session's own panels, made anew at each login of a user (a reconnect keeps them): the
    // notices (a sliding side panel under the central widget) and the reminders page of the side
    // tool box, which the login opens when `hasReminders` says so. The messaging area sets them.
    using NoticePanelFactory = std::function<QWidget *(QWidget *parent)>;
    void setNoticePanelFactory(const NoticePanelFactory &factory) { m_noticePanelFactory = factory; }
    using RemindersFactory = std::function<QWidget *()>;
    void setRemindersFactory(const RemindersFactory &factory, const std::function<bool(QWidget *)> &hasReminders)
    {
        m_remindersFactory = factory;
        m_hasReminders = hasReminders;
    }
    QWidget *noticePanel() const { return m_notificationList; }
    // The tray icon whose menu holds the tool bar and whose messages the window routes.
    void setTrayIcon(QSystemTrayIcon *icon);

    static QStringList weekDayLetters();
    // The doctors of one clinic (-1: every clinic), optionally by last and first name.
    static void clinicDoctors(Data::UserList &list, int clinicId, bool sorted);

    Data::UserList doctors() const { return m_doctors; }
    // Replaces the clinic's doctors and rebuilds the tree; keepSelection chooses the same groups
    // and doctors again afterwards (a pushed user change), else the default choice follows.
    void setDoctorList(const Data::UserList &doctors, bool keepSelection = false);
    DoctorsTreeModel *doctorsTreeModel() const { return m_treeModel; }
    quint16 selectedGroup() const { return m_selectedGroup; }
    QStringList collapsedGroups() const { return m_collapsedGroups; }
    bool workScheduleV2() const { return m_workScheduleV2; }
    bool workScheduleV3() const { return m_workScheduleV3; }

    // Where a click on the tray message leads.
    enum TrayRoute { TrayNothing, TrayRaiseOnly, TrayTreatmentCard, TrayPayment };
    static TrayRoute trayRoute(const QString &propertyType, qint32 level, const Data::Appoint &appoint);
    // The windows behind tray messages; the subsystems that build them set them.
    std::function<void(const Data::Appoint &)> openTreatmentCard;
    std::function<void(const Data::Appoint &)> openBillPayment;

    // The e-health documents list (code 14's window).
    void openEHealthDocuments();

    // The pop-up result list of the patient search box.
    PatientListView *patientList() const { return m_patientList; }

    // A notice for the tray; shown in the window itself when the desktop has no tray.
    void notify(const QString &title, const QString &text, int msecs);
    LinkStateBar *linkStateBar() const { return m_linkState; }
    WaitingListWidget *waitingList() const { return m_waitingList; }

signals:
    void doctorsChanged(const Data::UserList &list, bool weekView);

public slots:
    void setVisible(bool visible) override;
    void statusBarAction(QAction *action);
    void restoreToolbars();
    void showContextMenu(const QPoint &pos);
    void toggleToolbarPos();
    void translate();

    void addVisit();
    void addVisit(const Data::Patient &patient);
    void editPatient();
    void clear();
    void handleSearch();
    void on_buttonAddPatient_clicked();
    void bringToFront();
    void launchTeamViewer();
    // The bill flows: a patient from the search (or a new one saved through the card), then
    // the bill editor on a new bill of the type.
    void startBill(qint32 billType);
    void showReservations();

    void setDoctors();
    void setCalendarDoctors();
    bool setCalendarDoctors_workType_check(const Data::User &doc);
    void setSchedulerDate();
    void setDateMW(const QDate &date);
    void setDate_calendarTodayPushButton();
    void setClinicId();
    void refreshSettings(const QByteArray &key);
    void selectDocInTree(const Data::User &user);
    void updateUsers();
    void slot_worksss_selected(const QDate &d, int doctorId, const QTime &startTime, int durMin, int clinicId);
    void setButton(const QString &text);
    void setButton();

    void groupDoctorsTreeView_clicked(const QModelIndex &index);
    void on_groupDoctorsTreeView_collapsed(const QModelIndex &index);
    void on_groupDoctorsTreeView_expanded(const QModelIndex &index);
    void on_hideDoctors_toggled(bool checked);
    void on_concealPatients_clicked();
    void on_hideWaitingList_stateChanged(int state);
    void selectDefaultTreeItem();
    void hideDoctorsWithoutSchedule();

    void showSocketState(int state);
    void showTrayMessage(const QString &msg, const Data::Appoint &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyConstructionVisibility();
    void applySessionVisibility(const Data::User &user);
    void askSupportEnabled();
    void setActionShown(QAction *action, bool shown);
    void setPanelShown(QWidget *panel, bool shown);
    QStandardItemDoctors *treeItem(const QModelIndex &index) const;
    void storeValue(const QByteArray &key, const QVariant &value, int level);
    void makeCurrent(const QModelIndex &index);
    // Takes over the clinic of the combo box; keepDoctors chooses the same doctors again.
    void applyClinic(bool keepDoctors);
    void enableMenuHolders();
    void makeSessionPanels();

    Ui::MainWindow ui;
    Data::UserList m_doctors;
    PatientListView *m_patientList = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    DoctorsTreeModel *m_treeModel = nullptr;
    QModelIndex m_lastTreeIndex;
    bool m_ignoreNextTreeSelection = false;
    quint16 m_selectedGroup = 0;
    QStringList m_collapsedGroups;
    bool m_workScheduleV2 = false;
    bool m_workScheduleV3 = false;
    QPointer<QWidget> m_notificationList;
    QPointer<QWidget> m_slotSearch;
    QPointer<QWidget> m_supportPanel;
    QWidget *m_toolBarSpacer = nullptr;
    QWidget *m_levelZeroSpacer = nullptr;
    std::map<Action, Opener> m_openers;
    BillEditor m_billEditor;
    ReservationsFactory m_reservations;
    NoticePanelFactory m_noticePanelFactory;
    RemindersFactory m_remindersFactory;
    std::function<bool(QWidget *)> m_hasReminders;
    QList<QAction *> m_codedActions;
    int m_sessionLoads = 0;
    LinkStateBar *m_linkState = nullptr;
    // The waiting list beside the calendar; none without "Modules/waitinglist".
    WaitingListWidget *m_waitingList = nullptr;
    // The clinic shown, and the user of the last session load.
    quint16 m_clinicId = 0;
    qint32 m_sessionUserId = 0;
};

// Asks the signed-in user to accept the firm's terms when they are set and changed since the
// user last accepted them; false when the session may not go on.
bool checkUserAgreement(const Data::User &user);
