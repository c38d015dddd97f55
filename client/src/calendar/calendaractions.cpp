// The calendar's commands on visits and slot notes: move, copy and paste, length, status, the
// schedule pushes, split, history, bills and the windows a visit opens.

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/reminderrules.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/stringmap.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/toothvisit.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QAbstractTableModel>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>

namespace {

// A setting that was not stored for the firm gives the default, so a switch nobody has set counts
// as off unless the caller says otherwise.
bool firmSwitch(const char *key, bool defaultValue = false)
{
    return Socket::value(key, Data::FirmLevel, defaultValue).toBool();
}

// Takes the patient list's record in place of the copy a visit carries. The given copy comes back
// when the patient has no id, when there is no Model, or when the list finds nothing, so the
// caller keeps a usable patient in each case.
Data::Patient refreshed(const Data::Patient &patient)
{
    if (patient.id() == 0 || !Model::instance())
        return patient;
    const Data::Patient found = Model::instance()->patientListModel()->patient(patient.id(), 2);
    return found.id() != 0 ? found : patient;
}

// The clinic's own value of a parameter, as text. activate lets a non-empty one override the
// firm's setting; an empty one means the firm's value stands.
QString clinicParameter(const char *key)
{
    return Socket::clinic().parameter(QString::fromLatin1(key)).toString();
}

// The hot spot is the image's top-left corner (0, 0), so a click acts on the cell under that
// corner and not under the middle of the picture.
void setPointer(QWidget *viewport, const QString &image)
{
    const QPixmap pixmap(image);
    viewport->setCursor(QCursor(pixmap, 0, 0));
}

} // namespace

QDate Calendar::today() const
{
    return Socket::dateTime().date();
}

// A visit with appId 0 means the cell holds none; the commands below test for that before they
// act.
Data::Appoint Calendar::visitAt(const QModelIndex &cell) const
{
    return m_model->appointAt(cell, false, today(), 0);
}

// Leaves m_pendingAction as it is: the paste methods call this first and afterwards still read
// from that field whether they move or copy. With nothing pending and no own cursor on the
// viewport, no signal is sent.
void Calendar::restorePointer()
{
    if (m_pendingAction != 0 || viewport()->testAttribute(Qt::WA_SetCursor)) {
        viewport()->unsetCursor();
        emit setVisitCursor(QString());
    }
}

// ---- move, copy and paste ----

void Calendar::startClip(bool move)
{
    cancelPendingAction();
    const QModelIndex cell = commandCell();
    Data::Appoint appoint = visitAt(cell);
    if (appoint.appId() == 0)
        return;
    // The two codes run opposite ways: a move has action 3 on the visit but m_pendingAction 2, a
    // copy has action 2 but m_pendingAction 3. pasteApp reads both, so they must be set together.
    appoint.setAction(move ? 3 : 2);
    // A copy gets a new id when it is pasted; this parameter keeps the id of the visit it came
    // from.
    if (!move)
        appoint.setParameter(QStringLiteral("createdFrom"), QString::number(appoint.appId()));
    m_clipAppoint = appoint;
    // The command cell may be a lower row of the visit, so the source is the visit's first cell
    // when the model can find it.
    m_sourceIndex = m_model->indexOf(appoint).isValid() ? m_model->indexOf(appoint) : cell;
    setPointer(viewport(), move ? QStringLiteral(":/images/images/cut_16x16.png") : QStringLiteral(":/images/images/copy_16x16.png"));
    emit setVisitCursor(move ? tr("Katkesta liigutamine") : tr("Katkesta kopeerimine"));
    m_pendingAction = move ? 2 : 3;
    showActionHint(QString());
}

void Calendar::cutApp()
{
    startClip(true);
}

void Calendar::copyApp()
{
    startClip(false);
}

// The same steps as startClip, but a note carries no action code of its own: m_pendingAction alone
// (2 move, 3 copy) tells pasteTimeSlotNote what to do.
void Calendar::startNoteClip(bool move)
{
    cancelPendingAction();
    const QModelIndex cell = commandCell();
    const Data::WorkScheduleTimeSlotNote note = m_model->slotNoteAt(cell);
    if (note.id() == 0)
        return;
    m_clipNote = note;
    m_sourceIndex = cell;
    setPointer(viewport(), move ? QStringLiteral(":/images/images/cut_16x16.png") : QStringLiteral(":/images/images/copy_16x16.png"));
    emit setVisitCursor(move ? tr("Katkesta liigutamine") : tr("Katkesta kopeerimine"));
    m_pendingAction = move ? 2 : 3;
    showActionHint(QString());
}

void Calendar::cutTimeSlotNote()
{
    startNoteClip(true);
}

void Calendar::copyTimeSlotNote()
{
    startNoteClip(false);
}

// Puts the clip visit at the press cell in stages: settle the target range, cut the length at the
// first occupied row, set doctor, date, start and status, get an id from the server for a copy,
// then write. A return on the way writes nothing and leaves the visit on the clip.
void Calendar::pasteApp()
{
    Data::Appoint appoint = m_clipAppoint;
    if (appoint.appId() == 0)
        return;
    const bool fixed = fixedWorkBlocks();
    // Both indexes are passed by reference and may be changed: with fixed blocks the press cell
    // moves up to the head of its block and the end cell to the block's last row. The rest of the
    // method works with these new cells.
    if (fixed && !fitToWorkBlock(m_pressIndex, m_endIndex, m_offScheduleApps))
        return;
    // fitToWorkBlock accepts an invalid start and returns true for it, so the press cell still has
    // to be tested here.
    if (!m_pressIndex.isValid())
        return;
    restorePointer();
    const int ratio = m_model->slotRatio();
    const int column = m_pressIndex.column();
    const int press = m_pressIndex.row();
    const bool move = appoint.action() == 3;
    // The length stays in its own units; only a range chosen by dragging (or a fixed block) or a
    // visit below shortens it.
    int units = qMax(1, int(appoint.appLength()));
    // Both rows count: press row 4 and end row 7 give the units of four rows. With fixed blocks a
    // range of a single row counts too, since the block sets the length; otherwise an end on the
    // press row leaves the visit's own length alone.
    if (m_endIndex.isValid() && m_endIndex.column() == column && (press < m_endIndex.row() || fixed))
        units = calendarUnitsForRows(press, qMax(press, m_endIndex.row()), ratio);
    appoint.setAppSlotText(m_model->workAt(m_pressIndex).text());
    const int rows = calendarRowsForUnits(units, ratio);
    // Looks for the first row below the press cell that is occupied. A moved visit does not block
    // itself: one that covers rows 10 to 13 can go down to row 11, although rows 12 and 13 still
    // show its own id. For a copy the source does block.
    for (int row = press + 1; row < press + rows; ++row) {
        const QModelIndex cell = m_model->index(row, column);
        const Data::Appoint other = visitAt(cell);
        const bool taken = (other.appId() != 0 && !(move && other.appId() == appoint.appId())) || m_model->slotNoteAt(cell).id() != 0;
        if (!taken)
            continue;
        // With the obstacle in row 13 and the press cell in row 10, the visit now ends in row 12;
        // where the v2 schedules are on, it shrinks to row 10 alone.
        m_endIndex = m_v2enabled ? m_pressIndex : m_model->index(row - 1, column);
        if (!m_model->rowTime(m_endIndex.row()).isValid())
            return;
        // The question appears only where the firm has switched it on; elsewhere the visit is
        // shortened without asking. Its title depends on m_pendingAction, which must therefore
        // still be set. "No" is the preset answer and stops the paste.
        if (firmSwitch("Calendar/warnAppChange")
            && Questions::ask(nullptr, m_pendingAction == 2 ? tr("Visiidi liigutamine") : tr("Visiidi kopeerimine"),
                              tr("Valitud asukohas ei ole piisavalt vaba aega antud visiidi mahutamiseks. Visiidi kestvus muudetakse "
                                 "minimaalseks.\nKas soovite jätkata? "),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        units = calendarUnitsForRows(press, m_endIndex.row(), ratio);
        break;
    }
    // The length is stored in one byte. Without the bound, 256 units would wrap to 0.
    appoint.setAppLength(quint8(qBound(1, units, 255)));
    appoint.setAppPat(refreshed(appoint.appPat()));
    // Has to be read before the new status is set below: the test for billed visits and the
    // "first" parameter of a copy both depend on the status at the source.
    const int oldStatus = appoint.appStatusId();
    appoint.setAppDoc(quint16(doctorAt(column).id()));
    appoint.setAppDate(m_model->dateAt(column));
    appoint.setAppStart(m_model->rowTime(press));
    // A column without a date cannot take a visit.
    if (!appoint.appDate().isValid())
        return;
    const QDateTime now = Socket::dateTime();
    const QDateTime at(appoint.appDate(), appoint.appStart());
    // A billed visit moved by a manager into the past keeps its bill's status.
    const bool keepBilled = oldStatus >= 3 && (Socket::user().level() & Data::User::ManagerLevel) && firmSwitch("Bills/changeCal") && at <= now && move;
    // A start that is already reached gives status 2, a later one status 1. At 10:00 by the
    // server's clock, a visit pasted at 10:00 gets 2 and one pasted at 10:15 gets 1.
    if (!keepBilled)
        appoint.setAppStatusId(at <= now ? 2 : 1);
    // The waiting time belongs to the old place and status, so it is blanked at the new one.
    appoint.setParameter(QStringLiteral("waitingSince"), QString());
    // The first five characters of the block's text, trimmed: "Ravi 30" gives "Ravi". With fixed
    // blocks the press cell is by now the head of the block, which is the row that carries the
    // text.
    if (m_v2enabled)
        appoint.setParameter(QStringLiteral("type"), m_model->workAt(m_pressIndex).text().left(5).trimmed());
    appoint.setAppClinicId(quint16(Socket::clinic().id()));
    // Must come before the request for the new id, which sends the visit with this value. Before
    // the final write the key is blanked for moves and copies alike.
    if (!move && appoint.parameters().contains(QStringLiteral("hp")))
        appoint.setParameter(QStringLiteral("hp"), QStringLiteral("0"));
    appoint.setSmsResult(0);
    // The rules get the visit with its new doctor, date, start and status, so this has to follow
    // the lines that set them.
    appoint.setRemind(AutoReminderRules::instance().check(appoint));
    // A copy still has the id of its source here. The server is sent the whole visit and answers
    // with the id for the new one.
    if (!move) {
        Socket *link = Socket::instance();
        if (!link)
            return;
        Data::Request request(Data::AppointType, QString());
        request.setParameter(QStringLiteral("patientId"), uint(appoint.patientId()));
        request.setParameter(QStringLiteral("appoint"), appoint.toVariant());
        const quint32 id = link->wait(request, 3000).data().toUInt();
        // A missing or unreadable answer converts to 0 as well, and the copy is given up; written
        // without a new id, it would carry the id of its source.
        if (id == 0)
            return;
        // A copy is marked as not the first visit, unless its source had status 7, the one set for
        // a patient who did not come.
        if (oldStatus != 7)
            appoint.setParameter(QStringLiteral("first"), QStringLiteral("0"));
        appoint.setAppId(id);
        // With its own id the copy is written under the same action code as a move.
        appoint.setAction(3);
        appoint.setChangedBy(quint16(Socket::user().id()));
    }
    m_hintLabel->hide();
    // The user can choose that copies come without the comment. Moves keep theirs: m_pendingAction
    // is 2 for them.
    if (m_pendingAction == 3 && Socket::value("Calendar/visitDisableInfoCopy", Data::UserLevel, false).toBool())
        appoint.setAppComment(QString());
    // These values belong to the visit at its old place and are blanked for moves and copies. This
    // comes after the id request, so the server saw them in that request.
    for (const char *key : {"hash", "hp", "rc", "src"})
        appoint.setParameter(QString::fromLatin1(key), QString());
    AppointManager::instance()->write(appoint);
    // The clip is emptied only after the write, so another click finds appId 0 and does not paste
    // the visit twice.
    m_clipAppoint = Data::Appoint();
}

// Puts the clip note at the press cell with its own duration or that of a dragged range, cut at
// the first occupied row, and hands it to saveSlotNote. Unlike a visit it is not written into the
// grid here.
void Calendar::pasteTimeSlotNote()
{
    Data::WorkScheduleTimeSlotNote note = m_clipNote;
    if (note.id() == 0 || !m_pressIndex.isValid())
        return;
    restorePointer();
    const int column = m_pressIndex.column();
    const int press = m_pressIndex.row();
    const int interval = calendarInterval();
    // The duration is carried over in minutes: a note from 10:00 to 10:45 lasts 2,700,000 ms, or
    // 45 minutes, and ends at 14:45 when it is pasted at 14:00.
    const int minutes = int(note.slotStartTime().msecsTo(note.slotEndTime()) / 60000);
    QTime end = m_model->rowTime(press).addSecs(minutes * 60);
    // A dragged range replaces the note's own duration. The last row counts to its end, hence the
    // added interval: with rows of 15 minutes, a range whose last row starts at 11:30 ends at
    // 11:45.
    if (m_endIndex.isValid() && m_endIndex.column() == column && press < m_endIndex.row()) {
        const QTime rangeEnd = m_model->rowTime(m_endIndex.row()).addSecs(calendarVisibleInterval() * 60);
        if (rangeEnd.isValid())
            end = rangeEnd;
    }
    // From seconds to minutes to units to rows: 45 minutes are 2700 seconds and, with an interval
    // of 15, three units.
    const int rows = calendarRowsForUnits(m_model->rowTime(press).secsTo(end) / 60 / interval, m_model->slotRatio());
    for (int row = press + 1; row < press + rows; ++row) {
        const QModelIndex cell = m_model->index(row, column);
        const Data::WorkScheduleTimeSlotNote other = m_model->slotNoteAt(cell);
        // A moved note may overlap its own old rows; a visit, another note or the source of a copy
        // stops it.
        const bool move = m_pendingAction == 2;
        if (visitAt(cell).appId() == 0 && (other.id() == 0 || (move && other.id() == note.id())))
            continue;
        m_endIndex = m_model->index(row - 1, column);
        // The note ends where the occupied row begins: pasted at 14:00 with a visit at 14:30, it
        // lasts until 14:30.
        end = m_model->rowTime(row).isValid() ? m_model->rowTime(row) : m_model->rowTime(press);
        break;
    }
    // Kept before the doctor is replaced: on a move to another doctor's column the server is told
    // whose note it was.
    const quint16 oldDoctor = note.userId();
    note.setUserId(quint16(doctorAt(column).id()));
    note.setSlotDate(m_model->dateAt(column));
    note.setSlotStartTime(m_model->rowTime(press));
    note.setSlotEndTime(end);
    note.setClinicId(quint16(Socket::clinic().id()));
    if (!note.slotDate().isValid())
        return;
    const bool move = m_pendingAction == 2;
    // Both clips are emptied before the save, so a refused note has to be cut or copied again. The
    // local note still holds what is to be saved.
    m_clipNote = Data::WorkScheduleTimeSlotNote();
    m_clipAppoint = Data::Appoint();
    saveSlotNote(note, move, oldDoctor);
}

// The note keeps its id in both cases; the request's action and the note's "parent" or "copyFrom"
// parameter tell the server which case it is. One of the two keys is removed when the other is
// set, because a note that was itself a copy or was changed before may still carry it.
void Calendar::saveSlotNote(Data::WorkScheduleTimeSlotNote note, bool change, quint16 oldDoctor)
{
    Data::Request request(Data::WorkScheduleTimeSlotsNotesListType, QString());
    Data::StringMap parameters = note.parameters();
    if (change) {
        request.setAction(Data::ChangeAction);
        parameters.remove(QStringLiteral("copyFrom"));
        parameters.insert(QStringLiteral("parent"), QString::number(note.id()));
        request.setParameter(QStringLiteral("updDocId"), QString::number(oldDoctor));
    } else {
        request.setAction(Data::AddAction);
        parameters.remove(QStringLiteral("parent"));
        parameters.insert(QStringLiteral("copyFrom"), QString::number(note.id()));
    }
    note.setParameters(parameters);
    // The request's data is a list even for a single note.
    Data::WorkScheduleTimeSlotNoteList list;
    list.append(note);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(list));
    request.generateHash();
    // A missing connection is treated like a refusal, so the user gets the message in both cases.
    Socket *link = Socket::instance();
    // The grid shows the note when the server pushes the doctor's notes; a refusal says so here.
    if (!link || link->wait(request, 10000).status() != Data::StatusSuccess)
        showSimpleError(tr("Märkuse salvestamine ebaõnnestus!"));
}

// Works in two steps: first the start climbs to the head of its block, then the end runs down from
// there. Both arguments are overwritten, and the caller's end survives only as a limit for rows
// outside the work types.
bool Calendar::fitToWorkBlock(QModelIndex &start, QModelIndex &end, bool allowOffSchedule)
{
    // Cells without an entry have type 0 and are read as type 1, so both count as time without
    // schedule.
    const auto typeOf = [this](const QModelIndex &cell) {
        const int type = int(m_model->workAt(cell).type());
        return type == 0 ? 1 : type;
    };
    // No start cell is not a refusal: nothing is changed and no message appears, so callers test
    // the index themselves.
    if (!start.isValid())
        return true;
    const int column = start.column();
    // Saved now because the end is overwritten below. An end that is invalid or in another column
    // counts as the start row.
    const int callerEnd = end.isValid() && end.column() == column ? end.row() : start.row();
    const int type = typeOf(start);
    if (type == 1 && !allowOffSchedule) {
        showSimpleError(tr("Töögraafikuta alale visiitide lisamine ei ole lubatud!"), tr("Viga"));
        return false;
    }
    // This goes by the type of the cell (2, 4 or 7), not by the setting that fixedWorkBlocks()
    // reports.
    const bool fixed = m_workTypes.contains(type);
    // Only the first row of a block carries its text, so a cell without text lies inside a block.
    // With the text in row 8 and a click in row 10, the loop passes row 9 and moves the start to
    // row 8. If it reaches a row of no work type or the top of the grid first, the start stays
    // where it was.
    if (fixed && m_model->workAt(start).text().isEmpty()) {
        for (int row = start.row() - 1; row >= 0; --row) {
            const QModelIndex cell = m_model->index(row, column);
            if (!m_workTypes.contains(typeOf(cell)))
                break;
            if (!m_model->workAt(cell).text().isEmpty()) {
                start = cell;
                break;
            }
        }
    }
    end = start;
    // Inside a block the end runs on while the type stays the same, whatever range the caller
    // gave; elsewhere it stops at the caller's end row. Text in a row begins a new block and stops
    // both: with rows 8 to 11 of one type and a text in row 12, the end is row 11, and a range of
    // rows 3 to 6 with a text in row 5 ends in row 4.
    for (int row = start.row() + 1; row < m_model->rowCount(); ++row) {
        const QModelIndex cell = m_model->index(row, column);
        if (fixed ? typeOf(cell) != type : row > callerEnd)
            break;
        if (!m_model->workAt(cell).text().isEmpty())
            break;
        end = cell;
    }
    return true;
}

// ---- length ----

void Calendar::resizeApp()
{
    QModelIndex cell = commandCell();
    if (!cell.isValid())
        return;
    const Data::Appoint appoint = visitAt(cell);
    if (appoint.appId() != 0 && m_model->indexOf(appoint).isValid())
        cell = m_model->indexOf(appoint);
    startResize(cell);
}

void Calendar::resizeTimeSlotNote()
{
    QModelIndex cell = commandCell();
    if (!cell.isValid())
        return;
    // A note edited here repeats in each of its rows: its length counts from its first row.
    const quint32 id = m_model->slotNoteAt(cell).id();
    // A note in rows 5 to 7 with the command cell in row 7 steps up twice and stops at row 5,
    // where the row above no longer has this id. Row 0 ends the search as well.
    while (id != 0 && cell.row() > 0 && m_model->slotNoteAt(m_model->index(cell.row() - 1, cell.column())).id() == id)
        cell = m_model->index(cell.row() - 1, cell.column());
    startResize(cell);
}

// A note from 10:00 to 10:45 with an interval of 15 has 2700 / 60 / 15 = 3 units, which are then
// converted to rows of the shown grid.
int Calendar::noteRowCount(const Data::WorkScheduleTimeSlotNote &note) const
{
    const int units = note.slotStartTime().secsTo(note.slotEndTime()) / 60 / calendarInterval();
    return calendarRowsForUnits(units, m_model->slotRatio());
}

// Only prepares the resize; finishResize does the work with the next click and counts from the
// cell stored here.
void Calendar::startResize(const QModelIndex &cell)
{
    m_resizeIndex = cell;
    setPointer(viewport(), QStringLiteral(":/images/images/resize_16x16.png"));
    emit setVisitCursor(tr("Katkesta muutmine"));
    // The span is taken off so that the rows below can be clicked one by one, which is how a visit
    // is made shorter. Cells without a span are left out because Qt prints a warning when it is
    // given a single-cell span for them.
    if (rowSpan(cell.row(), cell.column()) != 1 || columnSpan(cell.row(), cell.column()) != 1)
        setSpan(cell.row(), cell.column(), 1, 1);
    m_pendingAction = 4;
    showActionHint(QString());
}

// The clicked row becomes the last row of the visit or note. Clicks above the first row or in
// another column change nothing; a click inside the old extent shortens it.
void Calendar::finishResize(const QModelIndex &index)
{
    Data::Appoint appoint = m_model->appointAt(m_resizeIndex, false, today(), 0);
    // The note is looked up only when the cell holds no visit, so at most one of the two is set,
    // and a valid note id below means that a note is being resized.
    const Data::WorkScheduleTimeSlotNote note = appoint.appId() == 0 ? m_model->slotNoteAt(m_resizeIndex) : Data::WorkScheduleTimeSlotNote();
    if ((appoint.appId() == 0 && note.id() == 0) || !index.isValid() || index.column() != m_resizeIndex.column()
        || index.row() < m_resizeIndex.row())
        return;
    int last = index.row();
    // Stops above the first row that belongs to something else: from row 4 with a click in row 9
    // and another visit in row 7, the last row is 6. Rows with the same visit or note do not stop
    // it.
    for (int row = m_resizeIndex.row() + 1; row <= index.row(); ++row) {
        const QModelIndex cell = m_model->index(row, index.column());
        const Data::Appoint other = visitAt(cell);
        const quint32 otherNote = m_model->slotNoteAt(cell).id();
        if ((other.appId() != 0 && other.appId() != appoint.appId()) || (otherNote != 0 && otherNote != note.id())) {
            last = row - 1;
            break;
        }
    }
    if (note.id() != 0) {
        // The note lasts to the end of the chosen row; the grid shows it when the server pushes
        // the doctor's notes.
        const QTime end = m_model->rowTime(last).addSecs(calendarVisibleInterval() * 60);
        // An end past midnight would wrap before the start.
        if (!m_model->rowTime(last).isValid() || end <= note.slotStartTime() || end == note.slotEndTime())
            return;
        // Saved as a change of the same note, with its doctor given as both the new and the old
        // one.
        Data::WorkScheduleTimeSlotNote resized = note;
        resized.setSlotEndTime(end);
        saveSlotNote(resized, true, note.userId());
        return;
    }
    // The same one-byte limit as in pasteApp; at least one unit remains.
    appoint.setAppLength(quint8(qBound(1, calendarUnitsForRows(m_resizeIndex.row(), last, m_model->slotRatio()), 255)));
    appoint.setAction(3);
    appoint.setChangedBy(quint16(Socket::user().id()));
    AppointManager::instance()->write(appoint);
}

// ---- status ----

QMenu *Calendar::statusMenu(const Data::Appoint &appoint, QWidget *parent)
{
    auto *menu = new QMenu(tr("Staatus"), parent);
    const bool waitingList = firmSwitch("Modules/waitinglist");
    for (const AppointDialog::StatusChoice &choice : AppointDialog::statusChoices(appoint.appStatusId(), waitingList)) {
        // The status the visit already has is not offered.
        if (choice.code == appoint.appStatusId())
            continue;
        QPixmap swatch(12, 12);
        swatch.fill(choice.colour.isValid() ? choice.colour : QColor(Qt::lightGray));
        QAction *action = menu->addAction(choice.waiting ? QIcon(QStringLiteral(":/images/images/clock_16x16.png")) : QIcon(swatch), choice.name);
        // statusChanged reads the new status from this data; the name and the icon are for the
        // user only.
        action->setData(choice.code);
    }
    connect(menu, &QMenu::triggered, this, &Calendar::statusChanged);
    return menu;
}

// Sends the visit straight over the connection, without AppointManager. It is used for changes
// that follow from something else: bills, and the activation of another visit of the same patient.
void Calendar::pushVisit(Data::Appoint appoint, int status, int action)
{
    appoint.setAppStatusId(quint8(status));
    appoint.setAction(action);
    appoint.setChangedBy(quint16(Socket::user().id()));
    const QModelIndex cell = m_model->indexOf(appoint);
    // The grid is updated only when the found cell really holds the visit with this id; otherwise
    // another visit could be overwritten. The visit is sent either way.
    if (cell.isValid() && m_model->appointAt(cell, false, QDate(), 0).appId() == appoint.appId())
        m_model->updateApp(appoint, cell);
    if (Socket *link = Socket::instance())
        link->write(Data::Response(Data::AppointType, appoint.toVariant(), QString()).toVariant());
}

// Only informs: it returns nothing, so a debt does not stop the activation. A failed request or an
// answer without the amount passes without a message.
void Calendar::warnPatientDebt(uint patientId)
{
    if (!firmSwitch("Patient/Validation/dept") || !Socket::instance())
        return;
    if (Model::instance())
        Model::instance()->patientListModel()->patient(patientId, 2);
    Data::Request request(Data::QuickListType, QString());
    request.setParameter(QStringLiteral("id"), patientId);
    // The empty value names what is wanted; the answer brings the amount under the same key.
    request.setParameter(QStringLiteral("debtAmount"), QVariant());
    const Data::Response answer = Socket::instance()->wait(request, 3000);
    const QMap<QByteArray, QVariant> values = answer.data().value<Data::QuickList>().values();
    if (answer.status() == Data::StatusFailed || !values.contains("debtAmount"))
        return;
    const double debt = values.value("debtAmount").toDouble();
    // The amount is shown with two decimals, 12.5 as 12.50. Zero or a negative amount gives no
    // warning.
    if (debt > 0.0)
        Questions::warn(this, tr("Kliendi valideerimine"), tr("Sellel patsiendil on võlgnevusi ( %1 € ) ").arg(QString::number(debt, 'f', 2)));
}

// The checks and side effects of setting a visit to status 2; the caller sets the status itself
// and must not do so when this returns false. The steps that can refuse come first, so a refusal
// opens no bill and leaves the patient's other visits alone.
bool Calendar::activate(Data::Appoint &appoint)
{
    const QDate now = today();
    // Asked only for a day after today: with the visit two days ahead, the text says 2. Another
    // hour of today passes without a question.
    if (appoint.appDate() > now
        && Questions::ask(this, tr("Staatuse muutmine"),
                          tr("Valitud visiidi alguseni on jäänud veel %1 päev(a) Kas tõesti soovite visiidi staatust muuta aktiivseks?")
                              .arg(now.daysTo(appoint.appDate())),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    const uint patientId = uint(appoint.patientId());
    warnPatientDebt(patientId);
    PatientListModel *patients = Model::instance() ? Model::instance()->patientListModel() : nullptr;
    const QString missing = patients ? patients->missingData(patientId) : QString();
    if (!missing.isEmpty()) {
        // Stays empty when the user answers no; its id 0 then ends the activation below. Otherwise
        // the returned patient is checked again for the same missing data.
        Data::Patient filled;
        if (Questions::ask(this, tr("Hambakaardi täitmine"),
                           tr("Visiiti ei saa aktiveerida, kuna kliendil puuduvad järgmised andmed: %1\n Kas soovite puuduolevad andmed lisada?")
                               .arg(missing),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes)
            filled = patInfo(true, true);
        if (filled.id() == 0 || !PatientListModel::missingData(filled).isEmpty())
            return false;
    }
    const AppointHooks &hooks = AppointHooks::installed();
    if ((firmSwitch("Bills/missed") || firmSwitch("Bills/HKVisitA")) && hooks.billEditor) {
        QString missed = Socket::value("Bills/missedCode", Data::FirmLevel, QString()).toString();
        // The clinic's own code goes before the firm's, for this code and for the next one.
        if (!clinicParameter("MissedCode").isEmpty())
            missed = clinicParameter("MissedCode");
        QString hk = Socket::value("Bills/HKVisitCodeA", Data::FirmLevel, QString()).toString();
        if (!clinicParameter("HKVisitCodeA").isEmpty())
            hk = clinicParameter("HKVisitCodeA");
        const Data::Patient patient = refreshed(appoint.appPat());
        // This code stays only for a visit with profile A68 or type 11 of a patient aged 19 or
        // less; at 20 it is dropped.
        if (!((appoint.appProfile() == "A68" || appoint.appType() == 11) && patient.age() <= 19))
            hk.clear();
        if (!missed.isEmpty() || !hk.isEmpty()) {
            Data::Bill bill;
            bill.setPayor(Data::Bill::PatientPayor);
            bill.setBillStarted(now);
            bill.setDoctor(Model::doctor(appoint.appDoc(), false));
            Data::StringMap billParameters;
            // Ties the new bill to the visit by the visit's id.
            billParameters.insert(QStringLiteral("app"), QString::number(appoint.appId()));
            bill.setParameters(billParameters);
            const int clinicId = int(Socket::clinic().id());
            // One row with amount 1 for a service code, dated to the day of the visit. Without a
            // price function the row gets the price 0.
            const auto row = [&](const QString &code) {
                Data::BillRow r;
                r.setAmount(1.0);
                r.setVisitDate(appoint.appDate());
                r.setServiceCode(code.toLatin1());
                r.setServiceDesc(Model::priceListItemName(code));
                r.setPrice(hooks.codePrice ? hooks.codePrice(code.toLatin1(), clinicId, appoint.appDate()) : 0.0);
                return r;
            };
            Data::BillRowList rows;
            // The code is charged only when the patient's last visit has status 7. The request
            // asks for "lastVisit", but the status comes back under "lastVisitStatus". A failed
            // request adds no row.
            if (!missed.isEmpty() && Socket::instance()) {
                Data::Request request(Data::QuickListType, QString());
                request.setParameter(QStringLiteral("id"), patientId);
                request.setParameter(QStringLiteral("lastVisit"), QVariant());
                const Data::Response answer = Socket::instance()->wait(request, 3000);
                const QMap<QByteArray, QVariant> values = answer.data().value<Data::QuickList>().values();
                if (answer.status() != Data::StatusFailed && values.contains("lastVisitStatus") && values.value("lastVisitStatus").toInt() == 7)
                    rows.append(row(missed));
            }
            if (!hk.isEmpty())
                rows.append(row(hk));
            // The editor opens only when there is something to charge. Its result is not read, so
            // the activation goes on whatever the user does there.
            if (!rows.isEmpty())
                hooks.billEditor(this, appoint, bill, false, rows);
        }
    }
    // The loop runs over its own copy of the visits, because pushVisit may update the model while
    // it goes on.
    const QHash<QModelIndex, Data::Appoint> visits = m_model->appoints();
    for (const Data::Appoint &other : visits) {
        // The patient's visits on the same day with other doctors become active too, as far as the
        // grid holds them. A second visit with the same doctor is left alone. The questions above
        // are not asked again for them.
        if (other.appId() != appoint.appId() && other.appDoc() != appoint.appDoc() && other.patientId() == appoint.patientId()
            && other.appDate() == appoint.appDate())
            pushVisit(other, 2, 5);
    }
    return true;
}

// Sets a status chosen by the user on the visit of the command cell. Returns false when there is
// no visit or the activation was refused; then nothing is written.
bool Calendar::statusChanged(QAction *action)
{
    if (!action)
        return false;
    Data::Appoint appoint = visitAt(commandCell());
    if (appoint.appId() == 0)
        return false;
    const int status = action->data().toInt();
    // What a status brings with it: from 7 back to 1 the reminder is decided anew, 7 turns it off,
    // 0 and 10 start the waiting time, and 2 has to pass activate. The waiting time is set only
    // when there is none, so a change between 0 and 10 keeps the first moment.
    if (status == 1 && appoint.appStatusId() == 7)
        appoint.setRemind(AutoReminderRules::instance().check(appoint));
    else if (status == 7)
        appoint.setRemind(false);
    else if ((status == 0 || status == 10) && !appoint.parameters().contains(QStringLiteral("waitingSince")))
        appoint.setParameter(QStringLiteral("waitingSince"), Socket::dateTime().toString(Qt::ISODate));
    else if (status == 2 && !activate(appoint))
        return false;
    appoint.setAppStatusId(quint8(status));
    appoint.setAction(5);
    appoint.setChangedBy(quint16(Socket::user().id()));
    // Any status other than the two waiting ones ends the waiting time.
    if (status != 0 && status != 10)
        appoint.setParameter(QStringLiteral("waitingSince"), QString());
    AppointManager::instance()->write(appoint);
    // A missed visit also leaves an entry in the treatment card, sent after the visit itself.
    if (status == 7)
        addToothVisitRecord(appoint);
    return true;
}

// Uses a temporary action with code 2 to go the same way as the status menu, with the same
// questions. The treatment card opens only when the visit really became active.
void Calendar::toothInfoWithActivate()
{
    QAction activate;
    activate.setData(2);
    if (statusChanged(&activate))
        toothInfo(true);
}

// Without a connection no record is made. The user's id goes in twice, as the creator and as the
// "cBy" value of the entry.
void Calendar::addToothVisitRecord(const Data::Appoint &appoint)
{
    Data::ToothVisit entry;
    entry.setAppoint(appoint);
    entry.setTreatmentAppoint(Data::Appoint(0));
    entry.setCommentC(tr("Visiidile ei ilmunud"));
    entry.setCreatedBy(quint16(Socket::user().id()));
    entry.setMapValue(QStringLiteral("cBy"), QString::number(Socket::user().id()));
    Data::ToothVisitList list;
    list << entry;
    if (Socket *link = Socket::instance())
        link->write(Data::Response(Data::ToothVisitType, QVariant::fromValue(list), QString()).toVariant());
}

// ---- schedule pushes, split and history ----

void Calendar::refreshTimeSlots(const Data::Response &response)
{
    // The log text is collected step by step and written once, at whichever of the two ends the
    // method reaches.
    QString line = QStringLiteral("Refreshing calendar;");
    // The local tables take the new data even when no shown doctor is concerned, so they are right
    // when that doctor is shown later. A response of another type is ignored.
    if (response.type() == Data::WorkScheduleTimeSlotsListType)
        CreateTables::createWorkScheduleTimeSlotList(response);
    else if (response.type() == Data::WorkScheduleTimeSlotsNotesListType)
        CreateTables::createWorkScheduleTimeSlotNoteList(response);
    else
        return;
    line += QStringLiteral(" %1 docs in view;").arg(m_doctors.size());
    const auto shown = [this](int id) {
        for (const Data::User &doctor : qAsConst(m_doctors)) {
            if (int(doctor.id()) == id)
                return true;
        }
        return false;
    };
    bool affected = false;
    const QVariantMap parameters = response.parameters();
    // The scope comes in three forms: one doctor in "userId", several in "multiUsers", or neither,
    // which means the whole list and so always concerns the grid.
    if (parameters.contains(QStringLiteral("userId"))) {
        const int id = parameters.value(QStringLiteral("userId")).toInt();
        line += QStringLiteral(" User affected: %1 ;").arg(parameters.value(QStringLiteral("userId")).toString());
        if (shown(id)) {
            affected = true;
            line += QStringLiteral(" doc %1 included in response;").arg(id);
        }
    } else if (parameters.contains(QStringLiteral("multiUsers"))) {
        const QStringList users = parameters.value(QStringLiteral("multiUsers")).toStringList();
        line += QStringLiteral(" Users affected: %1 ;").arg(users.join(QLatin1Char(',')));
        // One shown doctor is enough, so the search stops at the first match.
        for (const QString &text : users) {
            bool number = false;
            const int id = text.toInt(&number);
            // Entries that are no numbers name nobody.
            if (number && shown(id)) {
                affected = true;
                line += QStringLiteral(" doc %1 included in response;").arg(id);
                break;
            }
        }
    } else {
        line += QStringLiteral(" Recieved whole list;");
        affected = true;
    }
    if (!affected) {
        line += QStringLiteral(" Does not affect current scope, ignoring;");
        qDebug().noquote() << line;
        return;
    }
    line += QStringLiteral(" Affects scope, refreshing view;");
    qDebug().noquote() << line;
    // The order matters: the selection refers to the old contents and goes first, then the model
    // is loaded, and the spans are worked out from the loaded notes.
    clearSelection();
    m_model->loadTimeSlots(response.type());
    restoreSpans();
    reset();
}

// There is no test for the shown doctors here: each successful response reloads the grid. A failed
// one leaves the tables and the grid as they were.
void Calendar::refreshWorkList(const Data::Response &response)
{
    if (response.status() != Data::StatusSuccess)
        return;
    CreateTables::createWorkScheduleList(response);
    m_model->loadWorkList();
    restoreSpans();
    reset();
}

void Calendar::markSpecificWorkSchedule(const QModelIndex &start, const QModelIndex &end, const QString &typeText,
                                        Data::WorkScheduleItem::Types type)
{
    // The rows are saved for one doctor and one date, both taken from the column, so a range over
    // several columns is refused.
    if (!start.isValid() || !end.isValid() || start.column() != end.column())
        return;
    const int column = start.column();
    const Data::User doctor = doctorAt(column);
    Data::WorkScheduleItemList rows;
    for (int row = start.row(); row <= end.row(); ++row) {
        Data::WorkScheduleItem item;
        item.setClinicId(quint16(Socket::clinic().id()));
        item.setUserId(quint16(doctor.id()));
        item.setType(type);
        item.setDate(m_model->dateAt(column));
        // This field holds the date as year-month-day text here, not the number of a weekday.
        item.setWeekDay(m_model->dateAt(column).toString(Qt::ISODate).toLatin1());
        item.setTime(m_model->rowTime(row));
        // The block's text heads its first row only.
        item.setText(row == start.row() ? typeText : QString());
        rows.append(item);
    }
    // The grid shows the new rows at once; then they are sent. Without a connection the change
    // stays in the grid only.
    m_model->setWorkItems(rows);
    if (Socket *link = Socket::instance()) {
        Data::Response record(Data::WorkScheduleListType, QVariant::fromValue(rows), QString());
        record.setParameter(QStringLiteral("userId"), doctor.id());
        link->write(record.toVariant());
    }
}

// Halves the visit of the command cell and turns the rows it gives up back into work time. With
// one unit per row, a visit of 4 units at row 10 ends in row 13; it keeps rows 10 and 11, and rows
// 12 and 13 are marked.
void Calendar::splitSlot()
{
    const QModelIndex cell = commandCell();
    Data::Appoint appoint = visitAt(cell);
    if (appoint.appId() == 0)
        return;
    const QModelIndex start = m_model->indexOf(appoint).isValid() ? m_model->indexOf(appoint) : cell;
    // Counted with the old length, as is the last row below; after the length is halved the old
    // end could no longer be worked out.
    const int rows = m_model->rowsOf(appoint);
    // Both are tested because units and grid rows are different measures: a visit of two units can
    // still fill a single row, and then no row would become free.
    if (appoint.appLength() < 2 || rows < 2) {
        showSimpleError(tr("Visiit on poolitamiseks liiga lühike."), tr("Viga"));
        return;
    }
    const QModelIndex last = m_model->index(start.row() + rows - 1, start.column());
    const Data::WorkScheduleItem entry = m_model->workAt(last);
    // An odd length leaves the larger part with the visit: 5 units become 3, and 4 become 2.
    appoint.setAppLength(quint8((appoint.appLength() + 1) / 2));
    appoint.setChangedBy(quint16(Socket::user().id()));
    appoint.setAction(3);
    AppointManager::instance()->write(appoint);
    // rowsOf now sees the new length, so this is the first row after the shortened visit.
    const QModelIndex first = m_model->index(start.row() + m_model->rowsOf(appoint), start.column());
    // The freed rows get the type and text that the visit's last row had in the schedule, and only
    // when that type is one of the work types.
    if (m_workTypes.contains(int(entry.type())))
        markSpecificWorkSchedule(first, last, entry.text(), entry.type());
}

void Calendar::showSlotHistory()
{
    const QModelIndex cell = commandCell();
    if (!cell.isValid())
        return;
    const Data::Appoint appoint = visitAt(cell);
    // For a visit the history is asked by the visit's own date, start and doctor, so each of its
    // rows gives the same list; a free cell is asked by its own row and column.
    const bool visit = appoint.appId() != 0;
    Data::Request request(Data::TimeSlotHistoryType, QString());
    request.setParameter(QStringLiteral("clinicID"), Socket::clinic().id());
    request.setParameter(QStringLiteral("date"), visit ? appoint.appDate() : m_model->dateAt(cell.column()));
    request.setParameter(QStringLiteral("time"), visit ? appoint.appStart() : m_model->rowTime(cell.row()));
    request.setParameter(QStringLiteral("doctorID"), visit ? int(appoint.appDoc()) : int(doctorAt(cell.column()).id()));
    // Stays empty without a connection or a usable answer; the window then opens with an empty
    // table.
    Data::StringMapList history;
    if (Socket *link = Socket::instance())
        history = link->wait(request, 5000).data().value<Data::StringMapList>();

    auto *table = new QTableWidget(history.size(), 9);
    table->setObjectName(QStringLiteral("history"));
    table->setHorizontalHeaderLabels({tr("Tegevus"), tr("Visiidi kuupäev"), tr("Kestus"), tr("Arst"), tr("Patsient"), tr("Visiidi looja"),
                                      tr("Visiidi kustutaja"), tr("Loodud kuupäev"), tr("Kustutatud kuupäev")});
    table->verticalHeader()->hide();
    table->setMinimumSize(850, 300);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int column : {1, 7, 8})
        table->setColumnWidth(column, 145);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The stored length is in units of the firm's interval: 3 units of 15 show as 45min.
    const int unit = Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
    for (int row = 0; row < history.size(); ++row) {
        const Data::StringMap &entry = history.at(row);
        // "I" is shown as added and "D" as deleted; any other code counts as a change.
        const QString action = entry.value(QStringLiteral("action"));
        // The order has to match the column headings set above.
        const QStringList cells{
            action == QLatin1String("I") ? tr("Lisamine") : action == QLatin1String("D") ? tr("Kustutamine") : tr("Muutmine"),
            QStringLiteral("%1 %2").arg(entry.value(QStringLiteral("appDate")), entry.value(QStringLiteral("appStart"))),
            tr("%1min").arg(int(quint16(entry.value(QStringLiteral("appLength")).toInt())) * unit),
            entry.value(QStringLiteral("doctorName")),
            entry.value(QStringLiteral("patientName")),
            entry.value(QStringLiteral("createdByUsername")),
            entry.value(QStringLiteral("deletedByUsername")),
            entry.value(QStringLiteral("cTime")),
            entry.value(QStringLiteral("dTime"))};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    QMessageBox box(QMessageBox::NoIcon, tr("Ajalugu"), QString(), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("slotHistory"));
    // The table takes its place in the message box's own grid layout, which also makes the box its
    // parent, so it is deleted with the box.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(table, 1, 1);
    box.exec();
}

// ---- bills ----

void Calendar::payApp()
{
    const QModelIndex cell = commandCell();
    const AppointHooks &hooks = AppointHooks::installed();
    if (!cell.isValid() || !hooks.payBills)
        return;
    // The function may be called after the calendar is gone; the guarded pointer is null then and
    // the payment changes nothing here.
    QPointer<Calendar> self(this);
    hooks.payBills(this, visitAt(cell), [self](const Data::Appoint &appoint, const QList<int> &paid) {
        if (self)
            self->updateBillAppStatus(appoint, paid);
    });
}

// Payments from an editor opened elsewhere are treated like those from payApp.
void Calendar::visitBillsPaid(const Data::Appoint &visit, const QList<int> &billIds)
{
    updateBillAppStatus(visit, billIds);
}

// Finds out from the server which visits the paid bills belong to and sets those in the grid to
// status 5, the one quickBill uses for a paid bill. A visit the grid does not hold changes
// nothing.
void Calendar::updateBillAppStatus(const Data::Appoint &appoint, const QList<int> &billsPaid)
{
    if (!m_model->indexOf(appoint).isValid())
        return;
    bool found = false;
    QList<quint32> others;
    for (int billId : billsPaid) {
        if (!Socket::instance())
            break;
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), billId);
        const Data::BillList bills = Socket::instance()->wait(request, 5000).data().value<Data::BillList>();
        if (bills.isEmpty() || bills.first().rows().isEmpty())
            continue;
        // The first row of a bill decides which visit it belongs to. Bills that cannot be fetched
        // or have no rows are passed over.
        const quint32 visit = bills.first().rows().first().visitID().toUInt();
        if (visit == appoint.appId())
            found = true;
        else if (!others.contains(visit))
            others << visit;
    }
    const int status = appoint.appStatusId();
    // Visits with status 7, 8 or below 2 are left alone, and in that case the patient's other
    // visits stay unchanged too.
    if (appoint.appId() == 0 || status == 8 || status == 7 || status < 2 || billsPaid.isEmpty())
        return;
    if (found)
        pushVisit(appoint, 5, 3);
    const QHash<QModelIndex, Data::Appoint> visits = m_model->appoints();
    for (const Data::Appoint &other : visits) {
        // Besides the visits named by the bills, the patient's other visits of that day with other
        // doctors become paid when they have status 4, the one for an approved bill with payor 1.
        const bool sameDayOther = other.appId() != appoint.appId() && other.patientId() == appoint.patientId()
            && other.appDate() == appoint.appDate() && other.appDoc() != appoint.appDoc() && other.appStatusId() == 4;
        if (others.contains(other.appId()) || sameDayOther)
            pushVisit(other, 5, 3);
    }
}

// Opens the editor for a sales bill of the visit and afterwards sets the visit's status from the
// state of the saved bill.
void Calendar::quickBill()
{
    const QModelIndex cell = commandCell();
    const AppointHooks &hooks = AppointHooks::installed();
    if (!cell.isValid() || !hooks.billEditor)
        return;
    Data::Appoint visit = visitAt(cell);
    if (visit.appId() == 0 || visit.patientId() == 0)
        return;
    // The editor gets the patient as the patient list has it now, not the copy in the visit.
    visit.setAppPat(refreshed(visit.appPat()));
    Data::Bill bill;
    bill.setType(Data::Bill::SalesBill);
    bill = hooks.billEditor(this, visit, bill, true, Data::BillRowList());
    // Only a bill the user saved moves the visit: the editor names its patient in a new bill from
    // the start, so an editor closed without saving leaves a bill with a patient and no id.
    if (bill.billId() == 0)
        return;
    // The status follows the bill as the server stored it. Unless exactly one bill comes back, the
    // one the editor returned is used.
    if (Socket::instance()) {
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), bill.billId());
        const Data::BillList stored = Socket::instance()->wait(request, 10000).data().value<Data::BillList>();
        if (stored.size() == 1)
            bill = stored.first();
    }
    if (bill.patient().id() == 0)
        return;
    int status = visit.appStatusId();
    // An open bill gives 3, a paid one 5; an approved one gives 4 when its payor is 1 and 8
    // otherwise. Any other state keeps the visit's status, and the next test then ends the method.
    switch (bill.status().status()) {
    case Data::BillOpen: status = 3; break;
    case Data::BillApproved: status = int(bill.payor()) == 1 ? 4 : 8; break;
    case Data::BillPaid: status = 5; break;
    default: break;
    }
    if (status == visit.appStatusId() || visit.appStatusId() == 7)
        return;
    // The visit may have changed while the editor was open, so it is read again, and the new
    // status goes onto the fresh data. If the cell now holds something else, the earlier copy is
    // used.
    const Data::Appoint now = visitAt(cell);
    if (now.appId() == visit.appId())
        visit = now;
    pushVisit(visit, status, 5);
}

// ---- the windows a visit opens ----

Data::Patient Calendar::patInfo(bool extended, bool edit)
{
    const QModelIndex cell = commandCell();
    const Data::Appoint visit = visitAt(cell);
    if (!cell.isValid() || visit.appId() == 0)
        return Data::Patient();
    auto *card = new PatientDialog(parentWidget());
    card->setObjectName(QStringLiteral("visitPatientCard"));
    Q_UNUSED(extended)
    card->setAddVisitOffered(false);
    card->setPatient(refreshed(visit.appPat()), edit, false);
    if (AppointHooks::installed().documentsPanel)
        AppointHooks::installed().documentsPanel(card, visit);
    // The card deletes itself when it is closed; the calendar keeps no pointer to it.
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
    return card->patient();
}

void Calendar::toothInfo(bool useContextIndex)
{
    QModelIndex cell = currentIndex();
    if (!cell.isValid() && !(useContextIndex && m_contextIndex.isValid()))
        return;
    // The top-left cell may be current without a choice by the user, so the cell of the context
    // menu goes before it. With useContextIndex false only the current cell counts.
    if ((!cell.isValid() || (cell.row() == 0 && cell.column() == 0)) && useContextIndex && m_contextIndex.isValid())
        cell = m_contextIndex;
    Data::Appoint visit = visitAt(cell);
    visit.setAppPat(refreshed(visit.appPat()));
    if (visit.appId() != 0 && visit.patientId() != 0 && AppointHooks::installed().openToothDialog)
        AppointHooks::installed().openToothDialog(visit);
}

// Prints a notice for the visit from one of the templates: a single one is taken at once, from two
// on the user chooses.
void Calendar::printNotice()
{
    const QModelIndex cell = commandCell();
    const Data::Appoint visit = visitAt(cell);
    const AppointHooks &hooks = AppointHooks::installed();
    if (!cell.isValid() || visit.appId() == 0 || visit.patientId() == 0 || !hooks.documents || !hooks.print)
        return;
    const QList<Data::Document> templates = hooks.documents(4);
    Data::Document chosen = templates.isEmpty() ? Data::Document() : templates.first();
    if (templates.size() >= 2) {
        QMessageBox box(QMessageBox::NoIcon, tr("Teatise printimine"), tr("Vali dokument"), QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("noticeChoice"));
        auto *table = new QTableWidget(templates.size(), 1, &box);
        table->setObjectName(QStringLiteral("templates"));
        table->setMinimumSize(200, 150);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setHorizontalHeaderLabels({tr("Nimi")});
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        for (int row = 0; row < templates.size(); ++row)
            table->setItem(row, 0, new QTableWidgetItem(templates.at(row).titleText()));
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(table, 1, 1);
        if (box.exec() != QMessageBox::Ok || table->selectionModel()->selectedRows().isEmpty())
            return;
        // The table was filled in the order of the list, so the selected row is also the position
        // of the template.
        chosen = templates.at(table->selectionModel()->selectedRows().first().row());
    }
    // Ends here too when there was no template at all, since the empty document has no text.
    if (chosen.text().isEmpty())
        return;
    // Without a function that fills templates, the text is printed as it stands.
    const QString text = hooks.fillDocumentTemplate
        ? hooks.fillDocumentTemplate(chosen.text(), visit.appClinicId(), visit.appDoc(), uint(visit.patientId()), visit)
        : chosen.text();
    hooks.print(13, text);
}

void Calendar::radiologyStudy()
{
    const QModelIndex cell = commandCell();
    const Data::Appoint visit = visitAt(cell);
    const AppointHooks &hooks = AppointHooks::installed();
    // Whether an order is offered is asked only once the cell is known to hold a visit.
    if (cell.isValid() && visit.appId() != 0 && hooks.radiologyOrderOffered())
        hooks.orderRadiology(this, visit);
}

void Calendar::sendMessageToDoctor()
{
    const QModelIndex cell = commandCell();
    if (!cell.isValid() || !AppointHooks::installed().notifyUser)
        return;
    const Data::Appoint visit = visitAt(cell);
    AppointHooks::installed().notifyUser(this, uint(visit.patientId()), visit.appDoc());
}

void Calendar::sendSMS()
{
    const QModelIndex cell = commandCell();
    if (!cell.isValid() || !AppointHooks::installed().messagePanel)
        return;
    const Data::Appoint visit = visitAt(cell);
    // The panel gets the patient's current record beside the visit, whose own copy may be older.
    AppointHooks::installed().messagePanel(parentWidget(), refreshed(visit.appPat()), visit, {});
}

void Calendar::showEtervis()
{
    const QModelIndex cell = commandCell();
    const Data::Appoint visit = visitAt(cell);
    if (!cell.isValid() || visit.appId() == 0 || visit.patientId() == 0 || !AppointHooks::installed().healthRecords)
        return;
    AppointHooks::installed().healthRecords(this, refreshed(visit.appPat()));
}

// An empty title becomes the general error heading, so callers can pass the message alone.
void Calendar::showSimpleError(const QString &message, const QString &title)
{
    Questions::warn(nullptr, title.isEmpty() ? tr("Viga") : title, message);
}
