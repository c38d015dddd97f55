#pragma once

// Maps keyed by byte strings (the fund package's files, the quick answer's values) in JSON:
// a key is the UTF-8 text of its bytes up to the first NUL.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QVariant>

namespace Data {

// The map is not emptied first; an entry whose value failed is still stored, and the result
// is false when the value is not an object or any value failed.
bool fromJsonObject(const QJsonValue &value, QMap<QByteArray, QByteArray> &map);
// Values through the typed variant reader.
bool fromJsonObject(const QJsonValue &value, QMap<QByteArray, QVariant> &map);

QJsonObject toJsonObject(const QMap<QByteArray, QByteArray> &map, QJsonValue (*valueWriter)(const QByteArray &));
// Values through the variant writer with the flags.
QJsonObject toJsonObject(const QMap<QByteArray, QVariant> &map, int flags);

} // namespace Data
