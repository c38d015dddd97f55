// Prescriptions: JSON and stream forms, and prescriptions read from the national
// e-prescription service's XML records.

#include "data/core/registry.h"
#include "data/records/recipe.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QDomDocument>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// Builds the filled prescription that the JSON, stream and list tests share. The values are picked
// so that a loss shows: names with letters outside ASCII, a time with milliseconds, a fraction,
// numbers near a field's limit, and a nested drug and parameter map. m_status is set although the
// stream leaves it out, so tests that go through the stream must clear it in the expected copy
// before comparing.
Recipe sampleRecipe()
{
    Recipe r;
    r.m_recipeId = 4000001;
    r.m_appointId = 12;
    r.m_clientId = 34;
    r.m_clientAddressCode = 784;
    // 65535 is the greatest number that fits the two bytes this field takes in the stream (see
    // goldenBytes), so a narrower field in either form could not give it back.
    r.m_createdBy = 65535;
    r.m_deletedBy = 3;
    r.m_clientAgeYear = 41;
    r.m_clientAgeMonth = 11;
    r.m_discountCode = 50;
    r.m_noWork = 1;
    r.m_repeat = 2;
    r.m_valid = 60;
    r.m_clientSex = 2;
    r.m_recipeNumber = "1012345678";
    r.m_clientCode = "38001010000";
    r.m_clientHKCode = "H";
    r.m_diagnoseCode = "K04.0";
    r.m_doctorCode = "D12345";
    r.m_doctorPhone = "+372 5555 5555";
    r.m_doctorSpeciality = "E300";
    r.m_clinicRegNo = "L01234";
    r.m_clientCountry = "EST";
    r.m_clientName = QStringLiteral("Jüri Õunapuu");
    r.m_clientFirstName = QStringLiteral("Jüri");
    r.m_clientLastName = QStringLiteral("Õunapuu");
    r.m_clientAddress = QStringLiteral("Tartu mnt 1, Tallinn");
    r.m_dosage = QStringLiteral("1 tablett 3 korda päevas");
    r.m_doctorName = QStringLiteral("Mari Maasikas");
    r.m_clinicInfo = QStringLiteral("Hambakliinik OÜ");
    // Empty but not null. The stream keeps the two apart: an empty text has length 0, a null one
    // the length ffffffff.
    r.m_deletedComment = QString(QLatin1String(""));
    r.m_replaceableCode = QStringLiteral("1");
    r.m_replaceableReason = QStringLiteral("allergia");
    r.m_info = QStringLiteral("info");
    r.m_treatmentType = QStringLiteral("Pidev");
    r.m_treatmentLength = QStringLiteral("5 päeva");
    r.m_treatmentUnit = QStringLiteral("tablett");
    r.m_treatmentTimeUnit = QStringLiteral("päevas");
    r.m_diagnoseDesc = QStringLiteral("kaaries");
    r.m_status = QStringLiteral("Välja kirjutatud");
    // The 250 milliseconds make the round trips fail if a form keeps whole seconds only.
    r.m_createdTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250));
    r.m_deletedTime = QDateTime(QDate(2024, 3, 6), QTime(8, 0));
    r.m_clientDOB = QDate(1980, 1, 1);
    r.m_treatmentAmount = 0.5;
    r.m_treatmentTimes = 3.0;
    r.m_xtee = true;
    r.m_doctorAgree = true;
    r.m_drug.setDrugName(QStringLiteral("Ibustar"));
    r.m_drug.setType(2);
    r.m_parameters.insert(QStringLiteral("email"), QStringLiteral("mari@example.ee"));
    // Small enough for the single byte the stream gives it, so listTravelsUnderItsName has only
    // the status to correct. streamRoundTrip raises it to 260 to show the cut.
    r.m_action = 4;
    r.m_type = 1;
    return r;
}

// One service record, parsed from its XML text.
Recipe fromRecord(const QString &inner)
{
    // The inner text is wrapped in one root element, since XML allows a single root, and that root
    // is what the reader under test gets. Callers can therefore pass several sibling elements, or
    // an empty string for a record without children.
    QDomDocument document;
    const bool parsed = document.setContent(QStringLiteral("<retsept>%1</retsept>").arg(inner));
    // A broken fixture ends the whole program. QVERIFY cannot be used here, because on failure it
    // returns without a value and this function must return a Recipe.
    if (!parsed)
        qFatal("fixture does not parse");
    // The reader has no failure result to check: missing elements show up as empty, zero or null
    // members, as emptyServiceRecord pins down.
    return Recipe::fromPrescriptionRecord(document.documentElement());
}

// A full record of a medicinal product that may not be replaced and has no marketing
// authorisation.
const char *const fullProductRecord = R"(
  <retseptinumber>1012345678</retseptinumber>
  <retseptiLiik>2</retseptiLiik>
  <eesnimi>Jüri</eesnimi>
  <perenimi> Õunapuu </perenimi>
  <isikukood>38001010000</isikukood>
  <synniaeg>1980-01-01</synniaeg>
  <koostatud>2024-01-01</koostatud>
  <kehtiv_kuni>2024-03-01</kehtiv_kuni>
  <kordsus>2</kordsus>
  <koostaja>
    <dr_nimi>Mari Maasikas</dr_nimi>
    <dr_kood>D12345</dr_kood>
    <dr_eriala>E300</dr_eriala>
    <dr_telefon>5555 5555</dr_telefon>
    <dr_email>mari@example.ee</dr_email>
    <tto_kood>L01234</tto_kood>
    <tto_nimi>Hambakliinik OÜ</tto_nimi>
  </koostaja>
  <diagnoosiKood>K04.0</diagnoosiKood>
  <asendamatuse_pohjus_kood>3</asendamatuse_pohjus_kood>
  <myygiluba><taotluse_pohjus_kood>EM</taotluse_pohjus_kood></myygiluba>
  <r_raviandmed>
    <preparaatNimetus>Ibustar 400</preparaatNimetus>
    <preparaatKood>1234567</preparaatKood>
    <ravimvormiKood>17</ravimvormiKood>
    <ravimvormiNimetus>tablett</ravimvormiNimetus>
    <preparaadi_kogus>30.5</preparaadi_kogus>
    <yhikute_kogus>30</yhikute_kogus>
    <yhikute_yhik>µg</yhikute_yhik>
    <soodusmaar>50</soodusmaar>
    <toimeaine>
      <ATCKood>M01AE51</ATCKood>
      <ATCNimi>ibuprofeen, kombinatsioonid</ATCNimi>
      <toimeained>
        <toimeaine><toimeaine_sisaldus> 400 mg </toimeaine_sisaldus></toimeaine>
        <toimeaine><toimeaine_sisaldus>50 mg</toimeaine_sisaldus></toimeaine>
      </toimeained>
    </toimeaine>
  </r_raviandmed>
  <selgitus>1 tablett 3 korda päevas</selgitus>
  <annustamine>
    <ravikuuri_tyyp>F</ravikuuri_tyyp>
    <ravikuuri_pikkus>5 päeva</ravikuuri_pikkus>
    <tykke>1.5</tykke>
    <tykke_yhik>tablett</tykke_yhik>
    <kordi>3</kordi>
    <ajayhik>päevas</ajayhik>
  </annustamine>
  <staatus>Välja kirjutatud</staatus>
)";
} // namespace

// Qt Test runs the private slots as tests, with initTestCase first. A slot whose name ends in
// _data is not a test of its own: it fills the table for the slot of the same name, which then
// runs once per row and picks up the columns with QFETCH. Renaming one of such a pair without the
// other leaves the test without its rows.
class TestRecipe : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the types are registered by the time
    // listTravelsUnderItsName asks for a list back by its type name.
    void initTestCase() { registerTypes(); }

    // Pins what a fresh object holds and how it is written. The number of JSON keys is fixed too,
    // so adding or removing a JSON member fails here until the count is changed on purpose.
    void defaults()
    {
        const Recipe recipe;
        // One, not zero, when nothing was read. A service record that lacks the dosage gives 0.0
        // instead, see emptyServiceRecord.
        QCOMPARE(recipe.m_treatmentAmount, 1.0);
        QCOMPARE(recipe.m_treatmentTimes, 1.0);
        const QJsonObject json = recipe.toJson().toObject();
        QCOMPARE(json.size(), 50);
        // Null values have two spellings in JSON: a null date is written as an empty string, a
        // null text as JSON null. The next check covers the second.
        QCOMPARE(json.value(QLatin1String("m_clientDOB")), QJsonValue(QString(QLatin1String(""))));
        QVERIFY(json.value(QLatin1String("m_status")).isNull());
        QCOMPARE(recipe.title(), QStringLiteral("Retsept"));
    }

    void jsonRoundTrip()
    {
        const Recipe recipe = sampleRecipe();
        Recipe back;
        QVERIFY(back.fromJson(recipe.toJson()));
        QCOMPARE(back, recipe);
        QCOMPARE(back.id(), 4000001);
        QCOMPARE(back.patientId(), 34);
    }

    // Rows for the birth date text in the form dd.MM.yyyy. Null and the empty string both count as
    // "no date" and are accepted, while a day that does not exist, such as 31.02.2024, makes the
    // read fail.
    void clientDOB_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        QTest::newRow("valid") << QJsonValue(QStringLiteral("01.01.1980")) << true << QDate(1980, 1, 1);
        QTest::newRow("31 February") << QJsonValue(QStringLiteral("31.02.2024")) << false << QDate();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << QDate();
        QTest::newRow("empty") << QJsonValue(QString(QLatin1String(""))) << true << QDate();
    }

    void clientDOB()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(QDate, date);
        // Starting from the JSON of a default object gives every other key a valid value, so the
        // result of fromJson depends on the birth date alone.
        QJsonObject json = Recipe().toJson().toObject();
        json.insert(QLatin1String("m_clientDOB"), value);
        Recipe recipe;
        // A date that is in none of the rows. If the reader left the member alone on null, empty
        // or bad input, this old value would remain and the comparison below would fail.
        recipe.m_clientDOB = QDate(2000, 1, 1);
        QCOMPARE(recipe.fromJson(json), ok);
        // Checked for the failing row as well: after a rejected date the member is null, not the
        // earlier 1.1.2000.
        QCOMPARE(recipe.m_clientDOB, date);
    }

    // Shows what the stream form loses and the JSON form keeps. The status is not sent at all, and
    // the action code is cut to its low byte.
    void streamRoundTrip()
    {
        Recipe recipe = sampleRecipe();
        // 260 is 0x0104, one more than a byte can hold in its upper part, so the stream carries
        // 0x04 and the reader gets 4.
        recipe.m_action = 260;
        const Recipe back = fromStream<Recipe>(streamed(recipe));
        QVERIFY(back.m_status.isNull());
        QCOMPARE(back.m_action, 4);

        // Only the two lossy members are adjusted. Comparing the whole object then proves that all
        // that operator== looks at came through unchanged.
        Recipe expected = recipe;
        expected.m_status = QString();
        expected.m_action = 4;
        QCOMPARE(back, expected);

        // The same object by way of JSON, with 260 and the status text intact.
        Recipe fromJson;
        QVERIFY(fromJson.fromJson(recipe.toJson()));
        QCOMPARE(fromJson.m_action, 260);
        QCOMPARE(fromJson.m_status, recipe.m_status);
    }

    // No status in the stream; the two codes at the end as one byte each.
    void goldenBytes()
    {
        // Few members are set, each to a value whose bytes are easy to find, such as 0x01020304,
        // which also shows the byte order: most significant first. The rest stay at their
        // defaults, so their places in the stream are zeros or null markers.
        Recipe recipe;
        recipe.m_clientId = 0x01020304;
        recipe.m_deletedBy = 0x0506;
        recipe.m_clientSex = 0x07;
        recipe.m_clientCountry = "EE";
        recipe.m_diagnoseDesc = QStringLiteral("d");
        // If the status were ever written, its bytes would appear after the diagnosis text and
        // shift all that follows.
        recipe.m_status = QStringLiteral("never sent");
        recipe.m_clientDOB = QDate(2000, 1, 1);
        recipe.m_treatmentTimes = 2.0;
        recipe.m_doctorAgree = true;
        recipe.m_action = 260;
        recipe.m_type = 1;

        // A null text or byte array is written as the length ffffffff with no data after it. An
        // empty one would be 00000000.
        const QByteArray nullBytes = QByteArray::fromHex("ffffffff");
        // Nine bytes: a zero day number, ffffffff for the null time, and one closing byte. Dates
        // take four bytes here, so the expected bytes hold only for a stream version that writes
        // them in that width.
        const QByteArray nullDateTime = QByteArray::fromHex("00000000" "ffffffff" "ff");
        QByteArray expected = QByteArray::fromHex("00000000" "00000000" "01020304"); // recipe, appoint, client
        expected += QByteArray::fromHex("0000" "0000" "0506");                       // address code, created, deleted by
        expected += QByteArray::fromHex("00" "00" "00" "00" "00" "00" "07");         // ages, codes, valid, sex
        for (int i = 0; i < 8; ++i)                                                  // recipe number .. clinic code
            expected += nullBytes;
        // The "EE" is appended as two characters, not as hex, and its length is 2. A QString
        // differs: its length counts bytes of UTF-16, so the one letter "d" further down has
        // length 2 and the bytes 0064.
        expected += QByteArray::fromHex("00000002") + "EE";                          // country
        for (int i = 0; i < 15; ++i)                                                 // client name .. time unit
            expected += nullBytes;
        expected += QByteArray::fromHex("00000002" "0064");                          // diagnosis text
        expected += nullDateTime + nullDateTime;
        expected += QByteArray::fromHex("00256859");                                 // 1.1.2000, Julian day 2451545
        expected += QByteArray::fromHex("3ff0000000000000" "4000000000000000");      // amount 1, times 2
        expected += QByteArray::fromHex("00" "01");                                  // xtee, doctor agrees
        expected += QByteArray::fromHex("00000000") + nullBytes + nullBytes + nullBytes; // drug: id, texts
        for (int i = 0; i < 5; ++i)
            expected += nullBytes;
        expected += QByteArray::fromHex("0000000000000000" "0000000000000000" "00000000"); // amounts, flags
        expected += QByteArray::fromHex("00000000" "00000000" "00");                 // drug parameters, agents, kind
        expected += QByteArray::fromHex("00000000");                                 // parameters
        expected += QByteArray::fromHex("04" "01");                                  // action 260, type
        // Compared as hex text, so a mismatch is printed in readable form.
        QCOMPARE(streamed(recipe).toHex(), expected.toHex());
    }

    // Sends a whole list inside a QVariant. The receiver is told the type by name, so the name is
    // part of the format and must stay the same when the C++ type is renamed or moved.
    void listTravelsUnderItsName()
    {
        Stream::QtSerializer serializer;
        const RecipeList list{sampleRecipe(), Recipe()};
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::RecipeList"));
        RecipeList expected = list;
        // The first element had a status to lose. The second is a default object whose status is
        // null already, so it needs no change.
        expected[0].m_status = QString();
        QCOMPARE(back.value<RecipeList>(), expected);
    }

    // A missing key reads as a null text, not as an error. setParameterOrRemove with a null text
    // takes the key out of the map, which contains() checks, since parameter() would return null
    // for a stored null as well.
    void parameters()
    {
        Recipe recipe;
        QVERIFY(recipe.parameter(QStringLiteral("email")).isNull());
        recipe.setParameter(QStringLiteral("email"), QStringLiteral("a@b.ee"));
        QCOMPARE(recipe.parameter(QStringLiteral("email")), QStringLiteral("a@b.ee"));
        recipe.setParameterOrRemove(QStringLiteral("email"), QString());
        QVERIFY(!recipe.m_parameters.contains(QStringLiteral("email")));
    }

    // Follows each element of the full record to its member. Texts are trimmed on the way, as the
    // spaces around the last name and around "400 mg" show.
    void serviceRecordOfProduct()
    {
        const Recipe r = fromRecord(QString::fromUtf8(fullProductRecord));
        QVERIFY(r.m_xtee);
        // The record's retseptiLiik is 2, yet m_type stays 0: the kind shows up in the drug below,
        // not here.
        QCOMPARE(r.m_type, 0);
        QCOMPARE(r.m_recipeNumber, QByteArrayLiteral("1012345678"));
        QCOMPARE(r.m_clientFirstName, QStringLiteral("Jüri"));
        QCOMPARE(r.m_clientLastName, QStringLiteral("Õunapuu"));
        QCOMPARE(r.m_clientCode, QByteArrayLiteral("38001010000"));
        QCOMPARE(r.m_clientDOB, QDate(1980, 1, 1));
        // The record gives a day without a time, which becomes midnight.
        QCOMPARE(r.m_createdTime, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        // Both end days count: 30 more days in January, 29 in February 2024 and 1 March make 60
        // days of difference, plus one is 61.
        QCOMPARE(r.m_valid, quint8(61));
        QCOMPARE(r.m_repeat, quint8(2));
        QCOMPARE(r.m_doctorName, QStringLiteral("Mari Maasikas"));
        QCOMPARE(r.m_doctorCode, QByteArrayLiteral("D12345"));
        QCOMPARE(r.m_doctorSpeciality, QByteArrayLiteral("E300"));
        QCOMPARE(r.m_doctorPhone, QByteArrayLiteral("5555 5555"));
        QCOMPARE(r.parameter(QStringLiteral("email")), QStringLiteral("mari@example.ee"));
        QCOMPARE(r.m_clinicRegNo, QByteArrayLiteral("L01234"));
        QCOMPARE(r.m_clinicInfo, QStringLiteral("Hambakliinik OÜ"));
        QCOMPARE(r.m_diagnoseCode, QByteArrayLiteral("K04.0"));
        QCOMPARE(r.m_replaceableCode, QStringLiteral("3"));
        QCOMPARE(r.parameter(QStringLiteral("licCode")), QStringLiteral("EM"));
        QCOMPARE(r.m_discountCode, quint8(50));
        QCOMPARE(r.m_dosage, QStringLiteral("1 tablett 3 korda päevas"));
        // The selgitus text went to m_dosage. For an extemporaneous prescription it goes to m_info
        // instead, see serviceRecordKinds.
        QVERIFY(r.m_info.isNull());
        QCOMPARE(r.m_treatmentType, QStringLiteral("Fiskeeritud"));
        QCOMPARE(r.m_treatmentLength, QStringLiteral("5 päeva"));
        QCOMPARE(r.m_treatmentAmount, 1.5);
        QCOMPARE(r.m_treatmentUnit, QStringLiteral("tablett"));
        QCOMPARE(r.m_treatmentTimes, 3.0);
        QCOMPARE(r.m_treatmentTimeUnit, QStringLiteral("päevas"));
        QCOMPARE(r.m_status, QStringLiteral("Välja kirjutatud"));

        const Drug drug = r.m_drug;
        QCOMPARE(drug.type(), 2);
        QVERIFY(drug.drugNarco());
        QVERIFY(!drug.drugLicenced());
        QCOMPARE(drug.drugName(), QStringLiteral("Ibustar 400"));
        QCOMPARE(drug.drugId(), 1234567u);
        QCOMPARE(drug.ATCcode(), QByteArrayLiteral("M01AE51"));
        QCOMPARE(drug.ATCname(), QStringLiteral("ibuprofeen, kombinatsioonid"));
        QCOMPARE(drug.drugContentAmount(), 30.5);
        QCOMPARE(drug.drugUnitTotal(), QByteArrayLiteral("30"));
        // The strengths of the nested substances are trimmed and joined with a plus sign in
        // document order.
        QCOMPARE(drug.ATCamount(), QByteArrayLiteral("400 mg+50 mg"));
        QCOMPARE(drug.formId(), 17);
        QCOMPARE(drug.drugForm(), QStringLiteral("tablett"));
    }

    // Byte fields hold UTF-8 text like every other byte text of ours, so the unit survives JSON.
    void serviceRecordUnitIsUtf8()
    {
        const Recipe r = fromRecord(QString::fromUtf8(fullProductRecord));
        QCOMPARE(r.m_drug.drugContentUnit(), QStringLiteral("µg").toUtf8());
        QCOMPARE(r.m_drug.toJson().toObject().value(QLatin1String("m_drugContentUnit")).toString(),
                 QStringLiteral("µg"));
    }

    // Days of validity counted with both ends, so the least value here is 1, not 0. A record
    // without an end date also gets 1.
    void validity_data()
    {
        QTest::addColumn<QString>("dates");
        QTest::addColumn<int>("valid");
        QTest::newRow("two months over a leap day")
            << "<koostatud>2024-01-01</koostatud><kehtiv_kuni>2024-03-01</kehtiv_kuni>" << 61;
        QTest::newRow("same day") << "<koostatud>2024-01-01</koostatud><kehtiv_kuni>2024-01-01</kehtiv_kuni>" << 1;
        QTest::newRow("no end date") << "<koostatud>2024-01-01</koostatud>" << 1;
    }

    void validity()
    {
        QFETCH(QString, dates);
        QFETCH(int, valid);
        // m_valid is a quint8. The cast gives both sides of QCOMPARE the same type, which it needs
        // to compile.
        QCOMPARE(int(fromRecord(dates).m_valid), valid);
    }

    // Only the capital F means "Fiskeeritud". The other codes tried, lower-case f and an empty
    // element among them, fall back to "Pidev".
    void treatmentType_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::newRow("F") << "F" << "Fiskeeritud";
        QTest::newRow("lower-case f") << "f" << "Pidev";
        QTest::newRow("P") << "P" << "Pidev";
        QTest::newRow("none") << "" << "Pidev";
    }

    void treatmentType()
    {
        QFETCH(QString, code);
        QFETCH(QString, type);
        const QString dosage = QStringLiteral("<annustamine><ravikuuri_tyyp>%1</ravikuuri_tyyp></annustamine>").arg(code);
        QCOMPARE(fromRecord(dosage).m_treatmentType, type);
    }

    // Lists give the short form without treatment data: the name is made of what there is.
    void shortFormName_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("drugType");
        QTest::addColumn<QString>("name");
        // In the short form the dosage form sits in its own ravimvorm element, not inside
        // r_raviandmed. In the rows below, + binds tighter than <<, so the form is joined to the
        // text before it and stays in the same column.
        const QString form = QStringLiteral("<ravimvorm><ravimvormiNimetus>tablett</ravimvormiNimetus></ravimvorm>");
        QTest::newRow("substance and product")
            << "<toimeaine><ATCNimi>ibuprofeen</ATCNimi></toimeaine><preparaatNimetus>Ibustar</preparaatNimetus>" + form
            << 1 << "ibuprofeen/Ibustar";
        // The slash stays even when the substance is missing, so the name starts with it.
        QTest::newRow("product only") << "<preparaatNimetus>Ibustar</preparaatNimetus>" + form << 1 << "/Ibustar";
        QTest::newRow("neither: the form") << form << 1 << "tablett";
        // For kind 3 the substance "x" is in the record but is passed over, and the form name is
        // used.
        QTest::newRow("device: the form")
            << "<retseptiLiik>3</retseptiLiik><toimeaine><ATCNimi>x</ATCNimi></toimeaine>" + form << 3 << "tablett";
    }

    void shortFormName()
    {
        QFETCH(QString, record);
        QFETCH(int, drugType);
        QFETCH(QString, name);
        const Recipe r = fromRecord(record);
        QCOMPARE(r.m_drug.type(), drugType);
        QCOMPARE(r.m_drug.ATCname(), name);
        // The form name is not stored as the form, even in the rows where it serves as the name.
        QVERIFY(r.m_drug.drugForm().isEmpty());
    }

    void serviceRecordKinds()
    {
        // An ekstemporaal_kirjeldus element is enough for type 4, with no retseptiLiik given. Its
        // text becomes the name, and selgitus lands in m_info while m_dosage stays null.
        const Recipe extemporaneous = fromRecord(QStringLiteral(
            "<ekstemporaal_kirjeldus>Salv 10 g</ekstemporaal_kirjeldus><selgitus>õhtul</selgitus>"
            "<r_raviandmed><ravimvormiNimetus>salv</ravimvormiNimetus><soodusmaar>100</soodusmaar></r_raviandmed>"));
        QCOMPARE(extemporaneous.m_drug.type(), 4);
        QCOMPARE(extemporaneous.m_drug.ATCname(), QStringLiteral("Salv 10 g"));
        QCOMPARE(extemporaneous.m_info, QStringLiteral("õhtul"));
        QVERIFY(extemporaneous.m_dosage.isNull());
        QCOMPARE(extemporaneous.m_drug.drugForm(), QStringLiteral("salv"));
        QCOMPARE(extemporaneous.m_discountCode, quint8(100));
        QVERIFY(!extemporaneous.m_drug.drugNarco());

        // For a device the form elements do double duty: code 99 is both the ATC code and the form
        // id, and the form name "seade" is the ATC name. The replacement code in the record is
        // dropped.
        const Recipe device = fromRecord(QStringLiteral(
            "<retseptiLiik>3</retseptiLiik><asendamatuse_pohjus_kood>1</asendamatuse_pohjus_kood>"
            "<r_raviandmed><preparaatNimetus>Glükomeeter</preparaatNimetus><ravimvormiKood>99</ravimvormiKood>"
            "<ravimvormiNimetus>seade</ravimvormiNimetus><preparaadi_kogus>1</preparaadi_kogus>"
            "<yhikute_kogus>2</yhikute_kogus><yhikute_yhik>tk</yhikute_yhik></r_raviandmed>"));
        QCOMPARE(device.m_drug.type(), 3);
        QCOMPARE(device.m_drug.drugName(), QStringLiteral("Glükomeeter"));
        QCOMPARE(device.m_drug.ATCcode(), QByteArrayLiteral("99"));
        QCOMPARE(device.m_drug.ATCname(), QStringLiteral("seade"));
        QCOMPARE(device.m_drug.drugContentAmount(), 1.0);
        QCOMPARE(device.m_drug.drugUnitTotal(), QByteArrayLiteral("2"));
        QCOMPARE(device.m_drug.drugContentUnit(), QByteArrayLiteral("tk"));
        QCOMPARE(device.m_drug.formId(), 99);
        QVERIFY(device.m_replaceableCode.isNull());

        // With neither a retseptiLiik nor a replacement code the result is type 1, a substance.
        // The product's name and code and the licence reason are then left out although the record
        // has them.
        const Recipe substance = fromRecord(QStringLiteral(
            "<myygiluba><taotluse_pohjus_kood>EM</taotluse_pohjus_kood></myygiluba>"
            "<r_raviandmed><preparaatNimetus>Ibustar</preparaatNimetus><preparaatKood>5</preparaatKood>"
            "<toimeaine><ATCKood>M01AE01</ATCKood><ATCNimi>ibuprofeen</ATCNimi></toimeaine></r_raviandmed>"));
        QCOMPARE(substance.m_drug.type(), 1);
        QCOMPARE(substance.m_drug.ATCname(), QStringLiteral("ibuprofeen"));
        QVERIFY(substance.m_drug.drugName().isNull());
        QCOMPARE(substance.m_drug.drugId(), 0u);
        QVERIFY(!substance.m_drug.drugLicenced());
        QVERIFY(substance.parameter(QStringLiteral("licCode")).isNull());
    }

    // Nothing in the record: empty texts, zero numbers, null dates; never a failure.
    void emptyServiceRecord()
    {
        const Recipe r = fromRecord(QString());
        QVERIFY(r.m_xtee);
        QCOMPARE(r.m_drug.type(), 1);
        QVERIFY(r.m_createdTime.isNull());
        QVERIFY(r.m_clientDOB.isNull());
        // Zero, not the 1.0 of a fresh Recipe: reading a record overwrites the default even when
        // the element is missing.
        QCOMPARE(r.m_treatmentAmount, 0.0);
        QCOMPARE(r.m_treatmentType, QStringLiteral("Pidev"));
        QVERIFY(r.m_clientFirstName.isEmpty());
    }
};

// Generates a main() without a GUI, so the test runs with no display. The .moc include after it is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestRecipe)
#include "tst_recipe.moc"
