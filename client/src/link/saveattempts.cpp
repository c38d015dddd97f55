#include "client/src/link/saveattempts.h"

#include "data/stream/serializer.h"

Data::Request SaveAttempts::next(const Data::Request &request)
{
    // The request without its id and time stamp: what the server would store.
    Data::Request bare = request;
    bare.setHash(QByteArray());
    bare.setTimestamp(QDateTime());
    const QByteArray content = Data::Stream::QtSerializer().image(bare.toVariant());
    Data::Request sent = request;
    if (!m_hash.isEmpty() && content == m_content) {
        sent.setHash(m_hash);
        return sent;
    }
    m_hash = sent.hash();
    m_content = content;
    return sent;
}

void SaveAttempts::settle()
{
    m_hash.clear();
    m_content.clear();
}
