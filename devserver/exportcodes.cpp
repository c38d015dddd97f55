/*
 * Keeps two code mappings in SQL tables of the server's store and answers the requests that read
 * and change them. A change to an export option passes the user's level, the record check, the
 * clash checks and then one SQL statement, whose result becomes the answer. Product codes are read
 * by request but changed by pushed price lists, which go to the handler registered earlier before
 * the mapping takes its part. Both tables must exist before a handler runs, so installing creates
 * them first, and so does the demo seeding.
 */
#include "devserver/exportcodes.h"

#include "data/records/exportoption.h"
#include "data/records/price.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QSqlQuery>

namespace {

// Installing and seeding both call this, in either order, and a store kept from an earlier run
// keeps its rows.
void ensureExportCodeTables(DevServer &server)
{
    QSqlQuery query(server.store()->database());
    // The key allows one code for each kind and user. It does not stop two users from having the
    // same code; codeHolder() looks for that before a write.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS exportOptions (type TEXT, zuvelo TEXT, other TEXT, "
                              "PRIMARY KEY (type, zuvelo))"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS serviceProducts (code TEXT PRIMARY KEY, subCode TEXT, name TEXT)"));
}

// Id 0 is a session nobody has signed in to, so it is turned away before the levels are looked at.
// The option handler and the pushed lists share this rule.
bool mayMapCodes(const Data::User &user)
{
    return user.id() != 0 && user.hasLevel(QString(), Data::User::ManagerLevel | Data::User::AdministratorLevel);
}

// Who else holds this code of the kind (empty: nobody).
QString codeHolder(DevServer &server, const Data::ExportOption &option)
{
    QSqlQuery query(server.store()->database());
    // The option's own row is left out, so saving a user's unchanged code is no clash. With the
    // demo rows, PRJ-TIINA asked for user 3 gives "2", and asked for user 2 gives an empty string.
    query.prepare(QStringLiteral("SELECT zuvelo FROM exportOptions WHERE type = ? AND other = ? AND zuvelo != ?"));
    query.addBindValue(QString::fromUtf8(option.m_type));
    query.addBindValue(option.m_other);
    query.addBindValue(option.m_zuvelo);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

// Looks by the key alone and ignores the code, because an add needs the row to be absent while a
// change or a deletion needs it present.
bool optionExists(DevServer &server, const Data::ExportOption &option)
{
    QSqlQuery query(server.store()->database());
    query.prepare(QStringLiteral("SELECT 1 FROM exportOptions WHERE type = ? AND zuvelo = ?"));
    query.addBindValue(QString::fromUtf8(option.m_type));
    query.addBindValue(option.m_zuvelo);
    return query.exec() && query.next();
}

// The reason travels as the answer's data, and only with a refusal; without one the failed status
// stands alone.
Data::Response exportAnswer(const Data::Request &request, bool ok, const QString &reason = QString())
{
    Data::Response answer = answerTo(request, ok ? Data::StatusSuccess : Data::StatusFailed);
    if (!ok && !reason.isEmpty())
        answer.setData(reason);
    return answer;
}

} // namespace

// The earlier push handler is fetched once, here, and captured by the new one. A handler
// registered after this call would therefore not be chained.
void installExportCodes(DevServer &server)
{
    ensureExportCodeTables(server);
    DevServer *self = &server;

    // The stored export codes answer in place of the money files' fixed list.
    server.takeOver(Data::ExportOptionsType);
    server.setHandler(Data::ExportOptionsType, [self](ServerSession *session, const Data::Request &request) {
        QSqlQuery query(self->store()->database());
        // Listing is answered before the level check, so it needs no manager. Everything below
        // this branch changes data.
        if (request.action() == Data::NoAction) {
            // Row order is the order of adding. A change updates the row in place, so a changed
            // code keeps its position in the list.
            query.prepare(QStringLiteral("SELECT type, zuvelo, other FROM exportOptions WHERE type = ? ORDER BY rowid"));
            query.addBindValue(request.parameter(QStringLiteral("fieldType")).toString());
            Data::ExportOptionList options;
            if (query.exec()) {
                while (query.next()) {
                    Data::ExportOption option;
                    option.m_type = query.value(0).toString().toUtf8();
                    option.m_zuvelo = query.value(1).toString();
                    option.m_other = query.value(2).toString();
                    options << option;
                }
            }
            self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(options)));
            return;
        }
        if (!mayMapCodes(session->user())) {
            self->answer(session, exportAnswer(request, false, QStringLiteral("Õigused puuduvad")));
            return;
        }
        // The check has to come before value(): a QVariant holding something else converts to a
        // default record, which would then be handled as if the client had sent it.
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::ExportOption>());
        if (!missing.isEmpty()) {
            self->answer(session, exportAnswer(request, false, missing));
            return;
        }
        const Data::ExportOption option = request.parameter(QStringLiteral("data")).value<Data::ExportOption>();
        const bool exists = optionExists(*self, option);
        switch (request.action()) {
        case Data::AddAction:
        case Data::ChangeAction: {
            const bool add = request.action() == Data::AddAction;
            // A code moving to another user may still be held by the user it leaves.
            const QString holder = codeHolder(*self, option);
            // Only an add may name the user a code leaves. Adding PRJ-TIINA for user 3 with
            // moveFrom "2" passes, because the holder is "2"; without moveFrom, or as a change, it
            // is refused. The insert does not touch the earlier holder's row, which needs its own
            // deletion.
            const QString moveFrom = request.parameter(QStringLiteral("moveFrom")).toString();
            // toUInt() gives 0 for text that is no number, so such a user is refused along with 0.
            // The existence test matters most for a change: an UPDATE that matches no row still
            // counts as executed and would be answered as a success.
            if (option.m_type.isEmpty() || option.m_zuvelo.toUInt() == 0 || option.m_other.trimmed().isEmpty()
                || (add ? exists : !exists) || (!holder.isEmpty() && !(add && holder == moveFrom))) {
                self->answer(session, exportAnswer(request, false));
                return;
            }
            // A doctor's code is a user's of the practice.
            const QString unknown = option.m_type == "doctorCode"
                ? WriteChecks::unknownReference(*self, {{"arst", WriteChecks::Named::User, option.m_zuvelo.toUInt()}})
                : QString();
            if (!unknown.isEmpty()) {
                self->answer(session, exportAnswer(request, false, unknown));
                return;
            }
            // The placeholders are positional. Both statements start with the same three values,
            // and the update alone needs the key a second time for its WHERE, so the order of the
            // binds below must follow the text.
            query.prepare(add ? QStringLiteral("INSERT INTO exportOptions (type, zuvelo, other) VALUES (?, ?, ?)")
                              : QStringLiteral("UPDATE exportOptions SET type = ?, zuvelo = ?, other = ? WHERE type = ? AND zuvelo = ?"));
            query.addBindValue(QString::fromUtf8(option.m_type));
            query.addBindValue(option.m_zuvelo);
            query.addBindValue(option.m_other);
            if (!add) {
                query.addBindValue(QString::fromUtf8(option.m_type));
                query.addBindValue(option.m_zuvelo);
            }
            self->answer(session, exportAnswer(request, query.exec()));
            return;
        }
        case Data::DeleteAction:
            query.prepare(QStringLiteral("DELETE FROM exportOptions WHERE type = ? AND zuvelo = ?"));
            query.addBindValue(QString::fromUtf8(option.m_type));
            query.addBindValue(option.m_zuvelo);
            // A DELETE that matches nothing also executes without error, so the earlier lookup
            // decides whether there was anything to delete; when there was not, the statement is
            // not run.
            self->answer(session, exportAnswer(request, exists && query.exec()));
            return;
        default:
            self->answer(session, exportAnswer(request, false));
            return;
        }
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::ExportOption>());

    server.setHandler(Data::ImportExportType, [self](ServerSession *session, const Data::Request &request) {
        if (request.parameter(QStringLiteral("dataType")).toString() != QLatin1String("serviceProduct")) {
            self->answer(session, exportAnswer(request, false));
            return;
        }
        // The map sorts by code, so the query needs no order of its own, and the code being the
        // primary key means no entry overwrites another.
        QVariantMap products;
        QSqlQuery query(self->store()->database());
        if (query.exec(QStringLiteral("SELECT code, subCode, name FROM serviceProducts"))) {
            while (query.next())
                products.insert(query.value(0).toString(), QVariantList{query.value(1).toString(), query.value(2).toString()});
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, products));
    }, DevServer::Access::reads());

    // Every pushed list is the money files' first (a price file's product units and service
    // products are kept there); the mapping's changes are then applied here.
    const DevServer::PushHandler pushedLists = server.takeOverPush(Data::ImportExportType);
    server.setPushHandler(Data::ImportExportType, [self, pushedLists](ServerSession *session, const Data::Response &record) {
        // What the imports push are price lists of something.
        const QString missing = WriteChecks::missingRecords<Data::PriceList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "imports", missing);
        // Runs after the record check but before the level check: a malformed list does not reach
        // the earlier handler, while a well-formed one does, whoever pushed it.
        if (pushedLists)
            pushedLists(session, record);
        // Lists of another kind, or from users who may not map codes, end here with the mapping
        // unchanged.
        if (!mayMapCodes(session->user()) || record.parameter(QStringLiteral("type")).toString() != QLatin1String("serviceProduct"))
            return;
        QSqlQuery query(self->store()->database());
        for (const Data::Price &price : record.data().value<Data::PriceList>()) {
            const QString code = QString::fromLatin1(price.code()).trimmed();
            if (code.isEmpty())
                continue;
            // Inside this switch "break" leads on to the exec() below, while "continue" moves to
            // the next price and runs nothing. A new case has to prepare its statement and bind
            // its values before it breaks.
            switch (record.action()) {
            case Data::AddAction:
                if (price.subCode().trimmed().isEmpty() || price.name().trimmed().isEmpty())
                    continue;
                // A code already mapped keeps its row: adding 7001 again with another product code
                // leaves T-100 in place. Replacing it takes a change.
                query.prepare(QStringLiteral("INSERT OR IGNORE INTO serviceProducts (code, subCode, name) VALUES (?, ?, ?)"));
                query.addBindValue(code);
                query.addBindValue(QString::fromLatin1(price.subCode()));
                query.addBindValue(price.name());
                break;
            case Data::ChangeAction:
                if (price.subCode().trimmed().isEmpty())
                    continue;
                // Only the product code is replaced; the stored name stays, so a change does not
                // need one. A code without a row matches nothing and is not added.
                query.prepare(QStringLiteral("UPDATE serviceProducts SET subCode = ? WHERE code = ?"));
                query.addBindValue(QString::fromLatin1(price.subCode()));
                query.addBindValue(code);
                break;
            case Data::DeleteAction:
                query.prepare(QStringLiteral("DELETE FROM serviceProducts WHERE code = ?"));
                query.addBindValue(code);
                break;
            default:
                continue;
            }
            // Each price is a statement of its own, so one that fails does not stop those after
            // it.
            query.exec();
        }
    }, CarriedRecord::of<Data::PriceList>());
}

// One guard covers both tables: any row in exportOptions means that nothing is seeded, product
// codes included.
void addExportCodesDemo(DevServer &server)
{
    ensureExportCodeTables(server);
    QSqlQuery query(server.store()->database());
    if (query.exec(QStringLiteral("SELECT count(*) FROM exportOptions")) && query.next() && query.value(0).toInt() > 0)
        return;
    // These inserts name no columns, so their values follow the column order in
    // ensureExportCodeTables(). The users are ids written as text, as the zuvelo column holds
    // them.
    query.exec(QStringLiteral("INSERT INTO exportOptions VALUES ('doctorCode', '2', 'PRJ-TIINA')"));
    query.exec(QStringLiteral("INSERT INTO exportOptions VALUES ('doctorCode', '3', 'PRJ-REIN')"));
    query.exec(QStringLiteral("INSERT INTO serviceProducts VALUES ('7001', 'T-100', 'Läbivaatus')"));
    query.exec(QStringLiteral("INSERT INTO serviceProducts VALUES ('7010', 'T-210', 'Plomm')"));
    query.exec(QStringLiteral("INSERT INTO serviceProducts VALUES ('9999', 'T-999', 'Vana teenus')"));
}
