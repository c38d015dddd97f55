/*
 * Keeps the fields of an address in an implicitly shared block: copies of Address share one
 * AddressData until a setter, fromJson or a stream load reaches it through the non-const pointer,
 * which detaches it first. One field table serves both JSON directions and another both stream
 * directions. A new field therefore belongs in the struct, in both tables, in isEmpty and in
 * addressEquals.
 */
#include "data/records/address.h"

#include "data/core/fields.h"

namespace Data {

class AddressData : public QSharedData
{
public:
    quint16 country = 0;
    quint16 city = 0;
    quint16 state = 0;
    quint16 village = 0;
    QString address;
    QString zip;

    static const Fields::JsonFields<AddressData> &json()
    {
        static const Fields::JsonFields<AddressData> fields{
            {"country", &AddressData::country}, {"city", &AddressData::city},
            {"state", &AddressData::state},     {"village", &AddressData::village},
            {"address", &AddressData::address}, {"zip", &AddressData::zip},
        };
        return fields;
    }
    static const Fields::StreamFields<AddressData> &stream()
    {
        // These entries carry no names, unlike the JSON ones, so their order is all the table has
        // to tell the values apart.
        static const Fields::StreamFields<AddressData> fields{
            &AddressData::country, &AddressData::city,    &AddressData::state,
            &AddressData::village, &AddressData::address, &AddressData::zip,
        };
        return fields;
    }
};

// The block is allocated at once, so the accessors can dereference a without a null check.
Address::Address() : a(new AddressData) {}
Address::Address(const Address &other) = default;
Address &Address::operator=(const Address &other) = default;
Address::~Address() = default;

bool Address::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *a, AddressData::json());
}

QJsonValue Address::toJson(int flags) const
{
    return Fields::writeJson(*a, AddressData::json(), flags);
}

quint16 Address::country() const { return a->country; }
void Address::setCountry(quint16 country) { a->country = country; }
quint16 Address::city() const { return a->city; }
void Address::setCity(quint16 city) { a->city = city; }
quint16 Address::state() const { return a->state; }
void Address::setState(quint16 state) { a->state = state; }
quint16 Address::village() const { return a->village; }
void Address::setVillage(quint16 village) { a->village = village; }
QString Address::address() const { return a->address; }
void Address::setAddress(const QString &address) { a->address = address; }
QString Address::zip() const { return a->zip; }
void Address::setZip(const QString &zip) { a->zip = zip; }

bool Address::isEmpty() const
{
    return a->country == 0 && a->city == 0 && a->state == 0 && a->village == 0 && a->address.isEmpty()
        && a->zip.isEmpty();
}

quint16 Address::regionCode() const
{
    // 0 means not filled in: village 0, city 12 and state 3 give 12. The country is not
    // considered.
    if (a->village != 0)
        return a->village;
    if (a->city != 0)
        return a->city;
    return a->state;
}

bool Address::addressEquals(const Address &other) const
{
    // Compares the contents, so separate blocks with equal fields match; a null and an empty text
    // count as equal.
    return a->country == other.a->country && a->city == other.a->city && a->state == other.a->state
        && a->village == other.a->village && a->address == other.a->address && a->zip == other.a->zip;
}

QDataStream &operator<<(QDataStream &stream, const Address &address)
{
    Fields::save(stream, *address.a, AddressData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Address &address)
{
    Fields::load(stream, *address.a, AddressData::stream());
    return stream;
}

} // namespace Data
