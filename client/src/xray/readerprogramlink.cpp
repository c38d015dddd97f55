#include "client/src/xray/readerprogramlink.h"

#include "client/src/settings/settings.h"

#include <QLocalSocket>

namespace {

std::function<std::unique_ptr<ReaderProgramLink>()> &readerLinkFactory()
{
    static std::function<std::unique_ptr<ReaderProgramLink>()> made;
    return made;
}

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
    // Waits for the reader itself, not for a time: a reader on a busy PC answers late but is running,
    // and a time-out would report it as gone ("not running") or take its switches and saved file as
    // unset. A reader that is not there fails the connection at once; one that ends closes it.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(-1))
        return QString();
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(-1))
        return QString();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(-1))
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
