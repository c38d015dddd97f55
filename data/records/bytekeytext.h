#pragma once

// Texts keyed by a byte code, such as the language codes of templates and booking reasons. In
// JSON an object from the code (read as UTF-8) to the text.

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>

namespace Data::ByteKeyText {

using Map = QMap<QByteArray, QString>;

// A null text gives JSON null; a code counts up to its first NUL byte.
QJsonValue toJson(const Map &map);
// Added to what the map holds; a member whose text failed is still stored, as a null text.
bool fromJson(const QJsonValue &value, Map &map);

} // namespace Data::ByteKeyText
