/*
 * Keeps the answers to referrals as JSON records in a table of the store and serves them to
 * clients. A push adds a new answer or rewrites a stored one, a list request reads those of one
 * referral, and relay action 36 marks an answer as forwarded. The forwarding mark lives in the
 * answer's "xtee" parameter: once it is not zero, pushes no longer change the answer and it cannot
 * be forwarded again.
 */
#include "devserver/directiveanswers.h"

#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Called before reads and inserts as well as at installation, so the functions open to other code
// also work on a store where installDirectiveAnswers has not run. AUTOINCREMENT starts at 1 and
// does not reuse ids, which leaves 0 free to mean "no answer".
void ensureAnswerTable(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS directiveAnswers (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "directiveId INTEGER, record TEXT)"));
}

// Sets the id by way of the JSON form, so the copy holds just what toJson() writes and fromJson()
// reads back.
Data::DirectiveAnswer answerWithId(const Data::DirectiveAnswer &answer, quint32 id)
{
    QJsonObject json = answer.toJson().toObject();
    json.insert(QStringLiteral("id"), double(id));
    Data::DirectiveAnswer stored;
    stored.fromJson(json);
    return stored;
}

// Only updates: the row must exist already, and an unknown id changes nothing. The referral's id
// is written to its column along with the record, because the column is what selectAnswers filters
// by.
void writeAnswer(Store &store, const Data::DirectiveAnswer &answer)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("UPDATE directiveAnswers SET directiveId = ?, record = ? WHERE id = ?"));
    query.addBindValue(answer.directiveId());
    query.addBindValue(QJsonDocument(answer.toJson().toObject()).toJson(QJsonDocument::Compact));
    query.addBindValue(answer.id());
    query.exec();
}

// The condition goes into the SQL text as it is, so it must be fixed text from the callers, with
// one "?" for the value, or empty to select all rows. A failed query gives an empty list.
Data::DirectiveAnswerList selectAnswers(Store &store, const QString &where, quint32 value)
{
    ensureAnswerTable(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM directiveAnswers %1 ORDER BY id").arg(where));
    if (!where.isEmpty())
        query.addBindValue(value);
    Data::DirectiveAnswerList found;
    if (query.exec()) {
        while (query.next()) {
            Data::DirectiveAnswer answer;
            answer.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
            found << answer;
        }
    }
    return found;
}

// An answer that is not found comes back default-made; callers recognise it by its id of 0.
Data::DirectiveAnswer storedAnswer(Store &store, quint32 id)
{
    const Data::DirectiveAnswerList found = selectAnswers(store, QStringLiteral("WHERE id = ?"), id);
    return found.isEmpty() ? Data::DirectiveAnswer() : found.first();
}

int forwardStateOf(const Data::DirectiveAnswer &answer)
{
    return answer.params().value(QStringLiteral("xtee")).toInt(0);
}

} // namespace

// The id is known only after the insert, yet the record must contain it. So a row with an empty
// record goes in first and is then filled by writeAnswer. If the insert fails, a default-made
// answer is returned.
Data::DirectiveAnswer addDirectiveAnswer(Store &store, const Data::DirectiveAnswer &answer)
{
    ensureAnswerTable(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT INTO directiveAnswers (directiveId, record) VALUES (?, '')"));
    query.addBindValue(answer.directiveId());
    if (!query.exec())
        return Data::DirectiveAnswer();
    const Data::DirectiveAnswer stored = answerWithId(answer, query.lastInsertId().toUInt());
    writeAnswer(store, stored);
    return stored;
}

// Zero means every referral here, unlike in the list request below, which answers zero with an
// empty list.
Data::DirectiveAnswerList directiveAnswers(Store &store, quint32 directiveId)
{
    return directiveId == 0 ? selectAnswers(store, QString(), 0)
                            : selectAnswers(store, QStringLiteral("WHERE directiveId = ?"), directiveId);
}

void installDirectiveAnswers(DevServer &server)
{
    ensureAnswerTable(*server.store());
    DevServer *self = &server;
    server.setPushHandler(Data::DirectiveAnswerType, [self](ServerSession *session, const Data::Response &record) {
        const QString missing = WriteChecks::missingRecord(record.data(), qMetaTypeId<Data::DirectiveAnswer>());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "directive answers", missing);
        // Only the server marks an answer forwarded.
        Data::DirectiveAnswer pushed = record.data().value<Data::DirectiveAnswer>();
        QJsonObject params = pushed.params();
        params.remove(QStringLiteral("xtee"));
        pushed.setParams(params);
        Store &store = *self->store();
        using WriteChecks::Named;
        const QString unknown = WriteChecks::unknownReference(*self, {{"patsient", Named::Patient, quint32(pushed.patientId())},
                                                                      {"arst", Named::User, pushed.userId()}});
        if (!unknown.isEmpty())
            return WriteChecks::refused(session, "directive answers", unknown);
        if (pushed.id() == 0) {
            // A new answer is of a patient's referral.
            if (pushed.patientId() == 0)
                return WriteChecks::refused(session, "directive answers", QStringLiteral("an answer of no patient"));
            addDirectiveAnswer(store, pushed);
            return;
        }
        // What went to the national service stays as it was sent.
        const Data::DirectiveAnswer stored = storedAnswer(store, quint32(pushed.id()));
        // A push for an unknown or already forwarded answer is dropped without a refusal.
        if (stored.id() == 0 || forwardStateOf(stored) != 0)
            return;
        writeAnswer(store, pushed);
    }, CarriedRecord::of<Data::DirectiveAnswer>());
    server.setHandler(Data::DirectiveAnswerListType, [self](ServerSession *session, const Data::Request &request) {
        // A missing or unreadable parameter becomes 0 and so leads to the empty list, not to all
        // answers.
        const quint32 directiveId = request.parameter(QStringLiteral("directiveId")).toUInt();
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(directiveId == 0 ? Data::DirectiveAnswerList()
                                                              : directiveAnswers(*self->store(), directiveId)));
        self->answer(session, response);
    }, DevServer::Access::reads());
    XteeRelay::of(server)->addAction(36, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        Data::DirectiveAnswer stored = storedAnswer(store, request.parameter(QStringLiteral("answerId")).toUInt());
        if (stored.id() == 0)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Vastust ei leitud"));
        if (forwardStateOf(stored) != 0)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Vastus on juba E-tervisesse edastatud"));
        // Any value but 0 counts as forwarded, so from this write on a second request gets the
        // "juba edastatud" failure.
        stored.insertParams(QJsonObject{{QStringLiteral("xtee"), 2}});
        writeAnswer(store, stored);
        return answerTo(request);
    }, XteeRelay::Use::Writes, QStringLiteral("Puudub õigus vastust edastada"));
}
