/*
 * Converts clinics and their bank accounts to and from JSON and a QDataStream, and gives access to
 * the clinic's values. A clinic has two parts: its own fields in a shared block, described by
 * field tables, and the inherited address, which the tables do not cover. Each conversion and the
 * comparison therefore handles the address in a separate step. Some settings are not fields at all
 * but entries in the parameter map, reached through parameter() and setParameter(). The last
 * function describes how a list of clinic ids is written as JSON.
 */
#include "data/records/clinic.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/core/typeentry.h"

#include <QJsonObject>

namespace Data {

// ---- bank account ----

bool ClinicBankAccount::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The results are joined with &=, which does not short-circuit, so the later keys are still
    // read after one fails. A false result therefore does not mean that the account is unchanged.
    bool ok = readKey(object, "m_account", m_account);
    ok &= readKey(object, "m_iban", m_iban);
    ok &= readKey(object, "m_swift", m_swift);
    ok &= readKey(object, "m_name", m_name);
    return ok;
}

// The flags are ignored: the same four keys are written whatever the caller asks for.
QJsonValue ClinicBankAccount::toJson(int) const
{
    return QJsonObject{
        {QStringLiteral("m_account"), toJsonValue(m_account)},
        {QStringLiteral("m_iban"), toJsonValue(m_iban)},
        {QStringLiteral("m_swift"), toJsonValue(m_swift)},
        {QStringLiteral("m_name"), toJsonValue(m_name)},
    };
}

bool ClinicBankAccount::operator==(const ClinicBankAccount &other) const
{
    return m_account == other.m_account && m_iban == other.m_iban && m_swift == other.m_swift
        && m_name == other.m_name;
}

QDataStream &operator<<(QDataStream &stream, const ClinicBankAccount &account)
{
    // The order is account, IBAN, SWIFT, name, and the reading operator has to match it.
    return stream << account.account() << account.iban() << account.swift() << account.name();
}

QDataStream &operator>>(QDataStream &stream, ClinicBankAccount &account)
{
    // The members are private and this operator is not a friend, so the values pass through locals
    // and the setters. The setters run whatever the stream's status is, so a caller has to check
    // the status before relying on the account.
    QByteArray number;
    QByteArray iban;
    QByteArray swift;
    QString name;
    stream >> number >> iban >> swift >> name;
    account.setAccount(number);
    account.setIban(iban);
    account.setSwift(swift);
    account.setName(name);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ClinicBankAccountList &accounts)
{
    // Cast to the base list, because the plain argument would select this same operator again.
    return stream << static_cast<const QList<ClinicBankAccount> &>(accounts);
}

QDataStream &operator>>(QDataStream &stream, ClinicBankAccountList &accounts)
{
    Stream::read(stream, static_cast<QList<ClinicBankAccount> &>(accounts));
    return stream;
}

// ---- clinic ----

class ClinicData : public QSharedData
{
public:
    quint8 useLogo = 0;
    quint32 id = 0;
    QString name;
    QByteArray email;
    QByteArray licenceNo;
    QByteArray logo;
    QByteArray phone1;
    QByteArray phone2;
    QByteArray regNo;
    QByteArray vatNo;
    QByteArray www;
    ClinicBankAccountList accounts;
    QVariantMap parameters;

    static const Fields::JsonFields<ClinicData> &json()
    {
        // The logo goes through the base64 helper because raw bytes cannot stand in JSON text. The
        // address has no entry here; Clinic::fromJson() and Clinic::toJson() deal with it.
        static const Fields::JsonFields<ClinicData> fields{
            {"useLogo", &ClinicData::useLogo},
            {"id", &ClinicData::id},
            {"name", &ClinicData::name},
            {"email", &ClinicData::email},
            {"licenceNo", &ClinicData::licenceNo},
            Fields::base64("logo", &ClinicData::logo),
            {"phone1", &ClinicData::phone1},
            {"phone2", &ClinicData::phone2},
            {"regNo", &ClinicData::regNo},
            {"vatNo", &ClinicData::vatNo},
            {"www", &ClinicData::www},
            {"accounts", &ClinicData::accounts},
            {"parameters", &ClinicData::parameters},
        };
        return fields;
    }
    // The stream carries the address in the middle of the clinic's fields, so the order is split
    // into two tables. This one holds what comes before the address.
    static const Fields::StreamFields<ClinicData> &head()
    {
        static const Fields::StreamFields<ClinicData> fields{
            &ClinicData::id,        &ClinicData::name, &ClinicData::regNo,   &ClinicData::vatNo,
            &ClinicData::licenceNo, &ClinicData::logo, &ClinicData::useLogo,
        };
        return fields;
    }
    // After the address.
    static const Fields::StreamFields<ClinicData> &tail()
    {
        // A field belongs in exactly one of head() and tail(); listed in both, it would be
        // streamed twice.
        static const Fields::StreamFields<ClinicData> fields{
            &ClinicData::email,    &ClinicData::www,        &ClinicData::phone1,
            &ClinicData::phone2,   &ClinicData::accounts,   &ClinicData::parameters,
        };
        return fields;
    }
};

namespace ClinicInternal {
// These keys are saved along with the parameter map, so changing a text here would leave values in
// existing data unfound.
const QString BnameKey = QStringLiteral("bname");
const QString SpecialKey = QStringLiteral("special");
const QString VatAllKey = QStringLiteral("vatAll");
} // namespace ClinicInternal

Clinic::Clinic() : d(new ClinicData) {}
Clinic::Clinic(const Clinic &other) = default;
Clinic::Clinic(const QVariant &variant) : Clinic()
{
    *this = qvariant_cast<Clinic>(variant);
}
Clinic::Clinic(unsigned int id, const QString &name, const QByteArray &licenceNo, int state) : d(new ClinicData)
{
    d->id = id;
    d->name = name;
    d->licenceNo = licenceNo;
    // The state belongs to the inherited part, not to d. It is narrowed to 16 bits, so 65537 would
    // be passed on as 1.
    setState(quint16(state));
}
Clinic &Clinic::operator=(const Clinic &other) = default;
Clinic::~Clinic() = default;

bool Clinic::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The address is read from its own nested object. If that fails, the clinic's fields are still
    // read, and the result is false although the clinic may have changed.
    bool ok = Address::fromJson(object.value(QLatin1String("address")));
    ok &= Fields::readJson(object, *d, ClinicData::json());
    return ok;
}

QJsonValue Clinic::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, ClinicData::json(), flags);
    // Nesting the address under one key keeps its keys apart from the clinic's own.
    object.insert(QLatin1String("address"), Address::toJson(flags));
    return object;
}

int Clinic::id() const
{
    // The id is stored unsigned, so a value above 2147483647 comes out negative: 4294967295
    // becomes -1.
    return int(d->id);
}

QString Clinic::title() const
{
    return QStringLiteral("Kliinik");
}

void Clinic::setId(quint32 id) { d->id = id; }
QString Clinic::name() const { return d->name; }
void Clinic::setName(const QString &name) { d->name = name; }
QByteArray Clinic::email() const { return d->email; }
void Clinic::setEmail(const QByteArray &email) { d->email = email; }
QByteArray Clinic::licenceNo() const { return d->licenceNo; }
void Clinic::setLicenceNo(const QByteArray &licenceNo) { d->licenceNo = licenceNo; }
QByteArray Clinic::logo() const { return d->logo; }
void Clinic::setLogo(const QByteArray &logo) { d->logo = logo; }
QByteArray Clinic::phone1() const { return d->phone1; }
void Clinic::setPhone1(const QByteArray &phone) { d->phone1 = phone; }
QByteArray Clinic::phone2() const { return d->phone2; }
void Clinic::setPhone2(const QByteArray &phone) { d->phone2 = phone; }
QByteArray Clinic::regNo() const { return d->regNo; }
void Clinic::setRegNo(const QByteArray &regNo) { d->regNo = regNo; }
QByteArray Clinic::vatNo() const { return d->vatNo; }
void Clinic::setVatNo(const QByteArray &vatNo) { d->vatNo = vatNo; }
QByteArray Clinic::www() const { return d->www; }
void Clinic::setWww(const QByteArray &www) { d->www = www; }
quint8 Clinic::useLogo() const { return d->useLogo; }
void Clinic::setUseLogo(quint8 useLogo) { d->useLogo = useLogo; }
ClinicBankAccountList Clinic::accounts() const { return d->accounts; }
QVariantMap Clinic::parameters() const { return d->parameters; }
void Clinic::setParameters(const QVariantMap &parameters) { d->parameters = parameters; }

void Clinic::setAccounts(const ClinicBankAccountList &accounts)
{
    // Lists that share storage are equal, so there is nothing to assign. constData() matters here:
    // in a non-const method a plain d-> would detach the clinic's block just to make the check.
    if (d.constData()->accounts.isSharedWith(accounts))
        return;
    d->accounts = accounts;
}

QVariant Clinic::parameter(const QString &key, const QVariant &defaultValue) const
{
    // The default applies only when the key is absent; a stored value wins even if it is an
    // invalid QVariant.
    return d->parameters.value(key, defaultValue);
}

void Clinic::setParameter(const QString &key, const QVariant &value)
{
    // Replaces an earlier value under the same key. Passing an invalid QVariant does not remove
    // the entry.
    d->parameters.insert(key, value);
}

QString Clinic::bname() const
{
    return parameter(ClinicInternal::BnameKey, QString(QLatin1String(""))).toString();
}

void Clinic::setBname(const QString &bname)
{
    setParameter(ClinicInternal::BnameKey, bname);
}

bool Clinic::isSpecial() const
{
    // toBool() also converts text, so a parameter stored as "0" or "false" reads as false.
    return parameter(ClinicInternal::SpecialKey, false).toBool();
}

void Clinic::setSpecial(bool special)
{
    // False is stored as an entry of its own. After setSpecial(false) a clinic differs under
    // operator== from one that never had the key, though isSpecial() is false for both.
    setParameter(ClinicInternal::SpecialKey, special);
}

bool Clinic::vatAll() const
{
    return parameter(ClinicInternal::VatAllKey, false).toBool();
}

void Clinic::setVatAll(bool vatAll)
{
    setParameter(ClinicInternal::VatAllKey, vatAll);
}

bool Clinic::hasRegNoAndLicenceNo() const
{
    return !d->regNo.isEmpty() && !d->licenceNo.isEmpty();
}

bool Clinic::operator==(const Clinic &other) const
{
    // The address is compared first because d does not contain it; two clinics can share one block
    // and still have different addresses.
    if (!addressEquals(other))
        return false;
    // This compares the pointers, not the contents: copies that still share a block need no
    // field-by-field check.
    if (d == other.d)
        return true;
    const ClinicData &a = *d;
    const ClinicData &b = *other.d;
    // The accounts are compared as plain lists, element by element, so the same accounts in
    // another order make the clinics unequal.
    return a.useLogo == b.useLogo && a.id == b.id && a.name == b.name && a.email == b.email
        && a.licenceNo == b.licenceNo && a.logo == b.logo && a.phone1 == b.phone1 && a.phone2 == b.phone2
        && a.regNo == b.regNo && a.vatNo == b.vatNo && a.www == b.www
        && static_cast<const QList<ClinicBankAccount> &>(a.accounts)
               == static_cast<const QList<ClinicBankAccount> &>(b.accounts)
        && a.parameters == b.parameters;
}

QDataStream &operator<<(QDataStream &stream, const Clinic &clinic)
{
    // Head, address, tail: the reading operator repeats these three steps in the same order, and a
    // change to one has to be made in both.
    Fields::save(stream, *clinic.d, ClinicData::head());
    stream << static_cast<const Address &>(clinic);
    Fields::save(stream, *clinic.d, ClinicData::tail());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Clinic &clinic)
{
    // Reaching d through the non-const clinic detaches it, so copies made earlier are not
    // overwritten by the load.
    Fields::load(stream, *clinic.d, ClinicData::head());
    stream >> static_cast<Address &>(clinic);
    Fields::load(stream, *clinic.d, ClinicData::tail());
    return stream;
}

// ---- clinic ids ----

Registry::Entry Registry::clinicIdList()
{
    Entry e = streamOnly<ClinicIdList>("Data::ClinicIdList");
    // The unary plus turns the captureless lambda into a plain function pointer.
    e.write = +[](const QVariant &value, int) -> QJsonValue {
        // QJsonValue has no unsigned constructor. Going through qint64 keeps large ids positive,
        // where int would turn 4294967295 into -1.
        return Data::toJson<quint32>(value.value<ClinicIdList>(),
                                     [](const quint32 &id) { return QJsonValue(qint64(id)); });
    };
    return e;
}

} // namespace Data
