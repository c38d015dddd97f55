/*
 * Handles users, assistants, IP access rules and a doctor's coming visits for the development
 * server. installUsers prepares the tables and binds one handler to each request type; a handler
 * that writes looks up the sender's stored record, checks his right, validates what was sent and
 * then touches the store. A user that has been saved goes through pushUser to the signed-in
 * sessions before the sender gets his answer. What lists and pushes carry passes through
 * userSeenBy, which cuts the record down to what the recipient may see. The picture and the CV sit
 * in a table of their own, and deleting a user or an assistant only sets a flag on the record.
 */
#include "devserver/users.h"

#include "data/core/personalcode.h"
#include "data/records/ipaccess.h"
#include "data/records/rights.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/appointments.h"
#include "devserver/codetables.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtDebug>

namespace {

// The values too large for every list and push: kept beside the record, handed out by 13 only.
const QStringList ExtraKeys = {QStringLiteral("userImage"), QStringLiteral("userDesc")};

// One row per user and key: the primary key over both makes the REPLACE in putExtra overwrite the
// old value instead of adding a second one.
void ensureExtras(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS userExtras (userId INTEGER, key TEXT, value BLOB, "
                              "PRIMARY KEY (userId, key))"));
}

// Stores one of the ExtraKeys for a user. An empty value is written as a row too, so withExtras
// then sets the parameter to that empty value.
void putExtra(Store &store, quint32 userId, const QString &key, const QVariant &value)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("REPLACE INTO userExtras (userId, key, value) VALUES (?, ?, ?)"));
    query.addBindValue(userId);
    query.addBindValue(key);
    // The picture is bound as bytes and the other key as text, the same split by which withExtras
    // reads them back.
    query.addBindValue(key == QLatin1String("userImage") ? QVariant(value.toByteArray()) : QVariant(value.toString()));
    query.exec();
}

// Works on its own copy of the user and adds the stored extras as parameters. With no rows, or
// when the query fails, the user comes back as he was given.
Data::User withExtras(Store &store, Data::User user)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT key, value FROM userExtras WHERE userId = ?"));
    query.addBindValue(user.id());
    if (query.exec()) {
        while (query.next()) {
            const QString key = query.value(0).toString();
            user.setParam(key, key == QLatin1String("userImage") ? QVariant(query.value(1).toByteArray())
                                                                 : QVariant(query.value(1).toString()));
        }
    }
    return user;
}

// What goes to every client: no digest, no certificate, no picture or CV.
Data::User listedUser(Data::User user)
{
    user = withDemoClinics(user);
    user.setUserPwd(QByteArray());
    user.setCert(QByteArray());
    QVariantHash params = user.params();
    // saveUser leaves these keys out of the record it stores; removing them here covers a record
    // that carries them all the same.
    for (const QString &key : ExtraKeys)
        params.remove(key);
    user.setParams(params);
    return user;
}

// Judges the record it is given, so a caller that wants the present right must pass a user freshly
// read from the store.
bool writesUsers(const Data::User &user)
{
    return Data::Rights::mayWriteUsers(Data::Rights::writerOf(user));
}

// What the asker is sent of a user. Other users' personal codes are shown only on the users'
// page (and the clinics and IP access pages beside it), which those who write users open: anyone
// else gets none but his own.
Data::User userSeenBy(const Data::User &user, const Data::User &asker)
{
    Data::User seen = listedUser(user);
    // A user without the right who asks for the list sees his own code and an empty one for
    // everybody else; for one who writes users nothing is blanked here.
    if (seen.id() != asker.id() && !writesUsers(asker))
        seen.setSsid(QByteArray());
    return seen;
}

// The reason goes to the log and the client is told only that the request failed. Being void, it
// lets a handler refuse and leave in one return statement.
void refuseUser(DevServer *server, ServerSession *session, const Data::Request &request, const QString &why)
{
    qInfo().noquote() << QStringLiteral("users: refused from user %1: %2").arg(session->user().id()).arg(why);
    server->answer(session, answerTo(request, Data::StatusFailed));
}

// Sends the user to the signed-in sessions, the sender's own included. Save before calling: the
// recipients are read from the store, so a user whose level has just changed gets what his new
// level allows.
void pushUser(DevServer *server, const Data::User &user)
{
    for (ServerSession *client : server->sessions()) {
        if (client->user().id() == 0)
            continue;
        // Each workstation as its user now is.
        const Data::User recipient = server->store()->user(client->user().id());
        // Built anew for each session, because the personal code may be shown to one recipient and
        // withheld from the next.
        Data::Response push(Data::UserBroadcastType, QVariant::fromValue(userSeenBy(user, recipient)));
        push.setStatus(Data::StatusSuccess);
        client->send(push.toVariant());
    }
}

// Accepts exactly 32 lower-case hex digits; capitals are refused. Empty text fails on its length,
// so callers test for it first where no password was sent.
bool isDigest(const QByteArray &text)
{
    if (text.size() != 32)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Adds, changes, deletes or restores a user on behalf of someone who writes users. An action that
// is neither add nor delete is handled as a change. Refusals come before the first write, apart
// from a failure of the store itself.
void saveUser(DevServer *server, ServerSession *session, const Data::Request &request, const Data::User &writer)
{
    Store &store = *server->store();
    Data::User sent = request.parameter(QStringLiteral("data")).value<Data::User>();
    const int action = request.action();
    const bool adding = action == Data::AddAction;
    // An addition starts from an empty user with id 0, and the id the client sent plays no part in
    // it.
    Data::User stored = adding ? Data::User() : store.user(sent.id());
    if (!adding && stored.id() == 0)
        return refuseUser(server, session, request, QStringLiteral("no user %1").arg(sent.id()));

    // The stored user's level and the sent one's both decide who may write him, in any field.
    const Data::User written = action == Data::DeleteAction || sent.params().value(QStringLiteral("restore")).toBool()
                                   ? stored
                                   : sent;
    // For a delete or a restore the stored record stands on both sides, because the other fields
    // sent are not going to be written. For a change both count: a user can be neither taken from
    // a level the writer may not touch nor moved to one.
    if (!Data::Rights::mayWriteUser(Data::Rights::writerOf(writer), stored, written))
        return refuseUser(server, session, request,
                          QStringLiteral("user %1 of level %2 as level %3").arg(stored.id()).arg(stored.level()).arg(written.level()));

    // The record stays in the store with the flag set, which is what makes a later restore
    // possible. The push carries the flag to the clients; the answer itself holds no record.
    if (action == Data::DeleteAction) {
        stored.setParam(QStringLiteral("deleted"), 1);
        store.saveUser(stored, QByteArray());
        pushUser(server, stored);
        server->answer(session, answerTo(request));
        return;
    }
    // Returns before the field checks and the merge, so a restore clears the flag and writes
    // nothing else that was sent. As the delete branch comes first, a delete with this parameter
    // still deletes.
    if (sent.params().value(QStringLiteral("restore")).toBool()) {
        stored.setParam(QStringLiteral("deleted"), 0);
        store.saveUser(stored, QByteArray());
        pushUser(server, stored);
        Data::Response answer = answerTo(request);
        answer.setData(QVariant::fromValue(listedUser(stored)));
        server->answer(session, answer);
        return;
    }

    // A name of blanks alone is refused, and so is one with a space anywhere, such as "mari m".
    if (sent.userName().trimmed().isEmpty() || sent.userName().contains(QLatin1Char(' ')))
        return refuseUser(server, session, request, QStringLiteral("user name"));
    // The clinics a user works in and the doctors he stands in for or learns from are the firm's.
    using WriteChecks::Named;
    // An empty text means that the references were found; otherwise it is the reason that goes to
    // the log.
    QString unknown = WriteChecks::unknownReference(*server, {{"arst", Named::User, sent.aliasDoctor()},
                                                              {"arst", Named::User, sent.residentDoctor()}});
    // Once something is unknown the remaining clinics are no longer looked up, so the first
    // unknown reference is the one reported.
    for (quint16 clinic : sent.clinics()) {
        if (unknown.isEmpty())
            unknown = WriteChecks::unknownReference(*server, {{"kliinik", Named::Clinic, clinic}});
    }
    if (!unknown.isEmpty())
        return refuseUser(server, session, request, unknown);
    // Empty text passes and is handed to the store as it is; anything else must already be a
    // digest, so a password in clear is not accepted.
    const QByteArray passwordText = sent.userPwd();
    if (!passwordText.isEmpty() && !isDigest(passwordText))
        return refuseUser(server, session, request, QStringLiteral("password text"));
    for (const Data::User &other : store.users()) {
        // Without this skip every change would collide with the user's own name. An addition has
        // no record of its own to skip.
        if (other.id() == stored.id() && !adding)
            continue;
        // Case does not count: "Mari" is taken when "mari" exists. The deleted flag is not looked
        // at, so a deleted user keeps his name.
        if (other.userName().compare(sent.userName(), Qt::CaseInsensitive) == 0)
            return refuseUser(server, session, request, QStringLiteral("user name taken"));
        // Several users may be without a personal code, so an empty one is not compared. Unlike
        // the name, the code of a deleted user is free for another.
        if (!sent.ssid().isEmpty() && other.ssid() == sent.ssid() && other.param(QStringLiteral("deleted")).toInt() == 0)
            return refuseUser(server, session, request, QStringLiteral("personal code taken"));
    }

    // The plain fields are taken as sent, while the parameters are merged below and the id is set
    // here.
    Data::User record = sent;
    record.setId(adding ? store.nextUserId() : stored.id());
    // A change begins with the stored parameters, so a key the client left out survives: stored
    // email "a" and profile "x" with email "b" sent give email "b" and profile "x".
    QVariantHash params = adding ? QVariantHash() : stored.params();
    const QVariantHash sentParams = sent.params();
    for (auto it = sentParams.cbegin(); it != sentParams.cend(); ++it) {
        // These may not come in through the merge: the extras go to their own table, the counter
        // and the deleted flag are not the client's to set, and "restore" is a command, not a
        // property of the user.
        if (ExtraKeys.contains(it.key()) || it.key() == QLatin1String("authFailCount")
            || it.key() == QLatin1String("deleted") || it.key() == QLatin1String("restore"))
            continue;
        params.insert(it.key(), it.value());
    }
    // Written for changes as well as additions, so a record saved by this path comes out as not
    // deleted.
    params.insert(QStringLiteral("deleted"), 0);
    record.setParams(params);
    // The record was copied from what the client sent, so the lock and the counter of failed
    // logins are put back from the store. The counter has a reset request of its own, bound in
    // installUsers.
    if (!adding) {
        record.setLocked(stored.locked());
        record.setParam(QStringLiteral("authFailCount"), stored.param(QStringLiteral("authFailCount")));
    }
    // The extras follow only after this has succeeded, so a refused record leaves the stored
    // picture and CV untouched.
    if (!store.saveUser(record, passwordText))
        return refuseUser(server, session, request, QStringLiteral("store"));
    // Absent keeps the picture and the CV; an empty value clears them.
    for (const QString &key : ExtraKeys) {
        // The test is for the key and not for its value, which is how a missing picture is told
        // from one that was emptied.
        if (sentParams.contains(key))
            putExtra(store, record.id(), key, sentParams.value(key));
    }
    pushUser(server, record);
    Data::Response answer = answerTo(request);
    answer.setData(QVariant::fromValue(listedUser(record)));
    server->answer(session, answer);
}

// A user's save of his own record from the personal settings window: only the fields that window
// keeps change; a different level or clinic list is refused, every other parameter stays stored.
void saveOwnUser(DevServer *server, ServerSession *session, const Data::Request &request, const Data::User &writer)
{
    // Works the other way round from saveUser: it starts from the stored record and copies chosen
    // fields onto it, so a field not named below cannot be changed here.
    Store &store = *server->store();
    const Data::User sent = request.parameter(QStringLiteral("data")).value<Data::User>();
    // Looked up by the writer's id and not by the sent one, so the record written is the sender's
    // own whatever the request holds.
    Data::User record = store.user(writer.id());
    if (sent.level() != record.level() || sent.clinics() != record.clinics())
        return refuseUser(server, session, request, QStringLiteral("own level or clinics"));
    if (sent.userName().trimmed().isEmpty() || sent.userName().contains(QLatin1Char(' ')))
        return refuseUser(server, session, request, QStringLiteral("user name"));
    const QByteArray passwordText = sent.userPwd();
    if (!passwordText.isEmpty() && !isDigest(passwordText))
        return refuseUser(server, session, request, QStringLiteral("password text"));
    // Only the name can collide here, because the personal code is not among the fields copied.
    for (const Data::User &other : store.users()) {
        if (other.id() != record.id() && other.userName().compare(sent.userName(), Qt::CaseInsensitive) == 0)
            return refuseUser(server, session, request, QStringLiteral("user name taken"));
    }
    record.setFirstName(sent.firstName());
    record.setLastName(sent.lastName());
    record.setPhone(sent.phone());
    record.setUserName(sent.userName());
    record.setLicense(sent.license());
    // The parameters a user may set on himself. One that was not sent keeps its stored value, and
    // a sent key outside this list, such as "authFailCount", is ignored.
    for (const char *key : {"email", "speciality", "occupation", "assistant", "profile", "groupTag"}) {
        const QString name = QLatin1String(key);
        if (sent.params().contains(name))
            record.setParam(name, sent.param(name));
    }
    if (!store.saveUser(record, passwordText))
        return refuseUser(server, session, request, QStringLiteral("store"));
    pushUser(server, record);
    Data::Response answer = answerTo(request);
    answer.setData(QVariant::fromValue(listedUser(record)));
    server->answer(session, answer);
}

// Makes a copy by way of JSON and overwrites the two keys in between, so the id and the deleted
// flag are those the caller decided on and not those in the record passed in.
Data::Assistant assistantWith(const Data::Assistant &assistant, quint32 id, bool deleted)
{
    QJsonObject json = assistant.toJson(Data::PlainJson).toObject();
    // QJsonValue has no constructor for an unsigned number, hence the cast.
    json.insert(QStringLiteral("id"), int(id));
    json.insert(QStringLiteral("deleted"), deleted);
    Data::Assistant made;
    made.fromJson(json);
    return made;
}

// Inserts or overwrites: the record is kept whole as JSON, with the id as the key. The id must be
// set beforehand, as assistantWith does.
void putAssistant(Store &store, const Data::Assistant &assistant)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("REPLACE INTO assistants (id, record) VALUES (?, ?)"));
    query.addBindValue(assistant.id());
    query.addBindValue(QJsonDocument(assistant.toJson(Data::PlainJson).toObject()).toJson(QJsonDocument::Compact));
    query.exec();
}

// Fills the table only when it is empty, so repeated calls do no harm. Deleted assistants remain
// as rows, which keeps the demo people from coming back after they are deleted.
void ensureAssistants(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS assistants (id INTEGER PRIMARY KEY, record BLOB)"));
    query.exec(QStringLiteral("SELECT COUNT(*) FROM assistants"));
    if (query.next() && query.value(0).toInt() > 0)
        return;
    // Two technicians and an assistant, one of whom left.
    const struct
    {
        int type;
        const char *first;
        const char *last;
        const char *code;
        bool deleted;
    } demo[] = {{1, "Liis", "Lepp", "A1", false}, {1, "Pille", "Paju", "A2", false}, {0, "Anu", "Aas", "A3", false},
                {0, "Olev", "Oja", "A4", true}};
    // The demo assistants get the ids 1 to 4 in the order of the table above.
    quint32 id = 1;
    for (const auto &entry : demo) {
        Data::Assistant assistant;
        assistant.setType(entry.type);
        assistant.setFirstName(QString::fromUtf8(entry.first));
        assistant.setLastName(QString::fromUtf8(entry.last));
        assistant.setCode(QString::fromLatin1(entry.code));
        putAssistant(store, assistantWith(assistant, id++, entry.deleted));
    }
}

// Does not check the right to write; its caller must. All three actions end in the same write and
// differ in where the id comes from and in the deleted flag.
void saveAssistant(DevServer *server, ServerSession *session, const Data::Request &request)
{
    Store &store = *server->store();
    const Data::Assistant sent(request.parameter(QStringLiteral("data")));
    const int action = request.action();
    if (action != Data::AddAction && action != Data::ChangeAction && action != Data::DeleteAction)
        return refuseUser(server, session, request, QStringLiteral("assistant action %1").arg(action));
    // A delete needs no more than the id, so the names and the personal code are checked only for
    // an addition or a change.
    if (action != Data::DeleteAction
        && (sent.firstName().trimmed().isEmpty() || sent.lastName().trimmed().isEmpty()
            || !Data::isValidPersonalCode(sent.personalCode())))
        return refuseUser(server, session, request, QStringLiteral("assistant fields"));
    quint32 id = quint32(sent.id());
    if (action == Data::AddAction) {
        QSqlQuery next(store.database());
        // One above the highest id: after 1 to 4 comes 5, and an empty table gives 1. Since
        // deleted rows stay, their ids are not given out again.
        next.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM assistants"));
        id = next.next() ? next.value(0).toUInt() : 1;
    } else {
        QSqlQuery known(store.database());
        known.prepare(QStringLiteral("SELECT 1 FROM assistants WHERE id = ?"));
        known.addBindValue(id);
        // Without this check the REPLACE in putAssistant would turn a change of an unknown id into
        // a new assistant.
        if (id == 0 || !known.exec() || !known.next())
            return refuseUser(server, session, request, QStringLiteral("no assistant %1").arg(id));
    }
    const Data::Assistant stored = assistantWith(sent, id, action == Data::DeleteAction);
    putAssistant(store, stored);
    Data::Response answer = answerTo(request);
    // The stored record goes back and not the sent one, so the client learns the id given to a new
    // assistant.
    answer.setData(stored.toVariant());
    server->answer(session, answer);
}

// The key on ssid allows one rule per person. The demo rules are written whenever the table is
// found empty, so they return at the next start once the last rule has been deleted.
void ensureRules(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ipRules (ssid TEXT PRIMARY KEY, record BLOB)"));
    query.exec(QStringLiteral("SELECT COUNT(*) FROM ipRules"));
    if (query.next() && query.value(0).toInt() > 0)
        return;
    // Everyone may work from anywhere by password; mari's ID-card and Mobile-ID logins only from the clinic.
    Data::IpAccess everyone;
    everyone.setSsid(QStringLiteral("*"));
    everyone.setIpList({QStringLiteral("*")});
    everyone.setMethods({Data::PasswordAuthMethod});
    Data::IpAccess mari;
    mari.setSsid(QStringLiteral("48001010005"));
    mari.setIpList({QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.*")});
    mari.setMethods({Data::IdCardAuthMethod, Data::MobileIdAuthMethod});
    for (const Data::IpAccess &rule : {everyone, mari}) {
        query.prepare(QStringLiteral("INSERT INTO ipRules (ssid, record) VALUES (?, ?)"));
        query.addBindValue(rule.ssid());
        query.addBindValue(QJsonDocument(rule.toJson(Data::PlainJson).toObject()).toJson(QJsonDocument::Compact));
        query.exec();
    }
}

} // namespace

// Needs the table that ensureRules creates; without it the query fails and the list is empty. The
// "*" sorts before digits, so the rule for everyone comes ahead of those for personal codes.
Data::IpAccessList storedIpRules(Store &store)
{
    Data::IpAccessList rules;
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT record FROM ipRules ORDER BY ssid"));
    while (query.next()) {
        Data::IpAccess rule;
        rule.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        rules << rule;
    }
    return rules;
}

namespace {

bool validAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part == QLatin1String("*"))
            continue;
        bool ok = false;
        const int value = part.toInt(&ok);
        // The signs are tested on their own because toInt takes "+5" as 5 and "-0" as 0, both
        // within the range. The length limit refuses padded numbers such as "0001".
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 || part.startsWith(QLatin1Char('+'))
            || part.startsWith(QLatin1Char('-')))
            return false;
    }
    return true;
}

// A user is read with no action; every other action writes users. A change is every signed-in
// user's too, of his own record and password ("Minu andmed"): the handler keeps him to his own.
DevServer::Access ownRecordOrUsers()
{
    return (DevServer::Access::writesOn({Data::ChangeAction}).forEveryone()
        | DevServer::Access::writesWhen(
            [](const Data::Request &request) { return request.action() != Data::NoAction; },
            [] {
                // Sample requests for which the condition above holds; the change is left out
                // because the first part already names it.
                QList<Data::Request> requests;
                for (int action : {Data::AddAction, Data::DeleteAction}) {
                    Data::Request request;
                    request.setAction(action);
                    requests << request;
                }
                return requests;
            }))
        .takes<Data::User>();
}

} // namespace

// Builds the register's XML answer for a personal code, first from the doctors of the practice and
// then from a short fixed list. An empty result means that nobody was found.
QByteArray registerEntry(Store &store, const QByteArray &personalCode)
{
    // Users without a personal code would otherwise match an empty question.
    if (personalCode.isEmpty())
        return QByteArray();
    struct Entry
    {
        QString first, last;
        QByteArray code;
        QStringList specialities;
    };
    Entry entry;
    bool found = false;
    for (const Data::User &user : store.users()) {
        if (user.ssid() == personalCode && Data::Rights::isDoctor(Data::Rights::writerOf(user))) {
            // A doctor without a licence gets a number made from the end of his code: 48001010005
            // gives "D10005". The loop goes on after a match, so the last of several doctors with
            // the same code counts.
            entry = {user.firstName(), user.lastName(), user.license().isEmpty() ? "D" + personalCode.right(5) : user.license(),
                     QStringList{user.param(QStringLiteral("speciality")).toString()}};
            found = true;
        }
    }
    // People the register knows who are no users of the practice yet.
    const struct
    {
        const char *code, *first, *last, *licence, *speciality;
    } people[] = {{"38001010009", "Uno", "Uus", "D23456", "E440"}, {"49001010001", "Aadu", "Aab", "D34567", "E430"}};
    for (const auto &person : people) {
        // The test of found gives the practice's own doctor precedence over a person of the fixed
        // list with the same code.
        if (!found && personalCode == person.code) {
            entry = {QString::fromUtf8(person.first), QString::fromUtf8(person.last), person.licence,
                     QStringList{QString::fromLatin1(person.speciality)}};
            found = true;
        }
    }
    if (!found)
        return QByteArray();
    // Upper case comes before the escaping: the other way round "&amp;" would become "&AMP;",
    // which XML does not know.
    QByteArray xml = "<registriisik><isikukood>" + personalCode + "</isikukood><eesnimi>"
        + entry.first.toUpper().toHtmlEscaped().toUtf8() + "</eesnimi><perenimi>"
        + entry.last.toUpper().toHtmlEscaped().toUtf8() + "</perenimi><registrikood>" + entry.code + "</registrikood>";
    for (const QString &speciality : entry.specialities) {
        // A user without a speciality yields a list with one empty text, which must not become an
        // empty element.
        if (!speciality.isEmpty())
            xml += "<erialad>" + speciality.toHtmlEscaped().toUtf8() + "</erialad>";
    }
    return xml + "</registriisik>";
}

// The whole list cut for one asker. Deleted users are not filtered out; their flag travels with
// them.
Data::UserList usersSeenBy(Store &store, const Data::User &asker)
{
    Data::UserList list;
    for (const Data::User &user : store.users())
        list << userSeenBy(user, asker);
    return list;
}

// Creates and fills the table itself if need be, so it does not depend on installUsers having run.
// Assistants marked deleted are included.
Data::AssistantList storedAssistants(Store &store)
{
    ensureAssistants(store);
    Data::AssistantList list;
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT record FROM assistants ORDER BY id"));
    while (query.next()) {
        Data::Assistant assistant;
        assistant.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        list << assistant;
    }
    return list;
}

// Call it after the handlers for the visit list and the code tables are installed, since it takes
// over one request type from each. The tables come first because the handlers query them without
// creating them.
void installUsers(DevServer &server)
{
    DevServer *self = &server;
    ensureExtras(*server.store());
    ensureAssistants(*server.store());
    ensureRules(*server.store());

    // Rules are written without an answer: a refused one is only logged, and the client's
    // re-read of the list shows it did not arrive.
    server.setHandler(Data::IpAccessType, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, nullptr, &writer))
            return;
        const Data::IpAccess rule = request.parameter(QStringLiteral("data")).value<Data::IpAccess>();
        // Tested before the rule is used, because value() turns a missing or foreign parameter
        // into a default rule without complaint.
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::IpAccess>());
        if (!missing.isEmpty()) {
            WriteChecks::refused(session, "users", missing);
            self->answer(session, refusal(request, missing));
            return;
        }
        if (!writesUsers(writer)) {
            qInfo().noquote() << QStringLiteral("users: IP rule refused from user %1").arg(writer.id());
            return;
        }
        QSqlQuery query(store.database());
        // Only the ssid matters for a delete, so it comes before the checks of the addresses.
        // Deleting a rule that does not exist changes nothing.
        if (request.action() == Data::DeleteAction) {
            query.prepare(QStringLiteral("DELETE FROM ipRules WHERE ssid = ?"));
            query.addBindValue(rule.ssid());
            query.exec();
            return;
        }
        // One bad address refuses the whole rule, so no partial list is stored. A single "*" has
        // to be let through here because validAddress wants four parts.
        for (const QString &address : rule.ipList()) {
            if (address != QLatin1String("*") && !validAddress(address)) {
                qInfo().noquote() << QStringLiteral("users: IP rule with a bad address refused");
                return;
            }
        }
        if (rule.ssid().isEmpty())
            return;
        // The new rule takes the place of the person's old one entirely; addresses and methods are
        // not merged.
        query.prepare(QStringLiteral("REPLACE INTO ipRules (ssid, record) VALUES (?, ?)"));
        query.addBindValue(rule.ssid());
        query.addBindValue(QJsonDocument(rule.toJson(Data::PlainJson).toObject()).toJson(QJsonDocument::Compact));
        query.exec();
    }, DevServer::Access::writes().takes<Data::IpAccess>());

    server.setHandler(Data::IpAccessListType, [self](ServerSession *session, const Data::Request &request) {
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, &request, &writer))
            return;
        // Unlike the writing of a rule, this request is answered when it is refused.
        if (!writesUsers(writer))
            return refuseUser(self, session, request, QStringLiteral("IP rules"));
        Data::Response answer = answerTo(request);
        answer.setData(QVariant::fromValue(storedIpRules(*self->store())));
        self->answer(session, answer);
    }, DevServer::Access::reads());

    server.setHandler(Data::IpInfoType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response answer = answerTo(request);
        QHostAddress peer = session->peerAddress();
        bool mapped = false;
        const quint32 v4 = peer.toIPv4Address(&mapped);
        answer.setParameter(QStringLiteral("ipv4"), mapped ? QHostAddress(v4).toString() : peer.toString());
        self->answer(session, answer);
    }, DevServer::Access::reads());

    server.setHandler(Data::AssistantType, [self](ServerSession *session, const Data::Request &request) {
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, &request, &writer))
            return;
        // The only check of the right on this path, as saveAssistant makes none.
        if (!writesUsers(writer))
            return refuseUser(self, session, request, QStringLiteral("no right to write assistants"));
        saveAssistant(self, session, request);
    }, DevServer::Access::writes());

    server.setHandler(Data::UserType, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, &request, &writer))
            return;
        if (writer.id() == 0)
            return refuseUser(self, session, request, QStringLiteral("not signed in"));
        if (request.action() == Data::NoAction) {
            // A missing "userId" reads as 0: an ordinary user is then refused because it is not
            // his id, and one who writes users is told there is no such user.
            const quint32 id = request.parameter(QStringLiteral("userId")).toUInt();
            if (id != writer.id() && !writesUsers(writer))
                return refuseUser(self, session, request, QStringLiteral("read of user %1").arg(id));
            const Data::User user = store.user(id);
            if (user.id() == 0)
                return refuseUser(self, session, request, QStringLiteral("no user %1").arg(id));
            // listedUser would strip the picture and the CV that this read is meant to deliver, so
            // only the password digest is cleared here.
            Data::User answered = withExtras(store, user);
            answered.setUserPwd(QByteArray());
            Data::Response answer = answerTo(request);
            answer.setData(QVariant::fromValue(answered));
            self->answer(session, answer);
            return;
        }
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::User>());
        if (!missing.isEmpty()) {
            qInfo().noquote() << QStringLiteral("users: refused from user %1: %2").arg(writer.id()).arg(missing);
            return self->answer(session, refusal(request, missing));
        }
        const Data::User sent = request.parameter(QStringLiteral("data")).value<Data::User>();
        // User 7 without the right who changes record 7 lands here; if he sends record 8, or any
        // other action, the next check refuses him. One who writes users goes through saveUser
        // even for himself.
        if (!writesUsers(writer) && request.action() == Data::ChangeAction && sent.id() == writer.id())
            return saveOwnUser(self, session, request, writer);
        if (!writesUsers(writer))
            return refuseUser(self, session, request, QStringLiteral("no right to write users"));
        saveUser(self, session, request, writer);
    }, ownRecordOrUsers());

    // A doctor's coming visits, asked before the doctor is deleted; the other questions of 25 (a
    // visit by id, a patient's visits) stay with the handler installed before.
    const DevServer::Handler earlierVisits = server.takeOver(Data::ClientAppointListType);
    server.setHandler(Data::ClientAppointListType, [self, earlierVisits](ServerSession *session, const Data::Request &request) {
        const QVariant doctor = request.parameter(QStringLiteral("doctorId"));
        // Without a "doctorId" the question belongs to the earlier handler. If there was none, the
        // request goes on and is refused below for the missing doctor.
        if (!doctor.isValid() && earlierVisits)
            return earlierVisits(session, request);
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, &request, &writer))
            return;
        if (!writesUsers(writer))
            return refuseUser(self, session, request, QStringLiteral("visit list"));
        if (!doctor.isValid())
            return refuseUser(self, session, request, QStringLiteral("visit list without a doctor"));
        const QDate from = request.parameter(QStringLiteral("fromDate")).toDate();
        // A missing limit reads as 0 and becomes 1; 500 becomes 100.
        const int limit = qBound(1, request.parameter(QStringLiteral("limit")).toInt(), 100);
        QList<quint8> excluded;
        const QVariant statuses = request.parameter(QStringLiteral("statusNotIn"));
        // Without a usable list nothing is excluded, and visits of every status count.
        if (statuses.canConvert<QList<quint8>>())
            excluded = statuses.value<QList<quint8>>();
        Store &store = *self->store();
        QSqlQuery query(store.database());
        query.prepare(QStringLiteral("SELECT id FROM appointments WHERE doctor = ? AND day >= ? AND deleted = 0 "
                                     "ORDER BY day, id"));
        query.addBindValue(doctor.toUInt());
        // The day is compared as ISO text, whose alphabetical order is that of the dates:
        // "2024-09-30" comes before "2024-10-01". Without a valid start date the list begins
        // today.
        query.addBindValue((from.isValid() ? from : QDate::currentDate()).toString(Qt::ISODate));
        Data::AppointList visits;
        if (query.exec()) {
            // The limit counts the visits kept, so it cannot go into the SQL: with a limit of 2
            // and the first two visits excluded by status, reading goes on to the third and
            // fourth.
            while (query.next() && visits.size() < limit) {
                const Data::Appoint visit = storedAppointment(store, query.value(0).toUInt());
                if (!excluded.contains(visit.appStatusId()))
                    visits << visit;
            }
        }
        Data::Response answer = answerTo(request);
        answer.setData(QVariant::fromValue(visits));
        self->answer(session, answer);
    }, DevServer::Access::reads() | server.accessOf(Data::ClientAppointListType));

    // The users of the store answer in place of the code tables' demo list.
    server.takeOver(Data::UserListType);
    // The asker is looked up for each request, so the personal codes in the list follow his
    // present right.
    server.setHandler(Data::UserListType, [self](ServerSession *session, const Data::Request &request) {
        Data::User asker;
        if (!WriteChecks::storedWriter(*self, session, &request, &asker))
            return;
        Data::Response answer = answerTo(request);
        answer.setData(QVariant::fromValue(usersSeenBy(*self->store(), asker)));
        self->answer(session, answer);
    }, DevServer::Access::reads());

    server.setHandler(Data::AuthFailCountResetType, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        Data::User writer;
        if (!WriteChecks::storedWriter(*self, session, nullptr, &writer))
            return;
        if (!writesUsers(writer)) {
            qInfo().noquote() << QStringLiteral("users: counter reset refused from user %1").arg(writer.id());
            return;
        }
        // An unknown or missing "userId" gives a user with id 0, and the request ends without a
        // trace.
        Data::User user = store.user(request.parameter(QStringLiteral("userId")).toUInt());
        if (user.id() == 0)
            return;
        // Only the counter is reset; the lock on the user stays as it is. No answer is sent, so
        // the push is how the clients learn of it.
        user.setParam(QStringLiteral("authFailCount"), 0);
        store.saveUser(user, QByteArray());
        pushUser(self, user);
    }, DevServer::Access::writes());
}
