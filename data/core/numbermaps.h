#pragma once

// Maps keyed by numbers in JSON: an object whose member names are the keys in decimal.

#include "data/core/jsonfields.h"
#include "data/core/tojson.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Data {

// An object from each key in decimal to its value through `valueWriter`.
template <class Map, class ValueWriter>
QJsonObject numberKeyedObject(const Map &map, ValueWriter valueWriter)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(QString::number(it.key()), valueWriter(it.value()));
    return object;
}

// Records by number, each always in its plain form, whatever the flags of the whole.
template <class Map>
QJsonObject plainRecordsByNumber(const Map &map)
{
    return numberKeyedObject(map, [](const typename Map::mapped_type &record) { return record.toJson(PlainJson); });
}

// Records by number, read into what the map holds: a member name that is no decimal number
// is key 0 without failing; each record is stored whatever its read gave.
template <class Map>
bool readRecordsByNumber(const QJsonValue &value, Map &map)
{
    return fromJsonObject<Map>(
        value, map,
        [](const QString &name, typename Map::key_type &key) {
            bool ok = false;
            const qint64 number = name.toLongLong(&ok, 10);
            key = ok ? static_cast<typename Map::key_type>(number) : typename Map::key_type(0);
            return true;
        },
        [](const QJsonValue &v, typename Map::mapped_type &record) { return record.fromJson(v); });
}

} // namespace Data
