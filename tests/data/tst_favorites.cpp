// Favourite phrases and message templates: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/favorites.h"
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
using RecordTest::streamInto;
using StreamBytes::streamed;

// A QString on the stream: byte length, then UTF-16 big-endian.
Favorites sampleFavorite()
{
    // The text holds a non-ASCII letter and the user id is 65535, the largest value its 16 bits
    // can carry, so a reader that loses either shows up when the whole record is compared.
    Favorites favorite(12);
    favorite.setTypeId(3);
    favorite.setAlias(QStringLiteral("hk"));
    favorite.setText(QStringLiteral("Hambakivi eemaldus õ"));
    favorite.setUserId(65535);
    favorite.setOrder(2);
    return favorite;
}

// The English subject is a null string on purpose: the JSON tests check that it stays a null entry
// under its key. The negative id covers the sign.
MessageTemplate sampleTemplate()
{
    MessageTemplate t;
    t.setId(-4);
    t.setCompleted(9);
    t.setName(QStringLiteral("Meeldetuletus"));
    t.setSubject({{"EST", QStringLiteral("Visiit")}, {"ENG", QString()}});
    t.setText({{"EST", QStringLiteral("Teie visiit on homme")}, {"RUS", QStringLiteral("Визит")}});
    t.setAction(17);
    return t;
}
} // namespace

// The JSON tests cover null, missing, mistyped and too wide values. The golden tests compare the
// stream with bytes written by hand, in both directions, so that a writer and reader that changed
// together would still fail.
class TestFavorites : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots; listsTravel depends on it, as it finds the
    // types by their registered names.
    void initTestCase() { registerTypes(); }

    void favoriteJsonRoundTrip()
    {
        const Favorites favorite = sampleFavorite();
        Favorites back;
        QVERIFY(back.fromJson(favorite.toJson()));
        QCOMPARE(back, favorite);
        QCOMPARE(back.id(), 12);
        QCOMPARE(back.title(), QStringLiteral("Lemmikud"));

        // A default record writes its alias as JSON null. Reading that over a filled record
        // succeeds and replaces "hk" with a null string, so null counts as a value here, unlike a
        // missing key.
        const QJsonObject empty = Favorites().toJson().toObject();
        QVERIFY(empty.value(QLatin1String("m_alias")).isNull());
        Favorites nulls = sampleFavorite();
        QVERIFY(nulls.fromJson(empty));
        QVERIFY(nulls.alias().isNull());
    }

    // Unsigned ids go out whole but are read through the signed 32-bit rule.
    void favoriteWideNumbers()
    {
        Favorites favorite(4294967295u);
        const QJsonObject json = favorite.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_id")).toDouble(), 4294967295.0);

        // 4294967295 does not fit a signed 32-bit integer. The read still succeeds and gives 0;
        // starting from 7 shows that the old id is overwritten, not kept.
        Favorites back(7);
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.id(), 0);

        // Values too wide for their field keep their low bits and the read succeeds: 260 - 256 = 4
        // for the one-byte type, 65537 - 65536 = 1 for the two-byte user id.
        QVERIFY(back.fromJson(parseObject(R"({"m_id": 1, "m_typeId": 260, "m_alias": null, "m_text": "x",
                                        "m_userId": 65537, "m_order": 1})")));
        QCOMPARE(back.userId(), quint16(1));
        QCOMPARE(back.typeId(), quint8(4));
    }

    void favoriteMissingKeyKeepsMember()
    {
        QJsonObject json = sampleFavorite().toJson().toObject();
        json.remove(QLatin1String("m_order"));
        // A number given as text is not converted: the user id stays 0 and does not become 5. The
        // call returns false, yet the text, which is readable, is still taken over, so a failed
        // read can leave a partly updated record.
        json.insert(QLatin1String("m_userId"), QLatin1String("5"));
        Favorites favorite;
        favorite.setOrder(44);
        QVERIFY(!favorite.fromJson(json));
        QCOMPARE(favorite.order(), quint16(44));
        QCOMPARE(favorite.userId(), quint16(0));
        QCOMPARE(favorite.text(), sampleFavorite().text());
        QVERIFY(!favorite.fromJson(QJsonArray()));
    }

    void favoriteGoldenBytes()
    {
        Favorites favorite(0x01020304);
        favorite.setTypeId(5);
        favorite.setText(QStringLiteral("ab"));
        favorite.setUserId(0x0607);
        favorite.setOrder(0x0809);
        // Id in four bytes, type in one, the alias never set as ffffffff, the text as a length of
        // 4 bytes and two UTF-16 units, then user id and order in two bytes each. The digits
        // differ, so swapped fields or byte order would show.
        const QByteArray expected = QByteArray::fromHex("01020304" "05" "ffffffff" "00000004" "00610062"
                                                        "0607" "0809");
        QCOMPARE(streamed(favorite).toHex(), expected.toHex());

        Favorites back;
        streamInto(expected, back);
        QCOMPARE(back, favorite);
    }

    void templateJsonRoundTrip()
    {
        const MessageTemplate t = sampleTemplate();
        const QJsonObject json = t.toJson().toObject();
        // isNull() is false for the undefined value that a missing key gives, so this also proves
        // that the ENG key was written.
        QVERIFY(json.value(QLatin1String("m_subject")).toObject().value(QLatin1String("ENG")).isNull());
        QCOMPARE(json.value(QLatin1String("m_completed")).toInt(), 9);

        MessageTemplate back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, t);
        QCOMPARE(back.title(), QStringLiteral("Teatemall"));
    }

    void templateSubjectReading()
    {
        MessageTemplate t;
        // Reading adds to the map that is already there: FIN stays beside the EST and ENG that
        // arrive, which makes three entries.
        t.setSubject({{"FIN", QStringLiteral("jo")}});
        QJsonObject json = sampleTemplate().toJson().toObject();
        json.insert(QLatin1String("m_subject"), parseObject(R"({"EST": "Tere", "ENG": null})"));
        QVERIFY(t.fromJson(json));
        QCOMPARE(t.subject().size(), 3);
        QCOMPARE(t.subject().value("EST"), QStringLiteral("Tere"));
        QVERIFY(t.subject().contains("ENG"));
        QVERIFY(t.subject().value("ENG").isNull());

        // An array in place of the object fails the read and leaves the map as it was.
        const auto before = t.subject();
        json.insert(QLatin1String("m_subject"), QJsonArray{QStringLiteral("Tere")});
        QVERIFY(!t.fromJson(json));
        QCOMPARE(t.subject(), before);
    }

    // id, name, the subject map (greatest code first), the text map, then the action as one
    // byte; the completed value does not travel.
    void templateGoldenBytes()
    {
        MessageTemplate t;
        t.setId(2);
        t.setCompleted(77);
        t.setName(QStringLiteral("N"));
        t.setSubject({{"EST", QStringLiteral("a")}, {"ENG", QStringLiteral("b")}});
        // 300 is 0x12c, of which the stream keeps the low byte 0x2c, or 44. JSON carries the full
        // 300.
        t.setAction(300);

        QByteArray expected = QByteArray::fromHex("00000002") + StreamBytes::text(QStringLiteral("N"));
        expected += QByteArray::fromHex("00000002");
        expected += QByteArray::fromHex("00000003") + "EST" + StreamBytes::text(QStringLiteral("a"));
        expected += QByteArray::fromHex("00000003") + "ENG" + StreamBytes::text(QStringLiteral("b"));
        expected += QByteArray::fromHex("00000000");
        expected += QByteArray::fromHex("2c");
        QCOMPARE(streamed(t).toHex(), expected.toHex());
        QCOMPARE(t.toJson().toObject().value(QLatin1String("m_action")).toInt(), 300);

        // The values set beforehand tell fields left alone from fields overwritten: completed
        // stays 5 because it is not in the bytes, while the zero count of the text map clears the
        // old entry.
        MessageTemplate back;
        back.setCompleted(5);
        back.setText({{"SWE", QStringLiteral("old")}});
        streamInto(expected, back);
        QCOMPARE(back.action(), 44);
        QCOMPARE(back.completed(), 5);
        QVERIFY(back.text().isEmpty());
        QCOMPARE(back.subject(), t.subject());
        QCOMPARE(back.name(), t.name());
    }

    void listsTravel_data()
    {
        QTest::addColumn<QVariant>("value");
        // The second record has nothing but an id, so a list element with unset fields has to
        // survive as well.
        QTest::newRow("favorites") << QVariant::fromValue(FavoritesList{sampleFavorite(), Favorites(1)});
        QTest::newRow("templates") << QVariant::fromValue(MessageTemplateList{sampleTemplate()});
        QTest::newRow("favorite") << QVariant::fromValue(sampleFavorite());
    }

    // Under their registered names through the stream and through typed JSON.
    void listsTravel()
    {
        QFETCH(QVariant, value);
        RecordTest::travelsWhole(value);
    }
};

QTEST_GUILESS_MAIN(TestFavorites)
#include "tst_favorites.moc"
