/*
 * Declares the clinic record, its bank accounts and the lists of both. A bank account holds its
 * values directly, while a clinic keeps its own in a shared block and inherits the postal address,
 * so copying a clinic shares the block but copies the address part. Both kinds of record can be
 * written as JSON, streamed and stored in a QVariant. Also declared here is the registry entry for
 * lists of clinic ids.
 */
#pragma once

#include "data/core/clinicidlist.h"
#include "data/records/address.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Data {

// One bank account of a clinic.
class ClinicBankAccount : public ToJson
{
public:
    ClinicBankAccount() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QByteArray account() const { return m_account; }
    void setAccount(const QByteArray &account) { m_account = account; }
    QByteArray iban() const { return m_iban; }
    void setIban(const QByteArray &iban) { m_iban = iban; }
    QByteArray swift() const { return m_swift; }
    void setSwift(const QByteArray &swift) { m_swift = swift; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    bool operator==(const ClinicBankAccount &other) const;
    bool operator!=(const ClinicBankAccount &other) const { return !(*this == other); }

private:
    // The JSON keys are literals with these same names, so renaming a member does not rename its
    // key.
    QByteArray m_account;
    QByteArray m_iban;
    QByteArray m_swift;
    QString m_name;
};

// Not a friend: it works through the public accessors.
QDataStream &operator<<(QDataStream &stream, const ClinicBankAccount &account);
QDataStream &operator>>(QDataStream &stream, ClinicBankAccount &account);

// A class of its own rather than a typedef, so that the stream operators below are chosen over
// QList's template.
class ClinicBankAccountList : public RecordList<ClinicBankAccount>
{
public:
    ClinicBankAccountList() = default;
    ClinicBankAccountList(const QList<ClinicBankAccount> &accounts) : RecordList<ClinicBankAccount>(accounts) {}
    // Base constructors are not inherited here, so a braced list of accounts needs this one.
    ClinicBankAccountList(std::initializer_list<ClinicBankAccount> accounts)
        : RecordList<ClinicBankAccount>(accounts)
    {}
};

QDataStream &operator<<(QDataStream &stream, const ClinicBankAccountList &accounts);
QDataStream &operator>>(QDataStream &stream, ClinicBankAccountList &accounts);

class ClinicData;

// One practice location of the firm: name, register codes, contacts, the logo printed on
// documents, bank accounts and free parameters, and its postal address.
class Clinic : public Address
{
public:
    Clinic();
    Clinic(const Clinic &other);
    // The clinic the variant holds (or converts to); a default clinic otherwise.
    explicit Clinic(const QVariant &variant);
    // Sets the given values only; the other fields keep their defaults.
    Clinic(unsigned int id, const QString &name, const QByteArray &licenceNo, int state);
    Clinic &operator=(const Clinic &other);
    ~Clinic() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    QString name() const;
    void setName(const QString &name);
    QByteArray email() const;
    void setEmail(const QByteArray &email);
    QByteArray licenceNo() const;
    void setLicenceNo(const QByteArray &licenceNo);
    QByteArray logo() const;
    void setLogo(const QByteArray &logo);
    QByteArray phone1() const;
    void setPhone1(const QByteArray &phone);
    QByteArray phone2() const;
    void setPhone2(const QByteArray &phone);
    QByteArray regNo() const;
    void setRegNo(const QByteArray &regNo);
    QByteArray vatNo() const;
    void setVatNo(const QByteArray &vatNo);
    QByteArray www() const;
    void setWww(const QByteArray &www);
    // A number rather than a bool: the value set is returned and streamed unchanged, even if it is
    // neither 0 nor 1.
    quint8 useLogo() const;
    void setUseLogo(quint8 useLogo);
    ClinicBankAccountList accounts() const;
    void setAccounts(const ClinicBankAccountList &accounts);
    QVariantMap parameters() const;
    // Replaces the whole map, including the entries behind bname(), isSpecial() and vatAll().
    void setParameters(const QVariantMap &parameters);
    QVariant parameter(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setParameter(const QString &key, const QVariant &value);

    // The second name, printed instead of the name when set.
    QString bname() const;
    void setBname(const QString &bname);
    // The clinic issues bills in its own name.
    bool isSpecial() const;
    void setSpecial(bool special);
    // False when the parameter has never been set.
    bool vatAll() const;
    void setVatAll(bool vatAll);

    // Checks only that both texts are non-empty, not their form.
    bool hasRegNoAndLicenceNo() const;

    // Compares by value, including the address, the logo bytes and the parameter map.
    bool operator==(const Clinic &other) const;
    bool operator!=(const Clinic &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Clinic &);
    friend QDataStream &operator>>(QDataStream &, Clinic &);
    // Holds the clinic's own fields only. The constructors allocate or share a block, so the
    // accessors use it without a null check.
    QSharedDataPointer<ClinicData> d;
};

QDataStream &operator<<(QDataStream &stream, const Clinic &clinic);
QDataStream &operator>>(QDataStream &stream, Clinic &clinic);

// Only a typedef, so unlike ClinicBankAccountList it streams through QList's own operators.
typedef QList<Clinic> ClinicList;

namespace Registry {
// A forward declaration is enough to declare a function returning Entry; code that calls it needs
// the full type.
struct Entry;
// Written as an array of the ids; not read by name.
Entry clinicIdList();
} // namespace Registry

} // namespace Data

// These have to stand outside the namespace. The one for Clinic is also what lets the QVariant
// constructor use qvariant_cast.
Q_DECLARE_METATYPE(Data::ClinicBankAccount)
Q_DECLARE_METATYPE(Data::ClinicBankAccountList)
Q_DECLARE_METATYPE(Data::Clinic)
Q_DECLARE_METATYPE(Data::ClinicList)
