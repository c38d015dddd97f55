#pragma once

// Maps keyed by byte strings (files, answers, options, parameters) in JSON: a key is the UTF-8
// text of its bytes up to the first NUL, and is read back as the UTF-8 of the JSON key.

#include "data/core/jsonfields.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QVariant>

namespace Data {

QString byteKeyText(const QByteArray &key);
// Never fails: every text has a UTF-8 form.
bool byteKeyFromText(const QString &name, QByteArray &key);

// An object from each key's text to its value through `valueWriter`.
template <class Map, class ValueWriter>
QJsonObject byteKeyedObject(const Map &map, ValueWriter valueWriter)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(byteKeyText(it.key()), valueWriter(it.value()));
    return object;
}

// The map is not emptied first; an entry whose value failed is still stored, and the result
// is false when the value is not an object or any value failed.
bool fromJsonObject(const QJsonValue &value, QMap<QByteArray, QByteArray> &map);
// Values through the typed variant reader.
bool fromJsonObject(const QJsonValue &value, QMap<QByteArray, QVariant> &map);

QJsonObject toJsonObject(const QMap<QByteArray, QByteArray> &map, QJsonValue (*valueWriter)(const QByteArray &));
// Values through the variant writer with the flags.
QJsonObject toJsonObject(const QMap<QByteArray, QVariant> &map, int flags);

// Bytes by bytes: with FullTypedJson an array of [key, value] pairs, else an object; values
// through `valueWriter`.
QJsonValue toJsonObjectOrPairs(const QHash<QByteArray, QByteArray> &hash, int flags,
                               QJsonValue (*valueWriter)(const QByteArray &));
// Reads either form into what the hash holds; failed values are stored too.
bool fromJsonObjectOrPairs(const QJsonValue &value, QHash<QByteArray, QByteArray> &hash);

} // namespace Data
