// User message threads: JSON reading rules, the stream form and the pre-main registration.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/message.h"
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

// Odd ids get a time with 250 milliseconds and even ids a whole second, so the thread of
// sampleThread carries both kinds.
Message::MessageData text(quint32 id, const QString &message)
{
    Message::MessageData data;
    data.messageId = id;
    data.message = message;
    data.fromId = 3;
    data.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, id % 2 ? 250 : 0));
    return data;
}

Message sampleThread()
{
    Message thread;
    // The id is set by reading a one-key object. The absent keys make fromJson return false, which
    // is ignored here, and the setters then fill the rest.
    thread.fromJson(QJsonObject{{"id", 77}});
    Patient patient;
    patient.setFirstName(QStringLiteral("Jüri"));
    patient.setLastName(QStringLiteral("Õunapuu"));
    thread.setPatient(patient);
    thread.setTopicId(4);
    thread.setFlag(2);
    thread.setTags(QStringLiteral("röntgen"));
    thread.setData(Message::DataList{text(1, QStringLiteral("Palun vaata üle.<br>Aitäh")), text(2, QString())});
    // 4000000000 is above 2147483647, the largest signed 32-bit number. The stream keeps it but
    // the JSON reader does not, so tests that compare after reading JSON replace this list first.
    thread.setReceivers({9, 4000000000u, 1});
    return thread;
}
} // namespace

class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void defaultJson()
    {
        const QJsonObject json = Message().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("id")), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("topicId")), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("flag")), QJsonValue(1));
        // isNull holds for a JSON null, not for an absent key, so the key is written even when
        // there are no tags.
        QVERIFY(json.value(QLatin1String("tags")).isNull());
        QCOMPARE(json.value(QLatin1String("data")), QJsonValue(QJsonArray()));
        QCOMPARE(json.value(QLatin1String("receivers")), QJsonValue(QJsonArray()));
        QVERIFY(json.value(QLatin1String("m_patient")).isObject());
        QCOMPARE(Message().title(), QStringLiteral("class Data::Message"));
    }

    void jsonRoundTrip()
    {
        Message thread = sampleThread();
        thread.setReceivers({9, 1});
        Message back;
        QVERIFY(back.fromJson(thread.toJson()));
        QCOMPARE(back, thread);
        QCOMPARE(back.id(), 77);
        QCOMPARE(back.data().at(0).id(), 1);
    }

    // Unsigned ids beyond the signed range are written but read back as 0.
    void largeIdsReadAsZero()
    {
        Message thread;
        // Every key is given, so the true result shows that an id out of range is not reported:
        // the caller gets 0 and success.
        QVERIFY(thread.fromJson(QJsonObject{{"id", 77}, {"topicId", 0}, {"m_patient", Patient().toJson()}, {"flag", 1},
                                            {"tags", QJsonValue::Null}, {"data", QJsonArray()},
                                            {"receivers", QJsonArray{4000000000.0}}}));
        QCOMPARE(thread.receivers(), QList<quint32>{0});
        const QJsonObject json = sampleThread().toJson().toObject();
        // On the way out the number is held as a double, which represents every 32-bit integer
        // exactly.
        QCOMPARE(json.value(QLatin1String("receivers")).toArray().at(1), QJsonValue(4000000000.0));
    }

    void narrowMembers()
    {
        QJsonObject json = Message().toJson().toObject();
        // Both numbers fit an int but not the member, and the high bits are dropped without a
        // false result: 70000 - 65536 = 4464 and 257 - 256 = 1.
        json.insert(QLatin1String("topicId"), 70000);
        json.insert(QLatin1String("flag"), 257);
        Message thread;
        QVERIFY(thread.fromJson(json));
        QCOMPARE(thread.topicId(), quint16(4464));
        QCOMPARE(thread.flag(), quint8(1));
    }

    void missingFlagKeepsDefault()
    {
        QJsonObject json = sampleThread().toJson().toObject();
        json.remove(QLatin1String("flag"));
        json.insert(QLatin1String("receivers"), QJsonArray{5});
        Message thread;
        QVERIFY(!thread.fromJson(json));
        // The new thread keeps its default flag 1, not the sample's 2, and the keys beside it are
        // still read.
        QCOMPARE(thread.flag(), quint8(1));
        QCOMPARE(thread.tags(), QStringLiteral("röntgen"));
        QCOMPARE(thread.receivers(), QList<quint32>{5});
    }

    void receivers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<quint32>>("receivers");
        // The target starts with receiver 8, so each row shows what is added to it. An empty array
        // is a valid value that adds nothing; an object is refused and leaves the list alone.
        QTest::newRow("empty array") << QJsonValue(QJsonArray()) << true << QList<quint32>{8};
        QTest::newRow("appended") << QJsonValue(QJsonArray{2, 3}) << true << QList<quint32>{8, 2, 3};
        QTest::newRow("object") << QJsonValue(QJsonObject()) << false << QList<quint32>{8};
        // The text 2 is left out and makes the result false, yet the 3 after it is still appended.
        QTest::newRow("text element skipped") << QJsonValue(QJsonArray{QStringLiteral("2"), 3}) << false
                                              << QList<quint32>{8, 3};
    }

    void receivers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(QList<quint32>, receivers);
        QJsonObject json = Message().toJson().toObject();
        json.insert(QLatin1String("receivers"), value);
        Message thread;
        thread.setReceivers({8});
        QCOMPARE(thread.fromJson(json), ok);
        QCOMPARE(thread.receivers(), receivers);
    }

    void messagesAppend()
    {
        QJsonObject json = Message().toJson().toObject();
        // The second message has just an id. It is appended all the same with its other members at
        // their defaults, and it is what makes the whole read return false.
        json.insert(QLatin1String("data"), QJsonArray{text(5, QStringLiteral("uus")).toJson(), QJsonObject{{"messageId", 6}}});
        Message thread;
        thread.setData(Message::DataList{text(1, QStringLiteral("vana"))});
        QVERIFY(!thread.fromJson(json));
        QCOMPARE(thread.data().size(), 3);
        QCOMPARE(thread.data().at(0).message, QStringLiteral("vana"));
        QCOMPARE(thread.data().at(1), text(5, QStringLiteral("uus")));
        QCOMPARE(thread.data().at(2).messageId, 6u);
        QVERIFY(thread.data().at(2).message.isNull());
    }

    void streamRoundTrip()
    {
        const Message thread = sampleThread();
        // The stream needs no adjusted sample: 4000000000 travels as four raw bytes.
        const Message back = fromStream<Message>(streamed(thread));
        QCOMPARE(back, thread);
        QCOMPARE(back.receivers(), thread.receivers());
        QCOMPARE(back.patient().lastName(), QStringLiteral("Õunapuu"));
    }

    // id, patient, topic, tags, messages, flag, receivers: not the member order.
    void goldenBytes()
    {
        Message thread;
        thread.fromJson(QJsonObject{{"id", 0x0a0b0c0d}});
        thread.setTopicId(0x0102);
        thread.setTags(QStringLiteral("t"));
        Message::MessageData message;
        message.messageId = 5;
        message.message = QStringLiteral("m");
        message.fromId = 6;
        thread.setData(Message::DataList{message});
        thread.setFlag(3);
        thread.setReceivers({7});

        QByteArray expected = QByteArray::fromHex("0a0b0c0d");
        // The patient is taken from its own stream form, so a change of the patient's layout does
        // not break this test.
        expected += streamed(Patient());
        expected += QByteArray::fromHex("0102");
        expected += QByteArray::fromHex("00000002" "0074");
        // One message: count 1, id 5, text m as length 2 and 006d, sender 6, then the nine bytes
        // of a null date-time.
        expected += QByteArray::fromHex("00000001" "00000005" "00000002" "006d" "00000006" "00000000" "ffffffff" "ff");
        expected += QByteArray::fromHex("03");
        expected += QByteArray::fromHex("00000001" "00000007");
        QCOMPARE(streamed(thread).toHex(), expected.toHex());
        // Reads the expected bytes rather than the written ones, so reader and writer are each
        // held to the layout.
        QCOMPARE(fromStream<Message>(expected), thread);
    }

    void registeredBeforeMain()
    {
        QCOMPARE(MessageMetaTypeId, qMetaTypeId<Message>());
        QCOMPARE(MessageListMetaTypeId, qMetaTypeId<MessageList>());
        // Variants are stored with their type name, so looking up the name has to give the same id
        // that qMetaTypeId gives for the type.
        QCOMPARE(QMetaType::type("Data::MessageList"), MessageListMetaTypeId);

        Stream::QtSerializer serializer;
        const MessageList list{sampleThread(), Message()};
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(back.userType(), MessageListMetaTypeId);
        QCOMPARE(back.value<MessageList>(), list);
        const QVariant one = serializer.deserialize(serializer.serialize(sampleThread().toVariant()));
        QCOMPARE(one.userType(), MessageMetaTypeId);

        MessageList readable{sampleThread()};
        // The typed JSON goes through the same reader, which would turn the large receiver into 0.
        readable[0].setReceivers({9});
        QVariant typed;
        QVERIFY(jsonToVariant(toJson(QVariant::fromValue(readable), TypedJson), typed));
        QCOMPARE(typed.userType(), MessageListMetaTypeId);
        QCOMPARE(typed.value<MessageList>(), readable);
    }
};

QTEST_GUILESS_MAIN(TestMessage)
#include "tst_message.moc"
