// The treatment entry: its fund rows and total, the list and map edits, and its JSON and stream
// forms, which do not carry the same members.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/toothvisit.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The discount goes into the second multiplier as text, so it can be a percentage such as "10%" or
// a plain amount such as "5". The first multiplier is not set here; hkTotal sets it on the
// returned row.
BillRow visitRow(const QByteArray &code, double amount, double price, const QByteArray &discount)
{
    BillRow r;
    r.setServiceCode(code);
    r.setAmount(amount);
    r.setPrice(price);
    r.setMultiplier2(discount);
    return r;
}

// Appointments made here differ in the patient alone, so patientId() is enough to tell which of a
// visit's two appointments a test got back.
Appoint appointOf(quint32 patientId)
{
    Patient patient;
    patient.setCommonId(patientId);
    return Appoint(8, QDate(2024, 3, 5), patient);
}

// The created time goes in through JSON: the default visit's own form, with that one member
// replaced, is read back into the visit. This has to come before the setters, because reading also
// writes the other members found in the text and would, for example, put the id back to 0. The
// sample fills lists, maps and nested records, so the round trips have something to lose in each
// of these forms.
ToothVisit sampleVisit()
{
    ToothVisit visit;
    QJsonObject json = visit.toJson().toObject();
    json.insert(QStringLiteral("m_createdTime"), QStringLiteral("05.03.2024 14:07:09.250"));
    visit.fromJson(json);
    visit.setId(12);
    visit.setTmpId(-4);
    // Patients 42 and 43 differ so that a form which swapped the two appointments, or wrote one of
    // them twice, would fail a test.
    visit.setAppoint(appointOf(42));
    visit.setTreatmentAppoint(appointOf(43));
    visit.addTooth(11);
    visit.addTooth(21);
    visit.prependObject(15);
    visit.setRhkCode(QByteArrayLiteral("K02.1"));
    visit.setRhkDescription(QStringLiteral("Kaaries"));
    visit.setComment(QStringLiteral("Täidis"));
    visit.setCommentC(QString(QLatin1String("")));
    visit.setSides(QList<QByteArray>{"M", "O"});
    visit.addHKCode(3, QByteArrayLiteral("7001"), QStringLiteral("Läbivaatus"));
    visit.addHKRow(4, visitRow("7002", 2, 30, "10%"));
    visit.addMaterial(2, QByteArrayLiteral("P1"), QStringLiteral("Plomm"), 1.5);
    // Quantities are kept by service code, apart from the rows; billRows() brings the two
    // together.
    visit.setQuantity(QByteArrayLiteral("7001"), 3);
    visit.setCreatedBy(65535);
    // With both given, 5 becomes the assistant and 7 goes into the map under "tId". The map
    // therefore has two entries once "xtee" is set below.
    visit.setAssistants(5, 7);
    visit.setWell(true);
    visit.setMapValue(QStringLiteral("xtee"), QStringLiteral("1"));
    visit.setBlob(Blob(QByteArrayLiteral("kirjeldus"), QByteArrayLiteral("txt"), QStringLiteral("Tekst")));
    return visit;
}
} // namespace

// Each test builds its own visits, so no state passes between them and one can be run alone. A
// slot ending in _data fills the table for the test of the same name, which Qt Test then runs once
// for each row.
class TestToothVisit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the types are registered by the time
    // travelsUnderItsName rebuilds values from their type names.
    void initTestCase() { registerTypes(); }

    // The discount comes off the unit price before the amount is applied: 2 × (30 − 5) = 50, not
    // 60 − 5 = 55. In the same way 10% gives 2 × 27 = 54. A first multiplier of 0 counts as not
    // given, since the rows with 0 still have a total; 1.5 gives 1 × 1.5 × 20 = 30.
    void hkTotal_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("multiplier1");
        QTest::addColumn<double>("price");
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<double>("total");
        QTest::newRow("percent") << 2.0 << 0.0 << 30.0 << QByteArray("10%") << 54.0;
        QTest::newRow("amount off") << 2.0 << 0.0 << 30.0 << QByteArray("5") << 50.0;
        // 2 × (30 − 40) would be −20, and a positive amount may not bring the total below 0.
        QTest::newRow("negative cut to 0") << 2.0 << 0.0 << 30.0 << QByteArray("40") << 0.0;
        // The unit price itself is not cut: −1 × (30 − 40) gives 10. Cutting it to 0 before
        // multiplying would lose this result.
        QTest::newRow("negative amount") << -1.0 << 0.0 << 30.0 << QByteArray("40") << 10.0;
        QTest::newRow("multiplier") << 1.0 << 1.5 << 20.0 << QByteArray() << 30.0;
        // A percentage that does not parse counts as no discount, so the full price of 20 stays.
        QTest::newRow("no number") << 1.0 << 0.0 << 20.0 << QByteArray("x%") << 20.0;
        // 0.125 has an exact binary form, so this is a true tie between 0.12 and 0.13 and not an
        // effect of how the number is stored. The next row shows that a negative total is rounded
        // away from zero too, and that a negative amount may leave the total below 0.
        QTest::newRow("half cent up") << 1.0 << 0.0 << 0.125 << QByteArray() << 0.13;
        QTest::newRow("half cent away from zero") << -1.0 << 0.0 << 0.125 << QByteArray() << -0.13;
    }

    void hkTotal()
    {
        QFETCH(double, amount);
        QFETCH(double, multiplier1);
        QFETCH(double, price);
        QFETCH(QByteArray, discount);
        QFETCH(double, total);
        BillRow r = visitRow("7001", amount, price, discount);
        r.setMultiplier1(multiplier1);
        ToothVisit visit;
        // The visit has this one row, so its total is the total of the row.
        visit.addHKRow(1, r);
        // QCOMPARE allows doubles a small relative difference, but an expected 0.0 is met by
        // exactly zero, so the row cut to 0 must not leave a remainder.
        QCOMPARE(visit.hkTotal(), total);
    }

    // billRows() works on copies. It joins the rows of the groups into one list, applies the
    // quantity stored for each code, and notes the group number as text under "groupType". A code
    // without a quantity keeps its own amount, so 7001 stays at 1 while 7002 becomes 2.
    void billRowsApplyQuantitiesAndGroup()
    {
        ToothVisit visit;
        QVERIFY(!visit.hasContent());
        visit.addHKCode(3, QByteArrayLiteral("7001"), QStringLiteral("A"));
        visit.addHKCode(3, QByteArrayLiteral("7002"), QStringLiteral("B"));
        visit.setQuantity(QByteArrayLiteral("7002"), 2);
        QVERIFY(visit.hasContent());

        const BillRowList rows = visit.billRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).amount(), 1.0);
        QCOMPARE(rows.at(1).amount(), 2.0);
        for (const BillRow &r : rows) {
            QCOMPARE(r.parameters().value(QStringLiteral("groupType")), QStringLiteral("3"));
            QCOMPARE(r.parameters().value(QStringLiteral("cur")), QStringLiteral("EUR"));
        }
        // The stored row must show neither the group nor the quantity. If billRows() wrote them
        // back, a second call could apply the quantity to an amount that already contains it.
        QVERIFY(!visit.HKCodes().value(3).at(1).parameters().contains(QStringLiteral("groupType")));
        QCOMPARE(visit.HKCodes().value(3).at(1).amount(), 1.0);
    }

    // The given parameters are taken over, except that "cur" is set to EUR whatever the caller
    // passed; "k" shows that the others survive.
    void addHKCodeWithParameters()
    {
        StringMap parameters;
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
        parameters.insert(QStringLiteral("k"), QStringLiteral("v"));
        ToothVisit visit;
        visit.addHKCode(1, QByteArrayLiteral("7001"), QStringLiteral("A"), 4, parameters);
        const BillRow added = visit.HKCodes().value(1).value(0);
        QCOMPARE(added.amount(), 4.0);
        QCOMPARE(added.parameters().value(QStringLiteral("cur")), QStringLiteral("EUR"));
        QCOMPARE(added.parameters().value(QStringLiteral("k")), QStringLiteral("v"));
    }

    // Setting the list replaces it, so the 18 is gone. An empty text is skipped, while one that is
    // no number is kept as tooth 0. Numbers are narrowed to one byte: 300 − 256 = 44.
    void setToothList()
    {
        ToothVisit visit;
        visit.addTooth(18);
        visit.setToothList({QStringLiteral("11"), QString(), QStringLiteral("300"), QStringLiteral("x")});
        QCOMPARE(visit.toothList(), (QList<quint8>{11, 44, 0}));
        QCOMPARE(visit.toothListText(), QStringLiteral("11,44,0"));
        visit.prependTooth(21);
        QCOMPARE(int(visit.firstTooth()), 21);
        // With an empty list the first entry is reported as 0, so a caller needs no check for
        // emptiness but cannot tell this from a stored 0.
        QCOMPARE(int(ToothVisit().firstObject()), 0);
    }

    // A second assistant given alone moves up to be the assistant. "tId" is written when both are
    // given; otherwise its earlier value stays, which is why the test first sets it to "old".
    void setAssistants_data()
    {
        QTest::addColumn<int>("assistant");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("tId");
        QTest::newRow("both") << 5 << 7 << 5 << "7";
        QTest::newRow("second only") << 0 << 7 << 7 << "old";
        QTest::newRow("first only") << 5 << 0 << 5 << "old";
    }

    void setAssistants()
    {
        QFETCH(int, assistant);
        QFETCH(int, second);
        QFETCH(int, expected);
        QFETCH(QString, tId);
        ToothVisit visit;
        visit.setMapValue(QStringLiteral("tId"), QStringLiteral("old"));
        visit.setAssistants(quint16(assistant), quint16(second));
        QCOMPARE(int(visit.assistant()), expected);
        QCOMPARE(visit.mapValue(QStringLiteral("tId")), tId);
    }

    // The whole value has to match: "11" begins with a valid "1" and still counts as not sent.
    void isSentToEHealth_data()
    {
        QTest::addColumn<QString>("xtee");
        QTest::addColumn<bool>("sent");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("3") << "3" << false;
        QTest::newRow("11") << "11" << false;
    }

    void isSentToEHealth()
    {
        QFETCH(QString, xtee);
        QFETCH(bool, sent);
        ToothVisit visit;
        // updateMapValue drops the key for an empty text, where setMapValue would store it, so the
        // first row really tests a missing key.
        visit.updateMapValue(QStringLiteral("xtee"), xtee);
        QCOMPARE(visit.isSentToEHealth(), sent);
    }

    // The two map setters differ on an empty text: setMapValue stores it, updateMapValue removes
    // the key. Blobs are held by key, so one without a key is refused, and a second one with the
    // same key replaces the first, even when its text is null.
    void mapAndBlobEdits()
    {
        ToothVisit visit;
        visit.setMapValue(QStringLiteral("k"), QString(QLatin1String("")));
        QVERIFY(visit.map().contains(QStringLiteral("k")));
        visit.updateMapValue(QStringLiteral("k"), QString(QLatin1String("")));
        QVERIFY(!visit.map().contains(QStringLiteral("k")));
        QVERIFY(visit.mapValue(QStringLiteral("k")).isNull());

        visit.setBlob(Blob(QByteArray(), QByteArrayLiteral("txt"), QStringLiteral("x")));
        QVERIFY(visit.blobs().isEmpty());
        visit.setBlob(Blob(QByteArrayLiteral("a"), QByteArrayLiteral("txt"), QStringLiteral("1")));
        visit.setBlob(Blob(QByteArrayLiteral("a"), QByteArrayLiteral("txt"), QString()));
        QCOMPARE(visit.blobs().size(), 1);
        QVERIFY(visit.blob(QByteArrayLiteral("a")).text().isNull());
        // Looking up an unknown key gives a default blob; its null key is how a caller recognises
        // the miss.
        QVERIFY(visit.blob(QByteArrayLiteral("absent")).key().isNull());
    }

    // Sides given as texts keep their letters through the JSON form.
    void sidesFromTexts()
    {
        ToothVisit visit;
        visit.setSides(QStringList{QStringLiteral("õ"), QString(), QStringLiteral("M")});
        QCOMPARE(visit.sidesJoined(), QStringLiteral("õ,M"));
        ToothVisit back;
        QVERIFY(back.fromJson(visit.toJson()));
        QCOMPARE(back.sidesJoined(), QStringLiteral("õ,M"));
        // The empty side is left out of the joined text but keeps its place in the list, so the
        // size stays 3 after the round trip.
        QCOMPARE(back.sides().size(), 3);
    }

    // Pins how an unset member is written, which depends on its kind: null texts as JSON null,
    // lists as [], maps as {}, and an unset time as an empty string. The count of 22 makes a
    // member added to or dropped from the form fail here.
    void defaultJson()
    {
        const QJsonObject json = ToothVisit().toJson().toObject();
        QCOMPARE(json.size(), 22);
        QCOMPARE(json.value(QLatin1String("m_id")), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("m_tmpId")), QJsonValue(0));
        for (const char *key : {"m_toothList", "m_objectList", "m_sides"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QJsonArray()));
        for (const char *key : {"m_rhkCode", "m_rhkDescription", "m_comment", "m_commentC", "m_additional"})
            QVERIFY2(json.value(QLatin1String(key)).isNull(), key);
        for (const char *key : {"m_HKCodes", "m_materials", "m_quantity", "m_blobs"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QJsonObject()));
        QCOMPARE(json.value(QLatin1String("m_createdTime")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("m_well")), QJsonValue(false));
        QCOMPARE(json.value(QLatin1String("m_deleted")), QJsonValue(false));
        QVERIFY(json.value(QLatin1String("m_treatmentAppoint")).isObject());
        ToothVisit back;
        // The default form must be complete by the reader's own rules, as a missing required key
        // makes fromJson return false.
        QVERIFY(back.fromJson(json));
    }

    void jsonRoundTrip()
    {
        const ToothVisit visit = sampleVisit();
        const QJsonObject json = visit.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_createdTime")), QJsonValue(QStringLiteral("05.03.2024 14:07:09.250")));
        // Group numbers become text keys, since JSON objects have no others.
        QCOMPARE(json.value(QLatin1String("m_HKCodes")).toObject().keys(), (QStringList{"3", "4"}));
        ToothVisit back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, visit);
        // Patient 42 belongs to the first appointment; the treatment appointment has 43.
        QCOMPARE(back.patientId(), 42);
        QCOMPARE(back.title(), QStringLiteral("Ravikanne"));
    }

    // The second appointment is written, so it is read back; an older text without it still reads.
    void treatmentAppointIsReadBack()
    {
        QJsonObject json = sampleVisit().toJson().toObject();
        ToothVisit back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.treatmentAppoint().patientId(), 43);

        // This key is optional: reading without it succeeds and leaves the appointment that was
        // there. A missing "m_well" makes the next test's reading fail.
        json.remove(QStringLiteral("m_treatmentAppoint"));
        ToothVisit older;
        older.setTreatmentAppoint(appointOf(9));
        QVERIFY(older.fromJson(json));
        QCOMPARE(older.treatmentAppoint().patientId(), 9);
    }

    // Reading writes into the existing visit and does not reset it first. A wrong outer type is
    // refused before anything changes; after that, a bad or missing member makes the result false
    // while the remaining members are still read.
    void jsonReadingKeepsWhatWasRead()
    {
        ToothVisit visit = sampleVisit();
        QVERIFY(!visit.fromJson(QJsonArray()));
        QCOMPARE(visit, sampleVisit());

        QJsonObject json = ToothVisit().toJson().toObject();
        json.remove(QStringLiteral("m_well"));
        json.insert(QStringLiteral("m_toothList"), QJsonArray{31, QStringLiteral("x"), 300});
        json.insert(QStringLiteral("m_HKCodes"), QJsonObject{{QStringLiteral("5"), QJsonArray{visitRow("9", 1, 1, "").toJson()}}});
        ToothVisit read = sampleVisit();
        QVERIFY(!read.fromJson(json));
        QVERIFY(read.well());
        // Teeth are appended to 11 and 21. The text "x" is skipped here, where setToothList would
        // store 0, and 300 is narrowed to 44.
        QCOMPARE(read.toothList(), (QList<quint8>{11, 21, 31, 44}));
        // Group 5 joins the groups 3 and 4 that the sample already had.
        QCOMPARE(read.HKCodes().keys().size(), 3);
        // A plain value that is present does overwrite: the sample's 12 gives way to the default's
        // 0.
        QCOMPARE(read.id(), 0);
    }

    // Quantities may come as [code, number] pairs or as an object, and both must give the same
    // hash. Each is held in one byte, so 300 becomes 44 without an error. Writing picks the pairs
    // for FullTypedJson and the object for the other two flags.
    void quantityForms()
    {
        const QJsonValue asPairs = QJsonArray{QJsonArray{QStringLiteral("7001"), 2}, QJsonArray{QStringLiteral("7002"), 300}};
        const QJsonValue asObject = QJsonObject{{QStringLiteral("7001"), 2}, {QStringLiteral("7002"), 300}};
        const QHash<QByteArray, quint8> expected{{"7001", 2}, {"7002", 44}};
        for (const QJsonValue &form : {asPairs, asObject}) {
            QJsonObject json = ToothVisit().toJson().toObject();
            json.insert(QStringLiteral("m_quantity"), form);
            ToothVisit visit;
            QVERIFY(visit.fromJson(json));
            QCOMPARE(visit.quantities(), expected);
        }

        ToothVisit visit;
        visit.setQuantity(QByteArrayLiteral("7001"), 2);
        QCOMPARE(visit.toJson(FullTypedJson).toObject().value(QLatin1String("m_quantity")),
                 QJsonValue(QJsonArray{QJsonValue(QJsonArray{QStringLiteral("7001"), 2})}));
        for (int flags : {PlainJson, TypedJson})
            QCOMPARE(visit.toJson(flags).toObject().value(QLatin1String("m_quantity")),
                     QJsonValue(QJsonObject{{QStringLiteral("7001"), 2}}));

        QJsonObject json = ToothVisit().toJson().toObject();
        // A number given as text is not converted; it makes the reading fail.
        json.insert(QStringLiteral("m_quantity"), QJsonObject{{QStringLiteral("7001"), QStringLiteral("2")}});
        QVERIFY(!ToothVisit().fromJson(json));
    }

    // The server's stream has neither the temporary id nor the quantities, which stay as they were.
    void streamRoundTrip()
    {
        const ToothVisit visit = sampleVisit();
        const ToothVisit back = fromStream<ToothVisit>(streamed(visit));
        QCOMPARE(back.tmpId(), 0);
        QVERIFY(back.quantities().isEmpty());
        QCOMPARE(back.treatmentAppoint(), visit.treatmentAppoint());
        ToothVisit expected = visit;
        expected.setTmpId(0);
        expected.setQuantities({});
        QCOMPARE(back, expected);

        ToothVisit kept;
        kept.setTmpId(6);
        kept.setQuantity(QByteArrayLiteral("1"), 1);
        // Here the bytes are read over a visit that already has values, so members without a place
        // in the stream keep them, where the fresh visit above had its defaults.
        kept = fromStream(streamed(visit), kept);
        QCOMPARE(kept.tmpId(), 6);
        QCOMPARE(kept.quantities().size(), 1);
    }

    void streamGoldenBytes()
    {
        ToothVisit visit;
        visit.setId(0x01020304);
        // Neither this id nor the quantity set below has bytes in the expected stream.
        visit.setTmpId(99);
        visit.addTooth(11);
        visit.addTooth(12);
        visit.prependObject(15);
        visit.setRhkCode(QByteArrayLiteral("K02"));
        visit.setComment(QStringLiteral("a"));
        visit.setAdditional(QString(QLatin1String("")));
        visit.addSide(QByteArrayLiteral("M"));
        const BillRow fundRow = visitRow("7001", 1, 12.5, "");
        visit.addHKRow(3, fundRow);
        visit.addMaterial(2, QByteArrayLiteral("P1"), QStringLiteral("Plomm"), 1.5);
        visit.setQuantity(QByteArrayLiteral("7001"), 2);
        visit.setCreatedBy(0x0a0b);
        visit.setWell(true);
        visit.setAssistant(0x0c0d);
        visit.setMapValue(QStringLiteral("tId"), QStringLiteral("7"));

        // The bytes of nested records come from their own streaming, so this test pins where they
        // stand in the visit and not how they are laid out.
        const QByteArray appoint = streamed(Appoint());
        QByteArray expected = QByteArray::fromHex("01020304");
        expected += appoint + appoint;
        // A list is a four-byte count followed by its entries; teeth and objects take one byte
        // each.
        expected += QByteArray::fromHex("00000002" "0b0c" "00000001" "0f");
        // Text lengths count bytes, so "a" has length 2 in UTF-16. ffffffff marks a null text, as
        // distinct from 00000000 for one of no length.
        expected += QByteArray::fromHex("00000003" "4b3032" "ffffffff" "00000002" "0061" "ffffffff" "00000000");
        expected += QByteArray::fromHex("00000001" "00000001" "4d");
        // Each group has a one-byte number, then the count of its rows, then the rows.
        expected += QByteArray::fromHex("00000001" "03" "00000001") + streamed(fundRow);
        expected += QByteArray::fromHex("00000001" "02" "00000001"
                                        "00000000" "0002" "ffffffff" "00000002" "5031"
                                        "0000000a" "0050006c006f006d006d" "3ff8000000000000" "0000000000000000");
        // The user and the assistant take two bytes each, most significant first; between them
        // stand the unset created time and the flags.
        expected += QByteArray::fromHex("0a0b" "00000000" "ffffffff" "ff" "01" "00" "0c0d");
        expected += QByteArray::fromHex("00000001" "00000006" "007400490064" "00000002" "0037");
        expected += QByteArray::fromHex("00000000");
        QCOMPARE(streamed(visit).toHex(), expected.toHex());
    }

    void listReading()
    {
        ToothVisitList list;
        // An entry that is no object fails the reading but still yields a default visit, so later
        // entries keep their positions.
        QVERIFY(!list.fromJson(QJsonArray{sampleVisit().toJson(), 5, ToothVisit().toJson()}));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(1), ToothVisit());
        QCOMPARE(list.at(0), sampleVisit());
        QCOMPARE(list.title(), QStringLiteral("Ravikanded"));
    }

    void travelsUnderItsName()
    {
        const ToothVisit visit = sampleVisit();
        Stream::QtSerializer serializer;
        const QVariant streamed = serializer.deserialize(serializer.serialize(QVariant::fromValue(visit)));
        QCOMPARE(QByteArray(streamed.typeName()), QByteArrayLiteral("Data::ToothVisit"));
        // The serializer uses the stream form, so the two members missing from that form have to
        // be cleared before comparing.
        ToothVisit expected = visit;
        expected.setTmpId(0);
        expected.setQuantities({});
        QCOMPARE(streamed.value<ToothVisit>(), expected);

        const ToothVisitList list{visit, ToothVisit()};
        const QVariant streamedList = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(streamedList.typeName()), QByteArrayLiteral("Data::ToothVisitList"));
        QCOMPARE(streamedList.value<ToothVisitList>(), (ToothVisitList{expected, ToothVisit()}));

        QVariant typed;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(list), TypedJson), typed));
        QCOMPARE(QByteArray(typed.typeName()), QByteArrayLiteral("Data::ToothVisitList"));
        // Typed JSON does carry the temporary id and the quantities, so the full list is expected
        // here.
        QCOMPARE(typed.value<ToothVisitList>(), list);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file has to be included
// after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestToothVisit)
#include "tst_toothvisit.moc"
