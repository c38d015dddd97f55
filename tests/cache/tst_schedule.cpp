// The work-schedule tables: which rows an answer replaces, which records are never stored,
// and the stored forms of dates and times.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/workschedule.h"
#include "tests/cache/cachetesthost.h"

namespace {

// Shared by the slots, notes and entries below; the expected "2025-03-05" texts depend on it.
const QDate Day(2025, 3, 5);

// The start time has milliseconds and the end time has none, so the stored form can be checked for
// both. The type comes as an int so that a test can pass 0, a slot with no type set.
Data::WorkScheduleTimeSlot slot(quint32 id, quint16 user, int type = Data::WorkScheduleTimeSlot::Work)
{
    Data::WorkScheduleTimeSlot s;
    s.setId(id);
    s.setUserId(user);
    s.setClinicId(2);
    s.setSlotDate(Day);
    s.setSlotStartTime(QTime(9, 0, 0, 250));
    s.setSlotEndTime(QTime(17, 30));
    s.setSlotType(Data::WorkScheduleTimeSlot::SlotTypes(type));
    return s;
}

Data::WorkScheduleTimeSlotNote note(quint32 id, quint16 user)
{
    Data::WorkScheduleTimeSlotNote n;
    n.setId(id);
    n.setUserId(user);
    n.setClinicId(2);
    n.setSlotDate(Day);
    n.setNote(QStringLiteral("märkus"));
    return n;
}

// The time carries 30 seconds, which the stored "08:45" must drop.
Data::WorkScheduleItem entry(quint32 id, quint16 user, Data::WorkScheduleItem::Types type)
{
    Data::WorkScheduleItem item;
    item.setId(id);
    item.setUserId(user);
    item.setClinicId(2);
    item.setDate(Day);
    item.setTime(QTime(8, 45, 30));
    item.setWeekDay("3");
    item.setType(type);
    return item;
}

// The response is taken by value, so the parameter is set on a copy and the result of answer() can
// be wrapped directly in a call.
Data::Response withParameter(Data::Response response, const QString &key, const QVariant &value)
{
    response.setParameter(key, value);
    return response;
}

// The inner query sorts by number before the ids are joined, so 10 follows 2, as in "2,10,11". An
// empty table gives an empty string. The table name is put into the text because SQL cannot bind
// an identifier.
QString idsOf(const QString &table)
{
    return CacheDatabase::scalar(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM %1 ORDER BY id)").arg(table)).toString();
}

} // namespace

// Each test opens a CacheDatabase before it calls the static CreateTables functions, which take
// only the response. Usually a first answer without parameters fills the table and a second one
// shows what is replaced: a named user loses only their own rows, while an answer that names
// nobody clears the table. Profiles are the exception, since nothing there is kept per user.
class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Qt Test runs slotsReplacedPerUser() once for each row here; the two are paired by the
    // "_data" suffix.
    void slotsReplacedPerUser_data()
    {
        QTest::addColumn<QVariant>("userId"); // invalid: no parameter
        QTest::addColumn<QString>("ids");
        // Slot 1 belongs to user 7 and is deleted, slot 2 of user 8 stays, and 10 and 11 are
        // added.
        QTest::newRow("user 7 named") << QVariant(7u) << QStringLiteral("2,10,11");
        QTest::newRow("no user named") << QVariant() << QStringLiteral("10,11");
    }

    void slotsReplacedPerUser()
    {
        QFETCH(QVariant, userId);
        QFETCH(QString, ids);
        CacheDatabase cache;
        QVERIFY(CreateTables::createWorkScheduleTimeSlotList(answer(212, QVariant::fromValue(Data::WorkScheduleTimeSlotList{slot(1, 7), slot(2, 8)}))));
        // Slot 12 has type 0 and must not be stored, which is why neither expected list names it.
        Data::Response response = answer(212, QVariant::fromValue(Data::WorkScheduleTimeSlotList{slot(10, 7), slot(11, 7), slot(12, 7, 0)}));
        // An invalid value leaves the parameter out altogether, which is the case where the whole
        // table is replaced.
        if (userId.isValid())
            response = withParameter(response, QStringLiteral("userId"), userId);
        QVERIFY(CreateTables::createWorkScheduleTimeSlotList(response));
        QCOMPARE(idsOf(QStringLiteral("timeslots")), ids);
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT slotDate, slotStartTime, slotEndTime, slotType FROM timeslots WHERE id = 10")),
                 (QList<QVariantList>{{QStringLiteral("2025-03-05"), QStringLiteral("09:00:00.250"), QStringLiteral("17:30:00.000"), 2}}));
    }

    void notesReplacedPerUser_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("ids");
        // Notes 3 and 5 go and note 4 stays. Note 21 belongs to user 9, whom the list does not
        // name, and is stored all the same: the parameter limits what is deleted and not what is
        // inserted.
        QTest::newRow("users 3 and 5") << QStringLiteral("multiUsers") << QVariant(QVariantList{3, 5}) << QStringLiteral("4,20,21");
        // An empty list deletes nothing, so all three old notes stay. This differs from a missing
        // parameter, which deletes them all.
        QTest::newRow("empty list") << QStringLiteral("multiUsers") << QVariant(QVariantList()) << QStringLiteral("3,4,5,20,21");
        QTest::newRow("one user") << QStringLiteral("userId") << QVariant(4) << QStringLiteral("3,5,20,21");
        QTest::newRow("nobody named") << QString() << QVariant() << QStringLiteral("20,21");
    }

    void notesReplacedPerUser()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, ids);
        CacheDatabase cache;
        QVERIFY(CreateTables::createWorkScheduleTimeSlotNoteList(
            answer(213, QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList{note(3, 3), note(4, 4), note(5, 5)}))));
        Data::Response response = answer(213, QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList{note(20, 3), note(21, 9)}));
        if (!key.isEmpty())
            response = withParameter(response, key, value);
        QVERIFY(CreateTables::createWorkScheduleTimeSlotNoteList(response));
        QCOMPARE(idsOf(QStringLiteral("timeslotnotes")), ids);
    }

    // A record already in the table (a row of another user that the answer did not delete)
    // takes the delivered content instead of failing.
    void recordPresentIsReplacedById()
    {
        CacheDatabase cache;
        QVERIFY(CreateTables::createWorkScheduleTimeSlotList(answer(212, QVariant::fromValue(Data::WorkScheduleTimeSlotList{slot(1, 7)}))));
        // Only rows of user 8 are deleted, so row 1 of user 7 is still there when the new record
        // with id 1 arrives. It has to be overwritten by id; a plain insert would fail if the id
        // is unique, and the result must be one row owned by user 8.
        QVERIFY(CreateTables::createWorkScheduleTimeSlotList(
            withParameter(answer(212, QVariant::fromValue(Data::WorkScheduleTimeSlotList{slot(1, 8)})), QStringLiteral("userId"), 8)));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, userId FROM timeslots")), (QList<QVariantList>{{1, 8}}));

        QVERIFY(CreateTables::createWorkScheduleTimeSlotNoteList(answer(213, QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList{note(1, 3)}))));
        QVERIFY(CreateTables::createWorkScheduleTimeSlotNoteList(
            withParameter(answer(213, QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList{note(1, 4)})), QStringLiteral("userId"), 4)));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, userId FROM timeslotnotes")), (QList<QVariantList>{{1, 4}}));

        QVERIFY(CreateTables::createWorkScheduleList(answer(72, QVariant::fromValue(Data::WorkScheduleItemList{entry(1, 3, Data::WorkScheduleItem::Work)}))));
        QVERIFY(CreateTables::createWorkScheduleList(withParameter(
            answer(72, QVariant::fromValue(Data::WorkScheduleItemList{entry(1, 4, Data::WorkScheduleItem::Lunch)})), QStringLiteral("userId"), 4)));
        // The type is replaced along with the user: the 3 is the stored number of Lunch, where the
        // first answer had Work.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, userId, workType FROM workSchedule")), (QList<QVariantList>{{1, 4, 3}}));
    }

    void workScheduleEntries()
    {
        CacheDatabase cache;
        using T = Data::WorkScheduleItem;
        // Entries 1 and 2, of types NoType and Cancel, must be skipped, so only 3 and 4 are
        // expected in the table.
        QVERIFY(CreateTables::createWorkScheduleList(answer(72, QVariant::fromValue(Data::WorkScheduleItemList{
            entry(1, 3, T::NoType), entry(2, 3, T::Cancel), entry(3, 3, T::Work), entry(4, 5, T::Vacation)}))));
        // The weekday comes back as text, the time without its seconds, and the type as its
        // number, 2 for Work and 5 for Vacation.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, weekDay, workDate, workTime, workType FROM workSchedule ORDER BY id")),
                 (QList<QVariantList>{{3, QStringLiteral("3"), QStringLiteral("2025-03-05"), QStringLiteral("08:45"), 2},
                                      {4, QStringLiteral("3"), QStringLiteral("2025-03-05"), QStringLiteral("08:45"), 5}}));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("workScheduleUserClinic")));
        // An empty list naming a user clears that user's entries.
        QVERIFY(CreateTables::createWorkScheduleList(
            withParameter(answer(72, QVariant::fromValue(Data::WorkScheduleItemList())), QStringLiteral("userId"), 3u)));
        // Entry 3 belonged to user 3 and is gone; entry 4 of user 5 is untouched.
        QCOMPARE(idsOf(QStringLiteral("workSchedule")), QStringLiteral("4"));
    }

    void profiles()
    {
        CacheDatabase cache;
        Data::WorkScheduleProfile described;
        described.setId(1);
        described.setDoctor(2);
        described.setClinic(2);
        described.setFrom(QDate(2026, 1, 1));
        described.setCTime(QDateTime(QDate(2025, 12, 1), QTime(10, 5, 6, 700)));
        // This parameter is stored twice: as plain text in the "desc" column, and percent-encoded
        // within params, where the space becomes %20 and "ä" its two UTF-8 bytes, %C3%A4.
        described.setParameter(QStringLiteral("desc"), QStringLiteral("Tavaline nädal"));
        Data::WorkScheduleProfile deleted;
        deleted.setId(2);
        // A profile with dBy set is still stored, with the 4 in its column, unlike the slots and
        // entries that are skipped for their type.
        deleted.setDBy(4);
        QVERIFY(CreateTables::createWorkScheduleProfileList(answer(133, QVariant::fromValue(Data::WorkScheduleProfileList{described, deleted}))));
        // Each coalesce turns NULL into the text 'NULL', so a field that was never set can be told
        // from an empty string or a 0. The column name desc is quoted because it is an SQL
        // keyword. The creation time loses its 700 milliseconds.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, coalesce(fromDate, 'NULL'), coalesce(cTime, 'NULL'), coalesce(dBy, 'NULL'), "
                                                    "coalesce(\"desc\", 'NULL'), coalesce(CAST(params AS TEXT), 'NULL') "
                                                    "FROM workScheduleProfile ORDER BY id")),
                 (QList<QVariantList>{{1, QStringLiteral("2026-01-01"), QStringLiteral("2025-12-01 10:05:06"), QStringLiteral("NULL"),
                                       QStringLiteral("Tavaline nädal"), QStringLiteral("desc=Tavaline%20n%C3%A4dal")},
                                      {2, QStringLiteral("NULL"), QStringLiteral("NULL"), 4, QStringLiteral("NULL"),
                                       QStringLiteral("NULL")}}));
        // Every fill replaces all profiles.
        QVERIFY(CreateTables::createWorkScheduleProfileList(answer(133, QVariant::fromValue(Data::WorkScheduleProfileList{deleted}))));
        // The second answer names no user and carries only profile 2, so profile 1 must be gone.
        QCOMPARE(idsOf(QStringLiteral("workScheduleProfile")), QStringLiteral("2"));
    }
};

// No widget is used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
