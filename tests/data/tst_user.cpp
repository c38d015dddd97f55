// The user record: its JSON forms by flags, its stream form, the name shown and the role tests.

#include "data/core/password.h"
#include "data/core/registry.h"
#include "data/records/user.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The base user for the JSON, stream and list tests. Several values sit at limits where a wrong
// type would show: clinic 65535 is the largest quint16, and the alias doctor does not fit a signed
// 32-bit int.
User sampleUser()
{
    User user;
    user.setId(12);
    user.setUserName(QStringLiteral("mari"));
    user.setFirstName(QStringLiteral("Mari"));
    user.setLastName(QStringLiteral("Kask"));
    user.setUserPwd(QByteArrayLiteral("0cc175b9c0f1b6a831c399e269772661"));
    // The explicit length is needed because the third byte is zero; built from a plain C string,
    // the array would end after two bytes.
    user.setCert(QByteArray("\x30\x82\x00\x01", 4));
    user.setLicense(QByteArrayLiteral("D01234"));
    user.setSsid(QByteArrayLiteral("49001010000"));
    user.setClinics({1, 65535});
    user.setPhone(QStringLiteral("+372 5555"));
    user.setLocked(true);
    // The bits are 2 | 4 = 6, which fits the single byte the stream keeps for the level.
    user.setLevel(Data::User::DoctorLevel | Data::User::ManagerLevel);
    user.setParam(QStringLiteral("speciality"), QByteArrayLiteral("E300"));
    user.setAliasDoctor(4000000000u);
    return user;
}
} // namespace

class TestUser : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The types have to be known to Qt's meta-type system before
    // userList can send a list through a QVariant.
    void initTestCase() { registerTypes(); }

    // The login's password text: MD5 of the Latin-1 bytes in lower-case hex (digests worked out
    // apart from this code).
    void passwordDigest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("ascii") << QStringLiteral("zuvelo") << QByteArray("75d12c7338dccddc5b37e700c8e66845");
        // Here the encoding matters: õ is one byte in Latin-1 but two in UTF-8, so hashing the
        // UTF-8 form would give another digest. The plain ASCII row could not tell the two apart.
        QTest::newRow("o tilde") << QStringLiteral("Jõgi2024") << QByteArray("f7bac733d6fab2759ceeb19ebec0317b");
        QTest::newRow("a umlaut") << QStringLiteral("Ääre") << QByteArray("48ab1453eb24de119316d99b251f9f8b");
    }

    void passwordDigest()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, digest);
        // Without the qualifier the name would find this test slot instead of the function.
        QCOMPARE(Data::passwordDigest(password), digest);
    }

    // Only the full typed form carries the password digest and the certificate; it is also the one
    // that writes the params as an array.
    void jsonByFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("secrets");
        QTest::newRow("plain") << int(PlainJson) << false;
        QTest::newRow("typed") << int(TypedJson) << false;
        QTest::newRow("full typed") << int(FullTypedJson) << true;
    }

    void jsonByFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, secrets);
        const User user = sampleUser();
        const QJsonObject json = user.toJson(flags).toObject();
        QCOMPARE(json.contains(QLatin1String("userPwd")), secrets);
        QCOMPARE(json.contains(QLatin1String("cert")), secrets);
        QCOMPARE(json.value(QLatin1String("params")).isArray(), secrets);
        if (secrets) {
            // The certificate is binary, so it is wrapped in an object with its base64 text: bytes
            // 30 82 00 01 become MIIAAQ==.
            QCOMPARE(json.value(QLatin1String("cert")).toObject().value(QLatin1String("base64")).toString(),
                     QStringLiteral("MIIAAQ=="));
            const QJsonArray pairs = json.value(QLatin1String("params")).toArray();
            // One pair is the speciality and the other the alias doctor, which is therefore kept
            // among the params and not as a JSON key of its own.
            QCOMPARE(pairs.size(), 2);
            QCOMPARE(pairs.at(0).toArray().size(), 2);
        }
        QCOMPARE(json.value(QLatin1String("clinics")).toArray(), (QJsonArray{1, 65535}));

        User back;
        // fromJson takes no flags and has to accept each of the three forms, with params as an
        // array or not.
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.userName(), user.userName());
        QCOMPARE(back.clinics(), user.clinics());
        QCOMPARE(back.aliasDoctor(), 4000000000u);
        QCOMPARE(back.speciality(), QByteArrayLiteral("E300"));
        // The other two forms lack the password and the certificate, so a user read from them into
        // an empty record cannot equal the original.
        if (secrets)
            QCOMPARE(back, user);
    }

    // Reading a form without secrets into an existing user succeeds and leaves that user's
    // password and certificate alone, while other fields such as the last name are replaced.
    // Clearing them on a missing key would wipe the login.
    void jsonWithoutSecretsKeepsThem()
    {
        User user;
        user.setUserPwd(QByteArrayLiteral("digest"));
        user.setCert(QByteArrayLiteral("cert"));
        QVERIFY(user.fromJson(sampleUser().toJson(PlainJson)));
        QCOMPARE(user.userPwd(), QByteArrayLiteral("digest"));
        QCOMPARE(user.cert(), QByteArrayLiteral("cert"));
        QCOMPARE(user.lastName(), QStringLiteral("Kask"));
    }

    void jsonClinics()
    {
        User user;
        // The clinic set beforehand shows that fromJson appends to the list instead of replacing
        // it.
        user.setClinics({9});
        const QJsonObject json = QJsonDocument::fromJson(R"({"id": 1, "userName": null, "firstName": null,
            "lastName": null, "license": null, "ssid": null, "phone": null, "locked": false, "level": 0,
            "params": {}, "clinics": [1, "x", 70000]})").object();
        QVERIFY(!user.fromJson(json));
        // "x" is kept as 0 and 70000 wraps in 16 bits to 70000 - 65536 = 4464. The bad items are
        // not dropped, and only the false result tells the caller about them.
        QCOMPARE(user.clinics(), (QList<quint16>{9, 1, 0, 4464}));
        QCOMPARE(user.id(), 1);

        QJsonObject notArray = json;
        notArray.insert(QLatin1String("clinics"), 5);
        User other;
        QVERIFY(!other.fromJson(notArray));
        // A clinics value that is not an array also gives false, and adds nothing to the list.
        QVERIFY(other.clinics().isEmpty());
    }

    // The password digest follows the login name and the certificate the personal code.
    void streamGolden()
    {
        User user;
        user.setId(11);
        user.setUserName(QStringLiteral("u"));
        user.setUserPwd(QByteArrayLiteral("ab"));
        // Empty but not null, while the first name is left null. The stream tells them apart:
        // 00000000 for empty, ffffffff for null.
        user.setLastName(QString(QLatin1String("")));
        user.setSsid(QByteArrayLiteral("3"));
        user.setClinics({1, 2});
        user.setLocked(true);
        user.setLevel(300);
        const QByteArray bytes = streamed(user);
        // This is hex text, not raw bytes, so only the streamed side goes through toHex() below.
        // Clinics are a count followed by two bytes for each number.
        const QByteArray expected = "0000000b"   // id
                                    "00000002" "0075" // userName
                                    "00000002" "6162" // userPwd
                                    "ffffffff"   // firstName
                                    "00000000"   // lastName
                                    "ffffffff"   // license
                                    "00000001" "33" // ssid
                                    "ffffffff"   // cert
                                    "00000002" "0001" "0002" // clinics
                                    "ffffffff"   // phone
                                    "01"         // locked
                                    "2c"         // level: its low byte
                                    "00000000";  // params
        QCOMPARE(bytes.toHex(), expected);

        const User back = fromStream<User>(bytes);
        // 300 is 0x12c. The one byte written is 2c, so the level comes back as 44.
        QCOMPARE(back.level(), 44);
        QVERIFY(back.locked());
        QCOMPARE(back.userPwd(), QByteArrayLiteral("ab"));
    }

    // Whole records can be compared here because the sample's level fits in one byte; with a level
    // such as 300 the comparison would fail.
    void streamRoundTrip()
    {
        User user = sampleUser();
        user.setParams({{QStringLiteral("occupation"), QStringLiteral("hambaarst")}});
        QCOMPARE(fromStream<User>(streamed(user)), user);
    }

    // Ids above 30000 are support accounts, shown under a common name with the last two digits of
    // the id: 30001 gives 1, 30100 gives 0, 30123 gives 23. The id 30000 itself still shows the
    // person's own name, and the name order has no effect on support accounts.
    void displayName_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("lastNameFirst");
        QTest::addColumn<QString>("name");
        QTest::newRow("staff boundary") << 30000 << false << "Mari Kask";
        QTest::newRow("last name first") << 7 << true << "Kask Mari";
        QTest::newRow("support 1") << 30001 << false << QStringLiteral("Quorvalent OÜ(1)");
        QTest::newRow("support 100") << 30100 << true << QStringLiteral("Quorvalent OÜ(0)");
        QTest::newRow("support 123") << 30123 << false << QStringLiteral("Quorvalent OÜ(23)");
    }

    void displayName()
    {
        QFETCH(int, id);
        QFETCH(bool, lastNameFirst);
        User user;
        user.setId(quint32(id));
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Kask"));
        // QTEST compares with the named column of the current row, so the expected name needs no
        // QFETCH.
        QTEST(user.displayName(lastNameFirst), "name");

        User nameless;
        nameless.setFirstName(QStringLiteral("Mari"));
        // The space between the names stays even when the last name is missing.
        QCOMPARE(nameless.displayName(false), QStringLiteral("Mari "));
    }

    // The server stores the level as these bits, and the users page names its buttons by them
    // ("privilege" and the bit's value); a renumbered bit would give every user other rights.
    void levelBitsAreTheStoredBits_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("stored");
        QTest::newRow("reception") << int(User::ReceptionLevel) << 1;
        QTest::newRow("doctor") << int(User::DoctorLevel) << 2;
        QTest::newRow("manager") << int(User::ManagerLevel) << 4;
        QTest::newRow("bills") << int(User::BillsLevel) << 8;
        // The values jump from 8 to 64, so the administrator's bit does not simply follow the one
        // before it.
        QTest::newRow("administrator") << int(User::AdministratorLevel) << 64;
        QTest::newRow("service level") << int(User::ServiceLevel) << 128;
    }

    void levelBitsAreTheStoredBits()
    {
        QFETCH(int, bit);
        QFETCH(int, stored);
        QCOMPARE(bit, stored);
    }

    // The text lists decimal bit values that are joined into one mask: "2,4" gives 6, so level 4
    // passes (4 & 6) and level 1 does not (1 & 6 = 0). An empty text uses the default mask
    // instead: with 3, level 1 passes and level 4 fails.
    void hasLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("levels");
        QTest::addColumn<int>("defaultMask");
        QTest::addColumn<bool>("result");
        QTest::newRow("listed bit") << 4 << "2,4" << 0 << true;
        QTest::newRow("unlisted bit") << 1 << "2,4" << 0 << false;
        QTest::newRow("empty text, default mask hits") << 1 << "" << 3 << true;
        QTest::newRow("empty text, default mask misses") << 4 << "" << 3 << false;
        // The service level passes although its bit, 128, is not in the list.
        QTest::newRow("0x80 passes all") << qint32(Data::User::ServiceLevel) << "2" << 0 << true;
        // A part that is not a number adds no bit and does not spoil the rest: "x,1" gives the
        // mask 0 | 1 = 1.
        QTest::newRow("no number reads as 0") << 1 << "x,1" << 0 << true;
        QTest::newRow("only no number") << 1 << "x" << 0 << false;
    }

    void hasLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, levels);
        QFETCH(int, defaultMask);
        User user;
        user.setLevel(level);
        QTEST(user.hasLevel(levels, defaultMask), "result");
    }

    // Three things must hold together: the manager bit is set, the administrator bit is not, and
    // the list of clinics has at least one part that is not empty. For ",," the split yields only
    // empty parts, so the answer is no.
    void isClinicManager_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QVariant>("clinics");
        QTest::addColumn<bool>("result");
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << QVariant(QStringLiteral("3,7")) << true;
        QTest::newRow("administrator excluded") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << QVariant(QStringLiteral("3,7")) << false;
        QTest::newRow("no key") << qint32(Data::User::ManagerLevel) << QVariant() << false;
        QTest::newRow("empty") << qint32(Data::User::ManagerLevel) << QVariant(QString(QLatin1String(""))) << false;
        QTest::newRow("only commas") << qint32(Data::User::ManagerLevel) << QVariant(QStringLiteral(",,")) << false;
        QTest::newRow("not a manager") << qint32(Data::User::DoctorLevel) << QVariant(QStringLiteral("3")) << false;
    }

    void isClinicManager()
    {
        QFETCH(int, level);
        QFETCH(QVariant, clinics);
        User user;
        user.setLevel(level);
        // An invalid QVariant in the table stands for a user who lacks the param, so it is not set
        // at all; an empty text is a separate row.
        if (clinics.isValid())
            user.setParam(QStringLiteral("clinicManager"), clinics);
        QTEST(user.isClinicManager(), "result");
    }

    // For a plain doctor the speciality param decides: none puts the doctor in neither group, N320
    // is in group A and E450 in group B.
    void specialityGroups()
    {
        User doctor;
        doctor.setLevel(Data::User::DoctorLevel);
        QVERIFY(!doctor.hasSpecialityGroupA());
        QVERIFY(!doctor.hasSpecialityGroupB(true));
        doctor.setParam(QStringLiteral("speciality"), QByteArrayLiteral("N320"));
        QVERIFY(doctor.hasSpecialityGroupA());
        doctor.setParam(QStringLiteral("speciality"), QByteArrayLiteral("E450"));
        QVERIFY(doctor.hasSpecialityGroupB(true));

        User administrator;
        administrator.setLevel(Data::User::DoctorLevel | Data::User::AdministratorLevel);
        // This administrator is also a doctor and has no speciality. With true the missing
        // speciality counts and the answer is no; with false the same user passes.
        QVERIFY(!administrator.hasSpecialityGroupB(true));
        QVERIFY(administrator.hasSpecialityGroupB(false));
        // A user with no level passes even with true and without a speciality, so the speciality
        // requirement does not reach users who are not doctors.
        QVERIFY(User().hasSpecialityGroupB(true));
    }

    void paramAccessors()
    {
        User user;
        user.setParam(QStringLiteral("clinicManager"), QStringLiteral("3,,7"));
        user.setParam(QStringLiteral("clinicManagerHK"), QStringLiteral("7,9"));
        // The plain list keeps the empty part between the two commas, so callers can meet an empty
        // clinic number.
        QCOMPARE(user.managedClinics(), (QStringList{"3", "", "7"}));
        // The combined list joins both params, leaving out empty parts and repeats: "3,,7" and
        // "7,9" give 3, 7, 9.
        QCOMPARE(user.allManagedClinics(), (QStringList{"3", "7", "9"}));
        user.setParam(QStringLiteral("profile"), QByteArrayLiteral("a,,b"));
        QCOMPARE(user.profiles(), (QList<QByteArray>{"a", "", "b"}));
        user.setAssistant(5);
        // The setter has to store an unsigned int in the param and not a text or a signed number,
        // so the stored type is checked as well as the value.
        QCOMPARE(user.param(QStringLiteral("assistant")).userType(), int(QMetaType::UInt));
        QCOMPARE(user.assistant(), 5u);
        // A doctor id that was never set reads as 0, whereas param() returns an invalid QVariant
        // for an unknown key.
        QCOMPARE(user.residentDoctor(), 0u);
        QVERIFY(!user.param(QStringLiteral("absent")).isValid());
    }

    // The first digit of the personal code decides: odd (3) gives 2 for a man, even (4) gives 1
    // for a woman. An empty code gives 0, but a code that does not start with a digit still gives
    // 1.
    void genderFromSsid_data()
    {
        QTest::addColumn<QByteArray>("ssid");
        QTest::addColumn<int>("gender");
        QTest::newRow("odd: man") << QByteArrayLiteral("39001010000") << 2;
        QTest::newRow("even: woman") << QByteArrayLiteral("49001010000") << 1;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("no digit") << QByteArrayLiteral("x") << 1;
    }

    void genderFromSsid()
    {
        QFETCH(QByteArray, ssid);
        User user;
        user.setSsid(ssid);
        QTEST(user.genderFromSsid(), "gender");
    }

    void equalityAndCopies()
    {
        const User user = sampleUser();
        User copy = user;
        QCOMPARE(copy, user);
        copy.setUserPwd(QByteArrayLiteral("other"));
        // The password takes part in the comparison, so a change to it alone makes two users
        // differ.
        QVERIFY(copy != user);
        // Compared with a freshly built sample to show that changing the copy did not reach the
        // original.
        QCOMPARE(user.userPwd(), sampleUser().userPwd());
        QCOMPARE(user.title(), QStringLiteral("Kasutaja"));
    }

    void userList()
    {
        // The second user is a default one, so null texts and empty lists go through both forms
        // too.
        const UserList users{sampleUser(), User()};
        QCOMPARE(users.title(), QStringLiteral("Kasutajad"));
        UserList back;
        // Only the full typed form can be used here, because the comparison below includes the
        // password and the certificate.
        QVERIFY(back.fromJson(users.toJson(FullTypedJson)));
        // The casts select QList's own comparison, which goes element by element, and as
        // references they copy nothing.
        QCOMPARE(static_cast<const QList<User> &>(back), static_cast<const QList<User> &>(users));

        Stream::QtSerializer serializer;
        const QVariant variant = serializer.deserialize(serializer.serialize(QVariant::fromValue(users)));
        // The variant must come back as this very type and not as a generic list, or
        // value<UserList>() below would have nothing to unpack.
        QCOMPARE(QByteArray(variant.typeName()), QByteArrayLiteral("Data::UserList"));
        QCOMPARE(variant.value<UserList>().size(), 2);
        QCOMPARE(variant.value<UserList>().at(0), sampleUser());
    }
};

// Supplies main() without a GUI application. The moc output below holds the meta-object through
// which Qt Test finds the slots by name.
QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
