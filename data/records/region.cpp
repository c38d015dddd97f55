/*
 * Gives six small record types their JSON form, binary stream form and equality. Region and
 * RegionOther keep their values in a separate data block behind d, and that block carries its own
 * field tables; Reminder, Rhk10, RhkFavorite and Salary hold their members directly and take their
 * tables from RegionTables. In each case the JSON functions share one table and the stream
 * operators share another, so reading mirrors writing. The equality operators list the members by
 * hand, which makes three places to update when a member is added.
 */
#include "data/records/region.h"

#include "data/core/fields.h"

#include <QCoreApplication>

namespace Data {

// Field tables for the records that hold their members directly. They sit behind static functions,
// not in global objects, so each is built on first use and can be relied on even by code that runs
// before main.
struct RegionTables
{
    // The keys are the member names written out as text. Renaming a member in the code leaves its
    // key as it is, and changing the key would stop data written earlier from being matched.
    static const Fields::JsonFields<Reminder> &reminderJson()
    {
        using R = Reminder;
        static const Fields::JsonFields<R> fields{
            {"m_reminderId", &R::m_reminderId},
            {"m_appId", &R::m_appId},
            {"m_completed", &R::m_completed},
            {"m_important", &R::m_important},
            {"m_reminderText", &R::m_reminderText},
            {"m_reminderTime", &R::m_reminderTime},
            {"m_reminderDate", &R::m_reminderDate},
            {"m_cTime", &R::m_cTime},
            {"m_dTime", &R::m_dTime},
            {"m_action", &R::m_action},
        };
        return fields;
    }
    // Lists the same ten members in the same order as the JSON table, but without names: the
    // position alone identifies a value. m_action goes through asByte here and is held directly in
    // the JSON table.
    static const Fields::StreamFields<Reminder> &reminderStream()
    {
        using R = Reminder;
        static const Fields::StreamFields<R> fields{
            &R::m_reminderId,   &R::m_appId,        &R::m_completed, &R::m_important, &R::m_reminderText,
            &R::m_reminderTime, &R::m_reminderDate, &R::m_cTime,     &R::m_dTime,     Fields::asByte(&R::m_action),
        };
        return fields;
    }

    static const Fields::JsonFields<Rhk10> &rhkJson()
    {
        using R = Rhk10;
        static const Fields::JsonFields<R> fields{
            {"m_rhkId", &R::m_rhkId},
            {"m_rhkNumber", &R::m_rhkNumber},
            {"m_rhkCode", &R::m_rhkCode},
            {"m_rhkSectionCode", &R::m_rhkSectionCode},
            {"m_rhkSubSectionCode", &R::m_rhkSubSectionCode},
            {"m_rhkItem", &R::m_rhkItem},
            {"m_rhkEst", &R::m_rhkEst},
            {"m_rhkLat", &R::m_rhkLat},
        };
        return fields;
    }
    // Entries carry no key, so inserting one in the middle shifts the values after it for a reader
    // that uses the older order.
    static const Fields::StreamFields<Rhk10> &rhkStream()
    {
        using R = Rhk10;
        static const Fields::StreamFields<R> fields{
            &R::m_rhkId,   &R::m_rhkNumber, &R::m_rhkCode, &R::m_rhkSectionCode, &R::m_rhkSubSectionCode,
            &R::m_rhkItem, &R::m_rhkEst,    &R::m_rhkLat,
        };
        return fields;
    }

    static const Fields::JsonFields<RhkFavorite> &favoriteJson()
    {
        using F = RhkFavorite;
        static const Fields::JsonFields<F> fields{{"m_rhkId", &F::m_rhkId}, {"m_value", &F::m_value}};
        return fields;
    }
    // Just the id followed by the value; both are needed, since operator== looks at both.
    static const Fields::StreamFields<RhkFavorite> &favoriteStream()
    {
        using F = RhkFavorite;
        static const Fields::StreamFields<F> fields{&F::m_rhkId, &F::m_value};
        return fields;
    }

    static const Fields::JsonFields<Salary> &salaryJson()
    {
        using S = Salary;
        static const Fields::JsonFields<S> fields{
            {"m_doctorId", &S::m_doctorId},     {"m_visitCount", &S::m_visitCount},
            {"m_visitTime", &S::m_visitTime},   {"m_doctorName", &S::m_doctorName},
            {"m_speciality", &S::m_speciality}, {"m_workHours", &S::m_workHours},
            {"m_HKBills", &S::m_HKBills},       {"m_cashBills", &S::m_cashBills},
        };
        return fields;
    }
    // Runs in the same order as the JSON table, across each row and then down. The layout in
    // columns has no meaning for the stream.
    static const Fields::StreamFields<Salary> &salaryStream()
    {
        using S = Salary;
        static const Fields::StreamFields<S> fields{
            &S::m_doctorId,   &S::m_visitCount, &S::m_visitTime, &S::m_doctorName,
            &S::m_speciality, &S::m_workHours,  &S::m_HKBills,   &S::m_cashBills,
        };
        return fields;
    }
};

// ---- Region ----

class RegionData : public QSharedData
{
public:
    // code and parent are numbers here, from 0 to 65535, while RegionOtherData keeps them as byte
    // arrays. level and insuranceId hold 0 to 255.
    quint16 id = 0;
    quint16 code = 0;
    quint16 parent = 0;
    quint8 level = 0;
    quint8 insuranceId = 0;
    QString name;

    // The table is typed on the data block, not on Region, because the values live there; callers
    // therefore pass *d and not *this.
    static const Fields::JsonFields<RegionData> &json()
    {
        using D = RegionData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"code", &D::code},
            {"parent", &D::parent},
            {"level", &D::level},
            {"insuranceId", &D::insuranceId},
            {"name", &D::name},
        };
        return fields;
    }
    // The stream order is not that of the JSON table: name comes third, right after code, and
    // parent, level and insuranceId follow. Sorting this list to match the other one would change
    // the stream format.
    static const Fields::StreamFields<RegionData> &stream()
    {
        using D = RegionData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::code, &D::name, &D::parent, &D::level, &D::insuranceId,
        };
        return fields;
    }
};

// d gets a block from the start, so the accessors below can use it without a null check.
Region::Region() : d(new RegionData) {}
// Copying, assignment and destruction are defaulted in this file because RegionData is complete
// here; code that only sees a forward declaration could not destroy the block.
Region::Region(const Region &other) = default;
Region &Region::operator=(const Region &other) = default;
Region::~Region() = default;

bool Region::fromJson(const QJsonValue &value)
{
    // Writes straight into the data block, with the same table that toJson uses.
    return Fields::readJson(value, *d, RegionData::json());
}

QJsonValue Region::toJson(int flags) const
{
    return Fields::writeJson(*d, RegionData::json(), flags);
}

// Widened from quint16 to int, so the result lies between 0 and 65535; setId takes the narrower
// type.
int Region::id() const { return d->id; }
void Region::setId(quint16 id) { d->id = id; }
quint16 Region::code() const { return d->code; }
void Region::setCode(quint16 code) { d->code = code; }
quint16 Region::parent() const { return d->parent; }
void Region::setParent(quint16 parent) { d->parent = parent; }
quint8 Region::level() const { return d->level; }
void Region::setLevel(quint8 level) { d->level = level; }
quint8 Region::insuranceId() const { return d->insuranceId; }
void Region::setInsuranceId(quint8 insuranceId) { d->insuranceId = insuranceId; }
QString Region::name() const { return d->name; }
void Region::setName(const QString &name) { d->name = name; }

bool Region::operator==(const Region &other) const
{
    // The contents are compared, not the pointers, so two regions built separately from the same
    // values are equal. The numbers come before the name, and the comparison stops at the first
    // difference.
    const RegionData &a = *d;
    const RegionData &b = *other.d;
    return a.id == b.id && a.code == b.code && a.parent == b.parent && a.level == b.level
        && a.insuranceId == b.insuranceId && a.name == b.name;
}

QDataStream &operator<<(QDataStream &stream, const Region &region)
{
    Fields::save(stream, *region.d, RegionData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Region &region)
{
    // Overwrites the block of an existing region, using the same table as the writer; a different
    // table here would put values into the wrong fields.
    Fields::load(stream, *region.d, RegionData::stream());
    return stream;
}

// ---- RegionOther ----

class RegionOtherData : public QSharedData
{
public:
    // Has a country and no insuranceId, unlike RegionData. The id is still a number, but code and
    // parent are byte arrays, so they can hold letters and leading zeros: "01" and "1" are
    // different codes.
    quint16 id = 0;
    quint8 level = 0;
    QByteArray country;
    QByteArray code;
    QByteArray parent;
    QString name;

    static const Fields::JsonFields<RegionOtherData> &json()
    {
        using D = RegionOtherData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"level", &D::level},
            {"country", &D::country},
            {"code", &D::code},
            {"parent", &D::parent},
            {"name", &D::name},
        };
        return fields;
    }
    // level is second in the JSON table but last here, and name sits between code and parent. As
    // with RegionData, the two orders are independent and have to stay as they are for existing
    // streams to be readable.
    static const Fields::StreamFields<RegionOtherData> &stream()
    {
        using D = RegionOtherData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::country, &D::code, &D::name, &D::parent, &D::level,
        };
        return fields;
    }
};

// As in Region, the block exists from construction on, and the copy operations are defaulted where
// its type is complete.
RegionOther::RegionOther() : d(new RegionOtherData) {}
RegionOther::RegionOther(const RegionOther &other) = default;
RegionOther &RegionOther::operator=(const RegionOther &other) = default;
RegionOther::~RegionOther() = default;

bool RegionOther::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, RegionOtherData::json());
}

QJsonValue RegionOther::toJson(int flags) const
{
    return Fields::writeJson(*d, RegionOtherData::json(), flags);
}

int RegionOther::id() const { return d->id; }
void RegionOther::setId(quint16 id) { d->id = id; }
quint8 RegionOther::level() const { return d->level; }
void RegionOther::setLevel(quint8 level) { d->level = level; }
QByteArray RegionOther::country() const { return d->country; }
void RegionOther::setCountry(const QByteArray &country) { d->country = country; }
QByteArray RegionOther::code() const { return d->code; }
void RegionOther::setCode(const QByteArray &code) { d->code = code; }
QByteArray RegionOther::parent() const { return d->parent; }
void RegionOther::setParent(const QByteArray &parent) { d->parent = parent; }
QString RegionOther::name() const { return d->name; }
void RegionOther::setName(const QString &name) { d->name = name; }

bool RegionOther::operator==(const RegionOther &other) const
{
    // Compares by content. The byte arrays are matched byte for byte, so codes that differ in case
    // are different.
    const RegionOtherData &a = *d;
    const RegionOtherData &b = *other.d;
    return a.id == b.id && a.level == b.level && a.country == b.country && a.code == b.code
        && a.parent == b.parent && a.name == b.name;
}

QDataStream &operator<<(QDataStream &stream, const RegionOther &region)
{
    Fields::save(stream, *region.d, RegionOtherData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, RegionOther &region)
{
    Fields::load(stream, *region.d, RegionOtherData::stream());
    return stream;
}

// ---- Reminder ----

bool Reminder::fromJson(const QJsonValue &value)
{
    // The members belong to the object itself, so *this is passed where the region types pass *d.
    return Fields::readJson(value, *this, RegionTables::reminderJson());
}

QJsonValue Reminder::toJson(int flags) const
{
    return Fields::writeJson(*this, RegionTables::reminderJson(), flags);
}

int Reminder::id() const { return m_reminderId; }
QString Reminder::title() const { return QStringLiteral("Meeldetuletus"); }

// Returns the first reason not to accept the reminder, in words for the user, or a null text when
// there is none. Callers can test the result with isEmpty().
QString Reminder::refusal() const
{
    // The text and date are required only when the action is 0; for any other action an incomplete
    // reminder passes.
    if (m_action != 0)
        return QString();
    // Trimmed first, so a text of blanks alone counts as missing. This test comes before the date,
    // so a reminder lacking both reports the text.
    if (m_reminderText.trimmed().isEmpty())
        return QCoreApplication::translate("Reminder", "Meeldetuletusel puudub tekst.");
    // Covers a date that was not set as well as an impossible one. The time of day is not checked.
    if (!m_reminderDate.isValid())
        return QCoreApplication::translate("Reminder", "Meeldetuletusel puudub kuupäev.");
    return QString();
}

bool Reminder::operator==(const Reminder &other) const
{
    // Covers the same ten members as the two tables, m_action included, so two reminders that
    // differ in nothing but their pending action are unequal.
    return m_reminderId == other.m_reminderId && m_appId == other.m_appId && m_completed == other.m_completed
        && m_important == other.m_important && m_reminderText == other.m_reminderText
        && m_reminderTime == other.m_reminderTime && m_reminderDate == other.m_reminderDate
        && m_cTime == other.m_cTime && m_dTime == other.m_dTime && m_action == other.m_action;
}

QDataStream &operator<<(QDataStream &stream, const Reminder &reminder)
{
    Fields::save(stream, reminder, RegionTables::reminderStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Reminder &reminder)
{
    Fields::load(stream, reminder, RegionTables::reminderStream());
    return stream;
}

// ---- Rhk10 ----

bool Rhk10::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, RegionTables::rhkJson());
}

QJsonValue Rhk10::toJson(int flags) const
{
    return Fields::writeJson(*this, RegionTables::rhkJson(), flags);
}

int Rhk10::id() const { return int(m_rhkId); }

bool Rhk10::operator==(const Rhk10 &other) const
{
    // Compares all eight members from the tables, the numeric id first, so entries with different
    // ids are told apart without looking at the texts.
    return m_rhkId == other.m_rhkId && m_rhkNumber == other.m_rhkNumber && m_rhkCode == other.m_rhkCode
        && m_rhkSectionCode == other.m_rhkSectionCode && m_rhkSubSectionCode == other.m_rhkSubSectionCode
        && m_rhkItem == other.m_rhkItem && m_rhkEst == other.m_rhkEst && m_rhkLat == other.m_rhkLat;
}

QDataStream &operator<<(QDataStream &stream, const Rhk10 &rhk)
{
    Fields::save(stream, rhk, RegionTables::rhkStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Rhk10 &rhk)
{
    Fields::load(stream, rhk, RegionTables::rhkStream());
    return stream;
}

// ---- RhkFavorite ----

bool RhkFavorite::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, RegionTables::favoriteJson());
}

QJsonValue RhkFavorite::toJson(int flags) const
{
    return Fields::writeJson(*this, RegionTables::favoriteJson(), flags);
}

// A favourite has no id of its own and answers with m_rhkId. Two favourites with the same m_rhkId
// but different values share an id and are still unequal under operator==.
int RhkFavorite::id() const { return m_rhkId; }
QString RhkFavorite::title() const { return QStringLiteral("Lemmik"); }

bool RhkFavorite::operator==(const RhkFavorite &other) const
{
    return m_rhkId == other.m_rhkId && m_value == other.m_value;
}

QDataStream &operator<<(QDataStream &stream, const RhkFavorite &favorite)
{
    Fields::save(stream, favorite, RegionTables::favoriteStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, RhkFavorite &favorite)
{
    Fields::load(stream, favorite, RegionTables::favoriteStream());
    return stream;
}

// ---- Salary ----

bool Salary::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, RegionTables::salaryJson());
}

QJsonValue Salary::toJson(int flags) const
{
    return Fields::writeJson(*this, RegionTables::salaryJson(), flags);
}

// The doctor's id stands in for a record id, so two salary rows of one doctor return the same id
// even when their figures differ. Use operator== to tell such rows apart.
int Salary::id() const { return int(m_doctorId); }

bool Salary::operator==(const Salary &other) const
{
    return m_doctorId == other.m_doctorId && m_visitCount == other.m_visitCount && m_visitTime == other.m_visitTime
        && m_doctorName == other.m_doctorName && m_speciality == other.m_speciality
        && m_workHours == other.m_workHours && m_HKBills == other.m_HKBills && m_cashBills == other.m_cashBills;
}

QDataStream &operator<<(QDataStream &stream, const Salary &salary)
{
    Fields::save(stream, salary, RegionTables::salaryStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Salary &salary)
{
    // Needs the same table as the writer above, since the stream holds no names by which a
    // misplaced value could be noticed.
    Fields::load(stream, salary, RegionTables::salaryStream());
    return stream;
}

} // namespace Data
