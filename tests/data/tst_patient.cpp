// The address, the patient with its compact stream form and age rules, and the companion types
// of the patient search.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/patient.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using StreamBytes::fromStream;
using StreamBytes::streamed;

// Pieces of the patient's stream form, from its documented layout.
const QByteArray NullDateTime = "00000000" "ffffffff" "ff";
// The pieces are hex text, matched against toHex. This one is the creator and a second 16-bit
// number, two null date-times and the four-byte common id. NullDateTime has to be defined above,
// since these globals are initialised from top to bottom.
const QByteArray DefaultAudit = "0000" "0000" + NullDateTime + NullDateTime + "00000000";
const QByteArray DefaultNamesCodeDate = "ffffffff" "ffffffff" "ffffffff" "00000000";
// Gender, the 16-bit doctor id and three one-byte values, the first of which is 1 by default.
// setShowNotes changes the middle one.
const QByteArray DefaultSmallFields = "00" "0000" "01" "00" "00";
const QByteArray NoParameters = "00000000";

// Builds the part that comes between the flag byte and the optional blocks. The fetch type ends it
// as one byte, so a caller can swap it, as fetchTypeNarrowedInPatient does with 2c.
QByteArray defaultFixedPart(const char *fetchType = "00")
{
    return DefaultAudit + DefaultNamesCodeDate + DefaultSmallFields + NoParameters + fetchType;
}

Patient fullPatient()
{
    // Sets something in each of the four optional blocks, so the flag byte is 0f. Members left
    // alone, such as the village or the job title, show how an unset value looks within a block
    // that is written.
    Patient p;
    p.setCommonId(7);
    p.setCreatedBy(0x0102);
    p.setFirstName(QStringLiteral("Mari"));
    p.setLastName(QStringLiteral("Tamm"));
    p.setPatientCode(QByteArrayLiteral("4"));
    p.setBirthDate(QDate(2016, 2, 29));
    p.setGender(1);
    p.setDoctorId(5);
    p.setShowNotes(true);
    p.setParameter(QStringLiteral("a"), QStringLiteral("1"));
    p.setParameter(QStringLiteral("b"), QStringLiteral("2"));
    p.setFetchType(Patient::FullFetch);
    p.setCountry(233);
    p.setCity(1);
    p.setState(37);
    p.setAddress(QStringLiteral("x"));
    p.setZip(QStringLiteral("1"));
    p.setEhakCode(QByteArrayLiteral("0784"));
    p.setLanguage(2);
    p.setPhoneWork(QByteArray(""));
    p.setCell(QByteArrayLiteral("5"));
    p.setRemindEmail(true);
    p.setJobName(QStringLiteral("J"));
    p.setDiscount(12.5);
    p.setCompany(100);
    return p;
}
} // namespace

class TestPatient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }
    // The source of today's date is static and shared by all patients. QtTest calls cleanup after
    // a test even when it failed, so a fixed day cannot leak into the next test.
    void cleanup() { Patient::setTodaySource(nullptr); }

    void addressJsonRoundTrip()
    {
        const Address empty;
        const QJsonObject json = empty.toJson().toObject();
        QCOMPARE(json.size(), 6);
        QVERIFY(json.value(QLatin1String("zip")).isNull());
        Address back;
        QVERIFY(back.fromJson(json));
        QVERIFY(back.addressEquals(empty));

        Address full;
        full.setCountry(233);
        full.setCity(65535);
        full.setState(37);
        full.setVillage(4);
        full.setAddress(QStringLiteral("Tähe 4-2"));
        full.setZip(QString(QLatin1String("")));
        Address fullBack;
        QVERIFY(fullBack.fromJson(full.toJson()));
        QVERIFY(fullBack.addressEquals(full));
        QCOMPARE(fromStream<Address>(streamed(full)).address(), full.address());
        QVERIFY(fromStream<Address>(streamed(full)).addressEquals(full));
    }

    void addressJsonKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("city");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("village");
        QTest::addColumn<QString>("zip");
        // The target starts with city 1, state 2, village 3, zip "z".
        const QByteArray rest = R"("country": 0, "address": null)";
        QTest::newRow("all keys") << R"({"city": 9, "state": 8, "village": 7, "zip": "q", )" + rest + "}" << true << 9
                                  << 8 << 7 << "q";
        // The fields without a key keep their start values and the result is false. The literal is
        // wrapped because a bare one would be stored as a QString, which does not match the
        // QByteArray column.
        QTest::newRow("one key") << QByteArray(R"({"country": 233})") << false << 1 << 2 << 3 << "z";
        // A number given as text is refused, so the city stays 1; the other keys are still read.
        QTest::newRow("number as text") << R"({"city": "12", "state": 8, "village": 7, "zip": "q", )" + rest + "}"
                                        << false << 1 << 8 << 7 << "q";
        QTest::newRow("zip as number") << R"({"city": 9, "state": 8, "village": 7, "zip": 12345, )" + rest + "}"
                                       << false << 9 << 8 << 7 << "z";
        // The village is cut to 16 bits, 70000 - 65536 = 4464. The state 1.5 is not a whole number
        // and is read as 0. Neither makes the result false.
        QTest::newRow("low 16 bits, fraction") << R"({"city": 9, "state": 1.5, "village": 70000, "zip": "q", )" + rest
                + "}" << true << 9 << 0 << 4464 << "q";
    }

    void addressJsonKey()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        Address address;
        address.setCity(1);
        address.setState(2);
        address.setVillage(3);
        address.setZip(QStringLiteral("z"));
        QCOMPARE(address.fromJson(QJsonDocument::fromJson(json).object()), ok);
        QTEST(int(address.city()), "city");
        QTEST(int(address.state()), "state");
        QTEST(int(address.village()), "village");
        QTEST(address.zip(), "zip");
    }

    void addressNotAnObject()
    {
        Address address;
        address.setCountry(5);
        QVERIFY(!address.fromJson(QJsonArray{1}));
        QVERIFY(!address.fromJson(QJsonValue(QStringLiteral("x"))));
        QCOMPARE(int(address.country()), 5);
    }

    void addressRules()
    {
        Address address;
        address.setCountry(233);
        address.setState(37);
        // The finest part that is set wins: state 37 alone, then city 12 over it, then village 3
        // over both. A country alone gives 0.
        QCOMPARE(int(address.regionCode()), 37);
        address.setCity(12);
        QCOMPARE(int(address.regionCode()), 12);
        address.setVillage(3);
        QCOMPARE(int(address.regionCode()), 3);
        Address countryOnly;
        countryOnly.setCountry(233);
        QCOMPARE(int(countryOnly.regionCode()), 0);

        Address blank;
        blank.setZip(QString(QLatin1String("")));
        QVERIFY(blank.isEmpty());
        blank.setAddress(QStringLiteral("x"));
        QVERIFY(!blank.isEmpty());

        Address copy = blank;
        copy.setAddress(QStringLiteral("y"));
        QCOMPARE(blank.address(), QStringLiteral("x"));
    }

    void patientStream_data()
    {
        QTest::addColumn<Patient>("patient");
        QTest::addColumn<QByteArray>("hex");

        // The first byte tells which optional blocks follow the fixed part: 1 address, 2 contact,
        // 4 job, 8 payment. Blocks follow in that order. A default patient has none, so the byte
        // is 00.
        QTest::newRow("default: no block") << Patient() << "00" + defaultFixedPart();

        Patient notSelfPayer;
        notSelfPayer.setSelfPayer(false);
        // The block is the discount as an eight-byte double, the self-payer byte and the four-byte
        // company. One value that differs from its default brings in the whole block.
        QTest::newRow("payment block") << notSelfPayer
                                       << "08" + defaultFixedPart() + "0000000000000000" "00" "00000000";

        Patient ehak;
        ehak.setEhakCode(QByteArrayLiteral("0784"));
        // Country, city, state and village take two bytes each, then come address and zip as null
        // texts and the code as length 4 with the ASCII bytes of 0784.
        QTest::newRow("address block for the code alone")
            << ehak << "01" + defaultFixedPart() + "0000" "0000" "0000" "0000" "ffffffff" "ffffffff"
                   "00000004" "30373834";

        Patient contact;
        contact.setRemindSMS(true);
        // Language, five texts of which the work phone is the second and the cell phone the third,
        // then the bytes for e-mail and SMS reminders.
        QTest::newRow("contact block") << contact
                                       << "02" + defaultFixedPart() + "00" "ffffffff" "ffffffff" "ffffffff" "ffffffff"
                                          "ffffffff" "00" "01";

        QByteArray full = "0f" "0102" "0000" + NullDateTime + NullDateTime + "00000007";
        // Names are UTF-16, so four letters take 8 bytes, while the code is a byte array with one
        // byte. The date is the Julian day number: 29.02.2016 is 2457448, or 00257f68.
        full += "00000008" "004d006100720069" "00000008" "00540061006d006d" "00000001" "34" "00257f68";
        full += "01" "0005" "01" "01" "00";
        // Two parameters, written from the last key to the first: b with 2, then a with 1.
        full += "00000002" "00000002" "0062" "00000002" "0032" "00000002" "0061" "00000002" "0031";
        full += "02";
        full += "00e9" "0001" "0025" "0000" "00000002" "0078" "00000002" "0031" "00000004" "30373834";
        // The second text has length 0, not ffffffff: the work phone was set to an empty value
        // that is not null, and the stream keeps that difference.
        full += "02" "ffffffff" "00000000" "00000001" "35" "ffffffff" "ffffffff" "01" "00";
        full += "00000002" "004a" "ffffffff";
        full += "4029000000000000" "01" "00000064";
        QTest::newRow("every block") << fullPatient() << full;
    }

    void patientStream()
    {
        QFETCH(Patient, patient);
        QFETCH(QByteArray, hex);
        const QByteArray bytes = streamed(patient);
        QCOMPARE(bytes.toHex(), hex);
        QCOMPARE(fromStream<Patient>(bytes), patient);
    }

    void patientStreamAbsentBlocks()
    {
        const QByteArray bytes = streamed(Patient());
        QVERIFY(fromStream<Patient>(bytes).selfPayer());

        // Fields of a block that is not there keep what the target held.
        Patient target;
        // A reader that reuses an object therefore carries its old values along; to get back just
        // the written state, the target must be a new patient.
        target.setSelfPayer(false);
        target.setJobTitle(QStringLiteral("kept"));
        const Patient back = fromStream<Patient>(bytes, target);
        QVERIFY(!back.selfPayer());
        QCOMPARE(back.jobTitle(), QStringLiteral("kept"));
    }

    void fetchTypeNarrowedInPatient()
    {
        Patient patient;
        // 300 is 0x12c. Within a patient the type is written as one byte, so 0x2c = 44 comes back.
        patient.setFetchType(Patient::FetchType(300));
        const QByteArray bytes = streamed(patient);
        QCOMPARE(bytes.toHex(), "00" + defaultFixedPart("2c"));
        QCOMPARE(int(fromStream<Patient>(bytes).fetchType()), 44);
    }

    void fetchTypeStandalone()
    {
        const QVariant variant = QVariant::fromValue(Patient::FetchType(300));
        const QByteArray bytes = streamed(variant);
        // The name goes in with its closing zero, 24 characters and 1, so the length is passed to
        // make the zero part of the search. On its own the value takes four bytes and 300
        // survives.
        QVERIFY(bytes.contains(QByteArray("Data::Patient::FetchType\0", 25)));
        QVERIFY(bytes.endsWith(QByteArray::fromHex("0000012c")));
        const QVariant back = fromStream<QVariant>(bytes);
        QCOMPARE(int(back.value<Patient::FetchType>()), 300);
    }

    void blockFlags_data()
    {
        QTest::addColumn<Patient>("patient");
        QTest::addColumn<int>("flags");
        QTest::newRow("default") << Patient() << 0;
        Patient p;
        p.setLanguage(1);
        QTest::newRow("language") << p << 0x2;
        p = Patient();
        p.setJobTitle(QStringLiteral("t"));
        QTest::newRow("job title") << p << 0x4;
        p = Patient();
        // NaN is unequal to 0, so it counts as a set discount and the payment block is written.
        p.setDiscount(qQNaN());
        QTest::newRow("NaN discount") << p << 0x8;
        p = Patient();
        p.setCompany(100);
        p.setZip(QStringLiteral("1"));
        QTest::newRow("company and zip") << p << 0x9;
        p = Patient();
        p.setEmail(QByteArray(""));
        p.setJobName(QString(QLatin1String("")));
        // Empty texts count as unset even when not null, so on their own they bring no block.
        QTest::newRow("empty texts") << p << 0;
    }

    void blockFlags()
    {
        QFETCH(Patient, patient);
        QTEST(patient.blockFlags(), "flags");
    }

    void patientJsonRoundTrip()
    {
        const Patient patient = fullPatient();
        const QJsonObject json = patient.toJson().toObject();
        QCOMPARE(json.size(), 27);
        QCOMPARE(json.value(QLatin1String("birthDate")).toString(), QStringLiteral("29.02.2016"));
        QCOMPARE(json.value(QLatin1String("Address")).toObject().value(QLatin1String("country")).toInt(), 233);
        QCOMPARE(json.value(QLatin1String("CommonEx")).toObject().value(QLatin1String("id")).toInt(), 7);
        Patient back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, patient);
        QCOMPARE(back.id(), 7);

        Patient defaults;
        QVERIFY(defaults.fromJson(Patient().toJson()));
        QCOMPARE(defaults, Patient());
    }

    void patientJsonMissingKey()
    {
        QJsonObject json = fullPatient().toJson().toObject();
        json.remove(QLatin1String("fetchType"));
        Patient patient;
        // The start value differs from the sample's FullFetch, so the test can see that an absent
        // key leaves the field alone. The other keys, even those of the nested address, are read.
        patient.setFetchType(Patient::CalendarFetch);
        QVERIFY(!patient.fromJson(json));
        QCOMPARE(patient.fetchType(), Patient::CalendarFetch);
        QCOMPARE(patient.lastName(), QStringLiteral("Tamm"));
        QCOMPARE(int(patient.country()), 233);

        Patient untouched = fullPatient();
        QVERIFY(!untouched.fromJson(QJsonArray()));
        QCOMPARE(untouched, fullPatient());
    }

    void typedJsonOfPatient()
    {
        QJsonObject data = fullPatient().toJson().toObject();
        data.remove(QLatin1String("gender"));
        QVariant out;
        // The result is false, yet out holds a Patient with the fields that could be read. A
        // caller that looks at out alone would not notice the incomplete read.
        QVERIFY(!registryRead(QStringLiteral("Patient"), data, out));
        QCOMPARE(QByteArray(out.typeName()), QByteArrayLiteral("Data::Patient"));
        QCOMPARE(out.value<Patient>().lastName(), QStringLiteral("Tamm"));

        const Patient patient = fullPatient();
        QVariant back;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(patient), TypedJson), back));
        QCOMPARE(back.value<Patient>(), patient);
    }

    void variantConstruction()
    {
        const Patient patient = fullPatient();
        const QVariant variant = patient;
        QCOMPARE(QByteArray(variant.typeName()), QByteArrayLiteral("Data::Patient"));
        QCOMPARE(Patient(variant), patient);
        Patient other = fullPatient();
        // A variant of another type gives a default patient; the old contents do not stay.
        other = QVariant(5);
        QCOMPARE(other, Patient());
    }

    void age_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        const QDate leapBirth(2016, 2, 29);
        QTest::newRow("leap year, day before") << leapBirth << QDate(2024, 2, 28) << 7;
        QTest::newRow("leap year, birthday") << leapBirth << QDate(2024, 2, 29) << 8;
        QTest::newRow("common year, before 28 Feb") << leapBirth << QDate(2023, 2, 27) << 6;
        // In a common year someone born on 29 February turns a year older on 28 February, so 2023
        // - 2016 = 7 is reached that day. In a leap year it waits for the 29th.
        QTest::newRow("common year, 28 Feb") << leapBirth << QDate(2023, 2, 28) << 7;
        QTest::newRow("ordinary") << QDate(1990, 6, 15) << QDate(2024, 6, 14) << 33;
        QTest::newRow("born today") << QDate(2024, 6, 14) << QDate(2024, 6, 14) << 0;
        // 255 means that there is no age, for an invalid birth date as well as one in the future.
        QTest::newRow("no birth date") << QDate() << QDate(2024, 6, 14) << 255;
        QTest::newRow("born tomorrow") << QDate(2024, 6, 15) << QDate(2024, 6, 14) << 255;
    }

    void age()
    {
        QFETCH(QDate, birth);
        QFETCH(QDate, today);
        QTEST(int(Patient::ageOf(birth, today)), "age");
    }

    void ageUsesTodaySource()
    {
        Patient::setTodaySource([] { return QDate(2024, 2, 28); });
        Patient patient;
        patient.setBirthDate(QDate(2016, 2, 29));
        QCOMPARE(int(patient.age()), 7);
        QCOMPARE(patient.ageMonths(), 11);
        // The source is asked at each call, so the same patient turns 8 the next day and the
        // months fall from 11 to 0.
        Patient::setTodaySource([] { return QDate(2024, 2, 29); });
        QCOMPARE(int(patient.age()), 8);
        QCOMPARE(patient.ageMonths(), 0);
    }

    // The months are those completed since the last birthday, so they run from 0 to 11 and start
    // again each year.
    void ageMonths_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("months");
        // Counting by month numbers alone would give 2 here.
        QTest::newRow("month not yet complete") << QDate(2020, 3, 20) << QDate(2024, 5, 10) << 1;
        QTest::newRow("anniversary day") << QDate(2020, 3, 20) << QDate(2024, 5, 20) << 2;
        // If the birth day does not exist in the month, its last day completes it: born on the
        // 31st, one month is full on 29.02.2020, while in 2021 the 27th is one day short.
        QTest::newRow("short month completes on its last day") << QDate(2020, 1, 31) << QDate(2020, 2, 29) << 1;
        QTest::newRow("short month, day before") << QDate(2021, 1, 31) << QDate(2021, 2, 27) << 0;
        QTest::newRow("day before the birthday") << QDate(2020, 6, 16) << QDate(2024, 6, 15) << 11;
        QTest::newRow("29 February in a common year") << QDate(2016, 2, 29) << QDate(2023, 2, 28) << 0;
        // With no usable birth date this gives 0, unlike the 255 of ageOf, so 0 alone does not
        // tell a newborn from an unknown age.
        QTest::newRow("no birth date") << QDate() << QDate(2024, 6, 15) << 0;
        QTest::newRow("future birth date") << QDate(2024, 7, 1) << QDate(2024, 6, 15) << 0;
    }

    void ageMonths()
    {
        QFETCH(QDate, birth);
        QFETCH(QDate, today);
        QTEST(Patient::ageMonthsOf(birth, today), "months");
    }

    void fullName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("lastNameFirst");
        QTest::addColumn<QString>("name");
        QTest::newRow("last first") << "Mari" << "Tamm" << true << "Tamm Mari";
        QTest::newRow("first first") << "Mari" << "Tamm" << false << "Mari Tamm";
        QTest::newRow("no last name") << "Mari" << "" << true << "Mari";
        QTest::newRow("no first name") << "" << "Tamm" << false << "Tamm";
        // The separating blank follows the leading name if that is not empty, whatever the other
        // name holds. So it stays at the end here, while an empty leading name brings no blank in
        // front.
        QTest::newRow("trailing blank kept") << "Mari" << "" << false << "Mari ";
        QTest::newRow("no trimming") << " Mari" << "Tamm " << true << "Tamm   Mari";
    }

    void fullName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, lastNameFirst);
        Patient patient;
        patient.setFirstName(first);
        patient.setLastName(last);
        QTEST(patient.fullName(lastNameFirst), "name");
    }

    void parameterAccessors()
    {
        Patient patient;
        patient.setParameter(QStringLiteral("isComp"), QStringLiteral("True"));
        // The text must match exactly, so True with a capital does not count.
        QVERIFY(!patient.isComp());
        patient.setIsComp(true);
        QVERIFY(patient.isComp());
        patient.setIsComp(false);
        // Switching off stores the text false and keeps the key, whereas a null cell text removes
        // its key.
        QCOMPARE(patient.parameter(QStringLiteral("isComp")), QStringLiteral("false"));

        patient.setCellText(QStringLiteral("ema"));
        QCOMPARE(patient.cellText(), QStringLiteral("ema"));
        patient.setCellText(QString());
        QVERIFY(!patient.parameters().contains(QStringLiteral("cellText")));
        QVERIFY(patient.parameter(QStringLiteral("absent")).isNull());

        for (const char *key : {"elc", "elt", "elto"})
            patient.setParameter(QLatin1String(key), QStringLiteral("x"));
        QVERIFY(!patient.hasEuInsurance());
        patient.setParameter(QStringLiteral("elco"), QStringLiteral("x"));
        QVERIFY(patient.hasEuInsurance());

        Patient copy = patient;
        copy.setFirstName(QStringLiteral("other"));
        copy.setCountry(1);
        copy.setCommonId(3);
        QVERIFY(patient.firstName().isNull());
        QCOMPARE(int(patient.country()), 0);
        QCOMPARE(patient.id(), 0);
    }

    void sortRuleSql_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("sql");
        QTest::newRow("descending") << "lastName" << 1 << R"("lastName" DESC)";
        QTest::newRow("ascending") << "birthDate" << 0 << R"("birthDate" ASC)";
        QTest::newRow("any non-zero order") << "_x9" << -3 << R"("_x9" DESC)";
        // The key becomes a quoted column name, so it has to be ASCII letters, digits and
        // underscores with no digit in front. Anything else gives an empty text; nothing is
        // escaped or cut to fit.
        QTest::newRow("injection") << "lastName; DROP TABLE patients" << 0 << "";
        QTest::newRow("sub-select") << "(SELECT 1)" << 0 << "";
        QTest::newRow("quote") << "a\"b" << 0 << "";
        QTest::newRow("leading digit") << "9a" << 0 << "";
        // A pattern that ends in $ would accept this key, because $ also matches before a final
        // newline.
        QTest::newRow("trailing newline") << "a\n" << 0 << "";
        QTest::newRow("non-ASCII letter") << QStringLiteral("päev") << 0 << "";
        QTest::newRow("empty") << "" << 1 << "";
    }

    void sortRuleSql()
    {
        QFETCH(QString, key);
        QFETCH(int, order);
        QTEST(PatientSortRule(key, order).toSql(), "sql");
    }

    void sortRuleForms()
    {
        const PatientSortRule rule(QStringLiteral("k"), 300);
        const QByteArray bytes = streamed(rule);
        // The order takes one byte here, so 300 comes back as 44, while JSON keeps 300.
        QCOMPARE(bytes.toHex(), QByteArrayLiteral("00000002006b2c"));
        QCOMPARE(fromStream<PatientSortRule>(bytes).order(), 44);

        PatientSortRule back;
        QVERIFY(back.fromJson(rule.toJson()));
        QCOMPARE(back, rule);
        PatientSortRule keyOnly;
        QVERIFY(!keyOnly.fromJson(parseObject(R"({"key": "lastName", "order": "1"})")));
        QCOMPARE(keyOnly.key(), QStringLiteral("lastName"));
        // The order given as text is refused and stays 0. The rule still counts as valid with its
        // key, although the read returned false.
        QCOMPARE(keyOnly.order(), 0);
        QVERIFY(keyOnly.isValid());
        QVERIFY(!PatientSortRule().isValid());
    }

    void companionTypesTravelInVariants()
    {
        Stream::QtSerializer serializer;
        const PatientSort sort{PatientSortRule(QStringLiteral("a"), 1), PatientSortRule(QStringLiteral("b"), 0)};
        QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(sort)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::PatientSort"));
        QCOMPARE(back.value<PatientSort>(), sort);

        const PatientList patients{fullPatient(), Patient()};
        back = serializer.deserialize(serializer.serialize(QVariant::fromValue(patients)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::PatientList"));
        QCOMPARE(back.value<PatientList>(), patients);

        PatientFilters filters;
        filters.insert(QStringLiteral("lastName"), QStringLiteral("Ta%"));
        back = serializer.deserialize(serializer.serialize(QVariant::fromValue(filters)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::PatientFilters"));
        QCOMPARE(back.value<PatientFilters>(), filters);

        // A plain map of texts keeps its own name.
        using TextMap = QMap<QString, QString>;
        // PatientFilters is a type of its own and not another name for the map, or both would
        // share one id.
        QVERIFY(qMetaTypeId<TextMap>() != qMetaTypeId<PatientFilters>());
    }

    void patientFiltersJson()
    {
        PatientFilters filters;
        filters.insert(QStringLiteral("a"), QStringLiteral("x"));
        filters.insert(QStringLiteral("b"), QString());
        const QJsonObject typed = Data::toJson(QVariant::fromValue(filters), TypedJson).toObject();
        QCOMPARE(typed.value(JsonMetaKey).toObject().value(JsonTypeNameKey).toString(), QStringLiteral("PatientFilters"));
        QCOMPARE(typed.value(JsonDataKey).toObject().value(QLatin1String("a")).toString(), QStringLiteral("x"));
        QVariant back;
        QVERIFY(jsonToVariant(typed, back));
        QCOMPARE(back.value<PatientFilters>().value(QStringLiteral("a")), QStringLiteral("x"));

        // Whatever the members hold, the read reports success.
        QVariant out;
        QVERIFY(registryRead(QStringLiteral("PatientFilters"), parseObject(R"({"a": "x", "n": 5, "z": null})"), out));
        const PatientFilters read = out.value<PatientFilters>();
        // All three keys stay; the number 5 is no text, so its value becomes a null string.
        QCOMPARE(read.size(), 3);
        QVERIFY(read.value(QStringLiteral("n")).isNull());
        // out still holds the three entries from the read above. An array gives an empty map in
        // their place and is reported as success, so the result does not tell whether there was
        // anything to read.
        QVERIFY(registryRead(QStringLiteral("PatientFilters"), QJsonArray{1}, out));
        QVERIFY(out.value<PatientFilters>().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPatient)
#include "tst_patient.moc"
