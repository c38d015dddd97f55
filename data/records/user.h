#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

namespace Data {

class UserData;

// One user of the practice, with the access level as a bit set and further values in a hash.
// The password digest and the certificate are kept because the wire carries them; they are
// written to JSON only in the full typed form and never to disk or logs.
class User : public ToJson
{
public:
    // The bits of level, as the server stores them: every window, rule and handler names them
    // from here. A level of ServiceLevel or more is the maker's service level, which passes every
    // level test; a level of 0 is a user with restricted rights.
    enum LevelBit : qint32 {
        ReceptionLevel = 0x01,
        DoctorLevel = 0x02,
        ManagerLevel = 0x04,
        BillsLevel = 0x08,
        AdministratorLevel = 0x40,
        ServiceLevel = 0x80,
    };

    User();
    User(const User &other);
    User &operator=(const User &other);
    ~User() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    QString userName() const;
    void setUserName(const QString &userName);
    QString firstName() const;
    void setFirstName(const QString &firstName);
    QString lastName() const;
    void setLastName(const QString &lastName);
    QByteArray userPwd() const;
    void setUserPwd(const QByteArray &userPwd);
    QByteArray cert() const;
    void setCert(const QByteArray &cert);
    QByteArray license() const;
    void setLicense(const QByteArray &license);
    // The personal identification code.
    QByteArray ssid() const;
    void setSsid(const QByteArray &ssid);
    QList<quint16> clinics() const;
    void setClinics(const QList<quint16> &clinics);
    QString phone() const;
    void setPhone(const QString &phone);
    bool locked() const;
    void setLocked(bool locked);
    qint32 level() const;
    void setLevel(qint32 level);
    QVariantHash params() const;
    void setParams(const QVariantHash &params);
    // An invalid variant when the key is absent.
    QVariant param(const QString &key) const;
    void setParam(const QString &key, const QVariant &value);

    QByteArray email() const;
    QByteArray speciality() const;
    QString occupation() const;
    void setOccupation(const QString &occupation);
    quint32 aliasDoctor() const;
    void setAliasDoctor(quint32 user);
    quint32 assistant() const;
    void setAssistant(quint32 user);
    quint32 residentDoctor() const;
    void setResidentDoctor(quint32 user);
    // Empty parts kept.
    QList<QByteArray> profiles() const;
    // A doctor (DoctorLevel) whose speciality is one the Fund bills with diagnosis severities.
    bool isSpecialist() const;
    // The managed clinic ids, empty parts kept.
    QStringList managedClinics() const;
    // The managed clinics of both kinds, without empty parts and duplicates.
    QStringList allManagedClinics() const;

    // The support staff's accounts (ids above 30000) show the maker's name.
    QString displayName(bool lastNameFirst) const;
    // levels: level numbers separated by commas, as an access setting holds them.
    bool hasLevel(const QString &levels, int defaultMask = 0) const;
    bool isClinicManager() const;
    bool hasSpecialityGroupA() const;
    bool hasSpecialityGroupB(bool strict) const;
    // 1 woman, 2 man from the first digit of the code; 0 without a code.
    int genderFromSsid() const;

    bool operator==(const User &other) const;
    bool operator!=(const User &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const User &);
    friend QDataStream &operator>>(QDataStream &, User &);
    QSharedDataPointer<UserData> d;
};

QDataStream &operator<<(QDataStream &stream, const User &user);
QDataStream &operator>>(QDataStream &stream, User &user);

class UserList : public RecordList<User>
{
public:
    UserList() = default;
    UserList(const QList<User> &users) : RecordList<User>(users) {}
    UserList(std::initializer_list<User> users) : RecordList<User>(users) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const UserList &users);
QDataStream &operator>>(QDataStream &stream, UserList &users);

} // namespace Data

Q_DECLARE_METATYPE(Data::User)
Q_DECLARE_METATYPE(Data::UserList)
