#pragma once

#include <QDateTime>

#include <functional>

// "Now" for the whole program: the server's time as last delivered, advanced by the time that
// has passed since on a monotonic clock (so it neither freezes between keep-alives nor during
// an outage, and a change of the workstation's clock does not move it). The local clock
// before the first delivery.
class ServerClock
{
public:
    // Milliseconds of a monotonic clock.
    using Monotonic = std::function<qint64()>;

    explicit ServerClock(Monotonic monotonic = Monotonic());

    void setServerTime(const QDateTime &serverTime);
    bool hasServerTime() const { return m_serverTime.isValid(); }
    QDateTime currentDateTime() const;

private:
    Monotonic m_monotonic;
    QDateTime m_serverTime;
    qint64 m_receivedAt = 0;
};
