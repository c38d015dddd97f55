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
    // when it states an uncompressed size above the image limit (refused before inflating) or
    // expands past the size it states.
    QVariant deserialize(const QByteArray &payload) override;

    // The largest uncompressed image accepted; MaxFrameSize unless a peer is trusted less.
    void setImageLimit(quint32 bytes) { m_imageLimit = bytes; }
    // The variants one image may hold; -1 (the default): as many as its bytes hold.
    void setVariantLimit(qint64 variants) { m_variantLimit = variants; }
    quint32 imageLimit() const { return m_imageLimit; }

    // The uncompressed image of a variant (what serialize() compresses).
    QByteArray image(const QVariant &value) const;

private:
    int m_version;
    quint32 m_imageLimit;
    qint64 m_variantLimit = -1;
};

// Expands a qCompress payload (4-byte big-endian stated size, then a zlib stream) without
// believing it: a stated size above `limit` is refused before anything is inflated, the output
// grows only as the stream yields bytes, and a stream that yields more than it stated is
// refused. An empty array on any failure.
QByteArray expand(const QByteArray &payload, quint32 limit);

} // namespace Data::Stream
