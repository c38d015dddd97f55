// Online-booking reasons and their assignments: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/hpappreason.h"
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
using StreamBytes::fromStream;
using StreamBytes::streamed;

HPAppReason sampleReason()
{
    HPAppReason reason;
    reason.setId(7);
    reason.setLength(45);
    reason.setNotifyDoctor(1);
    reason.setNotifyRegistrar(2);
    reason.setProfiles({QStringLiteral("hambaarst"), QStringLiteral("suuhügienist")});
    reason.setLocal(false);
    reason.setLanguages({{"et", QStringLiteral("Kontroll")}, {"en", QStringLiteral("Check-up")}, {"ru", QString()}});
    StringMap param;
    param.insert(QStringLiteral("pCode"), QStringLiteral("101"));
    reason.setParam(param);
    return reason;
}

HPAppReasonAssignment assignment(quint16 reasonId, quint16 clinicId, qint32 userId, quint16 length)
{
    HPAppReasonAssignment a;
    a.setReasonId(reasonId);
    a.setClinicId(clinicId);
    a.setUserId(userId);
    a.setHplength(length);
    return a;
}
} // namespace

class TestHPAppReason : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void reasonDefaults()
    {
        const HPAppReason reason;
        QVERIFY(reason.local());
        QCOMPARE(reason.id(), 0);
        QVERIFY(reason.profiles().isEmpty() && reason.languages().isEmpty() && reason.param().isEmpty());
        QCOMPARE(reason.toJson().toObject().value(QLatin1String("local")), QJsonValue(true));
        QCOMPARE(reason.title(), QStringLiteral("Visiidi põhjus"));
    }

    void reasonJsonRoundTrip()
    {
        const HPAppReason reason = sampleReason();
        const QJsonObject json = reason.toJson().toObject();
        QVERIFY(json.value(QLatin1String("languages")).toObject().value(QLatin1String("ru")).isNull());
        HPAppReason back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, reason);
    }

    void reasonNotifyKeepsLowByte()
    {
        QJsonObject json = sampleReason().toJson().toObject();
        json.insert(QLatin1String("notifyDoctor"), 258);
        HPAppReason reason;
        QVERIFY(reason.fromJson(json));
        QCOMPARE(reason.notifyDoctor(), quint8(2));
    }

    // Elements are appended to what the list holds; a failed element is kept as a null text.
    void reasonProfilesReading()
    {
        QJsonObject json = sampleReason().toJson().toObject();
        json.insert(QLatin1String("profiles"), parseObject(R"({"v": ["1", 5, null]})").value(QLatin1String("v")));
        HPAppReason reason;
        reason.setProfiles({QStringLiteral("old")});
        QVERIFY(!reason.fromJson(json));
        QCOMPARE(reason.profiles().size(), 4);
        QCOMPARE(reason.profiles().at(1), QStringLiteral("1"));
        QVERIFY(reason.profiles().at(2).isNull());
        QVERIFY(reason.profiles().at(3).isNull());
        QCOMPARE(reason.id(), 7);
    }

    void reasonStreamRoundTrip()
    {
        const HPAppReason reason = sampleReason();
        QCOMPARE(fromStream<HPAppReason>(streamed(reason)), reason);
    }

    // clinicId goes before reasonId on the stream.
    void assignmentGoldenBytes()
    {
        const HPAppReasonAssignment a = assignment(3, 1, -2, 0x0a0b);
        const QByteArray expected = QByteArray::fromHex("0001" "0003" "fffffffe" "0a0b");
        QCOMPARE(streamed(a).toHex(), expected.toHex());
        QCOMPARE(fromStream<HPAppReasonAssignment>(expected), a);
        QCOMPARE(a.id(), 3);
        QCOMPARE(a.title(), QStringLiteral("Põhjuse kood"));
    }

    void assignmentJsonRoundTrip()
    {
        const HPAppReasonAssignment a = assignment(65535, 2, -1, 30);
        const QJsonObject json = a.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("reasonId")).toInt(), 65535);
        QCOMPARE(json.value(QLatin1String("userId")).toInt(), -1);
        HPAppReasonAssignment back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, a);
    }

    void assignmentListJson()
    {
        HPAppReasonAssignmentList list{assignment(9, 9, 9, 9)};
        QVERIFY(!list.fromJson(QJsonObject()));
        QCOMPARE(list.size(), 1);

        QVERIFY(!list.fromJson(parseObject(R"({"v": [{"reasonId": 1}]})").value(QLatin1String("v"))));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1), assignment(1, 0, 0, 0));
        QCOMPARE(list.title(), QStringLiteral("Põhjuse koodid"));

        HPAppReasonAssignmentList back;
        QVERIFY(back.fromJson(list.toJson()));
        QCOMPARE(back, list);
    }

    // Count, then each reason's stream form.
    void reasonListGoldenBytes()
    {
        HPAppReason reason;
        reason.setId(1);
        reason.setProfiles({QStringLiteral("p")});
        reason.setLanguages({{"et", QStringLiteral("a")}, {"en", QStringLiteral("b")}});
        const HPAppReasonList list{reason};

        QByteArray expected = QByteArray::fromHex("00000001" "0001" "0000" "00" "00");
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("p"));
        expected += QByteArray::fromHex("01");
        expected += QByteArray::fromHex("00000002");
        expected += QByteArray::fromHex("00000002") + "et" + StreamBytes::text(QStringLiteral("a"));
        expected += QByteArray::fromHex("00000002") + "en" + StreamBytes::text(QStringLiteral("b"));
        expected += QByteArray::fromHex("00000000");
        QCOMPARE(streamed(list).toHex(), expected.toHex());
        QCOMPARE(fromStream<HPAppReasonList>(expected), list);
    }

    void typesTravel_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("reason") << QVariant::fromValue(sampleReason());
        QTest::newRow("reasons") << QVariant::fromValue(HPAppReasonList{sampleReason(), HPAppReason()});
        QTest::newRow("assignments") << QVariant::fromValue(HPAppReasonAssignmentList{assignment(1, 2, 3, 4)});
    }

    void typesTravel()
    {
        QFETCH(QVariant, value);
        RecordTest::travelsWhole(value);
    }
};

QTEST_GUILESS_MAIN(TestHPAppReason)
#include "tst_hpappreason.moc"
