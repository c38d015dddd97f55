// The stand-in server as ./run starts it: the program with its demo data, reached by the link.

#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

class TestDevServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void demoUserLogsIn()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("certs"))));
        for (const char *file : {"server.crt", "server.key"})
            QVERIFY(QFile::copy(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(file)),
                                data.filePath(QStringLiteral("certs/") + QLatin1String(file))));

        QProcess server;
        server.setProgram(QStringLiteral(ZUVELO_DEVSERVER_PROGRAM));
        server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
        server.start();
        QVERIFY(server.waitForStarted());
        quint16 port = 0;
        QVERIFY(LinkFixture::waitFor([&] {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("listening on port (\\d+)")).match(QString::fromLatin1(server.peek(200)));
            port = quint16(match.captured(1).toUInt());
            return port != 0;
        }, 90000)); // a sanitizer build of the program takes many seconds to start

        FakeHost host;
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), port);
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        {
            Socket socket(&host);
            SignalLog authorized(&socket, &Socket::authorized);
            socket.start();
            QVERIFY(LinkFixture::waitFor([&] { return socket.linkState() == Socket::Connected; }));
            socket.loginWithPassword(QStringLiteral("mari"), "zuvelo");
            QVERIFY(authorized.wait(10000));
            QCOMPARE(authorized.at(0).at(0).toBool(), true);
            QVERIFY(LinkFixture::waitFor([&] { return host.user().userName() == QLatin1String("mari"); }));
            QCOMPARE(socket.database(), QByteArray("demo"));
        }
        server.terminate();
        QVERIFY(server.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestDevServerProgram)
#include "tst_devserverprogram.moc"
