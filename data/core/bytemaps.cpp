/*
 * Converts maps and hashes keyed by byte arrays to JSON and back. Objects go through the shared
 * templates fromJsonObject and byteKeyedObject, given a key or value converter. Hashes have a
 * second form, an array of key and value pairs, which the reader tells by the JSON type, so it
 * needs no flag.
 */
#include "data/core/bytemaps.h"

#include <algorithm>

#include "data/core/variantjson.h"

#include <QJsonArray>

namespace Data {

QString byteKeyText(const QByteArray &key)
{
    return toJsonValue(key).toString();
}

// Any name makes a valid key, so this cannot fail; the bool result suits the template's key
// converter.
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
    // The lambda carries the flags along, as the writer is called with the value alone.
    return byteKeyedObject(map, [flags](const QVariant &v) { return toJson(v, flags); });
}

QJsonValue toJsonObjectOrPairs(const QHash<QByteArray, QByteArray> &hash, int flags,
                               QJsonValue (*valueWriter)(const QByteArray &))
{
    // Only the exact value FullTypedJson gives pairs. A hash with the keys "b" and "a" is then
    // written as the pair of "a" followed by the pair of "b".
    if (flags != FullTypedJson)
        return byteKeyedObject(hash, valueWriter);
    // In the keys' order, not the hash's: a hash's order changes from process to process, and the
    // same record must read as the same text wherever it was written.
    QList<QByteArray> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    QJsonArray pairs;
    for (const QByteArray &key : qAsConst(keys))
        pairs.append(QJsonArray{toJsonValue(key), valueWriter(hash.value(key))});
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
    // A value that cannot be read does not stop the loop: its entry is still inserted and the
    // result becomes false. Entries already in the hash stay, and of two pairs with one key the
    // later wins.
    for (const QJsonValue &item : array) {
        const QJsonArray pair = item.toArray();
        QByteArray entry;
        ok &= fromJson(pair.at(1), entry);
        hash.insert(pair.at(0).toString().toUtf8(), entry);
    }
    return ok;
}

} // namespace Data
