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
    // Reads an uncompressed image (what deserialize() expands a payload to) under the same
    // limits: for a reader that needs the image itself too.
    QVariant readImage(const QByteArray &image);

    // The largest uncompressed image accepted; MaxFrameSize unless a peer is trusted less.
    void setImageLimit(quint32 bytes) { m_imageLimit = bytes; }
    // The memory one image and the elements read from it may take together (the image is held
    // while they are made): what is left of it after the image is the budget of the elements
    // (boundedread.h), and an image whose elements need more is refused. -1 (the default): as
    // much as its bytes hold.
    void setPeakLimit(qint64 bytes) { m_peakLimit = bytes; }
    qint64 peakLimit() const { return m_peakLimit; }
    // What the elements of the last image read were charged, in bytes: beside the image, what
    // reading it took at its peak (within peakLimit() less the image when it was limited).
    qint64 charged() const { return m_charged; }
    quint32 imageLimit() const { return m_imageLimit; }

    // The uncompressed image of a variant (what serialize() compresses).
    QByteArray image(const QVariant &value) const;

private:
    int m_version;
    quint32 m_imageLimit;
    qint64 m_peakLimit = -1;
    qint64 m_charged = 0;
};

// Expands a qCompress payload (4-byte big-endian stated size, then a zlib stream) without
// believing it: a stated size above `limit` is refused before anything is inflated, the output
// grows only as the stream yields bytes, and a stream that yields more than it stated is
// refused. An empty array on any failure.
QByteArray expand(const QByteArray &payload, quint32 limit);

} // namespace Data::Stream
