#include "data/core/jsonfields.h"

#include "data/core/variantjson.h"

#include <QJsonArray>

#include <climits>
#include <cmath>

namespace Data {

namespace {
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
const QString DateTimeMsFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
const QString TimeFormat = QStringLiteral("hh:mm:ss");
const QString TimeMsFormat = QStringLiteral("hh:mm:ss.zzz");
const QString Base64Key = QStringLiteral("base64");

QString utf8UpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

bool isBase64Object(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    return object.size() == 1 && object.value(Base64Key).isString();
}
} // namespace

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(DateFormat) : QString(QLatin1String(""));
}

QString dateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString(QLatin1String(""));
    return dateTime.toString(dateTime.time().msec() != 0 ? DateTimeMsFormat : DateTimeFormat);
}

QString timeText(const QTime &time)
{
    if (!time.isValid())
        return QString(QLatin1String(""));
    return time.toString(time.msec() != 0 ? TimeMsFormat : TimeFormat);
}

QJsonValue toJsonValue(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue toJsonValue(const QByteArray &bytes)
{
    return bytes.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(utf8UpToNul(bytes));
}

QJsonValue toJsonBase64(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{Base64Key, QString::fromLatin1(bytes.toBase64())}};
}

QJsonValue toBase64JsonValue(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(QString::fromLatin1(bytes.toBase64()));
}

QJsonValue toJsonTextOrBase64(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7F)
            return toJsonBase64(bytes);
    }
    return QJsonValue(QString::fromLatin1(bytes));
}

QJsonValue toJsonValue(const QDate &date)
{
    return dateText(date);
}

QJsonValue toJsonValue(const QDateTime &dateTime)
{
    return dateTimeText(dateTime);
}

QJsonValue toJsonValue(const QTime &time)
{
    return timeText(time);
}

QJsonValue toJsonValue(const QRect &rect)
{
    return QJsonObject{{QStringLiteral("x"), rect.left()},
                       {QStringLiteral("y"), rect.top()},
                       {QStringLiteral("width"), rect.right() - rect.left() + 1},
                       {QStringLiteral("height"), rect.bottom() - rect.top() + 1}};
}

QJsonValue toJsonValue(const QSize &size)
{
    return QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

QJsonValue toJsonValue(double value)
{
    return QJsonValue(value);
}

QJsonValue toJsonValue(float value)
{
    return QJsonValue(double(value));
}

QJsonValue toJsonValue(bool value)
{
    return QJsonValue(value);
}

int jsonInt(const QJsonValue &value)
{
    const double d = value.toDouble();
    if (std::isfinite(d) && std::floor(d) == d && d >= double(INT_MIN) && d <= double(INT_MAX))
        return int(d);
    return 0;
}

bool fromJson(const QJsonValue &value, QString &out)
{
    if (value.isNull()) {
        out = QString();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool fromJson(const QJsonValue &value, QByteArray &out)
{
    if (value.isNull()) {
        out = QByteArray();
        return true;
    }
    if (value.isString()) {
        out = value.toString().toUtf8();
        return true;
    }
    if (isBase64Object(value)) {
        out = QByteArray::fromBase64(value.toObject().value(Base64Key).toString().toLatin1());
        return true;
    }
    return false;
}

bool fromJsonBase64(const QJsonValue &value, QByteArray &out)
{
    if (value.isNull()) {
        out = QByteArray();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    out = QByteArray::fromBase64(text.toUtf8());
    return out.isEmpty() == text.isEmpty();
}

bool fromJson(const QJsonValue &value, bool &out)
{
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool fromJson(const QJsonValue &value, double &out)
{
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

bool fromJson(const QJsonValue &value, float &out)
{
    if (!value.isDouble())
        return false;
    out = float(value.toDouble());
    return true;
}

bool fromJson(const QJsonValue &value, QDate &out)
{
    if (value.isNull()) {
        out = QDate();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    out = QDate::fromString(text, DateFormat);
    return text.isEmpty() || out.isValid();
}

bool fromJson(const QJsonValue &value, QDateTime &out)
{
    if (value.isNull()) {
        out = QDateTime();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    if (text.isEmpty()) {
        out = QDateTime();
        return true;
    }
    out = QDateTime::fromString(text, DateTimeFormat);
    if (!out.isValid())
        out = QDateTime::fromString(text, DateTimeMsFormat);
    return out.isValid();
}

bool fromJson(const QJsonValue &value, QTime &out)
{
    if (value.isNull()) {
        out = QTime();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    if (text.isEmpty()) {
        out = QTime();
        return true;
    }
    out = QTime::fromString(text, TimeMsFormat);
    if (!out.isValid())
        out = QTime::fromString(text, TimeFormat);
    return out.isValid();
}

namespace {
bool hasExactNumberKeys(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    if (object.size() != int(keys.size()))
        return false;
    for (const char *key : keys) {
        if (!object.value(QLatin1String(key)).isDouble())
            return false;
    }
    return true;
}
} // namespace

bool fromJson(const QJsonValue &value, QRect &out)
{
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !hasExactNumberKeys(o, {"x", "y", "width", "height"}))
        return false;
    out = QRect(jsonInt(o.value(QLatin1String("x"))), jsonInt(o.value(QLatin1String("y"))),
                jsonInt(o.value(QLatin1String("width"))), jsonInt(o.value(QLatin1String("height"))));
    return true;
}

bool fromJson(const QJsonValue &value, QSize &out)
{
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !hasExactNumberKeys(o, {"width", "height"}))
        return false;
    out = QSize(jsonInt(o.value(QLatin1String("width"))), jsonInt(o.value(QLatin1String("height"))));
    return true;
}

bool fromJson(const QJsonValue &value, QVariant &out)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out = QVariant();
        return true;
    case QJsonValue::Bool:
        out = value.toBool();
        return true;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::floor(d) == d && d >= double(INT_MIN) && d <= double(INT_MAX))
            out = int(d);
        else
            out = d;
        return true;
    }
    case QJsonValue::String: {
        const QString text = value.toString();
        const bool hasDot = text.contains(QLatin1Char('.'));
        const bool hasColon = text.contains(QLatin1Char(':'));
        // Each shape is tried in turn, so "12:30:00.250" fails as a date-time and as a date
        // and is taken as a time.
        if (hasDot && hasColon) {
            QDateTime dt = QDateTime::fromString(text, DateTimeFormat);
            if (!dt.isValid())
                dt = QDateTime::fromString(text, DateTimeMsFormat);
            if (dt.isValid()) {
                out = dt;
                return true;
            }
        }
        if (hasDot) {
            const QDate date = QDate::fromString(text, DateFormat);
            if (date.isValid()) {
                out = date;
                return true;
            }
        }
        if (hasColon) {
            QTime time = QTime::fromString(text, TimeFormat);
            if (!time.isValid())
                time = QTime::fromString(text, TimeMsFormat);
            if (time.isValid()) {
                out = time;
                return true;
            }
        }
        out = text;
        return true;
    }
    default:
        return false;
    }
}

bool fromJson(const QJsonValue &value, QList<QVariantHash> &out)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    bool ok = true;
    for (const QJsonValue &item : array) {
        QVariantHash hash;
        ok &= fromJsonHash(item, hash);
        out.append(hash);
    }
    return ok;
}

QString sameKey(const QString &key)
{
    return key;
}

bool copyKey(const QString &name, QString &key)
{
    key = name;
    return true;
}

QJsonObject toJsonObject(const QVariantMap &map, int flags, const KeyWriter &keyWriter)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(keyWriter(it.key()), toJson(it.value(), flags));
    return object;
}

bool fromJsonObject(const QJsonValue &value, QVariantMap &map)
{
    return fromJsonObject<QVariantMap>(value, map, &copyKey, &jsonToVariant);
}

bool fromJsonHash(const QJsonValue &value, QVariantHash &hash)
{
    if (value.isObject())
        return fromJsonObject<QVariantHash>(value, hash, &copyKey, &jsonToVariant);
    if (!value.isArray())
        return false;
    bool ok = true;
    const QJsonArray pairs = value.toArray();
    for (const QJsonValue &pair : pairs) {
        const QJsonArray kv = pair.toArray();
        if (!pair.isArray() || kv.size() != 2 || !kv.at(0).isString()) {
            ok = false;
            continue;
        }
        QVariant v;
        ok &= jsonToVariant(kv.at(1), v);
        hash.insert(kv.at(0).toString(), v);
    }
    return ok;
}

} // namespace Data
