#pragma once

// Reading the stream form of bytes that came from outside. Qt's own readers believe every
// count (a list claiming 2^31 entries reserves gigabytes before the first element) and follow
// variants nested in variants as deep as the bytes say (the stack runs out). Every reader of
// the data library goes through these instead: a count above the bytes left, or variants
// nested deeper than MaxVariantDepth, mark the stream corrupt and the value is dropped. What a
// container reserves ahead is capped too, so that an image reserves memory in proportion to its
// own size, not to the counts it claims.

#include "data/core/tojson.h"

#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <type_traits>

namespace Data::Stream {

// Far deeper than any record nests, far shallower than what exhausts a thread's stack.
constexpr int MaxVariantDepth = 64;

// Reads a container's element count; a count that the bytes left cannot hold (each element
// takes at least `elementBytes`) marks the stream corrupt and gives 0.
quint32 readCount(QDataStream &stream, quint32 elementBytes = 1);

// How many elements a container reserves before any is read: the count is only a claim, and
// variants nest 64 deep, so each level reserving what its count claims made a frame of a few
// kilobytes reserve gigabytes of address space. At most 16 KB; beyond that the container grows
// with the elements actually read, each of which took bytes of the image.
int reservable(quint32 count, size_t elementSize);

// The fewest bytes one value of T takes in the stream: numbers their size, strings and byte
// arrays their 4-byte length, a variant its 4-byte type; anything else at least one byte.
template <class T>
constexpr quint32 leastStreamBytes()
{
    if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, long double>::value)
        return quint32(sizeof(T));
    else if constexpr (std::is_same<T, QString>::value || std::is_same<T, QByteArray>::value
                       || std::is_same<T, QVariant>::value)
        return 4;
    else
        return 1;
}
// Reads one variant: lists, maps and hashes of variants are read here with bounded counts and
// depth; other types by Qt or by the data type's registered reader. Types that have no place
// in the link (pictures, fonts, regions of the GUI module) mark the stream corrupt.
void readVariant(QDataStream &stream, QVariant &value);

// How many variants the reads that follow on this thread may make (-1: as many as the bytes
// hold). Each is a heap node of some forty bytes whatever its image, so an image of small
// variants costs the reader several times its size; beyond the budget the stream is corrupt.
void setVariantBudget(qint64 variants);

// Whether a bound (a count above the bytes left, nesting too deep, a payload expanding past
// the size it states) refused something on this thread since resetRefusal(): the peer sent
// what no writer of ours makes, and the connection is closed.
void resetRefusal();
bool refused();
void refuse(QDataStream *stream = nullptr);

template <class T>
void read(QDataStream &stream, T &value);
template <class T>
void read(QDataStream &stream, QList<T> &list);
template <class T>
void read(QDataStream &stream, QVector<T> &vector);
void read(QDataStream &stream, QStringList &list);
template <class K, class V>
void read(QDataStream &stream, QMap<K, V> &map);
template <class K, class V>
void read(QDataStream &stream, QHash<K, V> &hash);
template <class T>
void read(QDataStream &stream, QSet<T> &set);

template <class List>
void readList(QDataStream &stream, List &list)
{
    list.clear();
    using Element = typename List::value_type;
    const quint32 count = readCount(stream, leastStreamBytes<Element>());
    list.reserve(reservable(count, sizeof(Element)));
    for (quint32 i = 0; i < count; ++i) {
        typename List::value_type element;
        read(stream, element);
        if (stream.status() != QDataStream::Ok) {
            list.clear();
            return;
        }
        list.append(element);
    }
}

template <class Map>
void readMap(QDataStream &stream, Map &map)
{
    map.clear();
    const quint32 count = readCount(stream, leastStreamBytes<typename Map::key_type>()
                                                + leastStreamBytes<typename Map::mapped_type>());
    for (quint32 i = 0; i < count; ++i) {
        typename Map::key_type key;
        typename Map::mapped_type value;
        read(stream, key);
        read(stream, value);
        if (stream.status() != QDataStream::Ok) {
            map.clear();
            return;
        }
        map.insert(key, value);
    }
}

template <class T>
void readSet(QDataStream &stream, QSet<T> &set)
{
    set.clear();
    const quint32 count = readCount(stream, leastStreamBytes<T>());
    for (quint32 i = 0; i < count; ++i) {
        T element;
        read(stream, element);
        if (stream.status() != QDataStream::Ok) {
            set.clear();
            return;
        }
        set.insert(element);
    }
}

namespace Detail {
template <class T, class = void>
struct DerivedList : std::false_type {};
template <class T>
struct DerivedList<T, std::void_t<typename T::value_type>>
    : std::bool_constant<std::is_base_of<QList<typename T::value_type>, T>::value
                         && !std::is_base_of<ToJson, T>::value> {};
template <class T, class = void>
struct DerivedMap : std::false_type {};
template <class T>
struct DerivedMap<T, std::void_t<typename T::key_type, typename T::mapped_type>>
    : std::bool_constant<(std::is_base_of<QMap<typename T::key_type, typename T::mapped_type>, T>::value
                          || std::is_base_of<QHash<typename T::key_type, typename T::mapped_type>, T>::value)
                         && !std::is_base_of<ToJson, T>::value> {};
} // namespace Detail

// Lists and maps derived from Qt's containers keep the containers' stream form; records (derived
// from ToJson, some of them lists with a form of their own) and everything else are read by their
// own operators, which read their containers here.
template <class T>
void read(QDataStream &stream, T &value)
{
    if constexpr (std::is_same<T, QVariant>::value)
        readVariant(stream, value);
    else if constexpr (Detail::DerivedList<T>::value)
        readList(stream, static_cast<QList<typename T::value_type> &>(value));
    else if constexpr (Detail::DerivedMap<T>::value)
        readMap(stream, value);
    else
        stream >> value;
}

template <class T>
void read(QDataStream &stream, QList<T> &list) { readList(stream, list); }
template <class T>
void read(QDataStream &stream, QVector<T> &vector) { readList(stream, vector); }

template <class K, class V>
void read(QDataStream &stream, QMap<K, V> &map) { readMap(stream, map); }
template <class K, class V>
void read(QDataStream &stream, QHash<K, V> &hash) { readMap(stream, hash); }
template <class T>
void read(QDataStream &stream, QSet<T> &set) { readSet(stream, set); }

} // namespace Data::Stream
