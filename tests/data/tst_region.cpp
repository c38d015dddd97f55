// Regions, reminders, diagnosis codes and favourites, salary rows: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/region.h"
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

// Writes the record to JSON and then sets one key, replacing the value if the key is already
// there. The rest of the object stays complete, so a failed read afterwards can only come from the
// altered key.
template <class T>
QJsonObject withKey(const T &record, const char *key, const QJsonValue &value)
{
    QJsonObject json = record.toJson().toObject();
    json.insert(QLatin1String(key), value);
    return json;
}

Region sampleRegion()
{
    Region region;
    region.setId(5);
    region.setCode(370);
    region.setParent(1);
    region.setLevel(2);
    region.setInsuranceId(3);
    region.setName(QStringLiteral("Põlva vald"));
    return region;
}

// The parent is left unset here. Country and code are byte arrays while the name is a QString, so
// the sample carries both kinds of text.
RegionOther sampleRegionOther()
{
    RegionOther region;
    region.setId(9);
    region.setLevel(1);
    region.setCountry(QByteArrayLiteral("LV"));
    region.setCode(QByteArrayLiteral("LV-011"));
    region.setName(QStringLiteral("Ādaži"));
    return region;
}

// The m_dTime stamp is left unset on purpose of reminderTimes, which expects it as empty text in
// the JSON.
Reminder sampleReminder()
{
    Reminder reminder;
    reminder.setReminderId(11);
    reminder.setAppId(-1);
    reminder.setCompleted(1);
    reminder.setImportant(2);
    reminder.setReminderText(QStringLiteral("Helista patsiendile"));
    // The five milliseconds make the fraction visible: the JSON text becomes "09:30:00.005".
    reminder.setReminderTime(QTime(9, 30, 0, 5));
    reminder.setReminderDate(QDate(2024, 3, 5));
    reminder.setCTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    reminder.setAction(8);
    return reminder;
}

// The item is left unset; rhkNullItemIsJsonNull depends on that.
Rhk10 sampleRhk()
{
    Rhk10 rhk;
    rhk.setRhkId(1234);
    rhk.setRhkNumber(QByteArrayLiteral("12345"));
    rhk.setRhkCode(QByteArrayLiteral("K02.1"));
    rhk.setRhkSectionCode(QByteArrayLiteral("K00-K14"));
    rhk.setRhkSubSectionCode(QByteArrayLiteral("K02"));
    rhk.setRhkEst(QStringLiteral("Dentiinikaaries"));
    rhk.setRhkLat(QStringLiteral("Caries dentini"));
    return rhk;
}

// 7.5 has an exact binary form, while 1234.56 and 0.1 do not, so the sample covers both sorts of
// fraction.
Salary sampleSalary()
{
    Salary salary;
    salary.setDoctorId(3);
    salary.setVisitCount(40);
    salary.setVisitTime(2400);
    salary.setDoctorName(QStringLiteral("Dr Tamm"));
    salary.setSpeciality(QByteArrayLiteral("ortodont"));
    salary.setWorkHours(7.5);
    salary.setHKBills(1234.56);
    salary.setCashBills(0.1);
    return salary;
}
} // namespace

class TestRegion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the tests, so the types are registered by the time a
    // variant has to be read back by type name.
    void initTestCase() { registerTypes(); }

    // Numbers too large for their field wrap instead of failing the read: 70000 - 65536 = 4464 for
    // the 16-bit id, and 256 becomes 0 in the 8-bit level. A JSON null is accepted for the name
    // and gives a null string.
    void regionNumbersKeepTheirWidth()
    {
        Region region;
        QVERIFY(region.fromJson(parseValue(R"({"id": 70000, "code": 1, "parent": 2, "level": 256, "insuranceId": 3,
                                          "name": null})")));
        QCOMPARE(region.id(), 4464);
        QCOMPARE(region.level(), quint8(0));
        QVERIFY(region.name().isNull());
    }

    // The name comes before the parent.
    void regionGoldenBytes()
    {
        // Each field gets a different value, so two fields written in the wrong order would change
        // the bytes. The setters run in another order than the stream, which has no effect on the
        // result.
        Region region;
        region.setId(0x0102);
        region.setCode(0x0304);
        region.setName(QStringLiteral("N"));
        region.setParent(0x0506);
        region.setLevel(7);
        region.setInsuranceId(8);
        // The name is a four-byte length counted in bytes, then big-endian UTF-16: "N" gives
        // length 2 and 004e. The level and insurance id take one byte each, the other numbers two.
        QCOMPARE(streamed(region).toHex(), QByteArray::fromHex("0102" "0304" "00000002" "004e" "0506" "07" "08").toHex());
    }

    // The level comes last, after the codes and the name.
    void regionOtherGoldenBytes()
    {
        RegionOther region;
        region.setId(0x0102);
        region.setLevel(9);
        region.setCountry(QByteArrayLiteral("EE"));
        region.setCode(QByteArrayLiteral("C"));
        region.setName(QStringLiteral("N"));
        // Byte arrays are a four-byte length and the raw bytes, so "EE" and the UTF-16 "N" both
        // have length 2. The unset parent is written as the length ffffffff, which keeps null
        // apart from an empty value of length 0.
        const QByteArray expected = QByteArray::fromHex(
            "0102"               // id
            "00000002" "4545"    // country
            "00000001" "43"      // code
            "00000002" "004e"    // name
            "ffffffff"           // parent, null
            "09");               // level
        QCOMPARE(streamed(region).toHex(), expected.toHex());
    }

    // A number where text is expected makes fromJson return false, and the field keeps its earlier
    // "LV" instead of being cleared.
    void regionOtherWrongKindKeepsField()
    {
        RegionOther region = sampleRegionOther();
        QVERIFY(!region.fromJson(withKey(region, "country", 5)));
        QCOMPARE(region.country(), QByteArrayLiteral("LV"));
    }

    // 300 is 0x12c, and the stream keeps just the low byte, 0x2c or 44. The action is the last
    // field written, so right(1) picks it out. JSON has no such limit and brings back 300.
    void reminderActionIsOneByteOnTheStream()
    {
        Reminder reminder = sampleReminder();
        reminder.setAction(300);
        QCOMPARE(streamed(reminder).right(1), QByteArray::fromHex("2c"));
        QCOMPARE(streamRoundTrip(reminder).action(), 44);
        Reminder back;
        QVERIFY(back.fromJson(reminder.toJson()));
        QCOMPARE(back.action(), 300);
    }

    // A JSON boolean is not taken for a number: the read fails and the sample's 1 stays. The title
    // is a fixed Estonian word, not the reminder's own text, and id() gives the reminder id.
    void reminderCompletedIsANumber()
    {
        Reminder reminder = sampleReminder();
        QVERIFY(!reminder.fromJson(withKey(reminder, "m_completed", true)));
        QCOMPARE(reminder.completed(), 1);
        QCOMPARE(reminder.title(), QStringLiteral("Meeldetuletus"));
        QCOMPARE(reminder.id(), 11);
    }

    void reminderTimes()
    {
        const QJsonObject json = sampleReminder().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_reminderTime")), QJsonValue(QStringLiteral("09:30:00.005")));
        QCOMPARE(json.value(QLatin1String("m_reminderDate")), QJsonValue(QStringLiteral("05.03.2024")));
        // An unset date-time is written as an empty string. A missing key would give an undefined
        // value and fail this comparison, so the key has to be present.
        QCOMPARE(json.value(QLatin1String("m_dTime")), QJsonValue(QString()));
        Reminder back;
        // Empty text is a valid way to say "no time": the read succeeds and leaves an invalid
        // QTime.
        QVERIFY(back.fromJson(withKey(back, "m_reminderTime", QString())));
        QVERIFY(!back.reminderTime().isValid());
    }

    void rhkNullItemIsJsonNull()
    {
        const QJsonObject json = sampleRhk().toJson().toObject();
        // isNull() is false for a missing key, so this also proves that the key is written. The
        // unset item is JSON null, unlike an unset date-time in a reminder, which is empty text.
        QVERIFY(json.value(QLatin1String("m_rhkItem")).isNull());
        QCOMPARE(json.value(QLatin1String("m_rhkCode")), QJsonValue(QStringLiteral("K02.1")));
    }

    void favorite()
    {
        const RhkFavorite favorite(1234, 1);
        QCOMPARE(favorite.id(), 1234);
        QCOMPARE(favorite.title(), QStringLiteral("Lemmik"));
        // Both numbers take four bytes, the id first: 1234 is 0x4d2. The expected value is plain
        // hex text, in lower case because toHex() writes it so.
        QCOMPARE(streamed(favorite).toHex(), QByteArray("000004d200000001"));
        QCOMPARE(favorite.toJson().toObject(), parseValue(R"({"m_rhkId": 1234, "m_value": 1})").toObject());
    }

    void salaryKeepsFractions()
    {
        const Salary salary = sampleSalary();
        // A salary row has no id of its own; id() gives the doctor's.
        QCOMPARE(salary.id(), 3);
        Salary back;
        QVERIFY(back.fromJson(salary.toJson()));
        QCOMPARE(back.workHours(), 7.5);
        QCOMPARE(back.HKBills(), 1234.56);
        QCOMPARE(streamRoundTrip(salary).workHours(), 7.5);
        // A fraction in a whole-number field is neither rounded nor refused: the read succeeds and
        // stores 0. Since back held 40 from the earlier read, the 0 shows that the field was
        // really overwritten.
        QVERIFY(back.fromJson(withKey(salary, "m_visitCount", 2.5)));
        QCOMPARE(back.visitCount(), 0u);
    }

    // Every record comes back equal from the stream and from JSON, and travels inside a variant.
    void roundTrips_data()
    {
        // Some lists pair a filled record with a default one, so unset fields are covered too and
        // a reader that takes too many or too few bytes for one record would spoil the next.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Region") << QVariant::fromValue(sampleRegion());
        QTest::newRow("RegionList") << QVariant::fromValue(RegionList{sampleRegion(), Region()});
        QTest::newRow("RegionOther") << QVariant::fromValue(sampleRegionOther());
        QTest::newRow("RegionOtherList") << QVariant::fromValue(RegionOtherList{sampleRegionOther()});
        QTest::newRow("Reminder") << QVariant::fromValue(sampleReminder());
        QTest::newRow("ReminderList") << QVariant::fromValue(ReminderList{sampleReminder(), Reminder()});
        QTest::newRow("Rhk10") << QVariant::fromValue(sampleRhk());
        QTest::newRow("Rhk10List") << QVariant::fromValue(Rhk10List{sampleRhk()});
        QTest::newRow("RhkFavorite") << QVariant::fromValue(RhkFavorite(7, 0));
        QTest::newRow("RhkFavoritesList") << QVariant::fromValue(RhkFavoritesList{RhkFavorite(7, 1)});
        QTest::newRow("Salary") << QVariant::fromValue(sampleSalary());
        QTest::newRow("SalaryList") << QVariant::fromValue(SalaryList{sampleSalary(), Salary()});
    }

    // The record is handed on as a bare QVariant, so the shared helper has only the run-time type
    // to go by.
    void roundTrips()
    {
        QFETCH(QVariant, value);
        RecordTest::travelsAsTypedJson(value);
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc file has to be included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRegion)
#include "tst_region.moc"
