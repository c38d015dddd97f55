// Settings, payor companies, assistants and action-log rows: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/setting.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using StreamBytes::streamRoundTrip;
using StreamBytes::streamed;

// The company carries a filled parameter and one whose text is empty but not null, so a reader or
// writer that drops empty texts makes companyRoundTrips fail.
Company sampleCompany()
{
    Company company;
    company.setId(42);
    company.setAddress(QStringLiteral("Pärnu mnt 1, Tallinn"));
    company.setName(QStringLiteral("Kindlustus AS"));
    company.setRegNo(QByteArrayLiteral("10000000"));
    company.setParameter(QStringLiteral("email"), QStringLiteral("arved@example.ee"));
    company.setParameter(QStringLiteral("empty"), QString(QLatin1String("")));
    return company;
}

Assistant sampleAssistant()
{
    // The record is filled through fromJson and the result is not looked at here. A key that stops
    // being read shows up later, in assistantRoundTrips, which expects type 1 and the deleted flag
    // set.
    Assistant assistant;
    assistant.fromJson(parseObject(R"({"id": 12, "type": 1, "firstName": "Mari", "lastName": "Õun",
                                  "personalCode": "49001010000", "code": null, "deleted": true})"));
    return assistant;
}

LogDataRow sampleLogRow()
{
    // The content runs through each byte value from 0 to 255, zero bytes and bytes above 0x7F
    // included, so a text conversion or a cut at the first zero on the way changes the result.
    QByteArray content;
    for (int i = 0; i != 256; ++i)
        content.append(char(i));
    // The third argument becomes the id. 3000000000 fits a quint32 but not an int, which
    // logRowCaptionAndId relies on.
    return LogDataRow(77, QStringLiteral("Müügiarved"), 3000000000u, 14, content);
}

// A row whose numbers all fit an int, used where the row has to pass through JSON as well as the
// stream. Its content AAE= stands for the two bytes 00 01.
LogDataRow smallLogRow()
{
    LogDataRow row;
    // The raw string needs its json delimiter: the text holds a closing bracket followed by a
    // quote after Tervisekassa, and that pair would end a raw string without one.
    row.fromJson(QJsonDocument::fromJson(R"json({"id": 1, "userId": 2, "userFullName": "Mari Mets",
        "ipAddress": "10.0.0.5", "dateTime": "05.03.2024 14:07:09.250", "patientId": 3,
        "patientFullName": null, "dataClass": "Arved (Tervisekassa)", "primaryKey": 4, "dataAction": 16,
        "dataResult": null, "content": "AAE="})json").object());
    return row;
}
} // namespace

// Qt Test runs initTestCase once, then each other private slot as a test. A slot whose name ends
// in _data is not a test itself: it fills the table for the slot named before the suffix, which
// then runs once for each row. The tests share no record; each builds its own from the sample
// functions, so their order does not matter. JSON forms are compared as parsed values, stream
// forms as hex, so that a mismatch can be read in the output.
class TestSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // Keys are written as text only when every byte is printable ASCII (0x7F counts as such).
    void settingKeyForm_data()
    {
        QTest::addColumn<QByteArray>("key");
        // The json column holds a bare value such as null or a quoted text, which settingKeyForm
        // wraps in an array before parsing.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("plain") << QByteArrayLiteral("Company/HK") << QByteArray(R"("Company/HK")");
        QTest::newRow("0x7F") << QByteArray("a\x7f") << QByteArray("\"a\x7f\"");
        QTest::newRow("0x1F") << QByteArray("\x1f") << QByteArray(R"({"base64":"Hw=="})");
        QTest::newRow("0xC3") << QByteArray("\xc3\xb5") << QByteArray(R"({"base64":"w7U="})");
        // The length 3 must be given. Without it QByteArray would stop at the zero byte and the
        // row would test the key a alone.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray(R"({"base64":"YQBi"})");
        QTest::newRow("null") << QByteArray() << QByteArray("null");
    }

    // Checks the written key against the row, then reads the whole record back and expects the
    // same key from both the text form and the base64 form.
    void settingKeyForm()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, json);
        const Setting setting(UserLevel, key, 5);
        const QJsonValue written = setting.toJson().toObject().value(QLatin1String("m_key"));
        // QJsonDocument wants an array or an object at the top, so the bare value is put in
        // brackets and taken out again: null becomes [null], whose element 0 is a JSON null.
        QCOMPARE(written, QJsonDocument::fromJson("[" + json + "]").array().at(0));

        Setting back;
        QVERIFY(back.fromJson(setting.toJson()));
        QCOMPARE(back.key(), key);
        // QByteArray counts a null and an empty array as equal, so the comparison above would miss
        // a null key that came back empty.
        QCOMPARE(back.key().isNull(), key.isNull());
        QCOMPARE(back, setting);
    }

    void settingValueFollowsFlags()
    {
        // The date makes the flags visible: with 0 it is written as the day-first text 05.03.2024,
        // and the form written with 1 is read back as a QDate.
        const Setting setting(FirmLevel, QByteArrayLiteral("Bills/due"), QDate(2024, 3, 5));
        QCOMPARE(setting.toJson(0).toObject().value(QLatin1String("m_value")), QJsonValue(QStringLiteral("05.03.2024")));
        Setting back;
        QVERIFY(back.fromJson(setting.toJson(1)));
        QCOMPARE(back.value(), QVariant(QDate(2024, 3, 5)));
        QCOMPARE(back.title(), QStringLiteral("Seade"));
    }

    // A missing key makes fromJson return false, but the keys that are present are still applied.
    // Here level 1 is taken while key and value stay as they were, so a false result does not mean
    // an untouched record.
    void settingMissingKeys()
    {
        Setting setting(UserLevel, QByteArrayLiteral("k"), QStringLiteral("kept"));
        QVERIFY(!setting.fromJson(parseObject(R"({"m_level": 1})")));
        QCOMPARE(setting.level(), IntermediateLevel);
        QCOMPARE(setting.key(), QByteArrayLiteral("k"));
        QCOMPARE(setting.value(), QVariant(QStringLiteral("kept")));
        QVERIFY(!setting.fromJson(QJsonValue(QJsonArray())));
    }

    // The level travels in one byte; the key and the value follow in their own forms.
    void settingStream()
    {
        // 258 is 0x0102. The stream keeps the low byte 02, which reads back as UserLevel, so this
        // record does not equal its own copy and the members are checked one by one.
        const Setting setting(SettingLevels(258), QByteArrayLiteral("k"), 5);
        // After the level byte come the key, as length 1 and the letter k, and the value in
        // QVariant's form: type number 2 for int, a null flag of 00, then the number 5.
        const QByteArray expected = QByteArray::fromHex("02" "00000001" "6b" "00000002" "00" "00000005");
        QCOMPARE(streamed(setting).toHex(), expected.toHex());
        const Setting back = streamRoundTrip(setting);
        QCOMPARE(back.level(), UserLevel);
        QCOMPARE(back.value(), QVariant(5));
    }

    void companyDefaultJson()
    {
        const QJsonObject json = Company().toJson().toObject();
        // Unset texts are written as null and not left out, the parameters as an empty object.
        // QJsonObject equality does not depend on the order of the keys.
        QCOMPARE(json, parseObject(R"({"id": 0, "address": null, "name": null, "regNo": null, "parameters": {}})"));
        Company back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, Company());
        QCOMPARE(back.title(), QStringLiteral("Firma"));
    }

    // Sends the sample through the stream and through JSON. A parameter that was never set reads
    // as a null QString, which tells it apart from one set to an empty text.
    void companyRoundTrips()
    {
        const Company company = sampleCompany();
        QCOMPARE(streamRoundTrip(company), company);

        Company back;
        QVERIFY(back.fromJson(company.toJson()));
        QCOMPARE(back.parameter(QStringLiteral("email")), QStringLiteral("arved@example.ee"));
        QVERIFY(back.parameter(QStringLiteral("absent")).isNull());
        // An empty text is kept, not removed.
        QVERIFY(back.parameters().contains(QStringLiteral("empty")));
        QCOMPARE(back, company);
    }

    // The name comes before the registration number and the address after it, unlike the JSON.
    void companyGoldenBytes()
    {
        Company company;
        // Four different bytes in the id pin the byte order: the most significant one comes first.
        company.setId(0x01020304);
        company.setName(QStringLiteral("N"));
        company.setRegNo(QByteArrayLiteral("R1"));
        company.setAddress(QStringLiteral("A"));
        company.setParameter(QStringLiteral("a"), QStringLiteral("1"));
        company.setParameter(QStringLiteral("b"), QStringLiteral("2"));
        // A QString is written as its length in bytes and then UTF-16, so the single letter N has
        // length 2. The registration number is a byte array, where length 2 means the two
        // characters R1.
        const QByteArray expected = QByteArray::fromHex(
            "01020304"             // id
            "00000002" "004e"      // name
            "00000002" "5231"      // regNo
            "00000002" "0041"      // address
            "00000002"             // parameters, greatest key first
            "00000002" "0062" "00000002" "0032"
            "00000002" "0061" "00000002" "0031");
        QCOMPARE(streamed(company).toHex(), expected.toHex());
    }

    // Changes a copy in two ways, by a setter and by fromJson, and checks after each that the
    // source still has its name.
    void companyCopiesDetach()
    {
        const Company company = sampleCompany();
        Company copy = company;
        copy.setName(QStringLiteral("Teine"));
        QCOMPARE(company.name(), QStringLiteral("Kindlustus AS"));
        // Copying again gives fromJson a fresh copy to work on. Otherwise it would start from one
        // that setName had already separated from the source.
        copy = company;
        QVERIFY(copy.fromJson(Company().toJson()));
        QCOMPARE(company.name(), QStringLiteral("Kindlustus AS"));
    }

    void assistantRoundTrips()
    {
        const Assistant assistant = sampleAssistant();
        QCOMPARE(assistant.type(), 1);
        QVERIFY(assistant.deleted());
        QCOMPARE(streamRoundTrip(assistant), assistant);
        Assistant back;
        QVERIFY(back.fromJson(assistant.toJson()));
        QCOMPARE(back, assistant);
        QCOMPARE(back.title(), QStringLiteral("Assistent"));
    }

    // The names and the flag come before the kind, which travels in one byte.
    void assistantGoldenBytes()
    {
        Assistant assistant;
        // Type 300 does not fit a byte: it is 0x012c, so the stream carries 2c and reads back 300
        // - 256 = 44, while JSON keeps the full 300.
        QVERIFY(assistant.fromJson(parseObject(R"({"id": 1, "type": 300, "firstName": "F", "lastName": null,
                                             "personalCode": "", "code": "c", "deleted": true})")));
        const QByteArray expected = QByteArray::fromHex(
            "00000001"            // id
            "00000002" "0046"     // firstName
            "ffffffff"            // lastName, null
            "00000000"            // personalCode, empty
            "00000002" "0063"     // code
            "01"                  // deleted
            "2c");                // type 300, low byte
        QCOMPARE(streamed(assistant).toHex(), expected.toHex());
        QCOMPARE(streamRoundTrip(assistant).type(), 44);
        QCOMPARE(assistant.toJson().toObject().value(QLatin1String("type")), QJsonValue(300));
    }

    // A record can be built or assigned from a variant. A variant of another type gives a default
    // record, without an error to tell it from a real one.
    void assistantFromVariant()
    {
        const Assistant assistant = sampleAssistant();
        QCOMPARE(Assistant(assistant.toVariant()), assistant);
        Assistant other;
        other = assistant.toVariant();
        QCOMPARE(other, assistant);
        QCOMPARE(Assistant(QVariant(5)), Assistant());
        // At this point other still equals the sample, so the check shows that assigning a foreign
        // variant clears the record instead of leaving it alone.
        other = QVariant(QStringLiteral("x"));
        QCOMPARE(other, Assistant());
    }

    void logRowCaptionAndId()
    {
        const LogDataRow row = sampleLogRow();
        // The unsigned id comes back through a signed int: 3000000000 - 4294967296 = -1294967296.
        // Code that shows or compares ids has to expect negative ones.
        QCOMPARE(row.id(), int(3000000000u));
        QCOMPARE(row.title(), QStringLiteral("Müügiarved"));
        QCOMPARE(row.patientId(), 0);
        QCOMPARE(row.dataAction(), 14u);
    }

    void logRowRoundTrips()
    {
        const LogDataRow row = sampleLogRow();
        QCOMPARE(streamRoundTrip(row), row);

        const LogDataRow small = smallLogRow();
        const QJsonObject json = small.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("content")), QJsonValue(QStringLiteral("AAE=")));
        // A key that is absent yields an undefined value, for which isNull() is false, so this
        // also proves that dataResult is written.
        QVERIFY(json.value(QLatin1String("dataResult")).isNull());
        LogDataRow back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, small);
    }

    // The ok column is what fromJson returns, the content column what the row holds afterwards. A
    // text always replaces the old content, even one that does not decode and leaves it empty; a
    // number or an object is refused and the old bytes stay.
    void logRowContent_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("base64") << QByteArray(R"("AAE=")") << true << QByteArray("\x00\x01", 2);
        QTest::newRow("empty") << QByteArray(R"("")") << true << QByteArray("");
        QTest::newRow("null") << QByteArray("null") << true << QByteArray();
        QTest::newRow("not base64") << QByteArray(R"("!!!")") << false << QByteArray("");
        QTest::newRow("number") << QByteArray("5") << false << QByteArrayLiteral("old");
        QTest::newRow("object") << QByteArray(R"({"base64": "AAE="})") << false << QByteArrayLiteral("old");
    }

    void logRowContent()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QByteArray, content);
        LogDataRow row(0, QString(), 0, 0, QByteArrayLiteral("old"));
        // Starting from the row's own complete JSON leaves content as the one key that can make
        // fromJson fail.
        QJsonObject input = row.toJson().toObject();
        input.insert(QStringLiteral("content"), QJsonDocument::fromJson("[" + json + "]").array().at(0));
        QCOMPARE(row.fromJson(input), ok);
        const QString written = row.toJson().toObject().value(QLatin1String("content")).toString();
        // A null and an empty byte array compare equal here, so the rows named null and empty
        // check the bytes but not which of the two the record holds.
        QCOMPARE(QByteArray::fromBase64(written.toLatin1()), content);
    }

    // Each record and list travels inside a variant through the frame codec and through typed JSON.
    void travelsAsVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Setting") << QVariant::fromValue(Setting(UserLevel, QByteArrayLiteral("k"), 1.5));
        QTest::newRow("SettingList") << QVariant::fromValue(SettingList{Setting(), Setting(FirmLevel, "a", true)});
        QTest::newRow("Company") << QVariant::fromValue(sampleCompany());
        QTest::newRow("CompanyList") << QVariant::fromValue(CompanyList{sampleCompany(), Company()});
        QTest::newRow("Assistant") << QVariant::fromValue(sampleAssistant());
        QTest::newRow("AssistantList") << QVariant::fromValue(AssistantList{sampleAssistant()});
        QTest::newRow("LogDataRow") << QVariant::fromValue(smallLogRow());
        QTest::newRow("LogDataRowList") << QVariant::fromValue(LogDataRowList{smallLogRow(), LogDataRow()});
    }

    void travelsAsVariant()
    {
        QFETCH(QVariant, value);
        RecordTest::travelsAsTypedJson(value);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// that include its meta-object code would be missing.
QTEST_GUILESS_MAIN(TestSetting)
#include "tst_setting.moc"
