/*
 * Declares the records exchanged about the health insurance fund: limits, packages with their
 * status, a person's insured status and a general map of named answers. They are plain value
 * classes that keep their members directly, and HealthFundTables is a friend of the table-driven
 * ones so that one place can describe their JSON and stream forms. The setters store what they are
 * given; none of them checks a value or updates a related one. A package holds its bills through a
 * shared pointer, which keeps the full bill type out of this header.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "data/records/billparts.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace Data {

class BillList;

// One benefit limit of the Health Insurance Fund (a quarter's count of cases and amount), sent
// by the server as a list and kept in the local cache.
class HKLimit : public ToJson
{
public:
    HKLimit() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    void setId(quint32 id) { m_id = id; }
    quint32 count() const { return m_count; }
    void setCount(quint32 count) { m_count = count; }
    // A plain 16-bit number, not a QDate, so it holds 0 to 65535 and is passed on without being
    // interpreted here.
    quint16 date() const { return m_date; }
    void setDate(quint16 date) { m_date = date; }
    double amount() const { return m_amount; }
    void setAmount(double amount) { m_amount = amount; }
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }

    bool operator==(const HKLimit &other) const;
    bool operator!=(const HKLimit &other) const { return !(*this == other); }

private:
    // The tables take pointers to the private members. The friend is the struct of that name in
    // namespace Data, so moving it to another namespace would end its access.
    friend struct HealthFundTables;

    quint32 m_id = 0;
    quint32 m_count = 0;
    quint16 m_date = 0;
    double m_amount = 0;
    StringMap m_parameters;
};

class HKLimitList : public QList<HKLimit>
{
public:
    using QList<HKLimit>::QList;
    HKLimitList() = default;
    // Needed to turn a plain QList into this type, since inherited constructors do not cover
    // copying from the base.
    HKLimitList(const QList<HKLimit> &list) : QList<HKLimit>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const HKLimit &limit);
QDataStream &operator>>(QDataStream &stream, HKLimit &limit);

// The state of a fund package; also sent alone when a package changes state.
class HKPackageStatus : public ToJson
{
public:
    // A package's status code.
    enum Code : qint32 { Composed = 0, Sent = 1, Cancelled = 2, ProstheticsSummary = 4 };

    // A new status has code 0, which is Composed, belongs to package 0 and has a null date and
    // time until one is set.
    HKPackageStatus() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    quint32 packageId() const { return m_packageId; }
    void setPackageId(quint32 packageId) { m_packageId = packageId; }
    qint32 status() const { return m_status; }
    // Stored as a number and not as a Code, so a value the enum does not name, such as 3, is kept
    // as it is.
    void setStatus(qint32 status) { m_status = status; }
    QString reason() const { return m_reason; }
    void setReason(const QString &reason) { m_reason = reason; }
    quint32 cBy() const { return m_cBy; }
    void setCBy(quint32 user) { m_cBy = user; }
    QDateTime cDateTime() const { return m_cDateTime; }
    void setCDateTime(const QDateTime &dateTime) { m_cDateTime = dateTime; }

    bool operator==(const HKPackageStatus &other) const;
    bool operator!=(const HKPackageStatus &other) const { return !(*this == other); }

private:
    friend struct HealthFundTables;

    quint32 m_packageId = 0;
    qint32 m_status = 0;
    QString m_reason;
    quint32 m_cBy = 0;
    QDateTime m_cDateTime;
};

QDataStream &operator<<(QDataStream &stream, const HKPackageStatus &status);
QDataStream &operator>>(QDataStream &stream, HKPackageStatus &status);

// A package of bills sent to the Health Insurance Fund.
class HKPackage : public ToJson
{
public:
    // Not defaulted, because it puts the starting currency into m_parameters. A later
    // setParameters() replaces the whole map, so the "cur" entry stays only if the new map has it.
    HKPackage();

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id) { m_id = id; }
    QByteArray code() const { return m_code; }
    void setCode(const QByteArray &code) { m_code = code; }
    QByteArray hkCode() const { return m_HKCode; }
    void setHKCode(const QByteArray &code) { m_HKCode = code; }
    QDate dateCreated() const { return m_dateCreated; }
    void setDateCreated(const QDate &date) { m_dateCreated = date; }
    QDate dateFrom() const { return m_dateFrom; }
    void setDateFrom(const QDate &date) { m_dateFrom = date; }
    QDate dateTo() const { return m_dateTo; }
    void setDateTo(const QDate &date) { m_dateTo = date; }
    // The total is a stored value: changing list() or billList() does not recalculate it, so
    // whoever changes the bills sets it too.
    double total() const { return m_total; }
    void setTotal(double total) { m_total = total; }
    // The status carries a package id of its own, separate from m_id. Neither setId() nor
    // setStatus() copies one to the other.
    HKPackageStatus status() const { return m_status; }
    void setStatus(const HKPackageStatus &status) { m_status = status; }
    // Separate from billList(): these entries travel both in JSON and on the stream, and setting
    // one list leaves the other as it was.
    BillStatusList list() const { return m_list; }
    void setList(const BillStatusList &list) { m_list = list; }
    QMap<QByteArray, QByteArray> files() const { return m_files; }
    void setFiles(const QMap<QByteArray, QByteArray> &files) { m_files = files; }
    // JSON only: a package read from the stream keeps the bills it had.
    BillList billList() const;
    void setBillList(const BillList &bills);
    StringMap parameters() const { return m_parameters; }
    void setParameters(const StringMap &parameters) { m_parameters = parameters; }

    bool operator==(const HKPackage &other) const;
    bool operator!=(const HKPackage &other) const { return !(*this == other); }

private:
    friend struct HealthFundTables;

    quint32 m_id = 0;
    QByteArray m_code;
    QByteArray m_HKCode;
    QDate m_dateCreated;
    QDate m_dateFrom;
    QDate m_dateTo;
    double m_total = 0;
    HKPackageStatus m_status;
    BillStatusList m_list;
    QMap<QByteArray, QByteArray> m_files;
    // Held apart, so that this header needs no bill's (data/records/bill.h, which most of the program
    // would then see): copies share the list, which a setter replaces and never changes.
    std::shared_ptr<const BillList> m_billList;
    StringMap m_parameters;
};

QDataStream &operator<<(QDataStream &stream, const HKPackage &package);
QDataStream &operator>>(QDataStream &stream, HKPackage &package);

class HKPackageList : public QList<HKPackage>
{
public:
    using QList<HKPackage>::QList;
    HKPackageList() = default;
    HKPackageList(const QList<HKPackage> &list) : QList<HKPackage>(list) {}
};

// A person's data and insurance state as the national insured-status query answers it.
class Injured : public ToJson
{
public:
    // This type does not override id() or title(), so the ones of ToJson apply.
    Injured() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &name) { m_firstName = name; }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &name) { m_lastName = name; }
    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }
    QString doctorName() const { return m_doctorName; }
    void setDoctorName(const QString &name) { m_doctorName = name; }
    QByteArray ssid() const { return m_SSID; }
    void setSsid(const QByteArray &ssid) { m_SSID = ssid; }
    QByteArray sex() const { return m_sex; }
    void setSex(const QByteArray &sex) { m_sex = sex; }
    QByteArray hk() const { return m_HK; }
    void setHk(const QByteArray &hk) { m_HK = hk; }
    // This and the similar answers around it are byte strings and not bools, so callers compare
    // the text. A test for emptiness only tells whether an answer is there: "0" is not empty.
    QByteArray pensioner() const { return m_pensioner; }
    void setPensioner(const QByteArray &pensioner) { m_pensioner = pensioner; }
    QByteArray tvlPensioner() const { return m_TVLPensioner; }
    void setTvlPensioner(const QByteArray &pensioner) { m_TVLPensioner = pensioner; }
    QByteArray tvl() const { return m_TVL; }
    void setTvl(const QByteArray &tvl) { m_TVL = tvl; }
    QByteArray doctorCode() const { return m_doctorCode; }
    void setDoctorCode(const QByteArray &code) { m_doctorCode = code; }
    // A QDate is null until set, so check isValid() before working out an age from it.
    QDate dob() const { return m_dob; }
    void setDob(const QDate &dob) { m_dob = dob; }

    bool operator==(const Injured &other) const;
    bool operator!=(const Injured &other) const { return !(*this == other); }

private:
    friend struct HealthFundTables;

    QString m_firstName;
    QString m_lastName;
    QString m_status;
    QString m_doctorName;
    QByteArray m_SSID;
    QByteArray m_sex;
    QByteArray m_HK;
    QByteArray m_pensioner;
    QByteArray m_TVLPensioner;
    QByteArray m_TVL;
    QByteArray m_doctorCode;
    QDate m_dob;
};

QDataStream &operator<<(QDataStream &stream, const Injured &injured);
QDataStream &operator>>(QDataStream &stream, Injured &injured);

// A general answer of named values ("firstTime", "case", ...).
class QuickList : public ToJson
{
public:
    QuickList() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    // Returns a copy of the map. Looking up an absent name with QMap::value() gives an invalid
    // QVariant, which tells a missing answer from an empty one.
    QMap<QByteArray, QVariant> values() const { return m_list; }
    void setValues(const QMap<QByteArray, QVariant> &values) { m_list = values; }

    bool operator==(const QuickList &other) const { return m_list == other.m_list; }
    bool operator!=(const QuickList &other) const { return !(*this == other); }

private:
    // This type has no field table: the operators read and set m_list directly.
    friend QDataStream &operator<<(QDataStream &, const QuickList &);
    friend QDataStream &operator>>(QDataStream &, QuickList &);

    QMap<QByteArray, QVariant> m_list;
};

QDataStream &operator<<(QDataStream &stream, const QuickList &list);
QDataStream &operator>>(QDataStream &stream, QuickList &list);

} // namespace Data

// A package can be copied and destroyed inside a QVariant without the full BillList: only the
// shared_ptr is handled, and it took its deleter where setBillList() made the list.
Q_DECLARE_METATYPE(Data::HKLimit)
Q_DECLARE_METATYPE(Data::HKLimitList)
Q_DECLARE_METATYPE(Data::HKPackageStatus)
Q_DECLARE_METATYPE(Data::HKPackage)
Q_DECLARE_METATYPE(Data::HKPackageList)
Q_DECLARE_METATYPE(Data::Injured)
Q_DECLARE_METATYPE(Data::QuickList)
