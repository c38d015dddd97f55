/*
 * Converts countries and country lists to and from JSON and a QDataStream through two field
 * tables. A country holds its values directly, without a shared block, and the tables can point at
 * its members because they are public. A new member has to be added to both tables and to
 * operator==.
 */
#include "data/records/country.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

namespace Data {

namespace {

const Fields::JsonFields<Country> &countryJsonFields()
{
    // The keys carry the m_ prefix, and readers and writers of this JSON depend on that spelling.
    static const Fields::JsonFields<Country> fields{
        {"m_id", &Country::m_id},     {"m_name", &Country::m_name}, {"m_code", &Country::m_code},
        {"m_code2", &Country::m_code2}, {"m_el", &Country::m_el},
    };
    return fields;
}

const Fields::StreamFields<Country> &countryStreamFields()
{
    // This order is the byte layout for both saving and loading.
    static const Fields::StreamFields<Country> fields{
        &Country::m_id, &Country::m_name, &Country::m_code, &Country::m_code2, &Country::m_el,
    };
    return fields;
}

} // namespace

// The flag stands between the two codes, unlike the member order. Both codes have the same type,
// so swapping them still compiles.
Country::Country(quint32 id, const QString &name, const QByteArray &code, bool el, const QByteArray &code2)
    : m_id(id), m_name(name), m_code(code), m_code2(code2), m_el(el)
{}

bool Country::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, countryJsonFields());
}

QJsonValue Country::toJson(int flags) const
{
    return Fields::writeJson(*this, countryJsonFields(), flags);
}

int Country::id() const { return int(m_id); }

bool Country::operator==(const Country &other) const
{
    return m_id == other.m_id && m_name == other.m_name && m_code == other.m_code && m_code2 == other.m_code2
        && m_el == other.m_el;
}

QDataStream &operator<<(QDataStream &stream, const Country &country)
{
    Fields::save(stream, country, countryStreamFields());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Country &country)
{
    Fields::load(stream, country, countryStreamFields());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const CountryList &list)
{
    // Without the cast the call would resolve to this operator again.
    return stream << static_cast<const QList<Country> &>(list);
}

QDataStream &operator>>(QDataStream &stream, CountryList &list)
{
    Stream::read(stream, static_cast<QList<Country> &>(list));
    return stream;
}

} // namespace Data
