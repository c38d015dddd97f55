// The doctors' working time: work-schedule entries, profiles, bookable time slots and slot
// notes. Answers name the users whose rows they replace; rows of other users stay.

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "data/records/workschedule.h"

namespace {

// The key is looked up by presence: an answer that carries it replaces one user's rows, an answer
// without it replaces the whole table.
const QString UserIdKey = QStringLiteral("userId");

// A record that is already in the table (another user's row that the fill did not delete,
// or a slot moved between doctors) takes the delivered content: replaced by its id.
const char *const ScheduleInsert = "INSERT OR REPLACE INTO workSchedule (`id`,`userId`,`clinicId`,`weekDay`,`workDate`,"
                                   "`workTime`,`workType`,`text`) VALUES(?,?,?,?,?,?,?,?)";
// The callers bind by position, so the numbers 0 to 11 in the slot loop follow this column list. A
// column added or moved here has to move there too.
const char *const SlotInsert = "INSERT OR REPLACE INTO timeslots(id,userId, clinicId, weekDay, slotDate, slotStartTime, "
                               "slotEndTime, slotType, doubleBooking, slotDesc, slotResources, slotRoom) "
                               "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)";
// Bound by position as well: 0 is the id and 11 the params, in the order written here.
const char *const NoteInsert = "INSERT OR REPLACE INTO timeslotnotes(id, userId, clinicId, slotDate, slotStartTime, "
                               "slotEndTime, note, cBy, cTime, dBy, dTime, params ) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)";

// Deletes the rows of the user the answer names, or every row; true when it ran.
bool deleteReplacedRows(QSqlQuery &query, const QString &table, const Data::Response &response)
{
    // The presence of the key decides, not its value. An answer naming user 0 deletes only the
    // rows with userId 0, while an answer without the key empties the table.
    if (response.parameters().contains(UserIdKey)) {
        // SQL cannot bind a table name, so it is put into the text; the callers pass fixed
        // literals. The user id is a value and stays bound.
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE userId=?").arg(table));
        query.bindValue(0, response.parameter(UserIdKey).toUInt());
        return query.exec();
    }
    return query.exec(QStringLiteral("DELETE FROM %1").arg(table));
}

// Turns 0 into a typed null, which the database stores as NULL; 7 stays 7. The profiles use it for
// dBy, so that "nobody" can be found with IS NULL.
QVariant nullWhenZero(quint32 value)
{
    return value == 0 ? QVariant(QVariant::UInt) : QVariant(value);
}

} // namespace

// Replaces the delivered part of workSchedule in one transaction. A row that fails does not stop
// the loop or undo the others: the rest is committed and the result is false, so false can mean a
// partly filled table.
bool CreateTables::createWorkScheduleList(const Data::Response &response)
{
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    QSqlQuery query;
    // The table stays for the life of the connection, so on a second answer it already exists and
    // still holds the earlier rows. That is why a delete follows the creation.
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS workSchedule (`id` INTEGER PRIMARY KEY, `userId` smallint(5), "
        "`clinicId` smallint(5), `weekDay` char(3) DEFAULT NULL, `workDate` char(10) DEFAULT NULL, "
        "`workTime` char(5) DEFAULT NULL, `workType` tinyint(1) DEFAULT NULL, `text` varchar(255) DEFAULT NULL)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS workScheduleUserClinic ON workSchedule "
                              "(`userId`, `clinicId`, `workDate`, `weekDay`, `workTime`)"));
    // Runs before the list is looked at, so an answer without items still clears the old rows of
    // the user it names.
    bool ok = deleteReplacedRows(query, QStringLiteral("workSchedule"), response);
    const Data::WorkScheduleItemList items = response.data().value<Data::WorkScheduleItemList>();
    if (!items.isEmpty()) {
        // The call stands left of && on purpose: with ok first, an earlier failure would skip the
        // prepare and the loop would run the wrong statement. The exec calls in the loops follow
        // the same rule.
        ok = query.prepare(QLatin1String(ScheduleInsert)) && ok;
        for (const Data::WorkScheduleItem &item : items) {
            // Going through quint8 keeps the stored number between 0 and 255, whatever the
            // signedness of the enum.
            const int type = int(quint8(item.type()));
            // Empty and cancelled cells are the calendar's own marks, not entries.
            if (item.type() == Data::WorkScheduleItem::NoType || item.type() == Data::WorkScheduleItem::Cancel)
                continue;
            query.bindValue(0, uint(item.id()));
            query.bindValue(1, int(item.userId()));
            query.bindValue(2, int(item.clinicId()));
            // Converted to a string because SQLite stores a bound byte array as a blob, and a blob
            // never equals a text value in a comparison.
            query.bindValue(3, QString::fromUtf8(item.weekDay()));
            query.bindValue(4, item.date());
            // Fixed-width text, such as 08:05 for five past eight, fits char(5) and sorts in time
            // order as plain text.
            query.bindValue(5, item.time().toString(QStringLiteral("hh:mm")));
            query.bindValue(6, type);
            query.bindValue(7, item.text());
            ok = query.exec() && ok;
        }
    }
    // The commit comes first so that the transaction is closed even when a row has failed.
    return db.commit() && ok;
}

// Fills the table of profiles. Without the table nothing else can work, so a failed creation is
// logged and ends the method; a failed row is logged too, but the loop goes on and only the result
// turns false.
bool CreateTables::createWorkScheduleProfileList(const Data::Response &response)
{
    QSqlQuery query;
    if (!query.prepare(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS `workScheduleProfile` (`id` MEDIUMINT UNSIGNED PRIMARY KEY, "
            "`fromDate` DATE, `toDate` DATE, `doctor` INT, `clinic` INT, `cBy` MEDIUMINT UNSIGNED, `cTime` TIMESTAMP, "
            "`evenDays` TINYINT DEFAULT 1, `oddDays` TINYINT DEFAULT 1, `pattern` TEXT, `dBy` MEDIUMINT UNSIGNED, "
            "`dTime` TIMESTAMP, `defPattern` TINYINT DEFAULT 0, `params` VARCHAR(1024), `desc` VARCHAR(200))"))
        || !query.exec()) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
        return false;
    }
    // Clears all profiles, whoever they belong to. A user id in the answer does not narrow this
    // delete, unlike for the other lists, so the answer has to bring the complete set.
    query.exec(QStringLiteral("DELETE FROM `workScheduleProfile`"));
    const Data::WorkScheduleProfileList profiles = response.data().value<Data::WorkScheduleProfileList>();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    // Named placeholders tie each value to its column without counting. The back quotes are needed
    // because `desc` is an SQL keyword.
    bool ok = query.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO `workScheduleProfile` (`id`,`fromDate`,`toDate`,`doctor`,`clinic`,`cBy`,`cTime`,"
        "`evenDays`,`oddDays`,`pattern`,`dBy`,`dTime`,`defPattern`,`params`,`desc`) VALUES(:id,:from,:to,:doc,"
        ":clinic,:cby,:ctime,:even,:odd,:pattern,:dby,:dtime,:defpat,:params,:desc)"));
    // Both time stamps are written in this one format, so that they compare correctly as text:
    // year first, every part padded with zeros.
    const QString stampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    for (const Data::WorkScheduleProfile &profile : profiles) {
        // Fetched once per profile, since it feeds two columns: the whole set goes into params,
        // and its "desc" entry also goes into a column of its own.
        const Data::StringMap parameters = profile.parameters();
        query.bindValue(QStringLiteral(":id"), profile.id());
        query.bindValue(QStringLiteral(":from"), profile.from());
        query.bindValue(QStringLiteral(":to"), profile.to());
        query.bindValue(QStringLiteral(":doc"), profile.doctor());
        query.bindValue(QStringLiteral(":clinic"), profile.clinic());
        query.bindValue(QStringLiteral(":cby"), profile.cBy());
        query.bindValue(QStringLiteral(":ctime"), profile.cTime().toString(stampFormat));
        query.bindValue(QStringLiteral(":even"), profile.evenDays() ? 1 : 0);
        query.bindValue(QStringLiteral(":odd"), profile.oddDays() ? 1 : 0);
        query.bindValue(QStringLiteral(":pattern"), profile.pattern());
        query.bindValue(QStringLiteral(":dby"), nullWhenZero(profile.dBy()));
        query.bindValue(QStringLiteral(":dtime"), profile.dTime().toString(stampFormat));
        query.bindValue(QStringLiteral(":defpat"), profile.defaultPattern() ? 1 : 0);
        query.bindValue(QStringLiteral(":params"), parameters.toQuery());
        // A profile without a "desc" entry gets NULL here, so a query can tell it apart without
        // parsing params.
        query.bindValue(QStringLiteral(":desc"), parameters.contains(QStringLiteral("desc"))
                                                     ? QVariant(parameters.value(QStringLiteral("desc")))
                                                     : QVariant(QVariant::String));
        if (!query.exec()) {
            CacheSql::logFailed(Q_FUNC_INFO, query);
            ok = false;
        }
    }
    return db.commit() && ok;
}

// Replaces the bookable slots of the named user, or of everyone. The table must exist before the
// delete, so a failed creation is logged and returned at once.
bool CreateTables::createWorkScheduleTimeSlotList(const Data::Response &response)
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS timeslots (`id` INTEGER PRIMARY KEY NOT NULL, "
            "`userId` smallint(5) NOT NULL, `clinicId` smallint(5) NOT NULL, `weekDay` tinyint(1) NOT NULL, "
            "`slotDate` date DEFAULT NULL, `slotStartTime` time DEFAULT NULL, `slotEndTime` time DEFAULT NULL, "
            "`slotType` tinyint(1) NOT NULL, `doubleBooking` tinyint(1) NOT NULL, `slotDesc` varchar(255) DEFAULT NULL, "
            "`slotResources` varchar(128) DEFAULT NULL, `slotRoom` varchar(64) DEFAULT NULL)"))) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
        return false;
    }
    // The calendar reads a week of many doctors from these tables at every day change.
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS timeslotsUserClinicDate ON timeslots "
                              "(`userId`, `clinicId`, `slotDate`, `weekDay`)"));
    // This comes before the check for an empty list: a doctor whose last slot was removed gets an
    // answer without slots, and the old ones must still go.
    bool ok = deleteReplacedRows(query, QStringLiteral("timeslots"), response);
    const Data::WorkScheduleTimeSlotList timeSlots = response.data().value<Data::WorkScheduleTimeSlotList>();
    // With nothing to insert no transaction is opened, and the result is that of the delete alone.
    if (timeSlots.isEmpty())
        return ok;
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    ok = query.prepare(QLatin1String(SlotInsert)) && ok;
    for (const Data::WorkScheduleTimeSlot &slot : timeSlots) {
        // Only the low byte counts, which gives 0 to 255: a value of -1 would be stored as 255,
        // and 256 would become 0 and be skipped like an untyped slot.
        const int type = int(slot.slotType()) & 0xff;
        if (type == 0)
            continue;
        query.bindValue(0, uint(slot.id()));
        query.bindValue(1, int(slot.userId()));
        query.bindValue(2, int(slot.clinicId()));
        query.bindValue(3, int(slot.weekDay()));
        query.bindValue(4, slot.slotDate());
        query.bindValue(5, slot.slotStartTime());
        query.bindValue(6, slot.slotEndTime());
        query.bindValue(7, type);
        query.bindValue(8, int(slot.doubleBooking()));
        query.bindValue(9, slot.slotDesc());
        query.bindValue(10, slot.slotResources());
        query.bindValue(11, slot.slotRoom());
        ok = query.exec() && ok;
    }
    return db.commit() && ok;
}

// Replaces slot notes and, beyond the single-user and whole-table cases, knows a third one: an
// answer for several users, listed under "multiUsers".
bool CreateTables::createWorkScheduleTimeSlotNoteList(const Data::Response &response)
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS timeslotnotes (`id` INTEGER PRIMARY KEY NOT NULL, "
            "`userId` smallint(5) NOT NULL, `clinicId` smallint(5) NOT NULL, `slotDate` date DEFAULT NULL, "
            "`slotStartTime` time DEFAULT NULL, `slotEndTime` time DEFAULT NULL, `note` varchar(2048) DEFAULT NULL, "
            "`cBy` MEDIUMINT UNSIGNED, `cTime` TIMESTAMP, `dBy` MEDIUMINT UNSIGNED, `dTime` TIMESTAMP, "
            "`params` VARCHAR(512))"))) {
        CacheSql::logFailed(Q_FUNC_INFO, query);
        return false;
    }
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS timeslotnotesUserClinicDate ON timeslotnotes "
                              "(`userId`, `clinicId`, `slotDate`)"));
    bool ok = true;
    const QString multiUsers = QStringLiteral("multiUsers");
    // A single user id wins when both keys are present. The list is used only without it, and with
    // neither key the helper below empties the table.
    if (!response.parameters().contains(UserIdKey) && response.parameters().contains(multiUsers)) {
        const QVariantList users = response.parameter(multiUsers).toList();
        // An empty list names no users, so nothing is deleted. It must not fall through to the
        // helper, which would remove the notes of everyone.
        if (!users.isEmpty()) {
            QStringList placeholders;
            for (int i = 0; i < users.size(); ++i)
                placeholders << QStringLiteral("?");
            // One mark per user: three users give IN (?,?,?), and the loop below fills positions 0
            // to 2 in list order.
            ok = query.prepare(QStringLiteral("DELETE FROM timeslotnotes WHERE userId IN (%1)")
                                   .arg(placeholders.join(QLatin1Char(','))));
            for (int i = 0; i < users.size(); ++i)
                query.bindValue(i, users.at(i).toInt());
            ok = query.exec() && ok;
        }
    } else {
        ok = deleteReplacedRows(query, QStringLiteral("timeslotnotes"), response);
    }
    const Data::WorkScheduleTimeSlotNoteList notes = response.data().value<Data::WorkScheduleTimeSlotNoteList>();
    // The delete has already run, so an answer without notes still clears those of the users it
    // names.
    if (notes.isEmpty())
        return ok;
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    ok = query.prepare(QLatin1String(NoteInsert)) && ok;
    for (const Data::WorkScheduleTimeSlotNote &note : notes) {
        query.bindValue(0, uint(note.id()));
        query.bindValue(1, int(note.userId()));
        query.bindValue(2, int(note.clinicId()));
        query.bindValue(3, note.slotDate());
        query.bindValue(4, note.slotStartTime());
        query.bindValue(5, note.slotEndTime());
        query.bindValue(6, note.note());
        query.bindValue(7, int(note.cBy()));
        query.bindValue(8, note.cTime());
        // Bound as it is: a zero is stored as 0, not as NULL as in the profiles, so a query on
        // this table has to test for 0.
        query.bindValue(9, int(note.dBy()));
        query.bindValue(10, note.dTime());
        // The parameters share one text column, so a reader has to parse the string to get at a
        // single entry.
        query.bindValue(11, note.parameters().toQuery());
        ok = query.exec() && ok;
    }
    return db.commit() && ok;
}
