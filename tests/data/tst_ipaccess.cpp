// IP-access rules, mass messages, languages and basket-import results: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/clinic.h"
#include "data/records/ipaccess.h"
#include "data/records/language.h"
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

// Three login methods and a wildcard beside a plain address, so that tests comparing whole records
// cover lists of more than one element. The round trips in JSON, as a stream and inside a variant
// all start from this record.
IpAccess sampleAccess()
{
    IpAccess access;
    access.setSsid(QStringLiteral("38001010000"));
    access.setIpList({QStringLiteral("10.0.0.1"), QStringLiteral("*")});
    access.setMethods({PasswordAuthMethod, SmartIdAuthMethod, ApiAuthMethod});
    return access;
}

// The id, cBy and cTime come from JSON and the rest from setters. The parameters deliberately mix
// value types, a number, a text, a date and a boolean, so a round trip through either form has to
// bring back the type of a value as well as its content.
MassMessage sampleMessage()
{
    MassMessage message;
    // The milliseconds are not zero, so the written time must keep its three-digit fraction;
    // messageJsonRoundTrip compares this exact text.
    message.fromJson(parseObject(R"({"id": 40, "cBy": 12, "cTime": "05.03.2024 14:07:09.250", "text": {}, "parameters": {}})"));
    message.setText(EstonianLanguage, QStringLiteral("Tere"));
    message.setText(RussianLanguage, QStringLiteral("Привет"));
    message.setParameter(QStringLiteral("target_age_min"), 18);
    message.setParameter(QStringLiteral("target_visit_doc"), QStringLiteral("1,2"));
    message.setParameter(QStringLiteral("target_visit_date_min"), QDate(2024, 1, 31));
    message.setParameter(QStringLiteral("target_visit_date_in"), true);
    return message;
}

// The result of fromJson is dropped on purpose: a caller may pass an object with some keys left
// out and still get the record with what was read. typesTravel_data does so with quantityBasket
// alone.
CitoBasketImportResult basketResult(const char *json)
{
    CitoBasketImportResult result;
    result.fromJson(parseObject(json));
    return result;
}
} // namespace

// Most tests here go one of two ways: a record is written to JSON and read back, or its stream
// bytes are compared with a literal written out by hand. The literals pin the byte order and
// widths, which a round trip alone would not notice changing on both sides at once. The rows of a
// _data slot feed the slot of the same name.
class TestIpAccess : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the other tests, so the types are registered by the time
    // records are put into variants and streams.
    void initTestCase() { registerTypes(); }

    void accessJsonRoundTrip()
    {
        const IpAccess access = sampleAccess();
        const QJsonObject json = access.toJson().toObject();
        // Only the number of methods is checked here; the comparison of whole records below covers
        // which ones they are.
        QCOMPARE(json.value(QLatin1String("methods")).toArray().size(), 3);
        IpAccess back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, access);
        QCOMPARE(back.title(), QStringLiteral("class Data::IpAccess"));

        // A text never set and a text set to empty are kept apart: the first is written as JSON
        // null, the second as "". QJsonValue(QString()) is an empty text value, not a null one.
        QVERIFY(IpAccess().toJson().toObject().value(QLatin1String("ssid")).isNull());
        IpAccess empty;
        empty.setSsid(QLatin1String(""));
        QCOMPARE(empty.toJson().toObject().value(QLatin1String("ssid")), QJsonValue(QString()));
    }

    void accessListsReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("ipList");
        QTest::addColumn<QList<int>>("methods");
        const QString old = QStringLiteral("1.1.1.1");
        QTest::newRow("non-text address") << QByteArray(R"({"ipList": ["10.0.0.2", 5], "methods": []})") << false
                                          << QStringList{old, QStringLiteral("10.0.0.2"), QString()}
                                          << QList<int>{2};
        // Unlike a bad address, a bad method adds nothing, and reading goes on behind it: 1 and 6
        // join the 2 already held, and no 0 appears for "x".
        QTest::newRow("non-number method") << QByteArray(R"({"ipList": [], "methods": [1, "x", 6]})") << false
                                           << QStringList{old} << QList<int>{1, 2, 6};
        QTest::newRow("methods not an array") << QByteArray(R"({"ipList": [], "methods": 1})") << false
                                              << QStringList{old} << QList<int>{2};
        // A refused address list does not stop the methods from being read: 4 is added to 2
        // although ipList is a plain text.
        QTest::newRow("ipList not an array") << QByteArray(R"({"ipList": "*", "methods": [4]})") << false
                                             << QStringList{old} << QList<int>{2, 4};
    }

    // Both lists are added to; nothing is emptied first.
    void accessListsReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QStringList, ipList);
        QFETCH(QList<int>, methods);
        IpAccess access;
        access.setIpList({QStringLiteral("1.1.1.1")});
        access.setMethods({IdCardAuthMethod});
        QJsonObject object = parseObject(json.constData());
        // The rows leave out ssid, so it is added here and the lists alone decide the result. The
        // check at the end shows that ssid is stored even when the read as a whole returns false.
        object.insert(QLatin1String("ssid"), QStringLiteral("*"));
        QCOMPARE(access.fromJson(object), ok);
        QCOMPARE(access.ipList(), ipList);
        QList<int> got;
        for (AuthMethod method : access.methods())
            got.append(method);
        // The methods are sorted before comparing, so the test does not depend on the order in
        // which the record hands them out.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, methods);
        QCOMPARE(access.ssid(), QStringLiteral("*"));
    }

    // ssid, the address list, then each method as a 64-bit integer.
    void accessGoldenBytes()
    {
        // One entry in each list keeps the literal free of any question of order. Each list starts
        // with a 32-bit count, so the method part is a count of 1 followed by the value 5 in eight
        // bytes.
        IpAccess access;
        access.setSsid(QStringLiteral("*"));
        access.setIpList({QStringLiteral("a")});
        access.setMethods({SmartIdAuthMethod});
        QByteArray expected = StreamBytes::text(QStringLiteral("*"));
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("a"));
        expected += QByteArray::fromHex("00000001" "0000000000000005");
        QCOMPARE(streamed(access).toHex(), expected.toHex());

        // The target already holds two addresses and three methods, yet ends up equal to the
        // one-entry record. Reading from a stream therefore replaces the lists, whereas reading
        // from JSON adds to them.
        IpAccess back = sampleAccess();
        streamInto(expected, back);
        QCOMPARE(back, access);
        IpAccess full;
        streamInto(streamed(sampleAccess()), full);
        QCOMPARE(full, sampleAccess());
    }

    void messageJsonRoundTrip()
    {
        const MassMessage message = sampleMessage();
        QCOMPARE(message.id(), 40);
        const QJsonObject json = message.toJson().toObject();
        const QJsonObject text = json.value(QLatin1String("text")).toObject();
        // Texts are keyed by the number of the language written as text: Estonian is "0" and
        // Russian "2". Changing an enumerator's value would change the JSON.
        QCOMPARE(text.keys(), (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
        QCOMPARE(json.value(QLatin1String("cTime")).toString(), QStringLiteral("05.03.2024 14:07:09.250"));

        MassMessage back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.cBy(), 12u);
        QCOMPARE(back.cTime(), message.cTime());
        QCOMPARE(back.text(), message.text());
        QCOMPARE(back, message);
    }

    // Texts read from JSON are merged into those already set. A key that is not a number counts as
    // 0, so the text under "x" lands on Estonian; a null text leaves an entry for English with a
    // null value; and the Finnish text set beforehand survives. The read returns false, but these
    // changes stay.
    void messageTextKeys()
    {
        MassMessage message;
        message.setText(FinnishLanguage, QStringLiteral("Hei"));
        QVERIFY(!message.fromJson(parseObject(R"({"id": 1, "cBy": 1, "cTime": "", "parameters": {},
                                            "text": {"x": "võõras", "1": null}})")));
        QCOMPARE(message.text().value(EstonianLanguage), QStringLiteral("võõras"));
        QVERIFY(message.text().contains(EnglishLanguage));
        QVERIFY(message.text().value(EnglishLanguage).isNull());
        QCOMPARE(message.text().value(FinnishLanguage), QStringLiteral("Hei"));
    }

    // id, the texts from the greatest language down (each language one byte), cBy, cTime,
    // then the parameter values as a variant map.
    void messageGoldenBytes()
    {
        // The literal is built field by field and used in both directions, first as the expected
        // output and then as input. The id and cBy are four bytes each, so 258 appears as
        // 00000102.
        MassMessage message;
        message.fromJson(parseObject(R"({"id": 7, "cBy": 258, "cTime": "", "text": {}, "parameters": {}})"));
        message.setText(EstonianLanguage, QStringLiteral("a"));
        message.setText(RussianLanguage, QStringLiteral("b"));
        message.setParameter(QStringLiteral("k"), 1);

        QByteArray expected = QByteArray::fromHex("00000007" "00000002");
        // Russian is 2 and Estonian 0, so Russian comes first although it was set second.
        expected += QByteArray::fromHex("02") + StreamBytes::text(QStringLiteral("b"));
        expected += QByteArray::fromHex("00") + StreamBytes::text(QStringLiteral("a"));
        expected += QByteArray::fromHex("00000102");
        expected += QByteArray::fromHex("00000000" "ffffffff" "ff");           // null date-time
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("k"));
        // A streamed variant starts with its type id, here 2 for int, then a null flag of one
        // byte, then the value itself.
        expected += QByteArray::fromHex("00000002" "00" "00000001");           // QVariant int 1
        QCOMPARE(streamed(message).toHex(), expected.toHex());

        MassMessage back;
        streamInto(expected, back);
        QCOMPARE(back, message);
        // The stream carries parameter values but no converters. Reading must keep the converter
        // tables the record already has, or a message read from a stream could no longer write
        // target_clinics to JSON.
        QVERIFY(back.parameters().writers.contains(QStringLiteral("target_clinics")));
    }

    // Equality covers the parameters too, so the date and the boolean must come back as such and
    // not as texts.
    void messageStreamRoundTrip()
    {
        const MassMessage message = sampleMessage();
        MassMessage back;
        streamInto(streamed(message), back);
        QCOMPARE(back, message);
    }

    // A new message already has a writer and a reader for target_clinics, while isEmpty() still
    // reports no parameters, as converters do not count as values.
    void messageClinicParameterConverters()
    {
        const Parameters parameters = MassMessage().parameters();
        const QString key = QStringLiteral("target_clinics");
        QVERIFY(parameters.writers.contains(key) && parameters.readers.contains(key));
        QVERIFY(parameters.isEmpty());

        // The second id is the greatest 32-bit unsigned number. It is beyond int, so the writer
        // must pass it on as a double; going through int would turn it into -1.
        const QJsonValue json = parameters.writers.value(key)(QVariant::fromValue(ClinicIdList{1, 4294967295u}));
        QCOMPARE(json, QJsonValue(QJsonArray{1, 4294967295.0}));
        const auto read = parameters.readers.value(key);
        // Elements that are no whole number become 0 and keep their place, so three elements in
        // give three ids out. A value that is not an array gives an empty list.
        QCOMPARE(read(QJsonArray{3, 2.5, QStringLiteral("x")}).value<ClinicIdList>(), (ClinicIdList{3, 0, 0}));
        QVERIFY(read(QJsonObject()).value<ClinicIdList>().isEmpty());
    }

    void languageTable_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("locale");
        QTest::newRow("0") << 0 << QByteArray("EST") << "et_EE";
        QTest::newRow("1") << 1 << QByteArray("ENG") << "en_GB";
        QTest::newRow("2") << 2 << QByteArray("RUS") << "ru_RU";
        QTest::newRow("3") << 3 << QByteArray("FIN") << "fi_FI";
        QTest::newRow("4") << 4 << QByteArray("SWE") << "sv_SE";
        // Languages are numbered 0 to 4. A number outside that range, such as 7, falls back to the
        // Estonian code and locale.
        QTest::newRow("7") << 7 << QByteArray("EST") << "et_EE";
    }

    void languageTable()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, code);
        QFETCH(QString, locale);
        QCOMPARE(languageCode(Language(language)), code);
        QCOMPARE(languageLocale(Language(language)).name(), locale);
    }

    // A language is a single byte in the stream, and reading does not check it against the known
    // ones: c8 comes back as 200. Code using a language from a stream must cope with numbers that
    // have no enumerator.
    void languageStream()
    {
        QCOMPARE(languages(), (QList<Language>{EstonianLanguage, EnglishLanguage, RussianLanguage, FinnishLanguage,
                                               SwedishLanguage}));
        QCOMPARE(streamed(SwedishLanguage).toHex(), QByteArray("04"));
        Language back = EstonianLanguage;
        streamInto(QByteArray::fromHex("c8"), back);
        QCOMPARE(int(back), 200);

        const LanguageMapToInt counts{{EnglishLanguage, 5}, {SwedishLanguage, -1}};
        // The map starts with its count, then goes from the greatest language down: Swedish (04)
        // with -1, then English (01) with 5. The values are 32-bit.
        QCOMPARE(streamed(counts).toHex(), QByteArray("00000002" "04" "ffffffff" "01" "00000005"));
    }

    // Both large numbers are beyond 32 bits. The record's id() is a 32-bit view of productId:
    // 4294967297 is 2^32 + 1, so its low half gives 1, and products that differ only in the high
    // half share an id.
    void basketResultJsonKeepsWideQuantities()
    {
        const CitoBasketImportResult result = basketResult(
            R"({"productId": 4294967297, "quantityAllowed": -1, "quantityBasket": 5000000000, "quantityBackOrder": 3})");
        QCOMPARE(result.quantityBasket(), Q_INT64_C(5000000000));
        QCOMPARE(result.productId(), Q_INT64_C(4294967297));
        QCOMPARE(result.id(), 1);

        const QJsonObject json = result.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("quantityBasket")).toDouble(), 5000000000.0);
        // A product name that was never set is left out of the object instead of being written as
        // null, and the read that follows accepts the object without it.
        QVERIFY(!json.contains(QLatin1String("productName")));
        CitoBasketImportResult back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, result);
    }

    // Any JSON number is accepted, but one that a 64-bit integer cannot hold exactly is stored as
    // 0: both 2.5 and 1e20 do so. A value of another kind is refused and leaves the 9 that the
    // record held.
    void basketResultNumberRule_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("fraction") << QJsonValue(2.5) << true << qint64(0);
        QTest::newRow("beyond 64 bits") << QJsonValue(1e20) << true << qint64(0);
        QTest::newRow("negative") << QJsonValue(-7) << true << qint64(-7);
        QTest::newRow("text") << QJsonValue(QStringLiteral("5")) << false << qint64(9);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << qint64(9);
    }

    void basketResultNumberRule()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(qint64, stored);
        CitoBasketImportResult result =
            basketResult(R"({"productId": 1, "quantityAllowed": 1, "quantityBasket": 1, "quantityBackOrder": 9})");
        // Starting from the record's own JSON keeps the other keys valid, so only the replaced
        // quantity can decide the outcome. The object is read back into the same record, which is
        // how an untouched 9 can be told from a stored 0.
        QJsonObject json = result.toJson().toObject();
        json.insert(QLatin1String("quantityBackOrder"), value);
        QCOMPARE(result.fromJson(json), ok);
        QCOMPARE(result.quantityBackOrder(), stored);
    }

    // productId, productName, then the three quantities, all 64-bit.
    void basketResultGoldenBytes()
    {
        // The bytes are read first and the record is then written again, so one literal fixes both
        // directions. 12a05f200 is 5000000000, which needs more than 32 bits, and the last eight
        // bytes are -1, so the sign must survive as well.
        QByteArray expected = QByteArray::fromHex("0000000000000001");
        expected += StreamBytes::text(QStringLiteral("Kummikindad"));
        expected += QByteArray::fromHex("0000000000000002" "000000012a05f200" "ffffffffffffffff");
        CitoBasketImportResult result;
        streamInto(expected, result);
        QCOMPARE(result.productName(), QStringLiteral("Kummikindad"));
        QCOMPARE(result.quantityAllowed(), qint64(2));
        QCOMPARE(result.quantityBasket(), Q_INT64_C(5000000000));
        QCOMPARE(result.quantityBackOrder(), qint64(-1));
        QCOMPARE(streamed(result).toHex(), expected.toHex());
    }

    // Any quantity other than zero counts as a back order, negative ones included, and one such
    // result in the list is enough. An empty list has none.
    void basketBackOrder()
    {
        QVERIFY(!CitoBasketImportResult::hasBackOrder({}));
        CitoBasketImportResult none;
        CitoBasketImportResult negative;
        negative.setQuantityBackOrder(-1);
        QVERIFY(!CitoBasketImportResult::hasBackOrder({none, none}));
        QVERIFY(CitoBasketImportResult::hasBackOrder({none, negative}));
    }

    // Values are stored as QVariant so that single records, lists and maps share one test body.
    // The second column is passed on unchanged to RecordTest::travels and has to be chosen for
    // each type.
    void typesTravel_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("readByName");
        QTest::newRow("access list") << QVariant::fromValue(IpAccessList{sampleAccess(), IpAccess()}) << true;
        QTest::newRow("messages") << QVariant::fromValue(MassMessageList{sampleMessage()}) << true;
        QTest::newRow("basket result")
            << QVariant::fromValue(basketResult(R"({"quantityBasket": 5000000000})")) << true;
        QTest::newRow("basket results") << QVariant::fromValue(CitoBasketImportResultList{CitoBasketImportResult()})
                                        << false;
        QTest::newRow("language") << QVariant::fromValue(RussianLanguage) << false;
        QTest::newRow("language map")
            << QVariant::fromValue(LanguageMap{{EstonianLanguage, QStringLiteral("a")}}) << false;
        QTest::newRow("language counts") << QVariant::fromValue(LanguageMapToInt{{SwedishLanguage, 3}}) << false;
    }

    void typesTravel()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, readByName);
        RecordTest::travels(value, readByName);
    }
};

// The guiless main sets up a core application, so the test runs without a display. The moc file is
// included afterwards because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestIpAccess)
#include "tst_ipaccess.moc"
