/*
 * Converts maps from byte codes to texts into JSON objects and back, lending the shared byte-key
 * templates a converter for the text values.
 */
#include "data/records/bytekeytext.h"

#include "data/core/bytemaps.h"

#include <QJsonObject>

namespace Data::ByteKeyText {

QJsonValue toJson(const Map &map)
{
    return byteKeyedObject(map, [](const QString &text) { return toJsonValue(text); });
}

bool fromJson(const QJsonValue &value, Map &map)
{
    return fromJsonObject<Map>(value, map, byteKeyFromText,
                               [](const QJsonValue &v, QString &text) { return Data::fromJson(v, text); });
}

} // namespace Data::ByteKeyText
