// New pictures reach the stand-in's image bank through 46 action 8 with the visit documents
// filed on the same request: a picture of any kind is stored and listed, and so is a PDF. A
// stand-in restarted on its store takes the next picture as soon as the link is back, and a
// picture refused tells the user why: no right to save, or a server that could not read its users.

#include "data/records/image.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/documents.h"
#include "devserver/images.h"
#include "devserver/patients.h"
#include "client/src/pictures/picturessave.h"
#include "tests/support/linkfixture.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QByteArray pictureBytes(const char *format)
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A photo of the size a camera gives: its frame is far above what an anonymous connection may send.
QByteArray largePhoto()
{
    QImage picture(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A doctor's workstation signed in to the stand-in as the program sets up the picture strip's
// requests, on a store in memory or in a file (which a restart keeps).
struct PictureDesk
{
    LinkFixture link;
    QTemporaryDir folder;
    QString storePath;

    void startStandIn()
    {
        link.server = std::make_unique<DevServerThread>(QStringLiteral("server"), storePath);
        // As the program installs them: the documents take over 46 after the image bank.
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
            installImages(server);
            installDocuments(server);
        });
        link.host.settings.insert(QStringLiteral("Server/port"), link.server->port());
    }

    // `onFile`: the store is a file of the fixture's own folder.
    bool signIn(qint32 level = Data::User::DoctorLevel, bool onFile = false)
    {
        if (onFile && !folder.isValid())
            return false;
        storePath = onFile ? folder.filePath(QStringLiteral("devserver.sqlite")) : QString();
        startStandIn();
        link.addUser(9, QStringLiteral("arst"), QStringLiteral("zuvelo"), level);
        // A keep-alive of a second: after a restart the link is back at the next tick.
        if (!link.connect(1))
            return false;
        link.socket->loginWithPassword(QStringLiteral("arst"), "zuvelo");
        return LinkFixture::waitFor([&] { return link.socket->isAuthorized(); });
    }

    // Stops the stand-in and starts it again on its store; true once the client's link is back
    // (the client reconnects and signs in again by itself).
    bool restartStandIn()
    {
        link.server.reset();
        if (!LinkFixture::waitFor([&] { return link.socket->linkState() != Socket::Connected; }))
            return false;
        startStandIn();
        return LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Connected; });
    }

    Data::Response ask(const Data::Request &request)
    {
        return link.socket->send(request, 10000).waitForResult(12000, Data::Response());
    }

    Data::ImageList picturesOf(quint32 patientId)
    {
        Data::Request list(Data::ImageListType);
        list.setParameter(QStringLiteral("patientId"), patientId);
        return ask(list).data().value<Data::ImageList>();
    }
};

// A new photo of demo patient 2 as the viewer sends it.
Data::Request newPhoto(const QByteArray &file)
{
    Data::Image image;
    image.setPatientId(2);
    image.setTypeId(4);
    image.setParam("clinicId", "1");
    Data::Request save(Data::ImageType, Data::AddAction, QVariant::fromValue(image));
    save.setParameter(QStringLiteral("image"), QVariant(file));
    save.setParameter(QStringLiteral("thumbnail"), QVariant(pictureBytes("PNG")));
    return save;
}

} // namespace

class TestPictureSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void newPictureIsStoredAndListed_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG photo") << pictureBytes("PNG") << QByteArray("PNG");
        QTest::newRow("JPEG X-ray") << pictureBytes("JPG") << QByteArray("JPG");
        QTest::newRow("PDF document") << QByteArray("%PDF-1.4\n%%EOF\n") << QByteArray("PDF");
    }

    void newPictureIsStoredAndListed()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, format);
        PictureDesk desk;
        QVERIFY(desk.signIn());
        const int before = desk.picturesOf(2).size();

        Data::Image image;
        image.setPatientId(2);
        image.setTypeId(format == "PDF" ? 5 : 1);
        image.setParam("format", format);
        image.setParam("fName", "uus." + format.toLower());
        Data::Request save(Data::ImageType, Data::AddAction, QVariant::fromValue(image));
        save.setParameter(QStringLiteral("image"), QVariant(file));
        const Data::Response saved = desk.ask(save);
        QCOMPARE(saved.status(), int(Data::StatusSuccess));
        const Data::Image stored = saved.data().value<Data::Image>();
        QVERIFY(stored.id() != 0);

        QCOMPARE(desk.picturesOf(2).size(), before + 1);
        Data::Request read(Data::ImageType);
        read.setParameter(QStringLiteral("id"), quint32(stored.id()));
        QCOMPARE(desk.ask(read).data().toByteArray(), file);
    }

    // What the dialogs show for a refused save tells a user without rights from a server that
    // could not read who he is: the second is the server's failure, and nothing is stored.
    void refusalSaysWhy_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("usersUnreadable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << QString();
        QTest::newRow("no rights") << 0 << false << QStringLiteral("Piltide salvestamise õigus puudub");
        QTest::newRow("users unreadable") << qint32(Data::User::DoctorLevel) << true << QStringLiteral("Piltide üleslaadimine ebaõnnestus");
    }

    void refusalSaysWhy()
    {
        QFETCH(int, level);
        QFETCH(bool, usersUnreadable);
        QFETCH(QString, shown);
        PictureDesk desk;
        QVERIFY(desk.signIn(level));
        const int before = desk.picturesOf(2).size();
        if (usersUnreadable) {
            desk.link.server->run([](DevServer &, Store &store) {
                QVERIFY(QSqlQuery(store.database()).exec(QStringLiteral("ALTER TABLE users RENAME TO usersAway")));
            });
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot read user \\d+ \"Parameter count mismatch\"")));
        }

        const Data::Response saved = desk.ask(newPhoto(pictureBytes("PNG")));
        if (shown.isEmpty()) {
            QCOMPARE(saved.status(), int(Data::StatusSuccess));
            QCOMPARE(desk.picturesOf(2).size(), before + 1);
            return;
        }
        QCOMPARE(saved.status(), int(Data::StatusFailed));
        QCOMPARE(PictureSaving::refusalText(saved), shown);
        if (usersUnreadable)
            QVERIFY(saved.parameter(QStringLiteral("message")).toString() != QStringLiteral("Piltide salvestamise õigus puudub"));
        QCOMPARE(desk.picturesOf(2).size(), before);
    }

    // The stand-in stopped and started again on its store (the next working day, or a restart
    // after a fault) while the client runs: the client's link comes back by itself and signs in
    // again with the kept credentials, and a save sent as soon as the link is up is the signed-in
    // user's, small or large. Both days' pictures are listed afterwards.
    void savesGoOnAfterTheStandInRestarts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("device picture") << pictureBytes("PNG");
        QTest::newRow("large photo") << largePhoto();
    }

    void savesGoOnAfterTheStandInRestarts()
    {
        QFETCH(QByteArray, file);
        PictureDesk desk;
        QVERIFY(desk.signIn(Data::User::DoctorLevel, true));
        const Data::Response first = desk.ask(newPhoto(file));
        QCOMPARE(first.status(), int(Data::StatusSuccess));

        QVERIFY(desk.restartStandIn());
        const Data::Response next = desk.ask(newPhoto(file));
        QVERIFY2(next.status() == int(Data::StatusSuccess),
                 qPrintable(QStringLiteral("refused: %1").arg(next.parameter(QStringLiteral("error")).toString())));

        QList<int> ids;
        for (const Data::Image &image : desk.picturesOf(2))
            ids << int(image.id());
        QVERIFY(ids.contains(int(first.data().value<Data::Image>().id())));
        QVERIFY(ids.contains(int(next.data().value<Data::Image>().id())));
    }

    // The strip listed before the restart stays open: its demo pictures are opened and changed
    // after it without the list being asked again.
    void listedPicturesAnswerAfterARestart_data()
    {
        QTest::addColumn<QString>("ask");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("thumbnail") << QStringLiteral("thumbnail");
        QTest::newRow("change") << QStringLiteral("change");
    }

    // A list answered just before the stand-in stops: that the demo pictures were shown is written
    // after the answer, and a stop before that write's turn must not lose it.
    void aListAnsweredJustBeforeAStopIsKept()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Store store(folder.filePath(QStringLiteral("devserver.sqlite")));
        quint32 shown = 0;
        {
            DevServer server(&store);
            installPatients(server);
            seedDemoPatients(store);
            installImages(server);
            const Data::ImageList listed = ImageBank::of(server)->imagesOf(2);
            QVERIFY(!listed.isEmpty());
            shown = quint32(listed.first().id());
            // Stopped here, before its thread's loop has run again.
        }
        DevServer restarted(&store);
        installImages(restarted);
        QVERIFY(ImageBank::of(restarted)->find(shown, QByteArray()));
    }

    void listedPicturesAnswerAfterARestart()
    {
        QFETCH(QString, ask);
        PictureDesk desk;
        QVERIFY(desk.signIn(Data::User::DoctorLevel, true));
        // The demo photo: its file is made without fonts, which a test without a GUI has none of.
        const Data::Image shown = desk.picturesOf(2).value(2);
        QCOMPARE(shown.typeId(), 4);

        QVERIFY(desk.restartStandIn());
        QVERIFY(LinkFixture::waitFor([&] { return desk.link.socket->isAuthorized(); }));
        Data::Request request(Data::ImageType);
        if (ask == QLatin1String("change")) {
            Data::Image changed = shown;
            changed.setShortDesc(QStringLiteral("Kontroll"));
            request = Data::Request(Data::ImageType, Data::ChangeAction, QVariant::fromValue(changed));
        } else {
            request.setParameter(QStringLiteral("id"), quint32(shown.id()));
            request.setParameter(QStringLiteral("thumbnail"), ask == QLatin1String("thumbnail"));
        }
        const Data::Response answer = desk.ask(request);
        QVERIFY2(answer.status() == int(Data::StatusSuccess),
                 qPrintable(QStringLiteral("refused: %1").arg(answer.parameter(QStringLiteral("message")).toString())));
        if (ask == QLatin1String("change"))
            QCOMPARE(answer.data().value<Data::Image>().shortDesc(), QStringLiteral("Kontroll"));
        else
            QVERIFY(!QImage::fromData(answer.data().toByteArray()).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPictureSaves)
#include "tst_picturesaves.moc"
