#pragma once

// Hand-made images of the "Qt43" stream that no writer of ours makes, as a hostile peer sends
// them: counts far beyond the bytes and variants nested thousands deep.

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QString>

// A sanitizer's allocator keeps freed memory in quarantine and reports huge requests itself:
// measures of allocations and resident memory hold only without one.
#if defined(__SANITIZE_ADDRESS__)
#define ZUVELO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUVELO_SANITIZED 1
#endif
#endif

namespace HostileImages {

constexpr quint32 Huge = 0x7FFFFFFF;

// Writes an image by hand, as QDataStream of version Qt_4_3 lays it out.
struct Image
{
    QByteArray bytes;
    QDataStream out{&bytes, QIODevice::WriteOnly};
    Image() { out.setVersion(QDataStream::Qt_4_3); }
    Image &variant(quint32 type)
    {
        out << type << qint8(0);
        return *this;
    }
    Image &user(const char *name)
    {
        out << quint32(127) << qint8(0) << name;
        return *this;
    }
    Image &count(quint32 n)
    {
        out << n;
        return *this;
    }
    Image &text(const QString &s)
    {
        out << s;
        return *this;
    }
};

// Lists (or maps, or hashes) of one element each, `depth` deep, around an int.
inline QByteArray nested(int depth, quint32 containerType)
{
    Image image;
    for (int i = 0; i < depth; ++i) {
        image.variant(containerType).count(1);
        if (containerType != QMetaType::QVariantList)
            image.text(QStringLiteral("k"));
    }
    image.variant(QMetaType::Int).count(1);
    return image.bytes;
}

// Lists (or maps, or hashes) `depth` deep whose counts each fit the bytes left: every level
// claims as many elements as the rest of the image could hold if each took `elementBytes` (by
// default the fewest an element can take: a variant's type, a key's length and a variant's
// type), then the innermost element is `first`, then zeros fill the image to `size` bytes.
inline QByteArray nestedFittingCounts(int depth, quint32 containerType, int size, const QByteArray &first,
                                      int elementBytes = 0)
{
    const int header = containerType == QMetaType::QVariantList ? 9 : 15; // a map's key is "k"
    const int least = elementBytes > 0 ? elementBytes : containerType == QMetaType::QVariantList ? 4 : 8;
    Image image;
    for (int i = 0; i < depth; ++i) {
        const int left = size - (i + 1) * header;
        image.variant(containerType).count(quint32(left / least));
        if (containerType != QMetaType::QVariantList)
            image.text(QStringLiteral("k"));
    }
    image.bytes += first;
    image.bytes += QByteArray(qMax(0, size - image.bytes.size()), '\0');
    return image.bytes;
}

// A variant of a type no one registered: the reader stops there.
inline QByteArray unknownVariant()
{
    Image image;
    image.variant(0xFFFF);
    return image.bytes;
}

} // namespace HostileImages
