#pragma once

// The window that prints the doctors' day plans: the doctors of the current clinic, a period
// (today, tomorrow, this or next week, an ISO week of this year, a date), the details to show
// and the paper. It asks the server for the doctors' visits in the period and hands the answer to
// the day-plan printout, to the printer or to a PDF file. The options are the user's settings,
// stored when the window closes.

#include "client/src/kit/persistentdialog.h"
#include "data/stream/response.h"

#include <QDate>

#include <memory>

namespace Ui {
class PrintSchedule;
}

class PrintSchedule : public PersistentDialog
{
    Q_OBJECT

public:
    explicit PrintSchedule(QWidget *parent = nullptr);
    ~PrintSchedule() override;

    // The first and last day of the chosen period by the server's date; false (after a warning
    // where the user has to mend the week) when there is none.
    bool period(QDate *from, QDate *to);
    // The week (Monday to Sunday) that first carries the ISO week number, stepping a week at a
    // time from 1 January of the year.
    static QDate mondayOfWeek(int year, int week);

    Ui::PrintSchedule *form() const { return ui.get(); }

private slots:
    void on_selectWeek_toggled();
    void on_periodSelectDate_toggled();
    void on_printButton_clicked();
    void on_saveToPDFButton_clicked();
    void on_selectAll_clicked();
    void on_selectNone_clicked();
    void receivedCalendar(Data::Response response);

private:
    void printRun(int mode);
    void storeOptions();

    std::unique_ptr<Ui::PrintSchedule> ui;
    int m_mode = 0;
};
