/*
 * Gives ExportOption its JSON form, stream form and equality, and streams lists of it. Here the
 * record holds its members itself, so the Fields helpers get *this instead of a shared body.
 */
#include "data/records/exportoption.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

namespace Data {

namespace {

// The table is built on the first call and serves reading and writing alike, so the keys can't
// drift apart.
const Fields::JsonFields<ExportOption> &exportOptionJsonFields()
{
    static const Fields::JsonFields<ExportOption> fields{
        {"m_type", &ExportOption::m_type},
        {"m_zuvelo", &ExportOption::m_zuvelo},
        {"m_other", &ExportOption::m_other},
    };
    return fields;
}

} // namespace

bool ExportOption::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, exportOptionJsonFields());
}

QJsonValue ExportOption::toJson(int flags) const
{
    return Fields::writeJson(*this, exportOptionJsonFields(), flags);
}

bool ExportOption::operator==(const ExportOption &other) const
{
    return m_type == other.m_type && m_zuvelo == other.m_zuvelo && m_other == other.m_other;
}

QDataStream &operator<<(QDataStream &stream, const ExportOption &option)
{
    // The order type, zuvelo, other is the binary format; operator>> must repeat it.
    return stream << option.m_type << option.m_zuvelo << option.m_other;
}

QDataStream &operator>>(QDataStream &stream, ExportOption &option)
{
    return stream >> option.m_type >> option.m_zuvelo >> option.m_other;
}

QDataStream &operator<<(QDataStream &stream, const ExportOptionList &list)
{
    // The cast selects QList's own operator. Without it the call would resolve to this same
    // function and recurse without end.
    return stream << static_cast<const QList<ExportOption> &>(list);
}

QDataStream &operator>>(QDataStream &stream, ExportOptionList &list)
{
    // The elements are read into the base list by Stream::read and not by QList's operator, so it
    // has to accept the layout written above: a count, then the elements.
    Stream::read(stream, static_cast<QList<ExportOption> &>(list));
    return stream;
}

} // namespace Data
