#include "data/stream/serializer.h"

#include "data/stream/boundedread.h"
#include "data/stream/frame.h"

#include <zlib.h>

#include <QtEndian>

#include <limits>

namespace Data::Stream {

namespace {
// zlib's compressor state is about a quarter of a megabyte. Made afresh for every frame (as
// qCompress does) it cost a small request more than all else: allocated, zeroed and handed back
// to the system each time, on both ends of the link. Each thread keeps one and resets it; a reset
// stream writes exactly the bytes a new one would.
struct ThreadDeflater
{
    z_stream zs{};
    bool ready = false;
    ThreadDeflater() { ready = deflateInit(&zs, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~ThreadDeflater()
    {
        if (ready)
            deflateEnd(&zs);
    }
};

struct ThreadInflater
{
    z_stream zs{};
    bool ready = false;
    ThreadInflater() { ready = inflateInit(&zs) == Z_OK; }
    ~ThreadInflater()
    {
        if (ready)
            inflateEnd(&zs);
    }
};
} // namespace

StreamSerializerInterface::~StreamSerializerInterface() = default;

QtSerializer::QtSerializer(int version) : m_version(version), m_imageLimit(MaxFrameSize) {}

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
    const QByteArray bytes = image(value);
    thread_local ThreadDeflater deflater;
    if (!deflater.ready || deflateReset(&deflater.zs) != Z_OK)
        return qCompress(bytes);
    z_stream &zs = deflater.zs;
    const uLong bound = deflateBound(&zs, uLong(bytes.size()));
    QByteArray out(int(4 + bound), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(bytes.size()), out.data());
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data() + 4);
    zs.avail_out = uInt(bound);
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        return qCompress(bytes);
    out.resize(int(4 + zs.total_out));
    return out;
}

QVariant QtSerializer::deserialize(const QByteArray &payload)
{
    return readImage(expand(payload, m_imageLimit));
}

QVariant QtSerializer::readImage(const QByteArray &bytes)
{
    m_charged = 0;
    if (bytes.isEmpty() || quint32(bytes.size()) > m_imageLimit)
        return QVariant();
    ImageDevice device(bytes);
    QDataStream stream(&device);
    stream.setVersion(m_version);
    QVariant value;
    setReadBudget(m_peakLimit < 0 ? -1 : qMax<qint64>(0, m_peakLimit - bytes.size()));
    readVariant(stream, value);
    m_charged = readCharged();
    setReadBudget(-1);
    if (stream.status() != QDataStream::Ok)
        return QVariant();
    return value;
}

// Qt's own reader (qUncompress) refuses a stated size that no QByteArray could hold, whatever
// follows; so does this one, whatever limit it was given.
const quint32 MaxStatedSize = quint32(std::numeric_limits<int>::max()) - quint32(sizeof(QByteArrayData));

QByteArray expand(const QByteArray &payload, quint32 limit)
{
    if (payload.size() <= 4)
        return QByteArray();
    const quint32 stated = statedUncompressedSize(payload.constData());
    if (stated == 0 || stated > limit || stated >= MaxStatedSize)
        return QByteArray();
    thread_local ThreadInflater inflater;
    if (!inflater.ready || inflateReset(&inflater.zs) != Z_OK)
        return QByteArray();
    z_stream &zs = inflater.zs;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData() + 4));
    zs.avail_in = uInt(payload.size() - 4);
    // zlib expands at most about 1032 times, so a short payload that states a large image
    // never gets that much memory unless it really yields it.
    // One byte of room beyond the stated size tells a stream that yields more than it stated.
    const qint64 room = qint64(stated) + 1;
    const qint64 likely = qMax<qint64>(qint64(payload.size()) * 8, 64 * 1024);
    QByteArray out(int(qMin(room, likely)), Qt::Uninitialized);
    int result = Z_OK;
    qint64 produced = 0;
    while (true) {
        if (produced == out.size()) {
            // Exactly as much as asked for (resize() would reserve more). Once a megabyte has
            // really come out, the stream is taken at its word: growing by doubling up to a
            // 64 MB image left every smaller buffer on the heap, twice the image in all.
            const qint64 grown = produced >= qint64(1024 * 1024) ? room : qMin(room, qint64(out.size()) * 2);
            QByteArray larger(int(grown), Qt::Uninitialized);
            memcpy(larger.data(), out.constData(), size_t(produced));
            out = larger;
        }
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(out.size() - produced);
        result = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (produced > qint64(stated)) {
            refuse();
            result = Z_BUF_ERROR;
            break;
        }
        if (result != Z_OK)
            break;
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            result = Z_DATA_ERROR; // the stream ended without its end mark
            break;
        }
    }
    if (result != Z_STREAM_END)
        return QByteArray();
    out.resize(int(produced));
    return out;
}

} // namespace Data::Stream
