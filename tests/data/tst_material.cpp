// Materials, the material list and broadcast messages: JSON reading rules and stream forms.

#include "data/core/registry.h"
#include "data/records/material.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::streamRoundTrip;

// Values that stress the formats: the alias is empty but not null, the rate is text with a decimal
// comma, and work type 200 lies above 127, so it would turn negative in a signed byte.
Material sampleMaterial()
{
    Material m;
    m.setId(4711);
    m.setCode("K-01");
    m.setDescription(QStringLiteral("Komposiit A2"));
    m.setAlias(QString(QLatin1String("")));
    m.setRate("0,25");
    m.setUnit("g");
    m.setCito(true);
    m.setWorkType(3, true);
    m.setWorkType(200, true);
    return m;
}

BroadcastMessage sampleBroadcast()
{
    BroadcastMessage m;
    m.setFrom(QStringLiteral("Juhataja"));
    m.setMessage(QStringLiteral("Homme on kliinik suletud."));
    m.addTargetLevel(1 | 4);
    m.setTargetDb(QStringLiteral("kliinik_tartu"));
    return m;
}

using ByteSet = QSet<quint8>;
} // namespace

// Lets the set serve as a column in addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(ByteSet)

class TestMaterial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void defaults()
    {
        const Material m;
        QCOMPARE(m.id(), 0);
        QVERIFY(m.code().isNull());
        QVERIFY(m.description().isNull());
        QVERIFY(!m.cito());
        QVERIFY(!m.deleted());
        QVERIFY(m.workTypes().isEmpty());
        QCOMPARE(m.title(), QStringLiteral("Materjal"));
        QCOMPARE(MaterialList().title(), QStringLiteral("Materjalid"));
        QCOMPARE(BroadcastMessage().targetLevel(), 0);
    }

    void roundTrips()
    {
        // The default object covers null texts and an empty set, the sample covers filled members.
        // Each read goes into a fresh object, so no old value can hide a member that was not read.
        for (const Material &m : {Material(), sampleMaterial()}) {
            Material back;
            QVERIFY(back.fromJson(m.toJson()));
            QCOMPARE(back, m);
            QCOMPARE(streamRoundTrip(m), m);
        }
        for (const BroadcastMessage &m : {BroadcastMessage(), sampleBroadcast()}) {
            BroadcastMessage back;
            QVERIFY(back.fromJson(m.toJson()));
            QCOMPARE(back, m);
            QCOMPARE(streamRoundTrip(m), m);
        }
    }

    void workTypesJson_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<ByteSet>("workTypes");
        // Elements are cut to their low byte: 260 - 256 = 4. The second 3 adds nothing, because
        // the target is a set, and 9 is there from the start.
        QTest::newRow("duplicates and low bits") << QJsonValue(QJsonArray{3, 3, 260}) << true << ByteSet{9, 3, 4};
        // The text 2 is passed over and turns the result false, while the 1 before it is still
        // added.
        QTest::newRow("text element skipped") << QJsonValue(QJsonArray{1, QStringLiteral("2")}) << false << ByteSet{9, 1};
        QTest::newRow("empty") << QJsonValue(QJsonArray()) << true << ByteSet{9};
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << ByteSet{9};
        QTest::newRow("object") << QJsonValue(QJsonObject()) << false << ByteSet{9};
    }

    // Read work types are added to those the material already has.
    void workTypesJson()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(ByteSet, workTypes);
        // A complete default object is the base, so only workTypes can make the read fail.
        QJsonObject json = Material().toJson().toObject();
        if (value.isUndefined())
            json.remove(QLatin1String("workTypes"));
        else
            json.insert(QLatin1String("workTypes"), value);
        Material m;
        m.setWorkType(9, true);
        QCOMPARE(m.fromJson(json), ok);
        QCOMPARE(m.workTypes(), workTypes);
    }

    // Switching on twice leaves one entry and a single switch off clears it: nothing is counted.
    void workTypeSwitch()
    {
        Material m;
        m.setWorkType(5, true);
        m.setWorkType(5, true);
        QCOMPARE(m.workTypes().size(), 1);
        QVERIFY(m.hasWorkType(5));
        m.setWorkType(5, false);
        QVERIFY(!m.hasWorkType(5));
    }

    void wrongKindLeavesField()
    {
        QJsonObject json = sampleMaterial().toJson().toObject();
        json.insert(QLatin1String("cito"), 1);
        json.insert(QLatin1String("id"), QStringLiteral("5"));
        // The target holds values unlike the defaults, so a refused field that was reset to false
        // or 0 would be noticed. The description is still read, so a refused field does not end
        // the reading.
        Material m;
        m.setCito(true);
        m.setId(8);
        QVERIFY(!m.fromJson(json));
        QVERIFY(m.cito());
        QCOMPARE(m.id(), 8);
        QCOMPARE(m.description(), QStringLiteral("Komposiit A2"));
    }

    // The code is text: JSON ends it at a zero byte, the stream carries every byte.
    void codeWithZeroByte()
    {
        Material m;
        // The length has to be given, since the constructor would otherwise stop at the zero byte
        // and hold just AB.
        m.setCode(QByteArray("AB\0CD", 5));
        QCOMPARE(m.toJson().toObject().value(QLatin1String("code")), QJsonValue(QStringLiteral("AB")));
        QCOMPARE(streamRoundTrip(m).code(), QByteArray("AB\0CD", 5));
    }

    void listJson()
    {
        MaterialList list{sampleMaterial()};
        QVERIFY(!list.fromJson(QJsonObject()));
        QCOMPARE(list.size(), 1);
        // Read elements are appended to the one in the list: 1 + 2 = 3. The empty object still
        // adds a default material but turns the result false. The object passed before, being no
        // array, changed nothing.
        QVERIFY(!list.fromJson(QJsonArray{sampleMaterial().toJson(), QJsonObject()}));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(1), sampleMaterial());
        QCOMPARE(list.at(2), Material());
        QVERIFY(list.toJson().isArray());
        QCOMPARE(list.toJson().toArray().size(), 3);
    }

    void listTravelsUnderItsName()
    {
        const MaterialList list{sampleMaterial(), Material()};
        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::MaterialList"));
        QCOMPARE(static_cast<const QList<Material> &>(back.value<MaterialList>()),
                 static_cast<const QList<Material> &>(list));
    }

    void targetLevelOnlyGrows()
    {
        BroadcastMessage m = sampleBroadcast();
        // Levels are joined as bits: 5 | 2 = 7, and adding 1 again leaves 7 where a sum would give
        // 8.
        QCOMPARE(m.targetLevel(), 5);
        m.addTargetLevel(2);
        QCOMPARE(m.targetLevel(), 7);
        m.addTargetLevel(1);
        QCOMPARE(m.targetLevel(), 7);
    }

    // from, message, level, database: the member order.
    void broadcastGoldenBytes()
    {
        BroadcastMessage m;
        m.setFrom(QStringLiteral("A"));
        m.addTargetLevel(6);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_3);
        out << m;
        // Text is a byte length and UTF-16 in big-endian order, so A is 00000002 0041. The unset
        // message and database are null and written as ffffffff, with no characters after it. The
        // level takes four bytes.
        QCOMPARE(bytes.toHex(), QByteArray("00000002" "0041" "ffffffff" "00000006" "ffffffff"));
    }
};

QTEST_GUILESS_MAIN(TestMaterial)
#include "tst_material.moc"
