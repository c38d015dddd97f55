// The patient's image strip over the stand-in: what it asks, how it counts and filters, saving
// from both dialogs, DICOM files made by dcmtk, deleting, opening, the hand-over to the transfer
// program and the intake sources.

#include "client/src/dicom/dicomfile.h"
#include "client/src/kit/dateedit.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/imagingsources.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesdialog_p.h"
#include "client/src/pictures/picturesfiledialog.h"
#include "client/src/pictures/picturessave.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/pictures/pildipankdocinput.h"
#include "client/src/settings/settings.h"
#include "data/records/xraydata.h"
#include "devserver/images.h"
#include "tests/patients/patientsfixture.h"
#include "tests/support/deepdicom.h"
#include "tests/support/dicomdir.h"
#include "tests/support/dicompadding.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QImageReader>
#include <QListView>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QToolButton>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtEndian>
#include <QtTest>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

// The file dialog hands the files it chose on through a pointer its signal carries.
Q_DECLARE_METATYPE(QStringList *)

namespace {

// Picks the encoder from the lower-cased suffix, so "big.JPEG" is written as JPG and "big.bmp" as
// BMP, while another suffix falls through to PNG. The path comes back unchanged, which lets
// callers nest the call inside a file list.
QString writeWidgetPicture(const QString &path, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(120, 90, 60));
    const QString format = QFileInfo(path).suffix().toLower() == QLatin1String("bmp") ? QStringLiteral("BMP")
                           : QFileInfo(path).suffix().toLower().startsWith(QLatin1String("jp"))
                               ? QStringLiteral("JPG")
                               : QStringLiteral("PNG");
    // The format is passed by name, so the bytes follow the choice made above and not Qt's own
    // reading of the suffix.
    picture.save(path, qPrintable(format));
    return path;
}

// A DICOM file as dcmtk writes it.
QString writeDicom(const QString &path, const char *patientId, const char *modality, bool implicitVr = false)
{
    // Builds a data set with identity, dates and modality but no pixel data, enough for tests that
    // read or rewrite single elements. A failed save gives a null string, which is why callers
    // check the returned path with isEmpty().
    DcmFileFormat file;
    DcmDataset *data = file.getDataset();
    char uid[100];
    data->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // dcmtk writes the generated identifier into `uid` and returns that same buffer. A DICOM UID
    // has at most 64 characters, so 100 bytes leave room for the terminator.
    data->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    data->putAndInsertString(DCM_PatientName, "Tamm^Mari");
    data->putAndInsertString(DCM_PatientID, patientId);
    data->putAndInsertString(DCM_StudyDate, "20200102");
    data->putAndInsertString(DCM_SeriesDate, "20200102");
    data->putAndInsertString(DCM_ContentDate, "20200102");
    data->putAndInsertString(DCM_Modality, modality);
    const OFCondition status = file.saveFile(OFFilename(QFile::encodeName(path).constData()),
                                             implicitVr ? EXS_LittleEndianImplicit : EXS_LittleEndianExplicit);
    return status.good() ? path : QString();
}

// An intra-oral image as a device writes it: its name already encoded in its character set
// (none when null), Patient ID and Study Date absent when null, empty when empty, in one of
// the transfer syntaxes ("explicit", "implicit", "big", "jpeg": baseline JPEG made by dcmtk's
// own compressor). An error text when it could not be made.
QString writeDeviceFile(const QString &path, const QString &syntax, const QByteArray &characterSet,
                        const QByteArray &name, const QByteArray &patientId, const QByteArray &studyDate)
{
    // Success is an empty string and failure a text, so callers compare the result with QString()
    // and a failing test prints the reason by itself.
    DcmFileFormat file;
    DcmDataset *data = file.getDataset();
    char uid[100];
    data->putAndInsertString(DCM_SOPClassUID, UID_DigitalIntraOralXRayImageStorageForPresentation);
    data->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    // isNull() and not isEmpty() decides here and for the two elements below: QByteArray() leaves
    // the element out of the file, while QByteArray("") writes it with length zero. Test rows
    // depend on that difference.
    if (!characterSet.isNull())
        data->putAndInsertString(DCM_SpecificCharacterSet, characterSet.constData());
    data->putAndInsertString(DCM_PatientName, name.constData());
    if (!patientId.isNull())
        data->putAndInsertString(DCM_PatientID, patientId.constData());
    if (!studyDate.isNull())
        data->putAndInsertString(DCM_StudyDate, studyDate.constData());
    data->putAndInsertString(DCM_Modality, "IO");
    const int size = 16;
    // Rows, columns, samples and bits must agree with the pixel array below: 16 x 16 x 1 sample x
    // 1 byte makes 256 bytes. Change the size in one place and the stored length no longer fits
    // the described image.
    data->putAndInsertUint16(DCM_Rows, size);
    data->putAndInsertUint16(DCM_Columns, size);
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_BitsAllocated, 8);
    data->putAndInsertUint16(DCM_BitsStored, 8);
    data->putAndInsertUint16(DCM_HighBit, 7);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    QByteArray pixels(size * size, '\0');
    // With 256 pixels the index runs from 0 to 255, so the image is a ramp holding each byte value
    // once. The conversion to char keeps the bit pattern, which the cast to Uint8 below reads as 0
    // to 255 again.
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char(i);
    data->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8 *>(pixels.constData()),
                                 unsigned(pixels.size()));
    // "jpeg" takes the explicit little endian branch too, because the compressor further down
    // needs an uncompressed file to start from.
    const E_TransferSyntax written = syntax == QLatin1String("implicit") ? EXS_LittleEndianImplicit
                                     : syntax == QLatin1String("big")    ? EXS_BigEndianExplicit
                                                                          : EXS_LittleEndianExplicit;
    // The uncompressed file gets its own name beside the target, so that the compressor does not
    // read and write the same path.
    const QString native = syntax == QLatin1String("jpeg") ? path + QStringLiteral(".native") : path;
    if (file.saveFile(QFile::encodeName(native).constData(), written).bad())
        return QStringLiteral("dcmtk could not write ") + native;
    if (syntax != QLatin1String("jpeg"))
        return QString();
    QProcess compressor;
    // Both output channels are merged so that the error text returned below also holds what the
    // tool printed to its error stream.
    compressor.setProcessChannelMode(QProcess::MergedChannels);
    compressor.start(QStringLiteral("dcmcjpeg"), {QStringLiteral("+eb"), native, path});
    // The checks run from left to right: a tool that is not installed fails in waitForStarted()
    // and the later waits are skipped. At worst the test waits 10 s for the start and 60 s for the
    // end.
    if (!compressor.waitForStarted(10000) || !compressor.waitForFinished(60000) || compressor.exitCode() != 0)
        return QStringLiteral("dcmcjpeg (dcmtk, scripts/install-deps) failed: ") + QString::fromLocal8Bit(compressor.readAll());
    return QString();
}

// What dcmtk reads back from an uploaded file.
struct ReadBack
{
    // Stays false until dcmtk has loaded the file with its values. Tests verify it before the
    // other fields, because an unreadable file would otherwise look like one whose elements are
    // merely absent.
    bool read = false;
    E_TransferSyntax syntax = EXS_Unknown;
    QByteArray patientId, studyDate, seriesDate, contentDate, modality, name;
};

// Writes the bytes to a fixed name in `folder` and lets dcmtk parse them, so a second call with
// the same folder replaces the earlier copy. Nothing is kept open afterwards: the returned fields
// are plain copies.
ReadBack readBack(const QByteArray &bytes, const QString &folder)
{
    ReadBack back;
    const QString path = folder + QStringLiteral("/read-back.dcm");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return back;
    // Closed before dcmtk opens the path, so that buffered bytes are on disk when it reads.
    out.close();
    DcmFileFormat file;
    // loadFile() may leave long values in the file and fetch them on first use. Pulling them into
    // memory here makes a value that cannot be read count as a failure now and not later.
    if (file.loadFile(QFile::encodeName(path).constData()).bad() || file.loadAllDataIntoMemory().bad())
        return back;
    back.read = true;
    // The syntax the data set was read in, which lets a test compare the file before and after the
    // upload and see that it was not converted.
    back.syntax = file.getDataset()->getOriginalXfer();
    // Looks at the top level of the data set and takes the first value. An element that is not
    // there gives a null array, so the caller need not tell the error codes of dcmtk apart.
    auto value = [&](const DcmTagKey &tag) {
        OFString text;
        return file.getDataset()->findAndGetOFString(tag, text).good() ? QByteArray(text.c_str()) : QByteArray();
    };
    back.patientId = value(DCM_PatientID);
    back.studyDate = value(DCM_StudyDate);
    back.seriesDate = value(DCM_SeriesDate);
    back.contentDate = value(DCM_ContentDate);
    back.modality = value(DCM_Modality);
    back.name = value(DCM_PatientName);
    return back;
}

// Shows the uploaded bytes through the dcmdump tool, a reader independent of the client's own
// DICOM code. If the tool cannot be started the result is empty, and the values looked up in it
// then fail their comparisons.
QString dump(const QByteArray &bytes, const QString &folder)
{
    const QString path = folder + QStringLiteral("/uploaded.dcm");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    QProcess dcmdump;
    dcmdump.start(QStringLiteral("dcmdump"), {path});
    dcmdump.waitForFinished(20000);
    // Latin-1 maps each byte to one character, so a name in another character set cannot disturb
    // the lines around it.
    return QString::fromLatin1(dcmdump.readAllStandardOutput());
}

// Takes the text between the brackets of the first line that begins with the tag. dcmdump indents
// elements inside sequences, so a match at the line start is a top-level element. For "(0008,0060)
// CS [TM]" the bracket is at 15, and mid(16, 18 - 15 - 1) gives "TM".
QString dumped(const QString &dump, const QString &tag)
{
    for (const QString &line : dump.split(QLatin1Char('\n'))) {
        if (line.startsWith(tag)) {
            const int open = line.indexOf(QLatin1Char('['));
            return line.mid(open + 1, line.indexOf(QLatin1Char(']')) - open - 1);
        }
    }
    return QString();
}

// A bank record with matching create and save dates and a uuid made from its id, for example
// "uuid-7701". The default owner 2 is the user StripFixture logs in, so such a picture counts as
// the user's own unless a test passes another id.
Data::Image picture(quint32 id, int type, const QDateTime &saved = QDateTime::currentDateTime(), quint32 user = 2)
{
    Data::Image image;
    image.setId(id);
    image.setTypeId(type);
    image.setCreateDate(saved);
    image.setSaveDate(saved);
    image.setUserId(user);
    image.setParam("uuid", QByteArray("uuid-") + QByteArray::number(id));
    return image;
}

// An https service on loopback that keeps the bodies posted to it.
class Microscope : public QTcpServer
{
public:
    // Loads the named certificate and its key from the development server's folder and listens on
    // a port the system chooses, as 0 is passed. Tests must therefore build the service address
    // from serverPort().
    explicit Microscope(const QString &certificate)
    {
        const QDir folder(DevServerThread::certificateFolder());
        QFile crt(folder.filePath(certificate + QStringLiteral(".crt")));
        QFile key(folder.filePath(certificate + QStringLiteral(".key")));
        crt.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        m_certificate = QSslCertificate(crt.readAll());
        m_key = QSslKey(key.readAll(), QSsl::Rsa);
        listen(QHostAddress::LocalHost, 0);
    }
    // One entry for each completely received request. It is filled from socket signals in the
    // thread that created the server, so a test sees new entries after its event loop has run.
    QList<QByteArray> bodies;

protected:
    // Replaces QTcpServer's default of creating a plain socket. The encrypted socket is built here
    // from the raw descriptor and is not queued as a pending connection; its signals do the rest
    // of the work.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Certificate and key have to be in place before the handshake starts at the end of this
        // method, or the server side has nothing to present.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // A request can arrive in several pieces, so the bytes gather here across readyRead
        // signals. Both handlers share the buffer, and the disconnected handler frees it.
        auto *buffer = new QByteArray;
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // The header block ends at the first empty line; the four bytes of that separator are
            // what "+ 4" skips below.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QRegularExpression length(QStringLiteral("Content-Length: *(\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
            // Without a Content-Length header the capture is empty and toInt() gives 0, so the
            // request counts as complete with an empty body. Otherwise, with headers ending at 120
            // and a length of 300, the handler waits until 424 bytes are there.
            const int size = length.match(QString::fromLatin1(buffer->left(end))).captured(1).toInt();
            if (buffer->size() < end + 4 + size)
                return;
            bodies << buffer->mid(end + 4, size);
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            // disconnectFromHost() first sends what is still waiting to be written, so the answer
            // gets out before the connection closes.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            // Deleted through the event loop, because the socket is still emitting the signal that
            // runs this handler.
            socket->deleteLater();
        });
        // Started last, with the handlers already connected. readyRead delivers decrypted data, so
        // a client that breaks off the handshake leaves no entry in `bodies`.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// The strip's "Lisa DICOMDIR" with `folder` chosen in the folder chooser.
void addDicomDirOf(PicturesWidget &strip, const QString &folder)
{
    ModalDialogs::Handlers handlers;
    // `folder` is captured by value because the handler stays installed after this function
    // returns, until the fixture's destructor resets the dialogs.
    handlers.existingDirectory = [folder](QWidget *, const QString &, const QString &) { return folder; };
    ModalDialogs::install(handlers);
    strip.findChild<QToolButton *>(QStringLiteral("openDicomdir"))->click();
}

// Replaces everything that would leave the test process or wait for a person: dialogs, questions
// and URL opening are routed to the members below. Create it before the PicturesWidget in a test,
// so that the strip is destroyed first, while these hooks still stand.
struct StripFixture : PatientsFixture
{
    // Guarded pointers, because a dialog may be deleted by its owner during the test. They turn
    // null then, and both open() and the destructor cope with null.
    QList<QPointer<QDialog>> dialogs;
    // What a modal dialog does when the strip runs it: accepted, rejected or a function.
    std::function<int(QDialog *)> modal = [](QDialog *dialog) {
        dialog->reject();
        return int(QDialog::Rejected);
    };
    // Title and text of each question in the order asked. All of them get the same `answer`, so a
    // test that wants No sets it before the action.
    QList<QPair<QString, QString>> questions;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QList<QUrl> opened;

    StripFixture()
        : PatientsFixture(true)
    {
        // The bank is added on the server before a strip exists, so the first image request
        // already finds it.
        link->server->run([](DevServer &server, Store &) { installImages(server); });
        // A dialog is recorded before it runs, so its index tells the order of opening. `modal` is
        // looked up at each call, which lets a test exchange the function after the fixture is
        // built. Non-modal dialogs are shown and return at once.
        PicturesWidget::setDialogRun([this](QDialog *dialog, bool isModal) {
            dialogs << dialog;
            if (isModal)
                return modal(dialog);
            dialog->show();
            return 0;
        });
        PicturesWidget::setUrlOpener([this](const QUrl &url) {
            opened << url;
            // Reports success, so the strip goes on as if the desktop had opened the address.
            return true;
        });
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions.append({title, text});
            return answer;
        });
        // The starting user is a doctor with id 2, the same id that picture() gives its records.
        // Tests for other roles call setUser() again.
        setUser(Data::User::DoctorLevel, 2);
    }
    ~StripFixture()
    {
        // The dialogs go while the hooks are still installed. The hooks are then reset because
        // they capture `this`: one left behind would reach into a destroyed fixture in the next
        // test.
        for (const QPointer<QDialog> &dialog : dialogs)
            delete dialog.data();
        PicturesWidget::setDialogRun({});
        PicturesWidget::setUrlOpener({});
        Questions::setAsk({});
        ImagingSources::clear();
        PicturesSession::install(PicturesSession());
        ModalDialogs::install({});
    }

    // Changes the user as the client sees it and nothing else. The server judges by the users in
    // its own store, so a test about rights has to set the level in both places, as deleteRule()
    // does.
    void setUser(qint32 level, quint32 id)
    {
        Data::User user;
        user.setId(id);
        user.setLevel(level);
        user.setFirstName(QStringLiteral("Mari"));
        user.setLastName(QStringLiteral("Maasikas"));
        user.setLicense("D12345");
        // The host's fields are read and written under its mutex. Keep the lock when you add a
        // setter here.
        QMutexLocker lock(&link->host.mutex);
        link->host.currentUser = user;
    }
    void setServerValue(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link->host.mutex);
        link->host.serverValues.insert(key, value);
    }
    // Reports an image bank account for whatever user id is asked, with the prefix ACC77. The save
    // actions that send to the bank need this; without it pictures go to the strip alone, as
    // noAccountSavesToTheStrip() checks.
    void withAccount()
    {
        PicturesSession session;
        session.hasImageBankAccount = [](quint32) { return true; };
        session.imageBankAccountOf = [](quint32) { return QStringLiteral("ACC77"); };
        PicturesSession::install(session);
    }
    ImageBank *bank()
    {
        ImageBank *found = nullptr;
        // The lambda fills a local variable by reference, so this relies on run() returning after
        // the function has been carried out.
        link->server->run([&](DevServer &server, Store &) { found = ImageBank::of(server); });
        return found;
    }
    // Gives the recorded dialogs of one type that still exist, in the order they were opened.
    // Closed but undeleted dialogs are included, so use isVisible() where that matters.
    template <class T>
    QList<T *> open() const
    {
        QList<T *> found;
        for (const QPointer<QDialog> &dialog : dialogs) {
            if (auto *typed = qobject_cast<T *>(dialog.data()))
                found << typed;
        }
        return found;
    }
    // Walks back from the newest image request to the last one with action 8 or 6 and skips the
    // rest, such as reads of the list after a save. With no such request it returns an empty one,
    // whose parameters are all invalid.
    Data::Request lastSave()
    {
        const QList<Data::Request> saves = link->server->requests(Data::ImageType);
        for (int i = saves.size() - 1; i >= 0; --i) {
            if (saves.at(i).action() == 8 || saves.at(i).action() == 6)
                return saves.at(i);
        }
        return Data::Request();
    }
    // Counts image requests of whatever action, not just uploads. That makes it a strict check for
    // "nothing was sent" but no measure of how many pictures were stored.
    int saves() { return link->server->requests(Data::ImageType).size(); }
};

// The spy exists before the request leaves. wait() sees new emissions alone, so an answer that has
// come already is caught by the isEmpty() check; otherwise the call waits up to 20 seconds.
bool loaded(PicturesWidget &strip)
{
    QSignalSpy received(strip.model(), &ImageModel::imagesReceived);
    strip.sendRequest();
    return !received.isEmpty() || received.wait(20000);
}

// Collects the items in order, so that one comparison covers texts, counts and sequence, and a
// failure shows where the lists differ.
QStringList comboTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The viewer opened for a file, with its picture loaded.
PicturesDialog *viewerWithPicture(StripFixture &f)
{
    // Polls because the dialog appears before its picture is decoded. The newest viewer is looked
    // up again on each round, so a test that saved one file gets the viewer of the next. A null
    // result means that the wait ran out.
    PicturesDialog *viewer = nullptr;
    if (!LinkFixture::waitFor([&] {
            const auto viewers = f.open<PicturesDialog>();
            viewer = viewers.isEmpty() ? nullptr : viewers.last();
            return viewer && !viewer->d()->m_image.isNull();
        }))
        return nullptr;
    return viewer;
}

// Each test builds a fresh StripFixture, so server data, user and hooks do not carry over. The
// temporary folder and the settings location are shared by the whole run and are set up once.
class TestPicturesWidget : public QObject
{
    Q_OBJECT

private slots:
    // Must come before the first test. The types have to be registered to travel in requests and
    // signals, and the two paths keep pictures and settings out of the real user's folders.
    void initTestCase()
    {
        Data::registerTypes();
        QVERIFY(m_temp.isValid());
        ImageModel::setTemporaryFolder(m_temp.path());
        // QSettings::setPath() affects settings objects created later, so it has to run before the
        // first one is constructed.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("settings")));
    }

    // Qt Test calls this after each test function and each data row. Removing the settings file
    // keeps values such as the upload size or the Kodak program from reaching the next one.
    void cleanup()
    {
        QFile::remove(Settings().fileName());
    }

    // Loads the strip once without a visit and once with one. The second load must ask for the
    // visit and then for the pictures, in that order, while the first must not ask for a visit.
    void sendRequestAsksTheVisitFirst()
    {
        StripFixture f;
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 3u);
        QVERIFY(loaded(strip));
        QCOMPARE(f.link->server->requests(Data::ClientAppointListType).size(), 0);
        const QList<Data::Request> lists = f.link->server->requests(Data::ImageListType);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().parameter(QStringLiteral("patientId")).toUInt(), 3u);
        // An invalid variant means that the parameter was left out; an appointId of 0 would not
        // pass.
        QVERIFY(!lists.first().parameter(QStringLiteral("appointId")).isValid());

        strip.setParameter(QStringLiteral("appointId"), 42u);
        QVERIFY(loaded(strip));
        const QList<Data::Request> visits = f.link->server->requests(Data::ClientAppointListType);
        QCOMPARE(visits.size(), 1);
        QCOMPARE(visits.first().parameter(QStringLiteral("appointId")).toUInt(), 42u);
        const Data::Request second = f.link->server->requests(Data::ImageListType).last();
        QCOMPARE(second.parameter(QStringLiteral("patientId")).toUInt(), 3u);
        QCOMPARE(second.parameter(QStringLiteral("appointId")).toUInt(), 42u);
        // requests() without a type gives the requests in order of arrival, and indexOf() finds
        // the first equal one. The two image lists differ in appointId, so the earlier list cannot
        // be mistaken for the second.
        QVERIFY(f.link->server->requests().indexOf(visits.first()) < f.link->server->requests().indexOf(second));
    }

    void countsAndFilters()
    {
        StripFixture f;
        // Patient 77 gets three pictures of type 1 and one of type 4, which explains the counts
        // expected in the type box below.
        f.link->server->run([](DevServer &server, Store &) {
            ImageBank *bank = ImageBank::of(server);
            const QByteArray file = ImageBank::demoFile("intra");
            for (quint32 id : {7701u, 7702u, 7703u})
                bank->add(77, picture(id, 1), file);
            bank->add(77, picture(7704, 4), ImageBank::demoFile("photo"));
        });
        PicturesWidget strip;
        // Attached before the model is filled, so that it watches the loading and filtering too
        // and fails the test when the model breaks the rules of item models.
        QAbstractItemModelTester tester(strip.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        strip.setParameter(QStringLiteral("patientId"), 77u);
        QVERIFY(loaded(strip));
        QCOMPARE(comboTexts(strip.typeBox()),
                 (QStringList{QStringLiteral("Kõik (4)"), QStringLiteral("Intraoraalne (3)"),
                              QStringLiteral("Panoraam (0)"), QStringLiteral("Foto (1)"),
                              QStringLiteral("Külgülesvõte (0)"), QStringLiteral("Muu (0)")}));
        // The index of the box is not the type id: entry 3, "Foto", filters for type 4.
        strip.typeBox()->setCurrentIndex(3);
        QCOMPARE(int(strip.model()->typeFilter()), 4);
        QCOMPARE(strip.imageCount(), 1);
        strip.setToothFilter(14);
        strip.typeBox()->setCurrentIndex(0);
        QCOMPARE(int(strip.model()->toothFilter()), 14);
        // The first entry, "Kõik", sets the type filter to 7, the value this model uses for no
        // restriction by type. images() still returns the four records although a tooth filter is
        // set.
        QCOMPARE(int(strip.model()->typeFilter()), 7);
        QCOMPARE(strip.images().size(), 4);

        strip.setExpand(false);
        QVERIFY(strip.content()->isHidden());
        QCOMPARE(strip.findChild<QToolButton *>(QStringLiteral("expandWidget"))->text(), QStringLiteral("Näita pildiriba"));
    }

    void stripShowsItsTiles()
    {
        StripFixture f;
        PicturesWidget strip;
        strip.resize(874, 185);
        strip.setParameter(QStringLiteral("patientId"), 3u);
        int thumbnails = 0;
        // Thumbnails arrive after the list and announce themselves through dataChanged. Connected
        // before the load, so that none slips by uncounted.
        connect(strip.model(), &QAbstractItemModel::dataChanged, this, [&] { ++thumbnails; });
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QVERIFY(loaded(strip));
        // Patient 3 has five pictures in the demo data, so five changes are awaited before the
        // strip is photographed; an earlier shot could show empty tiles.
        QTRY_VERIFY_WITH_TIMEOUT(thumbnails >= 5, 20000);
        const QImage shot = strip.grab().toImage();
        // Set this variable to a folder to keep the rendered strip for a look by eye. The checks
        // below run either way.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        if (!folder.isEmpty())
            shot.save(folder + QStringLiteral("/strip.png"));
        // Black under the tiles; the panoramic's tile (fourth, newest first) shows its picture.
        const QRect band = strip.content()->geometry();
        // A point near the lower right corner, 20 pixels in and 10 up, where no tile reaches, so
        // it shows the background.
        QCOMPARE(QColor(shot.pixel(band.right() - 20, band.bottom() - 10)), QColor(Qt::black));
        const QRect tile = strip.content()->visualRect(strip.model()->index(3));
        // visualRect() is in viewport coordinates while the shot covers the whole strip, so the
        // point has to be mapped. It lies half a tile across and 50 pixels down, inside the
        // picture.
        const QPoint middle = strip.content()->viewport()->mapTo(&strip, tile.topLeft() + QPoint(tile.width() / 2, 50));
        const QColor picture(shot.pixel(middle));
        // Asks just for something brighter than the background, so that another demo picture does
        // not break the test. On failure the colour found is printed.
        QVERIFY2(picture != QColor(Qt::black) && picture.lightness() > 30, qPrintable(picture.name()));
        // The buttons sit above the tiles, in one row.
        QVERIFY(strip.findChild<QToolButton *>(QStringLiteral("reload"))->geometry().bottom() <= band.top());
        QCOMPARE(strip.typeBox()->itemText(0), QStringLiteral("Kõik (5)"));
    }

    void imageBankButtons_data()
    {
        // The rows spell out one rule: the bank must be on, and the user must not be reception
        // alone while the reception setting is true. Reception combined with another level, or
        // with that setting false, sees the buttons.
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("reception");
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("shown");
        QTest::newRow("bank off") << false << true << qint32(Data::User::DoctorLevel) << false;
        QTest::newRow("doctor") << true << true << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("reception") << true << true << qint32(Data::User::ReceptionLevel) << false;
        QTest::newRow("reception with 0x80") << true << true << qint32(Data::User::ReceptionLevel | Data::User::ServiceLevel) << true;
        QTest::newRow("reception allowed") << true << false << qint32(Data::User::ReceptionLevel) << true;
    }

    void imageBankButtons()
    {
        QFETCH(bool, bank);
        QFETCH(bool, reception);
        QFETCH(qint32, level);
        QFETCH(bool, shown);
        StripFixture f;
        // User and server values are set before the strip is built, because the buttons are
        // checked directly after construction, without waiting.
        f.setUser(level, 2);
        f.setServerValue("Image/pildipank", bank);
        f.setServerValue("Image/pildipankReg", reception);
        PicturesWidget strip;
        // isHidden() and not isVisible(): the strip itself is not shown in this test, so
        // isVisible() would be false for its buttons in every row.
        QCOMPARE(!strip.findChild<QToolButton *>(QStringLiteral("openWeb1000"))->isHidden(), shown);
        QCOMPARE(!strip.findChild<QToolButton *>(QStringLiteral("showBridgeLog"))->isHidden(), shown);
    }

    void viewerUploadsScaled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("uploaded");
        QTest::addColumn<QByteArray>("format");
        // One limit of 0 switches scaling off altogether, even with a width of 1600. With both
        // limits set the proportions are kept: 4000 x 3000 fitted into 1600 x 1600 is scaled by
        // 0.4 to 1600 x 1200.
        QTest::newRow("height 0: unscaled") << "big.jpg" << 1600 << 0 << QSize(4000, 3000) << QByteArray("jpeg");
        QTest::newRow("1600 by 1600") << "big.jpg" << 1600 << 1600 << QSize(1600, 1200) << QByteArray("jpeg");
        QTest::newRow("capital JPEG") << "big.JPEG" << 0 << 0 << QSize(4000, 3000) << QByteArray("jpeg");
        // A BMP is re-encoded, so the upload is a PNG although neither limit asks for scaling.
        QTest::newRow("bmp as png") << "big.bmp" << 0 << 0 << QSize(4000, 3000) << QByteArray("png");
    }

    void viewerUploadsScaled()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, uploaded);
        QFETCH(QByteArray, format);
        StripFixture f;
        {
            Settings settings;
            settings.setValue(QStringLiteral("Upload/width"), width);
            settings.setValue(QStringLiteral("Upload/height"), height);
        }
        QTemporaryDir folder;
        const QString path = writeWidgetPicture(folder.filePath(name), QSize(4000, 3000));
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 3u);
        strip.setParameter(QStringLiteral("clinicId"), 2);
        // The strip receives a list allocated on the heap and the same pointer travels on from
        // dialog to dialog, so the test must not delete it or pass the address of a local list.
        strip.addNextImageFromFile(new QStringList{path});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        QCOMPARE(viewer->record().typeId(), 4);
        QCOMPARE(viewer->d()->ui.buttonSave->text(), QStringLiteral("Salvesta pildiribale"));
        viewer->d()->ui.buttonSave->click();
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        const Data::Request save = f.lastSave();
        QCOMPARE(save.action(), 8);
        const QByteArray image = save.parameter(QStringLiteral("image")).toByteArray();
        QCOMPARE(QImage::fromData(image).size(), uploaded);
        // imageFormat() recognises the format from the bytes themselves, which shows what was
        // really encoded whatever the file was called.
        QBuffer buffer;
        buffer.setData(image);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader::imageFormat(&buffer), format);
        // The thumbnail keeps the 4:3 shape as well: 4000 x 3000 divided by 40 is 100 x 75.
        QCOMPARE(QImage::fromData(save.parameter(QStringLiteral("thumbnail")).toByteArray()).size(), QSize(100, 75));
        const Data::Image record = save.parameter(QStringLiteral("data")).value<Data::Image>();
        QCOMPARE(record.patientId(), 3);
        QCOMPARE(record.param("clinicId"), QByteArray("2"));
        // No account is installed here, so the record must not ask for forwarding to the bank.
        QVERIFY(record.param("PP").isNull());
        // The new tile is the stored record.
        QVERIFY(strip.images().first().id() != 0);
    }

    void saveActions()
    {
        // Follows two files through the bank-only action. The default action comes from the server
        // setting, the type of the picture can overrule it, and finishing the first file must
        // bring up the second.
        StripFixture f;
        f.withAccount();
        // The default takes effect because withAccount() was called as well.
        // noAccountSavesToTheStrip() shows the same setting without an account.
        f.setServerValue("Images/defSaveAction", QStringLiteral("pp_only"));
        QTemporaryDir folder;
        const QString first = writeWidgetPicture(folder.filePath(QStringLiteral("a.png")), QSize(200, 150));
        const QString second = writeWidgetPicture(folder.filePath(QStringLiteral("b.png")), QSize(200, 150));
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.setParameter(QStringLiteral("clinicId"), 2);
        strip.addNextImageFromFile(new QStringList{first, second});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        // Files are taken from the end of the list, so b.png comes first and a.png is offered
        // after the save.
        QCOMPARE(viewer->d()->m_fileName, second);
        QCOMPARE(viewer->d()->ui.buttonSave->text(), QStringLiteral("Edasta ainult pildipanka"));
        // Type 5 never goes to the bank from the viewer.
        viewer->d()->ui.type5->setChecked(true);
        QCOMPARE(viewer->d()->ui.buttonSave->text(), QStringLiteral("Salvesta pildiribale"));
        // Action 2 is the one that sends to the bank alone. For this type it disappears from the
        // menu, so that it cannot be picked there while the button says otherwise.
        QVERIFY(!viewer->d()->m_saveActions->action(2)->isVisible());
        // Back to a type that may go to the bank, which must bring the default action back before
        // the click.
        viewer->d()->ui.type1->setChecked(true);
        viewer->d()->ui.buttonSave->click();
        // Forwarded only: nothing in the strip, and the next file is offered.
        QTRY_VERIFY_WITH_TIMEOUT(f.dialogs.size() == 2 || !f.notifier.boxes.isEmpty(), 20000);
        // The wait above also ends on a message box, so a refusal fails here with its own text and
        // not after 20 seconds with none.
        QVERIFY2(f.notifier.boxes.isEmpty(), qPrintable(f.notifier.boxes.value(0).text));
        const Data::Image sent = f.lastSave().parameter(QStringLiteral("data")).value<Data::Image>();
        // "bridgeOnly" and "PP" together mark a picture that goes to the bank without a tile in
        // the strip, which the empty strip below confirms.
        QCOMPARE(sent.param("bridgeOnly"), QByteArray("true"));
        QCOMPARE(sent.param("PP"), QByteArray("true"));
        QCOMPARE(sent.param("accPrefix"), QByteArray("ACC77"));
        QCOMPARE(strip.images().size(), 0);
        PicturesDialog *next = viewerWithPicture(f);
        QVERIFY(next);
        QCOMPARE(next->d()->m_fileName, first);
        // The image bank's log has it, with the accession number from the prefix.
        QCOMPARE(f.bank()->logs(1).size(), 1);
        // Just the beginning is compared, because the server completes the number after the
        // prefix.
        QVERIFY(f.bank()->logs(1).first().param("accNr").startsWith("ACC77"));
    }

    // The save button answers through its save actions only: what its form connected before is
    // taken off, or one click would save twice.
    void saveButtonKeepsNoEarlierClicks()
    {
        StripFixture f;
        QToolButton button;
        QCheckBox option;
        int earlier = 0;
        // This handler stands for a click connection made by a form. It is connected first,
        // because it is the constructor of SaveActions that has to remove it; the other way round
        // the test would prove nothing.
        QObject::connect(&button, &QAbstractButton::clicked, &button, [&earlier] { ++earlier; });
        SaveActions actions(&button, &option, [] {}, [] {}, nullptr);
        button.click();
        QCOMPARE(earlier, 0);
    }

    // The server prefers bank only, but this user has no account. The button has to fall back to
    // the strip, and the record must carry neither of the two bank marks.
    void noAccountSavesToTheStrip()
    {
        StripFixture f;
        f.setServerValue("Images/defSaveAction", QStringLiteral("pp_only"));
        QTemporaryDir folder;
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{writeWidgetPicture(folder.filePath(QStringLiteral("a.png")), QSize(80, 60))});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        QCOMPARE(viewer->d()->ui.buttonSave->text(), QStringLiteral("Salvesta pildiribale"));
        viewer->d()->ui.buttonSave->click();
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        const Data::Image sent = f.lastSave().parameter(QStringLiteral("data")).value<Data::Image>();
        QVERIFY(sent.param("bridgeOnly").isNull());
        QVERIFY(sent.param("PP").isNull());
    }

    void viewerSavesOnDisk()
    {
        StripFixture f;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("copies")));
        const QString copies = folder.filePath(QStringLiteral("copies"));
        QString proposed;
        ModalDialogs::Handlers handlers;
        // The handler notes the name that was proposed and answers without a suffix. The copy is
        // later found as copy.jpg, so the viewer has to add the suffix itself.
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &path, const QString &) {
            proposed = path;
            return copies + QStringLiteral("/copy");
        };
        ModalDialogs::install(handlers);
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 3u);
        strip.addNextImageFromFile(new QStringList{writeWidgetPicture(folder.filePath(QStringLiteral("a.png")), QSize(80, 60))});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        // Created just before the click, so that it records the values stored by this copy and not
        // those from opening the strip.
        QSignalSpy stored(f.link->socket.get(), &Socket::valueChanged);
        viewer->d()->ui.buttonSaveOnDisk->click();
        QVERIFY(proposed.contains(QStringLiteral("_digi_")));
        QCOMPARE(QImage(copies + QStringLiteral("/copy.jpg")).size(), QSize(80, 60));
        // The folder is remembered for the next copy.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().at(0).toByteArray(), QByteArray("PictureDialog/lastPath"));
        // The folder of the chosen file is stored, not the file name, so the next copy starts
        // there. Argument 0 of the signal is the key and argument 2 the new value.
        QCOMPARE(stored.first().at(2).toString(), copies);
    }

    // A copy that cannot be written says why, and its folder is not remembered.
    void aCopyOnDiskThatFailsSaysWhy()
    {
        StripFixture f;
        QTemporaryDir folder;
        // An ordinary file used as if it were a folder. Writing below it fails whatever rights the
        // test runs with, unlike a folder that is merely read-only.
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        // The temporary QFile creates the empty file and closes it again at the end of the
        // statement.
        QVERIFY(QFile(notAFolder).open(QIODevice::WriteOnly));
        ModalDialogs::Handlers handlers;
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return notAFolder + QStringLiteral("/copy.png");
        };
        ModalDialogs::install(handlers);
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 3u);
        strip.addNextImageFromFile(new QStringList{writeWidgetPicture(folder.filePath(QStringLiteral("a.png")), QSize(80, 60))});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        QSignalSpy stored(f.link->socket.get(), &Socket::valueChanged);
        viewer->d()->ui.buttonSaveOnDisk->click();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Faili salvestamine ebaõnnestus: tee üks osa ei ole kaust, vaid fail"));
        QCOMPARE(stored.size(), 0);
        // The handler refers to `notAFolder` by reference, and that string is gone before the
        // fixture, created first, is destroyed. Hence the reset here and not just in the
        // destructor.
        ModalDialogs::install({});
    }

    // A save to the strip that the link could not carry says so, as every saving window does, and
    // the window stays open with the picture for another try.
    void aSaveWithoutTheLinkSaysSo_data()
    {
        QTest::addColumn<bool>("whileWaiting");
        // The two rows reach the same message on different paths: one save finds no link at the
        // start, the other has been sent and loses the link while it waits for its answer.
        QTest::newRow("link down before the save") << false;
        QTest::newRow("link lost while the save waits") << true;
    }

    void aSaveWithoutTheLinkSaysSo()
    {
        QFETCH(bool, whileWaiting);
        StripFixture f;
        QTemporaryDir folder;
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{writeWidgetPicture(folder.filePath(QStringLiteral("a.png")), QSize(80, 60))});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        // Ends the server and waits until the client has noticed, so that the case without a link
        // does not start on one that still seems up. A QVERIFY failing in here leaves the lambda
        // and not the test.
        const auto lose = [&f] {
            f.link->server.reset();
            QVERIFY(LinkFixture::waitFor([&f] { return f.link->socket->linkState() != Socket::Connected; }));
        };
        if (whileWaiting) {
            // The server holds back its answer to image requests, which keeps the save waiting for
            // as long as the test needs.
            f.link->server->run([](DevServer &server, Store &) { server.hold(Data::ImageType); });
            viewer->d()->ui.buttonSave->click();
            // The disabled window shows that the save is under way; cutting the link earlier would
            // turn this row into the other case.
            QVERIFY(!viewer->isEnabled());
            lose();
        } else {
            lose();
            viewer->d()->ui.buttonSave->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.notifier.boxes.isEmpty(), 20000);
        // Exactly one message: a save that reported both the lost link and the failed upload would
        // give two.
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->isEnabled());
        QVERIFY(!viewer->image().isNull());
        QCOMPARE(strip.images().size(), 0);
    }

    void refusalTexts_data()
    {
        QTest::addColumn<QString>("exception");
        QTest::addColumn<QString>("text");
        // Each row names the exception the server answers with and the text the user must read.
        // The last row uses a name without a text of its own, which has to end in the general
        // refusal.
        QTest::newRow("ssid") << "InvalidSsidException" << "Patsiendi isikukood on vigane";
        QTest::newRow("doctor") << "InvalidDoctorCodeException" << "Ei leidnud arsti koodi";
        QTest::newRow("generic") << "Exception" << "Piltide üleslaadimine ebaõnnestus";
        QTest::newRow("other") << "QuotaException" << "Pildipank keeldus";
    }

    void refusalTexts()
    {
        QFETCH(QString, exception);
        QFETCH(QString, text);
        StripFixture f;
        // The failure is planted before the viewer opens. The patient and the file are ordinary,
        // so the text shown comes from the exception alone.
        f.link->server->run([&](DevServer &server, Store &) { ImageBank::of(server)->failNextSave = exception; });
        QTemporaryDir folder;
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{writeWidgetPicture(folder.filePath(QStringLiteral("a.png")), QSize(80, 60))});
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        viewer->d()->ui.buttonSave->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.notifier.boxes.isEmpty(), 20000);
        QCOMPARE(f.notifier.boxes.last().text, text);
        // The dialog stays open, enabled, for another try.
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->isEnabled());
        QCOMPARE(strip.images().size(), 0);
    }

    void fileDialogRewritesDicom()
    {
        StripFixture f;
        // The patient record is fetched in the background, so the lookup is repeated until it
        // returns id 1. Without the wait `code` below could be empty and the comparison with the
        // upload would be worthless.
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        const QByteArray code = f.patients()->patient(1, 2).patientCode();
        QTemporaryDir folder;
        // The file carries a different personal code from patient 1, which is what makes the strip
        // ask its question.
        const QString path = writeDicom(folder.filePath(QStringLiteral("scan.dcm")), "38001010008", "IO");
        QVERIFY(!path.isEmpty());
        int asked = 0;
        bool presetIntraOral = false;
        // Runs in place of the dialog's own loop, so it has to act as the user: show, choose,
        // save. The values it notes are checked after the strip returns, as a failing check in
        // here would not end the test.
        f.modal = [&](QDialog *dialog) {
            auto *files = qobject_cast<PicturesFileDialog *>(dialog);
            dialog->show();
            // Counted as soon as the dialog is on screen, which shows that the question about the
            // other patient came before saving was possible.
            asked = f.questions.size();
            // Modality IO presets the intra-oral type, also for another patient's file.
            presetIntraOral = files->typeGroup->button(1)->isChecked();
            // A type other than the preset, so that the modality in the upload can be seen to
            // follow the choice and not the file.
            files->typeGroup->button(3)->setChecked(true);
            files->buttonSave->click();
            return dialog->result();
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{path});
        QCOMPARE(asked, 1);
        QVERIFY(presetIntraOral);
        QVERIFY(f.questions.first().second.contains(QStringLiteral("(38001010008)")));
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        const Data::Request save = f.lastSave();
        const Data::Image record = save.parameter(QStringLiteral("data")).value<Data::Image>();
        QCOMPARE(record.param("format"), QByteArray("dcm"));
        QCOMPARE(record.param("fName"), QByteArray("scan.dcm"));
        const QString shown = dump(save.parameter(QStringLiteral("image")).toByteArray(), folder.path());
        // The uploaded file must carry the code of the patient whose strip it is; the file on disk
        // had 38001010008.
        QCOMPARE(dumped(shown, QStringLiteral("(0010,0020)")), QString::fromLatin1(code));
        // The three dates are expected in the DICOM form yyyyMMdd and taken from the saved record,
        // so the test does not depend on the day the dialog proposes.
        const QString day = record.createDate().toString(QStringLiteral("yyyyMMdd"));
        QCOMPARE(dumped(shown, QStringLiteral("(0008,0020)")), day);
        QCOMPARE(dumped(shown, QStringLiteral("(0008,0021)")), day);
        QCOMPARE(dumped(shown, QStringLiteral("(0008,0023)")), day);
        // The file said "IO"; type 3 makes it "TM".
        QCOMPARE(dumped(shown, QStringLiteral("(0008,0060)")), QStringLiteral("TM"));
    }

    // Files of every shape devices write: the dialog shows the name in its own letters, and the
    // upload carries the patient's code, the picture's dates and kind, in the file's own syntax.
    void dicomUpload_data()
    {
        // `codec` encodes the name for the test file and `characterSet` is what the file declares
        // about it; the two must match in a row. `shown` has the given name first, while the DICOM
        // name puts the family name before the caret.
        QTest::addColumn<QString>("syntax");
        QTest::addColumn<QByteArray>("characterSet");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("patientId");
        QTest::addColumn<QByteArray>("studyDate");
        QTest::addColumn<QString>("shown");
        // Š and ž do not exist in Latin-1, so a reader that ignores the declared character set
        // cannot show this name correctly.
        const QString estonian = QStringLiteral("Šõžäöü^Žanna Õie");
        const QString estonianShown = QStringLiteral("Žanna Õie Šõžäöü");
        QTest::newRow("explicit, Latin-1, another's code")
            << "explicit" << QByteArray("ISO_IR 100") << QByteArray("ISO-8859-1") << QStringLiteral("Mägi^Jüri")
            << QByteArray("38001010008") << QByteArray("20200102") << QStringLiteral("Jüri Mägi");
        QTest::newRow("implicit, Latin-4, no Patient ID")
            << "implicit" << QByteArray("ISO_IR 110") << QByteArray("ISO-8859-4") << estonian << QByteArray()
            << QByteArray("20200102") << estonianShown;
        QTest::newRow("big endian, UTF-8, empty Patient ID")
            << "big" << QByteArray("ISO_IR 192") << QByteArray("UTF-8") << estonian << QByteArray("")
            << QByteArray("20200102") << estonianShown;
        QTest::newRow("explicit, Cyrillic, empty Study Date")
            << "explicit" << QByteArray("ISO_IR 144") << QByteArray("ISO-8859-5") << QStringLiteral("Иванова^Алёна")
            << QByteArray("38001010008") << QByteArray("") << QStringLiteral("Алёна Иванова");
        // No character set is declared here although the name has letters beyond ASCII. The row
        // expects such bytes to be shown as Latin-1.
        QTest::newRow("implicit, no set, no Study Date")
            << "implicit" << QByteArray() << QByteArray("ISO-8859-1") << QStringLiteral("Mägi^Jüri")
            << QByteArray("38001010008") << QByteArray() << QStringLiteral("Jüri Mägi");
        QTest::newRow("JPEG, UTF-8, no Patient ID, no Study Date")
            << "jpeg" << QByteArray("ISO_IR 192") << QByteArray("UTF-8") << estonian << QByteArray() << QByteArray()
            << estonianShown;
        QTest::newRow("explicit, Latin-9, empty elements")
            << "explicit" << QByteArray("ISO_IR 203") << QByteArray("ISO-8859-15") << estonian << QByteArray("")
            << QByteArray("") << estonianShown;
    }
    // Writes a device file for the row, sends it through the file dialog to strip and bank, then
    // parses the uploaded bytes again. Code, dates and modality must have changed; syntax and name
    // must not.
    void dicomUpload()
    {
        QFETCH(QString, syntax);
        QFETCH(QByteArray, characterSet);
        QFETCH(QByteArray, codec);
        QFETCH(QString, name);
        QFETCH(QByteArray, patientId);
        QFETCH(QByteArray, studyDate);
        QFETCH(QString, shown);
        StripFixture f;
        f.withAccount();
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        const QByteArray code = f.patients()->patient(1, 2).patientCode();
        // If the patient's code were empty or equal to the one in the file, the later comparison
        // would pass without a rewrite.
        QVERIFY(!code.isEmpty() && code != "38001010008");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("device.dcm"));
        QTextCodec *encoder = QTextCodec::codecForName(codec);
        QVERIFY(encoder);
        const QByteArray nameBytes = encoder->fromUnicode(name);
        QCOMPARE(writeDeviceFile(path, syntax, characterSet, nameBytes, patientId, studyDate), QString());
        // The file is read through the same function as the upload, so both sides are measured
        // alike. The function works on its own copy, so the file at `path` stays as it was
        // written.
        const ReadBack original = readBack([&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }(), folder.path());
        QVERIFY(original.read);
        // Confirms that the jpeg row really holds compressed pixel data and that the other rows do
        // not, before the syntax is used for comparison.
        QCOMPARE(DcmXfer(original.syntax).isEncapsulated(), syntax == QLatin1String("jpeg"));
        QString label;
        f.modal = [&](QDialog *dialog) {
            auto *files = qobject_cast<PicturesFileDialog *>(dialog);
            dialog->show();
            label = files->fileName->text();
            files->typeGroup->button(1)->setChecked(true);
            // A date unlike the 20200102 in the files, so an element left as it was is noticed. As
            // a leap day it also passes through the date field unchanged only if the year goes
            // with it.
            files->inputCreateDate->setDate(QDate(2024, 2, 29));
            // To the strip and the national image bank, which files it by the code it carries.
            files->saveActions()->action(1)->trigger();
            return dialog->result();
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{path});
        // The upload is answered before the dialog returns: a refusal shows at once.
        QVERIFY2(f.notifier.boxes.isEmpty(), qPrintable(f.notifier.boxes.value(0).text));
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        // Compared at the end of the label, so the texts in front of the name can change freely.
        QVERIFY2(label.endsWith(QStringLiteral("DICOM fail, patsiendi nimi: ") + shown), qPrintable(label));
        const QByteArray uploaded = f.lastSave().parameter(QStringLiteral("image")).toByteArray();
        const ReadBack back = readBack(uploaded, folder.path());
        QVERIFY(back.read);
        // The element values are replaced within the file's own syntax; a big endian or JPEG file
        // must not come out as another kind.
        QCOMPARE(back.syntax, original.syntax);
        QCOMPARE(back.patientId, code);
        QCOMPARE(back.studyDate, QByteArray("20240229"));
        QCOMPARE(back.seriesDate, QByteArray("20240229"));
        QCOMPARE(back.contentDate, QByteArray("20240229"));
        QCOMPARE(back.modality, QByteArray("IO"));
        // The name goes on in the file's own character set, untouched.
        QCOMPARE(back.name, nameBytes);
        // Action 1 asks for the bank as well as the strip, and the mark for it has to be in the
        // record that was sent.
        QCOMPARE(f.lastSave().parameter(QStringLiteral("data")).value<Data::Image>().param("PP"), QByteArray("true"));
        Data::ImageList logged;
        f.link->server->run([&](DevServer &server, Store &) { logged = ImageBank::of(server)->logs(1); });
        // One entry in the bank's log: the upload got there, and did not get there twice.
        QCOMPARE(logged.size(), 1);
    }

    // A device that pads its texts with NUL where the standard pads with a space: the file of the
    // patient asks nothing, the name shows without the padding and the upload carries the code.
    void nulPaddedDicomOfThePatient_data()
    {
        QTest::addColumn<QString>("syntax");
        QTest::newRow("explicit VR") << QStringLiteral("explicit");
        QTest::newRow("implicit VR") << QStringLiteral("implicit");
    }
    void nulPaddedDicomOfThePatient()
    {
        QFETCH(QString, syntax);
        StripFixture f;
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        const QByteArray code = f.patients()->patient(1, 2).patientCode();
        // A personal code has eleven digits: the writer pads it.
        QCOMPARE(code.size(), 11);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("padded.dcm"));
        // The file carries the patient's own code, so a question about another patient can come
        // from the padding alone.
        QCOMPARE(writeDeviceFile(path, syntax, QByteArray("ISO_IR 100"), "Tamm^Mari", code, "20200102"), QString());
        // DICOM values have an even length, so the 11 digits of the code and the 9 characters of
        // "Tamm^Mari" each get one byte of padding. The helper turns those bytes into NUL, as such
        // devices write them.
        QVERIFY(padWithNul(path, {code, "Tamm^Mari"}));
        QString label;
        f.modal = [&](QDialog *dialog) {
            auto *files = qobject_cast<PicturesFileDialog *>(dialog);
            dialog->show();
            label = files->fileName->text();
            files->buttonSave->click();
            return dialog->result();
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{path});
        // A comparison that took the trailing NUL as part of the code would see another patient
        // and ask.
        QVERIFY2(f.questions.isEmpty(), qPrintable(f.questions.value(0).second));
        QVERIFY2(label.endsWith(QStringLiteral("DICOM fail, patsiendi nimi: Mari Tamm")), qPrintable(label));
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        const ReadBack back = readBack(f.lastSave().parameter(QStringLiteral("image")).toByteArray(), folder.path());
        QVERIFY(back.read);
        QCOMPARE(back.patientId, code);
    }

    // A file cut short (its pixel data, or its header) cannot be given the patient's code: it is
    // refused by name and nothing is sent; the dialog stays for another choice.
    void truncatedDicomIsRefused_data()
    {
        // A positive number is the count of bytes taken off the end; a negative one gives the size
        // that remains. So 100 leaves 156 of the 256 pixel bytes, and -300 keeps the first 300
        // bytes of the file.
        QTest::addColumn<int>("cut");
        QTest::newRow("in the pixel data") << 100;
        QTest::newRow("in the header") << -300;
    }
    void truncatedDicomIsRefused()
    {
        QFETCH(int, cut);
        StripFixture f;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("katkine.dcm"));
        QCOMPARE(writeDeviceFile(path, QStringLiteral("explicit"), QByteArray("ISO_IR 192"), "Tamm^Mari",
                                 "38001010008", "20200102"),
                 QString());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QVERIFY(file.resize(cut > 0 ? size - cut : -cut));
        }
        // The preamble and its mark, the first 132 bytes, survive both cuts. The file is therefore
        // still taken for DICOM, and it is the upload that has to discover the damage.
        QVERIFY(Dicom::isDicomFile(path));
        bool enabledAfter = false;
        f.modal = [&](QDialog *dialog) {
            auto *files = qobject_cast<PicturesFileDialog *>(dialog);
            dialog->show();
            files->buttonSave->click();
            // Noted between the click and reject(), because the dialog is closed by the time the
            // strip returns.
            enabledAfter = files->isEnabled() && files->isVisible();
            dialog->reject();
            return dialog->result();
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        strip.addNextImageFromFile(new QStringList{path});
        QVERIFY(!f.notifier.boxes.isEmpty());
        QCOMPARE(f.notifier.boxes.last().text,
                 QStringLiteral("Faili katkine.dcm ei saa üles laadida: see ei ole terviklik DICOM fail."));
        QVERIFY(enabledAfter);
        // The refusal must come from the client before anything leaves it, so not even a failed
        // upload may be seen by the server.
        QCOMPARE(f.saves(), 0);
        QCOMPARE(strip.images().size(), 0);
    }

    // A DICOMDIR listing a file nested far deeper than any device writes before a well-formed
    // one: the deep file is refused by name as a file that does not read whole, nothing of it
    // is sent, and the next file of the medium is read and uploaded to the strip and the bank.
    // The bank refuses such a file too, were it sent.
    void deepNestingIsRefused_data()
    {
        DeepDicom::addNestRows();
    }
    void deepNestingIsRefused()
    {
        StripFixture f;
        f.withAccount();
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        const QByteArray code = f.patients()->patient(1, 2).patientCode();
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("IMG")));
        // The shape of the current data row, completed with the patient's own code. The refusal
        // then cannot be blamed on a code that belongs to someone else.
        DeepDicom::Shape deep = DeepDicom::rowShape();
        deep.patientId = code;
        QVERIFY(DeepDicom::write(folder.filePath(QStringLiteral("IMG/DEEP")), deep));
        QCOMPARE(writeDeviceFile(folder.filePath(QStringLiteral("IMG/GOOD")), QStringLiteral("explicit"),
                                 QByteArray("ISO_IR 100"), "Tamm^Mari", code, "20200102"),
                 QString());
        // The strip takes a medium's files from its last.
        QVERIFY(writeDicomDir(folder.path(), {QStringLiteral("IMG\\GOOD"), QStringLiteral("IMG\\DEEP")}));
        QStringList order;
        QStringList labels;
        QList<int> boxesAfter;
        f.modal = [&](QDialog *dialog) {
            auto *files = qobject_cast<PicturesFileDialog *>(dialog);
            // The file name is noted before the dialog does anything, so `order` also holds the
            // refused file.
            order << QFileInfo(files->filePath()).fileName();
            dialog->show();
            labels << files->fileName->text();
            files->saveActions()->action(1)->trigger();
            // The number of messages after each file: 1 after the first shows that the refusal
            // came at once and belongs to the deep file.
            boxesAfter << f.notifier.boxes.size();
            // A refused upload leaves the dialog open for another choice; it has to be closed here
            // so that the strip goes on to the next file. After a successful save it is closed
            // already.
            if (dialog->isVisible())
                dialog->reject();
            return dialog->result();
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        addDicomDirOf(strip, folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 20000);
        QCOMPARE(order, QStringList({QStringLiteral("DEEP"), QStringLiteral("GOOD")}));
        QCOMPARE(boxesAfter.value(0), 1);
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Faili DEEP ei saa üles laadida: see ei ole terviklik DICOM fail."));
        // The label must not present the deep file as a DICOM file with a patient name, since it
        // could not be read whole.
        QVERIFY2(!labels.value(0).contains(QStringLiteral("DICOM fail")), qPrintable(labels.value(0)));
        QVERIFY2(labels.value(1).endsWith(QStringLiteral("DICOM fail, patsiendi nimi: Mari Tamm")),
                 qPrintable(labels.value(1)));
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        // One picture added; the strip's own reading of its list after it is no upload.
        int added = 0;
        // Other image requests follow a save, such as the strip fetching data again, so the
        // additions are picked out by their action.
        for (const Data::Request &request : f.link->server->requests(Data::ImageType))
            added += request.action() == Data::AddAction ? 1 : 0;
        QCOMPARE(added, 1);
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.lastSave().parameter(QStringLiteral("data")).value<Data::Image>().param("fName"), QByteArray("GOOD"));
        const ReadBack back = readBack(f.lastSave().parameter(QStringLiteral("image")).toByteArray(), folder.path());
        QVERIFY(back.read);
        QCOMPARE(back.patientId, code);

        // The bank's own check of the code a file carries, asked with the deep file itself.
        QObject context;
        Data::Image record;
        // A record filled by hand for the direct request: marked for the bank with "PP" and as a
        // DICOM file, so that the bank looks into the bytes for the code.
        record.setPatientId(1);
        record.setTypeId(2);
        record.setCreateDate(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        record.setParam("PP", "true");
        record.setParam("format", "dcm");
        Data::Request request(Data::ImageType, QString());
        request.setAction(Data::AddAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(record));
        request.setParameter(QStringLiteral("image"), QVariant(DeepDicom::file(deep)));
        // Sent over the socket without the client's dialog, whose own check would stop the file.
        // This way the answer shows what the server does with it.
        const Data::Response refused = f.link->socket->call(&context, request, 20000);
        QCOMPARE(refused.status(), int(Data::StatusFailed));
        QCOMPARE(refused.parameter(QStringLiteral("exception")).toString(), QStringLiteral("InvalidSsidException"));
    }

    // A DICOMDIR that lists no file the program reads falls back to the medium's folders; when
    // they hold none either, or the folder has no DICOMDIR, the user is told which file or folder.
    void dicomDirWithoutFiles_data()
    {
        // `listing` says how the DICOMDIR is made, `imageBeside` whether a readable file lies in
        // the folders, and an empty `told` means that this file is to be offered and no message
        // shown.
        QTest::addColumn<QString>("listing");
        QTest::addColumn<bool>("imageBeside");
        QTest::addColumn<QString>("told");
        QTest::newRow("meta-nested DICOMDIR, nothing beside") << "nested" << false << "Failist %1 ega selle kaustast ei leitud ühtegi DICOM faili.";
        QTest::newRow("meta-nested DICOMDIR, an image beside") << "nested" << true << "";
        QTest::newRow("DICOMDIR cut short, nothing beside") << "cut" << false << "Failist %1 ega selle kaustast ei leitud ühtegi DICOM faili.";
        QTest::newRow("DICOMDIR of no image, nothing beside") << "empty" << false << "Failist %1 ega selle kaustast ei leitud ühtegi DICOM faili.";
        QTest::newRow("no DICOMDIR") << "none" << false << "Kaustas %1 ei ole DICOMDIR faili.";
    }
    void dicomDirWithoutFiles()
    {
        QFETCH(QString, listing);
        QFETCH(bool, imageBeside);
        QFETCH(QString, told);
        StripFixture f;
        f.withAccount();
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("IMG")));
        const QString dicomDir = folder.filePath(QStringLiteral("DICOMDIR"));
        DeepDicom::Shape nested;
        // Nested in the meta group, the part in front of the directory records, so reading fails
        // before a listed file is reached.
        nested.place = DeepDicom::Place::MetaGroup;
        nested.depth = 10000;
        if (listing == QLatin1String("nested")) {
            QVERIFY(DeepDicom::write(dicomDir, nested));
        } else if (listing == QLatin1String("cut")) {
            QVERIFY(writeDicomDir(folder.path(), {QStringLiteral("IMG\\GOOD")}));
            QFile file(dicomDir);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The last 40 bytes are taken off, so the directory ends in the middle. Nothing
            // readable lies beside it in that row.
            QVERIFY(file.resize(file.size() - 40));
        } else if (listing == QLatin1String("empty")) {
            QVERIFY(writeDicomDir(folder.path(), {}));
        }
        // Written into the folder the medium would use but listed nowhere, so it can be found by
        // searching the folders alone.
        if (imageBeside)
            QCOMPARE(writeDeviceFile(folder.filePath(QStringLiteral("IMG/GOOD")), QStringLiteral("explicit"),
                                     QByteArray("ISO_IR 100"), "Tamm^Mari", f.patients()->patient(1, 2).patientCode(),
                                     "20200102"),
                     QString());
        QStringList opened;
        f.modal = [&](QDialog *dialog) {
            // Notes which file was offered and then rejects it; what happens to the file
            // afterwards is covered by other tests.
            opened << QFileInfo(qobject_cast<PicturesFileDialog *>(dialog)->filePath()).fileName();
            dialog->reject();
            return int(QDialog::Rejected);
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        addDicomDirOf(strip, folder.path());
        if (told.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList{QStringLiteral("GOOD")}, 20000);
            QVERIFY(f.notifier.boxes.isEmpty());
            return;
        }
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Lisa DICOMDIR"));
        // The message names the file when there is a DICOMDIR that led nowhere, and the folder
        // when there is none.
        const QString named = listing == QLatin1String("none") ? folder.path() : dicomDir;
        QCOMPARE(f.notifier.boxes.first().text, told.arg(QDir::toNativeSeparators(named)));
        QVERIFY(opened.isEmpty());
    }

    void mismatchNoGoesOn()
    {
        StripFixture f;
        // Answering No skips the file in question; the test shows that the rest of the medium is
        // still offered.
        f.answer = QMessageBox::No;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("IMG")));
        for (const char *name : {"IMG/ONE", "IMG/TWO", "IMG/THREE"})
            QVERIFY(!writeDicom(folder.filePath(QString::fromLatin1(name)), "38001010008", "OP").isEmpty());
        QVERIFY(writeDicomDir(folder.path(), {QStringLiteral("IMG\\ONE"), QStringLiteral("IMG\\TWO"),
                                              QStringLiteral("..\\ESCAPE"), QStringLiteral("IMG\\THREE")}));
        // Four entries are listed but three come back: the one that climbs out of the medium's
        // folder with ".." is dropped.
        QCOMPARE(Dicom::dicomDirFiles(folder.path()).size(), 3);
        QStringList order;
        int depth = 0;
        int deepest = 0;
        // Counts how many dialogs run inside one another. If the next file were opened from within
        // the previous dialog, `deepest` would reach 2, and a medium with many images would nest
        // as many levels.
        f.modal = [&](QDialog *dialog) {
            ++depth;
            deepest = qMax(deepest, depth);
            order << qobject_cast<PicturesFileDialog *>(dialog)->filePath();
            dialog->show();
            // Gives queued calls a chance to run while this dialog counts as open, which is when a
            // wrongly timed next file would show up.
            QCoreApplication::processEvents();
            --depth;
            return int(QDialog::Rejected);
        };
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        addDicomDirOf(strip, folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 10000);
        QVERIFY(order.at(0).endsWith(QStringLiteral("THREE")));
        QVERIFY(order.at(2).endsWith(QStringLiteral("ONE")));
        QCOMPARE(deepest, 1);
        // One question for each of the three files, asked again although the earlier answers were
        // the same.
        QTRY_COMPARE(f.questions.size(), 3);
        QCOMPARE(f.saves(), 0);
    }

    void fileDialogForms()
    {
        StripFixture f;
        f.withAccount();
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("letter.pdf"));
        {
            QFile file(pdf);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4\n%%EOF\n");
        }
        auto *files = new QStringList{pdf};
        Data::Image image;
        image.setPatientId(1);
        // The dialog is built directly, without a strip. Nothing picks up its signals here, so the
        // test itself keeps and frees the list.
        PicturesFileDialog dialog(files, image, {});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Fail %1").arg(pdf));
        // A PDF is not an image the bank takes, so both bank actions are off although the user has
        // an account. The document form is available instead.
        QVERIFY(!dialog.inputSavePP->isEnabled());
        QVERIFY(!dialog.saveActions()->action(1)->isEnabled());
        QVERIFY(!dialog.saveActions()->action(2)->isEnabled());
        QVERIFY(dialog.ppDocInput->isEnabled());
        // Five teeth at most.
        const QList<QAbstractButton *> teeth = dialog.teethButtonGroup->buttons();
        // Six clicks against a limit of five: the sixth tooth must spring back and bring the
        // message, while the first five stay chosen.
        for (int i = 0; i < 6; ++i)
            teeth.at(i)->click();
        int checked = 0;
        for (QAbstractButton *tooth : teeth)
            checked += tooth->isChecked() ? 1 : 0;
        QCOMPARE(checked, 5);
        QVERIFY(!teeth.at(5)->isChecked());
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Ühe pildiga ei saa siduda rohkem kui viit hammast!"));
        // "Tühista" rejects and hands the list on.
        qRegisterMetaType<QStringList *>();
        QSignalSpy next(&dialog, &PicturesFileDialog::nextFile);
        dialog.buttonCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(next.size(), 1);
        // The signal merely hands on the pointer and the spy does not take ownership, so the list
        // is released here.
        delete files;

        // An implicit-VR file is read too, with the name for display.
        const QString implicit = writeDicom(folder.filePath(QStringLiteral("implicit.dcm")), "48001010005", "XC", true);
        QVERIFY(Dicom::isDicomFile(implicit));
        // Group and element number of the Patient ID. Implicit VR files do not state the type of a
        // value, so reading them takes a different path from the explicit ones.
        QCOMPARE(Dicom::readDicomElement(0x0010, 0x0020, implicit), QStringLiteral("48001010005"));
        QCOMPARE(Dicom::dicomPatientName(implicit), QStringLiteral("Mari Tamm"));
        PicturesFileDialog dicom(new QStringList{implicit}, image, {});
        // Modality XC presets type 4, and the date field takes over the date in the file, 2
        // January 2020.
        QVERIFY(dicom.typeGroup->button(4)->isChecked());
        QCOMPARE(dicom.inputCreateDate->date(), QDate(2020, 1, 2));
        QVERIFY(dicom.saveActions()->action(1)->isEnabled());
        QVERIFY(!dicom.ppDocInput->isEnabled());
    }

    // A file above 200 MB is refused with its message before a byte is read or sent.
    void tooLargeFileIsRefused()
    {
        StripFixture f;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("scan.dcm"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte above the limit, the smallest size that has to be refused.
            QVERIFY(file.resize(PicturesFileDialog::maxUploadBytes + 1)); // sparse: no disk is spent
        }
        Data::Image image;
        image.setPatientId(1);
        PicturesFileDialog dialog(path, image, {});
        qRegisterMetaType<QStringList *>();
        QSignalSpy next(&dialog, &PicturesFileDialog::nextFile);
        // Compared before and after and not with zero, so the check does not depend on what
        // building the dialog asks of the server.
        const int before = f.link->server->requests(Data::ImageType).size();
        dialog.buttonSave->click();
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Fail on suurem kui 200 MB, seda ei saa üles laadida."));
        QCOMPARE(f.link->server->requests(Data::ImageType).size(), before);
        // The file is not done with: the dialog stays usable and must not pass on to the next one.
        QCOMPARE(next.size(), 0);
        QVERIFY(dialog.isEnabled());
    }

    void deleteRule_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<quint32>("owner");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("romexis");
        QTest::addColumn<bool>("allowed");
        // Administrators and managers may delete pictures of any owner and age, except those
        // marked romexis. Others may delete their own for 48 hours, which the rows at 47 and 49
        // hours enclose.
        QTest::newRow("0x40 any") << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << 9u << 500 << false << true;
        QTest::newRow("0x4 any") << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << 9u << 500 << false << true;
        QTest::newRow("0x40 not romexis") << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << 9u << 1 << true << false;
        QTest::newRow("own 47 h") << qint32(Data::User::DoctorLevel) << 2u << 47 << false << true;
        QTest::newRow("own 49 h") << qint32(Data::User::DoctorLevel) << 2u << 49 << false << false;
        QTest::newRow("another's") << qint32(Data::User::DoctorLevel) << 9u << 1 << false << false;
    }

    void deleteRule()
    {
        QFETCH(qint32, level);
        QFETCH(quint32, owner);
        QFETCH(int, hoursAgo);
        QFETCH(bool, romexis);
        QFETCH(bool, allowed);
        StripFixture f;
        // A fixed time given to both sides, the client's host below and the server's clock. With
        // the real clock the ages would shift while the test runs.
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
        {
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.serverTime = now;
        }
        f.link->server->run([&](DevServer &server, Store &store) {
            server.setClock([now] { return now; });
            Data::User user = store.user(2);
            // The level is raised in the server's store too, since the server decides by its own
            // record of user 2.
            user.setLevel(level);
            store.addUser(user, QStringLiteral("zuvelo"));
            // The age is set through the dates: 47 hours are 169200 seconds before the fixed time.
            Data::Image image = picture(8801, 1, now.addSecs(-3600 * hoursAgo), owner);
            if (romexis)
                image.setParam("romexis", "1");
            ImageBank::of(server)->add(88, image, ImageBank::demoFile("intra"));
        });
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 88u);
        QVERIFY(loaded(strip));
        f.setUser(level, 2);
        strip.content()->setCurrentIndex(strip.model()->index(0));
        // Entry 5 is the one for deleting, the same number menuDeletesTheTile() triggers.
        QCOMPARE(strip.menuEntries().contains(5), allowed);
        // The stand-in holds the rule whatever the client shows.
        Data::Request request(Data::ImageType, QString());
        // Action 7 is the deletion, sent past the menu. Client and server must come to the same
        // verdict in each row, or the menu would offer what the server refuses.
        request.setAction(7);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(strip.images().first()));
        QCOMPARE(f.link->socket->call(this, request, 20000).status() == Data::StatusSuccess, allowed);
    }

    void menuDeletesTheTile()
    {
        StripFixture f;
        f.setUser(Data::User::DoctorLevel | Data::User::AdministratorLevel, 2);
        f.link->server->run([](DevServer &server, Store &store) {
            Data::User user = store.user(2);
            user.setLevel(Data::User::DoctorLevel | Data::User::AdministratorLevel);
            store.addUser(user, QStringLiteral("zuvelo"));
        });
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 5u);
        QVERIFY(loaded(strip));
        f.setUser(Data::User::DoctorLevel | Data::User::AdministratorLevel, 2);
        QCOMPARE(strip.imageCount(), 5);
        strip.content()->setCurrentIndex(strip.model()->index(1));
        QVERIFY(strip.menuEntries().contains(3));
        // The question gets the fixture's default answer Yes. The count is checked directly
        // afterwards, so the deletion has to be complete when this call returns.
        strip.menuAction(5);
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(strip.imageCount(), 4);
        // The counts in the type box must follow the deletion, not just the tiles.
        QCOMPARE(strip.typeBox()->itemText(0), QStringLiteral("Kõik (4)"));
    }

    void openingStaysSafe()
    {
        StripFixture f;
        PicturesWidget strip;
        QString saveProposal;
        ModalDialogs::Handlers handlers;
        // Returning an empty name means that the user cancelled; the proposal is kept to show that
        // saving was offered.
        handlers.saveFileName = [&](QWidget *, const QString &, const QString &path, const QString &) {
            saveProposal = path;
            return QString();
        };
        ModalDialogs::install(handlers);
        Data::Response program;
        program.setStatus(Data::StatusSuccess);
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end.
        program.setData(QByteArray("MZ\x90\x00", 4));
        program.setParameter(QStringLiteral("format"), QStringLiteral("exe"));
        strip.openImage(program);
        // An executable is not handed to the desktop; it can merely be saved, which the proposal
        // with its .exe suffix shows.
        QVERIFY(f.opened.isEmpty());
        QVERIFY(saveProposal.endsWith(QStringLiteral(".exe")));

        Data::Response pdf = program;
        pdf.setData(QByteArray("%PDF-1.4\n"));
        pdf.setParameter(QStringLiteral("format"), QStringLiteral("pdf"));
        strip.openImage(pdf);
        QCOMPARE(f.opened.size(), 1);
        const QString openedPath = f.opened.first().toLocalFile();
        // What is opened is a copy in the widget's own folder, so the desktop program works on a
        // file the client manages.
        QCOMPARE(QFileInfo(openedPath).absolutePath(), PicturesWidget::filesFolder());
        QVERIFY(openedPath.endsWith(QStringLiteral(".pdf")));

        // A failed fetch offers no file to save.
        Data::Response failed;
        failed.setStatus(Data::StatusFailed);
        // Emptied because the proposal from the first step is still in it, and the next check
        // needs to see whether a new one arrives.
        saveProposal.clear();
        strip.saveImage(failed);
        QVERIFY(saveProposal.isEmpty());
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Pildi laadimine ebaõnnestus."));

        // A stored name with a path stays inside the folder.
        f.link->server->run([](DevServer &server, Store &) {
            // The stored name tries to climb two folders up. It must end as a name ending in "_x"
            // directly in the widget's folder.
            Data::Image image = picture(9901, 5);
            image.setParam("format", "txt");
            image.setParam("fName", "../../x");
            ImageBank::of(server)->add(99, image, QByteArray("hello"));
        });
        strip.setParameter(QStringLiteral("patientId"), 99u);
        QVERIFY(loaded(strip));
        strip.content()->selectionModel()->select(strip.model()->index(0), QItemSelectionModel::Select);
        // Fetches the selected pictures and writes them out, returning the paths; this is where
        // the stored name turns into a file name.
        const QStringList paths = strip.selectedImageFiles();
        QCOMPARE(paths.size(), 1);
        QCOMPARE(QFileInfo(paths.first()).absolutePath(), PicturesWidget::filesFolder());
        QVERIFY(paths.first().endsWith(QStringLiteral("_x")));
    }

    void notificationFrame()
    {
        StripFixture f;
        QTcpServer receiver;
        // The strip connects to this fixed port, so the test cannot choose a free one and is
        // skipped when another program holds it.
        if (!receiver.listen(QHostAddress::LocalHost, 9654))
            QSKIP("port 9654 is taken on this machine");
        QByteArray received;
        connect(&receiver, &QTcpServer::newConnection, &receiver, [&] {
            QTcpSocket *peer = receiver.nextPendingConnection();
            // TCP may deliver the frame in pieces, so the bytes are gathered and judged by the
            // length in front of them.
            connect(peer, &QTcpSocket::readyRead, peer, [&received, peer] { received += peer->readAll(); });
        });
        PicturesWidget strip;
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(4, 2).id() == 4; }));
        strip.setParameter(QStringLiteral("patientId"), 4u);
        strip.sendPollerNotification(QStringLiteral("/srv/kodak/4"), 4, QByteArray(), Data::Image());
        // The frame is a 4-byte little endian length and then as many bytes: a length of 200 is
        // complete at 204 bytes. The first condition keeps the length from being read before its
        // four bytes are there.
        QVERIFY(LinkFixture::waitFor([&] {
            return received.size() >= 4 && quint32(received.size()) >= 4 + qFromLittleEndian<quint32>(received.constData());
        }));
        const quint32 length = qFromLittleEndian<quint32>(received.constData());
        QCOMPARE(quint32(received.size()), 4 + length);
        const QByteArray block = received.mid(4);
        const QByteArray stream = qUncompress(block);
        // The block is qCompress() output, which begins with the unpacked size in big endian. So
        // two lengths follow each other in the frame with opposite byte orders.
        QCOMPARE(qFromBigEndian<quint32>(block.constData()), quint32(stream.size()));
        QDataStream in(stream);
        // The stream version is fixed, so the encoding of strings and dates does not change with
        // the Qt the client is built with. Reader and sender have to use the same number.
        in.setVersion(12);
        // The stream has the layout of a QVariant holding a custom type: type number, null flag,
        // type name and then the value. The receiver reads in this order, so the test does as
        // well.
        quint32 type = 0;
        qint8 isNull = 1;
        in >> type >> isNull;
        QCOMPARE(type, 127u);
        QCOMPARE(isNull, qint8(0));
        char *name = nullptr;
        uint nameLength = 0;
        // readBytes() allocates the buffer with new[], hence the delete[] below.
        in.readBytes(name, nameLength);
        // "Data::XrayData" has 14 characters; the 15th byte is the terminating zero, which is part
        // of the streamed name.
        QCOMPARE(QByteArray(name, int(nameLength)), QByteArray("Data::XrayData", 15));
        delete[] name;
        Data::Appoint appoint;
        QString path;
        Data::Clinic clinic;
        Data::Patient patient;
        in >> appoint >> path >> clinic >> patient;
        QCOMPARE(path, QStringLiteral("/srv/kodak/4"));
        QCOMPARE(patient.id(), 4);
        // No visit was set on the strip, so the visit in the frame is an empty one with id 0.
        QCOMPARE(appoint.appId(), 0u);

        // With the port closed the connection is refused, and the user has to learn that the
        // transfer program is not running.
        receiver.close();
        strip.sendPollerNotification(QStringLiteral("/srv/kodak/4"), 4, QByteArray(), Data::Image());
        QCOMPARE(f.notifier.boxes.last().text,
                 QStringLiteral("Automaatne pildilaadimine ei tööta!\nPalun kontrollige, et ulvapix.exe töötaks."));
        Settings().setValue(QStringLiteral("Transfer/ulvapixHost"), QStringLiteral("192.0.2.1"));
        // The number of messages is noted first, so that the check proves a new one. It must name
        // the setting, because a host other than this machine is refused for patient data.
        const int boxes = f.notifier.boxes.size();
        strip.sendPollerNotification(QStringLiteral("/srv/kodak/4"), 4, QByteArray(), Data::Image());
        QCOMPARE(f.notifier.boxes.size(), boxes + 1);
        QVERIFY(f.notifier.boxes.last().text.contains(QStringLiteral("Transfer/ulvapixHost")));
    }

    void kodakStartsTheWorkstationsProgram()
    {
        StripFixture f;
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("arguments"));
        const QString program = folder.filePath(QStringLiteral("tw.sh"));
        {
            QFile script(program);
            script.open(QIODevice::WriteOnly);
            // The script stands for the imaging program and writes each argument on a line of its
            // own, so an argument with spaces can be told from several.
            script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n").arg(record).toUtf8());
        }
        // Set after the block above has closed the file, when its contents are written; without
        // the execute right the program could not be started.
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        const Data::Patient patient = f.patients()->patient(1, 2);
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        // The firm-wide path alone starts nothing.
        f.setServerValue("KDIS/path", program);
        // The path from the server is ignored in favour of the workstation's own settings, and the
        // message names the missing one.
        strip.addImage(3);
        QVERIFY(f.notifier.boxes.last().text.contains(QStringLiteral("Kodak/TWPath")));
        {
            Settings settings;
            settings.setValue(QStringLiteral("Kodak/enabled"), true);
            settings.setValue(QStringLiteral("Kodak/TWPath"), program);
            settings.setValue(QStringLiteral("Kodak/ImagesPath"), QStringLiteral("/srv/kodak"));
        }
        strip.addImage(3);
        QList<QByteArray> arguments;
        QVERIFY(LinkFixture::waitFor([&] {
            QFile lines(record);
            arguments = lines.open(QIODevice::ReadOnly) ? lines.readAll().split('\n') : QList<QByteArray>();
            // Two lines that each end in a newline split into three parts, the last of them empty.
            // Waiting for three means that the second line is complete.
            return arguments.size() == 3;
        }));
        // The folder is the configured images path with the patient's id added.
        QCOMPARE(arguments.at(0), QByteArray("-P/srv/kodak/1"));
        // Code, first name and last name form one argument together with -N, not four separate
        // ones.
        QCOMPARE(QString::fromUtf8(arguments.at(1)),
                 QStringLiteral("-N %1 %2 %3")
                     .arg(QString::fromLatin1(patient.patientCode()), patient.firstName(), patient.lastName()));
    }

    void clipboardAndFakeSource()
    {
        StripFixture f;
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        QImage shot(64, 48, QImage::Format_RGB32);
        shot.fill(Qt::green);
        QApplication::clipboard()->setImage(shot);
        strip.findChild<QToolButton *>(QStringLiteral("openClipboard"))->click();
        PicturesDialog *viewer = viewerWithPicture(f);
        QVERIFY(viewer);
        QCOMPARE(viewer->d()->m_image.size(), QSize(64, 48));
        // The picture from the clipboard is first written to the widget's folder, so the viewer
        // works on a file as it does for other sources.
        QCOMPARE(QFileInfo(viewer->d()->m_fileName).absolutePath(), PicturesWidget::filesFolder());
        viewer->d()->ui.buttonSave->click();
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        QCOMPARE(strip.images().first().typeId(), 4);

        // A device bridge hands its picture to a viewer of the device's type.
        QTemporaryDir folder;
        const QString acquired = writeWidgetPicture(folder.filePath(QStringLiteral("acquired.png")), QSize(90, 60));
        ImagingSources sources;
        // A device is a name for the button and a map of settings; "type" in that map decides the
        // type of the pictures it delivers.
        sources.devices = [] { return QList<ImagingDevice>{{QStringLiteral("Sensor"), {{QStringLiteral("driver"), QStringLiteral("Fake")}, {QStringLiteral("type"), 1}}}}; };
        sources.bridge = [acquired](const QVariantMap &, QObject *parent) -> XRay * {
            // A device that answers at once. It needs no Q_OBJECT of its own, because it emits a
            // signal inherited from XRay.
            struct Fake : XRay
            {
                QString path;
                Fake(const QString &file, QObject *owner) : XRay({}, owner), path(file) {}
                bool start() override
                {
                    // Queued, so the picture arrives after start() has returned, as it would from
                    // real hardware. The caller still gets to finish its own setup first.
                    QMetaObject::invokeMethod(this, [this] { emit receivedImage(path); }, Qt::QueuedConnection);
                    return true;
                }
            };
            return new Fake(acquired, parent);
        };
        // Installed before the second strip is created, since the strip's device buttons are
        // expected to exist as soon as it is constructed.
        ImagingSources::install(sources);
        PicturesWidget devices;
        devices.setParameter(QStringLiteral("patientId"), 2u);
        QAbstractButton *sensor = devices.findChild<QAbstractButton *>(QStringLiteral("device0"));
        QVERIFY(sensor);
        QCOMPARE(sensor->text(), QStringLiteral("Sensor"));
        sensor->click();
        PicturesDialog *deviceViewer = nullptr;
        QVERIFY(LinkFixture::waitFor([&] {
            // Looked up among the children of this strip. The fixture's list also holds the viewer
            // of the first strip, which has a picture already and would be taken by mistake.
            const auto viewers = devices.findChildren<PicturesDialog *>();
            deviceViewer = viewers.isEmpty() ? nullptr : viewers.first();
            return deviceViewer && !deviceViewer->d()->m_image.isNull();
        }));
        QCOMPARE(deviceViewer->record().typeId(), 1);
        deviceViewer->d()->ui.buttonSave->click();
        QTRY_COMPARE_WITH_TIMEOUT(devices.images().size(), 1, 20000);
    }

    void microscopeForm()
    {
        StripFixture f;
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        // Adds the development authority to the trusted ones, so that the certificate called
        // "server" passes verification. The default configuration applies to the whole process.
        trusted.setCaCertificates(trusted.caCertificates() + QSslCertificate::fromPath(DevServerThread::caFile()));
        QSslConfiguration::setDefaultConfiguration(trusted);
        // This time ends up in the form: 14:05 as the hour and 260310 in the order number.
        const QDateTime now(QDate(2026, 3, 10), QTime(14, 5));
        {
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.serverTime = now;
        }
        Microscope service(QStringLiteral("server"));
        f.setServerValue("TAVQ/mikroskoop", true);
        f.setServerValue("TAVQ/ae", QStringLiteral("MIKRO"));
        f.setServerValue("TAVQ/service", QStringLiteral("HIST"));
        f.setServerValue("TAVQ/host", QStringLiteral("http://localhost:%1/").arg(service.serverPort()));
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patient(1, 2).id() == 1; }));
        const Data::Patient patient = f.patients()->patient(1, 2);
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 1u);
        QVERIFY(!strip.findChild<QToolButton *>(QStringLiteral("openTAVQ"))->isHidden());
        // Patient data goes over verified TLS only.
        strip.addImage(5);
        QVERIFY(f.notifier.boxes.last().text.contains(QStringLiteral("https://")));
        // The address is checked before a number is drawn, so a refused order does not use up one
        // of the day's counters.
        QCOMPARE(f.link->server->requests(Data::CounterType).size(), 0);

        f.setServerValue("TAVQ/host", QStringLiteral("https://localhost:%1/").arg(service.serverPort()));
        f.link->server->run([](DevServer &server, Store &) {
            // Six numbers are drawn beforehand, so the order gets the seventh: the expected text
            // ends in 260310 and 007.
            for (int i = 0; i < 6; ++i)
                ImageBank::of(server)->nextCount(QStringLiteral("TAVQ"), QStringLiteral("260310"));
        });
        const int boxes = f.notifier.boxes.size();
        f.setUser(Data::User::DoctorLevel, 2);
        strip.addImage(5);
        QVERIFY(LinkFixture::waitFor([&] { return !service.bodies.isEmpty(); }));
        const QUrlQuery form(QString::fromUtf8(service.bodies.first()));
        QStringList keys;
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            keys << item.first;
        // The comparison covers the sequence as well as the names, so a field that is added, lost
        // or moved shows up here.
        QCOMPARE(keys, (QStringList{"isikukood", "nimi", "eesnimi", "synnikuup", "sugu", "anrsymb", "shiffer", "cr",
                                    "aetitle", "alguskp", "alguskell", "arst_nimi", "arst_eesnimi", "arstkood"}));
        QCOMPARE(form.queryItemValue(QStringLiteral("isikukood")), QString::fromLatin1(patient.patientCode()));
        QCOMPARE(form.queryItemValue(QStringLiteral("nimi"), QUrl::FullyDecoded), patient.lastName());
        QCOMPARE(form.queryItemValue(QStringLiteral("anrsymb")), QStringLiteral("ZUVTAVQ260310007"));
        QCOMPARE(form.queryItemValue(QStringLiteral("arst_nimi")), QStringLiteral("Mari"));
        QCOMPARE(form.queryItemValue(QStringLiteral("arst_eesnimi")), QStringLiteral("Maasikas"));
        QCOMPARE(form.queryItemValue(QStringLiteral("alguskell"), QUrl::FullyDecoded), QStringLiteral("14:05"));
        // Gender 2 becomes "M" and other values "N".
        QCOMPARE(form.queryItemValue(QStringLiteral("sugu")), patient.gender() == 2 ? QStringLiteral("M") : QStringLiteral("N"));
        // The service's answer taken in (its reply deleted) reported nothing.
        auto *network = strip.findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        // The replies are children of the network manager, so an empty list means that the answer
        // has been handled and its reply deleted. Only then does the next check on messages say
        // anything.
        QTRY_VERIFY_WITH_TIMEOUT(network->findChildren<QNetworkReply *>().isEmpty(), 15000);
        QCOMPARE(f.notifier.boxes.size(), boxes);

        // A service whose certificate is not trusted ends with the TLS error, nothing posted.
        Microscope rogue(QStringLiteral("rogue"));
        f.setServerValue("TAVQ/host", QStringLiteral("https://localhost:%1/").arg(rogue.serverPort()));
        strip.addImage(5);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier.boxes.size(), boxes + 1, 15000);
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Mikroskoop"));
        // The handshake breaks off before the form is sent, so the service has received no body
        // with patient data.
        QVERIFY(rogue.bodies.isEmpty());

        // Without the day's counter nothing is posted.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::CounterType); });
        strip.addImage(5);
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Loenduri päring ebaõnnestus."));
        // Still the one body from the first order; the failed attempts after it added nothing.
        QCOMPARE(service.bodies.size(), 1);
    }

    void imageBankLog()
    {
        StripFixture f;
        f.link->server->run([](DevServer &server, Store &) {
            ImageBank *bank = ImageBank::of(server);
            Data::Image pano = picture(0, 2);
            pano.setPatientId(1);
            pano.setParam("PP", "true");
            pano.setParam("accPrefix", "ZUV");
            bank->store(pano, 2, QDateTime(QDate(2026, 1, 5), QTime(9, 30)), QByteArray("x"), QByteArray());
            // Patient 999 is not known to the client, so the log has to show the bare id where the
            // other row shows a personal code.
            Data::Image other = picture(0, 7);
            other.setPatientId(999);
            other.setParam("PP", "true");
            bank->store(other, 2, QDateTime(), QByteArray("x"), QByteArray());
        });
        QTableWidget *table = nullptr;
        QString title;
        // The table is read while the dialog exists, inside the replaced run; nothing may use
        // `table` after the log function has returned.
        f.modal = [&](QDialog *dialog) {
            title = dialog->windowTitle();
            table = dialog->findChild<QTableWidget *>();
            QStringList cells;
            // The cells are laid out flat, row after row, so a cell is found at row x 5 + column:
            // index 7 is row 1, column 2.
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < 5; ++column)
                    cells << table->item(row, column)->text();
            dialog->setProperty("cells", cells);
            // Kept in a member, since the local list ends with this function and the checks come
            // after it.
            m_cells = cells;
            return 0;
        };
        // Patient id 0 asks for the log of everyone: the title says "Kõik" and the request carries
        // no patientId at all.
        PicturesWidget::showImageBankLog(nullptr, 0);
        QCOMPARE(title, QStringLiteral("Pildipanga Edastuste Logi (Kõik)"));
        QVERIFY(!f.link->server->requests(Data::ImageListType).last().parameter(QStringLiteral("patientId")).isValid());
        QCOMPARE(m_cells.size(), 10);
        QCOMPARE(m_cells.at(0), QString::fromLatin1(f.patients()->patient(1, 2).patientCode()));
        QCOMPARE(m_cells.at(2), QStringLiteral("OP"));
        QCOMPARE(m_cells.at(4), QStringLiteral("05.01.2026 09:30"));
        QCOMPARE(m_cells.at(5), QStringLiteral("999"));
        QCOMPARE(m_cells.at(7), QStringLiteral("CT"));
    }

private:
    // Holds the settings and temporary pictures of the whole run and removes them when the test
    // object is destroyed.
    QTemporaryDir m_temp;
    QStringList m_cells;
};

} // namespace

// Supplies main() with an application object for widgets. The class is declared in this source and
// not in a header, so the generated .moc has to be included here as well.
QTEST_MAIN(TestPicturesWidget)
#include "tst_pictureswidget.moc"
