/*
 * Builds the main window around a calendar, a doctors tree and a tool bar and keeps the three in
 * step with the session. The constructor prepares what the window holds; loadSession then applies
 * the user's rights, clinic and stored choices, and runs again after a new login. A clinic gives
 * the doctor list, the list fills the tree, the tree's selection sets the calendar's columns, and
 * the chosen date then fetches the visits. Actions carry a number in their data, which
 * statusBarAction turns into a reaction of its own or a call of a registered opener. Choices are
 * read with setting and written back with storeValue, so both need the same key and level.
 */
#include "client/src/app/mainwindow.h"
#include "client/src/xray/xraypollermanagerwidget.h"

#include "client/src/anamnesis/searchimplantdialog.h"
#include "client/src/app/application.h"
#include "client/src/app/linkstatebar.h"
#include "client/src/app/maintainerdialog.h"
#include "client/src/app/mainwindowrules.h"
#include "client/src/kit/hooktable.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/secondclickguard.h"
#include "client/src/app/remotesupport.h"
#include "client/src/app/supportmessage.h"
#include "client/src/app/systeminfo.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/waitinglistwidget.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/slotsearch/workscheduleslotsearch.h"
#include "client/src/kit/slidingpanel.h"
#include "client/src/cache/keptchoice.h"
#include "client/src/cache/model.h"
#include "client/src/kit/defaultstyle.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/kit/toolbaroverflow.h"
#include "client/src/cache/doctorstreemodel.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/organizationeconsultresourcesdialog.h"
#include "client/src/messaging/notification.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/searchpatient.h"
#include "client/src/admin/settingsdialog.h"
#include "client/src/usersettings/usersettingsdialog.h"
#include "client/src/schedules/schedules.h"
#include "client/src/schedules/timeslots.h"
#include "client/src/settings/settings.h"
#include "client/src/link/linktexts.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QMetaEnum>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

// The address of this function is handed to MainWindowRules::constructionVisibility and
// sessionVisibility as their way to read settings, so its signature is tied to what those two
// accept.
QVariant setting(const QByteArray &key, int level, const QVariant &defaultValue)
{
    return Socket::value(key, Data::SettingLevels(level), defaultValue);
}

// Null when no application object exists or it is of another class, so each caller checks the
// result and falls back, for instance to Socket::dateTime() for the clock.
Application *application()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

Data::User sessionUser()
{
    return Socket::user();
}

// The space between the names takes part in the order: "Tamm Zoe" comes before "Tammik Ann",
// because a space sorts before any letter. Code-unit order also puts capitals before small letters
// and a name starting with Õ after one starting with Z.
bool byName(const Data::User &a, const Data::User &b)
{
    // Plain code-unit order, as the tree and the calendar columns show them.
    return (a.lastName() + QLatin1Char(' ') + a.firstName()) < (b.lastName() + QLatin1Char(' ') + b.firstName());
}

// The actions whose windows answer without a registered opener.
bool handledHere(MainWindow::Action code)
{
    switch (code) {
    case MainWindow::Action::Help:
    case MainWindow::Action::RestoreToolbars:
    case MainWindow::Action::ToggleSpecialty:
        return true;
    default:
        return false;
    }
}

} // namespace

// At global scope: the macro declares the resource function where it stands.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(mainwindow);
    initKitResources();
}

// The order of the steps matters. The form comes first, then the codes of the actions, because
// setOpener finds an action by its code. Menus must exist before their entries are watched, and
// the window's own openers are registered last, when the actions they enable are all in place.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // Done ahead of setupUi, so that pictures named by a resource path can be found while the form
    // is being built.
    initMainWindowResources();
    ui.setupUi(this);
    if (Application *app = application())
        setLocale(QLocale(app->language()));

    // The form may give the placeholder no layout. One is made then, since the margins below are
    // set through that pointer.
    if (QWidget *placeholder = ui.xrayPollerPlaceholderWidget) {
        QLayout *layout = placeholder->layout();
        if (!layout)
            layout = new QVBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The panel of the running X-ray folder pollers; it shows the container while one runs.
        XRayPollerManagerWidget::instance(placeholder);
    }

    // An action's shortcut works only while the action belongs to a widget. Adding these to the
    // window itself keeps their keys working without a place on the tool bar.
    addAction(ui.actionAddVisit);
    addAction(ui.actionClear);
    addAction(ui.actionEditPatient);
    addAction(ui.actionRestoreToolbars);
    ui.actionRestoreToolbars->setToolTip(tr("Taasta akende paigutus ( Ctrl+Alt+Shift+R )"));

    const QString phone = setting("Support/phone", 0, QString()).toString();
    const QString email = setting("Support/email", 0, QString()).toString();
    if (!phone.isEmpty() || !email.isEmpty()) {
        auto *support = new QLabel(this);
        support->setObjectName(QStringLiteral("supportLabel"));
        // The label shows rich text, so both values are escaped: a less-than sign or an ampersand
        // in the phone text appears as typed. The marker %1 stands twice in the link and one arg
        // call fills both places with the address.
        support->setText(tr("Zuvelo kasutajatugi: ") + phone.toHtmlEscaped() + QStringLiteral(", <a href=\"mailto:%1\">%1</a>").arg(email.toHtmlEscaped()));
        support->setOpenExternalLinks(true);
        support->setStyleSheet(QStringLiteral("margin-left: 3px; margin-right: 3px; font-weight: bold;"));
        statusBar()->addPermanentWidget(support, 0);
    }
    // Keeps away QMainWindow's built-in right-click menu, whose entries show and hide the dock and
    // the tool bar. The tool bar gets a menu of its own through showContextMenu.
    setContextMenuPolicy(Qt::NoContextMenu);

    // Each action carries its code; those whose windows are not in this program yet stay disabled.
    const QList<QPair<QAction *, Action>> codes = {
        {ui.actionSysteminfo, Action::Systeminfo}, {ui.actionCompanySettings, Action::CompanySettings},
        {ui.actionUserSettings, Action::UserSettings}, {ui.actionManager, Action::Manager},
        {ui.actionBills, Action::Bills}, {ui.actionCommunications, Action::Communications},
        {ui.actionSchedule, Action::Schedule}, {ui.actionGoods, Action::Goods},
        {ui.actionBillQuick, Action::BillQuick}, {ui.actionImportExport, Action::ImportExport},
        {ui.actionTeamViewer, Action::TeamViewer}, {ui.actionHelp, Action::Help},
        {ui.actionRestoreToolbars, Action::RestoreToolbars},
        {ui.actionWorkScheduleSlotSearch, Action::WorkScheduleSlotSearch},
        {ui.actionNotifications, Action::Notifications}, {ui.actionEtervis, Action::Etervis},
        {ui.actionLogData, Action::LogData}, {ui.actionMaterials, Action::Materials}, {ui.actionJIRA, Action::JIRA},
        {ui.actionManageReserv, Action::ManageReserv}, {ui.actionAbi, Action::Abi}, {ui.actionMore, Action::More},
        {ui.actionSearchImp, Action::SearchImp}, {ui.actionEConsultMenu, Action::EConsultMenu},
        {ui.actionOrganizationEConsultList, Action::OrganizationEConsultList},
        {ui.actionOrganizationEConsultResources, Action::OrganizationEConsultResources},
        {ui.actionZuveloMaintainer, Action::ZuveloMaintainer}, {ui.actionToggleSpecialty, Action::ToggleSpecialty},
        {ui.actionPPLog, Action::PPLog}};
    for (const auto &pair : codes) {
        // This number is what statusBarAction and actionByCode read back. An action that is
        // missing from the table above cannot be reached through setOpener.
        pair.first->setData(int(pair.second));
        // Most actions start disabled. They are enabled when something stands behind them: by
        // setOpener, setBillEditor, setReservationsFactory or setSidePanels, and the menu actions
        // by enableMenuHolders.
        pair.first->setEnabled(handledHere(pair.second));
        m_codedActions << pair.first;
    }
    ui.actionAddVisit->setEnabled(true);
    // Must come before setTrayIcon, which copies the tool bar's actions into the tray menu, and
    // before the loops over the menu holders below: this call may move four actions off the tool
    // bar into the menu of actionAbi.
    applyConstructionVisibility();

    if (Application *app = application())
        setTrayIcon(app->trayIcon());
    // Tray notices of every area show where this window shows its own: in the tray, or in the
    // window on a desktop without one.
    QPointer<MainWindow> self(this);
    // Nothing here takes the callback back when the window goes, so it holds a QPointer, which
    // turns null with the window. A plain this would be left dangling.
    Notification::setMessageShower([self](const QString &title, const QString &text, int msecs) {
        if (self)
            self->notify(title, text, msecs);
    });

    // What does not fit goes into the extension button's menu instead of unfolding over the panels.
    ToolBarOverflow::install(ui.toolBar, [this](QAction *action) { statusBarAction(action); });
    ui.toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.toolBar, &QToolBar::customContextMenuRequested, this, &MainWindow::showContextMenu);

    // A child laid over the calendar next to the dock, not a window of its own: the search fields
    // keep the keyboard, and the list keeps its place when the window moves.
    m_patientList = new PatientListView(true, this);
    m_patientList->setWindowFlags(Qt::Widget);
    m_patientList->resize(640, 230);
    m_patientList->hide();

    storeValue("Calendar/visibleinterval", Calendar::defaultInterval(), 2);

    auto *support = new JIRA(this);
    support->hide();
    auto *slotSearch = new WorkScheduleSlotSearch(this);
    slotSearch->hide();
    // There is no notice panel yet, so its action stays disabled. makeSessionPanels supplies the
    // panel at login if a factory for it has been set.
    setSidePanels(nullptr, slotSearch, support);

    // An expanding empty widget takes the free length of the bar and pushes actionTeamViewer and
    // the actions after it to the far end.
    m_toolBarSpacer = new QWidget(ui.toolBar);
    m_toolBarSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.toolBar->insertWidget(ui.actionTeamViewer, m_toolBarSpacer);

    connect(ui.calendar, &Calendar::showMessage, this, &MainWindow::showTrayMessage);
    connect(ui.calendar, &Calendar::setVisitCursor, this, qOverload<const QString &>(&MainWindow::setButton));
    connect(m_patientList, &PatientListView::selected, this, qOverload<const Data::Patient &>(&MainWindow::addVisit));
    connect(m_patientList, &PatientListView::closed, this, &MainWindow::clear);
    connect(ui.toolBar, &QToolBar::actionTriggered, this, &MainWindow::statusBarAction);
    if (Model *model = Model::instance())
        connect(model->doctorListModel(), &DoctorListModel::dataUpdated, this, &MainWindow::updateUsers);
    setWindowState(Qt::WindowMaximized);
    connect(ui.schedulerCalendar, &QCalendarWidget::selectionChanged, this, &MainWindow::setSchedulerDate);

    // Without a Model instance the window makes a tree model of its own, as its child, so the code
    // below can rely on m_treeModel in both cases.
    m_treeModel = Model::instance() ? Model::instance()->doctorsTreeModel() : new DoctorsTreeModel(this);
    ui.groupDoctorsTreeView->setModel(m_treeModel);
    ui.groupDoctorsTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui.groupDoctorsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.groupDoctorsTreeView->setHeaderHidden(true);
    ui.groupDoctorsTreeView->setExpandsOnDoubleClick(false);
    connect(ui.groupDoctorsTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::setCalendarDoctors);
    connect(ui.groupDoctorsTreeView, &QTreeView::clicked, this, &MainWindow::groupDoctorsTreeView_clicked);
    connect(ui.calendar, &Calendar::singleDocFound, this, &MainWindow::selectDocInTree);

    ui.hideWaitingList->setChecked(setting("WaitingList/hide", 2, false).toBool());
    if (!setting("Modules/waitinglist", 0, false).toBool())
        ui.hideWaitingList->hide();

    // The menus hanging from tool-bar actions reach the dispatcher through their own actions.
    auto *more = new QMenu();
    // The window flags are passed along because setParent with a parent alone resets them, and the
    // menu would turn into an ordinary child widget instead of a popup.
    more->setParent(this, more->windowFlags());
    for (QAction *action : {ui.actionImportExport, ui.actionEtervis, ui.actionLogData, ui.actionSearchImp, ui.actionPPLog}) {
        more->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { statusBarAction(action); });
    }
    ui.actionMore->setMenu(more);
    auto *consult = new QMenu(this);
    consult->addAction(ui.actionOrganizationEConsultList);
    connect(ui.actionOrganizationEConsultList, &QAction::triggered, this,
            [this] { statusBarAction(ui.actionOrganizationEConsultList); });
    // The level is a set of bits, so a user with other rights as well passes the test. It is read
    // at this moment, so the session user must be known when the window is built.
    if (sessionUser().level() & Data::User::ManagerLevel) {
        consult->addAction(ui.actionOrganizationEConsultResources);
        connect(ui.actionOrganizationEConsultResources, &QAction::triggered, this,
                [this] { statusBarAction(ui.actionOrganizationEConsultResources); });
    }
    ui.actionEConsultMenu->setMenu(consult);
    for (QAction *action : {ui.actionAbi, ui.actionManageReserv})
        action->setIconVisibleInMenu(false);
    ui.actionJIRA->setIconVisibleInMenu(false);
    // A menu action is usable while an entry of its menu is.
    for (QAction *holder : {ui.actionAbi, ui.actionMore, ui.actionEConsultMenu}) {
        if (QMenu *menu = holder->menu()) {
            for (QAction *entry : menu->actions())
                connect(entry, &QAction::changed, this, &MainWindow::enableMenuHolders);
        }
    }
    // First evaluation, before the window's openers are registered. When setOpener enables an
    // entry later, the entry's changed signal brings enableMenuHolders back.
    enableMenuHolders();
    // The tool bar's menus open over the calendar: an entry picked with the mouse closes its menu
    // onto the grid, where the rest of a double-click must not open the visit beneath.
    for (QAction *holder : {ui.actionAbi, ui.actionMore, ui.actionEConsultMenu})
        SecondClickGuard::watchMenu(holder->menu(), ui.calendar);

    // The link's state over the calendar.
    m_linkState = new LinkStateBar(ui.centralwidget);
    // The form has already placed both widgets. They are taken out of the layout, which leaves
    // them alive as children, and put into new cells: the link bar in row 0, then in row 1 the
    // calendar, the waiting list and the pollers in columns 0, 1 and 2.
    ui.gridLayout->removeWidget(ui.calendar);
    ui.gridLayout->removeWidget(ui.xrayPollerPlaceholderWidget);
    ui.gridLayout->addWidget(m_linkState, 0, 0);
    ui.gridLayout->addWidget(ui.calendar, 1, 0);
    // The pollers' panel is a column right of the calendar (and of the waiting list), never a
    // row that takes the calendar's height.
    ui.gridLayout->addWidget(ui.xrayPollerPlaceholderWidget, 1, 2);
    // The calendar's column is the one that stretches, so the side columns keep their own width
    // and the calendar takes what is left.
    ui.gridLayout->setColumnStretch(0, 1);
    if (setting("Modules/waitinglist", 0, false).toBool()) {
        m_waitingList = new WaitingListWidget(ui.centralwidget);
        m_waitingList->setObjectName(QStringLiteral("waitingList"));
        m_waitingList->setFixedWidth(260);
        ui.gridLayout->addWidget(m_waitingList, 1, 1);
        // The check box was set further up, before this list existed, so its state is applied to
        // the list by hand.
        m_waitingList->setVisible(!ui.hideWaitingList->isChecked());
    }
    KeptChoice::keep(ui.comboClinicId);

    // The support windows of this program; the other subsystems register theirs.
    for (const auto &own : ownOpeners())
        setOpener(own.first, own.second);

    // Schedule rows the server pushes reach the local tables and the grid through the calendar.
}

MainWindow::~MainWindow() = default;

// The map is built once and shared by all windows of the class, so an entry must not capture a
// window; it gets the window as its argument. An opener returns the window it opened, or null when
// it has none to hand back, as with the modal dialog of launchTeamViewer.
const std::map<MainWindow::Action, MainWindow::Opener> &MainWindow::ownOpeners()
{
    static const std::map<Action, Opener> openers{
        {Action::Systeminfo, [](MainWindow *main) { return main->findOrOpen<SystemInfoWidget>(); }},
        // What the settings windows change is read again by the window's lists.
        {Action::CompanySettings,
         [](MainWindow *main) {
             return main->findOrOpen<SettingsDialog>([main](SettingsDialog *window) {
                 connect(window, &SettingsDialog::refreshSettings, main, &MainWindow::refreshSettings);
             });
         }},
        {Action::UserSettings,
         [](MainWindow *main) {
             return main->findOrOpen<UserSettingsDialog>([main](UserSettingsDialog *window) {
                 connect(window, &UserSettingsDialog::refreshSettings, main, &MainWindow::refreshSettings);
             });
         }},
        {Action::SearchImp, [](MainWindow *main) { return main->findOrOpen<SearchImplantDialog>(); }},
        {Action::TeamViewer,
         [](MainWindow *main) {
             main->launchTeamViewer();
             return static_cast<QWidget *>(nullptr);
         }},
        {Action::OrganizationEConsultList,
         [](MainWindow *main) {
             main->openOrganizationEConsultList();
             return static_cast<QWidget *>(nullptr);
         }},
        {Action::OrganizationEConsultResources,
         [](MainWindow *main) {
             main->openOrganizationEConsultResources();
             return static_cast<QWidget *>(nullptr);
         }},
        // The image-bank transfer log of every patient.
        {Action::PPLog,
         [](MainWindow *main) {
             PicturesWidget::showImageBankLog(main, 0);
             return static_cast<QWidget *>(nullptr);
         }},
        {Action::ZuveloMaintainer,
         [](MainWindow *main) {
             ZuveloMaintainerDialog::showDialog(main->ui.calendar);
             return static_cast<QWidget *>(ZuveloMaintainerDialog::current());
         }},
    };
    return openers;
}

// A holder is usable while at least one entry of its menu is enabled; separators do not count, and
// a missing or empty menu disables it. Entries report through their changed signal, connected in
// the constructor, so an entry added to a menu later would need that connection too. Enabling a
// holder does not change its entries, so the signal does not run in circles.
void MainWindow::enableMenuHolders()
{
    for (QAction *holder : {ui.actionAbi, ui.actionMore, ui.actionEConsultMenu}) {
        QMenu *menu = holder->menu();
        bool usable = false;
        for (QAction *entry : menu ? menu->actions() : QList<QAction *>())
            usable = usable || (entry->isEnabled() && !entry->isSeparator());
        holder->setEnabled(usable);
    }
}

// The tray shows title and text; the notice inside the window shows the text alone. Callers that
// want a click to lead somewhere set the tray icon's properties before they call this, as
// showTrayMessage does.
void MainWindow::notify(const QString &title, const QString &text, int msecs)
{
    if (m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon->showMessage(title, text, QSystemTrayIcon::Information, msecs);
        return;
    }
    // Where a desktop's own notice would be: at the top it covered the calendar's day headings.
    ToastWidget *notice = ToastWidget::showMessage(ui.centralwidget, text, msecs);
    // eventFilter recognises the notice by this name, so the two strings must stay equal.
    notice->setObjectName(QStringLiteral("trayNotice"));
    notice->setPlacement(Qt::AlignBottom | Qt::AlignRight);
    // A click on it is the click on the tray's message: it opens what the message is about.
    notice->installEventFilter(this);
}

// Makes a left click on the window's own notice do the same as a click on a tray message. The
// click goes out as the tray icon's messageClicked signal and so reaches bringToFront by the
// connection made in setTrayIcon. Without a tray icon the notice just closes.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("trayNotice")
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (auto *notice = qobject_cast<QWidget *>(watched)) {
            notice->hide();
            // Deleted later and not at once, because the notice is still in the middle of
            // receiving this very event.
            notice->deleteLater();
        }
        if (m_trayIcon)
            emit m_trayIcon->messageClicked();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Takes the icon or null; with null both the window and Notification forget the former one. The
// unique connections keep a second call with the same icon from raising the window twice for one
// click.
void MainWindow::setTrayIcon(QSystemTrayIcon *icon)
{
    m_trayIcon = icon;
    Notification::setTrayIcon(icon);
    if (!icon)
        return;
    auto *menu = new QMenu(this);
    icon->setContextMenu(menu);
    connect(icon, &QSystemTrayIcon::activated, this, &MainWindow::bringToFront, Qt::UniqueConnection);
    connect(icon, &QSystemTrayIcon::messageClicked, this, &MainWindow::bringToFront, Qt::UniqueConnection);
    // The menu shares the tool bar's own action objects, so enabling or hiding one shows in both
    // places. Widget actions, such as the spacer, have nothing to offer in a menu and are left
    // out.
    for (QAction *action : ui.toolBar->actions()) {
        if (!action->isSeparator() && !qobject_cast<QWidgetAction *>(action))
            menu->addAction(action);
    }
    icon->show();
}

// Applies what can be decided from settings alone, with no user. A name missing from the table
// counts as hidden, since value returns false for it. Three actions are hidden outright here;
// later steps may show them again, as askSupportEnabled does for actionJIRA.
void MainWindow::applyConstructionVisibility()
{
    const QHash<QString, bool> shown = MainWindowRules::constructionVisibility(&setting);
    ui.actionGoods->setVisible(shown.value(QStringLiteral("actionGoods")));
    ui.actionToggleSpecialty->setVisible(shown.value(QStringLiteral("actionToggleSpecialty")));
    ui.actionJIRA->setVisible(false);
    ui.actionAbi->setVisible(false);
    ui.actionManageReserv->setVisible(false);
    ui.actionGoods->setIconVisibleInMenu(ui.actionGoods->isVisible());
    ui.actionToggleSpecialty->setIconVisibleInMenu(ui.actionToggleSpecialty->isVisible());
    // With this switch on, four actions leave the tool bar for a menu. Off the bar they no longer
    // raise its actionTriggered signal, so each is connected to the dispatcher directly; without
    // that a click on them would do nothing.
    if (shown.value(QStringLiteral("actionAbi"))) {
        auto *help = new QMenu(tr("Abi"), this);
        for (QAction *action : {ui.actionTeamViewer, ui.actionRestoreToolbars, ui.actionHelp, ui.actionJIRA}) {
            ui.toolBar->removeAction(action);
            help->addAction(action);
            connect(action, &QAction::triggered, this, [this, action] { statusBarAction(action); });
        }
        ui.actionAbi->setVisible(true);
        ui.actionAbi->setMenu(help);
    }
    if (setting("Calendar/iconBig", 2, false).toBool()) {
        ui.toolBar->setIconSize(QSize(48, 48));
        ui.toolBar->setStyleSheet(QStringLiteral("font-size: 16px;"));
    }
}

// Runs at each login. A user whose level is 0 first loses every plain tool-bar action except
// actionRestoreToolbars. The table of sessionVisibility is applied last, so its word is final for
// each action it names.
void MainWindow::applySessionVisibility(const Data::User &user)
{
    const bool citoRights = CreateTables::hasOrderingRight(uint(user.id()));
    const Application *app = application();
    const bool estonian = app && app->isEstonian();
    if (user.level() == 0) {
        for (QAction *action : ui.toolBar->actions()) {
            // Widget actions are passed over: they carry the spacers, not something a user could
            // start.
            if (action != ui.actionRestoreToolbars && !qobject_cast<QWidgetAction *>(action))
                action->setVisible(false);
        }
        // Made once and kept in m_levelZeroSpacer, since a further login would otherwise add
        // another. The action is looked for on the bar first because it may have moved into the
        // menu of actionAbi.
        if (!m_levelZeroSpacer && ui.toolBar->actions().contains(ui.actionRestoreToolbars)) {
            m_levelZeroSpacer = new QWidget(ui.toolBar);
            m_levelZeroSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            ui.toolBar->insertWidget(ui.actionRestoreToolbars, m_levelZeroSpacer);
        }
        ui.clientSearch->setEnabled(false);
    } else {
        ui.labelMicrochipNumber->hide();
        ui.microchipNumber->hide();
    }
    const QHash<QString, bool> shown = MainWindowRules::sessionVisibility(user, &setting, citoRights, estonian);
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        // The keys are the object names the form gives its actions. A name without an action in
        // this window is skipped.
        if (QAction *action = findChild<QAction *>(it.key()))
            action->setVisible(it.value());
    }
}

// Asks the server whether the support action may be shown and returns at once. The action stays
// hidden until the answer comes, and remains so after a refusal, a failure or no answer. The
// answer may arrive when the window is gone, so the pointer is checked first.
void MainWindow::askSupportEnabled()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    Data::Request request(Data::ServerSettingType);
    request.setParameter(QStringLiteral("key"), QStringLiteral("JIRA/enabled"));
    QPointer<MainWindow> self(this);
    socket->send(request, 20000).then(this, [self](const Data::Response &response) {
        if (self && MainWindowRules::supportEnabled(response.status(), response.data())) {
            self->ui.actionJIRA->setVisible(true);
            self->ui.actionJIRA->setIconVisibleInMenu(true);
        }
    });
}

// Brings the window in line with the session after a login; false means the application has been
// told to quit. The user agreement comes before rights and clinic are applied. When the same user
// logs in again under the visible window, the session counts as resumed, and the chosen date,
// clinic, tree selection and panels are kept. Any other login starts afresh.
bool MainWindow::loadSession()
{
    ++m_sessionLoads;
    Application *app = application();
    if (app)
        setLocale(QLocale(app->language()));
    const Data::User user = sessionUser();
    // A reconnect logs in again under the open window: the user goes on where he was.
    const bool resumed = m_sessionLoads > 1 && isVisible() && user.id() == m_sessionUserId && m_clinicId != 0;
    // Stored after the comparison above, which needs the id of the former login. Set earlier, the
    // ids would match for a different user too, and he would take over his predecessor's place.
    m_sessionUserId = user.id();
    const QDateTime now = app ? app->currentDateTime() : Socket::dateTime();
    if (!resumed)
        ui.schedulerCalendar->setSelectedDate(now.date());
    const qint32 level = user.level();
    if (!checkUserAgreement(user)) {
        QCoreApplication::quit();
        return false;
    }
    applySessionVisibility(user);

    const Data::User held = app ? app->user() : user;
    // The host of the live connection: after a redirect it is not the one the settings name.
    const QString host = Socket::instance() ? Socket::instance()->peerHost() : QString();
    const QString ini = app ? app->argumentTable().value(QStringLiteral("ini")) : QString();
    const QString database = Socket::instance() ? QString::fromUtf8(Socket::instance()->database()) : QString();
    const QString title = MainWindowRules::windowTitle(user.displayName(false), Model::company().name(),
                                                       QCoreApplication::applicationVersion(),
                                                       (held.level() & Data::User::AdministratorLevel) != 0, host, database, ini);
    setWindowTitle(title);
    if (m_trayIcon)
        m_trayIcon->setToolTip(title);
    ui.labelDate->setText(locale().toString(ui.schedulerCalendar->selectedDate(), QStringLiteral("dddd, d. MMMM yyyy")));

    QAbstractItemModel *clinics = Model::instance() ? static_cast<QAbstractItemModel *>(Model::instance()->clinicListModel()) : nullptr;
    const int clinicRows = clinics ? clinics->rowCount() : 0;
    // A user with the service bit may work without clinics. For others an empty list counts as a
    // failed load, and the answer Cancel goes on all the same.
    if (clinicRows == 0 && !(level & Data::User::ServiceLevel)) {
        const auto answer = Questions::ask(
            this, tr("Viga andmete laadimisel serverist"),
            tr("Tekkis viga kliiniku andmete laadimisel serverist!\n\nSoovitav on programm sulgeda ja see uuesti käivitada. Kas sulgeme programmi?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer == QMessageBox::Ok) {
            QCoreApplication::quit();
            return false;
        }
    }
    if (clinics) {
        ui.comboClinicId->setModel(clinics);
        ui.comboClinicId->setModelColumn(1);
    }
    if (auto *panel = qobject_cast<WorkScheduleSlotSearch *>(m_slotSearch.data())) {
        // Emptied first: a second login in the same run would otherwise list every clinic twice.
        QComboBox *box = panel->clinicBox();
        // With signals held back, filling the box does not start a search for each entry; the slot
        // is called once below, when the list is complete. Three clinics give four entries, the
        // first one for all clinics with the value -1, while a single clinic gets no such entry.
        QSignalBlocker blocker(box);
        box->clear();
        if (clinicRows > 1)
            box->addItem(tr("Kõik kliinikud"), -1);
        for (int row = 0; row < clinicRows; ++row)
            box->addItem(clinics->index(row, 1).data().toString(), clinics->index(row, 0).data().toInt());
        blocker.unblock();
        if (box->count() > 0)
            panel->on_comboBoxClinic_currentIndexChanged(box->currentIndex());
    }

    // Order of choice: a resumed session keeps its clinic, then comes a positive number from the
    // local settings, then the user's stored clinic. An id that is not in the list gives -1, and
    // the first clinic is taken instead.
    int preferred = Settings().value(QStringLiteral("Autologin/clinic"), 0).toInt();
    int index = -1;
    if (resumed)
        index = ui.comboClinicId->findData(m_clinicId, Qt::UserRole, Qt::MatchExactly);
    else if (preferred > 0)
        index = ui.comboClinicId->findData(preferred, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    else
        index = ui.comboClinicId->findData(setting("Clinic/ID", 2, QVariant()), Qt::UserRole,
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui.comboClinicId->setCurrentIndex(index >= 0 ? index : 0);
    ui.clinicWidget->setVisible(clinicRows > 1);

    // The goods search box is the firm's choice.
    ui.showGoodsSearch->setVisible(setting("Bills/goodsSearch", 0, false).toBool());

    const bool hide = setting("Calendar/hideDoctors", 2, false).toBool();
    {
        // The toggle would otherwise run on_hideDoctors_toggled, which rebuilds the calendar's
        // columns before the clinic of this session is applied and writes back the value just
        // read.
        QSignalBlocker blocker(ui.hideDoctors);
        ui.hideDoctors->setChecked(hide);
    }
    ui.calendar->setHideDoctors(hide);
    const bool conceal = setting("Calendar/concealPatients", 2, false).toBool();
    // No blocker is needed here: the slot of this box listens to clicked, which setChecked does
    // not emit.
    ui.concealPatients->setChecked(conceal);
    ui.calendar->setConcealPatients(conceal);
    if (m_waitingList)
        m_waitingList->setConcealPatients(conceal);
    storeValue("Calendar/concealPatients", ui.concealPatients->isChecked(), 2);
    // The chosen group and the collapsed groups must be read before applyClinic, which rebuilds
    // the tree from them. Groups are kept as text: "3,7" becomes the two entries "3" and "7". An
    // empty setting gives one empty entry, which matches no group number.
    m_selectedGroup = quint16(setting("Calendar/selectedGroup", 2, 0).toInt());
    m_collapsedGroups = setting("Calendar/collapsedGroups", 2, QString()).toString().split(QLatin1Char(','));

    applyClinic(resumed);

    if (!resumed) {
        // Must precede the choice of the page below, since it puts the reminders in at index 1.
        // Index 0 is the patient search.
        makeSessionPanels();
        // The reminders open when the user has some; else the search.
        QWidget *reminders = ui.clientSearch->widget(1);
        ui.clientSearch->setCurrentIndex(m_hasReminders && reminders && m_hasReminders(reminders) ? 1 : 0);
    }
    ui.calendar->getDeleteReasons();
    m_workScheduleV2 = setting("WorkSchedule/v2enabled", 0, false).toBool();
    m_workScheduleV3 = setting("WorkSchedule/v3enabled", 0, false).toBool();
    // The flag has to be read first, because the panel belongs to that way of scheduling.
    // closeEvent saves the panel as visible under the same condition.
    if (m_workScheduleV2 && setting("WorkScheduleSlotSearch/Visible", 2, false).toBool())
        setPanelShown(m_slotSearch, true);
    askSupportEnabled();
    return true;
}

QAction *MainWindow::actionByCode(Action code) const
{
    for (QAction *action : m_codedActions) {
        if (action->data().toInt() == int(code))
            return action;
    }
    return nullptr;
}

// Tells whether an action needs a registered opener. The ones listed are handled in
// statusBarAction itself. A new enumerator falls to the default, so unwired reports it until it
// gets an opener or is added to the list.
bool MainWindow::opensWindow(Action action)
{
    switch (action) {
    case Action::Goods:
    case Action::BillQuick:
    case Action::Help:
    case Action::Notifications:
    case Action::WorkScheduleSlotSearch:
    case Action::JIRA:
    case Action::RestoreToolbars:
    case Action::ManageReserv:
    case Action::Abi:
    case Action::More:
    case Action::EConsultMenu:
    case Action::ToggleSpecialty:
        return false;
    default:
        return true;
    }
}

// Lists by name what still has to be supplied from outside: window actions without an opener, then
// the names the hook table gives. An opener that is registered but empty counts as missing too. An
// action Bills without an opener appears as "MainWindow::Bills".
QStringList MainWindow::unwired() const
{
    QStringList unset;
    const QMetaEnum actions = QMetaEnum::fromType<Action>();
    for (int i = 0; i < actions.keyCount(); ++i) {
        const auto action = Action(actions.value(i));
        const auto opener = m_openers.find(action);
        if (opensWindow(action) && (opener == m_openers.end() || !opener->second))
            unset << QStringLiteral("MainWindow::") + QString::fromLatin1(actions.key(i));
    }
    HookTable own = HookTable::standalone();
    own.member("billEditor", m_billEditor)
        .member("reservationsFactory", m_reservations)
        .member("noticePanelFactory", m_noticePanelFactory)
        .member("remindersFactory", m_remindersFactory)
        .member("hasReminders", m_hasReminders)
        .member("openTreatmentCard", openTreatmentCard)
        .member("openBillPayment", openBillPayment);
    for (const QString &name : own.names())
        unset << QStringLiteral("MainWindow::") + name;
    return unset;
}

QDialog *MainWindow::buildEConsultListDialog()
{
    return Zuvelo::EConsultWindows::of(this)->listDialog();
}

void MainWindow::openOrganizationEConsultList()
{
    // The dialog is built on the first use; as long as it is a child of this window, it is used
    // again.
    if (!findChild<Zuvelo::OrganizationEConsultListDialog *>())
        buildEConsultListDialog();
    Zuvelo::EConsultWindows::of(this)->openList();
}

void MainWindow::openOrganizationEConsultResources()
{
    Zuvelo::EConsultWindows::of(this)->openResources();
}

// Registers or replaces what an action opens. An empty opener disables the action again. The
// change of state also reaches the menu the action may stand in, through enableMenuHolders.
void MainWindow::setOpener(Action code, const Opener &opener)
{
    m_openers[code] = opener;
    if (QAction *action = actionByCode(code))
        action->setEnabled(bool(opener));
}

// One editor serves two actions, a goods bill and a quick sale; startBill tells it which by the
// type of the bill.
void MainWindow::setBillEditor(const BillEditor &editor)
{
    m_billEditor = editor;
    ui.actionGoods->setEnabled(bool(editor));
    ui.actionBillQuick->setEnabled(bool(editor));
}

void MainWindow::setReservationsFactory(const ReservationsFactory &factory)
{
    m_reservations = factory;
    ui.actionManageReserv->setEnabled(bool(factory));
}

// One dialog is made as a child of the calendar and used again by startBill and addVisit. It keeps
// its last search, so a caller copies the patient out and then calls reset. The look-up stops at
// direct children, so a search dialog nested deeper is not taken by mistake.
SearchPatient *MainWindow::patientSearchDialog()
{
    auto *search = ui.calendar->findChild<SearchPatient *>(QString(), Qt::FindDirectChildrenOnly);
    if (!search)
        search = new SearchPatient(ui.calendar);
    return search;
}

// Lets the user pick a patient, or enter a new one on a card, and then opens the bill editor for
// him. The patient's id decides: it stays 0 when the search is cancelled or the card is closed
// without saving, and then no bill is started.
void MainWindow::startBill(qint32 billType)
{
    if (!m_billEditor)
        return;
    SearchPatient *search = patientSearchDialog();
    Data::Patient chosen;
    const int choice = search->execFor(SearchPatient::Bill, QString(), QString());
    if (choice == SearchPatient::AddNew) {
        auto *card = new PatientDialog(this);
        card->setPatient(search->patient(), true, false);
        card->queryInsuredStatus(true);
        card->exec();
        // Only a saved card has the id the server gave.
        if (card->patient().id() != 0)
            chosen = card->patient();
        card->deleteLater();
    } else if (choice == SearchPatient::Chosen) {
        const Data::Patient picked = search->patient();
        if (picked.id() != 0)
            chosen = picked;
    }
    search->reset();
    if (chosen.id() == 0)
        return;
    // The editor gets a fresh bill that carries its type and a visit that was not booked: just the
    // clinic and the patient are filled in.
    Data::Bill bill;
    bill.setType(billType);
    Data::Appoint appoint;
    appoint.setAppClinicId(quint16(Socket::clinic().id()));
    appoint.setAppPat(chosen);
    m_billEditor(this, appoint, bill);
}

void MainWindow::showReservations()
{
    if (!m_reservations)
        return;
    QMessageBox box(QMessageBox::NoIcon, tr("Reserveeringud"), tr("Reserveeringute loetelu"), QMessageBox::Close,
                    nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The list is made anew for each showing and becomes a child of the box, through the grid or
    // by setParent, so it is destroyed with the box on return. The factory may return null; the
    // box then shows its text alone.
    QWidget *list = m_reservations();
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid) {
        // The text over the whole width, the list below it.
        QLayoutItem *text = grid->itemAtPosition(0, 1);
        if (text) {
            // Taken out before it is put back with a span of two columns, because a layout item
            // must not sit in the grid twice.
            grid->removeItem(text);
            grid->addItem(text, 0, 0, 1, 2);
        }
    }
    if (list) {
        if (grid)
            grid->addWidget(list, 1, 0, 1, 2);
        else
            list->setParent(&box);
    }
    box.exec();
}

// Takes over the three panels and enables the action of each one that exists; null is allowed.
// makeSessionPanels calls it again with the same slot search, and the unique connection then keeps
// a chosen slot from being handled twice.
void MainWindow::setSidePanels(QWidget *notifications, QWidget *slotSearch, QWidget *support)
{
    m_notificationList = notifications;
    m_slotSearch = slotSearch;
    m_supportPanel = support;
    ui.actionNotifications->setEnabled(notifications);
    ui.actionWorkScheduleSlotSearch->setEnabled(slotSearch);
    ui.actionJIRA->setEnabled(support);
    if (notifications)
        notifications->addAction(ui.actionNotifications);
    if (slotSearch) {
        slotSearch->addAction(ui.actionWorkScheduleSlotSearch);
        if (auto *search = qobject_cast<WorkScheduleSlotSearch *>(slotSearch))
            connect(search, &WorkScheduleSlotSearch::selected, this, &MainWindow::slot_worksss_selected, Qt::UniqueConnection);
    }
    if (support)
        support->addAction(ui.actionJIRA);
}

// Called for each login that is not a resumed one. Panels of the former session are replaced, so
// that the new user does not see what they held. Without a factory the existing panel or page
// stays.
void MainWindow::makeSessionPanels()
{
    if (m_noticePanelFactory) {
        if (m_notificationList) {
            m_notificationList->hide();
            m_notificationList->deleteLater();
        }
        QWidget *notices = m_noticePanelFactory(ui.centralwidget);
        notices->hide();
        setSidePanels(notices, m_slotSearch, m_supportPanel);
    }
    if (m_remindersFactory) {
        QWidget *old = ui.clientSearch->widget(1);
        QWidget *page = m_remindersFactory();
        page->setObjectName(QStringLiteral("remindersPage"));
        // The new page goes in first and pushes the old one from index 1 to 2, so the old page's
        // index is looked up again for its removal. Taking a page out does not delete it, hence
        // the deleteLater.
        ui.clientSearch->insertItem(1, page, tr("Meeldetuletused"));
        if (old) {
            ui.clientSearch->removeItem(ui.clientSearch->indexOf(old));
            old->deleteLater();
        }
    }
}

// Null is accepted, so callers need no check. A panel that is not a SlidingPanel is left as it is.
void MainWindow::setPanelShown(QWidget *panel, bool shown)
{
    if (!panel)
        return;
    if (auto *sliding = dynamic_cast<SlidingPanel *>(panel))
        sliding->slide(shown);
}

void MainWindow::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
}

// Every action ends up here, whether clicked on the tool bar, in its overflow menu or in one of
// the hanging menus. The action's number picks the case. What opens a window falls through the
// switch to the registered openers.
void MainWindow::statusBarAction(QAction *action)
{
    if (!action)
        return;
    const int code = action->data().toInt();
    switch (Action(code)) {
    case Action::Goods:
        startBill(Data::Bill::GoodsBill);
        return;
    case Action::BillQuick:
        startBill(Data::Bill::SalesBill);
        return;
    case Action::ManageReserv:
        showReservations();
        return;
    case Action::Help: {
        const QUrl guide(setting("Help/url", 0, QStringLiteral("https://www.quorvalent.ee/abi/")).toString());
        if (!QDesktopServices::openUrl(guide))
            Notifier::warning(this, tr("Kasutusjuhend"),
                              tr("Kasutusjuhendi avamiseks ei leitud veebilehitsejat.\nKasutusjuhend asub aadressil %1")
                                  .arg(guide.toString()));
        return;
    }
    case Action::Notifications:
        // The other two panels slide away before this one is toggled, so that they do not lie over
        // each other.
        setPanelShown(m_slotSearch, false);
        setPanelShown(m_supportPanel, false);
        if (m_notificationList)
            setPanelShown(m_notificationList, !m_notificationList->isVisible());
        return;
    case Action::WorkScheduleSlotSearch:
        if (m_supportPanel && m_supportPanel->isVisible())
            setPanelShown(m_supportPanel, false);
        setPanelShown(m_notificationList, false);
        // Closing works in any case, while opening needs the schedule flag read in loadSession.
        // Without the flag a click just closes what is open.
        if (m_slotSearch && m_slotSearch->isVisible())
            setPanelShown(m_slotSearch, false);
        else if (m_workScheduleV2)
            setPanelShown(m_slotSearch, true);
        return;
    case Action::JIRA:
        if (m_slotSearch && m_slotSearch->isVisible())
            setPanelShown(m_slotSearch, false);
        if (m_supportPanel)
            setPanelShown(m_supportPanel, !m_supportPanel->isVisible());
        return;
    case Action::Abi:
    case Action::More:
        if (QMenu *menu = action->menu())
            menu->exec(QCursor::pos());
        return;
    case Action::EConsultMenu:
        if (QMenu *menu = action->menu()) {
            const QPoint cursor = QCursor::pos();
            // The menu opens above the pointer. With the pointer at 1000 and a menu 60 high its
            // top is at 935, so its lower edge stays 5 pixels above the pointer.
            menu->exec(QPoint(cursor.x(), cursor.y() - menu->sizeHint().height() - 5));
        }
        return;
    case Action::ToggleSpecialty:
        if (Application *app = application())
            app->setSpecialtiesEnabled(action->isChecked());
        return;
    default:
        break;
    }
    // A number that is no enumerator of Action ends here, as does an action that opens no window.
    // What passes may still lack an opener, and then nothing happens.
    if (!QMetaEnum::fromType<Action>().valueToKey(code) || !opensWindow(Action(code)))
        return;
    const auto found = m_openers.find(Action(code));
    // A copy: the window it opens may set openers of its own.
    if (const Opener opener = found != m_openers.end() ? found->second : Opener())
        opener(this);
}

// Uses the opener registered for Action::Etervis directly, so closeEvent can bring up the
// documents without going through the action, which may be hidden or disabled.
void MainWindow::openEHealthDocuments()
{
    const auto found = m_openers.find(Action::Etervis);
    if (const Opener opener = found != m_openers.end() ? found->second : Opener())
        opener(this);
}

// Puts the dock back on the left and the tool bar at the bottom, shows both, and then lets the
// calendar fit its rows to the room it has got.
void MainWindow::restoreToolbars()
{
    ui.dockWidget->setFloating(false);
    addDockWidget(Qt::LeftDockWidgetArea, ui.dockWidget);
    addToolBar(Qt::BottomToolBarArea, ui.toolBar);
    for (QAction *toggle : {ui.dockWidget->toggleViewAction(), ui.toolBar->toggleViewAction()}) {
        // The bar or dock reacts to the triggered signal, not to a change of the check mark.
        // Unchecking therefore hides nothing, and the trigger that follows turns the mark on and
        // shows the widget. It ends up visible whether it was hidden before or not; a trigger
        // alone would hide a visible one.
        toggle->setChecked(false);
        toggle->trigger();
    }
    ui.calendar->resizeRows();
}

void MainWindow::showContextMenu(const QPoint &)
{
    QMenu menu(tr("menu"), ui.toolBar);
    const bool bottom = toolBarArea(ui.toolBar) == Qt::BottomToolBarArea;
    QAction *move = menu.addAction(tr("Liiguta tööriistariba %1").arg(bottom ? tr("üles") : tr("alla")));
    connect(move, &QAction::triggered, this, &MainWindow::toggleToolbarPos);
    // The tool bar moves away from under the pointer.
    SecondClickGuard::watchMenu(&menu, ui.calendar);
    menu.exec(QCursor::pos());
}

// A tool bar at the bottom goes to the top; one in any other area goes to the bottom. The toggle
// afterwards is the same trick as in restoreToolbars and makes sure the bar is shown.
void MainWindow::toggleToolbarPos()
{
    addToolBar(toolBarArea(ui.toolBar) == Qt::BottomToolBarArea ? Qt::TopToolBarArea : Qt::BottomToolBarArea,
               ui.toolBar);
    QAction *toggle = ui.toolBar->toggleViewAction();
    toggle->setChecked(false);
    toggle->trigger();
}

void MainWindow::translate()
{
    ui.retranslateUi(this);
    // retranslateUi has just put back the form's own tool tip, so the one with the key combination
    // is set again, as in the constructor.
    ui.actionRestoreToolbars->setToolTip(tr("Taasta akende paigutus ( Ctrl+Alt+Shift+R )"));
}

// ---- the patient search box and visit booking ----

// Ctrl+Return: the chosen patient of the search list (its first when none is chosen) is booked
// by the next click in the calendar; without a list the patient search asks for one.
void MainWindow::addVisit()
{
    if (m_patientList->isVisible() && m_patientList->model()->rowCount() > 0) {
        if (!m_patientList->currentIndex().isValid())
            m_patientList->setCurrentIndex(m_patientList->model()->index(0, 1));
        m_patientList->action_triggered(PatientListView::Select);
        return;
    }
    SearchPatient *search = patientSearchDialog();
    const int choice = search->execFor(SearchPatient::AddVisit, QString(), QString());
    // Copied before reset empties the dialog for its next use.
    Data::Patient patient = search->patient();
    search->reset();
    if (choice == SearchPatient::AddNew) {
        PatientDialog card(this);
        // The card is not to offer a visit, since one is booked right after it closes.
        card.setAddVisitOffered(false);
        card.setPatient(patient, true, false);
        card.queryInsuredStatus(true);
        card.exec();
        patient = card.patient();
    } else if (choice != SearchPatient::Chosen) {
        return;
    }
    // A card closed without saving leaves the id at 0, and nothing is booked.
    if (patient.id() != 0)
        addVisit(patient);
}

void MainWindow::addVisit(const Data::Patient &patient)
{
    // The booking is started last. When the patient list closes it runs clear, which cancels
    // whatever the calendar has pending, so nothing that could close the list should follow
    // startBooking.
    ui.firstName->clear();
    ui.lastName->clear();
    ui.calendar->startBooking(patient);
}

// Opens the card of the first patient in the list, whichever row was current. It does nothing
// while the list is hidden or empty.
void MainWindow::editPatient()
{
    if (!m_patientList->isVisible() || m_patientList->model()->rowCount() == 0)
        return;
    m_patientList->setCurrentIndex(m_patientList->model()->index(0, 1));
    m_patientList->action_triggered(PatientListView::OpenCard);
}

void MainWindow::clear()
{
    ui.calendar->cancelPending();
    ui.firstName->clear();
    ui.lastName->clear();
    m_patientList->hide();
}

void MainWindow::handleSearch()
{
    // The two boxes take more than names: searchTerms sorts what was typed into first name, last
    // name, personal code and phone, and the list searches by all four.
    const MainWindowRules::SearchTerms terms = MainWindowRules::searchTerms(ui.firstName->text(), ui.lastName->text());
    m_patientList->setSearch(terms.firstName, terms.lastName, terms.personalCode, terms.phone);
    // The list is 230 high, so in a window 900 high it reaches from 600 to 830 and leaves 70
    // pixels free at the bottom for what lies there.
    m_patientList->move(219, rect().height() - 300);
}

// The button has two jobs. While a visit is being booked it shows the undo picture set by
// setButton, and a click cancels the booking. Otherwise it opens a new card filled with what was
// typed into the search boxes.
void MainWindow::on_buttonAddPatient_clicked()
{
    if (ui.calendar->addVisitMode) {
        ui.calendar->cancelPending();
        return;
    }
    auto *card = new PatientDialog(this);
    Data::Patient patient;
    patient.setFirstName(ui.firstName->text());
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    const QString last = ui.lastName->text();
    // Digits alone in the last-name box are taken as the patient's code: "123" goes to the code,
    // "Tamm 2" to the last name. An empty box does not match either, as the pattern wants at least
    // one digit.
    if (digitsOnly.match(last).hasMatch())
        patient.setPatientCode(last.toUtf8());
    else
        patient.setLastName(last);
    card->setPatient(patient, true, false);
    card->queryInsuredStatus(true);
    card->exec();
    // The list goes first: its closing ends every pending calendar operation, and would take
    // the patient of the visit being added with it.
    m_patientList->hide();
    const Data::Patient saved = card->patient();
    if (saved.id() != 0 && card->addVisitRequested())
        addVisit(saved);
    card->deleteLater();
    ui.firstName->clear();
    ui.lastName->clear();
}

void MainWindow::launchTeamViewer()
{
    TeamViewerDialog dialog(this);
    dialog.exec();
}

// Decides what a click on a tray notice leads to, from its arguments alone. The order of the tests
// counts: "update" does nothing even with a visit, and a notice without a visit just raises the
// window. A visit notice opens the treatment card for a doctor if the visit has a patient. A bill
// notice leads to the payment at any level.
MainWindow::TrayRoute MainWindow::trayRoute(const QString &propertyType, qint32 level, const Data::Appoint &appoint)
{
    if (propertyType == QLatin1String("update"))
        return TrayNothing;
    if (appoint.appId() == 0)
        return TrayRaiseOnly;
    if (propertyType == QLatin1String("appoint") && (level & Data::User::DoctorLevel))
        return appoint.appPat().id() == 0 ? TrayRaiseOnly : TrayTreatmentCard;
    if (propertyType == QLatin1String("bill"))
        return TrayPayment;
    return TrayRaiseOnly;
}

// Answers clicks on the tray icon and on its message alike. What the click is about is read from
// the two properties showTrayMessage left on the icon, so a click before any notice finds them
// empty and just raises the window.
void MainWindow::bringToFront()
{
    if (!m_trayIcon)
        return;
    const QString type = m_trayIcon->property("propertyType").toString();
    const QVariant property = m_trayIcon->property("property");
    Data::Appoint appoint = property.canConvert<Data::Appoint>() ? property.value<Data::Appoint>() : Data::Appoint();
    // The notice's visit holds its patient as the calendar had him; the card and the payment
    // window read the whole record. One that cannot be fetched keeps what the notice had.
    if (type != QLatin1String("update") && appoint.appId() != 0 && appoint.appPat().id() != 0) {
        if (PatientListModel *patients = PatientListModel::shared()) {
            const Data::Patient fresh = patients->patient(appoint.appPat().id());
            if (fresh.id() != 0)
                appoint.setAppPat(fresh);
        }
    }
    const TrayRoute route = trayRoute(type, sessionUser().level(), appoint);
    if (route == TrayNothing)
        return;
    raise();
    activateWindow();
    // Without a visit there is nothing to open, and the notice's kind is left as it is.
    if (appoint.appId() == 0)
        return;
    if (route == TrayTreatmentCard && openTreatmentCard)
        openTreatmentCard(appoint);
    else if (route == TrayPayment && openBillPayment)
        openBillPayment(appoint);
    else if (type == QLatin1String("appoint") && (sessionUser().level() & Data::User::DoctorLevel))
        return; // a visit without patient keeps its message
    // Clears the kind of the handled notice. The visit itself stays on the icon, but with an empty
    // kind trayRoute answers that the window is merely raised, so the next click does not open the
    // same card again.
    m_trayIcon->setProperty("propertyType", QString());
}

// ---- doctor and clinic selection ----

QStringList MainWindow::weekDayLetters()
{
    return weekDayCodes();
}

void MainWindow::clinicDoctors(Data::UserList &list, int clinicId, bool sorted)
{
    // The leading colons choose the free function; inside the class the member of the same name
    // hides it.
    list = ::clinicDoctors(clinicId, sorted);
}

// Replaces the doctors of the tree. With keepSelection the chosen rows are remembered by key, the
// tree is rebuilt and the rows found again are selected. The keys must be taken before setDoctors,
// which removes every row and makes the old indexes worthless.
void MainWindow::setDoctorList(const Data::UserList &doctors, bool keepSelection)
{
    if (!keepSelection) {
        m_doctors = doctors;
        setDoctors();
        return;
    }
    // Groups by their number, doctors by -(id + 1), so the two never meet.
    auto keyOf = [this](const QModelIndex &index) {
        QStandardItemDoctors *item = treeItem(index);
        if (!item)
            return INT_MIN;
        // A doctor with id 5 gets the key -6 and group 5 the key 5. The one added keeps a doctor
        // with id 0 below zero, apart from group 0.
        return index.parent().isValid() ? -int(item->user().id()) - 1 : int(item->group());
    };
    QList<int> chosen;
    for (const QModelIndex &index : ui.groupDoctorsTreeView->selectionModel()->selectedIndexes())
        chosen << keyOf(index);
    const QModelIndex current = ui.groupDoctorsTreeView->currentIndex();
    const int currentKey = current.isValid() ? keyOf(current) : INT_MIN;
    // With a doctor of group 3 as the current row this is 3, and doctors are then chosen again
    // under group 3 alone. With a group as the current row it is -1, and doctors are looked for
    // under every group.
    const int currentParent = current.parent().isValid() ? keyOf(current.parent()) : -1;
    m_doctors = doctors;
    setDoctors();
    if (chosen.isEmpty())
        return;
    QItemSelection selection;
    QModelIndex newCurrent;
    for (int row = 0; row < m_treeModel->rowCount(); ++row) {
        const QModelIndex group = m_treeModel->index(row, 0);
        const int groupKey = keyOf(group);
        if (chosen.contains(groupKey))
            selection.select(group, group);
        if (groupKey == currentKey)
            newCurrent = group;
        for (int child = 0; child < m_treeModel->rowCount(group); ++child) {
            const QModelIndex index = m_treeModel->index(child, 0, group);
            const int key = keyOf(index);
            // A doctor listed in several groups is chosen again in the group he was chosen in.
            if (chosen.contains(key) && (currentParent < 0 || currentParent == groupKey)) {
                selection.select(index, index);
                if (key == currentKey)
                    newCurrent = index;
            }
        }
    }
    // None of the former rows exists any more, so the default that setDoctors has already chosen
    // stays.
    if (selection.isEmpty())
        return;
    if (newCurrent.isValid()) {
        m_lastTreeIndex = newCurrent;
        // Moves the current row without touching the selection. The selection is then replaced in
        // one step below, so the calendar is rebuilt once and not for each row.
        ui.groupDoctorsTreeView->selectionModel()->setCurrentIndex(newCurrent, QItemSelectionModel::NoUpdate);
    }
    ui.groupDoctorsTreeView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QStandardItemDoctors *MainWindow::treeItem(const QModelIndex &index) const
{
    return m_treeModel->doctorItem(index);
}

// Rebuilds the tree from m_doctors: group 0 with all doctors, then the tagged groups. Each group
// becomes a top row with its doctors below, so a doctor with several tags appears several times.
// The slot search's group box is filled alongside. At the end the calendar takes over the
// selection and the remembered groups are collapsed again.
void MainWindow::setDoctors()
{
    ui.hideDoctors->setVisible(m_doctors.size() >= 2);
    QItemSelectionModel *selection = ui.groupDoctorsTreeView->selectionModel();
    // Removing rows changes the selection, and setCalendarDoctors would run on a half-emptied
    // tree. It is connected again once the rows are gone and is called once below, when the tree
    // is complete.
    disconnect(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::setCalendarDoctors);
    while (m_treeModel->rowCount() > 0)
        m_treeModel->removeRows(0, m_treeModel->rowCount());
    connect(selection, &QItemSelectionModel::selectionChanged, this, &MainWindow::setCalendarDoctors);
    m_lastTreeIndex = QModelIndex();

    auto *slotPanel = qobject_cast<WorkScheduleSlotSearch *>(m_slotSearch.data());
    if (slotPanel)
        slotPanel->groupBox()->clear();

    const bool useGroupTags = setting("Calendar/useGroupTags", 0, false).toBool();
    // QMap walks its keys in ascending order, so the row with all doctors, number 0, comes first
    // and the other groups follow by their code.
    QMap<quint16, QStandardItemDoctors *> groups;
    QMap<quint16, Data::UserList> members;
    members.insert(0, Data::UserList());
    if (!m_doctors.isEmpty()) {
        auto *all = new QStandardItemDoctors(tr("Kõik arstid"));
        all->setGroupItem(true);
        all->setGroup(0);
        groups.insert(0, all);
    }
    QSqlQuery query;
    if (query.exec(QStringLiteral("\nSELECT code,desc1,desc2, 0 AS desc3 FROM appGroupTags ORDER BY\nCAST(desc2 AS int)\n"))) {
        while (query.next()) {
            const quint16 code = quint16(query.value(0).toUInt());
            // Number 0 belongs to the row with all doctors; a group of that code would take its
            // place.
            if (code == 0)
                continue;
            auto *item = new QStandardItemDoctors(query.value(1).toString());
            item->setGroup(code);
            // If a code occurs twice, the later row wins and the earlier item is freed here. For a
            // new code value gives null, which delete accepts.
            delete groups.value(code);
            groups.insert(code, item);
        }
    }
    for (const Data::User &doctor : qAsConst(m_doctors)) {
        members[0] << doctor;
        if (!useGroupTags)
            continue;
        // A tag text "3,,7" puts the doctor into groups 3 and 7, since empty parts are dropped. A
        // part that is not a number converts to 0 and is skipped. A code without a row in the
        // table of groups gathers members but is not shown, because the loop below goes by the
        // groups.
        const QStringList tags = doctor.param(QStringLiteral("groupTag")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &tag : tags) {
            const quint16 code = quint16(tag.toUInt());
            if (code != 0)
                members[code] << doctor;
        }
    }
    const bool occupation = setting("Modules/showOccupationInTreeView", 0, false).toBool();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const Data::UserList users = members.value(it.key());
        if (users.isEmpty()) {
            // An item that was not given to the model still belongs to this method and is freed
            // here. From appendRow on, the model owns it. With group tags switched off every group
            // but 0 is empty and ends here.
            delete it.value();
            continue;
        }
        QStandardItemDoctors *group = it.value();
        if (slotPanel)
            slotPanel->groupBox()->addItem(group->text(), int(it.key()));
        m_treeModel->appendRow(group);
        for (const Data::User &user : users) {
            QString text = user.lastName() + QLatin1Char(' ') + user.firstName();
            const QString job = user.param(QStringLiteral("occupation")).toString();
            if (occupation && !job.isEmpty())
                text += QStringLiteral(" (") + job + QLatin1Char(')');
            auto *item = new QStandardItemDoctors(text);
            item->setUser(user);
            item->setDoctor(true);
            group->appendRow(item);
        }
    }
    // The selection is empty after the rebuild, so this call leads to selectDefaultTreeItem. That
    // makes a row current, and the selection signal brings control back to setCalendarDoctors with
    // a selection to work on.
    setCalendarDoctors();
    // Expanding everything must not forget the collapsed groups.
    const QStringList collapsed = m_collapsedGroups;
    ui.groupDoctorsTreeView->expandAll();
    m_collapsedGroups = collapsed;
    if (m_treeModel->rowCount() == 0) {
        ui.groupDoctorsTreeView->setRootIsDecorated(false);
        ui.groupDoctorsTreeView->setItemsExpandable(false);
    } else {
        ui.groupDoctorsTreeView->setRootIsDecorated(true);
        ui.groupDoctorsTreeView->setItemsExpandable(true);
        for (int row = 0; row < m_treeModel->rowCount(); ++row) {
            const QModelIndex index = m_treeModel->index(row, 0);
            if (QStandardItemDoctors *item = treeItem(index)) {
                if (m_collapsedGroups.contains(QString::number(item->group())))
                    ui.groupDoctorsTreeView->collapse(index);
            }
        }
    }
}

// Turns the selected rows into the calendar's columns: a group gives all its doctors, a single
// doctor gives himself and the colleagues linked to him. The list is sorted by name and handed to
// the calendar and the waiting list, and setDateMW then loads the visits. It runs on every change
// of selection and of the date.
void MainWindow::setCalendarDoctors()
{
    // Set by selectDocInTree, which marks a row for the eye only. The flag holds for one signal.
    if (m_ignoreNextTreeSelection) {
        m_ignoreNextTreeSelection = false;
        return;
    }
    ui.calendar->doctorsChanged(Data::UserList(), false, QStringList());
    const QModelIndexList selected = ui.groupDoctorsTreeView->selectionModel()->selectedIndexes();
    // With nothing selected a default row is made current, and its selection signal runs this
    // method again. An empty tree has no default, so the calendar stays without doctors.
    if (selected.isEmpty()) {
        selectDefaultTreeItem();
        return;
    }
    const quint8 interval = quint8(Calendar::defaultInterval());
    storeValue("Calendar/visibleinterval", interval, 2);
    const bool hide = ui.hideDoctors->isChecked();
    Data::UserList users;
    QStringList ids;
    for (const QModelIndex &index : selected) {
        if (m_treeModel->hasChildren(index)) {
            for (int row = 0; row < m_treeModel->rowCount(index); ++row) {
                QStandardItemDoctors *child = treeItem(m_treeModel->index(row, 0, index));
                if (!child)
                    continue;
                Data::User user = child->user();
                ids << QString::number(user.id());
                if (!users.contains(user)) {
                    // The parameter hasSchedule is what hideDoctorsWithoutSchedule looks at later.
                    // It is worked out just while the box is checked, because nothing else here
                    // needs it.
                    if (hide && setCalendarDoctors_workType_check(user))
                        user.setParam(QStringLiteral("hasSchedule"), true);
                    users << user;
                }
            }
            continue;
        }
        QStandardItemDoctors *item = treeItem(index);
        if (!item)
            continue;
        Data::User chosen = item->user();
        if (users.contains(chosen))
            continue;
        if (!ids.contains(QString::number(chosen.id()))) {
            // A doctor chosen by name is marked without asking for his schedule, so his column
            // stays even on a day he does not work.
            if (hide)
                chosen.setParam(QStringLiteral("hasSchedule"), true);
            users << chosen;
            ids << QString::number(chosen.id());
        }
        const QModelIndex parent = index.parent();
        for (int row = 0; row < m_treeModel->rowCount(parent); ++row) {
            QStandardItemDoctors *sibling = treeItem(m_treeModel->index(row, 0, parent));
            if (!sibling)
                continue;
            Data::User other = sibling->user();
            // Doctors are linked when one names the other as alias or both name the same third. If
            // 12 and 13 have the alias 10, choosing 10, 12 or 13 brings in all three, provided
            // they stand in the same group. Alias 0 means none and must not link two doctors,
            // hence the extra test.
            const bool linked = quint32(chosen.id()) == other.aliasDoctor() || chosen.aliasDoctor() == quint32(other.id())
                                || (other.aliasDoctor() != 0 && other.aliasDoctor() == chosen.aliasDoctor());
            if (!linked || ids.contains(QString::number(other.id())))
                continue;
            if (hide && setCalendarDoctors_workType_check(other))
                other.setParam(QStringLiteral("hasSchedule"), true);
            users << other;
            ids << QString::number(other.id());
        }
    }
    storeValue("Calendar/visibleinterval", interval, 2);
    // Columns follow the names, not the order in which the rows were clicked.
    std::stable_sort(users.begin(), users.end(), byName);
    ui.calendar->doctorsChanged(users, ids.size() == 1, ids);
    if (m_waitingList) {
        QList<int> doctorIds;
        for (const QString &id : qAsConst(ids))
            doctorIds << id.toInt();
        m_waitingList->setDoctorIds(doctorIds);
        m_waitingList->setDoctorId(doctorIds.isEmpty() ? 0 : doctorIds.first());
        // Switched off for every new selection. If the selection came from a click on a doctor,
        // groupDoctorsTreeView_clicked runs afterwards and switches it on.
        m_waitingList->setFilterByDoctors(false);
    }
    // Comes last: it hides columns and names doctors in the request, so the calendar must already
    // have its new doctors.
    setDateMW(ui.schedulerCalendar->selectedDate());
}

// Tells whether the doctor works on the chosen day in the current clinic. The setting decides
// which of the two kinds of schedule is asked.
bool MainWindow::setCalendarDoctors_workType_check(const Data::User &doc)
{
    const QDate day = ui.schedulerCalendar->selectedDate();
    const int clinic = Socket::clinic().id();
    if (setting("WorkSchedule/v3enabled", 0, false).toBool())
        return MainWindowRules::worksByTimeSlots(doc.id(), clinic, day);
    return MainWindowRules::worksByWorkSchedule(doc.id(), clinic, day);
}

void MainWindow::setSchedulerDate()
{
    // A new date rebuilds the columns as well, because the marks for hiding doctors without a
    // schedule depend on the day.
    setCalendarDoctors();
}

// Shows the date in the calendar and asks for the visits. The calendar gets the date first, since
// the end of the range is then read back from it with toDate.
void MainWindow::setDateMW(const QDate &date)
{
    ui.calendar->setDateCalendar(date);
    if (m_waitingList)
        m_waitingList->setDateRange(date, ui.calendar->toDate());
    QVariantMap parameters;
    parameters.insert(QStringLiteral("patientFetchType"), 3);
    parameters.insert(QStringLiteral("fromDate"), date);
    parameters.insert(QStringLiteral("toDate"), ui.calendar->toDate());
    // The request is narrowed where possible: a week view asks for its one doctor, and with group
    // tags in use the shown doctors are listed by id. Otherwise no doctor is named in the request.
    if (ui.calendar->isWeekView()) {
        parameters.insert(QStringLiteral("doctorId"), ui.calendar->doctor(0).id());
    } else if (setting("Calendar/useGroupTags", 0, false).toBool() && !ui.calendar->doctorIds().isEmpty()) {
        parameters.insert(QStringLiteral("doctors"), ui.calendar->doctorIds().join(QLatin1Char(',')));
    }
    hideDoctorsWithoutSchedule();
    AppointManager::instance()->fetch(parameters);
    ui.labelDate->setText(locale().toString(date, QStringLiteral("dddd, d. MMMM yyyy")));
}

void MainWindow::setDate_calendarTodayPushButton()
{
    const QDate before = ui.schedulerCalendar->selectedDate();
    Application *app = application();
    const QDate today = (app ? app->currentDateTime() : Socket::dateTime()).date();
    ui.schedulerCalendar->setSelectedDate(today);
    // The date widget signals only a real change. If today was already chosen, nothing would be
    // loaded, so the visits are fetched here directly.
    if (before == today)
        setDateMW(today);
}

void MainWindow::setClinicId()
{
    applyClinic(false);
}

// Makes the clinic chosen in the box the current one: for the connection, the stored setting, the
// colours and the doctor list. With keepDoctors the tree selection survives, as wanted after a
// reconnect; otherwise the tree falls back to its default row.
void MainWindow::applyClinic(bool keepDoctors)
{
    const quint16 id = quint16(ui.comboClinicId->currentData(Qt::UserRole).toUInt());
    // The number 0 means that the box has no usable entry. That is accepted for a service user;
    // others are asked whether to quit, and Cancel goes on with clinic 0.
    if (id == 0 && !(sessionUser().level() & Data::User::ServiceLevel)) {
        const auto answer = Questions::ask(
            this, tr("Viga andmete laadimisel serverist"),
            tr("Tekkis viga kliiniku andmete laadimisel serverist!\n\nSoovitav on programm sulgeda ja see uuesti käivitada. Kas sulgeme programmi?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer == QMessageBox::Ok) {
            QCoreApplication::exit(0);
            return;
        }
    }
    // The connection must know the clinic before the doctors are rebuilt, because the schedule
    // check in setCalendarDoctors_workType_check asks Socket::clinic().
    if (Socket *socket = Socket::instance())
        socket->setClinic(id);
    storeValue("Clinic/ID", id, 2);
    // Each clinic has its own key: clinic 7 reads "Clinics/color7".
    const QString name = setting(QByteArray("Clinics/color") + QByteArray::number(id), 0, QString()).toString();
    QColor colour(name);
    if (name.isEmpty())
        colour = QColor();
    if (auto *style = qobject_cast<DefaultStyle *>(QApplication::style()))
        style->setHeaderColor(colour);
    // The style has been given the colour as it is, valid or not. The box needs a real one, so an
    // empty or unreadable name falls back to the window's button colour.
    if (!colour.isValid())
        colour = palette().color(QPalette::Button);
    QPalette palette = ui.comboClinicId->palette();
    palette.setBrush(QPalette::All, QPalette::Button, QBrush(colour));
    ui.comboClinicId->setPalette(palette);
    m_clinicId = id;
    if (keepDoctors) {
        // A local list is used because setDoctorList assigns m_doctors itself, after it has noted
        // the selection of the old tree.
        Data::UserList doctors;
        clinicDoctors(doctors, id, true);
        setDoctorList(doctors, true);
        return;
    }
    clinicDoctors(m_doctors, id, true);
    setDoctors();
}

// Of the settings that the settings windows report as changed, the clinic list alone matters here.
// The models are read again first, so the box is searched in its new content.
void MainWindow::refreshSettings(const QByteArray &key)
{
    if (key != "clinicList")
        return;
    if (Model *model = Model::instance())
        model->refreshForLogin();
    const int index = ui.comboClinicId->findData(setting("Clinic/ID", 2, QVariant()), Qt::UserRole,
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        ui.comboClinicId->setCurrentIndex(index);
    } else {
        // The stored clinic is no longer in the list. The first one takes its place and is applied
        // by a direct call, so that connection, stored setting and doctors follow it.
        ui.comboClinicId->setCurrentIndex(0);
        setClinicId();
    }
}

// When a week view was reached from a group, marks the shown doctor in the tree in addition to the
// group. The doctor is taken from the calendar, not from the argument. It does nothing if a
// doctor's own row is current.
void MainWindow::selectDocInTree(const Data::User &)
{
    const QModelIndex current = ui.groupDoctorsTreeView->currentIndex();
    if (!ui.calendar->isWeekView() || !current.isValid() || current.parent().isValid()
        || !m_treeModel->hasChildren(current))
        return;
    const Data::User first = ui.calendar->doctor(0);
    for (int row = 0; row < m_treeModel->rowCount(current); ++row) {
        const QModelIndex child = m_treeModel->index(row, 0, current);
        QStandardItemDoctors *item = treeItem(child);
        if (item && item->user() == first) {
            // Set right before select, because the selection signal runs setCalendarDoctors inside
            // that call. Without the flag the calendar would be rebuilt from the group and leave
            // the week view just opened.
            m_ignoreNextTreeSelection = true;
            ui.groupDoctorsTreeView->selectionModel()->select(child, QItemSelectionModel::Select);
            return;
        }
    }
}

void MainWindow::updateUsers()
{
    Data::UserList doctors;
    clinicDoctors(doctors, int(ui.comboClinicId->currentData(Qt::UserRole).toUInt()), true);
    setDoctorList(doctors, true);
}

// Goes to a free slot picked in the slot search. The clinic is changed first, since that rebuilds
// the tree, then the date, then the doctor. The slot is shown last because each of these steps
// rebuilds the calendar. A doctor who is not in the tree still gets his slot shown.
void MainWindow::slot_worksss_selected(const QDate &d, int doctorId, const QTime &startTime, int, int clinicId)
{
    if (doctorId < 0 || clinicId < 2)
        return;
    if (clinicId != Socket::clinic().id()) {
        const int index = ui.comboClinicId->findData(clinicId, Qt::UserRole);
        ui.comboClinicId->setCurrentIndex(index);
        setClinicId();
    }
    ui.schedulerCalendar->setSelectedDate(d);
    for (int row = 0; row < m_treeModel->rowCount(); ++row) {
        const QModelIndex group = m_treeModel->index(row, 0);
        for (int child = 0; child < m_treeModel->rowCount(group); ++child) {
            const QModelIndex index = m_treeModel->index(child, 0, group);
            if (treeItem(index)->user().id() == doctorId) {
                ui.groupDoctorsTreeView->setCurrentIndex(index);
                ui.calendar->showSlot(d, startTime, doctorId);
                return;
            }
        }
    }
    ui.calendar->showSlot(d, startTime, doctorId);
}

void MainWindow::setButton(const QString &text)
{
    // A text comes while the calendar waits for a place for a visit, and the button then offers to
    // undo. An empty text brings back its usual look.
    if (!text.isEmpty()) {
        ui.buttonAddPatient->setText(text);
        ui.buttonAddPatient->setIcon(QIcon(QStringLiteral(":/images/images/undo_16x16.png")));
    } else {
        ui.buttonAddPatient->setText(tr("Lisa uus klient"));
        ui.buttonAddPatient->setIcon(QIcon(QStringLiteral(":/images/images/user1_add_24x24.png")));
    }
}

void MainWindow::setButton()
{
    setButton(QString());
}

// ---- doctors panel ----

void MainWindow::makeCurrent(const QModelIndex &index)
{
    // Making the row current also selects it and so fills the calendar. It is remembered as the
    // last row, so a following click on the same doctor already counts as the second one.
    ui.groupDoctorsTreeView->setCurrentIndex(index);
    m_lastTreeIndex = index;
}

void MainWindow::groupDoctorsTreeView_clicked(const QModelIndex &index)
{
    const QModelIndex parent = index.parent();
    // A new waiting-list entry proposes the chosen doctor only after a click on a doctor.
    if (m_waitingList)
        m_waitingList->setFilterByDoctors(parent.isValid());
    // A second click on the same doctor goes up to his group: the first click shows him alone, the
    // second all doctors of the group. m_lastTreeIndex then holds the group, so a third click
    // shows him alone again.
    if (parent.isValid() && QPersistentModelIndex(index) == QPersistentModelIndex(m_lastTreeIndex)) {
        m_lastTreeIndex = parent;
        ui.groupDoctorsTreeView->setCurrentIndex(parent);
        if (QStandardItemDoctors *item = treeItem(parent))
            m_selectedGroup = item->group();
        return;
    }
    // For a doctor's row the group is remembered, not the doctor. closeEvent stores it, and
    // selectDefaultTreeItem returns to it in the next session.
    if (QStandardItemDoctors *item = treeItem(parent.isValid() ? parent : index))
        m_selectedGroup = item->group();
    m_lastTreeIndex = index;
}

void MainWindow::on_groupDoctorsTreeView_collapsed(const QModelIndex &index)
{
    if (QStandardItemDoctors *item = treeItem(index)) {
        const QString code = QString::number(item->group());
        // Checked first, so a group is listed once however often it is collapsed, and removeOne in
        // the expanded handler is enough to forget it.
        if (!m_collapsedGroups.contains(code))
            m_collapsedGroups << code;
    }
}

void MainWindow::on_groupDoctorsTreeView_expanded(const QModelIndex &index)
{
    if (QStandardItemDoctors *item = treeItem(index))
        m_collapsedGroups.removeOne(QString::number(item->group()));
}

void MainWindow::on_hideDoctors_toggled(bool checked)
{
    // The marks for doctors with a schedule are made only while the box is checked, so the columns
    // are built anew on a change. Before a clinic is known there is nothing to build.
    if (Socket::clinic().id() != 0)
        setCalendarDoctors();
    ui.calendar->setHideDoctors(checked);
    storeValue("Calendar/hideDoctors", checked, 2);
}

void MainWindow::on_concealPatients_clicked()
{
    ui.calendar->setConcealPatients(ui.concealPatients->isChecked());
    if (m_waitingList)
        m_waitingList->setConcealPatients(ui.concealPatients->isChecked());
    storeValue("Calendar/concealPatients", ui.concealPatients->isChecked(), 2);
}

void MainWindow::on_hideWaitingList_stateChanged(int state)
{
    // The state 2 is Qt::Checked. Any other state shows the list.
    storeValue("WaitingList/hide", state == 2, 2);
    if (m_waitingList)
        m_waitingList->setVisible(state != 2);
}

// Picks a row when none is selected. A doctor gets his own row, the first one found, which is in
// the group of all doctors as it comes first. Others get the group remembered from before. If that
// group is gone, the first row is taken, unless some row is already current.
void MainWindow::selectDefaultTreeItem()
{
    const Data::User user = sessionUser();
    if (user.level() & Data::User::DoctorLevel) {
        for (int row = 0; row < m_treeModel->rowCount(); ++row) {
            const QModelIndex group = m_treeModel->index(row, 0);
            for (int child = 0; child < m_treeModel->rowCount(group); ++child) {
                const QModelIndex index = m_treeModel->index(child, 0, group);
                QStandardItemDoctors *item = treeItem(index);
                if (item && item->user().id() == user.id()) {
                    storeValue("Calendar/visibleinterval", item->interval() ? int(item->interval()) : Calendar::defaultInterval(), 2);
                    makeCurrent(index);
                    return;
                }
            }
        }
    }
    if (m_treeModel->rowCount() == 0)
        return;
    for (int row = 0; row < m_treeModel->rowCount(); ++row) {
        const QModelIndex group = m_treeModel->index(row, 0);
        QStandardItemDoctors *item = treeItem(group);
        if (item && item->group() == m_selectedGroup) {
            if (item->interval() != 0)
                storeValue("Calendar/visibleinterval", int(item->interval()), 2);
            makeCurrent(group);
            return;
        }
    }
    if (!ui.groupDoctorsTreeView->currentIndex().isValid())
        makeCurrent(m_treeModel->index(0, 0));
}

// Hides the columns of doctors who lack the mark hasSchedule; a missing mark counts as no
// schedule. The week view is left alone, since it shows a single doctor. The remaining columns are
// fitted anew only if one was hidden.
void MainWindow::hideDoctorsWithoutSchedule()
{
    if (!ui.hideDoctors->isChecked() || ui.calendar->isWeekView())
        return;
    int hidden = 0;
    for (int column = 0; column < ui.calendar->columnCount(); ++column) {
        const QVariant has = ui.calendar->doctor(column).param(QStringLiteral("hasSchedule"));
        if (!has.isValid() || !has.toBool()) {
            ui.calendar->hideColumn(column);
            ++hidden;
        }
    }
    if (hidden > 0)
        ui.calendar->fitColumns(ui.calendar->columnCount());
}

// ---- connection state, tray, closing ----

void MainWindow::showSocketState(int state)
{
    // Read before showLinkState, which may change the time of the loss. Without a tray the message
    // of a restored link appears only after a real loss, so a first connection stays silent.
    const bool wasLost = m_linkState->lostAt().isValid();
    m_linkState->showLinkState(state);
    const bool tray = m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable();
    QString text;
    if (state == 1 && (tray || wasLost))
        text = tr("Ühendus Zuvelo serveriga taastunud!");
    else if (state == 2 && tray)
        text = LinkTexts::linkDown();
    // Without a tray the bar over the calendar tells of the loss itself.
    if (!text.isEmpty())
        Notification::show(QStringLiteral("Zuvelo"), text);
}

void MainWindow::showTrayMessage(const QString &msg, const Data::Appoint &app)
{
    if (!m_trayIcon || !setting("Settings/systemTrayMessages", 2, true).toBool())
        return;
    // The kind is told by a word in the message. Both the message and this word are translated, so
    // a translation of the word must appear, in the same letter case, in the translated bill
    // messages; otherwise a click opens the wrong window.
    m_trayIcon->setProperty("propertyType", msg.contains(tr("arve")) ? QStringLiteral("bill") : QStringLiteral("appoint"));
    // Both properties are set before the notice goes out, because a click on it reads them in
    // bringToFront.
    m_trayIcon->setProperty("property", QVariant::fromValue(app));
    notify(QStringLiteral("Zuvelo"), msg, 120000);
}

// Panels are placed for the size the window had when they slid in. The notice panel is simply
// hidden, while the other two, if visible, are hidden and slid in again for the new size.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    if (m_notificationList)
        m_notificationList->hide();
    for (QWidget *panel : {static_cast<QWidget *>(m_slotSearch), static_cast<QWidget *>(m_supportPanel)}) {
        if (panel && panel->isVisible()) {
            panel->hide();
            setPanelShown(panel, true);
        }
    }
    QMainWindow::resizeEvent(event);
}

// Saves the user's choices, reminds a doctor of unconfirmed documents and then lets the window
// close. The first values are stored even if the close is called off afterwards; the layout is
// stored only when it goes through.
void MainWindow::closeEvent(QCloseEvent *event)
{
    storeValue("WorkScheduleSlotSearch/Visible", m_slotSearch && m_slotSearch->isVisible() && m_workScheduleV2, 2);
    storeValue("Calendar/selectedGroup", int(m_selectedGroup), 2);
    storeValue("Calendar/collapsedGroups", m_collapsedGroups.join(QLatin1Char(',')), 2);
    const Data::User user = sessionUser();
    Application *app = application();
    Socket *socket = Socket::instance();
    if (socket && app && app->isEstonian() && setting("Etervis/notice", 0, false).toBool() && (user.level() & Data::User::DoctorLevel)
        && user.hasSpecialityGroupB(false)) {
        const QDate today = Socket::dateTime().date();
        Data::Request request(Data::XteeListType);
        // The question covers the current month up to today: on the 17th it runs from the 1st to
        // the 17th. The answer is waited for here, because the window must not close before it is
        // known.
        request.setParameter(QStringLiteral("dateFrom"), QDate(today.year(), today.month(), 1));
        request.setParameter(QStringLiteral("dateTo"), today);
        request.setParameter(QStringLiteral("doctor"), user.id());
        const Data::Response answer = socket->wait(request, 3000);
        if (MainWindowRules::hasUnconfirmedDocuments(answer.data().toByteArray())) {
            const auto choice = Questions::ask(this, tr("E-tervis"),
                                                      tr("Teil on E-tervise kinnitamata dokumente!\nKas soovite need kinnitada?"),
                                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (choice == QMessageBox::Yes) {
                // Ignoring the event keeps the window open for the documents. The next attempt to
                // close asks again.
                event->ignore();
                openEHealthDocuments();
                return;
            }
        }
    }
    // The version number 0 must equal the one given to restoreState in showEvent, or the stored
    // layout is refused.
    storeValue("MainWindow/state", saveState(0), 2);
    QMainWindow::closeEvent(event);
}

// Restores docks and tool bars at each show, so changes made since the layout was last stored are
// replaced by it. An empty or foreign state is refused by restoreState and leaves the layout
// alone.
void MainWindow::showEvent(QShowEvent *event)
{
    Application *app = application();
    const QByteArray state = app ? app->value("MainWindow/state", 2, QByteArray()).toByteArray()
                                 : setting("MainWindow/state", 2, QByteArray()).toByteArray();
    restoreState(state, 0);
    QMainWindow::showEvent(event);
}

// Without a connection object the value is dropped without notice, so callers must not count on
// reading it back.
void MainWindow::storeValue(const QByteArray &key, const QVariant &value, int level)
{
    if (Socket *socket = Socket::instance())
        socket->setValue(key, Data::SettingLevels(level), value);
}

// True when the user may go on: a service user, no terms set, terms already agreed to, or agreed
// to now. The agreement is kept as the full text of the terms, so any change to them asks every
// user again.
bool checkUserAgreement(const Data::User &user)
{
    if (user.level() & Data::User::ServiceLevel)
        return true;
    const QString terms = setting("Settings/uaMessage", 0, QString()).toString();
    if (terms.isEmpty())
        return true;
    if (setting("uaMessage/agreed", 2, QString()).toString() == terms)
        return true;
    QMessageBox box;
    box.setWindowTitle(QObject::tr("Tingimustega nõustumine"));
    box.setIcon(QMessageBox::NoIcon);
    box.setText(terms);
    QPushButton *accept = box.addButton(QObject::tr("Nõustu"), QMessageBox::AcceptRole);
    QPushButton *refuse = box.addButton(QObject::tr("Keeldu"), QMessageBox::RejectRole);
    // Refusing is the default and the escape choice, so Enter, Escape or closing the box does not
    // count as agreement.
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    Application *app = application();
    // Agreement needs a card. If that step fails, the same box turns into a mere message: its text
    // is replaced, the accept button is hidden and the other one just closes it.
    if (app && !app->requireCardAuthentication(QString(), QString(), true, false)) {
        box.setText(QObject::tr("Tingimustega nõustumine ei ole parooliga sisselogides lubatud!"));
        refuse->setText(QObject::tr("Sulge"));
        accept->hide();
    }
    box.exec();
    // isHidden is true only for a button hidden on purpose. A test with isVisible would fail for
    // every button here, since the box itself is already closed.
    if (box.clickedButton() != accept || accept->isHidden())
        return false;
    if (Socket *socket = Socket::instance())
        socket->setValue("uaMessage/agreed", Data::UserLevel, terms);
    return true;
}
