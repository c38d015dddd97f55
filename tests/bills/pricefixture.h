/*
 * Builds temporary SQLite tables and seeds them with price data, through small functions that pass
 * their SQL to one shared helper on the default database connection. That connection must be open,
 * and the tables created on it, before a row is seeded. Rows refer to one another by plain values
 * such as code and master number, with no foreign keys, so they can be seeded in any order. A
 * failed insert shows as a warning in the log.
 */
#pragma once

// The cached price tables as the code-table refresh makes them, seeded row by row: codes,
// clinic prices by master, visit-type links, masters and clinics.

#include "client/src/cache/clinicmodels.h"
#include "tests/cache/cachetesthost.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace PriceFixture {

// Binds values to the question marks by position, starting at 0. False means the prepare or the
// run failed, logged with the SQL text.
inline bool exec(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query;
    if (!query.prepare(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// Can be called again on the same connection: existing tables stay, and so do their rows.
inline void createTables()
{
    exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS PriceList (`tmpId` INTEGER PRIMARY KEY AUTOINCREMENT, "
        "`id` INT UNSIGNED DEFAULT '0', `type` USMALLINT(4) NOT NULL, `cat` USMALLINT(4) DEFAULT '0', "
        "`subCat` USMALLINT(4) DEFAULT '0', `code` VARCHAR(16) DEFAULT '0', `name` VARCHAR(50) DEFAULT '', "
        "`sideCount` UTINYINT(1) DEFAULT '0', `deleted` tinyint(1) DEFAULT '0', `itemChanged` tinyint(1) DEFAULT '0', "
        "`subCode` VARCHAR(16) DEFAULT NULL, `HKType` INT UNSIGNED DEFAULT '0')"));
    exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS PriceListClinic (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
        "`masterId` USMALLINT(4) DEFAULT '0', `code` VARCHAR(16) NOT NULL, `clinicId` TINYINT(4) NOT NULL, "
        "`price` REAL NULL, `vat` REAL NULL)"));
    // Keeps one price per master, code and clinic; the REPLACE in price() depends on this index to
    // overwrite instead of adding a row.
    exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS CodeClinic ON PriceListClinic (`masterId`, `code`, `clinicId`)"));
    exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS PriceListVisitTypes (`code` VARCHAR(16) NOT NULL, "
                        "`visitTypeID` UTINYINT(3) NOT NULL)"));
    exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS PriceListMaster (`id` INT UNSIGNED PRIMARY KEY, "
                        "`validFrom` INT UNSIGNED NOT NULL, `sign` VARCHAR(50), `comment` VARCHAR(255), "
                        "`link` VARCHAR(128), `coef` VARCHAR(5), `imported` INT UNSIGNED NOT NULL)"));
    exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS visitTypes (code VARCHAR(5), desc1 VARCHAR(30), "
                        "desc2 VARCHAR(30), desc3 VARCHAR(30), desc4 VARCHAR(30), desc5 VARCHAR(30))"));
}

// One row of PriceList; its tmpId.
inline int code(int type, int cat, int subCat, const QString &code, const QString &name, int hkType = 0,
                const QString &subCode = QString(), int sideCount = 0, int id = 0)
{
    exec(QStringLiteral("INSERT INTO PriceList (id,type,cat,subCat,code,name,sideCount,subCode,HKType) "
                        "VALUES(?,?,?,?,?,?,?,?,?)"),
         {id, type, cat, subCat, code, name, sideCount, subCode.isNull() ? QVariant(QString()) : subCode, hkType});
    // tmpId is an INTEGER PRIMARY KEY, hence SQLite's rowid, so this reads the new row's key.
    // Another insert on the connection in between would change the answer.
    QSqlQuery query(QStringLiteral("SELECT last_insert_rowid()"));
    return query.next() ? query.value(0).toInt() : 0;
}

// Seeding clinic 2 at 10 and then at 20, for the same master and code, leaves one row at 20.
// Without a vat the column is NULL.
inline void price(int master, const QString &code, int clinic, double price, const QVariant &vat = QVariant())
{
    exec(QStringLiteral("REPLACE INTO PriceListClinic (masterId,code,clinicId,price,vat) VALUES(?,?,?,?,?)"),
         {master, code, clinic, price, vat});
}

// No index guards this table, so linking the same pair twice gives two rows.
inline void link(const QString &code, int visitType)
{
    exec(QStringLiteral("INSERT INTO PriceListVisitTypes VALUES(?,?)"), {code, visitType});
}

// validFrom is stored as a Julian day number: 9 March 2024 becomes 2460379.
inline void master(int id, const QDate &validFrom, const QString &coef)
{
    exec(QStringLiteral("INSERT INTO PriceListMaster VALUES(?,?,'','','',?,0)"), {id, validFrom.toJulianDay(), coef});
}

// The order goes into desc3 and the group into desc5, both as text; group 0 leaves desc5 NULL.
inline void visitType(int code, const QString &name, int order, int group = 0)
{
    exec(QStringLiteral("INSERT INTO visitTypes (code,desc1,desc3,desc5) VALUES(?,?,?,?)"),
         {code, name, QString::number(order), group ? QString::number(group) : QString()});
}

} // namespace PriceFixture
