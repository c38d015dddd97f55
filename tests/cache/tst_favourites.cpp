// The favourite phrases, the online-booking reasons and the X-ray rooms.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/favorites.h"
#include "data/records/hpappreason.h"
#include "data/records/xrayrooms.h"
#include "tests/cache/cachetesthost.h"

namespace {

// Type 3 and order 2 are fixed and come back in the expected rows. Pass QString() for an alias or
// text that is to reach the table as NULL.
Data::Favorites favourite(quint32 id, const QString &alias, const QString &text)
{
    Data::Favorites f(id);
    f.setTypeId(3);
    f.setAlias(alias);
    f.setText(text);
    f.setOrder(2);
    return f;
}

// Wraps the list with its exact type, which a QVariant has to carry. The typed parameter also lets
// a call such as favourites({}) mean an empty list.
QVariant favourites(const Data::FavoritesList &list)
{
    return QVariant::fromValue(list);
}

} // namespace

class TestFavourites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void favouritePhrases()
    {
        CacheDatabase cache;
        QVERIFY(CreateTables::createFavoriteList(answer(28, favourites({favourite(10, QStringLiteral("a"), QStringLiteral("Üks")),
                                                                         favourite(11, QString(), QStringLiteral("Kaks"))}))));
        // The coalesce makes a NULL alias visible as the text "NULL", so it cannot be mistaken for
        // an empty one. localId is numbered by the cache and is separate from the id in the
        // record.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT localId, id, typeId, coalesce(alias, 'NULL'), text, forder, altered "
                                                    "FROM favoriteList ORDER BY localId")),
                 (QList<QVariantList>{{1, 10, 3, QStringLiteral("a"), QStringLiteral("Üks"), 2, 0},
                                      {2, 11, 3, QStringLiteral("NULL"), QStringLiteral("Kaks"), 2, 0}}));

        // "Unchanged" keeps the rows; a new list gets fresh local ids; a null text is not stored.
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant(0))));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM favoriteList")).toInt(), 2);
        // The call returns false because favourite 12 has no text, yet favourite 13 is stored: a
        // false result does not mean that nothing was written.
        QVERIFY(!CreateTables::createFavoriteList(answer(28, favourites({favourite(12, QString(), QString()),
                                                                          favourite(13, QString(), QStringLiteral("Kolm"))}))));
        // The new row gets local id 3, not 1, although the old rows are gone. Numbers 1 and 2 are
        // not given out again, so an old local id cannot come to mean another phrase.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT localId, id FROM favoriteList")), (QList<QVariantList>{{3, 13}}));
        // An empty list is not the same as the "unchanged" answer: it clears the table, where
        // QVariant(0) left both rows in place.
        QVERIFY(CreateTables::createFavoriteList(answer(28, favourites({}))));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM favoriteList")).toInt(), 0);
    }

    void bookingReasons_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("profiles");
        // The sorting text is the flag as 1 or 0 followed by the id: 7 gives "17" with the flag
        // and "07" without it, and 42 gives "142".
        QTest::addColumn<QString>("sorting");
        QTest::addColumn<QString>("storedProfiles");
        QTest::addColumn<QString>("params");
        QTest::newRow("global reason 7") << true << 7 << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                         << QStringLiteral("17") << QStringLiteral("A,B") << QStringLiteral("NULL");
        QTest::newRow("local reason 7") << false << 7 << QStringList() << QStringLiteral("07") << QStringLiteral("NULL")
                                        << QStringLiteral("NULL");
        // The parameter is stored percent-encoded, so the space in "7001 A" becomes %20.
        QTest::newRow("global reason 42 with a price code") << true << 42 << QStringList{QStringLiteral("1")}
                                                            << QStringLiteral("142") << QStringLiteral("1")
                                                            << QStringLiteral("pCode=7001%20A");
    }

    void bookingReasons()
    {
        QFETCH(bool, local);
        QFETCH(int, id);
        QFETCH(QStringList, profiles);
        QFETCH(QString, sorting);
        QFETCH(QString, storedProfiles);
        QFETCH(QString, params);
        CacheDatabase cache;
        Data::HPAppReason reason;
        reason.setId(quint16(id));
        // A true value here is stored as global = 1 and puts the 1 in front of the sorting text,
        // as the expected row spells out.
        reason.setLocal(local);
        reason.setLength(30);
        reason.setProfiles(profiles);
        // There is no English name, so nameEn must be NULL. The Estonian one goes into the plain
        // name column.
        reason.setLanguages({{"et", QStringLiteral("Läbivaatus")}, {"ru", QStringLiteral("Осмотр")}});
        if (params != QLatin1String("NULL"))
            reason.setParam(Data::StringMap(QMap<QString, QString>{{QStringLiteral("pCode"), QStringLiteral("7001 A")}}));
        QVERIFY(CreateTables::createHPAppReasonsList(answer(114, QVariant::fromValue(Data::HPAppReasonList{reason}))));
        // typeof(sorting) is checked because "07" turned into a number would lose its leading
        // zero. An empty profile list is expected as NULL, not as an empty text.
        QCOMPARE(CacheDatabase::rows(QStringLiteral(
                     "SELECT global, reasonID, name, coalesce(nameEn, 'NULL'), nameRu, length, sorting, typeof(sorting), "
                     "coalesce(profiles, 'NULL'), coalesce(CAST(params AS TEXT), 'NULL') FROM hpAppReasons")),
                 (QList<QVariantList>{{local ? 1 : 0, id, QStringLiteral("Läbivaatus"), QStringLiteral("NULL"),
                                       QStringLiteral("Осмотр"), 30, sorting, QStringLiteral("text"), storedProfiles, params}}));
    }

    // A reason without an Estonian name and a repeated id are refused and logged; the others stay.
    void refusedReasonsAreLogged()
    {
        CacheDatabase cache;
        auto reason = [](quint16 id, const QMap<QByteArray, QString> &names) {
            Data::HPAppReason r;
            r.setId(id);
            r.setLanguages(names);
            return r;
        };
        const QMap<QByteArray, QString> named{{"et", QStringLiteral("Valu")}};
        // Both messages must appear or the test fails. NOT NULL comes from reason 2, which has
        // just an English name, and UNIQUE from the second reason with id 1.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("createHPAppReasonsList.*NOT NULL")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("createHPAppReasonsList.*UNIQUE")));
        // The result is false as soon as some reason was refused, though reason 1 with the name
        // "Valu" is in the table.
        QVERIFY(!CreateTables::createHPAppReasonsList(answer(114, QVariant::fromValue(Data::HPAppReasonList{
            reason(1, named), reason(2, {{"en", QStringLiteral("Pain")}}), reason(1, {{"et", QStringLiteral("Teine")}})}))));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT reasonID, name FROM hpAppReasons")),
                 (QList<QVariantList>{{1, QStringLiteral("Valu")}}));
    }

    void xrayRoomsMadeAnew()
    {
        CacheDatabase cache;
        // The id and the creation time vary; the other values are the same for all rooms and
        // return in the expected rows.
        auto room = [](quint32 id, const QDateTime &created) {
            Data::XRayRooms r;
            r.setXrayroomId(id);
            r.setYksusId(10);
            r.setYksusNimi(QStringLiteral("Panoraam"));
            r.setRuumId(5);
            r.setRuumNimi(QStringLiteral("Kabinet"));
            r.setRuumNum(12);
            r.setCtime(created);
            return r;
        };
        // The half second is there to be cut off: 14:07:09.500 is stored as 14:07:09, neither
        // rounded up nor written with milliseconds. An invalid time becomes NULL.
        const QDateTime created(QDate(2024, 3, 5), QTime(14, 7, 9, 500));
        QVERIFY(CreateTables::createXRayUnitRoomsTable(
            answer(135, QVariant::fromValue(Data::XRayRoomsList{room(1, created), room(2, QDateTime())}))));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, coalesce(cTime, 'NULL'), YksusId, YksusNimi, RuumId, RuumNimetus, "
                                                    "RuumNumber FROM xrayUnitRooms ORDER BY id")),
                 (QList<QVariantList>{{1, QStringLiteral("2024-03-05 14:07:09"), 10, QStringLiteral("Panoraam"), 5,
                                       QStringLiteral("Kabinet"), 12},
                                      {2, QStringLiteral("NULL"), 10, QStringLiteral("Panoraam"), 5, QStringLiteral("Kabinet"), 12}}));
        // A later answer never leaves rows of the earlier one; a repeated id keeps the first.
        QVERIFY(!CreateTables::createXRayUnitRoomsTable(
            answer(135, QVariant::fromValue(Data::XRayRoomsList{room(3, created), room(3, QDateTime())}))));
        // Rooms 1 and 2 are gone. The two rooms with id 3 differ in their time, so the stored time
        // shows that the first one was kept.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, cTime FROM xrayUnitRooms")),
                 (QList<QVariantList>{{3, QStringLiteral("2024-03-05 14:07:09")}}));
    }
};

// These tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestFavourites)
#include "tst_favourites.moc"
