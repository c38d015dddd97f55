// The package of generic code tables (request 24), countries and favourite diagnoses.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/country.h"
#include "data/records/region.h"
#include "data/records/tables.h"
#include "tests/cache/cachetesthost.h"

namespace {

// The stamp has a part below one second, 10 ms, so a store that cut it to whole seconds would fail
// the comparisons.
const QDateTime TablesStamp(QDate(2025, 5, 6), QTime(7, 8, 9, 10));

// Cells are keyed by their position from 0, the form in which tables without column names arrive.
// An empty rows argument gives a table with a name and a stamp but no rows, which
// emptyTableDroppedAndAskedWhole needs.
Data::Tables codeTable(const QByteArray &name, const QList<QStringList> &rows)
{
    Data::Tables table;
    table.setTable(name);
    table.setTimeStamp(TablesStamp);
    Data::Tables::RowList list;
    for (const QStringList &cells : rows) {
        Data::Tables::Row row;
        for (int i = 0; i < cells.size(); ++i)
            row.insert(i, cells.at(i));
        list << row;
    }
    table.setList(list);
    return table;
}

Data::Response packageAnswer(const Data::TablesList &tables)
{
    return answer(24, QVariant::fromValue(tables));
}

QStringList columnsOf(const QString &table)
{
    QStringList columns;
    for (const QVariantList &row : CacheDatabase::rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        columns << row.at(1).toString() + QLatin1Char(' ') + row.at(2).toString();
    return columns;
}

} // namespace

// CreateTables keeps a pointer to the host, so tests that need one declare the cache, the host and
// then the tables, which are destroyed in reverse. The answers are passed in directly, and
// host.written holds the requests that were sent.
class TestCodeTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void codeTableFromNumberedRows()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        QVERIFY(tables.createDefaultTables(packageAnswer({codeTable("appTypes", {{"1", "Esmane", "30"}, {"2", "Korduv", "20"}})})));

        // The columns are named by position: cell 0 becomes code, the cells after it desc1, desc2
        // and so on, so three cells make three columns.
        QCOMPARE(columnsOf(QStringLiteral("appTypes")),
                 (QStringList{"code VARCHAR(5)", "desc1 VARCHAR(30)", "desc2 VARCHAR(30)"}));
        const QList<QVariantList> rows = CacheDatabase::rows(
            QStringLiteral("SELECT code, desc1, desc2, typeof(code), typeof(desc2) FROM appTypes ORDER BY code"));
        QCOMPARE(rows.size(), 2);
        // Numbers stay text, which keeps codes exactly as they were sent.
        QCOMPARE(rows.at(0), (QVariantList{"1", "Esmane", "30", "text", "text"}));
        QCOMPARE(rows.at(1).mid(0, 3), (QVariantList{"2", "Korduv", "20"}));
        QCOMPARE(tables.timeStamps().value(QStringLiteral("appTypes")), TablesStamp);

        // A second package replaces the rows wholly.
        QVERIFY(tables.createDefaultTables(packageAnswer({codeTable("appTypes", {{"9", "Uus"}})})));
        // The new rows have two cells, so desc2 is gone: the table is built again from the package
        // and not merely emptied.
        QCOMPARE(columnsOf(QStringLiteral("appTypes")), (QStringList{"code VARCHAR(5)", "desc1 VARCHAR(30)"}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT code, desc1 FROM appTypes")), (QList<QVariantList>{{"9", "Uus"}}));
    }

    void namedColumnTable()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        Data::Tables table;
        table.setTable("labSettingsView");
        table.setTimeStamp(TablesStamp);
        // Rows sent by name supply their own column names from the map keys. Every column is
        // declared CHAR, even the numeric id.
        table.setList2({{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Labor")}},
                        {{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("Röntgen")}}});
        QVERIFY(tables.createDefaultTables(packageAnswer({table})));

        QCOMPARE(columnsOf(QStringLiteral("labSettingsView")), (QStringList{"id CHAR", "name CHAR"}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, name FROM labSettingsView ORDER BY id")),
                 (QList<QVariantList>{{1, "Labor"}, {2, "Röntgen"}}));
    }

    // A table sent without rows is dropped; its stamp is recorded but not reused, so the next
    // refresh asks for it whole.
    void emptyTableDroppedAndAskedWhole()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        {
            CreateTables tables(&host);
            tables.refresh();
            tables.response(packageAnswer({codeTable("appStatus", {{"0", "Broneeritud"}}), codeTable("billStatus", {{"1", "Kinnitatud"}})}));
            // Only appStatus is in this package, and it is empty. billStatus is not mentioned and
            // must keep both its rows and its stamp.
            tables.response(packageAnswer({codeTable("appStatus", {})}));
            QVERIFY(!CacheDatabase::hasTable(QStringLiteral("appStatus")));
            for (int type : CreateTables::refreshTypes() + QList<int>{28})
                tables.response(answer(type, QVariant()));
        }
        // Drops the requests of the first refresh, so that first() below is a request sent by the
        // second object.
        host.written.clear();
        // This object saw none of the answers above, so the stamp it sends for billStatus can only
        // have been read from the cache.
        CreateTables next(&host);
        next.refresh();
        const Data::Request package = host.written.first();
        // A null stamp asks for the whole table. Sending the recorded one would tell the server
        // that the dropped table is up to date.
        QVERIFY(package.parameter(QStringLiteral("appStatus")).toDateTime().isNull());
        QCOMPARE(package.parameter(QStringLiteral("billStatus")).toDateTime(), TablesStamp);
    }

    // An empty column means that the table name is under test; otherwise the name is a valid one
    // and the column is under test. tableStatus and CountryList are well-formed names, so checking
    // characters alone would not be enough to refuse them.
    void refusedNames_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("statement in the name") << QByteArray("appTypes; DROP TABLE tableStatus") << QString();
        QTest::newRow("quote in the name") << QByteArray("appTypes\"") << QString();
        QTest::newRow("the cache's own table") << QByteArray("tableStatus") << QString();
        QTest::newRow("a table the package does not hold") << QByteArray("CountryList") << QString();
        QTest::newRow("empty name") << QByteArray() << QString();
        QTest::newRow("backquote in a column") << QByteArray("labSettingsView") << QStringLiteral("id` CHAR); DROP TABLE tableStatus; --");
        QTest::newRow("blank in a column") << QByteArray("labSettingsView") << QStringLiteral("two words");
    }

    void refusedNames()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, column);
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        // Made by hand so that the test can show that the refused package neither dropped nor
        // replaced it.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE CountryList (id INT)")));
        Data::Tables hostile = codeTable(table, {{"1", "x"}});
        // Column names occur only in rows sent by name, so the numbered rows are cleared and one
        // named row takes their place.
        if (!column.isEmpty()) {
            hostile.setList({});
            hostile.setList2({{{column, 1}}});
        }
        // Has to be set before the call. The test fails if no warning with this beginning arrives,
        // so each refusal must be logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^local cache: refused")));
        // One refused table makes the whole call return false, but the tables after it are still
        // written: payTypes has its row and is the only one with a stamp.
        QVERIFY(!tables.createDefaultTables(packageAnswer({hostile, codeTable("payTypes", {{"1", "Sularaha"}})})));

        QVERIFY(CacheDatabase::hasTable(QStringLiteral("tableStatus")));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("CountryList")));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM payTypes")).toInt(), 1);
        QCOMPARE(tables.timeStamps().keys(), QStringList{QStringLiteral("payTypes")});
    }

    void countryList()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        QVERIFY(tables.createCountryList(answer(9, QVariant::fromValue(Data::CountryList{
            Data::Country(49, QStringLiteral("Eesti"), "EST", true, "EE"),
            Data::Country(50, QStringLiteral("Läti"), "LVA", false, "LV")}), TablesStamp)));
        // The two codes are stored as blobs and the flag as 1 or 0, so a query for a code has to
        // bind bytes and not text.
        QCOMPARE(CacheDatabase::rows(QStringLiteral(
                     "SELECT id, name, code, typeof(code), el, code2, typeof(code2) FROM CountryList ORDER BY id")),
                 (QList<QVariantList>{{49, "Eesti", QByteArray("EST"), "blob", 1, QByteArray("EE"), "blob"},
                                      {50, "Läti", QByteArray("LVA"), "blob", 0, QByteArray("LV"), "blob"}}));
        QCOMPARE(tables.timeStamps().value(QStringLiteral("CountryList")), TablesStamp);
    }

    void favouriteDiagnoses()
    {
        CacheDatabase cache;
        QVERIFY(CreateTables::createRhkFavoritesList(
            answer(67, QVariant::fromValue(Data::RhkFavoritesList{Data::RhkFavorite(12, 0), Data::RhkFavorite(15, 3)}))));
        // The second number of each record, 0 and 3, does not reach the table: favorite is 1 for
        // both, and a row's presence is what marks a favourite.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT rhkID, favorite FROM RhkFavorites ORDER BY rhkID")),
                 (QList<QVariantList>{{12, 1}, {15, 1}}));
        // An empty list leaves an empty table, whereas a package table without rows is dropped.
        // Queries on RhkFavorites therefore keep working when there are no favourites.
        QVERIFY(CreateTables::createRhkFavoritesList(answer(67, QVariant::fromValue(Data::RhkFavoritesList()))));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("RhkFavorites")));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM RhkFavorites")).toInt(), 0);
    }
};

// These tests use no GUI classes, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCodeTables)
#include "tst_codetables.moc"
