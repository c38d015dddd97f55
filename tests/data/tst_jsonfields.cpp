// Field readers and writers, and the generic list and map readers built on them.

#include "data/core/blob.h"
#include "data/core/fields.h"
#include "data/core/jsonfields.h"
#include "data/core/listjson.h"
#include "data/core/registry.h"
#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "tests/data/recordtest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseValue;

// Gives the list template a class of its own with Blob as element, for the test of how a list
// record is written.
class BlobRecordList : public RecordList<Blob>
{};

// A table with a field that may write nothing and two members written by hand.
struct Shape
{
    int a = 0;
    // Steers the writer of "b" and is not itself part of the JSON; reading leaves it as it is.
    bool writesB = true;
};

// "a" is bound to a member, while "b" has a pair of functions: the writer gives a constant 2 or
// nothing at all, and the reader checks for a number without storing it. The second list names the
// members the caller handles itself, and its order is the order of the values given to writeJson
// and received from readJson. The table is built on the first call and then shared.
const Fields::JsonFields<Shape> &shapeFields()
{
    static const Fields::JsonFields<Shape> fields{
        {{"a", &Shape::a},
         {"b", [](const Shape &s, int) { return s.writesB ? QJsonValue(2) : QJsonValue(QJsonValue::Undefined); },
          [](const QJsonValue &v, Shape &) { return v.isDouble(); }}},
        {"Base", "zz"}};
    return fields;
}

// One member of each kind whose default JSON a table's object starts with; a member whose record
// holds another value than its type's default when new.
struct Kinds
{
    // The type's default is 0 but a new record holds 4, so a writer that takes a new record for
    // all defaults would write the wrong count.
    int count = 4;
    quint16 by = 0;
    bool flag = false;
    QString text;
    QByteArray bytes;
    QDate day;
    QTime at;
    QDateTime moment;
};

// The table lists the fields in the order of the struct, not of the keys. The written objects are
// sorted by key regardless, so "at" comes first in the output.
const Fields::JsonFields<Kinds> &kindsFields()
{
    static const Fields::JsonFields<Kinds> fields{
        {"count", &Kinds::count}, {"by", &Kinds::by}, {"flag", &Kinds::flag}, {"text", &Kinds::text},
        {"bytes", &Kinds::bytes}, {"day", &Kinds::day}, {"at", &Kinds::at},  {"moment", &Kinds::moment},
    };
    return fields;
}

// Gives a text that shows the order of the keys, for comparison with a literal. A value that is
// not an object turns into an empty object and gives "{}".
QByteArray compact(const QJsonValue &value)
{
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}
} // namespace

// The tests go from single values to tables, then to lists and maps. Many fill the target with a
// marker value before reading, because the readers differ in what a refused value leaves behind:
// integers and bytes keep the old content, while dates and times are reset.
class TestJsonFields : public QObject
{
    Q_OBJECT

private slots:
    // Registration runs once before the other slots, ahead of the tests that use Blob records and
    // variants.
    void initTestCase() { registerTypes(); }

    // A JSON number is accepted even if int cannot hold it exactly, and then reads as 0: 2.5 is
    // not cut to 2, and 3000000000, above the limit of 2147483647, does not wrap. Texts and null
    // are refused, also a text that looks like a number.
    void integerRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("whole") << QByteArray("42") << true << 42;
        QTest::newRow("fraction reads as 0") << QByteArray("2.5") << true << 0;
        QTest::newRow("above int reads as 0") << QByteArray("3000000000") << true << 0;
        QTest::newRow("negative") << QByteArray("-7") << true << -7;
        QTest::newRow("text is refused") << QByteArray("\"5\"") << false << 99;
        QTest::newRow("null is refused") << QByteArray("null") << false << 99;
    }

    void integerRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // No accepted row expects 99, so finding it afterwards proves that the reader did not
        // touch the field.
        int field = 99;
        QCOMPARE(fromJson(parseValue(json), field), ok);
        QCOMPARE(field, value);
    }

    // Integers narrower than int are cut to their low bits instead of being refused: 70000 - 65536
    // leaves 4464 in 16 bits, and 300 - 256 leaves 44 in 8 bits. The read still returns true, so a
    // caller gets no sign of the loss.
    void narrowIntegersKeepLowBits()
    {
        quint16 user = 0;
        QVERIFY(fromJson(parseValue("70000"), user));
        QCOMPARE(user, quint16(70000 & 0xFFFF));
        quint8 byte = 0;
        QVERIFY(fromJson(parseValue("300"), byte));
        QCOMPARE(byte, quint8(44));
    }

    // Milliseconds are written only when they are not zero, the year is padded to four digits, and
    // a null date-time is an empty text.
    void dateTimeTexts_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("no ms") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)) << "05.03.2024 14:07:09";
        QTest::newRow("ms") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)) << "05.03.2024 14:07:09.250";
        QTest::newRow("null") << QDateTime() << "";
        QTest::newRow("early year") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5)) << "02.01.0999 03:04:05";
        QTest::newRow("last moment") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)) << "31.12.9999 23:59:59.999";
    }

    void dateTimeTexts()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(toJsonValue(value), QJsonValue(text));
        // Starting from the current time makes the null row meaningful: the reader has to clear
        // the target, not merely leave it alone.
        QDateTime back = QDateTime::currentDateTime();
        QVERIFY(fromJson(QJsonValue(text), back));
        QCOMPARE(back, value);
    }

    // The wire's own form is read by hand; every text reads as the format parser reads it.
    void dateTimeReadsAsTheFormatParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << "31.12.2026 23:59:59";
        QTest::newRow("ms") << "01.01.2027 00:00:00.007";
        // The rows from here on probe texts that nearly fit the usual form: days and hours out of
        // range, too few digits, other characters and a missing time. Whether one is valid is not
        // stated, as the format parser decides it when the test runs.
        QTest::newRow("no such day") << "31.02.2024 10:00:00";
        QTest::newRow("hour 24") << "05.03.2024 24:00:00";
        QTest::newRow("one-digit day") << "5.03.2024 14:07:09";
        QTest::newRow("one-digit ms") << "05.03.2024 14:07:09.5";
        QTest::newRow("letter") << "0a.03.2024 14:07:09";
        QTest::newRow("dashes") << "05-03-2024 14:07:09";
        QTest::newRow("date only") << "05.03.2024";
        // Whether the clock skips or repeats these times depends on the time zone the test runs
        // in. The expected value is computed in that same zone, so the rows hold in any zone but
        // test the clock change only where it happens.
        QTest::newRow("skipped by the clock") << "29.03.2026 03:30:00";
        QTest::newRow("repeated by the clock") << "25.10.2026 03:30:00";
    }

    void dateTimeReadsAsTheFormatParser()
    {
        QFETCH(QString, text);
        // The format without milliseconds is tried first and the one with them only if that fails,
        // so the reader under test must accept whatever either of the two accepts.
        QDateTime expected = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        if (!expected.isValid())
            expected = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
        QDateTime read = QDateTime::currentDateTime();
        QCOMPARE(fromJson(QJsonValue(text), read), expected.isValid());
        // A refused text must also leave the target invalid; the current time it started with may
        // not remain.
        QCOMPARE(read.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(read, expected);
            // Comparing two date-times compares the moments they stand for, so the time spec and
            // the offset are checked separately. For a time that occurs twice, the offset tells
            // which of the two was meant.
            QCOMPARE(read.timeSpec(), expected.timeSpec());
            QCOMPARE(read.offsetFromUtc(), expected.offsetFromUtc());
        }
    }

    // An empty text is a valid way to say "no date" or "no time" and resets the target. A text
    // naming an impossible day or hour is refused, and for the date the test shows that the old
    // value does not survive.
    void dateAndTimeReaders()
    {
        QDate date(2000, 1, 1);
        QVERIFY(fromJson(QJsonValue(QString()), date));
        QVERIFY(date.isNull());
        QVERIFY(!fromJson(QJsonValue(QStringLiteral("31.02.2024")), date));
        QVERIFY(!date.isValid());
        QVERIFY(!fromJson(QJsonValue(5), date));

        QTime time(1, 2);
        QVERIFY(fromJson(QJsonValue(QStringLiteral("12:30:00.250")), time));
        QCOMPARE(time, QTime(12, 30, 0, 250));
        // Times follow the same rule as date-times: no fraction is written when the milliseconds
        // are zero.
        QCOMPARE(toJsonValue(QTime(12, 30)), QJsonValue(QStringLiteral("12:30:00")));
        QVERIFY(fromJson(QJsonValue(QString()), time));
        QVERIFY(!time.isValid());
        QVERIFY(!fromJson(QJsonValue(QStringLiteral("25:00:00")), time));
    }

    // Bytes can arrive as an object holding base64, as plain text or as null. The object must have
    // "base64" as its one key, so a second key makes it refused. Null is accepted and clears the
    // field, while refused values leave "kept" in place.
    void byteReaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the first byte is zero, which would otherwise end the
        // literal and make the array empty.
        QTest::newRow("base64 object") << QByteArray(R"({"base64":"AAE="})") << true << QByteArray("\x00\x01", 2);
        QTest::newRow("object with a second key") << QByteArray(R"({"base64":"AAE=","x":1})") << false << QByteArray("kept");
        QTest::newRow("text as UTF-8") << QByteArray("\"õ\"") << true << QByteArray("\xC3\xB5");
        QTest::newRow("null") << QByteArray("null") << true << QByteArray();
        QTest::newRow("number") << QByteArray("1") << false << QByteArray("kept");
    }

    void byteReaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        QByteArray field("kept");
        QCOMPARE(fromJson(parseValue(json), field), ok);
        QCOMPARE(field, bytes);
    }

    // Bytes written as text end at the first zero byte, whatever follows it: "ab", a zero and 0xff
    // give plain "ab", although 0xff is not valid UTF-8. Data that may hold zero bytes needs the
    // base64 writers to survive.
    void byteWriters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII up to a zero byte") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
        QTest::newRow("ASCII, then a zero byte and more") << QByteArray("ab\0\xff", 4) << QStringLiteral("ab");
        QTest::newRow("UTF-8") << QByteArray("\xC3\xB5") << QStringLiteral("õ");
        QTest::newRow("UTF-8 after ASCII, up to a zero byte") << QByteArray("a\xC3\xB5\0b", 5) << QStringLiteral("aõ");
        // Bytes that are not UTF-8 do not make the writer fail; they give the text that
        // QString::fromUtf8 makes of them.
        QTest::newRow("not UTF-8") << QByteArray("a\xff") << QString::fromUtf8("a\xff");
        QTest::newRow("control characters") << QByteArray("\x01\x7f") << QStringLiteral("\x01\x7f");
    }

    void byteWriters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(toJsonValue(bytes), QJsonValue(text));
    }

    // Null and empty arrays are kept apart as null and "". Of the two base64 writers, toJsonBase64
    // wraps the text in an object, the form byteReaders accepts, and toBase64JsonValue gives the
    // bare text, the form fromJsonBase64 reads.
    void byteWritersNullAndBase64()
    {
        QVERIFY(toJsonValue(QByteArray()).isNull());
        QCOMPARE(toJsonValue(QByteArray("")), QJsonValue(QString()));
        QCOMPARE(toJsonBase64(QByteArray("\x00\x01", 2)), parseValue(R"({"base64":"AAE="})"));
        QCOMPARE(toBase64JsonValue(QByteArray("\x00\x01", 2)), QJsonValue(QStringLiteral("AAE=")));
        QVERIFY(toJsonValue(QString()).isNull());
    }

    // A record is read the same whether its object holds exactly its table's keys (read by their
    // places) or other keys beside them, in place of one, or too many to look at by place.
    void recordReadWithOtherKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("dataId");
        QTest::addColumn<int>("createdBy");
        // The opening brace is missing here and in the rows; the test adds it before parsing, so
        // this part can be put in front of any of them.
        const QByteArray common(R"("Common":{"changedBy":0,"changedDateTime":"","createdBy":3,"createdDateTime":"",)"
                                R"("deletedBy":0,"deletedDateTime":"","sMap":{}},)");
        QTest::newRow("the table's keys")
            << common + R"("dataId":7,"id":1,"key":"k","text":"t","title":"T","type":"x"})" << true << "T" << "t" << 7 << 3;
        // The additional keys sort in between the table's own and shift their places, so a read by
        // place alone would take the wrong values. Unknown keys do not make the read fail.
        QTest::newRow("keys beside them")
            << common + R"("dataId":7,"dataIdx":8,"id":1,"ie":0,"key":"k","text":"t","title":"T","type":"x","zz":1})" << true
            << "T" << "t" << 7 << 3;
        // "titlf" sorts to the very place "title" would have, between "text" and "type", and the
        // number of keys is unchanged. The reader therefore has to compare the key at each place;
        // counting is not enough.
        QTest::newRow("one missing, another in its place")
            << common + R"("dataId":7,"id":1,"key":"k","text":"t","titlf":"T","type":"x"})" << false << "" << "t" << 7 << 3;
        // Keys are matched by case. "DataId" is not taken for "dataId", so the field stays 0 and
        // the read is refused, while the remaining fields are filled.
        QTest::newRow("keys in a case of their own")
            << common + R"("DataId":7,"id":1,"key":"k","text":"t","title":"T","type":"x"})" << false << "T" << "t" << 0 << 3;
        // Five more keys make the object too large for reading by place, and the result must be
        // the same as in the first row.
        QTest::newRow("more keys than looked at by place")
            << common + R"("a":1,"b":1,"c":1,"d":1,"dataId":7,"e":1,"id":1,"key":"k","text":"t","title":"T","type":"x"})"
            << true << "T" << "t" << 7 << 3;
        QTest::newRow("a key of text beyond Latin-1")
            << common + R"("dataId":7,"id":1,"key":"k","text":"t","tõtle":"T","type":"x"})" << false << "" << "t" << 7 << 3;
        QTest::newRow("no Common") << QByteArray(R"("dataId":7,"id":1,"key":"k","text":"t","title":"T","type":"x"})") << false
                                   << "T" << "t" << 7 << 0;
        // The lower-case "common" is passed over like any unknown key, so createdBy stays 0
        // although the nested object holds a 3.
        QTest::newRow("Common in a case of its own")
            << QByteArray(R"("common":{"createdBy":3},"dataId":7,"id":1,"key":"k","text":"t","title":"T","type":"x"})") << false
            << "T" << "t" << 7 << 0;
    }

    void recordReadWithOtherKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, dataId);
        QFETCH(int, createdBy);
        Blob blob;
        QCOMPARE(blob.fromJson(parseValue("{" + json)), ok);
        QCOMPARE(blob.titleText(), title);
        QCOMPARE(blob.text(), text);
        QCOMPARE(blob.dataId(), dataId);
        // The id and the key are present in every row, so they must be read even where the read as
        // a whole is refused.
        QCOMPARE(blob.id(), 1);
        QCOMPARE(blob.key(), QByteArray("k"));
        QCOMPARE(int(blob.createdBy()), createdBy);
    }

    // Members written by hand beside a table are set by place, or by key when a value written
    // as nothing removes a key (and so moves the places of the rest), and come back read.
    void membersByHand_data()
    {
        QTest::addColumn<bool>("writesB");
        QTest::addColumn<bool>("baseWritten");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("all written") << true << true << QByteArray(R"({"Base":{"c":3},"a":5,"b":2,"zz":"z"})");
        QTest::newRow("a field written as nothing") << false << true << QByteArray(R"({"Base":{"c":3},"a":5,"zz":"z"})");
        QTest::newRow("a member by hand written as nothing") << true << false << QByteArray(R"({"a":5,"b":2,"zz":"z"})");
    }

    void membersByHand()
    {
        QFETCH(bool, writesB);
        QFETCH(bool, baseWritten);
        QFETCH(QByteArray, json);
        Shape shape;
        shape.a = 5;
        shape.writesB = writesB;
        // Undefined stands for "write nothing", which is not the same as JSON null: a null would
        // appear in the object as a key.
        const QJsonValue base = baseWritten ? QJsonValue(QJsonObject{{QStringLiteral("c"), 3}}) : QJsonValue(QJsonValue::Undefined);
        const QJsonObject written = Fields::writeJson(shape, shapeFields(), PlainJson, {base, QJsonValue(QStringLiteral("z"))});
        QCOMPARE(compact(written), json);

        Shape read;
        QJsonValue byHand[2];
        // Leaving out "b", a field of the table, makes the read return false, but leaving out
        // "Base" does not: members by hand are handed back without being judged. A new QJsonValue
        // is null, so readJson must store undefined for a missing one to match base below.
        QCOMPARE(Fields::readJson(written, read, shapeFields(), byHand), writesB);
        QCOMPARE(read.a, 5);
        QCOMPARE(byHand[0], base);
        QCOMPARE(byHand[1], QJsonValue(QStringLiteral("z")));
    }

    // Records written one after another through one table, members at their type's default and
    // not, each as the object made key by key: empty but not null texts and bytes, and a date of
    // no day, are not their type's default; a count of 0 is, though a new record holds 4.
    void membersAtTheirDefaults()
    {
        Kinds fresh;
        Kinds set;
        set.count = 0;
        set.by = 65535;
        set.flag = true;
        set.text = QStringLiteral("märkus");
        set.bytes = QByteArray("k\x01", 2);
        set.day = QDate(2026, 2, 28);
        set.at = QTime(9, 30, 0, 5);
        set.moment = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        Kinds empty;
        empty.text = QLatin1String("");
        empty.bytes = QByteArray("");
        // February has no 30th day, so this date is invalid and so is the moment below it. Both
        // are written as an empty text, just as a value never set.
        empty.day = QDate(2026, 2, 30);
        empty.moment = QDateTime(QDate(2026, 2, 30), QTime(8, 0));
        // The records are written in turn through one shared table, and the new record comes first
        // and last. The second time it must give the same text again, with nothing left over from
        // the filled or the empty record before it.
        const QList<QPair<Kinds, QByteArray>> records{
            {fresh, R"({"at":"","by":0,"bytes":null,"count":4,"day":"","flag":false,"moment":"","text":null})"},
            {set, R"({"at":"09:30:00.005","by":65535,"bytes":"k\u0001","count":0,"day":"28.02.2026","flag":true,)"
                  R"("moment":"01.03.2026 08:00:00","text":"märkus"})"},
            {empty, R"({"at":"","by":0,"bytes":"","count":4,"day":"","flag":false,"moment":"","text":""})"},
            {fresh, R"({"at":"","by":0,"bytes":null,"count":4,"day":"","flag":false,"moment":"","text":null})"},
        };
        for (const auto &record : records) {
            QJsonObject keyByKey;
            // This overload adds the fields to an object that the caller passes in, while the one
            // below returns a whole object. Both must agree, and the literal then fixes what they
            // agree on.
            Fields::writeJson(keyByKey, record.first, kindsFields(), PlainJson);
            const QJsonObject written = Fields::writeJson(record.first, kindsFields(), PlainJson);
            QCOMPARE(written, keyByKey);
            QCOMPARE(compact(written), record.second);
        }
    }

    // Text maps written one after another on one thread, of the same keys and of others, each as
    // the object made key by key; keys whose order as text differs from their order as code
    // points among them.
    void textMapsWrittenInTurn()
    {
        // The sequence matters: first the same key with new values, a null one among them, then an
        // added key, then as many keys but "b" in place of "a", then none, then fewer than before.
        // Anything kept from one map for the next would show up as a wrong key or an old value.
        const QList<QMap<QString, QString>> maps{
            {{QStringLiteral("visit"), QStringLiteral("1")}},
            {{QStringLiteral("visit"), QStringLiteral("2")}},
            {{QStringLiteral("visit"), QString()}},
            {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("visit"), QStringLiteral("3")}},
            {{QStringLiteral("b"), QStringLiteral("y")}, {QStringLiteral("visit"), QStringLiteral("4")}},
            {},
            {{QStringLiteral("b"), QStringLiteral("z")}},
            {{QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("p")}, {QString(QChar(0xFFFD)), QStringLiteral("q")},
             {QStringLiteral("z"), QStringLiteral("r")}},
            {{QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("s")}, {QString(QChar(0xFFFD)), QStringLiteral("t")},
             {QStringLiteral("z"), QStringLiteral("u")}},
            {{QStringLiteral("visit"), QStringLiteral("5")}},
        };
        for (const auto &map : maps) {
            QJsonObject keyByKey;
            // The expected object is built by plain inserts, which leaves the sorting to
            // QJsonObject. Null texts become JSON null here, as the map writer is expected to do.
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                keyByKey.insert(it.key(), it.value().isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(it.value()));
            const QJsonObject written = StringMap(map).toJson().toObject();
            QCOMPARE(written, keyByKey);
            QCOMPARE(compact(written), compact(keyByKey));
            StringMap back;
            QVERIFY(back.fromJson(written));
            // The reference views the record as the plain map it converts to, so that QCOMPARE
            // gets two arguments of the same type.
            const QMap<QString, QString> &read = back;
            QCOMPARE(read, map);
        }
    }

    // An empty text is accepted as no bytes, while characters outside the base64 alphabet and
    // values that are not text are refused.
    void base64TextReader()
    {
        QByteArray bytes;
        QVERIFY(fromJsonBase64(QJsonValue(QStringLiteral("AAE=")), bytes));
        QCOMPARE(bytes, QByteArray("\x00\x01", 2));
        QVERIFY(fromJsonBase64(QJsonValue(QString()), bytes));
        QVERIFY(!fromJsonBase64(QJsonValue(QStringLiteral("!!")), bytes));
        QVERIFY(!fromJsonBase64(QJsonValue(1), bytes));
    }

    // All four members of a rectangle are needed, so a missing height is refused. A size wants
    // real numbers: the text "4" is not converted.
    void rectAndSize()
    {
        QRect rect;
        QVERIFY(fromJson(toJsonValue(QRect(QPoint(1, 2), QPoint(10, 20))), rect));
        QCOMPARE(rect, QRect(QPoint(1, 2), QPoint(10, 20)));
        QVERIFY(!fromJson(parseValue(R"({"x":1,"y":2,"width":3})"), rect));
        QSize size;
        QVERIFY(!fromJson(parseValue(R"({"width":3,"height":"4"})"), size));
    }

    // The list holds a record and its JSON value is an array, yet the document made from it is an
    // empty object. Callers who want the elements must use toJson() and not toJsonBytes().
    void listRecordWritesEmptyObjectDocument()
    {
        BlobRecordList list;
        list.append(Blob());
        QCOMPARE(list.toJsonBytes(QJsonDocument::Compact), QByteArrayLiteral("{}"));
        QVERIFY(list.toJson().isArray());
    }

    // Every element is appended, also those whose read failed, behind what the list held.
    void listReaderAppends()
    {
        // Two records are there to begin with and three items are read, the middle one being a
        // plain text. All three are appended, which gives five, and the false result is the only
        // sign that one of them failed.
        QList<Blob> list{Blob(), Blob()};
        const QJsonArray items{Blob().toJson(), QStringLiteral("x"), Blob().toJson()};
        QVERIFY(!fromJson(items, list));
        QCOMPARE(list.size(), 5);

        QList<Blob> untouched;
        // A value that is not an array is refused without adding anything, while an empty array is
        // a valid list of no elements.
        QVERIFY(!fromJson(parseValue("{}"), untouched));
        QVERIFY(untouched.isEmpty());
        QVERIFY(fromJson(QJsonArray(), untouched));

        // This record lacks "text", so its read fails, but its other fields are still filled. The
        // list keeps it at its place with key "k" and goes on to the record behind it.
        QJsonObject missing = Blob().toJson().toObject();
        missing.remove(QLatin1String("text"));
        Blob named;
        named.setText(QStringLiteral("n"));
        missing.insert(QLatin1String("key"), QStringLiteral("k"));
        QList<Blob> partial;
        QVERIFY(!fromJson(QJsonArray{Blob().toJson(), missing, Blob().toJson()}, partial));
        QCOMPARE(partial.size(), 3);
        QCOMPARE(partial.at(1).key(), QByteArrayLiteral("k"));
    }

    // This overload takes the reader for the elements as an argument. The lambda is needed because
    // fromJson is overloaded and its bare name would not say which one is meant. The refused
    // number still gets an entry, with a null text.
    void listReaderWithElementReader()
    {
        QList<QString> texts;
        const bool ok = fromJson<QString>(parseValue(R"(["a",1,null])"), texts,
                                          [](const QJsonValue &v, QString &t) { return fromJson(v, t); });
        QVERIFY(!ok);
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts.at(1).isNull());
    }

    // Entries are added even if refused: the number under "d" makes the result false and leaves a
    // null text behind. A value that is not an object changes nothing, so the three entries are
    // still there afterwards.
    void textMapReaderAndWriter()
    {
        QMap<QString, QString> map;
        QVERIFY(!fromJsonObject(parseValue(R"({"t":"x","n":null,"d":3})"), map));
        QCOMPARE(map.size(), 3);
        QCOMPARE(map.value(QStringLiteral("t")), QStringLiteral("x"));
        QVERIFY(map.value(QStringLiteral("n")).isNull());
        QVERIFY(map.value(QStringLiteral("d")).isNull());
        QVERIFY(!fromJsonObject(parseValue("[]"), map));
        QCOMPARE(map.size(), 3);

        QMap<QString, QString> out{{QStringLiteral("b"), QStringLiteral("12:30:00")}, {QStringLiteral("a"), QStringLiteral("x")}};
        // The last argument maps each key to the name it is written under; here it returns the key
        // unchanged.
        const QJsonObject plain = Data::toJson(out, 0, [](QString k) { return k; }).toObject();
        QCOMPARE(plain.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // With 2 in place of 0, a text that looks like a time is no longer written as a bare text
        // but as an object that carries a ":meta" key.
        const QJsonObject typed = Data::toJson(out, 2, [](QString k) { return k; }).toObject();
        QVERIFY(typed.value(QLatin1String("b")).toObject().contains(QLatin1String(":meta")));
    }

    // A hash can be written as an object or as an array of key and value pairs, and one list may
    // mix the two: the second element is an array holding the single pair "b" and 2.
    void variantHashList()
    {
        QList<QVariantHash> hashes;
        QVERIFY(fromJson(parseValue(R"([{"a":1},[["b",2]]])"), hashes));
        QCOMPARE(hashes.size(), 2);
        QCOMPARE(hashes.at(1).value(QStringLiteral("b")), QVariant(2));
    }
};

// No test here needs a window, so the main without a GUI is enough. The moc include has to stay
// because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestJsonFields)
#include "tst_jsonfields.moc"
