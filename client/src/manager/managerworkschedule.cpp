// The manager's weekly schedules when time slots are off: any doctor's weekly grid of work, lunch
// and first aid (the first schedule version) or the doctors' dated profiles per clinic (the
// profile version). The grid's save and the profiles' records are the work-schedule area's own,
// the same as the personal settings use for the signed-in doctor.

#include "client/src/manager/managerdialog.h"

#include "client/src/cache/createtables.h"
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

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// How long the re-read of a saved week may take before the save counts as failed.
constexpr int WeeklySaveTimeoutMs = 30000;

template <class W>
W *wsChild(const QWidget *page, const char *name)
{
    return page->findChild<W *>(QLatin1String(name));
}

QTreeView *wsList(QWidget *parent, const char *name)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

} // namespace

void ManagerDialog::prepareWorkSchedule()
{
    QWidget *page = ui->tabWorkSchedule;
    m_wsProfiles = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
    auto *layout = new QHBoxLayout(page);

    auto *choices = new QVBoxLayout;
    auto *doctorBox = new QGroupBox(tr("Arstid"), page);
    auto *doctorLayout = new QVBoxLayout(doctorBox);
    QTreeView *doctors = wsList(doctorBox, "wsDocList");
    // Profiles may be made for several doctors at once; a week belongs to one.
    doctors->setSelectionMode(m_wsProfiles ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    doctorLayout->addWidget(doctors);
    choices->addWidget(doctorBox, 2);
    auto *clinicBox = new QGroupBox(m_wsProfiles ? tr("Vali kliinik") : tr("Aktiivne kliinik"), page);
    auto *clinicLayout = new QVBoxLayout(clinicBox);
    QTreeView *clinics = wsList(clinicBox, "wsClinicList");
    clinicLayout->addWidget(clinics);
    choices->addWidget(clinicBox, 1);
    layout->addLayout(choices, 1);

    auto *stack = new QStackedWidget(page);
    stack->setObjectName(QStringLiteral("wsStack"));
    layout->addWidget(stack, 3);

    // The weekly grid with its tools.
    auto *gridPage = new QWidget(stack);
    auto *gridLayout = new QHBoxLayout(gridPage);
    auto *grid = new WorkScheduleView(gridPage);
    grid->setObjectName(QStringLiteral("wsScheduleView"));
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setType(1);
    connect(grid, &QAbstractItemView::clicked, grid, &WorkScheduleView::viewClicked);
    gridLayout->addWidget(grid, 1);
    auto *side = new QVBoxLayout;
    auto *tools = new QGroupBox(tr("Tööriistad"), gridPage);
    tools->setObjectName(QStringLiteral("wsTools"));
    auto *toolLayout = new QGridLayout(tools);
    const struct
    {
        const char *name;
        const char *text;
        const char *icon;
        int type;
    } toolList[] = {
        {"wsWork", QT_TR_NOOP("Tööaeg"), ":/images/images/marker_32x32.png", 2},
        {"wsFirstAid", QT_TR_NOOP("Esmaabi"), ":/images/images/first_aid_32x32.png", 4},
        {"wsLunch", QT_TR_NOOP("Lõuna"), ":/images/images/apple_32x32.png", 3},
        {"wsClear", QT_TR_NOOP("Vaba"), ":/images/images/eraser_32x32.png", 1},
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
        button->setAutoExclusive(true);
        toolLayout->addWidget(button, position / 2, position % 2);
        ++position;
        const int type = tool.type;
        connect(button, &QToolButton::clicked, this, [this, type] { wsSetTool(type); });
    }
    side->addWidget(tools);
    auto *confirm = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Tühista"), gridPage);
    cancel->setObjectName(QStringLiteral("wsCancel"));
    auto *save = new QPushButton(tr("Kinnita"), gridPage);
    save->setObjectName(QStringLiteral("wsSave"));
    cancel->setEnabled(false);
    save->setEnabled(false);
    confirm->addWidget(cancel);
    confirm->addWidget(save);
    side->addLayout(confirm);
    side->addStretch(1);
    gridLayout->addLayout(side);
    stack->addWidget(gridPage);
    connect(cancel, &QPushButton::clicked, this, &ManagerDialog::wsCancel);
    connect(save, &QPushButton::clicked, this, &ManagerDialog::wsSave);
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ManagerDialog::wsMarksChanged);

    // The dated profiles.
    auto *profilePage = new QWidget(stack);
    auto *profileLayout = new QVBoxLayout(profilePage);
    QTreeView *profiles = wsList(profilePage, "wsProfiles");
    profiles->setContextMenuPolicy(Qt::CustomContextMenu);
    profileLayout->addWidget(profiles);
    auto *add = new QPushButton(QIcon(QStringLiteral(":/images/images/add_16x16.png")), tr("Lisa uus graafik"), profilePage);
    add->setObjectName(QStringLiteral("wsAddProfile"));
    profileLayout->addWidget(add, 0, Qt::AlignLeft);
    stack->addWidget(profilePage);
    connect(profiles, &QTreeView::clicked, this, &ManagerDialog::wsProfileClicked);
    connect(profiles, &QWidget::customContextMenuRequested, this, &ManagerDialog::wsProfileMenu);
    connect(add, &QPushButton::clicked, this, &ManagerDialog::wsAddProfile);
    stack->setCurrentWidget(m_wsProfiles ? profilePage : gridPage);

    auto *doctorModel = new QSqlQueryModel(doctors);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT DISTINCT dl.id, dl.firstName, dl.lastName FROM DoctorList dl JOIN DoctorClinicList dcl "
                                 "ON dcl.userId = dl.id WHERE dl.deleted = 0 AND dcl.clinicId <> 1 "
                                 "ORDER BY dl.lastName, dl.firstName"));
    query.exec();
    doctorModel->setQuery(query);
    doctorModel->setHeaderData(1, Qt::Horizontal, tr("Eesnimi"));
    doctorModel->setHeaderData(2, Qt::Horizontal, tr("Perekonnanimi"));
    doctors->setModel(doctorModel);
    doctors->setColumnHidden(0, true);
    connect(doctors->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ManagerDialog::wsDoctorsChanged);
    if (doctorModel->rowCount() > 0)
        doctors->selectionModel()->select(doctorModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        wsDoctorsChanged();
}

QList<quint16> ManagerDialog::wsSelectedDoctorIds() const
{
    QList<quint16> ids;
    const QTreeView *doctors = wsChild<QTreeView>(ui->tabWorkSchedule, "wsDocList");
    if (!doctors || !doctors->selectionModel())
        return ids;
    QModelIndexList rows = doctors->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        ids << quint16(row.data().toUInt());
    return ids;
}

quint16 ManagerDialog::wsClinicId() const
{
    const QTreeView *clinics = wsChild<QTreeView>(ui->tabWorkSchedule, "wsClinicList");
    if (!clinics)
        return 0;
    const QModelIndex current = clinics->currentIndex();
    return current.isValid() ? quint16(current.sibling(current.row(), 1).data().toUInt()) : 0;
}

// The clinics are those of the first doctor chosen; the grid shows that doctor's week.
void ManagerDialog::wsDoctorsChanged()
{
    QWidget *page = ui->tabWorkSchedule;
    const QList<quint16> doctors = wsSelectedDoctorIds();
    const quint16 doctor = doctors.value(0);
    QTreeView *clinics = wsChild<QTreeView>(page, "wsClinicList");
    auto *model = new QSqlQueryModel(clinics);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT c.name, c.id FROM ClinicList c JOIN DoctorClinicList l ON l.clinicId = c.id "
                                 "WHERE l.userId = ? AND c.id <> 1 ORDER BY c.name"));
    query.addBindValue(int(doctor));
    query.exec();
    model->setQuery(query);
    model->setHeaderData(0, Qt::Horizontal, tr("Nimi"));
    QAbstractItemModel *old = clinics->model();
    clinics->setModel(model);
    if (old && old->parent() == clinics)
        old->deleteLater();
    clinics->setColumnHidden(1, true);
    connect(clinics->selectionModel(), &QItemSelectionModel::currentChanged, this, &ManagerDialog::wsClinicChosen);
    if (model->rowCount() > 0)
        clinics->setCurrentIndex(model->index(0, 0));

    auto *grid = wsChild<WorkScheduleView>(page, "wsScheduleView");
    grid->clearSelection();
    grid->scheduleModel()->load(int(doctor));
    grid->setEnabled(doctors.size() == 1);
    wsChild<QGroupBox>(page, "wsTools")->setEnabled(doctors.size() == 1);
    wsChild<QPushButton>(page, "wsAddProfile")->setEnabled(!doctors.isEmpty());
    wsClinicChosen();
}

void ManagerDialog::wsClinicChosen()
{
    QWidget *page = ui->tabWorkSchedule;
    const quint16 clinic = wsClinicId();
    wsChild<WorkScheduleView>(page, "wsScheduleView")->m_clinicId = clinic;
    QTreeView *profiles = wsChild<QTreeView>(page, "wsProfiles");
    const quint16 doctor = wsSelectedDoctorIds().value(0);
    Model *model = Model::instance();
    if (!model || clinic == 0 || doctor == 0) {
        // The cache's models are shared: only the view lets go.
        profiles->setModel(nullptr);
        return;
    }
    profiles->setModel(model->workScheduleProfilesModel(clinic, doctor));
    profiles->setColumnHidden(0, true);
    profiles->header()->resizeSections(QHeaderView::ResizeToContents);
}

void ManagerDialog::wsSetTool(int type)
{
    wsChild<WorkScheduleView>(ui->tabWorkSchedule, "wsScheduleView")->setType(type);
}

void ManagerDialog::wsMarksChanged()
{
    QWidget *page = ui->tabWorkSchedule;
    const bool marked = wsChild<WorkScheduleView>(page, "wsScheduleView")->selectionModel()->hasSelection();
    wsChild<QPushButton>(page, "wsCancel")->setEnabled(marked);
    wsChild<QPushButton>(page, "wsSave")->setEnabled(marked);
}

void ManagerDialog::wsCancel()
{
    auto *grid = wsChild<WorkScheduleView>(ui->tabWorkSchedule, "wsScheduleView");
    grid->scheduleModel()->load(int(grid->scheduleModel()->userId()));
    grid->clearSelection();
}

// The week goes out as the server expects it and counts as saved once a re-read shows it.
void ManagerDialog::wsSave()
{
    auto *grid = wsChild<WorkScheduleView>(ui->tabWorkSchedule, "wsScheduleView");
    const quint16 doctor = grid->scheduleModel()->userId();
    if (doctor == 0)
        return;
    const Data::WorkScheduleItemList items = WeeklySchedule::itemsToSend(grid->scheduleModel(), doctor);
    grid->clearSelection();
    const int generation = ++m_wsGeneration;
    WeeklySchedule::save(items, doctor, WeeklySaveTimeoutMs, this, [this, generation](bool saved) {
        if (generation == m_wsGeneration && !saved)
            Questions::warn(this, tr("Töögraafik"), tr("Töögraafiku salvestamine ebaõnnestus."));
    });
}

void ManagerDialog::wsOpenProfile(const Data::WorkScheduleProfile &profile)
{
    auto *dialog = new WorkProfile(profile, this);
    connect(dialog, &WorkProfile::refreshView, this, &ManagerDialog::wsRefreshProfiles);
    dialog->exec();
    delete dialog;
}

void ManagerDialog::wsProfileClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const Data::WorkScheduleProfile profile = WeeklySchedule::storedProfile(index.sibling(index.row(), 0).data().toInt());
    if (profile.id() != 0)
        wsOpenProfile(profile);
}

void ManagerDialog::wsAddProfile()
{
    const quint16 clinic = wsClinicId();
    const QList<quint16> doctors = wsSelectedDoctorIds();
    if (clinic <= 1 || doctors.isEmpty()) {
        Questions::ask(this, QString(), tr("Kasutaja ja kliinik peavad olema valitud."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QList<qint32> ids;
    for (quint16 doctor : doctors)
        ids << qint32(doctor);
    wsOpenProfile(WeeklySchedule::newProfile(clinic, ids, Socket::dateTime().date()));
}

void ManagerDialog::wsProfileMenu(const QPoint &pos)
{
    QTreeView *profiles = wsChild<QTreeView>(ui->tabWorkSchedule, "wsProfiles");
    const QModelIndex index = profiles->indexAt(pos);
    if (!index.isValid())
        return;
    profiles->setCurrentIndex(index);
    const int id = index.sibling(index.row(), 0).data().toInt();
    if (id < 1)
        return;
    QMenu menu(this);
    QAction *copy = menu.addAction(QIcon(QStringLiteral(":/images/images/copy_16x16.png")), tr("Kopeeri"));
    if (menu.exec(profiles->viewport()->mapToGlobal(pos)) != copy)
        return;
    const Data::WorkScheduleProfile stored = WeeklySchedule::storedProfile(id);
    if (stored.id() != 0)
        wsOpenProfile(WeeklySchedule::profileCopy(stored, Socket::dateTime().date()));
}

// A saved profile changes the doctors' rows on the server: the profile list is read again.
void ManagerDialog::wsRefreshProfiles()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    socket->send(Data::Request(Data::WorkScheduleProfileListType, QString())).then(this, [this](const Data::Response &answer) {
        CreateTables::createWorkScheduleProfileList(answer);
        wsClinicChosen();
    });
}
