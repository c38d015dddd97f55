#pragma once

// A note laid over a stretch of a doctor's day in the calendar: its text with its author and
// time, saved to the server with request 213. The calendar opens it on a clicked note, without a
// modal loop; it deletes itself when closed and cannot be closed while a save waits.

#include "data/records/workschedule.h"

#include <QDialog>

namespace Ui {
class TimeSlotNote;
}

class TimeSlotNote : public QDialog
{
    Q_OBJECT

public:
    TimeSlotNote(const Data::WorkScheduleTimeSlotNote &note, QWidget *parent = nullptr);
    ~TimeSlotNote() override;

    Ui::TimeSlotNote *form() const { return ui; }
    bool isSaving() const { return m_saving; }
    static constexpr int SaveTimeoutMs = 3000;

public slots:
    void on_saveBtn_clicked();
    void on_cancelBtn_clicked();
    void reject() override;

private:
    void fillForm();

    Ui::TimeSlotNote *ui;
    Data::WorkScheduleTimeSlotNote m_slotNote;
    bool m_saving = false;
};
