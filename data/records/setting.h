#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

// The levels of the server-side settings; a lookup at a higher level falls back to the lower ones.
enum SettingLevels : qint32 {
    FirmLevel = 0,
    IntermediateLevel = 1,
    UserLevel = 2,
};

// One server-side setting: the server sends them all after login and after a change of clinic,
// the client sends one back when it stores it.
class Setting : public ToJson
{
public:
    Setting() = default;
    Setting(SettingLevels level, const QByteArray &key, const QVariant &value);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    QString title() const override;

    SettingLevels level() const;
    void setLevel(SettingLevels level);
    // A path such as "Company/HK".
    QByteArray key() const;
    void setKey(const QByteArray &key);
    QVariant value() const;
    void setValue(const QVariant &value);

    bool operator==(const Setting &other) const;
    bool operator!=(const Setting &other) const;

private:
    friend struct SettingTables;

    SettingLevels m_level = FirmLevel;
    QByteArray m_key;
    QVariant m_value;
};

QDataStream &operator<<(QDataStream &stream, const Setting &setting);
QDataStream &operator>>(QDataStream &stream, Setting &setting);

class SettingList : public QList<Setting>
{
public:
    using QList<Setting>::QList;
    SettingList() = default;
    SettingList(const QList<Setting> &list) : QList<Setting>(list) {}
};

class CompanyData;

// A firm that pays for patients' treatment.
class Company : public ToJson
{
public:
    Company();
    Company(const Company &other);
    Company &operator=(const Company &other);
    ~Company() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    QString address() const;
    void setAddress(const QString &address);
    QString name() const;
    void setName(const QString &name);
    QByteArray regNo() const;
    void setRegNo(const QByteArray &regNo);
    StringMap parameters() const;
    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    // An empty text is kept like any other.
    void setParameter(const QString &key, const QString &value);

    bool operator==(const Company &other) const;
    bool operator!=(const Company &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Company &);
    friend QDataStream &operator>>(QDataStream &, Company &);
    QSharedDataPointer<CompanyData> d;
};

QDataStream &operator<<(QDataStream &stream, const Company &company);
QDataStream &operator>>(QDataStream &stream, Company &company);

class CompanyList : public QList<Company>
{
public:
    using QList<Company>::QList;
    CompanyList() = default;
    CompanyList(const QList<Company> &list) : QList<Company>(list) {}
};

class AssistantData;

// A clinic assistant or dental technician who can be named on treatment entries, plans, bills
// and orders.
class Assistant : public ToJson
{
public:
    Assistant();
    Assistant(const Assistant &other);
    // Shares the data of an assistant held in the variant; anything the variant cannot be
    // converted from gives a default assistant.
    explicit Assistant(const QVariant &variant);
    Assistant &operator=(const Assistant &other);
    Assistant &operator=(const QVariant &variant);
    ~Assistant() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    QVariant toVariant() const;

    // 0 assistant, 1 dental technician.
    qint32 type() const;
    void setType(qint32 type);
    QString firstName() const;
    void setFirstName(const QString &firstName);
    QString lastName() const;
    void setLastName(const QString &lastName);
    QString personalCode() const;
    void setPersonalCode(const QString &personalCode);
    QString code() const;
    void setCode(const QString &code);
    bool deleted() const;

    bool operator==(const Assistant &other) const;
    bool operator!=(const Assistant &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Assistant &);
    friend QDataStream &operator>>(QDataStream &, Assistant &);
    QSharedDataPointer<AssistantData> d;
};

QDataStream &operator<<(QDataStream &stream, const Assistant &assistant);
QDataStream &operator>>(QDataStream &stream, Assistant &assistant);

typedef QList<Assistant> AssistantList;

// One row of the action log: who did what to which record of which patient, from where and when.
class LogDataRow : public ToJson
{
public:
    LogDataRow() = default;
    LogDataRow(quint32 patientId, const QString &dataClass, quint32 primaryKey, quint32 dataAction,
               const QByteArray &content);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The id of the record acted on, not of the log row.
    int id() const override;
    // The kind of record acted on.
    QString title() const override;

    // The patient whose record was acted on (the record id is id()).
    quint32 loggedPatientId() const;
    QString dataClass() const;
    quint32 dataAction() const;
    QDateTime dateTime() const;
    // The log row's own number, which request 184 reads one row by.
    quint32 rowId() const;
    quint32 userId() const;
    QString userFullName() const;
    QString ipAddress() const;
    QString patientFullName() const;
    quint32 primaryKey() const;
    QByteArray content() const;
    // What the server fills in when it keeps a row a client wrote.
    void setLogged(quint32 rowId, quint32 userId, const QString &userFullName, const QString &ipAddress,
                   const QDateTime &dateTime, const QString &patientFullName)
    {
        m_id = rowId;
        m_userId = userId;
        m_userFullName = userFullName;
        m_ipAddress = ipAddress;
        m_dateTime = dateTime;
        m_patientFullName = patientFullName;
    }

    bool operator==(const LogDataRow &other) const;
    bool operator!=(const LogDataRow &other) const;

private:
    friend struct SettingTables;

    quint32 m_id = 0;
    quint32 m_userId = 0;
    QString m_userFullName;
    QString m_ipAddress;
    QDateTime m_dateTime;
    quint32 m_patientId = 0;
    QString m_patientFullName;
    QString m_dataClass;
    quint32 m_primaryKey = 0;
    quint32 m_dataAction = 0;
    QByteArray m_dataResult;
    QByteArray m_content;
};

QDataStream &operator<<(QDataStream &stream, const LogDataRow &row);
QDataStream &operator>>(QDataStream &stream, LogDataRow &row);

class LogDataRowList : public QList<LogDataRow>
{
public:
    using QList<LogDataRow>::QList;
    LogDataRowList() = default;
    LogDataRowList(const QList<LogDataRow> &list) : QList<LogDataRow>(list) {}
};

} // namespace Data

Q_DECLARE_METATYPE(Data::SettingLevels)
Q_DECLARE_METATYPE(Data::Setting)
Q_DECLARE_METATYPE(Data::SettingList)
Q_DECLARE_METATYPE(Data::Company)
Q_DECLARE_METATYPE(Data::CompanyList)
Q_DECLARE_METATYPE(Data::Assistant)
Q_DECLARE_METATYPE(Data::AssistantList)
Q_DECLARE_METATYPE(Data::LogDataRow)
Q_DECLARE_METATYPE(Data::LogDataRowList)
