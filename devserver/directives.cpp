/*
 * Keeps referrals as JSON rows of one table and serves the requests that list, add, change, cancel
 * and forward them. The push and the answered request both check the right, the record and the
 * referral itself, and end in the same two helpers, one adding a row and one replacing it.
 * Forwarding writes its row directly and sets the "xtee" parameter, which from then on closes the
 * referral to changes and to a second forwarding. A directiveId of 0 means "none" throughout: a
 * new referral, one not found or one that could not be stored.
 */
#include "devserver/directives.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/firmsettings.h"
#include "devserver/patientrecords.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

const QString DirectiveTable = QStringLiteral("directives");

// Gives a default record when no row has the id, so callers test directiveId() against 0 instead
// of handling an empty list.
Data::Directive storedDirective(QSqlDatabase db, quint32 id)
{
    const Data::DirectiveList found = PatientRecords::selectAs<Data::Directive>(db, DirectiveTable, "id", id);
    return found.isEmpty() ? Data::Directive() : found.first();
}

// Writes the referral over the stored one of its id, keeping what only the server sets: the
// patient, the author and the moment of creation. A cancellation (action 2) is marked with the
// canceller and the server's time.
Data::Directive replaceDirective(DevServer &server, const Data::User &user, const Data::Directive &stored,
                                 const Data::Directive &changed)
{
    // Starts from the client's version, so any field not put back below is taken as the client
    // sent it.
    QJsonObject json = changed.toJson().toObject();
    const QJsonObject old = stored.toJson().toObject();
    // Putting back a value the stored record lacks removes the key, because inserting an undefined
    // value into a QJsonObject erases it. A client therefore cannot bring in its own "deletedTime"
    // for a referral that was never cancelled.
    for (const char *kept : {"directiveId", "clientId", "createdBy", "createdTime", "deletedBy", "deletedTime"})
        json.insert(QLatin1String(kept), old.value(QLatin1String(kept)));
    // Only the first cancellation is stamped. If a referral already has a deletedTime, the loop
    // above has restored it with its canceller, and a second action 2 leaves both as they were.
    if (changed.action() == 2 && stored.deletedTime().isNull()) {
        json.insert(QStringLiteral("deletedBy"), double(user.id()));
        json.insert(QStringLiteral("deletedTime"), server.now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    }
    // The result is read from the same JSON that is written, so the caller answers with what the
    // row holds. The row is chosen by the stored id, not by the one the client sent.
    Data::Directive result;
    result.fromJson(json);
    PatientRecords::write(server.store()->database(), DirectiveTable, stored.directiveId(), json);
    return result;
}

// Changes come only from the author or a manager or administrator; a referral already sent to
// E-tervis is the national system's and stays as it was sent.
bool mayChangeDirective(const Data::User &user, const Data::Directive &stored)
{
    // An id of 0 is what storedDirective gives for an unknown referral, so the refusal here also
    // covers "not found" for callers that do not check it themselves.
    if (stored.directiveId() == 0)
        return false;
    // Any non-empty "xtee" counts as sent, whatever its value. The author compared is the stored
    // one, so a client cannot gain the right by naming itself in the changed record.
    return Data::Rights::mayChangeReferral(Data::Rights::writerOf(user), quint32(stored.createdBy()),
                                           !stored.parameter(QStringLiteral("xtee")).isEmpty());
}

// The author is the signed-in user, whatever the record says. A creation time sent by the client
// is kept when valid; otherwise the server's time is used.
Data::Directive addNewDirective(Store &store, const Data::User &user, Data::Directive directive, const QDateTime &now)
{
    directive.setCreatedBy(quint16(user.id()));
    if (!directive.createdTime().isValid())
        directive.setCreatedTime(now);
    return addDirective(store, directive);
}

} // namespace

Data::Directive addDirective(Store &store, const Data::Directive &directive)
{
    // The table is created here too, so a referral can be added before installDirectives has run.
    QSqlDatabase db = store.database();
    PatientRecords::createTable(db, DirectiveTable);
    // The row comes first because its id has to be written into the JSON. An id of 0 means no row
    // was made, and the empty record returned tells the caller so.
    const quint32 id = PatientRecords::addRow(db, DirectiveTable, directive.clientId());
    if (id == 0)
        return Data::Directive();
    // The id is the store's: the record carries it from now on.
    QJsonObject json = directive.toJson().toObject();
    json.insert(QStringLiteral("directiveId"), double(id));
    Data::Directive stored;
    stored.fromJson(json);
    PatientRecords::write(db, DirectiveTable, id, json);
    return stored;
}

void installDirectives(DevServer &server)
{
    PatientRecords::createTable(server.store()->database(), DirectiveTable);
    // Made now, not at a first read: a request that reads writes nothing.
    SettingBook::of(server);
    DevServer *self = &server;
    server.setHandler(Data::DirectiveListType, [self](ServerSession *session, const Data::Request &request) {
        QSqlDatabase db = self->store()->database();
        // "directiveId" wins when both parameters are given. The answer is a list in either case,
        // with at most one referral expected for an id and an empty list when nothing matches.
        const QVariant one = request.parameter(QStringLiteral("directiveId"));
        const Data::DirectiveList found = one.isValid()
            ? PatientRecords::selectAs<Data::Directive>(db, DirectiveTable, "id", one.toUInt())
            : PatientRecords::selectAs<Data::Directive>(db, DirectiveTable, "patientId", request.parameter(QStringLiteral("id")).toUInt());
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(found));
        self->answer(session, response);
    }, DevServer::Access::reads());

    // The paper referrals' push: a new one (id 0) is stored under a new id, a stored one
    // changed or cancelled (action 2). A refused push is only logged, as pushes get no answer.
    server.setPushHandler(Data::DirectiveType, [self](ServerSession *session, const Data::Response &record) {
        // Checked before the value is unpacked for use: QVariant::value gives a default record for
        // a variant of another type, and its id 0 would pass for a new referral.
        const QString missing = WriteChecks::missingRecord(record.data(), qMetaTypeId<Data::Directive>());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "directives", missing);
        const Data::Directive directive = record.data().value<Data::Directive>();
        const Data::User user = session->user();
        if (!Data::Rights::mayWriteReferrals(WriteChecks::writer(session), WriteChecks::receptionistsSeeSensitive(*self))) {
            WriteChecks::refused(session, "directives", QStringLiteral("referral pushed without the right"));
            return;
        }
        if (directive.directiveId() == 0) {
            // A new referral is a patient's.
            if (directive.clientId() == 0)
                return WriteChecks::refused(session, "directives", QStringLiteral("a referral of no patient"));
            // Only a new referral has its patient looked up. A change needs no such check, since
            // replaceDirective puts the stored clientId back.
            const QString unknown = WriteChecks::unknownReference(
                *self, {{"patsient", WriteChecks::Named::Patient, directive.clientId()}});
            if (!unknown.isEmpty())
                return WriteChecks::refused(session, "directives", unknown);
            addNewDirective(*self->store(), user, directive, self->now());
            return;
        }
        // An unknown id and a forbidden change end in the same warning here, because
        // mayChangeDirective refuses the empty record as well.
        const Data::Directive stored = storedDirective(self->store()->database(), directive.directiveId());
        if (!mayChangeDirective(user, stored)) {
            qWarning("directives: referral %u may not be changed by user %u", directive.directiveId(), user.id());
            return;
        }
        replaceDirective(*self, user, stored, directive);
    }, CarriedRecord::of<Data::Directive>());

    // The digital referral's store: 8 adds, 6 changes; the answer holds the stored referral.
    server.setHandler(Data::DirectiveType, [self](ServerSession *session, const Data::Request &request) {
        const Data::User user = session->user();
        const int action = request.parameter(QStringLiteral("action")).toInt();
        const Data::Directive directive = request.parameter(QStringLiteral("data")).value<Data::Directive>();
        // The right and the action are judged together and get one answer, so an action other than
        // add or change is refused with the text about the missing right.
        if (!Data::Rights::mayWriteReferrals(WriteChecks::writer(session), WriteChecks::receptionistsSeeSensitive(*self))
            || (action != Data::AddAction && action != Data::ChangeAction)) {
            self->answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Puudub õigus saatekirja salvestada")));
            return;
        }
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::Directive>());
        if (!missing.isEmpty()) {
            self->answer(session, answerTo(request, Data::StatusFailed, missing));
            return;
        }
        // Stays an empty record until one of the two branches fills it; the check after them
        // relies on that to notice a failed save.
        Data::Directive stored;
        if (action == Data::AddAction) {
            if (directive.clientId() == 0) {
                self->answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Saatekirjal puudub patsient")));
                return;
            }
            const QString unknown = WriteChecks::unknownReference(
                *self, {{"patsient", WriteChecks::Named::Patient, directive.clientId()}});
            if (!unknown.isEmpty()) {
                self->answer(session, answerTo(request, Data::StatusFailed, unknown));
                return;
            }
            stored = addNewDirective(*self->store(), user, directive, self->now());
        } else {
            const Data::Directive old = storedDirective(self->store()->database(), directive.directiveId());
            // Asked separately from the right to change, so that the client gets a text of its own
            // for a referral that does not exist.
            if (old.directiveId() == 0) {
                self->answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Saatekirja ei leitud")));
                return;
            }
            if (!mayChangeDirective(user, old)) {
                self->answer(session, answerTo(request, Data::StatusFailed,
                                               QStringLiteral("Saatekirja ei saa muuta: see on edastatud või teise arsti oma")));
                return;
            }
            stored = replaceDirective(*self, user, old, directive);
        }
        if (stored.directiveId() == 0) {
            self->answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Saatekirja salvestamine nurjus")));
            return;
        }
        // Sends back the stored record rather than the received one: it carries the id, the author
        // and the times that the server set.
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(stored)));
    }, DevServer::Access::writes().takes<Data::Directive>());

    // Forwarding a stored digital referral to E-tervis ("directiveId"): marked as being
    // forwarded ("xtee" "2"). Other callers of the action keep the answer registered before.
    XteeRelay *relay = XteeRelay::of(server);
    // Must be read before the new answer is registered under the same number, or the new one would
    // find itself here. It may be empty, which is why it is tested before the call.
    const XteeRelay::Answer earlier = relay->action(32);
    relay->addAction(32, [self, earlier](ServerSession *session, const Data::Request &request) {
        if (!request.parameter(QStringLiteral("directiveId")).isValid()) {
            if (earlier)
                return earlier(session, request);
            return answerTo(request, Data::StatusFailed, QStringLiteral("Tundmatu päring"));
        }
        QSqlDatabase db = self->store()->database();
        const Data::Directive stored = storedDirective(db, request.parameter(QStringLiteral("directiveId")).toUInt());
        // The checks run from the general to the particular: the referral exists, is of type 4, is
        // not cancelled and has no "xtee" mark yet. The first that fails gives the answer, and
        // nothing has been written by then.
        if (stored.directiveId() == 0)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Saatekirja ei leitud"));
        if (stored.type() != 4)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Ainult digisaatekirju saab edastada"));
        if (!stored.deletedTime().isNull())
            return answerTo(request, Data::StatusFailed, QStringLiteral("Saatekiri on tühistatud"));
        if (!stored.parameter(QStringLiteral("xtee")).isEmpty())
            return answerTo(request, Data::StatusFailed, QStringLiteral("Saatekiri on juba edastatud"));
        // The national system needs the patient's contact and the receiving service.
        const QJsonObject document = stored.jsonParams();
        if (!document.value(QStringLiteral("patient")).isObject())
            return answerTo(request, Data::StatusFailed, QStringLiteral("E-tervis: patsiendi andmed puuduvad"));
        // Works on a copy of the stored record, so the author, patient and times go back
        // unchanged. Once "xtee" is "2", mayChangeDirective refuses every later change and the
        // check above refuses another forwarding.
        Data::Directive forwarded = stored;
        forwarded.setParameter(QStringLiteral("xtee"), QStringLiteral("2"));
        forwarded.setAction(3);
        PatientRecords::write(db, DirectiveTable, stored.directiveId(), forwarded.toJson().toObject());
        return answerTo(request);
    }, XteeRelay::Use::Writes, QStringLiteral("Puudub õigus saatekirja edastada"));
}
