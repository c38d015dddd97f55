// Who may order from the supplier: the ordering rights of the practice's users, mirrored from
// answer 176 into a temporary table for the login's lifetime.

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "data/records/user.h"

bool CreateTables::ensureCitoUserRightsTable()
{
    QSqlQuery query;
    return query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS CitoUserRights (`userId` INTEGER PRIMARY KEY, name CHAR, groupId CHAR)"));
}

bool CreateTables::orderingRightRow(uint userId, QString *name, QString *role)
{
    QSqlQuery local;
    local.prepare(QStringLiteral("SELECT id, lastName, firstName, groupId FROM DoctorList WHERE id=? LIMIT 1"));
    local.addBindValue(userId);
    if (!local.exec() || !local.next() || local.value(0).toUInt() == 0)
        return false;
    *name = QStringLiteral("%1 %2").arg(local.value(1).toString(), local.value(2).toString());
    *role = (local.value(3).toInt() & 2) ? tr("arst") : tr("registraator");
    return true;
}

bool CreateTables::createCitoUserRightsTable(const Data::Response &response, bool keepUnknownUsers)
{
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    ensureCitoUserRightsTable();
    QSqlQuery query;
    // Emptied even when the answer carries nothing, so no earlier login's rights outlive it.
    query.exec(QStringLiteral("DELETE FROM CitoUserRights"));
    bool ok = true;
    if (!response.data().isNull()) {
        // Names and role come from the practice's own user list.
        query.prepare(QStringLiteral("INSERT OR IGNORE INTO CitoUserRights(userId,name,groupId) VALUES(?,?,?)"));
        for (const Data::User &user : response.data().value<Data::UserList>()) {
            QString name;
            QString role;
            if (!orderingRightRow(uint(user.id()), &name, &role)) {
                if (!keepUnknownUsers || user.id() == 0)
                    continue;
                name = tr("Kasutaja %1").arg(uint(user.id()));
            }
            query.bindValue(0, uint(user.id()));
            query.bindValue(1, name);
            query.bindValue(2, role);
            if (!query.exec()) {
                CacheSql::logFailed(Q_FUNC_INFO, query);
                ok = false;
            }
        }
    }
    return db.commit() && ok;
}

bool CreateTables::hasOrderingRight(uint userId)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT 1 FROM CitoUserRights WHERE userId=? LIMIT 1"));
    query.addBindValue(userId);
    return query.exec() && query.next();
}
