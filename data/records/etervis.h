#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "data/records/rawaddress.h"

#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class OidIdData;

// A two-part identifier of the national registers: the object identifier of the issuing
// system and the identifier within it.
class OidId
{
public:
    OidId();
    OidId(const QString &oid, const QString &ext);
    OidId(const OidId &other);
    OidId &operator=(const OidId &other);
    ~OidId();

    QString oid() const;
    QString ext() const;
    // Both parts empty.
    bool isEmpty() const;
    // Both parts filled in.
    bool isValid() const;

    QJsonValue toJson(int flags = PlainJson) const;
    // Never fails: a missing or non-text part is a null text.
    static OidId fromJson(const QJsonValue &value);

    bool operator==(const OidId &other) const;
    bool operator!=(const OidId &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const OidId &);
    friend QDataStream &operator>>(QDataStream &, OidId &);
    QSharedDataPointer<OidIdData> d;
};

uint qHash(const OidId &id, uint seed = 0);

QDataStream &operator<<(QDataStream &stream, const OidId &id);
QDataStream &operator>>(QDataStream &stream, OidId &id);

typedef QList<OidId> OidIdList;

class EtervisResourceData;

// A bookable resource of the national e-booking register: who offers which service where, and
// whether online bookings of it may be changed or cancelled.
class EtervisResource : public ToJson
{
public:
    EtervisResource();
    EtervisResource(const EtervisResource &other);
    EtervisResource &operator=(const EtervisResource &other);
    ~EtervisResource() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    OidId resourceId() const;
    QString name() const;
    OidId companyCode() const;
    QString companyName() const;
    RawAddress companyAddress() const;
    QString serviceCode() const;
    void setServiceCode(const QString &code);
    QString serviceName() const;
    QString serviceDescription() const;
    void setServiceDescription(const QString &description);
    QString specialityCode() const;
    QString specialityName() const;
    QString locationName() const;
    RawAddress locationAddress() const;
    quint32 clinicId() const;
    // The online-booking service bound to the resource.
    QString onlineCode() const;
    void setOnlineCode(const QString &code);
    bool onlineChange() const;
    void setOnlineChange(bool allowed);
    bool onlineReject() const;
    void setOnlineReject(bool allowed);

    // Texts for the patient, one per language code; they travel on the stream only.
    StringMap onlineServiceChangeText() const;
    void setOnlineServiceChangeText(const StringMap &texts);
    StringMap onlineServiceRejectText() const;
    void setOnlineServiceRejectText(const StringMap &texts);
    StringMap onlineServiceFreeText() const;
    void setOnlineServiceFreeText(const StringMap &texts);
    StringMap onlineServicePatientText() const;
    void setOnlineServicePatientText(const StringMap &texts);
    StringMap onlineServiceText() const;
    void setOnlineServiceText(const StringMap &texts);
    // Carried unchanged.
    StringMap otherTexts() const;

    bool operator==(const EtervisResource &other) const;
    bool operator!=(const EtervisResource &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const EtervisResource &);
    friend QDataStream &operator>>(QDataStream &, EtervisResource &);
    QSharedDataPointer<EtervisResourceData> d;
};

QDataStream &operator<<(QDataStream &stream, const EtervisResource &resource);
QDataStream &operator>>(QDataStream &stream, EtervisResource &resource);

class EtervisResourceList : public QList<EtervisResource>
{
public:
    using QList<EtervisResource>::QList;
    EtervisResourceList() = default;
    EtervisResourceList(const QList<EtervisResource> &list) : QList<EtervisResource>(list) {}
};

class EtervisResourceDoctorData;

// A practitioner bound to an e-booking resource.
class EtervisResourceDoctor : public ToJson
{
public:
    EtervisResourceDoctor();
    EtervisResourceDoctor(const EtervisResourceDoctor &other);
    EtervisResourceDoctor &operator=(const EtervisResourceDoctor &other);
    ~EtervisResourceDoctor() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    // The practitioner's identifier in the register.
    OidId doctorId() const;
    QString firstName() const;
    QString lastName() const;
    // First and last name joined by one space, also when one of them is empty.
    QString fullName() const;
    QString licence() const;
    OidId personId() const;
    // The practice user bound to the practitioner.
    quint32 userId() const;

    bool operator==(const EtervisResourceDoctor &other) const;
    bool operator!=(const EtervisResourceDoctor &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const EtervisResourceDoctor &);
    friend QDataStream &operator>>(QDataStream &, EtervisResourceDoctor &);
    QSharedDataPointer<EtervisResourceDoctorData> d;
};

QDataStream &operator<<(QDataStream &stream, const EtervisResourceDoctor &doctor);
QDataStream &operator>>(QDataStream &stream, EtervisResourceDoctor &doctor);

class EtervisResourceDoctorList : public QList<EtervisResourceDoctor>
{
public:
    using QList<EtervisResourceDoctor>::QList;
    EtervisResourceDoctorList() = default;
    EtervisResourceDoctorList(const QList<EtervisResourceDoctor> &list) : QList<EtervisResourceDoctor>(list) {}
};

class EtervisRowData;

// One row of the log of queries exchanged with the e-health service.
class EtervisRow : public ToJson
{
public:
    EtervisRow();
    EtervisRow(const EtervisRow &other);
    EtervisRow &operator=(const EtervisRow &other);
    ~EtervisRow() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    void setId(qint32 id);
    QString userFullName() const;
    void setUserFullName(const QString &name);
    qint32 type() const;
    void setType(qint32 type);
    // 1 incoming, anything else outgoing.
    qint32 inOut() const;
    void setInOut(qint32 inOut);
    QString command() const;
    void setCommand(const QString &command);
    // On the stream only.
    QDateTime dateTime() const;
    void setDateTime(const QDateTime &dateTime);
    QString content() const;
    void setContent(const QString &content);
    // Only the low 8 bits travel on the stream.
    qint32 action() const;
    void setAction(qint32 action);

    bool operator==(const EtervisRow &other) const;
    bool operator!=(const EtervisRow &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const EtervisRow &);
    friend QDataStream &operator>>(QDataStream &, EtervisRow &);
    QSharedDataPointer<EtervisRowData> d;
};

QDataStream &operator<<(QDataStream &stream, const EtervisRow &row);
QDataStream &operator>>(QDataStream &stream, EtervisRow &row);

class EtervisRowList : public QList<EtervisRow>
{
public:
    using QList<EtervisRow>::QList;
    EtervisRowList() = default;
    EtervisRowList(const QList<EtervisRow> &list) : QList<EtervisRow>(list) {}
};

namespace Registry {
struct Entry;
// Written by the identifier's own writer; not read by name.
Entry oidId();
// An array of identifier objects; not read by name.
Entry oidIdList();
} // namespace Registry

} // namespace Data

Q_DECLARE_METATYPE(Data::OidId)
Q_DECLARE_METATYPE(Data::OidIdList)
Q_DECLARE_METATYPE(Data::EtervisResource)
Q_DECLARE_METATYPE(Data::EtervisResourceList)
Q_DECLARE_METATYPE(Data::EtervisResourceDoctor)
Q_DECLARE_METATYPE(Data::EtervisResourceDoctorList)
Q_DECLARE_METATYPE(Data::EtervisRow)
Q_DECLARE_METATYPE(Data::EtervisRowList)
