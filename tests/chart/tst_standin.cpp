// The stand-in's demo catalogue, brought into the cache by a login's refresh over TLS, as the
// charts read it.

#include "client/src/chart/artwork/toothartwork.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothcontextmenu.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "tests/cache/linkcachehost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

// A single long test, because its steps build on each other: a cache with its schema, a server
// with code tables and a user, a login, the refresh, and then checks on what arrived.
class TestStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void demoCatalogueAfterRefresh()
    {
        CacheDatabase cache;
        CreateTables::checkSchemaVersion();
        LinkFixture link;
        // The tables and the user must be on the server before the login and refresh that ask for
        // them.
        link.server->installCodeTables();
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        // The login is answered over the link, so the test waits for authorization before it goes
        // on to the refresh.
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        LinkCacheHost host(link.socket.get());
        {
            CreateTables tables(&host);
            // Listens before refresh() starts, so a stop sent early is not missed. The wait lasts
            // at most ten seconds.
            SignalLog stops(&tables, &CreateTables::stop);
            tables.refresh();
            QVERIFY(stops.wait(10000));
        }

        // Created after the refresh has stopped, so it reads the filled cache.
        SharedToothData data;
        QSet<int> groups, menus, rhks;
        QStringList order;
        for (const Data::ToothActions &action : data.actions()) {
            groups << action.actionGroup();
            menus << action.menuId();
            // Zero means that the action has no such code, and it is left out of the lookup below.
            if (action.rhk())
                rhks << action.rhk();
            // Keeps the first appearance of each group. Groups 9 and 10 are both asserted below,
            // so neither index in the order check can be -1; as text, "10" sorts before "9".
            if (!order.contains(QString::number(action.actionGroup())))
                order << QString::number(action.actionGroup());
            // An action may lack an image, but a named one must be known to the artwork and give a
            // real icon.
            if (!action.image().isNull()) {
                QVERIFY2(ToothArtwork::menuImageNames().contains(QString::fromLatin1(action.image())), action.image().constData());
                QVERIFY(!toothActionIcon(action).pixmap(16, 16).isNull());
            }
        }
        // Fourteen single numbers and the ranges 18 to 35, 60 to 79 and 90 to 95 make 58 groups.
        // Further groups in the catalogue do not fail the test.
        QList<int> drawn = {1, 2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 16, 81};
        for (int g = 18; g <= 35; ++g)
            drawn << g;
        for (int g = 60; g <= 79; ++g)
            drawn << g;
        for (int g = 90; g <= 95; ++g)
            drawn << g;
        for (int g : drawn)
            QVERIFY2(groups.contains(g), qPrintable(QString::number(g)));
        QVERIFY(menus.contains(1) && menus.contains(2) && menus.contains(3));
        // Groups in the text order of their keys.
        QVERIFY(order.indexOf(QStringLiteral("10")) < order.indexOf(QStringLiteral("9")));
        QCOMPARE(toothActionColor(data.action(1, 1)), QColor(QStringLiteral("#ff0000")));
        QCOMPARE(data.groupName(4), QStringLiteral("Kroon"));
        // Exactly one row per code, so both a missing and a doubled entry fail. The check after
        // the loop matters because an empty set would pass it unseen.
        for (int rhk : rhks)
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM RhkList WHERE rhkID = %1").arg(rhk)).toInt(), 1);
        QVERIFY(!rhks.isEmpty());
        QVERIFY(!data.chartItemActions().isEmpty());

        // Every tooth type of the right-side permanent teeth has its detailed picture and canals;
        // the endodontic chart of a left tooth reads its right-side counterpart.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(DISTINCT toothId) FROM toothTypes")).toInt(), 16);
        QSqlQuery types(QStringLiteral("SELECT toothId, toothTypeId, imageName FROM toothTypes"));
        int pictures = 0;
        while (types.next()) {
            const QString image = types.value(2).toString();
            // The name must be in the artwork's list and the picture itself must exist in the
            // resources; one does not imply the other.
            QVERIFY2(ToothArtwork::detailedToothNames().contains(image), qPrintable(image));
            QVERIFY(QFile::exists(QStringLiteral(":/detailedTooth/images/detailedTooth/%1.jpg").arg(image)));
            // Canals are looked up by tooth and type together, since one tooth can have several
            // types.
            QVERIFY(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM toothTypes_canals WHERE toothId = %1 "
                                                         "AND toothTypeId = %2")
                                              .arg(types.value(0).toInt())
                                              .arg(types.value(1).toInt()))
                        .toInt()
                    >= 1);
            ++pictures;
        }
        // 18 rows over 16 teeth. The count also catches a query that failed, as the loop would
        // then have checked nothing.
        QCOMPARE(pictures, 18);
        // The inner query sorts by rootSideId before the values are joined, so this checks the
        // order of the roots as well as their names.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT group_concat(rootCharId) FROM (SELECT rootCharId FROM "
                                                      "toothTypes_canals WHERE toothId = 16 ORDER BY rootSideId)"))
                     .toString(),
                 QStringLiteral("MB,DB,P"));
        // The severity marks of a visit's diagnoses.
        QCOMPARE(Model::rtaCodes(QStringLiteral("diagvalue"), false, QString()).keys(),
                 QStringList({"1", "2", "3"}));
    }
};

QTEST_MAIN(TestStandIn)
#include "tst_standin.moc"
