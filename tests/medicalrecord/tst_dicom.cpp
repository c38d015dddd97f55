// DICOM files recognised by their content, and their previews as the stand-in renders them:
// files made here with dcmtk's img2dcm and dcmodify from small generated pictures.

#include "client/src/kit/dicomimage.h"
#include "tests/medicalrecord/dicomfixture.h"
#include "tests/medicalrecord/medicalrecordfixture.h"
#include "tests/support/deepdicom.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Zuvelo;

namespace {

// Three grey bands, 50, 100 and 200, of 20 columns each.
QImage bands()
{
    QImage image(60, 20, QImage::Format_Indexed8);
    QVector<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    image.setColorTable(greys);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 20 ? 50 : x < 40 ? 100 : 200);
    return image;
}

bool haveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("img2dcm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("dcmodify")).isEmpty();
}

} // namespace

class TestMedicalRecordDicom : public QObject
{
    Q_OBJECT

    void requireTools()
    {
        if (haveTools())
            return;
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("dcmtk's img2dcm and dcmodify are missing (scripts/install-deps installs them)");
        QSKIP("dcmtk's img2dcm and dcmodify are missing");
    }

private slots:
    void initTestCase() { Data::registerTypes(); }

    void recognised_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("dicom");
        QTest::newRow("131 bytes") << QByteArray(128, '\0') + "DIC" << false;
        QTest::newRow("132 bytes ending DICM") << QByteArray(128, '\0') + "DICM" << true;
        QTest::newRow("dicm") << QByteArray(128, '\0') + "dicm" << false;
        QTest::newRow("DICM at the start") << QByteArray("DICM") + QByteArray(200, 'x') << false;
        QTest::newRow("longer") << QByteArray(128, 'p') + "DICM" + QByteArray(1000, 'x') << true;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void recognised()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, dicom);
        QCOMPARE(isDicomFile(content), dicom);
    }

    void greyPreview_data()
    {
        QTest::addColumn<QStringList>("modifications");
        QTest::addColumn<int>("middle");
        // Without a window the file's minimum and maximum span the greys: 100 lies a third up.
        QTest::newRow("min-max") << QStringList() << 85;
        // The file's window, centre 100 and width 50, puts 100 in the middle.
        QTest::newRow("the file's window") << QStringList{"(0028,1050)=100", "(0028,1051)=50"} << 128;
    }

    void greyPreview()
    {
        QFETCH(QStringList, modifications);
        QFETCH(int, middle);
        requireTools();
        const QByteArray file = makeDicom(bands(), modifications);
        QVERIFY(isDicomFile(file));
        MedicalRecordFixture fixture;
        const QImage preview = resultOf(extractDicomImage(file));
        QCOMPARE(preview.size(), QSize(60, 20));
        // Within rounding of the toolkit's windowing.
        const auto near = [&preview](int x, int expected) { return qAbs(qGray(preview.pixel(x, 10)) - expected) <= 2; };
        QVERIFY(near(5, 0));
        QVERIFY2(near(30, middle), qPrintable(QString::number(qGray(preview.pixel(30, 10)))));
        QVERIFY(near(55, 255));
    }

    void colourPreview()
    {
        requireTools();
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(x, y, qRgb(255, 0, 0));
        MedicalRecordFixture fixture;
        const QImage preview = resultOf(extractDicomImage(makeDicom(picture)));
        QCOMPARE(preview.size(), QSize(16, 8));
        QCOMPARE(QColor(preview.pixel(2, 2)), QColor(Qt::red));
        QCOMPARE(QColor(preview.pixel(12, 5)), QColor(Qt::blue));
    }

    void unreadableFiles()
    {
        requireTools();
        MedicalRecordFixture fixture;
        const QByteArray file = makeDicom(bands());
        QVERIFY(resultOf(extractDicomImage(file.left(file.size() - 600))).isNull());
        QVERIFY(resultOf(extractDicomImage(QByteArray(128, '\0') + "DICM" + QByteArray(64, '\x7f'))).isNull());
        QVERIFY(resultOf(extractDicomImage("not a picture")).isNull());
    }

    // A file nested far deeper than any device writes is no picture to the stand-in's renderer,
    // and the next file is rendered as ever.
    void deepNestingIsNoPicture_data()
    {
        DeepDicom::addNestRows();
    }
    void deepNestingIsNoPicture()
    {
        requireTools();
        DeepDicom::Shape deep = DeepDicom::rowShape();
        const QByteArray file = DeepDicom::file(deep);
        QVERIFY(isDicomFile(file));
        // Any signed-in user may ask for a preview.
        MedicalRecordFixture fixture(true, Data::User::ReceptionLevel);
        QVERIFY(resultOf(extractDicomImage(file)).isNull());
        QCOMPARE(resultOf(extractDicomImage(makeDicom(bands()))).size(), QSize(60, 20));
    }

    // A deflated file of a gigabyte inflated is no picture to the stand-in, asked by any user:
    // refused without inflating it into memory, and the next file is rendered; the same file with
    // a small element in place of the flood renders as its 4 x 4 picture.
    void floodedDeflateIsNoPicture()
    {
        requireTools();
        const QByteArray flood = DeepDicom::floodedDeflated("49403136526");
        MedicalRecordFixture fixture(true, Data::User::ReceptionLevel);
        QImage preview;
        const qint64 grown = DeepDicom::peakGrowthMiB([&] { preview = resultOf(extractDicomImage(flood)); });
        QVERIFY(preview.isNull());
        QVERIFY2(grown >= 0 && grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QCOMPARE(resultOf(extractDicomImage(DeepDicom::floodedDeflated("49403136526", 1u << 20))).size(), QSize(4, 4));
        QCOMPARE(resultOf(extractDicomImage(makeDicom(bands()))).size(), QSize(60, 20));
    }

    void answersWithoutAnImage_data()
    {
        QTest::addColumn<QVariant>("img");
        QTest::newRow("no img") << QVariant();
        QTest::newRow("img a text") << QVariant(QStringLiteral("picture"));
    }

    void answersWithoutAnImage()
    {
        QFETCH(QVariant, img);
        MedicalRecordFixture fixture;
        fixture.link->server->run([img](DevServer &server, Store &) {
            DevServer *self = &server;
            server.setHandler(Data::DicomImageExtraction, [self, img](ServerSession *session, const Data::Request &request) {
                Data::Response response = answerTo(request);
                if (img.isValid())
                    response.setParameter(QStringLiteral("img"), img);
                self->answer(session, response);
            });
        });
        const Future<QImage> preview = extractDicomImage(QByteArray(128, '\0') + "DICM");
        QVERIFY(resultOf(preview).isNull());
        QVERIFY(preview.isFinished());
    }

    void offlineAtOnce()
    {
        FakeHost host;
        host.settings.insert(QStringLiteral("Server/port"), 1);
        Socket socket(&host);
        const Future<QImage> preview = extractDicomImage(QByteArray(128, '\0') + "DICM");
        QVERIFY(preview.isFinished());
        QVERIFY(preview.result().isNull());
    }
};

QTEST_MAIN(TestMedicalRecordDicom)
#include "tst_dicom.moc"
