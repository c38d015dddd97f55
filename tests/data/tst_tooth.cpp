// The chart's tooth and the treatment entry's materials: numbering by position and age, side
// actions and their texts, JSON and stream forms.

#include "data/core/enumtexts.h"
#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/tooth.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using StreamBytes::fromStream;
using StreamBytes::streamed;

// Stands in for the current date, so that ages worked out from birth dates do not change with the
// day the tests run.
const QDate Today(2024, 6, 1);

// Builds an appointment whose patient has completed the given number of years. The birthday lies
// ten days before Today: for 30 it is 1994-05-22, which makes the patient 30 on 2024-06-01. The
// common id 77 is what jsonRoundTrip() expects back as the patient id.
Appoint appointAtAge(int years)
{
    Patient patient;
    patient.setCommonId(77);
    patient.setBirthDate(Today.addYears(-years).addDays(-10));
    return Appoint(3, patient);
}

// Any number at any position, as the server may send them.
Tooth toothAt(int toothId, int position)
{
    // Starting from the JSON of a default tooth supplies every key that fromJson() asks for.
    // Reading the number and the position from JSON also sets them independently, whereas
    // setToothId() and setObjectId() can each change the other.
    QJsonObject json = Tooth().toJson().toObject();
    json.insert(QStringLiteral("toothId"), toothId);
    json.insert(QStringLiteral("objectId"), position);
    Tooth tooth;
    tooth.fromJson(json);
    return tooth;
}

// A tooth with a value in every part that the round trips compare: the treat flag, an appointment,
// one action on a side, one on a whole group, and additional values of three different types.
// Tests that expect exact keys or counts depend on these numbers.
Tooth sampleTooth()
{
    Tooth tooth(36);
    tooth.setTypeId(2);
    tooth.setTreat(true);
    tooth.setAppoint(appointAtAge(30));
    tooth.setSideAction(1, 12, 5);
    tooth.setGroupAction(3, 4);
    tooth.setAdditionalValue(QByteArrayLiteral("note"), QStringLiteral("õõnsus"));
    tooth.setAdditionalValue(QByteArrayLiteral("count"), 3);
    tooth.setAdditionalValue(QByteArrayLiteral("date"), QDate(2024, 3, 5));
    return tooth;
}

ToothMaterial sampleToothMaterial()
{
    // Filled through JSON, which also sets the id: m_globalId 901 comes back as id() in
    // materialJson().
    ToothMaterial material;
    material.fromJson(parseObject(R"({"m_globalId": 901, "m_groupId": 2, "m_globalCode": "G-1",
        "m_code": "P1", "m_desc": "Plomm õ", "m_qty": 1.5, "m_consumption": 0.25})"));
    return material;
}
} // namespace

// Each test builds its own teeth. What they share is set once in initTestCase(): the registered
// types and the fixed date that patients' ages are counted from.
class TestTooth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The types must be registered before travelsUnderItsName() can bring values back under
        // their type names.
        registerTypes();
        // The unary plus turns the lambda into a plain function pointer. Without this source the
        // age-dependent rows would follow the real date.
        Patient::setTodaySource(+[] { return Today; });
    }

    void positionForToothId_data()
    {
        QTest::addColumn<int>("toothId");
        QTest::addColumn<int>("position");
        // Positions run from the patient's right to left, odd for the upper jaw and even for the
        // lower: 18 is 1, 48 is 2, 11 is 15, 41 is 16, then 21 is 17 and 38 is 32. A milk tooth
        // shares the position of its permanent successor, so 55 lands on 7 like 15. Numbers that
        // fit no tooth, such as 19 or 50, give 0.
        const int cases[][2] = {{18, 1},  {48, 2}, {11, 15}, {41, 16}, {21, 17}, {38, 32}, {55, 7},
                                {81, 16}, {56, 5}, {19, 0},  {50, 0},  {91, 0},  {10, 0},  {89, 0}};
        for (const auto &c : cases)
            QTest::addRow("%d", c[0]) << c[0] << c[1];
    }

    void positionForToothId()
    {
        QFETCH(int, toothId);
        QFETCH(int, position);
        QCOMPARE(int(Tooth::positionForToothId(quint8(toothId))), position);
    }

    // A milk number is the permanent number of the position plus 40: position 7 is 15, so a child
    // gets 55. The age of change depends on the position: at 7 years position 5 already has 16,
    // while position 7 still has 55.
    void toothIdForPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("toothId");
        QTest::newRow("7 at 3") << 7 << 3 << 55;
        QTest::newRow("7 at 7") << 7 << 7 << 55;
        QTest::newRow("7 at 12") << 7 << 12 << 15;
        QTest::newRow("first molar stays at 7") << 5 << 7 << 16;
        QTest::newRow("5 at 5") << 5 << 5 << 56;
        QTest::newRow("2 at 8") << 2 << 8 << 88;
        // 255 marks an unknown birth date and gives the permanent number, as for an adult.
        QTest::newRow("no birth date") << 1 << 255 << 18;
        // The 40 is added without checking that such a milk tooth exists: 18 becomes 58, and in
        // the next row position 0 becomes 40.
        QTest::newRow("1 at 3 unchecked") << 1 << 3 << 58;
        QTest::newRow("0 at 3") << 0 << 3 << 40;
        QTest::newRow("0 at 30") << 0 << 30 << 0;
        QTest::newRow("32 at 10") << 32 << 10 << 38;
        QTest::newRow("17 at 6") << 17 << 6 << 21;
        // The age is a byte read as signed, so 128 turns into -128 and is not taken for a young
        // child; the permanent 15 is the result.
        QTest::newRow("age 128 counts negative") << 7 << 128 << 15;
    }

    void toothIdForPosition()
    {
        QFETCH(int, position);
        QFETCH(int, age);
        QFETCH(int, toothId);
        QCOMPARE(int(Tooth::toothIdForPosition(quint8(position), quint8(age))), toothId);
    }

    void numberSetsPosition()
    {
        QCOMPARE(int(Tooth(55).objectId()), 7);
        Tooth tooth(55);
        // A number without a position is still stored as given; only the position falls to 0.
        tooth.setToothId(19);
        QCOMPARE(int(tooth.objectId()), 0);
        QCOMPARE(int(tooth.toothId()), 19);
    }

    void setObjectId_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("toothId");
        QTest::addColumn<int>("expected");
        // All rows move the tooth to position 7. An adult's 55 already belongs there and is kept
        // as a retained milk tooth, 14 does not belong and becomes 15, and a child of 4 gets 55
        // even in place of 15.
        QTest::newRow("adult keeps deciduous") << 30 << 55 << 55;
        QTest::newRow("adult renumbered") << 30 << 14 << 15;
        QTest::newRow("child gets deciduous") << 4 << 15 << 55;
    }

    void setObjectId()
    {
        QFETCH(int, age);
        QFETCH(int, toothId);
        QFETCH(int, expected);
        // The braces matter: with parentheses this line would declare a function taking a quint8
        // instead of creating a tooth.
        Tooth tooth{quint8(toothId)};
        // The appointment must be set before the position, because setObjectId() takes the
        // patient's age from it to choose the number.
        tooth.setAppoint(appointAtAge(age));
        tooth.setObjectId(7);
        QCOMPARE(int(tooth.objectId()), 7);
        QCOMPARE(int(tooth.toothId()), expected);
    }

    void renumberForAgeIgnoresCurrentNumber()
    {
        Tooth tooth(55);
        // Unlike setObjectId(), this does not keep a milk number that fits the position: 55
        // becomes 15 at 30 years, and 55 again at 4.
        tooth.renumberForAge(30);
        QCOMPARE(int(tooth.toothId()), 15);
        tooth.renumberForAge(4);
        QCOMPARE(int(tooth.toothId()), 55);
    }

    void positionPredicates_data()
    {
        QTest::addColumn<int>("toothId");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("validPosition");
        QTest::addColumn<int>("quadrant");
        QTest::addColumn<int>("rightSide");
        // toothAt() can hold a pair that the setters would not produce: 55 belongs to position 7,
        // so at 3 the position counts as invalid. Milk quadrants are reported as permanent ones, 5
        // as 1 and 6 as 2. The right-side number mirrors a left tooth, 23 to 13 and 64 to 54, and
        // leaves a right one as it is.
        QTest::newRow("55 at 3") << 55 << 3 << false << 1 << 55;
        QTest::newRow("55 at 7") << 55 << 7 << true << 1 << 55;
        QTest::newRow("18 at 1") << 18 << 1 << true << 1 << 18;
        QTest::newRow("23") << 23 << 21 << true << 2 << 13;
        QTest::newRow("36") << 36 << 22 << true << 3 << 46;
        QTest::newRow("64") << 64 << 23 << true << 2 << 54;
        QTest::newRow("17") << 17 << 3 << true << 1 << 17;
        QTest::newRow("44") << 44 << 10 << true << 4 << 44;
    }

    void positionPredicates()
    {
        QFETCH(int, toothId);
        QFETCH(int, position);
        QFETCH(bool, validPosition);
        QFETCH(int, quadrant);
        QFETCH(int, rightSide);
        const Tooth tooth = toothAt(toothId, position);
        QCOMPARE(tooth.hasValidPosition(), validPosition);
        QCOMPARE(tooth.quadrant(), quadrant);
        QCOMPARE(int(tooth.rightSideToothId()), rightSide);
    }

    void toothSideText_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("text");
        // The last digit picks the letter, 2 M, 3 B, 4 D and 5 L, and the digits before it are
        // printed as they are: 12 is "1M" and 255 is "25L". Any other last digit tested adds no
        // letter, so 16 gives "1", while a single digit is printed alone.
        QTest::newRow("7") << 7 << "7";
        QTest::newRow("12") << 12 << "1M";
        QTest::newRow("23") << 23 << "2B";
        QTest::newRow("34") << 34 << "3D";
        QTest::newRow("45") << 45 << "4L";
        QTest::newRow("35") << 35 << "3L";
        QTest::newRow("16") << 16 << "1";
        QTest::newRow("11") << 11 << "1";
        QTest::newRow("255") << 255 << "25L";
    }

    void toothSideText()
    {
        QFETCH(int, side);
        QFETCH(QString, text);
        // The qualifier is required, since this slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(Data::toothSideText(quint8(side)), text);
    }

    void sidesText()
    {
        Tooth tooth;
        tooth.setSideAction(1, 12, 5);
        tooth.setSideAction(2, 12, 7);
        tooth.setSideAction(2, 23, 1);
        tooth.setSideAction(3, 34, 2);
        // Side 12 has an action in two groups but is named once, and the side of group 3 is left
        // out.
        QCOMPARE(tooth.sidesText(), QStringLiteral("1M, 2B"));

        Tooth none;
        // Three ways to have no side text: an action on a whole group, a side action in group 3,
        // and an action of 0.
        none.setGroupAction(1, 5);
        none.setSideAction(3, 12, 5);
        none.setSideAction(1, 23, 0);
        QVERIFY(none.sidesText().isEmpty());
        QVERIFY(Tooth().sidesText().isEmpty());
    }

    void defaultActions_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("action");
        // With nothing stored, these groups report a default action, for a side and for the whole
        // group alike. Groups next to the listed ones, such as 27, 32 and 76, have none and report
        // 0.
        const int cases[][2] = {{28, 4}, {29, 4}, {30, 4}, {31, 4}, {61, 1}, {72, 12}, {73, 2},
                                {74, 20}, {75, 36}, {78, 40}, {5, 0},  {27, 0},  {32, 0}, {76, 0}};
        for (const auto &c : cases)
            QTest::addRow("group %d", c[0]) << c[0] << c[1];
    }

    void defaultActions()
    {
        QFETCH(int, group);
        QFETCH(int, action);
        Tooth tooth;
        QCOMPARE(int(tooth.sideAction(quint8(group), 3)), action);
        QCOMPARE(int(tooth.groupAction(quint8(group))), action);
    }

    void storedActionWinsOverDefault()
    {
        Tooth tooth;
        // A stored 0 is an entry of its own and suppresses the default of 4 for that side, while
        // side 4 of the same group keeps it.
        tooth.setSideAction(28, 3, 0);
        QCOMPARE(int(tooth.sideAction(28, 3)), 0);
        QCOMPARE(int(tooth.sideAction(28, 4)), 4);
        // The fallback 99 tells a stored 0 from a missing entry.
        QCOMPARE(tooth.sideActions().value(sideKey(28, 3), 99), quint8(0));
    }

    void groupsOfActions()
    {
        Tooth tooth;
        tooth.setGroupAction(3, 4);
        tooth.setSideAction(1, 12, 5);
        tooth.setSideAction(1, 23, 6);
        tooth.setSideAction(2, 12, 0);
        // A group action is kept in the same map as the side actions, under side 0, so only group
        // 3 shows up here.
        QCOMPARE(tooth.groupActions(), (QHash<quint8, quint8>{{3, 4}}));
        QVERIFY(tooth.isGroup3Action4());
        QVERIFY(!tooth.isGroup3Action3());
        const QMultiHash<quint8, quint8> sides = tooth.sideGroups();
        // Group 1 appears once for each of its two sides. Group 2 is dropped because its action is
        // 0, and group 3 because it has no side.
        QCOMPARE(sides.size(), 2);
        QCOMPARE(sides.values(1), (QList<quint8>{0, 0}));
    }

    void keyBytes()
    {
        // The group is the high byte and the side the low one: 3 * 256 + 2 = 770.
        QCOMPARE(sideKey(3, 2), quint16(770));
        QCOMPARE(highByte(770), quint8(3));
        QCOMPARE(lowByte(770), quint8(2));
    }

    void copyOnWrite()
    {
        const Tooth first = sampleTooth();
        Tooth copy = first;
        copy.setSideAction(9, 1, 1);
        // Changing the copy must not reach the original. The comparisons below show that the copy
        // differs in nothing but the added entry.
        QVERIFY(!first.sideActions().contains(sideKey(9, 1)));
        QCOMPARE(copy.appoint(), first.appoint());
        QCOMPARE(copy.additional(), first.additional());
        QCOMPARE(first.sideActions().size() + 1, copy.sideActions().size());
    }

    void jsonRoundTrip()
    {
        const Tooth tooth = sampleTooth();
        const QJsonObject json = tooth.toJson().toObject();
        QCOMPARE(json.size(), 8);
        // Map keys are written as decimal text: group 1 with side 12 is 256 + 12 = 268, and group
        // 3 with side 0 is 768.
        QCOMPARE(json.value(QLatin1String("sideAction")).toObject(),
                 (QJsonObject{{QStringLiteral("268"), 5}, {QStringLiteral("768"), 4}}));
        QCOMPARE(json.value(QLatin1String("additional")).toObject().value(QLatin1String("note")),
                 QJsonValue(QStringLiteral("õõnsus")));
        Tooth back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, tooth);
        QCOMPARE(back.patientId(), 77);
        // One tooth: the word, not the program's name.
        QCOMPARE(back.title(), QStringLiteral("Hammas"));
    }

    void jsonReading()
    {
        Tooth tooth = sampleTooth();
        // Anything but an object is refused, and the tooth keeps its earlier content.
        QVERIFY(!tooth.fromJson(QJsonArray()));
        QCOMPARE(tooth, sampleTooth());

        QJsonObject json = Tooth().toJson().toObject();
        json.insert(QStringLiteral("typeId"), 300);
        json.insert(QStringLiteral("sideAction"), QJsonObject{{QStringLiteral("770"), 5}});
        Tooth read = sampleTooth();
        QVERIFY(read.fromJson(json));
        // The type is one byte, so 300 wraps to 300 - 256 = 44 and reading still succeeds.
        QCOMPARE(int(read.typeId()), 44);
        QCOMPARE(int(read.sideAction(3, 2)), 5);
        // Maps are added to, not replaced.
        QCOMPARE(int(read.sideAction(1, 12)), 5);
        QCOMPARE(read.additionalValue(QByteArrayLiteral("count")), QVariant(3));

        json.insert(QStringLiteral("sideAction"), QJsonObject{{QStringLiteral("x"), 1}});
        json.remove(QStringLiteral("treat"));
        Tooth bad;
        QVERIFY(!bad.fromJson(json));
        // The key "x" is no number and becomes 0, so its action is stored there. A false result
        // therefore does not mean that the object was left untouched.
        QCOMPARE(bad.sideActions().value(0, 99), quint8(1));
    }

    void streamRoundTripLosesTreat()
    {
        const Tooth tooth = sampleTooth();
        const Tooth back = fromStream<Tooth>(streamed(tooth));
        // The stream has no place for the treat flag, so a tooth read back has it off; everything
        // else must match.
        QVERIFY(!back.treat());
        Tooth expected = tooth;
        expected.setTreat(false);
        QCOMPARE(back, expected);
    }

    // No treat flag; the appointment after the numbers; maps from the greatest key down.
    void streamGoldenBytes()
    {
        Tooth tooth = toothAt(55, 7);
        QJsonObject json = tooth.toJson().toObject();
        json.insert(QStringLiteral("id"), 5);
        json.insert(QStringLiteral("typeId"), 1);
        json.insert(QStringLiteral("treat"), true);
        QVERIFY(tooth.fromJson(json));
        // The test needs a known appointment; its bytes below come from streaming the same empty
        // one, so its layout is not fixed here.
        tooth.setAppoint(Appoint());
        tooth.setSideAction(1, 12, 5);
        tooth.setGroupAction(3, 2);
        tooth.setAdditionalValue(QByteArrayLiteral("b"), 7);

        // In order: the id in four bytes, the type, position 7 and number 0x37 = 55, one byte
        // each.
        QByteArray expected = QByteArray::fromHex("00000005" "01" "07" "37");
        expected += streamed(Appoint());
        // Two entries, the greater key first: 0x0300 is group 3 as a whole with action 2, 0x010c =
        // 268 is side 12 of group 1 with action 5.
        expected += QByteArray::fromHex("00000002" "0300" "02" "010c" "05");
        // One additional value: the key "b" with its length, then a QVariant as Qt streams it,
        // with type 2 for int, a null flag and the value 7.
        expected += QByteArray::fromHex("00000001" "00000001" "62" "00000002" "00" "00000007");
        QCOMPARE(streamed(tooth).toHex(), expected.toHex());
    }

    void toothListReading()
    {
        QJsonObject second = Tooth(21).toJson().toObject();
        second.remove(QStringLiteral("treat"));
        const QJsonArray array{Tooth(11).toJson(), second, Tooth(31).toJson()};
        ToothList list;
        list.append(Tooth(48));
        // The list reports failure because one tooth lacks a key, yet it goes on reading: the
        // three teeth are appended to the one already there, and the incomplete 21 keeps its
        // place.
        QVERIFY(!list.fromJson(array));
        QCOMPARE(list.size(), 4);
        QCOMPARE(int(list.at(2).toothId()), 21);
        QVERIFY(!ToothList().fromJson(QJsonObject()));
        QCOMPARE(ToothList().title(), QStringLiteral("Hambad"));
        // The action log files a tooth list under its caption: the log's area filter offers it.
        QVERIFY(Data::areaNames().contains(ToothList().title()));
    }

    void materialJson()
    {
        const ToothMaterial material = sampleToothMaterial();
        QCOMPARE(material.qty(), 1.5);
        QCOMPARE(material.desc(), QStringLiteral("Plomm õ"));
        ToothMaterial back;
        QVERIFY(back.fromJson(material.toJson()));
        QCOMPARE(back, material);
        QCOMPARE(back.id(), 901);

        ToothMaterial wide;
        QJsonObject json = material.toJson().toObject();
        json.insert(QStringLiteral("m_groupId"), 70000);
        QVERIFY(wide.fromJson(json));
        // The group is 16 bits wide: 70000 - 65536 = 4464.
        QCOMPARE(int(wide.groupId()), 4464);

        json.remove(QStringLiteral("m_code"));
        ToothMaterial partial;
        QVERIFY(!partial.fromJson(json));
        // The missing key leaves the code null and makes the result false, but the other fields
        // are still read.
        QVERIFY(partial.code().isNull());
        QCOMPARE(partial.globalCode(), QByteArrayLiteral("G-1"));
    }

    void materialGoldenBytes()
    {
        const ToothMaterial material(2, QByteArrayLiteral("P1"), QStringLiteral("Pä"), 1.5);
        // The unset global code is a null byte array, written as length ffffffff. The description
        // is UTF-16, so its two letters take 4 bytes, and 1.5 and the zero consumption are
        // eight-byte doubles.
        const QByteArray expected = QByteArray::fromHex("00000000" "0002" "ffffffff" "00000002" "5031"
                                                        "00000004" "005000e4" "3ff8000000000000"
                                                        "0000000000000000");
        QCOMPARE(streamed(material).toHex(), expected.toHex());
        QCOMPARE(fromStream<ToothMaterial>(expected), material);
    }

    void travelsUnderItsName_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("name");
        Tooth plain = sampleTooth();
        // The flag does not travel on the stream, so the sample goes without it.
        plain.setTreat(false);
        QTest::newRow("tooth") << QVariant::fromValue(plain) << QByteArrayLiteral("Data::Tooth");
        QTest::newRow("teeth") << QVariant::fromValue(ToothList{plain, Tooth(11)})
                               << QByteArrayLiteral("Data::ToothList");
        QTest::newRow("material") << QVariant::fromValue(sampleToothMaterial()) << QByteArrayLiteral("Data::ToothMaterial");
        QTest::newRow("materials") << QVariant::fromValue(ToothMaterialList{sampleToothMaterial(), ToothMaterial()})
                                   << QByteArrayLiteral("Data::ToothMaterialList");
    }

    // Through the stream and through typed JSON, each comes back as the same type and value.
    void travelsUnderItsName()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, name);
        QCOMPARE(QByteArray(value.typeName()), name);

        Stream::QtSerializer serializer;
        // The rows hold different types, so results are compared by their serialized image instead
        // of by a typed value.
        const QByteArray image = serializer.image(value);
        const QVariant streamed = serializer.deserialize(serializer.serialize(value));
        QCOMPARE(QByteArray(streamed.typeName()), name);
        QCOMPARE(serializer.image(streamed), image);

        QVariant typed;
        QVERIFY(jsonToVariant(Data::toJson(value, TypedJson), typed));
        QCOMPARE(QByteArray(typed.typeName()), name);
        QCOMPARE(serializer.image(typed), image);
    }
};

QTEST_GUILESS_MAIN(TestTooth)
#include "tst_tooth.moc"
