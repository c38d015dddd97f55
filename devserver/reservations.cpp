/*
 * Answers the client's requests on reservations, where a patient is offered several visit times,
 * and keeps three tables: the reservations, the timed holds on their periods and the offer
 * e-mails. A reservation is added Inactive, its periods are held and get hashes, and saving it
 * makes it Active; later requests extend or release holds by hash, or cancel the reservation. A
 * reservation's status lives in its own column beside the JSON record, while a hold lives on its
 * expiry in epoch seconds. Nothing here clears out expired holds, so readers filter by time.
 * installReservations creates the tables and must run before its handlers are used.
 */
#include "devserver/reservations.h"

#include "data/core/jsonfields.h"
#include "data/records/patient.h"
#include "data/stream/requesttype.h"
#include "devserver/messages.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// The slot keys the reservation dialog saves, and the keys it reads back, for the same value.
const QList<QPair<QString, QString>> SavedToRead{
    {QStringLiteral("appDate"), QStringLiteral("slotDate")},   {QStringLiteral("appStart"), QStringLiteral("slotTime")},
    {QStringLiteral("clinic"), QStringLiteral("slotClinicName")}, {QStringLiteral("doctor"), QStringLiteral("slotDocName")},
    {QStringLiteral("clinicID"), QStringLiteral("slotClinic")}, {QStringLiteral("doctorID"), QStringLiteral("slotDoc")},
    {QStringLiteral("appID"), QStringLiteral("appId")}};

// Called from installReservations, heldVisits and addDemoReservations alike, so none of them
// depends on another having run first; IF NOT EXISTS makes the repeats harmless to existing rows.
void ensureReservationTables(Store &store)
{
    QSqlQuery query(store.database());
    // The status column repeats what the JSON record may also carry, so that it can be read and
    // joined on without parsing. storedReservation lets the column win, so write both through
    // storeReservation.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reservations (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "status INTEGER, record BLOB)"));
    // "expires" is in seconds since the epoch, and "slot" is the period as JSON, so a hold can be
    // shown as a visit without looking into its reservation's period list.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reservationHolds (hash TEXT PRIMARY KEY, reservation INTEGER, "
                              "expires INTEGER, slot BLOB)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reservationMails (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "reservation INTEGER, sendTo TEXT, replyTo TEXT, subject TEXT, body TEXT)"));
}

// Stamped with who made it and when, and who changed it last and when.
void storeReservation(DevServer *server, ServerSession *session, Data::Reserved reserved)
{
    // Works on the JSON form so the stamps can be put straight into the record; the caller's
    // object does not get them, and neither does an answer built from it.
    QJsonObject record = reserved.toJson().toObject();
    const QJsonValue now = Data::toJsonValue(server->now());
    // Without a session, as when the demo rows are made, the user is 0.
    const QJsonValue user = qint64(session ? session->user().id() : 0);
    // A reservation that already has a creation time keeps its first stamp; only the change stamp
    // below is renewed on each save.
    if (!reserved.ctime().isValid()) {
        record.insert(QStringLiteral("m_ctime"), now);
        record.insert(QStringLiteral("m_cby"), user);
    }
    record.insert(QStringLiteral("m_dtime"), now);
    record.insert(QStringLiteral("m_dby"), user);
    QSqlQuery query(server->store()->database());
    // The whole row is replaced by id, so the caller must pass a complete reservation with its id
    // set; whatever is left out of it is lost from the record.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO reservations (id, status, record) VALUES(?,?,?)"));
    query.addBindValue(reserved.id());
    query.addBindValue(reserved.status());
    query.addBindValue(QJsonDocument(record).toJson(QJsonDocument::Compact));
    query.exec();
}

// A slot as the dialog reads it, whichever key set it came with: values the reading keys lack
// are taken from the saving keys, typed as the dialog reads them.
QVariantMap readableSlot(QVariantMap slot)
{
    for (const auto &pair : SavedToRead) {
        const QVariant saved = slot.value(pair.first);
        // The reading key wins when it has a value. A missing, null or empty one is filled:
        // {"appStart": "09:30"} gains "slotTime" = "09:30", which is turned into a time below. A
        // number 0 counts as a value, since its text is "0".
        if (slot.value(pair.second).toString().isEmpty() && saved.isValid())
            slot.insert(pair.second, saved);
    }
    const QVariant date = slot.value(QStringLiteral("slotDate"));
    if (date.type() == QVariant::String) {
        // Day-first dates with dots are tried first, then ISO ones, which is what a date becomes
        // after a trip through JSON. Text in neither form leaves an invalid date, and heldVisits
        // skips such a period.
        QDate read = QDate::fromString(date.toString(), QStringLiteral("dd.MM.yyyy"));
        if (!read.isValid())
            read = QDate::fromString(date.toString(), Qt::ISODate);
        slot.insert(QStringLiteral("slotDate"), read);
    }
    const QVariant time = slot.value(QStringLiteral("slotTime"));
    if (time.type() == QVariant::String) {
        // "09:30" is read by the first form; "09:30:00.000", the text a QTime gets in JSON, needs
        // the second.
        QTime read = QTime::fromString(time.toString(), QStringLiteral("hh:mm"));
        if (!read.isValid())
            read = QTime::fromString(time.toString(), Qt::ISODateWithMs);
        slot.insert(QStringLiteral("slotTime"), read);
    }
    return slot;
}

// Four random 32-bit numbers as hex, each padded to 8 digits, so the result has 32 characters
// whatever the numbers are: 31 gives "0000001f". The hash is the primary key of a hold and the
// client's only handle on it.
QString newHash()
{
    QString hash;
    for (int i = 0; i < 4; ++i)
        hash += QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return hash;
}

// Whole numbers of a comma-separated filter; anything else is refused.
bool statusFilter(const QString &text, QList<int> &statuses)
{
    // "1, 2" gives 1 and 2, and "1,,2" gives the same. "1,x" is refused, though 1 is already in
    // the list by then, so use the list only after true. Empty text passes with an empty list,
    // which the caller takes as no filter.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int status = part.trimmed().toInt(&ok);
        if (!ok)
            return false;
        statuses << status;
    }
    return true;
}

// A sent reservation whose hold ran out has expired.
// An active offer whose time has run out is shown expired; the list only reads, while another
// workstation writes, so the store keeps it as it was (its holds have run out with it).
Data::Reserved current(DevServer *server, Data::Reserved reserved)
{
    // An expiry of 0 means no time limit. The comparison is strict, so an offer is still active in
    // the very second it runs out, just as holds count while expires >= now.
    if (reserved.status() == Data::Reserved::Active && reserved.firstExpiresEpoch() != 0
        && reserved.firstExpiresEpoch() < server->now().toSecsSinceEpoch())
        reserved.setStatus(Data::Reserved::Expired);
    return reserved;
}

// The name is put only on the copy sent to the client, read from the patient's record each time
// the list is built, so a renamed patient shows correctly. Trimming drops the blank left when
// either name is empty.
Data::Reserved withPatientName(Store &store, Data::Reserved reserved)
{
    const Data::Patient patient = storedPatient(store, reserved.patientID());
    reserved.setParameter(QStringLiteral("patName"),
                          QStringLiteral("%1 %2").arg(patient.firstName(), patient.lastName()).trimmed());
    return reserved;
}

// One address: a local part, "@", a dotted domain; no blanks, brackets or line breaks.
bool looksLikeMail(const QString &text)
{
    // The domain needs at least one dot, so a bare host name is refused. The pattern is anchored
    // at both ends, and callers trim the text before asking.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._%+'-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// The value the client gets when it asks for the booking host.
QString bookingAddress()
{
    return QStringLiteral("https://broneeri.zuvelo.example");
}

// Rebuilds the sent offers as messages, oldest first. The type 8 is the one the send handler
// accepts as a reservation's mail. What the user typed as the sender comes back only as "replyTo",
// while the sender is the fixed address. A failed query gives an empty list.
Data::SMSList reservationMails(Store &store)
{
    Data::SMSList mails;
    QSqlQuery query(store.database());
    if (!query.exec(QStringLiteral("SELECT reservation, sendTo, replyTo, subject, body FROM reservationMails ORDER BY id")))
        return mails;
    while (query.next()) {
        Data::SMS mail;
        mail.setDataType(8);
        mail.setDataId(query.value(0).toUInt());
        mail.setSendTo(query.value(1).toString().toUtf8());
        mail.setFrom(QByteArrayLiteral("broneering@zuvelo.example"));
        mail.setSubject(query.value(3).toString());
        mail.setText(query.value(4).toString());
        mail.setParameters({{QStringLiteral("replyTo"), query.value(2).toString()}, {QStringLiteral("html"), true}});
        mails << mail;
    }
    return mails;
}

// -1 covers both a missing row and a failed query. The hold handler has no other check that the
// reservation exists; it relies on -1 being neither Inactive nor Active.
int storedReservationStatus(Store &store, quint32 id)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT status FROM reservations WHERE id=?"));
    query.addBindValue(id);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// A missing reservation comes back as a default object, so callers must test id() against 0 before
// using it. Id and status are set after the JSON is read, because the columns decide over what the
// record says.
Data::Reserved storedReservation(Store &store, quint32 id)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record, status FROM reservations WHERE id=?"));
    query.addBindValue(id);
    Data::Reserved reserved;
    if (query.exec() && query.next()) {
        reserved.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        reserved.setId(id);
        reserved.setStatus(query.value(1).toInt());
    }
    return reserved;
}

// Lists only holds that have not run out; a hold expiring in this very second still counts.
QStringList heldHashes(DevServer &server)
{
    QSqlQuery query(server.store()->database());
    query.prepare(QStringLiteral("SELECT hash FROM reservationHolds WHERE expires>=? ORDER BY hash"));
    query.addBindValue(server.now().toSecsSinceEpoch());
    QStringList hashes;
    if (query.exec()) {
        while (query.next())
            hashes << query.value(0).toString();
    }
    return hashes;
}

// The handlers keep a plain pointer to the server, so it must outlive them. Install after whatever
// handles hold removal and message sending elsewhere: those handlers are taken over here and
// called for requests that are not a reservation's.
void installReservations(DevServer &server)
{
    ensureReservationTables(*server.store());
    DevServer *self = &server;

    server.setHandler(Data::ReserveType, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        Data::Reserved reserved = request.parameter(QStringLiteral("data")).value<Data::Reserved>();
        // A QVariant holding some other type turns into a default Reserved without complaint, so
        // the sent value itself is checked before the reservation is used.
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::Reserved>());
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "reservations", missing);
            self->answer(session, refusal(request, missing));
            return;
        }
        // Cancelling uses nothing but the id from the request, so the patient is not checked then,
        // and a reservation can still be cancelled when its patient can no longer be found.
        const QString unknown = request.action() == Data::DeleteAction
            ? QString()
            : WriteChecks::unknownReference(*self, {{"patsient", WriteChecks::Named::Patient, reserved.patientID()}});
        if (!unknown.isEmpty()) {
            WriteChecks::refused(session, "reservations", unknown);
            self->answer(session, refusal(request, unknown));
            return;
        }
        QSqlQuery query(store.database());
        // A case that succeeds answers and returns; every break leads to the single failed answer
        // after the switch. Keep to this, or a request gets two answers or none.
        switch (request.action()) {
        case Data::AddAction: {
            if (reserved.patientID() == 0)
                break;
            // An empty row is inserted first only to get its id. If it is 12, the reservation
            // takes id 12 and storeReservation replaces row 12 with the full record, so id and
            // record agree from the start.
            query.exec(QStringLiteral("INSERT INTO reservations (status, record) VALUES(0, '')"));
            reserved.setId(query.lastInsertId().toUInt());
            // Whatever status the client sent, a new reservation starts Inactive; it becomes
            // Active when it is saved with ChangeAction.
            reserved.setStatus(Data::Reserved::Inactive);
            storeReservation(self, session, reserved);
            self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(reserved)));
            return;
        }
        case Data::ChangeAction: {
            Data::Reserved stored = storedReservation(store, quint32(reserved.id()));
            // Whether it may be edited is judged on the stored reservation, not on the sent one,
            // whose status is the client's word.
            if (stored.id() == 0 || !stored.isEditable())
                break;
            // "updateOnlyMaster": the held periods stay as stored.
            QVariantMap periodsKept = stored.appList();
            if (!request.parameter(QStringLiteral("updateOnlyMaster")).toBool()) {
                periodsKept.clear();
                const QVariantMap sent = reserved.appList();
                for (auto it = sent.constBegin(); it != sent.constEnd(); ++it)
                    periodsKept.insert(it.key(), readableSlot(it.value().toMap()));
            }
            reserved.setAppList(periodsKept);
            reserved.setStatus(Data::Reserved::Active);
            // A save that brings no expiry keeps the stored one; otherwise 0 would be written, and
            // current() would never show the offer as expired.
            if (reserved.firstExpiresEpoch() == 0)
                reserved.setFirstExpiresEpoch(stored.firstExpiresEpoch());
            storeReservation(self, session, reserved);
            self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(reserved)));
            return;
        }
        // The row stays, with the status Cancelled, so the reservation can still be listed; only
        // its holds are deleted, which frees the periods at once.
        case Data::DeleteAction: {
            Data::Reserved stored = storedReservation(store, quint32(reserved.id()));
            if (stored.id() == 0)
                break;
            // A cancellation carries bare hashes where the periods were: the stored ones stay.
            stored.setStatus(Data::Reserved::Cancelled);
            storeReservation(self, session, stored);
            query.prepare(QStringLiteral("DELETE FROM reservationHolds WHERE reservation=?"));
            query.addBindValue(stored.id());
            query.exec();
            self->answer(session, answerTo(request, Data::StatusSuccess));
            return;
        }
        default:
            break;
        }
        self->answer(session, answerTo(request, Data::StatusFailed));
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::Reserved>());

    // Holds the periods of a new reservation for "timeout" minutes; each held period gets its hash.
    server.setHandler(Data::HPTemporaryAddType, [self](ServerSession *session, const Data::Request &request) {
        const quint32 id = request.parameter(QStringLiteral("reservedId")).toUInt();
        const int status = storedReservationStatus(*self->store(), id);
        const QVariantMap periods = request.parameter(QStringLiteral("data")).toMap();
        const int minutes = request.parameter(QStringLiteral("timeout")).toInt();
        // Periods can be held only for an existing reservation that is Inactive or Active, for at
        // least one minute, and with at least one period sent.
        if (request.action() != Data::AddAction
            || (status != Data::Reserved::Inactive && status != Data::Reserved::Active) || periods.isEmpty() || minutes <= 0) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        // Widened before multiplying so that a large number of minutes does not overflow an int.
        // 30 minutes adds 1800 seconds, and all periods of the request share the result.
        const qint64 expires = self->now().toSecsSinceEpoch() + qint64(minutes) * 60;
        QSqlQuery query(self->store()->database());
        query.prepare(QStringLiteral("INSERT INTO reservationHolds (hash, reservation, expires, slot) VALUES(?,?,?,?)"));
        QVariantMap held;
        for (auto it = periods.constBegin(); it != periods.constEnd(); ++it) {
            QVariantMap slot = it.value().toMap();
            // Replaces any hash the client sent, so each held period has a fresh one.
            slot.insert(QStringLiteral("hash"), newHash());
            slot.insert(QStringLiteral("status"), int(Data::Reserved::Active));
            query.addBindValue(slot.value(QStringLiteral("hash")));
            query.addBindValue(id);
            query.addBindValue(expires);
            query.addBindValue(QJsonDocument(QJsonObject::fromVariantMap(slot)).toJson(QJsonDocument::Compact));
            query.exec();
            held.insert(it.key(), slot);
        }
        // The stored reservation is read again and its whole period list replaced by the held one,
        // so the hashes in the record match the hold rows. Periods from an earlier list are not
        // merged in.
        Data::Reserved reserved = storedReservation(*self->store(), id);
        reserved.setAppList(held);
        reserved.setExpiresInMin(quint16(minutes));
        storeReservation(self, session, reserved);
        // The periods go back under the keys they came with, which lets the client match each hash
        // to its row.
        Data::Response response = answerTo(request, Data::StatusSuccess, held);
        response.setParameter(QStringLiteral("timeout"), minutes);
        self->answer(session, response);
    }, DevServer::Access::writes());

    // Releases holds: {"": hash} (a single hold), {"0": hash} with "realDelete" (one period
    // taken off its reservation), {"<row>": hash, ...} (all of a reservation).
    // A visit's own hold (the visit dialog's, kept as a visit) is released by the visit details.
    const DevServer::Handler visitHolds = server.takeOver(Data::HPTemporaryRemoveType);
    server.setHandler(Data::HPTemporaryRemoveType, [self, visitHolds](ServerSession *session, const Data::Request &request) {
        if (request.action() != Data::DeleteAction) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Store &store = *self->store();
        // Only the values are used, so the three shapes of the map are handled alike; the keys
        // play no part in the choice.
        const QVariantMap hashes = request.parameter(QStringLiteral("data")).toMap();
        // With no earlier handler to pass the request to, the lookup is skipped, and an unknown
        // hash fails in the loop below.
        if (visitHolds) {
            QSqlQuery held(store.database());
            held.prepare(QStringLiteral("SELECT 1 FROM reservationHolds WHERE hash=?"));
            bool reserved = false;
            for (const QVariant &value : hashes) {
                held.addBindValue(value.toString());
                reserved = reserved || (held.exec() && held.next());
                held.finish();
            }
            // One known hash is enough to keep the whole request here; with none, it goes on
            // unchanged. Expired holds count as known too, since the lookup does not ask about
            // time.
            if (!reserved) {
                visitHolds(session, request);
                return;
            }
        }
        const bool realDelete = request.parameter(QStringLiteral("realDelete")).toBool();
        QSqlQuery find(store.database());
        find.prepare(QStringLiteral("SELECT reservation FROM reservationHolds WHERE hash=?"));
        QSqlQuery remove(store.database());
        remove.prepare(QStringLiteral("DELETE FROM reservationHolds WHERE hash=?"));
        for (const QVariant &value : hashes) {
            const QString hash = value.toString();
            find.addBindValue(hash);
            if (!find.exec() || !find.next()) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            const quint32 reservation = find.value(0).toUInt();
            // Ends the read before the row is deleted from the same table, and leaves the
            // statement ready for the next hash.
            find.finish();
            remove.addBindValue(hash);
            remove.exec();
            // Without "realDelete" only the hold goes: the reservation still lists the period, but
            // it no longer blocks the time.
            if (!realDelete)
                continue;
            // Read anew for each hash, because an earlier round may have stored a shorter list for
            // the same reservation; a copy kept from before the loop would bring the removed
            // periods back.
            Data::Reserved reserved = storedReservation(store, reservation);
            QVariantMap periodsKept = reserved.appList();
            for (auto it = periodsKept.begin(); it != periodsKept.end(); ++it) {
                if (it.value().toMap().value(QStringLiteral("hash")).toString() == hash) {
                    // Erasing invalidates the iterator, so the loop must end right here.
                    periodsKept.erase(it);
                    break;
                }
            }
            reserved.setAppList(periodsKept);
            storeReservation(self, session, reserved);
        }
        self->answer(session, answerTo(request, Data::StatusSuccess));
    }, DevServer::Access::writes() | server.accessOf(Data::HPTemporaryRemoveType));

    // Keeps the held periods for "timeout" more minutes; "firstExpires" is when the first goes.
    server.setHandler(Data::HPTemporaryExtendType, [self](ServerSession *session, const Data::Request &request) {
        const int minutes = request.parameter(QStringLiteral("timeout")).toInt();
        const QVariantMap periods = request.parameter(QStringLiteral("data")).toMap();
        if (request.action() != Data::AddAction || minutes <= 0 || periods.isEmpty()) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Store &store = *self->store();
        const qint64 now = self->now().toSecsSinceEpoch();
        // Counted from now, not added to the old expiry: at second 1000, 10 minutes gives 1600
        // whatever was left. All periods get the same end, so it also serves as "firstExpires".
        const qint64 expires = now + qint64(minutes) * 60;
        QSqlQuery query(store.database());
        for (const QVariant &value : periods) {
            // Only a hold that is still running can be extended. At second 1000 a hold with
            // expires 999 matches no row, numRowsAffected is 0 and the request fails, because the
            // period may have been given up in the meantime.
            query.prepare(QStringLiteral("UPDATE reservationHolds SET expires=? WHERE hash=? AND expires>=?"));
            query.addBindValue(expires);
            query.addBindValue(value.toMap().value(QStringLiteral("hash")).toString());
            query.addBindValue(now);
            if (!query.exec() || query.numRowsAffected() != 1) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
        }
        Data::Response response = answerTo(request, Data::StatusSuccess);
        response.setParameter(QStringLiteral("firstExpires"), quint32(expires));
        self->answer(session, response);
    }, DevServer::Access::writes());

    server.setHandler(Data::ReserveTypeListType, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        Data::ReservedList list;
        QSqlQuery query(store.database());
        // Asking by id ignores the status filter. An id that is not a number or is not found still
        // succeeds, with an empty list.
        if (request.parameters().contains(QStringLiteral("id"))) {
            bool ok = false;
            const quint32 id = request.parameter(QStringLiteral("id")).toString().toUInt(&ok);
            const Data::Reserved reserved = ok ? storedReservation(store, id) : Data::Reserved();
            if (reserved.id() != 0)
                list << withPatientName(store, current(self, reserved));
        } else {
            QList<int> statuses;
            if (!statusFilter(request.parameter(QStringLiteral("statusFlt")).toString(), statuses)) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            query.exec(QStringLiteral("SELECT id FROM reservations ORDER BY id"));
            QList<quint32> ids;
            while (query.next())
                ids << query.value(0).toUInt();
            for (quint32 id : qAsConst(ids)) {
                // The filter runs after current(), so an Active offer past its time is found under
                // Expired and not under Active. Filtering on the status column in SQL would miss
                // this.
                const Data::Reserved reserved = current(self, storedReservation(store, id));
                if (statuses.isEmpty() || statuses.contains(reserved.status()))
                    list << withPatientName(store, reserved);
            }
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(list)));
    }, DevServer::Access::reads());

    // The offer e-mails of reservations; other messages stay with whoever handled them before. The
    // message goes out from the clinic's own address: the typed sender only answers.
    const DevServer::Handler earlierMail = server.takeOver(Data::SMSSendType);
    server.setHandler(Data::SMSSendType, [self, earlierMail](ServerSession *session, const Data::Request &request) {
        const Data::SMS mail = request.parameter(QStringLiteral("data")).value<Data::SMS>();
        // 8 marks a reservation's offer; dataId is then the reservation it belongs to.
        if (mail.dataType() != 8) {
            if (earlierMail)
                earlierMail(session, request);
            return;
        }
        const QString sendTo = QString::fromUtf8(mail.sendTo()).trimmed();
        const QString replyTo = QString::fromUtf8(mail.from()).trimmed();
        // The sender is checked as strictly as the recipient, since it becomes the reply address.
        // Nothing is stored or queued when either fails.
        if (!looksLikeMail(sendTo) || !looksLikeMail(replyTo)) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setParameter(QStringLiteral("error"), 13u);
            self->answer(session, refused);
            return;
        }
        QSqlQuery query(self->store()->database());
        query.prepare(QStringLiteral("INSERT INTO reservationMails (reservation, sendTo, replyTo, subject, body) "
                                     "VALUES(?,?,?,?,?)"));
        query.addBindValue(mail.dataId());
        query.addBindValue(sendTo);
        query.addBindValue(replyTo);
        query.addBindValue(mail.subject());
        query.addBindValue(mail.text());
        query.exec();
        // The delivery service takes it like any other e-mail, so it is listed with the patient's messages.
        Data::SMS queued = mail;
        queued.setType(1);
        // The mail is kept twice on purpose: in reservationMails, which reservationMails() reads,
        // and in the common message queue.
        queueMessage(*self, session, queued, replyTo, true);
        self->answer(session, answerTo(request, Data::StatusSuccess));
    }, DevServer::Access::writes().takes<Data::SMS>() | server.accessOf(Data::SMSSendType));

    server.setHandler(Data::HPAPIHostType, [self](ServerSession *session, const Data::Request &request) {
        self->answer(session, answerTo(request, Data::StatusSuccess, bookingAddress()));
    }, DevServer::Access::reads());
}

// Shows running holds as visits, so the calendar sees their times as taken. Both end dates are
// included.
Data::AppointList heldVisits(DevServer &server, const QDate &from, const QDate &to)
{
    Data::AppointList visits;
    Store &store = *server.store();
    ensureReservationTables(store);
    QSqlQuery query(store.database());
    // The join drops holds whose reservation is gone, and the status test those of reservations
    // that are neither new nor active, even if their time has not run out.
    query.prepare(QStringLiteral("SELECT h.slot, h.reservation, r.record FROM reservationHolds h JOIN reservations r "
                                 "ON r.id = h.reservation WHERE h.expires >= ? AND r.status IN (0, 1) ORDER BY h.rowid"));
    query.addBindValue(server.now().toSecsSinceEpoch());
    if (!query.exec())
        return visits;
    // Counts over the whole result, not per reservation, and only periods within the dates. If the
    // third one listed belongs to reservation 7, its id is 2000000000 + 700 + 3 = 2000000703.
    int number = 0;
    while (query.next()) {
        // The slot comes from JSON, where dates and times are text, and may use either key set;
        // readableSlot settles both before the date is compared.
        const QVariantMap slot = readableSlot(QJsonDocument::fromJson(query.value(0).toByteArray()).object().toVariantMap());
        const QDate date = slot.value(QStringLiteral("slotDate")).toDate();
        if (!date.isValid() || date < from || date > to)
            continue;
        Data::Reserved reserved;
        reserved.fromJson(QJsonDocument::fromJson(query.value(2).toByteArray()).object());
        Data::Appoint visit;
        // Ids far above the visits' own, one per held period.
        visit.setAppId(quint32(2000000000u + query.value(1).toUInt() * 100 + quint32(++number % 100)));
        visit.setAppDate(date);
        visit.setAppStart(slot.value(QStringLiteral("slotTime")).toTime());
        visit.setAppDoc(quint16(slot.value(QStringLiteral("slotDoc")).toUInt()));
        visit.setAppClinicId(quint16(slot.value(QStringLiteral("slotClinic")).toUInt()));
        // A slot with no length would give 0, so a visit takes at least one unit.
        visit.setAppLength(quint8(qMax(1, slot.value(QStringLiteral("length")).toInt())));
        visit.setAppStatusId(1);
        // Leads from the shown visit back to its reservation, as the visit id is made up here.
        visit.setParameter(QStringLiteral("reserv"), query.value(1).toString());
        visit.setParameter(QStringLiteral("patient"), QString::number(reserved.patientID()));
        visits << visit;
    }
    return visits;
}

void addDemoReservations(DevServer &server)
{
    Store &store = *server.store();
    ensureReservationTables(store);
    QSqlQuery query(store.database());
    // Demo rows are added only to an empty table, so a restart neither doubles them nor touches
    // the user's own.
    if (query.exec(QStringLiteral("SELECT count(*) FROM reservations")) && query.next() && query.value(0).toInt() > 0)
        return;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday adds 8 - 3 = 5 days, a
    // Sunday 1 and a Monday 7: the result is always after today.
    const QDateTime now = server.now();
    // Monday of the coming week, from 10:00, with Mari (doctor 2) in the centre clinic.
    const QDate monday = now.date().addDays(8 - now.date().dayOfWeek());
    const int statuses[] = {1, 2, 3, 4, 1};
    for (int i = 0; i < 5; ++i) {
        // Patients 1 to 5 get one reservation each; one that is not in the store is skipped before
        // a row is made.
        const Data::Patient patient = storedPatient(store, quint32(i + 1));
        if (patient.id() == 0)
            continue;
        Data::Reserved reserved;
        query.exec(QStringLiteral("INSERT INTO reservations (status, record) VALUES(0, '')"));
        reserved.setId(query.lastInsertId().toUInt());
        reserved.setPatientID(patient.id());
        reserved.setStatus(statuses[i]);
        reserved.setExpiresInMin(60 * (i + 1));
        // The fourth has no time limit and the second ran out an hour ago; the others end 1, 3 and
        // 5 hours from now.
        if (i != 3)
            reserved.setFirstExpiresEpoch(now.addSecs(i == 1 ? -3600 : 3600 * (i + 1)).toSecsSinceEpoch());
        QVariantMap periods;
        for (int row = 0; row < 2; ++row) {
            const QString hash = newHash();
            // Each reservation starts an hour later than the one before, and its second period
            // half an hour after the first: i = 2, row = 1 gives 12:30.
            const QTime start = QTime(10, 0).addSecs(3600 * i + 1800 * row);
            QVariantMap slot{{QStringLiteral("row"), row},
                             {QStringLiteral("slotClinicName"), QStringLiteral("Kesklinna kliinik")},
                             {QStringLiteral("slotDocName"), QStringLiteral("Mari Maasikas")},
                             {QStringLiteral("slotDate"), monday.addDays(i)},
                             {QStringLiteral("slotTime"), start},
                             {QStringLiteral("slotDurMin"), 30},
                             {QStringLiteral("slotClinic"), 2},
                             {QStringLiteral("slotDoc"), 2},
                             {QStringLiteral("interval"), 15},
                             {QStringLiteral("length"), 2},
                             {QStringLiteral("hash"), hash},
                             {QStringLiteral("status"), statuses[i]}};
            periods.insert(QString::number(row), slot);
            // Only the active ones, the first and the fifth, get holds. Both have an expiry set
            // above, so a hold is not written with 0, and its hash is the one in the period list.
            if (statuses[i] == 1) {
                QSqlQuery hold(store.database());
                hold.prepare(QStringLiteral("INSERT INTO reservationHolds (hash, reservation, expires, slot) VALUES(?,?,?,?)"));
                hold.addBindValue(hash);
                hold.addBindValue(reserved.id());
                hold.addBindValue(reserved.firstExpiresEpoch());
                hold.addBindValue(QJsonDocument(QJsonObject::fromVariantMap(slot)).toJson(QJsonDocument::Compact));
                hold.exec();
            }
        }
        reserved.setAppList(periods);
        reserved.setSelectedCodes({{QStringLiteral("7001"), QStringLiteral("Hambaravi konsultatsioon")}});
        reserved.setParameter(QStringLiteral("sum"), QStringLiteral("35.00"));
        storeReservation(&server, nullptr, reserved);
    }
}
