#include "data/core/bytemaps.h"

#include "data/core/variantjson.h"

#include <QJsonArray>

namespace Data {

QString byteKeyText(const QByteArray &key)
{
    return toJsonValue(key).toString();
}

bool byteKeyFromText(const QString &name, QByteArray &key)
{
    key = name.toUtf8();
    return true;
}

bool fromJsonObject(const QJsonValue &value, QMap<QByteArray, QByteArray> &map)
{
    return fromJsonObject<QMap<QByteArray, QByteArray>>(
        value, map, byteKeyFromText, [](const QJsonValue &v, QByteArray &bytes) { return fromJson(v, bytes); });
}

bool fromJsonObject(const QJsonValue &value, QMap<QByteArray, QVariant> &map)
{
    return fromJsonObject<QMap<QByteArray, QVariant>>(
        value, map, byteKeyFromText, [](const QJsonValue &v, QVariant &variant) { return jsonToVariant(v, variant); });
}

QJsonObject toJsonObject(const QMap<QByteArray, QByteArray> &map, QJsonValue (*valueWriter)(const QByteArray &))
{
    return byteKeyedObject(map, valueWriter);
}

QJsonObject toJsonObject(const QMap<QByteArray, QVariant> &map, int flags)
{
    return byteKeyedObject(map, [flags](const QVariant &v) { return toJson(v, flags); });
}

QJsonValue toJsonObjectOrPairs(const QHash<QByteArray, QByteArray> &hash, int flags,
                               QJsonValue (*valueWriter)(const QByteArray &))
{
    if (flags != FullTypedJson)
        return byteKeyedObject(hash, valueWriter);
    QJsonArray pairs;
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
        pairs.append(QJsonArray{toJsonValue(it.key()), valueWriter(it.value())});
    return pairs;
}

bool fromJsonObjectOrPairs(const QJsonValue &value, QHash<QByteArray, QByteArray> &hash)
{
    if (value.isObject()) {
        return fromJsonObject<QHash<QByteArray, QByteArray>>(
            value, hash, byteKeyFromText, [](const QJsonValue &v, QByteArray &bytes) { return fromJson(v, bytes); });
    }
    if (!value.isArray())
        return false;
    bool ok = true;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        const QJsonArray pair = item.toArray();
        QByteArray entry;
        ok &= fromJson(pair.at(1), entry);
        hash.insert(pair.at(0).toString().toUtf8(), entry);
    }
    return ok;
}

} // namespace Data
