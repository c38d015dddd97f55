// JSON written as text as it goes: the same bytes as the document writer gives for the tree of
// the same value, and the same records read back.

#include "data/core/blob.h"
#include "data/core/jsontext.h"
#include "data/core/registry.h"
#include "data/core/stringmap.h"
#include "data/core/variantjson.h"
#include "data/stream/response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

using namespace Data;

namespace {

// The document writer's text of a tree value (scalars inside an array, brackets taken off).
QByteArray treeText(const QJsonValue &value)
{
    // Objects and arrays can be the root of a document, so they are written directly; any other
    // value needs the array below.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray doc = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte, the brackets of the helper array: [7] becomes 7.
    return doc.mid(1, doc.size() - 2);
}

// Brackets are put around the text so that a lone scalar can be parsed too. Text that is not valid
// JSON gives an empty array, and at(0) of that is undefined.
QJsonValue parsed(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// Texts the escaping must spell as the document writer does.
const QList<QPair<const char *, QString>> &awkwardTexts()
{
    // Built once and kept for the whole run, so the returned reference stays valid and every
    // caller sees the same texts in the same order.
    static const QList<QPair<const char *, QString>> texts = [] {
        QString controls;
        // Covers each code from 0 to 0x1f, so both the short escapes such as \n and the numeric
        // ones are met. 0x7f is added after the loop as the control character outside that range.
        for (ushort u = 0; u < 0x20; ++u)
            controls.append(QChar(u));
        controls.append(QChar(0x7f));
        return QList<QPair<const char *, QString>>{
            {"null", QString()},
            {"empty", QString(QLatin1String(""))},
            {"quote and backslash", QStringLiteral("a\"b\\c/d")},
            {"control characters", controls},
            {"Estonian letters", QStringLiteral("Õunapuu Ämblik Öö Üle šŽ")},
            {"three-byte characters", QStringLiteral("€ 100 – ∑")},
            {"surrogate pair", QString::fromUtf8("naer \xF0\x9F\x98\x80 lõpp")},
            {"lone high surrogate", QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b")},
            {"lone low surrogate", QStringLiteral("a") + QChar(0xde00)},
            {"zero inside", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")},
        };
    }();
    return texts;
}

// The number varies the record so that neighbours differ. For i = 3 the type is txt, the data id
// -21, the created time 09:03:05.250 on 4 January, and a deletion time is set because 3 divides by
// three; i = 4 gives pdf, whole seconds and no deletion time.
Blob sampleBlob(int i, const QString &text)
{
    Blob blob(QByteArray("note-") + QByteArray::number(i), i % 2 ? QByteArray("txt") : QByteArray("pdf"), text);
    blob.setId(i);
    blob.setDataId(-i * 7);
    blob.setTitle(QStringLiteral("Märkmed %1").arg(i));
    blob.setCreatedDateTime(QDateTime(QDate(2026, 1, 1).addDays(i), QTime(9, i % 60, 5, i % 2 ? 250 : 0)));
    if (i % 3 == 0)
        blob.setDeletedDateTime(QDateTime(QDate(2026, 3, 29), QTime(23, 59, 59)));
    // Stays at the top of the 16-bit range, 65535 for i = 0, where a signed 16-bit reading would
    // turn negative.
    blob.setCreatedBy(quint16(65535 - i));
    blob.setSMapValue(QStringLiteral("visit"), QString::number(i));
    blob.setSMapValue(QStringLiteral("Ärakiri"), text);
    // An empty text, not a null one; the null text comes in through the text argument of the first
    // sample.
    blob.setSMapValue(QStringLiteral("empty"), QString(QLatin1String("")));
    return blob;
}

// One record for each awkward text, numbered from 0, then a default record whose fields were not
// set at all.
BlobList sampleBlobs()
{
    BlobList blobs;
    int i = 0;
    for (const auto &text : awkwardTexts())
        blobs.append(sampleBlob(i++, text.second));
    blobs.append(Blob());
    return blobs;
}

} // namespace

// Each test writes a value twice, once straight to text and once as a QJson tree passed through
// treeText, and compares the bytes. The tree side serves as the expected result, so no JSON is
// spelled out here.
class TestJsonText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, so the types are registered by the time a row
    // wraps a record or reads one back.
    void initTestCase() { registerTypes(); }

    // Every record kind of a large answer, in each form: the text is the tree's, byte for byte,
    // and reading it gives the records back.
    void records_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("flags");
        Response answer(42, QVariant::fromValue(sampleBlobs()));
        // The length is given because the bytes are not plain text: two control bytes and four
        // letters make 6.
        answer.setHash(QByteArray("\x01\x02hash", 6));
        answer.setTimestamp(QDateTime(QDate(2026, 12, 19), QTime(11, 30, 0, 7)));
        answer.setStatus(StatusSuccess);
        answer.setParameter(QStringLiteral("patientId"), 17u);
        answer.setParameter(QStringLiteral("from"), QDate(2026, 1, 2));
        answer.setParameter(QStringLiteral("none"), QVariant());
        answer.setAdditionalObjects({QVariant::fromValue(sampleBlob(3, QStringLiteral("lisa"))), 5});
        // Both writers get the same variant of this answer, so whatever its constructor fills in
        // agrees on both sides.
        Response empty(7);
        const QList<QPair<const char *, QVariant>> values{
            {"answer with notes", answer.toVariant()},
            {"answer without data", empty.toVariant()},
            {"note list", QVariant::fromValue(sampleBlobs())},
            {"empty note list", QVariant::fromValue(BlobList())},
            {"note", QVariant::fromValue(sampleBlob(4, QStringLiteral("x")))},
            {"default note", QVariant::fromValue(Blob())},
            // Bytes held as text end at their first zero byte, so this one is compared as text only.
            {"note with a zero byte in its type", QVariant::fromValue(Blob("k", QByteArray("a\0b", 3), "t"))},
            {"string map", QVariant::fromValue(sampleBlob(5, QStringLiteral("y")).sMap())},
            {"plain values in a list", QVariantList{1, QStringLiteral("a"), 2.5, QVariant()}},
        };
        for (const auto &value : values) {
            // Each value gets a row for each of the three forms, with the flags in the row name so
            // that a failure shows which form broke.
            for (int flags : {int(PlainJson), int(TypedJson), int(FullTypedJson)})
                QTest::addRow("%s, flags %d", value.first, flags) << value.second << flags;
        }
    }

    void records()
    {
        QFETCH(QVariant, value);
        QFETCH(int, flags);
        const QByteArray text = toJsonText(value, flags);
        // Stands before the early return, so the bytes are compared for the plain form as well.
        QCOMPARE(text, treeText(toJson(value, flags)));
        if (flags == PlainJson)
            return; // the plain form is not read back by type

        QVariant back;
        QVERIFY(jsonToVariant(parsed(text), back));
        // Read as the tree is (a record the registry does not read by name comes back a map).
        QVariant fromTree;
        // The same tree read without passing through text, which shows what type the reader gives
        // for this value.
        jsonToVariant(toJson(value, flags), fromTree);
        QCOMPARE(back.userType(), fromTree.userType());
        // When the type sent is not the type read, there is no original of the same type to
        // compare with, so the two readings are compared with each other.
        if (back.userType() != value.userType())
            QCOMPARE(back, fromTree);
        else if (value.userType() == qMetaTypeId<Response>()) {
            const Response read(back);
            const Response sent(value);
            QCOMPARE(read.type(), sent.type());
            QCOMPARE(read.status(), sent.status());
            QCOMPARE(read.hash(), sent.hash());
            QCOMPARE(read.timestamp(), sent.timestamp());
            // Only the number of additional objects is compared here; their content is covered by
            // the byte comparison above.
            QCOMPARE(read.additionalObjects().size(), sent.additionalObjects().size());
            // Data that does not convert to a list gives an empty list on both sides, so the
            // answer without data passes through this line too.
            QVERIFY(read.data().value<BlobList>() == sent.data().value<BlobList>());
        } else if (value.userType() == qMetaTypeId<BlobList>()) {
            QVERIFY(back.value<BlobList>() == value.value<BlobList>());
        } else if (value.userType() == qMetaTypeId<Blob>() && !value.value<Blob>().type().contains('\0')) {
            QVERIFY(back.value<Blob>() == value.value<Blob>());
        } else if (value.userType() == qMetaTypeId<StringMap>()) {
            // A value that matches none of these branches, such as the plain list, has been
            // checked by its text and its type alone.
            QCOMPARE(back.value<StringMap>(), value.value<StringMap>());
        }
    }

    // Texts as values and as keys.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        for (const auto &text : awkwardTexts())
            QTest::newRow(text.first) << text.second;
    }

    // Writes the text once as an array element and once as a member name, so both places where
    // escaping is needed are covered. The empty text must give ["",{"":1}].
    void texts()
    {
        QFETCH(QString, text);
        QByteArray written;
        JsonText out(written);
        out.beginArray();
        writeValue(out, text);
        out.beginObject();
        out.key(text);
        out.integer(1);
        out.endObject();
        out.endArray();
        QJsonObject object;
        object.insert(text, 1);
        // A null text is expected as null when it is a value, but as an empty name when it is a
        // key: [null,{"":1}]. The tree side has to say Null outright, since a QJsonValue made from
        // a null QString is a string. The buffer is read while the writer still exists, so closing
        // the outer array must leave the text complete.
        QCOMPARE(written, treeText(QJsonArray{text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text), object}));
    }

    // The two columns are independent: each row pairs a real with a whole number to save rows, and
    // the row name may fit just one of them.
    void numbers_data()
    {
        QTest::addColumn<double>("real");
        QTest::addColumn<qint64>("whole");
        // 2 to the power 53, 9007199254740992: up to here a double holds every whole number
        // exactly, while the next one, used two rows below it, has no double of its own.
        const qint64 exact = qint64(1) << 53;
        QTest::newRow("zero") << 0.0 << qint64(0);
        QTest::newRow("negative") << -1.5 << qint64(-1);
        QTest::newRow("hundred") << 100.0 << qint64(100);
        QTest::newRow("largest exact") << double(exact) << exact;
        QTest::newRow("beyond exact") << 1e300 << exact + 1;
        QTest::newRow("below exact") << -0.0 << -exact - 1;
        QTest::newRow("int64 limits") << 0.1 << std::numeric_limits<qint64>::min();
        // A third has no finite decimal form, so the writer must choose the same number of digits
        // as the tree's text does.
        QTest::newRow("int64 max") << 1.0 / 3 << std::numeric_limits<qint64>::max();
        QTest::newRow("uint ids") << 4294967295.0 << qint64(4294967295u);
    }

    void numbers()
    {
        QFETCH(double, real);
        QFETCH(qint64, whole);
        QByteArray written;
        JsonText out(written);
        out.beginArray();
        out.number(real);
        out.integer(whole);
        // The cast keeps the low 32 bits, so the rows also give edge values here: -1 becomes
        // 4294967295 and 2 to the power 53 becomes 0.
        writeValue(out, quint32(whole));
        writeValue(out, true);
        out.null();
        out.endArray();
        // The unsigned value is widened to qint64 because QJsonValue has no constructor for
        // quint32, and the call would be ambiguous.
        QCOMPARE(written, treeText(QJsonArray{real, whole, qint64(quint32(whole)), true, QJsonValue()}));
    }

    // Members come out in key order, whatever order they were written in; a key written twice
    // keeps its last value, as a tree's insert does.
    void keyOrder_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("in order") << QStringList{"a", "b", "c"};
        QTest::newRow("reversed") << QStringList{"text", "key", "id", "Common"};
        // The order goes by character code, not by alphabet: ":meta", "B", "a", "ab", "b", "data".
        // A prefix comes before the longer key.
        QTest::newRow("prefix and case") << QStringList{"ab", "a", "B", "b", ":meta", "data"};
        // The second "id" is written at i = 2, so the object has two members and "id" holds the
        // nested object with z = 2.
        QTest::newRow("twice") << QStringList{"id", "name", "id"};
        QTest::newRow("twice in a row") << QStringList{"b", "b", "a"};
        // Expected order is a, z, ä, €, by code and not by the number of bytes each key takes.
        QTest::newRow("beyond Latin-1") << QStringList{"€", "z", "ä", "a"};
        QTest::newRow("one") << QStringList{"only"};
        QTest::newRow("none") << QStringList{};
    }

    // A member whose value is undefined is left out, as a tree's insert leaves it out.
    void undefinedMembers_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<bool>>("undefined");
        // With the first member dropped the result must be {"b":1,"c":2}, so no comma may be left
        // before b.
        QTest::newRow("first") << QStringList{"a", "b", "c"} << QList<bool>{true, false, false};
        QTest::newRow("middle") << QStringList{"a", "b", "c"} << QList<bool>{false, true, false};
        QTest::newRow("last") << QStringList{"a", "b", "c"} << QList<bool>{false, false, true};
        // Nothing remains, and the object must still be written as {}.
        QTest::newRow("only") << QStringList{"a"} << QList<bool>{true};
        // Leaving out and sorting work together here: c is 0, b is dropped and a is 2, which gives
        // {"a":2,"c":0}.
        QTest::newRow("out of order") << QStringList{"c", "b", "a"} << QList<bool>{false, true, false};
    }

    void undefinedMembers()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<bool>, undefined);
        QByteArray written;
        JsonText out(written);
        QJsonObject tree;
        out.beginObject();
        for (int i = 0; i < keys.size(); ++i) {
            const QJsonValue value = undefined.at(i) ? QJsonValue(QJsonValue::Undefined) : QJsonValue(i);
            out.key(keys.at(i));
            // The key has already been handed over when the value turns out to be undefined, so
            // the writer must leave out both, along with any separator.
            out.value(value);
            tree.insert(keys.at(i), value);
        }
        out.endObject();
        QCOMPARE(written, treeText(tree));
    }

    // Qt Test pairs this with keyOrder_data by name, so the slots standing between them make no
    // difference.
    void keyOrder()
    {
        QFETCH(QStringList, keys);
        QByteArray written;
        JsonText out(written);
        QJsonObject tree;
        out.beginObject();
        for (int i = 0; i < keys.size(); ++i) {
            out.key(keys.at(i));
            // A nested object out of order too, so that each level is put in order on its own.
            out.beginObject();
            // z is written before y at each level, so the nested object must come out as
            // {"y":"a","z":0} for key "a" at i = 0, even in the rows whose outer keys are already
            // in order.
            out.key(QLatin1String("z"));
            out.integer(i);
            out.key(QLatin1String("y"));
            out.string(keys.at(i));
            out.endObject();
            // Insert replaces the value of a key already present, which is the rule the writer is
            // held to for keys written twice.
            tree.insert(keys.at(i), QJsonObject{{"z", i}, {"y", keys.at(i)}});
        }
        out.endObject();
        QCOMPARE(written, treeText(tree));
    }
};

// Runs the slots under a QCoreApplication, without needing a display.
QTEST_GUILESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
