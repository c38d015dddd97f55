/*
 * Writes a log row for each change to a visit and reads those rows back for one calendar slot. A
 * row's key is doctor, day and start time, and its content is a ready-made JSON record, so names
 * are fixed as they were when the change was stored. The recording function builds one entry and
 * files it under one or two slots, and the request handler turns the stored JSON back into string
 * maps. Both sides must format the key alike, or a slot's rows are not found.
 */
#include "devserver/slothistory.h"

#include "data/core/stringmap.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Harmless to repeat: an existing table is left alone, so both the installer and the recorder can
// call it first.
void ensureHistoryTable(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS slotHistory (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "doctor INTEGER, day TEXT, time TEXT, record BLOB)"));
}

// The day is kept as ISO text and the time as hh:mm, the same forms the handler binds in its
// SELECT. Seconds are dropped, so a start of 09:00:30 is filed under 09:00.
void remember(Store &store, const Data::Appoint &slot, const Data::StringMap &entry)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT INTO slotHistory (doctor, day, time, record) VALUES (?,?,?,?)"));
    query.addBindValue(int(slot.appDoc()));
    query.addBindValue(slot.appDate().toString(Qt::ISODate));
    query.addBindValue(slot.appStart().toString(QStringLiteral("hh:mm")));
    query.addBindValue(QJsonDocument(entry.toJson().toObject()).toJson(QJsonDocument::Compact));
    query.exec();
}

QString userName(const Store &store, quint32 id)
{
    return id == 0 ? QString() : store.user(id).userName();
}

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

void recordSlotHistory(Store &store, const Data::Appoint &before, const Data::Appoint &after, const Data::User &user)
{
    ensureHistoryTable(store);
    const bool deleted = after.action() == 1 || after.appStatusId() == 6;
    Data::StringMap entry;
    entry.insert(QStringLiteral("action"), deleted ? QStringLiteral("D") : before.appId() == 0 ? QStringLiteral("I") : QStringLiteral("U"));
    entry.insert(QStringLiteral("appDate"), after.appDate().toString(QStringLiteral("dd.MM.yyyy")));
    entry.insert(QStringLiteral("appStart"), after.appStart().toString(QStringLiteral("hh:mm")));
    entry.insert(QStringLiteral("appLength"), QString::number(after.appLength()));
    entry.insert(QStringLiteral("doctorName"), store.user(after.appDoc()).displayName(false));
    entry.insert(QStringLiteral("patientName"), storedPatient(store, quint32(after.patientId())).fullName(false));
    entry.insert(QStringLiteral("createdByUsername"), userName(store, after.createdBy()));
    entry.insert(QStringLiteral("cTime"), after.createdDate().toString(TimeFormat));
    if (deleted) {
        entry.insert(QStringLiteral("deletedByUsername"), user.userName());
        entry.insert(QStringLiteral("dTime"), after.changedDate().toString(TimeFormat));
    }
    remember(store, after, entry);
    // A visit moved away leaves its old slot a line saying where it went.
    const bool moved = before.appId() != 0
        && (before.appDoc() != after.appDoc() || before.appDate() != after.appDate() || before.appStart() != after.appStart());
    // The same entry is filed again under the old slot. For a visit moved from 09:00 to 10:00,
    // both rows say appStart 10:00, so the 09:00 row tells where the visit went.
    if (moved)
        remember(store, before, entry);
}

void installSlotHistory(DevServer &server)
{
    // The handler is registered as reading only, so the table has to exist before the first
    // request.
    ensureHistoryTable(*server.store());
    DevServer *self = &server;
    server.setHandler(Data::TimeSlotHistoryType, [self](ServerSession *session, const Data::Request &request) {
        if (session->user().level() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Teil puuduvad õigused")));
            return;
        }
        Data::StringMapList rows;
        QSqlQuery query(self->store()->database());
        query.prepare(QStringLiteral("SELECT record FROM slotHistory WHERE doctor=? AND day=? AND time=? ORDER BY id"));
        query.addBindValue(request.parameter(QStringLiteral("doctorID")).toInt());
        query.addBindValue(request.parameter(QStringLiteral("date")).toDate().toString(Qt::ISODate));
        query.addBindValue(request.parameter(QStringLiteral("time")).toTime().toString(QStringLiteral("hh:mm")));
        // A failed query leaves the list empty, and the client gets the same answer as for a slot
        // without history.
        if (query.exec()) {
            while (query.next()) {
                Data::StringMap entry;
                entry.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
                rows.append(entry);
            }
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(rows));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
