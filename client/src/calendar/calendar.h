#pragma once

// The appointment calendar of the main window: a table view over CalendarModel, painted by
// CalendarDelegate; one column per shown doctor of a day, or the seven days of one doctor's week.
// It keeps the grid's geometry (column widths, row height, the spans of visits and notes, the
// weekend columns) and paints over the cells the text for no doctors, the time line and the
// heading of a slot that began above the view.

#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/stream/response.h"
#include "client/src/bills/billowner.h"
#include "client/src/kit/tableview.h"

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QMap>
#include <QStringList>
#include <QTableView>

class AppointDialog;
class QLabel;
class QMenu;
class ReleaseSpot;
class QTimer;
class CalendarDelegate;
class CalendarModel;

class Calendar : public TableView, public VisitBillOwner
{
    Q_OBJECT

public:
    explicit Calendar(QWidget *parent = nullptr);

    CalendarModel *calendarModel() const { return m_model; }
    CalendarDelegate *delegate() const { return m_delegate; }

    // The firm-wide "Calendar/interval" in minutes (calendarInterval).
    static int defaultInterval();
    // The colour name of a status: "Cal/calColor<code>" when valid, else the default.
    static QString statusColor(int statusCode, const QString &defaultColour);
    // The colour of a status from the local table appStatus and the firm's settings; invalid for
    // a code the table does not know.
    static QColor appStatusColor(int statusCode);

    QDate date() const { return m_date; }
    // The shown date, plus 7 days in the week view.
    QDate toDate() const;
    // The text list of the last doctorsChanged (the ids the appointment query names).
    QStringList doctorIds() const { return m_doctorTexts; }
    QStringList doctorTexts() const { return m_doctorTexts; }
    bool isWeekView() const { return m_weekView; }
    // The doctor of a column; in the week view always the first doctor; empty when out of range.
    Data::User doctorAt(int column) const;
    Data::User doctor(int column) const { return doctorAt(column); }
    QDate dateAt(int column) const;
    Data::UserList doctors() const { return m_doctors; }
    int columnCount() const;
    // The visits shown, as the grid holds them.
    Data::AppointList appointments() const;
    int rowOf(const QTime &time) const;

    // Equal widths for the columns, at least 100 pixels each.
    void fitColumns(int count);
    void setHideDoctors(bool hide);
    bool hideDoctors() const { return m_hideDoctors; }
    void setConcealPatients(bool conceal);
    bool concealPatients() const;
    // Scrolls a doctor's date and time into the centre; that cell becomes the press cell and is
    // outlined as the one picked until the next press in the grid, or until the view leaves it. The
    // week's visits and schedule arrive after it is shown: the choice and the centre follow them.
    void showCell(const QDate &date, const QTime &time, int doctorId);
    QModelIndex pickedCell() const;
    // The outline of the picked cell: the calendar's green, deep enough to stand out of the
    // chosen cell's fill and the hour bands.
    static QColor pickedCellColour() { return QColor(0x3A, 0x5E, 0x14); }
    static constexpr int PickedCellOutline = 3;
    void showSlot(const QDate &date, const QTime &start, int doctorId) { showCell(date, start, doctorId); }
    // Row height back to 19 pixels (the rows still fill the calendar).
    void resetRowHeight();
    void resizeRows() { resetRowHeight(); }
    // Every span again, from the model's visits and notes.
    void restoreSpans();
    void setSpanIfChanged(int row, int column, int rowSpan, int columnSpan);
    bool visitStartsAt(int row, int column) const;
    // Ends a pending action: plain pointer, no patient being booked, no add-visit mode.
    void cancelPendingAction();
    void cancelPending() { cancelPendingAction(); }
    // The hint beside the pointer while an action is pending (empty hides it).
    void showActionHint(const QString &text);
    void updateInfoLabel(const QString &text) { showActionHint(text); }
    // The reasons for deleting a visit, from the local table appDReasons.
    QMap<int, QString> deleteReasons() const { return m_deleteReasons; }
    QModelIndex pressIndex() const { return m_pressIndex; }
    QModelIndex endIndex() const { return m_endIndex; }
    // Where the next click acts (tests and the main window set it as a click would).
    void setPressRange(const QModelIndex &press, const QModelIndex &end)
    {
        m_pressIndex = press;
        m_endIndex = end;
    }
    void setContextIndex(const QModelIndex &cell) { m_contextIndex = cell; }
    int pendingAction() const { return m_pendingAction; }
    Data::Appoint clipAppoint() const { return m_clipAppoint; }
    Data::WorkScheduleTimeSlotNote clipNote() const { return m_clipNote; }
    QString actionHintText() const;

    // Widens start..end of one column to a whole work block (fixed-size blocks) or to the free
    // rows below; false: refused (a cell without schedule where none may be booked), told to the
    // user.
    bool fitToWorkBlock(QModelIndex &start, QModelIndex &end, bool allowOffSchedule);
    bool fixedWorkBlocks() const { return m_v2enabled && m_v2fixedSize; }
    bool v2Schedules() const { return m_v2enabled; }
    bool offScheduleApps() const { return m_offScheduleApps; }
    // The debt warning of an activation ("Patient/Validation/dept").
    void warnPatientDebt(uint patientId);
    // The status submenu of a visit: what the visit dialog would offer this user for it.
    QMenu *statusMenu(const Data::Appoint &appoint, QWidget *parent);

    // The main window's add-visit: the next click (or drag over free cells of one column) books
    // a visit of this patient.
    void startBooking(const Data::Patient &patient);
    // Books a visit of the patient from the start cell to the end cell of one column (an invalid
    // end: one row) and runs the visit dialog for it.
    void bookVisit(const Data::Patient &patient, const QModelIndex &start, const QModelIndex &end);
    // Runs the visit dialog for a visit of a cell; afterwards writes what the dialog left unsaved,
    // books again (button 4) or opens the treatment card (button 3).
    void runAppointDialog(const Data::Appoint &appoint, const QModelIndex &index);
    // The grid's menu of a cell: "Lisa visiit" on a free cell, "&Kustuta" on a visit that may be
    // cancelled; the caller runs and deletes it.
    QMenu *contextMenuFor(const QModelIndex &cell);
    // The visit dialog while it runs (tests answer it).
    AppointDialog *runningDialog() const { return m_dialog; }

    // The patient the next click books, and the add-visit mode.
    Data::Patient pendingPatient;
    bool addVisitMode = false;

public slots:
    void doctorsChanged(const Data::UserList &list, bool weekView, const QStringList &texts);
    void doctorsChanged(const Data::UserList &list, bool weekView);
    void setDateCalendar(const QDate &date);
    void getDeleteReasons();
    void on_this_clicked(const QModelIndex &index);
    // The patient search of purpose 2, then the booking in the command cell.
    void addApp();
    // The cancellation of the visit of the command cell with a reason.
    void deleteApp();
    void showAppointDialog(const Data::Appoint &appoint);
    void update(const QModelIndex &index);
    void resizeRows(int, int, int newSize);
    void updateSatSunVisibility();
    void timerSlot();

    // Move and copy: the visit or note of the command cell waits for the next click.
    void cutApp();
    void copyApp();
    void cutTimeSlotNote();
    void copyTimeSlotNote();
    // Puts the waiting visit or note at the press cell (the click handler calls them).
    void pasteApp();
    void pasteTimeSlotNote();
    // The next click in the visit's column sets its last row.
    void resizeApp();
    void resizeTimeSlotNote();
    bool statusChanged(QAction *action);
    void toothInfoWithActivate();
    // Schedule pushes: the local tables first, the grid when it shows an affected doctor.
    void refreshTimeSlots(const Data::Response &response);
    void refreshWorkList(const Data::Response &response);
    void splitSlot();
    void showSlotHistory();
    void payApp();
    void updateBillAppStatus(const Data::Appoint &appoint, const QList<int> &billsPaid);
    // A bill editor opened over the calendar paid bills of the visit.
    void visitBillsPaid(const Data::Appoint &visit, const QList<int> &billIds) override;
    void quickBill();
    Data::Patient patInfo(bool extended = false, bool edit = false);
    void toothInfo(bool useContextIndex = true);
    void printNotice();
    void radiologyStudy();
    void sendMessageToDoctor();
    void sendSMS();
    void showEtervis();
    void showSimpleError(const QString &message, const QString &title = QString());
    // Marks rows start..end of one column as work time of a type and text, and saves them (72).
    void markSpecificWorkSchedule(const QModelIndex &start, const QModelIndex &end, const QString &typeText,
                                  Data::WorkScheduleItem::Types type);
    // The treatment-card record of a missed visit (17).
    void addToothVisitRecord(const Data::Appoint &appoint);

signals:
    void showMessage(const QString &text, const Data::Appoint &appoint);
    void setVisitCursor(const QString &text);
    void singleDocFound(const Data::User &user);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void openPatientCard();
    void openToothCard();

private:
    void applyColumnVisibility(const QVector<bool> &visible);
    void paintSlotHeadings(QPainter &painter);
    bool cellHoldsVisitOrNote(const QModelIndex &index) const;
    // Chooses the picked cell again (and centres it) after the model changed under it.
    void followPick(bool centre);
    // Forgets the pick when the view no longer shows its cell.
    void dropPickOutOfView();
    void visitClicked(const QModelIndex &index);
    // The context menu's cell when the current cell is the top-left one, else the current cell.
    QModelIndex commandCell() const;
    // Today by the server's clock.
    QDate today() const;
    // The visit of a cell as the commands take it.
    Data::Appoint visitAt(const QModelIndex &cell) const;
    void startClip(bool move);
    void startNoteClip(bool move);
    void restorePointer();
    // The resize's end chosen by a click in the visit's column.
    void finishResize(const QModelIndex &index);
    void startResize(const QModelIndex &cell);
    // The grid rows a slot note covers.
    int noteRowCount(const Data::WorkScheduleTimeSlotNote &note) const;
    // Sends the note to the server: a change of the stored note (`change`, under its own id,
    // `oldDoctor` its doctor before) or a new copy; a refusal is told to the user.
    void saveSlotNote(Data::WorkScheduleTimeSlotNote note, bool change, quint16 oldDoctor);
    // Saves a visit's new status past the relay (shown here, then pushed).
    void pushVisit(Data::Appoint appoint, int status, int action);
    bool activate(Data::Appoint &appoint);
    void addVisitMenuEntries(QMenu *menu, const Data::Appoint &appoint);

    CalendarModel *m_model;
    CalendarDelegate *m_delegate;
    QLabel *m_hintLabel;
    QTimer *m_timeLine = nullptr;
    QDate m_date;
    Data::UserList m_doctors;
    QStringList m_doctorTexts;
    bool m_weekView = false;
    bool m_hideDoctors = false;
    bool m_useRooms = false;
    int m_pendingAction = 0;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    ReleaseSpot *m_releaseSpot = nullptr;
    QModelIndex m_pressIndex;
    // The doctor, date and start of the picked cell (no doctor: none picked).
    Data::Appoint m_picked;
    QModelIndex m_endIndex;
    QModelIndex m_contextIndex;
    QModelIndex m_sourceIndex;
    QModelIndex m_resizeIndex;
    Data::Appoint m_clipAppoint;
    Data::WorkScheduleTimeSlotNote m_clipNote;
    bool m_v2enabled = false;
    bool m_v2fixedSize = false;
    bool m_offScheduleApps = true;
    QList<int> m_workTypes{2, 4, 7};
    QMap<int, QString> m_deleteReasons;
    AppointDialog *m_dialog = nullptr;
};

// The month picker of the main window's dock; weeks start on Monday.
class MainCalendarWidget : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit MainCalendarWidget(QWidget *parent = nullptr);
};
