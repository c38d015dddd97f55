/*
 * Reuses a single request for the object's whole life: the kind and id stay, and each call sets
 * just the action before sending. Watching, unwatching and unlocking are written without waiting,
 * while tryLock() blocks for its reply. Announcements come back through the socket's receivedLock
 * signal to parseData(), which filters them by kind and id.
 */
#include "client/src/link/lockobject.h"

#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

LockObject::LockObject(int kind, QObject *parent) : QObject(parent), m_request(kind)
{
    m_request.setParameter(QStringLiteral("id"), QVariant(0));
    // Connected only here, so the socket must already exist for announcements to arrive.
    if (Socket *socket = Socket::instance())
        connect(socket, &Socket::receivedLock, this, &LockObject::parseData);
}

LockObject::~LockObject()
{
    m_request.setAction(Data::UnwatchAction);
    if (Socket *socket = Socket::instance())
        socket->write(m_request.toVariant());
}

void LockObject::setId(uint id)
{
    if (id == 0 || m_request.parameter(QStringLiteral("id")).toUInt() != 0)
        return;
    m_request.setParameter(QStringLiteral("id"), QVariant(id));
    m_request.setAction(Data::WatchAction);
    if (Socket *socket = Socket::instance())
        socket->write(m_request.toVariant());
}

bool LockObject::tryLock()
{
    m_request.setAction(Data::LockAction);
    Socket *socket = Socket::instance();
    // Without a socket, or with any status but success, the lock counts as not granted.
    return socket && socket->wait(m_request, 1000).status() == Data::StatusSuccess;
}

void LockObject::releaseLock()
{
    m_request.setAction(Data::UnlockAction);
    if (Socket *socket = Socket::instance())
        socket->write(m_request.toVariant());
}

void LockObject::parseData(const Data::Response &response)
{
    // Patient 12 and appointment 12 are different records: the kind must match as well.
    if (response.type() != m_request.type())
        return;
    if (response.parameter(QStringLiteral("id")) != m_request.parameter(QStringLiteral("id")))
        return;
    // Set before the signal, so a slot that reads lockedByOther() sees the new state; any status
    // but StatusLocked clears it.
    m_lockedByOther = response.status() == Data::StatusLocked;
    emit lockStatusChanged(response);
}
