#pragma once

// Generic readers and writers of lists and text maps, and the entries that read a record or a
// list into a variant of its registered type. What was read always stays: a failed element is
// still appended and a failed record is still stored; failure shows only in the result.

#include "data/core/jsonfields.h"
#include "data/core/tojson.h"
#include "data/core/variantjson.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVariant>

#include <functional>
#include <type_traits>

namespace Data {

namespace Detail {
template <class T, class = void>
struct HasToJson : std::false_type
{};
template <class T>
struct HasToJson<T, std::void_t<decltype(std::declval<const T &>().toJson(0))>> : std::true_type
{};
template <class T, class = void>
struct HasFromJson : std::false_type
{};
template <class T>
struct HasFromJson<T, std::void_t<decltype(std::declval<T &>().fromJson(QJsonValue()))>> : std::true_type
{};
template <class T>
void add(QList<T> &list, const T &element)
{
    list.append(element);
}
template <class T>
void add(QSet<T> &set, const T &element)
{
    set.insert(element);
}
} // namespace Detail

// A JSON array into a list of records: each item read into a fresh default record and
// appended, whatever its read gave. The list is not emptied first.
template <class T, std::enable_if_t<Detail::HasFromJson<T>::value, int> = 0>
bool fromJson(const QJsonValue &value, QList<T> &list)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    list.reserve(list.size() + array.size());
    bool ok = true;
    for (int i = 0; i != array.size(); ++i) {
        T element;
        ok &= element.fromJson(array.at(i));
        list.append(element);
    }
    return ok;
}

// The same with a reader for elements of a plain type (a text, a byte, a variant).
template <class T>
bool fromJson(const QJsonValue &value, QList<T> &list, const std::function<bool(const QJsonValue &, T &)> &reader)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    bool ok = true;
    for (int i = 0; i != array.size(); ++i) {
        T element{};
        ok &= reader(array.at(i), element);
        list.append(element);
    }
    return ok;
}

// Reads a list of the registered list type L through `reader` and stores it in `out`, even
// when the read failed.
template <class L, class Reader>
bool listVariantFromJson(const QJsonValue &value, QVariant &out, Reader reader)
{
    L list;
    const bool ok = reader(value, list);
    out = QVariant::fromValue(list);
    return ok;
}

// Reads one record of the registered type T and stores it in `out`, even when the read failed.
template <class T>
bool recordVariantFromJson(const QJsonValue &value, QVariant &out)
{
    T record;
    const bool ok = record.fromJson(value);
    out = QVariant::fromValue(record);
    return ok;
}

template <class T>
QJsonValue toJson(const QList<T> &list, const std::function<QJsonValue(const T &)> &writer)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(writer(element));
    return array;
}

// A list through each element's own writer.
template <class T, std::enable_if_t<Detail::HasToJson<T>::value, int> = 0>
QJsonValue toJson(const QList<T> &list, int flags)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(element.toJson(flags));
    return array;
}

// A list or a set of whole numbers (or enumeration values) as an array of numbers.
template <class C>
QJsonValue toJsonNumbers(const C &numbers)
{
    QJsonArray array;
    for (const auto &number : numbers)
        array.append(toJsonValue(number));
    return array;
}

// The numbers of an array added to a list or a set, each through the integer rule. Unlike the
// list readers above, an element that is not a number is skipped (and fails the read).
template <class C>
bool addJsonNumbers(const QJsonValue &value, C &numbers)
{
    if (!value.isArray())
        return false;
    bool ok = true;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        typename C::value_type number{};
        if (fromJson(element, number))
            Detail::add(numbers, number);
        else
            ok = false;
    }
    return ok;
}

// A text map as an object; each text through the variant writer, so the flags pick the form.
QJsonValue toJson(const QMap<QString, QString> &map, int flags, const std::function<QString(QString)> &keyMapper);

// The text-map object reader: every member's text (JSON null and other kinds give a null
// text, the latter making the result false).
bool fromJsonObject(const QJsonValue &value, QMap<QString, QString> &map);

} // namespace Data
