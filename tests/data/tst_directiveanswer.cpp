// Referral answers (binary JSON content in the stream), plain-text addresses and X-ray rooms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/directiveanswer.h"
#include "data/records/rawaddress.h"
#include "data/records/xrayrooms.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;
using namespace StreamBytes;

namespace {
using RecordTest::parseObject;

// Qt's binary JSON of {"a": true}, from its documented layout (little-endian): the tag
// "qbjs" and version 1; the object's size 24, the object bit with length 1, the table at 20;
// one entry: the value word (type 1 = bool, latin-1 key bit, value 1), the key as a 16-bit
// length and its bytes padded to 4; the table with the entry's offset 12.
const QByteArray BinaryJsonATrue = QByteArray::fromHex("71626a73" "01000000"
                                                       "18000000" "03000000" "14000000"
                                                       "31000000" "0100" "61" "00"
                                                       "0c000000");

// The four ids are all different, so two fields swapped in the stream would show up in the byte
// comparison.
DirectiveAnswer sampleAnswer()
{
    DirectiveAnswer answer;
    answer.fromJson(parseObject(R"({"id": 1, "directiveId": 2, "userId": 3, "patientId": 4, "params": {"a": true}})"));
    return answer;
}

// The room id 3 differs from the X-ray room id 1, which lets a test tell which one id() returns.
// The date-time carries milliseconds for the round trips.
XRayRooms sampleRooms()
{
    XRayRooms rooms;
    rooms.setAction(3);
    StringMap parameters;
    parameters.insert(QStringLiteral("a"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("b"), QStringLiteral("2"));
    rooms.setParameters(parameters);
    rooms.setXrayroomId(1);
    rooms.setYksusId(2);
    rooms.setRuumId(3);
    rooms.setRuumNum(4);
    rooms.setCtime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    rooms.setYksusNimi(QStringLiteral("Röntgen"));
    return rooms;
}

// Country and postal code stay null here; tests that need them set them afterwards.
RawAddress address(const QString &county, const QString &city, const QString &line)
{
    RawAddress address;
    address.setCounty(county);
    address.setCity(city);
    address.setLine(line);
    return address;
}
} // namespace

// Three record types are tested in turn: the answers, the addresses, then the rooms. The byte
// tests build the expected stream from small helpers, one per encoded kind, in the order the
// fields are written.
class TestDirectiveAnswer : public QObject
{
    Q_OBJECT

private slots:
    // The typed list and variant tests look types up by name, so registration has to run first.
    void initTestCase() { registerTypes(); }

    void answerRoundTrips()
    {
        DirectiveAnswer answer = sampleAnswer();
        // The new keys are merged into the existing params: "a" from the sample is still there
        // below.
        answer.insertParams(
            parseObject(R"({"notes": "Täpsustada", "directedBy": {"org": {"address": {"city": "Tartu"}}}})"));
        QCOMPARE(answer.id(), 1);
        QCOMPARE(answer.patientId(), 4);
        QCOMPARE(answer.params().value(QLatin1String("a")), QJsonValue(true));

        DirectiveAnswer back;
        QVERIFY(back.fromJson(answer.toJson()));
        QCOMPARE(back, answer);
        QCOMPARE(streamRoundTrip(answer), answer);
        QCOMPARE(answer.title(), QStringLiteral("Saatekirja vastus"));
    }

    void answerStreamBytes()
    {
        // The ids come first in a fixed order, then the params as one byte array.
        const QByteArray expected = u32(1) + u32(2) + u32(3) + u32(4) + bytes(BinaryJsonATrue);
        QCOMPARE(streamed(sampleAnswer()).toHex(), expected.toHex());
    }

    void answerCutBinaryJsonGivesEmptyParams()
    {
        DirectiveAnswer answer = sampleAnswer();
        // The first 20 of 32 bytes hold the tag, the version and the object header, which claims
        // 24 bytes although only 12 of them are left. The entry and the table are gone.
        const QByteArray cut = u32(1) + u32(2) + u32(3) + u32(4) + bytes(BinaryJsonATrue.left(20));
        // The status stays Ok because the outer byte array is complete; only its content fails to
        // decode. The ids before it are kept.
        QCOMPARE(load(cut, answer), QDataStream::Ok);
        QVERIFY(answer.params().isEmpty());
        QCOMPARE(answer.userId(), quint32(3));

        // The answer is filled again so that its params are non-empty before the next load.
        answer = sampleAnswer();
        // Here the stream itself is short: the length says 32 bytes but 26 remain. The status
        // reports this, and the old params are cleared rather than kept.
        QCOMPARE(load(streamed(sampleAnswer()).chopped(6), answer), QDataStream::ReadPastEnd);
        QVERIFY(answer.params().isEmpty());
    }

    void answerParamsNeverFailTheRead()
    {
        DirectiveAnswer answer = sampleAnswer();
        // An array in place of the params object gives empty params, but the read still succeeds.
        QVERIFY(answer.fromJson(parseObject(R"({"id": 5, "directiveId": 6, "userId": 7, "patientId": 8, "params": [1]})")));
        QVERIFY(answer.params().isEmpty());
        QCOMPARE(answer.directiveId(), quint32(6));

        // The id given as text is refused and makes the read fail. It keeps 5 from the read
        // before, while the directive id after it is still updated to 9.
        QVERIFY(!answer.fromJson(parseObject(R"({"id": "5", "directiveId": 9, "userId": 7, "patientId": 8})")));
        QCOMPARE(answer.id(), 5);
        QCOMPARE(answer.directiveId(), quint32(9));
    }

    void answerCopiesShareUntilChanged()
    {
        const DirectiveAnswer original = sampleAnswer();
        DirectiveAnswer copy = original;
        // The write must detach the copy, otherwise the original would show 99 too.
        copy.setUserId(99);
        QCOMPARE(original.userId(), quint32(3));
        QCOMPARE(copy.userId(), quint32(99));
    }

    void addressText_data()
    {
        QTest::addColumn<RawAddress>("address");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");

        const QString county = QStringLiteral("Harjumaa");
        const QString line = QStringLiteral("Pärna 5");
        // The city is empty but not null; it must leave no stray comma between county and line.
        const RawAddress countyAndLine = address(county, QStringLiteral(""), line);
        const RawAddress full = address(county, QStringLiteral("Tallinn"), line);
        // A city made of line feeds alone counts as empty, so the text neither starts with a
        // separator nor gains blank lines.
        const RawAddress lineFeedCity = address(QString(), QStringLiteral("\n\n"), line);
        RawAddress countryAndPostalCode;
        countryAndPostalCode.setCountry(QStringLiteral("Eesti"));
        countryAndPostalCode.setPostalCode(QStringLiteral("10115"));

        QTest::newRow("empty city, one line") << countyAndLine << 0 << QStringLiteral("Harjumaa, Pärna 5");
        QTest::newRow("empty city, two lines") << countyAndLine << 1 << QStringLiteral("Harjumaa\nPärna 5");
        QTest::newRow("full, one line") << full << 0 << QStringLiteral("Harjumaa, Tallinn, Pärna 5");
        // Format 1 puts county and city on the first row and the street line on the second.
        QTest::newRow("full, two lines") << full << 1 << QStringLiteral("Harjumaa, Tallinn\nPärna 5");
        QTest::newRow("line feeds do not count") << lineFeedCity << 0 << QStringLiteral("Pärna 5");
        QTest::newRow("street line alone, two lines") << lineFeedCity << 1 << QStringLiteral("Pärna 5");
        // Country and postal code are not part of the text, so an address holding only these gives
        // null.
        QTest::newRow("country and postal code, one line") << countryAndPostalCode << 0 << QString();
        QTest::newRow("country and postal code, two lines") << countryAndPostalCode << 1 << QString();
        // A format other than 0 or 1 gives null text even for a full address.
        QTest::newRow("unknown format") << full << 2 << QString();
    }

    void addressText()
    {
        QFETCH(RawAddress, address);
        QFETCH(int, format);
        QFETCH(QString, expected);
        const QString text = address.toString(format);
        QCOMPARE(text, expected);
        // QCOMPARE on the strings cannot tell null from empty, so the null state is compared
        // separately.
        QCOMPARE(text.isNull(), expected.isNull());
    }

    void addressFromDocumentNeverFails()
    {
        // Construction from JSON has no success flag. The wrong kind, the null and the missing
        // county simply leave null fields, and the good keys are still read.
        const RawAddress address(parseObject(R"({"country": "Eesti", "city": 5, "line": "Pärna 5", "postalCode": null})"));
        QCOMPARE(address.country(), QStringLiteral("Eesti"));
        QVERIFY(address.city().isNull());
        QVERIFY(address.county().isNull());
        QVERIFY(address.postalCode().isNull());
        QCOMPARE(address.line(), QStringLiteral("Pärna 5"));
        // A value that is not an object at all gives an address without any text.
        QVERIFY(RawAddress(QJsonValue(3)).toString(0).isNull());
    }

    void addressRoundTrips()
    {
        RawAddress full = address(QStringLiteral("Harjumaa"), QString(), QStringLiteral("Pärna 5"));
        full.setCountry(QStringLiteral("Eesti"));
        RawAddress back;
        QVERIFY(back.fromJson(full.toJson()));
        QCOMPARE(back, full);
        QVERIFY(back.city().isNull());
        QCOMPARE(streamRoundTrip(full), full);
        // fromJson() is stricter than the constructor: missing keys make it return false.
        QVERIFY(!back.fromJson(parseObject(R"({"country": "Eesti"})")));

        // Known by name but without stream operators: it travels inside the records that hold it.
        QVariant list;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(RawAddressList{full}), TypedJson), list));
        QCOMPARE(list.value<RawAddressList>(), RawAddressList{full});
    }

    void roomsRoundTrips()
    {
        const XRayRooms rooms = sampleRooms();
        XRayRooms back;
        QVERIFY(back.fromJson(rooms.toJson()));
        QCOMPARE(back, rooms);
        QCOMPARE(streamRoundTrip(rooms), rooms);
        // id() answers with the room id 3, not with the X-ray room id 1.
        QCOMPARE(rooms.id(), 3);
        QCOMPARE(rooms.title(), QStringLiteral("class Data::XRayRooms"));

        const XRayRoomsList list{rooms, XRayRooms()};
        // The list travels inside a variant, so the reader finds the type by its registered name.
        QCOMPARE(fromStream<QVariant>(streamed(QVariant::fromValue(list))).value<XRayRoomsList>(), list);
    }

    // The action travels last and in one byte, after the parameters.
    void roomsStreamBytes()
    {
        XRayRooms rooms = sampleRooms();
        // 300 does not fit the single byte used in the stream, which keeps 300 - 256 = 44.
        rooms.setAction(300);
        QByteArray expected = u32(1) + u32(2) + u32(3) + u32(4);
        expected += localDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
        // A second date-time follows that the sample never sets; these nine bytes are its null
        // form.
        expected += u32(0) + u32(0xFFFFFFFF) + u8(0xFF);
        expected += text(QStringLiteral("Röntgen")) + text(QString());
        // The entries are listed with "b" first because Qt 5 writes a QMap from its last key to
        // its first.
        expected += textMap({{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}});
        expected += u8(44);
        QCOMPARE(streamed(rooms).toHex(), expected.toHex());

        const XRayRooms back = streamRoundTrip(rooms);
        // Only the stream narrows the action; the record that was written still holds 300.
        QCOMPARE(back.action(), 44);
        QCOMPARE(back.parameters(), rooms.parameters());
    }

    void roomsEmptyTimeReadsNull()
    {
        XRayRooms rooms = sampleRooms();
        QJsonObject json = rooms.toJson().toObject();
        // An empty time text is a valid way to say "no time": it replaces the earlier value with
        // null and the read succeeds.
        json.insert(QLatin1String("m_ctime"), QString());
        QVERIFY(rooms.fromJson(json));
        QVERIFY(rooms.ctime().isNull());

        // The room id as text makes the read fail, yet the time is still taken. It also shows that
        // a time without milliseconds is accepted.
        json.insert(QLatin1String("m_ruumId"), QStringLiteral("3"));
        json.insert(QLatin1String("m_ctime"), QStringLiteral("05.03.2024 14:07:09"));
        QVERIFY(!rooms.fromJson(json));
        QCOMPARE(rooms.ctime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    }
};

QTEST_GUILESS_MAIN(TestDirectiveAnswer)
#include "tst_directiveanswer.moc"
