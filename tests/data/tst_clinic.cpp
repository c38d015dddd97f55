// The clinic with its bank accounts and the list of clinic ids.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/clinic.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// Only the number and the name vary between accounts; the IBAN and SWIFT code are the same in
// each. The number must be a null-terminated string.
ClinicBankAccount account(const char *number, const QString &bank)
{
    ClinicBankAccount a;
    a.setAccount(number);
    a.setIban(QByteArrayLiteral("EE382200221020145685"));
    a.setSwift(QByteArrayLiteral("HABAEE2X"));
    a.setName(bank);
    return a;
}

// A PNG header: a zero byte comes early.
const QByteArray Logo = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// The constructor takes id, name, licence number and state, so 37 is the state that jsonRoundTrip
// looks for in the address. The second phone is left unset, so a null field takes part in the
// round trips beside the filled ones.
Clinic sampleClinic()
{
    Clinic clinic(4, QStringLiteral("Hambakliinik"), QByteArrayLiteral("L123"), 37);
    clinic.setRegNo(QByteArrayLiteral("12345678"));
    clinic.setVatNo(QByteArrayLiteral("EE100"));
    clinic.setEmail(QByteArrayLiteral("info@example.ee"));
    clinic.setWww(QByteArrayLiteral("example.ee"));
    clinic.setPhone1(QByteArrayLiteral("6000000"));
    clinic.setLogo(Logo);
    clinic.setUseLogo(1);
    clinic.setCity(12);
    clinic.setAddress(QStringLiteral("Pärnu mnt 1"));
    clinic.setAccounts({account("1", QStringLiteral("Pank")), account("2", QStringLiteral("Teine"))});
    clinic.setBname(QStringLiteral("Teine nimi"));
    clinic.setSpecial(true);
    return clinic;
}
} // namespace

class TestClinic : public QObject
{
    Q_OBJECT

private slots:
    // The list tests put custom types into variants, which can be streamed only after this
    // registration.
    void initTestCase() { registerTypes(); }

    // id, name, regNo, vatNo, licenceNo, logo, useLogo, address, email, www, phone1, phone2,
    // accounts, parameters.
    void streamGolden()
    {
        // The expected value is built as hex text and compared with bytes.toHex(), so a mismatch
        // can be read field by field. Fields left unset here show the null form.
        Clinic clinic;
        clinic.setId(3);
        clinic.setName(QStringLiteral("K"));
        clinic.setRegNo(QByteArrayLiteral("1"));
        clinic.setLicenceNo(QByteArrayLiteral("L"));
        // The length is given because the data ends in a zero byte. Without it the constructor
        // would stop at that byte and keep two bytes instead of three.
        clinic.setLogo(QByteArray("\x89P\0", 3));
        clinic.setUseLogo(1);
        clinic.setCountry(233);
        clinic.setState(37);
        clinic.setWww(QByteArrayLiteral("w"));
        ClinicBankAccount bank;
        bank.setAccount(QByteArrayLiteral("A"));
        bank.setName(QStringLiteral("B"));
        clinic.setAccounts({bank});
        // This flag has no field of its own in the stream; it is written as an entry of the
        // parameter map at the end.
        clinic.setVatAll(true);

        // A null text or byte array is written as the length ffffffff, which differs from an empty
        // one with length 00000000. Names are UTF-16, so "K" has length 2, while byte arrays such
        // as "1" have length 1.
        QByteArray expected = "00000003"                    // id
                              "00000002" "004b"             // name
                              "00000001" "31"               // regNo
                              "ffffffff"                    // vatNo
                              "00000001" "4c"               // licenceNo
                              "00000003" "895000"           // logo
                              "01";                         // useLogo
        // The address is four 16-bit numbers followed by two null texts. The country 233 is 00e9
        // and comes first; the state 37 is 0025 and comes third, with unset numbers between and
        // after them.
        expected += "00e9" "0000" "0025" "0000" "ffffffff" "ffffffff"; // address
        expected += "ffffffff"                              // email
                    "00000001" "77"                         // www
                    "ffffffff" "ffffffff";                  // phone1, phone2
        // One account follows the count: the number "A" as a byte array, two unset byte arrays,
        // and the name "B" as UTF-16 text.
        expected += "00000001" "00000001" "41" "ffffffff" "ffffffff" "00000002" "0042"; // accounts
        // One entry: the key "vatAll" takes 6 * 2 = 12 bytes, hence 0c. The value is a variant,
        // made of the type number 1 for bool, a null flag of 00 and then 01 for true.
        expected += "00000001" "0000000c" "0076006100740041006c006c" "00000001" "00" "01"; // parameters
        const QByteArray bytes = streamed(clinic);
        QCOMPARE(bytes.toHex(), expected);
        QCOMPARE(fromStream<Clinic>(bytes), clinic);
    }

    // The parameters are given an int and a string, so the variant's own type has to survive too.
    // They are inserted as "b" and then "a", yet "a" comes back first, because the map is ordered
    // by key and not by insertion.
    void streamRoundTrip()
    {
        Clinic clinic = sampleClinic();
        clinic.setParameter(QStringLiteral("b"), 2);
        clinic.setParameter(QStringLiteral("a"), QStringLiteral("1"));
        const Clinic back = fromStream<Clinic>(streamed(clinic));
        QCOMPARE(back, clinic);
        QCOMPARE(back.accounts().size(), 2);
        QCOMPARE(back.parameters().firstKey(), QStringLiteral("a"));
    }

    void defaultJson()
    {
        const QJsonObject json = Clinic().toJson().toObject();
        // The fourteen keys are the same fields that the stream writes, with the address nested as
        // one object.
        QCOMPARE(json.size(), 14);
        QCOMPARE(json.value(QLatin1String("id")), QJsonValue(0));
        QCOMPARE(json.value(QLatin1String("useLogo")), QJsonValue(0));
        // An absent key would be undefined rather than null, so the loop also checks that these
        // nine are written. The key is passed as the message to show which one failed.
        for (const char *key : {"name", "email", "licenceNo", "logo", "phone1", "phone2", "regNo", "vatNo", "www"})
            QVERIFY2(json.value(QLatin1String(key)).isNull(), key);
        // An empty list and an empty map are written as an empty array and an empty object, not as
        // null.
        QCOMPARE(json.value(QLatin1String("accounts")), QJsonValue(QJsonArray()));
        QCOMPARE(json.value(QLatin1String("parameters")), QJsonValue(QJsonObject()));
        QVERIFY(json.value(QLatin1String("address")).isObject());
    }

    // A logo is binary: it goes as base64 and comes back whole.
    void jsonRoundTrip()
    {
        // The logo is wrapped in an object with a "base64" member, because a JSON string could not
        // hold its raw bytes. The zero bytes in it would expose any step that treats the logo as a
        // C string.
        const Clinic clinic = sampleClinic();
        const QJsonObject json = clinic.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("logo")).toObject().value(QLatin1String("base64")).toString(),
                 QString::fromLatin1(Logo.toBase64()));
        QCOMPARE(json.value(QLatin1String("address")).toObject().value(QLatin1String("state")).toInt(), 37);
        Clinic back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.logo(), Logo);
        QCOMPARE(back, clinic);
    }

    // A missing or wrongly typed member makes fromJson return false, but the members around it are
    // still read. After a failure the clinic is therefore partly filled.
    void jsonFailures()
    {
        QJsonObject json = sampleClinic().toJson().toObject();
        json.remove(QLatin1String("parameters"));
        Clinic clinic;
        QVERIFY(!clinic.fromJson(json));
        QCOMPARE(clinic.name(), QStringLiteral("Hambakliinik"));
        QCOMPARE(clinic.accounts().size(), 2);
        QVERIFY(clinic.parameters().isEmpty());

        QJsonObject flag = sampleClinic().toJson().toObject();
        // A JSON bool is not accepted for this numeric flag: the read fails and the value stays 0.
        // The number 1 in the same place is read.
        flag.insert(QLatin1String("useLogo"), true);
        Clinic other;
        QVERIFY(!other.fromJson(flag));
        // The cast gives both sides of QCOMPARE the same type, which the macro requires.
        QCOMPARE(int(other.useLogo()), 0);
        flag.insert(QLatin1String("useLogo"), 1);
        QVERIFY(other.fromJson(flag));
        QCOMPARE(int(other.useLogo()), 1);
    }

    void accessors()
    {
        Clinic clinic;
        // Qt's == treats a null and an empty string as equal, so this pins only that there is no
        // text.
        QCOMPARE(clinic.bname(), QString(QLatin1String("")));
        QVERIFY(!clinic.isSpecial());
        QVERIFY(!clinic.vatAll());
        clinic.setBname(QStringLiteral("B"));
        // setBname keeps its value in the parameter map under "bname", as a string. Code that
        // writes this key directly changes bname() too.
        QCOMPARE(clinic.parameter(QStringLiteral("bname")).userType(), int(QMetaType::QString));
        // The second argument is the fallback returned when the key is absent.
        QCOMPARE(clinic.parameter(QStringLiteral("absent"), 5).toInt(), 5);

        // Both numbers are required: the check stays false with neither and with the registration
        // number alone.
        QVERIFY(!clinic.hasRegNoAndLicenceNo());
        clinic.setRegNo(QByteArrayLiteral("1"));
        QVERIFY(!clinic.hasRegNoAndLicenceNo());
        clinic.setLicenceNo(QByteArrayLiteral("2"));
        QVERIFY(clinic.hasRegNoAndLicenceNo());

        const Clinic built(9, QStringLiteral("N"), QByteArray(), 0);
        QCOMPARE(built.id(), 9);
        QCOMPARE(int(built.state()), 0);
        QCOMPARE(built.title(), QStringLiteral("Kliinik"));

        // Setters on a copy must not reach the original. The name and the zip are both tried,
        // since the zip belongs to the nested address.
        Clinic copy = clinic;
        copy.setName(QStringLiteral("changed"));
        copy.setZip(QStringLiteral("1"));
        QVERIFY(clinic.name().isNull());
        QVERIFY(clinic.zip().isNull());
        QCOMPARE(Clinic(QVariant::fromValue(copy)), copy);
        // A variant that holds some other type, here an int, gives a default clinic instead of an
        // error.
        QCOMPARE(Clinic(QVariant(1)), Clinic());
    }

    void bankAccount()
    {
        const ClinicBankAccount a = account("1", QStringLiteral("Pank"));
        const QJsonObject json = a.toJson().toObject();
        // The keys of an account carry an "m_" prefix, unlike the plain keys of the clinic that
        // contains it.
        QCOMPARE(json.value(QLatin1String("m_iban")).toString(), QStringLiteral("EE382200221020145685"));
        ClinicBankAccount back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, a);
        QCOMPARE(fromStream<ClinicBankAccount>(streamed(a)), a);

        // The default account at the end must be kept as an element, so the count is checked as
        // well as the first entry.
        const ClinicBankAccountList list{a, ClinicBankAccount()};
        ClinicBankAccountList listBack;
        QVERIFY(listBack.fromJson(list.toJson()));
        QCOMPARE(listBack.size(), 2);
        QCOMPARE(listBack.at(0), a);
    }

    void listsTravelInVariants()
    {
        Stream::QtSerializer serializer;
        const ClinicList clinics{sampleClinic(), Clinic()};
        QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(clinics)));
        // The type name is checked before value<>(), because value<>() on a different type would
        // just return an empty list.
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::ClinicList"));
        QCOMPARE(back.value<ClinicList>(), clinics);

        const ClinicBankAccountList accounts{account("1", QStringLiteral("Pank"))};
        back = serializer.deserialize(serializer.serialize(QVariant::fromValue(accounts)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::ClinicBankAccountList"));
        QCOMPARE(back.value<ClinicBankAccountList>().at(0), accounts.at(0));
    }

    void clinicIdList()
    {
        // The second id is the largest 32-bit unsigned value, so a signed conversion would turn it
        // into -1.
        const ClinicIdList ids{1, 4294967295u};
        const QVariant variant = QVariant::fromValue(ids);
        QCOMPARE(QByteArray(variant.typeName()), QByteArrayLiteral("Data::ClinicIdList"));
        const QByteArray bytes = streamed(variant);
        // The variant writes its type information first, so only the tail is compared: the count 2
        // and then two four-byte ids.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("00000002" "00000001" "ffffffff")));
        QCOMPARE(fromStream<QVariant>(bytes).value<ClinicIdList>(), ids);

        const QJsonObject typed = Data::toJson(variant, TypedJson).toObject();
        // JSON numbers are doubles, which hold 4294967295 exactly. The literal is written as a
        // double because the value does not fit an int.
        QCOMPARE(typed.value(JsonDataKey).toArray(), (QJsonArray{1, 4294967295.0}));
        // Not read by name: the data comes back as a map.
        QVariant back;
        // The call succeeds although the type is not restored, so a caller has to look at the
        // resulting type as well.
        QVERIFY(jsonToVariant(typed, back));
        QCOMPARE(back.userType(), int(QMetaType::QVariantMap));
    }
};

// The slots run in the order of their declaration, with initTestCase first, under a core
// application without a GUI.
QTEST_GUILESS_MAIN(TestClinic)
#include "tst_clinic.moc"
