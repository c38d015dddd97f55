// Drawing and saving a doctor's time-slot schedule: a new one from a start date, or the shown one
// changed; an end date makes the previous, the next or an empty schedule apply after it. The
// painted grid goes to the server as runs of equal cells in one request with the rows it replaces.

#include "client/src/cache/clinicmodels.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/schedules/slotschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QItemSelectionModel>
#include <QSqlQuery>

namespace {

// Lets the user draw a schedule on the grid: the new and alter buttons set up the dates and switch
// edit mode on, the type buttons choose what is painted, and save or reset ends the editing. A
// valid date in the grid model means a stored schedule is being changed, an invalid one that a new
// one is drawn. No end date is stored: a schedule applies until the next start, so ending one
// means writing another that starts the day after. Days are coded 1 to 7 in the first week and 11
// to 17 in the second. With the clash button down, cells that the same doctor's schedules in other
// clinics occupy are marked.
const QString EditorDateFormat = QStringLiteral("yyyy-MM-dd");
const QString EditorTimeFormat = QStringLiteral("hh:mm:ss.zzz");
constexpr int ScheduleSaveWaitMs = 15000;
// Code 10 belongs to no day of either week. It only gives the schedule a row, so that its start
// date is found by the queries that group rows by slotDate.
constexpr int EmptyScheduleDay = 10;
constexpr int SecondWeekDay = 11;

// A slot that covers no row: it marks an empty schedule or an empty second week.
Data::WorkScheduleTimeSlot markerSlot(quint16 clinicId, quint16 userId, quint16 weekDay, const QDate &date)
{
    // Type 1 is also what the clear button paints. The clash queries ask for types above 1, so a
    // marker is not reported as a clash.
    Data::WorkScheduleTimeSlot marker(clinicId, userId, 1, weekDay);
    marker.setSlotDate(date);
    // Start and end are the same time, so a test of the form start <= t < end holds for no row.
    marker.setSlotStartTime(calendarRowTime(0, 1));
    marker.setSlotEndTime(calendarRowTime(0, 1));
    return marker;
}

bool sameRun(const Data::WorkScheduleTimeSlot &a, const Data::WorkScheduleTimeSlot &b)
{
    // These three fields alone decide where a run ends. Other fields, such as doubleBooking, do
    // not split a run; v3gridRuns takes them from its first cell.
    return int(a.slotType()) == int(b.slotType()) && a.slotDesc() == b.slotDesc() && a.slotRoom() == b.slotRoom();
}

} // namespace

// Switches the page between viewing and drawing. While drawing, the clinic, doctor and schedule
// lists are locked, so the choice that the save reads back cannot be changed by the user halfway.
// The flag is set first because v3slotListReceived, called at the end, tests it.
void ManagerDialog::v3toggleEditMode(bool on)
{
    m_v3EditMode = on;
    const bool listed = ui->v3scheduleList->model() && ui->v3scheduleList->model()->rowCount() > 0;
    for (QWidget *viewing : {static_cast<QWidget *>(ui->buttonV3newSchedule), static_cast<QWidget *>(ui->v3clinicSelect),
                             static_cast<QWidget *>(ui->v3docList), static_cast<QWidget *>(ui->v3scheduleList)})
        viewing->setEnabled(!on);
    // Altering and deleting need a listed schedule; a new one can be drawn without any, so its
    // button depends on the mode alone.
    ui->buttonV3alterSchedule->setEnabled(!on && listed);
    ui->buttonV3deleteSchedule->setEnabled(!on && listed);
    for (QAbstractButton *brush : {static_cast<QAbstractButton *>(ui->buttonV3slotWork), static_cast<QAbstractButton *>(ui->buttonV3slotOffice),
                                   static_cast<QAbstractButton *>(ui->buttonV3slotWeb), static_cast<QAbstractButton *>(ui->buttonV3slotLunch),
                                   static_cast<QAbstractButton *>(ui->buttonV3slotFirstAid), static_cast<QAbstractButton *>(ui->buttonV3slotClear),
                                   static_cast<QAbstractButton *>(ui->buttonV3slotVacation)}) {
        brush->setEnabled(on);
        // An exclusive button cannot be unchecked while it is exclusive.
        brush->setAutoExclusive(false);
        // No type button stays down from the last drawing, which agrees with the type 0 given to
        // the view below.
        brush->setChecked(false);
        brush->setAutoExclusive(true);
    }
    ui->buttonV3reset->setEnabled(on);
    ui->buttonV3save->setEnabled(on);
    ui->buttonV3conflicts->setEnabled(on);
    if (!on) {
        // Releasing the button runs on_buttonV3conflicts_toggled, which clears the marks from the
        // grid.
        ui->buttonV3conflicts->setChecked(false);
        for (QWidget *form : {ui->formV3nextSchedule, ui->formV3eDate, ui->formV3sDate, ui->formV3pattern})
            form->hide();
    }
    ui->slotView->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
    ui->slotView->setFocusPolicy(on ? Qt::ClickFocus : Qt::NoFocus);
    ui->slotView->setSlotType(0);
    if (!on && m_v3PushWaiting) {
        // What the server sent while the schedule was being drawn.
        m_v3PushWaiting = false;
        // The flag is cleared and edit mode is already off, so this call reloads instead of being
        // held again. The handler does not read its response, so an empty one will do.
        v3slotListReceived(Data::Response());
    }
}

void ManagerDialog::on_buttonV3newSchedule_clicked()
{
    // The invalid date is what later tells v3endDateChanged and the save that this is a new
    // schedule.
    SlotScheduleModel *grid = ui->slotView->slotModel();
    grid->setUserId(0);
    grid->setDate(QDate());
    const QDate today = Socket::dateTime().date();
    ui->formV3eDate->show();
    ui->formV3sDate->show();
    ui->v3sDate->setEnabled(true);
    {
        // With signals on, setting the start would run v3startDateChanged, which proposes an end
        // of its own and marks clashes. Both dates are set quietly here instead.
        const QSignalBlocker quietStart(ui->v3sDate);
        const QSignalBlocker quietEnd(ui->v3eDate);
        ui->v3sDate->setDate(today);
        ui->v3eDate->setDate(today.addMonths(1));
    }
    ui->formV3pattern->show();
    // The empty grid shows the weeks of the pattern offered, which is what the save reads.
    v3patternChanged(ui->v3patternSelect->currentIndex());
    v3toggleEditMode(true);
    // Without a chosen doctor there is nobody to save the drawing for, so the grid cannot be
    // painted.
    ui->slotView->setEnabled(!m_v3SelectedDoctorIds.isEmpty());
}

void ManagerDialog::on_buttonV3alterSchedule_clicked()
{
    const QModelIndexList rows = ui->v3scheduleList->selectionModel() ? ui->v3scheduleList->selectionModel()->selectedRows(0)
                                                                      : QModelIndexList();
    if (rows.isEmpty())
        return;
    // The dates come from the list's text. The last schedule has an empty end there, which parses
    // to an invalid date; the end box then stays unchecked and a month after the start is only
    // offered.
    const QDate start = QDate::fromString(rows.first().data().toString(), EditorDateFormat);
    const QDate end = QDate::fromString(rows.first().siblingAtColumn(1).data().toString(), EditorDateFormat);
    ui->formV3eDate->show();
    ui->v3eDateEnabled->setChecked(false);
    {
        // The start must not go through v3startDateChanged, which would treat it as the user's
        // choice and propose an end for it.
        const QSignalBlocker quietStart(ui->v3sDate);
        ui->v3sDate->setDate(start);
    }
    // This may run v3endDateChanged. The date equals the listed end or there is no listed end, so
    // that method returns with the form for the following schedule hidden.
    ui->v3eDate->setDate(end.isValid() ? end : start.addMonths(1));
    if (end.isValid())
        ui->v3eDateEnabled->setChecked(true);
    ui->formV3sDate->show();
    // A schedule keeps its start.
    ui->v3sDate->setEnabled(false);
    ui->formV3pattern->show();
    v3toggleEditMode(true);
}

void ManagerDialog::v3startDateChanged(const QDate &date)
{
    // Acts only on a start the user may edit: while a schedule is altered the field is disabled,
    // and outside drawing its form is hidden.
    if (!ui->v3sDate->isEnabled() || ui->formV3sDate->isHidden())
        return;
    v3_initConflictMarking();
    QDate end = date.addMonths(1);
    // For one doctor the proposed end is the day before the next schedule. With a start of
    // 2024-05-01 and a next schedule on 2024-05-20 it is 2024-05-19; with no next one it is
    // 2024-06-01. Several doctors can have different next starts, so they get the month.
    if (m_v3SelectedDoctorIds.size() == 1) {
        const QDate next = v3nextScheduleStart(date, m_v3SelectedDoctorIds.first(), v3clinicId());
        if (next.isValid())
            end = next.addDays(-1);
    }
    ui->v3eDate->setDate(end);
}

// Offers what should apply after the end when a listed schedule is cut short. Extending it, or
// limiting one without an end, offers nothing, and a new schedule gets its follower in the save
// without asking.
void ManagerDialog::v3endDateChanged(const QDate &date)
{
    ui->formV3nextSchedule->hide();
    if (!ui->slotView->slotModel()->date().isValid())
        return;
    ui->radioV3next->setEnabled(false);
    ui->radioV3prev->setEnabled(false);
    const QModelIndexList rows = ui->v3scheduleList->selectionModel() ? ui->v3scheduleList->selectionModel()->selectedRows(0)
                                                                      : QModelIndexList();
    const QDate currentEnd =
        rows.isEmpty() ? QDate() : QDate::fromString(rows.first().siblingAtColumn(1).data().toString(), EditorDateFormat);
    // For a listed end of 2024-05-31, the dates 2024-05-31 and later return here, while 2024-05-20
    // goes on, because the days from 2024-05-21 to 2024-05-31 would lose their schedule.
    if (!currentEnd.isValid() || date >= currentEnd || m_v3SelectedDoctorIds.isEmpty())
        return;
    v3_initConflictMarking();
    const quint16 doctor = m_v3SelectedDoctorIds.first();
    // The choices are checked from the weakest to the strongest: empty is the fallback, next
    // replaces it, and previous, if there is one, replaces both. Changing the order changes the
    // default.
    ui->radioV3blank->setChecked(true);
    if (v3nextScheduleStart(date, doctor, v3clinicId()).isValid()) {
        ui->radioV3next->setEnabled(true);
        ui->radioV3next->setChecked(true);
    }
    // The day before the start belongs to the previous schedule, if the doctor has one in this
    // clinic.
    if (v3scheduleStartAt(ui->v3sDate->date().addDays(-1), doctor, v3clinicId()).isValid()) {
        ui->radioV3prev->setEnabled(true);
        ui->radioV3prev->setChecked(true);
    }
    ui->formV3nextSchedule->show();
}

void ManagerDialog::on_buttonV3reset_clicked()
{
    // The selected schedule is put back in the grid before edit mode ends. If a push was held,
    // v3toggleEditMode sets the grid's date again, and after a new drawing that date would still
    // be invalid. The buttons this call leaves disabled are enabled again by the second one.
    v3scheduleSelected();
    v3toggleEditMode(false);
}

void ManagerDialog::on_buttonV3slotWork_clicked() { ui->slotView->setSlotType(Data::WorkScheduleTimeSlot::Work); }
void ManagerDialog::on_buttonV3slotOffice_clicked() { ui->slotView->setSlotType(Data::WorkScheduleTimeSlot::Office); }
void ManagerDialog::on_buttonV3slotWeb_clicked() { ui->slotView->setSlotType(Data::WorkScheduleTimeSlot::WorkWeb); }
void ManagerDialog::on_buttonV3slotLunch_clicked() { ui->slotView->setSlotType(Data::WorkScheduleTimeSlot::Lunch); }
void ManagerDialog::on_buttonV3slotFirstAid_clicked() { ui->slotView->setSlotType(Data::WorkScheduleTimeSlot::FirstAid); }
// Clearing paints type 1, not 0. Type 0 is what the view gets when edit mode is switched, and
// v3gridRuns drops it, whereas a run of type 1 is saved like the others.
void ManagerDialog::on_buttonV3slotClear_clicked() { ui->slotView->setSlotType(1); }
void ManagerDialog::on_buttonV3slotVacation_clicked() { ui->slotView->setSlotType(Data::WorkScheduleTimeSlot::Vacation); }

// Reads the rows of the schedule in force on the date, which may have started earlier. The rows
// keep their stored ids, for deleting, but carry the day after the chosen end as their date, ready
// to be copied there. No schedule or a failed query gives an empty list.
Data::WorkScheduleTimeSlotList ManagerDialog::v3loadScheduleSlots(quint16 userId, const QDate &date) const
{
    Data::WorkScheduleTimeSlotList rows;
    const QDate start = v3scheduleStartAt(date, userId, v3clinicId());
    if (!start.isValid())
        return rows;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT slotType, slotDesc, userId, slotDate, weekDay, slotStartTime, slotEndTime, "
                                 "doubleBooking, id, clinicId, slotRoom FROM timeslots WHERE clinicId = ? AND userId = ? "
                                 "AND slotDate = ? AND weekDay > 0"));
    query.addBindValue(int(v3clinicId()));
    query.addBindValue(int(userId));
    query.addBindValue(start.toString(EditorDateFormat));
    if (!query.exec())
        return rows;
    const QDate following = ui->v3eDate->date().addDays(1);
    while (query.next()) {
        Data::WorkScheduleTimeSlot slot(quint16(query.value(9).toUInt()), quint16(query.value(2).toUInt()),
                                        query.value(0).toInt(), quint16(query.value(4).toUInt()));
        slot.setSlotDesc(query.value(1).toString());
        slot.setSlotStartTime(QTime::fromString(query.value(5).toString(), EditorTimeFormat));
        slot.setSlotEndTime(QTime::fromString(query.value(6).toString(), EditorTimeFormat));
        slot.setDoubleBooking(quint16(query.value(7).toUInt()));
        slot.setId(query.value(8).toUInt());
        slot.setSlotRoom(query.value(10).toString());
        // The stored date is replaced on purpose: the save uses these rows either for their ids
        // alone or as the schedule that follows the end.
        slot.setSlotDate(following);
        rows << slot;
    }
    return rows;
}

// Turns each visible column into slots, one for each stretch of equal cells. If rows 4 to 7 are
// Work and the rest are type 0, the change at row 4 closes a dropped run, and the change at row 8
// closes a Work slot from times[4] to times[8].
Data::WorkScheduleTimeSlotList ManagerDialog::v3gridRuns(quint16 userId, const QDate &start) const
{
    SlotScheduleModel *grid = ui->slotView->slotModel();
    const int rows = grid->rowCount();
    // The rows' times are read once, not per cell.
    QVector<QTime> times;
    // One time more than there are rows, because the last run of a column ends at times[rows].
    for (int r = 0; r <= rows; ++r)
        times << calendarRowTime(r, 1);
    Data::WorkScheduleTimeSlotList runs;
    const auto close = [&](Data::WorkScheduleTimeSlot run, int column, int endRow) {
        // Type 0 cells leave a gap between the slots instead of becoming rows.
        if (int(run.slotType()) == 0)
            return;
        // The run starts as a copy of a cell, which may come from a stored row. It is sent as a
        // new row, while the old rows go by id in the delete list.
        run.setId(0);
        run.setWeekDay(quint16(SlotScheduleModel::codeOfColumn(column)));
        run.setSlotEndTime(times.at(endRow));
        run.setSlotDate(start);
        run.setClinicId(v3clinicId());
        run.setUserId(userId);
        runs << run;
    };
    for (int column = 0; column < grid->columnCount(); ++column) {
        // In a one-week pattern v3patternChanged hides the second week, so what may still lie in
        // those cells is not saved.
        if (ui->slotView->isColumnHidden(column) || rows == 0)
            continue;
        Data::WorkScheduleTimeSlot run = grid->m_slots.value(grid->index(0, column));
        run.setSlotStartTime(times.at(0));
        for (int row = 1; row < rows; ++row) {
            const Data::WorkScheduleTimeSlot cell = grid->m_slots.value(grid->index(row, column));
            if (sameRun(cell, run))
                continue;
            close(run, column, row);
            run = cell;
            run.setSlotStartTime(times.at(row));
        }
        // The loop closes a run only when a different cell follows, so the last one is closed
        // here.
        close(run, column, rows);
    }
    return runs;
}

// Collects new rows and the ids to delete for every selected doctor and sends them in a single
// request at the end. Until then nothing has changed, so returning early leaves the drawing and
// the server's data as they were.
void ManagerDialog::on_buttonV3save_clicked()
{
    if (!m_v3EditMode)
        return;
    SlotScheduleModel *grid = ui->slotView->slotModel();
    const bool changing = grid->date().isValid();
    const QDate start = ui->v3sDate->date();
    const QDate end = ui->v3eDate->date();
    const QDate following = end.addDays(1);
    const quint16 clinic = v3clinicId();
    const bool ending = ui->v3eDateEnabled->isChecked();
    QList<quint16> doctors;
    QHash<quint16, QString> names;
    if (QItemSelectionModel *selection = ui->v3docList->selectionModel()) {
        for (const QModelIndex &row : selection->selectedRows(0)) {
            doctors << quint16(row.data().toUInt());
            names.insert(doctors.last(), row.siblingAtColumn(1).data().toString() + QLatin1Char(' ')
                                             + row.siblingAtColumn(2).data().toString());
        }
    }
    Data::WorkScheduleTimeSlotList data;
    QStringList toBeDeleted;
    const auto deleteRows = [&](const Data::WorkScheduleTimeSlotList &rows) {
        for (const Data::WorkScheduleTimeSlot &row : rows)
            toBeDeleted << QString::number(row.id());
    };
    for (quint16 doctor : qAsConst(doctors)) {
        if (changing) {
            // The grid's date is the start the schedule was loaded with. Its old rows are all
            // replaced, not compared with the drawing.
            deleteRows(v3loadScheduleSlots(doctor, grid->date()));
        } else if (v3scheduleStartAt(start, doctor, clinic) == start) {
            // Two schedules of one start would be read as one.
            const QMessageBox::StandardButton answer = Questions::ask(
                this, tr("Graafiku salvestamine"),
                tr("Arstil %1 on juba graafik, mis algab %2. Kas asendada?").arg(names.value(doctor), start.toString(QStringLiteral("dd.MM.yyyy"))),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            // A No for one doctor ends the save for all of them, and it is the default answer.
            if (answer != QMessageBox::Yes)
                return;
            deleteRows(v3loadScheduleSlots(doctor, start));
        }
        if (ending) {
            // If a schedule already starts the day after the end, it takes over by itself and no
            // row is needed.
            if (v3scheduleStartAt(following, doctor, clinic) != following) {
                QDate source;
                if (changing) {
                    if (ui->radioV3next->isChecked()) {
                        const QDate next = v3nextScheduleStart(end, doctor, clinic);
                        source = next.isValid() ? v3scheduleStartAt(next.addDays(1), doctor, clinic) : QDate();
                    }
                    if (ui->radioV3prev->isChecked())
                        source = v3scheduleStartAt(start.addDays(-1), doctor, clinic);
                } else {
                    // A new schedule interrupts the one in force, which has to go on afterwards.
                    // With one from 2024-01-01 and a new one from 2024-03-01 to 2024-03-31, the
                    // rows of the first are copied to start on 2024-04-01.
                    source = v3scheduleStartAt(end, doctor, clinic);
                }
                if (!source.isValid() || (changing && ui->radioV3blank->isChecked())) {
                    // Without this row the schedule just drawn would stay in force past its end,
                    // as only a later start ends it.
                    data << markerSlot(clinic, doctor, EmptyScheduleDay, following);
                } else {
                    Data::WorkScheduleTimeSlotList copies = v3loadScheduleSlots(doctor, source);
                    bool twoWeeks = false;
                    for (const Data::WorkScheduleTimeSlot &copy : qAsConst(copies))
                        twoWeeks = twoWeeks || copy.weekDay() > 10;
                    // Both dates are Mondays, so the days divide by 7 without a remainder.
                    const qint64 weeks = mondayOf(source).daysTo(mondayOf(following)) / 7;
                    // In a two-week pattern an odd distance would exchange the weeks. From
                    // 2024-01-01 to 2024-01-22 is 3 weeks, so day 1 becomes 11 and day 13 becomes
                    // 3, and the alternation carries on as before.
                    const bool swap = twoWeeks && weeks % 2 != 0 && changing;
                    for (Data::WorkScheduleTimeSlot copy : qAsConst(copies)) {
                        // A copy is a new row; the source row stays as it is.
                        copy.setId(0);
                        if (swap)
                            copy.setWeekDay(copy.weekDay() < 11 ? copy.weekDay() + 10 : copy.weekDay() - 10);
                        data << copy;
                    }
                }
            }
            // When the next schedule is moved forward, the search for starts to remove reaches to
            // the listed end of the altered one, not just to the new end.
            QDate last = end;
            if (changing && ui->radioV3next->isChecked()) {
                const QModelIndexList rows = ui->v3scheduleList->selectionModel()->selectedRows(1);
                if (!rows.isEmpty())
                    last = QDate::fromString(rows.first().data().toString(), EditorDateFormat);
            }
            // Schedules that start inside the span would cut the drawn one short, so their rows
            // are deleted too. Such a schedule can still be the source copied above, since its
            // rows are read from the local table.
            for (const QDate &inside : v3scheduleStartsBetween(start, last, doctor, clinic))
                deleteRows(v3loadScheduleSlots(doctor, inside));
        }
        data << v3gridRuns(doctor, start);
    }
    // The list tells patterns apart by max(weekDay) / 10. With an empty second week the highest
    // day could be 7, giving 0 and a one-week pattern; the marker on day 11 gives 1.
    if (grid->m_twoWeeks) {
        bool secondWeek = false;
        for (const Data::WorkScheduleTimeSlot &slot : qAsConst(data))
            secondWeek = secondWeek || slot.weekDay() > 10;
        if (!secondWeek) {
            for (quint16 doctor : qAsConst(doctors))
                data << markerSlot(clinic, doctor, SecondWeekDay, start);
        }
    }

    Data::Request request(Data::WorkScheduleTimeSlotsListType, QString());
    request.setAction(Data::AddAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(data));
    request.setParameter(QStringLiteral("toBeDeleted"), toBeDeleted);
    request.setParameter(QStringLiteral("isSchedule"), true);
    request.setParameter(QStringLiteral("timeout"), 10000);
    request.setHash(Data::Request::generateHash());
    // Edit mode stays on during the call, so a push handled meanwhile is only noted and the
    // drawing is not reloaded under the user.
    auto *overlay = new LoadingOverlay(ui->stackV3);
    overlay->setTitle(tr("Toimub salvestamine"));
    overlay->show();
    Socket *link = Socket::instance();
    const Data::Response answer = link ? link->call(this, request, ScheduleSaveWaitMs) : Data::Response();
    delete overlay;
    if (answer.status() != Data::StatusSuccess) {
        // The drawing stays, to be saved again or cancelled.
        Notifier::warning(this, tr("Graafiku salvestamine"), tr("Graafiku salvestamine ebaõnnestus."));
        return;
    }
    // Edit mode ends before the list is rebuilt, because v3scheduleSelected enables the alter and
    // delete buttons only outside it.
    v3toggleEditMode(false);
    v3updateSlotScheduleList();
}

// ---- clashes with the doctor's other clinics ----

void ManagerDialog::on_buttonV3conflicts_toggled(bool)
{
    v3_initConflictMarking();
}

// Starts the marking afresh. It runs for the button and for date changes, since the dates decide
// which schedules can clash.
void ManagerDialog::v3_initConflictMarking()
{
    SlotScheduleModel *grid = ui->slotView->slotModel();
    grid->m_conflicts.clear();
    // The whole grid is repainted so that old marks vanish. An empty grid has no last row to name,
    // hence the test.
    if (grid->rowCount() > 0)
        emit grid->dataChanged(grid->index(0, 0), grid->index(grid->rowCount() - 1, grid->columnCount() - 1));
    if (!ui->buttonV3conflicts->isChecked())
        return;
    LoadingOverlay overlay(this);
    overlay.setTitle(tr("Toimub konfliktide kontroll"));
    overlay.show();
    v3_markConflicts();
}

void ManagerDialog::v3_markConflicts()
{
    SlotScheduleModel *grid = ui->slotView->slotModel();
    grid->m_conflicts.clear();
    // Clashes are looked up for one doctor; with none or several chosen the query gets user 0.
    const quint16 doctor = m_v3SelectedDoctorIds.size() == 1 ? m_v3SelectedDoctorIds.first() : 0;
    const QDate start = ui->v3sDate->date();
    QSqlQuery query;
    const bool ending = ui->v3eDateEnabled->isChecked();
    query.prepare(QStringLiteral("SELECT slotDate, clinicId FROM timeslots WHERE userId = ? AND clinicId != ? AND weekDay > 0 "
                                 "AND slotType > 1%1 GROUP BY slotDate, clinicId")
                      .arg(ending ? QStringLiteral(" AND slotDate < ?") : QString()));
    query.addBindValue(int(doctor));
    query.addBindValue(int(v3clinicId()));
    // The third value is bound only when the condition with its placeholder was added above. Dates
    // stored as yyyy-MM-dd sort as text in date order, so the comparison works on strings.
    if (ending)
        query.addBindValue(ui->v3eDate->date().toString(EditorDateFormat));
    if (!query.exec())
        return;
    while (query.next()) {
        const QDate from = QDate::fromString(query.value(0).toString(), EditorDateFormat);
        const quint16 clinic = quint16(query.value(1).toUInt());
        // An empty schedule counts as a next one here, so a schedule that was ended in the other
        // clinic is seen as ended.
        const QDate next = v3nextScheduleStart(from, doctor, clinic);
        // That schedule ended before the edited one starts.
        if (next.isValid() && from <= start && next <= start)
            continue;
        loadConflictsFromSchedule(QString::number(clinic), QString::number(doctor), from, next);
    }
}

void ManagerDialog::loadConflictsFromSchedule(const QString &clinicId, const QString &userId, const QDate &from, const QDate &to)
{
    SlotScheduleModel *grid = ui->slotView->slotModel();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT MAX(weekDay) FROM timeslots WHERE weekDay > 0 AND userId = ? AND clinicId = ? AND slotDate = ?"));
    query.addBindValue(userId.toInt());
    query.addBindValue(clinicId.toInt());
    query.addBindValue(from.toString(EditorDateFormat));
    const bool otherTwoWeeks = query.exec() && query.next() && query.value(0).toInt() >= 10;
    const qint64 weeks = mondayOf(from).daysTo(mondayOf(ui->v3sDate->date())) / 7;
    // When both patterns have two weeks and their starts lie an odd number of weeks apart, the
    // other clinic's first week falls on this grid's second.
    const bool swap = otherTwoWeeks && grid->m_twoWeeks && weeks % 2 != 0;
    const QString text = QStringLiteral("%1  %2%3")
                             .arg(ClinicListModel::clinicName(quint16(clinicId.toUInt())), from.toString(EditorDateFormat),
                                  to.isValid() ? QStringLiteral(" - %1").arg(to.toString(EditorDateFormat)) : QString());
    const auto addText = [grid](const QModelIndex &cell, const QString &line) {
        QString &texts = grid->m_conflicts[cell];
        // Several clinics may occupy one cell; each adds its own line.
        texts = texts.isEmpty() ? line : texts + QLatin1Char('\n') + line;
        emit grid->dataChanged(cell, cell);
    };
    query.prepare(QStringLiteral("SELECT weekDay, slotStartTime, slotEndTime FROM timeslots WHERE clinicId = ? AND slotDate = ? "
                                 "AND userId = ? AND weekDay > 0 AND slotType > 1"));
    query.addBindValue(clinicId.toInt());
    query.addBindValue(from.toString(EditorDateFormat));
    query.addBindValue(userId.toInt());
    if (!query.exec())
        return;
    const int rows = grid->rowCount();
    QVector<QTime> times;
    for (int r = 0; r < rows; ++r)
        times << calendarRowTime(r, 1);
    while (query.next()) {
        const int weekDay = query.value(0).toInt();
        // Days map to columns 0 to 13: day 3 is column 2 and day 13 is column 9. Swapped, day 3
        // goes to column 9 and day 13 to column 2.
        const int column = swap ? (weekDay < 11 ? weekDay + 6 : weekDay - 11) : (weekDay < 11 ? weekDay - 1 : weekDay - 4);
        if (column < 0 || column >= grid->columnCount())
            continue;
        const QTime begin = QTime::fromString(query.value(1).toString(), EditorTimeFormat);
        const QTime end = QTime::fromString(query.value(2).toString(), EditorTimeFormat);
        for (int row = 0; row < rows; ++row) {
            // The end is exclusive: a slot from 09:00 to 10:00 marks the row starting at 09:00 but
            // not the one at 10:00.
            if (times.at(row) < begin || times.at(row) >= end)
                continue;
            addText(grid->index(row, column), text);
            // A one-week schedule repeats weekly, so in a two-week grid it clashes in both weeks.
            if (grid->m_twoWeeks && !otherTwoWeeks && column + 7 < grid->columnCount())
                addText(grid->index(row, column + 7), text);
        }
    }
}
