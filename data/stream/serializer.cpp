#include "data/stream/serializer.h"

#include "data/stream/frame.h"

#include <QBuffer>

namespace Data::Stream {

StreamSerializerInterface::~StreamSerializerInterface() = default;

QtSerializer::QtSerializer(int version) : m_version(version) {}

QByteArray QtSerializer::image(const QVariant &value) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(m_version);
    stream << value;
    return bytes;
}

QByteArray QtSerializer::serialize(const QVariant &value)
{
    return qCompress(image(value));
}

QVariant QtSerializer::deserialize(const QByteArray &payload)
{
    if (payload.size() < 4 || statedUncompressedSize(payload.constData()) > MaxFrameSize)
        return QVariant();
    const QByteArray bytes = qUncompress(payload);
    if (bytes.isEmpty())
        return QVariant();
    QDataStream stream(bytes);
    stream.setVersion(m_version);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return QVariant();
    return value;
}

} // namespace Data::Stream
