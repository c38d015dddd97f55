#include "devserver/server.h"

#include <malloc.h>

#include "data/records/rights.h"
#include "data/records/setting.h"
#include "data/stream/boundedread.h"
#include "data/stream/fingerprint.h"
#include "data/stream/requesttype.h"
#include "devserver/users.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFutureWatcher>
#include <QUuid>
#include <QtEndian>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

// ---- session ----

ServerSession::ServerSession(DevServer *server, QSslSocket *socket)
    : QObject(server), m_server(server), m_socket(socket), m_id(server->m_nextSession++)
{
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, this, &ServerSession::read);
    connect(socket, &QAbstractSocket::disconnected, this, [this] { m_server->sessionClosed(this); });
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &ServerSession::peerTookAnswers);
    const ServerLimits &limits = server->limits();
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        closeSilent(m_socket->isEncrypted() ? "no login" : "no TLS handshake");
    });
    m_deadline.start(limits.handshakeMs);
    connect(socket, &QSslSocket::encrypted, this, [this] {
        if (m_user.id() == 0)
            m_deadline.start(m_server->limits().loginMs);
    });
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, [this] { closeSilent("stalled within a frame"); });
    applyLimits();
}

ServerSession::~ServerSession() = default;

void ServerSession::setUser(const Data::User &user)
{
    m_user = user;
    if (user.id() != 0)
        m_deadline.stop();
    applyLimits();
}

void ServerSession::applyLimits()
{
    const ServerLimits &limits = m_server->limits();
    const bool signedIn = m_user.id() != 0;
    m_decoder.setLimits(signedIn ? limits.frame : limits.preLoginFrame, signedIn ? limits.image : limits.preLoginImage);
    m_serializer.setImageLimit(m_decoder.imageLimit());
    // Frames are taken from the socket as they arrive, so this bounds only what piles up while a
    // frame is read or a login checked; the plain socket below holds as much again, encrypted.
    m_socket->setReadBufferSize(qMax<qint64>(16 * 1024, qMin<qint64>(m_decoder.frameLimit(), limits.readAhead)));
}

qint64 ServerSession::heldBytes() const
{
    return m_socket->bytesAvailable() + m_decoder.buffered();
}

bool ServerSession::readingPaused() const
{
    // The last record that filled the buffer may have overshot it by a TLS record or less.
    return m_socket->readBufferSize() > 0 && m_socket->bytesAvailable() >= m_socket->readBufferSize() - 16 * 1024;
}

qint64 ServerSession::unsentBytes() const
{
    qint64 parts = 0;
    for (const QByteArray &part : m_parts)
        parts += part.size();
    return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() + parts;
}

bool ServerSession::holdsBack()
{
    const ServerLimits &limits = m_server->limits();
    // A peer that sends and reads nothing would have the answers pile up here.
    if (unsentBytes() > limits.unsentAnswers) {
        m_waitsForPeer = true;
        return true;
    }
    // What it sent before waits for the store, charged: the next frames wait unread.
    return m_heldCharge > limits.heldFrames;
}

void ServerSession::peerTookAnswers()
{
    // Read on once half of what waited has gone, not at every record the peer takes.
    if (m_waitsForPeer && unsentBytes() <= m_server->limits().unsentAnswers / 2) {
        m_waitsForPeer = false;
        read();
    }
}

void ServerSession::noteFrameBoundary()
{
    // The next byte begins a frame of its own, timed from it.
    m_frameTimed = false;
}

void ServerSession::noteHeld()
{
    m_mostHeld = qMax(m_mostHeld, heldBytes());
}

void ServerSession::noteCharged(qint64 charged)
{
    m_server->m_largestCharge = qMax(m_server->m_largestCharge, charged);
}

void ServerSession::closeSilent(const char *why)
{
    qInfo().noquote() << QStringLiteral("closing connection %1: %2").arg(m_id).arg(QLatin1String(why));
    m_socket->abort();
}

namespace {
struct DecodedFrame
{
    QVariant value;
    bool refused = false;
    qint64 charged = 0;
    // A save's fingerprint, taken from its bytes as they came.
    QByteArray fingerprint;
};

DecodedFrame decodeFrame(const QByteArray &payload, quint32 imageLimit, qint64 peakLimit)
{
    Data::Stream::QtSerializer serializer;
    serializer.setImageLimit(imageLimit);
    serializer.setPeakLimit(peakLimit);
    Data::Stream::resetRefusal();
    DecodedFrame decoded;
    const QByteArray image = Data::Stream::expand(payload, imageLimit);
    decoded.value = serializer.readImage(image);
    decoded.refused = Data::Stream::refused();
    decoded.charged = serializer.charged();
    if (decoded.value.userType() == Data::RequestMetaTypeId && isSave(decoded.value.value<Data::Request>().action()))
        decoded.fingerprint = Data::Stream::requestFingerprint(image);
    return decoded;
}

// Images larger than this are expanded and read on a worker thread: one client's 64 MB frame
// takes the serving thread a second, in which no other client would be answered.
constexpr quint32 DecodedOnWorkerBytes = 1024 * 1024;
} // namespace

void ServerSession::holdFrames()
{
    m_held = true;
}

void ServerSession::releaseFrames()
{
    if (!m_held)
        return;
    m_held = false;
    // What came behind the login, in order, as its user (or nobody); another login among it may
    // hold the rest again.
    while (!m_held && !m_behindLogin.isEmpty()) {
        const QPair<QVariant, quint32> kept = m_behindLogin.takeFirst();
        m_behindLoginBytes -= kept.second;
        m_server->handle(this, kept.first);
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    read(); // what arrived meanwhile
}

QByteArray ServerSession::takeFingerprint(const QByteArray &requestId)
{
    const auto found = m_fingerprints.find(requestId);
    if (found == m_fingerprints.end())
        return QByteArray();
    const QByteArray fingerprint = found->takeFirst();
    if (found->isEmpty())
        m_fingerprints.erase(found);
    return fingerprint;
}

bool ServerSession::behindLoginFull() const
{
    // A few frames' worth: what a client sends behind its login is its waiting work and its
    // keep-alives, which are read on so that the link stays alive while a login waits.
    constexpr int MostFrames = 64;
    return m_behindLogin.size() >= MostFrames || m_behindLoginBytes >= m_server->limits().readAhead;
}

void ServerSession::read()
{
    noteHeld();
    // The frames after one being decoded wait for it, so that they are handled in order;
    // meanwhile the socket's bounded buffer fills and the peer waits. Behind a login being
    // checked (or held back by the throttle) they are read on and kept, the keep-alive answered.
    if (m_decoding || (m_held && behindLoginFull()))
        return;
    if (!m_waitingFrame.isEmpty() && !readFrame(std::exchange(m_waitingFrame, QByteArray())))
        return;
    m_waitsToReceive = false;
    QByteArray payload;
    while (!m_decoder.failed()) {
        if (holdsBack())
            return;
        // A session may sign in (and lift its limits) in the middle of what was read.
        if (m_decoder.next(payload)) {
            noteFrameBoundary();
            if (!readFrame(payload) || (m_held && behindLoginFull()))
                return;
            continue;
        }
        // Behind a login being checked only small frames are read on (a keep-alive is a few
        // dozen bytes): a larger one, which the limits before the login might refuse (a save of a
        // client signing in again), is read once the login is decided, as its user's.
        if (m_held && m_decoder.frameLength() == 0 && m_decoder.buffered() == 0) {
            constexpr quint32 SmallImageBytes = 64 * 1024;
            const QByteArray head = m_socket->peek(8);
            if (head.size() < 8)
                break;
            const quint32 length = qFromLittleEndian<quint32>(head.constData());
            if (length > SmallImageBytes
                || (length >= 4 && Data::Stream::statedUncompressedSize(head.constData() + 4) > SmallImageBytes))
                return;
        }
        // Only what the frame being received still needs is taken from the socket: what follows
        // it stays there, in a buffer of bounded size, while the frame is read.
        const qint64 needed = m_decoder.frameLength() != 0 ? qint64(m_decoder.frameLength()) - m_decoder.buffered()
                                                            : 4 - m_decoder.buffered();
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            break;
        // Never more than the socket holds: Qt sizes the array read into by what is asked.
        const qint64 wanted = qMin(qMax<qint64>(1, needed), available);
        // A frame larger than any before login takes its whole length of the process's budget
        // for frames still arriving before its first byte past the header is read, or waits its
        // turn, its bytes in the socket: the frames let in can each be finished, and the others
        // hold nothing meanwhile.
        if (m_receiving == 0 && m_decoder.frameLength() > m_server->limits().preLoginFrame) {
            if (!m_server->takeReceiveBudget(this, m_decoder.frameLength())) {
                m_waitsToReceive = true;
                break;
            }
            m_receiving = m_decoder.frameLength();
        }
        const QByteArray bytes = m_socket->read(wanted);
        if (bytes.isEmpty())
            break;
        if (!m_frameTimed && m_decoder.frameLength() == 0 && m_decoder.buffered() == 0) {
            // Timed from its first byte, not from its last: a peer that sends a byte now and
            // then keeps no frame open for longer.
            m_frameTimed = true;
            m_stall.start(m_server->limits().stallMs);
        }
        m_decoder.feed(bytes);
        noteHeld();
    }
    if (m_decoder.failed()) {
        closeSilent("a frame above the limits");
        return;
    }
    if (m_decoder.frameLength() == 0 && m_decoder.buffered() == 0) {
        m_stall.stop();
        m_frameTimed = false;
    }
}

bool ServerSession::readFrame(const QByteArray &payload)
{
    // What the frame held of the budget for frames arriving comes back once it is read (a frame
    // that waits for the read budget keeps it).
    const qint64 received = std::exchange(m_receiving, 0);
    const quint32 imageLimit = m_serializer.imageLimit();
    const quint32 statedSize = payload.size() > 4 ? Data::Stream::statedUncompressedSize(payload.constData()) : 0;
    // The stated size is what the reader lets the image grow to (it refuses a payload expanding
    // past it), so the frame is allowed a multiple of that.
    const qint64 allowance = m_server->frameReadAllowance(statedSize, imageLimit);
    if (statedSize <= DecodedOnWorkerBytes) {
        const DecodedFrame decoded = decodeFrame(payload, imageLimit, allowance);
        if (received != 0)
            m_server->giveReceiveBudget(received);
        noteCharged(decoded.charged);
        return take(decoded.value, decoded.refused, statedSize, decoded.charged, decoded.fingerprint);
    }
    m_stall.stop(); // the wait is the stand-in's, not the peer's
    m_frameTimed = false;
    if (!m_server->takeReadBudget(this, allowance)) {
        // Unread until others' frames give back what they took; meanwhile this connection's
        // later bytes wait in its bounded socket buffer.
        m_waitingFrame = payload;
        m_receiving = received;
        return false;
    }
    if (received != 0)
        m_server->giveReceiveBudget(received);
    m_decoding = true;
    // Owned by the server, so that the budget comes back when the frame is read even if its
    // connection was gone by then.
    auto *watcher = new QFutureWatcher<DecodedFrame>(m_server);
    QPointer<ServerSession> self(this);
    DevServer *server = m_server;
    connect(watcher, &QFutureWatcher<DecodedFrame>::finished, server, [self, server, watcher, statedSize, allowance] {
        watcher->deleteLater();
        DecodedFrame decoded = watcher->result();
        // The worker's heap keeps the pages of a large image and its variants unless told.
        malloc_trim(0);
        // Read, the frame stays charged what it expanded to, its image and the elements made from
        // it (as a frame held for the store is), until it is handled: a frame of a few kilobytes
        // on the wire may hold a hundred megabytes. Only what its allowance held beyond that
        // comes back now.
        const qint64 expanded = qMin(allowance, decoded.charged + statedSize);
        server->giveReadBudget(allowance - expanded);
        if (!self) {
            server->giveReadBudget(expanded);
            return;
        }
        self->m_decoding = false;
        self->noteCharged(decoded.charged);
        const bool open = self->take(std::exchange(decoded.value, QVariant()), decoded.refused, statedSize, decoded.charged,
                                     decoded.fingerprint);
        server->giveReadBudget(expanded);
        if (open && self)
            self->read(); // what arrived meanwhile, behind the frames that waited for their turn
    });
    watcher->setFuture(QtConcurrent::run(&decodeFrame, payload, imageLimit, allowance));
    return false;
}

bool ServerSession::take(const QVariant &value, bool refused, quint32 imageBytes, qint64 charged, const QByteArray &fingerprint)
{
    if (refused) {
        closeSilent("a frame broke the reader's bounds");
        return false;
    }
    if (value.type() != QVariant::UserType)
        return true;
    if (!fingerprint.isEmpty()) {
        // A peer that never has its saves served must not pile them up.
        if (m_fingerprints.size() > 10000)
            m_fingerprints.clear();
        m_fingerprints[value.value<Data::Request>().hash()].append(fingerprint);
    }
    // Behind a login being checked, what the client sent waits to be handled as its user; only
    // the keep-alive is answered at once, so that the client does not count the link lost.
    const bool ping = value.userType() == Data::RequestMetaTypeId && value.value<Data::Request>().type() == Data::PingType;
    if (m_held && !ping) {
        m_behindLogin.append({value, imageBytes});
        m_behindLoginBytes += imageBytes;
        return true;
    }
    // What reading it took stays charged while it waits for the store.
    m_handledCharge = charged + imageBytes;
    m_server->handle(this, value);
    m_handledCharge = 0;
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void ServerSession::send(const QVariant &value)
{
    sendSerialized(m_serializer.serialize(value));
}

void ServerSession::sendSerialized(const QByteArray &payload)
{
    m_server->writeFrame(this, Data::Stream::encodeFrame(payload));
}

void ServerSession::sendRaw(const QByteArray &bytes)
{
    if (m_trickling)
        m_parts.append(bytes);
    else
        m_socket->write(bytes);
}

void ServerSession::sendInParts(const QByteArray &bytes, int parts)
{
    const int step = (bytes.size() + parts - 1) / parts;
    QList<QByteArray> pieces;
    for (int i = 0; i < parts; ++i)
        pieces.append(bytes.mid(i * step, step));
    m_parts = pieces + m_parts;
    if (!m_trickling) {
        m_trickling = true;
        sendNextPart();
    }
}

void ServerSession::sendNextPart()
{
    if (m_parts.isEmpty()) {
        m_trickling = false;
        return;
    }
    m_socket->write(m_parts.takeFirst());
    m_socket->flush();
    // Writes some milliseconds apart reach the client as separate reads.
    QTimer::singleShot(30, this, &ServerSession::sendNextPart);
}

void ServerSession::cut()
{
    m_socket->abort();
}

// ---- server ----

DevServer::DevServer(Store *store, QObject *parent) : QTcpServer(parent), m_store(store)
{
    m_clock = [] { return QDateTime::currentDateTime(); };
    m_failureClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Guessed names age out on their own, not only when the next failure comes.
    m_failureSweep.setInterval(10000);
    connect(&m_failureSweep, &QTimer::timeout, this, &DevServer::sweepFailures);
    m_failureSweep.start();
    m_delayedRetry.setSingleShot(true);
    m_delayedRetry.setTimerType(Qt::PreciseTimer); // a coarse timer may fire a little early
    connect(&m_delayedRetry, &QTimer::timeout, this, &DevServer::retryDelayedLogins);
    m_storeRetry.setSingleShot(true);
    m_storeRetry.setInterval(100);
    connect(&m_storeRetry, &QTimer::timeout, this, &DevServer::retryWaiting);
    m_uptime.start();
}

DevServer::~DevServer() = default;

bool DevServer::loadCertificate(const QString &certificateFile, const QString &keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    m_certificate = QSslCertificate(&certificate, QSsl::Pem);
    m_key = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
    return !m_certificate.isNull() && !m_key.isNull();
}

void DevServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (!admits(socket->peerAddress())) {
        ++m_refusedConnections;
        qInfo().noquote() << QStringLiteral("connection from %1 refused: too many").arg(socket->peerAddress().toString());
        socket->abort();
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone); // clients are identified by their login
    // Answers and pushes follow one another closely: none waits for the client's acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto *session = new ServerSession(this, socket);
    m_sessions.append(session);
    socket->startServerEncryption();
}

bool DevServer::admits(const QHostAddress &address) const
{
    // Before a login a connection costs what it may hold and a handshake: fewer of those are
    // taken, per address and in all, than of signed-in ones.
    int fromAddress = 0;
    int anonymous = 0;
    int anonymousFromAddress = 0;
    for (const ServerSession *session : m_sessions) {
        const bool same = session->peerAddress().isEqual(address);
        fromAddress += same ? 1 : 0;
        if (session->user().id() == 0) {
            ++anonymous;
            anonymousFromAddress += same ? 1 : 0;
        }
    }
    return m_sessions.size() < m_limits.connections && fromAddress < m_limits.connectionsPerAddress
        && anonymous < m_limits.anonymousConnections && anonymousFromAddress < m_limits.anonymousPerAddress;
}

bool DevServer::takeReceiveBudget(ServerSession *session, qint64 bytes)
{
    // In turn: a connection that waited goes before one that comes after it; a frame alone
    // always comes in.
    const bool first = m_waitingToReceive.isEmpty() || m_waitingToReceive.first() == session;
    if (m_receivingBytes != 0 && (!first || m_receivingBytes + bytes > m_limits.receiveBudget)) {
        if (!m_waitingToReceive.contains(session))
            m_waitingToReceive.append(session);
        return false;
    }
    m_waitingToReceive.removeAll(session);
    m_receivingBytes += bytes;
    m_mostReceiving = qMax(m_mostReceiving, m_receivingBytes);
    return true;
}

void DevServer::giveReceiveBudget(qint64 bytes)
{
    m_receivingBytes -= bytes;
    // The waiting connections are read from the event loop, not inside the one that gave back.
    if (!m_waitingToReceive.isEmpty() && !m_wakeQueued) {
        m_wakeQueued = true;
        QMetaObject::invokeMethod(this, &DevServer::wakeReceivers, Qt::QueuedConnection);
    }
}

void DevServer::wakeReceivers()
{
    m_wakeQueued = false;
    // Each in the order it came; one that cannot have enough takes its place again, in order.
    const QList<QPointer<ServerSession>> waiting = std::exchange(m_waitingToReceive, {});
    for (const QPointer<ServerSession> &session : waiting) {
        if (session)
            session->read();
        else if (session && !m_waitingToReceive.contains(session))
            m_waitingToReceive.append(session);
    }
}

qint64 DevServer::frameReadAllowance(qint64 imageBytes, quint32 imageLimit) const
{
    // The serving thread's share is kept apart; one frame at the image limit fits in the rest.
    const qint64 servingShare = qint64(m_limits.frameReadMultiple) * DecodedOnWorkerBytes;
    const qint64 most = qMax<qint64>(m_limits.smallFrameRead, qMin(2 * qint64(imageLimit), m_limits.readBudget - servingShare));
    return qBound<qint64>(m_limits.smallFrameRead, qint64(m_limits.frameReadMultiple) * imageBytes, most);
}

bool DevServer::takeReadBudget(ServerSession *session, qint64 bytes)
{
    const qint64 servingShare = qint64(m_limits.frameReadMultiple) * DecodedOnWorkerBytes;
    // Those that came first go first, and a frame alone always goes. A connection reads one large
    // frame at a time, and its next only after those that waited meanwhile were woken: one that
    // re-sends waits behind every other connection's waiting frame, each taking its turn.
    const bool first = m_waitingForBudget.isEmpty() || m_waitingForBudget.first() == session;
    // The decoded frames that wait for the store hold what they were charged meanwhile.
    const qint64 taken = m_readOnWorkers + m_heldCharge;
    if (taken != 0 && (!first || taken + bytes > m_limits.readBudget - servingShare)) {
        if (!m_waitingForBudget.contains(session))
            m_waitingForBudget.append(session);
        return false;
    }
    m_waitingForBudget.removeAll(session);
    m_readOnWorkers += bytes;
    // Kept for the tests that look at the order frames were let in, a bounded tail of it.
    m_readGrants.append(session->id());
    if (m_readGrants.size() > 1024)
        m_readGrants.removeFirst();
    m_mostReadAtOnce = qMax(m_mostReadAtOnce, m_readOnWorkers + m_heldCharge + servingShare);
    return true;
}

void DevServer::giveReadBudget(qint64 bytes)
{
    m_readOnWorkers -= bytes;
    m_waitingForBudget.removeAll(nullptr);
    // The first waiting frame may fit now, and those behind it after it; each that does not fit
    // keeps its place.
    while (!m_waitingForBudget.isEmpty()) {
        const QPointer<ServerSession> next = m_waitingForBudget.first();
        if (!next) {
            m_waitingForBudget.removeFirst();
            continue;
        }
        const qint64 before = m_readOnWorkers;
        next->read();
        if (m_readOnWorkers == before && !m_waitingForBudget.isEmpty() && m_waitingForBudget.first() == next)
            break;
    }
}

void DevServer::sessionClosed(ServerSession *session)
{
    m_waitingForBudget.removeAll(session);
    m_waitingToReceive.removeAll(session);
    if (const qint64 received = std::exchange(session->m_receiving, 0))
        giveReceiveBudget(received);
    for (const Waiting &held : m_waiting.value(session))
        m_heldCharge -= held.charge;
    session->m_heldCharge = 0;
    m_sessions.removeAll(session);
    m_loginQueues.remove(session);
    // What a connection's frames cost goes back to the system with it, not only to the heap.
    QTimer::singleShot(0, this, [] { malloc_trim(0); });
    for (QList<WaitingCheck> *waiting : {&m_waitingChecks, &m_delayedLogins}) {
        for (int i = waiting->size() - 1; i >= 0; --i) {
            if (waiting->at(i).session == session)
                waiting->removeAt(i);
        }
    }
    m_waiting.remove(session);
    for (auto it = m_locks.begin(); it != m_locks.end(); ++it) {
        it->watchers.remove(session);
        if (it->holder == session)
            it->holder = nullptr;
    }
    session->deleteLater();
}

void DevServer::setHandler(int type, const Handler &handler, const Access &access)
{
    if (m_handlers.contains(type) && !m_handedOver.remove(type)) {
        qWarning() << "request type" << type << "has a handler already";
        m_installFaults << QStringLiteral("request %1").arg(type);
    }
    m_handlers.insert(type, handler);
    // A feature that takes a handler over says what both write.
    m_access.insert(type, access);
}

QStringList DevServer::installFaults() const
{
    QStringList faults = m_installFaults;
    QList<int> unsaid;
    for (auto it = m_access.cbegin(); it != m_access.cend(); ++it) {
        if (!it->isSaid())
            unsaid << it.key();
    }
    std::sort(unsaid.begin(), unsaid.end());
    for (int type : qAsConst(unsaid))
        faults << QStringLiteral("request %1 says not whether it writes").arg(type);
    QList<int> unnamed;
    for (auto it = m_pushHandlers.cbegin(); it != m_pushHandlers.cend(); ++it) {
        if (m_pushRecords.value(it.key()).isNone())
            unnamed << it.key();
    }
    std::sort(unnamed.begin(), unnamed.end());
    for (int type : qAsConst(unnamed))
        faults << QStringLiteral("push %1 names not its record").arg(type);
    return faults;
}

DevServer::Handler DevServer::takeOver(int type)
{
    if (m_handlers.contains(type))
        m_handedOver.insert(type);
    return m_handlers.value(type);
}

void DevServer::setPushHandler(int type, const PushHandler &handler, const CarriedRecord &record, Pushers pushers)
{
    setPushHandler(type, handler, pushers);
    m_pushRecords.insert(type, record);
}

void DevServer::setPushHandler(int type, const PushHandler &handler, Pushers pushers)
{
    if (m_pushHandlers.contains(type) && !m_pushesHandedOver.remove(type)) {
        qWarning() << "pushed records of type" << type << "have a handler already";
        m_installFaults << QStringLiteral("push %1").arg(type);
    }
    m_pushHandlers.insert(type, handler);
    m_pushers.insert(type, pushers);
}

DevServer::PushHandler DevServer::takeOverPush(int type)
{
    if (m_pushHandlers.contains(type))
        m_pushesHandedOver.insert(type);
    return m_pushHandlers.value(type);
}

QList<QVariant> DevServer::received() const
{
    QMutexLocker lock(&m_receivedMutex);
    return m_received;
}

void DevServer::clearReceived()
{
    QMutexLocker lock(&m_receivedMutex);
    m_received.clear();
}

void DevServer::push(const QVariant &value)
{
    for (ServerSession *session : qAsConst(m_sessions))
        session->send(value);
}

void DevServer::pushToOthers(ServerSession *from, const QVariant &value)
{
    for (ServerSession *session : qAsConst(m_sessions)) {
        if (session != from && session->user().id() != 0)
            session->send(value);
    }
}

bool DevServer::isLockedByOther(int kind, quint32 id, const ServerSession *session) const
{
    return m_locks.value(qMakePair(kind, id)).heldByOther(session);
}

void DevServer::pushRaw(const QByteArray &bytes)
{
    for (ServerSession *session : qAsConst(m_sessions))
        session->sendRaw(bytes);
}

void DevServer::cutConnections()
{
    const QList<ServerSession *> sessions = m_sessions;
    for (ServerSession *session : sessions)
        session->cut();
}

void DevServer::writeFrame(ServerSession *session, const QByteArray &frame)
{
    if (m_turn.open) {
        m_turn.outbox.append(qMakePair(QPointer<ServerSession>(session), frame));
        return;
    }
    if (m_mergeCount > 0) {
        m_merged += frame;
        if (--m_mergeCount == 0) {
            session->sendRaw(m_merged);
            m_merged.clear();
        }
        return;
    }
    if (m_splitParts > 1) {
        session->sendInParts(frame, m_splitParts);
        m_splitParts = 0;
        return;
    }
    session->sendRaw(frame);
}

void DevServer::handle(ServerSession *session, const QVariant &value)
{
    if (m_recording) {
        QMutexLocker lock(&m_receivedMutex);
        m_received.append(value);
    }
    if (value.userType() == Data::RequestMetaTypeId) {
        const Data::Request request = value.value<Data::Request>();
        // A client's diagnostics are its own log lines. Inside a test the stand-in shares the
        // client's process, whose log goes to the server as diagnostics: a logged arrival
        // would come back as another diagnostic, without end. The link's keep-alive pings come
        // every quiet second and tell nothing.
        if (request.type() != Data::SystemDiagnosticType && request.type() != Data::PingType)
            qInfo().noquote() << QStringLiteral("request %1 action %2 id %3")
                                     .arg(Data::requestTypeName(request.type()))
                                     .arg(request.action())
                                     .arg(QString::fromLatin1(request.hash().toBase64()));
        if (m_held.contains(request.type())) {
            // Never served: its fingerprint must not be taken for a later request's.
            session->takeFingerprint(request.hash());
            return;
        }
        const int delayMs = m_delays.value(request.type(), 0);
        if (delayMs > 0) {
            QPointer<ServerSession> guard(session);
            QTimer::singleShot(delayMs, this, [this, guard, value] {
                if (guard)
                    takeInOrder(guard, value);
            });
            return;
        }
    } else if (value.userType() == Data::ResponseMetaTypeId) {
        const Data::Response pushed = value.value<Data::Response>();
        qInfo().noquote() << QStringLiteral("record %1 action %2").arg(Data::requestTypeName(pushed.type())).arg(pushed.action());
    }
    takeInOrder(session, value);
}

// A connection's requests and records are handled in the order they came: behind one that waits
// for the store the rest wait too. A ping does not: it needs no store, and its answer tells the
// client that the server is there while its save waits.
void DevServer::takeInOrder(ServerSession *session, const QVariant &value)
{
    const bool ping = value.userType() == Data::RequestMetaTypeId && value.value<Data::Request>().type() == Data::PingType;
    // A frame that waits stays charged what reading it took, in the session and in the read
    // budget, until it is handled: its connection reads no further past ServerLimits::heldFrames.
    const qint64 charge = session->m_handledCharge;
    const auto waiting = m_waiting.find(session);
    if (waiting != m_waiting.end() && !ping) {
        waiting->append({value, m_uptime.elapsed(), charge});
        session->m_heldCharge += charge;
        m_heldCharge += charge;
        return;
    }
    if (process(session, value))
        return;
    m_waiting[session].append({value, m_uptime.elapsed(), charge});
    session->m_heldCharge += charge;
    m_heldCharge += charge;
    if (!m_storeRetry.isActive())
        m_storeRetry.start();
}

// Another connection's lock on the store is not waited for on the serving thread, where every
// client would wait with it (SQLite's own wait blocks the thread): the requests that met it are
// tried again from the event loop every tenth of a second, and refused once the store's time-out
// has passed. Nothing of them was done when they met the lock, so a second try stores nothing
// twice. This keeps the handlers, their sessions and the store on the one thread; moving the
// store's work to a thread of its own would move every handler with it.
void DevServer::retryWaiting()
{
    const QList<ServerSession *> sessions = m_waiting.keys();
    for (ServerSession *session : sessions) {
        while (m_waiting.contains(session) && !m_waiting[session].isEmpty()) {
            const Waiting first = m_waiting[session].first();
            if (!process(session, first.value)) {
                if (m_uptime.elapsed() - first.since < m_limits.storeBusyMs)
                    break;
                qWarning() << "The store stayed locked; a request of connection" << session->id() << "is refused";
                if (first.value.userType() == Data::RequestMetaTypeId) {
                    const Data::Request refused = first.value.value<Data::Request>();
                    session->takeFingerprint(refused.hash());
                    answer(session, refusal(refused, QStringLiteral("Andmebaas on hõivatud")));
                }
            }
            // The session may have closed meanwhile, its queue with it.
            if (m_waiting.contains(session) && !m_waiting[session].isEmpty()) {
                const qint64 charge = m_waiting[session].takeFirst().charge;
                session->m_heldCharge -= charge;
                m_heldCharge -= charge;
            }
        }
        if (m_waiting.contains(session) && m_waiting[session].isEmpty()) {
            m_waiting.remove(session);
            // What it sent meanwhile waited in its socket.
            QPointer<ServerSession> guard(session);
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->read();
            });
        }
    }
    if (!m_waiting.isEmpty())
        m_storeRetry.start();
}

bool DevServer::process(ServerSession *session, const QVariant &value)
{
    int type = -1;
    if (value.userType() == Data::RequestMetaTypeId) {
        const Data::Request request = value.value<Data::Request>();
        if (!handleRequest(session, request))
            return false;
        type = request.type();
    } else if (value.userType() == Data::ResponseMetaTypeId) {
        const Data::Response pushed = value.value<Data::Response>();
        // A record pushed before login changes nothing: the server knows no one to credit it to.
        if (session->user().id() != 0) {
            if (const PushHandler handler = m_pushHandlers.value(pushed.type())) {
                if (writesNothing(session) && pushersOf(pushed.type()) != Pushers::Everyone) {
                    qInfo().noquote() << QStringLiteral("record %1 of user %2 without a level refused")
                                             .arg(Data::requestTypeName(pushed.type()))
                                             .arg(session->user().id());
                    if (const PushHandler refused = m_pushRefusals.value(pushed.type()))
                        inReadTurn([&] { refused(session, pushed); });
                } else if (!inTurn([&] { handler(session, pushed); }, session, nullptr)) {
                    return false;
                }
            }
        }
    } else if (session->user().id() != 0) {
        if (const ValueHandler handler = m_valueHandlers.value(value.userType())) {
            if (m_valueUses.value(value.userType()) == ValueUse::Reads) {
                inReadTurn([&] { handler(session, value); });
            } else if (writesNothing(session)) {
                qInfo().noquote() << QStringLiteral("a %1 of user %2 without a level refused")
                                         .arg(QLatin1String(value.typeName()))
                                         .arg(session->user().id());
            } else if (!inTurn([&] { handler(session, value); }, session, nullptr)) {
                return false;
            }
        }
    }
    emit requestHandled(type);
    return true;
}

bool DevServer::inTurn(const std::function<void()> &work, ServerSession *session, const Data::Request *request)
{
    if (m_turn.open) { // a handler that hands its request on
        work();
        return true;
    }
    switch (m_store->beginTurn()) {
    case Store::Turn::Busy:
        return false;
    case Store::Turn::Unwritable:
        work();
        return true;
    case Store::Turn::Begun:
        break;
    }
    QPointer<ServerSession> guard(session);
    m_turn.open = true;
    work();
    const Turn turn = m_turn;
    m_turn = Turn();
    if (m_store->endTurn(!turn.failed)) {
        for (const auto &frame : turn.outbox) {
            if (frame.first)
                writeFrame(frame.first, frame.second);
        }
        return true;
    }
    // Nothing of it was kept: no answer or push of it goes out, and the request is refused.
    if (request && guard)
        answer(guard, refusal(*request, QStringLiteral("Andmete salvestamine ebaõnnestus")));
    return true;
}

void DevServer::answer(ServerSession *session, const Data::Response &response)
{
    // A kept answer was made when asked, as any other: a save's is remembered all the same, so
    // that the save sent again under its id is answered from it, not stored a second time.
    const bool keep = m_keepNext.remove(response.type());
    if (isSave(response.action()) && session->user().id() != 0 && !response.hash().isEmpty()) {
        const QByteArray content = m_saveContents.take(qMakePair(session->user().id(), response.hash()));
        if (response.status() == Data::StatusSuccess && !content.isEmpty()) {
            const QByteArray payload = Data::Stream::QtSerializer().serialize(response.toVariant());
            // Written in the save's own transaction: a save kept without it would be stored
            // again when the client sends it once more. When it cannot be written the save is
            // dropped with it.
            if (!m_store->rememberAnswer(session->user().id(), response.hash() + content, payload) && m_turn.open)
                m_turn.failed = true;
            if (keep)
                m_kept.append({QPointer<ServerSession>(session), response});
            else
                session->sendSerialized(payload);
            return;
        }
    }
    if (keep) {
        m_kept.append({QPointer<ServerSession>(session), response});
        return;
    }
    session->send(response.toVariant());
}

void DevServer::sendKeptAnswers()
{
    const auto kept = std::exchange(m_kept, {});
    for (const auto &answer : kept) {
        if (answer.first)
            answer.first->send(answer.second.toVariant());
    }
}

// What a client sends before it has signed in, or to sign in: its version and log lines, the
// keep-alive, the login itself with the database choice's session renewal, and the Mobile-ID and
// Smart-ID steps of the login window (their handlers check sign-in for the signing steps).
// What a save stores, without its id and time stamp: a request id sent again with other
// content is another save, never answered with the first one's answer. Told by the request's
// bytes as they came, which are the same in every process of the stand-in; a request that never
// came as bytes, by those it would go out as.
static QByteArray saveContent(ServerSession *session, const Data::Request &request)
{
    const QByteArray received = session->takeFingerprint(request.hash());
    return received.isEmpty() ? Data::Stream::requestFingerprint(request) : received;
}

static bool answeredBeforeLogin(int type)
{
    switch (type) {
    case Data::UserLoginType:
    case Data::VersionType:
    case Data::PingType:
    case Data::LogMessageType:
    case Data::SystemDiagnosticType:
    case Data::AuthSessionType:
    case Data::MobileType:
    case Data::SmartIDType:
        return true;
    default:
        return false;
    }
}

static bool isLockRequest(const Data::Request &request)
{
    return (request.type() == Data::AppointType || request.type() == Data::PatientType || request.type() == Data::BillType)
        && request.action() >= Data::LockAction && request.action() <= Data::UnwatchAction;
}

bool DevServer::handleRequest(ServerSession *session, const Data::Request &request)
{
    // Every other request needs a signed-in user; handlers check only rights, levels and ownership.
    if (session->user().id() == 0 && !answeredBeforeLogin(request.type())) {
        session->takeFingerprint(request.hash());
        answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
        return true;
    }
    // Canned answers, the locks and the server's own answers need no store, and nor does what
    // is answered before login. A save a handler does not answer takes the write lock all the
    // same, its answer remembered.
    const bool handled = !m_canned.contains(request.type()) && !isLockRequest(request) && m_handlers.contains(request.type());
    if (session->user().id() == 0 || !(handled || isSave(request.action()))) {
        serveRequest(session, request, false);
        return true;
    }
    if (handled) {
        // The handler table says whether the request writes; a handler that does not say is
        // taken to write.
        const Access access = m_access.value(request.type());
        if (access.isSaid() && !access.writes(request)) {
            // It does not queue for the write lock: it reads on while another connection, or
            // another process, writes.
            inReadTurn([&] { serveRequest(session, request, false); });
            return true;
        }
        // The one rule for a user with no level, before any handler runs: he writes nothing but
        // what is every signed-in user's own.
        if (writesNothing(session) && !(access.isSaid() && access.forEveryone(request))) {
            qInfo().noquote() << QStringLiteral("request %1 action %2 of user %3 without a level refused")
                                     .arg(Data::requestTypeName(request.type()))
                                     .arg(request.action())
                                     .arg(session->user().id());
            session->takeFingerprint(request.hash());
            answer(session, access.refusalOf(request));
            return true;
        }
    }
    return inTurn([&] { serveRequest(session, request, true); }, session, &request);
}

void DevServer::inReadTurn(const std::function<void()> &work)
{
    // A handler that hands its request on to another is inside the first one's transaction.
    if (m_turn.open) {
        work();
        return;
    }
    const bool inTransaction = m_store->beginReadTurn();
    work();
    if (inTransaction)
        m_store->endReadTurn();
}

bool DevServer::writesNothing(const ServerSession *session)
{
    return Data::Rights::writesNothing(Data::Rights::writerOf(session->user()));
}

void DevServer::serveRequest(ServerSession *session, const Data::Request &request, bool writes)
{
    if (!writes && isSave(request.action()))
        session->takeFingerprint(request.hash());
    if (writes && isSave(request.action()) && session->user().id() != 0) {
        const QByteArray content = saveContent(session, request);
        const QByteArray remembered = m_store->rememberedAnswer(session->user().id(), request.hash() + content);
        if (!remembered.isEmpty()) {
            Data::Stream::QtSerializer serializer;
            session->send(serializer.deserialize(remembered));
            return;
        }
        // Saves some handler never answers must not pile up.
        if (m_saveContents.size() > 10000)
            m_saveContents.clear();
        m_saveContents.insert(qMakePair(session->user().id(), request.hash()), content);
    }
    Data::Response response(request);
    response.setStatus(Data::StatusSuccess);
    if (m_canned.contains(request.type())) {
        response.setData(m_canned.value(request.type()));
        answer(session, response);
        return;
    }
    // The locks of appointments, patients and bills are the server's own, whoever saves the records.
    if (isLockRequest(request)) {
        handleLock(session, request);
        return;
    }
    if (const Handler handler = m_handlers.value(request.type())) {
        handler(session, request);
        return;
    }
    switch (request.type()) {
    case Data::UserLoginType:
        login(session, request);
        return;
    case Data::PingType:
        response.setTimestamp(m_clock());
        break;
    case Data::LogMessageType:
        break;
    case Data::AuthSessionType:
        if (request.parameter(QStringLiteral("task")).toString() != QLatin1String("renew")) {
            response.setStatus(Data::StatusFailed);
            break;
        }
        response.setParameter(QStringLiteral("sessionId"), QUuid::createUuid().toRfc4122());
        break;
    case Data::SetClinicType:
        response.setParameter(QStringLiteral("id"), request.parameter(QStringLiteral("id")).toUInt());
        break;
    case Data::SettingListType:
        response.setData(QVariant::fromValue(Data::SettingList()));
        break;
    case Data::AppointType:
    case Data::PatientType:
        if (request.action() >= Data::LockAction && request.action() <= Data::UnwatchAction) {
            handleLock(session, request);
            return;
        }
        response.setStatus(Data::StatusFailed);
        break;
    default:
        response.setStatus(Data::StatusFailed);
        response.setParameter(QStringLiteral("cause"), QStringLiteral("Tundmatu päring"));
        break;
    }
    answer(session, response);
}

// Failures are kept by a digest of the name: its size is fixed, whatever was sent.
static QByteArray nameFailureKey(const QString &name)
{
    return QCryptographicHash::hash(name.toLower().toUtf8(), QCryptographicHash::Sha256).left(16);
}

static QByteArray addressFailureKey(const QHostAddress &address)
{
    return QByteArray("@") + address.toString().toLatin1();
}

// No user name of the store is anywhere near this long.
constexpr int MaxUserNameLength = 256;

void DevServer::login(ServerSession *session, const Data::Request &request)
{
    if (m_loginScript) {
        Data::Response response = m_loginScript(request);
        response.setHash(request.hash());
        response.setType(Data::UserLoginType);
        const Data::User user = response.data().value<Data::User>();
        if (user.id() != 0)
            session->setUser(user);
        answer(session, response);
        return;
    }
    const int authType = request.parameter(QStringLiteral("authType")).toInt();
    if (authType != 1) {
        Data::User user;
        QString cause = QStringLiteral("Sisselogimise viis ei ole lubatud");
        if (const LoginMethod method = m_loginMethods.value(authType))
            user = method(session, request, &cause);
        finishLogin(session, request, user, cause);
        return;
    }
    // A name longer than any the store holds is refused unchecked and kept by nobody.
    if (request.parameter(QStringLiteral("user")).toString().size() > MaxUserNameLength) {
        countFailure(nameFailureKey(request.parameter(QStringLiteral("user")).toString()),
                     addressFailureKey(session->peerAddress()));
        finishLogin(session, request, Data::User(), QStringLiteral("Vale kasutajanimi või parool"));
        return;
    }
    // A connection's guesses are taken one at a time, so that each failure is counted (and may
    // throttle the name) before the next is checked; a few wait, the rest are refused unchecked.
    LoginQueue &queue = m_loginQueues[session];
    if (queue.busy) {
        constexpr int MaxWaitingLogins = 4;
        if (queue.waiting.size() < MaxWaitingLogins)
            queue.waiting.append(request);
        else
            finishLogin(session, request, Data::User(), QStringLiteral("Vale kasutajanimi või parool"));
        return;
    }
    queue.busy = true;
    checkPassword(session, request);
}

void DevServer::checkPassword(ServerSession *session, const Data::Request &request)
{
    const QString name = request.parameter(QStringLiteral("user")).toString();
    const QByteArray nameKey = nameFailureKey(name);
    const QByteArray addressKey = addressFailureKey(session->peerAddress());
    // A throttled name or address is not checked at all until its delay has passed, the right
    // password included: the delay bounds the guesses, not only their answers. A name guessed too
    // often is refused, saying for how long; a login from an address that guessed too often (a
    // clinic's desks share one) waits, told so, and is checked once the address's delay is over,
    // so that a colleague's right password is taken whatever names were guessed beside it.
    const qint64 now = m_failureClock();
    const qint64 nameBlocked = m_failures.value(nameKey).blockedUntil - now;
    if (nameBlocked > 0) {
        refuseThrottled(session, request, nameBlocked);
        return;
    }
    const qint64 addressBlocked = m_failures.value(addressKey).blockedUntil - now;
    if (addressBlocked > 0) {
        delayLogin(session, request, nameKey, addressKey, addressBlocked);
        return;
    }
    // Guesses of one name sent over many connections at once are checked one after another, so
    // that each failure is counted (and may throttle the name) before the next check starts.
    if (m_namesChecked.contains(nameKey) || m_addressChecks.value(addressKey) >= m_limits.addressChecksInFlight) {
        session->holdFrames();
        m_waitingChecks.append({session, request, nameKey, addressKey});
        return;
    }
    // The login window sends "<clinic code>-<user name>"; the stand-in has one firm, whose code
    // is DemoClinicCode, and a user may leave the code empty. One name is checked, with one slow
    // hash whether it exists or not, on a worker thread so that other clients are served meanwhile.
    Store::Credentials credentials = m_store->credentials(name);
    const int dash = name.indexOf(QLatin1Char('-'));
    if (!credentials.found && dash >= 0) {
        const QString code = name.left(dash);
        if (code.isEmpty() || code.compare(DemoClinicCode, Qt::CaseInsensitive) == 0)
            credentials = m_store->credentials(name.mid(dash + 1));
    }
    const QByteArray password = request.parameter(QStringLiteral("pass")).toByteArray();
    ++m_passwordChecks;
    // The check counts as a failure from its start; its success takes that back.
    const qint64 counted = countFailure(nameKey, addressKey);
    m_namesChecked.insert(nameKey);
    ++m_addressChecks[addressKey];
    // A client that lost its link signs in again and sends its waiting work at once, behind the
    // login: read before the check ends, that work would be refused as not signed in, and a large
    // save would break the anonymous limits and close the connection.
    session->holdFrames();
    // Owned by the server, not the connection: a peer that leaves during the check still frees
    // its name's and address's turn.
    auto *watcher = new QFutureWatcher<Data::User>(this);
    QPointer<ServerSession> guard(session);
    connect(watcher, &QFutureWatcher<Data::User>::finished, this,
            [this, watcher, guard, request, nameKey, addressKey, counted] {
                watcher->deleteLater();
                m_namesChecked.remove(nameKey);
                if (--m_addressChecks[addressKey] <= 0)
                    m_addressChecks.remove(addressKey);
                answerPasswordLogin(guard, request, watcher->result(), nameKey, addressKey, counted);
                if (guard)
                    guard->releaseFrames();
                startWaitingChecks();
            });
    watcher->setFuture(QtConcurrent::run(&Store::verify, credentials, password));
}

// A login the throttle refuses or holds back is told so, with the seconds left: the login
// window shows them. The cause is the one the client knows for too many failed logins.
static Data::Response throttledAnswer(const Data::Request &request, qint64 remainingMs, bool delayed)
{
    Data::Response response(request);
    response.setParameters({});
    response.setStatus(Data::StatusFailed);
    response.setParameter(QStringLiteral("cause"), QStringLiteral("authFailLimitExceeded"));
    response.setParameter(QStringLiteral("retryAfter"), int((remainingMs + 999) / 1000));
    if (delayed)
        response.setParameter(QStringLiteral("delayed"), true);
    return response;
}

void DevServer::refuseThrottled(ServerSession *session, const Data::Request &request, qint64 remainingMs)
{
    // Answered at once: nothing was checked, so asking again before the delay is over gains
    // nothing, and the user learns how long to wait instead of waiting to learn it.
    answer(session, throttledAnswer(request, remainingMs, false));
    session->releaseFrames();
    loginDone(session);
}

void DevServer::delayLogin(ServerSession *session, const Data::Request &request, const QByteArray &nameKey,
                           const QByteArray &addressKey, qint64 remainingMs)
{
    // What the client sent behind its login waits with it, as it does for a check.
    session->holdFrames();
    answer(session, throttledAnswer(request, remainingMs, true));
    m_delayedLogins.append({session, request, nameKey, addressKey});
    if (!m_delayedRetry.isActive() || m_delayedRetry.remainingTime() > remainingMs)
        m_delayedRetry.start(int(qBound<qint64>(1, remainingMs, m_limits.maxFailureDelayMs)));
}

void DevServer::retryDelayedLogins()
{
    const qint64 now = m_failureClock();
    qint64 next = -1;
    const QList<WaitingCheck> delayed = std::exchange(m_delayedLogins, {});
    for (const WaitingCheck &login : delayed) {
        if (!login.session)
            continue;
        const qint64 left = m_failures.value(login.addressKey).blockedUntil - now;
        if (left > 0) {
            m_delayedLogins.append(login);
            next = next < 0 ? left : qMin(next, left);
            continue;
        }
        // Checked in the order they came; one may throttle the address again for the rest, who
        // are then told their new wait.
        checkPassword(login.session, login.request);
    }
    // The failure clock need not be the timer's (a test moves it on): looked at again after the
    // time it said, and again until it has passed.
    if (next > 0 && !m_delayedRetry.isActive())
        m_delayedRetry.start(int(qBound<qint64>(1, next, m_limits.maxFailureDelayMs)));
}

void DevServer::startWaitingChecks()
{
    for (int i = 0; i < m_waitingChecks.size();) {
        const WaitingCheck waiting = m_waitingChecks.at(i);
        if (!waiting.session) {
            m_waitingChecks.removeAt(i);
            continue;
        }
        if (m_namesChecked.contains(waiting.nameKey)
            || m_addressChecks.value(waiting.addressKey) >= m_limits.addressChecksInFlight) {
            ++i;
            continue;
        }
        m_waitingChecks.removeAt(i);
        // Throttled meanwhile or checked now; either may bring the connection's next login in.
        checkPassword(waiting.session, waiting.request);
        i = 0;
    }
}

void DevServer::loginDone(ServerSession *session)
{
    auto queue = m_loginQueues.find(session);
    if (queue == m_loginQueues.end())
        return;
    queue->busy = false;
    if (!queue->waiting.isEmpty())
        login(session, queue->waiting.takeFirst());
}

void DevServer::answerPasswordLogin(ServerSession *session, const Data::Request &request, const Data::User &user,
                                    const QByteArray &nameKey, const QByteArray &addressKey, qint64 counted)
{
    if (user.id() != 0) {
        uncountFailure(nameKey, addressKey, counted);
        if (session) {
            finishLogin(session, request, user, QString());
            loginDone(session);
        }
        return;
    }
    // Guessing is slowed per user name and per address, each by its own failures: past its free
    // failures the name (or address) is checked again only once its delay has passed. A name is
    // never blocked for its address's failures: its user's right password is delayed, not refused.
    const qint64 now = m_failureClock();
    const QPair<QByteArray, int> keys[] = {{nameKey, m_limits.failuresBeforeDelay},
                                           {addressKey, m_limits.addressFailuresBeforeDelay}};
    for (const auto &key : keys) {
        const int delayMs = failureDelay(key.first, key.second);
        if (delayMs > 0 && m_failures.contains(key.first))
            m_failures[key.first].blockedUntil = qMax(m_failures[key.first].blockedUntil, now + delayMs);
    }
    if (session) {
        finishLogin(session, request, Data::User(), QStringLiteral("Vale kasutajanimi või parool"));
        loginDone(session);
    }
}

qint64 DevServer::countFailure(const QByteArray &nameKey, const QByteArray &addressKey)
{
    const qint64 now = m_failureClock();
    for (const QByteArray &key : {nameKey, addressKey}) {
        QList<qint64> &times = m_failures[key].times;
        times.append(now);
        while (!times.isEmpty() && times.first() < now - 60000)
            times.removeFirst();
    }
    return now;
}

void DevServer::uncountFailure(const QByteArray &nameKey, const QByteArray &addressKey, qint64 counted)
{
    for (const QByteArray &key : {nameKey, addressKey}) {
        auto found = m_failures.find(key);
        if (found != m_failures.end())
            found->times.removeOne(counted);
    }
}

void DevServer::sweepFailures()
{
    // Keys whose failures have aged out and whose delay has passed are dropped, so that guessed
    // names do not pile up.
    const qint64 now = m_failureClock();
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if ((it->times.isEmpty() || it->times.last() < now - 60000) && it->blockedUntil <= now)
            it = m_failures.erase(it);
        else
            ++it;
    }
    m_failures.squeeze();
}

// The delay that the failures counted now of a name or an address call for: none until its free
// ones are used up, then the base delay, doubled for each failure beyond.
int DevServer::failureDelay(const QByteArray &key, int freeFailures) const
{
    const int over = m_failures.value(key).times.size() - freeFailures + 1;
    if (over <= 0)
        return 0;
    const qint64 delay = qint64(m_limits.failureDelayMs) << qMin(over - 1, 20);
    return int(qMin<qint64>(delay, m_limits.maxFailureDelayMs));
}

void DevServer::finishLogin(ServerSession *session, const Data::Request &request, const Data::User &user,
                            const QString &cause)
{
    Data::Response response(request);
    response.setParameters({});
    if (user.id() == 0) {
        response.setStatus(Data::StatusFailed);
        response.setParameter(QStringLiteral("cause"), cause);
        answer(session, response);
        return;
    }
    // The firm's IP rules for this user and way of signing in.
    QHostAddress peer = session->peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    const QString address = mapped ? QHostAddress(v4).toString() : peer.toString();
    int method = request.parameter(QStringLiteral("authType")).toInt();
    if (method == 0)
        method = Data::PasswordAuthMethod;
    if (store() && !Data::Rights::mayLogInFrom(storedIpRules(*store()), user.ssid(), method, address)) {
        qInfo().noquote() << QStringLiteral("login of user %1 refused from %2 by the IP rules").arg(user.id()).arg(address);
        response.setStatus(Data::StatusFailed);
        // The cause the client names in its own words ("Lubamatu IP-aadress", with its warning box).
        response.setParameter(QStringLiteral("cause"), QStringLiteral("ipNotAllowed"));
        answer(session, response);
        return;
    }
    session->setUser(user);
    QVariantMap described = request.parameters();
    for (const char *secret : {"pass", "sign", "cert"})
        described.remove(QLatin1String(secret));
    session->setLoginParameters(described);
    response.setStatus(Data::StatusSuccess);
    response.setData(QVariant::fromValue(user));
    if (!m_databases.isEmpty())
        response.setParameter(QStringLiteral("db"), m_databases);
    answer(session, response);
}

void DevServer::handleLock(ServerSession *session, const Data::Request &request)
{
    const quint32 id = request.parameter(QStringLiteral("id")).toUInt();
    Lock &lock = m_locks[qMakePair(request.type(), id)];
    Data::Response response(request);
    response.setStatus(Data::StatusSuccess);
    bool changed = false;
    switch (request.action()) {
    case Data::WatchAction:
        lock.watchers.insert(session);
        return;
    case Data::LockAction:
        if (lock.heldByOther(session)) {
            response.setStatus(Data::StatusLocked);
        } else {
            lock.holder = session;
            changed = true;
        }
        answer(session, response);
        break;
    case Data::UnlockAction:
        if (lock.holder == session) {
            lock.holder = nullptr;
            changed = true;
        }
        break;
    case Data::UnwatchAction:
        lock.watchers.remove(session);
        if (lock.holder == session) {
            lock.holder = nullptr;
            changed = true;
        }
        break;
    }
    if (changed)
        announceLock(request.type(), id, request.action(), session);
}

void DevServer::setForeignLock(int kind, quint32 id, bool locked)
{
    Lock &lock = m_locks[qMakePair(kind, id)];
    lock.heldElsewhere = locked;
    lock.holder = nullptr;
    announceLock(kind, id, locked ? Data::LockAction : Data::UnlockAction, nullptr);
}

void DevServer::announceLock(int kind, quint32 id, int action, ServerSession *except)
{
    const Lock lock = m_locks.value(qMakePair(kind, id));
    // Every other watcher learns whether somebody else holds the record now.
    for (ServerSession *watcher : lock.watchers) {
        if (watcher == except)
            continue;
        Data::Response push(kind);
        push.setAction(action);
        push.setParameter(QStringLiteral("id"), id);
        push.setStatus(lock.heldByOther(watcher) ? Data::StatusLocked : Data::StatusSuccess);
        answer(watcher, push);
    }
}

bool isSave(int action)
{
    return action == Data::ChangeAction || action == Data::DeleteAction || action == Data::AddAction;
}

Data::Response answerTo(const Data::Request &request, int status)
{
    Data::Response response(request);
    response.setParameters({});
    response.setStatus(status);
    return response;
}

Data::Response answerTo(const Data::Request &request, int status, const QVariant &data)
{
    Data::Response response = answerTo(request, status);
    if (data.isValid())
        response.setData(data);
    return response;
}

Data::Response refusal(const Data::Request &request, const QString &error)
{
    Data::Response response = answerTo(request, Data::StatusFailed);
    response.setParameter(QStringLiteral("error"), error);
    return response;
}
