/*
 * Turns a QVariant into JSON and back, recursing through nested maps, lists and hashes. toJson
 * sends flags 1 and 2 to toTypedJson, which wraps types that JSON cannot show and leaves the
 * remaining values to toPlainJson; the containers written there come back through writeElement, so
 * nested values keep the flags of the outer call. In the typed form user types are written by
 * their entry in the type registry. jsonToVariant goes the other way: it tests an object for the
 * known shapes in a fixed order and reads an envelope by its type name through the registry.
 */
#include "data/core/variantjson.h"

#include "data/core/jsonfields.h"
#include "data/core/registry.h"
#include "data/core/stringmap.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QStringList>

namespace Data {

const QString JsonDataKey = QStringLiteral("data");
const QString JsonMetaKey = QStringLiteral(":meta");
const QString JsonNullKey = QStringLiteral(":null");
const QString JsonTypeNameKey = QStringLiteral("typename");

namespace {

QJsonObject envelope(const QString &typeName, const QJsonValue &data)
{
    // With the name "uint" and the data 5 this gives {":meta": {"typename": "uint"}, "data": 5}.
    return QJsonObject{{JsonMetaKey, QJsonObject{{JsonTypeNameKey, typeName}}}, {JsonDataKey, data}};
}

QJsonValue typedNull(const QVariant &value)
{
    // Here "typename" holds the numeric type id, not a name as in an envelope; fromTypedNull reads
    // it back as an int.
    return QJsonObject{{JsonNullKey, QJsonObject{{JsonTypeNameKey, int(value.type())},
                                                 {QStringLiteral("isNull"), variantNullFlag(value)}}}};
}

QString invalidTypeText(int type)
{
    return QStringLiteral("\U0001F534invalid type: %1").arg(type);
}

bool isTimeShaped(const QString &text)
{
    // Only the shape counts, not the range: "99:99:99" matches, "8:15:00" does not.
    static const QRegularExpression pattern(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    return pattern.match(text).hasMatch();
}

// How map values, list elements and hash values are written inside a plain container.
QJsonValue writeElement(const QVariant &value, int flags)
{
    return (flags == TypedJson || flags == FullTypedJson) ? toTypedJson(value, flags) : toPlainJson(value, flags);
}

template <class Map>
QJsonObject writeMapSkippingNulls(const Map &map, int flags)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // isNull is also true for a variant holding a null QString, so such a key is left out just
        // like one with an invalid variant.
        if (!it.value().isNull())
            object.insert(it.key(), writeElement(it.value(), flags));
    }
    return object;
}

QJsonValue plainUserType(const QVariant &value, int flags)
{
    // StringMap is tried before the list test, and also for types that merely convert to it; a
    // type that fits neither ends as a text with its type name.
    const int stringMapType = qMetaTypeId<StringMap>();
    if (value.userType() == stringMapType || value.canConvert(stringMapType))
        return value.value<StringMap>().toJson(flags);
    if (value.canConvert<QVariantList>()) {
        QJsonArray array;
        const QSequentialIterable items = value.value<QSequentialIterable>();
        for (const QVariant &item : items)
            array.append(writeElement(item, flags));
        return array;
    }
    return QStringLiteral("user type %1").arg(QString::fromLatin1(value.typeName()));
}

} // namespace

bool variantNullFlag(const QVariant &value)
{
    return value.data_ptr().is_null;
}

QString typedName(const char *metaTypeName)
{
    // "Data::Cito::Product" gives "Product"; a name without a colon comes back whole.
    const QString name = QString::fromLatin1(metaTypeName);
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QJsonValue toJson(const QVariant &value, int flags)
{
    return (flags == TypedJson || flags == FullTypedJson) ? toTypedJson(value, flags) : toPlainJson(value, flags);
}

QJsonValue toTypedJson(const QVariant &value, int flags)
{
    // This must come before the switch, since isNull also covers values that are themselves null.
    // With flags 2 a variant holding a null QString becomes {":null": {"typename": 10, "isNull":
    // false}}; with flags 1 it becomes a bare null, and its type is lost.
    if (value.isNull()) {
        if (flags == FullTypedJson && value.type() != QVariant::Invalid)
            return typedNull(value);
        return QJsonValue(QJsonValue::Null);
    }
    switch (int(value.type())) {
    case QVariant::UserType:
        // The envelope is written even when the registry has no writer for the type; its data is
        // then the unhandled-type object.
        return envelope(typedName(value.typeName()), userTypeToJson(value, flags));
    case QVariant::Size:
        return toJsonValue(value.toSize());
    case QVariant::Rect:
        return toJsonValue(value.toRect());
    case QVariant::ByteArray:
        return flags == FullTypedJson ? toJsonBase64(value.toByteArray()) : toJsonTextOrBase64(value.toByteArray());
    case QVariant::StringList: {
        QJsonArray texts;
        const QStringList list = value.toStringList();
        for (const QString &text : list)
            texts.append(text.isNull() ? QString(QLatin1String("")) : text);
        return envelope(QStringLiteral("StringList"), texts);
    }
    case QVariant::UInt:
        // The envelope keeps the unsigned type, while the number goes out with its 32 bits taken
        // as signed: 4294967295 is written as -1.
        if (flags == FullTypedJson)
            return envelope(QStringLiteral("uint"), qint32(value.toUInt()));
        break;
    case QVariant::String:
        if (flags == FullTypedJson && isTimeShaped(value.toString()))
            return envelope(QStringLiteral("string"), value.toString());
        break;
    case QVariant::Map:
        // A map needs no envelope, because jsonToVariant turns an object of no special shape into
        // a map.
        return toJson(value.toMap(), flags);
    case QVariant::Hash:
        // The envelope keeps a hash from being read back as a map, or as a list when flags 2 write
        // it as pairs.
        return envelope(QString::fromLatin1(value.typeName()), toJson(value.toHash(), flags));
    default:
        break;
    }
    // Lists also arrive here without an envelope; their elements still get the typed form through
    // writeElement.
    return toPlainJson(value, flags);
}

QJsonValue toPlainJson(const QVariant &value, int flags)
{
    const int type = int(value.type());
    switch (type) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return qint32(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return qint32(value.toULongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QVariantMap:
        return writeMapSkippingNulls(value.toMap(), flags);
    case QMetaType::QVariantHash:
        return writeMapSkippingNulls(value.toHash(), flags);
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            array.append(writeElement(item, flags));
        return array;
    }
    case QMetaType::QByteArrayList: {
        QJsonArray array;
        const QByteArrayList list = value.value<QByteArrayList>();
        for (const QByteArray &item : list)
            array.append(writeElement(item, flags));
        return array;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The text ends at the first zero byte: the bytes 'a', 'b', 0, 'c' give "ab".
        const int nul = bytes.indexOf('\0');
        return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    }
    case QMetaType::QDate:
        return toJsonValue(value.toDate());
    case QMetaType::QTime:
        return toJsonValue(value.toTime());
    case QMetaType::QDateTime:
        return toJsonValue(value.toDateTime());
    case QVariant::UserType:
        return plainUserType(value, flags);
    default:
        // Types without a plain rule, such as QSize and QRect, and an invalid variant (type 0) end
        // as a text carrying the type number.
        return invalidTypeText(type);
    }
}

QJsonValue userTypeToJson(const QVariant &value, int flags)
{
    const Registry::Entry *entry = Registry::findByTypeId(value.userType());
    // An entry may exist without a writer, as streamOnly makes it, so both the entry and its write
    // pointer are checked.
    if (entry && entry->write)
        return entry->write(value, flags);
    return QJsonObject{{QStringLiteral("xyz\U0001F534"), 404},
                       {QStringLiteral("userType"), value.userType()},
                       {QStringLiteral("typeName"), QString::fromLatin1(value.typeName())}};
}

QJsonValue toJson(const QVariantMap &map, int flags)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().isNull() && flags != FullTypedJson)
            continue;
        // The values take the typed form whatever the flags are, unlike those in the maps that
        // toPlainJson writes.
        object.insert(it.key(), toTypedJson(it.value(), flags));
    }
    return object;
}

QJsonValue toJson(const QVariantHash &hash, int flags)
{
    // The key type is spelled out because it cannot be deduced from a lambda passed for a
    // std::function.
    return toJson<QString>(hash, flags, [](const QString &key) { return key; });
}

bool fromTypedNull(const QJsonValue &value, QVariant &out)
{
    const QJsonObject object = value.toObject();
    if (!value.isObject() || object.isEmpty() || !object.value(JsonNullKey).isObject())
        return false;
    const QJsonObject inner = object.value(JsonNullKey).toObject();
    const int type = jsonInt(inner.value(JsonTypeNameKey));
    const bool isNull = inner.value(QStringLiteral("isNull")).toBool(false);
    // Set means a variant made null of its type. Clear or missing means a variant holding a null
    // value, so typename 10 gives QVariant(QString()), whose own null flag stays clear;
    // variantNullFlag tells the two apart.
    if (isNull) {
        out = QVariant(QVariant::Type(type));
        return true;
    }
    switch (type) {
    case QMetaType::QString:
        out = QVariant(QString());
        break;
    case QMetaType::QByteArray:
        out = QVariant(QByteArray());
        break;
    case QMetaType::QDate:
        out = QVariant(QDate());
        break;
    case QMetaType::QTime:
        out = QVariant(QTime());
        break;
    case QMetaType::QDateTime:
        out = QVariant(QDateTime());
        break;
    default:
        out = QVariant(QVariant::Type(type));
        break;
    }
    return true;
}

bool jsonToVariant(const QJsonValue &value, QVariant &out)
{
    const RepeatedMoments moments;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // The ":meta" member decides before any other shape, and the registry's result is returned
        // as it is, with no fallback to a map.
        if (object.contains(JsonMetaKey)) {
            const QString typeName = object.value(JsonMetaKey).toObject().value(JsonTypeNameKey).toString();
            return registryRead(typeName, object.value(JsonDataKey), out);
        }
        QSize size;
        if (fromJson(value, size)) {
            out = size;
            return true;
        }
        QRect rect;
        if (fromJson(value, rect)) {
            out = rect;
            return true;
        }
        // The size check leaves objects with further members to the later tests. A map whose only
        // member is a text named "base64" still reads back as bytes.
        if (object.size() == 1 && object.value(QStringLiteral("base64")).isString()) {
            out = QByteArray::fromBase64(object.value(QStringLiteral("base64")).toString().toLatin1());
            return true;
        }
        if (fromTypedNull(value, out))
            return true;
        // This comes last, since any object would fit a map and hide the special shapes above.
        QVariantMap map;
        fromJsonObject(value, map);
        out = map;
        return true;
    }
    if (value.isArray()) {
        QVariantList list;
        const QJsonArray array = value.toArray();
        bool ok = true;
        for (const QJsonValue &item : array) {
            QVariant element;
            // An element that fails to read is still appended, so the list keeps the positions of
            // the array; the failure shows only in the result.
            ok &= jsonToVariant(item, element);
            list.append(element);
        }
        out = list;
        return ok;
    }
    QVariant scalar;
    if (!fromJson(value, scalar))
        return false; // undefined: the target keeps its value
    out = scalar;
    return true;
}

} // namespace Data
