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
#include <QIODevice>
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

// The memory, in bytes, that the elements made by the reads that follow on this thread may take
// (-1: as much as the bytes hold). A map entry, a list's slot, a variant, a string each cost a
// heap node whatever their image (a two-letter key takes eight bytes of the image and some
// seventy of the heap), so an image of small elements cost the reader many times its size.
// Every element is charged what it takes (the containers here, the strings and byte arrays
// that Qt's readers and the records' own operators read through an ImageDevice); a charge
// beyond the budget refuses the stream.
void setReadBudget(qint64 bytes);
// What the reads on this thread were charged since the budget was last set.
qint64 readCharged();
// Charges `bytes` against the budget; false, with the stream refused, when they do not fit.
bool charge(QDataStream *stream, qint64 bytes);

// What the allocator adds to every block it hands out, rounded up: its header and alignment.
constexpr qint64 HeapBlockBytes = 16;
// A string's or byte array's block beyond its characters: Qt's array header and the terminator.
constexpr qint64 ArrayHeaderBytes = 24 + 2 + HeapBlockBytes;
// A record's blocks beyond the bytes its reads charge: the shared block most records keep their
// fields in holds fields its image left out (a patient's address and contacts, a bill's sums).
// Measured on records of default values, read in lists: the heap gave a patient 150 bytes more
// than its reads charged, a visit (a patient inside, charged as a record too) 215, a bill (its
// nested records too) 350; records nested in a record are charged this again.
constexpr qint64 RecordBlockBytes = 320;
// A container's own data block, once it holds an element.
constexpr qint64 ContainerBlockBytes = 32 + HeapBlockBytes;

// An image being read: every read of it is charged against this thread's budget as what it
// makes. Qt reads a string or byte array as its 4-byte length, then its characters into a block
// of that size (in steps of a megabyte or two); such a read is charged its block's header too,
// and every other read its bytes, which a record keeps in its own fields. A read the budget
// cannot take fails, and the stream with it.
class ImageDevice : public QIODevice
{
public:
    explicit ImageDevice(const QByteArray &image);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_image.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_image;
    // The value of the last read if it was four bytes (a length, perhaps), else -1.
    qint64 m_length = -1;
};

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

namespace Detail {
template <class T>
struct IsQList : std::false_type {};
template <class T>
struct IsQList<QList<T>> : std::true_type {};
template <>
struct IsQList<QStringList> : std::true_type {};
} // namespace Detail

// What one element of a list costs beyond what its own reads charge: its slot, twice over for
// the room a growing list keeps, and for a QList of elements too large for a slot, the block
// each is kept in.
template <class List>
constexpr qint64 listElementBytes()
{
    using Element = typename List::value_type;
    if constexpr (Detail::IsQList<List>::value) {
        constexpr bool ownBlock = QTypeInfo<Element>::isLarge || QTypeInfo<Element>::isStatic;
        return 2 * qint64(sizeof(void *)) + (ownBlock ? qint64(sizeof(Element)) + HeapBlockBytes : 0);
    } else {
        return 2 * qint64(sizeof(Element));
    }
}

template <class List>
void readList(QDataStream &stream, List &list)
{
    list.clear();
    using Element = typename List::value_type;
    const quint32 count = readCount(stream, leastStreamBytes<Element>());
    if (count > 0 && !charge(&stream, ContainerBlockBytes))
        return;
    list.reserve(reservable(count, sizeof(Element)));
    for (quint32 i = 0; i < count; ++i) {
        if (!charge(&stream, listElementBytes<List>())) {
            list.clear();
            return;
        }
        typename List::value_type element;
        read(stream, element);
        if (stream.status() != QDataStream::Ok) {
            list.clear();
            return;
        }
        list.append(element);
    }
}

namespace Detail {
template <class T>
struct IsQMap : std::false_type {};
template <class K, class V>
struct IsQMap<QMap<K, V>> : std::true_type {};
} // namespace Detail

// What one entry of a map costs beyond what its key's and value's reads charge: its node (a
// tree node of three links and a colour, or a hash node with its link and hash and a bucket's
// share, twice over for a growing table).
template <class Map>
constexpr qint64 mapEntryBytes()
{
    constexpr qint64 fields = qint64(sizeof(typename Map::key_type) + sizeof(typename Map::mapped_type));
    if constexpr (Detail::IsQMap<Map>::value)
        return 4 * qint64(sizeof(void *)) + fields + HeapBlockBytes;
    else
        return 2 * qint64(sizeof(void *)) + fields + HeapBlockBytes + 2 * qint64(sizeof(void *));
}

template <class Map>
void readMap(QDataStream &stream, Map &map)
{
    map.clear();
    const quint32 count = readCount(stream, leastStreamBytes<typename Map::key_type>()
                                                + leastStreamBytes<typename Map::mapped_type>());
    if (count > 0 && !charge(&stream, ContainerBlockBytes))
        return;
    for (quint32 i = 0; i < count; ++i) {
        if (!charge(&stream, mapEntryBytes<Map>())) {
            map.clear();
            return;
        }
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
    if (count > 0 && !charge(&stream, ContainerBlockBytes))
        return;
    for (quint32 i = 0; i < count; ++i) {
        if (!charge(&stream, mapEntryBytes<QHash<T, QHashDummyValue>>())) {
            set.clear();
            return;
        }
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
    else if constexpr (std::is_base_of<ToJson, T>::value) {
        // A record's fields are charged as they are read; the blocks they are kept in, here.
        if (charge(&stream, RecordBlockBytes))
            stream >> value;
    } else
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
