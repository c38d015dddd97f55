// The stand-in server as ./run starts it: the program with its demo data, reached by the link.

#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "data/records/image.h"
#include "data/records/user.h"
#include "data/stream/serializer.h"
#include "tests/support/devserverprogram.h"
#include "tests/support/linkfixture.h"
#include "tests/support/rawpeer.h"
#include "tests/support/signallog.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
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

// A sales bill of the demo patient 1 by mari, whose record carries her parameters: a hash map,
// which every process writes in an order of its own.
Data::Bill probeBill(int run)
{
    Data::User doctor;
    doctor.setId(2);
    doctor.setUserName(QStringLiteral("mari"));
    for (int key = 0; key < 12; ++key)
        doctor.setParam(QStringLiteral("probe%1").arg(key), key);
    Data::Patient patient;
    patient.setCommonId(1);
    Data::BillRow row;
    row.setServiceCode("1001");
    row.setServiceDesc(QStringLiteral("Läbivaatus"));
    row.setPrice(10);
    row.setAmount(1);
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("bComm"), QStringLiteral("probe %1").arg(run));
    Data::Bill bill;
    bill.setType(Data::Bill::SalesBill);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setAction(Data::BillNewAction);
    bill.setPatient(patient);
    bill.setDoctor(doctor);
    bill.setRows({row});
    bill.setBillSum(10);
    bill.setParameters(parameters);
    return bill;
}

// The image a process with the hash seed makes of the request read from `image` and written
// again, as the stand-in did when it told a save by its record.
QByteArray rewrittenWithSeed(const QByteArray &image, int seed)
{
    qSetGlobalQHashSeed(seed);
    Data::Stream::QtSerializer serializer;
    const QByteArray again = serializer.image(serializer.readImage(image));
    qSetGlobalQHashSeed(-1);
    return again;
}

// The bills with the comment among those the stand-in lists of patient 1.
Data::BillList bills(RawPeer &peer, const QString &comment)
{
    Data::Request list(Data::BillListType);
    list.setParameter(QStringLiteral("id"), 1u);
    peer.send(list);
    Data::BillList found;
    for (const Data::Bill &bill : peer.answerTo(list).data().value<Data::BillList>()) {
        if (bill.parameter(QStringLiteral("bComm")) == comment)
            found << bill;
    }
    return found;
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

    // A save whose answer is lost with the stand-in, killed once it has stored it and before the
    // client has read the answer, is sent again as the same bytes to the stand-in started again
    // on the same data: it is answered from the first answer (the bill stored then) and the bill
    // is stored once. The two processes hash with other seeds, so that the bill's record, read
    // and written again by each, comes out in other orders every time.
    void saveSentAgainAfterARestartIsStoredOnce()
    {
        QVERIFY2(!qEnvironmentVariableIsSet("QT_HASH_SEED"), "the seeds are chosen by this process's own hashing");
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const auto start = [&data](StandInProcess &server, int seed) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_HASH_SEED"), QString::number(seed));
            server.setProcessEnvironment(environment);
            return startProgram(server, data);
        };
        int seed = 1;
        const int restarts = 10;
        QStringList missed;
        for (int run = 0; run < restarts; ++run) {
            const QString comment = QStringLiteral("probe %1").arg(run);
            const Data::Request save(Data::BillType, Data::AddAction, QVariant::fromValue(probeBill(run)), QString());
            const QByteArray image = Data::Stream::QtSerializer().image(save.toVariant());
            const int firstSeed = seed;
            // The next seed under which the record written again differs from the first's.
            do {
                ++seed;
            } while (rewrittenWithSeed(image, seed) == rewrittenWithSeed(image, firstSeed) && seed < firstSeed + 100);
            QVERIFY2(rewrittenWithSeed(image, seed) != rewrittenWithSeed(image, firstSeed), "no seed writes the record otherwise");

            StandInProcess first;
            const quint16 firstPort = start(first, firstSeed);
            QVERIFY(firstPort != 0);
            {
                RawPeer client(firstPort);
                QVERIFY(client.ready());
                QVERIFY(client.signIn(QStringLiteral("mari"), QStringLiteral("zuvelo")));
                client.sendImage(image);
                // Another connection watches the bill come: the client never reads the answer.
                RawPeer watcher(firstPort);
                QVERIFY(watcher.ready());
                QVERIFY(watcher.signIn(QStringLiteral("mari"), QStringLiteral("zuvelo")));
                QVERIFY(LinkFixture::waitFor([&] { return bills(watcher, comment).size() == 1; }, 60000));
                first.kill();
                QVERIFY(first.waitForFinished(10000));
            }

            StandInProcess second;
            const quint16 secondPort = start(second, seed);
            QVERIFY(secondPort != 0);
            RawPeer again(secondPort);
            QVERIFY(again.ready());
            QVERIFY(again.signIn(QStringLiteral("mari"), QStringLiteral("zuvelo")));
            again.sendImage(image);
            const Data::Response repeated = again.answerTo(save, 60000);
            QCOMPARE(repeated.status(), int(Data::StatusSuccess));
            const Data::Bill answered = repeated.data().value<Data::Bill>();
            const Data::BillList held = bills(again, comment);
            if (held.size() != 1 || answered.billId() != held.first().billId() || answered.billNo() != held.first().billNo())
                missed << QStringLiteral("%1: %2 bills, answered bill %3").arg(comment).arg(held.size()).arg(answered.billId());
            second.kill();
            QVERIFY(second.waitForFinished(10000));
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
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
