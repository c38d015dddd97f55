/*
 * Shows visits in a table whose rows are times and whose columns are doctors or dates, and lets
 * the user book, move, copy, resize and open them. CalendarModel holds the contents, while this
 * view keeps the row spans, column widths, hidden columns and selection in step with it. Spans and
 * the picked period refer to positions in the grid, so a change of date or doctors clears the
 * spans, gives the model its new scope and then checks the pick. The mouse handlers share one
 * state: a press stores m_pressIndex, a move m_endIndex, and the release passes the cell to
 * on_this_clicked. That method acts on m_pendingAction, the clipped visit or note, or the patient
 * being booked, and cancelPendingAction puts the whole state back to idle.
 */
#include "client/src/calendar/calendar.h"
#include "client/src/kit/secondclickguard.h"
#include "client/src/calendar/calendarheader.h"

#include "client/src/calendar/appointdeletedialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendardelegate.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/pixmaps.h"
#include "client/src/calendar/reservationcells.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/searchpatient.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>

Calendar::Calendar(QWidget *parent) : TableView(parent), m_model(new CalendarModel(this))
{
    m_delegate = new CalendarDelegate(false, this, m_model);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    // The header is replaced before its resize mode and minimum size are set, because those
    // settings belong to the header object and would go with the old one.
    setHorizontalHeader(new CalendarHeader(this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The 19-pixel floor is the calendar's own (resizeRows), not the style's.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    // The label is a child of the viewport, so showActionHint works in viewport coordinates when
    // it places it.
    m_hintLabel = new QLabel(viewport());
    m_hintLabel->setObjectName(QStringLiteral("actionHint"));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setFrameShape(QFrame::NoFrame);
    m_hintLabel->setStyleSheet(QStringLiteral(
        "background: white; font-weight: bold; border: 1px solid black; color: black; border-radius: 4px; padding:4px;"));
    m_hintLabel->hide();
    m_v2enabled = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
    m_v2fixedSize = Socket::value("WorkSchedule/v2fixedSize", Data::FirmLevel, false).toBool();
    m_offScheduleApps = Socket::value("WorkSchedule/offScheduleApps", Data::FirmLevel, true).toBool();
    // The fitter is installed only when work blocks are fixed. It captures this, so it reads
    // m_offScheduleApps at the time of each call.
    if (fixedWorkBlocks())
        m_model->setBlockFitter([this](QModelIndex &start, QModelIndex &end) { return fitToWorkBlock(start, end, m_offScheduleApps); });
    // Visits are dragged within the grid and to and from the waiting list; drops from elsewhere
    // (another program included) are refused in dragEnterEvent.
    setProperty(AppointDragSource, true);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    viewport()->setMouseTracking(true);
    m_releaseSpot = new ReleaseSpot(viewport());
    // The queued connections run the refresh from the event loop, after the code that emitted the
    // signal has returned, and not in the middle of it.
    if (Socket *link = Socket::instance()) {
        connect(link, &Socket::receivedWorkList, this, &Calendar::refreshWorkList, Qt::QueuedConnection);
        connect(link, &Socket::receivedTimeSlotList, this, &Calendar::refreshTimeSlots, Qt::QueuedConnection);
    }
    m_date = QDate::currentDate();
    m_useRooms = Socket::value("Calendar/useRooms", Data::FirmLevel, false).toBool();
    m_model->setShowRooms(m_useRooms);
    m_model->setScope(m_date, false, {});

    // Calendar::update does more than the repaint its base class namesake does: it also brings the
    // cell's span, the selection and the pick up to date.
    connect(m_model, &CalendarModel::indexChanged, this, &Calendar::update);
    // The schedule of a week arriving after its period was picked fills the grid anew.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followPick(true); });
    connect(m_model, &CalendarModel::appointDialogRequested, this, &Calendar::showAppointDialog);
    connect(this, &QAbstractItemView::clicked, this, &Calendar::visitClicked);
    connect(m_model, &CalendarModel::columnVisibilityWanted, this, &Calendar::applyColumnVisibility);
    connect(AppointManager::instance(), &AppointManager::appointListChanged, this, &Calendar::updateSatSunVisibility);
    // Dragging the border of one row resizes them all: resizeRows ignores the row number and the
    // old size and applies the new size to the whole grid.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, qOverload<int, int, int>(&Calendar::resizeRows));
    // A stored height of 0 means that none has been saved, and the rows then keep the header's
    // default until the first resize event.
    const int rowHeight = Socket::value("Calendar/rowHeight", Data::UserLevel, 0).toInt();
    if (rowHeight != 0)
        resizeRows(0, 0, rowHeight);
    // The timer exists only when the setting is on, and paintEvent uses the pointer itself as the
    // switch for drawing the line. A tick every 60000 ms is enough to move it, as times are shown
    // in minutes.
    if (Socket::value("Settings/timeLine", Data::UserLevel, false).toBool()) {
        m_timeLine = new QTimer(this);
        m_timeLine->setInterval(60000);
        connect(m_timeLine, &QTimer::timeout, this, &Calendar::timerSlot);
        m_timeLine->start();
    }
}

int Calendar::defaultInterval()
{
    return calendarInterval();
}

QString Calendar::statusColor(int statusCode, const QString &defaultColour)
{
    return calendarStatusColor(statusCode, defaultColour);
}

// Gives an invalid QColor when the query fails or the code has no row, so callers have to test
// isValid before painting with it.
QColor Calendar::appStatusColor(int statusCode)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT `desc3` FROM appStatus WHERE `code`=? LIMIT 1"));
    query.addBindValue(statusCode);
    if (!query.exec() || !query.next())
        return QColor();
    return QColor(statusColor(statusCode, query.value(0).toString()));
}

QDate Calendar::toDate() const
{
    return m_weekView ? m_date.addDays(7) : m_date;
}

Data::User Calendar::doctorAt(int column) const
{
    return m_model->doctorAt(column);
}

QDate Calendar::dateAt(int column) const
{
    return m_model->dateAt(column);
}

int Calendar::columnCount() const
{
    return m_model->columnCount();
}

// The model's hash has no order of its own, so the copy is sorted by date and then by start time.
// Visits with the same date and start may come in either order, as std::sort does not keep equal
// elements in place.
Data::AppointList Calendar::appointments() const
{
    const QHash<QModelIndex, Data::Appoint> cells = m_model->appoints();
    Data::AppointList list = cells.values();
    std::sort(list.begin(), list.end(), [](const Data::Appoint &a, const Data::Appoint &b) {
        return qMakePair(a.appDate(), a.appStart()) < qMakePair(b.appDate(), b.appStart());
    });
    return list;
}

int Calendar::rowOf(const QTime &time) const
{
    return m_model->rowOf(time);
}

bool Calendar::concealPatients() const
{
    return m_delegate->concealsPatients();
}

// ---- geometry ----

void Calendar::fitColumns(int count)
{
    // The row header and a visible scroll bar take their share of the width first, and the columns
    // divide what is left.
    int available = width() - verticalHeader()->width();
    if (verticalScrollBar()->isVisible())
        available -= verticalScrollBar()->width();
    // A week view without the workFav/SatSun setting divides the width by the full count.
    // Otherwise hidden columns are left out, so that the visible ones fill the space.
    int shown = count;
    if (!m_weekView || Socket::value("workFav/SatSun", Data::UserLevel, false).toBool()) {
        shown = 0;
        for (int column = 0; column < count; ++column)
            shown += !isColumnHidden(column);
    }
    // With no column to show, the division below would be by zero.
    if (shown == 0 || count <= 0)
        return;
    // The columns share the width evenly but stay at least 100 pixels wide, beyond which the grid
    // scrolls sideways. With 1000 pixels, 8 columns get 125 each, while 12 would get 83 and are
    // raised to 100.
    const int columnWidth = qMax(available / shown, 100);
    // Hidden columns are set as well: Qt keeps the width of a hidden section and uses it once the
    // section is shown again.
    for (int column = 0; column < count; ++column)
        setColumnWidth(column, columnWidth);
    if (auto *header = qobject_cast<CalendarHeader *>(horizontalHeader())) {
        header->refit();
        updateGeometries();
    }
}

// Takes the arguments of sectionResized, of which only the new size counts. The height is raised
// until the rows fill the widget, then to the floor of 19. With 40 rows in 1000 pixels, a wish of
// 20 covers 800 and becomes 25; with 96 rows, a wish of 10 stays 10 after the division and ends at
// 19.
void Calendar::resizeRows(int, int, int newSize)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    int height = newSize;
    if (rows * height < this->height())
        height = this->height() / rows;
    height = qMax(height, 19);
    {
        // Without the blocker each setRowHeight would emit sectionResized, which is connected to
        // this method, and the loop would call itself again.
        QSignalBlocker blocker(verticalHeader());
        verticalHeader()->setDefaultSectionSize(height);
        for (int row = 0; row < rows; ++row)
            setRowHeight(row, height);
    }
    // The height stored is the one applied, after stretching and the floor, and it is written only
    // when it differs from the setting, so that repeated resize events with the same result send
    // nothing.
    if (Socket *link = Socket::instance()) {
        if (Socket::value("Calendar/rowHeight", Data::UserLevel, 0).toInt() != height)
            link->setValue("Calendar/rowHeight", Data::UserLevel, height);
    }
}

void Calendar::resetRowHeight()
{
    resizeRows(0, 0, 19);
}

// Widths and heights both depend on the widget's size and are worked out anew here. With no saved
// height, 0 is passed on, which resizeRows turns into the height that fills the view, or into 19.
void Calendar::resizeEvent(QResizeEvent *event)
{
    fitColumns(m_model->columnCount());
    resizeRows(0, 0, Socket::value("Calendar/rowHeight", Data::UserLevel, 0).toInt());
    QTableView::resizeEvent(event);
}

// A visit's first row is told by the type of the cell's UserRole value, which update relies on
// too. The span code uses this to tell a start from a row that is merely covered.
bool Calendar::visitStartsAt(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::UserRole).userType() == qMetaTypeId<Data::Appoint>();
}

// Gives the cell its span without letting two spans of a column overlap, which QTableView does not
// allow. If visit A covers rows 4 to 9 and B starts at row 7, A ends up with 3 rows, whichever of
// the two is set first.
void Calendar::setSpanIfChanged(int row, int column, int rowSpan, int columnSpan)
{
    // A visit that runs past the last row is cut at the end of the grid.
    rowSpan = qMin(rowSpan, m_model->rowCount() - row);
    // Visits of one column may overlap (a drop onto another's continuation row is taken), and
    // spans may not: a visit's span ends where the next one begins, and one begun inside an
    // earlier visit's span cuts that span short, so that both are shown in whatever order they come.
    for (int below = row + 1; below < row + rowSpan; ++below) {
        if (visitStartsAt(below, column)) {
            rowSpan = below - row;
            break;
        }
    }
    for (int above = row - 1; above >= 0; --above) {
        // rowSpan also answers for cells in the middle of a span, with the size of the span
        // covering them. A cell of 1 by 1 therefore proves that no span from further up reaches
        // this row, and the search can end.
        if (this->columnSpan(above, column) == 1 && this->rowSpan(above, column) == 1)
            break;
        if (visitStartsAt(above, column)) {
            // The earlier span is shortened before the new one is set below, because QTableView
            // refuses a span that starts inside another.
            if (above + this->rowSpan(above, column) > row)
                setSpan(above, column, row - above, 1);
            break;
        }
    }
    // Qt rejects a 1 by 1 span on a cell that has none and prints a warning, so that case ends
    // here, as does a row outside the grid, where the cut above leaves less than one row.
    if (rowSpan < 1 || (rowSpan == 1 && columnSpan == 1 && this->rowSpan(row, column) == 1 && this->columnSpan(row, column) == 1))
        return;
    if (this->rowSpan(row, column) != rowSpan || this->columnSpan(row, column) != columnSpan)
        setSpan(row, column, rowSpan, columnSpan);
}

// Builds all spans anew from the model. The hashes are walked in no fixed order, which works
// because setSpanIfChanged gives the same result whatever order the visits come in.
void Calendar::restoreSpans()
{
    clearSpans();
    fitColumns(m_model->columnCount());
    const QHash<QModelIndex, Data::Appoint> apps = m_model->appoints();
    for (auto it = apps.constBegin(); it != apps.constEnd(); ++it) {
        const int rows = m_model->rowsOf(it.value());
        if (rows > 1 && it.key().isValid())
            setSpanIfChanged(it.key().row(), it.key().column(), rows, 1);
    }
    const QHash<QModelIndex, Data::WorkScheduleTimeSlotNote> notes = m_model->slotNotes();
    for (auto it = notes.constBegin(); it != notes.constEnd(); ++it) {
        const Data::WorkScheduleTimeSlotNote &note = it.value();
        const int rows = noteRowCount(note);
        // A note a reload stored in its start cell only; the rows below repeat it after an edit.
        if (rows > 1 && it.key().isValid() && m_model->slotNoteAt(m_model->index(it.key().row() - 1, it.key().column())).id() != note.id())
            setSpanIfChanged(it.key().row(), it.key().column(), rows, 1);
    }
}

// Brings one cell in line with the model after its contents changed: a visit gets its span, a note
// keeps the one it has, and anything else goes back to a single row.
void Calendar::update(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The rectangle is repainted with the old span first; the visit branch repaints it again after
    // the span is set, since the two areas may differ in height.
    viewport()->update(visualRect(index));
    const QVariant value = m_model->data(index, Qt::UserRole);
    if (value.userType() == qMetaTypeId<Data::Appoint>()) {
        setSpanIfChanged(index.row(), index.column(), m_model->rowsOf(value.value<Data::Appoint>()), 1);
        viewport()->update(visualRect(index));
        return;
    }
    // A slot note keeps the span of its rows.
    if (value.userType() == qMetaTypeId<Data::WorkScheduleTimeSlotNote>())
        return;
    // The visit has left (moved, cancelled): the cell is its time slot or work entry again, one
    // row high and no longer chosen, so it shows as free at once. The choice goes with a cell
    // that holds nothing too.
    if (rowSpan(index.row(), index.column()) != 1 || columnSpan(index.row(), index.column()) != 1)
        setSpan(index.row(), index.column(), 1, 1);
    const QModelIndex picked = pickedCell();
    // Whether the pick was selected has to be noted before clearSelection, after which it could no
    // longer be told.
    const bool pickChosen = picked.isValid() && selectionModel() && selectionModel()->isSelected(picked);
    if (value.isNull() || (selectionModel() && selectionModel()->isSelected(index)))
        clearSelection();
    // The picked period stays the chosen one: its own cell got its schedule, or another cell
    // emptied after it took the choice with it.
    if (index == picked || (pickChosen && !selectionModel()->isSelected(picked)))
        followPick(false);
}

// In week view, hides Saturday or Sunday when the model holds no visit on that day. Without the
// workFav/SatSun setting the columns are left as they are.
void Calendar::updateSatSunVisibility()
{
    if (!Socket::value("workFav/SatSun", Data::UserLevel, false).toBool())
        return;
    bool saturday = false;
    bool sunday = false;
    const QHash<QModelIndex, Data::Appoint> apps = m_model->appoints();
    for (const Data::Appoint &appoint : apps) {
        saturday = saturday || appoint.appDate().dayOfWeek() == 6;
        sunday = sunday || appoint.appDate().dayOfWeek() == 7;
        if (saturday && sunday)
            break;
    }
    // The columns follow the dates from m_date on, and Qt counts Monday as 1 and Sunday as 7. If
    // m_date is a Wednesday (3), Saturday is column 3 and Sunday column 4. If it is a Sunday,
    // Saturday comes out as -1 and is skipped.
    const int dayOfWeek = m_date.dayOfWeek();
    const int saturdayColumn = 6 - dayOfWeek;
    const int sundayColumn = 7 - dayOfWeek;
    // Outside the week view the second argument is false, so the call shows a column that an
    // earlier week had hidden.
    if (saturdayColumn >= 0)
        setColumnHidden(saturdayColumn, m_weekView && !saturday);
    if (sundayColumn >= 0)
        setColumnHidden(sundayColumn, m_weekView && !sunday);
    fitColumns(m_model->columnCount());
}

// Takes one flag per column; columns past the end of the list keep their state. The widths are
// fitted again only if a column really changed, as the space is shared among the visible ones.
void Calendar::applyColumnVisibility(const QVector<bool> &visible)
{
    bool changed = false;
    for (int column = 0; column < visible.size(); ++column) {
        if (isColumnHidden(column) == !visible.at(column))
            continue;
        setColumnHidden(column, !visible.at(column));
        changed = true;
    }
    if (changed)
        fitColumns(m_model->columnCount());
}

// ---- what is shown ----

void Calendar::doctorsChanged(const Data::UserList &list, bool weekView, const QStringList &texts)
{
    // The spans are cleared before setScope, because they are tied to row and column numbers that
    // stand for other cells afterwards. The pick is checked after it, since it has to be looked up
    // in the new scope.
    m_doctors = list;
    m_doctorTexts = texts;
    m_weekView = weekView;
    clearSpans();
    m_model->setScope(m_date, weekView, list);
    dropPickOutOfView();
    // A week may have left its weekend columns hidden, and in day view those same column numbers
    // belong to doctors.
    if (!weekView) {
        for (int column = 0; column < m_model->columnCount(); ++column)
            showColumn(column);
    }
}

// Keeps the texts given last, for callers that change only the doctors or the kind of view.
void Calendar::doctorsChanged(const Data::UserList &list, bool weekView)
{
    doctorsChanged(list, weekView, m_doctorTexts);
}

// Moves the grid to another date. The model needs its scope before it loads, and the spans are
// rebuilt last of all, from the visits it then holds.
void Calendar::setDateCalendar(const QDate &date)
{
    m_date = date;
    clearSpans();
    m_model->setScope(date, m_weekView, m_doctors);
    dropPickOutOfView();
    clearSelection();
    m_model->loadWorkList();
    m_model->loadTimeSlots(0);
    restoreSpans();
    // Every column is shown first, because the weekend falls on other column numbers when the date
    // changes; updateSatSunVisibility then hides those that apply now.
    for (int column = 0; column < m_model->columnCount(); ++column)
        showColumn(column);
    updateSatSunVisibility();
}

void Calendar::setHideDoctors(bool hide)
{
    m_hideDoctors = hide;
    m_model->setHideDoctors(hide);
}

void Calendar::setConcealPatients(bool conceal)
{
    m_delegate->setConcealPatients(conceal);
    restoreSpans();
    viewport()->update();
}

// Picks a period by doctor, date and start time. The Appoint built here serves as the key to find
// the cell, and nothing happens if the period is outside the current view.
void Calendar::showCell(const QDate &date, const QTime &time, int doctorId)
{
    Data::Appoint appoint;
    appoint.setAppDoc(quint16(doctorId));
    appoint.setAppDate(date);
    appoint.setAppStart(time);
    const QModelIndex cell = m_model->indexOf(appoint);
    if (!cell.isValid())
        return;
    m_model->updateApp(appoint, cell);
    // The pick is kept as an Appoint and not as a model index, so it can be found again after the
    // model is reset. followPick then does that lookup itself.
    m_picked = appoint;
    followPick(true);
}

QModelIndex Calendar::pickedCell() const
{
    // A doctor id of 0 marks that nothing is picked.
    return m_picked.appDoc() != 0 ? m_model->indexOf(m_picked) : QModelIndex();
}

// Selects the picked cell again and, if asked, scrolls it to the middle. It does nothing when
// there is no pick or the period is not in the grid, so the modelReset connection can call it each
// time.
void Calendar::followPick(bool centre)
{
    const QModelIndex cell = pickedCell();
    if (!cell.isValid())
        return;
    if (centre)
        scrollTo(cell, QAbstractItemView::PositionAtCenter);
    // Marked, so that the eye finds the period among the week's cells.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    // The picked cell stands in for a cell pressed with the mouse, with no drag end yet.
    m_pressIndex = cell;
    m_endIndex = QModelIndex();
    viewport()->update();
}

// Forgets a pick the new scope does not show. If it were kept, a later reset with that period in
// view would scroll the grid back to it.
void Calendar::dropPickOutOfView()
{
    if (m_picked.appDoc() != 0 && !pickedCell().isValid())
        m_picked = Data::Appoint();
}

// Maps each reason's code to its text. The map is emptied first, so a failed query leaves it empty
// and not with old reasons.
void Calendar::getDeleteReasons()
{
    m_deleteReasons.clear();
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT code, desc1 FROM appDReasons")))
        return;
    while (query.next())
        m_deleteReasons.insert(query.value(0).toInt(), query.value(1).toString());
}

// ---- pending actions and the mouse ----

void Calendar::cancelPendingAction()
{
    // The main window sets the add-visit pointer itself: that mode ends with the plain pointer too.
    if (m_pendingAction != 0 || addVisitMode) {
        viewport()->unsetCursor();
        // The empty text is the counterpart of the label that startBooking sends with the same
        // signal.
        emit setVisitCursor(QString());
    }
    pendingPatient = Data::Patient();
    addVisitMode = false;
    m_sourceIndex = QModelIndex();
    // A visit or note whose end is being chosen is shown row by row, so its span is put back here.
    // The length is read from the model at this moment, so the span fits both a finished and an
    // abandoned change. This must come before m_resizeIndex is cleared.
    if (m_resizeIndex.isValid()) {
        const Data::Appoint resized = m_model->appointAt(m_resizeIndex, false, QDate(), 0);
        const Data::WorkScheduleTimeSlotNote note = m_model->slotNoteAt(m_resizeIndex);
        if (resized.appId() != 0)
            setSpanIfChanged(m_resizeIndex.row(), m_resizeIndex.column(), m_model->rowsOf(resized), 1);
        else if (note.id() != 0 && noteRowCount(note) > 1
                 && m_model->slotNoteAt(m_model->index(m_resizeIndex.row() + 1, m_resizeIndex.column())).id() != note.id())
            setSpanIfChanged(m_resizeIndex.row(), m_resizeIndex.column(), noteRowCount(note), 1);
        m_resizeIndex = QModelIndex();
    }
    m_hintLabel->hide();
    m_clipAppoint = Data::Appoint();
    m_clipNote = Data::WorkScheduleTimeSlotNote();
    // Further calls find nothing left to undo, so this may be called when no action is pending.
    m_pendingAction = 0;
    clearSelection();
}

// Builds the hint from the cell under the pointer at the time of the call, not from a mouse event.
// Outside the cells it returns the text already shown.
QString Calendar::actionHintText() const
{
    const QModelIndex hovered = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    if (!hovered.isValid())
        return m_hintLabel->text();
    const QString time = m_model->rowTime(hovered.row()).toString(QStringLiteral("hh:mm"));
    const QString doctor = doctorAt(m_sourceIndex.isValid() ? m_sourceIndex.column() : hovered.column()).displayName(false);
    if (addVisitMode && pendingPatient.id() != 0)
        return tr("Vali visiidi algus: ") + doctorAt(hovered.column()).displayName(false) + QLatin1Char(' ') + time + QStringLiteral(" - ")
            + pendingPatient.fullName(false);
    // Action 2 moves and 3 copies, with the id of m_clipNote telling a note from a visit; 4
    // chooses a new end. Any other value describes the hovered cell.
    switch (m_pendingAction) {
    case 2:
    case 3:
        if (m_clipNote.id() == 0)
            return (m_pendingAction == 2 ? tr("Visiidi liigutamine: ") : tr("Visiidi kopeerimine: ")) + doctor + QLatin1Char(' ') + time
                + QStringLiteral(" - ") + m_clipAppoint.appPat().fullName(false);
        return (m_pendingAction == 2 ? tr("Knopka liigutamine: ") : tr("Knopka kopeerimine: ")) + doctor + QLatin1Char(' ') + time;
    case 4:
        return tr("Vali visiidi lõpp: ") + m_model->rowTime(m_resizeIndex.row()).toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ")
            + time;
    default: {
        // In week view the column is named by its date, otherwise by its doctor.
        QString text = QStringLiteral("%1 %2").arg(
            m_weekView ? QLocale().toString(m_model->dateAt(hovered.column()), QStringLiteral("dd.MMM")) : doctorAt(hovered.column()).displayName(false),
            time);
        const Data::WorkScheduleTimeSlotNote note = m_model->slotNoteAt(hovered);
        // The room is added only where there is no note. A note without text adds nothing, not
        // even the room.
        if (note.id() == 0) {
            const QString room = m_model->roomAt(hovered);
            if (!room.isEmpty())
                text += tr("\nRuum: %1").arg(room);
        } else if (!note.note().isEmpty()) {
            text += QStringLiteral("\n%1").arg(note.note());
        }
        return text;
    }
    }
}

void Calendar::showActionHint(const QString &text)
{
    // Outside the cells, and with no text given, the hint stays as it is.
    if (!indexAt(viewport()->mapFromGlobal(QCursor::pos())).isValid() && text.isEmpty())
        return;
    m_hintLabel->setText(text.isEmpty() ? actionHintText() : text);
    m_hintLabel->adjustSize();
    // The label gets at least 6 pixels for each character, so a text of 30 characters is 180 or
    // more wide.
    m_hintLabel->setMinimumWidth(6 * m_hintLabel->text().size());
    // The size is adjusted a second time because the first call was still bound by the minimum
    // width of the previous text; a short hint after a long one would otherwise stay too wide.
    m_hintLabel->adjustSize();
    // Beside the pointer, but whole: near the last column or the bottom it turns back into the view.
    QPoint at = viewport()->mapFromGlobal(QCursor::pos()) + QPoint(70, 20);
    // In a viewport 800 wide, a label of 200 with the pointer at 700 would start at 770 and is
    // moved back to 600. The outer qMax wins when the label is wider than the viewport, so that
    // the start of the text stays visible.
    at.setX(qMax(0, qMin(at.x(), viewport()->width() - m_hintLabel->width())));
    at.setY(qMax(0, qMin(at.y(), viewport()->height() - m_hintLabel->height())));
    m_hintLabel->move(at);
    m_hintLabel->setVisible(!m_hintLabel->text().isEmpty());
    m_hintLabel->raise();
}

// Carries out whatever is waiting for a click, called from mouseReleaseEvent with the pressed
// cell. The order decides: a new end first, then a clipped note, then a clipped visit, then a
// booking.
void Calendar::on_this_clicked(const QModelIndex &index)
{
    if (m_weekView && !m_doctors.isEmpty())
        emit singleDocFound(m_doctors.first());
    if (m_pendingAction == 4) {
        finishResize(index);
        return;
    }
    // A note needs only a cell without another note, whereas a visit, below, needs one with
    // neither visit nor note.
    if (m_clipNote.id() != 0 && m_model->slotNoteAt(index).id() == 0) {
        pasteTimeSlotNote();
        m_pendingAction = 0;
        return;
    }
    if (m_clipAppoint.appId() != 0 && !cellHoldsVisitOrNote(index)) {
        const QDate date = m_model->dateAt(index.column());
        const QDate now = today();
        // Pasting into the past has to be confirmed, with No as the default button. For a date of
        // the 3rd and today the 10th, the question names 7 days.
        if (date < now
            && Questions::ask(this, tr("Visiidi salvestamine"),
                              tr("Soovite lisada visiiti kuupäevale \"%1\", mis oli \"%2\" päev(a) tagasi.\nKas olete kindel, et soovite seda teha?")
                                  .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                                  .arg(date.daysTo(now)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        pasteApp();
        m_pendingAction = 0;
        return;
    }
    // m_endIndex passes on the rows dragged over, so that one gesture sets both start and length.
    if (addVisitMode && pendingPatient.id() != 0 && index.isValid() && !cellHoldsVisitOrNote(index))
        bookVisit(pendingPatient, index, m_endIndex);
}

void Calendar::startBooking(const Data::Patient &patient)
{
    // Starts booking mode: the next click on a free cell books this patient. The mode lasts until
    // bookVisit or cancelPendingAction ends it.
    pendingPatient = patient;
    const QPixmap pixmap(QStringLiteral(":/images/images/add_16x16.png"));
    viewport()->setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
    // Set before the hint is shown, as actionHintText chooses its text by this flag and the
    // pending patient.
    addVisitMode = true;
    showActionHint(QString());
    emit setVisitCursor(tr("Katkesta visiidi lisamine"));
}

void Calendar::bookVisit(const Data::Patient &given, const QModelIndex &start, const QModelIndex &end)
{
    // A copy: the pending patient that may have been given is emptied below.
    const Data::Patient patient = given;
    if (patient.id() == 0 || !start.isValid())
        return;
    // Booking is one click: the mode ends whatever the dialog's answer.
    cancelPendingAction();
    // Without a usable drag the visit covers just the start row.
    QModelIndex first = start;
    int last = start.row();
    // If the drag goes from row 10 to row 14 and a visit lies at row 13, last becomes 12.
    if (end.isValid() && end.column() == start.column() && end.row() > start.row()) {
        // A drag covers free cells only: it ends before the first visit below the start.
        for (int row = start.row() + 1; row <= end.row(); ++row) {
            if (cellHoldsVisitOrNote(m_model->index(row, start.column())))
                break;
            last = row;
        }
    } else if (end.isValid() && end.column() == start.column() && end.row() < start.row()) {
        // Dragged upwards: the visit starts at the top when every cell up there is free.
        bool free = true;
        // For a drag from row 14 up to row 10, the visit runs from 10 to 14 if rows 10 to 13 are
        // free. If one of them is taken, only row 14 is used, since the visit could not reach the
        // top without crossing it.
        for (int row = end.row(); row < start.row() && free; ++row)
            free = !cellHoldsVisitOrNote(m_model->index(row, start.column()));
        if (free)
            first = end;
    }
    const QDate date = m_model->dateAt(start.column());
    const QDate today = Socket::dateTime().date();
    if (date < today
        && Questions::ask(this, tr("Visiidi salvestamine"),
                          tr("Soovite lisada visiiti kuupäevale \"%1\", mis oli \"%2\" päev(a) tagasi.\nKas olete kindel, et soovite seda teha?")
                              .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                              .arg(date.daysTo(today)),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    Data::Appoint appoint = m_model->appointAt(first, true, date, int(Socket::clinic().id()));
    appoint.setAppPat(patient);
    // The rows are converted to length units, then held between 1 and 255 because the length is
    // stored in a quint8; 300 units would otherwise wrap round to 44.
    appoint.setAppLength(quint8(qBound(1, calendarUnitsForRows(first.row(), last, m_model->slotRatio()), 255)));
    appoint.setAction(2);
    // A new visit takes its id from the server, so that every grid places the same visit.
    if (Socket *link = Socket::instance()) {
        Data::Request request(Data::AppointType, QString());
        request.setParameter(QStringLiteral("patientId"), patient.id());
        request.setParameter(QStringLiteral("appoint"), appoint.toVariant());
        const Data::Response answer = link->wait(request, 3000);
        // If the server does not answer with success, the id stays as it was and the dialog opens
        // all the same.
        if (answer.status() == Data::StatusSuccess)
            appoint.setAppId(answer.data().toUInt());
    }
    runAppointDialog(appoint, first);
}

// Runs the dialog to its end and then acts on how it was closed. The results are copied from the
// dialog before it is released, and a follow-up starts only after that.
void Calendar::runAppointDialog(const Data::Appoint &appoint, const QModelIndex &index)
{
    auto *dialog = new AppointDialog(this);
    connect(dialog, &AppointDialog::updateApp, m_model, &CalendarModel::updateApp);
    // When the dialog does not accept the visit, it is released without being shown.
    if (!dialog->setAppoint(appoint, index)) {
        dialog->deleteLater();
        return;
    }
    // While this is set, visitClicked opens no second dialog from the event loop that exec runs.
    m_dialog = dialog;
    const int result = dialog->exec();
    m_dialog = nullptr;
    const Data::Appoint after = dialog->m_appoint;
    // Both signs are needed to count as a deletion: action 1 and a reason.
    const bool deleted = after.action() == 1 && after.deleteReasonId() != 0;
    // The dialog saves what the user changed; only a change it left unsaved is written here,
    // never a deletion (already stored) nor a visit moved to another patient (button 2).
    Data::Appoint given = appoint;
    given.setAppPat(after.appPat()); // the dialog reads the patient in full
    if (result == QDialog::Accepted && !dialog->m_saved && !deleted && dialog->closeButton() != 2 && after != given)
        AppointManager::instance()->write(after);
    // The button counts only if the dialog was accepted and the visit still stands; 0 starts
    // nothing below. Button 4 begins another booking for the same patient, and 3 opens the tooth
    // dialog if its hook is installed.
    const int button = result == QDialog::Accepted && !deleted ? dialog->closeButton() : 0;
    dialog->deleteLater();
    if (button == 4)
        startBooking(after.appPat());
    else if (button == 3 && AppointHooks::installed().openToothDialog)
        AppointHooks::installed().openToothDialog(after);
}

void Calendar::showAppointDialog(const Data::Appoint &appoint)
{
    runAppointDialog(appoint, QModelIndex());
}

// Opens the visit under a plain click. While an action or a booking is waiting, the click belongs
// to on_this_clicked instead, and users of level 0 open nothing.
void Calendar::visitClicked(const QModelIndex &index)
{
    if (m_pendingAction != 0 || addVisitMode || Socket::user().level() == 0 || m_dialog)
        return;
    const Data::Appoint appoint = m_model->appointAt(index, false, QDate(), 0);
    if (appoint.appId() == 0)
        return;
    // The visit or reservation opens on the first click's release: a second click at that spot
    // would land in its window, on whatever lies under the pointer there (a status, a length, a
    // button).
    const std::optional<QPoint> spot = m_releaseSpot->take();
    // Held periods of a reservation open the reservation, not a visit.
    const int reservation = appoint.appPat().id() == 0 ? appoint.parameter(QStringLiteral("reserv")).toInt() : 0;
    // A reservation ends here even when no opener is installed, so it does not fall through to the
    // visit dialog.
    if (reservation > 0) {
        if (ReservationCells::opener()) {
            if (spot)
                SecondClickGuard::arm(this, *spot);
            ReservationCells::opener()(this, quint32(reservation));
        }
        return;
    }
    if (spot)
        SecondClickGuard::arm(this, *spot);
    runAppointDialog(appoint, m_model->indexOf(appoint));
}

// Names the cell that a menu command works on. Row 0, column 0 counts as no choice when a context
// cell is known: after a menu opened at row 5, column 2 with the current cell at 0, 0, the result
// is row 5, column 2.
QModelIndex Calendar::commandCell() const
{
    const QModelIndex current = currentIndex();
    if ((!current.isValid() || (current.row() == 0 && current.column() == 0)) && m_contextIndex.isValid())
        return m_contextIndex;
    return current;
}

void Calendar::addApp()
{
    const QModelIndex cell = commandCell();
    if (!cell.isValid() || cellHoldsVisitOrNote(cell))
        return;
    // The search dialog is created once and found again as a child of this widget. Only direct
    // children are searched, so that one belonging to a nested widget is not taken.
    auto *search = findChild<SearchPatient *>(QString(), Qt::FindDirectChildrenOnly);
    if (!search)
        search = new SearchPatient(this);
    const int choice = search->execFor(SearchPatient::AddVisit, QString(), QString());
    Data::Patient patient;
    if (choice == SearchPatient::Chosen) {
        patient = search->patient();
    } else if (choice == SearchPatient::AddNew) {
        PatientDialog card(this);
        card.setAddVisitOffered(false);
        card.setPatient(search->patient(), true, false);
        card.queryInsuredStatus(true);
        card.exec();
        patient = card.patient();
    }
    // The dialog lives on for the next call, so it is reset here, after the patient has been
    // copied out.
    search->reset();
    // An id of 0 means that no patient was chosen or stored, and nothing is booked.
    if (patient.id() != 0)
        bookVisit(patient, cell, QModelIndex());
}

void Calendar::deleteApp()
{
    const Data::Appoint appoint = m_model->appointAt(commandCell(), false, QDate(), 0);
    // Only visits with status 0, 1 or 10 can be deleted. addVisitMenuEntries offers the command
    // for the same three, so the two conditions have to change together.
    const int status = appoint.appStatusId();
    if (appoint.appId() == 0 || !(status == 0 || status == 1 || status == 10))
        return;
    AppointDeleteDialog dialog(appoint, this);
    dialog.exec();
}

// Builds the menu for a free cell, a note or a visit. The result is never null but may be empty,
// outside the cells or for users of level 0, and the caller disposes of it.
QMenu *Calendar::contextMenuFor(const QModelIndex &cell)
{
    // Remembered before the menu is built, because the commands take no argument and find their
    // cell through commandCell.
    m_contextIndex = cell;
    auto *menu = new QMenu(this);
    if (!cell.isValid() || Socket::user().level() == 0)
        return menu;
    const Data::Appoint appoint = m_model->appointAt(cell, false, QDate(), 0);
    if (appoint.appId() == 0) {
        const Data::WorkScheduleTimeSlotNote note = m_model->slotNoteAt(cell);
        if (note.id() == 0) {
            connect(menu->addAction(QIcon(QStringLiteral(":/images/images/add_16x16.png")), tr("Lisa visiit")), &QAction::triggered,
                    this, &Calendar::addApp);
        } else {
            connect(menu->addAction(QIcon(QStringLiteral(":/images/images/cut_16x16.png")), tr("&Liiguta")), &QAction::triggered, this,
                    &Calendar::cutTimeSlotNote);
            connect(menu->addAction(QIcon(QStringLiteral(":/images/images/copy_16x16.png")), tr("Kopee&ri")), &QAction::triggered, this,
                    &Calendar::copyTimeSlotNote);
            connect(menu->addAction(QIcon(QStringLiteral(":/images/images/resize_16x16.png")), tr("Muuda pikkust")), &QAction::triggered,
                    this, &Calendar::resizeTimeSlotNote);
        }
        connect(menu->addAction(tr("&Näita ajalugu")), &QAction::triggered, this, &Calendar::showSlotHistory);
        return menu;
    }
    addVisitMenuEntries(menu, appoint);
    return menu;
}

void Calendar::addVisitMenuEntries(QMenu *menu, const Data::Appoint &appoint)
{
    const AppointHooks &hooks = AppointHooks::installed();
    // Adds one entry and connects it to its slot. A null icon name gives an entry without a
    // picture, and enabled greys out an entry whose hook is not installed, so that the menu keeps
    // its shape.
    const auto add = [this, menu](const QString &text, const char *icon, void (Calendar::*slot)(), bool enabled = true) {
        QAction *action = icon ? menu->addAction(QIcon(QStringLiteral(":/images/images/%1_16x16.png").arg(QLatin1String(icon))), text)
                               : menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // A visit without a patient, such as a held period, gets only the entries that concern the
    // time itself.
    const bool patient = appoint.patientId() != 0;
    if (patient) {
        add(tr("&Kliendi andmed"), "user1", &Calendar::openPatientCard);
        add(tr("&Ravikaart"), "tooth_form", &Calendar::openToothCard, bool(hooks.openToothDialog));
        add(tr("Ava &ravikaart aktiivsena"), nullptr, &Calendar::toothInfoWithActivate, bool(hooks.openToothDialog));
        menu->addSeparator();
    }
    add(tr("&Liiguta"), "cut", &Calendar::cutApp);
    add(tr("Kopee&ri"), "copy", &Calendar::copyApp);
    add(tr("Muuda pikkust"), "resize", &Calendar::resizeApp);
    add(tr("Poolita aeg"), nullptr, &Calendar::splitSlot);
    if (patient)
        menu->addMenu(statusMenu(appoint, menu));
    add(tr("&Näita ajalugu"), nullptr, &Calendar::showSlotHistory);
    menu->addSeparator();
    if (patient) {
        add(tr("Arve tasumine"), nullptr, &Calendar::payApp, bool(hooks.payBills));
        // Unlike the hooks, which only grey an entry out, a firm setting that is off leaves the
        // entry out altogether.
        if (Socket::value("Bills/showQuick", Data::FirmLevel, false).toBool())
            add(tr("Müügiarve"), nullptr, &Calendar::quickBill, bool(hooks.billEditor));
        add(tr("Prindi visiidi teatis"), nullptr, &Calendar::printNotice, hooks.documents && hooks.print);
        add(tr("Saada SMS/e-mail"), "mail_add", &Calendar::sendSMS, bool(hooks.messagePanel));
        add(tr("Saada arstile teade"), nullptr, &Calendar::sendMessageToDoctor, bool(hooks.notifyUser));
        if (Socket::value("Allow/regEtervis", Data::FirmLevel, false).toBool())
            add(tr("&Digisaatekirjade päring"), nullptr, &Calendar::showEtervis, bool(hooks.healthRecords));
        add(tr("Telli radioloogiline &uuring"), nullptr, &Calendar::radiologyStudy,
            hooks.radiologyOrderOffered());
    }
    const int status = appoint.appStatusId();
    if (status == 0 || status == 1 || status == 10)
        add(tr("&Kustuta"), "delete", &Calendar::deleteApp);
}

// This is the common test for a free cell when booking and pasting visits. An id of 0 means there
// is nothing, and a mere time slot from the schedule does not count, so its cell is free.
bool Calendar::cellHoldsVisitOrNote(const QModelIndex &index) const
{
    return m_model->appointAt(index, false, QDate(), 0).appId() != 0 || m_model->slotNoteAt(index).id() != 0;
}

void Calendar::mousePressEvent(QMouseEvent *event)
{
    // A press ends the pick. The cell is repainted before m_picked is emptied, since pickedCell
    // could not find it afterwards and the outline would stay on screen.
    if (m_picked.appDoc() != 0) {
        viewport()->update(visualRect(pickedCell()));
        m_picked = Data::Appoint();
    }
    m_pressIndex = QModelIndex();
    m_endIndex = QModelIndex();
    m_pressButton = event->button();
    if (Socket::user().level() == 0)
        return;
    const QModelIndex cell = indexAt(event->pos());
    // On past dates a right press does not set m_pressIndex, unless the firm allows changes to
    // past schedules.
    if (event->button() == Qt::RightButton && m_model->dateAt(cell.column()) < Socket::dateTime().date()
        && !Socket::value("Calendar/pastSchedule", Data::FirmLevel, false).toBool()) {
        QTableView::mousePressEvent(event);
        return;
    }
    // The pressed cell is kept if it holds no visit, if a left press hits a visit whose status is
    // neither 0 nor 1, or while a new end is chosen. For other visits m_pressIndex stays invalid,
    // so moving the mouse marks no range.
    const Data::Appoint appoint = m_model->appointAt(cell, false, QDate(), 0);
    if (appoint.appId() == 0 || (event->button() == Qt::LeftButton && appoint.appStatusId() != 0 && appoint.appStatusId() != 1)
        || m_pendingAction == 4)
        m_pressIndex = cell;
    QTableView::mousePressEvent(event);
}

void Calendar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton && m_pressIndex.isValid()) {
        const QModelIndex cell = indexAt(event->pos());
        // Only cells in the pressed column extend the range. When the pointer strays into another
        // column, m_endIndex keeps the last row reached in its own.
        if (cell.isValid() && cell.column() == m_pressIndex.column())
            m_endIndex = cell;
        showActionHint(QString());
    } else if (m_pendingAction != 0 || addVisitMode) {
        // The hint follows the pointer while a move, copy, length or booking waits for its click.
        showActionHint(QString());
    }
    QTableView::mouseMoveEvent(event);
}

void Calendar::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits clicked from here, so visitClicked and any dialog it opens are finished
    // before the lines below run. They therefore read the pending state as the dialog left it.
    QTableView::mouseReleaseEvent(event);
    // A drag's description of the cells goes with the button.
    if (m_pendingAction == 0 && !addVisitMode)
        m_hintLabel->hide();
    if (m_pendingAction == 4 && m_pressButton == Qt::LeftButton) {
        // The visit's own rows are shown one by one while its end is chosen.
        on_this_clicked(m_pressIndex);
        // This also joins the visit's rows again, through m_resizeIndex.
        cancelPendingAction();
        return;
    }
    const Data::WorkScheduleTimeSlotNote note = m_model->slotNoteAt(m_pressIndex);
    if (m_pressButton == Qt::LeftButton && note.id() != 0 && m_pendingAction == 0 && CalendarSchedules::installed().openNote) {
        CalendarSchedules::installed().openNote(this, note);
        return;
    }
    if (!m_pressIndex.isValid() || cellHoldsVisitOrNote(m_pressIndex))
        return;
    // A click without a drag is a range of one cell.
    if (!m_endIndex.isValid())
        m_endIndex = m_pressIndex;
    if (m_pressButton == Qt::LeftButton && m_endIndex.column() == m_pressIndex.column()) {
        on_this_clicked(m_pressIndex);
        // Booking mode and action 6 outlast the click; in other cases the release clears the
        // clipped items, hint and selection, whether or not something was pasted.
        if (m_pendingAction != 6 && !addVisitMode)
            cancelPendingAction();
    }
}

void Calendar::openPatientCard()
{
    patInfo(false, false);
}

void Calendar::openToothCard()
{
    toothInfo(true);
}

void Calendar::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed only when there is something to cancel; otherwise the table handles it as
    // usual.
    if (event->key() == Qt::Key_Escape && (m_pendingAction != 0 || addVisitMode)) {
        cancelPendingAction();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

namespace {
// Visits are taken only from the program's own grids and waiting lists.
bool ownSource(const QDropEvent *event)
{
    // Qt gives a null source for a drag that comes from another program, so this is tested before
    // the property is read. The constructor sets that property on this grid.
    return event->source() && event->source()->property(AppointDragSource).toBool();
}
} // namespace

void Calendar::dragEnterEvent(QDragEnterEvent *event)
{
    // The user level is checked on entry only, as Qt sends the moves and the drop to a widget that
    // has accepted the enter event.
    if (!ownSource(event) || Socket::user().level() == 0) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
}

void Calendar::dragMoveEvent(QDragMoveEvent *event)
{
    if (!ownSource(event)) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void Calendar::dropEvent(QDropEvent *event)
{
    if (!ownSource(event)) {
        event->ignore();
        return;
    }
    QTableView::dropEvent(event);
}

void Calendar::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = contextMenuFor(indexAt(event->pos()));
    // The menu closes onto the grid: the rest of a double-click on an entry must not open the
    // visit beneath it.
    SecondClickGuard::watchMenu(menu, this);
    // An empty menu is not shown, but it still has to be released below.
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
    menu->deleteLater();
    event->accept();
}

// ---- painting over the cells ----

void Calendar::paintEvent(QPaintEvent *event)
{
    // Must come before the base class paints, because that call draws the cells through the
    // delegate. What follows is painted on top of them.
    m_delegate->beginPaintPass();
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    if (m_model->columnCount() == 0) {
        QFont font = painter.font();
        font.setPointSize(20);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, tr("Ühtegi raviarsti ei ole valitud"));
        return;
    }
    if (m_timeLine) {
        const QTime now = Socket::dateTime().time();
        for (int row = 0; row < m_model->rowCount(); ++row) {
            // The line goes above the first row that does not start before now. With rows of 15
            // minutes at 10:07, that is the top edge of the 10:15 row.
            if (m_model->rowTime(row) < now)
                continue;
            const int y = rowViewportPosition(row);
            if (y != 0) {
                // The pen is restored so that the headings painted next do not come out in
                // magenta.
                painter.save();
                painter.setPen(QPen(QBrush(Qt::magenta), 2, Qt::DashDotLine, Qt::FlatCap, Qt::BevelJoin));
                painter.drawLine(0, y, width() - 1, y);
                painter.restore();
            }
            break;
        }
    }
    // The heading is painted whether or not the time line found a row (after workFav/End too).
    paintSlotHeadings(painter);
    const QModelIndex picked = pickedCell();
    if (picked.isValid()) {
        // A pen is centred on the edge it draws, so the rectangle is moved inwards by half its
        // width, for example 2 for an outline of 4. The extra 1 on the right and bottom is there
        // because drawRect reaches one pixel past the rectangle's size.
        const int inset = PickedCellOutline / 2;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(pickedCellColour(), PickedCellOutline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(visualRect(picked).adjusted(inset, inset, -inset - 1, -inset - 1));
    }
}

void Calendar::paintSlotHeadings(QPainter &painter)
{
    if (!Socket::value("WorkSchedule/v3enabled", Data::FirmLevel, false).toBool())
        return;
    // The row at the upper edge of the viewport; it is negative when the grid has no row there.
    const int top = rowAt(0);
    if (top < 0)
        return;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const QModelIndex cell = m_model->index(top, column);
        const Data::WorkScheduleTimeSlot slot = m_model->timeSlotAt(cell);
        const int type = int(slot.slotType());
        // Repeats the heading only for a slot that began above the visible part. If the grid is
        // scrolled to 10:00, a slot from 09:00 is named in the top row, while one that starts at
        // 10:00 is skipped, as are types 0 and 1.
        if (slot.slotStartTime() == m_model->rowTime(top) || type == 0 || type == 1)
            continue;
        const QRect rect = visualRect(cell);
        const QPixmap *picture = Pixmaps::instance().getSlotTypeImg_v3(slot.slotType());
        if (picture)
            painter.drawPixmap(rect.x() + 5, rect.y() + 3, *picture);
        const QString text = calendarSlotText(slot);
        // The text starts at 25 pixels to clear the picture, or at 5 when there is none.
        if (!text.isEmpty())
            painter.drawText(QPoint(rect.x() + (picture ? 25 : 5), rect.y() + 14), text);
    }
}

void Calendar::timerSlot()
{
    // A repaint is enough to move the time line, since paintEvent works out its row from the
    // current time.
    viewport()->update();
}

MainCalendarWidget::MainCalendarWidget(QWidget *parent) : QCalendarWidget(parent)
{
    // Set explicitly because QCalendarWidget otherwise takes the first day of the week from its
    // locale.
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}
