// The refresh of a login against the stand-in server over TLS: every request answered,
// tables filled, and a second login answered "unchanged" for what the cache still holds.

#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "devserver/codetables.h"
#include "data/stream/requesttype.h"
#include "tests/cache/linkcachehost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

class TestRefreshLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void refreshAgainstTheStandInServer()
    {
        CacheDatabase cache;
        CreateTables::checkSchemaVersion();
        LinkFixture link;
        link.server->installCodeTables();
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.user().id() == 7; }));

        LinkCacheHost host(link.socket.get());
        int settingsAtStop = -1;
        {
            CreateTables tables(&host);
            SignalLog stops(&tables, &CreateTables::stop);
            QObject::connect(&tables, &CreateTables::stop, [&] {
                QMutexLocker lock(&link.host.mutex);
                settingsAtStop = link.host.settingAnswers.size();
            });
            tables.refresh();
            QVERIFY(stops.wait(10000));
            QCOMPARE(stops.count(), 1);
        }
        // The main window reads the server's settings when the refresh completes.
        QVERIFY(settingsAtStop >= 1);
        QList<int> types;
        for (const Data::Request &request : link.server->requests())
            if (request.parameters().contains(QStringLiteral("appTypes")))
                types << request.type();
        QCOMPARE(types, QList<int>() << 24 << CreateTables::refreshTypes() << 28);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CountryList")).toInt(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT desc1 FROM payTypes WHERE code = '2'")).toString(),
                 QStringLiteral("Pangakaart"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM appTypes")).toInt(), 11);
        QVERIFY(!host.modelAnswers.isEmpty());
        // Every table the refresh fills holds the demo practice's rows, the answers of the work
        // list and of the time slots included (they come through signals of their own).
        for (const char *table : {"RhkList", "DrugsList", "NomescoList", "toothActions", "toothTypes", "toothTypes_canals",
                                  "services", "directiveEtervisTypes", "Materials", "Materials_byVisitType", "PriceList",
                                  "PriceListClinic", "PriceListVisitTypes", "PriceListMaster", "CalendarRooms", "favoriteList",
                                  "hpAppReasons", "xrayUnitRooms", "workSchedule", "workScheduleProfile", "timeslots",
                                  "timeslotnotes", "reminderList", "messageTemplates", "RhkFavorites", "CashDesk", "specialities", "RTA"})
            QVERIFY2(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() > 0, table);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT color FROM toothActions WHERE actionGroupID = 1 AND actionID = 1")).toString(),
                 QStringLiteral("#ff0000"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM tableStatus WHERE tableName = 'RhkList'")).toInt(), 1);
        {
            // The code tables as the client's shared models read them: every column they name is
            // there, and the demo materials' units are units of the table.
            Model model;
            QSqlQueryModel *units = model.materialUnitsModel();
            QVERIFY2(!units->lastError().isValid(), qPrintable(units->lastError().text()));
            QMap<QString, QString> unitNames;
            for (int row = 0; row < units->rowCount(); ++row)
                unitNames.insert(units->index(row, 0).data().toString(), units->index(row, 1).data().toString());
            QCOMPARE(unitNames.value(QStringLiteral("tk")), QStringLiteral("tükk"));
            for (const Data::Material &material : demoMaterials())
                QVERIFY2(unitNames.contains(QString::fromUtf8(material.unit())), material.unit().constData());
            QSqlQueryModel *groups = model.appGroupTagsModel();
            QVERIFY2(!groups->lastError().isValid(), qPrintable(groups->lastError().text()));
            QCOMPARE(groups->rowCount(), 2);
            QCOMPARE(groups->index(0, 1).data().toString(), QStringLiteral("Lapsed"));
        }

        link.server->run([](DevServer &server, Store &) { server.clearReceived(); });
        {
            CreateTables tables(&host);
            SignalLog stops(&tables, &CreateTables::stop);
            tables.refresh();
            QVERIFY(stops.wait(10000));
        }
        // The persistent tables are asked for with their stamps and answered "unchanged"; their
        // rows stay. Temporary tables are asked for whole.
        for (int type : {Data::CountryListType, Data::RhkListType, Data::DrugsListType, Data::NomescoListType,
                         Data::ToothActionsType, Data::ServiceListType, Data::DirectiveEtervisTypeListType}) {
            const QList<Data::Request> requests = link.server->requests(type);
            QCOMPARE(requests.size(), 1);
            QVERIFY2(requests.first().timestamp().isValid(), qPrintable(QString::number(type)));
        }
        QVERIFY(link.server->requests(Data::PriceListType).first().timestamp().isNull());
        for (const char *table : {"RhkList", "DrugsList", "NomescoList", "toothActions", "services", "directiveEtervisTypes"})
            QVERIFY2(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() > 0, table);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CountryList")).toInt(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM appTypes")).toInt(), 11);
    }

    // The visit's statuses are named as the calendar shows what a visit's bills set: a bill being
    // made, made and not paid, paid, made for another payor. A cache a workstation filled before
    // the names were so gets them at its next refresh.
    void visitStatusNamesReachACacheMadeBefore()
    {
        CacheDatabase cache;
        CreateTables::checkSchemaVersion();
        LinkFixture link;
        link.server->installCodeTables();
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.user().id() == 7; }));
        LinkCacheHost host(link.socket.get());
        const auto refresh = [&host] {
            CreateTables tables(&host);
            SignalLog stops(&tables, &CreateTables::stop);
            tables.refresh();
            return stops.wait(10000);
        };
        const auto names = [] {
            QStringList found;
            for (int code : {3, 4, 5, 8})
                found << CacheDatabase::scalar(QStringLiteral("SELECT desc2 FROM appStatus WHERE code = %1").arg(code)).toString();
            return found;
        };
        const QStringList named{QStringLiteral("Arve koostamisel"), QStringLiteral("Arve maksmata"), QStringLiteral("Arve tasutud"),
                                QStringLiteral("Arve teisele maksjale")};
        QVERIFY(refresh());
        QCOMPARE(names(), named);

        // The table as an earlier stand-in handed it out, kept under that stand-in's stamp.
        QSqlQuery query;
        const QList<QPair<int, QString>> before{{4, QStringLiteral("Arve tasutud")}, {5, QStringLiteral("Osaliselt tasutud")},
                                                {8, QStringLiteral("Haigekassa arve")}};
        for (const auto &row : before) {
            query.prepare(QStringLiteral("UPDATE appStatus SET desc2 = ? WHERE code = ?"));
            query.addBindValue(row.second);
            query.addBindValue(row.first);
            QVERIFY(query.exec());
        }
        query.prepare(QStringLiteral("UPDATE tableStatus SET timeStamp = ? WHERE tableName = 'appStatus'"));
        query.addBindValue(QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC));
        QVERIFY(query.exec());
        QCOMPARE(query.numRowsAffected(), 1);
        QVERIFY(refresh());
        QCOMPARE(names(), named);
    }
};

QTEST_GUILESS_MAIN(TestRefreshLink)
#include "tst_refreshlink.moc"
