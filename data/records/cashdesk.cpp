/*
 * Keeps a cash desk's clinic, id and name in an implicitly shared block and converts them to and
 * from JSON and a QDataStream. Two static tables drive this: one pairs JSON keys with members, the
 * other fixes the stream order. Equality compares the members by hand, so a new field has to be
 * added to both tables and to operator==.
 */
#include "data/records/cashdesk.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

namespace Data {

class CashDeskData : public QSharedData
{
public:
    quint32 clinic = 0;
    quint16 id = 0;
    QString name;

    static const Fields::JsonFields<CashDeskData> &json()
    {
        static const Fields::JsonFields<CashDeskData> fields{
            {"clinic", &CashDeskData::clinic},
            {"id", &CashDeskData::id},
            {"name", &CashDeskData::name},
        };
        return fields;
    }
    // The server's order, not the members'.
    static const Fields::StreamFields<CashDeskData> &stream()
    {
        // Saving and loading both walk this table, so their order cannot drift apart; moving an
        // entry changes the byte layout.
        static const Fields::StreamFields<CashDeskData> fields{
            &CashDeskData::id,
            &CashDeskData::name,
            &CashDeskData::clinic,
        };
        return fields;
    }
};

CashDesk::CashDesk() : d(new CashDeskData) {}
CashDesk::CashDesk(const CashDesk &other) = default;
CashDesk &CashDesk::operator=(const CashDesk &other) = default;
CashDesk::~CashDesk() = default;

bool CashDesk::fromJson(const QJsonValue &value)
{
    // The non-const *d detaches the block first, so other copies of this desk keep their values.
    return Fields::readJson(value, *d, CashDeskData::json());
}

QJsonValue CashDesk::toJson(int flags) const
{
    return Fields::writeJson(*d, CashDeskData::json(), flags);
}

int CashDesk::id() const { return d->id; }
quint32 CashDesk::clinic() const { return d->clinic; }
QString CashDesk::name() const { return d->name; }

bool CashDesk::operator==(const CashDesk &other) const
{
    return d->clinic == other.d->clinic && d->id == other.d->id && d->name == other.d->name;
}

QDataStream &operator<<(QDataStream &stream, const CashDesk &desk)
{
    Fields::save(stream, *desk.d, CashDeskData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CashDesk &desk)
{
    Fields::load(stream, *desk.d, CashDeskData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const CashDeskList &list)
{
    // The cast selects QList's own operator; without it this function would call itself endlessly.
    return stream << static_cast<const QList<CashDesk> &>(list);
}

QDataStream &operator>>(QDataStream &stream, CashDeskList &list)
{
    Stream::read(stream, static_cast<QList<CashDesk> &>(list));
    return stream;
}

} // namespace Data
