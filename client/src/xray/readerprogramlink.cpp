#include "client/src/xray/readerprogramlink.h"

#include "client/lib/future/localwait.h"
#include "client/src/settings/settings.h"

#include <QLocalSocket>

namespace {

std::function<std::unique_ptr<ReaderProgramLink>()> &readerLinkFactory()
{
    static std::function<std::unique_ptr<ReaderProgramLink>()> made;
    return made;
}

// One call's whole time: the reader answers at once when it can, and waits longer than a few
// seconds only when it hangs.
constexpr int ReplyMs = 10000;

struct WaitingCall
{
    LocalWait *wait;
    int timeoutMs;
};

QList<WaitingCall> &waitingCalls()
{
    static QList<WaitingCall> calls;
    return calls;
}

} // namespace

ReaderProgramLink::~ReaderProgramLink() = default;

void ReaderProgramLink::postAndLeave(const QList<Message> &messages)
{
    for (const Message &message : messages)
        post(message.name, message.first, message.second);
}

std::unique_ptr<ReaderProgramLink> ReaderProgramLink::create(QObject *context)
{
    if (readerLinkFactory())
        return readerLinkFactory()();
    const QString name = SettingsSystem().value(QStringLiteral("XRayReader/socket")).toString();
    return std::make_unique<SocketReaderLink>(name, context);
}

void ReaderProgramLink::setFactory(std::function<std::unique_ptr<ReaderProgramLink>()> made)
{
    readerLinkFactory() = std::move(made);
}

SocketReaderLink::SocketReaderLink(const QString &serverName, QObject *context)
    : m_serverName(serverName)
    , m_context(context)
{
}

QList<int> SocketReaderLink::expireWaiting()
{
    QList<int> timeouts;
    const QList<WaitingCall> calls = waitingCalls();
    for (const WaitingCall &call : calls) {
        timeouts << call.timeoutMs;
        call.wait->quit();
    }
    return timeouts;
}

QString SocketReaderLink::call(const QString &line)
{
    if (m_serverName.isEmpty())
        return QString();
    // The windows' events run while this waits, and one of them may come back here (a poll of the
    // same bridge): one call at a time, the second one answered as by a reader that said nothing.
    if (m_waiting)
        return QString();
    // A reader on a busy PC answers late but is running: given seconds, not a moment, it is not
    // reported as gone ("not running") nor its switches and saved file taken as unset. A reader that
    // is not there fails the connection at once, one that ends closes it; one that hangs still lets
    // the strip go on once the call's time is up. Meanwhile the program's windows repaint and take
    // input, as they do while a call to the server waits.
    QLocalSocket socket;
    QString answer;
    LocalWait::Outcome outcome;
    {
        LocalWait wait(m_context);
        QObject::connect(&socket, &QLocalSocket::connected, &wait, [&socket, &line] { socket.write(line.toUtf8() + '\n'); });
        QObject::connect(&socket, &QLocalSocket::readyRead, &wait, [&socket, &answer, &wait] {
            if (!socket.canReadLine())
                return;
            answer = QString::fromUtf8(socket.readLine()).chopped(1);
            wait.quit();
        });
        QObject::connect(&socket, &QLocalSocket::errorOccurred, &wait, [&wait] { wait.quit(); });
        QObject::connect(&socket, &QLocalSocket::disconnected, &wait, [&wait] { wait.quit(); });
        m_waiting = true;
        waitingCalls().append({&wait, ReplyMs});
        socket.connectToServer(m_serverName);
        outcome = wait.exec(ReplyMs);
        for (int i = 0; i < waitingCalls().size(); ++i) {
            if (waitingCalls().at(i).wait == &wait)
                waitingCalls().removeAt(i--);
        }
    }
    socket.abort();
    // The object the call was made for is gone, and this link with it.
    if (outcome == LocalWait::ContextGone)
        return QString();
    m_waiting = false;
    return answer;
}

void SocketReaderLink::postAndLeave(const QList<Message> &messages)
{
    if (m_serverName.isEmpty() || messages.isEmpty())
        return;
    // One connection, so that the reader takes them in order; a reader that does not take the
    // connection at once is not waited for.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (socket.state() != QLocalSocket::ConnectedState) {
        socket.abort();
        return;
    }
    QByteArray lines;
    for (const Message &message : messages)
        lines += QStringLiteral("POST %1 %2 %3\n").arg(message.name).arg(message.first).arg(message.second).toUtf8();
    socket.write(lines);
    socket.flush();
    socket.disconnectFromServer();
}

bool SocketReaderLink::find()
{
    return call(QStringLiteral("FIND")) == QLatin1String("OK");
}

bool SocketReaderLink::post(const QString &message, qintptr first, qintptr second)
{
    return call(QStringLiteral("POST %1 %2 %3").arg(message).arg(first).arg(second)) == QLatin1String("OK");
}

QVariant SocketReaderLink::value(const QString &name)
{
    const QString answer = call(QStringLiteral("GET ") + name);
    if (!answer.startsWith(QLatin1String("VALUE ")))
        return QVariant();
    return answer.mid(6);
}

void SocketReaderLink::removeValue(const QString &name)
{
    call(QStringLiteral("DEL ") + name);
}
