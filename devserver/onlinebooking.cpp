/*
 * Keeps the API key, the visit reasons and each doctor's reasons per clinic in the store's
 * database, and answers the requests that read and change them. Installing creates the tables,
 * fills empty key and reason tables with a random key and demo reasons, and registers one handler
 * for each of the three request types. A handler checks the sender's level and the sent record
 * before it writes, then answers with a status and, where there is one, the record. Reasons are
 * stored as compact JSON beside their id, so the reading and writing helpers must agree on that
 * form. The handlers share no state but the database.
 */
#include "devserver/onlinebooking.h"

#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/reports.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

// Builds a reason in memory only; the caller stores it. The names go through fromUtf8 because the
// Estonian ones hold letters outside ASCII.
Data::HPAppReason demoBookingReason(quint16 id, const char *et, const char *en, quint16 length, bool local,
                                    const QStringList &profiles, const QString &priceCode = QString())
{
    Data::HPAppReason reason;
    reason.setId(id);
    reason.setLanguages({{"et", QString::fromUtf8(et)}, {"en", QString::fromUtf8(en)}});
    reason.setLength(length);
    reason.setLocal(local);
    reason.setProfiles(profiles);
    // Without a price code the parameters stay unset, so no empty "pCode" entry gets into the
    // stored record.
    if (!priceCode.isEmpty()) {
        Data::StringMap param;
        param.insert(QStringLiteral("pCode"), priceCode);
        reason.setParam(param);
    }
    return reason;
}

// Can be called any number of times: tables are created only when absent and filled only when they
// have no rows. The readers call it first, so they work on a new database too. Deleting through
// the handler cannot bring the demo reasons back: local reasons 1 and 3 may go, but global 2 and 4
// stay, and the count never returns to 0.
void ensureBookingTables(DevServer &server)
{
    QSqlQuery query(server.store()->database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bookingApiKey (key TEXT)"));
    if (query.exec(QStringLiteral("SELECT count(*) FROM bookingApiKey")) && query.next() && query.value(0).toInt() == 0) {
        // Two 64-bit random numbers in hexadecimal, joined: at most 32 digits, and fewer when a
        // number has leading zeros, since they are not padded.
        setBookingApiKey(server, QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                                     + QByteArray::number(QRandomGenerator::system()->generate64(), 16)));
    }
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bookingReasons (id INTEGER PRIMARY KEY, record TEXT)"));
    if (query.exec(QStringLiteral("SELECT count(*) FROM bookingReasons")) && query.next() && query.value(0).toInt() == 0) {
        const Data::HPAppReasonList demo = {
            demoBookingReason(1, "Läbivaatus", "Check-up", 30, true, {QStringLiteral("A66")}, QStringLiteral("7001")),
            demoBookingReason(2, "Hambavalu", "Toothache", 45, false, {QStringLiteral("A66"), QStringLiteral("A36")}),
            demoBookingReason(3, "Suuhügieen", "Oral hygiene", 60, true, {QStringLiteral("A54")}),
            demoBookingReason(4, "Ortodondi konsultatsioon", "Orthodontic consultation", 30, false, {QStringLiteral("A68")})};
        QSqlQuery insert(server.store()->database());
        insert.prepare(QStringLiteral("INSERT INTO bookingReasons (id, record) VALUES (?, ?)"));
        // One prepared statement serves all the rows: exec starts the binding positions over, so
        // the values must be added in column order, id then record, on each round.
        for (const Data::HPAppReason &reason : demo) {
            insert.addBindValue(reason.id());
            insert.addBindValue(QString::fromUtf8(QJsonDocument(reason.toJson().toObject()).toJson(QJsonDocument::Compact)));
            insert.exec();
        }
    }
}

// Takes the text of the record column. Text that is not a JSON object gives an empty object, so
// the reason is then filled from no values.
Data::HPAppReason readBookingReason(const QVariant &text)
{
    Data::HPAppReason reason;
    reason.fromJson(QJsonDocument::fromJson(text.toString().toUtf8()).object());
    return reason;
}

// Both adds and changes: the id is the primary key, so a row with the same id is replaced and a
// new id makes a new row. False means the statement failed.
bool storeBookingReason(DevServer &server, const Data::HPAppReason &reason)
{
    QSqlQuery query(server.store()->database());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO bookingReasons (id, record) VALUES (?, ?)"));
    query.addBindValue(reason.id());
    query.addBindValue(QString::fromUtf8(QJsonDocument(reason.toJson().toObject()).toJson(QJsonDocument::Compact)));
    return query.exec();
}

bool mayManageBooking(const Data::User &user)
{
    // A session whose user has id 0 is turned away before its level is looked at.
    return user.id() != 0 && user.hasLevel(QString(), Data::User::ManagerLevel | Data::User::AdministratorLevel);
}

// The key operations by action; the parameter must name the same operation.
const char *keyOperation(int action)
{
    switch (action) {
    case Data::NoAction: return "Hp_Api_key_exists";
    case Data::ViewAction: return "Hp_API_key_setup";
    case Data::ChangeAction: return "Hp_API_key_new";
    case Data::CopyToClipboardAction: return "Hp_API_key_copy";
    // The key handler tests for null before it makes a string of the name, so an action outside
    // these four is refused there.
    default: return nullptr;
    }
}

} // namespace

// Deleting before inserting keeps the table at one row, which is why reading the first row is
// enough. An empty key is also kept as a row, so the count stays 1 and no random key is made in
// its place. The table is created here directly, because ensureBookingTables calls this function
// while the table is still empty, and calling back would never end.
void setBookingApiKey(DevServer &server, const QString &key)
{
    QSqlQuery query(server.store()->database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bookingApiKey (key TEXT)"));
    query.exec(QStringLiteral("DELETE FROM bookingApiKey"));
    query.prepare(QStringLiteral("INSERT INTO bookingApiKey VALUES (?)"));
    query.addBindValue(key);
    query.exec();
}

// An empty result stands both for a stored empty key and for a failed read; the handler answers
// either as a failure.
QString bookingApiKey(DevServer &server)
{
    ensureBookingTables(server);
    QSqlQuery query(server.store()->database());
    if (query.exec(QStringLiteral("SELECT key FROM bookingApiKey")) && query.next())
        return query.value(0).toString();
    return QString();
}

Data::HPAppReasonList storedBookingReasons(DevServer &server)
{
    ensureBookingTables(server);
    Data::HPAppReasonList reasons;
    QSqlQuery query(server.store()->database());
    if (query.exec(QStringLiteral("SELECT record FROM bookingReasons ORDER BY id"))) {
        while (query.next())
            reasons << readBookingReason(query.value(0));
    }
    return reasons;
}

void installOnlineBooking(DevServer &server)
{
    // The handlers run after this function has returned, so they hold the server's address by
    // value.
    DevServer *self = &server;
    ensureBookingTables(server);

    server.setHandler(Data::HPAPIKeyType, [self](ServerSession *session, const Data::Request &request) {
        const char *operation = keyOperation(request.action());
        if (!mayManageBooking(session->user()) || !operation
            || !request.parameters().contains(QLatin1String(operation))) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        QString key = bookingApiKey(*self);
        switch (request.action()) {
        // Tells only whether a key exists: the key itself is not sent, and returning here leaves
        // no entry in the action log.
        case Data::NoAction:
            self->answer(session, answerTo(request, key.isEmpty() ? Data::StatusFailed : Data::StatusSuccess));
            return;
        case Data::ChangeAction:
            // The new key replaces the old one before it is logged and answered, so the sender
            // gets the key now stored.
            key = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                      + QByteArray::number(QRandomGenerator::system()->generate64(), 16));
            setBookingApiKey(*self, key);
            writeServerActionLog(*self, session, QStringLiteral("API võtme uuendamine"), QByteArray());
            break;
        case Data::ViewAction:
            writeServerActionLog(*self, session, QStringLiteral("API võtme vaatamine"), QByteArray());
            break;
        // Only the copy action gets here, since keyOperation gave no name for the others and they
        // were refused above.
        default:
            writeServerActionLog(*self, session, QStringLiteral("API võtme kopeerimine"), QByteArray());
            break;
        }
        if (key.isEmpty())
            self->answer(session, answerTo(request, Data::StatusFailed));
        else
            self->answer(session, answerTo(request, Data::StatusSuccess, key));
    }, DevServer::Access::writes());

    // A doctor's reasons in one clinic with their own lengths: listed by "clinicID"/"userID",
    // replaced whole (action 6) by "clinic"/"user" from managers.
    // The table is the store's from the start: a request, refused or not, makes none.
    QSqlQuery(server.store()->database())
        .exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bookingAssignments (clinicId INTEGER, userId INTEGER, "
                             "reasonId INTEGER, length INTEGER)"));
    server.setHandler(Data::HPAppReasonAssignmentListType, [self](ServerSession *session, const Data::Request &request) {
        QSqlQuery query(self->store()->database());
        // Any action other than a change falls through to the listing at the end of the handler.
        if (request.action() == Data::ChangeAction) {
            if (!mayManageBooking(session->user())) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            // An absent parameter or one that is not a number becomes 0, which the check further
            // down refuses.
            const int clinic = request.parameter(QStringLiteral("clinic")).toInt();
            const int user = request.parameter(QStringLiteral("user")).toInt();
            // The reasons are a doctor's in a clinic, both of the firm.
            const QString unknown = WriteChecks::unknownReference(*self, {{"kliinik", WriteChecks::Named::Clinic, quint32(clinic)},
                                                                          {"arst", WriteChecks::Named::User, quint32(user)}});
            if (!unknown.isEmpty()) {
                self->answer(session, refusal(request, unknown));
                return;
            }
            // The list replaces a doctor's reasons in one clinic: both named, and the list sent
            // (an empty one takes them all away).
            if (clinic == 0 || user == 0
                || request.parameter(QStringLiteral("data")).userType() != qMetaTypeId<Data::HPAppReasonAssignmentList>()) {
                self->answer(session, refusal(request, QStringLiteral("Kliiniku, arsti või põhjuste loetelu pole")));
                return;
            }
            const Data::HPAppReasonAssignmentList list =
                request.parameter(QStringLiteral("data")).value<Data::HPAppReasonAssignmentList>();
            // The delete and the inserts are one transaction, so a failed insert does not cost the
            // doctor the earlier list.
            self->store()->transaction();
            query.prepare(QStringLiteral("DELETE FROM bookingAssignments WHERE clinicId = ? AND userId = ?"));
            query.addBindValue(clinic);
            query.addBindValue(user);
            bool ok = query.exec();
            query.prepare(QStringLiteral("INSERT INTO bookingAssignments VALUES (?, ?, ?, ?)"));
            for (const Data::HPAppReasonAssignment &assignment : list) {
                // Clinic and doctor come from the checked request parameters, not from the
                // assignment's own fields, so every row belongs to the pair just cleared.
                query.addBindValue(clinic);
                query.addBindValue(user);
                query.addBindValue(int(assignment.reasonId()));
                query.addBindValue(int(assignment.hplength()));
                // The exec stands first so that it runs for each entry, and the earlier result is
                // kept: a later success cannot hide a failure.
                ok = query.exec() && ok;
            }
            // The comma expression rolls back and then yields false; a failing commit is answered
            // as a failure too.
            ok = ok ? self->store()->commit() : (self->store()->rollback(), false);
            self->answer(session, answerTo(request, ok ? Data::StatusSuccess : Data::StatusFailed));
            return;
        }
        // Row order gives the reasons back in the order they were sent: a list of 3, 1 is read as
        // 3, 1. A pair without rows gets an empty list.
        query.prepare(QStringLiteral("SELECT reasonId, length FROM bookingAssignments WHERE clinicId = ? AND userId = ? "
                                     "ORDER BY rowid"));
        query.addBindValue(request.parameter(QStringLiteral("clinicID")).toInt());
        query.addBindValue(request.parameter(QStringLiteral("userID")).toInt());
        Data::HPAppReasonAssignmentList list;
        if (query.exec()) {
            while (query.next()) {
                Data::HPAppReasonAssignment assignment;
                assignment.setReasonId(quint16(query.value(0).toUInt()));
                assignment.setClinicId(quint16(request.parameter(QStringLiteral("clinicID")).toUInt()));
                assignment.setUserId(request.parameter(QStringLiteral("userID")).toInt());
                assignment.setHplength(quint16(query.value(1).toUInt()));
                list << assignment;
            }
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(list)));
    }, DevServer::Access::writesOn({Data::ChangeAction}).takes<Data::HPAppReasonAssignmentList>());

    server.setHandler(Data::HPAppReasonType, [self](ServerSession *session, const Data::Request &request) {
        if (!mayManageBooking(session->user())) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::HPAppReason>());
        if (!missing.isEmpty()) {
            self->answer(session, refusal(request, missing));
            return;
        }
        Data::HPAppReason sent = request.parameter(QStringLiteral("data")).value<Data::HPAppReason>();
        const Data::HPAppReasonList stored = storedBookingReasons(*self);
        Data::HPAppReason known;
        quint16 highest = 0;
        for (const Data::HPAppReason &reason : stored) {
            // The next id is one above the highest stored, and gaps are not filled: with 1, 2 and
            // 4 stored, an added reason gets 5.
            highest = qMax(highest, quint16(reason.id()));
            if (reason.id() == sent.id())
                known = reason;
        }
        // Id 0 is ruled out first, so the result does not depend on the id an untouched "known"
        // carries.
        const bool exists = sent.id() != 0 && known.id() == sent.id();
        // A case that breaks goes on to be stored below; a case that returns has already sent its
        // answer.
        switch (request.action()) {
        case Data::AddAction: {
            // A new reason needs an Estonian name that is more than spaces, and at least one
            // profile.
            if (sent.languages().value("et").trimmed().isEmpty() || sent.profiles().isEmpty()) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            // What this practice adds is its own.
            sent.setId(quint16(highest + 1));
            sent.setLocal(true);
            break;
        }
        case Data::ChangeAction:
            if (!exists) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            // For a global reason the stored names and profiles overwrite the sent ones, while the
            // length is taken as sent: reason 2 can go from 45 to 60 and still keep its names and
            // its profiles A66 and A36.
            if (!known.local()) {
                sent.setLanguages(known.languages());
                sent.setProfiles(known.profiles());
                sent.setLocal(false);
            } else if (sent.profiles().isEmpty()) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            break;
        case Data::DeleteAction: {
            if (!exists || !known.local()) {
                self->answer(session, answerTo(request, Data::StatusFailed));
                return;
            }
            QSqlQuery query(self->store()->database());
            query.prepare(QStringLiteral("DELETE FROM bookingReasons WHERE id = ?"));
            query.addBindValue(known.id());
            const bool deleted = query.exec();
            // The answer carries the stored reason, not the sent one. Returning matters, as the
            // code after the switch would write the record back.
            self->answer(session, answerTo(request, deleted ? Data::StatusSuccess : Data::StatusFailed,
                                           QVariant::fromValue(known)));
            return;
        }
        default:
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const bool ok = storeBookingReason(*self, sent);
        // The record goes back as stored, which is how the sender learns the id given to a new
        // reason and the fields kept for a global one.
        self->answer(session, answerTo(request, ok ? Data::StatusSuccess : Data::StatusFailed, QVariant::fromValue(sent)));
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::HPAppReason>());
}
