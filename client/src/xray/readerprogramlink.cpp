#include "client/src/xray/readerprogramlink.h"

#include "client/src/settings/settings.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace {

std::function<std::unique_ptr<ReaderProgramLink>()> &readerLinkFactory()
{
    static std::function<std::unique_ptr<ReaderProgramLink>()> made;
    return made;
}

// One call's whole time: the reader answers at once when it can, and waits longer than a few
// seconds only when it hangs.
constexpr qint64 ReplyMs = 10000;

} // namespace

ReaderProgramLink::~ReaderProgramLink() = default;

std::unique_ptr<ReaderProgramLink> ReaderProgramLink::create()
{
    if (readerLinkFactory())
        return readerLinkFactory()();
    const QString name = SettingsSystem().value(QStringLiteral("XRayReader/socket")).toString();
    return std::make_unique<SocketReaderLink>(name);
}

void ReaderProgramLink::setFactory(std::function<std::unique_ptr<ReaderProgramLink>()> made)
{
    readerLinkFactory() = std::move(made);
}

SocketReaderLink::SocketReaderLink(const QString &serverName)
    : m_serverName(serverName)
{
}

QString SocketReaderLink::call(const QString &line)
{
    if (m_serverName.isEmpty())
        return QString();
    // A reader on a busy PC answers late but is running: given seconds, not a moment, it is not
    // reported as gone ("not running") nor its switches and saved file taken as unset. A reader that
    // is not there fails the connection at once, one that ends closes it; one that hangs still lets
    // the strip go on once the call's time is up.
    QDeadlineTimer deadline(ReplyMs);
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return QString();
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return QString();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return QString();
    }
    return QString::fromUtf8(socket.readLine()).chopped(1);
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
