// The user's favourite phrases, the online-booking reasons and the X-ray rooms: one temporary
// table each, refilled from one answer.

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "data/records/favorites.h"
#include "data/records/hpappreason.h"
#include "data/records/xrayrooms.h"

namespace {
// Makes a missing language a database null, while a text that is present but empty stays an empty
// text.
QVariant textOrNull(const QMap<QByteArray, QString> &texts, const QByteArray &key)
{
    return texts.contains(key) ? QVariant(texts.value(key)) : QVariant(QVariant::String);
}
} // namespace

bool CreateTables::createFavoriteList(const Data::Response &response)
{
    // An unchanged answer counts as success and leaves the table as the last refill made it.
    if (isUnchanged(response.data()))
        return true;
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    QSqlQuery query;
    // The insert below names neither localId nor altered, so SQLite numbers the rows and altered
    // starts at 0. With AUTOINCREMENT the numbers go on after a DELETE: once three rows have had 1
    // to 3, the next refill starts at 4.
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS favoriteList (localId INTEGER PRIMARY KEY AUTOINCREMENT, "
        "id INTEGER UNSIGNED, typeId UTINYINT(4) NOT NULL, alias VARCHAR(31) NULL, text VARCHAR(255) NOT NULL, "
        "forder USMALLINT(6) NOT NULL DEFAULT 0, altered TINYINT(1) NOT NULL DEFAULT 0)"));
    query.exec(QStringLiteral("DELETE FROM favoriteList"));
    bool ok = query.prepare(QStringLiteral("INSERT INTO favoriteList(id,typeId,alias,text,forder) VALUES(?,?,?,?,?)"));
    for (const Data::Favorites &favorite : response.data().value<Data::FavoritesList>()) {
        query.bindValue(0, uint(favorite.id()));
        query.bindValue(1, int(favorite.typeId()));
        query.bindValue(2, favorite.alias());
        query.bindValue(3, favorite.text());
        query.bindValue(4, int(favorite.order()));
        // exec() stands before ok, so a failed row does not keep the later ones from being tried.
        ok = query.exec() && ok;
    }
    // commit() stands first and runs even after a failed row: the rows that worked are kept, and
    // the caller still gets false.
    return db.commit() && ok;
}

// Refills the reasons on each call, without the test for an unchanged answer that the favourites
// have.
bool CreateTables::createHPAppReasonsList(const Data::Response &response)
{
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS hpAppReasons (`global` TINYINT(1) NOT NULL DEFAULT '0', "
        "`reasonID` INTEGER PRIMARY KEY NOT NULL, `name` VARCHAR(64) NOT NULL, `nameEn` VARCHAR(64) DEFAULT NULL, "
        "`nameRu` VARCHAR(64) DEFAULT NULL, `nameFi` VARCHAR(64) DEFAULT NULL, `length` SMALLINT(5) NOT NULL, "
        "`notifyDoctor` TINYINT(1) NOT NULL DEFAULT '0', `notifyRegistrar` TINYINT(1) NOT NULL DEFAULT '0', "
        "`profiles` VARCHAR(50) DEFAULT '', `sorting` VARCHAR(128) NOT NULL, `params` VARCHAR(128) DEFAULT '')"));
    query.exec(QStringLiteral("DELETE FROM hpAppReasons"));
    // Names no columns, so the twelve values follow the order in CREATE TABLE. A change to the
    // table has to be matched here and in the positions bound below.
    bool ok = query.prepare(QStringLiteral("INSERT INTO hpAppReasons VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::HPAppReason &reason : response.data().value<Data::HPAppReasonList>()) {
        const int global = reason.local() ? 1 : 0;
        const int id = int(quint16(reason.id()));
        const QMap<QByteArray, QString> names = reason.languages();
        const QStringList profiles = reason.profiles();
        query.bindValue(0, global);
        query.bindValue(1, id);
        // The column name does not accept null, so a reason without an "et" text fails to insert,
        // is logged and makes the result false.
        query.bindValue(2, textOrNull(names, "et"));
        query.bindValue(3, textOrNull(names, "en"));
        query.bindValue(4, textOrNull(names, "ru"));
        query.bindValue(5, textOrNull(names, "fi"));
        query.bindValue(6, int(reason.length()));
        query.bindValue(7, int(reason.notifyDoctor()));
        query.bindValue(8, int(reason.notifyRegistrar()));
        // Profiles 3 and 5 become "3,5". Without profiles a null is stored; the column's default
        // of an empty text applies only when no value is given.
        query.bindValue(9, profiles.isEmpty() ? QVariant(QVariant::String) : QVariant(profiles.join(QLatin1Char(','))));
        // Joins two texts rather than adding numbers: 1 and 42 give "142". Compared as text, the
        // keys that start with 0 come before those that start with 1.
        query.bindValue(10, QString::number(global) + QString::number(id));
        query.bindValue(11, reason.param().toQuery());
        if (!query.exec()) {
            CacheSql::logFailed(Q_FUNC_INFO, query);
            ok = false;
        }
    }
    return db.commit() && ok;
}

// Drops the table and builds it anew instead of emptying it, and uses no transaction of its own.
// If either step fails it returns before inserting; a failed row later only turns the result to
// false.
bool CreateTables::createXRayUnitRoomsTable(const Data::Response &response)
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("DROP TABLE IF EXISTS `xrayUnitRooms`")))
        return false;
    if (!query.exec(QStringLiteral("CREATE TEMPORARY TABLE `xrayUnitRooms` (id INT PRIMARY KEY, cTime TIMESTAMP, "
                                   "YksusId INT, YksusNimi TEXT, RuumId INT, RuumNimetus TEXT, RuumNumber INT)")))
        return false;
    bool ok = query.prepare(QStringLiteral(
        "INSERT INTO `xrayUnitRooms` (`id`,`cTime`,`YksusId`,`YksusNimi`,`RuumId`,`RuumNimetus`,`RuumNumber`) "
        "VALUES(:id,:ctime,:yid,:ynimi,:rid,:rnimi,:rnum)"));
    for (const Data::XRayRooms &room : response.data().value<Data::XRayRoomsList>()) {
        query.bindValue(QStringLiteral(":id"), room.xrayroomId());
        // Written as year, month, day and time with leading zeros, so that comparing the texts
        // also compares the times.
        query.bindValue(QStringLiteral(":ctime"), room.ctime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        query.bindValue(QStringLiteral(":yid"), room.yksusId());
        query.bindValue(QStringLiteral(":ynimi"), room.yksusNimi());
        query.bindValue(QStringLiteral(":rid"), room.ruumId());
        query.bindValue(QStringLiteral(":rnimi"), room.ruumNimi());
        query.bindValue(QStringLiteral(":rnum"), room.ruumNum());
        ok = query.exec() && ok;
    }
    return ok;
}
