// New pictures reach the stand-in's image bank through 46 action 8 with the visit documents
// filed on the same request: a picture of any kind is stored and listed, and so is a PDF.

#include "data/records/image.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/documents.h"
#include "devserver/images.h"
#include "devserver/patients.h"
#include "tests/support/linkfixture.h"

#include <QBuffer>
#include <QImage>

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
        LinkFixture link;
        link.addUser(9, QStringLiteral("arst"), QStringLiteral("zuvelo"), 0x02);
        // As the program installs them: the documents take over 46 after the image bank.
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
            installImages(server);
            installDocuments(server);
        });
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("arst"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        const auto ask = [&](const Data::Request &request) {
            return link.socket->send(request, 5000).waitForResult(6000, Data::Response());
        };
        Data::Request list(Data::ImageListType);
        list.setParameter(QStringLiteral("patientId"), 2u);
        const int before = ask(list).data().value<Data::ImageList>().size();

        Data::Image image;
        image.setPatientId(2);
        image.setTypeId(format == "PDF" ? 5 : 1);
        image.setParam("format", format);
        image.setParam("fName", "uus." + format.toLower());
        Data::Request save(Data::ImageType, Data::AddAction, QVariant::fromValue(image));
        save.setParameter(QStringLiteral("image"), QVariant(file));
        const Data::Response saved = ask(save);
        QCOMPARE(saved.status(), int(Data::StatusSuccess));
        const Data::Image stored = saved.data().value<Data::Image>();
        QVERIFY(stored.id() != 0);

        const Data::ImageList after = ask(list).data().value<Data::ImageList>();
        QCOMPARE(after.size(), before + 1);
        Data::Request read(Data::ImageType);
        read.setParameter(QStringLiteral("id"), quint32(stored.id()));
        QCOMPARE(ask(read).data().toByteArray(), file);
    }
};

QTEST_GUILESS_MAIN(TestPictureSaves)
#include "tst_picturesaves.moc"
