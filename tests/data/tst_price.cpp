// Price-list items with their prices and VAT rates by version and clinic, price-list versions and
// procedure codes: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/price.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseValue;
using StreamBytes::streamRoundTrip;
using StreamBytes::streamed;

// A default price's JSON with some keys replaced.
QJsonObject priceJson(const QByteArray &replacements)
{
    // Starting from the complete JSON of a default price matters because a price whose keys are
    // missing is refused, as priceListJson() shows with {"id": 1}. With all keys present, a false
    // result from fromJson() can be put down to the replaced ones.
    QJsonObject json = Price().toJson().toObject();
    const QJsonObject extra = parseValue(replacements).toObject();
    // insert() swaps the whole top-level value, so a nested object such as "price" is replaced and
    // not merged with the default one.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// Filled so that a round trip has something to lose: group 4 appears twice, subCode is null, and
// the price and VAT maps hold different clinics under version 2. The htype of 5 fits in one byte,
// which the stream needs if the price is to come back equal.
Price samplePrice()
{
    Price price;
    price.fromJson(priceJson(R"({"id": 12, "type": 1, "cat": 2, "subCat": 3, "code": "7101", "subCode": null,
                                 "name": "Hamba eemaldamine", "sideCount": 2, "groups": [4, 4, 9], "deleted": true,
                                 "htype": 5})"));
    price.setPrice(1, 1, 35.5);
    price.setPrice(1, 2, 40);
    price.setPrice(2, 1, 37.25);
    price.setVat(1, 1, 22);
    price.setVat(2, 3, 9);
    return price;
}

// Its list is empty, so it equals what a master with prices gives after a trip through the stream;
// masterStreamLeavesList() relies on that.
PriceListMaster sampleMaster()
{
    PriceListMaster master;
    master.fromJson(parseValue(R"({"id": 7, "validFrom": "01.01.2024", "sign": "TK2024", "coef": "1.1",
                              "comment": "Põhihinnakiri", "url": "www.example.ee/hinnad", "imported": "",
                              "list": []})"));
    return master;
}

Nomesco sampleNomesco()
{
    Nomesco nomesco;
    nomesco.fromJson(parseValue(R"({"m_code": "EBA00", "m_name": "Hamba ravi", "m_desc": null})"));
    return nomesco;
}
} // namespace

class TestPrice : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the types are registered by the time the
    // variant tests at the end look them up by name.
    void initTestCase() { registerTypes(); }

    void priceMapJson()
    {
        Price price;
        QVERIFY(price.fromJson(priceJson(R"({"price": {"2": {"1": 12.5, "3": 14}}})")));
        QCOMPARE(price.price(2, 1), 12.5);
        QCOMPARE(price.price(2, 3), 14.0);
        // An unknown clinic and an unknown version both read as 0, so price() alone can't tell a
        // missing price from a price of 0.
        QCOMPARE(price.price(2, 2), 0.0);
        QCOMPARE(price.price(5, 1), 0.0);
        QCOMPARE(price.toJson().toObject().value(QLatin1String("price")), parseValue(R"({"2": {"1": 12.5, "3": 14}})"));
        QCOMPARE(price.title(), QStringLiteral("Hinnakiri"));
    }

    // The columns master and clinic say where the value should end up, not which key the JSON
    // used. A failed read still leaves traces, and the last two rows pin down which.
    void priceMapKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("master");
        QTest::addColumn<int>("clinic");
        QTest::addColumn<double>("value");
        // Keys are cut to one byte without failing the read: 300 - 256 = 44.
        QTest::newRow("300 keeps the low byte") << QByteArray(R"({"price": {"300": {"1": 5}}})") << true << 44 << 1 << 5.0;
        QTest::newRow("clinic 300") << QByteArray(R"({"price": {"1": {"300": 5}}})") << true << 1 << 44 << 5.0;
        // The unreadable version key fails the read, yet its clinic map is still stored, under
        // version 0.
        QTest::newRow("version x") << QByteArray(R"({"price": {"x": {"1": 5}}})") << false << 0 << 1 << 5.0;
        // A price given as text fails the read. Version 1 exists afterwards, but clinic 1 reads as
        // 0.
        QTest::newRow("price as text") << QByteArray(R"({"price": {"1": {"1": "5"}}})") << false << 1 << 1 << 0.0;
    }

    void priceMapKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(int, master);
        QFETCH(int, clinic);
        QFETCH(double, value);
        Price price;
        QCOMPARE(price.fromJson(priceJson(json)), ok);
        // This check is needed besides the next one, because price() also gives 0 for a version
        // that isn't in the map.
        QVERIFY(price.prices().contains(quint8(master)));
        QCOMPARE(price.price(quint8(master), quint8(clinic)), value);
    }

    // A version named in the JSON gets a fresh clinic map; the others keep theirs.
    void priceMapReplacesNamedVersions()
    {
        Price price;
        price.setPrice(1, 1, 10);
        price.setPrice(2, 5, 20);
        QVERIFY(price.fromJson(priceJson(R"({"price": {"2": {"1": 12.5}}})")));
        QCOMPARE(price.price(1, 1), 10.0);
        // Clinic 5 was set before the read, but the JSON names version 2 with clinic 1 only, so
        // the old entry goes. Version 1 isn't named and keeps its 10.
        QCOMPARE(price.price(2, 5), 0.0);
        QCOMPARE(price.price(2, 1), 12.5);
    }

    void numbersKeepTheirWidth()
    {
        Price price;
        QVERIFY(price.fromJson(priceJson(R"({"id": 70000, "type": 2.5, "htype": 300})")));
        // The id keeps its low 16 bits: 70000 - 65536 = 4464. The read still counts as successful.
        QCOMPARE(price.id(), 4464);
        // A fraction isn't rounded or cut to 2; type becomes 0, again without failing the read.
        QCOMPARE(price.type(), quint8(0));
        // In memory and in JSON htype holds more than a byte. Only the stream narrows it, as
        // priceGoldenBytes() shows.
        QCOMPARE(price.htype(), 300);
        QCOMPARE(price.toJson().toObject().value(QLatin1String("htype")), QJsonValue(300));
    }

    void notAnObjectChangesNothing()
    {
        const Price sample = samplePrice();
        Price price = sample;
        QVERIFY(!price.fromJson(QJsonValue(QJsonArray())));
        QVERIFY(!price.fromJson(QJsonValue(5)));
        // An empty object is refused too, and like the array and the number it leaves the filled
        // price as it was.
        QVERIFY(!price.fromJson(QJsonValue(QJsonObject())));
        QCOMPARE(price, sample);
    }

    void groupsAreAppended()
    {
        Price price;
        price.addGroup(1);
        QVERIFY(price.fromJson(priceJson(R"({"groups": [2, 3]})")));
        QCOMPARE(price.groups(), (QList<quint8>{1, 2, 3}));
        // Items are taken in order up to the bad one: 4 is added, the text "5" isn't, and the call
        // returns false. A caller that sees false may therefore hold a partly extended list.
        QVERIFY(!price.fromJson(priceJson(R"({"groups": [4, "5"]})")));
        QCOMPARE(price.groups(), (QList<quint8>{1, 2, 3, 4}));
        QVERIFY(!price.fromJson(priceJson(R"({"groups": 6})")));
    }

    void vatMapJson()
    {
        Price price;
        // The clinic maps can come as an object or as a list of [clinic, rate] pairs, and both
        // forms may be mixed within one vatMap.
        QVERIFY(price.fromJson(priceJson(R"({"vatMap": {"0": [["1", 20]], "2": {"3": 9}}})")));
        QCOMPARE(price.vat(0, 1), 20.0);
        QCOMPARE(price.vat(2, 3), 9.0);
        // Inside a price the clinic maps are written as objects even with flags 2, although a
        // PriceVatMap written by itself with flags 2 becomes a list of pairs; see vatMapForms().
        for (int flags : {0, 2})
            QCOMPARE(price.toJson(flags).toObject().value(QLatin1String("vatMap")),
                     parseValue(R"({"0": {"1": 20}, "2": {"3": 9}})"));

        // A version key that is not a number is version 0 without failing.
        Price other;
        QVERIFY(other.fromJson(priceJson(R"({"vatMap": {"x": {"1": 5}}})")));
        QCOMPARE(other.vat(0, 1), 5.0);
        // The leniency is for the version key only: a clinic key that isn't a number fails the
        // read, and so does a list in place of the outer object. The price map differs, since
        // there a bad version key fails as well.
        QVERIFY(!other.fromJson(priceJson(R"({"vatMap": {"1": {"y": 5}}})")));
        QVERIFY(!other.fromJson(priceJson(R"({"vatMap": [["1", 5]]})")));
    }

    void vatLookup()
    {
        Price price;
        price.setVat(2, 1, 22);
        // Version 5 has no rates yet, and the lookup gives 0 instead of falling back to the 22 of
        // version 2.
        QCOMPARE(price.vat(5, 1), 0.0);
        price.setVat(5, 1, 20);
        price.setVat(5, 2, 9);
        QCOMPARE(price.vat(5, 1), 20.0);
        QCOMPARE(price.vat(5, 2), 9.0);
        QCOMPARE(price.vat(2, 1), 22.0);
        // The second rate for version 5 joined the map made by the first, so there are two
        // versions and not three.
        QCOMPARE(price.vatMap().size(), 2);
    }

    void removePriceLeavesEmptyVersion()
    {
        Price price;
        price.setPrice(1, 1, 10);
        price.removePrice(1, 1);
        // Version 7 was never there, yet removing from it creates it with an empty clinic map.
        // Both empty versions are then written to JSON and to the stream.
        price.removePrice(7, 1);
        QCOMPARE(price.toJson().toObject().value(QLatin1String("price")), parseValue(R"({"1": {}, "7": {}})"));
        const Price back = streamRoundTrip(price);
        // The size is what proves that version 7 survived, because value(7) would also give an
        // empty map for a missing key.
        QCOMPARE(back.prices().size(), 2);
        QVERIFY(back.prices().value(7).isEmpty());
    }

    void vatMapForms_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("plain") << 0 << QByteArray(R"({"1": 22})");
        QTest::newRow("typed") << 1 << QByteArray(R"({"1": 22})");
        // Flags 2 changes the shape from an object to a list of pairs. The clinic stays text in
        // both.
        QTest::newRow("full typed") << 2 << QByteArray(R"([["1", 22]])");
    }

    void vatMapForms()
    {
        QFETCH(int, flags);
        QFETCH(QByteArray, json);
        PriceVatMap rates;
        rates.insert(1, 22);
        QCOMPARE(rates.toJson(flags), parseValue(json));
        PriceVatMap back;
        // fromJson() is given no flags and has to recognise the form from the JSON itself.
        QVERIFY(back.fromJson(parseValue(json)));
        QCOMPARE(back, rates);
    }

    void vatMapReadFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("clinic x") << QByteArray(R"({"x": 1})");
        QTest::newRow("rate as text") << QByteArray(R"({"1": "22"})");
        // Of the list forms, an incomplete pair and an item that isn't a list at all are both
        // refused.
        QTest::newRow("pair without rate") << QByteArray(R"([["1"]])");
        QTest::newRow("not a pair") << QByteArray(R"([5])");
        QTest::newRow("number") << QByteArray("5");
    }

    void vatMapReadFailures()
    {
        QFETCH(QByteArray, json);
        PriceVatMap rates;
        QVERIFY(!rates.fromJson(parseValue(json)));
    }

    void priceRoundTrips()
    {
        const Price price = samplePrice();
        QCOMPARE(streamRoundTrip(price), price);
        for (int flags : {0, 1, 2}) {
            // A fresh price is needed for each pass, because groups are appended: reading into the
            // same object twice would double them.
            Price back;
            QVERIFY(back.fromJson(price.toJson(flags)));
            QCOMPARE(back, price);
        }
    }

    // Member order, with the two maps keyed by single bytes (the price map greatest version and
    // clinic first) and the fund type cut to one byte at the end.
    void priceGoldenBytes()
    {
        Price price;
        QVERIFY(price.fromJson(priceJson(R"({"id": 258, "type": 3, "cat": 4, "subCat": 5, "code": "K",
                                             "price": {"2": {"1": 12.5, "3": 14}}, "sideCount": 6,
                                             "groups": [9, 8], "deleted": true, "vatMap": {"1": {"2": 20}},
                                             "htype": 300})")));
        // Numbers are big-endian, which id 258 = 0x0102 makes visible. Strings and containers
        // start with a 32-bit length or count, and ffffffff marks a null string. Doubles take
        // eight bytes: 12.5 = 1.5625 * 2^3 gives 4029 followed by zeros. Clinic 3 comes before
        // clinic 1 although the JSON names them the other way round.
        const QByteArray expected = QByteArray::fromHex(
            "0102" "03" "04" "05"                      // id, type, cat, subCat
            "00000001" "4b"                            // code
            "ffffffff"                                 // subCode, null
            "ffffffff"                                 // name, null
            "00000001" "02"                            // price: one version, 2
            "00000002" "03" "402c000000000000"         //   clinic 3: 14
            "01" "4029000000000000"                    //   clinic 1: 12.5
            "06"                                       // sideCount
            "00000002" "09" "08"                       // groups
            "01"                                       // deleted
            "00000001" "01" "00000001" "02" "4034000000000000" // vatMap
            "2c");                                     // htype 300, low byte
        QCOMPARE(streamed(price).toHex(), expected.toHex());
        // 300 is 0x012c, and only 0x2c = 44 comes back, so a price with an htype above 255 doesn't
        // survive the stream unchanged.
        QCOMPARE(streamRoundTrip(price).htype(), 44);
    }

    void priceListJson()
    {
        PriceList list{samplePrice()};
        // The incomplete item makes the read fail but is appended all the same, with the id it did
        // have, behind the price already in the list.
        QVERIFY(!list.fromJson(parseValue(R"([{"id": 1}])")));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).id(), 1);
        QCOMPARE(list.title(), QStringLiteral("Hinnakirjad"));
        QCOMPARE(list.id(), 0);
        PriceList back;
        QVERIFY(back.fromJson(list.toJson()));
        // The casts pick the comparison of QList, which goes item by item.
        QCOMPARE(static_cast<const QList<Price> &>(back), static_cast<const QList<Price> &>(list));
        QVERIFY(!back.fromJson(QJsonValue(QJsonObject())));
        QCOMPARE(back.size(), 2);
    }

    void masterJson()
    {
        const PriceListMaster master = sampleMaster();
        QCOMPARE(master.id(), 7);
        QCOMPARE(master.validFrom(), QDate(2024, 1, 1));
        QVERIFY(master.imported().isNull());
        // A null date is written as an empty string, not as JSON null, and an empty string reads
        // back as a null date.
        QCOMPARE(master.toJson().toObject().value(QLatin1String("imported")), QJsonValue(QString()));
        QCOMPARE(master.title(), QStringLiteral("class Data::PriceListMaster"));

        PriceListMaster withList;
        QJsonObject json = master.toJson().toObject();
        json.insert(QStringLiteral("list"), QJsonArray{samplePrice().toJson()});
        QVERIFY(withList.fromJson(json));
        QCOMPARE(withList.list().size(), 1);
        PriceListMaster back;
        QVERIFY(back.fromJson(withList.toJson()));
        QCOMPARE(back, withList);
    }

    // The list stays out of the stream: a loaded master keeps its own.
    void masterStreamLeavesList()
    {
        PriceListMaster withList;
        QJsonObject json = sampleMaster().toJson().toObject();
        json.insert(QStringLiteral("list"), QJsonArray{samplePrice().toJson()});
        QVERIFY(withList.fromJson(json));
        // The price in the list isn't in the bytes, so what comes back equals the sample with its
        // empty list.
        QCOMPARE(streamRoundTrip(withList), sampleMaster());
        // The list is the only difference between the two masters, so the result can equal
        // withList only if its price came from the second argument and not from the stream.
        QCOMPARE(streamRoundTrip(sampleMaster(), withList), withList);
    }

    // comment and url come before coef.
    void masterGoldenBytes()
    {
        PriceListMaster master;
        QVERIFY(master.fromJson(parseValue(R"({"id": 7, "validFrom": "05.03.2024", "sign": "S", "coef": "1.1",
                                          "comment": "C", "url": "U", "imported": "", "list": []})")));
        // The id takes one byte here, against two for a price. The date is a Julian day number,
        // 0x258ad7 being 5 March 2024, so the JSON text is read day first. The comment is UTF-16,
        // two bytes for one letter, while sign, url and coef take one byte per character; coef
        // travels as the text "1.1" and not as a number.
        const QByteArray expected = QByteArray::fromHex(
            "07"                 // id
            "00258ad7"           // validFrom
            "00000001" "53"      // sign
            "00000002" "0043"    // comment
            "00000001" "55"      // url
            "00000003" "312e31"  // coef
            "00000000");         // imported, null
        QCOMPARE(streamed(master).toHex(), expected.toHex());
    }

    void nomesco()
    {
        const Nomesco nomesco = sampleNomesco();
        QCOMPARE(nomesco.code(), QByteArrayLiteral("EBA00"));
        QVERIFY(nomesco.desc().isNull());
        QCOMPARE(streamRoundTrip(nomesco), nomesco);
        Nomesco back;
        QVERIFY(back.fromJson(nomesco.toJson()));
        QCOMPARE(back, nomesco);
        // The read fails on this object but doesn't stop at the numeric code: the name is taken
        // over, and the code keeps its earlier value.
        QVERIFY(!back.fromJson(parseValue(R"({"m_code": 5, "m_name": "x"})")));
        QCOMPARE(back.name(), QStringLiteral("x"));
        QCOMPARE(back.code(), QByteArrayLiteral("EBA00"));
        // Three null strings, each written as ffffffff and nothing more.
        QCOMPARE(streamed(Nomesco()).toHex(), QByteArray("ffffffffffffffffffffffff"));
    }

    void travelsAsVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("readByName");
        QTest::newRow("Price") << QVariant::fromValue(samplePrice()) << true;
        QTest::newRow("PriceList") << QVariant::fromValue(PriceList{samplePrice(), Price()}) << true;
        QTest::newRow("PriceListMaster") << QVariant::fromValue(sampleMaster()) << true;
        QTest::newRow("PriceListMasterList") << QVariant::fromValue(PriceListMasterList{sampleMaster()}) << true;
        QTest::newRow("NomescoList") << QVariant::fromValue(NomescoList{sampleNomesco(), Nomesco()}) << true;
        // Nomesco is the exception: it passes through the stream as itself, but its JSON comes
        // back as a plain QVariantMap, while a NomescoList is found by name.
        QTest::newRow("Nomesco") << QVariant::fromValue(sampleNomesco()) << false;
    }

    void travelsAsVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, readByName);
        Stream::QtSerializer serializer;
        const QVariant streamedValue = serializer.deserialize(serializer.serialize(value));
        QCOMPARE(QByteArray(streamedValue.typeName()), QByteArray(value.typeName()));
        // Comparing the typed JSON lets one test body check the contents of six different types.
        QCOMPARE(toJson(streamedValue, 1), toJson(value, 1));

        QVariant read;
        QVERIFY(jsonToVariant(toJson(value, 1), read));
        QCOMPARE(QByteArray(read.typeName()), readByName ? QByteArray(value.typeName()) : QByteArray("QVariantMap"));
        if (readByName)
            QCOMPARE(toJson(read, 1), toJson(value, 1));
    }

    // Only a meta-type: it has no stream operators of its own as a variant, but reads by name.
    void vatMapReadByName()
    {
        QVariant read;
        QVERIFY(jsonToVariant(parseValue(R"({":meta": {"typename": "PriceVatMap"}, "data": [["1", 22]]})"), read));
        // The JSON may give the name without its namespace; the variant then holds the full type.
        QCOMPARE(QByteArray(read.typeName()), QByteArrayLiteral("Data::PriceVatMap"));
        QCOMPARE(read.value<PriceVatMap>().value(1), 22.0);
    }
};

// The moc include has to follow because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestPrice)
#include "tst_price.moc"
