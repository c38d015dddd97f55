/*
 * Keeps the ids of the users who hold ordering rights and replaces them whole when a permitted
 * user pushes a new list. Installing creates the tables and registers the push handler. The
 * handler checks the sender, the record and each named user before it touches the table, so a
 * refused push changes nothing. Reading goes through storedOrderingRights.
 */
#include "devserver/orderingrights.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QSqlQuery>

namespace {

// User 2 is the starting holder. The separate marker table remembers that this was done, so a list
// later emptied by a push stays empty instead of getting user 2 back.
void createRightsTable(DevServer &server)
{
    QSqlQuery query(server.store()->database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS orderingRights (userId INTEGER PRIMARY KEY)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS orderingRightsSeeded (done INTEGER)"));
    if (query.exec(QStringLiteral("SELECT 1 FROM orderingRightsSeeded")) && query.next())
        return;
    query.exec(QStringLiteral("INSERT INTO orderingRights VALUES (2)"));
    query.exec(QStringLiteral("INSERT INTO orderingRightsSeeded VALUES (1)"));
}
} // namespace

// The users returned have only their id set here, lowest id first.
Data::UserList storedOrderingRights(DevServer &server)
{
    createRightsTable(server);
    Data::UserList users;
    QSqlQuery query(server.store()->database());
    query.exec(QStringLiteral("SELECT userId FROM orderingRights ORDER BY userId"));
    while (query.next()) {
        Data::User user;
        user.setId(query.value(0).toUInt());
        users.append(user);
    }
    return users;
}

void installOrderingRights(DevServer &server)
{
    createRightsTable(server);
    DevServer *self = &server;
    server.setPushHandler(Data::CitoUserRightsType, [self](ServerSession *session, const Data::Response &record) {
        if (!Data::Rights::mayGrantOrderingRights(Data::Rights::writerOf(session->user()))) {
            qWarning("ordering rights: a push of user %u without the right refused", unsigned(session->user().id()));
            return;
        }
        // An empty list is accepted: it takes the right away from everyone.
        const QString missing = WriteChecks::missingRecords<Data::UserList>(record.data(), WriteChecks::EmptyList::Allowed);
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "ordering rights", missing);
        const Data::UserList users = record.data().value<Data::UserList>();
        // The list replaces the stored one whole: one user the server does not hold refuses it all.
        for (const Data::User &user : users) {
            const QString unknown = WriteChecks::unknownReference(*self, {{"kasutaja", WriteChecks::Named::User, quint32(user.id())}});
            if (!unknown.isEmpty())
                return WriteChecks::refused(session, "ordering rights", unknown);
        }
        QSqlDatabase db = self->store()->database();
        // Delete and inserts share one transaction, so the emptied table is not committed on its
        // own.
        self->store()->transaction();
        QSqlQuery query(db);
        query.exec(QStringLiteral("DELETE FROM orderingRights"));
        // A user named twice is kept once: 5, 5, 7 leaves rows 5 and 7, the repeat being ignored
        // by the primary key.
        query.prepare(QStringLiteral("INSERT OR IGNORE INTO orderingRights VALUES (?)"));
        for (const Data::User &user : users) {
            query.addBindValue(uint(user.id()));
            query.exec();
        }
        self->store()->commit();
    }, CarriedRecord::of<Data::UserList>());
}
