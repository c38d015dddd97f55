// The treatment card's working tables, the materials catalogue and the favourite tooth actions.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/material.h"
#include "data/records/toothactions.h"
#include "tests/cache/cachetesthost.h"

namespace {

// The urgent flag follows the id's parity, so id 1 is stored as 0 and id 2 as 1, which lets one
// list cover both values. The description, rate and unit are the same for each material.
Data::Material material(quint32 id, const QByteArray &code, const QSet<quint8> &workTypes)
{
    Data::Material m;
    m.setId(id);
    m.setCode(code);
    m.setDescription(QStringLiteral("Komposiit"));
    m.setRate("0.5");
    m.setUnit("g");
    m.setCito(id % 2 == 0);
    m.setWorkTypes(workTypes);
    return m;
}

// The statement names no columns, so its ten values must match the table's column order. Only the
// ninth varies: the same number repeats a row that the unique index refuses, another number makes
// a separate row.
const char *const ChartRow = "INSERT INTO toothImageData VALUES(7, 70, 2, '2025-01-01T10:00:00', 1, 16, 16, 3, %1, 4)";

} // namespace

class TestToothTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The treatment card relies on the unique index for its replace-on-conflict saves; a second
    // call of the builders keeps what the card stored.
    void chartAndVisitTablesKeepTheirRows()
    {
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        CreateTables::createVisitTable();
        QVERIFY(CacheDatabase::exec(QString::fromLatin1(ChartRow).arg(1)));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO toothVisitMasterData (appointID) VALUES(70)")));
        // qty is left out here, so the 1.0 read back below comes from the table and not from this
        // insert.
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO toothVisitData (masterId, code) VALUES(1, '7001')")));
        // Rows are already stored at this point. A builder that dropped and recreated its tables
        // would bring the counts below to 0.
        CreateTables::createToothImageStructure();
        CreateTables::createVisitTable();
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM toothImageData")).toInt(), 1);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT qty FROM toothVisitData")).toDouble(), 1.0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM toothVisitMasterData")).toInt(), 1);

        // Row count through these steps: the repeated insert is refused and leaves 1, REPLACE
        // removes the conflicting row and puts in its own for 1 again, and the ninth value 2 adds
        // a second.
        QVERIFY(!CacheDatabase::exec(QString::fromLatin1(ChartRow).arg(1)));
        QVERIFY(CacheDatabase::exec(QString::fromLatin1(ChartRow).arg(1).replace(QLatin1String("INSERT"), QLatin1String("REPLACE"))));
        QVERIFY(CacheDatabase::exec(QString::fromLatin1(ChartRow).arg(2)));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM toothImageData")).toInt(), 2);
        // These are names of indexes, so the check relies on hasTable finding schema entries by
        // name whatever their kind. The name is also the failure message, which tells which one is
        // absent.
        for (const char *index : {"uniqueToothSideValueIndex", "dateTime", "uniqueToothActionIDIndex",
                                  "visitDataMasterAppointId", "visitDataMasterId"})
            QVERIFY2(CacheDatabase::hasTable(QString::fromLatin1(index)), index);
    }

    void materialsByVisitType()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        const QDateTime stamp(QDate(2025, 2, 2), QTime(2, 2));
        // One material with three work types and one with none: the first must give three rows in
        // the by-visit-type table, the second none, while both appear in Materials.
        const Data::MaterialList list{material(1, "KOMP", {1, 2, 5}), material(2, "KIND", {})};
        QVERIFY(tables.createMaterialList(answer(40, QVariant::fromValue(list), stamp)));
        // typeof shows the storage class SQLite really used. The code is a byte array in the
        // record but must arrive as text, because in SQLite a blob never equals a text, even with
        // the same bytes. Rate and unit are expected to stay blobs.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, code, typeof(code), typeof(rate), typeof(unit), isCito "
                                                    "FROM Materials ORDER BY id")),
                 (QList<QVariantList>{{1, QStringLiteral("KOMP"), QStringLiteral("text"), QStringLiteral("blob"), QStringLiteral("blob"), 0},
                                      {2, QStringLiteral("KIND"), QStringLiteral("text"), QStringLiteral("blob"), QStringLiteral("blob"), 1}}));
        // The work types come from a QSet, which has no fixed order, so the rows are sorted before
        // they are compared.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT visitType, code FROM Materials_byVisitType ORDER BY visitType")),
                 (QList<QVariantList>{{1, QStringLiteral("KOMP")}, {2, QStringLiteral("KOMP")}, {5, QStringLiteral("KOMP")}}));
        // The answer's time is kept under the table's name.
        QCOMPARE(tables.timeStamps().value(QStringLiteral("Materials")), stamp);
        // The code is text: a look-up bound as text finds it.
        QSqlQuery lookup;
        lookup.prepare(QStringLiteral("SELECT count(*) FROM Materials WHERE code = ?"));
        lookup.addBindValue(QStringLiteral("KOMP"));
        QVERIFY(lookup.exec() && lookup.next());
        QCOMPARE(lookup.value(0).toInt(), 1);
    }

    // "Unchanged" keeps the rows but still makes sure both tables exist.
    void unchangedMaterialsStillMakeTheTables()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        // The cache is still empty here, so the tables found next were made by the "unchanged"
        // answer itself.
        QVERIFY(tables.createMaterialList(answer(40, QVariant(0))));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("Materials")));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("Materials_byVisitType")));
        QVERIFY(tables.createMaterialList(answer(40, QVariant::fromValue(Data::MaterialList{material(1, "KOMP", {1})}))));
        // Comes after a real list on purpose: the one row for work type 1 must still be there, so
        // making sure of the tables may not empty them.
        QVERIFY(tables.createMaterialList(answer(40, QVariant(0))));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials_byVisitType")).toInt(), 1);
    }

    void favouriteToothActionsOfTheUser()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        // The record carries no user, so the 12 expected in cBy has to come from the host's
        // current user.
        host.currentUser.setId(12);
        CreateTables tables(&host);
        Data::ToothActionsFavorite favourite;
        favourite.setActionGroup(2);
        favourite.setActionId(5);
        favourite.setValue(1);
        QVERIFY(tables.createToothActionsFavoritesList(answer(79, QVariant::fromValue(Data::ToothActionsFavoritesList{favourite}))));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT cBy, toothActionGroup, toothActionId, favorite FROM ToothActionsFavorites")),
                 (QList<QVariantList>{{12, 2, 5, 1}}));
        // An invalid QVariant is not the QVariant(0) that means "unchanged" for the materials:
        // here it succeeds and empties the stored list.
        QVERIFY(tables.createToothActionsFavoritesList(answer(79, QVariant())));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM ToothActionsFavorites")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestToothTables)
#include "tst_toothtables.moc"
