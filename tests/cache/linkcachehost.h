#pragma once

// A cache host over a real link, for tests that refresh the cache from the stand-in.

#include "client/src/link/socket.h"
#include "tests/cache/cachetesthost.h"

class LinkCacheHost : public FakeCacheHost
{
public:
    explicit LinkCacheHost(Socket *socket) : m_socket(socket) {}
    Data::User user() const override { return Socket::user(); }
    QByteArray database() const override { return m_socket->database(); }
    Socket *link() override { return m_socket; }
    bool write(const QVariant &message) override { return m_socket->write(message); }

private:
    Socket *m_socket;
};
