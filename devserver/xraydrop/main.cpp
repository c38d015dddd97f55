// zuvelo-xraydrop: a stand-in imaging device for development and tests. It plays the X-ray reader
// program over a local socket (one request line, one answer line): on the activation message it
// "exposes" a TIFF picture, either into its folder (the reader's folder interface) or recording it
// as its "LastSavedFile" (the registry interface). It can also drop DICOM files into a folder, on
// the request "DROP" or at an interval, as a modality would for the folder poller.
//
//   zuvelo-xraydrop --socket NAME --folder DIR [--interface 1|2] [--new-interface]
//                   [--delay MS] [--dicom-folder DIR] [--dicom-interval MS]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QTimer>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdio>

namespace {

class Device : public QObject
{
public:
    QString folder;
    QString dicomFolder;
    int interface = 2;
    bool newInterface = false;
    int delayMs = 300;
    QMap<QString, QString> values;
    QStringList posted;
    int exposures = 0;
    int drops = 0;

    QString answer(const QString &line)
    {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString command = parts.value(0);
        if (command == QLatin1String("FIND"))
            return QStringLiteral("OK");
        if (command == QLatin1String("POST") && parts.size() == 4) {
            posted << parts.at(1);
            if (parts.at(1) == QLatin1String("Xray_Message_Activate"))
                QTimer::singleShot(delayMs, this, [this] { expose(); });
            return QStringLiteral("OK");
        }
        if (command == QLatin1String("GET") && parts.size() == 2) {
            if (parts.at(1) == QLatin1String("EnableNewInterface"))
                return QStringLiteral("VALUE %1").arg(newInterface ? 1 : 0);
            if (parts.at(1) == QLatin1String("Posted"))
                return QStringLiteral("VALUE ") + posted.join(QLatin1Char(','));
            if (!values.contains(parts.at(1)))
                return QStringLiteral("NULL");
            return QStringLiteral("VALUE ") + values.value(parts.at(1));
        }
        if (command == QLatin1String("DEL") && parts.size() == 2) {
            values.remove(parts.at(1));
            return QStringLiteral("OK");
        }
        if (command == QLatin1String("SET") && parts.size() >= 3) {
            values.insert(parts.at(1), line.section(QLatin1Char(' '), 2));
            return QStringLiteral("OK");
        }
        if (command == QLatin1String("DROP"))
            return dropDicom() ? QStringLiteral("OK") : QStringLiteral("ERROR");
        return QStringLiteral("ERROR");
    }

    void expose()
    {
        ++exposures;
        QImage image(320, 240, QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                line[x] = uchar((x + y + exposures * 40) % 256);
        }
        const QString path = QDir(folder).absoluteFilePath(
            QStringLiteral("xray-%1-%2.tif").arg(QDateTime::currentMSecsSinceEpoch()).arg(exposures));
        // Written under another name first: the reader's file appears complete or not at all.
        const QString partial = path + QStringLiteral(".part");
        if (!image.save(partial, "TIFF") || !QFile::rename(partial, path)) {
            std::fprintf(stderr, "zuvelo-xraydrop: cannot write %s\n", qPrintable(path));
            return;
        }
        if (interface != 1)
            values.insert(QStringLiteral("LastSavedFile"), path);
    }

    bool dropDicom()
    {
        if (dicomFolder.isEmpty())
            return false;
        ++drops;
        DcmFileFormat file;
        DcmDataset *data = file.getDataset();
        char uid[100];
        data->putAndInsertString(DCM_SOPClassUID, UID_DigitalIntraOralXRayImageStorageForPresentation);
        data->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        data->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
        data->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
        data->putAndInsertString(DCM_Modality, "IO");
        data->putAndInsertString(DCM_PatientName, "Demo^Patsient");
        data->putAndInsertString(DCM_StudyDate, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
        const int size = 64;
        data->putAndInsertUint16(DCM_Rows, size);
        data->putAndInsertUint16(DCM_Columns, size);
        data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        data->putAndInsertUint16(DCM_BitsAllocated, 8);
        data->putAndInsertUint16(DCM_BitsStored, 8);
        data->putAndInsertUint16(DCM_HighBit, 7);
        data->putAndInsertUint16(DCM_PixelRepresentation, 0);
        QByteArray pixels(size * size, '\0');
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = char((i % size + i / size + drops * 30) % 256);
        data->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8 *>(pixels.constData()),
                                     unsigned(pixels.size()));
        const QString path = QDir(dicomFolder).absoluteFilePath(
            QStringLiteral("IO%1-%2.dcm").arg(QDateTime::currentMSecsSinceEpoch()).arg(drops));
        const QString partial = path + QStringLiteral(".part");
        if (file.saveFile(partial.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
            return false;
        return QFile::rename(partial, path);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("socket"), QStringLiteral("Local socket name."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("The reader's folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("interface"), QStringLiteral("1: folder, 2: last saved file."),
                      QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("new-interface"), QStringLiteral("Report EnableNewInterface.")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Exposure delay."), QStringLiteral("ms"),
                      QStringLiteral("300")});
    parser.addOption({QStringLiteral("dicom-folder"), QStringLiteral("Folder for DICOM files."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("dicom-interval"), QStringLiteral("Drop a DICOM file every so often."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.process(app);

    Device device;
    device.folder = parser.value(QStringLiteral("folder"));
    device.interface = parser.value(QStringLiteral("interface")).toInt();
    device.newInterface = parser.isSet(QStringLiteral("new-interface"));
    device.delayMs = parser.value(QStringLiteral("delay")).toInt();
    device.dicomFolder = parser.value(QStringLiteral("dicom-folder"));
    const QString name = parser.value(QStringLiteral("socket"));
    if (name.isEmpty() || device.folder.isEmpty() || !QDir().mkpath(device.folder)
        || (!device.dicomFolder.isEmpty() && !QDir().mkpath(device.dicomFolder))) {
        std::fprintf(stderr, "zuvelo-xraydrop: --socket and a usable --folder are needed\n");
        return 2;
    }

    QLocalServer server;
    // Only this account may talk to the device.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);
    if (!server.listen(name)) {
        std::fprintf(stderr, "zuvelo-xraydrop: cannot listen on %s\n", qPrintable(name));
        return 1;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &device] {
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    socket->write(device.answer(line).toUtf8() + '\n');
                }
            });
        }
    });
    const int interval = parser.value(QStringLiteral("dicom-interval")).toInt();
    QTimer drops;
    if (interval > 0 && !device.dicomFolder.isEmpty()) {
        QObject::connect(&drops, &QTimer::timeout, &device, [&device] { device.dropDicom(); });
        drops.start(interval);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
