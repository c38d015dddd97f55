/*
 * Declares small value records for regions, reminders, diagnosis codes, favourites and doctors'
 * statistics, each converted to and from JSON through the ToJson interface and to and from a
 * QDataStream through a pair of free operators. Region and RegionOther keep their fields behind an
 * implicitly shared pointer, while the other records hold them directly and open them to
 * RegionTables. Every record declares its own equality and derives inequality from it. The
 * metatype declarations at the end let the records and their lists travel inside a QVariant.
 */
#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QTime>

namespace Data {

// Left incomplete on purpose: a Region holds just a pointer to it, so fields can be added without
// changing this header or the size of a Region.
class RegionData;

// One administrative region of the home country (county, parish, village), pointing to the
// region above it.
class Region : public ToJson
{
public:
    Region();
    // Copying, assigning and destroying are declared here and defined elsewhere, because
    // QSharedDataPointer may delete a RegionData in them and needs its full definition for that.
    // Defaulting them in the header would not compile for users who see only the forward
    // declaration.
    Region(const Region &other);
    Region &operator=(const Region &other);
    ~Region() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    // Narrower than the int that id() returns: a value above 65535 wraps on the way in, so 65536
    // arrives as 0.
    void setId(quint16 id);
    quint16 code() const;
    void setCode(quint16 code);
    // The id of the region above.
    quint16 parent() const;
    // Has the same width as the argument of setId(), so any id that a region can hold also fits
    // here.
    void setParent(quint16 parent);
    quint8 level() const;
    // Takes 0 to 255; a larger int is cut to its low byte before the call, so 300 arrives as 44.
    void setLevel(quint8 level);
    quint8 insuranceId() const;
    void setInsuranceId(quint8 insuranceId);
    QString name() const;
    void setName(const QString &name);

    bool operator==(const Region &other) const;
    // Written through == so that the two cannot disagree when a field is added to the comparison.
    bool operator!=(const Region &other) const { return !(*this == other); }

private:
    // The stream operators are friends because the fields sit behind the private d.
    friend QDataStream &operator<<(QDataStream &, const Region &);
    friend QDataStream &operator>>(QDataStream &, Region &);
    // Copies of a Region share one block until one of them is written. Any access through d in a
    // non-const method detaches first, even a plain read, so getters have to stay const to avoid
    // needless copies.
    QSharedDataPointer<RegionData> d;
};

// A QDataStream carries no field names, so both operators must handle the same fields in the same
// order. A change to one without the other shifts everything read after it.
QDataStream &operator<<(QDataStream &stream, const Region &region);
QDataStream &operator>>(QDataStream &stream, Region &region);

// An alias and not a new type, unlike ReminderList below: any QList<Region> already is a
// RegionList and needs no conversion.
typedef QList<Region> RegionList;

// Incomplete for the same reason as RegionData, so the copy members and the destructor of
// RegionOther also need its definition where they are defined.
class RegionOtherData;

// One region of another country.
class RegionOther : public ToJson
{
public:
    RegionOther();
    RegionOther(const RegionOther &other);
    RegionOther &operator=(const RegionOther &other);
    ~RegionOther() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    void setId(quint16 id);
    quint8 level() const;
    void setLevel(quint8 level);
    QByteArray country() const;
    void setCountry(const QByteArray &country);
    QByteArray code() const;
    // Bytes here where Region has a number, so letters and leading zeros survive: "01" and "1" are
    // different codes.
    void setCode(const QByteArray &code);
    // The code of the region above.
    QByteArray parent() const;
    // Links by code, whereas Region links by numeric id, so one lookup cannot climb both kinds of
    // tree.
    void setParent(const QByteArray &parent);
    QString name() const;
    void setName(const QString &name);

    bool operator==(const RegionOther &other) const;
    bool operator!=(const RegionOther &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const RegionOther &);
    friend QDataStream &operator>>(QDataStream &, RegionOther &);
    QSharedDataPointer<RegionOtherData> d;
};

QDataStream &operator<<(QDataStream &stream, const RegionOther &region);
QDataStream &operator>>(QDataStream &stream, RegionOther &region);

typedef QList<RegionOther> RegionOtherList;

// A user's personal reminder, possibly tied to an appointment.
class Reminder : public ToJson
{
public:
    // A default-built reminder already counts as a new one, since m_action starts at 0, the action
    // that refusal() is about.
    Reminder() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    qint32 reminderId() const { return m_reminderId; }
    void setReminderId(qint32 reminderId) { m_reminderId = reminderId; }
    qint32 appId() const { return m_appId; }
    void setAppId(qint32 appId) { m_appId = appId; }
    qint32 completed() const { return m_completed; }
    // A number and not a bool: the setter keeps whatever it is given, so 2 reads back as 2 and
    // differs from 1 in a direct comparison of the values.
    void setCompleted(qint32 completed) { m_completed = completed; }
    qint32 important() const { return m_important; }
    void setImportant(qint32 important) { m_important = important; }
    QString reminderText() const { return m_reminderText; }
    void setReminderText(const QString &reminderText) { m_reminderText = reminderText; }
    QTime reminderTime() const { return m_reminderTime; }
    // Time and date are kept apart, so either can be null without the other. Check both for
    // validity before joining them into one moment.
    void setReminderTime(const QTime &reminderTime) { m_reminderTime = reminderTime; }
    QDate reminderDate() const { return m_reminderDate; }
    void setReminderDate(const QDate &reminderDate) { m_reminderDate = reminderDate; }
    QDateTime cTime() const { return m_cTime; }
    void setCTime(const QDateTime &cTime) { m_cTime = cTime; }
    QDateTime dTime() const { return m_dTime; }
    void setDTime(const QDateTime &dTime) { m_dTime = dTime; }
    qint32 action() const { return m_action; }
    void setAction(qint32 action) { m_action = action; }

    // Why a new reminder (action 0) is not kept, in the words its writer reads: it says what to
    // remember, and on which day. Empty when it is kept. The server refuses by it, and the editor
    // tells it before anything is sent.
    QString refusal() const;

    bool operator==(const Reminder &other) const;
    bool operator!=(const Reminder &other) const { return !(*this == other); }

private:
    // Opens the private fields to RegionTables alone. The stream operators below are no friends,
    // so they depend on that struct or on the public accessors.
    friend struct RegionTables;

    // The integers need these initialisers, because the defaulted constructor would otherwise
    // leave them indeterminate in a local variable. The Qt types start out null by themselves.
    qint32 m_reminderId = 0;
    qint32 m_appId = 0;
    qint32 m_completed = 0;
    qint32 m_important = 0;
    QString m_reminderText;
    QTime m_reminderTime;
    QDate m_reminderDate;
    QDateTime m_cTime;
    QDateTime m_dTime;
    qint32 m_action = 0;
};

QDataStream &operator<<(QDataStream &stream, const Reminder &reminder);
QDataStream &operator>>(QDataStream &stream, Reminder &reminder);

// A type of its own with no added data, so overloads and the metatype system can tell it from a
// plain QList<Reminder>.
class ReminderList : public QList<Reminder>
{
public:
    using QList<Reminder>::QList;
    // Has to be spelled out: inherited constructors do not bring the default one along, and
    // declaring the converting constructor suppresses the implicit one.
    ReminderList() = default;
    // Not explicit, so a plain list, such as the result of mid(), turns into a ReminderList
    // silently. QList is implicitly shared, so no elements are copied here.
    ReminderList(const QList<Reminder> &list) : QList<Reminder>(list) {}
};

// One ICD-10 diagnosis code with its Estonian and Latin names.
class Rhk10 : public ToJson
{
public:
    Rhk10() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    quint32 rhkId() const { return m_rhkId; }
    // Unsigned here but signed in RhkFavorite, so a direct comparison of the two converts the
    // signed side: -1 there would equal 4294967295 here.
    void setRhkId(quint32 rhkId) { m_rhkId = rhkId; }
    QByteArray rhkNumber() const { return m_rhkNumber; }
    void setRhkNumber(const QByteArray &rhkNumber) { m_rhkNumber = rhkNumber; }
    QByteArray rhkCode() const { return m_rhkCode; }
    void setRhkCode(const QByteArray &rhkCode) { m_rhkCode = rhkCode; }
    QByteArray rhkSectionCode() const { return m_rhkSectionCode; }
    void setRhkSectionCode(const QByteArray &rhkSectionCode) { m_rhkSectionCode = rhkSectionCode; }
    QByteArray rhkSubSectionCode() const { return m_rhkSubSectionCode; }
    void setRhkSubSectionCode(const QByteArray &rhkSubSectionCode) { m_rhkSubSectionCode = rhkSubSectionCode; }
    QByteArray rhkItem() const { return m_rhkItem; }
    void setRhkItem(const QByteArray &rhkItem) { m_rhkItem = rhkItem; }
    QString rhkEst() const { return m_rhkEst; }
    void setRhkEst(const QString &rhkEst) { m_rhkEst = rhkEst; }
    QString rhkLat() const { return m_rhkLat; }
    void setRhkLat(const QString &rhkLat) { m_rhkLat = rhkLat; }

    bool operator==(const Rhk10 &other) const;
    bool operator!=(const Rhk10 &other) const { return !(*this == other); }

private:
    friend struct RegionTables;

    quint32 m_rhkId = 0;
    QByteArray m_rhkNumber;
    QByteArray m_rhkCode;
    QByteArray m_rhkSectionCode;
    QByteArray m_rhkSubSectionCode;
    QByteArray m_rhkItem;
    QString m_rhkEst;
    QString m_rhkLat;
};

QDataStream &operator<<(QDataStream &stream, const Rhk10 &rhk);
QDataStream &operator>>(QDataStream &stream, Rhk10 &rhk);

class Rhk10List : public QList<Rhk10>
{
public:
    using QList<Rhk10>::QList;
    Rhk10List() = default;
    Rhk10List(const QList<Rhk10> &list) : QList<Rhk10>(list) {}
};

// Marks a diagnosis code as a favourite of the user (value 1) or clears the mark (value 0).
class RhkFavorite : public ToJson
{
public:
    RhkFavorite() = default;
    // Neither argument is checked: (15, 1) marks code 15, (15, 0) clears it, and any other value
    // is stored as given.
    RhkFavorite(qint32 rhkId, qint32 value) : m_rhkId(rhkId), m_value(value) {}

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    qint32 rhkId() const { return m_rhkId; }
    void setRhkId(qint32 rhkId) { m_rhkId = rhkId; }
    qint32 value() const { return m_value; }
    void setValue(qint32 value) { m_value = value; }

    bool operator==(const RhkFavorite &other) const;
    bool operator!=(const RhkFavorite &other) const { return !(*this == other); }

private:
    friend struct RegionTables;

    qint32 m_rhkId = 0;
    qint32 m_value = 0;
};

QDataStream &operator<<(QDataStream &stream, const RhkFavorite &favorite);
QDataStream &operator>>(QDataStream &stream, RhkFavorite &favorite);

class RhkFavoritesList : public QList<RhkFavorite>
{
public:
    using QList<RhkFavorite>::QList;
    RhkFavoritesList() = default;
    RhkFavoritesList(const QList<RhkFavorite> &list) : QList<RhkFavorite>(list) {}
};

// A per-doctor statistics row: visits, visit time, work hours and bill sums.
class Salary : public ToJson
{
public:
    Salary() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    quint32 doctorId() const { return m_doctorId; }
    void setDoctorId(quint32 doctorId) { m_doctorId = doctorId; }
    quint32 visitCount() const { return m_visitCount; }
    void setVisitCount(quint32 visitCount) { m_visitCount = visitCount; }
    quint32 visitTime() const { return m_visitTime; }
    void setVisitTime(quint32 visitTime) { m_visitTime = visitTime; }
    QString doctorName() const { return m_doctorName; }
    void setDoctorName(const QString &doctorName) { m_doctorName = doctorName; }
    QByteArray speciality() const { return m_speciality; }
    void setSpeciality(const QByteArray &speciality) { m_speciality = speciality; }
    double workHours() const { return m_workHours; }
    void setWorkHours(double workHours) { m_workHours = workHours; }
    // The sum of the Health Insurance Fund bills.
    double HKBills() const { return m_HKBills; }
    // Sums are doubles, so amounts that look alike may differ in the last bits, as 0.1 + 0.2 and
    // 0.3 do. Round them before comparing.
    void setHKBills(double HKBills) { m_HKBills = HKBills; }
    double cashBills() const { return m_cashBills; }
    void setCashBills(double cashBills) { m_cashBills = cashBills; }

    bool operator==(const Salary &other) const;
    bool operator!=(const Salary &other) const { return !(*this == other); }

private:
    friend struct RegionTables;

    quint32 m_doctorId = 0;
    quint32 m_visitCount = 0;
    quint32 m_visitTime = 0;
    QString m_doctorName;
    QByteArray m_speciality;
    double m_workHours = 0;
    double m_HKBills = 0;
    double m_cashBills = 0;
};

QDataStream &operator<<(QDataStream &stream, const Salary &salary);
QDataStream &operator>>(QDataStream &stream, Salary &salary);

class SalaryList : public QList<Salary>
{
public:
    using QList<Salary>::QList;
    SalaryList() = default;
    SalaryList(const QList<Salary> &list) : QList<Salary>(list) {}
};

} // namespace Data

// These must stand outside the namespace, after the full class definitions and before a QVariant
// is used with the types. Each type also needs a public default constructor, copy constructor and
// destructor to qualify.
Q_DECLARE_METATYPE(Data::Region)
Q_DECLARE_METATYPE(Data::RegionList)
Q_DECLARE_METATYPE(Data::RegionOther)
Q_DECLARE_METATYPE(Data::RegionOtherList)
Q_DECLARE_METATYPE(Data::Reminder)
Q_DECLARE_METATYPE(Data::ReminderList)
Q_DECLARE_METATYPE(Data::Rhk10)
Q_DECLARE_METATYPE(Data::Rhk10List)
Q_DECLARE_METATYPE(Data::RhkFavorite)
Q_DECLARE_METATYPE(Data::RhkFavoritesList)
Q_DECLARE_METATYPE(Data::Salary)
Q_DECLARE_METATYPE(Data::SalaryList)
