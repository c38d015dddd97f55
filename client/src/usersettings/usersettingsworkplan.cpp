// The work-plan page's own schedule: the weekly grid the doctor marks with tools and confirms
// (the first schedule version), or the doctor's work-schedule profiles per clinic (the profile
// version); the time-slot version shows neither.

#include "client/src/usersettings/usersettingsdialog.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/schedulepictures.h"
#include "client/src/schedules/weeklyschedule.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Makes a button with its picture above its text. The text must arrive translated, while name and
// icon path are read as Latin-1. The 24-pixel icon size is a default that the confirm and cancel
// buttons raise to 32.
QToolButton *workPlanToolButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    // The work kinds' pictures are the schedules' own.
    initScheduleResources();
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

// Today by the server's clock, so that new and copied profiles do not depend on the date set on
// the workstation.
QDate serverToday()
{
    return Socket::dateTime().date();
}

} // namespace

// Builds both schedule versions as pages of m_scheduleTabs, index 0 for the grid and index 1 for
// the profiles. Which one is seen is decided later by loadWorkPlanPage, so all the widgets exist
// in every version and other methods can use them without a null check.
void UserSettingsDialog::buildSchedulePart(QWidget *page, QGridLayout *pageLayout)
{
    m_info = new QGroupBox(tr("Info"), page);
    m_info->setObjectName(QStringLiteral("groupBox_6"));
    m_info->setEnabled(false);
    auto *infoLayout = new QVBoxLayout(m_info);
    auto *tree = new QTreeWidget(m_info);
    tree->setObjectName(QStringLiteral("treeWidget"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({tr("näitaja"), tr("tunde")});
    infoLayout->addWidget(tree);
    pageLayout->addWidget(m_info, 0, 1);

    m_scheduleHelp = new QFrame(page);
    m_scheduleHelp->setObjectName(QStringLiteral("stdInfoBox"));
    auto *helpLayout = new QHBoxLayout(m_scheduleHelp);
    auto *icon = new QLabel(m_scheduleHelp);
    icon->setObjectName(QStringLiteral("label_19"));
    icon->setPixmap(QIcon(QStringLiteral(":/images/images/about_32x32.png")).pixmap(32, 32));
    helpLayout->addWidget(icon);
    auto *help = new QLabel(tr("Vali tööriist \"tööriistad\" alt ning klõpsa kalendris soovitud tundidel. "
                               "\"Vaba\" tööriist eemaldab märgitud tunnid."),
                            m_scheduleHelp);
    help->setObjectName(QStringLiteral("label_20"));
    help->setWordWrap(true);
    QFont small = help->font();
    small.setPointSize(9);
    help->setFont(small);
    helpLayout->addWidget(help, 1);
    pageLayout->addWidget(m_scheduleHelp, 1, 0, 1, 2);

    m_scheduleTabs = new QStackedWidget(page);
    m_scheduleTabs->setObjectName(QStringLiteral("wscheduleTabs"));
    pageLayout->addWidget(m_scheduleTabs, 2, 0, 1, 2);
    // Row 2, which holds the schedule, takes the spare height; the info and help boxes above it
    // keep to what they need.
    pageLayout->setRowStretch(2, 1);
    pageLayout->setColumnStretch(1, 1);

    // The grid version.
    auto *gridPage = new QWidget;
    gridPage->setObjectName(QStringLiteral("page"));
    auto *gridLayout = new QHBoxLayout(gridPage);
    m_schedule = new WorkScheduleView(gridPage);
    m_schedule->setObjectName(QStringLiteral("workScheduleView"));
    m_schedule->setMinimumHeight(420);
    // The week fills the page's width, so that the clinics' names in the cells can be read.
    m_schedule->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_schedule, &QAbstractItemView::clicked, m_schedule, &WorkScheduleView::viewClicked);
    gridLayout->addWidget(m_schedule, 1);
    auto *side = new QVBoxLayout;
    auto *clinicBox = new QGroupBox(tr("Aktiivne kliinik"), gridPage);
    clinicBox->setObjectName(QStringLiteral("groupBox_7"));
    auto *clinicLayout = new QVBoxLayout(clinicBox);
    m_scheduleClinics = new QListView(clinicBox);
    m_scheduleClinics->setObjectName(QStringLiteral("scheduleClinicView"));
    m_scheduleClinics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clinicLayout->addWidget(m_scheduleClinics);
    side->addWidget(clinicBox);
    m_tools = new QGroupBox(tr("Tööriistad"), gridPage);
    m_tools->setObjectName(QStringLiteral("groupBox_4"));
    auto *toolLayout = new QGridLayout(m_tools);
    // The type is the number the tool's slot passes to WorkScheduleView::setType. It is not the
    // position in the table: "Esmaabi" stands second but has type 4. The table's order fixes the
    // places in the box.
    const struct
    {
        const char *name;
        const char *text;
        const char *icon;
        int type;
    } tools[] = {
        {"btnWork", QT_TR_NOOP("Tööaeg"), ":/images/images/marker_24x24.png", 2},
        {"btnFirstAid", QT_TR_NOOP("Esmaabi"), ":/images/images/first_aid_24x24.png", 4},
        {"btnLunch", QT_TR_NOOP("Lõuna"), ":/images/images/apple_24x24.png", 3},
        {"btnClear", QT_TR_NOOP("Vaba"), ":/images/images/eraser_24x24.png", 1},
    };
    int position = 0;
    for (const auto &tool : tools) {
        QToolButton *button = workPlanToolButton(m_tools, tool.name, tr(tool.text), tool.icon);
        button->setCheckable(true);
        // Auto-exclusive buttons form a group through their common parent, so all four are
        // children of m_tools; pressing one releases the others.
        button->setAutoExclusive(true);
        // Fills two columns row by row: positions 0 and 1 go to the first row, 2 and 3 to the
        // second, so "Lõuna" at position 2 lands in row 1, column 0.
        toolLayout->addWidget(button, position / 2, position % 2);
        ++position;
        // The lambda outlives this function and its local table, so it takes a copy of the number
        // and not a reference to the entry.
        const int type = tool.type;
        connect(button, &QToolButton::clicked, this, [this, type] {
            switch (type) {
            case 2: on_btnWork_clicked(); break;
            case 4: on_btnFirstAid_clicked(); break;
            case 3: on_btnLunch_clicked(); break;
            // Type 1, "Vaba", arrives here.
            default: on_btnClear_clicked(); break;
            }
        });
    }
    side->addWidget(m_tools);
    m_workCancel = workPlanToolButton(gridPage, "btnWorkCancel", tr("Tühista"), ":/images/images/undo_48x48.png");
    m_workSave = workPlanToolButton(gridPage, "btnWorkSave", tr("Kinnita"), ":/images/images/check_48x48.png");
    m_workCancel->setIconSize(QSize(32, 32));
    m_workSave->setIconSize(QSize(32, 32));
    // Nothing is marked yet. workScheduleView_selectionChanged enables both buttons once the grid
    // has a selection.
    m_workCancel->setEnabled(false);
    m_workSave->setEnabled(false);
    auto *confirm = new QHBoxLayout;
    confirm->addWidget(m_workCancel);
    confirm->addWidget(m_workSave);
    side->addLayout(confirm);
    side->addStretch(1);
    gridLayout->addLayout(side);
    m_scheduleTabs->addWidget(gridPage);
    connect(m_scheduleClinics, &QListView::clicked, this, &UserSettingsDialog::on_scheduleClinicView_clicked);
    connect(m_workSave, &QToolButton::clicked, this, &UserSettingsDialog::on_btnWorkSave_clicked);
    connect(m_workCancel, &QToolButton::clicked, this, &UserSettingsDialog::on_btnWorkCancel_clicked);

    // The profile version.
    auto *profilePage = new QWidget;
    profilePage->setObjectName(QStringLiteral("page_2"));
    auto *profileLayout = new QVBoxLayout(profilePage);
    m_profileGroup = new QGroupBox(tr("Töögraafiku muutmine"), profilePage);
    m_profileGroup->setObjectName(QStringLiteral("wsChangeGroup"));
    auto *changeLayout = new QGridLayout(m_profileGroup);
    auto *clinicsBox = new QGroupBox(tr("1. Vali kliinik"), m_profileGroup);
    clinicsBox->setObjectName(QStringLiteral("groupBox_2"));
    auto *clinicsLayout = new QVBoxLayout(clinicsBox);
    m_profileClinics = new QTreeView(clinicsBox);
    m_profileClinics->setObjectName(QStringLiteral("clinics_v2_view"));
    m_profileClinics->setRootIsDecorated(false);
    m_profileClinics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clinicsLayout->addWidget(m_profileClinics);
    changeLayout->addWidget(clinicsBox, 0, 0);
    auto *profilesBox = new QGroupBox(tr("2. Graafikud"), m_profileGroup);
    profilesBox->setObjectName(QStringLiteral("groupBox_5"));
    auto *profilesLayout = new QVBoxLayout(profilesBox);
    m_profiles = new QTreeView(profilesBox);
    m_profiles->setObjectName(QStringLiteral("profiles_v2_view"));
    m_profiles->setRootIsDecorated(false);
    m_profiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    profilesLayout->addWidget(m_profiles);
    auto *add = new QPushButton(QIcon(QStringLiteral(":/images/images/add_16x16.png")), tr("Lisa uus graafik"), profilesBox);
    add->setObjectName(QStringLiteral("addWorkProfile"));
    add->setMinimumSize(200, 30);
    profilesLayout->addWidget(add, 0, Qt::AlignLeft);
    changeLayout->addWidget(profilesBox, 0, 1);
    changeLayout->setColumnStretch(1, 2);
    profileLayout->addWidget(m_profileGroup);
    m_scheduleTabs->addWidget(profilePage);
    // The grid is the starting page; loadWorkPlanPage changes the index only for the profile
    // version.
    m_scheduleTabs->setCurrentIndex(0);
    connect(m_profileClinics, &QTreeView::clicked, this, &UserSettingsDialog::on_clinics_v2_view_clicked);
    connect(m_profiles, &QTreeView::clicked, this, &UserSettingsDialog::on_profiles_v2_view_clicked);
    connect(add, &QPushButton::clicked, this, &UserSettingsDialog::on_addWorkProfile_clicked);
}

// Chooses among the three versions on each visit. The firm's setting for the time-slot version is
// asked first and wins over m_profileVersion; in that case neither the clinics nor the profiles
// are loaded.
void UserSettingsDialog::loadWorkPlanPage()
{
    if (Socket::value("WorkSchedule/v3enabled", Data::FirmLevel, false).toBool()) {
        m_scheduleTabs->hide();
        m_scheduleHelp->hide();
        calendarDisplaySettingsInit();
        return;
    }
    // Undoes the hiding from an earlier visit, in case the firm's setting has been switched off
    // since then.
    m_scheduleTabs->show();
    calendarDisplaySettingsInit();
    if (!m_profileVersion) {
        m_scheduleHelp->show();
        loadScheduleClinics();
        return;
    }
    // The grid's controls are disabled although their page is about to be covered. The list type
    // is spelled out because the pointers are of different widget classes, from which a bare
    // braced list could not deduce a common type.
    for (QWidget *control : std::initializer_list<QWidget *>{m_tools, m_workSave, m_workCancel, m_schedule, m_scheduleClinics})
        control->setEnabled(false);
    m_scheduleTabs->setCurrentIndex(1);
    m_scheduleHelp->hide();
    // The page is loaded on every visit, but the menu may be connected only once. Without the flag
    // a third visit would leave three connections, and one right click would run the menu slot
    // three times.
    if (!m_profileMenuConnected) {
        m_profiles->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_profiles, &QWidget::customContextMenuRequested, this, &UserSettingsDialog::profileCustomContextMenu);
        m_profileMenuConnected = true;
    }
    // Turns off the whole group, the clinic list included, so the profiles can be neither opened
    // nor added. Nothing in this method turns the group on again.
    if (!m_profilesChangeable)
        m_profileGroup->setEnabled(false);
    loadProfileClinics();
}

// Once per window: the clinic chosen and the tool stay for later visits.
void UserSettingsDialog::loadScheduleClinics()
{
    // The list's model doubles as the mark of a finished first load. The early return also keeps
    // the selection connection below from being made twice.
    if (m_scheduleClinics->model())
        return;
    auto *clinics = new QSqlQueryModel(this);
    QSqlQuery query;
    // The clinics the signed-in user is listed for, in name order, without clinic 1. Column 0 is
    // the name the list shows; column 1 is the id that the code below and the click slot read.
    query.prepare(QStringLiteral("SELECT c.name,c.id FROM DoctorClinicList l JOIN ClinicList c WHERE l.userId=? AND "
                                 "l.clinicId=c.id AND l.clinicId <> '1' ORDER BY c.name"));
    query.bindValue(0, uint(Socket::user().id()));
    query.exec();
    // The model takes over a query that has already run, so the values are bound and exec called
    // before this.
    clinics->setQuery(query);
    m_scheduleClinics->setModel(clinics);
    // The starting type is 1, the same as the "Vaba" tool, until another tool is pressed.
    m_schedule->setType(1);
    // The connection is to the selection model the view has now. Giving m_schedule another model
    // would replace that object, and the buttons would no longer follow the marks.
    connect(m_schedule->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UserSettingsDialog::workScheduleView_selectionChanged);
    // Starts from the clinic the user is signed in to. With ids 3, 7 and 9 and a sign-in at 7, row
    // 1 is chosen; with a sign-in at 5, which is not in the list, row 0 stays.
    int current = 0;
    const uint signedIn = Socket::clinic().id();
    for (int row = 0; row < clinics->rowCount(); ++row) {
        if (clinics->index(row, 1).data().toUInt() == signedIn) {
            current = row;
            break;
        }
    }
    m_scheduleClinics->setCurrentIndex(clinics->index(current, 0));
    // Setting the current index emits no clicked signal, so the grid is given the clinic directly.
    // In an empty list the index is invalid and the id becomes 0.
    m_schedule->m_clinicId = quint16(clinics->index(current, 1).data().toUInt());
}

// Like the other three tool slots, this changes only the type the grid works with; it writes
// nothing to the schedule. The numbers must agree with the tools table in buildSchedulePart.
void UserSettingsDialog::on_btnWork_clicked()
{
    m_schedule->setType(2);
}

void UserSettingsDialog::on_btnLunch_clicked()
{
    m_schedule->setType(3);
}

void UserSettingsDialog::on_btnFirstAid_clicked()
{
    m_schedule->setType(4);
}

void UserSettingsDialog::on_btnClear_clicked()
{
    m_schedule->setType(1);
}

void UserSettingsDialog::on_scheduleClinicView_clicked(const QModelIndex &index)
{
    // The click arrives on the name in column 0, while the id is in column 1 of the same row.
    if (index.isValid())
        m_schedule->m_clinicId = quint16(index.sibling(index.row(), 1).data().toUInt());
}

// The arguments hold just what was added and removed in this step. Removing one cell of five
// reports no new cells although four remain, so the whole selection is asked instead.
void UserSettingsDialog::workScheduleView_selectionChanged(const QItemSelection &, const QItemSelection &)
{
    const bool marked = m_schedule->selectionModel()->hasSelection();
    m_workCancel->setEnabled(marked);
    m_workSave->setEnabled(marked);
}

// Drops the marks by loading the user's week into the model again, then clears the selection that
// kept the two buttons enabled.
void UserSettingsDialog::on_btnWorkCancel_clicked()
{
    m_schedule->scheduleModel()->load(int(Socket::user().id()));
    m_workCancel->setEnabled(false);
    m_workSave->setEnabled(false);
    m_schedule->clearSelection();
}

// The items are computed from the schedule model, not from the view's selection. That is why
// on_btnWorkSave_clicked can clear the selection before it calls this.
Data::WorkScheduleItemList UserSettingsDialog::scheduleToSend() const
{
    return WeeklySchedule::itemsToSend(m_schedule->scheduleModel(), quint16(Socket::user().id()));
}

// The push gets no answer of its own, so the week is read back: saved once the server holds what
// was sent, else the marks stay for another try.
void UserSettingsDialog::on_btnWorkSave_clicked()
{
    m_schedule->clearSelection();
    // Both buttons go off as the save starts, so a second click cannot send the same week again;
    // the next selection in the grid enables them.
    m_workCancel->setEnabled(false);
    m_workSave->setEnabled(false);
    // Numbers the saves so that only the latest may report. If save 1 fails after save 2 has
    // started, 1 no longer equals m_scheduleGeneration and no warning appears for it. A successful
    // save shows nothing.
    const int generation = ++m_scheduleGeneration;
    WeeklySchedule::save(scheduleToSend(), quint16(Socket::user().id()), saveTimeout(), this,
                         [this, generation](bool saved) {
                             if (generation == m_scheduleGeneration && !saved)
                                 scheduleSaveFailed();
                         });
}

void UserSettingsDialog::scheduleSaveFailed()
{
    Questions::warn(this, tr("Töögraafik"), tr("Töögraafiku salvestamine ebaõnnestus."));
}

void UserSettingsDialog::closeEvent(QCloseEvent *event)
{
    // Marks not confirmed are dropped.
    m_schedule->scheduleModel()->load(int(Socket::user().id()));
    m_workCancel->setEnabled(false);
    m_workSave->setEnabled(false);
    m_schedule->clearSelection();
    PersistentDialog::closeEvent(event);
}

// ---- the profile version ----

void UserSettingsDialog::loadProfileClinics()
{
    // The clinics are read once per window, but the first clinic is chosen and its profiles are
    // fetched on every visit.
    if (!m_profileClinics->model()) {
        auto *clinics = new QSqlQueryModel(this);
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT c.name, c.id FROM ClinicList c JOIN DoctorClinicList l ON l.clinicId=c.id "
                                     "WHERE l.userId=:userId AND c.id <> 1 ORDER BY c.name"));
        query.bindValue(QStringLiteral(":userId"), uint(Socket::user().id()));
        query.exec();
        clinics->setQuery(query);
        clinics->setHeaderData(0, Qt::Horizontal, tr("Nimi"));
        m_profileClinics->setModel(clinics);
        // The id column is hidden, not left out: the slots read the clinic's id from it through
        // sibling(). It can be hidden only after the model has given the view its columns.
        m_profileClinics->setColumnHidden(1, true);
    }
    QAbstractItemModel *clinics = m_profileClinics->model();
    if (clinics->rowCount() > 0) {
        // Making the row current also selects it, and on_clinics_v2_view_clicked requires exactly
        // one selected row. The slot is then called by hand, as a change made in code emits no
        // clicked signal. With no clinics both steps are skipped.
        m_profileClinics->setCurrentIndex(clinics->index(0, 0));
        on_clinics_v2_view_clicked(clinics->index(0, 0));
    }
}

// Shows the profiles of the chosen clinic for the signed-in user. The index is ignored and the
// view's own selection is read, so updateWorkProfileModel can call this without an argument to
// reload the same clinic.
void UserSettingsDialog::on_clinics_v2_view_clicked(const QModelIndex &)
{
    QItemSelectionModel *selection = m_profileClinics->selectionModel();
    Model *model = Model::instance();
    if (model && selection && selection->selectedRows().size() == 1) {
        const QModelIndex current = m_profileClinics->currentIndex();
        const uint clinic = current.sibling(current.row(), 1).data().toUInt();
        const uint user = quint16(Socket::user().id());
        // An id of 0 means that no clinic or user could be read; like a missing cache model or
        // selection, it leads to the empty list below.
        if (clinic != 0 && user != 0) {
            m_profiles->setModel(model->workScheduleProfilesModel(clinic, user));
            // Column 0 holds the profile's id, which on_profiles_v2_view_clicked reads. It is
            // hidden after every setModel, because the model may be a different one for each
            // clinic.
            m_profiles->setColumnHidden(0, true);
            m_profiles->header()->resizeSections(QHeaderView::ResizeToContents);
            return;
        }
    }
    // The list empties; its models are the cache's own, shared, so only the view lets go.
    m_profiles->setModel(nullptr);
}

Data::WorkScheduleProfile UserSettingsDialog::storedProfile(int id)
{
    return WeeklySchedule::storedProfile(id);
}

// Common end of the three ways in: opening a stored profile, adding one and copying one. exec()
// returns when the dialog closes, so the caller's profile stays alive throughout.
void UserSettingsDialog::openWorkProfile(const Data::WorkScheduleProfile &profile)
{
    auto *dialog = new WorkProfile(profile, this);
    // Connected before exec(), so a refresh asked for while the dialog is open reaches
    // refreshWorkProfile.
    connect(dialog, &WorkProfile::refreshView, this, &UserSettingsDialog::refreshWorkProfile);
    dialog->exec();
    // The dialog has this window as parent; without the delete, each opened profile would leave a
    // hidden dialog behind until the window itself is destroyed.
    delete dialog;
}

void UserSettingsDialog::on_profiles_v2_view_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int id = index.sibling(index.row(), 0).data().toInt();
    if (id == 0)
        return;
    // The row gives just the id; the profile itself is looked up by it. An id of 0 in the result
    // is taken as not found, and no dialog opens.
    const Data::WorkScheduleProfile profile = storedProfile(id);
    if (profile.id() == 0)
        return;
    openWorkProfile(profile);
}

// Opens a new profile for the signed-in user at the current clinic. The first refusal covers a
// clinic list that has not been loaded, the second a missing clinic or user.
void UserSettingsDialog::on_addWorkProfile_clicked()
{
    QAbstractItemModel *clinics = m_profileClinics->model();
    if (!clinics) {
        Questions::ask(nullptr, QString(), tr("Kasutaja peab olema märgitud kliinikusse tööle ning kliinik valitud."),
                       QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QModelIndex current = m_profileClinics->currentIndex();
    const uint clinic = current.isValid() ? current.sibling(current.row(), 1).data().toUInt() : 0;
    const uint user = quint16(Socket::user().id());
    // Refuses 0, which stands for no current row or an unreadable id, and also clinic 1, which the
    // clinic query leaves out.
    if (clinic <= 1 || user == 0) {
        Questions::ask(nullptr, QString(), tr("Kasutaja ja kliinik peavad olema valitud."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The users are passed as a list, here with a single entry, and the server's date is the day
    // the profile is made for.
    const Data::WorkScheduleProfile profile = WeeklySchedule::newProfile(clinic, {qint32(user)}, serverToday());
    openWorkProfile(profile);
}

void UserSettingsDialog::profileCustomContextMenu(const QPoint &pos)
{
    // The menu itself is built by WeeklySchedule; the action chosen in it comes back to
    // copyProfile.
    WeeklySchedule::profileMenu(m_profiles, pos, this, [this](QAction *act) { copyProfile(act); });
}

Data::WorkScheduleProfile UserSettingsDialog::profileCopy(const Data::WorkScheduleProfile &stored, const QDate &today)
{
    return WeeklySchedule::profileCopy(stored, today);
}

// The action carries the id of the profile to copy in its data. A null action or one without a
// number gives 0 and ends here, and so does a profile that is not found.
void UserSettingsDialog::copyProfile(QAction *act)
{
    const int id = act ? act->data().toInt() : 0;
    if (id < 1)
        return;
    const Data::WorkScheduleProfile stored = storedProfile(id);
    if (stored.id() == 0)
        return;
    // The copy goes through the same dialog as a new profile, so the user sees it and can change
    // it there.
    openWorkProfile(profileCopy(stored, serverToday()));
}

// Only sends the request; the list on screen changes when the answer reaches
// updateWorkProfileModel. Without a socket nothing is sent and the old list stays.
void UserSettingsDialog::refreshWorkProfile()
{
    if (Socket *socket = Socket::instance())
        socket->sendTo(Data::Request(Data::WorkScheduleProfileListType, QString()), this,
                       &UserSettingsDialog::updateWorkProfileModel);
}

void UserSettingsDialog::updateWorkProfileModel(Data::Response resp)
{
    // The cached profile list is renewed from the answer first, and the view is filled after that;
    // in the opposite order it would be set up from the old data. The clinic's selection is
    // untouched, so the user stays at the same clinic.
    CreateTables::createWorkScheduleProfileList(resp);
    on_clinics_v2_view_clicked();
}
