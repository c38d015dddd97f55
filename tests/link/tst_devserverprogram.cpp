// The stand-in server as ./run starts it: the program with its demo data, reached by the link.

#include "data/records/image.h"
#include "tests/support/devserverprogram.h"
#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The permission bits of a file or folder, as `ls -l` shows them.
int modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

class TestDevServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // A first start on a folder of the default mode: the demo user signs in, and the folder, the
    // store (the patients' personal codes) and its write-ahead log are the owner's only.
    void demoUserLogsIn()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QDir data(top.filePath(QStringLiteral("practice")));
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("certs"))));
        QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        for (const char *file : {"server.crt", "server.key"})
            QVERIFY(QFile::copy(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(file)),
                                data.filePath(QStringLiteral("certs/") + QLatin1String(file))));

        StandInProcess server;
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
        const QString store = data.filePath(QStringLiteral("devserver.sqlite"));
        QCOMPARE(modeOf(data.path()), 0700);
        QCOMPARE(modeOf(store), 0600);
        QVERIFY(QFile::exists(store + QStringLiteral("-wal")));
        for (const char *suffix : {"-wal", "-shm"}) {
            if (QFile::exists(store + QLatin1String(suffix)))
                QCOMPARE(modeOf(store + QLatin1String(suffix)), 0600);
        }
        server.terminate();
        QVERIFY(server.waitForFinished(5000));
    }

    // A patient's picture strip asks the files and thumbnails of the demo pictures, which the
    // program (no GUI of its own, so no fonts) draws when first asked: every one is answered, and
    // the program is still there to take the next save.
    void demoPicturesAreServed_data()
    {
        QTest::addColumn<bool>("thumbnail");
        QTest::newRow("files") << false;
        QTest::newRow("thumbnails") << true;
    }

    void demoPicturesAreServed()
    {
        QFETCH(bool, thumbnail);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        StandInProcess server;
        const quint16 port = startProgram(server, data);
        QVERIFY(port != 0);
        FakeHost host;
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), port);
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        {
            Socket socket(&host);
            socket.start();
            QVERIFY(LinkFixture::waitFor([&] { return socket.linkState() == Socket::Connected; }));
            socket.loginWithPassword(QStringLiteral("mari"), "zuvelo");
            QVERIFY(LinkFixture::waitFor([&] { return socket.isAuthorized(); }));
            const auto ask = [&](const Data::Request &request) {
                return socket.send(request, 30000).waitForResult(32000, Data::Response());
            };
            Data::Request list(Data::ImageListType);
            list.setParameter(QStringLiteral("patientId"), 1u);
            const Data::ImageList pictures = ask(list).data().value<Data::ImageList>();
            QCOMPARE(pictures.size(), 5);
            for (const Data::Image &picture : pictures) {
                Data::Request request(Data::ImageType);
                request.setParameter(QStringLiteral("id"), quint32(picture.id()));
                request.setParameter(QStringLiteral("thumbnail"), thumbnail);
                const Data::Response answer = ask(request);
                const QByteArray bytes = answer.data().toByteArray();
                if (picture.typeId() == 5) { // the document: a PDF, of which no thumbnail is made
                    QCOMPARE(answer.status(), int(thumbnail ? Data::StatusFailed : Data::StatusSuccess));
                    QVERIFY(thumbnail || bytes.startsWith("%PDF"));
                    continue;
                }
                QVERIFY2(answer.status() == int(Data::StatusSuccess), qPrintable(QStringLiteral("picture %1").arg(picture.id())));
                QVERIFY(!QImage::fromData(bytes).isNull());
            }
            QCOMPARE(server.state(), QProcess::Running);
        }
        server.terminate();
        QVERIFY(server.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestDevServerProgram)
#include "tst_devserverprogram.moc"
