// The manager's time-slot schedules: a clinic, its doctors (filtered by name) and the chosen
// doctor's dated schedules from the local timeslots table, each shown in the one- or two-week
// grid. Changes the server pushes reload the page while it is shown and nothing is being edited.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/manager/manageronlinebookingpanel.h"
#include "client/src/manager/measuredtextdelegate.h"
#include "client/src/schedules/slotschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each choice on this page feeds the next: the clinic fills the doctor list, the selected doctors
// set m_v3SelectedDoctorIds, that fills the schedule list, and the selected schedule sets the
// grid's clinic, doctor, date and pattern. The steps are linked by selection signals, so each list
// connects its new selection model before selecting a row. Schedules are the timeslots rows with
// weekDay above 0, grouped by slotDate, and where one ends is worked out from the next start.
// While m_v3EditMode is on, pushed changes are held back until the drawing ends.
const QString SlotDateFormat = QStringLiteral("yyyy-MM-dd");
constexpr int SlotWeekColumns = 7;
constexpr int SlotMaxCollapse = 6;
constexpr int SlotDeleteWaitMs = 10000;

// A stored slot date: the format's own parser reads each one through a general date-time parser,
// hundreds per listing; the plain ten-character form is the ISO one.
QDate slotDateOf(const QString &text)
{
    // Only the shape is tested here; ten characters with dashes in place but no real date still
    // give an invalid QDate.
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-'))
        return QDate::fromString(text, Qt::ISODate);
    return QDate::fromString(text, SlotDateFormat);
}

// Finds the distinct start dates of one doctor in one clinic. The values are bound in the order of
// the placeholders, so user and clinic come first and the condition's dates after them. A limit of
// 0 means no limit, and a failed query gives an empty list.
QList<QDate> scheduleStarts(const QString &condition, const QString &order, const QVariantList &values, int limit)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT slotDate FROM timeslots WHERE weekDay > 0 AND userId = ? AND clinicId = ? AND %1 "
                                 "GROUP BY slotDate ORDER BY slotDate %2%3")
                      .arg(condition, order, limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QList<QDate> starts;
    if (query.exec()) {
        while (query.next())
            starts << slotDateOf(query.value(0).toString());
    }
    return starts;
}

} // namespace

// The schedule in force on a date is the one with the latest start not after it. With starts on
// 2024-01-01 and 2024-03-01, 2024-02-15 gives the first and 2024-03-01 the second, while
// 2023-12-31 gives a null date. Empty schedules count as well.
QDate ManagerDialog::v3scheduleStartAt(const QDate &date, quint16 userId, quint16 clinicId)
{
    return scheduleStarts(QStringLiteral("slotDate <= ?"), QStringLiteral("DESC"),
                          {int(userId), int(clinicId), date.toString(SlotDateFormat)}, 1)
        .value(0);
}

// The date itself is excluded, so passing the start of one schedule gives the start of the one
// after it, or a null date if it is the last.
QDate ManagerDialog::v3nextScheduleStart(const QDate &date, quint16 userId, quint16 clinicId)
{
    return scheduleStarts(QStringLiteral("slotDate > ?"), QStringLiteral("ASC"),
                          {int(userId), int(clinicId), date.toString(SlotDateFormat)}, 1)
        .value(0);
}

// Both ends are included, so a schedule starting exactly on the first date is returned too.
QList<QDate> ManagerDialog::v3scheduleStartsBetween(const QDate &first, const QDate &last, quint16 userId, quint16 clinicId)
{
    return scheduleStarts(QStringLiteral("slotDate >= ? AND slotDate <= ?"), QStringLiteral("DESC"),
                          {int(userId), int(clinicId), first.toString(SlotDateFormat), last.toString(SlotDateFormat)}, 0);
}

QDate ManagerDialog::mondayOf(const QDate &date)
{
    // Days are numbered from Monday as 1, so a Thursday goes back 3 days and a Sunday 6. An
    // invalid date is handed back unchanged.
    return date.isValid() ? date.addDays(1 - date.dayOfWeek()) : date;
}

quint16 ManagerDialog::v3clinicId() const
{
    // With no clinic chosen there is no data and the id is 0.
    return quint16(ui->v3clinicSelect->currentData(Qt::UserRole).toUInt());
}

void ManagerDialog::prepareTimeSlots()
{
    ui->v3patternSelect->clear();
    // The position carries the meaning: v3patternChanged treats index 1 as two weeks, and
    // v3scheduleSelected sets the index to match. The items are added before the connection below,
    // so adding them does not reach the grid through it.
    ui->v3patternSelect->addItems({tr("Ühenädalane"), tr("Kahenädalane")});
    connect(ui->v3patternSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ManagerDialog::v3patternChanged);
    connect(ui->v3clinicSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        // The name filter is emptied first, so that all doctors of the new clinic are shown.
        ui->v3docInput->clear();
        m_v3SelectedDoctorIds.clear();
        v3refreshDocList();
    });
    connect(ui->v3docInput, &QLineEdit::textChanged, this, &ManagerDialog::v3docInput_FilterDocList);
    connect(ui->sliderV3, &QSlider::valueChanged, ui->slotView, &SlotScheduleView::setCollapseFactor);
    m_v3SelectedDoctorIds.clear();
    ui->v3docList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->v3docList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->v3scheduleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->v3scheduleList->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->sliderV3->hide();
    connect(ui->v3sDate, &QDateEdit::dateChanged, this, &ManagerDialog::v3startDateChanged);
    connect(ui->v3eDate, &QDateEdit::dateChanged, this, &ManagerDialog::v3endDateChanged);
    ui->v3eDate->hide();
    // The signal comes only when the box changes, so the field is hidden by hand for the first
    // display.
    connect(ui->v3eDateEnabled, &QCheckBox::toggled, ui->v3eDate, &QWidget::setVisible);
    ui->v3sDate->setDate(Socket::dateTime().date());
    // Brings the buttons, forms and grid into their viewing state before any list is filled.
    v3toggleEditMode(false);
    v3toggleDeleteConfirm(true);
    ui->buttonV3zoomIn->setToolTip(tr("Suurenda"));
    ui->buttonV3zoomReset->setToolTip(tr("Algne suurus"));
    ui->buttonV3zoomOut->setToolTip(tr("Vähenda"));

    // The web sub-page: the chosen doctor's online-booking rules; without the page the button stays off.
    if (!m_onlineBookingSettings) {
        m_onlineBookingSettings = makeOnlineBookingPanel(2, ui->onlineSettingsPageV3);
        if (m_onlineBookingSettings) {
            m_onlineBookingSettings->setObjectName(QStringLiteral("onlineBookingV3"));
            auto *layout = new QVBoxLayout(ui->onlineSettingsPageV3);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_onlineBookingSettings);
            ui->onlineBookingStackV3->setCurrentWidget(ui->onlineSettingsPageV3);
        }
    }
    ui->buttonV3Web->setEnabled(m_onlineBookingSettings != nullptr);

    if (Model *cache = Model::instance()) {
        ClinicListModel *clinics = cache->clinicListModel();
        ui->v3clinicSelect->setModel(clinics);
        ui->v3clinicSelect->setModelColumn(1);
        // If the user's own clinic is not in the list, the first one is taken.
        const QModelIndex own = clinics->indexOfClinic(Socket::clinic().id());
        // Setting the row fills the doctor list; a clinic already current is filled here.
        const int row = own.isValid() ? own.row() : 0;
        if (ui->v3clinicSelect->currentIndex() == row)
            v3refreshDocList();
        else
            ui->v3clinicSelect->setCurrentIndex(row);
    }
}

// Shows one page of the stack and carries the doctor choice over to it. The doctor list is rebuilt
// on the way, so the choice is remembered as a row number; it fits the new list because the clinic
// and the sorting stay the same.
void ManagerDialog::v3tabChanged(int id)
{
    if (id == 2 || !m_v3PageButtons || !m_v3PageButtons->button(id))
        return;
    m_v3PageButtons->button(id)->setChecked(true);
    // The clinic and doctor forms serve both pages; the schedule form belongs to page 0 alone.
    for (QWidget *form : {ui->formV3clinic, ui->formV3docList, ui->formV3schedule})
        form->setVisible(id == 0 || form != ui->formV3schedule);
    // The page must be current before the doctor list is refreshed, since v3refreshDocList and its
    // selection handler look at it to decide what to load.
    ui->stackV3->setCurrentIndex(id);
    const QModelIndexList selected = ui->v3docList->selectionModel() ? ui->v3docList->selectionModel()->selectedRows()
                                                                    : QModelIndexList();
    const int remembered = selected.isEmpty() ? -1 : selected.first().row();
    m_v3SelectedDoctorIds.clear();
    // A new schedule may be drawn for several doctors at once, while the other page works on one.
    ui->v3docList->setSelectionMode(id == 0 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    v3refreshDocList();
    if (QItemSelectionModel *selection = ui->v3docList->selectionModel()) {
        // Refreshing has selected the first doctor. That is undone here, and the remembered row,
        // if there was one, is selected instead, which loads its data through the selection
        // handler.
        selection->clearSelection();
        if (remembered >= 0)
            selection->select(ui->v3docList->model()->index(remembered, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void ManagerDialog::on_v3menuHide_clicked()
{
    ui->v3menu->hide();
    ui->v3menuHide->hide();
    ui->v3menuShow->show();
}

void ManagerDialog::on_v3menuShow_clicked()
{
    ui->v3menu->show();
    ui->v3menuHide->show();
    ui->v3menuShow->hide();
}

void ManagerDialog::on_v3docList_clicked(const QModelIndex &)
{
    // The selection model follows the doctors (several may be chosen); a click adds nothing.
}

// Replaces the doctor list with that of the current clinic and selects the first doctor, from
// which the rest of the page fills. Deleted doctors are left out.
void ManagerDialog::v3refreshDocList()
{
    auto *model = new QSqlQueryModel(ui->v3docList);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT dl.id, dl.firstName, dl.lastName FROM DoctorList dl JOIN DoctorClinicList dcl "
                                 "ON dcl.userId = dl.id WHERE dl.deleted = 0 AND dcl.clinicId = ? ORDER BY dl.lastName ASC"));
    query.addBindValue(int(v3clinicId()));
    query.exec();
    model->setQuery(query);
    model->setHeaderData(1, Qt::Horizontal, tr("Eesnimi"));
    model->setHeaderData(2, Qt::Horizontal, tr("Perekonnanimi"));
    QAbstractItemModel *old = ui->v3docList->model();
    ui->v3docList->setModel(model);
    // The view does not delete a model it is no longer given, so the old one is removed here, but
    // only if the list owns it.
    if (old && old->parent() == ui->v3docList)
        old->deleteLater();
    // The id column is hidden, yet selectedRows(0) still reads the doctor's id from it.
    ui->v3docList->setColumnHidden(0, true);
    if (model->rowCount() > 0) {
        if (ui->stackV3->currentWidget() == ui->tabV3Web && m_onlineBookingSettings) {
            m_onlineBookingSettings->setClinicId(v3clinicId());
            m_onlineBookingSettings->setUserId(quint16(model->index(0, 0).data().toUInt()));
            m_onlineBookingSettings->reload();
        }
        // Setting a model gives the view a new selection model, so the handler is connected each
        // time. It has to be in place before the first row is selected below, or the schedules
        // would not load.
        connect(ui->v3docList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (ui->stackV3->currentWidget() == ui->tabV3Web) {
                v3refreshDocSet();
            } else if (ui->stackV3->currentWidget() == ui->tabV3Schedule) {
                v3toggleDeleteConfirm(true);
                v3refreshSlots();
            }
        });
        ui->v3docList->selectionModel()->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        // An empty list selects nothing and sends no signal, so the previous doctor's schedules
        // are removed by a direct call.
        v3refreshSlots();
    }
    // Hidden rows are not carried over to the new model, so the filter is applied again.
    v3docInput_FilterDocList();
}

// Points the booking panel at the selected doctor at once but reloads it after a short wait. The
// panel is disabled in between, so it cannot be edited while it still shows another doctor's
// rules.
void ManagerDialog::v3refreshDocSet()
{
    if (!m_onlineBookingSettings)
        return;
    QItemSelectionModel *selection = ui->v3docList->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
    ui->onlineBookingStackV3->setEnabled(false);
    if (rows.isEmpty())
        return;
    m_onlineBookingSettings->setClinicId(v3clinicId());
    m_onlineBookingSettings->setUserId(quint16(rows.last().data().toUInt()));
    // The running timer is not restarted. Choices made at 0, 80 and 150 ms give one reload at
    // about 200 ms, for the doctor set by the last of them.
    if (m_v3WebReloadPending)
        return;
    m_v3WebReloadPending = true;
    // Clicking through the list reloads once, for the doctor the choice settled on.
    QTimer::singleShot(200, this, [this] {
        // Cleared before the reload, so that a choice made from then on starts its own timer.
        m_v3WebReloadPending = false;
        ui->onlineBookingStackV3->setEnabled(true);
        m_onlineBookingSettings->reload();
    });
}

void ManagerDialog::v3docInput_FilterDocList()
{
    QAbstractItemModel *model = ui->v3docList->model();
    if (!model)
        return;
    const QString filter = ui->v3docInput->text();
    for (int row = 0; row < model->rowCount(); ++row) {
        // First and last name are joined with a space, so a filter may run across both, and upper
        // and lower case do not matter.
        const QString name = model->index(row, 1).data().toString() + QLatin1Char(' ') + model->index(row, 2).data().toString();
        // Hiding a row does not deselect it: a doctor the filter hides stays chosen and is still
        // included when a schedule is saved.
        ui->v3docList->setRowHidden(row, QModelIndex(), !filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive));
    }
}

// The ids are collected before the list is rebuilt, because v3updateSlotScheduleList and
// v3scheduleSelected both read them.
void ManagerDialog::v3refreshSlots()
{
    m_v3SelectedDoctorIds.clear();
    if (QItemSelectionModel *selection = ui->v3docList->selectionModel()) {
        for (const QModelIndex &row : selection->selectedRows(0))
            m_v3SelectedDoctorIds << quint16(row.data().toUInt());
    }
    const bool listed = v3updateSlotScheduleList();
    ui->slotView->setEnabled(listed);
    ui->buttonV3alterSchedule->setEnabled(listed && !m_v3EditMode);
    ui->buttonV3deleteSchedule->setEnabled(listed && !m_v3EditMode);
}

// Rebuilds the schedule list and returns whether it has rows. Existing schedules are listed for a
// single doctor only; with several chosen the query gets user 0, and what remains is to draw a new
// schedule for all of them.
bool ManagerDialog::v3updateSlotScheduleList(const QDate &date, bool select)
{
    const quint16 doctor = m_v3SelectedDoctorIds.size() == 1 ? m_v3SelectedDoctorIds.first() : 0;
    auto *model = new QStandardItemModel(0, 4, ui->v3scheduleList);
    QSqlQuery query;
    // The division is a whole-number one: a highest day of 7 gives 0, one week, and 11 to 17 give
    // 1, two weeks. An empty schedule, marked with day 10, gives 1 as well.
    query.prepare(QStringLiteral("SELECT ts.slotDate AS d, max(ts.weekDay) / 10 AS m FROM timeslots ts WHERE ts.weekDay > 0 "
                                 "AND ts.userId = ? AND ts.clinicId = ? GROUP BY ts.slotDate ORDER BY ts.slotDate ASC"));
    query.addBindValue(int(doctor));
    query.addBindValue(int(v3clinicId()));
    if (query.exec()) {
        while (query.next()) {
            const QDate start = slotDateOf(query.value(0).toString());
            const int weeks = query.value(1).toInt();
            // The end of a schedule is filled in when the next one is read, which needs the
            // ascending order. Starts on 2024-01-01 and 2024-03-01 give the first an end of
            // 2024-02-29, and the last row's end stays empty, meaning no end.
            if (model->rowCount() > 0)
                model->setItem(model->rowCount() - 1, 1, new QStandardItem(start.addDays(-1).toString(SlotDateFormat)));
            model->appendRow({new QStandardItem(start.toString(SlotDateFormat)), new QStandardItem(),
                              new QStandardItem(weeks == 0 ? tr("Ühenädalane") : tr("Kahenädalane")),
                              new QStandardItem(QString::number(weeks))});
        }
    }
    model->setHorizontalHeaderLabels({tr("Algus"), tr("Lõpp"), tr("Muster")});
    QAbstractItemModel *old = ui->v3scheduleList->model();
    ui->v3scheduleList->setModel(model);
    if (old && old->parent() == ui->v3scheduleList)
        old->deleteLater();
    // The hidden fourth column holds the 0 or 1 from the query, which v3scheduleSelected reads
    // instead of the translated text.
    ui->v3scheduleList->setColumnHidden(3, true);
    // The dates' columns are sized to their contents at every listing.
    if (!qobject_cast<MeasuredTextDelegate *>(ui->v3scheduleList->itemDelegate()))
        ui->v3scheduleList->setItemDelegate(new MeasuredTextDelegate(ui->v3scheduleList));
    for (int column : {0, 1}) {
        ui->v3scheduleList->resizeColumnToContents(column);
        ui->v3scheduleList->setColumnWidth(column, qMax(80, ui->v3scheduleList->columnWidth(column)));
    }
    // Connected before the selection below, so that selecting the first row also loads the grid.
    connect(ui->v3scheduleList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ManagerDialog::v3scheduleSelected);
    if (model->rowCount() == 0) {
        // Nothing can be selected in an empty list, so the grid and the buttons are cleared by a
        // direct call.
        v3scheduleSelected();
        return false;
    }
    // Row 0 is the earliest schedule, not necessarily the one in force today.
    if (date.isNull())
        ui->v3scheduleList->selectionModel()->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (select)
        v3scheduleSelected();
    return true;
}

// Shows the selected schedule in the grid. With no schedule or no doctor the grid gets an invalid
// date and the alter and delete buttons are switched off; callers rely on this to empty the grid.
void ManagerDialog::v3scheduleSelected()
{
    SlotScheduleModel *grid = ui->slotView->slotModel();
    const QModelIndexList rows = ui->v3scheduleList->selectionModel() ? ui->v3scheduleList->selectionModel()->selectedRows(0)
                                                                      : QModelIndexList();
    if (rows.isEmpty() || m_v3SelectedDoctorIds.isEmpty()) {
        ui->buttonV3alterSchedule->setEnabled(false);
        ui->buttonV3deleteSchedule->setEnabled(false);
        grid->setDate(QDate());
        return;
    }
    // A pending delete question was about the schedule shown before, so it is withdrawn.
    v3toggleDeleteConfirm(true);
    ui->buttonV3alterSchedule->setEnabled(!m_v3EditMode);
    ui->buttonV3deleteSchedule->setEnabled(!m_v3EditMode);
    const QModelIndex row = rows.first();
    grid->setClinicId(v3clinicId());
    grid->setUserId(m_v3SelectedDoctorIds.first());
    ui->slotView->setClinicId(v3clinicId());
    // The date is set after the clinic and the doctor, as the three together say which schedule is
    // meant.
    grid->setDate(slotDateOf(row.data().toString()));
    const int pattern = row.siblingAtColumn(3).data().toInt() != 0 ? 1 : 0;
    // The box signals only when its index changes, so v3patternChanged is called directly below.
    // The signal is blocked so that it does not run twice.
    const QSignalBlocker quiet(ui->v3patternSelect);
    ui->v3patternSelect->setCurrentIndex(pattern);
    v3patternChanged(pattern);
}

// Passes the pattern to the model and hides the columns of the second week for one week. This is
// more than display: v3gridRuns skips hidden columns when saving.
void ManagerDialog::v3patternChanged(int index)
{
    SlotScheduleModel *grid = ui->slotView->slotModel();
    grid->m_twoWeeks = index == 1;
    grid->setFields();
    for (int column = 0; column < grid->columnCount(); ++column)
        ui->slotView->setColumnHidden(column, index != 1 && column >= SlotWeekColumns);
}

void ManagerDialog::v3slotListReceived(const Data::Response &)
{
    if (m_v3EditMode) {
        // Reloading now would wipe the drawing. The flag makes v3toggleEditMode call this method
        // again when editing ends, and several pushes held meanwhile lead to one reload.
        m_v3PushWaiting = true;
        return;
    }
    SlotScheduleModel *grid = ui->slotView->slotModel();
    // Setting the same date again makes the model take in the changed slots; then the list is
    // rebuilt.
    grid->setDate(grid->date());
    v3updateSlotScheduleList();
}

void ManagerDialog::v3setCollapse(int factor)
{
    // The slider passes its value on to the view as well, but only when that value changes, so the
    // view is also set directly.
    ui->slotView->setCollapseFactor(factor);
    ui->sliderV3->setValue(factor);
}

void ManagerDialog::on_buttonV3zoomIn_clicked()
{
    // A smaller factor means a larger view, and 1 is the limit: from 3 it goes to 2, and from 1 it
    // stays at 1.
    v3setCollapse(qMax(1, ui->slotView->collapseFactor() - 1));
}

void ManagerDialog::on_buttonV3zoomOut_clicked()
{
    v3setCollapse(qMin(SlotMaxCollapse, ui->slotView->collapseFactor() + 1));
}

void ManagerDialog::on_buttonV3zoomReset_clicked()
{
    v3setCollapse(1);
}

// Swaps the normal buttons for the confirm and cancel pair. With reset the question is always
// withdrawn; without it the state flips, which is why the delete and cancel buttons can make the
// same call.
void ManagerDialog::v3toggleDeleteConfirm(bool reset)
{
    m_v3DeleteConfirm = reset ? false : !m_v3DeleteConfirm;
    ui->buttonV3confirmDelete->setVisible(m_v3DeleteConfirm);
    ui->buttonV3cancelDelete->setVisible(m_v3DeleteConfirm);
    ui->buttonV3deleteSchedule->setVisible(!m_v3DeleteConfirm);
    ui->buttonV3alterSchedule->setVisible(!m_v3DeleteConfirm);
    ui->buttonV3newSchedule->setVisible(!m_v3DeleteConfirm);
}

void ManagerDialog::on_buttonV3deleteSchedule_clicked()
{
    v3toggleDeleteConfirm(false);
}

void ManagerDialog::on_buttonV3cancelDelete_clicked()
{
    v3toggleDeleteConfirm(false);
}

void ManagerDialog::on_buttonV3confirmDelete_clicked()
{
    const QModelIndexList doctors = ui->v3docList->selectionModel() ? ui->v3docList->selectionModel()->selectedRows(0)
                                                                   : QModelIndexList();
    if (!doctors.isEmpty()) {
        const quint16 doctor = quint16(doctors.first().data().toUInt());
        // The start date is taken from the grid, so the schedule deleted is the one on display.
        if (!v3deleteSchedule(doctor, v3clinicId(), ui->slotView->slotModel()->date()))
            Notifier::warning(this, tr("Graafiku kustutamine"), tr("Graafiku kustutamine ebaõnnestus."));
        // The list is rebuilt after a failure too, so it shows what the local table holds.
        v3updateSlotScheduleList(QDate(), true);
    }
    // Withdraws the question on every path, including the one where no doctor was selected.
    v3toggleDeleteConfirm(true);
}

// Deletes all rows of the schedule that starts on the given date, looked up in the local table and
// sent to the server by id. As no end is stored, the schedule before it then applies up to the
// next start. Returns false if there is no connection, the lookup fails or the server does not
// report success.
bool ManagerDialog::v3deleteSchedule(quint16 userId, quint16 clinicId, const QDate &start)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT t.id FROM timeslots t WHERE t.userId = ? AND t.clinicId = ? AND t.slotDate = ? "
                                 "AND t.weekDay > 0"));
    query.addBindValue(int(userId));
    query.addBindValue(int(clinicId));
    query.addBindValue(start.toString(SlotDateFormat));
    Socket *link = Socket::instance();
    if (!link || !query.exec())
        return false;
    QStringList ids;
    while (query.next())
        ids << QString::number(query.value(0).toUInt());
    Data::Request request(Data::WorkScheduleTimeSlotsListType, QString());
    // The same kind of request as in saving, but with ids to delete and no new rows.
    request.setAction(Data::AddAction);
    request.setParameter(QStringLiteral("toBeDeleted"), ids);
    request.setParameter(QStringLiteral("toBeBroadcasted"), QStringList{QString::number(userId)});
    request.setParameter(QStringLiteral("isSchedule"), true);
    request.setHash(Data::Request::generateHash());
    return link->call(nullptr, request, SlotDeleteWaitMs).status() == Data::StatusSuccess;
}
