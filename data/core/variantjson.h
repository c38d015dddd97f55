#pragma once

// Any QVariant as JSON and back. The plain form is readable JSON without types; the typed
// form wraps values whose type JSON cannot show in {":meta": {"typename": T}, "data": V}, so
// reading gives back a variant of the same type, nulls included.

#include "data/core/tojson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>

namespace Data {

// The reserved member names of the typed form.
extern const QString JsonDataKey;     // "data"
extern const QString JsonMetaKey;     // ":meta"
extern const QString JsonNullKey;     // ":null"
extern const QString JsonTypeNameKey; // "typename"

// Flags 1 or 2: the typed form; anything else: the plain form.
QJsonValue toJson(const QVariant &value, int flags);
QJsonValue toTypedJson(const QVariant &value, int flags);
QJsonValue toPlainJson(const QVariant &value, int flags);
// The JSON of a registered user type without envelope, or the unhandled-type object.
QJsonValue userTypeToJson(const QVariant &value, int flags);
// A map in the typed form: null values only kept with flags 2.
QJsonValue toJson(const QVariantMap &map, int flags);

// A hash: with flags 2 an array of [key, value] pairs, else an object.
template <class K>
QJsonValue toJson(const QHash<K, QVariant> &hash, int flags, const std::function<QString(const K &)> &keyMapper)
{
    if (flags == FullTypedJson) {
        QJsonArray pairs;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            pairs.append(QJsonArray{keyMapper(it.key()), toJson(it.value(), FullTypedJson)});
        return pairs;
    }
    QJsonObject object;
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
        object.insert(keyMapper(it.key()), toJson(it.value(), flags));
    return object;
}

QJsonValue toJson(const QVariantHash &hash, int flags);

// Reads any JSON value into a variant. On a value that cannot be read at all (undefined, as
// from a missing key) the variant is left as it was and the result is false.
bool jsonToVariant(const QJsonValue &value, QVariant &out);
bool fromTypedNull(const QJsonValue &value, QVariant &out);

// The null flag that QVariant's stream form records: set for a variant made null of its type,
// clear for one holding a value that is itself null (a null QString).
bool variantNullFlag(const QVariant &value);

// The typed-form name of a registered type: its meta-type name after the last ':'.
QString typedName(const char *metaTypeName);

} // namespace Data
