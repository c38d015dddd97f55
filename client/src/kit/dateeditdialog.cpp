/*
 * Lets the user pick a calendar date or, through a button hidden by default, none. Both accepting
 * slots store the date before they call accept(), so a caller reads the new value once the dialog
 * is accepted; rejecting keeps the one from setDate().
 */
#include "client/src/kit/dateeditdialog.h"

#include "client/src/kit/dateeditdialog_p.h"

DateEditDialogPrivate::DateEditDialogPrivate(DateEditDialog *dialog) : q(dialog) {}

void DateEditDialogPrivate::acceptDate()
{
    // The calendar's selection is copied only here, so moving about in the calendar does not
    // change date().
    date = ui.calendar->selectedDate();
    q->accept();
}

void DateEditDialogPrivate::acceptNull()
{
    date = QDate();
    q->accept();
}

DateEditDialog::DateEditDialog(QWidget *parent) : QDialog(parent), d(new DateEditDialogPrivate(this))
{
    d->ui.setupUi(this);
    d->ui.btnNull->hide();
    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, d.data(), &DateEditDialogPrivate::acceptDate);
    connect(d->ui.btnNull, &QPushButton::clicked, d.data(), &DateEditDialogPrivate::acceptNull);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DateEditDialog::~DateEditDialog() = default;

void DateEditDialog::setDate(const QDate &date)
{
    d->date = date;
    d->ui.calendar->setSelectedDate(date);
}

QDate DateEditDialog::date() const { return d->date; }

void DateEditDialog::setNullButtonVisible(bool visible) { d->ui.btnNull->setVisible(visible); }
