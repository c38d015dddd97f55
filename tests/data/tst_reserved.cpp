// Reservations: JSON and stream forms, the chosen codes, the list's status texts and the
// expiry rules.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/reserved.h"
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

// The stamps and the number come only from the server, that is, from JSON.
Reserved sampleReserved()
{
    Reserved reserved;
    // The result is not checked: an object that lacks keys such as m_parameters counts as a failed
    // read, yet the fields it does hold are filled in. The setters below supply the rest.
    reserved.fromJson(parseObject(R"({"m_reservid": 77, "m_cby": 4, "m_ctime": "05.03.2024 14:07:09",
                                "m_dby": 5, "m_dtime": "06.03.2024 08:00:00.250"})"));
    reserved.setPatientID(1234);
    reserved.setExpiresInMin(120);
    reserved.setFirstExpiresEpoch(1700000000);
    reserved.setStatus(Reserved::Active);
    // One slot mixes a number, a text, a date and a time in a nested variant map, so the round
    // trips cover values of several kinds.
    QVariantMap slot;
    slot.insert(QStringLiteral("appID"), 5);
    slot.insert(QStringLiteral("doctor"), QStringLiteral("Jüri Hammas"));
    slot.insert(QStringLiteral("slotDate"), QDate(2024, 3, 7));
    slot.insert(QStringLiteral("slotTime"), QTime(8, 30));
    reserved.setAppList({{QStringLiteral("0"), slot}});
    // The codes are given out of order on purpose; the map sorts them by key, so A10 comes before
    // B20. Setting them also fills the "codes" parameter.
    reserved.setSelectedCodes({{QStringLiteral("B20"), QStringLiteral("Täidis")},
                               {QStringLiteral("A10"), QStringLiteral("Läbivaatus")}});
    reserved.setParameter(QStringLiteral("sum"), QStringLiteral("12.50"));
    return reserved;
}

// Builds a reservation from the two values that the status texts and expiry rules turn on. An
// epoch of 0 means that no expiry moment has been set yet.
Reserved withStatus(int status, qint64 epoch)
{
    Reserved reserved;
    reserved.setStatus(status);
    reserved.setFirstExpiresEpoch(epoch);
    return reserved;
}
} // namespace

class TestReserved : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // Sends the same reservation through JSON text, the plain stream, typed JSON and a streamed
    // variant. The list adds a default record, so unset times and empty maps make the trip as
    // well.
    void roundTrips()
    {
        const Reserved reserved = sampleReserved();
        QCOMPARE(reserved.id(), 77);
        Reserved back;
        QVERIFY(back.fromJson(QJsonDocument::fromJson(reserved.toJsonBytes()).object()));
        QCOMPARE(back, reserved);
        QCOMPARE(streamRoundTrip(reserved), reserved);

        const ReservedList list{reserved, Reserved()};
        QVariant typed;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(list), TypedJson), typed));
        QCOMPARE(typed.value<ReservedList>(), list);
        QCOMPARE(fromStream<QVariant>(streamed(QVariant::fromValue(list))).value<ReservedList>(), list);
    }

    // Unset values still have their keys: numbers are 0, times are empty strings and the maps are
    // empty objects. Such an object is complete, so reading it succeeds and gives back an equal
    // default record.
    void defaultJson()
    {
        const QJsonObject json = Reserved().toJson().toObject();
        for (const char *key : {"m_reservid", "m_patientID", "m_expiresInMin", "m_firstExpiresEpoch", "m_status",
                                "m_cby", "m_dby"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("m_ctime")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("m_dtime")), QJsonValue(QString()));
        for (const char *key : {"m_applist", "m_selectedCodes", "m_parameters"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QJsonObject()));

        Reserved back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, Reserved());
        QCOMPARE(back.title(), QStringLiteral("Reserved"));
    }

    // Expiry moments after 2038 survive both forms.
    void epochBeyond32Bits()
    {
        Reserved reserved;
        // 3000000000 is above 2147483647, the largest signed 32-bit number, but well inside what a
        // JSON double holds exactly.
        reserved.setFirstExpiresEpoch(3000000000);
        const QJsonObject json = reserved.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_firstExpiresEpoch")).toDouble(), 3000000000.0);
        Reserved back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.firstExpiresEpoch(), qint64(3000000000));
        QCOMPARE(streamRoundTrip(reserved).firstExpiresEpoch(), qint64(3000000000));

        QJsonObject other = json;
        // A fractional epoch is accepted but stored as 0, not rounded down.
        other.insert(QLatin1String("m_firstExpiresEpoch"), 1700000000.5);
        QVERIFY(back.fromJson(other));
        QCOMPARE(back.firstExpiresEpoch(), qint64(0));
        other.insert(QLatin1String("m_firstExpiresEpoch"), QStringLiteral("1700000000"));
        // The last read left 0, so the field is set to 5 first. That way a refused text can be
        // seen to keep the old value, not to reset it.
        back.setFirstExpiresEpoch(5);
        QVERIFY(!back.fromJson(other));
        QCOMPARE(back.firstExpiresEpoch(), qint64(5));
    }

    // The two fields treat large numbers differently. The minutes are 16 bits wide, so 70000 wraps
    // to 70000 - 65536 = 4464, while the status keeps 260 in full and is only narrowed when it is
    // streamed.
    void narrowJsonNumbers()
    {
        Reserved reserved;
        QJsonObject json = reserved.toJson().toObject();
        json.insert(QLatin1String("m_expiresInMin"), 70000);
        json.insert(QLatin1String("m_status"), 260);
        QVERIFY(reserved.fromJson(json));
        QCOMPARE(reserved.expiresInMin(), quint16(4464));
        QCOMPARE(reserved.status(), 260);
    }

    // Against the member order, each user stamp travels next to its time and the chosen codes
    // before the parameters; the state in one byte.
    void streamBytes()
    {
        Reserved reserved;
        // m_dtime is left out, so the unset form of a date-time can be checked in the bytes below.
        reserved.fromJson(parseObject(R"({"m_reservid": 77, "m_cby": 4, "m_ctime": "05.03.2024 14:07:09", "m_dby": 5})"));
        reserved.setPatientID(1234);
        reserved.setExpiresInMin(120);
        reserved.setFirstExpiresEpoch(3000000000);
        reserved.setStatus(260);
        reserved.setAppList({{QStringLiteral("0"), 5}});
        reserved.setSelectedCodes({{QStringLiteral("A10"), QStringLiteral("Täidis")}});

        // The status 260 is 0x104 and only its low byte 0x04 is written, which is why it reads
        // back as 4. The creating user follows at once in two bytes, ahead of the creation time.
        QByteArray expected = u32(77) + u32(1234) + u16(120) + u64(3000000000) + u8(0x04) + u16(4);
        expected += localDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // The unset m_dtime still takes nine bytes after the user number: four zero bytes for the
        // date, ffffffff for the time and ff at the end.
        expected += u16(5) + u32(0) + u32(0xFFFFFFFF) + u8(0xFF);
        // A map is its entry count, then each key with its variant. The variant has a type id, 2
        // for int, a null flag of 0 and the value 5.
        expected += u32(1) + text(QStringLiteral("0")) + u32(2) + u8(0) + u32(5);
        expected += u32(1) + text(QStringLiteral("A10")) + textVariant(QStringLiteral("Täidis"));
        // The test sets no parameter itself; setSelectedCodes put "codes" there, so it travels
        // along with the codes it was made from.
        expected += textMap({{QStringLiteral("codes"), QStringLiteral("A10")}});
        QCOMPARE(streamed(reserved).toHex(), expected.toHex());
        QCOMPARE(streamRoundTrip(reserved).status(), 4);

        reserved.setStatus(7);
        // The status byte stands at offset 18, after the two four-byte ids, the two-byte minutes
        // and the eight-byte epoch: 4 + 4 + 2 + 8.
        QCOMPARE(streamed(reserved).mid(18, 1), QByteArray("\x07"));
    }

    void missingParametersFailsButReadsTheRest()
    {
        QJsonObject json = sampleReserved().toJson().toObject();
        json.remove(QLatin1String("m_parameters"));
        Reserved reserved;
        // A value set beforehand shows that a missing m_parameters key leaves the old parameters
        // alone.
        reserved.setParameter(QStringLiteral("patName"), QStringLiteral("Mari"));
        QVERIFY(!reserved.fromJson(json));
        QCOMPARE(reserved.parameter(QStringLiteral("patName")), QStringLiteral("Mari"));
        // Reading the chosen codes from JSON does not build the "codes" parameter; that happens
        // only through setSelectedCodes. The codes themselves are read, as the next check shows.
        QVERIFY(reserved.parameter(QStringLiteral("codes")).isNull());
        QCOMPARE(reserved.selectedCodes(), sampleReserved().selectedCodes());
        QCOMPARE(reserved.appList(), sampleReserved().appList());
        QCOMPARE(reserved.dtime(), sampleReserved().dtime());
        // JSON that is not an object is refused as a whole.
        QVERIFY(!reserved.fromJson(QJsonArray()));
    }

    // The fraction of a second may be there or not, but the date has to be written as day, month
    // and year with dots. The ISO form makes the read fail.
    void creationTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2026, 12, 15);
        QTest::newRow("seconds") << "15.12.2026 10:30:00" << true << QDateTime(day, QTime(10, 30));
        QTest::newRow("milliseconds") << "15.12.2026 10:30:00.250" << true << QDateTime(day, QTime(10, 30, 0, 250));
        QTest::newRow("other form") << "2026-12-15" << false << QDateTime();
    }

    void creationTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDateTime, expected);
        // The object is complete apart from the changed text, so the creation time alone decides
        // whether the read succeeds.
        QJsonObject json = Reserved().toJson().toObject();
        json.insert(QLatin1String("m_ctime"), text);
        Reserved reserved;
        QCOMPARE(reserved.fromJson(json), ok);
        QCOMPARE(reserved.ctime().isValid(), ok);
        if (ok)
            QCOMPARE(reserved.ctime(), expected);
    }

    // The "codes" parameter is rebuilt from the keys on each call, in sorted order and joined by
    // commas: B20 and A10 give "A10,B20".
    void selectedCodesKeepTheCodesParameter()
    {
        Reserved reserved;
        reserved.setSelectedCodes({{QStringLiteral("B20"), QStringLiteral("Täidis")},
                                   {QStringLiteral("A10"), QStringLiteral("Läbivaatus")}});
        QCOMPARE(reserved.parameter(QStringLiteral("codes")), QStringLiteral("A10,B20"));
        QCOMPARE(reserved.selectedCodes().size(), 2);

        reserved.setSelectedCodes({});
        const QString codes = reserved.parameter(QStringLiteral("codes"));
        // Clearing the codes leaves an empty parameter, not a null one. A null result stands for a
        // parameter that was not set, so the two must stay apart.
        QVERIFY(!codes.isNull());
        QVERIFY(codes.isEmpty());
        QVERIFY(reserved.selectedCodes().isEmpty());
    }

    // A change to a copy must not reach the original. Both a plain number and an entry in a map
    // are changed, because a map shared by mistake would show up only in the second.
    void copiesShareUntilChanged()
    {
        const Reserved original = sampleReserved();
        Reserved copy = original;
        QCOMPARE(copy, original);
        copy.setStatus(Reserved::Cancelled);
        copy.setParameter(QStringLiteral("sum"), QStringLiteral("0.00"));
        // status() returns a plain int and QCOMPARE wants both sides to have the same type, hence
        // the cast of the enumerator.
        QCOMPARE(original.status(), int(Reserved::Active));
        QCOMPARE(original.parameter(QStringLiteral("sum")), QStringLiteral("12.50"));
        QCOMPARE(copy.status(), int(Reserved::Cancelled));
    }

    // A null QString stands for "no text" or "no colour". Only the inactive and active states can
    // be edited; a status outside the known ones cannot, and it has neither text nor colour.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("epoch");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("editable");
        QTest::newRow("inactive") << 0 << qint64(0) << QStringLiteral("Mitteaktiivne") << QString() << true;
        QTest::newRow("active") << 1 << qint64(1700000000) << QStringLiteral("Aktiivne") << "#ABFD9F" << true;
        QTest::newRow("expired") << 2 << qint64(1700000000) << QStringLiteral("Aegunud") << "#FED9C0" << false;
        QTest::newRow("booked") << 3 << qint64(1700000000) << QStringLiteral("Broneeritud") << "#F9F9C1" << false;
        QTest::newRow("cancelled") << 4 << qint64(1700000000) << QStringLiteral("Tühistatud") << "#FED9C0" << false;
        // The same status 4 gets another text when the epoch is 0, that is, when the reservation
        // was cancelled before an expiry moment was set.
        QTest::newRow("cancelled while added")
            << 4 << qint64(0) << QStringLiteral("Lisamine tühistatud") << "#FED9C0" << false;
        QTest::newRow("unknown") << 5 << qint64(1700000000) << QString() << QString() << false;
    }

    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(qint64, epoch);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QFETCH(bool, editable);
        const Reserved reserved = withStatus(status, epoch);
        QCOMPARE(reserved.statusText(), text);
        // QString's == takes null and empty as equal, so whether the text is null needs a check of
        // its own.
        QCOMPARE(reserved.statusText().isNull(), text.isNull());
        QCOMPARE(reserved.statusColor(), color);
        QCOMPARE(reserved.statusColor().isNull(), color.isNull());
        QCOMPARE(reserved.isEditable(), editable);
    }

    // "Now" is whatever the caller passes: the server's time in the application.
    void minutesLeft_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("epoch");
        QTest::addColumn<int>("holdMinutes");
        QTest::addColumn<qint64>("nowSecs");
        QTest::addColumn<int>("minutes");
        const qint64 expiry = 3000000000;
        // Whole minutes are counted and the rest is dropped: 125 seconds give 2 and 59 seconds
        // give 0. After the expiry the answer stays at 0 and does not go negative.
        QTest::newRow("two minutes and five seconds") << 1 << expiry << 0 << expiry - 125 << 2;
        QTest::newRow("under a minute") << 1 << expiry << 0 << expiry - 59 << 0;
        QTest::newRow("past") << 1 << expiry << 0 << expiry + 600 << 0;
        // Without an expiry moment the full hold time is still left, whatever the current time is.
        QTest::newRow("not yet held: the hold time") << 0 << qint64(0) << 60 << qint64(1700000000) << 60;
        // A cancelled reservation has nothing left, even though its hold time of 60 minutes is
        // still stored.
        QTest::newRow("cancelled while added") << 4 << qint64(0) << 60 << qint64(1700000000) << 0;
    }

    void minutesLeft()
    {
        QFETCH(int, status);
        QFETCH(qint64, epoch);
        QFETCH(int, holdMinutes);
        QFETCH(qint64, nowSecs);
        QFETCH(int, minutes);
        Reserved reserved = withStatus(status, epoch);
        // The column is an int, while the setter takes 16 bits, so row values have to stay within
        // 0 to 65535.
        reserved.setExpiresInMin(quint16(holdMinutes));
        QCOMPARE(reserved.minutesLeft(QDateTime::fromSecsSinceEpoch(nowSecs)), minutes);
    }

    // Without an expiry moment, the time is counted from the given now: 10:00 plus 90 minutes is
    // 11:30, and the text stays empty. Once the epoch is set it decides alone, and neither now nor
    // the 90 minutes matter.
    void expiryMoment()
    {
        const QDateTime now(QDate(2024, 3, 5), QTime(10, 0));
        Reserved reserved = withStatus(1, 0);
        reserved.setExpiresInMin(90);
        QCOMPARE(reserved.expiresAt(now), QDateTime(QDate(2024, 3, 5), QTime(11, 30)));
        QCOMPARE(reserved.expiryText(), QString(QLatin1String("")));

        // 2023-11-14 22:13:20 UTC, shown in Tallinn's winter time.
        reserved.setFirstExpiresEpoch(1700000000);
        // The expected values are local times, so the process has to run in a zone two hours ahead
        // of UTC on that date: 22:13:20 becomes 00:13:20 on the next day.
        QCOMPARE(reserved.expiresAt(now), QDateTime(QDate(2023, 11, 15), QTime(0, 13, 20)));
        QCOMPARE(reserved.expiryText(), QStringLiteral("15.11.2023 00:13:20"));
    }
};

// A QCoreApplication is enough here, since statusColor() gives its colours as text and no window
// is opened.
QTEST_GUILESS_MAIN(TestReserved)
#include "tst_reserved.moc"
