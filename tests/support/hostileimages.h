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

} // namespace HostileImages
