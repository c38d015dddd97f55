// The calendar appointment: its JSON and stream forms, its parameters and length texts.

#include "data/core/registry.h"
#include "data/records/appoint.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The full set of JSON keys. defaultJson() checks it against what is written and missingKey()
// removes the keys one by one, so a new key must be added here and to the count of 22.
const QStringList Keys{"appId",       "appDate",   "appStart",       "appPat",    "appDoc",      "appComment",
                       "appClinicId", "appStatusId", "appReasonId",  "appType",   "appProfile",  "appLength",
                       "appSlotText", "action",    "createdBy",      "createdDate", "changedBy", "changedDate",
                       "deleteReasonId", "smsResult", "parameters",  "remind"};

// The slot text is left unset on purpose: JSON carries it but the stream does not, and
// streamRoundTrip() compares the whole record. The 250 milliseconds in the creation time show
// whether fractions of a second survive.
Appoint sampleAppointment()
{
    Patient patient;
    patient.setCommonId(42);
    patient.setLastName(QStringLiteral("Tamm"));
    Appoint appoint(5, QDate(2024, 3, 5), patient, 7);
    appoint.setAppStart(QTime(9, 30));
    appoint.setAppComment(QStringLiteral("Kontroll õhtul"));
    appoint.setAppClinicId(2);
    appoint.setAppStatusId(10);
    appoint.setAppProfile(QByteArrayLiteral("P"));
    appoint.setAppLength(3);
    appoint.setAction(3);
    appoint.setCreatedBy(1);
    appoint.setCreatedDate(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0, 250)));
    appoint.setSmsResult(403);
    appoint.setParameter(QStringLiteral("smstype"), QStringLiteral("12"));
    appoint.setRemind(true);
    return appoint;
}
} // namespace

// The tests hold the JSON and stream forms of one appointment against each other, because they
// differ: JSON carries the slot text and adds to the parameters, while the stream leaves the slot
// text out and replaces the parameters. Numbers are cut to the width of their member in both. The
// remaining tests cover the length texts, the parameter helpers and lists found by type name.
class TestAppoint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void defaultJson()
    {
        const QJsonObject json = Appoint().toJson().toObject();
        // The count and the loop belong together: the loop finds a missing key, the count an extra
        // one.
        QCOMPARE(json.size(), 22);
        for (const QString &key : Keys)
            QVERIFY2(json.contains(key), qPrintable(key));
        QCOMPARE(json.value(QLatin1String("appId")), QJsonValue(0));
        // Unset dates and times are written as an empty text, whereas the unset comment, profile
        // and slot text below are JSON null.
        QCOMPARE(json.value(QLatin1String("appDate")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("appStart")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("createdDate")), QJsonValue(QString()));
        QVERIFY(json.value(QLatin1String("appComment")).isNull());
        QVERIFY(json.value(QLatin1String("appProfile")).isNull());
        QVERIFY(json.value(QLatin1String("appSlotText")).isNull());
        // A new appointment is one unit long, not zero.
        QCOMPARE(json.value(QLatin1String("appLength")), QJsonValue(1));
        QCOMPARE(json.value(QLatin1String("remind")), QJsonValue(false));
        QCOMPARE(int(Appoint().appLength()), 1);

        Appoint back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, Appoint());
    }

    void jsonRoundTrip()
    {
        Appoint appoint = sampleAppointment();
        appoint.setAppSlotText(QStringLiteral("Kabinet 2"));
        const QJsonObject json = appoint.toJson().toObject();
        // The start is written to the second, the creation time to the millisecond.
        QCOMPARE(json.value(QLatin1String("appStart")).toString(), QStringLiteral("09:30:00"));
        QCOMPARE(json.value(QLatin1String("createdDate")).toString(), QStringLiteral("01.03.2024 08:00:00.250"));
        QCOMPARE(json.value(QLatin1String("appSlotText")).toString(), QStringLiteral("Kabinet 2"));
        Appoint back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, appoint);
        // The patient id is not set on the appointment itself; it comes from the patient inside
        // it, whose common id is 42.
        QCOMPARE(back.patientId(), 42);
        QCOMPARE(back.id(), 5);
    }

    // Every key is required, but a missing one does not stop the read. The doctor and the reminder
    // serve as probes; each is skipped in the round where its own key is the one removed.
    void missingKey()
    {
        const QJsonObject full = sampleAppointment().toJson().toObject();
        for (const QString &key : Keys) {
            QJsonObject json = full;
            json.remove(key);
            // A fresh target is needed: the doctor 7 and the true reminder can then only come from
            // the JSON.
            Appoint appoint;
            QVERIFY2(!appoint.fromJson(json), qPrintable(key));
            // Everything else was taken.
            if (key != QLatin1String("appDoc"))
                QCOMPARE(int(appoint.appDoc()), 7);
            if (key != QLatin1String("remind"))
                QVERIFY(appoint.remind());
        }
    }

    void jsonKeyRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("stored");
        // A number with a fraction is neither rounded nor refused; it is stored as 0 and the read
        // succeeds.
        QTest::newRow("length 2.5 reads as 0") << "appLength" << QJsonValue(2.5) << true << QVariant(0);
        // 70000 - 65536 = 4464. The overflow is not reported as a failure.
        QTest::newRow("doctor keeps low 16 bits") << "appDoc" << QJsonValue(70000) << true << QVariant(4464);
        // The read fails and the id stays 5, which the target had before.
        QTest::newRow("id as text fails") << "appId" << QJsonValue(QStringLiteral("12")) << false << QVariant(5u);
        // -1 wraps to the greatest unsigned 32-bit number, 4294967295, and counts as a good read.
        QTest::newRow("id -1") << "appId" << QJsonValue(-1) << true << QVariant(4294967295u);
        QTest::newRow("profile as base64")
            << "appProfile" << QJsonValue(QJsonObject{{QStringLiteral("base64"), QStringLiteral("QUJD")}}) << true
            << QVariant(QByteArrayLiteral("ABC"));
        QTest::newRow("profile as text") << "appProfile" << QJsonValue(QStringLiteral("ABC")) << true
                                         << QVariant(QByteArrayLiteral("ABC"));
        // The reader accepts milliseconds although the writer leaves them out.
        QTest::newRow("start with milliseconds")
            << "appStart" << QJsonValue(QStringLiteral("09:30:00.000")) << true << QVariant(QTime(9, 30));
        // Only a JSON bool is taken. The number 1 fails, and the reminder keeps the true it
        // already had.
        QTest::newRow("remind as number") << "remind" << QJsonValue(1) << false << QVariant(true);
    }

    void jsonKeyRules()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = sampleAppointment().toJson().toObject();
        json.insert(key, value);
        // The target starts as the same sample the JSON was made from, so a row that fails shows
        // the old value in "stored".
        Appoint appoint = sampleAppointment();
        QTEST(appoint.fromJson(json), "ok");
        // The row's key picks the member to compare. A row with a new key needs an entry here,
        // otherwise value() gives an invalid variant.
        const QHash<QString, QVariant> members{
            {QStringLiteral("appLength"), int(appoint.appLength())}, {QStringLiteral("appDoc"), int(appoint.appDoc())},
            {QStringLiteral("appId"), appoint.appId()},              {QStringLiteral("appProfile"), appoint.appProfile()},
            {QStringLiteral("appStart"), appoint.appStart()},        {QStringLiteral("remind"), appoint.remind()},
        };
        QTEST(members.value(key), "stored");
    }

    void parametersJsonAddsStreamReplaces()
    {
        Appoint target;
        target.setParameter(QStringLiteral("old"), QStringLiteral("1"));
        const Appoint source = sampleAppointment();
        QVERIFY(target.fromJson(source.toJson()));
        QCOMPARE(target.parameter(QStringLiteral("old")), QStringLiteral("1"));
        QCOMPARE(target.parameter(QStringLiteral("smstype")), QStringLiteral("12"));

        // This variable hides the helper of the same name, so the call below has to name
        // StreamBytes::streamed in full.
        Appoint streamed;
        streamed.setParameter(QStringLiteral("old"), QStringLiteral("1"));
        // The filled object is handed in as the starting value; with a fresh one the loss of "old"
        // would prove nothing.
        streamed = fromStream<Appoint>(StreamBytes::streamed(source), streamed);
        QVERIFY(streamed.parameter(QStringLiteral("old")).isNull());
    }

    // action goes as one byte, smsResult as 16 bits; the slot text does not go at all.
    void streamGolden()
    {
        Appoint appoint(5, QDate(2024, 3, 5), Patient(), 7);
        appoint.setAppStart(QTime(9, 30));
        appoint.setAppClinicId(2);
        appoint.setAppStatusId(10);
        appoint.setAppProfile(QByteArrayLiteral("P"));
        // The low byte of 300 is 44, hex 2c. The -1 set next goes out as ffff and is read back as
        // unsigned, 65535.
        appoint.setAction(300);
        appoint.setSmsResult(-1);
        appoint.setAppSlotText(QStringLiteral("slot"));
        appoint.setParameter(QStringLiteral("smstype"), QStringLiteral("12"));
        appoint.setRemind(true);

        // A null date, a null time and the byte for local time: nine bytes, written here as hex
        // digits.
        const QByteArray nullDateTime = "00000000" "ffffffff" "ff";
        // The id, the Julian day and the start: 9:30 is 34,200,000 ms, hex 0209d9c0. The patient
        // follows in place, before the doctor.
        QByteArray expected = "00000005" "00258ad7" "0209d9c0";
        // the default patient: no optional block
        expected += "00" "0000" "0000" + nullDateTime + nullDateTime + "00000000";
        expected += "ffffffff" "ffffffff" "ffffffff" "00000000" "00" "0000" "01" "00" "00" "00000000" "00";
        expected += "0007"                 // appDoc
                    "ffffffff"             // appComment
                    "0002" "0a" "00" "00"  // clinic, status, reason, type
                    "00000001" "50"        // appProfile
                    "01"                   // appLength
                    "2c"                   // action
                    "0000" + nullDateTime + "0000" + nullDateTime;
        // In the parameters, the count 1 is followed by lengths in bytes: "smstype" has 7
        // characters and takes 14 (0e), "12" takes 4.
        expected += "00"                   // deleteReasonId
                    "ffff"                 // smsResult
                    "00000001" "0000000e" "0073006d00730074007900700065" "00000004" "00310032" // parameters
                    "01";                  // remind
        const QByteArray bytes = streamed(appoint);
        // The expected side is hex text, not bytes, and toHex() gives lower-case digits, so the
        // digits above must be lower case as well.
        QCOMPARE(bytes.toHex(), expected);

        // Loading leaves the slot text of the target as it was: "mine" stays, and a fresh
        // appointment ends with an invalid variant.
        Appoint target;
        target.setAppSlotText(QStringLiteral("mine"));
        const Appoint back = fromStream<Appoint>(bytes, target);
        QCOMPARE(back.action(), 44);
        QCOMPARE(back.smsResult(), 65535);
        QCOMPARE(back.appSlotText(), QVariant(QStringLiteral("mine")));
        QVERIFY(!fromStream<Appoint>(bytes).appSlotText().isValid());
    }

    void streamRoundTrip()
    {
        const Appoint appoint = sampleAppointment();
        QCOMPARE(fromStream<Appoint>(streamed(appoint)), appoint);
    }

    void durationText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0 min";
        QTest::newRow("minutes only") << 45 << "45 min";
        // Once there is a full hour the minutes are shown even when they are 0; below an hour the
        // hours are left out.
        QTest::newRow("whole hour") << 60 << "1 h 0 min";
        QTest::newRow("hours and minutes") << 135 << "2 h 15 min";
        // Division truncates toward zero: -75 / 60 = -1 and -75 % 60 = -15, so both parts carry
        // the sign.
        QTest::newRow("negative") << -75 << "-1 h -15 min";
    }

    void durationText()
    {
        QFETCH(int, minutes);
        QTEST(Appoint::durationText(minutes), "text");
    }

    // The argument is the minutes in one unit of length: 3 * 15 = 45, and 4 * 15 = 60 passes into
    // hours.
    void lengthText()
    {
        Appoint appoint;
        appoint.setAppLength(3);
        QCOMPARE(appoint.lengthText(15), QStringLiteral("45 min"));
        appoint.setAppLength(4);
        QCOMPARE(appoint.lengthText(15), QStringLiteral("1 h 0 min"));
    }

    void parameters()
    {
        Appoint appoint;
        // smsType() gives 0 both when the parameter is absent and when its text is no number, so 0
        // does not tell the two apart.
        QCOMPARE(appoint.smsType(), 0u);
        appoint.setParameter(QStringLiteral("smstype"), QStringLiteral("12"));
        QCOMPARE(appoint.smsType(), 12u);
        appoint.setParameter(QStringLiteral("smstype"), QStringLiteral("x"));
        QCOMPARE(appoint.smsType(), 0u);
        appoint.setParameter(QStringLiteral("smstype"), QString(QLatin1String("")));
        QVERIFY(!appoint.parameters().contains(QStringLiteral("smstype")));
        QVERIFY(appoint.parameter(QStringLiteral("absent")).isNull());

        // This holds before any status is set, so the default status counts as well as 10.
        QVERIFY(appoint.isStatusZeroOrTen());
        appoint.setAppStatusId(10);
        QVERIFY(appoint.isStatusZeroOrTen());
        appoint.setAppStatusId(3);
        QVERIFY(!appoint.isStatusZeroOrTen());
        QCOMPARE(appoint.title(), QStringLiteral("Visiit"));

        // Changing a copy must not reach the original; its comment is still null.
        Appoint copy = appoint;
        copy.setAppComment(QStringLiteral("changed"));
        QVERIFY(appoint.appComment().isNull());
    }

    void listTravelsInVariant()
    {
        const AppointList list{sampleAppointment(), Appoint()};
        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::AppointList"));
        QCOMPARE(back.value<AppointList>(), list);
        QCOMPARE(QByteArray(sampleAppointment().toVariant().typeName()), QByteArrayLiteral("Data::Appoint"));

        QVariant out;
        // The registry is asked for the name without the namespace, while the variant it fills
        // reports the full "Data::AppointList". An empty array is a valid empty list.
        QVERIFY(registryRead(QStringLiteral("AppointList"), QJsonArray(), out));
        QCOMPARE(QByteArray(out.typeName()), QByteArrayLiteral("Data::AppointList"));
        // An object in place of the array fails, and `out` holds an empty list afterwards.
        QVERIFY(!registryRead(QStringLiteral("AppointList"), QJsonObject(), out));
        QVERIFY(out.value<AppointList>().isEmpty());
        QVERIFY(registryRead(QStringLiteral("AppointList"), QJsonArray{sampleAppointment().toJson()}, out));
        QCOMPARE(out.value<AppointList>().at(0), sampleAppointment());
    }
};

QTEST_GUILESS_MAIN(TestAppoint)
#include "tst_appoint.moc"
