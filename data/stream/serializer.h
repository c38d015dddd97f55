#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QVariant>

namespace Data::Stream {

// Turns one variant into the payload of a frame and back.
class StreamSerializerInterface
{
public:
    virtual ~StreamSerializerInterface();
    virtual QByteArray serialize(const QVariant &value) = 0;
    virtual QVariant deserialize(const QByteArray &payload) = 0;
};

// The "Qt43" format: the variant in a QDataStream of the given version, compressed by qCompress
// (a 4-byte big-endian uncompressed size, then a zlib stream).
class QtSerializer : public StreamSerializerInterface
{
public:
    explicit QtSerializer(int version = QDataStream::Qt_4_3);

    QByteArray serialize(const QVariant &value) override;
    // An invalid variant when the payload does not expand or holds no readable variant, or
    // when it claims an uncompressed size above the frame limit.
    QVariant deserialize(const QByteArray &payload) override;

    // The uncompressed image of a variant (what serialize() compresses).
    QByteArray image(const QVariant &value) const;

private:
    int m_version;
};

} // namespace Data::Stream
