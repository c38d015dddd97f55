#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"

#include "client/lib/future/localwait.h"

#include "data/core/password.h"
#include "data/core/personalcode.h"
#include "data/records/calendarroom.h"
#include "data/records/material.h"
#include "data/records/message.h"
#include "client/lib/threadstack/signalstack.h"
#include "data/stream/boundedread.h"
#include "data/stream/frame.h"
#include "data/stream/requesttype.h"
#include "data/stream/serializer.h"
#include "data/stream/streamconfig.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSysInfo>
#include <QTimerEvent>

// The answers sendTo has asked for, per receiver and method, in the order asked. An answer's
// continuation runs in a later turn of the event loop, unless the answer was in before the
// continuation was attached: then it runs at once, before the continuations of earlier answers
// still queued. A card's fresh bill list would be replaced by the older one that came before it.
struct Socket::DeliveryOrder
{
    struct Asked
    {
        quint64 id;
        QPointer<QObject> receiver;
        Future<Data::Response> answer;
    };
    QMutex mutex;
    quint64 nextId = 0;
    QHash<QPair<const QObject *, QByteArray>, QList<Asked>> asked;
};

// Twice the largest image a frame may have (512 MiB), as the stand-in reads its clients' frames
// within twice theirs: an answer of 250 MiB of ints (a 509 KB frame) is refused once its elements
// have taken what its image leaves, not after 1.36 GB. The largest answers a clinic's data gives
// are charged far less (clientBudgetTakesTheLargestRealAnswers in tests/link measures them): the
// action log's 100,000 rows (a 13 MB image) 75 MB, a year's visits of a busy clinic (ten doctors,
// 24 a day, 250 days: 60,000, each with its patient; a 16 MB image) 86 MB; a report of 100,000
// rows is one text and a picture one byte array, charged about their images (8 MB for a large
// panoramic X-ray). Five times the largest of them still fits.
const qint64 Socket::AnswerPeakBytes = 2 * qint64(Data::Stream::MaxFrameSize);

namespace {

Socket *s_instance = nullptr;

const quint16 DefaultPort = 4569;
const int DefaultKeepAliveSeconds = 30;
// A server that stopped answering (hung, or a network path that dropped without a word) keeps
// the connection open: a quiet link asks for a sign of life (the keep-alive's ping) after this
// much quiet and counts itself lost when nothing at all came back within the answer time, so
// that the windows say so within seconds instead of at the next save. A server answers the ping
// whatever else it is doing; the answer time runs only once the ping has left this end.
const int LivenessTickMs = 250;
const int QuietBeforeProbeMs = 1000;
const int ProbeAnswerMs = 2500;
// The practice server of a clinic sits on its own network; a workstation that was never set
// up looks for it on this machine.
const QString DefaultServerHost = QStringLiteral("localhost");
// Addresses the server had once; a workstation still pointing at one is sent to the default.
const QStringList RetiredServerHosts{QStringLiteral("zuvelo.quorvalent.ee")};
const QString BuildNumber = QStringLiteral("260810");
const QString Version = QStringLiteral("2.10.38.260810");

QString machineHostName()
{
    return QSysInfo::machineHostName();
}

QByteArray localUser()
{
    QByteArray user = qgetenv("USERNAME");
    if (user.isEmpty())
        user = qgetenv("USER");
    return user;
}

} // namespace

LinkHost::~LinkHost() = default;
IdCardSigner::~IdCardSigner() = default;

Socket::Socket(LinkHost *host, QObject *parent)
    : QObject(parent), m_host(host), m_connectTimer(new QTimer), m_ownerThread(QThread::currentThread())
{
    s_instance = this;
    m_deliveryOrder = std::make_shared<DeliveryOrder>();
    // Queued to the windows with the value-changed signal.
    qRegisterMetaType<Data::SettingLevels>();
    m_decoder = std::make_unique<Data::Stream::FrameDecoder>();
    m_thread.setObjectName(QStringLiteral("Socket"));

    m_collectTimer.setInterval(1000);
    connect(&m_collectTimer, &QTimer::timeout, this, &Socket::collectCanceledFutures);
    m_collectTimer.start();

    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(10000);
    connect(m_connectTimer, &QTimer::timeout, this, &Socket::connectTimedOut, Qt::DirectConnection);
    m_connectTimer->moveToThread(&m_thread);

    connect(&m_thread, &QThread::started, &giveThreadSignalStack);
    connect(&m_thread, &QThread::started, this, &Socket::connectToZuvelo);
    // The link's own clean-up runs on its thread, after its event loop has ended, however the
    // thread was asked to stop (maintenance or shutdown).
    connect(&m_thread, &QThread::finished, this, &Socket::shutDownOnLinkThread, Qt::DirectConnection);
    moveToThread(&m_thread);
}

Socket::~Socket()
{
    if (m_state == Connected)
        writeLog(QStringLiteral("Disconnect (%1)").arg(machineHostName()));
    setState(Disconnected);
    m_collectTimer.stop();
    m_thread.quit();
    m_thread.wait();
    failAllPending();
    delete m_connectTimer;
    if (s_instance == this)
        s_instance = nullptr;
}

void Socket::shutDownOnLinkThread()
{
    // Writes queued before the stop (the last log line) still go out.
    QCoreApplication::sendPostedEvents(this);
    if (m_keepAliveTimerId)
        killTimer(m_keepAliveTimerId);
    m_keepAliveTimerId = 0;
    if (m_livenessTimerId)
        killTimer(m_livenessTimerId);
    m_livenessTimerId = 0;
    delete m_connectTimer;
    m_connectTimer = nullptr;
    delete m_renewTimer;
    m_renewTimer = nullptr;
    if (m_tls) {
        if (m_tls->state() == QAbstractSocket::ConnectedState)
            m_tls->waitForBytesWritten(1000);
        m_tls->abort();
    }
    moveToThread(m_ownerThread);
}

QSslSocket *Socket::tls()
{
    if (m_tls)
        return m_tls;
    m_tls = new QSslSocket(this);
    connect(m_tls, &QAbstractSocket::disconnected, this, &Socket::disconnectedFromServer);
    connect(m_tls, &QIODevice::readyRead, this, &Socket::read);
    connect(m_tls, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this, &Socket::onSslErrors);
    // Connected is when the server has answered the handshake: a process that takes the
    // connection and never answers (a hung server) is not reported as connected, and the connect
    // watchdog counts its silence as a failed attempt.
    connect(m_tls, &QSslSocket::encrypted, this, &Socket::handleConnection);
    connect(m_tls, &QAbstractSocket::errorOccurred, this, &Socket::errorOccurred);
    return m_tls;
}

void Socket::start()
{
    m_thread.start(QThread::InheritPriority);
}

void Socket::makeInstance(Socket *socket)
{
    s_instance = socket;
}

Socket *Socket::instance()
{
    return s_instance;
}

Data::User Socket::user()
{
    return s_instance ? s_instance->m_host->user() : Data::User();
}

int Socket::authType()
{
    if (!s_instance)
        return 0;
    QMutexLocker lock(&s_instance->m_sessionMutex);
    return s_instance->m_authType;
}

QByteArray Socket::loginSsid()
{
    return s_instance ? s_instance->ssid() : QByteArray();
}

Data::Clinic Socket::clinic()
{
    return s_instance ? s_instance->m_host->clinic() : Data::Clinic();
}

QDateTime Socket::dateTime()
{
    return s_instance ? s_instance->m_host->currentDateTime() : QDateTime::currentDateTime();
}

QVariant Socket::value(const QByteArray &key, Data::SettingLevels level, const QVariant &defaultValue)
{
    return s_instance ? s_instance->m_host->value(key, level, defaultValue) : defaultValue;
}

QVariantMap Socket::values(Data::SettingLevels level, const QString &key)
{
    return s_instance ? s_instance->m_host->values(level, key) : QVariantMap();
}

void Socket::setValue(const QByteArray &key, Data::SettingLevels level, const QVariant &value)
{
    m_host->setValue(key, level, value);
    emit valueChanged(key, level, value);
}

int Socket::linkState() const
{
    return m_state;
}

QString Socket::peerHost() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_peerHost;
}

void Socket::setResolution(const QSize &size)
{
    m_resolution = size;
}

void Socket::setConnectTimeout(int ms)
{
    QMetaObject::invokeMethod(this, [this, ms] {
        if (m_connectTimer)
            m_connectTimer->setInterval(ms);
    });
}

void Socket::setRenewInterval(int ms)
{
    m_renewInterval = ms;
}

void Socket::setState(int state)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_state = state;
    }
    emit customState(state);
}

// ---- connection ----

QString Socket::serverHost() const
{
    const QString argument = m_host->arguments().value(QStringLiteral("host"));
    if (!argument.isEmpty())
        return argument;
    if (!m_redirectHost.isEmpty())
        return m_redirectHost;
    QString host = DefaultServerHost;
    if (m_host->hasSetting(QStringLiteral("Server/host"))) {
        const QString stored = m_host->setting(QStringLiteral("Server/host")).toString();
        if (!RetiredServerHosts.contains(stored))
            host = stored;
    }
    if (qEnvironmentVariableIsSet("ZUVELO_HOSTNAME"))
        host = qEnvironmentVariable("ZUVELO_HOSTNAME");
    return host;
}

quint16 Socket::serverPort() const
{
    const QString argument = m_host->arguments().value(QStringLiteral("port"));
    if (!argument.isEmpty())
        return quint16(argument.toUInt());
    if (m_redirectPort)
        return m_redirectPort;
    quint16 port = DefaultPort;
    if (m_host->hasSetting(QStringLiteral("Server/port")))
        port = quint16(m_host->setting(QStringLiteral("Server/port")).toUInt());
    if (qEnvironmentVariableIsSet("ZUVELO_PORT"))
        port = quint16(qEnvironmentVariable("ZUVELO_PORT").toUInt());
    return port;
}

QSslConfiguration Socket::sslConfiguration() const
{
    // The server's certificate is always verified; a clinic whose server has a certificate of
    // its own CA names that CA's file in the machine settings.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString caFile = m_host->setting(QStringLiteral("Server/caFile")).toString();
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (authorities.isEmpty())
            qWarning() << "No certificate authority in" << caFile;
        configuration.setCaCertificates(configuration.caCertificates() + authorities);
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

void Socket::connectToZuvelo()
{
    if (m_stopped)
        return;
    auto serializer = std::make_unique<Data::Stream::QtSerializer>(QDataStream::Qt_4_3);
    serializer->setPeakLimit(Socket::AnswerPeakBytes);
    m_serializer = std::move(serializer);
    m_decoder->reset();
    if (m_retries == 2) {
        setState(Disconnected);
        m_retries = 0;
        return;
    }
    if (m_keepAliveTimerId == 0) {
        const int seconds = m_host->setting(QStringLiteral("Server/timeout"), DefaultKeepAliveSeconds).toInt();
        m_keepAliveMs = qMax(1, seconds) * 1000;
        m_keepAliveTimerId = startTimer(m_keepAliveMs, Qt::CoarseTimer);
    }
    if (m_livenessTimerId == 0)
        m_livenessTimerId = startTimer(LivenessTickMs);
    // The quiet is measured from the handshake of the new connection.
    m_lastHeard.invalidate();
    m_probing = false;
    setState(Connecting);
    QSslSocket *socket = tls();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    socket->setSslConfiguration(sslConfiguration());
    const QString host = serverHost();
    {
        QMutexLocker lock(&m_stateMutex);
        m_peerHost = host;
    }
    socket->connectToHostEncrypted(host, serverPort(), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (m_connectTimer)
        m_connectTimer->start();
    qInfo() << "Connecting to server";
}

void Socket::connectTimedOut()
{
    if (m_tls)
        m_tls->abort();
    ++m_retries;
    qWarning() << "Establishing connection took too long! Retries:" << m_retries;
}

void Socket::onSslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors)
        qDebug() << "SSL error: " << error.errorString();
}

void Socket::handleConnection()
{
    if (m_connectTimer)
        m_connectTimer->stop();
    // Requests are small and often several in a row: held back for the peer's delayed
    // acknowledgement, each such one would wait tens of milliseconds.
    m_tls->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_retries = 0;
    m_lastHeard.start();
    m_probing = false;
    bool first;
    bool credentialsGiven;
    {
        // The login window may give credentials at any moment: either its login() still finds the
        // link down and this one sends them, or it sends them itself; never both.
        QMutexLocker lock(&m_sessionMutex);
        first = m_firstConnect;
        credentialsGiven = m_authType != 0;
        QMutexLocker stateLock(&m_stateMutex);
        m_state = Connected;
    }
    emit customState(Connected);

    const int protocol = Data::streamProtocolFromName(m_host->setting(QStringLiteral("Server/protocol")).toString());
    if (protocol != Data::Qt43)
        qDebug() << "Set protocol assumes ZUVLOG";

    if (first) {
        Data::Response version(Data::VersionType, QVariant(BuildNumber), QStringLiteral("Socket::handleConnection"));
        version.setParameters(clientDescription());
        write(version.toVariant());
    }
    writeLog(QStringLiteral("%1 (%2 %3)")
                 .arg(first ? QStringLiteral("Connect") : QStringLiteral("Reconnect"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), machineHostName()));
    if (credentialsGiven)
        login();
}

void Socket::writeLog(const QString &text)
{
    Data::Request log(Data::LogMessageType);
    log.setParameters({{QStringLiteral("msg"), text}});
    write(log.toVariant());
}

void Socket::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_livenessTimerId && m_livenessTimerId != 0) {
        checkLiveness();
        return;
    }
    if (event->timerId() != m_keepAliveTimerId) {
        QObject::timerEvent(event);
        return;
    }
    if (m_thread.isRunning() && (!m_tls || m_tls->state() != QAbstractSocket::ConnectedState)) {
        setState(Disconnected);
        connectToZuvelo();
    }
    // A late tick would send its ping right beside the probe the quiet link has just sent.
    if (m_lastPing.isValid() && m_lastPing.elapsed() < m_keepAliveMs / 2)
        return;
    m_lastPing.start();
    write(Data::Request(Data::PingType).toVariant());
}

void Socket::checkLiveness()
{
    if (!m_tls || m_tls->state() != QAbstractSocket::ConnectedState || !m_tls->isEncrypted() || !m_lastHeard.isValid())
        return;
    const qint64 quiet = m_lastHeard.elapsed();
    // Also while requests wait for their answers: a request sent after the server stopped would
    // otherwise keep the loss unseen for as long as its own time-out, or for ever.
    if (!m_probing) {
        if (quiet >= QuietBeforeProbeMs) {
            m_probing = true;
            m_probeSent.start();
            m_lastPing.start();
            writePrivate(Data::Request(Data::PingType).toVariant());
        }
        return;
    }
    // Bytes of ours still leaving: the server cannot have answered them yet.
    if (m_tls->bytesToWrite() > 0 || m_tls->encryptedBytesToWrite() > 0)
        m_probeSent.restart();
    if (m_probeSent.elapsed() < ProbeAnswerMs)
        return;
    qWarning() << "No answer from the server for" << quiet << "ms; the connection is closed";
    m_probing = false;
    m_lastHeard.invalidate();
    m_tls->abort();
    if (linkState() != Disconnected)
        disconnectedFromServer();
}

void Socket::disconnectedFromServer()
{
    qDebug() << "Disconnected from server";
    setState(Disconnected);
    // Nobody may wait forever on an answer that can no longer come.
    failAllPending();
}

void Socket::maintenanceDisconnect()
{
    Data::Request log(Data::LogMessageType);
    log.setParameters({{QStringLiteral("msg"), QStringLiteral("Maintenance disconnect (%1)").arg(machineHostName())}});
    wait(log, 1000);
    setState(Disconnected);
    m_stopped = true;
    m_thread.quit();
}

// ---- frames ----

void Socket::read()
{
    m_lastHeard.start();
    m_probing = false;
    m_decoder->feed(m_tls->readAll());
    forever {
        QByteArray payload;
        const bool complete = m_decoder->next(payload);
        if (m_decoder->failed()) {
            qWarning() << "Frame above the size limit; closing the connection";
            m_tls->abort();
            return;
        }
        if (!complete) {
            if (m_decoder->frameLength() != 0)
                emit downloadProgress(qulonglong(m_decoder->buffered()), m_decoder->frameLength());
            return;
        }
        emit downloadProgress(qulonglong(payload.size() + m_decoder->buffered()), uint(payload.size()));
        Data::Stream::resetRefusal();
        const QVariant value = m_serializer->deserialize(payload);
        if (Data::Stream::refused()) {
            // Counts beyond the bytes, nesting too deep or a payload expanding past its stated
            // size: no server of ours writes that; the keep-alive connects afresh.
            qWarning() << "Frame refused by the reader's bounds; closing the connection";
            m_tls->abort();
            return;
        }
        if (value.type() == QVariant::UserType)
            dispatch(value);
    }
}

bool Socket::writePrivate(const QVariant &value)
{
    if (!m_serializer || !m_tls)
        return false;
    if (value.userType() == Data::RequestMetaTypeId) {
        const Data::Request request = value.value<Data::Request>();
        if (request.type() == Data::UserLoginType) {
            QMutexLocker lock(&m_sessionMutex);
            m_loginHash = request.hash();
        }
    }
    const QByteArray frame = Data::Stream::encodeFrame(m_serializer->serialize(value));
    return m_tls->write(frame) == frame.size();
}

bool Socket::write(const QVariant &value)
{
    if (m_state != Connected)
        return false;
    // A functor, not the method's name: the name is looked up again for every frame.
    return QMetaObject::invokeMethod(this, [this, value] { writePrivate(value); }, Qt::AutoConnection);
}

// ---- calls ----

namespace {
// How long past its own time-out a blocking call waits for the request's timer.
constexpr int CallLimitMarginMs = 5000;
} // namespace

Data::Response Socket::failed(const Data::Request &request)
{
    Data::Response response(request);
    response.setStatus(Data::StatusFailed);
    return response;
}

Future<Data::Response> Socket::send(const Data::Request &request, int timeoutMs)
{
    return send(request, QString(), timeoutMs);
}

Future<Data::Response> Socket::send(const Data::Request &request, const QString &description, int timeoutMs)
{
    return sendWithId(request, description, timeoutMs, nullptr);
}

Future<Data::Response> Socket::sendWithId(const Data::Request &request, const QString &description, int timeoutMs,
                                          QByteArray *sentHash)
{
    if (m_state != Connected) {
        if (!description.isEmpty())
            m_host->warn(tr("No connection"), LinkTexts::linkDown());
        return Future<Data::Response>::ready(failed(request));
    }
    auto future = QSharedPointer<QFutureInterface<Data::Response>>::create();
    future->reportStarted();
    Data::Request sent = request;
    {
        QMutexLocker lock(&m_pendingMutex);
        while (m_pending.contains(sent.hash()))
            sent.setHash(Data::Request::generateHash());
        m_pending.insert(sent.hash(), Pending{future, sent, timeoutMs});
    }
    if (sentHash)
        *sentHash = sent.hash();
    // The request's timer starts on the link's thread as its frame is written: one event for
    // both, not one each.
    QWeakPointer<QFutureInterface<Data::Response>> weak = future;
    const bool posted = m_state == Connected
                        && QMetaObject::invokeMethod(
                            this,
                            [this, weak, sent, timeoutMs, frame = sent.toVariant()] {
                                if (timeoutMs > 0)
                                    QTimer::singleShot(timeoutMs, timeoutMs >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer, this,
                                                       [this, weak, sent] { expireRequest(weak, sent); });
                                writePrivate(frame);
                            },
                            Qt::AutoConnection);
    if (!posted)
        failPending(sent.hash()); // the link went down in between
    Future<Data::Response> result(future->future());
    if (!description.isEmpty()) {
        const QString id = QString::fromLatin1(sent.hash().toBase64());
        LinkHost *host = m_host;
        result.onCanceled([host, description, id] {
            host->warn(tr("Andmevahetus serveriga ebaõnnestus"), tr("Päring:%1 \nRäsi:%2").arg(description, id));
        });
    }
    return result;
}

void Socket::expireRequest(const QWeakPointer<QFutureInterface<Data::Response>> &weak, const Data::Request &request)
{
    QMutexLocker lock(&m_pendingMutex);
    const QSharedPointer<QFutureInterface<Data::Response>> future = weak.toStrongRef();
    if (!future || future->isFinished())
        return;
    future->reportResult(failed(request), 0);
    future->reportFinished();
    auto it = m_pending.find(request.hash());
    if (it != m_pending.end() && it->future == future)
        m_pending.erase(it);
}

QList<int> Socket::expireWaiting(int requestType)
{
    QList<Pending> due;
    {
        QMutexLocker lock(&m_pendingMutex);
        for (const Pending &pending : qAsConst(m_pending)) {
            if (pending.timeoutMs > 0 && int(pending.request.type()) == requestType)
                due << pending;
        }
    }
    QList<int> waits;
    for (const Pending &pending : qAsConst(due)) {
        waits << pending.timeoutMs;
        expireRequest(pending.future, pending.request);
    }
    return waits;
}

void Socket::failPending(const QByteArray &hash)
{
    QMutexLocker lock(&m_pendingMutex);
    const Pending pending = m_pending.take(hash);
    if (pending.future && !pending.future->isFinished()) {
        pending.future->reportResult(failed(pending.request), 0);
        pending.future->reportFinished();
    }
}

void Socket::failAllPending()
{
    QMutexLocker lock(&m_pendingMutex);
    for (const Pending &pending : qAsConst(m_pending)) {
        if (!pending.future->isFinished() && !pending.future->isCanceled()) {
            pending.future->reportResult(failed(pending.request), 0);
            pending.future->reportFinished();
        }
    }
    m_pending.clear();
}

void Socket::collectCanceledFutures()
{
    QMutexLocker lock(&m_pendingMutex);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->future->isCanceled())
            it = m_pending.erase(it);
        else
            ++it;
    }
}

Data::Response Socket::call(QObject *context, const Data::Request &request, int timeoutMs)
{
    QByteArray sentHash;
    const Future<Data::Response> future = sendWithId(request, QString(), timeoutMs, &sentHash);
    // The request's own timer ends the wait at its time-out; the limit here only stands in for a
    // timer that could not run (its thread stopped).
    const int limitMs = timeoutMs > 0 ? timeoutMs + CallLimitMarginMs : -1;
    LocalWait wait(context);
    const LocalWait::Outcome outcome = wait.until(future, limitMs);
    if (outcome == LocalWait::Ended && future.isFinished() && !future.isCanceled() && future.resultCount() > 0)
        return future.resultAt(0);
    // Given up (the waiting window is gone, or the request was cancelled): it leaves the pending
    // table, so that its answer, should it come, finds no one, and the same request sent again
    // keeps its id.
    failPending(sentHash);
    if (outcome != LocalWait::Ended)
        qInfo() << "Call given up, type:" << Data::RequestType(request.type()) << "action" << request.action()
                   << (outcome == LocalWait::ContextGone ? "its window closed" : "no answer in time");
    return failed(request);
}

Data::Response Socket::wait(const Data::Request &request, int timeoutMs)
{
    if (m_state != Connected)
        return Data::Response(QString());
    QElapsedTimer timer;
    timer.start();
    QByteArray sentHash;
    const Future<Data::Response> future = sendWithId(request, QString(), timeoutMs, &sentHash);
    while (!future.isFinished()) {
        if (timeoutMs >= 0 && timer.elapsed() > timeoutMs)
            break;
        QThread::usleep(50);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (future.isFinished() && future.resultCount() > 0)
        return future.result();
    // Given up: the request leaves the pending table now, not when its timer fires, so that the
    // same request sent again at once keeps its id (and the server can tell it is the same).
    failPending(sentHash);
    // Type, action and id only: the parameters hold personal data.
    qWarning() << "SOS: didn't get response, type:" << Data::RequestType(request.type()) << timer.elapsed()
               << "ms, action" << request.action() << "id" << request.hash().toBase64();
    return failed(request);
}

void Socket::deliverTo(const Data::Request &request, QObject *receiver, const QByteArray &method, const Delivery &deliver)
{
    const Future<Data::Response> answer = send(request, QString(), 0);
    if (!receiver || !deliver)
        return;
    const std::shared_ptr<DeliveryOrder> order = m_deliveryOrder;
    const QPair<const QObject *, QByteArray> key(receiver, method);
    quint64 id;
    {
        QMutexLocker lock(&order->mutex);
        id = order->nextId++;
        order->asked[key].append({id, QPointer<QObject>(receiver), answer});
    }
    answer.then([order, key, id, deliver](const Data::Response &) {
        // This answer, after the earlier ones of the same method that are in: one whose
        // continuation comes later finds itself delivered.
        QList<QPair<QPointer<QObject>, Data::Response>> due;
        {
            QMutexLocker lock(&order->mutex);
            const auto it = order->asked.find(key);
            if (it == order->asked.end())
                return;
            QList<DeliveryOrder::Asked> &entries = it.value();
            for (int i = 0; i < entries.size() && entries.at(i).id <= id;) {
                const DeliveryOrder::Asked &entry = entries.at(i);
                const bool in = entry.answer.isFinished() && !entry.answer.isCanceled() && entry.answer.resultCount() > 0;
                if (entry.id == id || in || !entry.receiver || entry.answer.isCanceled()) {
                    if (entry.receiver && (entry.id == id || in))
                        due.append({entry.receiver, entry.answer.result()});
                    entries.removeAt(i);
                } else {
                    ++i;
                }
            }
            if (entries.isEmpty())
                order->asked.erase(it);
        }
        for (const auto &delivery : qAsConst(due)) {
            QObject *receiver = delivery.first.data();
            if (!receiver)
                continue;
            const Data::Response response = delivery.second;
            // On the receiver's thread; dropped with the receiver.
            QMetaObject::invokeMethod(receiver, [receiver, deliver, response] { deliver(receiver, response); }, Qt::AutoConnection);
        }
    });
}

QString Socket::requestDescription(const Data::Request &request)
{
    QString word;
    switch (request.action()) {
    case Data::AddAction:
        word = QObject::tr("Lisamine");
        break;
    case Data::ChangeAction:
        word = QObject::tr("Muutmine");
        break;
    case Data::DeleteAction:
        word = QObject::tr("Kustutamine");
        break;
    default:
        word = QStringLiteral("Päring");
        break;
    }
    return QStringLiteral("%1 %2").arg(Data::requestTypeName(request.type()), word);
}

// ---- dispatch ----

void Socket::toApplication(std::function<void(LinkHost &host)> call)
{
    if (QObject *application = m_host->applicationObject())
        QMetaObject::invokeMethod(application, [host = m_host, call = std::move(call)] { call(*host); }, Qt::AutoConnection);
}

void Socket::dispatch(const QVariant &value)
{
    const int type = value.userType();
    if (type == qMetaTypeId<Data::Appoint>()) {
        emit receivedAppoint(value.value<Data::Appoint>());
    } else if (type == qMetaTypeId<Data::AppointList>()) {
        emit receivedAppointList(value.value<Data::AppointList>());
    } else if (type == qMetaTypeId<Data::ClientStatus>()) {
        emit receivedClientStatus(value.value<Data::ClientStatus>());
    } else if (type == qMetaTypeId<Data::CalendarRoom>()) {
        m_host->saveCalendarRoom(value.value<Data::CalendarRoom>());
    } else if (type == qMetaTypeId<Data::MaterialList>()) {
        const Data::MaterialList materials = value.value<Data::MaterialList>();
        for (const Data::Material &material : materials)
            m_host->applyPushedMaterial(material);
    } else if (type == Data::ResponseMetaTypeId) {
        dispatchResponse(value.value<Data::Response>());
    } else if (type == qMetaTypeId<Data::ServerMessage>()) {
        const Data::ServerMessage message = value.value<Data::ServerMessage>();
        if (message.type() == 10) {
            QMutexLocker lock(&m_sessionMutex);
            m_digest = message.parameters().value(QStringLiteral("digest")).toByteArray();
            m_digestSha256 = message.parameters().value(QStringLiteral("digestSha256")).toByteArray();
        } else {
            toApplication([message](LinkHost &host) { host.processServerMessage(message); });
        }
    } else if (type == Data::MessageMetaTypeId || type == Data::MessageListMetaTypeId) {
        emit receivedNotification(value);
    }
}

void Socket::dispatchResponse(const Data::Response &response)
{
    switch (response.type()) {
    case Data::UserLoginType:
        handleLoginAnswer(response);
        return;
    case Data::SetClinicType:
        toApplication([id = response.parameter(QStringLiteral("id")).toUInt()](LinkHost &host) { host.setClinic(id); });
        writePrivate(Data::Request(Data::SettingListType).toVariant());
        return;
    case Data::SettingListType:
        toApplication([response](LinkHost &host) { host.updateSettings(response); });
        return;
    case Data::WorkScheduleListType: {
        // A schedule read back answers its caller; every other list is a push for the cache.
        bool pending;
        {
            QMutexLocker lock(&m_pendingMutex);
            pending = m_pending.contains(response.hash());
        }
        if (!pending) {
            emit receivedWorkList(response);
            return;
        }
        break;
    }
    case Data::PingType:
        toApplication([at = response.timestamp()](LinkHost &host) { host.setDateTime(at); });
        break;
    case Data::PatientBroadcastType:
        emit receivedPatient(response);
        return;
    case Data::UserBroadcastType: {
        const Data::User user = response.data().value<Data::User>();
        if (user.id() == m_host->user().id())
            toApplication([user](LinkHost &host) { host.setUser(user); });
        emit receivedUser(user);
        return;
    }
    case Data::CompanyType:
        emit receivedCompany(response);
        return;
    case Data::WorkScheduleTimeSlotsListType:
    case Data::WorkScheduleTimeSlotsNotesListType: {
        bool pending;
        {
            QMutexLocker lock(&m_pendingMutex);
            pending = m_pending.contains(response.hash());
        }
        if (!pending && response.status() != Data::StatusFailed) {
            emit receivedTimeSlotList(response);
            return;
        }
        break;
    }
    default:
        break;
    }
    handleAnswer(response);
}

void Socket::handleAnswer(const Data::Response &response)
{
    const int patientType = qMetaTypeId<Data::Patient>();
    const QVariantList objects = response.additionalObjects();
    for (const QVariant &object : objects) {
        if (object.userType() != patientType)
            continue;
        const Data::Patient patient = object.value<Data::Patient>();
        if (patient.id() != 0)
            emit receivedPatient(patient);
    }
    if (response.type() == Data::AppointListType) {
        const Data::AppointList appoints = response.data().value<Data::AppointList>();
        for (const Data::Appoint &appoint : appoints) {
            const Data::Patient patient = appoint.appPat();
            if (patient.id() != 0 && patient.fetchType() == 2)
                emit receivedPatient(patient);
        }
    }
    {
        QMutexLocker lock(&m_pendingMutex);
        const Pending pending = m_pending.take(response.hash());
        if (pending.future) {
            pending.future->reportResult(response, 0);
            pending.future->reportFinished();
        }
    }
    if (response.isLockAnswer())
        emit receivedLock(response);
    else
        emit received(response);
}

// ---- login ----

void Socket::loginWithPassword(const QString &userName, const QString &password)
{
    QMutexLocker lock(&m_sessionMutex);
    m_userName = userName;
    m_password = Data::passwordDigest(password);
    m_authType = 1;
    login();
}

void Socket::loginWithIdCard(const QByteArray &certificate, const QString &pin, const QByteArray &database)
{
    QMutexLocker lock(&m_sessionMutex);
    m_certificate = certificate;
    m_pin = pin;
    m_database = database;
    m_signature.clear(); // a new PIN always signs anew
    m_authType = 2;
    login();
}

void Socket::loginWithMobileId(const QByteArray &certificate, const QByteArray &signature, const QByteArray &database)
{
    loginWithSignature(3, certificate, signature, database);
}

void Socket::loginWithActiveDirectory(const QByteArray &ssid, const QByteArray &database)
{
    QMutexLocker lock(&m_sessionMutex);
    m_ssid = ssid;
    m_database = database;
    m_authType = 4;
    login();
}

void Socket::loginWithSmartId(const QByteArray &certificate, const QByteArray &signature, const QByteArray &database)
{
    loginWithSignature(5, certificate, signature, database);
}

// Mobile-ID and Smart-ID: the login window's service has signed already.
void Socket::loginWithSignature(int authType, const QByteArray &certificate, const QByteArray &signature,
                                const QByteArray &database)
{
    QMutexLocker lock(&m_sessionMutex);
    m_certificate = certificate;
    m_signature = signature;
    m_database = database;
    m_authType = authType;
    login();
}

bool Socket::isAuthorized() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_authorized;
}

QByteArray Socket::database() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_database;
}

QByteArray Socket::ssid() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_ssid;
}

QByteArray Socket::loginCertificate() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_certificate;
}

QByteArray Socket::signingCertificate() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_signingCertificate;
}

void Socket::setSigningCertificate(const QByteArray &certificate)
{
    QMutexLocker lock(&m_sessionMutex);
    m_signingCertificate = certificate;
}

QByteArray Socket::sessionId() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_sessionId;
}

QVariantMap Socket::clientDescription() const
{
    QMutexLocker lock(&m_sessionMutex);
    QVariantMap description{
        {QStringLiteral("version"), Version},
        {QStringLiteral("ver"), BuildNumber},
        {QStringLiteral("os"), QSysInfo::kernelType()},
        {QStringLiteral("osv"), 240},
        {QStringLiteral("local-user"), localUser()},
        {QStringLiteral("bit"), QByteArray::number(QSysInfo::WordSize)},
        {QStringLiteral("reconnect"), !m_firstConnect},
        {QStringLiteral("resolution"), m_resolution},
        {QStringLiteral("type"), 0},
        {QStringLiteral("dpi"), m_host->screenDpi()},
        {QStringLiteral("local-host"), machineHostName()},
        {QStringLiteral("local-zuvelo-path"), QCoreApplication::applicationFilePath()},
    };
    return description;
}

QByteArray Socket::personalCodeFromSerial(const QString &serial)
{
    return Data::personalCodeFromSerial(serial);
}

void Socket::showLoginStatus(const QString &text, bool error)
{
    if (QObject *login = m_host->loginWindow())
        QMetaObject::invokeMethod(login, [host = m_host, text, error] { host->showLoginStatus(text, error); }, Qt::QueuedConnection);
}

bool Socket::signWithIdCard()
{
    if (m_firstConnect && !m_signature.isEmpty())
        return true;
    if (m_pin.isEmpty()) {
        // The PIN was not kept after the last signature; only the user can give it again.
        emit idCardPinRequired();
        return false;
    }
    IdCardSigner *card = m_host->idCard();
    const int kind = card ? card->cardKind() : -1;
    IdCardSignature result;
    result.status = -1;
    if (card) {
        const QByteArray data = kind == 2 ? m_digestSha256 : m_digest;
        const QSsl::KeyAlgorithm algorithm = QSslCertificate(m_certificate, QSsl::Der).publicKey().algorithm();
        result = card->sign(1, kind == 2 ? 2 : 0, m_pin, data, algorithm);
    }
    m_pin.clear();
    if (result.ok())
        m_signature = result.signature;
    if (m_signature.isEmpty() && !result.ok()) {
        QString text;
        if (result.status == 1)
            text = tr("Vale PIN kood!");
        else if (result.status == 2)
            text = tr("PIN blokeeritud!");
        else
            text = tr("Viga kaardiga suhtlemisel!");
        showLoginStatus(text, true);
        return false;
    }
    showLoginStatus(QStringLiteral("Login OK"), false);
    return true;
}

void Socket::login()
{
    if (!m_thread.isRunning())
        return;
    QMutexLocker lock(&m_sessionMutex);
    Data::Request request(Data::UserLoginType);
    QVariantMap parameters = clientDescription();
    parameters.insert(QStringLiteral("lang"), m_host->language());
    parameters.insert(QStringLiteral("authType"), m_authType);
    parameters.insert(QStringLiteral("sessionId"), m_sessionId);

    const auto personalCode = [this] {
        // The card gives DER; Mobile-ID and Smart-ID hand over PEM.
        QSslCertificate certificate(m_certificate, QSsl::Der);
        if (certificate.isNull())
            certificate = QSslCertificate(m_certificate, QSsl::Pem);
        m_ssid = personalCodeFromSerial(certificate.subjectInfo(QSslCertificate::SerialNumber).value(0));
    };
    switch (m_authType) {
    case 1:
        parameters.insert(QStringLiteral("user"), m_userName);
        parameters.insert(QStringLiteral("pass"), m_password);
        break;
    case 2:
        if (!signWithIdCard())
            return;
        parameters.insert(QStringLiteral("sign"), m_signature);
        parameters.insert(QStringLiteral("cert"), m_certificate);
        parameters.insert(QStringLiteral("db"), m_database);
        personalCode();
        break;
    case 3:
    case 5:
        parameters.insert(QStringLiteral("sign"), m_signature);
        parameters.insert(QStringLiteral("cert"), m_certificate);
        parameters.insert(QStringLiteral("db"), m_database);
        personalCode();
        break;
    case 4:
        parameters.insert(QStringLiteral("ssid"), m_ssid);
        parameters.insert(QStringLiteral("db"), m_database);
        break;
    default:
        return;
    }
    request.setParameters(parameters);
    write(request.toVariant());
}

void Socket::handleLoginAnswer(const Data::Response &response)
{
    {
        // A login answer the client did not ask for (an injected user, a replayed answer) would
        // sign someone in or change the user: only the answer to the login sent counts, once.
        QMutexLocker lock(&m_sessionMutex);
        if (m_loginHash.isEmpty() || response.hash() != m_loginHash) {
            qWarning() << "login answer to no login sent ignored";
            return;
        }
        // A login the server holds back is answered again once it has been checked.
        if (!(response.status() == Data::StatusFailed && response.parameter(QStringLiteral("delayed")).toBool()))
            m_loginHash.clear();
    }
    const int retryAfter = response.parameter(QStringLiteral("retryAfter")).toInt();
    if (response.status() == Data::StatusFailed && retryAfter > 0) {
        emit loginThrottled(retryAfter, response.parameter(QStringLiteral("delayed")).toBool());
        return;
    }
    if (response.status() == Data::StatusRedirect) {
        const QString host = response.parameter(QStringLiteral("host")).toString();
        const quint16 port = quint16(response.parameter(QStringLiteral("port")).toUInt());
        // Followed for this run; kept across restarts only for a host the settings already trust.
        const QString currentHost = serverHost();
        const QStringList trusted = m_host->setting(QStringLiteral("Server/trustedHosts")).toString()
                                        .split(QLatin1Char(','), Qt::SkipEmptyParts);
        const bool trustedHost = host == currentHost || trusted.contains(host);
        const QHash<QString, QString> arguments = m_host->arguments();
        if (!host.isEmpty()) {
            m_redirectHost = host;
            if (trustedHost && arguments.value(QStringLiteral("host")).isEmpty())
                m_host->setSetting(QStringLiteral("Server/host"), host);
        }
        if (port) {
            m_redirectPort = port;
            if (trustedHost && arguments.value(QStringLiteral("port")).isEmpty())
                m_host->setSetting(QStringLiteral("Server/port"), port);
        }
        {
            QMutexLocker lock(&m_sessionMutex);
            m_signature.clear();
        }
        m_retries = 0;
        if (m_tls)
            m_tls->abort();
        connectToZuvelo();
        return;
    }
    const QString cause = response.parameter(QStringLiteral("cause")).toString();
    if (response.status() == Data::StatusFailed && !cause.isEmpty()) {
        emit accessDenied(cause);
        return;
    }
    const QVariant db = response.parameter(QStringLiteral("db"));
    const QVariantMap databases = db.toMap();
    if (db.isValid() && !db.isNull()
        && (databases.size() > 1
            || (databases.size() == 1 && databases.firstKey().startsWith(QLatin1String("global"))))) {
        {
            QMutexLocker lock(&m_sessionMutex);
            m_sessionId = response.parameter(QStringLiteral("sessionId")).toByteArray();
        }
        if (!m_renewTimer) {
            m_renewTimer = new QTimer(this);
            m_renewTimer->setInterval(m_renewInterval);
            connect(m_renewTimer, &QTimer::timeout, this, &Socket::renewSession, Qt::DirectConnection);
            m_renewTimer->start();
        }
        emit selectDatabase(databases);
        return;
    }
    const Data::User user = response.data().value<Data::User>();
    const QString autologinUser = m_host->setting(QStringLiteral("Autologin/Username")).toString();
    if (!autologinUser.isEmpty() && user.userName().compare(autologinUser, Qt::CaseInsensitive) == 0
        && user.level() != 0) {
        maintenanceDisconnect();
        emit Autologinblocked();
        return;
    }
    toApplication([user](LinkHost &host) { host.setUser(user); });
    bool authorizedNow;
    {
        QMutexLocker lock(&m_sessionMutex);
        m_authorized = user.id() != 0;
        authorizedNow = m_authorized;
        if (m_authorized && databases.size() == 1)
            m_database = databases.firstKey().toUtf8();
        if (user.id() != 0)
            m_firstConnect = false;
    }
    emit authorized(authorizedNow);
    if (user.id() != 0)
        writePrivate(Data::Request(Data::SettingListType).toVariant());
}

void Socket::renewSession()
{
    if (m_state != Connected)
        return;
    Data::Request request(Data::AuthSessionType);
    request.setParameter(QStringLiteral("task"), QVariant(QStringLiteral("renew")));
    request.setParameter(QStringLiteral("sessionId"), QVariant(sessionId()));
    send(request, QString(), 0).then(this, [this](const Data::Response &response) {
        if (response.status() != Data::StatusSuccess)
            return;
        QMutexLocker lock(&m_sessionMutex);
        m_sessionId = response.parameter(QStringLiteral("sessionId")).toByteArray();
    });
}

void Socket::setClinic(ushort id)
{
    if (!isAuthorized())
        return;
    Data::Request request(Data::SetClinicType);
    request.setParameter(QStringLiteral("id"), int(id));
    write(request.toVariant());
    Data::Clinic clinic;
    clinic.setId(id);
    toApplication([clinic](LinkHost &host) { host.setClinic(clinic); });
}
