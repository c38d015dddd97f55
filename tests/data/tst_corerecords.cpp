// The string map, the blob and the two audit blocks: JSON and stream forms.

#include "data/core/blob.h"
#include "data/core/common.h"
#include "data/core/registry.h"
#include "data/core/stringmap.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::streamRoundTrip;

// The value sits under "v" because a JSON document needs an object or array at its top, so a test
// can wrap a value of another kind. Malformed text gives an empty object, and the result is then
// undefined.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(json).object().value(QLatin1String("v"));
}

// The fields hold values that a lossy form would damage: a negative data id, 65535 as the largest
// 16-bit user, milliseconds, non-ASCII text and a null map value. Several tests compare against a
// fresh call, so the result has to be the same each time.
Blob sampleBlob()
{
    Blob blob(QByteArrayLiteral("notes"), QByteArrayLiteral("txt"), QStringLiteral("Hambad korras õ"));
    blob.setId(7);
    blob.setDataId(-3);
    blob.setTitle(QStringLiteral("Märkmed"));
    blob.setCreatedBy(65535);
    blob.setChangedDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    blob.setSMapValue(QStringLiteral("b"), QStringLiteral("2"));
    blob.setSMapValue(QStringLiteral("a"), QString());
    return blob;
}
} // namespace

// Each slot builds its own records. The only shared state is the type registration done once at
// the start.
class TestCoreRecords : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the other slots; the variant test needs the list types registered
    // to find them by name.
    void initTestCase() { registerTypes(); }

    void stringMapJson()
    {
        StringMap map;
        // A failed read still fills the map: "s" gets its text, while "n" stays as a key with a
        // null value because 5 is not a string.
        QVERIFY(!map.fromJson(parse(R"({"v": {"s": "x", "n": 5, "z": null}})")));
        QCOMPARE(map.value(QStringLiteral("s")), QStringLiteral("x"));
        QVERIFY(map.contains(QStringLiteral("n")));
        // isNull() is checked directly because QString's comparison treats null and empty text as
        // equal.
        QVERIFY(map.value(QStringLiteral("n")).isNull());
        QVERIFY(map.value(QStringLiteral("z")).isNull());

        StringMap out;
        out.insert(QStringLiteral("a"), QString());
        // An empty string must stay distinct from a null one: "a" is written as JSON null, "b" as
        // "".
        out.insert(QStringLiteral("b"), QString(QLatin1String("")));
        const QJsonObject json = out.toJson().toObject();
        QVERIFY(json.value(QLatin1String("a")).isNull());
        QCOMPARE(json.value(QLatin1String("b")), QJsonValue(QString()));
        QVERIFY(!StringMap().fromJson(QJsonArray()));
    }

    void stringMapQuery_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("size");
        // Three pairs give two entries, because the second "a" replaces 1 with 3.
        QTest::newRow("later pair wins") << QByteArrayLiteral("a=1&b=2&a=3") << "a" << "3" << 2;
        // The bytes C3 B5 are the UTF-8 form of õ, so escapes are decoded to bytes first and to
        // text afterwards.
        QTest::newRow("escapes") << QByteArrayLiteral("x=%C3%B5") << "x" << QStringLiteral("õ") << 1;
        // The explicit length 7 keeps the NUL and "z=w" in the array; without it the array would
        // end at the NUL and the case would prove nothing.
        QTest::newRow("up to NUL") << QByteArray("k=v\0z=w", 7) << "k" << "v" << 1;
    }

    void stringMapQuery()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, size);
        const StringMap map(query);
        QCOMPARE(map.size(), size);
        QCOMPARE(map.value(key), value);
    }

    void stringMapQueryRoundTrip()
    {
        StringMap map;
        map.insert(QStringLiteral("a"), QStringLiteral("1"));
        map.insert(QStringLiteral("b"), QStringLiteral("x y"));
        // Pairs come out in key order, and the space becomes %20 rather than a plus sign.
        QCOMPARE(map.toQuery(), QByteArrayLiteral("a=1&b=x%20y"));

        StringMap awkward;
        // If the percent sign went out unescaped, "%41" would read back as "A"; a bare & or =
        // would split the pair. The second key puts the same characters on the key side.
        awkward.insert(QStringLiteral("pct"), QStringLiteral("100%41 & = õ+"));
        awkward.insert(QStringLiteral("k&=%"), QStringLiteral("v"));
        using TextMap = QMap<QString, QString>;
        // Both sides become a plain QMap, so its own equality compares keys and values.
        const TextMap back = StringMap(awkward.toQuery());
        QCOMPARE(back, TextMap(awkward));
    }

    void commonSMap()
    {
        Common common;
        common.setSMapValue(QStringLiteral("k"), QStringLiteral("v"));
        // An empty value removes the key instead of storing an empty entry.
        common.setSMapValueOrRemove(QStringLiteral("k"), QString(QLatin1String("")));
        QVERIFY(!common.sMap().contains(QStringLiteral("k")));
        QVERIFY(common.sMapValue(QStringLiteral("absent")).isNull());
    }

    void blobJsonRoundTrip()
    {
        const Blob blob = sampleBlob();
        Blob back;
        QVERIFY(back.fromJson(blob.toJson()));
        QCOMPARE(back, blob);
        // The sample's setTitle() text does not show here: title() answers with the class text.
        QCOMPARE(back.title(), QStringLiteral("class Data::Blob"));

        // A default blob has null byte arrays. They are written as JSON null, and reading that
        // null counts as success.
        Blob nullBytes;
        const QJsonObject json = nullBytes.toJson().toObject();
        QVERIFY(json.value(QLatin1String("type")).isNull());
        Blob readBack;
        QVERIFY(readBack.fromJson(json));
        QVERIFY(readBack.type().isEmpty());
    }

    void blobMissingKeyKeepsField()
    {
        QJsonObject json = sampleBlob().toJson().toObject();
        // One absent key makes the read return false, but dataId keeps its earlier 99 and the
        // other keys are still taken, as text() shows.
        json.remove(QLatin1String("dataId"));
        Blob blob;
        blob.setDataId(99);
        QVERIFY(!blob.fromJson(json));
        QCOMPARE(blob.dataId(), 99);
        QCOMPARE(blob.text(), sampleBlob().text());
    }

    void blobStream()
    {
        const Blob blob = sampleBlob();
        QCOMPARE(streamRoundTrip(blob), blob);
    }

    // The audit block leads the blob's stream form: three 16-bit users, three date-times, the map.
    void blobGoldenBytes()
    {
        Blob blob;
        blob.setCreatedBy(0x0102);
        blob.setId(5);
        blob.setType(QByteArrayLiteral("t"));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream version fixes how Qt encodes dates and strings, so the expected bytes hold
        // only for this setting.
        out.setVersion(QDataStream::Qt_4_3);
        out << blob;

        // Nine bytes under this version: four for the date, four for the time and one for the time
        // spec.
        const QByteArray nullDateTime = QByteArray::fromHex("00000000ffffffffff");
        // Integers are big-endian, so the creator 0x0102 appears as 01 02; the other two users are
        // zero.
        QByteArray expected = QByteArray::fromHex("0102" "0000" "0000");
        expected += nullDateTime + nullDateTime + nullDateTime;
        expected += QByteArray::fromHex("00000000");         // empty map
        expected += QByteArray::fromHex("00000005");         // id
        expected += QByteArray::fromHex("00000000");         // dataId
        // A byte array is a 32-bit length followed by its bytes. A null one is the length ffffffff
        // alone, which keeps it apart from an empty one with length 0.
        expected += QByteArray::fromHex("00000001") + "t";   // type
        expected += QByteArray::fromHex("ffffffff");         // null key
        expected += QByteArray::fromHex("ffffffff");         // null title
        expected += QByteArray::fromHex("ffffffff");         // null text
        QCOMPARE(bytes.toHex(), expected.toHex());
    }

    void blobListTravelsInVariant()
    {
        // The default blob checks that null fields also survive inside a list.
        const BlobList list{sampleBlob(), Blob()};
        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        // The name must be that of the list type itself; a generic list name would mean the
        // variant was stored under another type.
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::BlobList"));
        QCOMPARE(back.value<BlobList>(), list);
    }
};

QTEST_GUILESS_MAIN(TestCoreRecords)
#include "tst_corerecords.moc"
