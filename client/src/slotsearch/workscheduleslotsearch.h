#pragma once

// The small floating panel of the main window with which a receptionist asks for free time in the
// doctors' work schedules: clinic, doctor group or doctor, work-time types, date range and the
// least length. It builds request 134; the search dialog of the work schedules sends it, lists
// what was found and hands the picked period back, which the panel passes on as `selected`.
// It slides in from the main window's bottom-right corner and stays where it was dragged to.

#include "client/src/kit/slidingpanel.h"
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QTime>
#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace Ui {
class WorkScheduleSlotSearch;
}
class QComboBox;
class QMessageBox;
class QPropertyAnimation;
class ServiceStack;
class TimeSlotSearchDialog;

class WorkScheduleSlotSearch : public QWidget, public SlidingPanel
{
    Q_OBJECT

public:
    explicit WorkScheduleSlotSearch(QWidget *parent = nullptr);
    ~WorkScheduleSlotSearch() override;

    void slide(bool shown) override { setVisibleAnimate(shown); }

    Ui::WorkScheduleSlotSearch *ui;
    // The main window fills these two: clinic name with its id (-1 for all clinics), group
    // name with its code.
    QComboBox *clinicBox() const;
    QComboBox *groupBox() const;

    TimeSlotSearchDialog *searchDialog() const { return m_searchDialog; }
    QPropertyAnimation *animation() const { return m_animation; }
    int interval() const { return m_interval; }
    QVariantMap services() const { return m_services; }
    // The calendar interval the lengths count in: "Calendar/interval", 15 when not positive.
    static int calendarInterval();
    double servicesSum() const { return m_servicesSum; }

    // Runs the service choice's box modally; tests answer it with a hook instead.
    using ServiceChoiceRun = std::function<int(QMessageBox *box, ServiceStack *picker)>;
    static void setServiceChoiceRun(const ServiceChoiceRun &run);

public slots:
    void setVisibleAnimate(bool visible);
    void on_buttonClose_clicked();
    void on_buttonSearch_clicked();
    void slot_selected(QDate d, int doctorId, QTime startTime, int duration, int clinicId);
    void on_comboBoxGroup_currentIndexChanged(int ndx);
    void on_comboBoxClinic_currentIndexChanged(int index);
    void on_selectServiceStack_clicked();
    // The least length follows a length in calendar intervals (an entry is added when missing).
    void serviceStackLengthChange(int length);
    void searchDialogClosed(int);

signals:
    void selected(QDate d, int doctorId, QTime startTime, int duration, int clinicId);
    void clinicSelectionChanged(int ix);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void loadClinicDoctors(int index);

    QPropertyAnimation *m_animation;
    TimeSlotSearchDialog *m_searchDialog;
    int m_interval;
    QVariantMap m_services;
    double m_servicesSum = 0;
    QPoint m_dragOffset;
    QRect m_panelRect;
};
