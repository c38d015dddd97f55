// The chart's reference data: the action catalogue, favourite actions and the drawing
// parameters of teeth with their root canals.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/toothactions.h"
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

// The name is left unset on purpose of the checks below: it has to appear as null in JSON and as a
// null string on the stream.
ToothActions sampleAction()
{
    ToothActions action;
    action.setActionId(5);
    action.setActionGroup(28);
    action.setOrder(9);
    action.setMenuId(3);
    action.setColor(QByteArrayLiteral("#ff0000"));
    action.setImage(QByteArrayLiteral("a.png"));
    action.setDesc(QStringLiteral("Täidis"));
    action.setRhk(-2);
    action.setHidden(true);
    return action;
}

// The negative id and 70000 do not fit one or two unsigned bytes, so they show that these fields
// keep their full 32-bit width.
ToothActionsFavorite sampleActionFavorite()
{
    ToothActionsFavorite favorite;
    favorite.setActionGroup(28);
    favorite.setActionId(-5);
    favorite.setValue(70000);
    return favorite;
}

// Shortens the building of a canal. The coordinates are 16 bits wide, and sampleParameters() uses
// 65535 to cover the upper limit.
ToothCanalParameters canal(const char *rootChar, quint8 side, quint16 x, quint16 y)
{
    ToothCanalParameters c;
    c.setRootChar(rootChar);
    c.setRootSideId(side);
    c.setX(x);
    c.setY(y);
    return c;
}

ToothParameters sampleParameters()
{
    ToothParameters parameters;
    parameters.setCanal({{1, canal("MB", 2, 10, 65535)}, {2, canal("D", 4, 0, 20)}});
    parameters.setDefaultRoot(1);
    parameters.setImage(QByteArrayLiteral("16.png"));
    parameters.setToothId(16);
    parameters.setToothTypeId(2);
    return parameters;
}

// Sends a value through the stream and through typed JSON, and expects the same type name and an
// equal value each time. T must be registered and comparable. A failed QCOMPARE or QVERIFY returns
// from this helper only, so the caller goes on with its next value.
template <class T>
void checkTravels(const T &value, const QByteArray &name)
{
    const QVariant variant = QVariant::fromValue(value);
    QCOMPARE(QByteArray(variant.typeName()), name);

    Stream::QtSerializer serializer;
    const QVariant streamed = serializer.deserialize(serializer.serialize(variant));
    QCOMPARE(QByteArray(streamed.typeName()), name);
    QCOMPARE(streamed.value<T>(), value);

    QVariant typed;
    QVERIFY(jsonToVariant(Data::toJson(variant, TypedJson), typed));
    QCOMPARE(QByteArray(typed.typeName()), name);
    QCOMPARE(typed.value<T>(), value);
}
} // namespace

// The tests build their records afresh and share only the type registration in initTestCase(),
// which the typed round trips need.
class TestToothActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // The stream keeps the order and the menu last, unlike the JSON order.
    void actionGoldenBytes()
    {
        // Reading the bytes: action 5 and group 0x1c = 28, then the colour with its length, the
        // description as 12 bytes of UTF-16, and ffffffff for the null name. After the image come
        // rhk -2 as fffe, the hidden flag, order 9 and menu 3.
        const QByteArray expected = QByteArray::fromHex("05" "1c"
                                                        "00000007" "23666630303030"
                                                        "0000000c" "005400e40069006400690073"
                                                        "ffffffff"
                                                        "00000005" "612e706e67"
                                                        "fffe" "01" "09" "03");
        QCOMPARE(streamed(sampleAction()).toHex(), expected.toHex());
        QCOMPARE(fromStream<ToothActions>(expected), sampleAction());
    }

    void actionJson()
    {
        const ToothActions action = sampleAction();
        const QJsonObject json = action.toJson().toObject();
        QCOMPARE(json.size(), 10);
        QCOMPARE(json.value(QLatin1String("rhk")), QJsonValue(-2));
        // A null string is written as JSON null and not as empty text, so it is still null after
        // reading.
        QVERIFY(json.value(QLatin1String("name")).isNull());
        ToothActions back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, action);
        QCOMPARE(back.id(), 5);
        QCOMPARE(back.title(), QStringLiteral("class Data::ToothActions"));
    }

    void actionNumberWidths_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("written");
        // Numbers too large for a field wrap without an error. The id and the order are one byte,
        // so 300 becomes 44 and 256 becomes 0; rhk is a signed 16-bit number, so 40000 becomes
        // 40000 - 65536 = -25536.
        QTest::newRow("actionId 300") << "actionId" << 300 << 44;
        QTest::newRow("rhk -1") << "rhk" << -1 << -1;
        QTest::newRow("rhk 40000") << "rhk" << 40000 << -25536;
        QTest::newRow("order 256") << "order" << 256 << 0;
    }

    void actionNumberWidths()
    {
        QFETCH(QString, key);
        QFETCH(int, given);
        QFETCH(int, written);
        QJsonObject json = ToothActions().toJson().toObject();
        json.insert(key, given);
        ToothActions action;
        QVERIFY(action.fromJson(json));
        QCOMPARE(action.toJson().toObject().value(key), QJsonValue(written));
    }

    void actionJsonReading()
    {
        QJsonObject json = sampleAction().toJson().toObject();
        json.insert(QStringLiteral("color"), QJsonValue::Null);
        ToothActions action = sampleAction();
        QVERIFY(action.fromJson(json));
        // An explicit null is a valid value and clears the colour that was set before.
        QVERIFY(action.color().isNull());
        QVERIFY(action.toJson().toObject().value(QLatin1String("color")).isNull());

        json.remove(QStringLiteral("hidden"));
        json.insert(QStringLiteral("order"), QStringLiteral("4"));
        ToothActions partial;
        // Two faults in one object: a missing key, and a number given as text, which is not
        // converted. Both fields stay at their defaults while the menu id is still read.
        QVERIFY(!partial.fromJson(json));
        QCOMPARE(int(partial.order()), 0);
        QVERIFY(!partial.hidden());
        QCOMPARE(int(partial.menuId()), 3);
        QVERIFY(!partial.fromJson(QJsonArray()));
    }

    void actionFromVariant()
    {
        const ToothActions action = sampleAction();
        const ToothActions shared(action.toVariant());
        QCOMPARE(shared, action);
        // A variant holding another type, or nothing, gives a default action and no error.
        QCOMPARE(ToothActions(QVariant(5)), ToothActions());
        QCOMPARE(ToothActions(QVariant()), ToothActions());
    }

    void canalsJson()
    {
        const ToothParameters parameters = sampleParameters();
        const QJsonObject json = parameters.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_canal")).toObject().keys(), (QStringList{"1", "2"}));
        ToothParameters back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, parameters);
        QCOMPARE(back.canal().size(), 2);
        QCOMPARE(back.canal().value(1).y(), quint16(65535));
        QCOMPARE(back.id(), 16);

        QJsonObject odd = json;
        // A canal key that is no number is read as 0 and reading still succeeds.
        odd.insert(QStringLiteral("m_canal"), QJsonObject{{QStringLiteral("x"), canal("P", 1, 2, 3).toJson()}});
        ToothParameters zero;
        QVERIFY(zero.fromJson(odd));
        QCOMPARE(zero.canal().keys(), (QList<quint8>{0}));
        QCOMPARE(zero.canal().value(0), canal("P", 1, 2, 3));

        odd.insert(QStringLiteral("m_canal"), QJsonObject{{QStringLiteral("3"), QJsonArray()}});
        QVERIFY(!zero.fromJson(odd));
        // Canals are added to those already held: key 0 remains from the read before, and key 3
        // gets an entry although its value was not an object.
        QCOMPARE(zero.canal().size(), 2);
    }

    void parametersGoldenBytes()
    {
        ToothParameters parameters = sampleParameters();
        // With a single canal the bytes do not depend on the order in which the map is written.
        parameters.setCanal({{7, canal("MB", 2, 10, 65535)}});
        // One canal under key 7: the root "MB" with its length, side 2, x 10 and y 65535 in two
        // bytes each. Then follow the default root, the image, tooth 0x10 = 16 and type 2.
        const QByteArray expected = QByteArray::fromHex("00000001" "07" "00000002" "4d42" "02" "000a" "ffff"
                                                        "01" "00000006" "31362e706e67" "10" "02");
        QCOMPARE(streamed(parameters).toHex(), expected.toHex());
    }

    void favoriteJsonAndStream()
    {
        const ToothActionsFavorite favorite = sampleActionFavorite();
        ToothActionsFavorite back;
        QVERIFY(back.fromJson(favorite.toJson()));
        QCOMPARE(back, favorite);
        QCOMPARE(back.id(), -5);
        // Three big-endian 32-bit numbers: 28, -5 in two's complement, and 70000 = 0x11170.
        QCOMPARE(streamed(favorite).toHex(), QByteArray("0000001c" "fffffffb" "00011170"));
    }

    void travelUnderTheirNames()
    {
        checkTravels(sampleAction(), "Data::ToothActions");
        // The lists include a default element, so null strings and empty maps make the trip as
        // well.
        checkTravels(ToothActionsList{sampleAction(), ToothActions()}, "Data::ToothActionsList");
        checkTravels(sampleActionFavorite(), "Data::ToothActionsFavorite");
        checkTravels(ToothActionsFavoritesList{sampleActionFavorite()}, "Data::ToothActionsFavoritesList");
        checkTravels(canal("MB", 2, 10, 20), "Data::ToothCanalParameters");
        checkTravels(sampleParameters(), "Data::ToothParameters");
        checkTravels(ToothParametersList{sampleParameters(), ToothParameters()}, "Data::ToothParametersList");
    }
};

// Creates a QCoreApplication without any GUI, so a test added here must not need widgets or fonts.
QTEST_GUILESS_MAIN(TestToothActions)
#include "tst_toothactions.moc"
