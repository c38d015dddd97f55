// zuvelo-xraydrop: a stand-in imaging device for development and tests. It plays the X-ray reader
// program over a local socket (one request line, one answer line): on the activation message it
// "exposes" a TIFF picture, either into its folder (the reader's folder interface) or recording it
// as its "LastSavedFile" (the registry interface). It can also drop DICOM files into a folder, on
// the request "DROP" or at an interval, as a modality would for the folder poller.
//
// It also plays the Kodak imaging program for the folder poller: on "KODAK <folder> [3d]" (or at
// an interval, into the patients' folders below --kodak-folder) it saves an image file with its
// preview in ".csi_data/.version_4.4", or a "VOL_" folder of CT slices. Started with "-P<folder>"
// as its first argument, as the image strip starts the Kodak program, it asks the running device
// (socket from ZUVELO_XRAYDROP_SOCKET) to save into that folder and exits.
//
//   zuvelo-xraydrop --socket NAME --folder DIR [--interface 1|2] [--new-interface]
//                   [--delay MS] [--busy MS] [--hung] [--dicom-folder DIR] [--dicom-interval MS]
//                   [--kodak-folder DIR --kodak-patients 1,2 --kodak-interval MS]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVector>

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
        if (command == QLatin1String("KODAK") && parts.size() >= 2) {
            const bool volume = parts.last() == QLatin1String("3d");
            const QString target = line.section(QLatin1Char(' '), 1, volume ? -2 : -1);
            if (!QDir::isAbsolutePath(target))
                return QStringLiteral("ERROR");
            QTimer::singleShot(delayMs, this, [this, target, volume] { volume ? saveVolume(target) : saveKodakImage(target); });
            return QStringLiteral("OK");
        }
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

    // What one exposure shares with the other images of its study.
    struct Study
    {
        QByteArray studyUid;
        QByteArray seriesUid;
        QByteArray frameOfReferenceUid;
    };

    static Study newStudy()
    {
        char uid[100];
        Study study;
        study.studyUid = dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT);
        study.seriesUid = dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT);
        study.frameOfReferenceUid = dcmGenerateUniqueIdentifier(uid);
        return study;
    }

    // One DICOM image with the mandatory elements of its kind: an intra-oral X-ray for
    // presentation (modality "IO") or a CT slice ("CT", 12 bits in 16, at `position` of the
    // volume); a gradient of `size` x `size`. The device does not know the patient: their type 2
    // elements are present and empty, as a device writes them without a worklist.
    static bool writeDicom(const QString &path, const char *modality, const Study &study, int size, int shade,
                           int position = 0)
    {
        const bool ct = qstrcmp(modality, "CT") == 0;
        DcmFileFormat file;
        DcmDataset *data = file.getDataset();
        char uid[100];
        const QDateTime now = QDateTime::currentDateTime();
        const QByteArray date = now.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        const QByteArray time = now.toString(QStringLiteral("HHmmss")).toLatin1();
        auto put = [data](const DcmTagKey &tag, const QByteArray &value) {
            data->putAndInsertString(tag, value.constData());
        };
        put(DCM_SOPClassUID, ct ? UID_CTImageStorage : UID_DigitalIntraOralXRayImageStorageForPresentation);
        put(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        // Patient
        put(DCM_PatientName, "Demo^Patsient");
        put(DCM_PatientID, "");
        put(DCM_PatientBirthDate, "");
        put(DCM_PatientSex, "");
        // General Study
        put(DCM_StudyInstanceUID, study.studyUid);
        put(DCM_StudyDate, date);
        put(DCM_StudyTime, time);
        put(DCM_ReferringPhysicianName, "");
        put(DCM_StudyID, "1");
        put(DCM_AccessionNumber, "");
        // General Series, General Equipment, General Image
        put(DCM_Modality, modality);
        put(DCM_SeriesInstanceUID, study.seriesUid);
        put(DCM_SeriesNumber, "1");
        put(DCM_Manufacturer, "Zuvelo");
        put(DCM_InstanceNumber, QByteArray::number(position + 1));
        put(DCM_ContentDate, date);
        put(DCM_ContentTime, time);
        // Image Pixel
        data->putAndInsertUint16(DCM_Rows, Uint16(size));
        data->putAndInsertUint16(DCM_Columns, Uint16(size));
        data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        put(DCM_PhotometricInterpretation, "MONOCHROME2");
        data->putAndInsertUint16(DCM_BitsAllocated, ct ? 16 : 8);
        data->putAndInsertUint16(DCM_BitsStored, ct ? 12 : 8);
        data->putAndInsertUint16(DCM_HighBit, ct ? 11 : 7);
        data->putAndInsertUint16(DCM_PixelRepresentation, 0);
        put(DCM_BurnedInAnnotation, "NO");
        if (ct) {
            // An unpaired part: no Laterality.
            put(DCM_BodyPartExamined, "JAW");
            put(DCM_PatientPosition, "HFS");
            put(DCM_FrameOfReferenceUID, study.frameOfReferenceUid);
            put(DCM_PositionReferenceIndicator, "");
            // Image Plane: axial slices of 0.2 mm voxels.
            put(DCM_PixelSpacing, "0.2\\0.2");
            put(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
            put(DCM_ImagePositionPatient, "0\\0\\" + QByteArray::number(position * 0.2, 'f', 1));
            put(DCM_SliceThickness, "0.2");
            // CT Image
            put(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
            put(DCM_RescaleIntercept, "-1000");
            put(DCM_RescaleSlope, "1");
            put(DCM_KVP, "90");
            put(DCM_AcquisitionNumber, "1");
            QVector<Uint16> pixels(size * size);
            for (int i = 0; i < pixels.size(); ++i)
                pixels[i] = Uint16(((i % size + i / size + shade) % 256) * 16);
            data->putAndInsertUint16Array(DCM_PixelData, pixels.constData(), unsigned(pixels.size()));
        } else {
            // DX Series, DX Anatomy Imaged, DX Image, DX Detector, Intra-oral Series and Image
            put(DCM_PresentationIntentType, "FOR PRESENTATION");
            put(DCM_ImageType, "ORIGINAL\\PRIMARY");
            put(DCM_ImageLaterality, "R");
            put(DCM_PatientOrientation, "L\\F");
            put(DCM_PixelIntensityRelationship, "LIN");
            data->putAndInsertSint16(DCM_PixelIntensityRelationshipSign, 1);
            put(DCM_RescaleIntercept, "0");
            put(DCM_RescaleSlope, "1");
            put(DCM_RescaleType, "US");
            put(DCM_PresentationLUTShape, "IDENTITY");
            put(DCM_LossyImageCompression, "00");
            put(DCM_DetectorType, "DIRECT");
            put(DCM_ImagerPixelSpacing, "0.02\\0.02");
            put(DCM_PositionerType, "NONE");
            put(DCM_WindowCenter, "128");
            put(DCM_WindowWidth, "256");
            // The region (the right mandible) is named by its modifier, so no tooth is.
            DcmItem *region = nullptr;
            if (data->findOrCreateSequenceItem(DCM_AnatomicRegionSequence, region).good() && region) {
                region->putAndInsertString(DCM_CodeValue, "91609006");
                region->putAndInsertString(DCM_CodingSchemeDesignator, "SCT");
                region->putAndInsertString(DCM_CodeMeaning, "Mandible");
                DcmItem *modifier = nullptr;
                if (region->findOrCreateSequenceItem(DCM_AnatomicRegionModifierSequence, modifier).good() && modifier) {
                    modifier->putAndInsertString(DCM_CodeValue, "24028007");
                    modifier->putAndInsertString(DCM_CodingSchemeDesignator, "SCT");
                    modifier->putAndInsertString(DCM_CodeMeaning, "Right");
                }
            }
            data->insertEmptyElement(DCM_AcquisitionContextSequence);
            QByteArray pixels(size * size, '\0');
            for (int i = 0; i < pixels.size(); ++i)
                pixels[i] = char((i % size + i / size + shade) % 256);
            data->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8 *>(pixels.constData()),
                                         unsigned(pixels.size()));
        }
        // Written under another name first: the poller sees the file complete or not at all.
        const QString partial = QFileInfo(path).dir().filePath(QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral(".part"));
        if (file.saveFile(QFile::encodeName(partial).constData(), EXS_LittleEndianExplicit).bad())
            return false;
        return QFile::rename(partial, path);
    }

    bool saveKodakImage(const QString &target)
    {
        if (!QDir().mkpath(target))
            return false;
        ++drops;
        const QString name = QStringLiteral("IO_%1_%2.dcm").arg(QDateTime::currentMSecsSinceEpoch()).arg(drops);
        if (!writeDicom(QDir(target).filePath(name), "IO", newStudy(), 128, drops * 30))
            return false;
        // The imaging program's own preview of the file, beside it in its hidden store.
        QImage preview(290, 150, QImage::Format_RGB32);
        QPainter painter(&preview);
        QLinearGradient gradient(0, 0, 290, 150);
        gradient.setColorAt(0, QColor(20, 20, 20));
        gradient.setColorAt(1, QColor(220, 220, 220));
        painter.fillRect(preview.rect(), gradient);
        // No text: the device runs without a GUI application, and so without fonts.
        painter.fillRect(QRect(20 + (drops * 37) % 200, 40, 50, 70), QColor(250, 240, 200));
        painter.end();
        const QString store = QDir(target).filePath(QStringLiteral(".csi_data/.version_4.4/1@") + name);
        return QDir().mkpath(store) && preview.save(store + QStringLiteral("/t.png"), "PNG");
    }

    bool saveVolume(const QString &target)
    {
        ++drops;
        // The slices are written into a hidden folder and the folder renamed: the poller sees
        // the volume whole.
        const QString name = QStringLiteral("VOL_%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")));
        const QString partial = QDir(target).filePath(QStringLiteral(".") + name);
        if (!QDir().mkpath(partial))
            return false;
        const Study study = newStudy();
        for (int slice = 0; slice < 8; ++slice) {
            if (!writeDicom(QDir(partial).filePath(QStringLiteral("CT%1.dcm").arg(slice, 3, 10, QLatin1Char('0'))), "CT",
                            study, 256, slice * 20, slice))
                return false;
        }
        return QDir().rename(partial, QDir(target).filePath(name));
    }

    bool dropDicom()
    {
        if (dicomFolder.isEmpty())
            return false;
        ++drops;
        const QString path = QDir(dicomFolder).absoluteFilePath(
            QStringLiteral("IO%1-%2.dcm").arg(QDateTime::currentMSecsSinceEpoch()).arg(drops));
        return writeDicom(path, "IO", newStudy(), 64, drops * 30);
    }
};

} // namespace

// The Kodak program's stand-in as the image strip starts it: "-P<folder>" and the patient's
// data, which it does not need. Asks the running device to save into the folder.
int requestKodak(const QString &folder)
{
    const QString name = qEnvironmentVariable("ZUVELO_XRAYDROP_SOCKET");
    QLocalSocket socket;
    socket.connectToServer(name);
    if (name.isEmpty() || !socket.waitForConnected(3000)) {
        std::fprintf(stderr, "zuvelo-xraydrop: no device on ZUVELO_XRAYDROP_SOCKET\n");
        return 1;
    }
    socket.write("KODAK " + folder.toUtf8() + '\n');
    socket.waitForBytesWritten(3000);
    socket.waitForReadyRead(3000);
    return socket.readLine().startsWith("OK") ? 0 : 1;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrncmp(argv[1], "-P", 2) == 0 && qstrlen(argv[1]) > 2)
        return requestKodak(QString::fromLocal8Bit(argv[1] + 2));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("socket"), QStringLiteral("Local socket name."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("The reader's folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("interface"), QStringLiteral("1: folder, 2: last saved file."),
                      QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("new-interface"), QStringLiteral("Report EnableNewInterface.")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Exposure delay."), QStringLiteral("ms"),
                      QStringLiteral("300")});
    parser.addOption({QStringLiteral("busy"), QStringLiteral("Answer nothing for so long after starting, as a reader on a busy PC."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("hung"), QStringLiteral("Take every request and answer none, as a reader that hangs; print \"heard\" and the request.")});
    parser.addOption({QStringLiteral("dicom-folder"), QStringLiteral("Folder for DICOM files."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("dicom-interval"), QStringLiteral("Drop a DICOM file every so often."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("kodak-folder"), QStringLiteral("The Kodak program's images folder."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("kodak-patients"), QStringLiteral("Patient ids whose folders get images."),
                      QStringLiteral("ids")});
    parser.addOption({QStringLiteral("kodak-interval"), QStringLiteral("Save a Kodak image every so often."),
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
    const bool hung = parser.isSet(QStringLiteral("hung"));
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &device, hung] {
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    if (hung) {
                        std::printf("heard %s\n", qPrintable(line));
                        std::fflush(stdout);
                        continue;
                    }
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
    const QString kodak = parser.value(QStringLiteral("kodak-folder"));
    const QStringList patients = parser.value(QStringLiteral("kodak-patients")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int kodakInterval = parser.value(QStringLiteral("kodak-interval")).toInt();
    QTimer kodakDrops;
    if (kodakInterval > 0 && !kodak.isEmpty() && !patients.isEmpty()) {
        // Every fourth save is a CT volume; the patients take turns.
        QObject::connect(&kodakDrops, &QTimer::timeout, &device, [&device, kodak, patients] {
            const QString target = QDir(kodak).filePath(patients.at(device.drops % patients.size()));
            if (device.drops % 4 == 3)
                device.saveVolume(target);
            else
                device.saveKodakImage(target);
        });
        kodakDrops.start(kodakInterval);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Listening, but not yet answering: the requests wait in the socket's queue.
    QThread::msleep(parser.value(QStringLiteral("busy")).toULong());
    return app.exec();
}
