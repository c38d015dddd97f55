#pragma once

// The stand-in program (zuvelo-devserver) as a child process of a test, on a data folder with
// the test certificates. A test source that includes this defines ZUVELO_DEVSERVER_PROGRAM.

#include "tests/support/linkfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The program, stopped with its test when a failed check left it running.
class StandInProcess : public QProcess
{
public:
    ~StandInProcess() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(10000);
        }
    }
};

// Starts the program on `data`; its port, 0 when it did not start.
inline quint16 startProgram(QProcess &server, const QTemporaryDir &data, const QStringList &arguments = {})
{
    if (!QDir().mkpath(data.filePath(QStringLiteral("certs"))))
        return 0;
    for (const char *file : {"server.crt", "server.key"})
        QFile::copy(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(file)),
                    data.filePath(QStringLiteral("certs/") + QLatin1String(file)));
    server.setProgram(QStringLiteral(ZUVELO_DEVSERVER_PROGRAM));
    server.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()}
                        + arguments);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    if (!server.waitForStarted())
        return 0;
    quint16 port = 0;
    LinkFixture::waitFor([&] {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("listening on port (\\d+)")).match(QString::fromLatin1(server.peek(200)));
        port = quint16(match.captured(1).toUInt());
        return port != 0 || server.state() != QProcess::Running;
    }, 90000); // a sanitizer build of the program takes many seconds to start
    return port;
}
