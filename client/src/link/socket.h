#pragma once

#include "client/lib/future/future.h"
#include "client/src/link/linkhost.h"
#include "data/records/setting.h"
#include "data/records/appoint.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/servermessage.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QSize>
#include <QSslError>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace Data::Stream {
class FrameDecoder;
class StreamSerializerInterface;
} // namespace Data::Stream

// The one link to the practice server: a TLS socket on a thread of its own that frames
// requests, matches answers to pending calls, keeps the connection alive and logs in.
class Socket : public QObject
{
    Q_OBJECT

public:
    enum LinkState { Connecting = 0, Connected = 1, Disconnected = 2 };
    // What reading one answer may take at its peak, its image and every element made from it
    // (Data::Stream::QtSerializer::setPeakLimit): the reasons are beside its definition.
    static const qint64 AnswerPeakBytes;

    explicit Socket(LinkHost *host, QObject *parent = nullptr);
    ~Socket() override;

    // Starts the link's thread, which then connects.
    void start();

    static Socket *instance();
    // The program's link is the last one made; a second workstation in one process (tests)
    // names the program's again.
    static void makeInstance(Socket *socket);
    static Data::User user();
    static Data::Clinic clinic();
    static QDateTime dateTime();
    static QVariant value(const QByteArray &key, Data::SettingLevels level, const QVariant &defaultValue = QVariant());
    static QVariantMap values(Data::SettingLevels level, const QString &key);
    // How the session was opened: the "authType" of the login (1 password, 2 ID card,
    // 3 Mobile-ID, ...); 0 before a login.
    static int authType();
    // The personal code the session was opened with; empty for a password login.
    static QByteArray loginSsid();
    void setValue(const QByteArray &key, Data::SettingLevels level, const QVariant &value);

    int linkState() const;
    // The host name the link was opened with last: after a redirect, the host it led to.
    QString peerHost() const;
    void setResolution(const QSize &size);

    // ---- calls ----
    Future<Data::Response> send(const Data::Request &request, const QString &description, int timeoutMs);
    Future<Data::Response> send(const Data::Request &request, int timeoutMs = 0);
    // Blocks in a local event loop until the answer is delivered on the context's thread.
    Data::Response call(QObject *context, const Data::Request &request, int timeoutMs);
    // Polls without processing user input; status 0 at once when not connected.
    Data::Response wait(const Data::Request &request, int timeoutMs);
    // Delivers the answer to the receiver's method (`&BillPayDialog::setBillList`) on the
    // receiver's thread, unless the receiver is gone by then. One receiver's method gets its
    // answers in the order they were asked for, as far as they are in.
    template <class Receiver, class Owner>
    void sendTo(const Data::Request &request, Receiver *receiver, void (Owner::*member)(const Data::Response &))
    {
        deliverTo(request, receiver, memberKey(member),
                  [member](QObject *to, const Data::Response &answer) { (static_cast<Receiver *>(to)->*member)(answer); });
    }
    template <class Receiver, class Owner>
    void sendTo(const Data::Request &request, Receiver *receiver, void (Owner::*member)(Data::Response))
    {
        deliverTo(request, receiver, memberKey(member),
                  [member](QObject *to, const Data::Response &answer) { (static_cast<Receiver *>(to)->*member)(answer); });
    }
    static QString requestDescription(const Data::Request &request);

    // ---- login ----
    void loginWithPassword(const QString &userName, const QString &password);
    void loginWithIdCard(const QByteArray &certificate, const QString &pin, const QByteArray &database);
    void loginWithMobileId(const QByteArray &certificate, const QByteArray &signature, const QByteArray &database);
    void loginWithActiveDirectory(const QByteArray &ssid, const QByteArray &database);
    void loginWithSmartId(const QByteArray &certificate, const QByteArray &signature, const QByteArray &database);
    bool isAuthorized() const;
    QByteArray database() const;
    QByteArray ssid() const;
    QByteArray sessionId() const;
    QVariantMap clientDescription() const;
    void showLoginStatus(const QString &text, bool error);

    // Stops the link for good (server maintenance).
    void maintenanceDisconnect();

    // For tests: shorter watchdog and renewal intervals.
    void setConnectTimeout(int ms);
    void setRenewInterval(int ms);
    // For tests: ends now, as their timers would when they ran out, the requests of this type
    // still waiting with a time-out; the time-outs they were sent with.
    QList<int> expireWaiting(int requestType);
    // The certificate the last login gave (DER for the ID card; for Mobile-ID as its service gave it).
    QByteArray loginCertificate() const;
    // The certificate the session signs documents with, when the login service named one.
    QByteArray signingCertificate() const;
    void setSigningCertificate(const QByteArray &certificate);

    // The serial number rule of ID-card certificates (a 6-character prefix such as "PNOEE-" goes).
    static QByteArray personalCodeFromSerial(const QString &serialNumber);

public slots:
    // Fire and forget; false when the link is not connected (nothing is queued then).
    bool write(const QVariant &value);
    void setClinic(ushort id);

signals:
    void customState(int state);
    // The TLS socket's own error, on the link's thread.
    void errorOccurred(QAbstractSocket::SocketError error);
    void valueChanged(const QByteArray &key, Data::SettingLevels level, const QVariant &value);
    void downloadProgress(qulonglong bytesAvailable, uint frameLength);

    void receivedAppoint(const Data::Appoint &appoint);
    void receivedAppointList(const Data::AppointList &appoints);
    void receivedClientStatus(const Data::ClientStatus &status);
    void receivedWorkList(const Data::Response &response);
    void receivedPatient(const Data::Response &response);
    void receivedPatient(const Data::Patient &patient);
    void receivedUser(const Data::User &user);
    void receivedCompany(const Data::Response &response);
    void receivedTimeSlotList(const Data::Response &response);
    void receivedNotification(const QVariant &message);
    void receivedLock(const Data::Response &response);
    void received(const Data::Response &response);

    void authorized(bool authorized);
    void selectDatabase(const QVariantMap &databases);
    void accessDenied(const QString &cause);
    // The server's throttle of failed logins answered the login: refused for `seconds` more, or
    // (`delayed`) held back that long, after which the server checks it and answers again.
    void loginThrottled(int seconds, bool delayed);
    void Autologinblocked();
    // A reconnection needs a new ID-card signature and the PIN is not kept: ask the user again.
    void idCardPinRequired();

private slots:
    void connectToZuvelo();
    void handleConnection();
    void disconnectedFromServer();
    void onSslErrors(const QList<QSslError> &errors);
    void read();
    bool writePrivate(const QVariant &value);
    void collectCanceledFutures();
    void connectTimedOut();
    // A quiet link asks the server for a sign of life and is closed when none comes.
    void checkLiveness();
    void renewSession();
    void shutDownOnLinkThread();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Pending
    {
        QSharedPointer<QFutureInterface<Data::Response>> future;
        Data::Request request;
        int timeoutMs = 0;
    };

    // The TLS socket, made on the link's thread when it first connects: loading the TLS library
    // takes longer than building the login window, and need not come before it.
    QSslSocket *tls();
    void login();
    void loginWithSignature(int authType, const QByteArray &certificate, const QByteArray &signature,
                            const QByteArray &database);
    bool signWithIdCard();
    void dispatch(const QVariant &value);
    void dispatchResponse(const Data::Response &response);
    void handleAnswer(const Data::Response &response);
    void handleLoginAnswer(const Data::Response &response);
    // send(), telling the id the request went out with (another than its own while that one is pending).
    Future<Data::Response> sendWithId(const Data::Request &request, const QString &description, int timeoutMs,
                                      QByteArray *sentHash);
    void expireRequest(const QWeakPointer<QFutureInterface<Data::Response>> &future, const Data::Request &request);
    void failAllPending();
    void failPending(const QByteArray &hash);
    void setState(int state);
    QString serverHost() const;
    quint16 serverPort() const;
    QSslConfiguration sslConfiguration() const;
    void writeLog(const QString &word);
    // Runs `call` with the host on the application's thread.
    void toApplication(std::function<void(LinkHost &host)> call);
    static Data::Response failed(const Data::Request &request);

    LinkHost *m_host;
    mutable QMutex m_stateMutex;
    mutable QRecursiveMutex m_sessionMutex;
    bool m_authorized = false;
    bool m_firstConnect = true;
    QString m_userName;
    QString m_pin;
    QByteArray m_database;
    QByteArray m_certificate;
    QByteArray m_signingCertificate;
    QByteArray m_password;
    QByteArray m_digest;
    QByteArray m_digestSha256;
    QByteArray m_signature;
    QByteArray m_ssid;
    int m_authType = 0;
    // Windows read it on the application's thread while the link's own thread changes it.
    std::atomic<int> m_state{Disconnected};
    int m_retries = 0;
    int m_keepAliveTimerId = 0;
    int m_livenessTimerId = 0;
    // Since the server last sent anything, and since the sign of life was asked for.
    QElapsedTimer m_lastHeard;
    QElapsedTimer m_probeSent;
    // When the last ping left: the quiet link's probe serves the keep-alive tick that follows it.
    QElapsedTimer m_lastPing;
    int m_keepAliveMs = 0;
    bool m_probing = false;
    QThread m_thread;
    QTimer m_collectTimer;
    QHash<QByteArray, Pending> m_pending;
    QMutex m_pendingMutex;
    using Delivery = std::function<void(QObject *receiver, const Data::Response &answer)>;
    // The answer's way to the receiver; `method` tells one method of the receiver from another.
    void deliverTo(const Data::Request &request, QObject *receiver, const QByteArray &method, const Delivery &deliver);
    template <class Member>
    static QByteArray memberKey(Member member)
    {
        return QByteArray(reinterpret_cast<const char *>(&member), int(sizeof member));
    }
    struct DeliveryOrder;
    std::shared_ptr<DeliveryOrder> m_deliveryOrder;
    QSize m_resolution{-1, -1};
    QByteArray m_sessionId;
    // The id of the login last sent and not yet answered: a login answer is taken only for it.
    QByteArray m_loginHash;
    QTimer *m_connectTimer;
    QTimer *m_renewTimer = nullptr;
    int m_renewInterval = 108000;
    std::unique_ptr<Data::Stream::StreamSerializerInterface> m_serializer;
    std::unique_ptr<Data::Stream::FrameDecoder> m_decoder;
    // A redirect is followed for this run; it is stored only for a trusted host.
    QString m_redirectHost;
    quint16 m_redirectPort = 0;
    QString m_peerHost; // under m_stateMutex
    bool m_stopped = false;
    QThread *m_ownerThread;
    QSslSocket *m_tls = nullptr; // on the link's thread
};
