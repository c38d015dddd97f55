// Animal records of the veterinary edition: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/animal.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::streamInto;
using RecordTest::textMap;
using StreamBytes::streamed;

// The checks inside streamInto() return from that function only. After a failed one this still
// returns `back` as far as it was loaded, and the caller goes on with its own comparison.
template <class T>
T streamedBack(const T &value)
{
    T back;
    streamInto(streamed(value), back);
    return back;
}

// Values are picked at the edges: the greatest 32-bit patient id, a negative sex, an e-mail with a
// non-ASCII letter, and a parameter whose text is null. The date of death stays unset so that an
// empty date travels too.
Animal sampleAnimal()
{
    Animal animal;
    animal.setId(11);
    animal.setPatientId(4294967295u);
    animal.setName(QStringLiteral("Muri"));
    animal.setSpeciesId(2);
    animal.setSpeciesName(QStringLiteral("koer"));
    animal.setBreedId(3);
    animal.setBreedName(QStringLiteral("taks"));
    animal.setSex(-2);
    animal.setWeight(4.2f);
    animal.setLastAppDate(QDate(2024, 3, 5));
    animal.setPassportNumber(QStringLiteral("EE-1"));
    animal.setInsuranceEmail(QByteArrayLiteral("kindlustus@näide.ee"));
    animal.setMicrochipNumber(QStringLiteral("233"));
    animal.setDateOfBirth(QDate(2019, 12, 31));
    animal.setAllergies(QStringLiteral("penitsilliin"));
    animal.setParameters(textMap({{QStringLiteral("värv"), QStringLiteral("pruun")}, {QStringLiteral("z"), QString()}}));
    animal.setConnectedPersonId(8);
    return animal;
}

AnimalOwner sampleOwner()
{
    AnimalOwner owner;
    owner.setId(1);
    owner.setPatientId(2);
    owner.setPatientFullName(QStringLiteral("Mari Maasikas"));
    owner.setAnimalId(3);
    owner.setParameters(textMap({{QStringLiteral("roll"), QStringLiteral("omanik")}}));
    return owner;
}

// The weight 12.5 is exact in binary, so it passes through a JSON number and back without
// rounding.
AnimalAppoint sampleAppoint()
{
    AnimalAppoint appoint;
    appoint.setId(5);
    appoint.setAppId(6);
    appoint.setAnimalId(7);
    appoint.setDoctorId(8);
    appoint.setCreateDate(QDate(2024, 1, 2));
    appoint.setDiagnosis(QStringLiteral("kõrvapõletik"));
    appoint.setSelectedTreatments(QStringLiteral("1,2"));
    appoint.setTreatmentGuide(QStringLiteral("tilgad"));
    appoint.setAnimalWeight(12.5f);
    appoint.setParameters(textMap({{QStringLiteral("a"), QStringLiteral("b")}}));
    return appoint;
}

// The mark is left at its default here; treatmentRoundTrips() sets it itself, because it does not
// travel.
AnimalAppTreatment sampleTreatment()
{
    AnimalAppTreatment treatment;
    treatment.setId(9);
    treatment.setAppId(6);
    treatment.setAnimalId(7);
    treatment.setTreatmentId(100);
    treatment.setTreatmentName(QStringLiteral("Vaktsineerimine"));
    treatment.setParameters(textMap({{QStringLiteral("k"), QStringLiteral("v")}}));
    return treatment;
}
} // namespace

// The sample builders give filled records, and the tests send them through JSON, through raw
// stream bytes and through a variant. Golden bytes fix the order and width of the members, which a
// round trip alone would not notice if writer and reader changed together. Reads often go into a
// record that is already filled, to show which members a read replaces, keeps or resets.
class TestAnimal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // Every key that is written is read back, the name and the empty dates included.
    void animalJsonRoundTrip()
    {
        const Animal animal = sampleAnimal();
        const QJsonObject json = animal.toJson().toObject();
        // An unset date is written as an empty text, not as JSON null; the reader must take that
        // as "no date".
        QCOMPARE(json.value(QLatin1String("m_dateOfDeath")), QJsonValue(QString()));
        QCOMPARE(json.value(QLatin1String("m_insuranceEmail")), QJsonValue(QStringLiteral("kindlustus@näide.ee")));
        // The id goes out as the positive number 4294967295, not as -1, although it does not fit a
        // signed 32-bit integer.
        QCOMPARE(json.value(QLatin1String("m_patientId")).toDouble(), 4294967295.0);
        QCOMPARE(json.value(QLatin1String("m_sex")).toInt(), -2);

        // The old name and date of death must both go: the name is overwritten, and the empty date
        // text clears the date instead of being skipped.
        Animal back;
        back.setName(QStringLiteral("vana"));
        back.setDateOfDeath(QDate(2000, 1, 1));
        QVERIFY(back.fromJson(json));
        back.setPatientId(4294967295u); // read through the signed 32-bit rule
        QCOMPARE(back, animal);
        QCOMPARE(back.insuranceEmail(), animal.insuranceEmail());
        QVERIFY(!back.dateOfDeath().isValid());
    }

    // Reading into a filled animal shows that defaults are really applied: a null name or e-mail
    // and an empty date replace what was there. With a fresh target, a reader that skipped such
    // keys would pass as well.
    void animalDefaultJsonReadsBack()
    {
        const QJsonObject json = Animal().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_weight")).toDouble(), 0.0);
        QVERIFY(json.value(QLatin1String("m_insuranceEmail")).isNull());
        QCOMPARE(json.value(QLatin1String("m_lastAppDate")), QJsonValue(QString()));
        QVERIFY(json.value(QLatin1String("m_name")).isNull());

        // Maps read from JSON are added to, so only the parameters stay.
        Animal back = sampleAnimal();
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.parameters(), sampleAnimal().parameters());
        back.setParameters(StringMap());
        QCOMPARE(back, Animal());
    }

    void animalBadKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // The text has the usual day, month and year form, but February 2024 has 29 days, so the
        // date itself must be checked.
        QTest::newRow("date text") << "m_dateOfBirth" << QJsonValue(QStringLiteral("31.02.2024"));
        // A number given as text is not converted; the same value without quotes would be
        // accepted.
        QTest::newRow("weight as text") << "m_weight" << QJsonValue(QStringLiteral("4"));
        QTest::newRow("name as number") << "m_name" << QJsonValue(5);
        QTest::newRow("parameters as array") << "m_parameters" << QJsonValue(QJsonArray());
    }

    // A bad key fails the read; the other keys are still taken.
    void animalBadKeys()
    {
        // insert() replaces the good value under the same key, so each row differs from a valid
        // animal in that one key alone.
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = sampleAnimal().toJson().toObject();
        json.insert(key, value);
        Animal animal;
        QVERIFY(!animal.fromJson(json));
        QCOMPARE(animal.allergies(), sampleAnimal().allergies());
        QCOMPARE(animal.connectedPersonId(), 8u);
    }

    // The connected person goes before the parameters; the sex is one byte and the weight a
    // 4-byte float.
    void animalGoldenBytes()
    {
        Animal animal;
        animal.setId(1);
        // 200 does not fit a signed byte. It goes out as c8, and the check further down shows what
        // comes back.
        animal.setSex(200);
        animal.setWeight(4.2f);
        animal.setLastAppDate(QDate(2024, 3, 5));
        animal.setInsuranceEmail(QByteArrayLiteral("a"));
        animal.setParameters(textMap({{QStringLiteral("k"), QStringLiteral("v")}}));
        // Four different bytes make the byte order and the place of this member visible in the
        // output.
        animal.setConnectedPersonId(0x0a0b0c0d);

        const QByteArray nullText = QByteArray::fromHex("ffffffff");
        // The id 1, the patient id 0 and the unset name. A text that was never set is null and
        // takes just the length ffffffff.
        QByteArray expected = QByteArray::fromHex("00000001" "00000000") + nullText;
        // Two pairs of a number and a text, for the species and the breed, all unset.
        expected += QByteArray::fromHex("00000000") + nullText + QByteArray::fromHex("00000000") + nullText;
        expected += QByteArray::fromHex("c8");
        // The float takes four bytes because the stream is set to the Qt_4_3 format; from Qt_4_6
        // on, QDataStream writes a float as an 8-byte double by default.
        expected += QByteArray::fromHex("40866666");                 // 4.2f
        expected += QByteArray::fromHex("00258ad7");                 // 5 March 2024, Julian day 2460375
        expected += nullText;                                        // passport
        // The e-mail is a byte array, so its length counts single bytes; a text such as the
        // parameter "k" takes two bytes per character.
        expected += QByteArray::fromHex("00000001") + "a";           // insurer's e-mail
        expected += nullText + nullText;                             // microchip, id number
        expected += QByteArray::fromHex("00000000" "00000000");      // null birth and death dates
        expected += nullText;                                        // allergies
        expected += QByteArray::fromHex("0a0b0c0d");
        expected += QByteArray::fromHex("00000001") + StreamBytes::text(QStringLiteral("k")) + StreamBytes::text(QStringLiteral("v"));
        QCOMPARE(streamed(animal).toHex(), expected.toHex());

        Animal back;
        streamInto(expected, back);
        // The byte c8 is read as signed: 200 - 256 = -56. The source animal is given the same
        // value before the two are compared, since the 200 it was set to cannot come back.
        QCOMPARE(back.sex(), -56);
        QCOMPARE(back.weight(), 4.2f);
        animal.setSex(-56);
        QCOMPARE(back, animal);
    }

    // For an owner patientId() gives the stored id, while the visit in appointRoundTrips() gives
    // 0.
    void ownerRoundTrips()
    {
        const AnimalOwner owner = sampleOwner();
        QCOMPARE(streamedBack(owner), owner);
        AnimalOwner back;
        QVERIFY(back.fromJson(owner.toJson()));
        QCOMPARE(back, owner);
        QCOMPARE(back.patientId(), 2);
        QCOMPARE(back.title(), QStringLiteral("Seotud isik"));
    }

    void appointRoundTrips()
    {
        const AnimalAppoint appoint = sampleAppoint();
        QCOMPARE(streamedBack(appoint), appoint);
        AnimalAppoint back;
        QVERIFY(back.fromJson(appoint.toJson()));
        QCOMPARE(back, appoint);
        QCOMPARE(back.patientId(), 0);

        QJsonObject json = appoint.toJson().toObject();
        // The text "3" is refused and the weight keeps 12.5 from the read before it, so a bad key
        // leaves its own member alone.
        json.insert(QLatin1String("m_animalWeight"), QLatin1String("3"));
        QVERIFY(!back.fromJson(json));
        QCOMPARE(back.animalWeight(), 12.5f);
    }

    // The weight sits between the texts and the parameters as a 4-byte float.
    void appointWeightBytes()
    {
        AnimalAppoint appoint;
        appoint.setAnimalWeight(-2.0f);
        const QByteArray bytes = streamed(appoint);
        // Four numbers (16 bytes), the date (4), four null texts (16), the weight (4) and the
        // count of parameters (4) make 44. The weight therefore starts at 16 + 4 + 16 = 36.
        QCOMPARE(bytes.size(), 4 * 4 + 4 + 4 * 4 + 4 + 4);
        QCOMPARE(bytes.mid(36, 4).toHex(), QByteArray("c0000000"));
    }

    void treatmentRoundTrips()
    {
        AnimalAppTreatment treatment = sampleTreatment();
        AnimalAppTreatment back;
        QVERIFY(back.fromJson(treatment.toJson()));
        QCOMPARE(back, treatment);
        QVERIFY(!treatment.toJson().toObject().contains(QLatin1String("m_mark")));

        // The mark is true in the source and in the target and still ends up false: the stream
        // does not carry it, and loading resets it. The source is then unmarked so that the
        // comparison covers the members that did travel.
        AnimalAppTreatment marked;
        marked.setMark(true);
        treatment.setMark(true);
        streamInto(streamed(treatment), marked);
        QVERIFY(!marked.mark());
        treatment.setMark(false);
        QCOMPARE(marked, treatment);
    }

    // The animals row adds a default Animal after the filled one, so null texts and empty dates
    // are also met inside a list.
    void listsTravelOnTheStreamOnly_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("animals") << QVariant::fromValue(AnimalList{sampleAnimal(), Animal()});
        QTest::newRow("owners") << QVariant::fromValue(AnimalOwnerList{sampleOwner()});
        QTest::newRow("visits") << QVariant::fromValue(AnimalAppointList{sampleAppoint()});
        QTest::newRow("treatments") << QVariant::fromValue(AnimalAppTreatmentList{sampleTreatment()});
    }

    void listsTravelOnTheStreamOnly()
    {
        QFETCH(QVariant, value);
        Stream::QtSerializer serializer;
        const QVariant back = serializer.deserialize(serializer.serialize(value));
        QCOMPARE(QByteArray(back.typeName()), QByteArray(value.typeName()));
        // Comparing stream images lets one body serve all four list types, as it never has to
        // unpack the variant to a certain type.
        QCOMPARE(serializer.image(back), serializer.image(value));

        // No JSON rule: the typed writer gives the unhandled-type object.
        const QJsonObject json = Data::toJson(value, TypedJson).toObject().value(JsonDataKey).toObject();
        QCOMPARE(json.value(QLatin1String("typeName")).toString(), QString::fromLatin1(value.typeName()));
    }

    // Unlike the lists above, a single record can be read back from typed JSON, and the variant
    // then reports the full name with its namespace.
    void recordsReadByName()
    {
        const Animal animal = sampleAnimal();
        QVariant back;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(animal), TypedJson), back));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::Animal"));
        QCOMPARE(back.value<Animal>().name(), animal.name());
    }
};

QTEST_GUILESS_MAIN(TestAnimal)
#include "tst_animal.moc"
