/*
 * Keeps the treatment entries of patients' cards in SQLite as JSON records, with a few columns
 * beside each record for lookup. Reads go through entries(), which decodes rows and puts the row
 * id on each entry; changes are made on the decoded copy and reach the table through saveEntry().
 * Deleting sets a mark and leaves the row, so an id stays findable and can be brought back by a
 * later save. installToothEntries() connects these helpers to the server's requests and pushes and
 * must run on a server that already has its store.
 */
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"
#include "devserver/xtee.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtDebug>

namespace {

// Can run any number of times. On a table that already has the deleted column the ALTER fails, and
// since its result is not checked, the table simply stays as it is. The functions that may be the
// first to touch a store call this themselves.
void ensureToothEntryTables(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS toothVisits (id INTEGER PRIMARY KEY, appointId INTEGER, "
                              "patientId INTEGER, record BLOB, deleted INTEGER NOT NULL DEFAULT 0)"));
    // Stores made before entries were deleted by a mark.
    query.exec(QStringLiteral("ALTER TABLE toothVisits ADD COLUMN deleted INTEGER NOT NULL DEFAULT 0"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS implants (number TEXT, record BLOB)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS clientLog (id INTEGER PRIMARY KEY, userId INTEGER, msg TEXT)"));
}

// A decoded entry with the id of the row it came from. The row id is the one to trust, because the
// JSON was written before a new row had its number.
struct StoredEntry
{
    qint32 id = 0;
    Data::ToothVisit entry;
};

// The where text is pasted into the SQL, so callers pass a fixed condition with at most one
// placeholder; an invalid QVariant means there is nothing to bind. Rows marked deleted are
// returned too unless the condition excludes them, and the push handling depends on that.
QList<StoredEntry> entries(Store &store, const QString &where, const QVariant &value)
{
    ensureToothEntryTables(store);
    QList<StoredEntry> found;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT id, record FROM toothVisits WHERE ") + where + QStringLiteral(" ORDER BY id"));
    if (value.isValid())
        query.addBindValue(value);
    // A failed query looks the same to the caller as one that matched nothing.
    if (!query.exec())
        return found;
    while (query.next()) {
        StoredEntry stored;
        stored.id = query.value(0).toInt();
        stored.entry.fromJson(QJsonDocument::fromJson(query.value(1).toByteArray()).object());
        // Overrides whatever id the JSON holds: a new entry was serialised with id 0, and without
        // this line its later changes could not be matched to the row.
        stored.entry.setId(stored.id);
        found << stored;
    }
    return found;
}

// Rewrites a row that exists already; an id without a row changes nothing, so callers look it up
// first. Setting deleted to 0 is what revives an entry whose deleted copy came earlier in the same
// save.
void saveEntry(Store &store, const Data::ToothVisit &entry)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("UPDATE toothVisits SET record = ?, appointId = ?, deleted = 0 WHERE id = ?"));
    query.addBindValue(toothRecordJson(entry));
    query.addBindValue(entry.appoint().appId());
    query.addBindValue(entry.id());
    query.exec();
}

// The e-health cancellation: every entry of the document loses its mark.
Data::Response cancelEHealthDocument(Store &store, const Data::Request &request)
{
    // The document can be named directly by xteeId or through one of its entries. In the second
    // case the entry's own number is looked up and used to find the rest of the document.
    const QString xteeId = request.parameter(QStringLiteral("xteeId")).toString();
    const qint32 entryId = request.parameter(QStringLiteral("toothVisitMasterDataID")).toInt();
    QString document = xteeId;
    if (document.isEmpty()) {
        for (const StoredEntry &stored : entries(store, QStringLiteral("id = ?"), entryId)) {
            if (stored.entry.isSentToEHealth())
                document = stored.entry.mapValue(QStringLiteral("xteeId"));
            // A sent entry without a document number stands for a document of its own. Entry 17
            // gives the key "entry:17", which the loop below can match with row 17 alone.
            if (document.isEmpty() && stored.entry.isSentToEHealth())
                document = QStringLiteral("entry:%1").arg(stored.id);
        }
    }
    QStringList cancelled;
    // The condition "1" is true for every row, so all entries are examined, whichever patient they
    // belong to. The loop changes decoded copies, hence the saveEntry() at its end.
    for (StoredEntry &stored : entries(store, QStringLiteral("1"), QVariant())) {
        if (!stored.entry.isSentToEHealth())
            continue;
        const QString own = stored.entry.mapValue(QStringLiteral("xteeId"));
        // An entry with a number is compared by that number, and one without by its made-up key.
        // Two unnumbered entries therefore never count as the same document.
        const bool ofDocument = !own.isEmpty() ? own == document : document == QStringLiteral("entry:%1").arg(stored.id);
        if (!ofDocument || document.isEmpty())
            continue;
        for (const QString &key : {QStringLiteral("xtee"), QStringLiteral("xteeId"), QStringLiteral("xteeTime")})
            stored.entry.updateMapValue(key, QString());
        saveEntry(store, stored.entry);
        cancelled << QString::number(stored.id);
    }
    // Reached when the number is unknown, and also when neither parameter led to a sent entry and
    // the key stayed empty.
    if (cancelled.isEmpty()) {
        Data::Response failed = answerTo(request, Data::StatusFailed);
        failed.setData(QStringLiteral("E-tervise dokumenti ei leitud"));
        return failed;
    }
    Data::Response answer = answerTo(request);
    // The ids of the changed entries in ascending order, for example "4,7".
    answer.setParameter(QStringLiteral("_docIds"), cancelled.join(QLatin1Char(',')));
    return answer;
}

// An entry names its visit's patient, doctor and clinic and its author: each one the server holds.
QString entryRefused(DevServer &server, const Data::ToothVisit &entry)
{
    using WriteChecks::Named;
    // The result is empty when all four references are known; otherwise it is the text the callers
    // log before skipping the entry.
    const Data::Appoint visit = entry.appoint();
    return WriteChecks::unknownReference(server, {{"patsient", Named::Patient, quint32(visit.patientId())},
                                                  {"arst", Named::User, visit.appDoc()},
                                                  {"kliinik", Named::Clinic, visit.appClinicId()},
                                                  {"autor", Named::User, entry.createdBy()}});
}

} // namespace

// The chart records and questionnaires in the treatment code are written with this as well. A
// record whose toJson() is not an object would be stored as "{}".
QByteArray toothRecordJson(const Data::ToJson &record)
{
    return QJsonDocument(record.toJson().toObject()).toJson(QJsonDocument::Compact);
}

Data::ToothVisitList storedToothEntries(Store &store, quint32 patientId)
{
    Data::ToothVisitList list;
    for (const StoredEntry &stored : entries(store, QStringLiteral("patientId = ? AND deleted = 0"), patientId))
        list << stored.entry;
    return list;
}

// Returns 0 when the insert fails. The new id is not written back into the JSON; entries()
// supplies it on reading, and the deleted column takes its default of 0.
qint32 addToothEntry(Store &store, const Data::ToothVisit &entry)
{
    ensureToothEntryTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT INTO toothVisits (appointId, patientId, record) VALUES (?,?,?)"));
    query.addBindValue(entry.appoint().appId());
    query.addBindValue(entry.appoint().patientId());
    query.addBindValue(toothRecordJson(entry));
    return query.exec() ? query.lastInsertId().toInt() : 0;
}

// Numbers are not unique here: adding one again makes a second row, and the implant search takes
// the row added last.
void addImplant(Store &store, const QString &number, const Data::Tooth &tooth)
{
    ensureToothEntryTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT INTO implants (number, record) VALUES (?,?)"));
    query.addBindValue(number);
    query.addBindValue(toothRecordJson(tooth));
    query.exec();
}

QStringList clientLogLines(Store &store)
{
    ensureToothEntryTables(store);
    QStringList lines;
    QSqlQuery query(store.database());
    if (query.exec(QStringLiteral("SELECT msg FROM clientLog ORDER BY id"))) {
        while (query.next())
            lines << query.value(0).toString();
    }
    return lines;
}

void addDemoToothEntries(Store &store, const QDateTime &now)
{
    ensureToothEntryTables(store);
    // Any implant row counts as proof that the demo was seeded, so the implants and the entry
    // below are added together or not at all.
    QSqlQuery existing(store.database());
    if (existing.exec(QStringLiteral("SELECT count(*) FROM implants")) && existing.next() && existing.value(0).toInt() > 0)
        return;
    Data::Patient first;
    first.setCommonId(1);
    Data::Patient second;
    second.setCommonId(2);
    Data::Tooth implant(36);
    implant.setAppoint(Data::Appoint(9001, now.date().addDays(-30), first, 2));
    // The number is kept twice: inside the record for whoever reads the tooth, and in the row's
    // number column, which the search compares.
    implant.setAdditionalValue("impNumber", QStringLiteral("IMP-1001"));
    addImplant(store, QStringLiteral("IMP-1001"), implant);
    Data::Tooth other(14);
    other.setAppoint(Data::Appoint(9002, now.date().addDays(-90), second, 5));
    other.setAdditionalValue("impNumber", QStringLiteral("IMP-2002"));
    addImplant(store, QStringLiteral("IMP-2002"), other);

    Data::ToothVisit entry;
    entry.setAppoint(Data::Appoint(9001, now.date().addDays(-30), first, 2));
    entry.addTooth(36);
    entry.setCreatedBy(2);
    entry.setRhkCode("K08.1");
    entry.setRhkDescription(QStringLiteral("Hammaste kaotus"));
    entry.setComment(QStringLiteral("Implantaat paigaldatud"));
    entry.setMapValue(QStringLiteral("xtee"), QStringLiteral("1"));
    entry.setMapValue(QStringLiteral("xteeId"), QStringLiteral("EE-9001"));
    addToothEntry(store, entry);
}

// The card's save: new entries (id 0) get ids, deleted copies mark their rows deleted, and a
// change or deletion of a stored entry comes only from its author or a manager or administrator.
// A save's deleted copy and the new entry that keeps its id arrive in that order.
void applyToothEntryPush(DevServer &server, const Data::User &user, const Data::ToothVisitList &list)
{
    // A user with id 0 changes nothing, not even by adding new entries.
    if (user.id() == 0)
        return;
    Store &store = *server.store();
    const bool manager = Data::Rights::mayChangeOthersToothEntries(Data::Rights::writerOf(user));
    for (const Data::ToothVisit &pushed : list) {
        // A refusal skips this one entry and the rest of the list is still applied. Deleted copies
        // go through the same check.
        const QString unknown = entryRefused(server, pushed);
        if (!unknown.isEmpty()) {
            qInfo().noquote() << QStringLiteral("treatment entry of user %1 refused: %2").arg(user.id()).arg(unknown);
            continue;
        }
        // An entry that was created and deleted before it was ever saved arrives with id 0 and the
        // deleted mark, and leaves no row.
        if (pushed.id() == 0) {
            if (!pushed.deleted())
                addToothEntry(store, pushed);
            continue;
        }
        // The lookup must see rows already marked deleted. With a list of entry 5 deleted and then
        // entry 5 live, the first marks the row and the second finds it again and clears the mark;
        // in the reverse order the row would end up deleted.
        const QList<StoredEntry> found = entries(store, QStringLiteral("id = ?"), pushed.id());
        // Authorship is taken from the stored row, not from the pushed copy, whose createdBy is
        // whatever the client sent.
        if (found.isEmpty() || (!manager && found.first().entry.createdBy() != user.id()))
            continue;
        if (pushed.deleted()) {
            QSqlQuery query(store.database());
            query.prepare(QStringLiteral("UPDATE toothVisits SET deleted = 1 WHERE id = ?"));
            query.addBindValue(pushed.id());
            query.exec();
        } else {
            saveEntry(store, pushed);
        }
    }
}

void installToothEntries(DevServer &server)
{
    // The handlers capture this pointer and run long after this function returns, so the server
    // has to outlive them.
    DevServer *self = &server;
    ensureToothEntryTables(*server.store());
    server.setHandler(Data::ToothVisitType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        const Data::ToothVisitList list =
            storedToothEntries(*self->store(), request.parameter(QStringLiteral("id")).toUInt());
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads());
    // The same as the visit details apply when they are installed without the entries.
    server.takeOverPush(Data::ToothVisitType);
    server.setPushHandler(Data::ToothVisitType, [self](ServerSession *session, const Data::Response &record) {
        // Checked before the conversion below, because value() on a variant of another type yields
        // an empty list and the push would pass without a word.
        const QString missing = WriteChecks::missingRecords<Data::ToothVisitList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "treatment entries", missing);
        applyToothEntryPush(*self, session->user(), record.data().value<Data::ToothVisitList>());
    }, CarriedRecord::of<Data::ToothVisitList>());
    server.setPushHandler(Data::ToothVisitTypeManager, [self](ServerSession *session, const Data::Response &record) {
        const QString missing = WriteChecks::missingRecords<Data::ToothVisitList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "treatment entries", missing);
        const Data::User user = session->user();
        const bool manager = Data::Rights::mayChangeOthersToothEntries(Data::Rights::writerOf(user));
        for (const Data::ToothVisit &pushed : record.data().value<Data::ToothVisitList>()) {
            // Unlike the card's save, this push adds nothing: an entry whose id has no row is
            // skipped.
            const QList<StoredEntry> found = entries(*self->store(), QStringLiteral("id = ?"), pushed.id());
            if (found.isEmpty())
                continue;
            const QString unknown = entryRefused(*self, pushed);
            if (!unknown.isEmpty()) {
                qInfo().noquote() << QStringLiteral("treatment entry of user %1 refused: %2").arg(user.id()).arg(unknown);
                continue;
            }
            if (!manager && found.first().entry.createdBy() != user.id())
                continue;
            saveEntry(*self->store(), pushed);
        }
    }, CarriedRecord::of<Data::ToothVisitList>());
    server.setHandler(Data::ToothType, [self](ServerSession *session, const Data::Request &request) {
        const QString number = request.parameter(QStringLiteral("impNumber")).toString().trimmed();
        // The number a doctor gave the tooth on the chart; the demo's implants beside it.
        Data::Tooth found = chartRecordOfImplant(*self->store(), number);
        // A toothId of 0 means the chart had no such implant. An empty number skips this search
        // too, and the answer then carries the empty tooth.
        if (found.toothId() == 0 && !number.isEmpty()) {
            QSqlQuery query(self->store()->database());
            query.prepare(QStringLiteral("SELECT record FROM implants WHERE number = ? ORDER BY rowid DESC LIMIT 1"));
            query.addBindValue(number);
            if (query.exec() && query.next())
                found.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(found));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setHandler(Data::LogMessageType, [self](ServerSession *session, const Data::Request &request) {
        const QString msg = request.parameter(QStringLiteral("msg")).toString();
        // A message that is empty or comes from user id 0 is not stored, but the client gets the
        // same answer.
        if (session->user().id() != 0 && !msg.isEmpty()) {
            QSqlQuery query(self->store()->database());
            query.prepare(QStringLiteral("INSERT INTO clientLog (userId, msg) VALUES (?,?)"));
            query.addBindValue(session->user().id());
            query.addBindValue(msg);
            query.exec();
        }
        self->answer(session, answerTo(request));
    }, DevServer::Access::writes().forEveryone());
    // This handler returns its response to the relay instead of sending it through the session as
    // the ones above do.
    XteeRelay::of(server)->addAction(22, [self](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0)
            return answerTo(request, Data::StatusFailed);
        return cancelEHealthDocument(*self->store(), request);
    }, XteeRelay::Use::Writes);
}
