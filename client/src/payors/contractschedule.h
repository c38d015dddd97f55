#pragma once

// The payment schedule of a payment contract: the first payment and the monthly parts, with
// their dates, in whole cents. The contract dialog reads its form into `ScheduleTerms` and shows
// the rows; saving turns the rows into the contract's part payments.

#include "data/records/billparts.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ContractSchedule {

struct Terms
{
    double listTotal = 0;      // the total chosen from the list
    double typedTotal = 0;     // a typed total; when not zero it wins and the last part takes the rest
    int months = 0;
    QString discount;          // percentage for paying all at once; applies only with a 100 % first payment
    double firstPercent = 0;
    double typedFirst = 0;     // the first payment as an amount; when not zero it wins over the percentage
    int payDay = 0;
    bool fixedFirst = false;   // the first monthly part falls on `fixedFirstDate`
    QDate fixedFirstDate;
    QDate formDate;            // the contract date shown
    bool formLocked = false;   // the form is not being edited: a stored contract date holds
    QDate storedDate;
    bool billLinked = false;   // the contract was made from a bill ("billId")
    bool manual = false;       // ... and its schedule is kept by hand ("manual" present)
    QString billNo;            // the bill's number, shown on parts made from the bill
    QDate today;               // the server's date
    Data::BillPartList stored; // the stored parts, first payment first; empty while edited
};

struct Row
{
    quint32 partId = 0;
    QDate date;
    qint64 cents = 0;
    QString billNo;
};

QList<Row> compute(const Terms &terms);

// The day-of-month rule of pay days: a day the month lacks becomes the month's last day.
QDate withDay(const QDate &date, int day);

} // namespace ContractSchedule
