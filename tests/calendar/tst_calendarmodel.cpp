// The calendar grid model: its rows, cells, roles and tool tip, the visits the relay announces,
// and where work entries, time slots and notes land.

#include "client/src/cache/createtables.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendarschedules.h"
#include "tests/calendar/calendarfixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// The day in scope for the day-view tests and the anchor of the week arithmetic. March 4, 2026 is
// a Wednesday, so in a week that starts on Monday, March 2 it is column 2. Rows count from 07:00:
// at 15 minutes a row, 08:00 is row 4, 09:00 is row 8 and 12:00 is row 20. The row numbers in the
// tests below are worked out this way and shift if the first hour or the interval changes.
const QDate Wednesday(2026, 3, 4);

// An empty profiles or speciality argument leaves the parameter unset instead of storing an empty
// string, so a data row with "" tests a doctor who lacks the parameter altogether.
Data::User modelDoctor(int id, const QString &first, const QString &last, const QString &profiles = QString(),
                  const QString &speciality = QString())
{
    Data::User user;
    user.setId(id);
    user.setFirstName(first);
    user.setLastName(last);
    if (!profiles.isEmpty())
        user.setParam(QStringLiteral("profile"), profiles);
    if (!speciality.isEmpty())
        user.setParam(QStringLiteral("speciality"), speciality);
    return user;
}

// Units are quarters of an hour whatever interval the grid shows, so 3 units from 08:00 end at
// 08:45. The length is narrowed to quint8 and the doctor id to quint16, so larger values would
// wrap silently. A patientId of 0 gives a visit that has a name but no patient id, which
// flagsFollowRightsAndPatients() needs.
Data::Appoint modelVisit(quint32 id, const QTime &start, int units, int doctorId = 2, quint32 patientId = 7,
                    const QDate &date = Wednesday)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    patient.setFirstName(QStringLiteral("Liis"));
    patient.setLastName(QStringLiteral("Kask"));
    patient.setFetchType(Data::Patient::CalendarFetch);
    Data::Appoint appoint(id, date, patient, quint16(doctorId));
    appoint.setAppStart(start);
    appoint.setAppLength(quint8(units));
    appoint.setAppStatusId(1);
    return appoint;
}

// A slot is tied either to a date or to a weekday: dated slots pass a valid date with weekDay 0,
// weekly ones a null QDate with a weekday counted from Monday as 1, so 3 is Wednesday.
Data::WorkScheduleTimeSlot slot(int type, const QTime &from, const QTime &to, const QDate &date, int weekDay,
                                const QString &room = QString(), int doctorId = 2)
{
    Data::WorkScheduleTimeSlot s;
    s.setSlotType(Data::WorkScheduleTimeSlot::SlotTypes(type));
    s.setSlotStartTime(from);
    s.setSlotEndTime(to);
    s.setSlotDate(date);
    s.setWeekDay(quint16(weekDay));
    s.setSlotRoom(room);
    s.setUserId(quint16(doctorId));
    return s;
}

// Weekly entries leave the date null and are placed by their day letter; an entry with a valid
// date is placed by that date. The user is fixed to 2, so a test must have doctor 2 in scope to
// see the entry.
Data::WorkScheduleItem work(int type, const QTime &time, const QByteArray &weekDay, const QDate &date = QDate())
{
    Data::WorkScheduleItem item;
    item.setType(Data::WorkScheduleItem::Types(type));
    item.setTime(time);
    item.setWeekDay(weekDay);
    item.setDate(date);
    item.setUserId(2);
    return item;
}

// Member order matters: the fixture is built before the model and destroyed after it, and the
// tester is attached to a live model and goes first. The tester checks the model's consistency
// whenever it signals a change and reports a breach as a failure of the running test.
struct ModelUnderTest
{
    CalendarFixture fixture;
    CalendarModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // The model already exists when the interval is stored, so the value can only reach it through
    // setScope() or later calls. Keep the settings and the status table ahead of setScope(). The
    // scope has doctor 2 in column 0 and doctor 5 in column 1 of the day view.
    explicit ModelUnderTest(int visibleInterval = 15, bool weekView = false)
    {
        CalendarFixture::statusTable();
        fixture.host.set("Calendar/visibleinterval", visibleInterval, 2);
        model.setScope(Wednesday, weekView,
                       {modelDoctor(2, "Mari", "Maasikas", "A66,A68"), modelDoctor(5, "Tiina", "Lõhmus")});
    }

    // An empty cell gives an invalid variant, which value() turns into a default Appoint. An
    // appId() of 0 therefore means that no visit starts in this cell, and so would a cell holding
    // some other type, such as a work entry.
    Data::Appoint userRole(int row, int column) const
    {
        return model.data(model.index(row, column), Qt::UserRole).value<Data::Appoint>();
    }
};

} // namespace

// Qt Test calls each private slot as a test and runs a slot once per row of the _data slot with
// the same name. The tests share state outside the model, such as the installed schedules, so each
// test builds its own ModelUnderTest and init() puts the schedules back.
class TestCalendarModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    // Runs before every test function and every data row. It installs sources that return empty
    // lists, so schedules left by an earlier test can't place anything in the next one. Tests that
    // need entries install their own after this.
    void init()
    {
        CalendarSchedules schedules;
        schedules.workList = [](const QStringList &, const QDate &) { return Data::WorkScheduleItemList(); };
        schedules.timeSlots = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList(); };
        schedules.slotNotes = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotNoteList(); };
        CalendarSchedules::install(schedules);
    }

    void gridRowsHeadersAndShading()
    {
        ModelUnderTest m;
        // 55 rows of 15 minutes from 07:00 make the last row start at 20:30. In the day view each
        // doctor has a column, hence 2.
        QCOMPARE(m.model.rowCount(), 55);
        QCOMPARE(m.model.columnCount(), 2);
        QCOMPARE(m.model.headerData(0, Qt::Vertical).toString(), QStringLiteral("07:00"));
        // Only a full hour is written out; the rows between show just their minutes.
        QCOMPARE(m.model.headerData(1, Qt::Vertical).toString(), QStringLiteral("15"));
        QCOMPARE(m.model.headerData(4, Qt::Vertical).toString(), QStringLiteral("08:00"));
        QCOMPARE(m.model.headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(45, 8));
        QCOMPARE(m.model.headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>().family(), QStringLiteral("Tahoma"));
        QCOMPARE(m.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("T. Lõhmus"));
        QCOMPARE(m.model.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().pointSize(), 12);
        // The 07:00 row is shaded while the 08:00 row has no background of its own, so an invalid
        // variant stands for an unshaded cell.
        QCOMPARE(m.model.data(m.model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#EAF1E4")));
        QVERIFY(!m.model.data(m.model.index(4, 0), Qt::BackgroundRole).isValid());
        QVERIFY(!m.model.data(m.model.index(0, 0), Qt::DisplayRole).isValid());
    }

    void weekHeadersMarkHolidays()
    {
        ModelUnderTest m(15, true);
        // The week view has seven columns for its single doctor. The week tests pass a Monday
        // here, so a column number is the count of days since that Monday: column 1 is February
        // 24.
        m.model.setScope(QDate(2026, 2, 23), true, {modelDoctor(2, "Mari", "Maasikas")});
        QCOMPARE(m.model.columnCount(), 7);
        QVERIFY(m.model.headerData(1, Qt::Horizontal).toString().endsWith(QStringLiteral("24.02.2026")));
        // February 24 is a public holiday in Estonia and turns red. The next day must return no
        // brush at all, not a black one, so the view keeps its default colour.
        QCOMPARE(m.model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(!m.model.headerData(2, Qt::Horizontal, Qt::ForegroundRole).isValid());
    }

    void visitsAndTheirContinuationRows_data()
    {
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("rows");
        // Both rows describe the same visit at 08:00 with 3 units. At 15 minutes it starts in row
        // 4 and fills 3 rows; at 30 minutes it starts in row 2, and its 45 minutes round up to 2
        // rows.
        QTest::newRow("ratio 1") << 15 << 4 << 3;
        QTest::newRow("ratio 2") << 30 << 2 << 2;
    }
    void visitsAndTheirContinuationRows()
    {
        QFETCH(int, visible);
        QFETCH(int, startRow);
        QFETCH(int, rows);
        ModelUnderTest m(visible);
        // The ratio is the number of 15 minute units in one visible row: 30 / 15 = 2.
        QCOMPARE(m.model.slotRatio(), visible / 15);
        QSignalSpy changed(&m.model, &CalendarModel::indexChanged);
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 3), modelVisit(2, QTime(10, 0), 1)});
        QCOMPARE(m.userRole(startRow, 0).appId(), quint32(1));
        // At least one signal for each of the two visits; the exact number is left open because a
        // visit may announce more than one cell.
        QVERIFY(changed.size() >= 2);
        for (int row = startRow + 1; row < startRow + rows; ++row) {
            // Only the start cell holds the visit under UserRole. The rows below it are empty
            // there, and appointAt() has to lead from them back to the visit that covers them.
            QVERIFY(!m.model.data(m.model.index(row, 0), Qt::UserRole).isValid());
            const Data::Appoint continued = m.model.appointAt(m.model.index(row, 0), false, Wednesday, 2);
            QCOMPARE(continued.appId(), quint32(1));
            QCOMPARE(int(continued.appLength()), 3); // the stored length, not rows
        }
        // The first row after the visit is free: row 7 (08:45) at ratio 1, row 4 (09:00) at ratio
        // 2. For a free cell appointAt() returns a visit with id 0 that already carries the row's
        // time.
        QCOMPARE(m.model.appointAt(m.model.index(startRow + rows, 0), false, Wednesday, 2).appId(), quint32(0));
        QCOMPARE(m.model.appointAt(m.model.index(startRow + rows, 0), false, Wednesday, 2).appStart(),
                 m.model.rowTime(startRow + rows));

        // Pushed again shorter: the old rows go.
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 1)});
        QCOMPARE(m.model.appointAt(m.model.index(startRow + 1, 0), false, Wednesday, 2).appId(), quint32(0));
        QCOMPARE(m.userRole(startRow, 0).appId(), quint32(1));

        // Moved: one start cell only, found through its id.
        m.model.appointListChanged({modelVisit(1, QTime(9, 0), 2, 5)});
        QCOMPARE(m.userRole(startRow, 0).appId(), quint32(0));
        // Still two visits, although the last two pushes named only visit 1. A push is merged into
        // the stored visits by id; it doesn't replace the list, so visit 2 stays.
        QCOMPARE(m.model.appoints().size(), 2);
        QCOMPARE(m.userRole(m.model.rowOf(QTime(9, 0)), 1).appId(), quint32(1));
    }

    void visitsThatLeaveTheGrid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("action");
        QTest::addColumn<QDate>("date");
        // Each row departs from status 1, action 3 and Wednesday in one value, so a failure points
        // at the one condition that should have taken the visit off the grid.
        QTest::newRow("waiting list") << 10 << 3 << Wednesday;
        QTest::newRow("cancelled") << 1 << 1 << Wednesday;
        QTest::newRow("another day") << 1 << 3 << Wednesday.addDays(1);
        QTest::newRow("before noon of no grid") << 1 << 3 << Wednesday.addDays(-1);
    }
    void visitsThatLeaveTheGrid()
    {
        QFETCH(int, status);
        QFETCH(int, action);
        QFETCH(QDate, date);
        ModelUnderTest m;
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 3)});
        // The same id as the stored visit is what ties this update to it. The start and length are
        // unchanged, so only the status, action or date can cause the removal.
        Data::Appoint gone = modelVisit(1, QTime(8, 0), 3, 2, 7, date);
        gone.setAppStatusId(quint8(status));
        gone.setAction(action);
        m.model.appointListChanged({gone});
        QVERIFY(m.model.appoints().isEmpty());
        // Row 5 was a continuation row of the visit that filled rows 4 to 6, so this checks that
        // the covered rows are released along with the start cell.
        QCOMPARE(m.model.appointAt(m.model.index(5, 0), false, Wednesday, 2).appId(), quint32(0));
    }

    void setItemDataWithNullRemoves()
    {
        ModelUnderTest m;
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 2)});
        // An invalid variant under UserRole is the request to delete. The visit had 2 units, so
        // row 5 must be freed as well as row 4.
        QVERIFY(m.model.setItemData(m.model.index(4, 0), {{Qt::UserRole, QVariant()}}));
        QVERIFY(m.model.appoints().isEmpty());
        QCOMPARE(m.model.appointAt(m.model.index(5, 0), false, Wednesday, 2).appId(), quint32(0));
        // The cell is empty by now, yet all four roles are listed, in ascending order of their
        // numbers as a QMap keeps them. QAbstractItemModel's own itemData() would leave out roles
        // without a valid value, so the model has to supply this set itself.
        QCOMPARE(m.model.itemData(m.model.index(4, 0)).keys(),
                 (QList<int>{Qt::EditRole, Qt::ToolTipRole, Qt::BackgroundRole, Qt::UserRole}));
    }

    void flagsFollowRightsAndPatients()
    {
        ModelUnderTest m;
        // Visit 1 has patient 7 and sits in row 4; visit 2 has patient id 0 and sits in row 8. The
        // first can be dragged but not dropped on, while the second holds its time without a
        // patient and is the other way round.
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 1), modelVisit(2, QTime(9, 0), 1, 2, 0)});
        QVERIFY(m.model.flags(m.model.index(4, 0)) & Qt::ItemIsDragEnabled);
        QVERIFY(!(m.model.flags(m.model.index(4, 0)) & Qt::ItemIsDropEnabled));
        const Qt::ItemFlags reserved = m.model.flags(m.model.index(8, 0));
        QVERIFY(!(reserved & Qt::ItemIsDragEnabled));
        QVERIFY(reserved & Qt::ItemIsDropEnabled);
        QVERIFY(m.model.flags(m.model.index(20, 1)) & Qt::ItemIsSelectable);
        // This user has an id but no rights. The user is swapped without telling the model, so
        // flags() must look up the current user when it is called and not keep an earlier answer.
        Data::User none;
        none.setId(3);
        m.fixture.host.currentUser = none;
        QCOMPARE(m.model.flags(m.model.index(4, 0)), Qt::NoItemFlags);
        QCOMPARE(m.model.flags(m.model.index(20, 1)), Qt::NoItemFlags);
    }

    // With hiding on, a doctor's column is wanted when the doctor has a visit or the hasSchedule
    // parameter. Doctor 2 has a visit, doctor 6 the parameter and doctor 5 neither, which gives
    // true, false, true in scope order.
    void hiddenDoctorColumns()
    {
        ModelUnderTest m;
        Data::UserList doctors{modelDoctor(2, "Mari", "Maasikas"), modelDoctor(5, "Tiina", "Lõhmus"), modelDoctor(6, "Rein", "Kuusk")};
        doctors[2].setParam(QStringLiteral("hasSchedule"), true);
        m.model.setScope(Wednesday, false, doctors);
        m.model.setHideDoctors(true);
        // The spy is attached after hiding is switched on, so only signals caused by the push and
        // by what follows are counted.
        QSignalSpy wanted(&m.model, &CalendarModel::columnVisibilityWanted);
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 1, 2)});
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(wanted.first().first().value<QVector<bool>>(), (QVector<bool>{true, false, true}));
        m.model.setHideDoctors(false);
        m.model.appointListChanged({modelVisit(2, QTime(8, 0), 1, 5)});
        // The count stays at 1: neither switching hiding off nor a push while it is off may ask
        // for columns to change.
        QCOMPARE(wanted.size(), 1);
    }

    void newVisitProfiles_data()
    {
        QTest::addColumn<QString>("profiles");
        QTest::addColumn<QString>("speciality");
        QTest::addColumn<QByteArray>("profile");
        // The choice in order: a speciality's own profile if the doctor has it listed, then A66 if
        // listed, then the first one listed, and A66 when there is no list. For "A66,A36" with
        // E440 the result is A36 although A66 comes first; for "A66" with E450 there is no A68 to
        // take, so it stays A66.
        QTest::newRow("no profiles") << "" << "E450" << QByteArray("A66");
        QTest::newRow("A66 listed") << "A36,A66" << "" << QByteArray("A66");
        QTest::newRow("first listed") << "A54,A36" << "" << QByteArray("A54");
        QTest::newRow("orthodontist") << "A66,A68" << "E450" << QByteArray("A68");
        QTest::newRow("orthodontist without A68") << "A66" << "E450" << QByteArray("A66");
        QTest::newRow("surgeon") << "A66,A36" << "E440" << QByteArray("A36");
        QTest::newRow("periodontist") << "A54,A66" << "E270" << QByteArray("A54");
    }
    void newVisitProfiles()
    {
        QFETCH(QString, profiles);
        QFETCH(QString, speciality);
        QFETCH(QByteArray, profile);
        ModelUnderTest m;
        m.model.setScope(Wednesday, false, {modelDoctor(9, "Ants", "Aas", profiles, speciality)});
        // The last argument is the clinic, not the doctor: the new visit gets clinic 2, while
        // doctor 9 comes from the column. Row 8 gives the start, 07:00 + 8 x 15 minutes = 09:00.
        const Data::Appoint fresh = m.model.appointAt(m.model.index(8, 0), true, Wednesday, 2);
        QCOMPARE(fresh.appProfile(), profile);
        QCOMPARE(fresh.appStart(), QTime(9, 0));
        QCOMPARE(fresh.appDate(), Wednesday);
        QCOMPARE(int(fresh.appDoc()), 9);
        QCOMPARE(int(fresh.appClinicId()), 2);
        QCOMPARE(int(fresh.appStatusId()), 1);
        QCOMPARE(int(fresh.appReasonId()), 61);
        QCOMPARE(fresh.appId(), quint32(0));
    }

    void toolTipWithEveryLine()
    {
        ModelUnderTest m;
        m.fixture.host.set("Tags/name0", QStringLiteral("VIP"));
        m.fixture.host.set("Tags/name3", QStringLiteral("Allergia"));
        m.fixture.host.set("Tags/name4", QStringLiteral("Unused"));
        // The tool tip's room line is tested with both the setting and the model's own switch on.
        // The room record matches the visit on doctor 2, clinic 2 and the date.
        m.fixture.host.set("Calendar/useRooms", true);
        m.model.setShowRooms(true);
        Data::CalendarRoom room;
        room.setUserId(2);
        room.setClinicId(2);
        room.setDate(Wednesday);
        room.setText(QStringLiteral("Kabinet 4"));
        Data::Response rooms(193);
        rooms.setData(QVariant::fromValue(Data::CalendarRoomList{room}));
        QVERIFY(CreateTables::createCalendarRoomsTable(rooms));
        Data::Appoint appoint = modelVisit(1, QTime(8, 15), 2);
        appoint.setAppProfile("A68");
        appoint.setParameter(QStringLiteral("first"), QStringLiteral("1"));
        appoint.setParameter(QStringLiteral("case"), QStringLiteral("1"));
        appoint.setParameter(QStringLiteral("waitingSince"), QStringLiteral("2026-02-27T14:05:00"));
        appoint.setParameter(QStringLiteral("smstype"), QStringLiteral("1"));
        // The digit at the end of the key picks the tag name, and the value must be more than
        // blanks. Keys 0 and 3 are shown, the latter although it is spelled ili; key 4 holds a
        // single space, so its name must not appear.
        appoint.setParameter(QStringLiteral("ill0"), QStringLiteral("V"));
        appoint.setParameter(QStringLiteral("ili3"), QStringLiteral("1"));
        appoint.setParameter(QStringLiteral("ill4"), QStringLiteral(" "));
        appoint.setSmsResult(404);
        appoint.setAppComment(QStringLiteral("Patsient palus helistada enne visiiti, sest tal võib tulla "
                                             "töökohustuste tõttu muudatusi ja ta soovib aega vajadusel nihutada"));
        // The patient is a local copy, so the discount reaches the visit only when the patient is
        // set again.
        Data::Patient patient = appoint.appPat();
        patient.setDiscount(12.5);
        appoint.setAppPat(patient);
        m.model.appointListChanged({appoint});
        // The doctor's name is taken from the shared doctor lookup and not from the user given to
        // setScope(). In the comment every word keeps a space after it, also before the inserted
        // line break and at the end, so don't trim these strings.
        const QString expected = QStringLiteral(
            "Klient: Liis Kask\nKuupäev: 04.03\nKellaaeg: 08:15\nStaatus: Broneeritud\nRaviarst: %1\nProfiil: Ortodontia"
            "\nESMAKORDNE\nLEPINGULINE\nOotel alates: 27.02.2026 14:05"
            "\nKommentaar: Patsient palus helistada enne visiiti, sest tal võib tulla töökohustuste tõttu muudatusi \n"
            "ja ta soovib aega vajadusel nihutada "
            "\nE-MAIL: Kohale toimetatud\nSoodustus: 12.5%\nRuum: Kabinet 4\nTagid: VIP, Allergia")
                                     .arg(Model::doctor(2, false).displayName(false));
        const QString shown = m.model.data(m.model.index(5, 0), Qt::ToolTipRole).toString();
        // Comparing lists of lines makes a failure name the first line that differs instead of
        // printing two long texts.
        QCOMPARE(shown.split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')));
        // The visit starts at 08:15 in row 5 and its 2 units reach into row 6. A continuation row
        // has no tool tip.
        QVERIFY(!m.model.data(m.model.index(6, 0), Qt::ToolTipRole).isValid());
    }

    void hiddenAppointmentsAreNotStored()
    {
        ModelUnderTest m;
        // The switch is static and outlives this model. It is put back before the check because a
        // failing QVERIFY returns at once and would leave visits hidden for the tests that follow.
        CalendarModel::setHideAppointments(true);
        m.model.appointListChanged({modelVisit(1, QTime(8, 0), 1)});
        CalendarModel::setHideAppointments(false);
        QVERIFY(m.model.appoints().isEmpty());
    }

    // ---- placement ----

    void slotsOfOneDateBeatWeeklySlots_data()
    {
        QTest::addColumn<bool>("datedFirst");
        QTest::newRow("dated first") << true;
        QTest::newRow("weekly first") << false;
    }
    // Both slots cover Wednesday from 08:00 to 09:00. The dated one of type 3 must win whichever
    // comes first in the list, so placement can't simply let the last one in overwrite the others.
    void slotsOfOneDateBeatWeeklySlots()
    {
        QFETCH(bool, datedFirst);
        const Data::WorkScheduleTimeSlot dated = slot(3, QTime(8, 0), QTime(9, 0), Wednesday, 0);
        const Data::WorkScheduleTimeSlot weekly = slot(2, QTime(8, 0), QTime(9, 0), QDate(), 3, QStringLiteral("12"));
        const Data::WorkScheduleTimeSlotList list = datedFirst ? Data::WorkScheduleTimeSlotList{dated, weekly}
                                                               : Data::WorkScheduleTimeSlotList{weekly, dated};
        CalendarSchedules schedules;
        schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        ModelUnderTest m(15, true);
        m.model.setScope(QDate(2026, 3, 2), true, {modelDoctor(2, "Mari", "Maasikas")});
        m.model.loadTimeSlots(0);
        const int wednesday = 2;
        for (int row = 4; row < 8; ++row)
            QCOMPARE(int(m.model.timeSlotAt(m.model.index(row, wednesday)).slotType()), 3);
        // Lunch keeps its own (empty) room.
        QVERIFY(m.model.timeSlotAt(m.model.index(4, wednesday)).slotRoom().isEmpty());
        // Row 8 is 09:00, the end of the slot, and is already free. Column 1 is Tuesday, which
        // neither slot names.
        QCOMPARE(int(m.model.timeSlotAt(m.model.index(8, wednesday)).slotType()), 0);
        QCOMPARE(int(m.model.timeSlotAt(m.model.index(4, 1)).slotType()), 0);
    }

    void slotRooms()
    {
        // The weekly slot fills rows 4 to 7, the dated ones only rows 4 and 5. A dated slot of
        // type 2 without a room inherits the room of the weekly slot it displaces, unlike the type
        // 3 slot in the test above.
        Data::WorkScheduleTimeSlotList list{slot(2, QTime(8, 0), QTime(9, 0), QDate(), 3, QStringLiteral("Weekly room")),
                                            slot(2, QTime(8, 0), QTime(8, 30), Wednesday, 0),
                                            slot(2, QTime(8, 0), QTime(8, 30), Wednesday, 0, QStringLiteral("7"))};
        CalendarSchedules schedules;
        schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        ModelUnderTest m;
        m.model.loadTimeSlots(212);
        // The dated slot took the weekly one's room first; the later twin changes nothing then.
        QCOMPARE(m.model.timeSlotAt(m.model.index(4, 0)).slotRoom(), QStringLiteral("Weekly room"));
        // The valid date proves that the cell holds the dated slot with a borrowed room, not the
        // weekly slot left in place. Row 6 (08:30) lies past the dated slot and is still weekly.
        QVERIFY(m.model.timeSlotAt(m.model.index(4, 0)).slotDate().isValid());
        QCOMPARE(m.model.timeSlotAt(m.model.index(6, 0)).slotRoom(), QStringLiteral("Weekly room"));

        // Without a weekly slot there is no room to inherit, so the first dated slot is placed
        // with an empty one and its twin fills in "7". A room already present is kept; only an
        // empty one is filled.
        list = {slot(2, QTime(8, 0), QTime(8, 30), Wednesday, 0), slot(2, QTime(8, 0), QTime(8, 30), Wednesday, 0, QStringLiteral("7"))};
        // The lambda holds its own copy of the list, so changing the variable isn't enough: it has
        // to be built and installed again before the next load.
        schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        m.model.loadTimeSlots(212);
        QCOMPARE(m.model.timeSlotAt(m.model.index(4, 0)).slotRoom(), QStringLiteral("7"));
        QCOMPARE(m.model.data(m.model.index(4, 0), Qt::EditRole).value<Data::WorkScheduleTimeSlot>().slotRoom(),
                 QStringLiteral("7"));
    }

    void aSlotCoversItsRowsButNotItsEnd()
    {
        const Data::WorkScheduleTimeSlotList list{slot(2, QTime(8, 0), QTime(9, 0), Wednesday, 0)};
        CalendarSchedules schedules;
        schedules.timeSlots = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        ModelUnderTest m;
        m.model.loadTimeSlots(0);
        QList<QTime> covered;
        // Every row is scanned, so a slot that spills outside its hours fails as surely as one
        // that misses a row.
        for (int row = 0; row < m.model.rowCount(); ++row) {
            if (int(m.model.timeSlotAt(m.model.index(row, 0)).slotType()) != 0)
                covered << m.model.rowTime(row);
        }
        QCOMPARE(covered, (QList<QTime>{QTime(8, 0), QTime(8, 15), QTime(8, 30), QTime(8, 45)}));
    }

    void weeklyWorkEntriesByDayLetter()
    {
        // Two of the four entries are placed: the type 2 entry with "K" in the Wednesday column
        // and the type 5 entry with a date. The type 3 entry with a small "k" and the type 1 entry
        // stay off the grid.
        const Data::WorkScheduleItemList list{work(2, QTime(8, 0), "K"), work(3, QTime(9, 0), "k"), work(1, QTime(10, 0), "K"),
                                              work(5, QTime(11, 0), "E", QDate(2026, 3, 6))};
        CalendarSchedules schedules;
        schedules.workList = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        ModelUnderTest m;
        m.model.setScope(QDate(2026, 3, 2), true, {modelDoctor(2, "Mari", "Maasikas")});
        m.model.loadWorkList();
        int placed = 0;
        for (int row = 0; row < m.model.rowCount(); ++row) {
            // No visits are pushed here, so a valid UserRole value can only be a work entry. The
            // whole week is counted to catch entries that land on a wrong day.
            for (int column = 0; column < 7; ++column)
                placed += m.model.data(m.model.index(row, column), Qt::UserRole).isValid();
        }
        QCOMPARE(placed, 2);
        QCOMPARE(m.model.data(m.model.index(4, 2), Qt::UserRole).value<Data::WorkScheduleItem>().type(),
                 Data::WorkScheduleItem::Work);
        // A dated entry goes to its date, whatever its letter.
        QCOMPARE(m.model.data(m.model.index(16, 4), Qt::EditRole).value<Data::WorkScheduleItem>().type(),
                 Data::WorkScheduleItem::Vacation);
    }

    void notesStartCellAndSpannedUpdates()
    {
        Data::WorkScheduleTimeSlotNote note;
        note.setId(4);
        note.setUserId(2);
        note.setSlotDate(Wednesday);
        note.setSlotStartTime(QTime(12, 0));
        note.setSlotEndTime(QTime(12, 45));
        note.setNote(QStringLiteral("Koosolek"));
        // The list takes a copy of the note, so the new end time set further down doesn't change
        // what the installed source returns.
        const Data::WorkScheduleTimeSlotNoteList list{note};
        CalendarSchedules schedules;
        schedules.slotNotes = [list](const QStringList &, const QDate &) { return list; };
        CalendarSchedules::install(schedules);
        ModelUnderTest m;
        m.model.loadTimeSlots(213);
        const QModelIndex start = m.model.indexOf(note);
        QCOMPARE(start, m.model.index(20, 0));
        QCOMPARE(m.model.slotNoteAt(start).id(), 4);
        // Loading puts the note into its start cell only, although it lasts until 12:45. It is
        // updateSlotNote() that spreads it over the rows it covers.
        QCOMPARE(m.model.slotNoteAt(m.model.index(21, 0)).id(), 0);
        m.model.updateSlotNote(note, start);
        // From 12:00 to 12:45 are rows 20, 21 and 22; the end itself is not covered.
        QCOMPARE(m.model.slotNoteAt(m.model.index(22, 0)).id(), 4);
        note.setSlotEndTime(QTime(12, 15));
        m.model.updateSlotNote(note, start);
        // With the end at 12:15 only row 20 is left, so the update must also clear rows that the
        // longer note had filled.
        QCOMPARE(m.model.slotNoteAt(m.model.index(21, 0)).id(), 0);
        // Repeated updates of the same note replace it and don't add another.
        QCOMPARE(m.model.slotNotes().size(), 1);
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so its generated moc code must be included
// here, after the class is complete.
QTEST_MAIN(TestCalendarModel)
#include "tst_calendarmodel.moc"
