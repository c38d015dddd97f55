/*
 * Makes one process per key the first instance and lets later starts find it, greet it over a
 * local socket and then exit or run on as numbered extras. The constructor derives the key,
 * creates or attaches the shared block of that name, and touches the block only under the memory's
 * lock. The same key names the socket on which the first instance listens and turns incoming
 * hellos and data into signals. Whoever changes the block must renew its checksum before
 * unlocking, or the next start waits on it and finally resets it.
 */
#include "client/lib/singleapplication/singleapplication_p.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int BlockSize = int(sizeof(InstanceBlock));
constexpr int InconsistentLimitMs = 5000;

} // namespace

// ---- the private part ----

SingleApplicationPrivate::SingleApplicationPrivate(SingleApplication *q, SingleApplication::Mode options)
    : q(q), options(options)
{
}

// Only an instance with a server clears the first-instance fields, so that the next start can take
// over at once. extraCount stays as it is, and numbering goes on while other processes keep the
// block alive.
SingleApplicationPrivate::~SingleApplicationPrivate()
{
    if (socket) {
        socket->close();
        delete socket;
        socket = nullptr;
    }
    if (!memory)
        return;
    memory->lock();
    if (server) {
        server->close();
        delete server;
        server = nullptr;
        InstanceBlock *b = block();
        b->firstRunning = 0;
        b->firstProcessId = -1;
        b->checksum = blockSum(*b);
    }
    memory->unlock();
    delete memory;
}

QString SingleApplicationPrivate::makeKey(const QString &applicationName, const QString &organizationName,
                                          const QString &organizationDomain, const QString &version,
                                          const QString &programPath, const QString &userName,
                                          SingleApplication::Mode options)
{
    // The options decide who counts as the same program: with IgnoreVersion, versions 1.0 and 1.1
    // share one first instance; without it each has its own. The path is lowercased, so paths
    // differing only in case agree.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("SingleApplication", 17);
    hash.addData(applicationName.toUtf8());
    hash.addData(organizationName.toUtf8());
    hash.addData(organizationDomain.toUtf8());
    if (!options.testFlag(SingleApplication::IgnoreVersion))
        hash.addData(version.toUtf8());
    if (!options.testFlag(SingleApplication::IgnoreProgramPath))
        hash.addData(programPath.toLower().toUtf8());
    if (options.testFlag(SingleApplication::PerUser))
        hash.addData(userName.toUtf8());
    // The key also names the local socket, where a slash would be read as part of a path.
    return QString::fromLatin1(hash.result().toBase64()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

quint16 SingleApplicationPrivate::blockSum(const InstanceBlock &block)
{
    return qChecksum(reinterpret_cast<const char *>(&block), offsetof(InstanceBlock, checksum));
}

void SingleApplicationPrivate::resetBlock(InstanceBlock *block)
{
    std::memset(block, 0, sizeof(InstanceBlock));
    block->firstRunning = 0;
    block->extraCount = 0;
    block->firstProcessId = -1;
    block->checksum = blockSum(*block);
}

// The checksum covers the body before it, while the length counts the checksum too. For a
// 44-character key the body is 4 + 44 bytes of key, 1 of kind, 4 of instance and 2 of checksum, 55
// in all, and the frame is 8 + 55 = 63 bytes. The stream version is fixed because both ends must
// agree on the encoding.
QByteArray SingleApplicationPrivate::helloFrame(const QString &key, quint8 kind, quint32 instance)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_6);
        out << key.toLatin1() << kind << instance;
    }
    const quint16 sum = qChecksum(body.constData(), uint(body.size()));
    {
        QDataStream out(&body, QIODevice::Append);
        out.setVersion(QDataStream::Qt_5_6);
        out << sum;
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_6);
    out << quint64(body.size());
    frame.append(body);
    return frame;
}

InstanceBlock *SingleApplicationPrivate::block() const
{
    return static_cast<InstanceBlock *>(memory->data());
}

// Call it with the block locked, since it writes the block. A socket file left by a killed process
// would make listen fail, so the name is cleared first.
void SingleApplicationPrivate::becomeFirst()
{
    QLocalServer::removeServer(keyName);
    server = new QLocalServer(this);
    server->setSocketOptions(options.testFlag(SingleApplication::PerUser) ? QLocalServer::UserAccessOption
                                                                          : QLocalServer::WorldAccessOption);
    if (!server->listen(keyName))
        qWarning() << "SingleApplication: cannot listen on the local socket:" << server->errorString();
    connect(server, &QLocalServer::newConnection, this, &SingleApplicationPrivate::slotConnectionEstablished);
    InstanceBlock *b = block();
    b->firstRunning = 1;
    b->firstProcessId = qint64(QCoreApplication::applicationPid());
    b->checksum = blockSum(*b);
    instanceNumber = 0;
}

// The timeout applies to connecting and to writing separately, so 1000 ms can become about 2000. A
// socket that is already connected returns at once, without a second hello.
bool SingleApplicationPrivate::announceToFirst(int timeout, quint8 kind)
{
    if (!socket)
        socket = new QLocalSocket();
    if (socket->state() == QLocalSocket::ConnectedState)
        return true;
    if (socket->state() == QLocalSocket::UnconnectedState || socket->state() == QLocalSocket::ClosingState)
        socket->connectToServer(keyName, QIODevice::ReadWrite);
    if (socket->state() == QLocalSocket::ConnectingState)
        socket->waitForConnected(timeout);
    if (socket->state() != QLocalSocket::ConnectedState)
        return false;
    // A start that is about to exit still has instanceNumber -1, so its hello carries 4294967295;
    // an extra instance sets its number before it gets here.
    const QByteArray frame = helloFrame(keyName, kind, quint32(instanceNumber));
    socket->write(frame.left(8));
    socket->write(frame.mid(8));
    socket->flush();
    if (socket->bytesToWrite() > 0)
        socket->waitForBytesWritten(timeout);
    return true;
}

bool SingleApplicationPrivate::firstIsGone(qint64 processId) const
{
    if (processId <= 0)
        return true;
    // Signal 0 sends nothing and only tests for the process. Another error, such as EPERM for a
    // different user's process, means that it exists.
    return ::kill(pid_t(processId), 0) != 0 && errno == ESRCH;
}

// A connection passes through three stages: 0 waits for the 8-byte length, 1 for a body of that
// size, and 2 hands on whatever arrives as messages.
void SingleApplicationPrivate::slotConnectionEstablished()
{
    QLocalSocket *next = server->nextPendingConnection();
    if (!next)
        return;
    peers.insert(next, PeerState());
    connect(next, &QLocalSocket::readyRead, this, [this, next] {
        auto it = peers.find(next);
        if (it == peers.end())
            return;
        switch (it->stage) {
        case 0:
            if (next->bytesAvailable() < qint64(sizeof(quint64)))
                return;
            {
                QDataStream in(next);
                in.setVersion(QDataStream::Qt_5_6);
                in >> it->length;
            }
            it->stage = 1;
            // The body may have come together with the length, and then no further readyRead is
            // certain, so it is read now. If only the 8 bytes are in, the next readyRead continues
            // in stage 1.
            if (next->bytesAvailable() >= qint64(it->length))
                readHello(next);
            break;
        case 1:
            readHello(next);
            break;
        default:
            slotDataAvailable(next, it->instanceId);
            break;
        }
    });
    connect(next, &QLocalSocket::aboutToClose, this, [this, next] {
        auto it = peers.constFind(next);
        // Bytes left over at closing count as a message only once the hello was accepted; a
        // rejected peer is closed before it reaches stage 2.
        if (it != peers.constEnd() && it->stage == 2)
            slotClientConnectionClosed(next, it->instanceId);
    });
    connect(next, &QLocalSocket::disconnected, this, [this, next] {
        peers.remove(next);
        next->deleteLater();
    });
}

void SingleApplicationPrivate::readHello(QLocalSocket *peer)
{
    auto it = peers.find(peer);
    if (it == peers.end() || peer->bytesAvailable() < qint64(it->length))
        return;
    // A body larger than any hello is not one.
    if (it->length > 4096 || it->length < 2) {
        peer->close();
        return;
    }
    const QByteArray body = peer->read(qint64(it->length));
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_6);
    QByteArray key;
    quint8 kind = 0;
    quint32 instance = 0;
    quint16 sum = 0;
    in >> key >> kind >> instance >> sum;
    // The last two bytes are the sent checksum itself; the minimum length of 2 above keeps this
    // size from going negative.
    const quint16 expected = qChecksum(body.constData(), uint(body.size() - 2));
    if (in.status() != QDataStream::Ok) {
        peer->close();
        return;
    }
    const int zero = key.indexOf('\0');
    const QString keyText = QString::fromLatin1(zero < 0 ? key : key.left(zero));
    if (keyText != keyName || sum != expected) {
        peer->close();
        return;
    }
    it->instanceId = instance;
    it->stage = 2;
    if (kind == StartAttempt || (kind == ExtraInstance && options.testFlag(SingleApplication::AnnounceExtra)))
        emit q->instanceStarted();
    // Data sent right behind the hello is already buffered and might raise no further readyRead,
    // so it is handed on here.
    if (peer->bytesAvailable() > 0)
        emit q->receivedMessage(instance, peer->readAll());
}

void SingleApplicationPrivate::slotDataAvailable(QLocalSocket *peer, uint instanceId)
{
    emit q->receivedMessage(instanceId, peer->readAll());
}

void SingleApplicationPrivate::slotClientConnectionClosed(QLocalSocket *peer, uint instanceId)
{
    if (peer->bytesAvailable() > 0)
        emit q->receivedMessage(instanceId, peer->readAll());
}

// ---- the application object ----

QString SingleApplication::userName()
{
    for (const char *name : {"USERNAME", "USER"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    passwd entry;
    passwd *result = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &result) == 0 && result)
        return QString::fromLocal8Bit(result->pw_name);
    return QString::number(::geteuid());
}

SingleApplication::SingleApplication(int &argc, char *argv[], bool extraInstanceAllowed, Mode options, int timeout)
    : QApplication(argc, argv), d(new SingleApplicationPrivate(this, options))
{
    d->keyName = SingleApplicationPrivate::makeKey(applicationName(), organizationName(), organizationDomain(),
                                                   applicationVersion(), applicationFilePath(), userName(), options);
    d->memory = new QSharedMemory(d->keyName);
    if (d->memory->create(BlockSize, QSharedMemory::ReadWrite)) {
        d->memory->lock();
        SingleApplicationPrivate::resetBlock(d->block());
        d->memory->unlock();
    } else if (!d->memory->attach(QSharedMemory::ReadWrite)) {
        qCritical() << "SingleApplication: Unable to attach to shared memory block.";
        qCritical() << d->memory->errorString();
        // std::exit does not destroy this object, so d is deleted by hand to release what it
        // holds.
        delete d;
        d = nullptr;
        std::exit(1);
    }

    QElapsedTimer watch;
    watch.start();
    // The loop ends with the lock held, whether the checksum matched or the block was reset.
    // Between tries it unlocks, so that a writer can finish, and sleeps a random 8 to 17 ms, so
    // that waiting starts do not retry in step.
    for (;;) {
        d->memory->lock();
        InstanceBlock *b = d->block();
        if (b->checksum == SingleApplicationPrivate::blockSum(*b))
            break;
        if (watch.elapsed() > InconsistentLimitMs) {
            qWarning() << "SingleApplication: Shared memory block has been in an inconsistent state from more "
                          "than 5s. Assuming primary instance failure.";
            SingleApplicationPrivate::resetBlock(b);
            break;
        }
        d->memory->unlock();
        QThread::msleep(8 + QRandomGenerator::global()->bounded(10));
    }

    // Locked from here. A first instance that died (killed, crashed) leaves its block marked on
    // this system; its process id tells.
    InstanceBlock *b = d->block();
    if (b->firstRunning && d->firstIsGone(b->firstProcessId)) {
        qWarning() << "SingleApplication: the first instance" << b->firstProcessId << "is gone; starting anew.";
        SingleApplicationPrivate::resetBlock(b);
    }
    if (b->firstRunning == 0) {
        d->becomeFirst();
        d->memory->unlock();
        return;
    }
    if (!extraInstanceAllowed) {
        const qint64 recorded = b->firstProcessId;
        // Unlocked before the socket waits, so that other starts are not held up; the block may
        // change meanwhile, hence the copy of the recorded id.
        d->memory->unlock();
        if (!d->announceToFirst(timeout, SingleApplicationPrivate::StartAttempt)) {
            // Nobody listens for the recorded first instance (its process id went to another
            // program): take its place unless another start did so meanwhile.
            d->memory->lock();
            b = d->block();
            // If 4120 was recorded and still stands here, this start takes over; if it now reads
            // 4177 with firstRunning set, another start did, and the hello goes to that one.
            if (b->firstProcessId == recorded || b->firstRunning == 0) {
                qWarning() << "SingleApplication: the first instance does not answer; starting anew.";
                SingleApplicationPrivate::resetBlock(b);
                d->becomeFirst();
                d->memory->unlock();
                return;
            }
            d->memory->unlock();
            d->announceToFirst(timeout, SingleApplicationPrivate::StartAttempt);
        }
        delete d;
        d = nullptr;
        std::exit(0);
    }
    // Extras get 1, 2, 3 and so on; a number is not given out again when its extra ends, unless
    // the block is reset.
    b->extraCount += 1;
    b->checksum = SingleApplicationPrivate::blockSum(*b);
    d->instanceNumber = qint32(b->extraCount);
    if (options.testFlag(AnnounceExtra))
        d->announceToFirst(timeout, SingleApplicationPrivate::ExtraInstance);
    d->memory->unlock();
}

SingleApplication::~SingleApplication()
{
    delete d;
}

bool SingleApplication::isFirstInstance() const
{
    return d && d->server != nullptr;
}

int SingleApplication::instanceNumber() const
{
    return d ? d->instanceNumber : -1;
}
