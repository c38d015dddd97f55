/*
 * Keeps time slots as JSON rows in one table and answers the slot list request from them.
 * Installing creates the table, fills it if it is empty and then registers the handler, in that
 * order. A read returns all slots. A change is checked in full before the transaction starts, so a
 * refused one leaves the table as it was; after the commit the sender is answered, and the slots
 * of every doctor concerned are pushed to the signed-in clients.
 */
#include "devserver/timeslotschedules.h"

#include "data/records/rights.h"
#include "data/records/workschedule.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>

namespace {

// Level bits that may change schedules: manager and the widest rights.

QByteArray slotJson(const Data::WorkScheduleTimeSlot &slot)
{
    return QJsonDocument(slot.toJson().toObject()).toJson(QJsonDocument::Compact);
}

// Stores the slot under its own id, or under a new one when it has none.
quint32 keepSlot(Store &store, Data::WorkScheduleTimeSlot slot)
{
    QSqlQuery query(store.database());
    if (slot.id() == 0) {
        // The id has to be known before the JSON is made, as the record is built from the slot
        // that carries it. An empty row is inserted to obtain the id, and the statement below
        // replaces it with the full record.
        query.prepare(QStringLiteral("INSERT INTO timeSlotRows (userId, record) VALUES(?, '')"));
        query.addBindValue(int(slot.userId()));
        if (!query.exec())
            return 0;
        slot.setId(query.lastInsertId().toUInt());
    }
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO timeSlotRows (id, userId, record) VALUES(?,?,?)"));
    // The user id is stored both in its own column and in the record. storedSlots() filters by the
    // column, so the two must be written together.
    query.addBindValue(quint32(slot.id()));
    query.addBindValue(int(slot.userId()));
    query.addBindValue(slotJson(slot));
    // Returns 0 when the row couldn't be written, as the first insert does above.
    return query.exec() ? quint32(slot.id()) : 0;
}

// A negative user id means the slots of all doctors. If the query fails the list is empty, which a
// caller can't tell from a doctor without slots.
Data::WorkScheduleTimeSlotList storedSlots(Store &store, int userId)
{
    QSqlQuery query(store.database());
    query.prepare(userId < 0 ? QStringLiteral("SELECT record FROM timeSlotRows ORDER BY id")
                             : QStringLiteral("SELECT record FROM timeSlotRows WHERE userId = ? ORDER BY id"));
    // The query for all doctors has no placeholder, so a value is bound only for the other one.
    if (userId >= 0)
        query.addBindValue(userId);
    Data::WorkScheduleTimeSlotList timeSlotList;
    if (query.exec()) {
        while (query.next()) {
            Data::WorkScheduleTimeSlot slot;
            slot.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
            timeSlotList << slot;
        }
    }
    return timeSlotList;
}

// The start date is that of the whole schedule, the same for all its slots; the weekday number
// tells them apart. Only working types get a room, so the lunch slots below have none.
Data::WorkScheduleTimeSlot patternSlot(quint16 clinic, quint16 doctor, const QDate &start, quint16 weekDay, int type,
                                       const QTime &from, const QTime &to)
{
    Data::WorkScheduleTimeSlot slot(clinic, doctor, type, weekDay);
    slot.setSlotDate(start);
    slot.setSlotStartTime(from);
    slot.setSlotEndTime(to);
    if (Data::WorkScheduleTimeSlot::isWorkingSlotType(type))
        slot.setSlotRoom(QStringLiteral("101"));
    return slot;
}

void seedSchedules(Store &store, const QDate &today)
{
    // A single stored row is enough to skip the seeding, which keeps users' changes across
    // restarts and prevents a second set of demo slots.
    QSqlQuery count(store.database());
    if (count.exec(QStringLiteral("SELECT count(*) FROM timeSlotRows")) && count.next() && count.value(0).toInt() > 0)
        return;
    store.transaction();
    for (const Data::WorkScheduleTimeSlot &slot : demoTimeSlots())
        keepSlot(store, slot);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Thursday 1 - 4 goes back three
    // days, on a Monday 1 - 1 stays. The two starts below go back 13 and 4 whole weeks, so they
    // are Mondays as well.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate ended = monday.addDays(-91);
    const QDate current = monday.addDays(-28);
    const QTime eight(8, 0);
    const QTime nine(9, 0);
    const QTime noon(12, 0);
    const QTime lunchEnd(12, 30);
    const QTime four(16, 0);
    const QTime five(17, 0);
    Data::WorkScheduleTimeSlotList timeSlotList;
    // Three slots on each of five days, 15 in all: the lunch starts when the morning ends, and the
    // afternoon starts when the lunch ends.
    for (quint16 day = 1; day <= 5; ++day) {
        timeSlotList << patternSlot(2, 2, ended, day, Data::WorkScheduleTimeSlot::Work, eight, noon)
              << patternSlot(2, 2, ended, day, Data::WorkScheduleTimeSlot::Lunch, noon, lunchEnd)
              << patternSlot(2, 2, ended, day, Data::WorkScheduleTimeSlot::Work, lunchEnd, four);
    }
    for (quint16 day : {1, 3, 5})
        timeSlotList << patternSlot(2, 2, current, day, Data::WorkScheduleTimeSlot::Work, nine, five);
    // Day numbers above 7 reach past the first week, which makes this the two-week schedule. On
    // these days the morning is of the web type and the afternoon of the plain one.
    for (quint16 day : {12, 14}) {
        timeSlotList << patternSlot(2, 2, current, day, Data::WorkScheduleTimeSlot::WorkWeb, nine, noon)
              << patternSlot(2, 2, current, day, Data::WorkScheduleTimeSlot::Work, noon, five);
    }
    for (quint16 day : {2, 4})
        timeSlotList << patternSlot(3, 2, current, day, Data::WorkScheduleTimeSlot::Work, eight, noon);
    for (const Data::WorkScheduleTimeSlot &slot : qAsConst(timeSlotList))
        keepSlot(store, slot);
    store.commit();
}

// Sends the doctor's whole list rather than the change. After the last slot is deleted the list is
// empty, and the userId parameter still tells clients whose slots it replaces.
void pushSlotsOf(DevServer *server, quint32 userId)
{
    Data::Response push(Data::WorkScheduleTimeSlotsListType,
                        QVariant::fromValue(storedSlots(*server->store(), int(userId))));
    push.setStatus(Data::StatusSuccess);
    push.setParameter(QStringLiteral("userId"), userId);
    // Converted once, as every client gets the same value.
    const QVariant value = push.toVariant();
    for (ServerSession *client : server->sessions()) {
        if (client->user().id() != 0)
            client->send(value);
    }
}

} // namespace

void installTimeSlotSchedules(DevServer &server)
{
    // The handler outlives this function, so it captures a pointer to the server and fetches the
    // store again on each request.
    DevServer *self = &server;
    Store &store = *server.store();
    QSqlQuery create(store.database());
    create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS timeSlotRows (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "userId INTEGER NOT NULL, record TEXT NOT NULL)"));
    seedSchedules(store, server.now().date());

    // The time slots stored here answer in place of the code tables' demo list.
    server.takeOver(Data::WorkScheduleTimeSlotsListType);
    server.setHandler(Data::WorkScheduleTimeSlotsListType, [self](ServerSession *session, const Data::Request &request) {
        const Data::User user = session->user();
        Store &store = *self->store();
        // Any action other than adding is answered as a read, with the slots of all doctors.
        if (request.action() != Data::AddAction) {
            Data::Response response = answerTo(request, Data::StatusSuccess,
                                               QVariant::fromValue(storedSlots(store, -1)));
            response.setTimestamp(self->now());
            self->answer(session, response);
            return;
        }
        if (!Data::Rights::mayEditTimeSlotSchedules(Data::Rights::writerOf(user))) {
            self->answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Graafikut muudab juhataja.")));
            return;
        }
        // A schedule's slots, or the ids of those it deletes (then the list may be left out, and
        // the ids may be none: a schedule already gone).
        const QVariant data = request.parameter(QStringLiteral("data"));
        // The presence of the parameter counts, not its content: an empty list of ids still makes
        // this a deletion.
        const bool deletes = request.parameters().contains(QStringLiteral("toBeDeleted"));
        // Three cases: a deletion without data passes unchecked, a deletion with data may bring an
        // empty list, and a request that deletes nothing must bring at least one slot.
        const QString missing = deletes && !data.isValid()
            ? QString()
            : WriteChecks::missingRecords<Data::WorkScheduleTimeSlotList>(data, deletes ? WriteChecks::EmptyList::Allowed
                                                                                      : WriteChecks::EmptyList::Refused);
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "time slots", missing);
            self->answer(session, refusal(request, missing));
            return;
        }
        const Data::WorkScheduleTimeSlotList sentSlots =
            request.parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotList>();
        // Every slot names a doctor and a clinic the server holds, or nothing of the request is kept;
        // a schedule's many slots name a pair or two, each asked once.
        QSet<QPair<quint16, quint16>> named;
        for (const Data::WorkScheduleTimeSlot &slot : sentSlots) {
            // Fifteen slots of one doctor in one clinic lead to a single lookup. A pair is noted
            // before it is checked, which is enough because the first unknown one ends the
            // request.
            if (named.contains(qMakePair(slot.userId(), slot.clinicId())))
                continue;
            named.insert(qMakePair(slot.userId(), slot.clinicId()));
            const QString unknown = WriteChecks::unknownReference(*self, {{"arst", WriteChecks::Named::User, slot.userId()},
                                                                          {"kliinik", WriteChecks::Named::Clinic, slot.clinicId()}});
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "time slots", unknown);
                self->answer(session, refusal(request, unknown));
                return;
            }
        }
        // Gathers everyone whose slots must be sent out: those the client names, the owners of
        // deleted rows and the doctors of new ones. When a slot moves from doctor 2 to doctor 3,
        // both are in it, and each is pushed once.
        QSet<quint32> doctors;
        for (const QVariant &doctor : request.parameter(QStringLiteral("toBeBroadcasted")).toList())
            doctors.insert(doctor.toUInt());
        // Deletions and additions share one transaction, so replacing a schedule is a single
        // change in the store.
        store.transaction();
        QSqlQuery query(store.database());
        for (const QVariant &id : request.parameter(QStringLiteral("toBeDeleted")).toList()) {
            // The owner is read before the row goes, because the request gives only the slot's id.
            // An id that isn't stored is skipped and doesn't fail the request.
            query.prepare(QStringLiteral("SELECT userId FROM timeSlotRows WHERE id = ?"));
            query.addBindValue(id.toUInt());
            if (!query.exec() || !query.next())
                continue;
            doctors.insert(query.value(0).toUInt());
            query.prepare(QStringLiteral("DELETE FROM timeSlotRows WHERE id = ?"));
            query.addBindValue(id.toUInt());
            query.exec();
        }
        // A slot always becomes a new row: an id copied from another schedule never updates it.
        for (Data::WorkScheduleTimeSlot slot : sentSlots) {
            // Id 0 sends keepSlot() down its inserting branch; with the sent id it would overwrite
            // the row already stored under it.
            slot.setId(0);
            keepSlot(store, slot);
            doctors.insert(slot.userId());
        }
        store.commit();
        self->answer(session, answerTo(request, Data::StatusSuccess));
        // Runs after the commit, so the lists read here hold both the deletions and the new slots.
        // The sender has its answer before the first push.
        for (quint32 doctor : qAsConst(doctors))
            pushSlotsOf(self, doctor);
    }, DevServer::Access::writesOn({Data::AddAction}).takes<Data::WorkScheduleTimeSlotList>());
}
