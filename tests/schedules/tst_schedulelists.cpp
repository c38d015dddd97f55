// What the calendar and the editors read of the doctors' working time from the local cache: the
// profile's day pattern as XML, the slots, notes and colours of a date, the weekly grid and the
// slot-pattern editor, with their pictures.

#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/schedules/schedules.h"
#include "client/src/schedules/slotschedulemodel.h"
#include "client/src/schedules/timeslotgrid.h"
#include "client/src/schedules/timeslotnote.h"
#include "client/src/schedules/timeslots.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/schedules/workschedulemodel.h"
#include "tests/schedules/schedulefixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using Days = WorkProfile::Days;

namespace {

// The default break is a valid 00:00 of zero length, not a null QTime. A day built without a break
// can then still have its break start compared after a trip through the XML. Day number and break
// length are narrowed to qint16, so callers must stay within that range.
WorkProfile::Day day(int number, const QTime &start, const QTime &end, QList<WorkProfile::Line> lines = {},
                     const QTime &breakStart = QTime(0, 0), int breakDur = 0)
{
    WorkProfile::Day d;
    d.day = qint16(number);
    d.dayStart = start;
    d.dayEnd = end;
    d.breakStart = breakStart;
    d.breakDur = qint16(breakDur);
    d.lines = lines;
    return d;
}

// Type and duration are narrowed to qint16. The data is kept in a field that holds a variant,
// which is why the tests read it back through toString().
WorkProfile::Line line(int type, int duration, const QString &data)
{
    WorkProfile::Line l;
    l.type = qint16(type);
    l.duration = qint16(duration);
    l.data = data;
    return l;
}

// Reduces a slot list to its day codes in list order. Comparing the result therefore checks the
// number of slots, their order and any duplicate in one go. A dated row shows up as "0", a pattern
// row as 1 to 7 or 11 to 17.
QStringList codesOf(const Data::WorkScheduleTimeSlotList &list)
{
    QStringList codes;
    for (const Data::WorkScheduleTimeSlot &slot : list)
        codes << QString::number(slot.weekDay());
    return codes;
}

// The doctor's pattern of the fixture's clinic from 2 March 2026.
void loadMarchPattern(SlotScheduleModel *model)
{
    // No separate load call follows. These three setters are enough to bring the rows in, as
    // patternRowsFillTheirColumns shows: it makes the same calls and reads the cells straight
    // after.
    model->setUserId(2);
    model->setClinicId(2);
    model->setDate(QDate(2026, 3, 2));
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row of it.
// Each case therefore starts from a new fixture and inserts its own rows, and ids such as 1 can be
// used again in the next one. Functions ending in _data fill the table that the function of the
// same name fetches from with QFETCH.
class TestScheduleLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    void init() { m_fixture = std::make_unique<ScheduleFixture>(); }
    // Dropping the fixture here, not in the next init(), means the old one is gone before a new
    // one is built. The assignment from make_unique alone would construct the second while the
    // first was still alive.
    void cleanup() { m_fixture.reset(); }

    // ---- the day pattern ----

    void patternMatchesTheHandWrittenText()
    {
        Days days;
        days.insert(1, day(1, QTime(8, 0), QTime(17, 0), {line(2, 60, QStringLiteral("2,Ravi & <ka>"))}, QTime(12, 0), 30));
        // The whole text is compared, so this pins what a parse would not notice: attribute order,
        // four-space indents, duration before type, the closing newline and the escaping of & and
        // < inside the data.
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\"?>\n"
            "<workschedule>\n"
            "    <day day=\"1\" dayStart=\"08:00\" dayEnd=\"17:00\" breakStart=\"12:00\" breakDur=\"30\">\n"
            "        <line>\n"
            "            <duration>60</duration>\n"
            "            <type>2</type>\n"
            "            <data>2,Ravi &amp; &lt;ka&gt;</data>\n"
            "        </line>\n"
            "    </day>\n"
            "</workschedule>\n");
        QCOMPARE(WorkProfile::patternText(days), expected);
        // A profile without days still gives a complete document with a self-closing root, not an
        // empty string.
        QCOMPARE(WorkProfile::patternText(Days()), QStringLiteral("<?xml version=\"1.0\"?>\n<workschedule/>\n"));
    }

    void patternRoundTripsAsATable()
    {
        Days days;
        days.insert(0, day(0, QTime(8, 0), QTime(16, 0), {line(1, 30, QStringLiteral("2,Ravi"))}));
        // The second line has type 0, length 0 and data with nothing after the comma. The writer
        // has to keep such blank lines, since the line count and order are compared below.
        days.insert(3, day(3, QTime(9, 15), QTime(13, 45), {line(2, 45, QStringLiteral("4,EA")), line(0, 0, QStringLiteral("0,"))},
                           QTime(11, 0), 15));
        // A day without lines whose start equals its end is no working day, yet it has to survive
        // the trip as an entry of its own.
        days.insert(6, day(6, QTime(0, 0), QTime(0, 0)));
        const Days read = WorkProfile::readPattern(WorkProfile::patternText(days));
        // The keys are compared before any day is looked up. A const lookup of a missing key would
        // hand back a default Day, and the failure would then show as a wrong time instead of a
        // lost day.
        QCOMPARE(read.keys(), days.keys());
        for (qint16 key : days.keys()) {
            const WorkProfile::Day &a = days[key];
            const WorkProfile::Day &b = read[key];
            QCOMPARE(b.day, key);
            QCOMPARE(b.dayStart, a.dayStart);
            QCOMPARE(b.dayEnd, a.dayEnd);
            QCOMPARE(b.breakStart, a.breakStart);
            QCOMPARE(b.breakDur, a.breakDur);
            // QCOMPARE leaves the function when it fails, so the equal sizes checked here keep
            // b.lines[i] within range in the loop below.
            QCOMPARE(b.lines.size(), a.lines.size());
            for (int i = 0; i < a.lines.size(); ++i) {
                QCOMPARE(b.lines[i].type, a.lines[i].type);
                QCOMPARE(b.lines[i].duration, a.lines[i].duration);
                QCOMPARE(b.lines[i].data.toString(), a.lines[i].data.toString());
            }
        }
    }

    void patternReaderTakesPositionsAndRefusesBrokenText()
    {
        const Days read = WorkProfile::readPattern(QStringLiteral(
            "<workschedule><day dayStart=\"08:00\" dayEnd=\"10:00\"/><group><day day=\"5\" dayStart=\"x\"><line>"
            "<duration>15</duration><data>2,Ravi</data></line></day></group><day/></workschedule>"));
        // A day without a number takes its position among all day elements, counted from 0, also
        // across nested groups and past numbered ones. The first gets 0, the second says 5 itself,
        // and the third gets 2, not 1 and not 6.
        QCOMPARE(read.keys(), (QList<qint16>{0, 2, 5}));
        QCOMPARE(read[0].dayEnd, QTime(10, 0));
        // A time that cannot be read leaves the field invalid but does not cost the day or its
        // lines.
        QVERIFY(!read[5].dayStart.isValid());
        QCOMPARE(read[5].lines.size(), 1);
        // The line has no type element, which reads as 0. With that type its 15 minutes do not
        // count as work, and the day's times are invalid besides.
        QCOMPARE(read[5].lines[0].type, qint16(0));
        QVERIFY(!WorkProfile::hasWork(read[5]));
        // Text that breaks off gives no days at all, although day 1 was already opened: a partial
        // result is not handed out.
        QVERIFY(WorkProfile::readPattern(QStringLiteral("<workschedule><day day=\"1\">")).isEmpty());
        QVERIFY(WorkProfile::readPattern(QString()).isEmpty());
    }

    void hasWork_data()
    {
        // The list is flat: {2, 0, 1, 15} stands for one block of type 2 without length and one of
        // type 1 lasting 15 minutes.
        QTest::addColumn<QList<int>>("blocks"); // type, duration pairs
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<bool>("work");
        QTest::newRow("type without length") << QList<int>{2, 0} << QTime(8, 0) << QTime(17, 0) << false;
        // One block with both a type and a length is enough, whatever blocks come before it. The
        // row above has only the first of the two and gives false.
        QTest::newRow("second block works") << QList<int>{2, 0, 1, 15} << QTime(8, 0) << QTime(17, 0) << true;
        QTest::newRow("start equals end") << QList<int>{1, 15} << QTime(8, 0) << QTime(8, 0) << false;
        // The times are compared as times of one day, so an end before the start does not count as
        // a shift running over midnight.
        QTest::newRow("end before start") << QList<int>{1, 15} << QTime(9, 0) << QTime(8, 0) << false;
        QTest::newRow("blank line only") << QList<int>{0, 30} << QTime(8, 0) << QTime(17, 0) << false;
        QTest::newRow("no lines") << QList<int>{} << QTime(8, 0) << QTime(17, 0) << false;
    }

    void hasWork()
    {
        QFETCH(QList<int>, blocks);
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(bool, work);
        QList<WorkProfile::Line> lines;
        // The bound i + 1 keeps the second read of each pair inside the list. An empty list gives
        // no lines, which is what the last data row wants.
        for (int i = 0; i + 1 < blocks.size(); i += 2)
            lines << line(blocks[i], blocks[i + 1], QStringLiteral("2,Ravi"));
        QCOMPARE(WorkProfile::hasWork(day(1, start, end, lines)), work);
    }

    void generalPatternMarksNoWeekday()
    {
        Data::WorkScheduleProfile profile;
        Days days;
        // Key 0 is the general day, not a weekday. It has a working block and valid hours, so its
        // absence from usedDays() comes from its key and not from a lack of work.
        days.insert(0, day(0, QTime(8, 0), QTime(16, 0), {line(1, 30, QStringLiteral("2,Ravi"))}));
        days.insert(1, day(1, QTime(8, 0), QTime(16, 0), {line(1, 30, QStringLiteral("2,Ravi"))}));
        // Wednesday has a working block but starts and ends at 08:00, so it drops out by the same
        // rule as in hasWork().
        days.insert(3, day(3, QTime(8, 0), QTime(8, 0), {line(1, 30, QStringLiteral("2,Ravi"))}));
        days.insert(5, day(5, QTime(8, 0), QTime(12, 0), {line(1, 30, QStringLiteral("2,Ravi"))}));
        profile.setPattern(WorkProfile::patternText(days));
        profile.setFrom(QDate(2026, 3, 2));
        profile.setTo(QDate(2026, 3, 31));
        WorkProfile dialog(profile);
        // Of the four stored days only Monday and Friday remain: 0 is no weekday and 3 has no
        // hours. The map is keyed by weekday number and holds the weekday's letter as its value.
        QCOMPARE(dialog.usedDays().keys(), (QList<int>{1, 5}));
        QCOMPARE(dialog.usedDays().values(), (QStringList{"E", "R"}));
        // days() keeps the full pattern, including the two entries left out of usedDays(), so the
        // filter must not remove anything from the stored days.
        QCOMPARE(dialog.days().keys(), days.keys());
    }

    // ---- slots, notes and colours of a date ----

    void slotsOfADate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("codes");
        // Doctor 2: one-week patterns of 1 March (Sunday) and 1 June (Monday), rows of 14 May.
        QTest::newRow("before any pattern") << QDate(2026, 2, 23) << QStringList{"0"};
        // The pattern in force is the latest one of the clinic dated on or before the day asked
        // for. On 13 May that is the pattern of 1 March, and a Wednesday has code 3.
        QTest::newRow("May uses March") << QDate(2026, 5, 13) << QStringList{"3"};
        QTest::newRow("a dated row comes with it") << QDate(2026, 5, 14) << QStringList{"4", "0"};
        // 10 June lies nine days after Monday 1 June, in the second week of a two-week pattern.
        // Wednesday's 3 becomes 13 there.
        QTest::newRow("June uses June") << QDate(2026, 6, 10) << QStringList{"13"};
    }

    void slotsOfADate()
    {
        QFETCH(QDate, date);
        QFETCH(QStringList, codes);
        // Code 0 marks a row for one date only. It lies before every pattern, so it is found
        // without any pattern being in force.
        ScheduleFixture::slotRow(1, 2, 2, 0, QDate(2026, 2, 23), QTime(8, 0), QTime(9, 0), 2);
        // Codes 1 to 7 alone make this a one-week pattern that repeats until the next one starts.
        // Its date is a Sunday, so it also shows that a pattern need not start on a Monday.
        for (int code = 1; code <= 7; ++code)
            ScheduleFixture::slotRow(10 + code, 2, 2, code, QDate(2026, 3, 1), QTime(9, 0), QTime(12, 0), 2);
        ScheduleFixture::slotRow(30, 2, 2, 0, QDate(2026, 5, 14), QTime(13, 0), QTime(14, 0), 3);
        // June: a two-week pattern whose first week has nothing on Wednesdays.
        ScheduleFixture::slotRow(40, 2, 2, 13, QDate(2026, 6, 1), QTime(9, 0), QTime(12, 0), 7);
        // Same doctor, same date, and exactly the code that the first Wednesday of June asks for.
        // If the clinic were left out of the lookup, the last check of this test would find this
        // row.
        ScheduleFixture::slotRow(41, 2, 3, 3, QDate(2026, 6, 1), QTime(9, 0), QTime(12, 0), 2); // another clinic
        // A pattern of the other clinic dated in between is not the one in force here.
        ScheduleFixture::slotRow(42, 2, 3, 3, QDate(2026, 5, 1), QTime(9, 0), QTime(12, 0), 2);
        const Data::WorkScheduleTimeSlotList list = TimeSlotLists::timeSlotListForDate({"2"}, date);
        QCOMPARE(codesOf(list), codes);
        // slotRow is given a date for both kinds of row, but only the code 0 rows come back with
        // slotDate set. A valid slotDate is therefore how a reader of the list can tell a one-day
        // row from a pattern row.
        for (const Data::WorkScheduleTimeSlot &slot : list)
            QCOMPARE(slot.slotDate().isValid(), slot.weekDay() == 0);
        // The first week's Wednesday of June has code 3, which the June pattern has only elsewhere.
        QVERIFY(TimeSlotLists::timeSlotListForDate({"2"}, QDate(2026, 6, 3)).isEmpty());
    }

    void twoWeekParityCountsFromThePatternsMonday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("code");
        // A two-week pattern dated Wednesday 4 March 2026 counts from Monday 2 March.
        QTest::newRow("its own Wednesday") << QDate(2026, 3, 4) << 3;
        // Sunday 8 March is the seventh day counted from Monday 2 March, so it still belongs to
        // the first week and has code 7.
        QTest::newRow("its first Sunday") << QDate(2026, 3, 8) << 7;
        // 9 March is only five days after the pattern's own date but seven after its Monday.
        // Counting from the date itself would still give the first week, code 1, instead of 11.
        QTest::newRow("next Monday") << QDate(2026, 3, 9) << 11;
        QTest::newRow("next Sunday") << QDate(2026, 3, 15) << 17;
        // Sixteen days from 2 March is two full weeks and two days. Two is even, so the first
        // week's codes apply again.
        QTest::newRow("third week") << QDate(2026, 3, 18) << 3;
        // Monday 18 May is 77 days, or eleven weeks, after 2 March. Eleven is odd, so the second
        // week applies and Wednesday is 13.
        QTest::newRow("eleven weeks on") << QDate(2026, 5, 20) << 13;
    }

    void twoWeekParityCountsFromThePatternsMonday()
    {
        QFETCH(QDate, date);
        QFETCH(int, code);
        // The second week's codes are the first week's plus ten, so 8, 9 and 10 do not occur. The
        // presence of codes from 11 up is what sets this doctor apart from the next one, whose
        // pattern has the same date and clinic.
        for (int c : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17})
            ScheduleFixture::slotRow(100 + c, 3, 2, c, QDate(2026, 3, 4), QTime(9, 0), QTime(10, 0), 2);
        for (int c = 1; c <= 7; ++c)
            ScheduleFixture::slotRow(200 + c, 4, 2, c, QDate(2026, 3, 4), QTime(9, 0), QTime(10, 0), 2);
        const SlotPattern pattern = SlotPattern::lastScheduleDate(3, 2, date);
        // The pattern is checked on its own first. If the list below then differs, the fault lies
        // in the way the list is put together and not in the week count.
        QVERIFY(pattern.twoWeeks);
        QCOMPARE(pattern.monday, QDate(2026, 3, 2));
        QCOMPARE(pattern.dayCode(date), code);
        // The one-week pattern of the doctor after it in the same call keeps codes 1 to 7.
        const Data::WorkScheduleTimeSlotList list = TimeSlotLists::timeSlotListForDate({"3", "4"}, date);
        // On 15 March this reads "17", "7": doctor 3 is in the second week, while doctor 4 has
        // only one. The week state has to be worked out anew for each doctor in the list.
        QCOMPARE(codesOf(list), (QStringList{QString::number(code), QString::number(date.dayOfWeek())}));
    }

    void idsThatAreNoNumbersNeverReachTheStatement()
    {
        // Two doctors each get a row on the date asked for. Any lookup that dropped its doctor
        // condition would return them, so the empty lists below mean something.
        ScheduleFixture::slotRow(1, 2, 2, 0, QDate(2026, 3, 4), QTime(8, 0), QTime(9, 0), 2);
        ScheduleFixture::slotRow(2, 3, 2, 0, QDate(2026, 3, 4), QTime(8, 0), QTime(9, 0), 2);
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT INTO timeslotnotes (id, userId, clinicId, slotDate, slotStartTime, "
                                          "slotEndTime, note, cBy, cTime, dBy, dTime, params) VALUES (1, 3, 2, "
                                          "'2026-03-04', '08:00:00.000', '08:30:00.000', 'Koosolek', 2, "
                                          "'2026-03-01T10:15:00.000', 0, NULL, 'room=K2&a=1&a=2')")));
        const QStringList hostile{QStringLiteral("2) OR 1=1 --"), QStringLiteral("0); DROP TABLE timeslots; --")};
        // One expected message covers one warning, and both ids are refused separately, hence the
        // pairs. An expected message that does not come makes the test fail, so these lines also
        // check that each refusal is reported.
        QTest::ignoreMessage(QtWarningMsg, "timeSlotListForDate: an id that is not a number was refused");
        QTest::ignoreMessage(QtWarningMsg, "timeSlotListForDate: an id that is not a number was refused");
        QVERIFY(TimeSlotLists::timeSlotListForDate(hostile, QDate(2026, 3, 4)).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "timeSlotNoteListForDate: an id that is not a number was refused");
        QTest::ignoreMessage(QtWarningMsg, "timeSlotNoteListForDate: an id that is not a number was refused");
        QVERIFY(TimeSlotLists::timeSlotNoteListForDate(hostile, QDate(2026, 3, 4)).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "itemsForDate: an id that is not a number was refused");
        QTest::ignoreMessage(QtWarningMsg, "itemsForDate: an id that is not a number was refused");
        QVERIFY(WorkScheduleModel::itemsForDate(hostile, QDate(2026, 3, 4)).isEmpty());
        // The table is counted after all three lookups: it must still exist and still hold the two
        // rows inserted above.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM timeslots")) && query.next());
        QCOMPARE(query.value(0).toInt(), 2);
        // An empty list of doctors means nobody. It must not be taken as no restriction, or the
        // rows of both doctors would come back.
        QVERIFY(TimeSlotLists::timeSlotListForDate({}, QDate(2026, 3, 4)).isEmpty());
        QVERIFY(TimeSlotLists::timeSlotNoteListForDate({}, QDate(2026, 3, 4)).isEmpty());

        // Only doctor 3 has a note on this date, so the list holds exactly one entry although two
        // ids are asked for.
        const Data::WorkScheduleTimeSlotNoteList notes = TimeSlotLists::timeSlotNoteListForDate({"3", " 2"}, QDate(2026, 3, 4));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].note(), QStringLiteral("Koosolek"));
        QCOMPARE(notes[0].slotEndTime(), QTime(8, 30));
        QCOMPARE(notes[0].cTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 15)));
        QCOMPARE(notes[0].parameters().value(QStringLiteral("room")), QStringLiteral("K2"));
        // The params text names the key a twice, with 1 and then 2. The later value wins.
        QCOMPARE(notes[0].parameters().value(QStringLiteral("a")), QStringLiteral("2"));
    }

    // An invalid QVariant in the stored column means that nothing is written to the settings for
    // that row. Types 0 and 1 have no colour of their own.
    void slotColours_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("colour"); // empty: invalid
        QTest::newRow("work, nothing stored") << 2 << QVariant() << "#abfd9f";
        QTest::newRow("work, own colour") << 2 << QVariant(QStringLiteral("#112233")) << "#112233";
        // This variant is valid but null, so unlike an empty QVariant it does get written. A
        // stored null must fall back to the default colour just as a missing setting does.
        QTest::newRow("lunch, stored null") << 3 << QVariant(QVariant::String) << "#fefcab";
        QTest::newRow("other is there") << 6 << QVariant() << "#eeeaaa";
        QTest::newRow("office") << 8 << QVariant() << "#9e96a9";
        // A stored text that is no colour gives an invalid colour. Unlike a null, it does not fall
        // back to the default.
        QTest::newRow("not a colour") << 7 << QVariant(QStringLiteral("roheline?")) << "";
        QTest::newRow("none") << 0 << QVariant() << "";
        // Type 1 stays without a colour even though the work colour is set for this row: it does
        // not borrow the setting of type 2.
        QTest::newRow("cleared") << 1 << QVariant(QStringLiteral("#112233")) << "";
    }

    void slotColours()
    {
        QFETCH(int, type);
        QFETCH(QVariant, stored);
        QFETCH(QString, colour);
        // Indexed by slot type, 0 to 8. The first two entries only keep the positions aligned; the
        // code below does not look them up, because types under 2 store under the work key
        // instead.
        static const char *const keys[] = {"", "", "Cal/calColorWork", "Cal/calColorLunch", "Cal/calColorFirstAid",
                                           "Cal/calColorVacation", "Cal/calColorOther", "Cal/calColorWorkWeb",
                                           "Cal/calColorOffice"};
        if (stored.isValid())
            m_fixture->host.set(type >= 2 ? keys[type] : "Cal/calColorWork", stored, 2);
        const QColor result = TimeSlotLists::slotTypeColor(type);
        // Validity is compared first and the name only for rows that expect a colour, since an
        // invalid QColor still returns a name. QColor::name() gives lower-case hex, so the
        // expected texts have to be lower case too.
        QCOMPARE(result.isValid(), !colour.isEmpty());
        if (!colour.isEmpty())
            QCOMPARE(result.name(), colour);
        // The default depends on the type alone. It exists for 2 to 8 whatever the settings hold,
        // also for the row whose stored text gave no colour.
        QCOMPARE(TimeSlotLists::defaultSlotTypeColor(type).isValid(), type >= 2 && type <= 8);
    }

    // ---- the weekly grid ----

    void weeklyRowsLandOnTheirCells()
    {
        // Eight rows go in and four are expected on the grid. Row 1 is off the quarter hour, row 4
        // is marked EMP, row 5 has a date instead of a weekday and row 8 belongs to doctor 3. Row
        // 6 stays, although it is from the other clinic: the weekly grid shows a doctor's week
        // across clinics.
        ScheduleFixture::workRow(1, 2, 2, QStringLiteral("E"), QString(), QStringLiteral("07:10"), 2);
        ScheduleFixture::workRow(2, 2, 2, QStringLiteral("E"), QString(), QStringLiteral("07:15"), 2);
        ScheduleFixture::workRow(3, 2, 2, QStringLiteral("P"), QString(), QStringLiteral("08:00"), 3);
        ScheduleFixture::workRow(4, 2, 2, QStringLiteral("EMP"), QStringLiteral("2026-03-02"), QStringLiteral("09:00"), 2);
        ScheduleFixture::workRow(5, 2, 2, QString(), QStringLiteral("2026-03-02"), QStringLiteral("09:15"), 2);
        ScheduleFixture::workRow(6, 2, 3, QStringLiteral("T"), QString(), QStringLiteral("10:00"), 5);
        ScheduleFixture::workRow(7, 2, 2, QStringLiteral("K"), QString(), QStringLiteral("10:00"), 6);
        ScheduleFixture::workRow(8, 3, 2, QStringLiteral("N"), QString(), QStringLiteral("10:00"), 2);
        WorkScheduleModel model;
        // The tester is attached before load(), so it also watches the signals the model sends
        // while its contents are replaced.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load(2);
        // Rows are quarter hours from 07:00: row 0 is 07:00, row 4 is 08:00 and row 12 is 10:00.
        // The last, row 54, is 54 times 15 minutes later, at 20:30.
        QCOMPARE(model.rowCount(), 55);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.m_items.size(), 4);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Kesklinna Hambakliinik"));
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#abfd9f"));
        QCOMPARE(model.data(model.index(4, 6), Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#fefcab"));
        QCOMPARE(model.data(model.index(12, 1)).toString(), QStringLiteral("Mustamäe filiaal"));
        QVERIFY(!model.data(model.index(12, 1), Qt::BackgroundRole).isValid()); // vacation paints nothing
        // Type 6 leaves both text and colour empty here, while TimeSlotLists has a colour for the
        // same number. The weekly grid and the slot grids do not share one palette.
        QVERIFY(!model.data(model.index(12, 2)).isValid());                      // other: no name, no colour
        QVERIFY(!model.data(model.index(12, 2), Qt::BackgroundRole).isValid());
        // Row 8 is 09:00, where the EMP entry would sit if such entries counted as Monday's.
        QVERIFY(!model.data(model.index(8, 0)).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("E"));
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("P"));
        QCOMPARE(model.headerData(4, Qt::Vertical).toString(), QStringLiteral("08:00"));
        // Only full hours show the hour. The quarters between them are padded with five blanks,
        // the width of "08:00" in characters.
        QCOMPARE(model.headerData(5, Qt::Vertical).toString(), QStringLiteral("     15"));
        QCOMPARE(model.headerData(6, Qt::Vertical).toString(), QStringLiteral("     30"));
        QCOMPARE(model.headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(45, 8));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().family(), QStringLiteral("Arial"));
    }

    void entriesOfADate()
    {
        // Monday 2 March is asked for below. Rows 1 and 2 are doctor 2's ordinary Monday, row 3 is
        // an empty entry for that date, and row 4 is a dated entry of doctor 3.
        ScheduleFixture::workRow(1, 2, 2, QStringLiteral("E"), QString(), QStringLiteral("09:00"), 2);
        ScheduleFixture::workRow(2, 2, 2, QStringLiteral("E"), QString(), QStringLiteral("09:15"), 2);
        ScheduleFixture::workRow(3, 2, 2, QString(), QStringLiteral("2026-03-02"), QStringLiteral("09:00"), 0);
        ScheduleFixture::workRow(4, 3, 2, QString(), QStringLiteral("2026-03-02"), QStringLiteral("12:00"), 3);
        // Row 5 is a Sunday entry and must stay out of Monday's list; it is what the second lookup
        // finds.
        ScheduleFixture::workRow(5, 3, 2, QStringLiteral("P"), QString(), QStringLiteral("10:00"), 2);
        // This is a Monday entry of a doctor asked for, but at the other clinic, and it does not
        // come back. itemsForDate() keeps to the current clinic, whereas load() showed a row of
        // clinic 3 as well.
        ScheduleFixture::workRow(6, 3, 3, QStringLiteral("E"), QString(), QStringLiteral("10:00"), 2);
        const Data::WorkScheduleItemList monday = WorkScheduleModel::itemsForDate({"2", "3"}, QDate(2026, 3, 2));
        QCOMPARE(monday.size(), 3);
        QCOMPARE(monday[0].weekDay(), QByteArray()); // dated first
        QCOMPARE(monday[0].date(), QDate(2026, 3, 2));
        QCOMPARE(int(monday[0].type()), 3);
        QCOMPARE(monday[1].time(), QTime(9, 0)); // covered by the empty dated row
        // The weekly 09:00 row is not removed from the list. It is handed back with its own time,
        // but with the date filled in and the weekday turned into EMP, so the caller can see that
        // it is off for this day. The empty row itself does not appear.
        QCOMPARE(monday[1].date(), QDate(2026, 3, 2));
        QCOMPARE(monday[1].weekDay(), QByteArray("EMP"));
        // The neighbouring quarter has no empty dated row. It stays a plain weekly entry, with its
        // letter and without a date.
        QCOMPARE(monday[2].time(), QTime(9, 15));
        QVERIFY(!monday[2].date().isValid());
        QCOMPARE(monday[2].weekDay(), QByteArray("E"));
        const Data::WorkScheduleItemList sunday = WorkScheduleModel::itemsForDate({"3"}, QDate(2026, 3, 8));
        QCOMPARE(sunday.size(), 1);
        QCOMPARE(sunday[0].weekDay(), QByteArray("P"));
        QVERIFY(WorkScheduleModel::itemsForDate({}, QDate(2026, 3, 2)).isEmpty());
    }

    void emptyDatedRowsTakeWeeklyEntriesOffTheDate_data()
    {
        // Rows as "user,clinic,weekDay,date,time,type", ids in that order; answers as
        // "user weekDay date time type", "-" for no weekday or date.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("answer");
        const QString weekly = QStringLiteral("2,2,E,,09:00,2");
        const QStringList doctor{"2"};
        // The same weekly row has two possible outcomes: "kept" is the row as stored, "covered"
        // the row with EMP and the date. Apart from the last case, each case decides only between
        // these two.
        const QStringList kept{"2 E - 09:00 2"};
        const QStringList covered{"2 EMP 2026-03-02 09:00 2"};
        QTest::newRow("empty dated row") << QStringList{weekly, "2,2,,2026-03-02,09:00,0"} << doctor << covered;
        QTest::newRow("empty row marked EMP") << QStringList{weekly, "2,2,EMP,2026-03-02,09:00,0"} << doctor << covered;
        // To cover a weekly entry, the empty row has to agree in clinic, doctor, date and time.
        // This case and the three after it each break one of the four.
        QTest::newRow("of another clinic") << QStringList{weekly, "2,3,,2026-03-02,09:00,0"} << doctor << kept;
        // Both doctors are asked for, so the empty row of doctor 3 is within reach of the lookup.
        // It neither covers the entry of doctor 2 nor shows up as an entry itself.
        QTest::newRow("of another doctor") << QStringList{weekly, "3,2,,2026-03-02,09:00,0"} << QStringList{"2", "3"} << kept;
        QTest::newRow("at another time") << QStringList{weekly, "2,2,,2026-03-02,09:15,0"} << doctor << kept;
        // 9 March is a Monday as well, so the weekday agrees and only the date differs.
        QTest::newRow("of another day") << QStringList{weekly, "2,2,,2026-03-09,09:00,0"} << doctor << kept;
        // An empty row covers only when its weekday is blank or EMP. With a real weekday letter it
        // has no effect, although date and time fit.
        QTest::newRow("with a weekday code") << QStringList{weekly, "2,2,E,2026-03-02,09:00,0"} << doctor << kept;
        // Dated rows first, then the weekly ones, then those marked EMP; each doctor after doctor
        // by id and by time, whatever order the rows were stored and the ids asked in.
        QTest::newRow("order") << QStringList{"3,2,E,,08:00,2", "2,2,EMP,2026-03-02,13:00,2", "2,2,E,,09:00,2",
                                              "3,2,,2026-03-02,12:00,4", "2,2,E,,08:00,3", "2,2,,2026-03-02,12:00,3"}
                               << QStringList{"3", "2"}
                               << QStringList{"2 - 2026-03-02 12:00 3", "3 - 2026-03-02 12:00 4", "2 E - 08:00 3",
                                              "2 E - 09:00 2", "3 E - 08:00 2", "2 EMP 2026-03-02 13:00 2"};
    }

    void emptyDatedRowsTakeWeeklyEntriesOffTheDate()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, users);
        QFETCH(QStringList, answer);
        for (int i = 0; i < rows.size(); ++i) {
            // split() keeps empty parts, so each row gives six fields even where weekday or date
            // is blank.
            const QStringList f = rows.at(i).split(QLatin1Char(','));
            // A blank field is passed on as a null QString, the same value the other tests use for
            // a missing weekday or date. Ids start at 1 and follow the order of the rows.
            ScheduleFixture::workRow(i + 1, f[0].toInt(), f[1].toInt(), f[2].isEmpty() ? QString() : f[2],
                                     f[3].isEmpty() ? QString() : f[3], f[4], f[5].toInt());
        }
        QStringList found;
        for (const Data::WorkScheduleItem &item : WorkScheduleModel::itemsForDate(users, QDate(2026, 3, 2)))
            found << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(item.userId())
                         .arg(item.weekDay().isEmpty() ? QStringLiteral("-") : QString::fromUtf8(item.weekDay()))
                         .arg(item.date().isValid() ? item.date().toString(Qt::ISODate) : QStringLiteral("-"))
                         .arg(item.time().toString(QStringLiteral("hh:mm")))
                         .arg(int(item.type()));
        QCOMPARE(found, answer);
    }

    void kindColours()
    {
        QCOMPARE(WorkScheduleModel::typeColor(3).name(), QStringLiteral("#fefcab"));
        // In the weekly grid the stored work colour has no effect: type 2 stays on its default
        // while lunch follows its setting. The slot colours do follow the same work setting, as
        // slotColours() shows.
        m_fixture->host.set("Cal/calColorWork", QStringLiteral("#000000"), 2);
        m_fixture->host.set("Cal/calColorLunch", QStringLiteral("#102030"), 2);
        QCOMPARE(WorkScheduleModel::typeColor(2).name(), QStringLiteral("#abfd9f"));
        QCOMPARE(WorkScheduleModel::typeColor(3).name(), QStringLiteral("#102030"));
        QVERIFY(!WorkScheduleModel::typeColor(1).isValid());
        QVERIFY(!WorkScheduleModel::defaultTypeColor(8).isValid());
    }

    void paintingTheWeek()
    {
        WorkScheduleView view;
        view.resize(600, 500);
        // The clinic is set directly because no rows are loaded here. Each painted entry takes its
        // clinic from this member.
        view.m_clinicId = 2;
        view.setType(3);
        WorkScheduleModel *model = view.scheduleModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        view.viewClicked(model->index(4, 2));
        QCOMPARE(changed.size(), 1);
        // Entries are stored by model index, so a cell's entry is found by the index that was
        // clicked. Row 4 is 08:00 and column 2 is Wednesday, hence the K below.
        const Data::WorkScheduleItem item = model->m_items.value(model->index(4, 2));
        QCOMPARE(int(item.type()), 3);
        QCOMPARE(item.clinicId(), quint16(2));
        // The test sets no doctor on the view or its model; a painted entry gets 2 without it.
        QCOMPARE(item.userId(), quint16(2));
        QCOMPARE(item.weekDay(), QByteArray("K"));

        // A drag selects a range and moves the current cell: every cell of it is painted.
        view.setType(4);
        // The selection has to be in place before the current cell moves, because it is the move
        // that paints. NoUpdate on the next line leaves the selection as it is, so that all six
        // cells are still selected at that moment.
        view.selectionModel()->select(QItemSelection(model->index(8, 0), model->index(10, 1)), QItemSelectionModel::Select);
        view.selectionModel()->setCurrentIndex(model->index(10, 1), QItemSelectionModel::NoUpdate);
        // Painting clears the selection. If it stayed, the same cells would be painted again with
        // the next type.
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
        for (int row = 8; row <= 10; ++row) {
            for (int column = 0; column <= 1; ++column)
                QCOMPARE(int(model->m_items.value(model->index(row, column)).type()), 4);
        }
        // Choosing a kind drops a selection without painting it; web booking keeps the arrow.
        view.selectionModel()->select(model->index(20, 5), QItemSelectionModel::Select);
        view.setType(7);
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
        // Selecting alone paints nothing, and dropping the selection by choosing another kind does
        // not paint it either, neither with the old kind nor with the new one.
        QVERIFY(!model->m_items.contains(model->index(20, 5)));
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
        view.setType(2);
        QCOMPARE(view.cursor().shape(), Qt::BitmapCursor);

        // The picture: the lunch cell on the lunch colour, first aid on its own, an empty cell white.
        view.show();
        // Cell rectangles and pixels mean something only once the window has been laid out and
        // painted, so nothing is grabbed before this.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage picture = view.viewport()->grab().toImage();
        // The picture is written only to be looked at. The result of save() is ignored, so a
        // temporary folder that cannot be written to does not fail the test.
        picture.save(QDir::temp().filePath(QStringLiteral("zuvelo-weekgrid.png")));
        const auto rectOf = [&view, model](int row, int column) { return view.visualRect(model->index(row, column)); };
        // Two or three pixels in from the corner is past the border of the cell and clear of its
        // text, so the background itself is measured.
        QCOMPARE(picture.pixelColor(rectOf(4, 2).topLeft() + QPoint(2, 2)).name(), QStringLiteral("#fefcab"));
        QCOMPARE(picture.pixelColor(rectOf(9, 1).topLeft() + QPoint(3, 3)).name(), QStringLiteral("#fed9c0"));
        QCOMPARE(picture.pixelColor(rectOf(9, 5).topLeft() + QPoint(3, 3)).name(), QStringLiteral("#ffffff"));
    }

    // ---- the slot-pattern editor ----

    void patternRowsFillTheirColumns()
    {
        // Six rows, of which three reach the grid. Code 3 goes to column 2, and code 13 to column
        // 9, since the second week's 11 to 17 fill columns 7 to 13. Row 5 is a dated row and row 6
        // is from another clinic; neither belongs to this pattern.
        ScheduleFixture::slotRow(1, 2, 2, 3, QDate(2026, 3, 2), QTime(8, 0), QTime(12, 0), 2, QStringLiteral("K2"));
        ScheduleFixture::slotRow(2, 2, 2, 13, QDate(2026, 3, 2), QTime(8, 0), QTime(12, 0), 8);
        // The grid ends with the 20:30 row, so a slot from 21:00 has no cell at all. The next one,
        // from 20:00 to 23:00, is cut to its first three quarters.
        ScheduleFixture::slotRow(3, 2, 2, 1, QDate(2026, 3, 2), QTime(21, 0), QTime(22, 0), 2);
        ScheduleFixture::slotRow(4, 2, 2, 2, QDate(2026, 3, 2), QTime(20, 0), QTime(23, 0), 3);
        ScheduleFixture::slotRow(5, 2, 2, 0, QDate(2026, 3, 2), QTime(8, 0), QTime(9, 0), 2);
        ScheduleFixture::slotRow(6, 2, 3, 4, QDate(2026, 3, 2), QTime(8, 0), QTime(9, 0), 2);
        SlotScheduleModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setUserId(2);
        model.setClinicId(2);
        model.setDate(QDate(2026, 3, 2));
        // 08:00 is row 4, the last row before 12:00 row 19.
        QCOMPARE(model.data(model.index(4, 2)).toString(), QStringLiteral("K2"));
        QCOMPARE(model.data(model.index(19, 2)).toString(), QStringLiteral("K2"));
        // The end time is exclusive: 12:00 would be row 20, and the slot stops at row 19.
        QVERIFY(!model.m_slots.contains(model.index(20, 2)));
        QVERIFY(!model.m_slots.contains(model.index(3, 2)));
        QCOMPARE(model.data(model.index(4, 9), Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#9e96a9"));
        QVERIFY(!model.m_slots.contains(model.index(54, 0))); // starts after the grid
        QVERIFY(model.m_slots.contains(model.index(54, 1)));  // runs past it
        // Four hours are sixteen quarters, once for column 2 and once for column 9. The late row
        // adds rows 52, 53 and 54.
        QCOMPARE(model.m_slots.size(), 16 + 16 + 3); // 20:00, 20:15 and 20:30 of the late row
        QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("E"));
        QCOMPARE(model.headerData(13, Qt::Horizontal).toString(), QStringLiteral("P"));
        QCOMPARE(model.headerData(7, Qt::Vertical).toString(), QStringLiteral("     45"));
        // The clash is put in by hand, so this checks only how a cell shows one: the text as its
        // tooltip and a picture as its decoration.
        model.m_conflicts.insert(model.index(4, 2), QStringLiteral("Kattub: Mustamäe"));
        QCOMPARE(model.data(model.index(4, 2), Qt::ToolTipRole).toString(), QStringLiteral("Kattub: Mustamäe"));
        QVERIFY(!model.data(model.index(4, 2), Qt::DecorationRole).value<QPixmap>().isNull());
        // QSignalSpy stores the arguments of a signal as variants. The orientation that
        // headerDataChanged carries has to be known to the meta type system before the spy is
        // made.
        qRegisterMetaType<Qt::Orientation>();
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        // Only the time header accepts a change. The refused horizontal call must not send a
        // signal, so the spy counts one.
        QVERIFY(model.setHeaderData(3, Qt::Vertical, QStringLiteral("x"), Qt::DisplayRole));
        QVERIFY(!model.setHeaderData(3, Qt::Horizontal, QStringLiteral("x"), Qt::DisplayRole));
        QCOMPARE(headers.size(), 1);
    }

    void paintingSlots()
    {
        QStringList asked;
        // Empty but not null: the view receives an answer without text, which is not the same as
        // receiving none.
        QString answer = QStringLiteral("");
        // The question is set for the class and not for one view, and the handler uses the two
        // locals above by reference. The last line of this test takes it away again.
        SlotScheduleView::setTextQuestion([&](QWidget *, const QString &title) {
            asked << title;
            return answer;
        });
        SlotScheduleView view;
        view.resize(800, 600);
        SlotScheduleModel *model = view.slotModel();
        loadMarchPattern(model);
        // The view gets clinic 3 while the model holds the pattern of clinic 2. The painted slots
        // must carry 2, the clinic of the pattern being edited.
        view.setClinicId(3);

        view.viewClicked(model->index(0, 0)); // no type yet
        QVERIFY(view.changedSlots().isEmpty());

        view.setSlotType(8); // office: asked for a description, an empty answer still paints
        QCOMPARE(asked, QStringList{"Täiendav kirjeldus"});
        view.viewClicked(model->index(4, 0));
        QVERIFY(model->data(model->index(4, 0)).toString().isEmpty());
        QCOMPARE(model->data(model->index(4, 0), Qt::BackgroundRole).value<QColor>().name(), QStringLiteral("#9e96a9"));

        answer = QStringLiteral("K2");
        view.setSlotType(2); // working: asked for the room
        QCOMPARE(asked.last(), QStringLiteral("Kabineti info"));
        view.viewClicked(model->index(5, 8));
        // Painting the same cell a second time with the same type must not add a second change, so
        // three changed slots are expected after four clicks that paint.
        view.viewClicked(model->index(5, 8));
        QCOMPARE(model->data(model->index(5, 8)).toString(), QStringLiteral("K2"));

        // Type 1 clears a cell. It is reported as a change of its own even where nothing was
        // stored before, so that the list can also say what is to be emptied.
        view.setSlotType(1);
        view.viewClicked(model->index(6, 13));

        const Data::WorkScheduleTimeSlotList changed = view.changedSlots();
        QCOMPARE(changed.size(), 3);
        QCOMPARE(int(changed[0].slotType()), 8);
        QCOMPARE(changed[0].weekDay(), quint16(1));
        // Column 8 is the second day of the second week: 8 minus 7 plus 11 gives 12. In the same
        // way column 13 gives 17.
        QCOMPARE(changed[1].weekDay(), quint16(12));
        // Row 5 is 08:15. A painted slot lasts one row, so it ends at 08:30, and it carries the
        // date of the pattern.
        QCOMPARE(changed[1].slotStartTime(), QTime(8, 15));
        QCOMPARE(changed[1].slotEndTime(), QTime(8, 30));
        QCOMPARE(changed[1].slotDate(), QDate(2026, 3, 2));
        QCOMPARE(changed[1].clinicId(), quint16(2));
        QCOMPARE(changed[1].slotRoom(), QStringLiteral("K2"));
        QCOMPARE(int(changed[2].slotType()), 1);
        QCOMPARE(changed[2].weekDay(), quint16(17));

        // The picture: office and work colours where painted.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QImage picture = view.viewport()->grab().toImage();
        picture.save(QDir::temp().filePath(QStringLiteral("zuvelo-slotgrid.png")));
        QCOMPARE(picture.pixelColor(view.visualRect(model->index(4, 0)).topLeft() + QPoint(2, 2)).name(), QStringLiteral("#9e96a9"));
        QCOMPARE(picture.pixelColor(view.visualRect(model->index(5, 8)).bottomRight() - QPoint(2, 2)).name(), QStringLiteral("#abfd9f"));

        model->setFields(); // a reload forgets the painted cells
        QVERIFY(view.changedSlots().isEmpty());
        SlotScheduleView::setTextQuestion({});
    }

    void collapsedRowsAndTheirGroups()
    {
        SlotScheduleView::setTextQuestion([](QWidget *, const QString &) { return QStringLiteral("K1"); });
        SlotScheduleView view;
        SlotScheduleModel *model = view.slotModel();
        loadMarchPattern(model);
        // With factor 5 the rows left showing are 0, 6 and 12, so a group is one visible row and
        // five folded ones, 90 minutes in all.
        view.setCollapseFactor(5);
        QVERIFY(!view.isRowHidden(0));
        QVERIFY(view.isRowHidden(1));
        QVERIFY(!view.isRowHidden(6));
        QVERIFY(!view.isRowHidden(12));
        // The call takes the visible row that heads a group and switches it: the first opens rows
        // 7 to 11, the second folds them again.
        view.expandCollapse(6);
        for (int row = 7; row <= 11; ++row)
            QVERIFY(!view.isRowHidden(row));
        view.expandCollapse(6);
        QVERIFY(view.isRowHidden(7));

        view.setCollapseFactor(2);
        view.setSlotType(2);
        // Two cells are selected and four slots come out, because a painted row also covers the
        // row folded under it: 0 brings 1, and 2 brings 3. Groups have two rows at factor 2 but
        // six at factor 5, so the factor is not simply the group size.
        view.selectionModel()->select(model->index(0, 3), QItemSelectionModel::Select);
        view.selectionModel()->select(model->index(2, 3), QItemSelectionModel::Select);
        view.selectionModel()->setCurrentIndex(model->index(2, 3), QItemSelectionModel::NoUpdate);
        QCOMPARE(view.changedSlots().size(), 4);
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
        SlotScheduleView::setTextQuestion({});
    }

    // A click on a row's time, with a type in hand, opens the folded rows below it: it neither
    // selects the row nor paints its fourteen days.
    void aTimeClickOpensItsRowsAndPaintsNothing()
    {
        SlotScheduleView::setTextQuestion([](QWidget *, const QString &) { return QStringLiteral("K1"); });
        SlotScheduleView view;
        view.resize(900, 700);
        SlotScheduleModel *model = view.slotModel();
        loadMarchPattern(model);
        view.setCollapseFactor(5);
        view.setSlotType(2);
        // Without the focus no first cell becomes current as the window shows.
        view.setFocusPolicy(Qt::NoFocus);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QHeaderView *times = view.verticalHeader();
        // The middle of the header section in viewport coordinates. Sections have their final
        // place only once the window is shown, so this must come after the wait above.
        const QPoint onSix(times->width() / 2, times->sectionViewportPosition(6) + times->sectionSize(6) / 2);
        QTest::mouseClick(times->viewport(), Qt::LeftButton, Qt::NoModifier, onSix);
        for (int row = 7; row <= 11; ++row)
            QVERIFY(!view.isRowHidden(row));
        QVERIFY(view.changedSlots().isEmpty());
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
        // The current cell is checked as well as the selection: it is a change of the current cell
        // that paints, so a header click must not cause one.
        QVERIFY(!view.selectionModel()->currentIndex().isValid());

        // A press that slips onto the next time before it is let go paints nothing either.
        const QPoint onZero(times->width() / 2, times->sectionViewportPosition(0) + times->sectionSize(0) / 2);
        QTest::mousePress(times->viewport(), Qt::LeftButton, Qt::NoModifier, onZero);
        // A move is not caused by a button, hence NoButton, but the held left button is passed as
        // state. That is what makes the header take this as a drag from row 0 to row 6 and not as
        // a mere hover.
        QMouseEvent slip(QEvent::MouseMove, onSix, times->viewport()->mapToGlobal(onSix), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(times->viewport(), &slip);
        QTest::mouseRelease(times->viewport(), Qt::LeftButton, Qt::NoModifier, onSix);
        QVERIFY(view.changedSlots().isEmpty());
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
        SlotScheduleView::setTextQuestion({});
    }

    void takingTheFocusPaintsNoCell_data()
    {
        QTest::addColumn<int>("grid");
        QTest::newRow("slot pattern") << 0;
        QTest::newRow("weekly schedule") << 1;
        QTest::newRow("plain slot grid") << 2;
    }

    // A grid reached by Tab (or given the focus back as its window comes to the front) with a type
    // in hand paints nothing: the item view makes its first cell current then, not the user.
    void takingTheFocusPaintsNoCell()
    {
        QFETCH(int, grid);
        SlotScheduleView::setTextQuestion([](QWidget *, const QString &) { return QStringLiteral("K1"); });
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The line edit comes first in the tab order, so the focus has somewhere else to be before
        // the grid takes it. The setFocus() call below is then a real change of focus.
        layout->addWidget(new QLineEdit(&window));
        // The three grids share no setter for the type, but all are table views. The base pointer
        // is enough for the focus, the current cell and the colours checked below.
        QTableView *view = nullptr;
        if (grid == 0) {
            auto *slotView = new SlotScheduleView(&window);
            loadMarchPattern(slotView->slotModel());
            slotView->setSlotType(4);
            view = slotView;
        } else if (grid == 1) {
            auto *week = new WorkScheduleView(&window);
            week->m_clinicId = 2;
            week->setType(4);
            view = week;
        } else {
            auto *plain = new WorkScheduleTimeSlotView(&window);
            plain->setSlotType(4);
            view = plain;
        }
        layout->addWidget(view);
        window.resize(900, 700);
        window.show();
        // Waiting for the window to be shown would not be enough here. hasFocus() is true only in
        // the active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QModelIndex first = view->model()->index(0, 0);
        const QVariant before = first.data(Qt::BackgroundRole);

        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->hasFocus());
        // This confirms that the situation under test did occur: the view has made its first cell
        // current. Without it the test would also pass if nothing had happened at all.
        QCOMPARE(view->currentIndex(), first);
        QCOMPARE(first.data(Qt::BackgroundRole), before);
        // The cast is valid only for the first grid. The other two are judged by the unchanged
        // background alone.
        if (grid == 0)
            QVERIFY(static_cast<SlotScheduleView *>(view)->changedSlots().isEmpty());
        SlotScheduleView::setTextQuestion({});
    }

    void plainSlotGridPaintsByItsHeaders()
    {
        WorkScheduleTimeSlotView view;
        view.resize(800, 600);
        TimeSlotModel *model = view.timeSlotModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->columnCount(), 14);
        QCOMPARE(model->headerData(6, Qt::Horizontal).toInt(), 7);
        // The header holds the day code itself: columns 0 to 6 read 1 to 7 and columns 7 to 13
        // read 11 to 17. A painted slot takes its code from there, so column 9 gives 13 below.
        QCOMPARE(model->headerData(7, Qt::Horizontal).toInt(), 11);
        QCOMPARE(model->headerData(4, Qt::Vertical).toString(), QStringLiteral("08:00"));
        // The doctor is set on the model and the clinic on the view. Both end up in the painted
        // slot, unlike in the pattern editor, where the clinic comes from the model.
        model->setUserId(4);
        view.setClinicId(3);
        view.setSlotType(7);
        // Web booking has a brush cursor in this grid, whereas the weekly grid keeps the arrow for
        // the same type number.
        QCOMPARE(view.cursor().shape(), Qt::BitmapCursor);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        view.viewClicked(model->index(4, 9));
        QCOMPARE(changed.size(), 1);
        const Data::WorkScheduleTimeSlot slot = model->slotAt(model->index(4, 9));
        QCOMPARE(int(slot.slotType()), 7);
        QCOMPARE(slot.weekDay(), quint16(13));
        QCOMPARE(slot.userId(), quint16(4));
        QCOMPARE(slot.clinicId(), quint16(3));
        // A slot painted here has a type, a day, a doctor and a clinic but no times. Which quarter
        // it stands for is known only from its row.
        QVERIFY(!slot.slotStartTime().isValid());

        // A drag over a folded row paints only what is selected: this grid does not fold.
        view.setSlotType(3);
        // Row 9 is hidden directly below the selection, where the pattern editor would count it as
        // folded under row 8 and paint it too. Type 0 for that cell below shows that it was left
        // alone.
        view.setRowHidden(9, true);
        view.selectionModel()->select(QItemSelection(model->index(6, 1), model->index(8, 1)), QItemSelectionModel::Select);
        view.selectionModel()->setCurrentIndex(model->index(8, 1), QItemSelectionModel::NoUpdate);
        QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
        for (int row = 6; row <= 8; ++row)
            QCOMPARE(int(model->slotAt(model->index(row, 1)).slotType()), 3);
        QCOMPARE(int(model->slotAt(model->index(9, 1)).slotType()), 0);
        view.setRowHidden(9, false);

        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage picture = view.viewport()->grab().toImage();
        const auto pixel = [&](int row, int column) {
            return picture.pixelColor(view.visualRect(model->index(row, column)).topLeft() + QPoint(3, 3)).name();
        };
        // The expected value is asked from the palette and not written out, so this checks that
        // the grid paints in the colours of TimeSlotLists whatever they are.
        QCOMPARE(pixel(4, 9), TimeSlotLists::slotTypeColor(7).name());
        QCOMPARE(pixel(7, 1), TimeSlotLists::slotTypeColor(3).name());
        QCOMPARE(pixel(9, 1), QStringLiteral("#ffffff"));
    }

    // ---- what the calendar takes ----

    void theCalendarTakesItsScheduleFromHere()
    {
        // The calendar reaches the schedule lists through what is installed here. It therefore has
        // to run before the calendar is built and before slotTypeColor() and workTypeColor() are
        // called.
        installSchedules();
        const QDate wednesday(2026, 3, 4);
        ScheduleFixture::slotRow(1, 2, 2, 0, wednesday, QTime(9, 0), QTime(10, 0), 4, QStringLiteral("K3"));
        ScheduleFixture::workRow(1, 2, 2, QStringLiteral("K"), QString(), QStringLiteral("08:00"), 3);
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT INTO timeslotnotes (id, userId, clinicId, slotDate, slotStartTime, "
                                          "slotEndTime, note, cBy, cTime, dBy, dTime, params) VALUES (5, 2, 2, "
                                          "'2026-03-04', '12:00:00.000', '12:30:00.000', 'Koosolek', 2, "
                                          "'2026-03-01T10:15:00.000', 0, NULL, '')")));
        // The stored first aid colour has to come out of slotTypeColor() below, while the lunch
        // colour of the weekly schedule has no setting and stays on its default.
        m_fixture->host.set("Cal/calColorFirstAid", QStringLiteral("#123456"), 2);
        Calendar calendar;
        calendar.resize(700, 900);
        Data::User doctor;
        doctor.setId(2);
        calendar.doctorsChanged({doctor}, false);
        calendar.setDateCalendar(wednesday);
        CalendarModel *model = calendar.calendarModel();
        // 09:15 lies inside the slot from 09:00 to 10:00, not at its start, so this checks that
        // the slot covers its rows. Column 0 is the only doctor given.
        const QModelIndex slot = model->index(model->rowOf(QTime(9, 15)), 0);
        QCOMPARE(int(model->timeSlotAt(slot).slotType()), 4);
        QCOMPARE(slotTypeColor(4).name(), QStringLiteral("#123456"));
        QCOMPARE(workTypeColor(3).name(), QStringLiteral("#fefcab"));
        const QModelIndex noteCell = model->index(model->rowOf(QTime(12, 0)), 0);
        QCOMPARE(model->slotNoteAt(noteCell).id(), 5u);

        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        // Noon may lie outside the visible part of the calendar. Without scrolling first, the
        // click could fall outside the viewport and hit no cell.
        calendar.scrollTo(noteCell);
        QTest::mouseClick(calendar.viewport(), Qt::LeftButton, {}, calendar.visualRect(noteCell).center());
        TimeSlotNote *opened = nullptr;
        // The calendar gives no pointer to the window it opens, so the note is looked up among the
        // top-level widgets by its class.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *note = qobject_cast<TimeSlotNote *>(widget))
                opened = note;
        }
        // The check stands before the first use of the pointer: it ends the test when the click
        // opened no note.
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        opened->close();
    }

private:
    std::unique_ptr<ScheduleFixture> m_fixture;
    // Held by value, so it is there from before the first test until after the last one, while the
    // fixture is replaced for each.
    RecordingNotifier m_boxes;
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestScheduleLists)
#include "tst_schedulelists.moc"
