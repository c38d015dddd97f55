/*
 * Gives a repeated save the hash of its first attempt. next() remembers the latest distinct
 * request by fingerprint until settle() forgets it; an empty m_hash means none is remembered.
 */
#include "client/src/link/saveattempts.h"

#include "data/stream/fingerprint.h"

Data::Request SaveAttempts::next(const Data::Request &request)
{
    const QByteArray fingerprint = Data::Stream::requestFingerprint(request);
    Data::Request sent = request;
    if (!m_hash.isEmpty() && fingerprint == m_fingerprint) {
        sent.setHash(m_hash);
        return sent;
    }
    // Only one request is kept: sending A, B and A again treats the last A as new.
    m_hash = sent.hash();
    m_fingerprint = fingerprint;
    m_first = sent;
    return sent;
}

bool SaveAttempts::isSame(const Data::Request &request) const
{
    return !m_hash.isEmpty() && Data::Stream::requestFingerprint(request) == m_fingerprint;
}

void SaveAttempts::settle()
{
    m_hash.clear();
    m_fingerprint.clear();
    m_first = Data::Request();
}

bool SaveAttempts::answered(const Data::Response &response)
{
    // A refusal with an error text is an answer too; a response with neither success nor text is
    // not.
    return response.status() == Data::StatusSuccess || !response.parameter(QStringLiteral("error")).toString().isEmpty();
}
