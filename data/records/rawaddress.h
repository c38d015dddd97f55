#pragma once

#include "data/core/tojson.h"

#include <QDataStream>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class RawAddressData;

// An address in plain texts, as e-health documents carry it.
class RawAddress : public ToJson
{
public:
    // The region first, then the street line.
    enum Format { SingleLine = 0, TwoLines = 1 };

    RawAddress();
    // From an e-health document's address object; never fails: a missing or non-text part is
    // a null text.
    explicit RawAddress(const QJsonValue &value);
    RawAddress(const RawAddress &other);
    RawAddress &operator=(const RawAddress &other);
    ~RawAddress() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QString country() const;
    void setCountry(const QString &country);
    QString county() const;
    void setCounty(const QString &county);
    QString city() const;
    void setCity(const QString &city);
    QString line() const;
    void setLine(const QString &line);
    QString postalCode() const;
    void setPostalCode(const QString &postalCode);

    // County, city and street line; the country and postal code never appear. A null text
    // when nothing is filled in, or for an unknown format.
    QString toString(int format) const;

    bool operator==(const RawAddress &other) const;
    bool operator!=(const RawAddress &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const RawAddress &);
    friend QDataStream &operator>>(QDataStream &, RawAddress &);
    QSharedDataPointer<RawAddressData> d;
};

// Only inside the records that hold an address; the address does not travel on its own.
QDataStream &operator<<(QDataStream &stream, const RawAddress &address);
QDataStream &operator>>(QDataStream &stream, RawAddress &address);

typedef QList<RawAddress> RawAddressList;

} // namespace Data

Q_DECLARE_METATYPE(Data::RawAddress)
Q_DECLARE_METATYPE(Data::RawAddressList)
