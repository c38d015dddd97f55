// The cache database's schema version and the stamps the refresh may reuse.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"

// Checks against an SQLite cache file which tables and time stamps live through a start of the
// program. The version tests fill the file, set user_version, reopen it and call
// CreateTables::checkSchemaVersion, then look at what is left; one of them does this while a
// second connection holds the file locked. The stamp test writes rows to tableStatus and reads
// them back through timeStamps of a newly built CreateTables. Each test makes a CacheDatabase of
// its own, so no tables carry over between them.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void versionCheck_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("kept");
        QTest::newRow("new file") << 0 << false;
        // Only an exact match keeps the tables. 260809 and 260811 are both wiped, so a step back
        // to an earlier build starts as empty as a step forward.
        QTest::newRow("older build") << 260809 << false;
        QTest::newRow("this build") << 260810 << true;
        QTest::newRow("newer build") << 260811 << false;
    }

    void versionCheck()
    {
        QFETCH(int, version);
        QFETCH(bool, kept);
        CacheDatabase cache;
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE RhkList (rhkID INT PRIMARY KEY, name CHAR)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE INDEX rhkItem ON RhkList (name)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE tableStatus (tableName CHAR, timeStamp CHAR)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkList VALUES(1, 'A00')")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("PRAGMA user_version=%1").arg(version)));
        cache.reopen();

        CreateTables::checkSchemaVersion();

        QCOMPARE(CacheDatabase::scalar(QStringLiteral("PRAGMA user_version")).toInt(), 260810);
        QCOMPARE(CacheDatabase::hasTable(QStringLiteral("RhkList")), kept);
        // rhkItem is an index, so hasTable has to answer for index names as well, or the kept row
        // would fail here.
        QCOMPARE(CacheDatabase::hasTable(QStringLiteral("rhkItem")), kept);
        QCOMPARE(CacheDatabase::hasTable(QStringLiteral("tableStatus")), kept);
        if (kept)
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT name FROM RhkList")).toString(), QStringLiteral("A00"));
        else
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt(), 0);

        // The schema now belongs to this build: the next start keeps what it finds.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE CountryList (id INT)")));
        cache.reopen();
        CreateTables::checkSchemaVersion();
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("CountryList")));
    }

    // Another program holding the file locked keeps the wipe from running: the old tables would
    // survive under the new version, so the file is made anew instead.
    void wipeThatDoesNotTakeMakesTheFileAnew()
    {
        CacheDatabase cache;
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE RhkList (rhkID INT PRIMARY KEY, name CHAR)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("PRAGMA user_version=260809")));
        // With no busy timeout a statement that meets the lock fails at once; otherwise the driver
        // would wait before giving up.
        cache.reopen(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        {
            // The inner block destroys locker and its query before removeDatabase, which Qt wants
            // called only when no object still uses the connection.
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(cache.file);
            locker.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // Proves the lock works before the real check: even a plain read of the schema fails
            // now.
            QVERIFY(!CacheDatabase::exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));

            // ignoreMessage also fails the test when the warning never comes, so this line checks
            // that the fallback path was taken.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("schema wipe did not take")));
            CreateTables::checkSchemaVersion();

            // The lock is still held here, so a read that succeeds must come from a file other
            // than the locked one.
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("PRAGMA user_version")).toInt(), 260810);
            QVERIFY(!CacheDatabase::hasTable(QStringLiteral("RhkList")));
            // temp_store belongs to the connection and not to the file, so it has to be set again
            // after the switch; 2 keeps temporary tables in memory.
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("PRAGMA temp_store")).toInt(), 2);
            lock.exec(QStringLiteral("ROLLBACK"));
            locker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        // The new file is the one the next start opens.
        cache.reopen();
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("PRAGMA user_version")).toInt(), 260810);
        QVERIFY(!CacheDatabase::hasTable(QStringLiteral("RhkList")));
    }

    // Only stamps of tables still on disk are sent again; temporary tables, dropped tables and
    // names that are no table are fetched whole.
    void storedStampsOfPersistentTablesOnly()
    {
        CacheDatabase cache;
        CreateTables::checkSchemaVersion();
        FakeCacheHost host;
        { CreateTables first(&host); }
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE CountryList (id INT)")));
        // A temporary table ends with its connection, so its stamp would outlive the rows it
        // describes.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE PriceList (id INT)")));
        const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7, 9, 120));
        QSqlQuery insert;
        QVERIFY(insert.prepare(QStringLiteral("REPLACE INTO tableStatus ('tableName','timeStamp') VALUES(?,?)")));
        for (const char *name : {"CountryList", "PriceList", "toothParameters", "appTypes"}) {
            insert.bindValue(0, QString::fromLatin1(name));
            insert.bindValue(1, stamp);
            QVERIFY(insert.exec());
        }

        // A second object is built because the stamps were written after the first one was made.
        CreateTables tables(&host);
        QCOMPARE(tables.timeStamps().keys(), QStringList{QStringLiteral("CountryList")});
        QCOMPARE(tables.timeStamps().value(QStringLiteral("CountryList")), stamp);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
