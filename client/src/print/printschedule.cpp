/*
 * Lets the user choose doctors, a period and details, fetches the visits and passes them on to be
 * printed. The constructor fills the doctor list and sets the boxes from the settings; the
 * destructor writes the boxes back. Both print buttons go through printRun, which checks the
 * choices, remembers the mode and sends the request. Printing happens later, in receivedCalendar,
 * when the answer arrives.
 */
#include "client/src/print/printschedule.h"

#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "client/src/link/linktexts.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_printschedule.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QSet>
#include <QSqlQuery>

namespace {

const QString Title = QStringLiteral("Päevaplaani printimine");

// Ties a setting to its default and its check box. The box is a pointer to a member of the form
// class, so one static table serves any instance of the window.
struct Option
{
    const char *key;
    bool defaultValue;
    QCheckBox *Ui::PrintSchedule::*box;
};

// The constructor and storeOptions both run through this table, but receivedCalendar lists the
// boxes by hand, so a new option has to be added there too.
const Option Options[] = {
    {"CALPrint/details", true, &Ui::PrintSchedule::patientDetails},
    {"CALPrint/visitLength", true, &Ui::PrintSchedule::showVisitLength},
    {"CALPrint/ssid", true, &Ui::PrintSchedule::showSSID},
    {"CALPrint/addr", false, &Ui::PrintSchedule::showAddr},
    {"CALPrint/phone", false, &Ui::PrintSchedule::showPhone},
    {"CALPrint/comment", true, &Ui::PrintSchedule::showComment},
    {"CALPrint/free", false, &Ui::PrintSchedule::showFreeTimes},
    {"CALPrint/first", false, &Ui::PrintSchedule::showFirstTime},
    {"CALPrint/age", false, &Ui::PrintSchedule::showAge},
};

// Uses the server's date instead of the computer's, so a wrong local clock does not shift the
// period.
QDate today()
{
    return Socket::dateTime().date();
}

} // namespace

PrintSchedule::PrintSchedule(QWidget *parent) : PersistentDialog(parent), ui(new Ui::PrintSchedule)
{
    ui->setupUi(this);
    // Closing the window deletes it, and so runs the destructor that stores the options.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->selectedWeek->setType(LineEdit::WeekNumber);
    ui->selectedDate->setDate(today());
    ui->periodToday->setChecked(true);
    // The paper's two choices exclude each other though they share the window with no box.
    auto *paper = new QButtonGroup(this);
    paper->addButton(ui->patientDetailsA5);
    paper->addButton(ui->patientDetailsA4);

    Model *model = Model::instance();
    QAbstractItemModel *doctors = model ? model->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname")) : nullptr;
    if (doctors)
        ui->doctorListView->setModel(doctors);
    // Without doctors there is nothing to print, so the whole window is disabled and the rest of
    // the setup, which needs rows, is skipped.
    if (!doctors || doctors->rowCount() == 0) {
        setEnabled(false);
        return;
    }
    // Column 0 holds the user id. It is hidden from view but still read below and in printRun.
    ui->doctorListView->setColumnHidden(0, true);
    doctors->setHeaderData(1, Qt::Horizontal, QStringLiteral("Nimi"));

    // Doctors who do not work in the current clinic are hidden, not removed, so later loops over
    // the model have to check isRowHidden. If the query fails, the set stays empty and every row
    // is hidden.
    QSet<quint16> listed;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT userId FROM DoctorClinicList WHERE clinicId = ?"));
    query.addBindValue(uint(Socket::clinic().id()));
    if (query.exec())
        while (query.next())
            listed.insert(quint16(query.value(0).toUInt()));
    for (int row = 0; row < doctors->rowCount(); ++row) {
        const quint16 id = quint16(doctors->index(row, 0).data().toUInt());
        ui->doctorListView->setRowHidden(row, QModelIndex(), !listed.contains(id));
    }
    const QModelIndexList own = doctors->match(doctors->index(0, 0), Qt::EditRole, uint(Socket::user().id()), 1,
                                               Qt::MatchExactly);
    // If the user is one of the doctors shown, their row becomes the current one, through column 1
    // because column 0 is hidden.
    if (!own.isEmpty() && !ui->doctorListView->isRowHidden(own.first().row(), QModelIndex()))
        ui->doctorListView->setCurrentIndex(own.first().sibling(own.first().row(), 1));

    // Any stored value other than A5 ticks A4. storeOptions does not write this choice back, as it
    // is not in the table.
    if (Socket::value("print/CALsize", Data::UserLevel, QStringLiteral("A4")).toString() != QLatin1String("A5"))
        ui->patientDetailsA4->setChecked(true);
    for (const Option &option : Options)
        (ui.get()->*option.box)->setChecked(Socket::value(option.key, Data::UserLevel, option.defaultValue).toBool());
}

PrintSchedule::~PrintSchedule()
{
    // The form still exists here, since members are destroyed only after the destructor's body.
    storeOptions();
}

void PrintSchedule::storeOptions()
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    for (const Option &option : Options)
        link->setValue(option.key, Data::UserLevel, (ui.get()->*option.box)->isChecked());
}

// setupUi connects this slot by its name, on_<object>_<signal>, so renaming the widget in the form
// silently breaks the connection.
void PrintSchedule::on_selectWeek_toggled()
{
    ui->selectedWeek->setEnabled(ui->selectWeek->isChecked());
}

void PrintSchedule::on_periodSelectDate_toggled()
{
    ui->selectedDate->setEnabled(ui->periodSelectDate->isChecked());
}

void PrintSchedule::on_printButton_clicked()
{
    printRun(Print::UserMode);
}

void PrintSchedule::on_saveToPDFButton_clicked()
{
    printRun(Print::PdfFile);
}

void PrintSchedule::on_selectAll_clicked()
{
    QAbstractItemModel *model = ui->doctorListView->model();
    QItemSelectionModel *selection = ui->doctorListView->selectionModel();
    if (!model || !selection)
        return;
    // Hidden rows are left out, otherwise doctors of other clinics would get into the request. The
    // ranges are collected first and applied as one change.
    QItemSelection all;
    for (int row = 0; row < model->rowCount(); ++row)
        if (!ui->doctorListView->isRowHidden(row, QModelIndex()))
            all.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    selection->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PrintSchedule::on_selectNone_clicked()
{
    if (QItemSelectionModel *selection = ui->doctorListView->selectionModel())
        selection->clearSelection();
}

QDate PrintSchedule::mondayOfWeek(int year, int week)
{
    QDate date(year, 1, 1);
    // A week 53 that this year lacks is the next one met in the years after.
    for (int steps = 0; steps < 53 * 30; ++steps) {
        // If 1 January is a Friday in week 53, one step leads to 8 January in week 1, and going
        // back 4 days gives Monday 4 January.
        if (date.weekNumber() == week)
            return date.addDays(1 - date.dayOfWeek());
        date = date.addDays(7);
    }
    // Reached only when no date within about 30 years carries the number, such as week 60; period
    // then returns false.
    return QDate();
}

bool PrintSchedule::period(QDate *from, QDate *to)
{
    const QDate now = today();
    if (ui->periodTomorrow->isChecked()) {
        *from = *to = now.addDays(1);
    } else if (ui->periodThisWeek->isChecked() || ui->periodNextWeek->isChecked()) {
        *from = now.addDays(1 - now.dayOfWeek());
        // On a Wednesday, day 3, the start above is two days back, on Monday; next week is 7 days
        // after that, and both end 6 days later on Sunday.
        if (ui->periodNextWeek->isChecked())
            *from = from->addDays(7);
        *to = from->addDays(6);
    } else if (ui->selectWeek->isChecked()) {
        const QString text = ui->selectedWeek->text().trimmed();
        if (text.isEmpty())
            return false;
        // Text that is not a number becomes 0 and gets the same warning as a week out of range. An
        // empty field has already returned without one.
        const int week = text.toInt();
        if (week < 1 || week > 53) {
            Notifier::warning(this, Title, QStringLiteral("Nädal peab olema vahemikus 1-53!"));
            return false;
        }
        *from = mondayOfWeek(now.year(), week);
        *to = from->addDays(6);
    } else if (ui->periodSelectDate->isChecked()) {
        *from = *to = ui->selectedDate->date();
    } else {
        *from = *to = now;
    }
    // Checking the first day is enough, because the last is either equal to it or counted from it.
    return from->isValid();
}

void PrintSchedule::printRun(int mode)
{
    QItemSelectionModel *selection = ui->doctorListView->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
    if (rows.isEmpty()) {
        Notifier::warning(this, Title, QStringLiteral("Päevaplaani printimiseks peab olema valitud vähemalt üks arst!"));
        return;
    }
    // Kept in a member because the answer arrives after this method has returned.
    m_mode = mode;
    QDate from;
    QDate to;
    if (!period(&from, &to))
        return;
    // selectedRows(0) gives the hidden id column, so the server gets a list such as 3,7,12.
    QStringList doctors;
    for (const QModelIndex &index : rows)
        doctors << index.data(Qt::EditRole).toString();
    Socket *link = Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::ClientAppointListType, QString());
    request.setParameter(QStringLiteral("date[from]"), from);
    request.setParameter(QStringLiteral("date[to]"), to);
    request.setParameter(QStringLiteral("doctors"), doctors.join(QLatin1Char(',')));
    link->sendTo(request, this, &PrintSchedule::receivedCalendar);
}

void PrintSchedule::receivedCalendar(Data::Response response)
{
    // An empty plan is not printed for a request that never reached the server.
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, Title, LinkTexts::linkDown());
        return;
    }
    // The period and doctors come from the answer, because the window may have changed since the
    // click. The boxes are read only now, so changes made while waiting still count. Some keys
    // differ from the box names, such as showFirstTimes and showDetails.
    QVariantMap data;
    data.insert(QStringLiteral("calendar"), response.data());
    data.insert(QStringLiteral("fromDate"), response.parameter(QStringLiteral("date[from]")));
    data.insert(QStringLiteral("toDate"), response.parameter(QStringLiteral("date[to]")));
    data.insert(QStringLiteral("doctors"), response.parameter(QStringLiteral("doctors")));
    data.insert(QStringLiteral("showVisitLength"), ui->showVisitLength->isChecked());
    data.insert(QStringLiteral("showSsid"), ui->showSSID->isChecked());
    data.insert(QStringLiteral("showAddr"), ui->showAddr->isChecked());
    data.insert(QStringLiteral("showPhone"), ui->showPhone->isChecked());
    data.insert(QStringLiteral("showComment"), ui->showComment->isChecked());
    data.insert(QStringLiteral("showFreeTimes"), ui->showFreeTimes->isChecked());
    data.insert(QStringLiteral("showFirstTimes"), ui->showFirstTime->isChecked());
    data.insert(QStringLiteral("showAge"), ui->showAge->isChecked());
    data.insert(QStringLiteral("showDetails"), ui->patientDetails->isChecked());
    data.insert(QStringLiteral("A5"), ui->patientDetailsA5->isChecked());
    if (Print *print = Print::instance())
        print->print(Print::CAL, data, m_mode);
}
