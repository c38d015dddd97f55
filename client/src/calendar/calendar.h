#pragma once

// The appointment calendar of the main window: one column per doctor of the day, or the seven
// days of one doctor's week, rows by the visible interval, the appointments of the shown days in
// their cells. Booking and editing are not part of it yet.

#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <QCalendarWidget>
#include <QDate>
#include <QMap>
#include <QStringList>
#include <QTableView>

class QLabel;
class QStandardItemModel;

class Calendar : public QTableView
{
    Q_OBJECT

public:
    explicit Calendar(QWidget *parent = nullptr);

    // The firm-wide "Calendar/interval" in minutes, 15 when unset.
    static int defaultInterval();

    QDate date() const { return m_date; }
    // The shown date, plus 7 days in the week view.
    QDate toDate() const;
    QStringList doctorIds() const { return m_ids; }
    bool isWeekView() const { return m_weekView; }
    // The doctor of a column; in the week view always the first doctor; empty when out of range.
    Data::User doctor(int column) const;
    Data::UserList doctors() const { return m_doctors; }
    int columnCount() const;
    // Minutes per row.
    int rowInterval() const { return m_interval; }
    // Spreads the visible columns over the width after columns were hidden.
    void fitColumns(int count);
    void setHideDoctors(bool hide) { m_hideDoctors = hide; }
    bool hideDoctors() const { return m_hideDoctors; }
    void setConcealPatients(bool conceal);
    bool concealPatients() const { return m_concealPatients; }
    // Brings the row of a time into view, in the column of the doctor (or of the day).
    void showSlot(const QDate &date, const QTime &start, int doctorId);
    void resizeRows();
    // Ends a pending operation: plain cursor, no pending patient, no add-visit mode.
    void cancelPending();
    void updateInfoLabel(const QString &text);
    // The reasons for deleting a visit, from the local table appDReasons.
    QMap<int, QString> deleteReasons() const { return m_deleteReasons; }
    // The appointments shown, as last given.
    Data::AppointList appointments() const { return m_appointments; }
    // The text of a cell (tests and the tool tip read it).
    QString cellText(int row, int column) const;
    int rowOf(const QTime &time) const;

    // The patient the next click books, and the add-visit mode.
    Data::Patient pendingPatient;
    bool addVisitMode = false;

public slots:
    void doctorsChanged(const Data::UserList &list, bool weekView, const QStringList &ids);
    void doctorsChanged(const Data::UserList &list, bool weekView);
    void setDateCalendar(const QDate &date);
    void getDeleteReasons();
    // Takes the appointments of request 2; those outside the shown days and doctors are ignored.
    void setAppointments(const Data::AppointList &list);
    void on_this_clicked(const QModelIndex &index);

signals:
    void showMessage(const QString &text, const Data::Appoint &appoint);
    void setVisitCursor(const QString &text);
    void singleDocFound(const Data::User &user);

private:
    void rebuild();
    void fillAppointments();
    int columnOf(const Data::Appoint &appoint) const;

    QStandardItemModel *m_model;
    QLabel *m_infoLabel;
    QDate m_date;
    Data::UserList m_doctors;
    QStringList m_ids;
    bool m_weekView = false;
    bool m_hideDoctors = false;
    bool m_concealPatients = false;
    bool m_customCursor = false;
    int m_interval = 15;
    QMap<int, QString> m_deleteReasons;
    Data::AppointList m_appointments;
};

// The month picker of the main window's dock; weeks start on Monday.
class MainCalendarWidget : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit MainCalendarWidget(QWidget *parent = nullptr);
};
