/*
 * Keeps the last valid server time with the monotonic reading taken at its arrival, and adds the
 * difference on each query.
 */
#include "client/src/app/serverclock.h"

#include <QElapsedTimer>

#include <memory>

ServerClock::ServerClock(Monotonic monotonic) : m_monotonic(std::move(monotonic))
{
    if (!m_monotonic) {
        // Held by a shared pointer, as copies of the function must read one running timer.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_monotonic = [timer] { return timer->elapsed(); };
    }
}

void ServerClock::setServerTime(const QDateTime &serverTime)
{
    if (!serverTime.isValid())
        return;
    m_serverTime = serverTime;
    m_receivedAt = m_monotonic();
}

QDateTime ServerClock::currentDateTime() const
{
    if (!m_serverTime.isValid())
        return QDateTime::currentDateTime();
    return m_serverTime.addMSecs(m_monotonic() - m_receivedAt);
}
