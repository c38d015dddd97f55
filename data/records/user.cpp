/*
 * Holds one user of the practice behind an implicitly shared data block and converts it to and
 * from JSON and the binary stream. Copies share the block until one is changed through a setter,
 * fromJson or a stream read, which detaches it first. The speciality, occupation, linked users and
 * managed clinics have no members of their own: their accessors look them up in the params hash.
 * Access questions are answered from the bits of level, partly combined with those hash values.
 */
#include "data/records/user.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"

#include <QJsonObject>

namespace Data {

// The shared block behind User. A member added here also needs a place in a JSON table, in
// operator== and in both stream operators, or it is silently lost on one of those paths.
class UserData : public QSharedData
{
public:
    quint32 id = 0;
    QString userName;
    QString firstName;
    QString lastName;
    QByteArray userPwd;
    QByteArray cert;
    QByteArray license;
    QByteArray ssid;
    QList<quint16> clinics;
    QString phone;
    bool locked = false;
    qint32 level = 0;
    QVariantHash params;

    // The keys written with every flag; the clinics, the password digest and the certificate
    // are written by hand.
    static const Fields::JsonFields<UserData> &json()
    {
        static const Fields::JsonFields<UserData> fields{
            {"id", &UserData::id},         {"userName", &UserData::userName}, {"firstName", &UserData::firstName},
            {"lastName", &UserData::lastName}, {"license", &UserData::license}, {"ssid", &UserData::ssid},
            {"phone", &UserData::phone},   {"locked", &UserData::locked},     {"level", &UserData::level},
            {"params", &UserData::params},
        };
        return fields;
    }
    static const Fields::JsonFields<UserData> &secrets()
    {
        static const Fields::JsonFields<UserData> fields{
            Fields::base64("userPwd", &UserData::userPwd),
            Fields::base64("cert", &UserData::cert),
        };
        return fields;
    }
};

namespace UserInternal {
const QString AliasDoctorKey = QStringLiteral("aliasDoctor");
const QString AssistantKey = QStringLiteral("assistant");
const QString ResidentDoctorKey = QStringLiteral("residentDoctor");
const QString OccupationKey = QStringLiteral("occupation");
const QString ClinicManagerKey = QStringLiteral("clinicManager");
const QString SpecialityKey = QStringLiteral("speciality");

bool readClinic(const QJsonValue &value, quint16 &clinic)
{
    if (!value.isDouble())
        return false;
    clinic = quint16(jsonInt(value));
    return true;
}
} // namespace UserInternal

User::User() : d(new UserData) {}
User::User(const User &other) = default;
User &User::operator=(const User &other) = default;
User::~User() = default;

// A value that is not an object is refused before anything changes. After that a failed field does
// not stop the rest, so a result of false can leave the user partly updated.
bool User::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // Dereferencing d here detaches the block, so the reads below cannot change other copies of
    // this user.
    UserData &data = *d;
    bool ok = Fields::readJson(object, data, UserData::json());
    // Absent when the sender leaves them out, which is not a failure.
    for (const Fields::JsonField<UserData> &field : UserData::secrets()) {
        // A secret missing from the object is not cleared: the user keeps the one already held.
        if (object.contains(field.key))
            ok &= field.read(object.value(field.key), data);
    }
    ok &= Data::fromJson<quint16>(object.value(QLatin1String("clinics")), data.clinics, &UserInternal::readClinic);
    return ok;
}

QJsonValue User::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, UserData::json(), flags);
    object.insert(QLatin1String("clinics"), Data::toJson<quint16>(d->clinics, [](const quint16 &clinic) {
                      return QJsonValue(int(clinic));
                  }));
    // An exact comparison, not a bit test: FullTypedJson combined with another flag writes no
    // secrets.
    if (flags == FullTypedJson)
        Fields::writeJson(object, *d, UserData::secrets(), flags);
    return object;
}

int User::id() const { return int(d->id); }
void User::setId(quint32 id) { d->id = id; }
QString User::userName() const { return d->userName; }
void User::setUserName(const QString &userName) { d->userName = userName; }
QString User::firstName() const { return d->firstName; }
void User::setFirstName(const QString &firstName) { d->firstName = firstName; }
QString User::lastName() const { return d->lastName; }
void User::setLastName(const QString &lastName) { d->lastName = lastName; }
QByteArray User::userPwd() const { return d->userPwd; }
void User::setUserPwd(const QByteArray &userPwd) { d->userPwd = userPwd; }
QByteArray User::cert() const { return d->cert; }
void User::setCert(const QByteArray &cert) { d->cert = cert; }
QByteArray User::license() const { return d->license; }
void User::setLicense(const QByteArray &license) { d->license = license; }
QByteArray User::ssid() const { return d->ssid; }
void User::setSsid(const QByteArray &ssid) { d->ssid = ssid; }
QList<quint16> User::clinics() const { return d->clinics; }
void User::setClinics(const QList<quint16> &clinics) { d->clinics = clinics; }
QString User::phone() const { return d->phone; }
void User::setPhone(const QString &phone) { d->phone = phone; }
bool User::locked() const { return d->locked; }
void User::setLocked(bool locked) { d->locked = locked; }
qint32 User::level() const { return d->level; }
void User::setLevel(qint32 level) { d->level = level; }
QVariantHash User::params() const { return d->params; }
void User::setParams(const QVariantHash &params) { d->params = params; }
QVariant User::param(const QString &key) const { return d->params.value(key); }
void User::setParam(const QString &key, const QVariant &value) { d->params.insert(key, value); }

QString User::title() const
{
    return QStringLiteral("Kasutaja");
}

QByteArray User::email() const
{
    return param(QStringLiteral("email")).toByteArray();
}

QByteArray User::speciality() const
{
    return param(UserInternal::SpecialityKey).toByteArray();
}

QString User::occupation() const
{
    return param(UserInternal::OccupationKey).toString();
}

void User::setOccupation(const QString &occupation)
{
    setParam(UserInternal::OccupationKey, occupation);
}

quint32 User::aliasDoctor() const
{
    // Gives 0 when the key is absent or its value does not convert to a number.
    return quint32(param(UserInternal::AliasDoctorKey).toULongLong());
}

void User::setAliasDoctor(quint32 user)
{
    setParam(UserInternal::AliasDoctorKey, QVariant::fromValue(uint(user)));
}

quint32 User::assistant() const
{
    return quint32(param(UserInternal::AssistantKey).toULongLong());
}

void User::setAssistant(quint32 user)
{
    setParam(UserInternal::AssistantKey, QVariant::fromValue(uint(user)));
}

quint32 User::residentDoctor() const
{
    return quint32(param(UserInternal::ResidentDoctorKey).toULongLong());
}

void User::setResidentDoctor(quint32 user)
{
    setParam(UserInternal::ResidentDoctorKey, QVariant::fromValue(uint(user)));
}

QList<QByteArray> User::profiles() const
{
    // Splitting an empty text yields one empty element, so a user without profiles gets a list of
    // size 1, not an empty list.
    return param(QStringLiteral("profile")).toByteArray().split(',');
}

bool User::isSpecialist() const
{
    return hasSpecialityGroupA();
}

QStringList User::managedClinics() const
{
    return param(UserInternal::ClinicManagerKey).toString().split(QLatin1Char(','));
}

// Joins the two hash values and keeps the first of equal ids: "1,2" and "2,3" give 1, 2, 3.
QStringList User::allManagedClinics() const
{
    QStringList clinics = param(UserInternal::ClinicManagerKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    clinics += param(QStringLiteral("clinicManagerHK")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    clinics.removeDuplicates();
    return clinics;
}

QString User::displayName(bool lastNameFirst) const
{
    // An id of exactly 30000 is still an ordinary user. The number shown is the id modulo 100
    // without a leading zero, so 30105 shows 5.
    if (d->id > 30000)
        return QStringLiteral("Quorvalent OÜ(%1)").arg(d->id % 100);
    if (lastNameFirst)
        return d->lastName + QLatin1Char(' ') + d->firstName;
    return d->firstName + QLatin1Char(' ') + d->lastName;
}

// The service bit passes at once. An empty levels text falls back to defaultMask, which refuses at
// its default of 0. Otherwise one shared bit in one part is enough: for "1,4" a level of 0x06
// fails on 1 and passes on 4. A part that is not a number converts to 0 and matches nothing.
bool User::hasLevel(const QString &levels, int defaultMask) const
{
    if (d->level & ServiceLevel)
        return true;
    if (levels.isEmpty())
        return (d->level & defaultMask) != 0;
    const QStringList parts = levels.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (part.toInt() & d->level)
            return true;
    }
    return false;
}

// Needs the manager bit, no administrator bit and at least one non-empty entry under
// clinicManager; clinics under clinicManagerHK do not count here.
bool User::isClinicManager() const
{
    if (!(d->level & ManagerLevel) || (d->level & AdministratorLevel))
        return false;
    return !param(UserInternal::ClinicManagerKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts).isEmpty();
}

bool User::hasSpecialityGroupA() const
{
    if (!(d->level & DoctorLevel) || !d->params.contains(UserInternal::SpecialityKey))
        return false;
    const QByteArray code = speciality();
    return code == "E300" || code == "N320";
}

// Only a doctor is judged by speciality; a user without the doctor bit passes in both modes. A
// doctor with code E300 fails when strict, but passes when not strict if the manager or
// administrator rule below applies.
bool User::hasSpecialityGroupB(bool strict) const
{
    bool result = true;
    if (d->level & DoctorLevel) {
        const QByteArray code = speciality();
        result = code == "E430" || code == "E440" || code == "E450" || code == "E460";
    }
    if (!strict) {
        // A manager tied to clinics gets no pass from this rule, so the speciality result stands.
        if ((d->level & ManagerLevel) && !isClinicManager())
            result = true;
        if (d->level & AdministratorLevel)
            result = true;
    }
    return result;
}

// An odd first digit gives 2 and an even one 1: "3" becomes 3 % 2 + 1 = 2, "4" becomes 1. A first
// character that is not a digit counts as 0 and so gives 1.
int User::genderFromSsid() const
{
    if (d->ssid.isEmpty())
        return 0;
    const char first = d->ssid.at(0);
    const int digit = first >= '0' && first <= '9' ? first - '0' : 0;
    return digit % 2 + 1;
}

bool User::operator==(const User &other) const
{
    if (d == other.d)
        return true;
    const UserData &a = *d;
    const UserData &b = *other.d;
    return a.cert == b.cert && a.clinics == b.clinics && a.firstName == b.firstName && a.id == b.id
        && a.lastName == b.lastName && a.level == b.level && a.license == b.license && a.locked == b.locked
        && a.params == b.params && a.phone == b.phone && a.ssid == b.ssid && a.userName == b.userName
        && a.userPwd == b.userPwd;
}

QDataStream &operator<<(QDataStream &stream, const User &user)
{
    const UserData &d = *user.d;
    stream << d.id << d.userName << d.userPwd << d.firstName << d.lastName << d.license << d.ssid << d.cert;
    // level goes out as one byte: 0xC2 survives, while bits above 0xFF are dropped.
    stream << d.clinics << d.phone << d.locked << quint8(d.level) << d.params;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, User &user)
{
    UserData &d = *user.d;
    // The writer sends level as a single byte. Reading straight into the 32-bit member would take
    // four bytes and put params out of step.
    quint8 level = 0;
    stream >> d.id >> d.userName >> d.userPwd >> d.firstName >> d.lastName >> d.license >> d.ssid >> d.cert;
    Stream::read(stream, d.clinics);
    stream >> d.phone >> d.locked >> level;
    Stream::read(stream, d.params);
    d.level = level;
    return stream;
}

QString UserList::title() const
{
    return QStringLiteral("Kasutajad");
}

QDataStream &operator<<(QDataStream &stream, const UserList &users)
{
    // The cast picks the list operator of the base class; without it this operator would call
    // itself without end.
    return stream << static_cast<const QList<User> &>(users);
}

QDataStream &operator>>(QDataStream &stream, UserList &users)
{
    Stream::read(stream, static_cast<QList<User> &>(users));
    return stream;
}

} // namespace Data
