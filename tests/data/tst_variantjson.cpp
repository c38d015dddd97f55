// Any variant as JSON and back: the plain and the two typed forms, and what reading gives.

#include "data/core/enumtexts.h"
#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/stream/streamconfig.h"
#include "tests/data/recordtest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseValue;

// Compact JSON text of any value (wrapped in an array so scalars can be shown too).
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument takes an array or object at its top, so 5 is written as [5]; dropping the
    // first and the last byte leaves 5.
    QByteArray doc = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return doc.mid(1, doc.size() - 2);
}

QVariant nullOf(QVariant::Type type)
{
    // A variant built from a type alone is valid but null: nullOf(QVariant::Int) has userType 2
    // and isNull() true, unlike QVariant(), which has no type.
    return QVariant(type);
}
} // namespace

// QtTest runs the private slots in the order they stand here, and a slot ending in _data fills the
// rows for the slot of the same name without that ending.
class TestVariantJson : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test and before any data rows are built, so the registered type names
    // are there when values are written and read.
    void initTestCase() { registerTypes(); }

    // The flags column selects the form: 0 is plain, 1 is typed and 2 is the full typed form. Most
    // values appear under several flags, since the same variant may look quite different in each.
    void write_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("json");

        // The key b holds an invalid variant. Forms 0 and 1 leave the key out, while form 2 keeps
        // it as null, so only the full form preserves the set of keys.
        QVariantMap withNull{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QVariant()}};
        const QVariantHash hash{{QStringLiteral("k"), 5}};

        // JSON null stands for a variant without a type in the typed form. The plain form writes a
        // marker text ending in the type number, here 0 for an invalid variant.
        QTest::newRow("invalid, typed") << QVariant() << 2 << QByteArray("null");
        QTest::newRow("invalid, plain") << QVariant() << 0 << QByteArray("\"🔴invalid type: 0\"");
        // Under ":null" the typename is the numeric QVariant type, 10 for QString, whereas ":meta"
        // carries a name. Form 1 shortens this to a bare null and loses the type; form 0 gives an
        // empty text.
        QTest::newRow("null jsonText, full") << QVariant(QString()) << 2
                                          << QByteArray(R"({":null":{"isNull":false,"typename":10}})");
        QTest::newRow("null jsonText, typed") << QVariant(QString()) << 1 << QByteArray("null");
        QTest::newRow("null jsonText, plain") << QVariant(QString()) << 0 << QByteArray("\"\"");
        QTest::newRow("null int, full") << nullOf(QVariant::Int) << 2
                                         << QByteArray(R"({":null":{"isNull":true,"typename":2}})");
        // The value goes out through a signed int, so 4294967295 becomes -1. The type name in the
        // full form lets the reader turn it back into 4294967295; forms 1 and 0 carry just the -1.
        QTest::newRow("uint, full") << QVariant(4294967295u) << 2
                                     << QByteArray(R"({":meta":{"typename":"uint"},"data":-1})");
        QTest::newRow("uint, typed") << QVariant(4294967295u) << 1 << QByteArray("-1");
        QTest::newRow("uint, plain") << QVariant(4294967295u) << 0 << QByteArray("-1");
        // A text that looks like a time gets a ":meta" wrapper in the full form, because a bare
        // "12:30:00" is read back as a QTime. Form 1 writes it bare and accepts that change of
        // type.
        QTest::newRow("time jsonText, full") << QVariant(QStringLiteral("12:30:00")) << 2
                                          << QByteArray(R"({":meta":{"typename":"string"},"data":"12:30:00"})");
        QTest::newRow("time jsonText, typed") << QVariant(QStringLiteral("12:30:00")) << 1 << QByteArray("\"12:30:00\"");
        // With milliseconds the text stays bare even in the full form, and the round trip below
        // reads it as a QTime.
        QTest::newRow("time jsonText with ms") << QVariant(QStringLiteral("12:30:00.250")) << 2
                                            << QByteArray("\"12:30:00.250\"");
        // The full form stores a hash as a list of [key, value] pairs, the typed one as an object
        // under the same type name, and the plain one as the object alone.
        QTest::newRow("hash, full") << QVariant(hash) << 2
                                     << QByteArray(R"({":meta":{"typename":"QVariantHash"},"data":[["k",5]]})");
        QTest::newRow("hash, typed") << QVariant(hash) << 1
                                      << QByteArray(R"({":meta":{"typename":"QVariantHash"},"data":{"k":5}})");
        QTest::newRow("hash, plain") << QVariant(hash) << 0 << QByteArray(R"({"k":5})");
        QTest::newRow("string list, typed") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << 1
                                             << QByteArray(R"({":meta":{"typename":"StringList"},"data":["a","b"]})");
        // The plain form has no text for a string list and writes the marker with its type number,
        // 11. Within a typed form the same list is a wrapped array.
        QTest::newRow("string list, plain") << QVariant(QStringList{QStringLiteral("a")}) << 0
                                             << QByteArray("\"🔴invalid type: 11\"");
        // In form 1 bytes go out as text if they are printable. A tab or a lone 0xC3 switches to a
        // base64 object, as neither can be shown as plain text; form 2 uses base64 even for "abc".
        QTest::newRow("bytes, typed") << QVariant(QByteArrayLiteral("abc")) << 1 << QByteArray("\"abc\"");
        QTest::newRow("bytes, full") << QVariant(QByteArrayLiteral("abc")) << 2 << QByteArray(R"({"base64":"YWJj"})");
        QTest::newRow("tab bytes, typed") << QVariant(QByteArrayLiteral("a\tb")) << 1 << QByteArray(R"({"base64":"YQli"})");
        QTest::newRow("C3 bytes, typed") << QVariant(QByteArray("\xC3")) << 1 << QByteArray(R"({"base64":"ww=="})");
        // Empty and null bytes are kept apart in the typed forms: empty gives "", null gives null
        // or the ":null" object with type number 12. The plain form writes "" for null bytes.
        QTest::newRow("empty bytes, typed") << QVariant(QByteArray("")) << 1 << QByteArray("\"\"");
        QTest::newRow("null bytes, typed") << QVariant(QByteArray()) << 1 << QByteArray("null");
        QTest::newRow("null bytes, full") << QVariant(QByteArray()) << 2
                                           << QByteArray(R"({":null":{"isNull":false,"typename":12}})");
        QTest::newRow("null bytes, plain") << QVariant(QByteArray()) << 0 << QByteArray("\"\"");
        // The explicit length 5 keeps the zero byte and "cd" in the array; the plain form stops at
        // the zero byte and writes "ab".
        QTest::newRow("bytes to NUL, plain") << QVariant(QByteArray("ab\0cd", 5)) << 0 << QByteArray("\"ab\"");
        QTest::newRow("map with null, plain") << QVariant(withNull) << 0 << QByteArray(R"({"a":1})");
        QTest::newRow("map with null, typed") << QVariant(withNull) << 1 << QByteArray(R"({"a":1})");
        QTest::newRow("map with null, full") << QVariant(withNull) << 2 << QByteArray(R"({"a":1,"b":null})");
        QTest::newRow("date-time with ms") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250))) << 0
                                            << QByteArray("\"05.03.2024 14:07:09.250\"");
        QTest::newRow("null date") << QVariant(QDate()) << 0 << QByteArray("\"\"");
        // A rect needs no type wrapper here. Its keys come out sorted by name, since QJsonObject
        // orders them, and not as x, y, width, height.
        QTest::newRow("rect") << QVariant(QRect(1, 2, 3, 4)) << 1
                              << QByteArray(R"({"height":4,"width":3,"x":1,"y":2})");
        // The plain form gives a record's full type name instead of its contents, so it cannot be
        // read back. Form 1 uses the name without the namespace and puts the contents under
        // "data".
        QTest::newRow("record, plain") << QVariant::fromValue(StreamConfig(JsonGzip)) << 0
                                        << QByteArray("\"user type Data::StreamConfig\"");
        QTest::newRow("record, typed")
            << QVariant::fromValue(StreamConfig(JsonGzip)) << 1
            << QByteArray(R"({":meta":{"typename":"StreamConfig"},"data":{"protocol":"JsonGzip"}})");
        // Elements of a list follow the same rules as single values: the flags are passed down, so
        // each record inside gets its own text or its own wrapper.
        QTest::newRow("record in a list, plain") << QVariant(QVariantList{QVariant::fromValue(StreamConfig())}) << 0
                                                  << QByteArray("[\"user type Data::StreamConfig\"]");
        QTest::newRow("record in a list, typed")
            << QVariant(QVariantList{QVariant::fromValue(StreamConfig())}) << 1
            << QByteArray(R"([{":meta":{"typename":"StreamConfig"},"data":{"protocol":"Qt43"}}])");
    }

    void write()
    {
        QFETCH(QVariant, value);
        QFETCH(int, flags);
        QFETCH(QByteArray, json);
        // Comparing text instead of JSON values also pins number formatting and escapes, and a
        // failure shows the exact output.
        QCOMPARE(jsonText(toJson(value, flags)), json);
    }

    void recordsInVariants()
    {
        Data::Patient patient;
        patient.setFirstName(QStringLiteral("Mari"));
        const QVariant value = QVariant::fromValue(patient);
        QCOMPARE(toJson(value, 0), QJsonValue(QStringLiteral("user type Data::Patient")));
        const QJsonObject typed = toJson(value, 1).toObject();
        QCOMPARE(typed.value(QLatin1String(":meta")).toObject().value(QLatin1String("typename")).toString(),
                 QStringLiteral("Patient"));
        // The wrapper adds just the type name; what stands under "data" equals the record's own
        // typed JSON, so a change in Patient's JSON shows up in both places.
        QCOMPARE(typed.value(QLatin1String("data")), patient.toJson(1));
        QCOMPARE(toJson(QVariant(QVariantList{value}), 0), QJsonValue(QJsonArray{QStringLiteral("user type Data::Patient")}));

        Data::AppointList appoints;
        // Two default records are enough, as the test looks at the list's type name and its size,
        // not at the contents of the elements.
        appoints.append(Data::Appoint());
        appoints.append(Data::Appoint());
        const QJsonObject list = toJson(QVariant::fromValue(appoints), 1).toObject();
        QCOMPARE(list.value(QLatin1String(":meta")).toObject().value(QLatin1String("typename")).toString(),
                 QStringLiteral("AppointList"));
        QCOMPARE(list.value(QLatin1String("data")).toArray().size(), 2);
        QVariant back;
        // The type name in the wrapper decides what is built: without it, the array would be read
        // as a QVariantList and not as an AppointList.
        QVERIFY(jsonToVariant(list, back));
        QCOMPARE(back.value<Data::AppointList>().size(), 2);
    }

    void unhandledUserType()
    {
        // This enum type has no JSON form of its own, so the data part describes the type in place
        // of the value: PasswordAuthMethod itself does not appear in the output.
        const QVariant value = QVariant::fromValue(PasswordAuthMethod);
        // The id of a custom type is handed out at run time and depends on what was registered
        // before, so the expected text is put together here and not written as one literal.
        const QByteArray expected = R"({":meta":{"typename":"AuthMethod"},"data":{"typeName":"Data::AuthMethod","userType":)"
            + QByteArray::number(qMetaTypeId<AuthMethod>()) + R"(,"xyz🔴":404}})";
        QCOMPARE(jsonText(toJson(value, 1)), expected);
    }

    // What a full typed write reads back as.
    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("flags");
        // The back column holds what the reader gives, which differs from the written value
        // wherever the JSON form does not carry the type.
        QTest::addColumn<QVariant>("back");

        QTest::newRow("null text") << QVariant(QString()) << 2 << QVariant(QString());
        QTest::newRow("null int") << nullOf(QVariant::Int) << 2 << nullOf(QVariant::Int);
        QTest::newRow("uint") << QVariant(4294967295u) << 2 << QVariant(4294967295u);
        QTest::newRow("time jsonText, full") << QVariant(QStringLiteral("12:30:00")) << 2 << QVariant(QStringLiteral("12:30:00"));
        QTest::newRow("time jsonText, typed") << QVariant(QStringLiteral("12:30:00")) << 1 << QVariant(QTime(12, 30));
        QTest::newRow("time jsonText with ms") << QVariant(QStringLiteral("12:30:00.250")) << 2 << QVariant(QTime(12, 30, 0, 250));
        QTest::newRow("double") << QVariant(2.5) << 2 << QVariant(2.5);
        // JSON has one number type, so a whole number in int range comes back as int: 2.0 gives 2.
        // 3000000000 is above 2147483647 and therefore stays a double.
        QTest::newRow("whole double") << QVariant(2.0) << 2 << QVariant(2);
        QTest::newRow("big whole double") << QVariant(3000000000.0) << 2 << QVariant(3000000000.0);
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01", 2)) << 2 << QVariant(QByteArray("\x00\x01", 2));
        // Printable bytes are written as text in form 1, and nothing in the JSON tells them from a
        // string, so a QString comes back.
        QTest::newRow("printable bytes, typed") << QVariant(QByteArrayLiteral("abc")) << 1 << QVariant(QStringLiteral("abc"));
        // The null text in the list is expected back as an empty one. QString counts null and
        // empty as equal, so the comparison itself would accept either.
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QString()}) << 2
                                     << QVariant(QStringList{QStringLiteral("a"), QString(QLatin1String(""))});
        QTest::newRow("size") << QVariant(QSize(3, 4)) << 2 << QVariant(QSize(3, 4));
        QTest::newRow("rect") << QVariant(QRect(-1, 2, 30, 40)) << 2 << QVariant(QRect(-1, 2, 30, 40));
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250))) << 2
                                   << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
        QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("d"), QDate(2024, 2, 29)}, {QStringLiteral("n"), QVariant()}})
                             << 2 << QVariant(QVariantMap{{QStringLiteral("d"), QDate(2024, 2, 29)}, {QStringLiteral("n"), QVariant()}});
        QTest::newRow("list of hashes") << QVariant(QVariantList{QVariantHash{{QStringLiteral("k"), 5}}}) << 2
                                        << QVariant(QVariantList{QVariantHash{{QStringLiteral("k"), 5}}});
    }

    void roundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(int, flags);
        QFETCH(QVariant, back);
        QVariant read;
        QVERIFY(jsonToVariant(toJson(value, flags), read));
        // The type is compared first because QVariant equality may convert between types: 2 and
        // 2.0 compare equal, though one is an int and the other a double.
        QCOMPARE(read.userType(), back.userType());
        // Null and empty texts are equal too, so the null state needs its own check before the
        // values are compared.
        QCOMPARE(read.isNull(), back.isNull());
        QCOMPARE(read, back);
    }

    void recordRoundTrip()
    {
        QVariant read;
        QVERIFY(jsonToVariant(toJson(QVariant::fromValue(StreamConfig(JsonGzip)), 1), read));
        QCOMPARE(read.value<StreamConfig>().protocol(), int(JsonGzip));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("ok");

        QTest::newRow("size") << QByteArray(R"({"width":3,"height":4})") << QVariant(QSize(3, 4)) << true;
        // An object is taken as a size if width and height are its whole content. One more key,
        // such as depth, makes it an ordinary map.
        QTest::newRow("not a size") << QByteArray(R"({"width":3,"height":4,"depth":1})")
                                    << QVariant(QVariantMap{{QStringLiteral("width"), 3}, {QStringLiteral("height"), 4},
                                                            {QStringLiteral("depth"), 1}})
                                    << true;
        // An unknown type name is no error: the wrapper is dropped and "data" is read as a map.
        // With an array as data the result is an empty map, and the call still succeeds.
        QTest::newRow("unknown type name") << QByteArray(R"({":meta":{"typename":"Nope"},"data":{"a":1}})")
                                           << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << true;
        QTest::newRow("unknown type name, array") << QByteArray(R"({":meta":{"typename":"Nope"},"data":[1,2]})")
                                                  << QVariant(QVariantMap()) << true;
        QTest::newRow("untyped array") << QByteArray(R"([1,"x",null])")
                                       << QVariant(QVariantList{1, QStringLiteral("x"), QVariant()}) << true;
        // Texts are tried as dates in day.month.year order, so 01.02.2024 is 1 February. "1.5" has
        // a dot but is no date and stays a text.
        QTest::newRow("date") << QByteArray("\"01.02.2024\"") << QVariant(QDate(2024, 2, 1)) << true;
        QTest::newRow("date-time") << QByteArray("\"01.02.2024 10:00:00\"") << QVariant(QDateTime(QDate(2024, 2, 1), QTime(10, 0)))
                                   << true;
        QTest::newRow("dotted text") << QByteArray("\"1.5\"") << QVariant(QStringLiteral("1.5")) << true;
        QTest::newRow("whole number") << QByteArray("3.0") << QVariant(3) << true;
        QTest::newRow("fraction") << QByteArray("3.5") << QVariant(3.5) << true;
        QTest::newRow("base64") << QByteArray(R"({"base64":"AAE="})") << QVariant(QByteArray("\x00\x01", 2)) << true;
    }

    void read()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        QFETCH(bool, ok);
        QVariant out;
        QCOMPARE(jsonToVariant(parseValue(json), out), ok);
        QCOMPARE(out.userType(), expected.userType());
        QCOMPARE(out, expected);
    }

    // A missing value must not replace what the target held.
    void undefinedLeavesTarget()
    {
        QVariant out(QStringLiteral("kept"));
        // The false result tells the caller that nothing was read.
        QVERIFY(!jsonToVariant(QJsonValue(QJsonValue::Undefined), out));
        QCOMPARE(out, QVariant(QStringLiteral("kept")));
    }

    void typedNullNeedsNullObject()
    {
        // The target starts as 7 so that a refused input can be seen to leave it alone. A number
        // under ":null" and an array are both refused; an empty object is accepted and, naming no
        // type, gives an invalid variant.
        QVariant out(7);
        QVERIFY(!fromTypedNull(parseValue(R"({":null":5})"), out));
        QVERIFY(!fromTypedNull(parseValue("[]"), out));
        QCOMPARE(out, QVariant(7));
        QVERIFY(fromTypedNull(parseValue(R"({":null":{}})"), out));
        QVERIFY(!out.isValid());
    }
};

// The guiless main starts a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVariantJson)
#include "tst_variantjson.moc"
