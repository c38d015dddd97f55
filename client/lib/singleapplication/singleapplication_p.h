#pragma once

#include "client/lib/singleapplication/singleapplication.h"

#include <QHash>
#include <QObject>
#include <QSharedMemory>

class QLocalServer;
class QLocalSocket;

// The shared block, native byte order; the checksum seals bytes 0-15 so that a reader can
// tell a half-written block.
struct InstanceBlock
{
    quint8 firstRunning;
    quint8 padding1[3];
    quint32 extraCount;
    qint64 firstProcessId;
    quint16 checksum;
    quint8 padding2[6];
};
static_assert(sizeof(InstanceBlock) == 24, "the block layout is shared between processes");

class SingleApplicationPrivate : public QObject
{
    Q_OBJECT

public:
    enum HelloKind : quint8 { StartAttempt = 1, ExtraInstance = 2 };

    struct PeerState
    {
        quint64 length = 0;
        quint32 instanceId = 0;
        quint8 stage = 0;
    };

    SingleApplicationPrivate(SingleApplication *q, SingleApplication::Mode options);
    ~SingleApplicationPrivate() override;

    static QString makeKey(const QString &applicationName, const QString &organizationName,
                           const QString &organizationDomain, const QString &version, const QString &programPath,
                           const QString &userName, SingleApplication::Mode options);
    static quint16 blockSum(const InstanceBlock &block);
    static void resetBlock(InstanceBlock *block);
    // The framed hello a later start sends (length, then key, kind, instance, checksum).
    static QByteArray helloFrame(const QString &key, quint8 kind, quint32 instance);

    InstanceBlock *block() const;
    void becomeFirst();
    // True when the hello went out.
    bool announceToFirst(int timeout, quint8 kind);
    // The recorded first instance no longer runs.
    bool firstIsGone(qint64 processId) const;

    SingleApplication *q;
    QSharedMemory *memory = nullptr;
    QLocalSocket *socket = nullptr;
    QLocalServer *server = nullptr;
    qint32 instanceNumber = -1;
    QString keyName;
    SingleApplication::Mode options;
    QHash<QLocalSocket *, PeerState> peers;

public slots:
    void slotConnectionEstablished();
    void slotDataAvailable(QLocalSocket *socket, uint instanceId);
    void slotClientConnectionClosed(QLocalSocket *socket, uint instanceId);

private:
    void readHello(QLocalSocket *socket);
};
