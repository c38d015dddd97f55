#pragma once

// The table behind the calendar grid: rows are the clock times of one day (timegrid.h), columns
// the shown doctors of one day or the seven days of one doctor's week. A cell keeps the visit
// that starts in it, the visit rows that continue below a start, the work entry, the time slot
// and the slot note placed there. Visits arrive through the relay (AppointManager); the work
// schedule through the loaders of CalendarSchedules.

#include "data/records/appoint.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QTime>
#include <QVector>

#include <functional>

class AppointManager;
class QMimeData;

// The property that marks the program's own views whose visit drags a grid or list takes.
inline constexpr char AppointDragSource[] = "zuveloAppointDragSource";

class CalendarModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The drag formats: a grid visit, a waiting-list entry.
    static const char *const AppointMime;
    static const char *const WaitingAppointMime;

    // Visits come from the relay given, else from the program's (AppointManager::instance).
    explicit CalendarModel(QObject *parent = nullptr, AppointManager *relay = nullptr);

    // The process-wide hide-appointments switch (the connected-clients view flips it): while it
    // is on the grid stores no visits and no slot notes.
    static void setHideAppointments(bool hide);
    static bool hideAppointments();

    // What the calendar shows; a new scope empties the grid (one reset) and reads the row
    // settings again.
    void setScope(const QDate &date, bool weekView, const Data::UserList &doctors);
    QDate date() const { return m_date; }
    // The last date whose visits are taken: the shown date, or the shown date plus 7 in the week.
    QDate lastDate() const { return m_weekView ? m_date.addDays(7) : m_date; }
    bool isWeekView() const { return m_weekView; }
    Data::UserList doctors() const { return m_doctors; }
    // The doctor of a column: in the week the first doctor; an empty user outside the list.
    Data::User doctorAt(int column) const;
    QDate dateAt(int column) const;
    // Day view: doctor columns without visits and without a schedule are hidden.
    void setHideDoctors(bool hide) { m_hideDoctors = hide; }
    bool hidesDoctors() const { return m_hideDoctors; }
    // The rooms of "Calendar/useRooms" in the headers and tool tips.
    void setShowRooms(bool show) { m_showRooms = show; }
    int slotRatio() const { return m_ratio; }
    QTime rowTime(int row) const { return row >= 0 && row < m_rowTimes.size() ? m_rowTimes.at(row) : QTime(); }
    // The first row of a clock time; -1 when the grid has none.
    int rowOf(const QTime &time) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    // The drop's block fitting (the calendar's fitToWorkBlock); none: fixed blocks are not fitted.
    void setBlockFitter(const std::function<bool(QModelIndex &start, QModelIndex &end)> &fitter) { m_fitBlock = fitter; }

    // The visit of a start or continuation cell, with its stored length. An empty cell: a new
    // visit at the row's time; with `fill` also the date, the column's doctor, the clinic,
    // status 1, reason 61 and the doctor's profile.
    Data::Appoint appointAt(const QModelIndex &index, bool fill, const QDate &date, int clinicId) const;
    QModelIndex indexOf(const Data::Appoint &appoint) const;
    QModelIndex indexOf(const Data::WorkScheduleTimeSlotNote &note) const;
    Data::WorkScheduleTimeSlot timeSlotAt(const QModelIndex &index) const;
    Data::WorkScheduleTimeSlotNote slotNoteAt(const QModelIndex &index) const;
    // The room a cell stands in while rooms are shown (`Calendar/useRooms`): the time slot's room with
    // `WorkSchedule/v3enabled`, else the room table's for the column's doctor and day; empty otherwise.
    QString roomAt(const QModelIndex &index) const;
    // The work-schedule entry of a cell (an empty one without).
    Data::WorkScheduleItem workAt(const QModelIndex &index) const { return m_work.value(cellOf(index)); }
    // Places work entries a user marked, before the server's push of the doctor's rows.
    void setWorkItems(const Data::WorkScheduleItemList &items);
    QHash<QModelIndex, Data::Appoint> appoints() const;
    QHash<QModelIndex, Data::WorkScheduleTimeSlotNote> slotNotes() const;
    // Rows a visit covers here: its length units by the slot ratio.
    int rowsOf(const Data::Appoint &appoint) const;
    void removeApp(const QModelIndex &index);

    // Empties visits and work entries (one reset); slots and notes stay until the next placing.
    void clear();
    void loadWorkList();
    // 213: the notes only; 212: the slots only; anything else both.
    void loadTimeSlots(int type);
    void placeWorkList();
    void placeTimeSlots(int type);

public slots:
    void appointListChanged(const Data::AppointList &list);
    void updateApp(const Data::Appoint &appoint, const QModelIndex &index);
    void updateSlotNote(const Data::WorkScheduleTimeSlotNote &note, const QModelIndex &index);
    void updatePatient(const Data::Patient &patient);

signals:
    void indexChanged(const QModelIndex &index);
    void appointDialogRequested(const Data::Appoint &appoint);
    // Day view with hidden doctors: the wanted visibility of every column, after a list came.
    void columnVisibilityWanted(const QVector<bool> &visible);

private:
    using Cell = quint32;
    static Cell cell(int row, int column) { return Cell(row) << 12 | Cell(column); }
    static int rowOfCell(Cell key) { return int(key >> 12); }
    static int columnOfCell(Cell key) { return int(key & 0xFFF); }
    Cell cellOf(const QModelIndex &index) const { return cell(index.row(), index.column()); }
    QModelIndex indexOfCell(Cell key) const { return index(rowOfCell(key), columnOfCell(key)); }

    // The note, else the slot, else the work entry of a cell (never the visit).
    QVariant scheduleAt(Cell key) const;
    void setApp(const Data::Appoint &appoint, Cell key);
    void clearAppRows(const Data::Appoint &appoint, Cell key);
    void takeOut(Cell key);
    void setSlotNote(const Data::WorkScheduleTimeSlotNote &note, Cell key);
    int noteRows(const Data::WorkScheduleTimeSlotNote &note) const;
    // The cell of a start time, a doctor and (in the week) a date.
    QModelIndex cellAt(const QTime &time, int doctorId, const QDate &date) const;
    int columnOfDoctor(int doctorId) const;
    int columnOfDate(const QDate &date) const;
    QStringList doctorIds() const;
    QList<QDate> shownDates() const;
    void placeSlot(const Data::WorkScheduleTimeSlot &slot);
    void wantPatient(quint32 id);
    QString toolTip(const Data::Appoint &appoint, Cell key) const;
    QString roomText(quint16 doctor, const QDate &date) const;
    // The room of a visit or cell of that doctor and day (the rule of roomAt).
    QString roomOf(quint16 doctor, const QDate &date, Cell key) const;
    void readGeometry();

    QDate m_date;
    bool m_weekView = false;
    bool m_hideDoctors = false;
    bool m_showRooms = false;
    Data::UserList m_doctors;
    QVector<QTime> m_rowTimes;
    QHash<int, int> m_rowOfMinute;
    int m_ratio = 1;

    QHash<Cell, Data::Appoint> m_apps;
    QHash<Cell, Data::Appoint> m_appRows;
    QHash<quint32, Cell> m_appCells; // visit id -> its start cell
    QHash<Cell, Data::WorkScheduleItem> m_work;
    QHash<Cell, Data::WorkScheduleTimeSlot> m_slots;
    QHash<Cell, Data::WorkScheduleTimeSlotNote> m_notes;
    Data::WorkScheduleItemList m_workList;
    Data::WorkScheduleTimeSlotList m_slotList;
    Data::WorkScheduleTimeSlotNoteList m_noteList;
    QSet<quint32> m_patientsAsked;
    AppointManager *m_relay = nullptr;
    std::function<bool(QModelIndex &start, QModelIndex &end)> m_fitBlock;
};
