/*
 * Cuts a byte stream into frames, each a 4-byte little-endian length and then that many bytes of
 * payload. Received chunks of any size go to feed(); next() is then called until it gives false,
 * which means either that more bytes are needed or that the decoder has failed. Between calls
 * m_offset marks how far the buffer is used up, and a nonzero m_frameLength means a header was
 * read and its body is awaited.
 */
#include "data/stream/frame.h"

#include <QtEndian>
#include <utility>

namespace Data::Stream {

// A payload of 5 bytes gives a frame of 9, starting 05 00 00 00; an empty one gives four zero
// bytes, which next() skips.
QByteArray encodeFrame(const QByteArray &payload)
{
    QByteArray frame(4 + payload.size(), Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data());
    memcpy(frame.data() + 4, payload.constData(), size_t(payload.size()));
    return frame;
}

// Big-endian, as qCompress() writes it, unlike the frame's own length; the caller makes sure that
// four bytes are there.
quint32 statedUncompressedSize(const char *payload)
{
    return qFromBigEndian<quint32>(payload);
}

void FrameDecoder::feed(const QByteArray &bytes)
{
    if (m_failed)
        return;
    // A frame whose length is known grows into one block of its size, not by doubling into
    // twice that with the old block beside the new one while it moves.
    if (m_frameLength != 0 && m_buffer.capacity() < m_offset + qint64(m_frameLength))
        m_buffer.reserve(int(m_offset + m_frameLength));
    m_buffer.append(bytes);
}

bool FrameDecoder::next(QByteArray &payload)
{
    while (!m_failed) {
        if (m_frameLength == 0) {
            if (buffered() < 4)
                break;
            m_frameLength = qFromLittleEndian<quint32>(m_buffer.constData() + m_offset);
            m_offset += 4;
            if (m_frameLength > m_frameLimit) {
                m_failed = true;
                break;
            }
            if (m_frameLength == 0)
                continue;
        }
        // Tested as soon as four payload bytes are in, so an oversized claim fails before the
        // whole body is collected.
        if (m_frameLength >= 4 && buffered() >= 4
            && statedUncompressedSize(m_buffer.constData() + m_offset) > m_imageLimit) {
            m_failed = true;
            break;
        }
        if (buffered() < qint64(m_frameLength))
            break;
        if (m_offset + qint64(m_frameLength) == m_buffer.size()) {
            // The frame is all that is held: handed on as it is, not copied beside itself.
            m_buffer.remove(0, m_offset);
            payload = std::move(m_buffer);
            m_buffer = QByteArray();
            m_offset = 0;
            m_frameLength = 0;
            return true;
        }
        payload = m_buffer.mid(m_offset, int(m_frameLength));
        m_offset += int(m_frameLength);
        m_frameLength = 0;
        compact();
        return true;
    }
    compact();
    return false;
}

void FrameDecoder::setLimits(quint32 frameLimit, quint32 imageLimit)
{
    m_frameLimit = qMin(frameLimit, MaxFrameSize);
    m_imageLimit = qMin(imageLimit, MaxFrameSize);
}

// Drops used bytes only when few are left to move: with 70000 used of 100000 the other 30000 move
// down, with 70000 used of 200000 nothing does.
void FrameDecoder::compact()
{
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > 65536 && m_offset > m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}

// Clears the failure and any partial frame; the limits stay as they were set.
void FrameDecoder::reset()
{
    m_buffer.clear();
    m_offset = 0;
    m_frameLength = 0;
    m_failed = false;
}

} // namespace Data::Stream
