// E-booking resources, their practitioners, e-health log rows and register identifiers:
// JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/etervis.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using RecordTest::streamInto;
using StreamBytes::streamed;

// A map with a single entry, enough to tell the resource's text maps from each other.
StringMap textMap(const QString &key, const QString &value)
{
    StringMap map;
    map.insert(key, value);
    return map;
}

// Holds the sixteen keys that a resource writes to JSON. Some texts are null on purpose, so that
// the round trips cover null next to real values, and the names have letters outside ASCII.
const char *const ResourceJson = R"({
    "id": {"oid": "1.3.6.1.4.1.28284", "ext": "R-1"}, "name": "Hambaravi vastuvõtt",
    "companyCode": {"oid": "1.3.6.1.4.1.28284.6", "ext": "10"}, "companyName": "Kliinik OÜ",
    "companyAddress": {"country": "EE", "county": "Harju maakond", "city": "Tallinn", "line": "Pikk 1",
                       "postalCode": "10111"},
    "serviceCode": "S1", "serviceName": "Kontroll", "serviceDescription": null, "specialityCode": "E",
    "specialityName": "hambaarst", "locationName": "Kabinet 2",
    "locationAddress": {"country": null, "county": null, "city": "Tartu", "line": "Rüütli 2", "postalCode": null},
    "clinicId": 3, "onlineCode": "O-7", "onlineChange": true, "onlineReject": false})";

EtervisResource sampleResource()
{
    EtervisResource resource;
    resource.fromJson(parseObject(ResourceJson));
    // The JSON has no keys for these maps, so they are set by hand after the read. Different
    // languages and texts in the two would show them being swapped.
    resource.setOnlineServiceFreeText(textMap(QStringLiteral("et"), QStringLiteral("tasuta")));
    resource.setOnlineServiceText(textMap(QStringLiteral("ru"), QStringLiteral("текст")));
    return resource;
}

EtervisResourceDoctor sampleDoctor()
{
    EtervisResourceDoctor doctor;
    // The userId here is 2^32 - 1, which fits an unsigned 32-bit field but not a signed one. The
    // doctor therefore holds 0, and doctorRoundTrips relies on that.
    doctor.fromJson(parseObject(R"({"id": {"oid": "1.2", "ext": "D1"}, "firstName": "Mari", "lastName": "Maasikas",
                              "licence": "D01234", "personId": {"oid": "1.3", "ext": "48001010000"},
                              "userId": 4294967295})"));
    return doctor;
}

EtervisRow sampleEtervisRow()
{
    EtervisRow row;
    // A negative id shows that the field is signed.
    row.setId(-5);
    row.setUserFullName(QStringLiteral("Mari Maasikas"));
    row.setType(2);
    row.setInOut(1);
    row.setCommand(QStringLiteral("getSlots"));
    // The milliseconds are there to show that the stream keeps them.
    row.setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    row.setContent(QStringLiteral("<xml/>"));
    // The action must fit in one byte to survive the stream; rowGoldenBytes shows what becomes of
    // 300.
    row.setAction(7);
    return row;
}
} // namespace

// The samples above are built anew on each call, so a slot may change its record without touching
// what the others see.
class TestEtervis : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots. The lists and records that typesTravel and the last slot put
    // into variants need their types registered first.
    void initTestCase() { registerTypes(); }

    void identifierState_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("valid");
        QTest::newRow("null") << QString() << QString() << true << false;
        // Empty texts count the same as null ones.
        QTest::newRow("empty texts") << QString(QLatin1String("")) << QString(QLatin1String("")) << true << false;
        // An identifier with one part is neither empty nor valid, so the two tests are not
        // opposites: isEmpty needs both parts missing, isValid needs both present.
        QTest::newRow("oid only") << QStringLiteral("1.2") << QString() << false << false;
        QTest::newRow("both") << QStringLiteral("1.2") << QStringLiteral("x") << false << true;
    }

    void identifierState()
    {
        QFETCH(QString, oid);
        QFETCH(QString, ext);
        QFETCH(bool, empty);
        QFETCH(bool, valid);
        const OidId id(oid, ext);
        QCOMPARE(id.isEmpty(), empty);
        QCOMPARE(id.isValid(), valid);
    }

    void identifierEqualityAndHash()
    {
        const OidId a(QStringLiteral("1.2"), QStringLiteral("x"));
        const OidId b(QStringLiteral("1.2"), QStringLiteral("x"));
        const OidId other(QStringLiteral("1.2"), QStringLiteral("y"));
        QVERIFY(a == b);
        QVERIFY(a != other);
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        // The hash is that of the two parts joined by a plus sign, with the same seed. Equal
        // identifiers thus hash alike, which QSet depends on.
        QCOMPARE(qHash(a, 7), qHash(QStringLiteral("1.2+x"), 7));
        const QSet<OidId> ids{a, b, other};
        // a and b are equal and take one place, so three values give a set of two.
        QCOMPARE(ids.size(), 2);
    }

    void identifierJson()
    {
        const OidId id(QStringLiteral("1.2"), QString());
        const QJsonObject json = id.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("oid")).toString(), QStringLiteral("1.2"));
        // A null part is still written, as a JSON null, and comes back as null, so the identifier
        // equals itself after the trip.
        QVERIFY(json.value(QLatin1String("ext")).isNull());
        QCOMPARE(OidId::fromJson(json), id);

        // A part of the wrong type becomes null while the other part is still read. The function
        // returns an identifier and no success flag, so the caller has to look at isEmpty or
        // isValid.
        const OidId odd = OidId::fromJson(parseObject(R"({"oid": 5, "ext": "e"})"));
        QVERIFY(odd.oid().isNull());
        QCOMPARE(odd.ext(), QStringLiteral("e"));
        // Text instead of an object gives an empty identifier.
        QVERIFY(OidId::fromJson(QJsonValue(QStringLiteral("1.2"))).isEmpty());
    }

    void resourceDefaultJson()
    {
        const QJsonObject json = EtervisResource().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("id")), QJsonValue(parseObject(R"({"ext": null, "oid": null})")));
        QCOMPARE(json.value(QLatin1String("clinicId")), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("onlineChange")), QJsonValue(false));
        QCOMPARE(json.value(QLatin1String("onlineReject")), QJsonValue(false));
        QVERIFY(json.value(QLatin1String("name")).isNull());
        // Each key is written even when its field is unset. A new JSON field changes this count
        // and belongs in ResourceJson as well.
        QCOMPARE(json.size(), 16);
        // With nothing set, the title is the name of the class.
        QCOMPARE(EtervisResource().title(), QStringLiteral("class Data::EtervisResource"));
    }

    // The text maps travel on the stream only.
    void resourceJsonRoundTrip()
    {
        const EtervisResource resource = sampleResource();
        QVERIFY(resource.resourceId().isValid());
        QCOMPARE(resource.locationAddress().line(), QStringLiteral("Rüütli 2"));

        EtervisResource back;
        QVERIFY(back.fromJson(resource.toJson()));
        // The read leaves both maps empty, so they are copied over by hand below; the comparison
        // at the end then covers the fields that JSON does carry.
        QVERIFY(back.onlineServiceFreeText().isEmpty());
        QVERIFY(back.onlineServiceText().isEmpty());
        back.setOnlineServiceFreeText(resource.onlineServiceFreeText());
        back.setOnlineServiceText(resource.onlineServiceText());
        QCOMPARE(back, resource);
    }

    void resourceKeysReading()
    {
        QJsonObject json = parseObject(ResourceJson);
        // An identifier of the wrong type does not fail the read; the resource just ends up with
        // an empty one.
        json.insert(QLatin1String("id"), QStringLiteral("R-1"));
        EtervisResource resource;
        QVERIFY(resource.fromJson(json));
        QVERIFY(resource.resourceId().isEmpty());

        // A number given as text does fail the read, unlike the identifier above.
        json.insert(QLatin1String("clinicId"), QStringLiteral("4"));
        json.insert(QLatin1String("name"), QStringLiteral("uus"));
        EtervisResource kept = sampleResource();
        QVERIFY(!kept.fromJson(json));
        // A failed read is not undone. The bad field keeps its old 3, but the new name has been
        // taken, so after false the record is a mix of old and new.
        QCOMPARE(kept.clinicId(), 3u);
        QCOMPARE(kept.name(), QStringLiteral("uus"));
    }

    // The free-service text leads the maps on the stream; the sixth map is carried unchanged.
    void resourceGoldenBytes()
    {
        // Qt writes a null string as the length ffffffff with nothing after it.
        const QByteArray nullText = QByteArray::fromHex("ffffffff");
        // The 22 null texts are two identifiers of two parts, two addresses of five and eight
        // plain texts: 4 + 10 + 8.
        QByteArray expected = nullText.repeated(22);
        // The clinic's number in four bytes, the null online code, then one byte each for
        // onlineChange and onlineReject.
        expected += QByteArray::fromHex("01020304") + nullText + QByteArray::fromHex("01" "00");
        // A map is its number of entries in four bytes, then each key and value.
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("et")) + StreamBytes::text(QStringLiteral("a"));
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("en")) + StreamBytes::text(QStringLiteral("b"));
        // Three empty maps, each just a count of 0. They hold the places between the second map
        // and the sixth.
        expected += QByteArray::fromHex("00000000" "00000000" "00000000");
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("x")) + StreamBytes::text(QStringLiteral("y"));

        EtervisResource resource;
        streamInto(expected, resource);
        QCOMPARE(resource.clinicId(), 0x01020304u);
        QVERIFY(resource.onlineChange());
        QCOMPARE(resource.onlineServiceFreeText(), textMap(QStringLiteral("et"), QStringLiteral("a")));
        QCOMPARE(resource.onlineServiceChangeText(), textMap(QStringLiteral("en"), QStringLiteral("b")));
        QCOMPARE(resource.otherTexts(), textMap(QStringLiteral("x"), QStringLiteral("y")));
        // Writing gives back the very bytes that were read, so a field moved in only the reader or
        // only the writer fails here. Hex makes the difference readable.
        QCOMPARE(streamed(resource).toHex(), expected.toHex());

        // A copy must take the sixth map along too, or it would write other bytes than its source.
        const EtervisResource copy = resource;
        QCOMPARE(copy.otherTexts(), resource.otherTexts());
    }

    void resourceStreamRoundTrip()
    {
        EtervisResource back;
        streamInto(streamed(sampleResource()), back);
        // Unlike the JSON trip, this one needs no help with the text maps.
        QCOMPARE(back, sampleResource());
    }

    void doctorRoundTrips()
    {
        const EtervisResourceDoctor doctor = sampleDoctor();
        QCOMPARE(doctor.fullName(), QStringLiteral("Mari Maasikas"));
        EtervisResourceDoctor back;
        streamInto(streamed(doctor), back);
        QCOMPARE(back, doctor);
        QCOMPARE(back.userId(), 0u); // read from JSON through the signed 32-bit rule

        const QJsonObject json = doctor.toJson().toObject();
        // Read from JSON that the record itself wrote, with userId already 0, so the signed limit
        // does not get in the way this time.
        EtervisResourceDoctor fromJson;
        QVERIFY(fromJson.fromJson(json));
        QCOMPARE(fromJson, doctor);
        QCOMPARE(json.value(QLatin1String("personId")).toObject().value(QLatin1String("ext")).toString(),
                 QStringLiteral("48001010000"));
    }

    void doctorFullNameKeepsTheSpace()
    {
        EtervisResourceDoctor doctor;
        // The other keys are missing, so the read reports failure, yet both names have been taken
        // from it.
        QVERIFY(!doctor.fromJson(parseObject(R"({"firstName": "Mari", "lastName": ""})")));
        // The space is put between the names without looking at them, so an empty last name leaves
        // it at the end.
        QCOMPARE(doctor.fullName(), QStringLiteral("Mari "));
    }

    // The query time is not part of the JSON form: a read keeps the time the row had.
    void rowJsonKeepsTime()
    {
        const EtervisRow row = sampleEtervisRow();
        const QJsonObject json = row.toJson().toObject();
        QVERIFY(!json.contains(QLatin1String("m_dateTime")));
        // Seven keys for eight fields; the time is the one left out.
        QCOMPARE(json.size(), 7);

        EtervisRow back;
        // Differs from the sample's time, so a read that cleared or replaced it would be seen.
        const QDateTime earlier(QDate(2020, 1, 1), QTime(8, 0));
        back.setDateTime(earlier);
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.dateTime(), earlier);
        back.setDateTime(row.dateTime());
        QCOMPARE(back, row);
    }

    void rowGoldenBytes()
    {
        EtervisRow row;
        row.setId(1);
        row.setType(2);
        row.setInOut(3);
        // 300 is too big for the single byte the action gets on the stream.
        row.setAction(300);
        const QByteArray nullText = QByteArray::fromHex("ffffffff");
        // The id, the null user name, then type and inOut in four bytes each.
        QByteArray expected = QByteArray::fromHex("00000001") + nullText + QByteArray::fromHex("00000002" "00000003");
        // Between the null command and the null content stands the unset date and time: four bytes
        // of date, four of time and one for the time spec. The last byte is the action: 300 is
        // 0x12c, and only 0x2c is written.
        expected += nullText + QByteArray::fromHex("00000000" "ffffffff" "ff") + nullText + QByteArray::fromHex("2c");
        QCOMPARE(streamed(row).toHex(), expected.toHex());

        EtervisRow back;
        streamInto(expected, back);
        // The upper part is lost for good: 0x2c is 44, or 300 - 256.
        QCOMPARE(back.action(), 44);

        EtervisRow full;
        streamInto(streamed(sampleEtervisRow()), full);
        QCOMPARE(full, sampleEtervisRow());
    }

    void typesTravel_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("readByName");
        QTest::newRow("resources") << QVariant::fromValue(EtervisResourceList{sampleResource()}) << true;
        QTest::newRow("doctors") << QVariant::fromValue(EtervisResourceDoctorList{sampleDoctor()}) << true;
        // A default row follows a full one, so a row that is read with the wrong length would
        // spoil its neighbour.
        QTest::newRow("rows") << QVariant::fromValue(EtervisRowList{sampleEtervisRow(), EtervisRow()}) << true;
        QTest::newRow("row") << QVariant::fromValue(sampleEtervisRow()) << true;
        // Identifiers pass false for readByName, both alone and in a list, while the records pass
        // true.
        QTest::newRow("identifier") << QVariant::fromValue(OidId(QStringLiteral("1"), QStringLiteral("2")))
                                    << false;
        QTest::newRow("identifiers") << QVariant::fromValue(OidIdList{OidId(), OidId(QStringLiteral("1"), {})})
                                     << false;
    }

    void typesTravel()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, readByName);
        RecordTest::travels(value, readByName);
    }

    void identifiersWrittenByTheirOwnWriter()
    {
        const OidIdList ids{OidId(QStringLiteral("1"), QStringLiteral("2")), OidId()};
        const QJsonObject json = Data::toJson(QVariant::fromValue(ids), TypedJson).toObject();
        // The list is written as an array under the data key, each identifier in the form its own
        // toJson gives. The empty one keeps its place as an object with two nulls instead of being
        // dropped.
        QCOMPARE(json.value(JsonDataKey),
                 QJsonValue(QJsonArray{ids.at(0).toJson(), parseObject(R"({"ext": null, "oid": null})")}));
    }
};

QTEST_GUILESS_MAIN(TestEtervis)
#include "tst_etervis.moc"
