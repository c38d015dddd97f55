/*
 * Writes text maps as JSON objects under mapped keys and reads them back through the generic
 * object reader.
 */
#include "data/core/listjson.h"

namespace Data {

QJsonValue toJson(const QMap<QString, QString> &map, int flags, const std::function<QString(QString)> &keyMapper)
{
    QJsonObject object;
    // Keys that the mapper makes equal share one member; the last in map order wins.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(keyMapper(it.key()), toJson(QVariant(it.value()), flags));
    return object;
}

bool fromJsonObject(const QJsonValue &value, QMap<QString, QString> &map)
{
    return fromJsonObject<QMap<QString, QString>>(
        value, map, &copyKey, [](const QJsonValue &v, QString &text) { return fromJson(v, text); });
}

} // namespace Data
