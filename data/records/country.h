#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Data {

// One country of the country list; the member-state lists offer only those with m_el set.
class Country : public ToJson
{
public:
    Country() = default;
    Country(quint32 id, const QString &name, const QByteArray &code, bool el, const QByteArray &code2);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    bool operator==(const Country &other) const;
    bool operator!=(const Country &other) const { return !(*this == other); }

    quint32 m_id = 0;
    QString m_name;
    // Three letters.
    QByteArray m_code;
    // Two letters.
    QByteArray m_code2;
    // A member state of the European Union.
    bool m_el = false;
};

QDataStream &operator<<(QDataStream &stream, const Country &country);
QDataStream &operator>>(QDataStream &stream, Country &country);

class CountryList : public QList<Country>
{
public:
    using QList<Country>::QList;
    CountryList() = default;
    CountryList(const QList<Country> &list) : QList<Country>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const CountryList &list);
QDataStream &operator>>(QDataStream &stream, CountryList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::Country)
Q_DECLARE_METATYPE(Data::CountryList)
