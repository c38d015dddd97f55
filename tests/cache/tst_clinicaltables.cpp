// The clinical reference tables: medicines, NOMESCO codes, diagnoses, services, referral
// types, tooth actions and tooth types.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/drug.h"
#include "data/records/price.h"
#include "data/records/region.h"
#include "data/records/toothactions.h"
#include "tests/cache/cachetesthost.h"

#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Answers given this stamp should leave it in timeStamps() when the fill succeeds, and no entry
// when a row was lost.
const QDateTime Stamp(QDate(2025, 8, 9), QTime(10, 11, 12));

// For K02.1 the number and the subsection become K02, the first three characters, while code and
// item keep the whole K02.1.
Data::Rhk10 diagnosis(quint32 id, const QByteArray &code)
{
    Data::Rhk10 rhk;
    rhk.setRhkId(id);
    rhk.setRhkNumber(code.left(3));
    rhk.setRhkCode(code);
    rhk.setRhkSectionCode("K00-K14");
    rhk.setRhkSubSectionCode(code.left(3));
    rhk.setRhkItem(code);
    rhk.setRhkEst(QStringLiteral("Kaaries"));
    return rhk;
}

Data::ToothActions toothAction(quint8 group, quint8 id, const QByteArray &color)
{
    Data::ToothActions action;
    action.setActionGroup(group);
    action.setActionId(id);
    action.setName(QStringLiteral("Täidis"));
    action.setColor(color);
    action.setOrder(3);
    return action;
}

} // namespace

// Tests of CreateTables: a list is wrapped in an answer, stored in a fresh CacheDatabase and read
// back by SQL. Two results matter besides the rows: the returned bool, and timeStamps(), which
// holds the answer's time after a complete fill and lacks the table after a partial one.
class TestClinicalTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void drugColumns_data()
    {
        QTest::addColumn<bool>("licenced");
        QTest::addColumn<QString>("formId"); // null: no parameter
        QTest::addColumn<QString>("license");
        QTest::addColumn<uint>("storedFormId");
        QTest::newRow("licenced with a form") << true << QStringLiteral("12") << QStringLiteral("jah") << 12u;
        QTest::newRow("not licenced, no form") << false << QString() << QStringLiteral("ei") << 0u;
        QTest::newRow("form that is no number") << false << QStringLiteral("tablett") << QStringLiteral("ei") << 0u;
        // As an unsigned number -3 is invalid and gives 0, not a wrapped value such as 4294967293.
        QTest::newRow("negative form") << true << QStringLiteral("-3") << QStringLiteral("jah") << 0u;
    }

    void drugColumns()
    {
        QFETCH(bool, licenced);
        QFETCH(QString, formId);
        QFETCH(QString, license);
        QFETCH(uint, storedFormId);
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        Data::Drug drug;
        // A null text means the drug gets no parameters at all, which differs from a formId that
        // cannot be read; both are expected to store 0.
        if (!formId.isNull()) {
            Data::StringMap parameters;
            parameters.insert(QStringLiteral("formId"), formId);
            // Parameters are loaded through JSON before the setters run, so the values set below
            // stand whatever the load does to the other fields.
            drug.fromJson(QJsonObject{{QStringLiteral("parameters"), parameters.toJson()}});
            QCOMPARE(drug.parameters().value(QStringLiteral("formId")), formId);
        }
        // Above 2147483647, the largest signed 32-bit value, so the id would turn negative if it
        // were bound as a signed int. It is read back with toLongLong() for the same reason.
        drug.setDrugId(4000000001u);
        drug.setDrugName(QStringLiteral("Ibuprofen"));
        drug.setDrugUnitTotal("20");
        drug.setATCcode("M01AE01");
        drug.setDrugContentAmount(400.5);
        drug.setDrugLicenced(licenced);
        QVERIFY(tables.createDrugsTable(answer(91, QVariant::fromValue(Data::DrugList{drug}), Stamp)));
        // typeof() tells text from blob, which never compare equal in SQLite. The ATC code is
        // expected as text, while amount is kept as bytes.
        const QList<QVariantList> rows = CacheDatabase::rows(
            QStringLiteral("SELECT id, license, formId, atc, typeof(atc), amount, typeof(amount), contentAmount FROM DrugsList"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toLongLong(), 4000000001LL);
        QCOMPARE(rows[0][1].toString(), license);
        QCOMPARE(rows[0][2].toUInt(), storedFormId);
        QCOMPARE(rows[0][3].toString(), QStringLiteral("M01AE01"));
        QCOMPARE(rows[0][4].toString(), QStringLiteral("text"));
        QCOMPARE(rows[0][6].toString(), QStringLiteral("blob"));
        QCOMPARE(rows[0][7].toDouble(), 400.5);
        QCOMPARE(tables.timeStamps().value(QStringLiteral("DrugsList")), Stamp);
    }

    // The stored colour is a lower-case #rrggbb, or #aarrggbb when the colour is not fully opaque;
    // what cannot be read becomes black.
    void toothActionColour_data()
    {
        QTest::addColumn<QByteArray>("color");
        QTest::addColumn<QString>("stored");
        QTest::newRow("named") << QByteArray("red") << QStringLiteral("#ff0000");
        QTest::newRow("named, capitals") << QByteArray("DarkBlue") << QStringLiteral("#00008b");
        QTest::newRow("six digits") << QByteArray("#00FF7f") << QStringLiteral("#00ff7f");
        // Short digits are doubled, so 0, f, 8 become 00, ff, 88.
        QTest::newRow("three digits") << QByteArray("#0f8") << QStringLiteral("#00ff88");
        QTest::newRow("with alpha") << QByteArray("#80ff0000") << QStringLiteral("#80ff0000");
        // An alpha of ff means opaque and is dropped; the 80 in the line above is kept.
        QTest::newRow("opaque alpha") << QByteArray("#ffff0000") << QStringLiteral("#ff0000");
        // The explicit length of 9 keeps the zero byte and the junk in the array. Reading stops at
        // the zero, which leaves blue.
        QTest::newRow("cut at a zero byte") << QByteArray("blue\0junk", 9) << QStringLiteral("#0000ff");
        QTest::newRow("garbage") << QByteArray("punakas") << QStringLiteral("#000000");
        QTest::newRow("bad digits") << QByteArray("#12345g") << QStringLiteral("#000000");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("#000000");
    }

    void toothActionColour()
    {
        QFETCH(QByteArray, color);
        QFETCH(QString, stored);
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        QVERIFY(tables.createToothActionsList(answer(37, QVariant::fromValue(Data::ToothActionsList{toothAction(1, 2, color)}))));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT color FROM toothActions")).toString(), stored);
        // The column name is an SQL keyword, so it has to be quoted.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT \"order\" FROM toothActions")).toInt(), 3);
    }

    // The unique index comes after the rows: a pair repeated in the first fill keeps both rows
    // and no index; the next clean fill makes the index, which then rejects a repeat.
    void toothActionsIndexAfterTheRows()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        const Data::ToothActionsList twice{toothAction(1, 1, "red"), toothAction(1, 1, "blue")};
        // The result is not asserted for this fill; what counts is that both rows stay and that no
        // index can be made over a repeated pair.
        tables.createToothActionsList(answer(37, QVariant::fromValue(twice)));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM toothActions")).toInt(), 2);
        QVERIFY(!CacheDatabase::hasTable(QStringLiteral("toothActionsPrimary")));
        // The refill replaces the two old rows, so the pair is unique again and the index can be
        // created.
        QVERIFY(tables.createToothActionsList(answer(37, QVariant::fromValue(Data::ToothActionsList{toothAction(1, 1, "red")}))));
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("toothActionsPrimary")));
        // The index now exists before the rows: red is stored, blue with the same pair is refused,
        // and the call returns false.
        QVERIFY(!tables.createToothActionsList(answer(37, QVariant::fromValue(twice), Stamp)));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT color FROM toothActions")).toString(), QStringLiteral("#ff0000"));
        // Rows were lost: the table is asked for whole next time.
        QVERIFY(!tables.timeStamps().contains(QStringLiteral("toothActions")));
    }

    void toothTypesAndCanals()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        Data::ToothParameters molar;
        molar.setToothId(16);
        molar.setToothTypeId(2);
        molar.setImage("molar.png");
        molar.setDefaultRoot(1);
        QHash<quint8, Data::ToothCanalParameters> canals;
        for (quint8 i = 1; i <= 3; ++i) {
            Data::ToothCanalParameters canal;
            canal.setRootChar(QByteArray(1, char('A' + i)));
            canal.setRootSideId(i);
            // 60001 to 60003 exceed 32767, the largest signed 16-bit value, so the coordinates
            // must be carried as unsigned to come back unchanged.
            canal.setX(quint16(60000 + i));
            canal.setY(i);
            canals.insert(i, canal);
        }
        molar.setCanal(canals);
        // A tooth without image and canals: the image name is stored as NULL and the canal count
        // as 0.
        Data::ToothParameters incisor;
        incisor.setToothId(11);
        incisor.setToothTypeId(1);
        const QVariant data = QVariant::fromValue(Data::ToothParametersList{molar, incisor});
        for (int run = 0; run < 2; ++run) // the second run finds the tables and refills them
            tables.createToothParametersList(answer(44, data, Stamp));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT toothId, toothTypeId, coalesce(imageName, 'NULL'), defaultRoot FROM toothTypes "
                                                    "ORDER BY toothId")),
                 (QList<QVariantList>{{11, 1, QStringLiteral("NULL"), 0}, {16, 2, QByteArray("molar.png"), 1}}));
        // Still two teeth after two fills, and three canals below: the refill clears toothTypes as
        // well as toothTypes_canals.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM toothTypes")).toInt(), 2);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT canals FROM toothTypes WHERE toothId = 11")).toInt(), 0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT canals FROM toothTypes WHERE toothId = 16")).toInt(), 3);
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT rootSideId, refPointX, refPointY FROM toothTypes_canals "
                                                    "WHERE toothId = 16 ORDER BY rootSideId")),
                 (QList<QVariantList>{{1, 60001, 1}, {2, 60002, 2}, {3, 60003, 3}}));
        // The stamp is filed under toothParameters, not under a table name, although two tables
        // are filled.
        QCOMPARE(tables.timeStamps().value(QStringLiteral("toothParameters")), Stamp);
    }

    // The root-canal editor shows a tooth's canals in the rows' order, read without sorting: they
    // are stored in the canals' own order, not in the hash's, which differs from one run to the next.
    void canalsInTheirOrder()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        Data::ToothParameters molar;
        molar.setToothId(16);
        molar.setToothTypeId(1);
        QHash<quint8, Data::ToothCanalParameters> canals;
        QStringList expected;
        // Twelve canals make it very unlikely that a hash hands them out in ascending order by
        // chance. The letters A to L follow the numbers 101 to 112, so expected begins with "A
        // 101".
        for (quint8 number = 101; number <= 112; ++number) {
            Data::ToothCanalParameters canal;
            canal.setRootChar(QByteArray(1, char('A' + number - 101)));
            canal.setRootSideId(number);
            canals.insert(number, canal);
            expected << QStringLiteral("%1 %2").arg(QChar('A' + number - 101)).arg(number);
        }
        molar.setCanal(canals);
        tables.createToothParametersList(answer(44, QVariant::fromValue(Data::ToothParametersList{molar}), Stamp));
        QStringList stored;
        // There is no ORDER BY here on purpose; sorting would hide the order in which the rows
        // were inserted.
        for (const QVariantList &row : CacheDatabase::rows(QStringLiteral(
                 "SELECT rootCharId, rootSideId FROM toothTypes_canals WHERE toothId = 16 AND toothTypeId = 1")))
            stored << QStringLiteral("%1 %2").arg(row.value(0).toString()).arg(row.value(1).toInt());
        QCOMPARE(stored, expected);
    }

    void diagnosesAndProcedures()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        Data::Rhk10 broken = diagnosis(3, "K05.1");
        broken.setRhkSectionCode(QByteArray()); // a NOT NULL column without a value
        // One bad row does not undo the good one: K02.1 stays, but the call returns false and no
        // stamp is recorded.
        QVERIFY(!tables.createRhkList(answer(19, QVariant::fromValue(Data::Rhk10List{diagnosis(1, "K02.1"), broken}), Stamp)));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT rhkID, rhkCode, typeof(rhkCode) FROM RhkList")),
                 (QList<QVariantList>{{1, QStringLiteral("K02.1"), QStringLiteral("text")}}));
        // A typed code finds its row, as the bill's diagnosis check looks it up.
        QSqlQuery typed;
        // The value is bound as text. Had rhkItem been stored as a blob, the comparison would find
        // nothing.
        QVERIFY(typed.prepare(QStringLiteral("SELECT rhkID FROM RhkList WHERE rhkItem = ?")));
        typed.addBindValue(QStringLiteral("K02.1"));
        QVERIFY(typed.exec() && typed.next());
        QCOMPARE(typed.value(0).toInt(), 1);
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("rhkItem")));
        QVERIFY(!tables.timeStamps().contains(QStringLiteral("RhkList")));
        // A complete refill drops diagnosis 1, so 2 is the sole id, and the stamp appears.
        QVERIFY(tables.createRhkList(answer(19, QVariant::fromValue(Data::Rhk10List{diagnosis(2, "K04.0")}), Stamp)));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT group_concat(rhkID) FROM RhkList")).toString(), QStringLiteral("2"));
        QCOMPARE(tables.timeStamps().value(QStringLiteral("RhkList")), Stamp);

        Data::Nomesco code;
        code.fromJson(QJsonObject{{QStringLiteral("m_code"), QStringLiteral("EBA00")}, {QStringLiteral("m_name"), QStringLiteral("Täidis")},
                                  {QStringLiteral("m_desc"), QStringLiteral("Üks pind")}});
        QVERIFY(tables.createNomescoList(answer(93, QVariant::fromValue(Data::NomescoList{code}), Stamp)));
        // The code comes back as bytes here, while RhkList stores its code as text, so the two
        // have to be queried with different bind types.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT code, name, \"desc\" FROM NomescoList")),
                 (QList<QVariantList>{{QByteArray("EBA00"), QStringLiteral("Täidis"), QStringLiteral("Üks pind")}}));
    }

    // Lists of maps: a missing key stores NULL; a row missing a required value is refused with a
    // warning and the table is asked for whole next time.
    void servicesAndReferralTypes()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        // The second service has no speciality, which is allowed; coalesce() turns the NULL into a
        // word that can be compared.
        const QVariantList services{
            QVariantMap{{QStringLiteral("code"), QStringLiteral("7001")}, {QStringLiteral("name"), QStringLiteral("Läbivaatus")},
                        {QStringLiteral("speciality"), QStringLiteral("D01")}, {QStringLiteral("specialityName"), QStringLiteral("Hambaarst")}},
            QVariantMap{{QStringLiteral("code"), QStringLiteral("7002")}, {QStringLiteral("name"), QStringLiteral("Röntgen")}}};
        QVERIFY(tables.createServiceList(answer(170, services, Stamp)));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT code, coalesce(speciality, 'NULL') FROM services ORDER BY code")),
                 (QList<QVariantList>{{QStringLiteral("7001"), QStringLiteral("D01")}, {QStringLiteral("7002"), QStringLiteral("NULL")}}));
        QCOMPARE(tables.timeStamps().value(QStringLiteral("services")), Stamp);

        // EK has no name, a required value, so its row is refused and SK is the sole ext left.
        const QVariantList types{QVariantMap{{QStringLiteral("ext"), QStringLiteral("SK")}, {QStringLiteral("name"), QStringLiteral("Saatekiri")}},
                                 QVariantMap{{QStringLiteral("ext"), QStringLiteral("EK")}}};
        // The expectation has to be set before the call that logs. QTest also fails the test if
        // the message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not insert directiveEtervisType:")));
        QVERIFY(!tables.createDirectiveEtervisTypesList(answer(172, types, Stamp)));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT group_concat(ext) FROM directiveEtervisTypes")).toString(),
                 QStringLiteral("SK"));
        QVERIFY(!tables.timeStamps().contains(QStringLiteral("directiveEtervisTypes")));

        // Data of another kind: the table is made anew, empty.
        QVERIFY(tables.createServiceList(answer(170, QVariant(), Stamp)));
        // The answer has the default status 4 but holds no list, and the call still returns true.
        // The two services of the first fill are gone.
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("services")));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM services")).toInt(), 0);
    }
};

// A QCoreApplication is enough here: nothing opens a window, and the colour conversion works
// without a GUI application.
QTEST_GUILESS_MAIN(TestClinicalTables)
#include "tst_clinicaltables.moc"
