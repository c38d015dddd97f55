// Calendar rooms, cash desks, countries and export options: JSON rules and stream forms.

#include "data/core/registry.h"
#include "data/records/calendarroom.h"
#include "data/records/cashdesk.h"
#include "data/records/country.h"
#include "data/records/exportoption.h"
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

// Turns JSON text into a record for any type with a default constructor and fromJson. A fixture
// that does not read ends the program, because a function that returns a value cannot use QVERIFY.
template <class T>
T fromJsonText(const char *json)
{
    T record;
    if (!record.fromJson(parseObject(json)))
        qFatal("fixture does not read: %s", json);
    return record;
}

// Covers the less usual values together: milliseconds in the times, an empty dTime for a null date
// and time, a dash outside ASCII in the text, and a parameter whose value is null.
const char *const roomJson = R"({"id": 11, "userId": 12, "clinicId": 13, "cBy": 14, "cTime": "05.03.2024 14:07:09.250",
    "dBy": 0, "dTime": "", "date": "05.03.2024", "startTime": "08:30:00.250", "endTime": "16:00:00",
    "text": "Kabinet 2 – röntgen", "parameters": {"b": "2", "a": null}})";

CalendarRoom sampleRoom() { return fromJsonText<CalendarRoom>(roomJson); }
CashDesk sampleDesk() { return fromJsonText<CashDesk>(R"({"clinic": 3000000, "id": 2, "name": "Kassa 2"})"); }
} // namespace

class TestReferenceRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // A fresh record has null texts, dates and times, not empty or current ones. The list's title
    // is the same as that of a single room.
    void defaults()
    {
        const CalendarRoom room;
        QCOMPARE(room.id(), 0);
        QVERIFY(room.cTime().isNull());
        QVERIFY(room.date().isNull());
        QVERIFY(room.startTime().isNull());
        QVERIFY(room.text().isNull());
        QVERIFY(room.parameters().isEmpty());
        QCOMPARE(room.title(), QStringLiteral("Ruum"));
        QCOMPARE(CalendarRoomList().title(), QStringLiteral("Ruum"));

        const CashDesk desk;
        QCOMPARE(desk.id(), 0);
        QCOMPARE(desk.clinic(), 0u);
        QVERIFY(desk.name().isNull());
        QCOMPARE(desk.title(), QStringLiteral("class Data::CashDesk"));

        const Country country;
        QCOMPARE(country.id(), 0);
        QVERIFY(country.m_name.isNull() && country.m_code.isNull() && country.m_code2.isNull());
        QVERIFY(!country.m_el);
        const Country estonia(233, QStringLiteral("Eesti"), "EST", true, "EE");
        QCOMPARE(estonia.m_code2, QByteArrayLiteral("EE"));
        QVERIFY(estonia.m_el);

        const ExportOption option;
        QVERIFY(option.m_type.isNull() && option.m_zuvelo.isNull() && option.m_other.isNull());
    }

    void roomRoundTrips()
    {
        const CalendarRoom room = sampleRoom();
        QCOMPARE(room.startTime(), QTime(8, 30, 0, 250));
        QCOMPARE(room.parameters().value(QStringLiteral("b")), QStringLiteral("2"));
        // The default room tests that null members survive, the sample that filled ones do. Each
        // goes through JSON and through the stream.
        for (const CalendarRoom &r : {CalendarRoom(), room}) {
            CalendarRoom back;
            QVERIFY(back.fromJson(r.toJson()));
            QCOMPARE(back, r);
            QCOMPARE(fromStream<CalendarRoom>(streamed(r)), r);
        }
    }

    void otherRoundTrips()
    {
        const CashDesk desk = sampleDesk();
        CashDesk deskBack;
        QVERIFY(deskBack.fromJson(desk.toJson()));
        QCOMPARE(deskBack, desk);
        QCOMPARE(fromStream<CashDesk>(streamed(desk)), desk);

        const Country country(233, QStringLiteral("Eesti"), "EST", true, "EE");
        Country countryBack;
        QVERIFY(countryBack.fromJson(country.toJson()));
        QCOMPARE(countryBack, country);
        QCOMPARE(fromStream<Country>(streamed(country)), country);

        ExportOption option;
        option.m_type = "visitType";
        option.m_zuvelo = QStringLiteral("Läbivaatus");
        // Empty on purpose, and not null. QString's == treats the two as equal, so the separate
        // isNull() check below is what proves that JSON kept the difference.
        option.m_other = QString(QLatin1String(""));
        ExportOption optionBack;
        QVERIFY(optionBack.fromJson(option.toJson()));
        QCOMPARE(optionBack, option);
        QVERIFY(!optionBack.m_other.isNull());
        QCOMPARE(fromStream<ExportOption>(streamed(option)), option);
    }

    // Each row serves in both directions: the text is read into the time and must come out again
    // unchanged. Milliseconds are written when there are some and left out for whole seconds, and
    // a null time is an empty string.
    void timeText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("with milliseconds") << QTime(8, 30, 0, 250) << "08:30:00.250";
        QTest::newRow("whole seconds") << QTime(8, 30) << "08:30:00";
        QTest::newRow("null") << QTime() << "";
    }

    void timeText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        // Only startTime is replaced in otherwise valid JSON, so a failure can be traced to that
        // text.
        QJsonObject json = CalendarRoom().toJson().toObject();
        json.insert(QLatin1String("startTime"), text);
        CalendarRoom room;
        QVERIFY(room.fromJson(json));
        QCOMPARE(room.startTime(), time);
        QCOMPARE(room.toJson().toObject().value(QLatin1String("startTime")), QJsonValue(text));
    }

    void roomDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        QTest::newRow("valid") << "05.03.2024" << true << QDate(2024, 3, 5);
        QTest::newRow("31 February") << "31.02.2024" << false << QDate();
        QTest::newRow("empty") << "" << true << QDate();
    }

    void roomDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        // Based on the filled sample, so that the text check at the end has something to find.
        QJsonObject json = sampleRoom().toJson().toObject();
        json.insert(QLatin1String("date"), text);
        CalendarRoom room;
        QCOMPARE(room.fromJson(json), ok);
        QCOMPARE(room.date(), date);
        // Holds for the 31 February row too: a bad date makes fromJson return false and leaves the
        // date null, but the room's text is still read. A false result therefore does not mean an
        // untouched record.
        QCOMPARE(room.text(), sampleRoom().text());
    }

    // The id keeps its low sixteen bits: 70000 - 65536 = 4464. The read still succeeds, and the
    // JSON written afterwards has 4464, so the original number is gone.
    void deskIdLowBits()
    {
        const CashDesk desk = fromJsonText<CashDesk>(R"({"clinic": 1, "id": 70000, "name": null})");
        QCOMPARE(desk.id(), 4464);
        QCOMPARE(desk.toJson().toObject().value(QLatin1String("id")), QJsonValue(4464));
    }

    // The id first and the clinic last, unlike JSON.
    void deskGoldenBytes()
    {
        QByteArray expected = QByteArray::fromHex("0002");                              // id
        // The length is in bytes: seven UTF-16 characters of two bytes each make 14, or 0x0e.
        expected += QByteArray::fromHex("0000000e" "004b006100730073006100200032"); // "Kassa 2"
        expected += QByteArray::fromHex("002dc6c0");                                // clinic 3000000
        QCOMPARE(streamed(sampleDesk()).toHex(), expected.toHex());
        // The fixed bytes are read back as well, so a matching change to both writer and reader
        // cannot slip through.
        QCOMPARE(fromStream<CashDesk>(expected), sampleDesk());
    }

    // Member order, with the map from its greatest key down.
    void roomGoldenBytes()
    {
        CalendarRoom room = fromJsonText<CalendarRoom>(R"({"id": 1, "userId": 2, "clinicId": 3, "cBy": 4, "cTime": "",
            "dBy": 5, "dTime": "", "date": "05.03.2024", "startTime": "08:30:00.250", "endTime": "", "text": null,
            "parameters": {"a": "x", "b": "y"}})");
        const QByteArray nullDateTime = QByteArray::fromHex("00000000" "ffffffff" "ff");
        // The five numbers come first, dBy among them, and the two date-times follow together. In
        // the JSON text above, cTime stands between cBy and dBy.
        QByteArray expected = QByteArray::fromHex("00000001" "00000002" "00000003" "00000004" "00000005");
        expected += nullDateTime + nullDateTime;
        expected += QByteArray::fromHex("00258ad7");          // 5.3.2024, Julian day 2460375
        // A time is its milliseconds since midnight: 8.5 hours are 30600000, plus 250 gives
        // 30600250, which is 0x01d2ec3a.
        expected += QByteArray::fromHex("01d2ec3a" "ffffffff"); // 08:30:00.250, null end
        expected += QByteArray::fromHex("ffffffff");          // null text
        // The entry count 2, then "b" with "y" and "a" with "x", each text preceded by its length
        // in bytes.
        expected += QByteArray::fromHex("00000002" "00000002" "0062" "00000002" "0079" "00000002" "0061" "00000002" "0078");
        QCOMPARE(streamed(room).toHex(), expected.toHex());
        QCOMPARE(fromStream<CalendarRoom>(expected), room);
    }

    // The number 1 is not accepted for the flag. The read returns false and the flag keeps its
    // earlier value, unlike a bad room date, which is cleared. The name in the same JSON is still
    // taken over.
    void countryFlagOnlyFromBoolean()
    {
        Country country(233, QStringLiteral("Eesti"), "EST", true, "EE");
        QJsonObject json = country.toJson().toObject();
        json.insert(QLatin1String("m_el"), 1);
        json.insert(QLatin1String("m_name"), QStringLiteral("Estonia"));
        QVERIFY(!country.fromJson(json));
        QVERIFY(country.m_el);
        QCOMPARE(country.m_name, QStringLiteral("Estonia"));
    }

    // Reading adds to the list and does not clear it, so a caller who wants just the array's rooms
    // must start with an empty list. The one room present plus two elements make 3. The 5 is not
    // an object: it makes the result false but still leaves a default room in its place.
    void roomListJsonAppends()
    {
        CalendarRoomList list{sampleRoom()};
        QVERIFY(!list.fromJson(QJsonArray{sampleRoom().toJson(), 5}));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(2), CalendarRoom());
        // Something other than an array is refused and adds nothing.
        QVERIFY(!list.fromJson(QJsonObject()));
        QCOMPARE(list.size(), 3);
    }

    // The lists are held as QVariant, so one test body can serve four different types. The names
    // are part of the stream format and must not change with the C++ types.
    void listsTravelUnderTheirNames_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("rooms") << QVariant::fromValue(CalendarRoomList{sampleRoom(), CalendarRoom()})
                               << QByteArray("Data::CalendarRoomList");
        QTest::newRow("desks") << QVariant::fromValue(CashDeskList{sampleDesk()}) << QByteArray("Data::CashDeskList");
        QTest::newRow("countries") << QVariant::fromValue(CountryList{Country(233, QStringLiteral("Eesti"), "EST", true, "EE")})
                                   << QByteArray("Data::CountryList");
        QTest::newRow("export options") << QVariant::fromValue(ExportOptionList{ExportOption()})
                                        << QByteArray("Data::ExportOptionList");
    }

    void listsTravelUnderTheirNames()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, name);
        QCOMPARE(QByteArray(value.typeName()), name);
        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(value));
        QCOMPARE(QByteArray(back.typeName()), name);
        // The body does not know the list type, so it compares the serialized images of both
        // values instead of the lists.
        QCOMPARE(serializer.image(back), serializer.image(value));
    }
};

QTEST_GUILESS_MAIN(TestReferenceRecords)
#include "tst_referencerecords.moc"
