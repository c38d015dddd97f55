#pragma once

// The doctors' day plans: one day as a grid of time slots with a column per doctor, a period as
// one grid per doctor with a column per day, or the detailed list of each doctor's day with the
// patients' data. Each plan is a scene of a title and a table, printed in page-high bands.

#include "client/src/print/printinterface.h"
#include "data/records/appoint.h"
#include "data/records/user.h"

#include <QDate>
#include <QMap>
#include <QVariantMap>

class QGraphicsItemGroup;
class TableRenderer;

class CalendarPrintOut : public PrintInterface
{
    Q_OBJECT

public:
    CalendarPrintOut();

    void printData(QPrinter *printer, const QVariant &data) override;

    // The appointments to print: cancelled ones (status 10) and those of unknown patients left
    // out, each with its patient's phone and county and city filled in.
    Data::AppointList appointments() const;

    void printDay(QPrinter *printer);
    void printPeriod(QPrinter *printer);
    void printDetails(QPrinter *printer);

    using DayGrid = QMap<QTime, QMap<quint16, Data::Appoint>>;
    using PeriodGrid = QMap<QTime, QMap<QDate, Data::Appoint>>;
    QGraphicsItemGroup *dayTable(const DayGrid &grid, const QList<Data::User> &doctors) const;
    QGraphicsItemGroup *periodTable(const PeriodGrid &grid, const QList<QDate> &dates) const;
    QGraphicsItemGroup *detailTable(const Data::AppointList &appointments) const;
    void renderScene(QPrinter *printer, QGraphicsScene *scene);

    // The length of a slot in minutes; a setting of 0 or less counts as 15.
    static int interval();

    QVariantMap m_options;
    QDate m_fromDate;
    QDate m_toDate;
    bool m_multiDay = false;
    bool m_showDetails = false;
    bool m_firstPage = true;

private:
    // The doctors in the order of the map's "doctors", then any other doctor of an appointment.
    QList<quint16> doctorOrder(const Data::AppointList &appointments) const;
    // The slot times from 07:00 to before 20:00, with the free ones only when asked for, and the
    // times of appointments off that grid.
    QList<QTime> rowTimes(const QList<QTime> &taken) const;
    void prepare(TableRenderer &table) const;
    void placeTitle(QGraphicsScene &scene, const QString &title) const;
};
