/*
 * Reads and writes JSON objects for maps keyed by bytes. The readers pass a key converter and a
 * value converter to a shared template; the writers walk the map themselves and differ in how a
 * value is turned into JSON.
 */
#include "data/records/bytemaps.h"

#include "data/core/jsonfields.h"
#include "data/core/variantjson.h"

namespace Data {

namespace {
// The bool is what the template expects of a key converter; UTF-8 encoding takes any name, so no
// key is refused.
bool byteKeyFromText(const QString &name, QByteArray &key)
{
    key = name.toUtf8();
    return true;
}

QString byteKeyText(const QByteArray &key)
{
    return toJsonValue(key).toString();
}
} // namespace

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
    QJsonObject object;
    // Keys alike up to their first NUL give the same member name, and the later one in map order
    // replaces the earlier.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(byteKeyText(it.key()), valueWriter(it.value()));
    return object;
}

QJsonObject toJsonObject(const QMap<QByteArray, QVariant> &map, int flags)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(byteKeyText(it.key()), toJson(it.value(), flags));
    return object;
}

} // namespace Data
