// The calendar view: column widths, row heights, spans, weekend columns, hidden doctors and what
// it paints over the cells.

#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarheader.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendarschedules.h"
#include "tests/calendar/calendarfixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

namespace {

// Builds a real Calendar widget in each test, feeds it doctors, a date and visits, and reads back
// widths, heights, spans, hidden columns and painted pixels. A CalendarFixture comes first in
// every test, since its host supplies the settings and the server time; doctorsChanged then sets
// the columns, setDateCalendar the day or week, and appointListChanged on the calendar's model
// hands in visits with no server involved. The second argument of doctorsChanged picks the layout:
// false gives a column for each doctor, true the seven days of one doctor.
const QDate Monday(2026, 3, 2);

// All doctors made here share one first name, so a test tells them apart by id and last name only.
Data::User viewDoctor(int id, const QString &last)
{
    Data::User user;
    user.setId(id);
    user.setFirstName(QStringLiteral("Eesnimi"));
    user.setLastName(last);
    return user;
}

// The patient gets the visit's own id, so visits with different ids also belong to different
// patients. The length counts units of the calendar's interval, not minutes, and is narrowed to 8
// bits, so it has to stay below 256.
Data::Appoint viewVisit(quint32 id, const QDate &date, const QTime &start, int units, int doctorId = 2)
{
    Data::Patient patient;
    patient.setCommonId(id);
    patient.setLastName(QStringLiteral("Kask"));
    patient.setFetchType(Data::Patient::CalendarFetch);
    Data::Appoint appoint(id, date, patient, quint16(doctorId));
    appoint.setAppStart(start);
    appoint.setAppLength(quint8(units));
    appoint.setAppStatusId(1);
    return appoint;
}

// Makes the width left for the columns exactly `available` pixels.
void setAvailableWidth(Calendar &calendar, int available)
{
    // A resize can bring the vertical scroll bar in or take it away, which changes the width left
    // over, so the width is measured again after each try, four at most. With a calendar of 800, a
    // header of 50 and no scroll bar, 750 are left; asking for 500 resizes it to 800 + 500 - 750 =
    // 550.
    for (int i = 0; i < 4; ++i) {
        const int scroll = calendar.verticalScrollBar()->isVisible() ? calendar.verticalScrollBar()->width() : 0;
        const int now = calendar.width() - calendar.verticalHeader()->width() - scroll;
        if (now == available)
            return;
        calendar.resize(calendar.width() + available - now, calendar.height());
        // Lets the layout and the scroll bar settle; without it the next round would measure the
        // state before the resize.
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestCalendarView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void columnsShareTheWidth_data()
    {
        QTest::addColumn<int>("doctors");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("width");
        QTest::newRow("four columns") << 4 << 0 << 125;
        // An even share would be 500 / 10 = 50 pixels; the columns stop at 100 instead and the
        // view scrolls sideways.
        QTest::newRow("ten columns scroll") << 10 << 0 << 100;
        // A hidden column takes no share: 500 / (5 - 1) = 125.
        QTest::newRow("five, one hidden") << 5 << 1 << 125;
    }
    void columnsShareTheWidth()
    {
        QFETCH(int, doctors);
        QFETCH(int, hidden);
        QFETCH(int, width);
        CalendarFixture f;
        Calendar calendar;
        Data::UserList list;
        for (int i = 0; i < doctors; ++i)
            list << viewDoctor(10 + i, QStringLiteral("Arst %1").arg(i));
        calendar.doctorsChanged(list, false, {});
        calendar.setDateCalendar(Monday);
        calendar.resize(800, 600);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        for (int i = 0; i < hidden; ++i)
            calendar.hideColumn(i);
        // Has to come after the window is exposed: a scroll bar inside a hidden widget reports
        // isVisible() as false, and its width would be missing from the sum.
        setAvailableWidth(calendar, 500);
        calendar.fitColumns(calendar.columnCount());
        QCOMPARE(calendar.columnWidth(doctors - 1), width);
        // Columns 0 to hidden - 1 were hidden above, so this index is the first one still shown;
        // the check before it took the last.
        QCOMPARE(calendar.columnWidth(hidden), width);
    }

    void rowsFillTheCalendarAndAreStored_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("row");
        // The height asked for is below what the rows accept, so 19 is used.
        QTest::newRow("5 becomes 19") << 300 << 5 << 19;
        // At 19 pixels the 55 rows take 1045 of the 1100, so they are expected to grow to 20
        // rather than leave a blank strip below the last row.
        QTest::newRow("stretched to fill") << 1100 << 5 << 20;
        // A height above the minimum is kept even though 55 x 30 = 1650 is far more than the
        // calendar's 300.
        QTest::newRow("taller rows scroll") << 300 << 30 << 30;
    }
    void rowsFillTheCalendarAndAreStored()
    {
        QFETCH(int, height);
        QFETCH(int, asked);
        QFETCH(int, row);
        CalendarFixture f;
        Calendar calendar;
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas"))}, false, {});
        calendar.setDateCalendar(Monday);
        calendar.resize(600, height);
        // Removed first, so that a value found below can only have been written after this point.
        f.host.levels[2].remove("Calendar/rowHeight");
        calendar.resizeRows(0, 0, asked);
        QCOMPARE(calendar.rowHeight(0), row);
        // Row 54 is the last of the default day, 20:30, so the height holds from the first row to
        // the last.
        QCOMPARE(calendar.rowHeight(54), row);
        // What is stored is the height in use, not the one asked for: 19 after asking for 5. It
        // goes to level 2 and must not turn up at level 0.
        QCOMPARE(f.host.levels[2].value("Calendar/rowHeight").toInt(), row);
        QVERIFY(!f.host.levels[0].contains("Calendar/rowHeight"));
    }

    void weekendColumns()
    {
        CalendarFixture f;
        f.host.set("workFav/SatSun", true, 2);
        Calendar calendar;
        calendar.resize(900, 600);
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas"))}, true, {QStringLiteral("2")});
        calendar.setDateCalendar(Monday);
        // Column 0 is Monday, so 5 and 6 are Saturday and Sunday; with no visits loaded both stay
        // hidden.
        QVERIFY(calendar.isColumnHidden(5));
        QVERIFY(calendar.isColumnHidden(6));
        QVERIFY(!calendar.isColumnHidden(4));
        calendar.calendarModel()->appointListChanged({viewVisit(1, Monday.addDays(5), QTime(9, 0), 1)});
        // Saturday now holds a visit and comes back; Sunday has none and stays hidden, so each
        // weekend day is decided by its own visits.
        calendar.updateSatSunVisibility();
        QVERIFY(!calendar.isColumnHidden(5));
        QVERIFY(calendar.isColumnHidden(6));
        // Without the switch nothing is hidden.
        f.host.set("workFav/SatSun", false, 2);
        // Setting the same Monday again is enough for the view to take in the changed switch.
        calendar.setDateCalendar(Monday);
        QVERIFY(!calendar.isColumnHidden(6));
    }

    // The week's headings ("E 02.03.2026") in their 12-point font: at a narrow width each line of
    // a heading stays within its column and the header is tall enough for the lines; a wide
    // column keeps the heading on one line.
    void weekHeadingsFitTheirColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        // Seven days in 760 pixels get less than 109 each even before the time column is taken
        // off, too little for the heading on one line.
        QTest::newRow("1366 x 768: the calendar's share") << 760 << 2;
        QTest::newRow("wide") << 1400 << 1;
    }
    void weekHeadingsFitTheirColumns()
    {
        QFETCH(int, width);
        QFETCH(int, lines);
        CalendarFixture f;
        Calendar calendar;
        calendar.resize(width, 500);
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas"))}, true, {QStringLiteral("2")});
        calendar.setDateCalendar(Monday);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        // The cast gives null when the calendar carries some other header, and the check below
        // ends the test before the pointer is used.
        auto *header = qobject_cast<CalendarHeader *>(calendar.horizontalHeader());
        QVERIFY(header);
        for (int section = 0; section < 7; ++section) {
            const QString text = calendar.model()->headerData(section, Qt::Horizontal).toString();
            // The expected text is built with the default locale too, so the test does not depend
            // on the language of the day names.
            QCOMPARE(text, QLocale().toString(Monday.addDays(section), QStringLiteral("ddd dd.MM.yyyy")));
            const QStringList shown = header->sectionLines(section);
            QCOMPARE(shown.size(), lines);
            // Broken at its space, not cut: the heading's own text.
            QCOMPARE(shown.join(QLatin1Char(' ')), text);
            // Measured in the section's own font; the calendar's general font may differ in size
            // and would give the wrong widths.
            const QFontMetrics metrics(header->sectionFont(section));
            for (const QString &line : shown)
                QVERIFY2(metrics.horizontalAdvance(line) <= header->textWidth(section), qPrintable(line));
            QVERIFY(header->height() >= lines * metrics.lineSpacing());
        }
    }

    void spansFollowTheRows_data()
    {
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("span");
        QTest::newRow("ratio 1") << 15 << 3;
        // Rows of 30 minutes over 15-minute units make a ratio of 2: the visit's 3 units fill one
        // and a half rows, rounded up to 2.
        QTest::newRow("ratio 2") << 30 << 2;
    }
    void spansFollowTheRows()
    {
        QFETCH(int, visible);
        QFETCH(int, span);
        CalendarFixture f;
        f.host.set("Calendar/visibleinterval", visible, 2);
        Calendar calendar;
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas"))}, false, {});
        calendar.setDateCalendar(Monday);
        CalendarModel *model = calendar.calendarModel();
        model->appointListChanged({viewVisit(1, Monday, QTime(9, 0), 3)});
        // Kept for the whole test: after the visit moves to 10:00 this is still the 9:00 row,
        // whose span has to go.
        const int row = calendar.rowOf(QTime(9, 0));
        QCOMPARE(calendar.rowSpan(row, 0), span);
        // Restoring spans that are already in place must leave them as they were.
        calendar.restoreSpans();
        QCOMPARE(calendar.rowSpan(row, 0), span);
        // The same visit id arrives with a new time and a length of one unit. The 9:00 row must
        // fall back to a span of 1, and the list must hold one visit, not the old and the new side
        // by side.
        model->appointListChanged({viewVisit(1, Monday, QTime(10, 0), 1)});
        QCOMPARE(calendar.rowSpan(row, 0), 1);
        QCOMPARE(calendar.appointments().size(), 1);
    }

    void hiddenDoctorsFollowTheVisits()
    {
        CalendarFixture f;
        Calendar calendar;
        calendar.resize(900, 600);
        calendar.setHideDoctors(true);
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas")), viewDoctor(5, QStringLiteral("Lõhmus"))}, false, {});
        calendar.setDateCalendar(Monday);
        // Both columns are hidden by hand, so whichever one shows afterwards was opened by the
        // visit list.
        calendar.hideColumn(0);
        calendar.hideColumn(1);
        // The last argument is the doctor: 5 stands in column 1, so only that column opens, while
        // doctor 2 in column 0 has no visit.
        calendar.calendarModel()->appointListChanged({viewVisit(1, Monday, QTime(9, 0), 1, 5)});
        QVERIFY(calendar.isColumnHidden(0));
        QVERIFY(!calendar.isColumnHidden(1));
    }

    void mainWindowNames()
    {
        CalendarFixture f;
        Calendar calendar;
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas"))}, true, {QStringLiteral("2")});
        calendar.setDateCalendar(Monday);
        // The end date is exclusive: for the week from 2 March it is 9 March, the day after the
        // Sunday shown.
        QCOMPARE(calendar.toDate(), Monday.addDays(7));
        // In the week layout a column stands for a day, so Thursday's column still answers with
        // the one doctor.
        QCOMPARE(calendar.doctor(3).lastName(), QStringLiteral("Maasikas"));
        QCOMPARE(calendar.dateAt(3), Monday.addDays(3));
        QCOMPARE(Calendar::defaultInterval(), 15);
        calendar.showSlot(Monday.addDays(2), QTime(11, 0), 2);
        // Row 16 because 11:00 is four hours, or sixteen quarter-hours, after the first row at
        // 7:00; column 2 is Wednesday.
        QCOMPARE(calendar.pressIndex(), calendar.calendarModel()->index(16, 2));
        calendar.addVisitMode = true;
        calendar.pendingPatient.setCommonId(4);
        calendar.updateInfoLabel(QStringLiteral("Vali aeg"));
        // Must undo both halves of a visit being added, the mode and the patient; a patient left
        // behind would still be pending after the mode has ended.
        calendar.cancelPending();
        QVERIFY(!calendar.addVisitMode);
        QCOMPARE(calendar.pendingPatient.id(), 0);
    }

    void paintsTheTextForNoDoctors()
    {
        CalendarFixture f;
        Calendar calendar;
        calendar.resize(600, 400);
        calendar.doctorsChanged({}, false, {});
        calendar.setDateCalendar(Monday);
        const QImage empty = calendar.viewport()->grab().toImage();
        int dark = 0;
        // Only the pixel line at half height is scanned. Each comparison adds 1 for a pixel darker
        // than 100 of 255, and more than 20 of them mean that text crosses the middle of the empty
        // calendar.
        for (int x = 0; x < empty.width(); ++x)
            dark += empty.pixelColor(x, empty.height() / 2).lightness() < 100;
        QVERIFY(dark > 20);
    }

    void slotHeadingRepeatsWhenItsStartScrolledAway_data()
    {
        QTest::addColumn<bool>("timeLine");
        QTest::newRow("no time line") << false;
        // After the grid's last row the line is not drawn, the heading still is.
        QTest::newRow("time line after the day") << true;
    }
    void slotHeadingRepeatsWhenItsStartScrolledAway()
    {
        QFETCH(bool, timeLine);
        CalendarFixture f;
        f.host.set("WorkSchedule/v3enabled", true);
        f.host.set("Settings/timeLine", timeLine, 2);
        f.host.serverTime = QDateTime(Monday, QTime(22, 0));
        Data::WorkScheduleTimeSlot slot;
        slot.setSlotType(Data::WorkScheduleTimeSlot::Lunch);
        // The slot begins in the grid's first row and runs to 20:00, so after scrolling to row 10
        // (9:30) its start is out of sight while the slot still fills the top of the view.
        slot.setSlotStartTime(QTime(7, 0));
        slot.setSlotEndTime(QTime(20, 0));
        slot.setSlotDate(Monday);
        slot.setUserId(2);
        const Data::WorkScheduleTimeSlotList list{slot};
        CalendarSchedules schedules;
        // Answers with the same slot whatever doctors and date are asked for; the list is captured
        // by value, so the function does not depend on the local variable.
        schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        Calendar calendar;
        calendar.resize(400, 300);
        calendar.doctorsChanged({viewDoctor(2, QStringLiteral("Maasikas"))}, false, {});
        calendar.setDateCalendar(Monday);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        calendar.scrollTo(calendar.calendarModel()->index(10, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        // Proves that row 0 really left the view; otherwise the heading in its usual place would
        // satisfy the pixel check.
        QVERIFY(calendar.rowAt(0) > 0);
        const QImage image = calendar.viewport()->grab().toImage();
        const QRect picture(5, 3, 13, 13);
        int ink = 0;
        const QColor lunch(QStringLiteral("#FEFCAB"));
        // QRect's bottom() and right() are the last pixels inside it, so <= covers all 13 x 13 =
        // 169.
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as ink when its red, green and blue differences from the lunch
                // colour add up to more than 60; a faint shade off by 20 in each channel makes
                // exactly 60 and does not count.
                ink += qAbs(c.red() - lunch.red()) + qAbs(c.green() - lunch.green()) + qAbs(c.blue() - lunch.blue()) > 60;
            }
        }
        QVERIFY(ink > 10);
        // The schedule source is installed through a static call and does not go away with this
        // calendar, so one without slots takes its place for whatever runs next.
        schedules.timeSlots = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList(); };
        CalendarSchedules::install(schedules);
    }
};

QTEST_MAIN(TestCalendarView)
#include "tst_calendarview.moc"
