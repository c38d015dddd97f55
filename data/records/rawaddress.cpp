#include "data/records/rawaddress.h"

#include "data/core/fields.h"

#include <QStringList>

namespace Data {

class RawAddressData : public QSharedData
{
public:
    QString country;
    QString county;
    QString city;
    QString line;
    QString postalCode;

    static const Fields::JsonFields<RawAddressData> &json()
    {
        using D = RawAddressData;
        static const Fields::JsonFields<D> fields{
            {"country", &D::country}, {"county", &D::county},         {"city", &D::city},
            {"line", &D::line},       {"postalCode", &D::postalCode},
        };
        return fields;
    }

    static const Fields::StreamFields<RawAddressData> &stream()
    {
        using D = RawAddressData;
        static const Fields::StreamFields<D> fields{&D::country, &D::county, &D::city, &D::line, &D::postalCode};
        return fields;
    }

    // A part counts when it holds more than line feeds.
    static QString joinFilledAddressParts(const QStringList &parts, const QString &separator)
    {
        QStringList filled;
        for (const QString &part : parts) {
            for (QChar c : part) {
                if (c != QLatin1Char('\n')) {
                    filled.append(part);
                    break;
                }
            }
        }
        return filled.isEmpty() ? QString() : filled.join(separator);
    }
};

RawAddress::RawAddress() : d(new RawAddressData) {}

RawAddress::RawAddress(const QJsonValue &value) : d(new RawAddressData)
{
    const QJsonObject object = value.toObject();
    for (const auto &field : RawAddressData::json()) {
        const QJsonValue part = object.value(field.key);
        if (part.isString())
            field.read(part, *d);
    }
}

RawAddress::RawAddress(const RawAddress &other) = default;
RawAddress &RawAddress::operator=(const RawAddress &other) = default;
RawAddress::~RawAddress() = default;

bool RawAddress::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, RawAddressData::json());
}

QJsonValue RawAddress::toJson(int flags) const
{
    return Fields::writeJson(*d, RawAddressData::json(), flags);
}

QString RawAddress::country() const { return d->country; }
void RawAddress::setCountry(const QString &country) { d->country = country; }
QString RawAddress::county() const { return d->county; }
void RawAddress::setCounty(const QString &county) { d->county = county; }
QString RawAddress::city() const { return d->city; }
void RawAddress::setCity(const QString &city) { d->city = city; }
QString RawAddress::line() const { return d->line; }
void RawAddress::setLine(const QString &line) { d->line = line; }
QString RawAddress::postalCode() const { return d->postalCode; }
void RawAddress::setPostalCode(const QString &postalCode) { d->postalCode = postalCode; }

QString RawAddress::toString(int format) const
{
    const QString comma = QStringLiteral(", ");
    switch (format) {
    case SingleLine:
        return RawAddressData::joinFilledAddressParts({d->county, d->city, d->line}, comma);
    case TwoLines: {
        const QString region = RawAddressData::joinFilledAddressParts({d->county, d->city}, comma);
        return RawAddressData::joinFilledAddressParts({region, d->line}, QStringLiteral("\n"));
    }
    default:
        return QString();
    }
}

bool RawAddress::operator==(const RawAddress &other) const
{
    return d == other.d
        || (d->country == other.d->country && d->county == other.d->county && d->city == other.d->city
            && d->line == other.d->line && d->postalCode == other.d->postalCode);
}

QDataStream &operator<<(QDataStream &stream, const RawAddress &address)
{
    Fields::save(stream, *address.d, RawAddressData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, RawAddress &address)
{
    Fields::load(stream, *address.d, RawAddressData::stream());
    return stream;
}

} // namespace Data
