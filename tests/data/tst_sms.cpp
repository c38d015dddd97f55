// Messages and their attachments: JSON and stream forms.

#include "data/core/registry.h"
#include "data/records/sms.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::streamed;

// Reads a message over the one passed in, which is a copy, so the caller's object stays as it is.
// Members the stream does not carry keep the values they had in that copy. The stream status is
// not checked, so cut input returns whatever was read.
SMS loadSms(const QByteArray &bytes, SMS into = SMS())
{
    QDataStream in(bytes);
    // The version decides the byte layout. From Qt 5.0 on a QDate takes 64 bits in the stream,
    // while the 4.3 form has the 32 bits that goldenBytes spells out.
    in.setVersion(QDataStream::Qt_4_3);
    in >> into;
    return into;
}

SMSAttachment attachment(quint32 id, const QString &name, const QByteArray &data)
{
    SMSAttachment a;
    a.setId(id);
    a.setName(name);
    a.setMimeType(QStringLiteral("application/pdf"));
    a.setData(data);
    return a;
}

// Several values sit at the edge of their type: a patient id above the int range, the greatest
// quint16 as user id, a negative result. The creation time has whole seconds and the second time
// 250 ms, and m_uTime stays unset.
SMS sampleSms()
{
    SMS sms;
    sms.setId(11);
    sms.setTargetPatientId(4000000000u);
    sms.setDataId(77);
    sms.setUserId(65535);
    sms.setFrom(QByteArrayLiteral("Zuvelo"));
    sms.setSendTo(QByteArrayLiteral("+3725551234"));
    sms.setText(QStringLiteral("Teie visiit on homme kell 10:00. Tervitustega õde"));
    sms.setSubject(QString(QLatin1String("")));
    sms.setSender(QStringLiteral("Kliinik"));
    sms.setCTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    sms.setSTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    sms.setType(1);
    sms.setResult(-5);
    sms.setDataType(2);
    sms.setTemplateId(9);
    // The explicit length 7 keeps the bytes after the embedded zero; from the literal alone
    // QByteArray would take just the first four.
    sms.setAttachments({attachment(1, QStringLiteral("arve.pdf"), QByteArray("%PDF\0\x01\xff", 7)),
                        attachment(2, QStringLiteral("märkus.txt"), QByteArrayLiteral("tekst"))});
    sms.setGateway(QStringLiteral("smtp"));
    sms.setGatewayResult(QStringLiteral("250 OK"));
    sms.setParameters({{QStringLiteral("lang"), QStringLiteral("et")}, {QStringLiteral("n"), 3}});
    return sms;
}
} // namespace

// The two forms do not carry the same members. JSON has them all, while the stream leaves out
// gateway, gateway result and parameters and narrows some numbers. A round trip can therefore
// compare whole messages only after the expected one has been adjusted, as streamRoundTrip and
// jsonRoundTrip do.
class TestSms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // Attachment content is binary: it goes to JSON as base64, so a zero byte does not cut it.
    void jsonRoundTrip()
    {
        const SMS sms = sampleSms();
        const QJsonObject json = sms.toJson().toObject();
        // Eight numbers, seven texts, three times, the attachments and the parameters make 20. A
        // new member in the JSON form changes this count and belongs in the lists of defaultJson
        // too.
        QCOMPARE(json.size(), 20);
        const QJsonObject first = json.value(QLatin1String("m_attachments")).toArray().at(0).toObject();
        QCOMPARE(first.value(QLatin1String("m_data")).toObject().value(QLatin1String("base64")).toString(),
                 QStringLiteral("JVBERgAB/w=="));
        // The value is read as a double because 4000000000 lies above the int range, where toInt()
        // would give its default of 0.
        QCOMPARE(json.value(QLatin1String("m_patientId")).toDouble(), 4000000000.0);

        SMS back;
        back.setTargetPatientId(4000000000u); // above int: written, but read back as 0
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.targetPatientId(), 0u);
        // Puts the lost patient id back, so that the comparison covers the remaining members.
        back.setTargetPatientId(sms.targetPatientId());
        QCOMPARE(back, sms);
        // patientId() gives 0 although targetPatientId() holds 4000000000, so the one cannot stand
        // in for the other.
        QCOMPARE(back.patientId(), 0);
        QCOMPARE(back.id(), 11);
    }

    void defaultJson()
    {
        const QJsonObject json = SMS().toJson().toObject();
        for (const char *key : {"m_id", "m_patientId", "m_dataId", "m_userId", "m_type", "m_result", "m_dataType",
                                "m_templateId"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(0));
        for (const char *key : {"m_from", "m_sendTo", "m_text", "m_subject", "m_sender", "m_gateway", "m_gatewayResult"})
            QVERIFY2(json.value(QLatin1String(key)).isNull(), key);
        // Unset times are written as an empty text, unlike unset texts, which are written as null.
        for (const char *key : {"m_cTime", "m_sTime", "m_uTime"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("m_attachments")), QJsonValue(QJsonArray()));
        QCOMPARE(json.value(QLatin1String("m_parameters")), QJsonValue(QJsonObject()));
        SMS back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, SMS());
        QCOMPARE(back.title(), QStringLiteral("class Data::SMS"));
    }

    // Feeds JSON with three oddities at once: a user id that is too large, parameters of the wrong
    // type and an attachment without its mime type. The call returns false, yet everything
    // readable is still taken over.
    void jsonKeys()
    {
        QJsonObject json = sampleSms().toJson().toObject();
        // 65537 is one more than quint16 can wrap around, so the user id becomes 65537 - 65536 =
        // 1. Other keys fail in the same call, so the test does not tell whether this alone would.
        json.insert(QStringLiteral("m_userId"), 65537);
        json.insert(QStringLiteral("m_parameters"), QJsonArray{1});
        QJsonArray attachments;
        for (int i = 0; i < 3; ++i) {
            QJsonObject a = attachment(quint32(10 + i), QStringLiteral("f"), QByteArrayLiteral("x")).toJson().toObject();
            if (i == 1)
                a.remove(QStringLiteral("m_mimeType"));
            attachments.append(a);
        }
        json.insert(QStringLiteral("m_attachments"), attachments);

        SMS sms;
        // Attachments read from JSON are added behind those already held: 2 + 3 gives 5, with the
        // new ones at index 2 to 4. Parameters of the wrong type leave the old map in place.
        sms.setAttachments({attachment(1, QStringLiteral("a"), {}), attachment(2, QStringLiteral("b"), {})});
        sms.setParameters({{QStringLiteral("keep"), 1}});
        QVERIFY(!sms.fromJson(json));
        QCOMPARE(sms.userId(), quint16(1));
        QCOMPARE(sms.text(), sampleSms().text());
        QCOMPARE(sms.parameters(), (QVariantMap{{QStringLiteral("keep"), 1}}));
        const SMSAttachmentList read = sms.attachments();
        QCOMPARE(read.size(), 5);
        QCOMPARE(read.at(0).id(), 1);
        QCOMPARE(read.at(2).id(), 10);
        QCOMPARE(read.at(3).id(), 11);
        QVERIFY(read.at(3).mimeType().isNull());
        QCOMPARE(read.at(4).id(), 12);
        QVERIFY(!SMS().fromJson(QJsonArray()));
    }

    // Gateway, gateway answer and parameters stay out of the stream; narrow members keep their low bits.
    void streamRoundTrip()
    {
        SMS sms = sampleSms();
        // Result has two bytes in the stream, so 70000 - 65536 = 4464 comes back. Type and data
        // type have one byte each: -1 is read as 255 and 258 as 2.
        sms.setResult(70000);
        sms.setType(-1);
        sms.setDataType(258);
        const SMS back = loadSms(streamed(sms));
        QCOMPARE(back.result(), 4464);
        QCOMPARE(back.type(), 255);
        QCOMPARE(back.dataType(), 2);
        QVERIFY(back.gateway().isNull());
        QVERIFY(back.gatewayResult().isNull());
        QVERIFY(back.parameters().isEmpty());
        QCOMPARE(back.attachments(), sms.attachments());
        QCOMPARE(back.attachments().at(0).data(), QByteArray("%PDF\0\x01\xff", 7));

        SMS expected = sms;
        expected.setResult(4464);
        expected.setType(255);
        expected.setDataType(2);
        expected.setGateway(QString());
        expected.setGatewayResult(QString());
        expected.setParameters({});
        QCOMPARE(back, expected);

        // A gateway already set in the target survives the reading, since the stream operator does
        // not reset what the stream lacks.
        SMS kept;
        kept.setGateway(QStringLiteral("kept"));
        QCOMPARE(loadSms(streamed(sms), kept).gateway(), QStringLiteral("kept"));
    }

    // The record's id travels third from last, after the data kind.
    void goldenBytes()
    {
        SMS sms;
        sms.setId(1);
        sms.setTargetPatientId(2);
        sms.setDataId(3);
        sms.setUserId(4);
        sms.setFrom(QByteArrayLiteral("a"));
        sms.setText(QStringLiteral("T"));
        sms.setCTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        sms.setType(1);
        sms.setResult(0x0102);
        sms.setDataType(5);
        sms.setTemplateId(6);
        SMSAttachment a;
        a.setId(7);
        a.setName(QStringLiteral("n"));
        a.setData(QByteArray("\0\1", 2));
        sms.setAttachments({a});

        // A null date is day 0. A time counts milliseconds from midnight, where 0 is a real time,
        // so a null time is ffffffff.
        const QByteArray nullDateTime = QByteArray::fromHex("00000000" "ffffffff" "ff");
        QByteArray expected = QByteArray::fromHex("00000001"     // id
                                                  "00000002"     // patient
                                                  "0004"         // user
                                                  "00000001" "61" // from
                                                  "ffffffff"     // sendTo null
                                                  "00000002" "0054" // text
                                                  "ffffffff"     // subject null
                                                  "ffffffff");   // sender null
        // The day is the Julian day number: 0x00258ad7 is 2460375, 5 March 2024. The time
        // 0x030796c8 is 50829000 ms, which is 14:07:09.
        expected += QByteArray::fromHex("00258ad7" "030796c8" "ff"); // created, local time
        expected += nullDateTime + nullDateTime;
        expected += QByteArray::fromHex("01"         // type
                                        "0102"       // result
                                        "05"         // data kind
                                        "00000003"   // data id
                                        "00000006"   // template
                                        "00000001"   // one attachment
                                        "00000007" "00000002" "006e" "ffffffff" "00000002" "0001");
        QCOMPARE(streamed(sms).toHex(), expected.toHex());
        // Whole messages can be compared here because the members the stream omits were never set.
        QCOMPARE(loadSms(expected), sms);
    }

    // A stream cut inside the attachments leaves no half-read list behind.
    void truncatedAttachments()
    {
        QByteArray bytes = streamed(sampleSms());
        // The stream ends with the five bytes of tekst, so the cut falls inside the second
        // attachment. The first one, although read completely, is dropped as well, while the
        // template id before the list is kept.
        bytes.chop(3);
        const SMS back = loadSms(bytes);
        QVERIFY(back.attachments().isEmpty());
        QCOMPARE(back.templateId(), 9u);
    }
};

QTEST_GUILESS_MAIN(TestSms)
#include "tst_sms.moc"
