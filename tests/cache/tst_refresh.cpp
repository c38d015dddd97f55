// The code-table refresh: the burst of requests, the stamps they carry, the dispatch of the
// answers and the one completion.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/country.h"
#include "data/records/region.h"
#include "data/records/tables.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/signallog.h"

#include <QRandomGenerator>

namespace {

const QDateTime Stored(QDate(2024, 1, 2), QTime(3, 4, 5, 6));

QList<int> awaitedTypes()
{
    QList<int> types = CreateTables::refreshTypes();
    types << 28 << 24;
    return types;
}

// Every stamp name a stored stamp: a persistent table of that name and its row in tableStatus.
void storeEveryStamp()
{
    FakeCacheHost host;
    { CreateTables create(&host); }
    QStringList names = CreateTables::packageTables();
    for (int type = 0; type < 256; ++type)
        if (!CreateTables::tableName(type).isEmpty())
            names << CreateTables::tableName(type);
    QSqlQuery insert;
    insert.prepare(QStringLiteral("REPLACE INTO tableStatus ('tableName','timeStamp') VALUES(?,?)"));
    for (const QString &name : qAsConst(names)) {
        CacheDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (x INT)").arg(name));
        insert.bindValue(0, name);
        insert.bindValue(1, Stored);
        insert.exec();
    }
}

} // namespace

class TestRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void requestsOfOneRefresh()
    {
        CacheDatabase cache;
        storeEveryStamp();
        FakeCacheHost host;
        host.currentUser.setId(7);
        CreateTables tables(&host);
        tables.refresh();

        QCOMPARE(host.written.size(), 33);
        QList<int> types;
        for (const Data::Request &request : qAsConst(host.written)) {
            types << request.type();
            QCOMPARE(request.hash(), host.written.first().hash());
            QVERIFY(request.parameters().contains(QStringLiteral("function")));
            QVERIFY(request.parameter(QStringLiteral("function")).toString().isEmpty());
        }
        QCOMPARE(types, QList<int>() << 24 << CreateTables::refreshTypes() << 28);

        const Data::Request package = host.written.first();
        QVERIFY(package.timestamp().isNull());
        int nulls = 0, stamped = 0;
        for (const QString &name : CreateTables::packageTables()) {
            const QVariant value = package.parameter(name);
            QCOMPARE(value.userType(), int(QMetaType::QDateTime));
            value.toDateTime().isNull() ? ++nulls : ++stamped;
        }
        QCOMPARE(nulls, 11);
        QCOMPARE(stamped, 20);
        QCOMPARE(package.parameter(QStringLiteral("appTypes")).toDateTime(), Stored);
        QVERIFY(package.parameter(QStringLiteral("payTypes")).toDateTime().isNull());

        const Data::Request favourites = host.written.last();
        QCOMPARE(favourites.parameter(QStringLiteral("id")), QVariant(uint(7)));
        QVERIFY(favourites.timestamp().isNull());
    }

    void stampRules_data()
    {
        QTest::addColumn<QString>("storedDatabase");
        QTest::addColumn<QString>("storedSpeciality");
        QTest::addColumn<QList<int>>("nullTypes"); // of the stamped types, those sent without stamp

        const QList<int> stamped = {193, 14, 31, 4, 8, 180, 9, 176, 19, 67, 32, 37, 44, 40, 81, 91, 93, 101, 103, 114, 170, 172};
        QList<int> databaseNulls;
        for (int type : stamped)
            if (type != 8 && type != 180 && type != 19 && type != 91 && type != 170)
                databaseNulls << type;
        QTest::newRow("first refresh") << QString() << QStringLiteral("orto") << QList<int>();
        QTest::newRow("same database") << QStringLiteral("demo") << QStringLiteral("orto") << QList<int>();
        QTest::newRow("database changed") << QStringLiteral("other") << QStringLiteral("orto") << databaseNulls;
        QTest::newRow("speciality changed") << QStringLiteral("demo") << QStringLiteral("kirurg") << QList<int>{19, 91};
        QTest::newRow("both changed") << QStringLiteral("other") << QString() << (databaseNulls + QList<int>{19, 91});
    }

    void stampRules()
    {
        QFETCH(QString, storedDatabase);
        QFETCH(QString, storedSpeciality);
        QFETCH(QList<int>, nullTypes);
        CacheDatabase cache;
        storeEveryStamp();
        FakeCacheHost host;
        host.currentUser.setParam(QStringLiteral("speciality"), QStringLiteral("orto"));
        if (!storedDatabase.isEmpty())
            host.settings.insert(QStringLiteral("CreateTables/database"), storedDatabase);
        host.settings.insert(QStringLiteral("CreateTables/speciality"), storedSpeciality);
        CreateTables tables(&host);
        tables.refresh();

        for (const Data::Request &request : host.written.mid(1, 31)) {
            const bool hasName = !CreateTables::tableName(request.type()).isEmpty();
            const QDateTime expected = hasName && !nullTypes.contains(request.type()) ? Stored : QDateTime();
            QVERIFY2(request.timestamp() == expected, qPrintable(QString::number(request.type())));
        }
        // The package keeps its stored stamps whatever changed.
        QCOMPARE(host.written.first().parameter(QStringLiteral("RTA")).toDateTime(), Stored);
        // Nothing is stored before the refresh completes.
        QCOMPARE(host.settings.value(QStringLiteral("CreateTables/database")).toString(), storedDatabase);
    }

    void completesOnceAfterEveryAwaitedAnswer()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        host.currentUser.setParam(QStringLiteral("speciality"), QStringLiteral("orto"));
        CreateTables tables(&host);
        SignalLog stops(&tables, &CreateTables::stop);
        tables.refresh();

        QList<int> types = awaitedTypes();
        std::shuffle(types.begin(), types.end(), *QRandomGenerator::global());
        const QDateTime stamp(QDate(2025, 6, 1), QTime(8, 0));
        for (int i = 0; i < types.size(); ++i) {
            tables.response(answer(2, QVariant()));
            tables.response(answer(999, QVariant()));
            QCOMPARE(stops.count(), 0);
            tables.response(answer(types.at(i), QVariant(), stamp));
            QCOMPARE(stops.count(), i == types.size() - 1 ? 1 : 0);
        }
        // Late answers after completion neither fill nor complete again.
        for (int late : {72, 212, 213, 24})
            tables.response(answer(late, QVariant(), stamp));
        QCOMPARE(stops.count(), 1);

        QCOMPARE(host.settings.value(QStringLiteral("CreateTables/database")).toString(), QStringLiteral("demo"));
        QCOMPARE(host.settings.value(QStringLiteral("CreateTables/speciality")).toString(), QStringLiteral("orto"));
        const QList<QVariantList> rows =
            CacheDatabase::rows(QStringLiteral("SELECT tableName, timeStamp FROM tableStatus ORDER BY tableName"));
        QCOMPARE(rows.size(), tables.timeStamps().size());
        for (const QVariantList &row : rows)
            QCOMPARE(row.at(1).toDateTime(), tables.timeStamps().value(row.at(0).toString()));
        QVERIFY(tables.timeStamps().contains(QStringLiteral("RegionList")));
    }

    void unchangedMarker_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("rowsKept");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("countries") << 9 << QStringLiteral("CountryList") << true << true;
        QTest::newRow("favourite diagnoses") << 67 << QStringLiteral("RhkFavorites") << false << false;
    }

    void unchangedMarker()
    {
        QFETCH(int, type);
        QFETCH(QString, table);
        QFETCH(bool, rowsKept);
        QFETCH(bool, stamped);
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        tables.response(answer(9, QVariant::fromValue(Data::CountryList{Data::Country(49, QStringLiteral("Eesti"), "EST", true, "EE")})));
        tables.response(answer(67, QVariant::fromValue(Data::RhkFavoritesList{Data::RhkFavorite(12, 0)})));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);

        const QDateTime stamp(QDate(2025, 2, 3), QTime(4, 5, 6));
        for (const QVariant &zero : {QVariant(0), QVariant(0.0), QVariant(false), QVariant(QStringLiteral("0"))}) {
            tables.response(answer(type, zero, stamp));
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), rowsKept ? 1 : 0);
            QCOMPARE(tables.timeStamps().value(CreateTables::tableName(type)) == stamp, stamped);
        }
    }

    // A failed answer leaves the table and its stamp as they were, and still counts as answered.
    void failedAnswerEmptiesNothing()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        const QDateTime first(QDate(2025, 1, 1), QTime(1, 0));
        tables.response(answer(9, QVariant::fromValue(Data::CountryList{Data::Country(49, QStringLiteral("Eesti"), "EST", true, "EE")}), first));
        tables.response(answer(9, QVariant(), QDateTime(QDate(2025, 9, 9), QTime(9, 0)), 3));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CountryList")).toInt(), 1);
        QCOMPARE(tables.timeStamps().value(QStringLiteral("CountryList")), first);
        QVERIFY(!tables.pendingTypes().contains(9));
        // Model-owned answers that failed do not reach the models.
        tables.response(answer(4, QVariant(), QDateTime(), 3));
        QVERIFY(host.modelAnswers.isEmpty());
    }

    void regionsHandOverUnlessUnchanged()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        const QDateTime stamp(QDate(2025, 4, 4), QTime(4, 4));
        tables.response(answer(8, QVariant(0), stamp));
        QVERIFY(host.modelAnswers.isEmpty());
        QCOMPARE(tables.timeStamps().value(QStringLiteral("RegionList")), stamp);
        tables.response(answer(180, QVariant::fromValue(Data::RegionOtherList()), stamp));
        QCOMPARE(host.modelAnswers.size(), 1);
        QCOMPARE(host.modelAnswers.first().type(), 180);
    }

    void timeOutShowsErrorAndRetrySendsAgain()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.setTimeout(20);
        SignalLog timeouts(&tables, &CreateTables::timedOut);
        SignalLog stops(&tables, &CreateTables::stop);
        tables.refresh();
        QVERIFY(timeouts.wait());
        QCOMPARE(host.statuses.size(), 1);
        QVERIFY(host.statuses.first().second);
        QVERIFY(!host.statuses.first().first.isEmpty());
        QCOMPARE(stops.count(), 0);

        tables.setTimeout(60000);
        tables.refresh();
        QCOMPARE(host.written.size(), 66);
        for (int type : awaitedTypes())
            tables.response(answer(type, QVariant()));
        QCOMPARE(stops.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRefresh)
#include "tst_refresh.moc"
