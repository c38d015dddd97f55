/*
 * Turns the calendar's appointments into printed tables: a day with a column per doctor, a period
 * with a table per doctor and a column per date, or detailed lists per doctor and day. The entry
 * point stores the option map, the date range and the printer in members first, because the
 * helpers read them from there. Each layout then filters the appointments, groups them by doctor,
 * time or date, and opens the painter. It builds a scene of title and table and has that scene cut
 * into page-high bands. The first-page flag outlives a single scene, so the next table starts on a
 * new sheet.
 */
#include "client/src/print/calendarprintout.h"

#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/tablerenderer.h"
#include "data/records/user.h"

#include <QGraphicsItemGroup>
#include <QGraphicsSimpleTextItem>
#include <QLocale>
#include <QPrinter>
#include <QSet>

namespace {

// Bounds of the free rows: 07:00 is the first, and a row at 20:00 is no longer added. Taken times
// outside these bounds still get their rows.
const QTime DayStart(7, 0);
const QTime DayEnd(20, 0);

QString longDate(const QDate &date)
{
    return QLocale().toString(date, QStringLiteral("dddd dd.MM.yyyy"));
}

// The slots an appointment covers, from its start on.
QList<QTime> coveredTimes(const Data::Appoint &appoint, int interval)
{
    // With a 15 minute interval, a start at 09:00 and length 3 run from minute 540 to 585 and give
    // 09:00, 09:15 and 09:30. Slots count from the appointment's own start, so one at 09:10 gives
    // 09:10 and 09:25.
    QList<QTime> times;
    const QTime start = appoint.appStart();
    // Without a valid start there are no slots, so the day and period grids get no entry for the
    // appointment.
    if (!start.isValid())
        return times;
    // Every appointment prints: one without a length still shows at its start.
    const int end = start.msecsSinceStartOfDay() / 60000 + qMax(1, int(appoint.appLength())) * interval;
    // The second bound stops at midnight: an appointment running past it keeps just the slots of
    // its starting day.
    for (int minute = start.msecsSinceStartOfDay() / 60000; minute < end && minute < 24 * 60; minute += interval)
        times << QTime(0, 0).addSecs(minute * 60);
    return times;
}

} // namespace

CalendarPrintOut::CalendarPrintOut() = default;

// Minutes per calendar slot, from the firm's setting. The result must stay above zero, because
// coveredTimes() and rowTimes() step by it and would never finish with a step of 0.
int CalendarPrintOut::interval()
{
    const int minutes = Socket::value("Calendar/interval", Data::FirmLevel, 15).toInt();
    return minutes > 0 ? minutes : 15;
}

void CalendarPrintOut::printData(QPrinter *printer, const QVariant &data)
{
    m_options = data.toMap();
    m_fromDate = m_options.value(QStringLiteral("fromDate")).toDate();
    m_toDate = m_options.value(QStringLiteral("toDate")).toDate();
    // Equal dates mean a single day, which is what lets printDay() key its grid by time and doctor
    // without a date.
    m_multiDay = m_fromDate != m_toDate;
    m_showDetails = m_options.value(QStringLiteral("showDetails")).toBool();
    // A preview repaints through the same printout: every run starts on its first page.
    m_firstPage = true;
    // Kept for prepare(), which sizes the tables by this printer's page; the size, orientation and
    // margins below are therefore set before a layout runs.
    m_printer = printer;

    const bool a5 = m_options.value(QStringLiteral("A5")).toBool();
    if (a5)
        printer->setPageSize(QPageSize(QPageSize::A5));
    // Landscape needs both A5 and no free times; the other combinations are portrait. The
    // orientation is set in both cases, so a landscape run leaves nothing behind for the next one.
    const bool landscape = !m_options.value(QStringLiteral("showFreeTimes")).toBool() && a5;
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The 30 is counted in the unit the printer's page layout already has, so its physical width
    // depends on that unit.
    printer->setPageMargins(QMarginsF(30, 30, 30, 30), printer->pageLayout().units());

    // Details win over the day and period choice, as that layout groups by date itself and handles
    // either range.
    if (m_showDetails)
        printDetails(printer);
    else if (m_multiDay)
        printPeriod(printer);
    else
        printDay(printer);
}

// Gives the layouts their list: status 10 is dropped, and so is an appointment whose patient the
// model doesn't yield. Without a model or its patient list the result is empty.
Data::AppointList CalendarPrintOut::appointments() const
{
    Data::AppointList result;
    const Data::AppointList calendar = m_options.value(QStringLiteral("calendar")).value<Data::AppointList>();
    Model *model = Model::instance();
    for (Data::Appoint appoint : calendar) {
        if (appoint.appStatusId() == 10)
            continue;
        Data::Patient patient;
        if (model && model->patientListModel())
            patient = model->patientListModel()->patient(appoint.appPat().id(), 2);
        if (patient.id() == 0)
            continue;
        // The first number found among cell, home and work is stored as the cell number, so the
        // detail table has one field to read.
        QByteArray phone = patient.cell();
        if (phone.isEmpty())
            phone = patient.phoneHome();
        if (phone.isEmpty())
            phone = patient.phoneWork();
        patient.setCell(phone);
        // The address is replaced by the names of state and city, which the detail table prints as
        // its region column.
        patient.setAddress(QStringLiteral("%1, %2").arg(RegionModel::name(patient.state()), RegionModel::name(patient.city())));
        appoint.setAppPat(patient);
        result.append(appoint);
    }
    return result;
}

// Chosen doctors come first in their given order, then the others who have appointments, by rising
// id. Choosing "5,3,5" with appointments for 2, 3 and 9 gives 5, 3, 2, 9. A chosen doctor stays in
// the list even without appointments.
QList<quint16> CalendarPrintOut::doctorOrder(const Data::AppointList &appointments) const
{
    QList<quint16> order;
    const QVariant chosen = m_options.value(QStringLiteral("doctors"));
    QStringList ids = chosen.toStringList();
    // A plain string would convert to a list of one element, "5,3", which fails as a number; it
    // has to be split at the commas.
    if (chosen.type() == QVariant::String)
        ids = chosen.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &id : qAsConst(ids)) {
        bool ok = false;
        const uint value = id.trimmed().toUInt(&ok);
        // The range is checked before narrowing, since 65541 would otherwise wrap to doctor 5.
        if (ok && value > 0 && value <= 0xffff && !order.contains(quint16(value)))
            order << quint16(value);
    }
    QList<quint16> others;
    for (const Data::Appoint &appoint : appointments)
        if (!order.contains(appoint.appDoc()) && !others.contains(appoint.appDoc()))
            others << appoint.appDoc();
    std::sort(others.begin(), others.end());
    return order + others;
}

// Merges the taken times with the free ones when those are asked for; otherwise the rows are the
// taken times alone.
QList<QTime> CalendarPrintOut::rowTimes(const QList<QTime> &taken) const
{
    QList<QTime> times = taken;
    if (m_options.value(QStringLiteral("showFreeTimes")).toBool()) {
        const int step = interval();
        for (QTime t = DayStart; t.isValid() && t < DayEnd; t = t.addSecs(step * 60)) {
            if (!times.contains(t))
                times << t;
            // QTime wraps at midnight. A step of 600 minutes goes 07:00, 17:00 and then 03:00,
            // which is again below the end of the day and would add night rows.
            if (t.addSecs(step * 60) < t)
                break;
        }
    }
    // Taken times may lie off the free steps: 09:10 has to land between 09:00 and 09:15.
    std::sort(times.begin(), times.end());
    return times;
}

// Uses the same device pixel page rectangle as renderScene(), so a table's width limit matches the
// band it is drawn in.
void CalendarPrintOut::prepare(TableRenderer &table) const
{
    const QRect page = m_printer ? m_printer->pageRect(QPrinter::DevicePixel).toRect() : QRect();
    table.setMaximumSize(page.width(), page.height());
}

// Fills the 40 units that the callers leave free above the table. It lies at the top of the scene,
// so a table running over several pages has its title on the first of them.
void CalendarPrintOut::placeTitle(QGraphicsScene &scene, const QString &title) const
{
    scene.addSimpleText(title, m_boldFont)->setPos(0, 0);
}

QGraphicsItemGroup *CalendarPrintOut::dayTable(const DayGrid &grid, const QList<Data::User> &doctors) const
{
    TableRenderer table;
    table.setColumnFlags(0, TableRenderer::Fixed);
    prepare(table);
    QStringList header{tr("Kell")};
    for (const Data::User &doctor : doctors)
        header << doctor.displayName(false);
    table.addRow(header);
    for (const QTime &time : rowTimes(grid.keys())) {
        QStringList row{time.toString(QStringLiteral("hh:mm"))};
        const QMap<quint16, Data::Appoint> cells = grid.value(time);
        // Header and cells walk the same doctor list, which keeps names and columns aligned. The
        // lookup goes by the doctor's id, so that id must equal the grid's key.
        for (const Data::User &doctor : doctors)
            row << (cells.contains(quint16(doctor.id())) ? cells.value(quint16(doctor.id())).appPat().fullName(true)
                                                          : QString());
        table.addRow(row);
    }
    return table.render();
}

// The grid belongs to one doctor, while the dates are those of the whole printout; a date without
// an entry gives an empty cell.
QGraphicsItemGroup *CalendarPrintOut::periodTable(const PeriodGrid &grid, const QList<QDate> &dates) const
{
    TableRenderer table;
    table.setColumnFlags(0, TableRenderer::Fixed);
    prepare(table);
    QStringList header{tr("Kell")};
    for (const QDate &date : dates)
        header << longDate(date);
    table.addRow(header);
    for (const QTime &time : rowTimes(grid.keys())) {
        QStringList row{time.toString(QStringLiteral("hh:mm"))};
        const QMap<QDate, Data::Appoint> cells = grid.value(time);
        for (const QDate &date : dates)
            row << (cells.contains(date) ? cells.value(date).appPat().fullName(true) : QString());
        table.addRow(row);
    }
    return table.render();
}

QGraphicsItemGroup *CalendarPrintOut::detailTable(const Data::AppointList &appointments) const
{
    TableRenderer table;
    for (int column : {0, 1, 2, 4, 5, 6})
        table.setColumnFlags(column, TableRenderer::Fixed);
    table.setColumnMinWidth(3, 100);
    table.setDefaultMinWidth(40);
    prepare(table);
    // The numbers are positions in the nine-cell rows added below. Time (0) and patient (3) have
    // no option and stay in. Rows still supply all nine cells when a column is left out, so a new
    // column means renumbering here and in the flags above.
    const QList<QPair<int, const char *>> optional{{1, "showVisitLength"}, {2, "showFirstTimes"}, {4, "showSsid"},
                                                  {5, "showAge"},         {6, "showPhone"},      {7, "showAddr"},
                                                  {8, "showComment"}};
    for (const auto &column : optional)
        if (!m_options.value(QLatin1String(column.second)).toBool())
            table.addColumnFlags(column.first, TableRenderer::LeftOut);
    table.addRow({tr("Kell"), tr("Pikkus"), tr("EK"), tr("Patsient"), tr("Isikukood"), tr("Vanus"), tr("Telefon"),
                  tr("Maakond, linn"), tr("Visiidi kommentaar")});
    // Every appointment has its row, those of one start time in the order they came.
    Data::AppointList ordered = appointments;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Data::Appoint &a, const Data::Appoint &b) { return a.appStart() < b.appStart(); });
    const int step = interval();
    for (const Data::Appoint &appoint : qAsConst(ordered)) {
        const Data::Patient patient = appoint.appPat();
        // Length is stored in slots: 3 slots of 15 minutes print as "45 min".
        table.addRow({appoint.appStart().toString(QStringLiteral("hh:mm")),
                      QStringLiteral("%1 min").arg(appoint.appLength() * step),
                      appoint.parameter(QStringLiteral("first")) == QLatin1String("1") ? QStringLiteral("E") : QString(),
                      patient.fullName(true), PrintInterface::utf8Text(patient.patientCode()),
                      QString::number(qint8(patient.age())), PrintInterface::utf8Text(patient.cell()),
                      patient.address(), appoint.appComment()});
    }
    return table.render();
}

// Draws one scene over as many pages as it needs, at scale 1, and leaves the painter open for the
// next scene.
void CalendarPrintOut::renderScene(QPrinter *printer, QGraphicsScene *scene)
{
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const int width = page.width();
    const int height = page.height();
    const QRectF content = scene->itemsBoundingRect();
    if (!content.intersects(QRectF(0, 0, width, height)))
        return;
    // A band ends above a row that would be cut in two, which then opens the next page; only the
    // rows of a band are drawn on its page (a clipped row would still be the PDF's text).
    QList<QGraphicsItem *> rows;
    const QList<QGraphicsItem *> items = scene->items();
    // Groups are skipped, because hiding a group would hide its children too; visibility is
    // switched on the leaf items alone.
    for (QGraphicsItem *item : items)
        if (item->childItems().isEmpty())
            rows << item;
    double top = 0;
    while (content.intersects(QRectF(0, top, width, height))) {
        double cut = top + height;
        for (const QGraphicsItem *row : qAsConst(rows)) {
            const QRectF box = row->sceneBoundingRect();
            // On a page 1000 high, a row from 980 to 1010 moves the cut up to 980. A row that
            // starts at the band's top is exempt: moving the cut there would give an empty band
            // and the loop would not advance.
            if (box.top() > top && box.top() < cut && box.bottom() > cut)
                cut = box.top();
        }
        for (QGraphicsItem *row : qAsConst(rows)) {
            const QRectF box = row->sceneBoundingRect();
            // Both bounds are shifted by the same 1 unit, so neighbouring bands neither overlap
            // nor leave a gap. With the cut at 980, a row at 979.5 goes to the next page.
            row->setVisible(box.top() >= top - 1 && box.top() < cut - 1);
        }
        // A new page is opened before a band rather than after it, so no blank sheet follows the
        // last one.
        if (!m_firstPage) {
            printer->newPage();
            if (m_options.value(QStringLiteral("A5")).toBool())
                printer->setPageSize(QPageSize(QPageSize::A5));
        }
        // Source and target have equal size, so a shortened band isn't stretched and the rest of
        // its page stays blank.
        scene->render(&m_painter, QRectF(0, 0, width, cut - top), QRectF(0, top, width, cut - top),
                      Qt::KeepAspectRatio);
        top = cut;
        m_firstPage = false;
    }
    for (QGraphicsItem *row : qAsConst(rows))
        row->setVisible(true);
}

void CalendarPrintOut::printDay(QPrinter *printer)
{
    const int step = interval();
    DayGrid grid;
    const Data::AppointList list = appointments();
    for (const Data::Appoint &appoint : list)
        for (const QTime &time : coveredTimes(appoint, step))
            grid[time].insert(appoint.appDoc(), appoint);
    QList<Data::User> doctors;
    for (quint16 id : doctorOrder(list)) {
        Data::User doctor = Model::doctor(id, false);
        // Set explicitly so that the column finds its cells in dayTable() even if the lookup
        // returned a user without this id.
        doctor.setId(id);
        doctors << doctor;
    }
    if (!m_painter.begin(printer))
        return;
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    QGraphicsScene scene;
    QGraphicsItemGroup *table = dayTable(grid, doctors);
    scene.addItem(table);
    table->setPos(0, 40);
    placeTitle(scene, tr("Päevaplaan: %1").arg(longDate(m_fromDate)));
    renderScene(printer, &scene);
    // The scene owns the table once it is added, so clearing deletes it; the pointer must not be
    // used afterwards.
    scene.clear();
    m_painter.end();
}

// The columns are the dates on which some doctor has an appointment, the same for all the tables,
// while the title states the full requested range.
void CalendarPrintOut::printPeriod(QPrinter *printer)
{
    const int step = interval();
    const Data::AppointList list = appointments();
    QList<QDate> dates;
    QMap<quint16, PeriodGrid> grids;
    for (const Data::Appoint &appoint : list) {
        if (!dates.contains(appoint.appDate()))
            dates << appoint.appDate();
        for (const QTime &time : coveredTimes(appoint, step))
            grids[appoint.appDoc()][time].insert(appoint.appDate(), appoint);
    }
    // The appointments may arrive in any order, so the columns are sorted once the list has been
    // read.
    std::sort(dates.begin(), dates.end());
    if (!m_painter.begin(printer))
        return;
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    for (quint16 id : doctorOrder(list)) {
        QGraphicsScene scene;
        // A chosen doctor without appointments gets an empty grid here and still prints a page
        // with title and header.
        QGraphicsItemGroup *table = periodTable(grids.value(id), dates);
        scene.addItem(table);
        table->setPos(0, 40);
        placeTitle(scene, tr("Päevaplaan: %1 ( %2 - %3 )")
                              .arg(Model::doctor(id, false).displayName(false),
                                   m_fromDate.toString(QStringLiteral("dd.MM.yyyy")),
                                   m_toDate.toString(QStringLiteral("dd.MM.yyyy"))));
        renderScene(printer, &scene);
        scene.clear();
    }
    m_painter.end();
}

void CalendarPrintOut::printDetails(QPrinter *printer)
{
    const Data::AppointList list = appointments();
    // The inner map keeps a doctor's days in date order. Unlike in the period layout, a doctor
    // without appointments has no days here and so no page.
    QMap<quint16, QMap<QDate, Data::AppointList>> groups;
    for (const Data::Appoint &appoint : list)
        groups[appoint.appDoc()][appoint.appDate()].append(appoint);
    if (!m_painter.begin(printer))
        return;
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    for (quint16 id : doctorOrder(list)) {
        const QMap<QDate, Data::AppointList> days = groups.value(id);
        for (auto day = days.cbegin(); day != days.cend(); ++day) {
            QGraphicsScene scene;
            QGraphicsItemGroup *table = detailTable(day.value());
            scene.addItem(table);
            table->setPos(0, 40);
            placeTitle(scene,
                       tr("Päevaplaan: %1 ( %2 )").arg(Model::doctor(id, false).displayName(false), longDate(day.key())));
            renderScene(printer, &scene);
            scene.clear();
        }
    }
    m_painter.end();
}
