// The code-table refresh: the burst of requests, the stamps they carry, the dispatch of the
// answers and the one completion.

#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "data/stream/requesttype.h"
#include "data/core/registry.h"
#include "data/records/country.h"
#include "data/records/drug.h"
#include "data/records/favorites.h"
#include "data/records/material.h"
#include "data/records/price.h"
#include "data/records/region.h"
#include "data/records/tables.h"
#include "data/records/toothactions.h"

#include <QJsonObject>
#include "tests/cache/cachetesthost.h"
#include "tests/support/signallog.h"

#include <QRandomGenerator>

namespace {

// The milliseconds are not zero on purpose of comparison: a stamp that lost them on its way
// through the database would no longer equal this value.
const QDateTime Stored(QDate(2024, 1, 2), QTime(3, 4, 5, 6));

// What has to be answered before a refresh completes: the refresh types plus 24 and 28, which are
// sent first and last. With 31 refresh types that makes 33.
QList<int> awaitedTypes()
{
    QList<int> types = CreateTables::refreshTypes();
    types << 28 << 24;
    return types;
}

// Every stamp name a stored stamp: a persistent table of that name and its row in tableStatus.
void storeEveryStamp()
{
    // This CreateTables is gone again before the stamps are written, and before the test makes the
    // one it examines. That one then meets the stamps as if left by an earlier run.
    FakeCacheHost host;
    { CreateTables create(&host); }
    // Stamp names come from two places: the tables inside the package, and the types with a table
    // of their own. Types without a stamp give an empty name and are skipped.
    QStringList names = CreateTables::packageTables();
    for (int type = 0; type < 256; ++type)
        if (!CreateTables::tableName(type).isEmpty())
            names << CreateTables::tableName(type);
    // One transaction holds all the inserts. Without it SQLite would commit after every statement,
    // which is much slower for this many names.
    QSqlDatabase::database().transaction();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("REPLACE INTO tableStatus ('tableName','timeStamp') VALUES(?,?)"));
    for (const QString &name : qAsConst(names)) {
        // The single column x is enough for a table that only has to exist. IF NOT EXISTS leaves a
        // table already created with its real columns alone.
        CacheDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (x INT)").arg(name));
        insert.bindValue(0, name);
        insert.bindValue(1, Stored);
        insert.exec();
    }
    QSqlDatabase::database().commit();
}

// An answer of the type with one record in it.
QVariant oneRecord(int type)
{
    // The records fill little more than their tables need to accept a row. A type without a case
    // gets a null variant, so a new type in the marker test needs a case here or its count of 1
    // fails.
    switch (type) {
    case 9: return QVariant::fromValue(Data::CountryList{Data::Country(49, QStringLiteral("Eesti"), "EST", true, "EE")});
    case 19: {
        Data::Rhk10 rhk;
        rhk.setRhkId(1);
        rhk.setRhkNumber("K02");
        rhk.setRhkCode("K02.1");
        rhk.setRhkSectionCode("K00");
        rhk.setRhkSubSectionCode("K02");
        return QVariant::fromValue(Data::Rhk10List{rhk});
    }
    case 28: {
        Data::Favorites favourite(1);
        favourite.setText(QStringLiteral("Tekst"));
        return QVariant::fromValue(Data::FavoritesList{favourite});
    }
    case 31: {
        Data::Price price;
        price.setCode("7001");
        return QVariant::fromValue(Data::PriceList{price});
    }
    case 32: {
        Data::PriceListMaster master;
        master.fromJson(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("validFrom"), QStringLiteral("01.01.2024")},
                                    {QStringLiteral("imported"), QStringLiteral("01.01.2024")}});
        return QVariant::fromValue(Data::PriceListMasterList{master});
    }
    case 37: {
        Data::ToothActions action;
        action.setActionGroup(1);
        action.setActionId(1);
        return QVariant::fromValue(Data::ToothActionsList{action});
    }
    case 40: {
        Data::Material material;
        material.setId(1);
        material.setCode("KOMP");
        return QVariant::fromValue(Data::MaterialList{material});
    }
    case 44: {
        Data::ToothParameters tooth;
        tooth.setToothId(11);
        return QVariant::fromValue(Data::ToothParametersList{tooth});
    }
    case 65: {
        Data::Reminder reminder;
        reminder.setReminderId(1);
        reminder.setCTime(Stored);
        return QVariant::fromValue(Data::ReminderList{reminder});
    }
    case 67: return QVariant::fromValue(Data::RhkFavoritesList{Data::RhkFavorite(12, 1)});
    case 81: {
        Data::MessageTemplate item;
        item.setId(1);
        return QVariant::fromValue(Data::MessageTemplateList{item});
    }
    case 91: {
        Data::Drug drug;
        drug.setDrugId(1);
        return QVariant::fromValue(Data::DrugList{drug});
    }
    case 93: {
        Data::Nomesco nomesco;
        nomesco.fromJson(QJsonObject{{QStringLiteral("m_code"), QStringLiteral("EBA00")}});
        return QVariant::fromValue(Data::NomescoList{nomesco});
    }
    // Types 170 and 172 arrive as plain lists of maps and not as a registered record list.
    case 170: return QVariantList{QVariantMap{{QStringLiteral("code"), QStringLiteral("7001")}}};
    case 172:
        return QVariantList{QVariantMap{{QStringLiteral("ext"), QStringLiteral("SK")}, {QStringLiteral("name"), QStringLiteral("Saatekiri")}}};
    default: return QVariant();
    }
}

} // namespace

// The tests play the server: they let refresh() write its requests into FakeCacheHost, then feed
// response() with answers by hand. The host also records settings, status messages and the answers
// passed on to models.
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

        // One package request, 31 refresh types and the favourites: 1 + 31 + 1 = 33.
        QCOMPARE(host.written.size(), 33);
        QList<int> types;
        for (const Data::Request &request : qAsConst(host.written)) {
            types << request.type();
            // All requests of one refresh carry the same hash, compared here with that of the
            // first.
            QCOMPARE(request.hash(), host.written.first().hash());
            // Presence is checked apart from the value, because a parameter that is missing would
            // also convert to an empty string.
            QVERIFY(request.parameters().contains(QStringLiteral("function")));
            QVERIFY(request.parameter(QStringLiteral("function")).toString().isEmpty());
        }
        QCOMPARE(types, QList<int>() << 24 << CreateTables::refreshTypes() << 28);

        const Data::Request package = host.written.first();
        // The package covers many tables, so it has no timestamp of its own. Each table's stamp
        // travels as a parameter under the table's name.
        QVERIFY(package.timestamp().isNull());
        int nulls = 0, stamped = 0;
        for (const QString &name : CreateTables::packageTables()) {
            const QVariant value = package.parameter(name);
            // A table sent without a stamp still has its parameter, holding a null QDateTime. The
            // type check tells that from a parameter left out altogether.
            QCOMPARE(value.userType(), int(QMetaType::QDateTime));
            value.toDateTime().isNull() ? ++nulls : ++stamped;
        }
        // Stamps were stored for all 31 package names, yet 11 go out null, payTypes among them.
        // For those tables a stored stamp is not used.
        QCOMPARE(nulls, 11);
        QCOMPARE(stamped, 20);
        QCOMPARE(package.parameter(QStringLiteral("appTypes")).toDateTime(), Stored);
        QVERIFY(package.parameter(QStringLiteral("payTypes")).toDateTime().isNull());

        const Data::Request favourites = host.written.last();
        // The favourites are asked for by user, so the request carries the current user's id, here
        // 7, and no timestamp.
        QCOMPARE(favourites.parameter(QStringLiteral("id")), QVariant(uint(7)));
        QVERIFY(favourites.timestamp().isNull());
    }

    void stampRules_data()
    {
        QTest::addColumn<QString>("storedDatabase");
        QTest::addColumn<QString>("storedSpeciality");
        QTest::addColumn<QList<int>>("nullTypes"); // of the stamped types, those sent without stamp

        const QList<int> stamped = {193, 14, 31, 4, 8, 180, 9, 176, 19, 67, 32, 37, 44, 40, 81, 91, 93, 101, 103, 114, 170, 172};
        // A changed database drops the stamps of 17 of the 22 stamped types. The five left out
        // here, 8, 180, 19, 91 and 170, keep theirs.
        QList<int> databaseNulls;
        for (int type : stamped)
            if (type != 8 && type != 180 && type != 19 && type != 91 && type != 170)
                databaseNulls << type;
        // No database stored yet does not count as a change, so the stored stamps are still sent.
        QTest::newRow("first refresh") << QString() << QStringLiteral("orto") << QList<int>();
        QTest::newRow("same database") << QStringLiteral("demo") << QStringLiteral("orto") << QList<int>();
        QTest::newRow("database changed") << QStringLiteral("other") << QStringLiteral("orto") << databaseNulls;
        // Only 19 and 91 depend on the user's speciality. When both settings change the two lists
        // add up to 17 + 2 = 19, and 8, 180 and 170 are still sent with their stamps.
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
        // For the first refresh the key is left out altogether, so the code meets a missing
        // setting.
        if (!storedDatabase.isEmpty())
            host.settings.insert(QStringLiteral("CreateTables/database"), storedDatabase);
        host.settings.insert(QStringLiteral("CreateTables/speciality"), storedSpeciality);
        CreateTables tables(&host);
        tables.refresh();

        // Index 0 is the package and index 32 the favourites, so mid(1, 31) leaves the requests of
        // the refresh types.
        for (const Data::Request &request : host.written.mid(1, 31)) {
            const bool hasName = !CreateTables::tableName(request.type()).isEmpty();
            // A type without a stamp name is expected to go out with a null timestamp in each data
            // row, which is why nullTypes lists only the stamped ones.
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
        // The log is attached before the refresh starts, so a stop sent too early would be counted
        // as well.
        SignalLog stops(&tables, &CreateTables::stop);
        tables.refresh();

        QList<int> types = awaitedTypes();
        // The order differs from run to run, because completion may depend only on which types
        // have been answered and not on their sequence.
        std::shuffle(types.begin(), types.end(), *QRandomGenerator::global());
        const QDateTime stamp(QDate(2025, 6, 1), QTime(8, 0));
        for (int i = 0; i < types.size(); ++i) {
            // Types 2 and 999 are not awaited. Sending them before each real answer shows that
            // completion goes by type and not by the number of answers received.
            tables.response(answer(2, QVariant()));
            tables.response(answer(999, QVariant()));
            QCOMPARE(stops.count(), 0);
            tables.response(answer(types.at(i), QVariant(), stamp));
            // With 33 awaited types the count stays 0 up to i = 31 and becomes 1 at i = 32.
            QCOMPARE(stops.count(), i == types.size() - 1 ? 1 : 0);
        }
        // Late answers after completion neither fill nor complete again.
        for (int late : {72, 212, 213, 24})
            tables.response(answer(late, QVariant(), stamp));
        QCOMPARE(stops.count(), 1);

        // The database and speciality are written only on completion, so a refresh cut short is
        // compared with the old values again next time.
        QCOMPARE(host.settings.value(QStringLiteral("CreateTables/database")).toString(), QStringLiteral("demo"));
        QCOMPARE(host.settings.value(QStringLiteral("CreateTables/speciality")).toString(), QStringLiteral("orto"));
        const QList<QVariantList> rows =
            CacheDatabase::rows(QStringLiteral("SELECT tableName, timeStamp FROM tableStatus ORDER BY tableName"));
        // Equal size together with equal values row by row means that disk and memory hold the
        // same stamps.
        QCOMPARE(rows.size(), tables.timeStamps().size());
        for (const QVariantList &row : rows)
            QCOMPARE(row.at(1).toDateTime(), tables.timeStamps().value(row.at(0).toString()));
        // Guards the loop above, which would also pass if both sides were empty.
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
        // Both tables are filled whichever type the data row names, so the checks below start from
        // one row in either case.
        tables.response(answer(9, QVariant::fromValue(Data::CountryList{Data::Country(49, QStringLiteral("Eesti"), "EST", true, "EE")})));
        tables.response(answer(67, QVariant::fromValue(Data::RhkFavoritesList{Data::RhkFavorite(12, 0)})));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);

        const QDateTime stamp(QDate(2025, 2, 3), QTime(4, 5, 6));
        // The marker is recognised as an integer, a floating-point number, false or the text 0.
        // All four run on the same table, so a kept row has to survive four answers.
        for (const QVariant &zero : {QVariant(0), QVariant(0.0), QVariant(false), QVariant(QStringLiteral("0"))}) {
            tables.response(answer(type, zero, stamp));
            QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), rowsKept ? 1 : 0);
            QCOMPARE(tables.timeStamps().value(CreateTables::tableName(type)) == stamp, stamped);
        }
    }

    void unchangedMarkerEveryType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("rowsKept");
        QTest::addColumn<bool>("stamped");
        const QList<QPair<int, const char *>> honouring = {
            {9, "CountryList"}, {19, "RhkList"},  {28, "favoriteList"}, {31, "PriceList"},  {32, "PriceListMaster"},
            {37, "toothActions"}, {40, "Materials"}, {44, "toothTypes"}, {65, "reminderList"}, {91, "DrugsList"},
            {93, "NomescoList"}, {170, "services"}, {172, "directiveEtervisTypes"}};
        // Types 28 and 65 honour the marker and keep their rows, but no stamp is expected for
        // them.
        for (const auto &entry : honouring)
            QTest::newRow(entry.second) << entry.first << QString::fromLatin1(entry.second) << true
                                        << (entry.first != 28 && entry.first != 65);
        // These two have stamp names but never keep a stamp.
        QTest::newRow("RhkFavorites") << 67 << QStringLiteral("RhkFavorites") << false << false;
        QTest::newRow("messageTemplates") << 81 << QStringLiteral("messageTemplates") << false << false;
    }

    // The number 0 means "unchanged" for the types that honour it: rows stay and the stamp, where
    // the type has one, becomes the answer's; the two that do not honour it are emptied.
    void unchangedMarkerEveryType()
    {
        QFETCH(int, type);
        QFETCH(QString, table);
        QFETCH(bool, rowsKept);
        QFETCH(bool, stamped);
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        const QDateTime first(QDate(2025, 1, 1), QTime(1, 0));
        // A real record goes in first. On an empty table, rows kept and rows removed would look
        // the same.
        tables.response(answer(type, oneRecord(type), first));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);
        const QString stampName = CreateTables::tableName(type);
        if (stamped)
            QCOMPARE(tables.timeStamps().value(stampName), first);

        // Differs from the first stamp, so it can be seen that an unchanged table still takes over
        // the newer stamp.
        const QDateTime later(QDate(2025, 2, 3), QTime(4, 5, 6));
        tables.response(answer(type, QVariant(0), later));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), rowsKept ? 1 : 0);
        if (stamped)
            QCOMPARE(tables.timeStamps().value(stampName), later);
        else
            QVERIFY(stampName.isEmpty() || !tables.timeStamps().contains(stampName));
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
        // The last argument marks this answer as failed. It also carries a newer stamp, which must
        // not replace the first one.
        tables.response(answer(9, QVariant(), QDateTime(QDate(2025, 9, 9), QTime(9, 0)), 3));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CountryList")).toInt(), 1);
        QCOMPARE(tables.timeStamps().value(QStringLiteral("CountryList")), first);
        // The type leaves the pending set although its answer failed, so one failure cannot keep
        // the refresh from completing.
        QVERIFY(!tables.pendingTypes().contains(9));
        // Model-owned answers that failed do not reach the models.
        tables.response(answer(4, QVariant(), QDateTime(), 3));
        QVERIFY(host.modelAnswers.isEmpty());
    }

    // A table whose fill lost rows keeps no stamp, in memory or on disk: the next refresh asks
    // for it whole instead of "what changed since".
    void failedFillForgetsTheStoredStamp()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        {
            // The first object lives in its own block and completes a whole refresh, which puts
            // the stamps on disk. The second object then has to read them from there.
            CreateTables tables(&host);
            tables.refresh();
            for (int type : awaitedTypes())
                tables.response(answer(type, type == 19 ? oneRecord(19) : QVariant(), Stored));
        }
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM tableStatus WHERE tableName = 'RhkList'")).toInt(), 1);

        host.written.clear();
        CreateTables tables(&host);
        tables.refresh();
        // The package is written first, so a refresh type's request sits one place after its index
        // in refreshTypes(). The list was cleared just before, which keeps the positions those of
        // this refresh.
        QCOMPARE(host.written.at(1 + CreateTables::refreshTypes().indexOf(19)).timestamp(), Stored);
        // The record is good except for its code. A null byte array is bound as SQL NULL, which
        // the column refuses, so the table loses a row while the answer itself succeeded.
        Data::Rhk10List broken = oneRecord(19).value<Data::Rhk10List>();
        broken.first().setRhkCode(QByteArray()); // NOT NULL
        for (int type : awaitedTypes())
            tables.response(answer(type, type == 19 ? QVariant::fromValue(broken) : QVariant(), Stored.addDays(1)));
        QVERIFY(!tables.timeStamps().contains(QStringLiteral("RhkList")));
        // The row written by the first refresh has to be deleted, not merely left without an
        // update. Otherwise the next start would send the old stamp for an incomplete table.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM tableStatus WHERE tableName = 'RhkList'")).toInt(), 0);

        host.written.clear();
        // A fresh object has nothing in memory, so the null timestamp below shows what the disk
        // holds.
        CreateTables next(&host);
        next.refresh();
        QVERIFY(host.written.at(1 + CreateTables::refreshTypes().indexOf(19)).timestamp().isNull());
    }

    // Answer 176 fills the ordering rights with the names and roles of DoctorList; a user the
    // practice does not list is left out, and a failed answer leaves no rights behind.
    void orderingRightsFromTheRefresh()
    {
        CacheDatabase cache;
        // The user list is filled before the rights arrive, because the answer carries ids only
        // and the names and roles are looked up.
        DoctorListModel users;
        const auto user = [](quint32 id, const char *first, const char *last, qint32 level) {
            Data::User u;
            u.setId(id);
            u.setFirstName(QString::fromUtf8(first));
            u.setLastName(QString::fromUtf8(last));
            u.setLevel(level);
            return u;
        };
        users.setUsers({user(2, "Mari", "Maasikas", Data::User::DoctorLevel), user(3, "Kati", "Karu", Data::User::ReceptionLevel), user(4, "Jaan", "Tamm", Data::User::ManagerLevel)});
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        const auto rights = [](std::initializer_list<quint32> ids) {
            Data::UserList list;
            for (quint32 id : ids) {
                Data::User u;
                u.setId(id);
                list << u;
            }
            return QVariant::fromValue(list);
        };
        // Id 99 is in the answer but not among the users, and user 4 is a user but not in the
        // answer. Neither gets a right, as the checks below show.
        tables.response(answer(Data::CitoUserRightsType, rights({3, 99, 2})));
        QVERIFY(host.modelAnswers.isEmpty());
        QVERIFY(!tables.pendingTypes().contains(Data::CitoUserRightsType));
        // The name is written last name first, and groupId is a word derived from the user's
        // level: arst for the doctor level, registraator for the reception level.
        const QList<QVariantList> rows =
            CacheDatabase::rows(QStringLiteral("SELECT userId, name, groupId FROM CitoUserRights ORDER BY userId"));
        QCOMPARE(rows, (QList<QVariantList>{{2, QStringLiteral("Maasikas Mari"), QStringLiteral("arst")},
                                            {3, QStringLiteral("Karu Kati"), QStringLiteral("registraator")}}));
        QVERIFY(CreateTables::hasOrderingRight(2));
        QVERIFY(!CreateTables::hasOrderingRight(4));
        QVERIFY(!CreateTables::hasOrderingRight(99));

        CreateTables next(&host);
        next.refresh();
        // The rights are an exception to the rule that a failed answer keeps the old rows: here
        // the table is emptied, and user 2 loses the right granted above.
        next.response(answer(Data::CitoUserRightsType, QVariant(), QDateTime(), 3));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CitoUserRights")).toInt(), 0);
        QVERIFY(!CreateTables::hasOrderingRight(2));
    }

    void regionsHandOverUnlessUnchanged()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        const QDateTime stamp(QDate(2025, 4, 4), QTime(4, 4));
        // The unchanged marker is not passed on to the model, but its stamp is still taken over.
        tables.response(answer(8, QVariant(0), stamp));
        QVERIFY(host.modelAnswers.isEmpty());
        QCOMPARE(tables.timeStamps().value(QStringLiteral("RegionList")), stamp);
        // An empty list is a real answer and not the marker, so it is handed over to the model.
        tables.response(answer(180, QVariant::fromValue(Data::RegionOtherList()), stamp));
        QCOMPARE(host.modelAnswers.size(), 1);
        QCOMPARE(host.modelAnswers.first().type(), 180);
    }

    void timeOutShowsErrorAndRetrySendsAgain()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        // No answer is sent, so 20 milliseconds are enough to let the refresh run out.
        tables.setTimeout(20);
        SignalLog timeouts(&tables, &CreateTables::timedOut);
        SignalLog stops(&tables, &CreateTables::stop);
        tables.refresh();
        QVERIFY(timeouts.wait());
        // One status message is shown, flagged as an error and with some text. Running out of time
        // does not count as completion, so stop is not sent.
        QCOMPARE(host.statuses.size(), 1);
        QVERIFY(host.statuses.first().second);
        QVERIFY(!host.statuses.first().first.isEmpty());
        QCOMPARE(stops.count(), 0);

        // The long limit keeps the second refresh from timing out while it is being answered.
        tables.setTimeout(60000);
        tables.refresh();
        // The retry sends the full burst again: 33 + 33 = 66 requests.
        QCOMPARE(host.written.size(), 66);
        // One answer per type completes the retry, although each type was asked for twice. The
        // refresh that timed out leaves nothing pending behind it.
        for (int type : awaitedTypes())
            tables.response(answer(type, QVariant()));
        QCOMPARE(stops.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRefresh)
#include "tst_refresh.moc"
