// The sick-leave certificate: JSON and stream forms, its kind text and the certificate built
// from an entry of the national service's list.

#include "data/core/registry.h"
#include "data/records/tvl.h"
#include "tests/data/streambytes.h"

#include <QDomDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::streamed;

// Reads one record back through its stream operator, so a test can compare it with the record
// written or with bytes laid out by hand.
TVL loadTvl(const QByteArray &bytes)
{
    QDataStream in(bytes);
    // The version fixes the layout of built-in types. In the 4.3 format a QDate takes 32 bits,
    // while formats from Qt 5 on use 64, so with another version the fields after the first date
    // would be read from the wrong place.
    in.setVersion(QDataStream::Qt_4_3);
    TVL tvl;
    in >> tvl;
    return tvl;
}

// Wraps the given elements in one root, because XML allows a single root element. The empty string
// becomes <tvl></tvl>, an entry with nothing filled in.
TVL fromEntry(const QString &inner)
{
    QDomDocument document;
    // QVERIFY returns without a value and so cannot stand in a function that returns a record.
    // qFatal ends the run instead, so a malformed fixture is not taken for a failure of fromXtee.
    if (!document.setContent(QStringLiteral("<tvl>%1</tvl>").arg(inner)))
        qFatal("bad fixture");
    return TVL::fromXtee(document.documentElement());
}

// The bytes are UTF-8 because of the ü, so tests pass them through QString::fromUtf8 before
// joining them to an entry.
const char *const CaredForPerson =
    "<hooldatavIsik><isikukood>61501010002</isikukood><eesnimi>Jüri</eesnimi><perenimi>Tamm</perenimi></hooldatavIsik>";

// The two persons get different ids, codes and first names, and some treatment slots stay unset:
// kind 3, start dates 2 and 4, end dates 2 and 3. A mix-up of persons or slots then shows in a
// round trip.
TVL sampleTvl()
{
    TVL tvl;
    tvl.m_id = 10;
    tvl.m_appointId = 20;
    tvl.m_number = "3001234567";
    tvl.m_type = "3";
    tvl.m_initial = true;
    tvl.m_date = QDate(2024, 3, 1);
    tvl.m_clientId = 30;
    tvl.m_clientId2 = 31;
    tvl.m_ssId = "49001010001";
    tvl.m_ssId2 = "61501010002";
    tvl.m_firstName = QStringLiteral("Mari");
    tvl.m_lastName = QStringLiteral("Tamm");
    tvl.m_firstName2 = QStringLiteral("Jüri");
    tvl.m_lastName2 = QStringLiteral("Tamm");
    tvl.m_reason = 2;
    tvl.m_treatmentType1 = "A";
    tvl.m_treatmentType2 = "HT";
    // Empty but not null, next to kind 3 which is left null, so both forms of a missing text pass
    // through the round trips.
    tvl.m_treatmentType4 = QByteArray("");
    tvl.m_treatmentFrom1 = QDate(2024, 3, 1);
    tvl.m_treatmentTo1 = QDate(2024, 3, 10);
    tvl.m_treatmentFrom3 = QDate(2024, 4, 1);
    tvl.m_treatmentTo4 = QDate(2024, 5, 1);
    tvl.m_neglectDate = QDate(2024, 3, 5);
    tvl.m_neglectType = 3;
    tvl.m_disability = true;
    tvl.m_endReason = 1;
    tvl.m_endDate = QDate(2024, 3, 10);
    tvl.m_AEKDate = QDate(2024, 3, 6);
    tvl.m_AEKDecisionDate = QDate(2024, 3, 7);
    tvl.m_AEKDecision = true;
    tvl.m_regNo = "90001234";
    tvl.m_phone = "+3725551234";
    tvl.m_name = QStringLiteral("Hambakliinik OÜ");
    tvl.m_address = QStringLiteral("Tartu mnt 1, Tallinn");
    tvl.m_doctorId = 40;
    tvl.m_doctorSpeciality = "E300";
    tvl.m_doctorCode = "D12345";
    tvl.m_doctorName = QStringLiteral("Kask Peeter");
    // Has to stay within 0 to 255, since the stream keeps one byte of the action; a larger value
    // would break streamRoundTrip.
    tvl.m_action = 6;
    tvl.m_deletedDate = QDate(2024, 3, 11);
    tvl.m_xtee = true;
    tvl.setParameter(QStringLiteral("diag"), QStringLiteral("J06.9"));
    return tvl;
}
} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// builds the table for the slot of the same name, which then runs once for each row.
class TestTvl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void jsonRoundTrip()
    {
        const TVL tvl = sampleTvl();
        TVL back;
        QVERIFY(back.fromJson(tvl.toJson()));
        QCOMPARE(back, tvl);
        QCOMPARE(back.id(), 10);
        // The patient is the insured person, m_clientId, and not the person cared for, whose id is
        // 31 in the sample.
        QCOMPARE(back.patientId(), 30);
        QCOMPARE(back.title(), QStringLiteral("Töövõimetusleht"));
    }

    // Pins how unset fields look in JSON, which depends on their type: numbers are 0, flags false,
    // texts null and dates an empty string.
    void defaultJson()
    {
        const QJsonObject json = TVL().toJson().toObject();
        // The count covers the parameters object too. A field added to the JSON or dropped from it
        // changes the number, even if the round trip still passes.
        QCOMPARE(json.size(), 47);
        QCOMPARE(json.value(QLatin1String("m_doctorId")), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("m_xtee")), QJsonValue(false));
        // A missing key would read as undefined, for which isNull() is false, so this also proves
        // that the key is written.
        QVERIFY(json.value(QLatin1String("m_treatmentType3")).isNull());
        QVERIFY(json.value(QLatin1String("m_lastName2")).isNull());
        QCOMPARE(json.value(QLatin1String("m_AEKDecisionDate")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("m_parameters")), QJsonValue(QJsonObject()));
        TVL back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, TVL());
    }

    // fromJson returns false for this object but still fills the record from the keys it finds, so
    // a false result does not mean the record is untouched.
    void jsonKeys()
    {
        QJsonObject json = sampleTvl().toJson().toObject();
        json.insert(QStringLiteral("m_reason"), 260);
        json.insert(QStringLiteral("m_action"), 300);
        json.remove(QStringLiteral("m_AEKDecision"));
        TVL tvl;
        QVERIFY(!tvl.fromJson(json));
        // The reason is held in eight bits: 260 - 256 = 4. The action is a full int in JSON and
        // keeps 300.
        QCOMPARE(tvl.m_reason, quint8(4));
        QCOMPARE(tvl.m_action, 300);
        // The sample has true here, so false shows that the removed key brought nothing over.
        QVERIFY(!tvl.m_AEKDecision);
        QCOMPARE(tvl.m_xtee, true);
    }

    void streamRoundTrip()
    {
        const TVL tvl = sampleTvl();
        QCOMPARE(loadTvl(streamed(tvl)), tvl);
    }

    // The stream carries only the low byte of the action, read back as unsigned: 300 - 256 = 44,
    // and -1 becomes 255. From 0 to 255 the value survives.
    void actionOnTheStream_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("streamed");
        QTest::newRow("300") << 300 << 44;
        QTest::newRow("-1") << -1 << 255;
        QTest::newRow("255") << 255 << 255;
    }

    void actionOnTheStream()
    {
        QFETCH(int, action);
        QFETCH(int, streamed);
        TVL tvl = sampleTvl();
        tvl.m_action = action;
        // The qualified name is needed because the local variable made by QFETCH(int, streamed)
        // hides the function of that name.
        QCOMPARE(loadTvl(StreamBytes::streamed(tvl)).m_action, streamed);
    }

    // Each person's id, personal code and names travel together, unlike the member order.
    void goldenBytes()
    {
        TVL tvl;
        tvl.m_id = 1;
        tvl.m_appointId = 2;
        tvl.m_number = "N";
        tvl.m_type = "3";
        tvl.m_initial = true;
        tvl.m_clientId = 3;
        tvl.m_ssId = "s";
        tvl.m_firstName = QStringLiteral("F");
        tvl.m_lastName = QStringLiteral("L");
        tvl.m_clientId2 = 4;
        tvl.m_ssId2 = "t";
        tvl.m_firstName2 = QStringLiteral("G");
        tvl.m_lastName2 = QStringLiteral("M");
        tvl.m_reason = 5;
        tvl.m_treatmentType1 = "A";
        tvl.m_treatmentFrom1 = QDate(2024, 1, 2);
        tvl.m_neglectType = 2;
        tvl.m_disability = true;
        tvl.m_endReason = 6;
        tvl.m_doctorId = 7;
        tvl.m_doctorCode = "D";
        tvl.m_action = 300;
        tvl.m_xtee = true;
        tvl.setParameter(QStringLiteral("diag"), QStringLiteral("J06"));

        // Numbers are big-endian. A text is a 4-byte length in bytes followed by its data, with
        // ffffffff for null. QString data is UTF-16, so "F" is 00000002 0046, while the byte array
        // "N" is 00000001 4e. A date is its Julian day, 0 when null: 2 January 2024 is 2460312, or
        // 00258a98. Parameters are a count, then key and value as plain strings.
        const QByteArray expected = QByteArray::fromHex(
            "00000001" "00000002"                                   // id, visit
            "00000001" "4e" "00000001" "33"                         // number, kind
            "01"                                                    // first certificate
            "00000000"                                              // date null
            "00000003" "00000001" "73" "00000002" "0046" "00000002" "004c" // insured person
            "00000004" "00000001" "74" "00000002" "0047" "00000002" "004d" // person cared for
            "05"                                                    // reason
            "00000001" "41" "ffffffff" "ffffffff" "ffffffff"        // treatment kinds
            "00258a98" "00000000" "00000000" "00000000"             // periods from
            "00000000" "00000000" "00000000" "00000000"             // periods to
            "00000000" "02" "01" "06"                               // neglect date, kind, disability, end reason
            "00000000" "00000000" "00000000" "00"                   // end, board dates, board decision
            "ffffffff" "ffffffff" "ffffffff" "ffffffff"             // provider
            "00000007" "ffffffff" "00000001" "44" "ffffffff"        // doctor
            "2c"                                                    // action, low byte
            "00000000" "01"                                         // deleted date, from the list
            "00000001" "00000008" "0064006900610067" "00000006" "004a00300036"); // parameters
        QCOMPARE(streamed(tvl).toHex(), expected.toHex());
        TVL expectedBack = tvl;
        // 300 is 0x12c and only 2c is written, so the record read back differs from the original
        // in this one field.
        expectedBack.m_action = 44;
        // Reading the hand-made bytes tests the reader apart from the writer; the same mistake in
        // both would pass a round trip.
        QCOMPARE(loadTvl(expected), expectedBack);
    }

    // Kinds 2, 3 and 4 have names of their own. A null kind, 1 and 5 share the sick-leave text, so
    // that text is the fallback.
    void typeText_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QByteArray() << "haigusleht";
        QTest::newRow("1") << QByteArray("1") << "haigusleht";
        QTest::newRow("5") << QByteArray("5") << "haigusleht";
        QTest::newRow("2") << QByteArray("2") << QStringLiteral("sünnitusleht");
        QTest::newRow("3") << QByteArray("3") << "hooldusleht";
        QTest::newRow("4") << QByteArray("4") << "lapsendamisleht";
    }

    void typeText()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, text);
        TVL tvl;
        tvl.m_type = type;
        QCOMPARE(tvl.typeText(), text);
    }

    // A full entry with values that need conversion: a padded diagnosis, a reason above 255 and an
    // end date that is not in ISO form.
    void fromXteeEntry()
    {
        const TVL tvl = fromEntry(QString::fromUtf8(
            "<tvlId>3001234567</tvlId><tvlLiik>ho</tvlLiik>"
            "<tvlIsik><isikukood>49001010001</isikukood><eesnimi>Mari</eesnimi><perenimi>Tamm</perenimi></tvlIsik>")
            + QString::fromUtf8(CaredForPerson)
            + QString::fromUtf8(
                "<diagnoos> J06.9 </diagnoos>"
                "<arst><arsti_kood>D12345</arsti_kood><perenimi>Kask</perenimi><eesnimi>Peeter</eesnimi>"
                "<telefon>5551234</telefon></arst>"
                "<arstiEriala>E300</arstiEriala><tto><kood>90001234</kood><nimi>Hambakliinik OÜ</nimi></tto>"
                "<esmaseTvlId>3001234000</esmaseTvlId><tvlPohjus>260</tvlPohjus>"
                "<tvPeriood><alates>2024-03-01</alates><kuni>10.03.2024</kuni></tvPeriood>"
                "<raviEiramine><aeg>2024-03-05</aeg><pohjus>V</pohjus></raviEiramine>"
                "<leheLopetamiseOtsus><otsusKood>2</otsusKood></leheLopetamiseOtsus>"));

        TVL expected;
        expected.setParameter(QStringLiteral("fromList"), QStringLiteral("true"));
        // The spaces around the diagnosis in the entry are trimmed.
        expected.setParameter(QStringLiteral("diag"), QStringLiteral("J06.9"));
        expected.setParameter(QStringLiteral("initialId"), QStringLiteral("3001234000"));
        expected.m_xtee = true;
        expected.m_number = "3001234567";
        // The kind code "ho" becomes "3", the care certificate, which is why the second person is
        // expected below.
        expected.m_type = "3";
        expected.m_ssId = "49001010001";
        expected.m_firstName = QStringLiteral("Mari");
        expected.m_lastName = QStringLiteral("Tamm");
        expected.m_ssId2 = "61501010002";
        expected.m_firstName2 = QStringLiteral("Jüri");
        expected.m_lastName2 = QStringLiteral("Tamm");
        expected.m_doctorCode = "D12345";
        // The doctor's two name elements are joined into one text, last name first.
        expected.m_doctorName = QStringLiteral("Kask Peeter");
        expected.m_phone = "5551234";
        expected.m_doctorSpeciality = "E300";
        expected.m_regNo = "90001234";
        expected.m_name = QStringLiteral("Hambakliinik OÜ");
        // The entry's 260 wraps in the eight-bit field to 4, as it does when read from JSON.
        expected.m_reason = 4;
        // The entry names no treatment kind, yet the first one comes out as "A".
        expected.m_treatmentType1 = "A";
        expected.m_treatmentFrom1 = QDate(2024, 3, 1);
        expected.m_neglectDate = QDate(2024, 3, 5);
        expected.m_neglectType = 3;
        expected.m_endReason = 2;
        QCOMPARE(tvl, expected);
        QVERIFY(!tvl.m_initial);
        // The period's end is written as 10.03.2024, which is not read as a date and leaves the
        // field null, while the ISO start date is kept.
        QVERIFY(tvl.m_treatmentTo1.isNull());
    }

    // Codes are matched with regard to case, so "HO" ends up as kind 1, just like an entry without
    // the element.
    void fromXteeKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("caredFor");
        QTest::newRow("care") << "ho" << QByteArray("3") << true;
        QTest::newRow("maternity") << "sy" << QByteArray("2") << false;
        QTest::newRow("adoption") << "la" << QByteArray("4") << false;
        QTest::newRow("upper case is not a kind") << "HO" << QByteArray("1") << false;
        QTest::newRow("absent") << QString() << QByteArray("1") << false;
    }

    void fromXteeKind()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, type);
        QFETCH(bool, caredFor);
        // A null kind leaves the element out altogether instead of writing an empty one.
        const QString kindElement = kind.isNull() ? QString() : QStringLiteral("<tvlLiik>%1</tvlLiik>").arg(kind);
        // The cared-for person is in the entry for each row, so an empty second person comes from
        // the kind and not from missing data.
        const TVL tvl = fromEntry(kindElement + QString::fromUtf8(CaredForPerson));
        QCOMPARE(tvl.m_type, type);
        QCOMPARE(tvl.m_ssId2.isEmpty(), !caredFor);
        QCOMPARE(tvl.m_firstName2.isEmpty(), !caredFor);
        QCOMPARE(tvl.m_lastName2.isEmpty(), !caredFor);
        if (caredFor)
            QCOMPARE(tvl.m_firstName2, QStringLiteral("Jüri"));
    }

    // The time decides whether there is a neglect at all: without it the reason V is ignored and
    // the type stays 0. With a time, V gives 3, M gives 2, and another reason or none gives 1.
    void fromXteeNeglect_data()
    {
        QTest::addColumn<QString>("neglect");
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("date");
        QTest::newRow("missed appointment") << "<aeg>2024-03-05</aeg><pohjus>V</pohjus>" << 3 << QDate(2024, 3, 5);
        QTest::newRow("other neglect") << "<aeg>2024-03-05</aeg><pohjus>M</pohjus>" << 2 << QDate(2024, 3, 5);
        QTest::newRow("any other reason") << "<aeg>2024-03-05</aeg><pohjus>v</pohjus>" << 1 << QDate(2024, 3, 5);
        QTest::newRow("no reason") << "<aeg>2024-03-05</aeg>" << 1 << QDate(2024, 3, 5);
        QTest::newRow("no time") << "<pohjus>V</pohjus>" << 0 << QDate();
    }

    void fromXteeNeglect()
    {
        QFETCH(QString, neglect);
        QFETCH(int, type);
        QFETCH(QDate, date);
        const TVL tvl = fromEntry(QStringLiteral("<raviEiramine>%1</raviEiramine>").arg(neglect));
        // QCOMPARE wants both sides to have the same type, hence the cast to int.
        QCOMPARE(int(tvl.m_neglectType), type);
        QCOMPARE(tvl.m_neglectDate, date);
    }

    void fromXteeInitial_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("initialId");
        QTest::newRow("continuation") << "<esmaseTvlId>3001234000</esmaseTvlId>" << "3001234000";
        QTest::newRow("no first certificate") << "" << QString();
        // An element holding only a space counts as absent and adds no parameter.
        QTest::newRow("empty first certificate") << "<esmaseTvlId> </esmaseTvlId>" << QString();
    }

    void fromXteeInitial()
    {
        QFETCH(QString, entry);
        QFETCH(QString, initialId);
        const TVL tvl = fromEntry(entry);
        // The flag stays false in each row, even when the entry refers to no first certificate.
        QVERIFY(!tvl.m_initial);
        // A null initialId in the table means the key itself must be missing, not merely hold an
        // empty text.
        QCOMPARE(tvl.m_parameters.contains(QStringLiteral("initialId")), !initialId.isNull());
        QCOMPARE(tvl.m_parameters.value(QStringLiteral("initialId")), initialId);
        QCOMPARE(tvl.m_parameters.value(QStringLiteral("fromList")), QStringLiteral("true"));
        QVERIFY(tvl.m_xtee);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file has to be included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTvl)
#include "tst_tvl.moc"
