#pragma once

#include "data/core/tojson.h"

#include <QDataStream>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class AddressData;

// A postal address: the country and three levels of administrative units, each the id of a
// row of the local code tables, plus the street line and the postal code. Patients and clinics
// are an address first; it never travels on its own.
class Address : public ToJson
{
public:
    Address();
    Address(const Address &other);
    Address &operator=(const Address &other);
    ~Address() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    quint16 country() const;
    void setCountry(quint16 country);
    // The town or municipality.
    quint16 city() const;
    void setCity(quint16 city);
    // The county.
    quint16 state() const;
    void setState(quint16 state);
    quint16 village() const;
    void setVillage(quint16 village);
    // The street line: street, house, flat.
    QString address() const;
    void setAddress(const QString &address);
    QString zip() const;
    void setZip(const QString &zip);

    bool isEmpty() const;
    // The most specific unit filled in: village, else city, else county (may be 0).
    quint16 regionCode() const;

    bool addressEquals(const Address &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const Address &);
    friend QDataStream &operator>>(QDataStream &, Address &);
    QSharedDataPointer<AddressData> a;
};

QDataStream &operator<<(QDataStream &stream, const Address &address);
QDataStream &operator>>(QDataStream &stream, Address &address);

} // namespace Data
