#pragma once

// The frame of the server link: a 4-byte little-endian payload length, then the payload.

#include <QByteArray>

namespace Data::Stream {

// No frame, and no payload once expanded, may be larger than this: a broken or hostile peer
// must not make us buffer or allocate gigabytes.
constexpr quint32 MaxFrameSize = 256u * 1024u * 1024u;

QByteArray encodeFrame(const QByteArray &payload);

// The uncompressed size a qCompress payload states in its first 4 bytes (big-endian).
quint32 statedUncompressedSize(const char *payload);

// Collects received bytes and hands out complete payloads in arrival order. Incomplete frames
// wait without copying; each payload is copied out once, when complete.
class FrameDecoder
{
public:
    // Appends received bytes.
    void feed(const QByteArray &bytes);
    // Takes the next complete payload; false when none is complete yet or the stream failed.
    // Frames of length 0 carry nothing and are skipped.
    bool next(QByteArray &payload);

    // Lower limits for a peer trusted less (the stand-in before a login): the largest frame and
    // the largest uncompressed size its payload may state. Never above MaxFrameSize.
    void setLimits(quint32 frameLimit, quint32 imageLimit);
    quint32 frameLimit() const { return m_frameLimit; }
    quint32 imageLimit() const { return m_imageLimit; }

    // The stream stated a frame or payload size above the limits: the connection must close.
    bool failed() const { return m_failed; }
    // The length of the frame being received, 0 before its length field is read.
    quint32 frameLength() const { return m_frameLength; }
    // Bytes received and not yet handed out (the length field of the current frame excluded).
    qint64 buffered() const { return m_buffer.size() - m_offset; }

    // Forgets everything, for a new connection.
    void reset();

private:
    void compact();

    QByteArray m_buffer;
    int m_offset = 0;
    quint32 m_frameLength = 0;
    quint32 m_frameLimit = MaxFrameSize;
    quint32 m_imageLimit = MaxFrameSize;
    bool m_failed = false;
};

} // namespace Data::Stream
