// The JSON text that values and records are written as, and what reading that text gives back,
// pinned byte for byte against a committed golden file. Any change to how the writer or the
// reader works inside must leave both sides exactly as they were.
//
// Each line of the golden file is: case name, flags, the compact JSON text, whether reading it
// succeeded, and the stream image (base64) of the variant read back. To write the file anew
// (only when the JSON form itself is meant to change), run the test with ZUVELO_GOLDEN_WRITE set
// to the file's path.

#include "data/core/blob.h"
#include "data/core/registry.h"
#include "data/core/stringmap.h"
#include "data/core/variantjson.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "tests/support/samplenotes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <ctime>

using namespace Data;

namespace {

struct Case
{
    QByteArray name;
    QVariant value;
};

// Texts that stress the writer's escaping: quotes, back-slashes, control characters, text
// beyond Latin-1, a pair of surrogates and a lone one.
QString awkwardText()
{
    QString text = QStringLiteral("\"\\/\b\f\n\r\t ");
    text += QChar(0x0001);
    text += QChar(0x001f);
    text += QChar(0x007f);
    text += QStringLiteral("õäöüšž ");
    text += QString::fromUtf8("\xF0\x9F\x98\x80"); // a pair of surrogates
    text += QChar(0xd800);                          // a lone high surrogate
    text += QStringLiteral(" <&> \u00a0\u2028\u2029");
    return text;
}

Blob goldenBlob(int i)
{
    return SampleNotes::note(i, 40);
}

Blob awkwardBlob()
{
    Blob blob(QByteArray("k\x01\xff\0z", 5), QByteArray(), awkwardText());
    blob.setId(-2147483647 - 1);
    blob.setDataId(2147483647);
    blob.setTitle(QString());
    blob.setCreatedBy(65535);
    blob.setChangedBy(1);
    blob.setDeletedBy(0);
    blob.setCreatedDateTime(QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999)));
    blob.setChangedDateTime(QDateTime(QDate(2026, 3, 29), QTime(3, 30, 0, 5)));
    blob.setDeletedDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0)));
    blob.setSMapValue(awkwardText(), QString());
    blob.setSMapValue(QString(), QStringLiteral("tühi võti"));
    blob.setSMapValue(QStringLiteral("z"), awkwardText());
    return blob;
}

QList<Case> cases()
{
    QList<Case> all;
    const auto add = [&all](const char *name, const QVariant &value) { all.append({name, value}); };

    // The records the large answer of the typed-JSON benchmark holds.
    add("blob", QVariant::fromValue(goldenBlob(3)));
    add("blob, awkward", QVariant::fromValue(awkwardBlob()));
    add("blob, empty", QVariant::fromValue(Blob()));
    add("blob list", QVariant::fromValue(BlobList{goldenBlob(0), goldenBlob(1), awkwardBlob(), Blob()}));
    add("blob list, empty", QVariant::fromValue(BlobList()));
    StringMap map;
    map.insert(QStringLiteral("a"), QStringLiteral("1"));
    map.insert(awkwardText(), awkwardText());
    map.insert(QStringLiteral("null"), QString());
    // One moment several times in one answer, beside a moment of a day whose clock goes back.
    const QDateTime moment(QDate(2026, 4, 7), QTime(9, 30));
    BlobList repeated;
    for (const QDateTime &at : {moment, moment, moment.addSecs(60), moment,
                                QDateTime(QDate(2026, 10, 25), QTime(3, 30)), QDateTime(QDate(2026, 10, 25), QTime(3, 30))}) {
        Blob blob = goldenBlob(repeated.size());
        blob.setCreatedDateTime(at);
        blob.setChangedDateTime(moment);
        repeated.append(blob);
    }
    add("blob list, repeated moments", QVariant::fromValue(repeated));
    add("string map", QVariant::fromValue(map));
    add("common", QVariant::fromValue(static_cast<const Common &>(awkwardBlob())));
    Response answer(42, QVariant::fromValue(BlobList{goldenBlob(5), awkwardBlob()}));
    answer.setTimestamp(QDateTime(QDate(2026, 12, 19), QTime(12, 0, 1, 20)));
    answer.setHash(QByteArray("\0\x01\x80\xff", 4));
    answer.setAction(3);
    answer.setStatus(1);
    answer.setParameter(QStringLiteral("function"), QStringLiteral("getBlobs"));
    answer.setParameter(QStringLiteral("from"), QDate(2026, 1, 2));
    answer.setAdditionalObjects({QVariant::fromValue(goldenBlob(9)), 7, QString()});
    add("response", answer.toVariant());
    Response empty;
    empty.setHash(QByteArray()); // a fresh answer's hash is random
    add("response, empty", empty.toVariant());

    // Scalars and containers of awkward values.
    add("invalid", QVariant());
    add("bool", true);
    add("int min", -2147483647 - 1);
    add("int max", 2147483647);
    add("uint max", 4294967295u);
    add("long long beyond int", qint64(1) << 40);
    add("double fraction", 0.1);
    add("double negative zero", -0.0);
    add("double large", 1e300);
    add("double tiny", 4.9e-324);
    add("double two to 53", 9007199254740993.0);
    add("double whole", 3.0);
    add("text", awkwardText());
    add("text, empty", QString(QLatin1String("")));
    add("text, null", QString());
    add("text, time-shaped", QStringLiteral("12:30:00"));
    add("text, date-shaped", QStringLiteral("01.02.2026"));
    add("text, date-time-shaped", QStringLiteral("01.02.2026 10:11:12"));
    add("bytes, printable", QByteArray("plain ~ text"));
    add("bytes, binary", QByteArray("\0\x01\x7f\x80\xfe\xff", 6));
    add("bytes, utf-8", QString::fromUtf8("õ").toUtf8());
    add("bytes, empty", QByteArray(""));
    add("bytes, null", QByteArray());
    add("date", QDate(2026, 2, 28));
    add("date, year 999", QDate(999, 1, 1));
    add("date, invalid", QDate());
    add("time", QTime(7, 8, 9));
    add("time, ms", QTime(23, 59, 59, 1));
    add("date-time", QDateTime(QDate(2026, 10, 25), QTime(3, 30)));
    add("date-time, ms", QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 120)));
    add("date-time, utc", QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    add("date-time, year 10000", QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3)));
    add("date-time, invalid", QDateTime());
    add("size", QSize(3, 4));
    add("rect", QRect(1, 2, 30, 40));
    add("string list", QStringList{QStringLiteral("a"), QString(), awkwardText()});
    add("null int", QVariant(QVariant::Int));
    add("null date", QVariant(QVariant::Date));
    add("hash, one key", QVariantHash{{awkwardText(), QVariant::fromValue(goldenBlob(1))}});
    const QVariantList nested{1, QStringLiteral("x"), QVariantList{QVariantList{}, QVariantMap{}},
                              QVariantMap{{QStringLiteral("in"), QVariantList{QDate(2026, 5, 5), QByteArray("\x02", 1)}},
                                          {QStringLiteral("nul"), QVariant()},
                                          {awkwardText(), QVariant::fromValue(map)}},
                              QVariant::fromValue(BlobList{goldenBlob(2)}), QVariant()};
    add("list, nested", nested);
    add("map, nested",
        QVariantMap{{QStringLiteral("list"), nested},
                    {QStringLiteral("blob"), QVariant::fromValue(awkwardBlob())},
                    {QStringLiteral("empty"), QVariantMap{}},
                    {QStringLiteral("null text"), QString()},
                    {QStringLiteral("time"), QStringLiteral("10:00:00")}});
    add("bytes list", QVariant::fromValue(QByteArrayList{QByteArray("a"), QByteArray("\0b", 2)}));
    return all;
}

QByteArray jsonText(const QVariant &value, int flags)
{
    return QJsonDocument(QJsonArray{toJson(value, flags)}).toJson(QJsonDocument::Compact);
}

// Reads the text back as the program does, and gives whether that succeeded and the stream
// image of what was read.
QPair<bool, QByteArray> readBack(const QByteArray &text)
{
    QVariant back;
    const bool ok = jsonToVariant(QJsonDocument::fromJson(text).array().at(0), back);
    return {ok, Stream::QtSerializer().image(back).toBase64()};
}

QString goldenPath()
{
    return QFINDTESTDATA("data/json_golden.txt");
}

QByteArray line(const QByteArray &name, int flags, const QByteArray &text, bool ok, const QByteArray &image)
{
    return name + '\t' + QByteArray::number(flags) + '\t' + text + '\t' + (ok ? "ok" : "failed") + '\t' + image + '\n';
}

} // namespace

class TestJsonGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Local date-times (a skipped hour among them) are pinned as the clinics' clock shows them.
        qputenv("TZ", "Europe/Tallinn");
        ::tzset();
        registerTypes();
        const QByteArray out = qgetenv("ZUVELO_GOLDEN_WRITE");
        if (!out.isEmpty()) {
            QFile file(QString::fromLocal8Bit(out));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (const Case &c : cases()) {
                for (int flags : {PlainJson, TypedJson, FullTypedJson}) {
                    const QByteArray text = jsonText(c.value, flags);
                    const auto back = readBack(text);
                    file.write(line(c.name, flags, text, back.first, back.second));
                }
            }
        }
        QFile file(goldenPath());
        QVERIFY2(file.open(QIODevice::ReadOnly), "the golden file is missing");
        for (const QByteArray &row : file.readAll().split('\n')) {
            if (row.isEmpty())
                continue;
            const QList<QByteArray> parts = row.split('\t');
            QCOMPARE(parts.size(), 5);
            m_golden.insert(parts.at(0) + '\t' + parts.at(1), parts);
        }
    }

    void writeAndRead_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("flags");
        for (const Case &c : cases()) {
            for (int flags : {PlainJson, TypedJson, FullTypedJson})
                QTest::newRow((c.name + ", flags " + QByteArray::number(flags)).constData()) << c.value << flags;
        }
    }

    void writeAndRead()
    {
        QFETCH(QVariant, value);
        QFETCH(int, flags);
        const QByteArray tag(QTest::currentDataTag());
        const QByteArray name = tag.left(tag.lastIndexOf(", flags "));
        const QList<QByteArray> golden = m_golden.value(name + '\t' + QByteArray::number(flags));
        QVERIFY2(!golden.isEmpty(), "no golden line for this case");

        const QByteArray text = jsonText(value, flags);
        QCOMPARE(text, golden.at(2));
        const auto back = readBack(golden.at(2));
        QCOMPARE(QByteArray(back.first ? "ok" : "failed"), golden.at(3));
        QCOMPARE(back.second, golden.at(4));
    }

    // Every golden line still has its case, so none stops being checked unnoticed.
    void everyGoldenLineIsChecked()
    {
        QSet<QByteArray> known;
        for (const Case &c : cases()) {
            for (int flags : {PlainJson, TypedJson, FullTypedJson})
                known.insert(c.name + '\t' + QByteArray::number(flags));
        }
        for (auto it = m_golden.constBegin(); it != m_golden.constEnd(); ++it)
            QVERIFY2(known.contains(it.key()), it.key().constData());
    }

private:
    QHash<QByteArray, QList<QByteArray>> m_golden;
};

QTEST_GUILESS_MAIN(TestJsonGolden)
#include "tst_jsongolden.moc"
