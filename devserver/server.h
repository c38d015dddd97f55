#pragma once

// The stand-in practice server: speaks the client's frames over TLS, answers the request
// types of the built features from its store, and has hooks that tests use to hold, delay,
// cut, split, merge and push.

#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "devserver/access.h"
#include "devserver/store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

class DevServer;

// One client connection.
class ServerSession : public QObject
{
    Q_OBJECT

public:
    ServerSession(DevServer *server, QSslSocket *socket);
    ~ServerSession() override;

    void send(const QVariant &value);
    // A value serialized already (an answer also remembered): compressed once, not twice.
    void sendSerialized(const QByteArray &payload);
    void sendRaw(const QByteArray &bytes);
    // Sends the bytes in `parts` writes some milliseconds apart; whatever is sent meanwhile
    // waits behind them, so frames never interleave.
    void sendInParts(const QByteArray &bytes, int parts);
    void cut();

    Data::User user() const { return m_user; }
    // A signed-in user lifts the limits of an anonymous connection.
    void setUser(const Data::User &user);
    // What the client told of itself at its last login (version, resolution, login method).
    QVariantMap loginParameters() const { return m_loginParameters; }
    void setLoginParameters(const QVariantMap &parameters) { m_loginParameters = parameters; }
    int id() const { return m_id; }
    QHostAddress peerAddress() const { return m_socket->peerAddress(); }
    // A login being checked holds the connection's later frames back: they were sent after it and
    // are handled once it is decided, as its user (or nobody). They are read meanwhile under the
    // limits before it (a few frames' worth, the rest waiting in the socket), and a keep-alive
    // among them is answered, so that a login the throttle holds back keeps its link.
    void holdFrames();
    void releaseFrames();
    // A large frame of this connection is being expanded and read on a worker.
    bool isReadingOnWorker() const { return m_decoding; }
    // Bytes of this connection read from its socket and not yet handed on, and the most it has
    // held so (the frame being received and what its socket holds beyond it).
    qint64 heldBytes() const;
    qint64 mostHeldBytes() const { return m_mostHeld; }
    // Whether its socket has stopped reading, its buffer full while a frame waits.
    bool readingPaused() const;
    // Bytes of the frame being received (or waiting to be read) counted against the process's
    // budget for frames still arriving, and whether the connection waits for its turn in it.
    qint64 receivingBytes() const { return m_receiving; }
    bool waitsToReceive() const { return m_waitsToReceive; }
    // Whether a large frame of it, received whole, waits for its turn to be read.
    bool waitsToRead() const { return !m_waitingFrame.isEmpty(); }
    // Answers (and pushes) its peer has not taken yet; past ServerLimits::unsentAnswers the
    // connection is read no further until they drain.
    qint64 unsentBytes() const;
    bool waitsForPeerToRead() const { return m_waitsForPeer; }
    // What the frames it decoded and that wait for the store were charged, and how many wait.
    qint64 heldCharge() const { return m_heldCharge; }
    // The fingerprint of the first save read under the request id and not yet served (empty when
    // none), which it then no longer holds.
    QByteArray takeFingerprint(const QByteArray &requestId);

    friend class DevServer;

private slots:
    void read();

private:
    void sendNextPart();
    void applyLimits();
    void closeSilent(const char *why);
    // Hands a decoded frame on (or keeps it behind a login being checked); false when the
    // session closed meanwhile.
    bool take(const QVariant &value, bool refused, quint32 imageBytes, qint64 charged, const QByteArray &fingerprint);
    bool behindLoginFull() const;
    // Reads one frame taken from the decoder, here or on a worker; false when the reading of this
    // connection stops for now (the frame waits for a worker or for the budget, or the session
    // closed).
    bool readFrame(const QByteArray &payload);
    void noteHeld();
    void noteCharged(qint64 charged);
    // Whether the connection is read no further for now: its peer reads no answers, or what it
    // sent waits for the store.
    bool holdsBack();
    void peerTookAnswers();
    void noteFrameBoundary();

    DevServer *m_server;
    QSslSocket *m_socket;
    Data::Stream::FrameDecoder m_decoder;
    Data::Stream::QtSerializer m_serializer;
    // A large frame is being expanded and read on a worker; the next waits for it.
    bool m_decoding = false;
    // A large frame taken from the decoder that waits for its share of the process's budget.
    QByteArray m_waitingFrame;
    // A login of this connection is being checked; the frames after it wait for it, read.
    bool m_held = false;
    QList<QPair<QVariant, quint32>> m_behindLogin; // with their images' sizes
    qint64 m_behindLoginBytes = 0;
    qint64 m_mostHeld = 0;
    Data::User m_user;
    QVariantMap m_loginParameters;
    int m_id;
    QList<QByteArray> m_parts; // pieces still to go, and what waits behind them
    bool m_trickling = false;
    // The TLS handshake, then the login, must be done by this; stopped at login.
    QTimer m_deadline;
    // A frame begun must have arrived within the stall limit of its first byte.
    QTimer m_stall;
    bool m_frameTimed = false;
    qint64 m_receiving = 0;
    bool m_waitsToReceive = false;
    bool m_waitsForPeer = false;
    // The frame being handled now: what reading it was charged, its image included.
    qint64 m_handledCharge = 0;
    qint64 m_heldCharge = 0;
    // The fingerprints of the saves read and not yet served, by request id in the order read: a
    // save is known again by its bytes as they came, which its record written again here would
    // not give (a hash map comes out in this process's order).
    QHash<QByteArray, QList<QByteArray>> m_fingerprints;
};

// What an anonymous peer may cost the stand-in. Before a login only small frames are read, and a
// connection that finishes no handshake, sends no login or stalls within a frame is closed.
struct ServerLimits
{
    quint32 preLoginFrame = 64 * 1024;    // bytes of one frame before login
    quint32 preLoginImage = 1024 * 1024;  // its uncompressed size
    quint32 frame = 64 * 1024 * 1024;     // after login
    quint32 image = 64 * 1024 * 1024;
    int handshakeMs = 10000;              // connection to finished TLS handshake
    int loginMs = 300000;                 // connection to a successful login
    int stallMs = 30000;                  // no byte of a frame begun
    int failuresBeforeDelay = 5;          // failed logins per user name in a minute ...
    int addressFailuresBeforeDelay = 20;  // ... or per address (a clinic's users share one) ...
    int failureDelayMs = 1000;            // ... after which no login of it is checked for this, doubled
    int maxFailureDelayMs = 30000;        // per further failure: a login of the name is refused meanwhile,
                                          // one from the address waits; both are told how long
    // Password checks running at once for one address; more wait their turn. A clinic's
    // workstations share an address and rarely sign in within the same tenth of a second, and
    // every test signs in from 127.0.0.1: those wait a few checks' time, never a refusal.
    int addressChecksInFlight = 8;
    // A frame is read within this many times its own image (but no less than smallFrameRead, and
    // no more than twice its connection's image limit), its image and every element made from
    // it together (Data::Stream::QtSerializer::setPeakLimit). Records of many small fields take
    // most: a price list of 20,000 services pushed whole is read at 12 times its image, 6,000 of
    // a chart's records at 12.5 (standInBudgetTakesTheLargestRealRequests in tests/link measures
    // them), a picture at twice; a map of two-letter keys at nine to eleven.
    int frameReadMultiple = 20;
    qint64 smallFrameRead = 256 * 1024;
    // What the frames being read at once may take together, the whole process's: a large frame
    // waits, unread in its connection's buffers, until what it may take is free. The frames small
    // enough to be read on the serving thread (one at a time) have their share kept apart, so
    // that a keep-alive never waits for another client's large frames; one frame at the image
    // limit always fits.
    qint64 readBudget = 192 * 1024 * 1024;
    // And while a frame is read, its connection's socket holds about this much of what
    // follows (the frame limit before login, when that is less; decrypted and encrypted, each a
    // read past its size at most): the peer's further bytes wait in its own buffers.
    qint64 readAhead = 1024 * 1024;
    // A request that finds the store locked by another connection is tried again until this has
    // passed, then refused; below the 30 s a client waits for a save's answer.
    int storeBusyMs = 20000;
    // What the frames still arriving may hold together, in all connections: a connection whose
    // frame needs more waits, its further bytes in its socket and its peer's buffers, and takes
    // its turn after those that waited before it. A frame no larger than one before login is not
    // counted here: the connections are.
    qint64 receiveBudget = 128 * 1024 * 1024;
    // Connections from one address and in all, before a login and with one. A clinic's desks
    // share an address, and the tests all come from 127.0.0.1.
    int anonymousPerAddress = 256;
    int anonymousConnections = 512;
    int connectionsPerAddress = 1024;
    int connections = 4096;
    // A connection whose answers its peer has not taken pass this is read no further until
    // they drain.
    qint64 unsentAnswers = 4 * 1024 * 1024;
    // A connection whose decoded frames wait for the store, charged past this together, is read
    // no further until they are handled; what they were charged counts in the read budget.
    qint64 heldFrames = 16 * 1024 * 1024;
};

class DevServer : public QTcpServer
{
    Q_OBJECT

public:
    // The code of the stand-in's one firm, typed before the user name at login.
    static inline const QString DemoClinicCode = QStringLiteral("demo");
    // How login answers are made: from the store, or by a test's script.
    using LoginScript = std::function<Data::Response(const Data::Request &login)>;
    // Answers one request type; features add theirs with setHandler (their own files).
    using Handler = std::function<void(ServerSession *session, const Data::Request &request)>;
    // Applies one kind of record a client pushes (a change it made, with no answer awaited).
    // Pushes and requests of one connection are handled in the order they arrive, so a push
    // is applied before any later request of the same client is answered.
    using PushHandler = std::function<void(ServerSession *session, const Data::Response &record)>;
    // Checks a login of one method other than the password ("authType" 2 to 5): the user it
    // proves, or an empty user and the refusal's cause.
    using LoginMethod = std::function<Data::User(ServerSession *session, const Data::Request &login, QString *cause)>;

    explicit DevServer(Store *store, QObject *parent = nullptr);
    ~DevServer() override;

    bool loadCertificate(const QString &certificateFile, const QString &keyFile);
    void setLimits(const ServerLimits &limits) { m_limits = limits; }
    const ServerLimits &limits() const { return m_limits; }
    // The databases offered at login: one key not starting with "global" logs in at once.
    void setDatabases(const QVariantMap &databases) { m_databases = databases; }

    // Installs the one handler of a request type, with what it may write (the handler table).
    // A second for a type that has one is a fault of the installation (two features answering
    // one type, the later one silently winning), and so is a handler that does not say what it
    // writes: both are recorded, and the stand-in that installStandIn builds refuses to start.
    using Access = HandlerAccess;
    void setHandler(int type, const Handler &handler, const Access &access = Access());
    // Hands a type's handler to a feature that answers some of its requests and passes the rest
    // on to it: the next setHandler of the type takes its place (null when the type has none).
    // The feature's access then says what both write (its own `| accessOf(type)`).
    Handler takeOver(int type);
    Access accessOf(int type) const { return m_access.value(type, Access::reads()); }
    // The request types that have a handler, for the tests that go through all of them.
    QList<int> handledTypes() const { return m_handlers.keys(); }
    // Who may push a kind of record: users with a level (a user with none writes nothing), or
    // every signed-in user (what it writes is his own).
    enum class Pushers { WithLevel, Everyone };
    // The first handler of a kind names the record its pushes carry (a list: of its items); one
    // that takes the kind over applies the same. A kind that names none is an install fault.
    void setPushHandler(int type, const PushHandler &handler, const CarriedRecord &record, Pushers pushers = Pushers::WithLevel);
    void setPushHandler(int type, const PushHandler &handler, Pushers pushers = Pushers::WithLevel);
    PushHandler takeOverPush(int type);
    CarriedRecord pushRecordOf(int type) const { return m_pushRecords.value(type); }
    // How a record refused to a user with no level is answered; without one it is only logged.
    void setPushRefusal(int type, const PushHandler &refused) { m_pushRefusals.insert(type, refused); }
    Pushers pushersOf(int type) const { return m_pushers.value(type, Pushers::WithLevel); }
    QList<int> pushedTypes() const { return m_pushHandlers.keys(); }
    // The types that got a second handler or say nothing of what they write, as "request N",
    // "push N", "request N says not whether it writes" and "push N names not its record".
    QStringList installFaults() const;
    // Applies a bare record (no envelope) a signed-in client writes, by its meta-type: the
    // notice threads travel so.
    using ValueHandler = std::function<void(ServerSession *session, const QVariant &value)>;
    enum class ValueUse { Reads, Writes };
    void setValueHandler(int metaType, const ValueHandler &handler, ValueUse use)
    {
        m_valueHandlers.insert(metaType, handler);
        m_valueUses.insert(metaType, use);
    }
    void setLoginMethod(int authType, const LoginMethod &method) { m_loginMethods.insert(authType, method); }
    // Sends an answer to a request (same id, type and action).
    void answer(ServerSession *session, const Data::Response &response);
    Store *store() const { return m_store; }

    // ---- test hooks (call them on the server's thread, or through DevServerThread) ----
    // Everything received, in order, from when a test turns recording on.
    void setRecording(bool on) { m_recording = on; }
    QList<QVariant> received() const;
    void clearReceived();
    // Requests of this type get no answer.
    void hold(int type) { m_held.insert(type); }
    void release(int type) { m_held.remove(type); }
    // Answers to requests of this type are sent after `ms`.
    void delay(int type, int ms) { m_delays.insert(type, ms); }
    // The next answer of this type is kept, as it was when asked, until sendKeptAnswers(): an
    // answer that reaches its client after the answers to what the client asked later.
    void keepNextAnswer(int type) { m_keepNext.insert(type); }
    void sendKeptAnswers();
    // Replaces the store's login; null restores it.
    void setLoginScript(const LoginScript &script) { m_loginScript = script; }
    // The next `count` frames go out in `parts` writes each; 0 parts joins them into one write.
    void splitNextFrames(int parts) { m_splitParts = parts; }
    void mergeNextFrames(int count) { m_mergeCount = count; }
    // Sends to every connected client.
    void push(const QVariant &value);
    void pushRaw(const QByteArray &bytes);
    // Sends to every signed-in client but one (a record that client itself saved).
    void pushToOthers(ServerSession *from, const QVariant &value);
    // Whether a session other than this one (or another workstation) holds the record's edit lock.
    bool isLockedByOther(int kind, quint32 id, const ServerSession *session) const;
    void cutConnections();
    int sessionCount() const { return m_sessions.size(); }
    QList<ServerSession *> sessions() const { return m_sessions; }
    // Another user takes (or gives back) the edit lock of a record; its watchers are told.
    void setForeignLock(int kind, quint32 id, bool locked);
    // Requests of this type are answered with status 4 and this data.
    void setCannedAnswer(int type, const QVariant &data) { m_canned.insert(type, data); }
    // The time a ping answer carries.
    void setClock(const std::function<QDateTime()> &clock) { m_clock = clock; }
    // The server's own time (its clock).
    QDateTime now() const { return m_clock(); }
    // The milliseconds that failed logins are counted and throttled by (a test moves them on).
    void setFailureClock(const std::function<qint64()> &clock) { m_failureClock = clock; }
    // Looks at the logins the throttle holds back at once, not when its timer says: a test that
    // moved the failure clock on need not wait as long on the real one.
    void retryDelayedLoginsNow() { retryDelayedLogins(); }
    // Password checks run since the start: a guess refused as throttled costs none.
    int passwordChecks() const { return m_passwordChecks; }
    // The most the elements of one frame read since the reset were charged, in bytes (besides
    // their image): a refused frame's charge stops at what its budget took.
    qint64 largestFrameCharge() const { return m_largestCharge; }
    void resetFrameCharges()
    {
        m_largestCharge = 0;
        m_mostReadAtOnce = 0;
        m_mostReceiving = 0;
        m_readGrants.clear();
    }
    // What a frame of this image may take while it is read (its image included), and the most
    // the frames read at once were allowed together since the reset.
    qint64 frameReadAllowance(qint64 imageBytes, quint32 imageLimit) const;
    qint64 mostReadAtOnce() const { return m_mostReadAtOnce; }
    // What the large frames being read, or read and not yet handled, and the decoded frames that
    // wait for the store are charged now.
    qint64 readCharge() const { return m_readOnWorkers + m_heldCharge; }
    // The connections (by id) whose large frames were let be read, in the order they were, the
    // last thousand or so; cleared with the charges.
    QList<int> readGrants() const { return m_readGrants; }
    // Frames read on the serving thread take their share of the budget; a large frame's is taken
    // before it is read on a worker, shrinks to what the frame expanded to once it is read, and
    // comes back once it is handled. False when it does not fit now: the session is read again
    // once what others took comes back, in turn.
    bool takeReadBudget(ServerSession *session, qint64 bytes);
    void giveReadBudget(qint64 bytes);
    // Bytes of frames still arriving: whether a frame of this length may come in now (else it
    // waits its turn, read again when some comes back), and what comes back.
    bool takeReceiveBudget(ServerSession *session, qint64 bytes);
    void giveReceiveBudget(qint64 bytes);
    // Bytes of frames still arriving, in all connections, now and at most since the reset.
    qint64 receivingBytes() const { return m_receivingBytes; }
    qint64 mostReceivingBytes() const { return m_mostReceiving; }
    // What the decoded frames that wait for the store were charged together, now.
    qint64 heldFrameCharge() const { return m_heldCharge; }
    // Connections refused at once for the limits of their address or of all.
    int refusedConnections() const { return m_refusedConnections; }

    // ---- used by sessions ----
    void handle(ServerSession *session, const QVariant &value);
    void deliver(ServerSession *session, const QVariant &value);
    void sessionClosed(ServerSession *session);

signals:
    void requestHandled(int type);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Each returns false when the store was locked by another connection and nothing was done.
    bool process(ServerSession *session, const QVariant &value);
    bool handleRequest(ServerSession *session, const Data::Request &request);
    bool inTurn(const std::function<void()> &work, ServerSession *session, const Data::Request *request);
    void inReadTurn(const std::function<void()> &work);
    // A signed-in user with no level ("Piiratud õigused").
    static bool writesNothing(const ServerSession *session);
    // `writes`: the request is served in a write transaction, its answer remembered.
    void serveRequest(ServerSession *session, const Data::Request &request, bool writes);
    void takeInOrder(ServerSession *session, const QVariant &value);
    void retryWaiting();
    void wakeReceivers();
    bool admits(const QHostAddress &address) const;
    void login(ServerSession *session, const Data::Request &request);
    void finishLogin(ServerSession *session, const Data::Request &request, const Data::User &user, const QString &cause);
    void answerPasswordLogin(ServerSession *session, const Data::Request &request, const Data::User &user,
                             const QByteArray &nameKey, const QByteArray &addressKey, qint64 counted);
    void checkPassword(ServerSession *session, const Data::Request &request);
    void refuseThrottled(ServerSession *session, const Data::Request &request, qint64 remainingMs);
    void delayLogin(ServerSession *session, const Data::Request &request, const QByteArray &nameKey,
                    const QByteArray &addressKey, qint64 remainingMs);
    void retryDelayedLogins();
    void startWaitingChecks();
    void loginDone(ServerSession *session);
    int failureDelay(const QByteArray &key, int freeFailures) const;
    // Returns the time it was counted at, by which a check that succeeds takes it back.
    qint64 countFailure(const QByteArray &nameKey, const QByteArray &addressKey);
    void uncountFailure(const QByteArray &nameKey, const QByteArray &addressKey, qint64 counted);
    void sweepFailures();
    void handleLock(ServerSession *session, const Data::Request &request);
    void writeFrame(ServerSession *session, const QByteArray &frame);
    void announceLock(int kind, quint32 id, int action, ServerSession *except);

    Store *m_store;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<ServerSession *> m_sessions;
    QVariantMap m_databases;
    mutable QMutex m_receivedMutex;
    QList<QVariant> m_received;
    bool m_recording = false;
    ServerLimits m_limits;
    // Failed password logins of the last minute, by a digest of the user name and by address
    // (a key of fixed size, whatever name was sent), and until when each is refused unchecked.
    struct Failures
    {
        QList<qint64> times;
        qint64 blockedUntil = 0;
    };
    QHash<QByteArray, Failures> m_failures;
    QTimer m_failureSweep;
    std::function<qint64()> m_failureClock;
    int m_passwordChecks = 0;
    qint64 m_largestCharge = 0;
    // What the frames being read on workers were allowed, and the connections whose large frame
    // waits for its share, in the order they came.
    qint64 m_readOnWorkers = 0;
    qint64 m_mostReadAtOnce = 0;
    QList<QPointer<ServerSession>> m_waitingForBudget;
    QList<int> m_readGrants;
    qint64 m_receivingBytes = 0;
    qint64 m_mostReceiving = 0;
    QList<QPointer<ServerSession>> m_waitingToReceive;
    bool m_wakeQueued = false;
    qint64 m_heldCharge = 0;
    int m_refusedConnections = 0;
    // A connection's password logins are checked one at a time; the rest wait here, a few.
    struct LoginQueue
    {
        bool busy = false;
        QList<Data::Request> waiting;
    };
    QHash<ServerSession *, LoginQueue> m_loginQueues;
    // One password check runs per name at a time, and a few per address; a login that finds its
    // name's or address's turn taken waits here, in the order they came.
    struct WaitingCheck
    {
        QPointer<ServerSession> session;
        Data::Request request;
        QByteArray nameKey;
        QByteArray addressKey;
    };
    QList<WaitingCheck> m_waitingChecks;
    // Logins from an address whose delay runs, told so, checked in turn once it has passed.
    QList<WaitingCheck> m_delayedLogins;
    QTimer m_delayedRetry;
    QSet<QByteArray> m_namesChecked;
    QHash<QByteArray, int> m_addressChecks;
    // The content of each save being handled, by user and request id, for its remembered answer.
    QHash<QPair<quint32, QByteArray>, QByteArray> m_saveContents;
    // The store's transaction of the request (or pushed record) being handled: what is sent
    // meanwhile goes out once its writes are kept, and not at all when they are dropped.
    struct Turn
    {
        bool open = false;
        bool failed = false;
        QList<QPair<QPointer<ServerSession>, QByteArray>> outbox;
    };
    Turn m_turn;
    // What each connection sent behind a request that found the store locked, oldest first,
    // with when it came; tried again from the event loop.
    struct Waiting
    {
        QVariant value;
        qint64 since = 0;
        qint64 charge = 0; // what reading it was charged, kept until it is handled
    };
    QHash<ServerSession *, QList<Waiting>> m_waiting;
    QTimer m_storeRetry;
    QElapsedTimer m_uptime;

    QSet<int> m_held;
    QHash<int, int> m_delays;
    QSet<int> m_keepNext;
    QList<QPair<QPointer<ServerSession>, Data::Response>> m_kept;
    QHash<int, Handler> m_handlers;
    // The handler table's other column: what each type's handler may write.
    QHash<int, Access> m_access;
    QHash<int, PushHandler> m_pushHandlers;
    QHash<int, Pushers> m_pushers;
    QHash<int, CarriedRecord> m_pushRecords;
    QHash<int, PushHandler> m_pushRefusals;
    QSet<int> m_handedOver;
    QSet<int> m_pushesHandedOver;
    QStringList m_installFaults;
    QHash<int, ValueHandler> m_valueHandlers;
    QHash<int, ValueUse> m_valueUses;
    QHash<int, LoginMethod> m_loginMethods;
    QHash<int, QVariant> m_canned;
    LoginScript m_loginScript;
    int m_splitParts = 0;
    int m_mergeCount = 0;
    QByteArray m_merged;
    std::function<QDateTime()> m_clock;
    int m_nextSession = 1;

    struct Lock
    {
        ServerSession *holder = nullptr;
        bool heldElsewhere = false; // by a user of another workstation (a test's stand-in)
        QSet<ServerSession *> watchers;
        bool heldByOther(const ServerSession *session) const
        {
            return heldElsewhere || (holder && holder != session);
        }
    };
    QHash<QPair<int, quint32>, Lock> m_locks;

    friend class ServerSession;
};

// Whether an action stores something (change, delete, add).
bool isSave(int action);
// An answer to the request with no parameters of its own.
Data::Response answerTo(const Data::Request &request, int status = Data::StatusSuccess);
Data::Response answerTo(const Data::Request &request, int status, const QVariant &data);
// A failed answer that names its reason in "error".
Data::Response refusal(const Data::Request &request, const QString &error);
