// Work schedules: the four records and their lists in JSON and in the stream.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/workschedule.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;
using namespace StreamBytes;

namespace {
using RecordTest::parseObject;

StringMap params(const QString &key, const QString &value)
{
    StringMap map;
    map.insert(key, value);
    return map;
}

// Fills every member the tests compare with a value unlike its default, so a member lost on the
// way makes the copies differ.
WorkScheduleItem sampleItem()
{
    WorkScheduleItem item;
    // Above 2147483647, the largest signed 32-bit value; a test that goes through JSON first sets
    // a smaller id.
    item.setId(4000000000u);
    item.setType(WorkScheduleItem::WorkWeb);
    item.setClinicId(3);
    // The largest value that fits in 16 unsigned bits.
    item.setUserId(65535);
    // The item keeps its week day as bytes, whereas the time slot below takes a number.
    item.setWeekDay(QByteArrayLiteral("3"));
    item.setDate(QDate(2024, 3, 5));
    item.setTime(QTime(8, 30, 0, 250));
    item.setText(QStringLiteral("Lõuna"));
    item.setParameters(params(QStringLiteral("k"), QStringLiteral("v")));
    return item;
}

// The deletion time is left unset while the deleting user is 8, so the stream test sees an empty
// date-time next to a filled user id.
WorkScheduleProfile sampleProfile()
{
    WorkScheduleProfile profile;
    profile.setId(11);
    profile.setCBy(7);
    profile.setDBy(8);
    profile.setDoctor(6);
    profile.setClinic(5);
    profile.setFrom(QDate(2024, 3, 5));
    profile.setTo(QDate(2024, 12, 31));
    profile.setCTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // Even days and the default pattern keep their default of true; with this one off, the three
    // flags travel as 1, 0, 1.
    profile.setOddDays(false);
    profile.setPattern(QStringLiteral("<workschedule/>"));
    profile.setMultidoc({3, 4});
    profile.setParameter(QStringLiteral("desc"), QStringLiteral("Suvi"));
    return profile;
}

// FirstAid has the value 4, which the stream test expects as one byte. One text member between the
// description and the room is left unset and travels as a null text.
WorkScheduleTimeSlot sampleSlot()
{
    WorkScheduleTimeSlot slot;
    slot.setId(21);
    slot.setSlotType(WorkScheduleTimeSlot::FirstAid);
    slot.setClinicId(2);
    slot.setUserId(9);
    slot.setDoubleBooking(1);
    slot.setWeekDay(0);
    slot.setSlotDate(QDate(2024, 3, 5));
    slot.setSlotStartTime(QTime(8, 0));
    slot.setSlotEndTime(QTime(12, 0));
    slot.setSlotDesc(QStringLiteral("Hommik"));
    slot.setSlotRoom(QStringLiteral("2"));
    slot.setParameters(params(QStringLiteral("a"), QStringLiteral("b")));
    return slot;
}

// As in the profile, the deletion has a user but no time.
WorkScheduleTimeSlotNote sampleNote()
{
    WorkScheduleTimeSlotNote note;
    note.setId(31);
    note.setClinicId(2);
    note.setUserId(9);
    note.setSlotDate(QDate(2024, 3, 5));
    note.setSlotStartTime(QTime(9, 0));
    note.setSlotEndTime(QTime(9, 30));
    note.setNote(QStringLiteral("Koosolek"));
    note.setParameters(params(QStringLiteral("c"), QStringLiteral("d")));
    note.setCBy(4);
    note.setCTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    note.setDBy(5);
    return note;
}

// Goes through real JSON text and not just through the object, so number and text formatting are
// covered too. The parser's result is passed out through ok, which must not be null.
template <class T>
T jsonRoundTrip(const T &value, bool *ok)
{
    // Reading starts from a default record, so a member that the JSON does not carry keeps its
    // default and fails the caller's comparison.
    T back;
    *ok = back.fromJson(QJsonDocument::fromJson(QJsonDocument(value.toJson().toObject()).toJson()).object());
    return back;
}
} // namespace

class TestWorkSchedule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void roundTrips()
    {
        bool ok = false;
        // The item's id is above the signed range, so it is checked through the stream only.
        WorkScheduleItem item = sampleItem();
        QCOMPARE(streamRoundTrip(item), item);
        // A small id replaces the large one before the JSON pass.
        item.setId(12);
        QCOMPARE(jsonRoundTrip(item, &ok), item);
        QVERIFY(ok);

        // The profile takes the JSON way alone here: its doctor list is not part of the stream, so
        // a streamed copy would not equal the original.
        const WorkScheduleProfile profile = sampleProfile();
        QCOMPARE(jsonRoundTrip(profile, &ok), profile);
        QVERIFY(ok);

        const WorkScheduleTimeSlot slot = sampleSlot();
        QCOMPARE(streamRoundTrip(slot), slot);
        QCOMPARE(jsonRoundTrip(slot, &ok), slot);
        QVERIFY(ok);

        const WorkScheduleTimeSlotNote note = sampleNote();
        QCOMPARE(streamRoundTrip(note), note);
        QCOMPARE(jsonRoundTrip(note, &ok), note);
        QVERIFY(ok);
    }

    // A new profile applies on even and odd days and uses the default pattern; code that wants
    // less has to switch these off.
    void defaultProfileDaysAndPatternAreOn()
    {
        const QJsonObject json = WorkScheduleProfile().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_evenDays")), QJsonValue(true));
        QCOMPARE(json.value(QLatin1String("m_oddDays")), QJsonValue(true));
        QCOMPARE(json.value(QLatin1String("m_defaultPattern")), QJsonValue(true));
    }

    // id, clinic, doctor, the dates, the three flags, then the creation before the deletion
    // stamps, the pattern and the parameters; the doctor list has no place.
    void profileStreamBytes()
    {
        QByteArray expected = u32(11) + u32(5) + u32(6);
        expected += date(QDate(2024, 3, 5)) + date(QDate(2024, 12, 31));
        expected += u8(1) + u8(0) + u8(1);
        // The two stamps mirror each other: the creation is time then user 7, the deletion user 8
        // then time. Swapping either pair would shift what the receiver reads.
        expected += localDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))) + u32(7);
        // The last three values are the stream form of an unset date-time, nine bytes in all.
        expected += u32(8) + u32(0) + u32(0xFFFFFFFF) + u8(0xFF);
        // The pattern travels as a variant holding a text, unlike the plain texts of the slot and
        // the note.
        expected += textVariant(QStringLiteral("<workschedule/>"));
        expected += textMap({{QStringLiteral("desc"), QStringLiteral("Suvi")}});
        // Hex on both sides shows each byte as two digits, so a mismatch can be located by its
        // offset.
        QCOMPARE(streamed(sampleProfile()).toHex(), expected.toHex());
    }

    void profileMultidocStaysOffTheStream()
    {
        WorkScheduleProfile profile = sampleProfile();
        const WorkScheduleProfile back = streamRoundTrip(profile);
        QVERIFY(back.multidoc().isEmpty());
        // With the list cleared on the original as well, the whole-record comparison covers the
        // remaining members.
        profile.setMultidoc({});
        QCOMPARE(back, profile);

        // Loading into a record that already has a doctor list leaves that list as it was: 8
        // stays, and neither 3 nor 4 from the sample appears.
        WorkScheduleProfile kept;
        kept.setMultidoc({8});
        QCOMPARE(load(streamed(sampleProfile()), kept), QDataStream::Ok);
        QCOMPARE(kept.multidoc(), QList<qint32>{8});
    }

    void profileMultidocJson()
    {
        WorkScheduleProfile profile;
        profile.setMultidoc({1});
        QJsonObject json = sampleProfile().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_multidoc")), QJsonValue(QJsonArray{3, 4}));

        // Reading appends to the list already there: 1 is kept, 2 is added, and "x", which is no
        // number, adds 0 and makes the result false. The other keys are still read, as the
        // description shows.
        json.insert(QLatin1String("m_multidoc"), QJsonArray{2, QStringLiteral("x")});
        QVERIFY(!profile.fromJson(json));
        QCOMPARE(profile.multidoc(), (QList<qint32>{1, 2, 0}));
        QCOMPARE(profile.parameter(QStringLiteral("desc")), QStringLiteral("Suvi"));
    }

    // The setter must give the copy its own data before writing; otherwise switching off the
    // copy's even days would change the original too.
    void profileCopiesShareUntilChanged()
    {
        const WorkScheduleProfile original = sampleProfile();
        WorkScheduleProfile copy = original;
        copy.setEvenDays(false);
        QVERIFY(original.evenDays());
        QVERIFY(!copy.evenDays());
    }

    // Against the member order, the double booking travels after the times.
    void slotStreamBytes()
    {
        // The type takes one byte and clinic, user and week day two each, after a four-byte id.
        QByteArray expected = u32(21) + u8(4) + u16(2) + u16(9) + u16(0);
        expected += date(QDate(2024, 3, 5)) + time(QTime(8, 0)) + time(QTime(12, 0));
        expected += u16(1) + text(QStringLiteral("Hommik")) + text(QString()) + text(QStringLiteral("2"));
        expected += textMap({{QStringLiteral("a"), QStringLiteral("b")}});
        QCOMPARE(streamed(sampleSlot()).toHex(), expected.toHex());
    }

    // The user stamps travel each next to its time, and the parameters last.
    void noteStreamBytes()
    {
        QByteArray expected = u32(31) + u16(2) + u16(9);
        expected += date(QDate(2024, 3, 5)) + time(QTime(9, 0)) + time(QTime(9, 30));
        expected += text(QStringLiteral("Koosolek"));
        // Both stamps of a note put the user before the time and use 16-bit user ids, where the
        // profile uses 32-bit ones.
        expected += u16(4) + localDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        expected += u16(5) + u32(0) + u32(0xFFFFFFFF) + u8(0xFF);
        expected += textMap({{QStringLiteral("c"), QStringLiteral("d")}});
        QCOMPARE(streamed(sampleNote()).toHex(), expected.toHex());
    }

    void typeAboveByteKeptOnlyInJson()
    {
        WorkScheduleItem item;
        item.setType(WorkScheduleItem::Types(300));
        // The stream keeps the low byte of the type: 300 - 256 = 44. JSON writes the whole number
        // and returns 300.
        QCOMPARE(int(streamRoundTrip(item).type()), 44);
        bool ok = false;
        QCOMPARE(int(jsonRoundTrip(item, &ok).type()), 300);
        QVERIFY(ok);

        WorkScheduleTimeSlot slot;
        slot.setSlotType(WorkScheduleTimeSlot::SlotTypes(300));
        QCOMPARE(int(streamRoundTrip(slot).slotType()), 44);
        QCOMPARE(int(jsonRoundTrip(slot, &ok).slotType()), 300);
    }

    void itemJsonForms()
    {
        WorkScheduleItem item;
        // The explicit length 4 keeps the bytes behind the zero byte in the member; the JSON text
        // ends before it and is just "3".
        item.setWeekDay(QByteArray("3\0xy", 4));
        item.setTime(QTime(8, 30));
        QJsonObject json = item.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_weekDay")), QJsonValue(QStringLiteral("3")));
        QCOMPARE(json.value(QLatin1String("m_time")), QJsonValue(QStringLiteral("08:30:00")));
        // Unset dates and times become an empty text, while an unset text becomes null, so a
        // reader of the JSON meets two forms of "no value".
        QCOMPARE(json.value(QLatin1String("m_date")), QJsonValue(QString()));
        QVERIFY(json.value(QLatin1String("m_text")).isNull());

        // Milliseconds are written just when they are not zero: 08:30:00 before, 08:30:00.250 now.
        item.setTime(QTime(8, 30, 0, 250));
        QCOMPARE(item.toJson().toObject().value(QLatin1String("m_time")), QJsonValue(QStringLiteral("08:30:00.250")));
        item.setTime(QTime());
        QCOMPARE(item.toJson().toObject().value(QLatin1String("m_time")), QJsonValue(QString()));
    }

    void slotMissingKeysKeepMembers()
    {
        WorkScheduleTimeSlot slot = sampleSlot();
        // The result is false, yet the keys found are applied. The clinic id wraps to 16 bits:
        // 70000 - 65536 = 4464. Callers that need all or nothing must read into a copy.
        QVERIFY(!slot.fromJson(parseObject(R"({"m_id": 5, "m_clinicId": 70000})")));
        QCOMPARE(slot.id(), 5);
        QCOMPARE(slot.clinicId(), quint16(4464));
        WorkScheduleTimeSlot expected = sampleSlot();
        expected.setId(5);
        expected.setClinicId(4464);
        QCOMPARE(slot, expected);
        QVERIFY(!slot.fromJson(QJsonArray()));
    }

    void workingSlotTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("working");
        // Ten rows cover the neighbours of the working types 2, 4 and 7 as well, so a widened
        // range would be noticed.
        for (int type = 0; type <= 9; ++type)
            QTest::addRow("%d", type) << type << (type == 2 || type == 4 || type == 7);
    }

    void workingSlotTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, working);
        QCOMPARE(WorkScheduleTimeSlot::isWorkingSlotType(type), working);
    }

    void slotListIds()
    {
        QVERIFY(WorkScheduleTimeSlotList().ids().isEmpty());
        WorkScheduleTimeSlot big;
        // Checks that ids are turned into text as unsigned numbers; as a signed int this one would
        // read -294967296.
        big.setId(4000000000u);
        const WorkScheduleTimeSlotList list{sampleSlot(), big};
        QCOMPARE(list.ids(), (QStringList{QStringLiteral("21"), QStringLiteral("4000000000")}));
    }

    void listsKeepFailedElements()
    {
        WorkScheduleTimeSlotNoteList list{sampleNote()};
        // A list appends what it reads: one note was there, two are added, which makes three. The
        // second has nothing but an id, so the call returns false, but the element stays in the
        // list.
        QVERIFY(!list.fromJson(QJsonArray{sampleNote().toJson(), QJsonObject{{QStringLiteral("m_id"), 2}}}));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(2).id(), 2);
        // An object in place of an array is refused before anything is added.
        QVERIFY(!list.fromJson(QJsonObject()));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.toJsonBytes(QJsonDocument::Compact), QByteArrayLiteral("{}"));
    }

    void typedNamesAndVariants()
    {
        QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<WorkScheduleItem::Types>())),
                 QByteArrayLiteral("Data::WorkScheduleItem::Types"));
        QCOMPARE(WorkScheduleItemList().title(), QStringLiteral("Töögraafikud"));
        QCOMPARE(WorkScheduleProfile().title(), QStringLiteral("Profiil"));

        const QVariant items = QVariant::fromValue(WorkScheduleItemList{sampleItem(), WorkScheduleItem()});
        const QVariant profiles = QVariant::fromValue(WorkScheduleProfileList{sampleProfile()});
        const QVariant notes = QVariant::fromValue(WorkScheduleTimeSlotNoteList{sampleNote()});
        // Checks that each list type comes back under its own type; contents are compared
        // separately below.
        for (const QVariant &value : {items, profiles, notes}) {
            QVariant back;
            QVERIFY(jsonToVariant(Data::toJson(value, TypedJson), back));
            QCOMPARE(back.userType(), value.userType());
        }

        QVariant back;
        // The profile list is compared in full, doctor list included, because JSON carries that
        // member.
        QVERIFY(jsonToVariant(Data::toJson(profiles, TypedJson), back));
        QCOMPARE(back.value<WorkScheduleProfileList>(), WorkScheduleProfileList{sampleProfile()});

        // In a variant, as the link sends it: the registered name and the list's stream form.
        const QByteArray wire = streamed(items);
        // QDataStream writes the name of a custom type in front of its value, so the receiver must
        // have registered the same name. Renaming the type would break the exchange.
        QVERIFY(wire.contains("Data::WorkScheduleItemList"));
        QCOMPARE(fromStream<QVariant>(wire).value<WorkScheduleItemList>(), items.value<WorkScheduleItemList>());
    }
};

QTEST_GUILESS_MAIN(TestWorkSchedule)
#include "tst_workschedule.moc"
