// Files, clinic documents and picture descriptions: JSON and stream forms, image kinds.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/image.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseValue;
using StreamBytes::streamRoundTrip;
using StreamBytes::streamed;

FileData sampleFile()
{
    FileData file;
    file.setName(QStringLiteral("ülevaade.pdf"));
    file.setMimeType(QStringLiteral("application/pdf"));
    file.setData(QByteArray("%PDF\0\x01\xff", 7));
    return file;
}

Document sampleDocument()
{
    Document document;
    document.fromJson(parseValue(R"({"id": 9, "type": 2, "title": "Ravijuhis", "text": ""})"));
    return document;
}

Image sampleImage()
{
    Image image;
    image.fromJson(parseValue(R"({"id": 1, "typeId": 2, "appointId": 3, "patientId": 4, "userId": 5,
                             "imagePath": "/pildid/1.png", "thumbnailPath": "/pildid/1_t.png",
                             "longDesc": "Ülalõug", "shortDesc": null, "createDate": "05.03.2024 14:07:09.250",
                             "saveDate": "", "params": {"format": "png", "company": "Röntgen OÜ"}})"));
    image.setParam(QByteArrayLiteral("raw"), QByteArray("\x00\x0a\xc3", 3));
    return image;
}
} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void defaults()
    {
        QCOMPARE(FileData().title(), QStringLiteral("class Data::FileData"));
        QCOMPARE(Document().title(), QStringLiteral("Dokument"));
        QCOMPARE(Image().title(), QStringLiteral("Pilt"));
        const QJsonObject image = Image().toJson().toObject();
        QCOMPARE(image.value(QLatin1String("createDate")), QJsonValue(QString()));
        QVERIFY(image.value(QLatin1String("imagePath")).isNull());
        QCOMPARE(image.value(QLatin1String("params")), QJsonValue(QJsonObject()));
        Image back;
        QVERIFY(back.fromJson(image));
        QCOMPARE(back, Image());
    }

    // The content is binary: it travels as {"base64": ...} and keeps the bytes after a NUL.
    void fileDataKeepsBinaryContent()
    {
        FileData file;
        file.setData(QByteArray("a\0b", 3));
        const QJsonObject json = file.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("data")), parseValue(R"({"base64": "YQBi"})"));
        FileData back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.data(), QByteArray("a\0b", 3));

        const FileData sample = sampleFile();
        QVERIFY(back.fromJson(sample.toJson()));
        QCOMPARE(back, sample);
        QCOMPARE(streamRoundTrip(sample), sample);
    }

    void fileDataReadsData_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("text") << QByteArray(R"("abc")") << true << QByteArray("abc");
        QTest::newRow("base64") << QByteArray(R"({"base64": "YWJj"})") << true << QByteArray("abc");
        QTest::newRow("base64 and more") << QByteArray(R"({"base64": "YWJj", "x": 1})") << false << QByteArray("old");
        QTest::newRow("null") << QByteArray("null") << true << QByteArray();
        QTest::newRow("number") << QByteArray("1") << false << QByteArray("old");
    }

    void fileDataReadsData()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QByteArray, data);
        FileData file;
        file.setData(QByteArrayLiteral("old"));
        QJsonObject input = file.toJson().toObject();
        input.insert(QStringLiteral("data"), parseValue(json));
        QCOMPARE(file.fromJson(input), ok);
        QCOMPARE(file.data(), data);
        QCOMPARE(file.data().isNull(), data.isNull());
    }

    void documentIdIsEightBits()
    {
        Document document;
        QVERIFY(document.fromJson(parseValue(R"({"id": 300, "type": 1, "title": "T", "text": null})")));
        QCOMPARE(document.id(), 44);
        QCOMPARE(document.toJson().toObject().value(QLatin1String("id")), QJsonValue(44));

        const Document sample = sampleDocument();
        QCOMPARE(streamRoundTrip(sample), sample);
        QCOMPARE(streamed(sample).left(2), QByteArray::fromHex("0902"));
        Document back;
        QVERIFY(back.fromJson(sample.toJson()));
        QCOMPARE(back, sample);
    }

    void imageJsonRoundTrip()
    {
        const Image image = sampleImage();
        QCOMPARE(image.company(), QStringLiteral("Röntgen OÜ"));
        QVERIFY(Image().company().isNull());
        for (int flags : {0, 1, 2}) {
            Image back;
            QVERIFY(back.fromJson(image.toJson(flags)));
            QCOMPARE(back, image);
        }
        QVERIFY(image.toJson(2).toObject().value(QLatin1String("params")).isArray());
    }

    void imageParamForm_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("text") << QByteArray("jpg") << QByteArray(R"("jpg")");
        QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray(R"({"base64": "YQpi"})");
        QTest::newRow("0xC3") << QByteArray("\xc3\xb5") << QByteArray(R"({"base64": "w7U="})");
        QTest::newRow("null") << QByteArray() << QByteArray("null");
    }

    void imageParamForm()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, json);
        Image image;
        image.setParam(QByteArrayLiteral("k"), value);
        const QJsonValue params = image.toJson().toObject().value(QLatin1String("params"));
        QCOMPARE(params.toObject().value(QLatin1String("k")), parseValue(json));
        QCOMPARE(image.toJson(2).toObject().value(QLatin1String("params")),
                 QJsonValue(QJsonArray{QJsonValue(QJsonArray{QStringLiteral("k"), parseValue(json)})}));
    }

    // A record's parameters are written in the keys' order: the same image reads as the same
    // text in every process, whatever order its hash holds them in there.
    void imageParamsWrittenInKeyOrder()
    {
        QList<QByteArray> keys;
        for (char c = 'a'; c <= 'z'; ++c)
            keys << QByteArray(1, c) + "key";
        // The same parameters in two hashes of different sizes: they list them in different orders.
        QHash<QByteArray, QByteArray> small, large;
        large.reserve(4096);
        for (const QByteArray &key : keys) {
            small.insert(key, key.toUpper());
            large.insert(key, key.toUpper());
        }
        QVERIFY(small.keys() != large.keys());
        QList<QByteArray> written;
        for (const auto &params : {small, large}) {
            Image image;
            image.setParams(params);
            written << QJsonDocument(image.toJson(2).toObject()).toJson(QJsonDocument::Compact);
        }
        QCOMPARE(written.at(1), written.at(0));
        QVERIFY(written.at(0).contains(R"([["akey","AKEY"],["bkey","BKEY"],)"));
    }

    // Parameters read from JSON are added to those already held; failed values still count.
    void imageParamsRead()
    {
        Image image;
        image.setParam(QByteArrayLiteral("kept"), QByteArrayLiteral("1"));
        QJsonObject input = Image().toJson().toObject();
        input.insert(QStringLiteral("params"), parseValue(R"([["format", "PNG"], ["bad", 5]])"));
        QVERIFY(!image.fromJson(input));
        QCOMPARE(image.param(QByteArrayLiteral("kept")), QByteArrayLiteral("1"));
        QCOMPARE(image.param(QByteArrayLiteral("format")), QByteArrayLiteral("PNG"));
        QVERIFY(image.params().contains(QByteArrayLiteral("bad")));
    }

    void isImage_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("image");
        QTest::newRow("kind 1") << 1 << QByteArray() << true;
        QTest::newRow("kind 4, pdf") << 4 << QByteArray("pdf") << true;
        QTest::newRow("kind 5") << 5 << QByteArray() << false;
        QTest::newRow("PNG") << 7 << QByteArray("PNG") << true;
        QTest::newRow("Jpeg") << 7 << QByteArray("Jpeg") << true;
        QTest::newRow("dcm") << 0 << QByteArray("dcm") << true;
        QTest::newRow("pdf") << 7 << QByteArray("pdf") << false;
        QTest::newRow("png with dot") << 7 << QByteArray(".png") << false;
        QTest::newRow("empty") << 7 << QByteArray("") << false;
    }

    void isImage()
    {
        QFETCH(int, typeId);
        QFETCH(QByteArray, format);
        QFETCH(bool, image);
        Image record;
        record.setTypeId(typeId);
        if (!format.isNull())
            record.setParam(QByteArrayLiteral("format"), format);
        QCOMPARE(record.isImage(), image);
    }

    void typeText_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << QStringLiteral("intra");
        QTest::newRow("2") << 2 << QStringLiteral("pano");
        QTest::newRow("3") << 3 << QStringLiteral("cepth");
        QTest::newRow("4") << 4 << QStringLiteral("digi");
        QTest::newRow("5") << 5 << QString();
    }

    void typeText()
    {
        QFETCH(int, typeId);
        QFETCH(QString, text);
        QCOMPARE(Image::typeText(typeId), text);
        QCOMPARE(Image::typeText(typeId).isNull(), text.isNull());
    }

    // The paths stay out of the stream: a loaded record keeps its own.
    void imageStream()
    {
        Image image = sampleImage();
        image.setTypeId(260);
        Image target;
        target.setImagePath(QStringLiteral("/kohalik.png"));
        const Image back = streamRoundTrip(image, target);
        QCOMPARE(back.imagePath(), QStringLiteral("/kohalik.png"));
        QVERIFY(back.thumbnailPath().isNull());
        QCOMPARE(back.typeId(), 4);
        Image expected = image;
        expected.setTypeId(4);
        expected.setImagePath(QStringLiteral("/kohalik.png"));
        expected.setThumbnailPath(QString());
        QCOMPARE(back, expected);
    }

    // id, patientId, appointId, the descriptions, the kind in one byte, the parameters, the two
    // dates and the user last.
    void imageGoldenBytes()
    {
        Image image;
        QVERIFY(image.fromJson(parseValue(R"({"id": 1, "typeId": 260, "appointId": 3, "patientId": 2, "userId": 5,
                                         "imagePath": "/p.png", "thumbnailPath": null, "longDesc": "l",
                                         "shortDesc": "s", "createDate": "05.03.2024 14:07:09",
                                         "saveDate": "", "params": {"format": "png"}})")));
        const QByteArray expected = QByteArray::fromHex(
            "00000001"                                // id
            "00000002"                                // patientId
            "00000003"                                // appointId
            "00000002" "0073"                         // shortDesc
            "00000002" "006c"                         // longDesc
            "04"                                      // typeId 260, low byte
            "00000001"                                // params
            "00000006" "666f726d6174" "00000003" "706e67"
            "00258ad7" "030796c8" "ff"                // createDate, local time
            "00000000" "ffffffff" "ff"                // saveDate, null
            "00000005");                              // userId
        QCOMPARE(streamed(image).toHex(), expected.toHex());
    }

    void travelsAsVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("FileData") << QVariant::fromValue(sampleFile());
        QTest::newRow("FileDataList") << QVariant::fromValue(FileDataList{sampleFile(), FileData()});
        QTest::newRow("Document") << QVariant::fromValue(sampleDocument());
        QTest::newRow("DocumentList") << QVariant::fromValue(DocumentList{sampleDocument()});
        QTest::newRow("Image") << QVariant::fromValue(sampleImage());
        QTest::newRow("ImageList") << QVariant::fromValue(ImageList{Image(), sampleImage()});
    }

    void travelsAsVariant()
    {
        QFETCH(QVariant, value);
        Stream::QtSerializer serializer;
        const QVariant streamedValue = serializer.deserialize(serializer.serialize(value));
        QCOMPARE(QByteArray(streamedValue.typeName()), QByteArray(value.typeName()));

        QVariant read;
        QVERIFY(jsonToVariant(toJson(value, 1), read));
        QCOMPARE(QByteArray(read.typeName()), QByteArray(value.typeName()));
        QCOMPARE(toJson(read, 1), toJson(value, 1));
    }
};

QTEST_GUILESS_MAIN(TestImage)
#include "tst_image.moc"
