// Referrals: JSON and stream forms, the binary JSON of their structured data.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/directive.h"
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

// Most fields go through setters, while the directive id and the deletion fields are filled
// through JSON. Tests call this again whenever they need an untouched copy to compare with.
Directive sampleDirective()
{
    Directive directive;
    // Starting from the JSON of a default record keeps all keys present, so only the three
    // inserted values differ from the defaults.
    QJsonObject ids = directive.toJson().toObject();
    ids.insert(QLatin1String("directiveId"), 501);
    ids.insert(QLatin1String("deletedBy"), 9);
    ids.insert(QLatin1String("deletedTime"), QStringLiteral("06.03.2024 08:00:00"));
    // This read has to come before the setters. The object carries default values for the other
    // keys, which would overwrite anything set earlier.
    directive.fromJson(ids);
    directive.setAppointId(77);
    directive.setClientId(1234);
    directive.setClientName(QStringLiteral("Mari Maasikas"));
    directive.setClientAddress(QStringLiteral("Pärna 5, Tartu"));
    directive.setClientHKName(QStringLiteral("Tervisekassa"));
    directive.setClientSSID(QByteArrayLiteral("49403136526"));
    directive.setClientHKCode(QByteArrayLiteral("HK1"));
    directive.setClientAge(29);
    directive.setDirectCompany(QStringLiteral("Kliinikum"));
    directive.setDirectStudy(QStringLiteral("Panoraamröntgen"));
    directive.setDirectConsultation(QStringLiteral("Kirurg"));
    directive.setDirectTreatment(QStringLiteral("Ekstraktsioon"));
    directive.setDiagnose(QByteArrayLiteral("K04.5"));
    directive.setDiagnoseDesc(QStringLiteral("Krooniline apikaalne periodontiit"));
    directive.setAnamnesis(QStringLiteral("Valu kaks nädalat"));
    directive.setEval(QStringLiteral("Turse"));
    directive.setDoctorName(QStringLiteral("Jüri Hammas"));
    directive.setDoctorCode(QByteArrayLiteral("D12345"));
    directive.setDoctorPhone(QByteArrayLiteral("+372 5555 5555"));
    directive.setCompanyName(QStringLiteral("Hambaravi OÜ"));
    directive.setCompanyAddress(QStringLiteral("Rüütli 1, Tartu"));
    directive.setCompanyLicNo(QByteArrayLiteral("L-1"));
    directive.setCompanyEmail(QByteArrayLiteral("info@example.ee"));
    directive.setCreatedBy(65535);
    // The 250 milliseconds matter: a form that kept whole seconds only would fail the round trips.
    directive.setCreatedTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    directive.setAction(3);
    directive.setParameter(QStringLiteral("xtee"), QStringLiteral("2"));
    directive.setType(4);
    // Mixed kinds, a null and nesting check that the structured data is carried as JSON and not
    // flattened to text.
    directive.setJsonParams(parseObject(R"({"codes": ["a", 1], "nested": {"x": null, "y": 2.5}})"));
    return directive;
}
} // namespace

// The tests lean on two starting points, a default record and the filled sample, and compare whole
// records after each trip through JSON or a stream.
class TestDirective : public QObject
{
    Q_OBJECT

private slots:
    // Registration must precede listTravels(), which rebuilds the list from its type name.
    void initTestCase() { registerTypes(); }

    void defaultRoundTrip()
    {
        const Directive directive;
        QCOMPARE(directive.clientAge(), quint8(0));
        const QJsonObject json = directive.toJson().toObject();
        // A default record still writes all its keys. The fixed count makes this test fail when a
        // key is added or dropped, so a change of the JSON form has to be made here too.
        QCOMPARE(json.size(), 32);
        QVERIFY(json.value(QLatin1String("clientName")).isNull());
        // A null date-time is written as an empty string, unlike a null text, which becomes JSON
        // null.
        QCOMPARE(json.value(QLatin1String("createdTime")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("jsonParams")), QJsonValue(QJsonObject()));
        Directive back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, directive);
        QCOMPARE(fromStream<Directive>(streamed(directive)), directive);
    }

    void sampleRoundTrips()
    {
        const Directive sample = sampleDirective();
        QCOMPARE(sample.directiveId(), 501u);
        QCOMPARE(sample.deletedBy(), quint16(9));
        Directive back;
        QVERIFY(back.fromJson(sample.toJson()));
        QCOMPARE(back, sample);
        QCOMPARE(fromStream<Directive>(streamed(sample)), sample);
    }

    void narrowNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        // Only the low 8 bits are stored: 300 - 256 = 44.
        QTest::newRow("age keeps 8 bits") << "clientAge" << 300 << 44;
        // Only the low 16 bits are stored: 70000 - 65536 = 4464.
        QTest::newRow("author keeps 16 bits") << "createdBy" << 70000 << 4464;
        QTest::newRow("deleter keeps 16 bits") << "deletedBy" << 65537 << 1;
        // The same 300 that wraps for the age passes unchanged here, because the type is not cut
        // to one byte in JSON.
        QTest::newRow("kind is 32 bits") << "type" << 300 << 300;
    }

    void narrowNumbers()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(int, stored);
        // The full default object supplies the other keys, so the read can succeed and the changed
        // key alone decides the outcome.
        QJsonObject json = Directive().toJson().toObject();
        json.insert(key, value);
        Directive directive;
        // An oversized number is narrowed silently; the read still reports success.
        QVERIFY(directive.fromJson(json));
        QCOMPARE(directive.toJson().toObject().value(key).toInt(), stored);
    }

    void wrongKindLeavesFieldAndReadsTheRest()
    {
        QJsonObject json = sampleDirective().toJson().toObject();
        // A number stands where text is expected, so this key alone is refused.
        json.insert(QLatin1String("clientSSID"), 5);
        Directive directive;
        directive.setClientSSID(QByteArrayLiteral("kept"));
        QVERIFY(!directive.fromJson(json));
        QCOMPARE(directive.clientSSID(), QByteArrayLiteral("kept"));
        // With the refused field put right by hand, equality with the sample proves that all the
        // other compared fields were read despite the failure.
        directive.setClientSSID(sampleDirective().clientSSID());
        QCOMPARE(directive, sampleDirective());
    }

    void jsonParamsNeverFails_data()
    {
        QTest::addColumn<QJsonValue>("params");
        QTest::addColumn<bool>("present");
        // The first column is not used in this row; the false flag leaves the key out altogether.
        QTest::newRow("missing") << QJsonValue() << false;
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2}) << true;
        // Text that looks like JSON is not parsed: the string "{}" counts as a wrong kind, like
        // the array.
        QTest::newRow("text") << QJsonValue(QStringLiteral("{}")) << true;
    }

    void jsonParamsNeverFails()
    {
        QFETCH(QJsonValue, params);
        QFETCH(bool, present);
        QJsonObject json = sampleDirective().toJson().toObject();
        json.remove(QLatin1String("jsonParams"));
        if (present)
            json.insert(QLatin1String("jsonParams"), params);
        // The target starts with non-empty structured data, so an empty result shows that the read
        // cleared it. Other fields keep their old value on a wrong kind; this one is reset and
        // does not make the read fail.
        Directive directive = sampleDirective();
        QVERIFY(directive.fromJson(json));
        QCOMPARE(directive.jsonParams(), QJsonObject());
    }

    void parametersAndCaption()
    {
        Directive directive;
        QVERIFY(directive.parameter(QStringLiteral("absent")).isNull());
        // An empty parameter is stored and stays distinct from an absent one, which reads as null.
        directive.setParameter(QStringLiteral("e"), QString(QLatin1String("")));
        QVERIFY(!directive.parameter(QStringLiteral("e")).isNull());
        // The caption is the same for an empty and a filled record, so it does not depend on the
        // fields.
        QCOMPARE(directive.title(), QStringLiteral("Saatekiri"));
        QCOMPARE(sampleDirective().title(), QStringLiteral("Saatekiri"));
        // The general id() answers with the directive id, and patientId() with the client id.
        QCOMPARE(sampleDirective().id(), 501);
        QCOMPARE(sampleDirective().patientId(), 1234);
    }

    void copyOnWrite()
    {
        const Directive original = sampleDirective();
        Directive copy = original;
        // Changing the copy must detach it first. If the two still shared their data, the original
        // would differ from a fresh sample.
        copy.setParameter(QStringLiteral("xtee"), QStringLiteral("1"));
        copy.setClientName(QStringLiteral("Teine"));
        QCOMPARE(original, sampleDirective());
    }

    // The structured data ends the stream as one byte array holding Qt's binary JSON.
    void jsonParamsTravelAsBinaryJson()
    {
        Directive directive;
        directive.setJsonParams(parseObject(R"({"k": "v"})"));
        const QByteArray withParams = streamed(directive);
        const QByteArray withoutParams = streamed(Directive());

        // Qt marks its binary JSON functions as deprecated, so the warning is switched off for
        // these two calls only.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QByteArray binary = QJsonDocument(parseObject(R"({"k": "v"})")).toBinaryData();
        const QByteArray emptyBinary = QJsonDocument(QJsonObject()).toBinaryData();
        QT_WARNING_POP
        QVERIFY(binary.startsWith("qbjs"));
        // streamed() adds the length prefix, so the match covers the whole byte array and not just
        // its content.
        QVERIFY(withParams.endsWith(streamed(binary)));
        QVERIFY(withoutParams.endsWith(streamed(emptyBinary)));

        // Cutting the empty tail leaves the bytes of all earlier fields. Adding the other tail
        // must give the second stream exactly, so the structured data affects nothing before it.
        const QByteArray head = withoutParams.left(withoutParams.size() - streamed(emptyBinary).size());
        QCOMPARE(withParams, head + streamed(binary));

        // Bytes that are not binary JSON give an empty object; what came before stays.
        Directive sample = sampleDirective();
        // The structured data is emptied first so that the sample equals what the broken stream
        // should yield.
        sample.setJsonParams(QJsonObject());
        const QByteArray sampleBytes = streamed(sample);
        const QByteArray sampleHead = sampleBytes.left(sampleBytes.size() - streamed(emptyBinary).size());
        // The tail is a well-formed byte array, but it holds JSON text instead of the binary form,
        // so decoding gives an empty object.
        const Directive broken = fromStream<Directive>(sampleHead + streamed(QByteArrayLiteral("{\"k\": 1}")));
        QCOMPARE(broken.jsonParams(), QJsonObject());
        QCOMPARE(broken, sample);
    }

    void listTravels()
    {
        const DirectiveList list{sampleDirective(), Directive()};
        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::DirectiveList"));
        QCOMPARE(back.value<DirectiveList>(), list);

        QVariant typed;
        // The typed JSON form carries the type as well, so the reader can rebuild the list without
        // being told what to expect.
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(list), TypedJson), typed));
        QCOMPARE(QByteArray(typed.typeName()), QByteArrayLiteral("Data::DirectiveList"));
        QCOMPARE(typed.value<DirectiveList>(), list);
    }
};

QTEST_GUILESS_MAIN(TestDirective)
#include "tst_directive.moc"
