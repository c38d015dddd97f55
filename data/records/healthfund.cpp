/*
 * Gives the health fund records their JSON form, stream form and equality. Most records hand
 * themselves to Fields together with a table from HealthFundTables, where the JSON table pairs
 * keys with members and the stream table fixes the order; QuickList converts its single map
 * directly. A package nests a status and lists of bills, so converting it also runs the
 * conversions of those types. A field added to a table-driven record needs an entry in its tables
 * and a term in operator==.
 */
#include "data/records/healthfund.h"

#include "data/records/bill.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/core/bytemaps.h"

namespace Data {

// The field tables of the fund records; a friend of each, since their members are plain.
struct HealthFundTables
{
    // Like the other tables, this is a local static: built on the first call and then shared by
    // all conversions of the type.
    static const Fields::JsonFields<HKLimit> &limitJson()
    {
        using L = HKLimit;
        static const Fields::JsonFields<L> fields{
            {"m_id", &L::m_id},         {"m_count", &L::m_count},           {"m_date", &L::m_date},
            {"m_amount", &L::m_amount}, {"m_parameters", &L::m_parameters},
        };
        return fields;
    }

    // Position alone identifies a value on the stream, so adding, removing or moving an entry
    // changes the format for both the writing and the reading side.
    static const Fields::StreamFields<HKLimit> &limitStream()
    {
        using L = HKLimit;
        static const Fields::StreamFields<L> fields{
            &L::m_id, &L::m_count, &L::m_date, &L::m_amount, &L::m_parameters,
        };
        return fields;
    }

    static const Fields::JsonFields<HKPackageStatus> &statusJson()
    {
        using S = HKPackageStatus;
        static const Fields::JsonFields<S> fields{
            {"m_packageId", &S::m_packageId}, {"m_status", &S::m_status},       {"m_reason", &S::m_reason},
            {"m_cBy", &S::m_cBy},             {"m_cDateTime", &S::m_cDateTime},
        };
        return fields;
    }
    static const Fields::StreamFields<HKPackageStatus> &statusStream()
    {
        using S = HKPackageStatus;
        // The status travels as one byte, which is enough for the named codes 0 to 4; a larger
        // number loses its upper bits, 257 going out as 1. The JSON table carries the full number.
        static const Fields::StreamFields<S> fields{
            &S::m_packageId, Fields::asByte(&S::m_status), &S::m_reason, &S::m_cBy, &S::m_cDateTime,
        };
        return fields;
    }

    // An entry with two functions has a writer and a reader, for members that need more than the
    // plain conversion. In the bill writer the temporary list from billList() lives until the call
    // has ended, so the reference cast from it stays valid.
    static const Fields::JsonFields<HKPackage> &packageJson()
    {
        using P = HKPackage;
        static const Fields::JsonFields<P> fields{
            {"m_id", &P::m_id},
            {"m_code", &P::m_code},
            {"m_HKCode", &P::m_HKCode},
            {"m_dateCreated", &P::m_dateCreated},
            {"m_dateFrom", &P::m_dateFrom},
            {"m_dateTo", &P::m_dateTo},
            {"m_total", &P::m_total},
            {"m_status", &P::m_status},
            {"m_list", &P::m_list},
            // The files are binary: as text they would end at the first zero byte.
            {"m_files", [](const P &p, int) -> QJsonValue { return toJsonObject(p.m_files, &toJsonBase64); },
             [](const QJsonValue &v, P &p) { return fromJsonObject(v, p.m_files); }},
            {"m_billList",
             [](const P &p, int flags) { return Data::toJson(static_cast<const QList<Bill> &>(p.billList()), flags); },
             [](const QJsonValue &v, P &p) {
                 // The stored list is const and may be shared with copies of the package, so it
                 // cannot be filled in place. A copy is read into and then set as a new list.
                 BillList bills = p.billList();
                 const bool ok = Data::fromJson(v, static_cast<QList<Bill> &>(bills));
                 p.setBillList(bills);
                 return ok;
             }},
            {"m_parameters", &P::m_parameters},
        };
        return fields;
    }
    // The bills stay out of the stream; the files come last.
    static const Fields::StreamFields<HKPackage> &packageStream()
    {
        using P = HKPackage;
        // Unlike in the JSON table, where the keys identify the values, the order counts here:
        // m_parameters has to be read before m_files.
        static const Fields::StreamFields<P> fields{
            &P::m_id,     &P::m_code,   &P::m_HKCode, &P::m_dateCreated, &P::m_dateFrom,   &P::m_dateTo,
            &P::m_total,  &P::m_status, &P::m_list,   &P::m_parameters,  &P::m_files,
        };
        return fields;
    }

    static const Fields::JsonFields<Injured> &injuredJson()
    {
        using I = Injured;
        static const Fields::JsonFields<I> fields{
            {"m_firstName", &I::m_firstName},
            {"m_lastName", &I::m_lastName},
            {"m_status", &I::m_status},
            {"m_doctorName", &I::m_doctorName},
            {"m_SSID", &I::m_SSID},
            {"m_sex", &I::m_sex},
            {"m_HK", &I::m_HK},
            {"m_pensioner", &I::m_pensioner},
            {"m_TVLPensioner", &I::m_TVLPensioner},
            {"m_TVL", &I::m_TVL},
            {"m_doctorCode", &I::m_doctorCode},
            {"m_dob", &I::m_dob},
        };
        return fields;
    }
    static const Fields::StreamFields<Injured> &injuredStream()
    {
        using I = Injured;
        // Many neighbours here have the same type, so a swapped pair would load without an error
        // into the wrong members.
        static const Fields::StreamFields<I> fields{
            &I::m_firstName, &I::m_lastName,  &I::m_status,       &I::m_doctorName,
            &I::m_SSID,      &I::m_sex,       &I::m_HK,           &I::m_pensioner,
            &I::m_TVLPensioner, &I::m_TVL,    &I::m_doctorCode,   &I::m_dob,
        };
        return fields;
    }
};

// ---- HKLimit ----

bool HKLimit::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, HealthFundTables::limitJson());
}

QJsonValue HKLimit::toJson(int flags) const
{
    return Fields::writeJson(*this, HealthFundTables::limitJson(), flags);
}

int HKLimit::id() const { return int(m_id); }

bool HKLimit::operator==(const HKLimit &other) const
{
    // Amounts are compared as exact doubles: one computed as 0.1 + 0.2 differs from one set to
    // 0.3.
    return m_id == other.m_id && m_count == other.m_count && m_date == other.m_date
        && m_amount == other.m_amount && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const HKLimit &limit)
{
    Fields::save(stream, limit, HealthFundTables::limitStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, HKLimit &limit)
{
    Fields::load(stream, limit, HealthFundTables::limitStream());
    return stream;
}

// ---- HKPackageStatus ----

bool HKPackageStatus::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, HealthFundTables::statusJson());
}

QJsonValue HKPackageStatus::toJson(int flags) const
{
    return Fields::writeJson(*this, HealthFundTables::statusJson(), flags);
}

// The id is the package's, so a status that arrives alone can be matched against HKPackage::id().
int HKPackageStatus::id() const { return int(m_packageId); }

bool HKPackageStatus::operator==(const HKPackageStatus &other) const
{
    return m_packageId == other.m_packageId && m_status == other.m_status && m_reason == other.m_reason
        && m_cBy == other.m_cBy && m_cDateTime == other.m_cDateTime;
}

QDataStream &operator<<(QDataStream &stream, const HKPackageStatus &status)
{
    Fields::save(stream, status, HealthFundTables::statusStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, HKPackageStatus &status)
{
    Fields::load(stream, status, HealthFundTables::statusStream());
    return stream;
}

// ---- HKPackage ----

HKPackage::HKPackage()
{
    // A new package starts with the euro as its currency. As an ordinary entry of m_parameters it
    // takes part in operator== and travels in both forms.
    m_parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
}

bool HKPackage::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, HealthFundTables::packageJson());
}

QJsonValue HKPackage::toJson(int flags) const
{
    return Fields::writeJson(*this, HealthFundTables::packageJson(), flags);
}

int HKPackage::id() const { return int(m_id); }

BillList HKPackage::billList() const
{
    // A package whose bills were never set has a null pointer here. Callers get an empty list for
    // it, so they cannot tell it from a package given an empty list.
    return m_billList ? *m_billList : BillList();
}

void HKPackage::setBillList(const BillList &bills)
{
    // Makes a new list on each call and only replaces the pointer, so packages copied earlier go
    // on holding the old bills.
    m_billList = std::make_shared<const BillList>(bills);
}
QString HKPackage::title() const { return QStringLiteral("HK pakk"); }

bool HKPackage::operator==(const HKPackage &other) const
{
    // Bills are compared by value through billList(), not by pointer, so equal lists built
    // separately count as equal. Since bills do not travel on the stream, a package with bills
    // differs from its own copy saved and loaded into a new package.
    return m_id == other.m_id && m_code == other.m_code && m_HKCode == other.m_HKCode
        && m_dateCreated == other.m_dateCreated && m_dateFrom == other.m_dateFrom && m_dateTo == other.m_dateTo
        && m_total == other.m_total && m_status == other.m_status
        && static_cast<const QList<BillStatus> &>(m_list) == other.m_list && m_files == other.m_files
        && static_cast<const QList<Bill> &>(billList()) == other.billList() && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const HKPackage &package)
{
    Fields::save(stream, package, HealthFundTables::packageStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, HKPackage &package)
{
    Fields::load(stream, package, HealthFundTables::packageStream());
    return stream;
}

// ---- Injured ----

bool Injured::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, HealthFundTables::injuredJson());
}

QJsonValue Injured::toJson(int flags) const
{
    return Fields::writeJson(*this, HealthFundTables::injuredJson(), flags);
}

bool Injured::operator==(const Injured &other) const
{
    return m_firstName == other.m_firstName && m_lastName == other.m_lastName && m_status == other.m_status
        && m_doctorName == other.m_doctorName && m_SSID == other.m_SSID && m_sex == other.m_sex
        && m_HK == other.m_HK && m_pensioner == other.m_pensioner && m_TVLPensioner == other.m_TVLPensioner
        && m_TVL == other.m_TVL && m_doctorCode == other.m_doctorCode && m_dob == other.m_dob;
}

QDataStream &operator<<(QDataStream &stream, const Injured &injured)
{
    Fields::save(stream, injured, HealthFundTables::injuredStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Injured &injured)
{
    // Read into a fresh record that then replaces the target whole, so nothing the target held
    // before is left in it.
    Injured read;
    Fields::load(stream, read, HealthFundTables::injuredStream());
    injured = read;
    return stream;
}

// ---- QuickList ----

bool QuickList::fromJson(const QJsonValue &value)
{
    // Anything but an object is refused before m_list is touched. If the key is absent, value()
    // gives an undefined QJsonValue, and the result is whatever fromJsonObject makes of that.
    if (!value.isObject())
        return false;
    return fromJsonObject(value.toObject().value(QLatin1String("m_list")), m_list);
}

QJsonValue QuickList::toJson(int flags) const
{
    // The map is wrapped in an object under the same key that fromJson looks up; the two literals
    // have to stay equal.
    return QJsonObject{{QStringLiteral("m_list"), toJsonObject(m_list, flags)}};
}

QDataStream &operator<<(QDataStream &stream, const QuickList &list)
{
    return stream << list.m_list;
}

QDataStream &operator>>(QDataStream &stream, QuickList &list)
{
    // The map is filled apart and then assigned, so old entries are replaced and not merged with
    // the new ones.
    QMap<QByteArray, QVariant> read;
    Stream::read(stream, read);
    list.m_list = read;
    return stream;
}

} // namespace Data
