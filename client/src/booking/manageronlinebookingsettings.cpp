/*
 * Edits the online-booking settings of one doctor in one clinic: single values stored under keys
 * built from both ids, and the accepted reasons, which travel in a request of their own.
 * setClinicId and setUserId only choose the pair, and reload then fills the widgets. Edits switch
 * the Cancel and Save buttons on. Saving writes the values, sends the selected reasons and then
 * runs the same load as Cancel, which ends by switching the buttons off.
 */
#include "client/src/booking/manageronlinebookingsettings.h"

#include "client/src/booking/hpappreasonassignment.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_manageronlinebookingsettings.h"

#include <QHeaderView>
#include <QSqlQuery>

namespace {

// The manager waits for the doctor's reasons while the page loads, longer while it saves them.
constexpr int AssignmentListTimeoutMs = 5000;
constexpr int AssignmentSaveTimeoutMs = 30000;

} // namespace

ManagerOnlineBookingSettings::ManagerOnlineBookingSettings(int mode, QWidget *parent)
    : ManagerOnlineBookingPanel(parent), ui(new Ui::ManagerOnlineBookingSettings)
{
    // setupUi also connects the slots named on_<object>_<signal>, so the two buttons, the minimum
    // age and the occupation box need no connect below.
    ui->setupUi(this);
    // Either setting is enough. The result is read once, so a later change of the setting does not
    // reach a page that is already built.
    m_onlineBookingEnabled = Socket::value("HP/enabled", Data::FirmLevel, false).toBool()
        || Socket::value("Visiit/enabled", Data::FirmLevel, false).toBool();
    setWorkTypeMode(mode);
    setupReasonView();

    for (QSpinBox *box : {ui->hpMinDays, ui->hpMinMinutes, ui->hpMaxDays, ui->hpMaxSlots, ui->hpMaxSlotsShow})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &ManagerOnlineBookingSettings::hpSettingsChanged);
    for (QCheckBox *box : {ui->hpHKQueueStart, ui->adultHyvitis, ui->protHyvitis, ui->hpComments, ui->hpAllowHolidays,
                           ui->hpWorkAllowed, ui->hpFirstAidAllowed})
        connect(box, &QCheckBox::stateChanged, this, &ManagerOnlineBookingSettings::hpSettingsChanged);
    connect(ui->hpWorkWebAllowed, &QGroupBox::toggled, this, &ManagerOnlineBookingSettings::hpSettingsChanged);
    // The two lists report clicks, not selection changes: the load selects rows from code, and
    // that must not count as an edit.
    connect(ui->appSlotTypes, &QListWidget::clicked, this, &ManagerOnlineBookingSettings::hpSettingsChanged);
    connect(ui->hpAppReasonAssignments, &QTreeView::clicked, this, &ManagerOnlineBookingSettings::hpSettingsChanged);
    m_initialised = true;
}

ManagerOnlineBookingSettings::~ManagerOnlineBookingSettings() = default;

// Clinic 2, user 7 and "minDays" give "HP/2/7/minDays". Loading and saving both build their keys
// here, so they agree as long as the pair stays the same.
QByteArray ManagerOnlineBookingSettings::key(const char *name) const
{
    return "HP/" + QByteArray::number(m_clinicId) + '/' + QByteArray::number(m_userId) + '/' + name;
}

// Only notes the clinic. The widgets show the previous pair until reload, and a save before it
// would write those values under the new pair's keys; the same holds for setUserId.
void ManagerOnlineBookingSettings::setClinicId(quint16 clinicId)
{
    m_clinicId = clinicId;
}

void ManagerOnlineBookingSettings::setUserId(quint16 userId)
{
    m_userId = userId;
}

// Discarding edits and loading another doctor are the same work: every widget is filled from the
// stored values. With online booking off nothing is loaded.
void ManagerOnlineBookingSettings::reload()
{
    on_btnHPCancel_clicked();
}

// Modes 0 and 2 show the fixed work check boxes, mode 1 the list of slot types, which is filled
// here; another mode leaves the page as it is.
void ManagerOnlineBookingSettings::setWorkTypeMode(int mode)
{
    if (mode == 0 || mode == 2) {
        ui->workTypeStack->setCurrentWidget(ui->standardWorks);
    } else if (mode == 1) {
        ui->workTypeStack->setCurrentWidget(ui->newWorks);
        loadSlotTypes();
    }
}

void ManagerOnlineBookingSettings::setButtonsEnabled(bool enabled)
{
    ui->btnHPCancel->setEnabled(enabled);
    ui->btnHPSave->setEnabled(enabled);
}

void ManagerOnlineBookingSettings::setSettingsEnabled(bool enabled)
{
    ui->hpWidgets->setEnabled(enabled);
}

void ManagerOnlineBookingSettings::setupReasonView()
{
    Model *model = Model::instance();
    // A view that already has its model is left alone, so the delegate and the selection model are
    // installed once.
    if (!model || ui->hpAppReasonAssignments->model())
        return;
    HPAppReasonModel *reasons = model->hpAppReasonEditModel();
    ui->hpAppReasonAssignments->setModel(reasons);
    reasons->setHeaderData(0, Qt::Horizontal, tr("Glob"));
    reasons->setHeaderData(6, Qt::Horizontal, tr("Pikkus"));
    // Hidden columns are still read by code: 1 for the reason's id, 9 for its profiles.
    for (int column : {1, 3, 4, 5, 7, 8, 9, 10, 11})
        ui->hpAppReasonAssignments->setColumnHidden(column, true);
    // The view does not take ownership of a delegate, so the parent given here is what frees it.
    ui->hpAppReasonAssignments->setItemDelegateForColumn(6, new HPRowEdit(ui->hpAppReasonAssignments));
    // setModel gave the view a selection model of its own, and setSelectionModel does not delete
    // the one it replaces. The swap has to follow setModel, which would otherwise put a plain
    // selection model back, and the casts in load and save would then yield null.
    QItemSelectionModel *old = ui->hpAppReasonAssignments->selectionModel();
    ui->hpAppReasonAssignments->setSelectionModel(new HPAppReasonAssignmentSelectionModel(reasons));
    delete old;
    ui->hpAppReasonAssignments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->hpAppReasonAssignments->header()->setStretchLastSection(true);
}

void ManagerOnlineBookingSettings::loadSlotTypes()
{
    // The cast sorts desc4 as a number, so 10 comes after 9 and not after 1.
    QSqlQuery query(QStringLiteral("SELECT code,desc1 AS 'name',desc2 AS 'type', desc3 AS 'text' FROM appSlotTypes "
                                   "ORDER BY CAST(desc4 AS int)"));
    while (query.next()) {
        auto *item = new QListWidgetItem(query.value(QStringLiteral("name")).toString(), ui->appSlotTypes);
        // This text, not the visible name, is what the doctor's setting stores and what
        // loadAppWorkTypes compares.
        item->setData(Qt::UserRole, query.value(QStringLiteral("text")).toString());
    }
}

void ManagerOnlineBookingSettings::loadAppWorkTypes()
{
    QStringList codes;
    // Without a user, or for clinics 0 and 1, the list of codes stays empty and every item ends up
    // unselected. Skipping empty parts keeps an empty setting from matching an item whose text is
    // empty.
    if (m_clinicId > 1 && m_userId != 0)
        codes = Socket::value(key("appWorkTypes"), Data::FirmLevel).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    ui->appSlotTypes->clearSelection();
    for (int row = 0; row < ui->appSlotTypes->count(); ++row) {
        QListWidgetItem *item = ui->appSlotTypes->item(row);
        if (codes.contains(item->data(Qt::UserRole).toString(), Qt::CaseSensitive))
            item->setSelected(true);
    }
}

void ManagerOnlineBookingSettings::on_btnHPCancel_clicked()
{
    if (!m_onlineBookingEnabled)
        return;
    auto *reasons = qobject_cast<HPAppReasonModel *>(ui->hpAppReasonAssignments->model());
    // This comes before the hiding and selecting below, since both work on the rows the model
    // holds after it.
    if (reasons)
        reasons->select();

    // The default given with each name is what the page shows for a doctor who has no stored
    // value.
    auto number = [this](const char *name, int defaultValue) {
        return Socket::value(key(name), Data::FirmLevel, defaultValue).toInt();
    };
    auto flag = [this](const char *name, bool defaultValue) {
        return Socket::value(key(name), Data::FirmLevel, defaultValue).toBool();
    };
    ui->hpMinDays->setValue(number("minDays", 1));
    ui->hpMinMinutes->setValue(number("minMinutes", 60));
    ui->hpMaxDays->setValue(number("maxDays", 90));
    ui->hpMaxSlots->setValue(number("maxSlots", 5));
    ui->hpMaxSlotsShow->setValue(number("maxSlotsShow", 5));
    ui->hpWorkWebAllowed->setChecked(flag("workWebAllowed", false));
    ui->hpWorkAllowed->setChecked(flag("workAllowed", false));
    ui->hpFirstAidAllowed->setChecked(flag("firstAidAllowed", false));
    ui->hpComments->setChecked(flag("comments", true));
    ui->hpHKQueueStart->setChecked(flag("HKQueueStart", false));
    ui->adultHyvitis->setChecked(flag("adultHyvitis", false));
    ui->protHyvitis->setChecked(flag("protHyvitis", false));
    ui->hpAllowHolidays->setChecked(flag("allowHolidays", false));
    ui->hpMinPatientAge->setValue(number("minWebPatientAge", 0));
    ui->hpShowOccupationInWeb->setChecked(flag("displayJobInWeb", false));

    loadAppWorkTypes();

    // Only the reasons that fit the doctor: a length, and a profile of the doctor's (an empty
    // profile list matches a doctor without profiles).
    if (reasons) {
        const QList<QByteArray> doctorProfiles = Model::doctor(m_userId, false).profiles();
        for (int row = 0; row < reasons->rowCount(); ++row) {
            bool fits = false;
            // The length is tested before the doctor's own lengths are written into this column
            // further down.
            if (reasons->index(row, 6).data(Qt::EditRole).toInt() != 0) {
                const QByteArray profiles = reasons->index(row, 9).data(Qt::EditRole).toString().toUtf8();
                // One shared profile is enough: a reason for "A,B" fits a doctor who has only B.
                for (const QByteArray &part : profiles.split(',')) {
                    if (doctorProfiles.contains(part)) {
                        fits = true;
                        break;
                    }
                }
            }
            // Hiding does not bar a row from selection: setAssignments goes through the model, so
            // an assigned reason that does not fit is still selected and is sent again on save.
            ui->hpAppReasonAssignments->setRowHidden(row, QModelIndex(), !fits);
        }
    }

    Data::Request request(Data::HPAppReasonAssignmentListType, QString());
    request.setParameter(QStringLiteral("clinicID"), int(m_clinicId));
    request.setParameter(QStringLiteral("userID"), int(m_userId));
    if (Socket *socket = Socket::instance()) {
        // Blocks until the answer comes or the time runs out. A null answer applies no
        // assignments, but the rest of the load stands.
        const Data::Response answer = socket->wait(request, AssignmentListTimeoutMs);
        auto *selection = qobject_cast<HPAppReasonAssignmentSelectionModel *>(ui->hpAppReasonAssignments->selectionModel());
        if (!answer.data().isNull() && selection)
            selection->setAssignments(answer.data().value<Data::HPAppReasonAssignmentList>());
    }
    // This has to be last: filling the widgets fires their change signals, which switch the
    // buttons on.
    setButtonsEnabled(false);
}

void ManagerOnlineBookingSettings::on_btnHPSave_clicked()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    // Only the work types of the schedule version in use are written; the keys of the other
    // version keep their stored values.
    const bool version2 = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
    auto store = [&](const char *name, const QVariant &value) { socket->setValue(key(name), Data::FirmLevel, value); };
    store("minDays", ui->hpMinDays->value());
    store("minMinutes", ui->hpMinMinutes->value());
    store("maxDays", ui->hpMaxDays->value());
    store("maxSlots", ui->hpMaxSlots->value());
    store("maxSlotsShow", ui->hpMaxSlotsShow->value());
    store("workWebAllowed", int(ui->hpWorkWebAllowed->isChecked()));
    store("minWebPatientAge", ui->hpMinPatientAge->value());
    store("displayJobInWeb", ui->hpShowOccupationInWeb->isChecked());
    if (version2) {
        QStringList codes;
        for (const QListWidgetItem *item : ui->appSlotTypes->selectedItems())
            codes << item->data(Qt::UserRole).toString();
        // The texts are joined with commas and split at commas on load, so a text must not contain
        // one. With nothing selected an empty text is stored, which loads as no codes.
        store("appWorkTypes", codes.join(QLatin1Char(',')));
    } else {
        store("workAllowed", int(ui->hpWorkAllowed->isChecked()));
        store("firstAidAllowed", int(ui->hpFirstAidAllowed->isChecked()));
    }
    store("comments", int(ui->hpComments->isChecked()));
    store("HKQueueStart", int(ui->hpHKQueueStart->isChecked()));
    store("adultHyvitis", int(ui->adultHyvitis->isChecked()));
    store("protHyvitis", int(ui->protHyvitis->isChecked()));
    store("allowHolidays", int(ui->hpAllowHolidays->isChecked()));

    Data::HPAppReasonAssignmentList assignments;
    if (auto *selection = qobject_cast<HPAppReasonAssignmentSelectionModel *>(ui->hpAppReasonAssignments->selectionModel()))
        assignments = selection->assignments(m_clinicId, m_userId);
    // The request goes out even when no reason is selected. The list then has no entry to carry
    // the ids, so the clinic and user parameters alone tell whose reasons they are.
    Data::Request request(Data::HPAppReasonAssignmentListType, QString());
    request.setAction(Data::ChangeAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(assignments));
    request.setParameter(QStringLiteral("clinic"), int(m_clinicId));
    request.setParameter(QStringLiteral("user"), int(m_userId));
    socket->wait(request, AssignmentSaveTimeoutMs);
    // Runs after the wait, so the assignments are asked for again only once the save has been
    // answered or has timed out.
    on_btnHPCancel_clicked();
}

// Also runs while a load fills the widgets; the load's last step undoes it.
void ManagerOnlineBookingSettings::hpSettingsChanged()
{
    if (m_onlineBookingEnabled)
        setButtonsEnabled(true);
}

// Unlike hpSettingsChanged, this and the occupation slot below switch the buttons on even when
// online booking is off.
void ManagerOnlineBookingSettings::on_hpMinPatientAge_valueChanged(int)
{
    setButtonsEnabled(true);
}

void ManagerOnlineBookingSettings::on_hpShowOccupationInWeb_stateChanged(int)
{
    setButtonsEnabled(true);
}
