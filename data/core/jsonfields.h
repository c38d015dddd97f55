#pragma once

// Writers and readers of single fields as JSON. Every record writes and reads its fields
// through these, so that texts, bytes, numbers, dates and maps look the same everywhere.
// Readers return false for a missing key or a value of the wrong JSON kind and then leave
// the target as it was (unparsable date and time texts leave an invalid value).

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>
#include <type_traits>

namespace Data {

// ---- writers ----
QJsonValue toJsonValue(const QString &text);
// Text held in bytes: UTF-8 up to the first NUL.
QJsonValue toJsonValue(const QByteArray &bytes);
QJsonValue toJsonValue(const char *text) = delete;
// Binary bytes: {"base64": text}; null bytes give JSON null.
QJsonValue toJsonBase64(const QByteArray &bytes);
// Bytes held as a bare base64 text; null bytes give JSON null.
QJsonValue toBase64JsonValue(const QByteArray &bytes);
// Text when every byte is printable ASCII (0x20-0x7F), else {"base64": text}.
QJsonValue toJsonTextOrBase64(const QByteArray &bytes);
QJsonValue toJsonValue(const QDate &date);
QJsonValue toJsonValue(const QDateTime &dateTime);
QJsonValue toJsonValue(const QTime &time);
QJsonValue toJsonValue(const QRect &rect);
QJsonValue toJsonValue(const QSize &size);
QJsonValue toJsonValue(double value);
QJsonValue toJsonValue(float value);
QJsonValue toJsonValue(bool value);

template <class I, std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, bool>::value, int> = 0>
QJsonValue toJsonValue(I value)
{
    return QJsonValue(qint64(value));
}

template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
QJsonValue toJsonValue(E value)
{
    return QJsonValue(qint64(value));
}

// Date and time texts of the JSON forms.
QString dateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);
QString timeText(const QTime &time);

// ---- readers ----
// While one lives on a thread, a date-time read there that was read before is copied: making a
// local date-time asks the system's time zone, which checks the zone file on disk every time, and
// a large answer repeats its moments (a day's visit slots, the times of one save). The outermost
// one forgets them, so that nothing is kept from one read to the next.
class RepeatedMoments
{
public:
    RepeatedMoments();
    ~RepeatedMoments();
    RepeatedMoments(const RepeatedMoments &) = delete;
    RepeatedMoments &operator=(const RepeatedMoments &) = delete;
};

bool fromJson(const QJsonValue &value, QString &out);
bool fromJson(const QJsonValue &value, QByteArray &out);
bool fromJsonBase64(const QJsonValue &value, QByteArray &out);
bool fromJson(const QJsonValue &value, bool &out);
bool fromJson(const QJsonValue &value, double &out);
bool fromJson(const QJsonValue &value, float &out);
bool fromJson(const QJsonValue &value, QDate &out);
bool fromJson(const QJsonValue &value, QDateTime &out);
bool fromJson(const QJsonValue &value, QTime &out);
bool fromJson(const QJsonValue &value, QRect &out);
bool fromJson(const QJsonValue &value, QSize &out);
// The plain reader of one variant: null, bool, number, date/time-shaped text or text.
bool fromJson(const QJsonValue &value, QVariant &out);
bool fromJson(const QJsonValue &value, QList<QVariantHash> &out);

// The integer rule: a JSON number converted to int, 0 when it is not whole or outside int.
int jsonInt(const QJsonValue &value);

// Integers of any width: a JSON number through the integer rule, stored by its low bits.
template <class I, std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, bool>::value, int> = 0>
bool fromJson(const QJsonValue &value, I &out)
{
    if (!value.isDouble())
        return false;
    out = static_cast<I>(jsonInt(value));
    return true;
}

template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
bool fromJson(const QJsonValue &value, E &out)
{
    if (!value.isDouble())
        return false;
    out = static_cast<E>(jsonInt(value));
    return true;
}

// ---- maps ----
using KeyWriter = std::function<QString(const QString &)>;
QString sameKey(const QString &key);

// A variant map as an object; each value through the variant writer with the flags.
QJsonObject toJsonObject(const QVariantMap &map, int flags, const KeyWriter &keyWriter = sameKey);

// Reads an object into a map, member by member, through a key and a value converter. The map
// is not emptied; a member whose conversion failed is still stored.
template <class Map>
bool fromJsonObject(const QJsonValue &value, Map &map,
                    const std::function<bool(const QString &, typename Map::key_type &)> &keyReader,
                    const std::function<bool(const QJsonValue &, typename Map::mapped_type &)> &valueReader)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        typename Map::key_type key{};
        typename Map::mapped_type mapped{};
        ok &= keyReader(it.key(), key);
        ok &= valueReader(it.value(), mapped);
        map.insert(key, mapped);
    }
    return ok;
}

bool copyKey(const QString &name, QString &key);

// A variant map or hash whose values are read by the typed reader (jsonToVariant).
bool fromJsonObject(const QJsonValue &value, QVariantMap &map);
// A hash from an object or from an array of [key, value] pairs; values by the typed reader.
bool fromJsonHash(const QJsonValue &value, QVariantHash &hash);

// Reads one member of an object: convenience for records that read key by key.
template <class T>
bool readKey(const QJsonObject &object, const char *key, T &out)
{
    return fromJson(object.value(QLatin1String(key)), out);
}

} // namespace Data
