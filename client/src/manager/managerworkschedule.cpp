// The manager's "Töögraafik" page when time slots are off: any user's weekly grid of work, online
// booking, lunch and first aid (the first schedule version) or the dated profiles of a clinic's
// doctors (the profile version). The week's save and the profiles' records are the work-schedule
// area's own, the same as the personal settings use for the signed-in doctor.

#include "client/src/manager/managerdialog.h"
#include "client/src/manager/manageronlinebookingpanel.h"

#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/weeklyschedule.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include "client/src/kit/wiring.h"

namespace {

// One factory for all manager dialogs. It may be empty, so each use tests it before calling.
Wiring::StaticHook<ManagerOnlineBookingPanel::Factory> onlineBookingFactoryHook("ManagerDialog", "onlineBookingFactory");

// Returns a reference, so the setter below replaces the very object the other functions read.
ManagerOnlineBookingPanel::Factory &onlineBookingFactory()
{
    return *onlineBookingFactoryHook;
}

// How long the read-back of a saved week may take before the save counts as failed.
constexpr int WeeklySaveTimeoutMs = 30000;

// The lists only offer a choice, so editing in place is off. The name is the one findChild and
// style sheets see.
QTreeView *scheduleList(QWidget *parent, const char *name)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

// The content becomes a child of the box and is deleted with it. The box's layout stays open for
// more: the button that adds a profile is put under the list through profilesBox->layout().
QGroupBox *scheduleBox(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// A query model in place of the view's former one, which goes later (its slots may be running).
void replaceQueryModel(QTreeView *view, QSqlQueryModel *model)
{
    // Taken before setModel, after which the view no longer knows it. A view does not delete the
    // model it gives up, so without this each choice would leave one more query model behind.
    QAbstractItemModel *old = view->model();
    view->setModel(model);
    // Only a model parented to this view is its own to delete; one that belongs elsewhere is left
    // alone.
    if (old && old->parent() == view)
        old->deleteLater();
}

} // namespace

// Has to be set before prepareWorkSchedule runs, because that asks for its panel once while
// building the page.
void ManagerDialog::setOnlineBookingFactory(const std::function<ManagerOnlineBookingPanel *(int kind, QWidget *parent)> &factory)
{
    onlineBookingFactory() = factory;
}

bool ManagerDialog::hasOnlineBookingFactory()
{
    return bool(onlineBookingFactory());
}

// Null when no factory is set, and also when the factory itself returns null, so callers must test
// the result.
ManagerOnlineBookingPanel *ManagerDialog::makeOnlineBookingPanel(int kind, QWidget *parent)
{
    return onlineBookingFactory() ? onlineBookingFactory()(kind, parent) : nullptr;
}

// Builds both pages whatever the firm uses; the version setting merely picks the one shown. It is
// for one run per dialog: the tab gets its layout here, and Qt does not accept a second one on the
// same widget.
void ManagerDialog::prepareWorkSchedule()
{
    QWidget *page = ui->tabWorkSchedule;
    auto *layout = new QHBoxLayout(page);
    auto *stack = new QStackedWidget(page);
    stack->setObjectName(QStringLiteral("worksched_select"));
    layout->addWidget(stack);

    // Page 0: the weekly grid of one user.
    auto *weekPage = new QWidget(stack);
    auto *weekLayout = new QHBoxLayout(weekPage);
    auto *choices = new QVBoxLayout;
    m_scheduleUsers = scheduleList(weekPage, "scheduleUserView");
    choices->addWidget(scheduleBox(tr("Kasutajad"), m_scheduleUsers, weekPage), 2);
    m_scheduleClinics = scheduleList(weekPage, "scheduleClinicView");
    choices->addWidget(scheduleBox(tr("Kliinikud, kus kasutaja töötab"), m_scheduleClinics, weekPage), 1);
    weekLayout->addLayout(choices, 1);
    m_schedule = new WorkScheduleView(weekPage);
    m_schedule->setObjectName(QStringLiteral("workScheduleView"));
    m_schedule->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_schedule, &QAbstractItemView::clicked, m_schedule, &WorkScheduleView::viewClicked);
    weekLayout->addWidget(m_schedule, 3);
    auto *side = new QVBoxLayout;
    auto *tools = new QGroupBox(tr("Tööriistad"), weekPage);
    auto *toolLayout = new QGridLayout(tools);
    const struct
    {
        const char *name;
        // Marked with QT_TR_NOOP in the table and translated by tr() when the button is made.
        const char *text;
        const char *icon;
        // The number WorkScheduleView::setType gets when the tool is pressed.
        int type;
    } toolList[] = {
        {"btnWorkWeb", QT_TR_NOOP("Veeb."), ":/images/images/marker_24x24.png", 7},
        {"btnWork", QT_TR_NOOP("Tööaeg"), ":/images/images/marker_24x24.png", 2},
        {"btnFirstAid", QT_TR_NOOP("Esmaabi"), ":/images/images/first_aid_24x24.png", 4},
        {"btnLunch", QT_TR_NOOP("Lõuna"), ":/images/images/apple_24x24.png", 3},
        {"btnClear", QT_TR_NOOP("Vaba"), ":/images/images/eraser_24x24.png", 1},
    };
    int position = 0;
    for (const auto &tool : toolList) {
        auto *button = new QToolButton(tools);
        button->setObjectName(QLatin1String(tool.name));
        button->setText(tr(tool.text));
        button->setIcon(QIcon(QLatin1String(tool.icon)));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        // Auto-exclusive buttons with the same parent release each other, so at most one tool
        // looks pressed.
        button->setAutoExclusive(true);
        // Two buttons to a row: the fifth, at position 4, lands in row 2, column 0.
        toolLayout->addWidget(button, position / 2, position % 2);
        ++position;
        // Copied out because the lambda runs long after toolList is gone; a reference to tool
        // would dangle.
        const int type = tool.type;
        connect(button, &QToolButton::clicked, m_schedule, [this, type] { m_schedule->setType(type); });
    }
    side->addWidget(tools);
    auto *confirm = new QHBoxLayout;
    m_workCancel = new QPushButton(tr("Tühista"), weekPage);
    m_workCancel->setObjectName(QStringLiteral("btnWorkCancel"));
    m_workSave = new QPushButton(tr("Kinnita"), weekPage);
    m_workSave->setObjectName(QStringLiteral("btnWorkSave"));
    // Both start off and follow scheduleMarksChanged, which turns them on while there are marks to
    // confirm.
    m_workCancel->setEnabled(false);
    m_workSave->setEnabled(false);
    confirm->addWidget(m_workCancel);
    confirm->addWidget(m_workSave);
    side->addLayout(confirm);
    auto *legend = new QLabel(weekPage);
    legend->setObjectName(QStringLiteral("label_57"));
    legend->setWordWrap(true);
    legend->setMaximumWidth(320);
    // The translated texts go into HTML, so they are escaped: a "<" or "&" in a translation then
    // shows as text and not as markup.
    legend->setText(QStringLiteral("<p>%1</p><p>%2</p><p>%3</p><p>%4</p>")
                        .arg(tr("1. Valige kasutaja").toHtmlEscaped(),
                             tr("2. Valige kasutaja kliinikute nimekirjast sobiv kliinik").toHtmlEscaped(),
                             tr("3. Vajutage menüüs \"tööriistad\" soovitud nupule, misjärel muutub valitud tegevus aktiivseks. "
                                "Nüüd piisab kalendris hiirega soovitud kellaajal vajutamisest ning valitud kellaaeg "
                                "tähistatakse vastavalt aktiivsele tööriistale. Valikuga \"Vaba\" saate tühistada märgitud "
                                "kellaaegu.")
                                 .toHtmlEscaped(),
                             tr("Töögraafik tuleb salvestada vajutades nupule \"Kinnita\". Viimati tehtud muudatusi saab "
                                "tühistada nupuga \"Tühista\".")
                                 .toHtmlEscaped()));
    side->addWidget(legend);
    side->addStretch(1);
    weekLayout->addLayout(side);
    stack->addWidget(weekPage);
    connect(m_workCancel, &QAbstractButton::clicked, this, &ManagerDialog::scheduleCancel);
    connect(m_workSave, &QAbstractButton::clicked, this, &ManagerDialog::scheduleSave);
    // The grid's selection stands for the marks not yet confirmed. The connection is to the
    // selection model the grid has now; giving the grid another model would create a new one and
    // leave the two buttons without updates.
    connect(m_schedule->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ManagerDialog::scheduleMarksChanged);
    connect(m_scheduleUsers, &QTreeView::clicked, this, &ManagerDialog::scheduleUserChosen);
    connect(m_scheduleClinics, &QTreeView::clicked, this, &ManagerDialog::scheduleClinicChosen);

    // Page 1: the dated profiles of a clinic's doctors.
    auto *profilePage = new QWidget(stack);
    auto *profileLayout = new QHBoxLayout(profilePage);
    m_profileClinics = scheduleList(profilePage, "clinics_v2_view");
    profileLayout->addWidget(scheduleBox(tr("1. Kliinikud"), m_profileClinics, profilePage), 1);
    m_profileDoctors = scheduleList(profilePage, "doctors_v2_view");
    // Several doctors may be picked, so that addWorkProfile can make one profile for them
    // together.
    m_profileDoctors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    profileLayout->addWidget(scheduleBox(tr("2. Arstid"), m_profileDoctors, profilePage), 1);
    m_profiles = scheduleList(profilePage, "profiles_v2_view");
    QGroupBox *profilesBox = scheduleBox(tr("3. Graafikud"), m_profiles, profilePage);
    auto *add = new QPushButton(QIcon(QStringLiteral(":/images/images/add_16x16.png")), tr("Lisa graafik"), profilesBox);
    add->setObjectName(QStringLiteral("addWorkProfile"));
    profilesBox->layout()->addWidget(add);
    profileLayout->addWidget(profilesBox, 2);
    stack->addWidget(profilePage);
    connect(m_profileClinics, &QTreeView::clicked, this, &ManagerDialog::profileClinicChosen);
    connect(m_profileDoctors, &QTreeView::clicked, this, &ManagerDialog::profileDoctorChosen);
    connect(m_profiles, &QTreeView::clicked, this, &ManagerDialog::profileClicked);
    connect(add, &QPushButton::clicked, this, &ManagerDialog::addWorkProfile);

    // Off unless the firm has it set, in which case the weekly grid stays in front.
    const bool profileVersion = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
    if (onlineBookingFactory()) {
        m_onlineBookingSettings = onlineBookingFactory()(0, page);
        // The panel is optional, so each later use of m_onlineBookingSettings tests it first.
        if (m_onlineBookingSettings) {
            m_onlineBookingSettings->setObjectName(QStringLiteral("onlineBookingStack"));
            layout->addWidget(m_onlineBookingSettings);
        }
    }
    if (profileVersion) {
        // The panel is always made as kind 0 and switched here when the profile page is shown.
        if (m_onlineBookingSettings)
            m_onlineBookingSettings->setPageKind(1);
        stack->setCurrentIndex(1);
    }

    auto *clinics = new QSqlQueryModel(m_profileClinics);
    // The clinic with id 1 is left out here and in the user's own clinic list.
    clinics->setQuery(QStringLiteral("SELECT c.name,c.id FROM ClinicList c\n\t\t\t\t\t\t\tWHERE c.id <> '1' ORDER BY c.name"));
    clinics->setHeaderData(0, Qt::Horizontal, tr("Nimi"));
    m_profileClinics->setModel(clinics);
    // The id stays in the model: the clinic slots read it as the sibling in column 1.
    m_profileClinics->setColumnHidden(1, true);
    // Without this policy the view does not emit customContextMenuRequested and profileMenu would
    // never open.
    m_profiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_profiles, &QWidget::customContextMenuRequested, this, &ManagerDialog::profileMenu);

    // The same type as the "Vaba" tool, so until another tool is pressed the grid works as if that
    // one were chosen.
    m_schedule->setType(1);
    auto *users = new DoctorFilterModel(3, m_scheduleUsers);
    // Without the cache model the filter has no source and no rows, and the lookup of the
    // signed-in user below is skipped.
    if (Model *model = Model::instance())
        users->setSourceModel(model->doctorListModel());
    m_scheduleUsers->setModel(users);
    // Column 0 holds the user id that scheduleUserChosen reads. Together with the loop below,
    // columns 1 and 2 are what remains visible of columns 0 to 20.
    m_scheduleUsers->setColumnHidden(0, true);
    for (int column = 3; column <= 20; ++column)
        m_scheduleUsers->setColumnHidden(column, true);
    // The value is searched as a uint in the id column, and one hit is enough. The row count is
    // tested first because an empty list has no index to start from.
    const QModelIndexList own = users->rowCount() > 0
        ? users->match(users->index(0, 0), Qt::EditRole, uint(Socket::user().id()), 1, Qt::MatchExactly)
        : QModelIndexList();
    if (!own.isEmpty())
        m_scheduleUsers->setCurrentIndex(own.first());
    // Called directly, since setCurrentIndex does not emit clicked. If the signed-in user is not
    // in the list, value(0) is an invalid index and the page starts with user 0.
    scheduleUserChosen(own.value(0));
}

// Marks not yet confirmed belong to the user shown: asked about before another user's week loads.
void ManagerDialog::scheduleUserChosen(const QModelIndex &index)
{
    if (m_schedule->selectionModel()->hasSelection()) {
        const QMessageBox::StandardButton answer =
            Questions::ask(this, tr("Töögraafiku salvestamine"),
                           tr("Aktiivse kasutaja töögraafikut on muudetud.\nKas soovite muudatused salvestada?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Saves for the right person although another row is already chosen: scheduleSave takes
        // the user from the grid's model, which still holds the former one until load() below.
        if (answer == QMessageBox::Yes)
            scheduleSave();
    }
    // An invalid index gives 0, meaning no user.
    m_scheduleUserId = quint16(index.sibling(index.row(), 0).data(Qt::EditRole).toUInt());
    if (m_onlineBookingSettings)
        m_onlineBookingSettings->setUserId(m_scheduleUserId);
    // Marks left selected would otherwise stay over the next user's week and count as that user's.
    m_schedule->clearSelection();
    m_schedule->scheduleModel()->load(int(m_scheduleUserId));

    auto *clinics = new QSqlQueryModel(m_scheduleClinics);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT c.name,c.id FROM DoctorClinicList l JOIN ClinicList c WHERE l.userId=? AND "
                                 "l.clinicId=c.id AND l.clinicId <> '1' ORDER BY c.name"));
    query.addBindValue(int(m_scheduleUserId));
    query.exec();
    clinics->setQuery(query);
    clinics->setHeaderData(0, Qt::Horizontal, tr("Nimi"));
    replaceQueryModel(m_scheduleClinics, clinics);
    m_scheduleClinics->setColumnHidden(1, true);
    // Prefers the clinic the session is signed in to, and falls back to the first row. With
    // clinics 3, 7 and 9 listed and a session in 7, row 1 is chosen; with a session in 5, row 0.
    int current = 0;
    for (int row = 0; row < clinics->rowCount(); ++row) {
        if (clinics->index(row, 1).data().toUInt() == Socket::clinic().id()) {
            current = row;
            break;
        }
    }
    m_scheduleClinics->setCurrentIndex(clinics->index(current, 0));
    // Set by hand because setCurrentIndex does not trigger scheduleClinicChosen. A user without
    // clinics gives an invalid index and so clinic 0.
    m_schedule->m_clinicId = quint16(clinics->index(current, 1).data().toUInt());
    if (m_onlineBookingSettings) {
        m_onlineBookingSettings->setClinicId(m_schedule->m_clinicId);
        // Reloaded once, after both user and clinic are set, so that it does not read for the new
        // user with the former clinic.
        m_onlineBookingSettings->reload();
    }
}

// Marks already made keep their clinic; later ones take this one.
void ManagerDialog::scheduleClinicChosen(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The id is in the hidden column 1, whichever column was clicked.
    m_schedule->m_clinicId = quint16(index.sibling(index.row(), 1).data().toUInt());
    if (m_onlineBookingSettings) {
        m_onlineBookingSettings->setClinicId(m_schedule->m_clinicId);
        m_onlineBookingSettings->reload();
    }
}

// Runs whenever the selection changes, also when code clears it, so the buttons go off by
// themselves after a save or a change of user.
void ManagerDialog::scheduleMarksChanged()
{
    const bool marked = m_schedule->selectionModel()->hasSelection();
    m_workCancel->setEnabled(marked);
    m_workSave->setEnabled(marked);
}

void ManagerDialog::scheduleCancel()
{
    // Choosing the same user again loads the week anew and rebuilds the clinic list, so the
    // current clinic also returns to the session's clinic, or to the first row.
    scheduleUserChosen(m_scheduleUsers->currentIndex());
    m_workCancel->setEnabled(false);
    m_workSave->setEnabled(false);
    m_schedule->clearSelection();
}

// The week goes out as the server expects it (a push) and counts as saved once a read-back shows it.
void ManagerDialog::scheduleSave()
{
    // The user comes from the grid's model and not from the list, where another row may already be
    // current.
    const quint16 userId = m_schedule->scheduleModel()->userId();
    // Built now, while the model holds this user's week: when called from scheduleUserChosen, the
    // next user's week is loaded straight after.
    const Data::WorkScheduleItemList items = WeeklySchedule::itemsToSend(m_schedule->scheduleModel(), userId);
    // With the selection gone, neither the buttons nor the question on changing user treat these
    // marks as unsaved any more.
    m_schedule->clearSelection();
    if (userId == 0)
        return;
    // Numbers the saves so that only the latest one reports. If save 1 is still waiting when save
    // 2 starts, the answer to 1 finds the counter at 2 and is dropped.
    const int generation = ++m_scheduleGeneration;
    WeeklySchedule::save(items, userId, WeeklySaveTimeoutMs, this, [this, generation, userId](bool saved) {
        if (generation != m_scheduleGeneration)
            return;
        if (!saved) {
            Questions::warn(this, tr("Töögraafik"), tr("Töögraafiku salvestamine ebaõnnestus."));
            return;
        }
        // The cache now holds the server's week; a grid still on that user without new marks shows it.
        WorkScheduleModel *model = m_schedule->scheduleModel();
        // The answer can come much later. Loading then would put this user's week over another
        // user's grid or over marks made in the meantime.
        if (model->userId() == userId && !m_schedule->selectionModel()->hasSelection())
            model->load(int(userId));
    });
}

void ManagerDialog::profileClinicChosen(const QModelIndex &index)
{
    const uint clinic = index.sibling(index.row(), 1).data().toUInt();
    auto *doctors = new QSqlQueryModel(m_profileDoctors);
    QSqlQuery query;
    // Doctors marked as deleted are left out, although the clinic may still list them.
    query.prepare(QStringLiteral("SELECT c.id,c.firstName,c.lastName FROM DoctorClinicList l\n\t\t\t\t\t JOIN DoctorList c "
                                 "ON l.userId=c.id WHERE\n\t\t\t\t\t l.clinicId=? AND c.deleted!=1 ORDER BY c.lastName"));
    query.addBindValue(clinic);
    query.exec();
    doctors->setQuery(query);
    doctors->setHeaderData(1, Qt::Horizontal, tr("Eesnimi"));
    doctors->setHeaderData(2, Qt::Horizontal, tr("Perenimi"));
    replaceQueryModel(m_profileDoctors, doctors);
    m_profileDoctors->setColumnHidden(0, true);
    // setModel gives the view a new selection model, so this connection is made again for each
    // clinic and must follow replaceQueryModel. It catches changes made by keyboard, which the
    // clicked signal misses.
    connect(m_profileDoctors->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { profileDoctorChosen(m_profileDoctors->currentIndex()); });
    if (doctors->rowCount() > 0)
        m_profileDoctors->setCurrentIndex(doctors->index(0, 0));
    // Needed for a clinic without doctors: no selection changes there, and this call with an
    // invalid index empties the profile list.
    profileDoctorChosen(m_profileDoctors->currentIndex());
}

// The list shows one doctor's profiles; it is empty while several doctors are picked.
void ManagerDialog::profileDoctorChosen(const QModelIndex &index)
{
    QItemSelectionModel *selection = m_profileDoctors->selectionModel();
    const QModelIndex clinic = m_profileClinics->currentIndex();
    const uint clinicId = clinic.sibling(clinic.row(), 1).data().toUInt();
    // An index without a row gives 0, which the condition below takes as no doctor.
    const uint doctorId = index.sibling(index.row(), 0).data(Qt::EditRole).toUInt();
    Model *model = Model::instance();
    // The booking panel follows one doctor at a time; while several are picked it keeps the last
    // one.
    if (selection && selection->selectedRows().size() == 1 && m_onlineBookingSettings) {
        m_onlineBookingSettings->setUserId(quint16(doctorId));
        m_onlineBookingSettings->setClinicId(quint16(clinicId));
        m_onlineBookingSettings->reload();
    }
    if (model && selection && selection->selectedRows().size() == 1 && clinicId != 0 && doctorId != 0) {
        // The model belongs to the cache, so it is set directly and not through replaceQueryModel.
        // Its id column is hidden but still read by profileClicked.
        m_profiles->setModel(model->workScheduleProfilesModel(clinicId, doctorId));
        m_profiles->setColumnHidden(0, true);
        m_profiles->header()->resizeSections(QHeaderView::ResizeToContents);
        if (m_onlineBookingSettings)
            m_onlineBookingSettings->selectAppWorkTypes();
        return;
    }
    // The cache's profile models are shared: only the view lets go.
    m_profiles->setModel(nullptr);
}

// Serves new, stored and copied profiles alike. The dialog is modal and its result is not read: a
// change is reported by refreshView, which starts refreshWorkProfile.
void ManagerDialog::openWorkProfile(const Data::WorkScheduleProfile &profile)
{
    auto *dialog = new WorkProfile(profile, this);
    connect(dialog, &WorkProfile::refreshView, this, &ManagerDialog::refreshWorkProfile);
    dialog->exec();
    delete dialog;
}

void ManagerDialog::profileClicked(const QModelIndex &index)
{
    const int id = index.sibling(index.row(), 0).data().toInt();
    // An invalid index or a row without an id gives 0, and nothing opens.
    if (id == 0)
        return;
    const Data::WorkScheduleProfile profile = WeeklySchedule::storedProfile(id);
    // An id of 0 in the returned profile means there is nothing to open.
    if (profile.id() != 0)
        openWorkProfile(profile);
}

void ManagerDialog::addWorkProfile()
{
    // Until a clinic is chosen the doctor list has no model, and so no selection model to ask for
    // its rows.
    if (!m_profileDoctors->model())
        return;
    QList<qint32> doctors;
    QModelIndexList rows = m_profileDoctors->selectionModel()->selectedRows(0);
    // Rows come in the order they were picked; sorting puts the doctors in list order. Picking
    // rows 4, 1 and 2 gives the doctors of rows 1, 2 and 4.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        doctors << row.data().toInt();
    const QModelIndex clinic = m_profileClinics->currentIndex();
    const uint clinicId = clinic.sibling(clinic.row(), 1).data().toUInt();
    // The current row is the doctor clicked last, which may be one of several selected. That one
    // becomes the profile's doctor below, while the whole selection is passed to newProfile.
    const QModelIndex doctor = m_profileDoctors->currentIndex();
    const uint doctorId = doctor.sibling(doctor.row(), 0).data().toUInt();
    if (clinicId == 0 || doctorId == 0) {
        Questions::ask(nullptr, QString(), tr("Kasutaja ja kliinik peavad olema valitud."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Today is the server's: the workstation's clock may be wrong.
    Data::WorkScheduleProfile profile = WeeklySchedule::newProfile(clinicId, doctors, Socket::dateTime().date());
    profile.setDoctor(doctorId);
    openWorkProfile(profile);
}

void ManagerDialog::profileMenu(const QPoint &pos)
{
    // The chosen action carries the profile's id. The stored profile is not opened itself: the
    // dialog gets a copy made for the server's present date.
    WeeklySchedule::profileMenu(m_profiles, pos, this, [this](QAction *action) {
        const Data::WorkScheduleProfile stored = WeeklySchedule::storedProfile(action->data().toInt());
        if (stored.id() != 0)
            openWorkProfile(WeeklySchedule::profileCopy(stored, Socket::dateTime().date()));
    });
}

// A saved profile changes the doctors' rows on the server: the profile list is read again.
void ManagerDialog::refreshWorkProfile()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    // The answer is handled later, with the dialog as context, so the selection is looked up when
    // it arrives and not when the request is sent.
    socket->send(Data::Request(Data::WorkScheduleProfileListType, QString())).then(this, [this](const Data::Response &answer) {
        // The cache is rewritten first, because profileDoctorChosen fetches its model from there.
        CreateTables::createWorkScheduleProfileList(answer);
        const QModelIndexList chosen = m_profileDoctors->selectionModel() ? m_profileDoctors->selectionModel()->selectedRows(0)
                                                                         : QModelIndexList();
        // One selected doctor gets a fresh profile list. With several selected the call leaves the
        // list empty, as it was.
        if (!chosen.isEmpty())
            profileDoctorChosen(chosen.first());
    });
}
