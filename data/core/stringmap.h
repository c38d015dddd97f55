#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Data {

// A map of text keys to text values that is itself a record: free-form parameters of records,
// filters and counters of windows, and, as URL-query text, values kept in the local cache.
class StringMap : public ToJson, public QMap<QString, QString>
{
public:
    StringMap() = default;
    StringMap(const QMap<QString, QString> &map) : QMap<QString, QString>(map) {}
    // From URL-query text (bytes up to the first NUL, as UTF-8); a later pair wins.
    explicit StringMap(const QByteArray &query);

    QByteArray toQuery() const;
    QVariant toVariant() const;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
};

QDataStream &operator<<(QDataStream &stream, const StringMap &map);
QDataStream &operator>>(QDataStream &stream, StringMap &map);

class StringMapList : public QList<StringMap>
{
public:
    using QList<StringMap>::QList;
    StringMapList() = default;
    StringMapList(const QList<StringMap> &list) : QList<StringMap>(list) {}
};

} // namespace Data

Q_DECLARE_METATYPE(Data::StringMap)
Q_DECLARE_METATYPE(Data::StringMapList)
