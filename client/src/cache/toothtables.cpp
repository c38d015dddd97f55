// The treatment card's working tables (chart states, treatment entries), the materials
// catalogue and the user's favourite tooth actions. All temporary.

#include "client/src/cache/cachehost.h"
#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "data/records/material.h"
#include "data/records/toothactions.h"
#include "data/records/user.h"

// Creates the two chart tables with their indexes and deletes nothing, so it can be called again
// while they hold data.
void CreateTables::createToothImageStructure()
{
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS toothImageData (`patientID` UINT(8) NOT NULL, `appID` UINT(8) NOT NULL, "
        "`appDoc` UINT(4) NOT NULL, `appDateTime` DATETIME NOT NULL, `typeID` UTINYINT(1) NOT NULL, "
        "`objectID` UTINYINT(2) NOT NULL, `toothID` UTINYINT(2) NOT NULL, `actionGroupID` UTINYINT(2) NOT NULL, "
        "`sideID` UTINYINT(2) NOT NULL, `actionID` UTINYINT(2) NOT NULL)"));
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS toothImageAdditional (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
        "`patientID` UINT(8) NOT NULL, `appID` UINT(8) NOT NULL, `appDateTime` DATETIME NOT NULL, "
        "`objectID` UTINYINT(2) NOT NULL, `toothID` UTINYINT(2) NOT NULL, `actionID` CHAR(10) NOT NULL, "
        "`actionValue` VARCHAR(255))"));
    // Allows one row per patient, appointment, type, object, action group and side. The action
    // itself is not in the key: a second action of the same group on the same side collides with
    // the first, so a writer has to replace it.
    query.exec(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS uniqueToothSideValueIndex ON toothImageData "
        "(`patientID`, `appID`, `typeID`, `objectID`, `actionGroupID`, `sideID`)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS dateTime ON toothImageData (appDateTime)"));
    // Here the action is part of the key: an object has one value for each action within an
    // appointment, whatever its toothID.
    query.exec(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS uniqueToothActionIDIndex ON toothImageAdditional "
        "(`patientID`, `appID`, `objectID`, `actionID`)"));
}

// Creates the treatment entries and their detail rows. A failed creation is only logged and the
// next statement still runs, so the caller gets no sign of it.
void CreateTables::createVisitTable()
{
    QSqlQuery query;
    // The database numbers tmpID itself, so an entry has a key of its own even while `id` is still
    // at its default of 0.
    if (!query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS toothVisitMasterData (`tmpID` INTEGER PRIMARY KEY AUTOINCREMENT, "
            "`id` INT DEFAULT '0', `appointID` INT, `appointDate` INT UNSIGNED, `appointDoctor` INT, "
            "`appointType` INT, `toothID` UTINYINT(2), `objectID` UTINYINT(2), `rhkID` CHAR(8), "
            "`rhkDesc` VARCHAR(100), `comment` TEXT, `save` UTINYINT(1) DEFAULT '0', `deleted` UTINYINT(1) DEFAULT '0', "
            "`appointProfile` CHAR(3) DEFAULT NULL, `createdBy` INT DEFAULT NULL, `createdTime` INT DEFAULT NULL, "
            "`patientID` INT, `well` UTINYINT(1) DEFAULT '0', `assistant` SMALLINT(5) DEFAULT '0', "
            "`params` CHAR(128), `commentC` TEXT, `commentA` TEXT, `commentO` TEXT, `appointStart` INT UNSIGNED)")))
        CacheSql::logFailed(Q_FUNC_INFO, query);
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS visitDataMasterAppointId ON toothVisitMasterData (appointID)"));
    // The detail rows point to their entry through masterId, and a row written without a quantity
    // counts as 1.
    if (!query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS toothVisitData (`tmpID` INTEGER PRIMARY KEY AUTOINCREMENT, "
            "`masterId` INT, `code` VARCHAR(255), `dataType` UTINYINT(1) DEFAULT '0', `save` UTINYINT(1) DEFAULT '0', "
            "`deleted` UTINYINT(1) DEFAULT '0', `groupType` UTINYINT(3) DEFAULT '0', `patientID` INT, "
            "`desc` VARCHAR(128) DEFAULT NULL, `qty` DOUBLE DEFAULT '1', `params` CHAR(128))")))
        CacheSql::logFailed(Q_FUNC_INFO, query);
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS visitDataMasterId ON toothVisitData (masterId)"));
}

// Creates the catalogue tables without touching their contents. They have no unique key, so
// filling them twice without the delete in createMaterialList would double the rows.
void CreateTables::createMaterialTables()
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS Materials (`id` INTEGER, `code` VARCHAR(255), `description` VARCHAR(64), "
            "`alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), `isCito` INTEGER NOT NULL)")))
        CacheSql::logFailed(Q_FUNC_INFO, query);
    // Holds one row per pair, since a material can belong to several visit types and a visit type
    // to many materials.
    if (!query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))")))
        CacheSql::logFailed(Q_FUNC_INFO, query);
}

// Replaces the catalogue, or keeps it when the answer says that nothing changed. Both ways end in
// finishStamped, which gets the answer and whether the work succeeded.
bool CreateTables::createMaterialList(const Data::Response &response)
{
    // Comes before the check for an unchanged answer, so that queries find the tables in that case
    // too.
    createMaterialTables();
    // Two query objects, because both prepared statements are needed in turn for each material; a
    // single one would have to be prepared again every time.
    QSqlQuery materials, byVisitType;
    if (isUnchanged(response.data()))
        return finishStamped(response, true);

    QSqlDatabase db = CacheSql::database();
    db.transaction();
    // Both deletes belong to the transaction of the inserts, so the commit brings the old rows'
    // removal and the new rows together.
    materials.exec(QStringLiteral("DELETE FROM Materials"));
    byVisitType.exec(QStringLiteral("DELETE FROM Materials_byVisitType"));
    bool ok = materials.prepare(QStringLiteral(
        "INSERT INTO Materials (`id`,`code`,`description`,`alias`,`rate`,`unit`,`isCito`) VALUES(?,?,?,?,?,?,?)"));
    // The prepare stands before && so that it runs even when the first one failed.
    ok = byVisitType.prepare(QStringLiteral("INSERT INTO Materials_byVisitType (`visitType`,`code`) VALUES(?,?)")) && ok;
    for (const Data::Material &material : response.data().value<Data::MaterialList>()) {
        // Converted once and used in both tables, so that the code has the same text form on each
        // side of a join.
        const QString code = QString::fromUtf8(material.code());
        materials.bindValue(0, uint(material.id()));
        materials.bindValue(1, code);
        materials.bindValue(2, material.description());
        materials.bindValue(3, material.alias());
        materials.bindValue(4, material.rate());
        materials.bindValue(5, material.unit());
        materials.bindValue(6, material.cito() ? 1 : 0);
        ok = materials.exec() && ok;
        const QSet<quint8> workTypes = material.workTypes();
        // A material without work types is in the catalogue but has no row by visit type, so a
        // join over that table does not return it.
        if (workTypes.isEmpty())
            continue;
        // Bound values stay in place between exec calls, so the code is set once and only the
        // visit type changes: types 1 and 3 give the rows (1, code) and (3, code).
        byVisitType.bindValue(1, code);
        for (quint8 visitType : workTypes) {
            byVisitType.bindValue(0, int(visitType));
            ok = byVisitType.exec() && ok;
        }
    }
    // The commit is evaluated first and closes the transaction even after a failed row; the stamp
    // step then learns of either failure.
    return finishStamped(response, db.commit() && ok);
}

// Rebuilds the favourites in one transaction. Without a host the rows are filed under user 0.
bool CreateTables::createToothActionsFavoritesList(const Data::Response &response)
{
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS ToothActionsFavorites (`cBy` smallint(5) DEFAULT NULL, "
        "`toothActionGroup` tinyint(1) DEFAULT NULL, `toothActionId` tinyint(2) DEFAULT NULL, "
        "`favorite` tinyint(1) DEFAULT NULL)"));
    // The whole table goes, not just one user's rows, so after a change of login nothing of the
    // previous user remains.
    query.exec(QStringLiteral("DELETE FROM ToothActionsFavorites"));
    // The answer names the signed-in user's favourites; the user is the one of this session.
    const int user = m_host ? int(m_host->user().id()) : 0;
    // No columns are named, so the four values follow the order of the CREATE statement: user,
    // group, action, favourite mark.
    bool ok = query.prepare(QStringLiteral("INSERT INTO ToothActionsFavorites VALUES(?,?,?,?)"));
    for (const Data::ToothActionsFavorite &favorite : response.data().value<Data::ToothActionsFavoritesList>()) {
        query.bindValue(0, user);
        query.bindValue(1, favorite.actionGroup());
        query.bindValue(2, favorite.actionId());
        query.bindValue(3, favorite.value());
        ok = query.exec() && ok;
    }
    return db.commit() && ok;
}
