#include "devserver/schedules.h"

#include "data/records/rights.h"
#include "data/records/appoint.h"
#include "data/stream/requesttype.h"
#include "devserver/reservations.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QXmlStreamReader>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

void ensureScheduleTables(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scheduleProfiles (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "doctor INTEGER, record BLOB)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scheduleRows (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "userId INTEGER, clinicId INTEGER, workDate TEXT, workTime TEXT, workType INTEGER, workText TEXT)"));
    // Stores made before rows had texts.
    query.exec(QStringLiteral("ALTER TABLE scheduleRows ADD COLUMN workText TEXT"));
    // Weekly rows carry their weekday code and no date; dated empty-day markers keep "EMP"/"EMPTY".
    query.exec(QStringLiteral("ALTER TABLE scheduleRows ADD COLUMN weekDay TEXT"));
    // Saved profiles start after the demo profile of the code tables.
    query.exec(QStringLiteral("INSERT OR IGNORE INTO sqlite_sequence (name, seq) SELECT 'scheduleProfiles', 100 WHERE NOT "
                              "EXISTS (SELECT 1 FROM sqlite_sequence WHERE name='scheduleProfiles')"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS slotNotes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "userId INTEGER, record BLOB)"));
    // Notes start after the demo notes of the code tables.
    query.exec(QStringLiteral("INSERT OR IGNORE INTO sqlite_sequence (name, seq) SELECT 'slotNotes', 100 WHERE NOT "
                              "EXISTS (SELECT 1 FROM sqlite_sequence WHERE name='slotNotes')"));
}

template <class Record>
QByteArray jsonOf(const Record &record)
{
    return QJsonDocument(record.toJson().toObject()).toJson(QJsonDocument::Compact);
}

// ---- the day pattern of a profile ----

struct Block
{
    int type = 0;
    int minutes = 0;
};

struct PatternDay
{
    QTime start{0, 0};
    QTime end{0, 0};
    QTime breakStart{0, 0};
    int breakMinutes = 0;
    QList<Block> blocks;
};

QMap<int, PatternDay> readPattern(const QString &text)
{
    QMap<int, PatternDay> days;
    QXmlStreamReader reader(text);
    int position = 0;
    int current = -1;
    Block block;
    QString element;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            element = reader.name().toString();
            if (element == QLatin1String("day")) {
                const auto attributes = reader.attributes();
                current = attributes.hasAttribute(QStringLiteral("day")) ? attributes.value(QStringLiteral("day")).toInt() : position;
                ++position;
                PatternDay day;
                day.start = QTime::fromString(attributes.value(QStringLiteral("dayStart")).toString(), QStringLiteral("HH:mm"));
                day.end = QTime::fromString(attributes.value(QStringLiteral("dayEnd")).toString(), QStringLiteral("HH:mm"));
                day.breakStart = QTime::fromString(attributes.value(QStringLiteral("breakStart")).toString(), QStringLiteral("HH:mm"));
                day.breakMinutes = attributes.value(QStringLiteral("breakDur")).toInt();
                days.insert(current, day);
            } else if (element == QLatin1String("line")) {
                block = Block();
            }
        } else if (reader.isCharacters() && current >= 0) {
            if (element == QLatin1String("duration"))
                block.minutes = reader.text().toInt();
            else if (element == QLatin1String("data"))
                block.type = reader.text().toString().section(QLatin1Char(','), 0, 0).toInt();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("line") && current >= 0 && block.type > 0 && block.minutes > 0)
                days[current].blocks << block;
            element.clear();
        }
    }
    if (reader.hasError())
        return {};
    return days;
}

bool counts(const Data::WorkScheduleProfile &profile, const QDate &date, const QSet<QString> &holidays)
{
    const auto flag = [&profile](const char *key) { return profile.parameter(QLatin1String(key)).toInt() != 0; };
    if ((date.dayOfWeek() == 6 && flag("exclude_sat")) || (date.dayOfWeek() == 7 && flag("exclude_sun")))
        return false;
    if (flag("exclude_holidays") && holidays.contains(date.toString(QStringLiteral("d.M.yy"))))
        return false;
    if (date.day() % 2 == 0 ? !profile.evenDays() : !profile.oddDays())
        return false;
    return true;
}

// Each working day in 15-minute rows from its start: the blocks in their order, then work to the
// end of the day; the break's rows are lunch.
QList<QPair<QTime, int>> dayRows(const PatternDay &day)
{
    QList<QPair<QTime, int>> rows;
    if (day.blocks.isEmpty() || !day.start.isValid() || !day.end.isValid() || day.start >= day.end)
        return rows;
    const QTime breakEnd = day.breakStart.addSecs(day.breakMinutes * 60);
    for (QTime time = day.start; time < day.end && time >= day.start; time = time.addSecs(15 * 60)) {
        int offset = day.start.secsTo(time) / 60;
        int type = Data::WorkScheduleItem::Work;
        for (const Block &block : day.blocks) {
            if (offset < block.minutes) {
                type = block.type;
                break;
            }
            offset -= block.minutes;
        }
        if (day.breakMinutes > 0 && time >= day.breakStart && time < breakEnd)
            type = Data::WorkScheduleItem::Lunch;
        rows << qMakePair(time, type);
    }
    return rows;
}

void regenerate(Store &store, const Data::WorkScheduleProfile &profile, bool remove)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("DELETE FROM scheduleRows WHERE userId=? AND workDate>=? AND workDate<=?"));
    query.addBindValue(profile.doctor());
    query.addBindValue(profile.from().toString(DateFormat));
    query.addBindValue(profile.to().toString(DateFormat));
    query.exec();
    if (remove)
        return;
    const QMap<int, PatternDay> days = readPattern(profile.pattern().toString());
    const QStringList holidayList = profile.parameter(QStringLiteral("holidays")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QSet<QString> holidays(holidayList.begin(), holidayList.end());
    store.transaction();
    query.prepare(QStringLiteral("INSERT INTO scheduleRows (userId, clinicId, workDate, workTime, workType) VALUES(?,?,?,?,?)"));
    for (QDate date = profile.from(); date.isValid() && date <= profile.to(); date = date.addDays(1)) {
        if (!counts(profile, date, holidays))
            continue;
        const int key = profile.defaultPattern() && !days.contains(date.dayOfWeek()) ? 0 : date.dayOfWeek();
        for (const auto &row : dayRows(days.value(key))) {
            query.addBindValue(profile.doctor());
            query.addBindValue(profile.clinic());
            query.addBindValue(date.toString(DateFormat));
            query.addBindValue(row.first.toString(QStringLiteral("hh:mm")));
            query.addBindValue(row.second);
            query.exec();
        }
    }
    store.commit();
}

void pushWorkRows(DevServer *server, quint32 doctor)
{
    Data::Response push(Data::WorkScheduleListType, QVariant::fromValue(storedWorkRows(*server->store(), doctor)));
    push.setStatus(Data::StatusSuccess);
    push.setParameter(QStringLiteral("userId"), doctor);
    const QVariant value = push.toVariant();
    for (ServerSession *client : server->sessions()) {
        if (client->user().id() != 0)
            client->send(value);
    }
}

Data::WorkScheduleTimeSlotNoteList storedNotes(Store &store, quint32 user)
{
    Data::WorkScheduleTimeSlotNoteList notes;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM slotNotes WHERE userId=? ORDER BY id"));
    query.addBindValue(user);
    query.exec();
    while (query.next()) {
        Data::WorkScheduleTimeSlotNote note;
        note.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        notes.append(note);
    }
    return notes;
}

// ---- the free-period search ----

// How far a search reaches from its first day: three years, as long as a clinic books ahead and
// more; a longer range ends there instead of listing periods without end.
const int SearchDays = 3 * 366;

// The minute of the day of a stored start ("hh:mm", "hh:mm:ss"); false when it is no clock time.
// Two digits a field are read directly: the number parser costs more than the search's statement.
bool minuteOfDay(const QString &text, int *minute)
{
    if (text.size() < 5 || text.at(2) != QLatin1Char(':'))
        return false;
    const auto digit = [&text](int at) { return text.at(at).unicode() - '0'; };
    const auto twoDigits = [&](int at) { return digit(at) >= 0 && digit(at) <= 9 && digit(at + 1) >= 0 && digit(at + 1) <= 9; };
    if (twoDigits(0) && twoDigits(3)) {
        *minute = (digit(0) * 10 + digit(1)) * 60 + digit(3) * 10 + digit(4);
        return true;
    }
    // Any other form the number parser takes (" 9", "+9") as it always did.
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = text.leftRef(2).toInt(&hoursOk);
    const int minutes = text.midRef(3, 2).toInt(&minutesOk);
    *minute = hours * 60 + minutes;
    return hoursOk && minutesOk;
}

// The demo doctors work on weekdays from 09:00 to 17:00, as the code tables' slots say.
Data::WorkScheduleItemList freePeriods(DevServer *server, const Data::Request &request)
{
    Data::WorkScheduleItemList periods;
    const QDate from = request.parameter(QStringLiteral("dateFrom")).toDate();
    const QDate till = request.parameter(QStringLiteral("dateTill")).toDate();
    const int clinic = request.parameter(QStringLiteral("clinicId")).toInt();
    QList<quint32> doctors;
    for (const QVariant &id : request.parameter(QStringLiteral("userId")).toList())
        doctors << id.toUInt();
    if (doctors.isEmpty() && request.parameter(QStringLiteral("userId")).toUInt() != 0)
        doctors << request.parameter(QStringLiteral("userId")).toUInt();
    const QList<Data::User> users = server->store()->users();
    if (doctors.isEmpty()) {
        for (const Data::User &user : users) {
            // A doctor who left keeps his record (restorable) but takes no visits.
            if (Data::Rights::isDoctor(Data::Rights::writerOf(user)) && user.param(QStringLiteral("deleted")).toInt() == 0)
                doctors << user.id();
        }
    }
    // The busy quarters of every doctor and day of the range (bit n: the quarter from 09:00 + 15n
    // minutes), read in one statement: a long search over many doctors would otherwise cost a
    // statement and a record decoding per visit.
    static constexpr int Quarters = 32; // 09:00 .. 16:45
    QHash<QPair<quint32, QDate>, quint32> busyDays;
    // The quarters a time taken from its start (minutes of the day) for `length` quarters covers.
    const auto quarters = [](int start, int length) {
        quint32 bits = 0;
        const int firstRow = (start - 9 * 60) / 15;
        const int endRow = qMin(Quarters, firstRow + qMax(1, length));
        for (int row = qMax(0, firstRow); row < endRow; ++row)
            bits |= 1u << row;
        return bits;
    };
    QSqlQuery visits(server->store()->database());
    // Read once, front to back: a query that may step back keeps a copy of every row it passed.
    visits.setForwardOnly(true);
    // In the order of the day index, so that a day and a doctor's day are each taken once.
    visits.prepare(QStringLiteral("SELECT doctor, day, coalesce(start, json_extract(record, '$.appStart')), "
                                  "coalesce(length, json_extract(record, '$.appLength')) FROM appointments WHERE deleted=0 "
                                  "AND day BETWEEN ? AND ? ORDER BY day, doctor"));
    visits.addBindValue(from.toString(Qt::ISODate));
    visits.addBindValue(till.toString(Qt::ISODate));
    if (visits.exec()) {
        // Dates and clock times read by hand: Qt's format parser costs more than the statement.
        QString dayText;
        QPair<quint32, QDate> day(0, QDate());
        quint32 busy = 0;
        bool first = true;
        while (visits.next()) {
            const QString rowDay = visits.value(1).toString();
            const quint32 doctor = visits.value(0).toUInt();
            if (first || doctor != day.first || rowDay != dayText) {
                if (busy != 0)
                    busyDays[day] |= busy;
                busy = 0;
                if (first || rowDay != dayText) {
                    dayText = rowDay;
                    day.second = QDate::fromString(rowDay, Qt::ISODate);
                }
                day.first = doctor;
                first = false;
            }
            int start = 0;
            if (minuteOfDay(visits.value(2).toString(), &start))
                busy |= quarters(start, visits.value(3).toInt());
        }
        if (busy != 0)
            busyDays[day] |= busy;
    }
    // A period held for a patient's reservation is not free either: the calendar shows it taken,
    // and a time booked there would be the reservation's when the patient chooses it.
    for (const Data::Appoint &held : heldVisits(*server, from, till)) {
        const QTime start = held.appStart();
        if (start.isValid())
            busyDays[qMakePair(quint32(held.appDoc()), held.appDate())] |= quarters(start.hour() * 60 + start.minute(), held.appLength());
    }
    // The clock texts of the day's quarters, made once: thousands of periods share them.
    QVector<QString> startTexts, endTexts;
    for (int row = 0; row < Quarters; ++row) {
        startTexts << QTime(9, 0).addSecs(row * 900).toString(QStringLiteral("hh:mm"));
        endTexts << QTime(9, 0).addSecs(row * 900).toString(QStringLiteral("hh:mm:ss"));
    }
    for (quint32 doctor : qAsConst(doctors)) {
        QString name = QString::number(doctor);
        // A search over every clinic finds the doctor in his first one.
        int doctorClinic = 2;
        for (const Data::User &user : users) {
            if (quint32(user.id()) != doctor)
                continue;
            name = QStringLiteral("%1 %2").arg(user.firstName(), user.lastName()).trimmed();
            if (!user.clinics().isEmpty())
                doctorClinic = user.clinics().first();
        }
        for (QDate date = from; date.isValid() && date <= till && from.daysTo(date) <= SearchDays; date = date.addDays(1)) {
            if (date.dayOfWeek() > 5)
                continue;
            const quint32 busy = busyDays.value(qMakePair(doctor, date));
            const auto isBusy = [busy](int row) { return (busy >> row) & 1u; };
            for (int row = 0; row < Quarters;) {
                if (isBusy(row)) {
                    ++row;
                    continue;
                }
                int last = row;
                while (last + 1 < Quarters && !isBusy(last + 1))
                    ++last;
                Data::WorkScheduleItem period;
                period.setClinicId(quint16(clinic > 0 ? clinic : doctorClinic));
                period.setUserId(quint16(doctor));
                period.setDate(date);
                period.setTime(QTime(9, 0).addSecs(row * 900));
                period.setText(startTexts.at(row));
                Data::StringMap parameters;
                parameters.insert(QStringLiteral("doctorName"), name);
                parameters.insert(QStringLiteral("endTime"), endTexts.at(last));
                period.setParameters(parameters);
                periods.append(period);
                row = last + 1;
            }
        }
    }
    return periods;
}

} // namespace

namespace {

Data::WorkScheduleItemList readWorkRows(QSqlQuery &query)
{
    Data::WorkScheduleItemList rows;
    while (query.next()) {
        Data::WorkScheduleItem item;
        // Apart from the code tables' demo entries (ids below 1000).
        item.setId(query.value(0).toUInt() + 1000);
        item.setUserId(quint16(query.value(6).toUInt()));
        item.setClinicId(quint16(query.value(1).toUInt()));
        const QString date = query.value(2).toString();
        if (!date.isEmpty())
            item.setDate(QDate::fromString(date, DateFormat));
        item.setTime(QTime::fromString(query.value(3).toString(), QStringLiteral("hh:mm")));
        item.setType(Data::WorkScheduleItem::Types(query.value(4).toInt()));
        item.setText(query.value(5).toString());
        item.setWeekDay(query.value(7).toString().toUtf8());
        rows.append(item);
    }
    return rows;
}

const char *const WorkRowColumns = "SELECT id, clinicId, workDate, workTime, workType, workText, userId, coalesce(weekDay, '') "
                                   "FROM scheduleRows";

bool isMarker(const QByteArray &weekDay)
{
    return weekDay == "EMP" || weekDay == "EMPTY";
}

} // namespace

Data::WorkScheduleItemList storedWorkRows(Store &store, quint32 doctor)
{
    QSqlQuery query(store.database());
    query.prepare(QLatin1String(WorkRowColumns) + QStringLiteral(" WHERE userId=? ORDER BY workDate, workTime"));
    query.addBindValue(doctor);
    if (!query.exec())
        return {};
    return readWorkRows(query);
}

Data::WorkScheduleItemList storedWorkRows(Store &store)
{
    QSqlQuery query(store.database());
    if (!query.exec(QLatin1String(WorkRowColumns) + QStringLiteral(" ORDER BY userId, workDate, workTime")))
        return {};
    return readWorkRows(query);
}

Data::WorkScheduleProfileList storedWorkProfiles(Store &store)
{
    Data::WorkScheduleProfileList profiles;
    QSqlQuery query(store.database());
    if (!query.exec(QStringLiteral("SELECT record FROM scheduleProfiles ORDER BY id")))
        return profiles;
    while (query.next()) {
        Data::WorkScheduleProfile profile;
        profile.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        profiles.append(profile);
    }
    return profiles;
}

void installWorkSchedules(DevServer &server)
{
    ensureScheduleTables(*server.store());
    DevServer *self = &server;

    // The profile list of the refresh stays the code tables' answer (the demo profile and the saved ones).
    const DevServer::Handler profileList = server.takeOver(Data::WorkScheduleProfileListType);
    server.setHandler(Data::WorkScheduleProfileListType, [self, profileList](ServerSession *session, const Data::Request &request) {
        const int action = request.action();
        if (action != Data::ChangeAction && action != Data::DeleteAction && action != Data::AddAction) {
            if (profileList)
                profileList(session, request);
            return;
        }
        const QVariant data = request.parameter(QStringLiteral("data"));
        const QString missing = WriteChecks::missingRecord(data, qMetaTypeId<Data::WorkScheduleProfile>());
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "schedules", QStringLiteral("profile: %1").arg(missing));
            self->answer(session, refusal(request, missing));
            return;
        }
        Data::WorkScheduleProfile profile = data.value<Data::WorkScheduleProfile>();
        Store &store = *self->store();
        QSqlQuery query(store.database());
        // The stored profile's doctor decides a change or deletion, the sent one's where it goes.
        Data::WorkScheduleProfile stored;
        if (profile.id() != 0 && action != Data::AddAction) {
            query.prepare(QStringLiteral("SELECT record FROM scheduleProfiles WHERE id=?"));
            query.addBindValue(profile.id());
            if (query.exec() && query.next())
                stored.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        }
        const Data::Rights::Writer writer = WriteChecks::writer(session);
        const bool refusedRight = (stored.id() != 0 && !Data::Rights::mayWriteWorkProfile(writer, stored.doctor()))
            || ((action != Data::DeleteAction || stored.id() == 0) && !Data::Rights::mayWriteWorkProfile(writer, profile.doctor()));
        if (refusedRight) {
            WriteChecks::refused(session, "schedules", QStringLiteral("profile %1 of doctor %2").arg(profile.id()).arg(profile.doctor()));
            self->answer(session, refusal(request, QStringLiteral("Töögraafiku profiili muutmine pole lubatud")));
            return;
        }
        if (action == Data::DeleteAction) {
            if (stored.id() != 0)
                profile = stored;
            query.prepare(QStringLiteral("DELETE FROM scheduleProfiles WHERE id=?"));
            query.addBindValue(profile.id());
            query.exec();
            regenerate(store, profile, true);
            self->answer(session, answerTo(request, Data::StatusSuccess));
            pushWorkRows(self, profile.doctor());
            return;
        }
        if (!profile.from().isValid() || !profile.to().isValid() || profile.doctor() == 0) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const QString unknown = WriteChecks::unknownReference(*self, {{"arst", WriteChecks::Named::User, profile.doctor()},
                                                                      {"kliinik", WriteChecks::Named::Clinic, profile.clinic()}});
        if (!unknown.isEmpty()) {
            WriteChecks::refused(session, "schedules", unknown);
            self->answer(session, refusal(request, unknown));
            return;
        }
        if (action == Data::AddAction || profile.id() == 0) {
            query.prepare(QStringLiteral("INSERT INTO scheduleProfiles (doctor, record) VALUES(?, '')"));
            query.addBindValue(profile.doctor());
            query.exec();
            profile.setId(query.lastInsertId().toUInt());
            // The list shows when a profile was made and by whom: the server's moment.
            profile.setCTime(self->now());
            profile.setCBy(session->user().id());
        }
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO scheduleProfiles (id, doctor, record) VALUES(?,?,?)"));
        query.addBindValue(profile.id());
        query.addBindValue(profile.doctor());
        query.addBindValue(jsonOf(profile));
        query.exec();
        regenerate(store, profile, false);
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(profile)));
        pushWorkRows(self, profile.doctor());
    }, DevServer::Access::writesOn({Data::ChangeAction, Data::DeleteAction, Data::AddAction}).refusedAs([](const Data::Request &request) {
        return refusal(request, QStringLiteral("Töögraafiku profiili muutmine pole lubatud"));
    }).takes<Data::WorkScheduleProfile>() | server.accessOf(Data::WorkScheduleProfileListType));

    const DevServer::Handler noteList = server.takeOver(Data::WorkScheduleTimeSlotsNotesListType);
    server.setHandler(Data::WorkScheduleTimeSlotsNotesListType, [self, noteList](ServerSession *session, const Data::Request &request) {
        const int action = request.action();
        if (action != Data::ChangeAction && action != Data::AddAction) {
            if (noteList)
                noteList(session, request);
            return;
        }
        const QString missing = WriteChecks::missingRecords<Data::WorkScheduleTimeSlotNoteList>(request.parameter(QStringLiteral("data")));
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "slot notes", missing);
            self->answer(session, refusal(request, missing));
            return;
        }
        const Data::User user = session->user();
        Store &store = *self->store();
        const QDateTime now = self->now();
        Data::WorkScheduleTimeSlotNoteList saved;
        QSet<quint32> users;
        // A note moved from another doctor leaves that doctor's notes too.
        const quint32 previousDoctor = request.parameter(QStringLiteral("updDocId")).toUInt();
        if (action == Data::ChangeAction && previousDoctor != 0)
            users.insert(previousDoctor);
        QSqlQuery query(store.database());
        const Data::WorkScheduleTimeSlotNoteList sent = request.parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotNoteList>();
        // Every note of the list names a user and a clinic the server holds, or none of them is kept.
        for (const Data::WorkScheduleTimeSlotNote &note : sent) {
            const QString unknown = WriteChecks::unknownReference(*self, {{"arst", WriteChecks::Named::User, note.userId()},
                                                                          {"kliinik", WriteChecks::Named::Clinic, note.clinicId()}});
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "slot notes", unknown);
                self->answer(session, refusal(request, unknown));
                return;
            }
        }
        for (Data::WorkScheduleTimeSlotNote note : sent) {
            const quint32 parent = note.parameters().value(QStringLiteral("parent")).toUInt();
            // A copy ("copyFrom") is always a new note.
            if (action == Data::AddAction)
                note.setId(0);
            else if (parent != 0)
                note.setId(parent);
            if (note.id() == 0) {
                query.exec(QStringLiteral("INSERT INTO slotNotes (userId, record) VALUES(0, '')"));
                note.setId(query.lastInsertId().toUInt());
                note.setCBy(quint16(user.id()));
                note.setCTime(now);
            } else {
                note.setDBy(quint16(user.id()));
                note.setDTime(now);
            }
            query.prepare(QStringLiteral("INSERT OR REPLACE INTO slotNotes (id, userId, record) VALUES(?,?,?)"));
            query.addBindValue(note.id());
            query.addBindValue(note.userId());
            query.addBindValue(jsonOf(note));
            query.exec();
            saved.append(note);
            users.insert(note.userId());
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(saved)));
        // Every workstation takes the users' notes as a whole (a push replaces those users' rows):
        // one user by "userId", several by "multiUsers".
        Data::WorkScheduleTimeSlotNoteList notes;
        QStringList ids;
        for (quint32 id : qAsConst(users)) {
            notes.append(storedNotes(store, id));
            ids << QString::number(id);
        }
        Data::Response push(Data::WorkScheduleTimeSlotsNotesListType, QVariant::fromValue(notes));
        push.setStatus(Data::StatusSuccess);
        if (users.size() == 1)
            push.setParameter(QStringLiteral("userId"), *users.constBegin());
        else
            push.setParameter(QStringLiteral("multiUsers"), ids);
        const QVariant value = push.toVariant();
        for (ServerSession *client : self->sessions()) {
            if (client->user().id() != 0)
                client->send(value);
        }
    }, DevServer::Access::writesOn({Data::ChangeAction, Data::AddAction}).takes<Data::WorkScheduleTimeSlotNoteList>() | server.accessOf(Data::WorkScheduleTimeSlotsNotesListType));

    // Work rows pushed (72): dated rows a user marked in the calendar ("userId"), stored over the
    // same rows, and a doctor's weekly schedule (rows with a weekday code and no date), each stored
    // over the row of its weekday and time (an erased cell removes it); the doctor's rows then go to
    // every workstation.
    server.setPushHandler(Data::WorkScheduleListType, [self](ServerSession *session, const Data::Response &record) {
        const QString missing = WriteChecks::missingRecords<Data::WorkScheduleItemList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "work schedules", missing);
        const Data::User sender = session->user();
        Store &store = *self->store();
        const Data::WorkScheduleItemList items = record.data().value<Data::WorkScheduleItemList>();
        QSet<quint32> doctors;
        QSet<quint32> weekly;
        for (const Data::WorkScheduleItem &item : items) {
            if (item.userId() != 0 && !item.date().isValid() && !item.weekDay().isEmpty() && !isMarker(item.weekDay()))
                weekly.insert(item.userId());
        }
        // Another doctor's week only from a manager or an administrator.
        for (auto user = weekly.begin(); user != weekly.end();) {
            if (!Data::Rights::mayWriteWorkProfile(Data::Rights::writerOf(sender), *user))
                user = weekly.erase(user);
            else
                ++user;
        }
        QSqlQuery query(store.database());
        // A grid's rows name a doctor or two in a clinic: each pair is asked once.
        QHash<QPair<quint16, quint16>, QString> named;
        store.transaction();
        for (const Data::WorkScheduleItem &item : items) {
            if (item.userId() == 0 || !item.time().isValid())
                continue;
            const QPair<quint16, quint16> doctorInClinic(item.userId(), item.clinicId());
            if (!named.contains(doctorInClinic))
                named.insert(doctorInClinic, WriteChecks::unknownReference(*self, {{"arst", WriteChecks::Named::User, item.userId()},
                                                                                   {"kliinik", WriteChecks::Named::Clinic, item.clinicId()}}));
            const QString unknown = named.value(doctorInClinic);
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "work rows", unknown);
                continue;
            }
            const bool dated = item.date().isValid();
            if (!dated) {
                // A marker names a date.
                if (!weekly.contains(item.userId()) || isMarker(item.weekDay()))
                    continue;
                // Each cell sent replaces its own row only: rows the sender's grid does not show
                // (hours outside its range) stay.
                query.prepare(QStringLiteral("DELETE FROM scheduleRows WHERE userId=? AND (workDate IS NULL OR workDate='') "
                                             "AND weekDay=? AND workTime=?"));
                query.addBindValue(item.userId());
                query.addBindValue(QString::fromUtf8(item.weekDay()));
                query.addBindValue(item.time().toString(QStringLiteral("hh:mm")));
                query.exec();
                doctors.insert(item.userId());
                // Erased cells are no rows.
                if (item.type() == Data::WorkScheduleItem::NoType || item.type() == Data::WorkScheduleItem::Cancel)
                    continue;
            } else {
                query.prepare(QStringLiteral("DELETE FROM scheduleRows WHERE userId=? AND workDate=? AND workTime=?"));
                query.addBindValue(item.userId());
                query.addBindValue(item.date().toString(DateFormat));
                query.addBindValue(item.time().toString(QStringLiteral("hh:mm")));
                query.exec();
            }
            query.prepare(QStringLiteral("INSERT INTO scheduleRows (userId, clinicId, workDate, workTime, workType, workText, weekDay) "
                                         "VALUES(?,?,?,?,?,?,?)"));
            query.addBindValue(item.userId());
            query.addBindValue(item.clinicId());
            query.addBindValue(dated ? item.date().toString(DateFormat) : QString());
            query.addBindValue(item.time().toString(QStringLiteral("hh:mm")));
            query.addBindValue(int(item.type()));
            query.addBindValue(item.text());
            // A dated row's own weekday text (the calendar sends its date) is not kept: only markers.
            query.addBindValue(!dated || isMarker(item.weekDay()) ? QString::fromUtf8(item.weekDay()) : QString());
            query.exec();
            doctors.insert(item.userId());
        }
        store.commit();
        for (quint32 doctor : qAsConst(doctors))
            pushWorkRows(self, doctor);
    }, CarriedRecord::of<Data::WorkScheduleItemList>());

    // A doctor's schedule read back (72 with "userId"): what the store holds, answered; the
    // code tables answer the refresh's list of everyone.
    const DevServer::Handler workList = server.takeOver(Data::WorkScheduleListType);
    server.setHandler(Data::WorkScheduleListType, [self, workList](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("userId"))) {
            if (workList)
                workList(session, request);
            return;
        }
        const quint32 doctor = request.parameter(QStringLiteral("userId")).toUInt();
        Data::Response response = answerTo(request, Data::StatusSuccess, QVariant::fromValue(storedWorkRows(*self->store(), doctor)));
        response.setParameter(QStringLiteral("userId"), doctor);
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::WorkScheduleListType));

    server.setHandler(Data::WorkScheduleSlotsType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request, Data::StatusSuccess, QVariant::fromValue(freePeriods(self, request)));
        response.setParameter(QStringLiteral("minVisitLen"), request.parameter(QStringLiteral("minVisitLen")).toInt());
        self->answer(session, response);
    }, DevServer::Access::reads());

    // The free-period search leads to reservations of the periods found.
    installReservations(server);
}
