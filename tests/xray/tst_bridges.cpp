// The device bridges: TWAIN over a scripted data source manager, the reader bridge against the
// stand-in device program (zuvelo-xraydrop).

#include "client/src/dicom/dicomfile.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/fimet.h"
#include "client/src/xray/didapi.h"
#include "client/src/xray/htwain.h"
#include "client/src/xray/planmeca.h"
#include "client/src/xray/readerprogramlink.h"
#include "client/src/xray/romexis.h"
#include "tests/support/machineservice.h"

#include <QDirIterator>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cstdlib>
#include <cstring>

namespace {

using namespace Twain;

// strncpy fills what is left of the 33 bytes with zeros, so a short name leaves no tail of a
// longer one. The names used here, 8 and 9 characters, also leave room for the end zero.
void setName(Identity &identity, const char *name)
{
    std::strncpy(identity.productName.text, name, 33);
}

// A manager with two sources ("Sensor A", default "Scanner B") that transfers `dib` when the
// native message `ready` arrives.
class FakeManager : public Manager
{
public:
    // What the manager was told. It belongs to the test and not to the manager, which the bridge
    // owns, so a test can still read it after the bridge is gone; it has to be declared before the
    // bridge.
    struct Log
    {
        // Each call's data type and message in the order they came; the group is not kept.
        QList<QPair<quint16, quint16>> calls;
        // The last value set for each capability; a second set of the same one replaces the first.
        QMap<quint16, quint32> capabilities;
        // One entry for each capability call, in order, so a test can check the order and the
        // types together.
        QList<quint16> capabilityTypes;
        Identity opened{};
        Identity application{};
        UserInterface ui{};
        // Compared with `freed`: equal counts mean that the bridge gave back each block it got,
        // the image and the containers alike.
        int allocated = 0;
        int freed = 0;
    };

    FakeManager(Log *log, QByteArray dib)
        : m_log(log)
        , m_dib(std::move(dib))
    {
    }

    // Made-up addresses for native messages: entry() compares them and never reads through them.
    // Any other address, such as the 0x99 of a test, counts as a message that is not the source's.
    static inline void *ready = reinterpret_cast<void *>(0x51);
    static inline void *closeRequest = reinterpret_cast<void *>(0x52);
    // The answers are static because the bridge makes its manager through the factory, out of the
    // test's reach. They are read at the time of the call, so a test may change them after the
    // bridge was built, and cleanup() has to set them back or the next test would inherit them.
    static inline quint16 openSource = TWRC_SUCCESS;
    static inline quint16 enable = TWRC_SUCCESS;
    static inline quint16 transfer = TWRC_XFERDONE;
    // Makes lock() answer null while the block itself stays allocated, so that a test can see
    // whether it is still freed.
    static inline bool lockFails = false;

    // The single entry point for each operation, told apart by data type and message. The call is
    // logged before it is answered, so refused calls are in the log too.
    quint16 entry(Identity *origin, Identity *, quint32 group, quint16 dat, quint16 msg, void *data) override
    {
        m_log->calls.append({dat, msg});
        // Overwritten at each call: the log holds the application's identity as it was last
        // passed. `origin` must not be null.
        m_log->application = *origin;
        if (group == DG_CONTROL && dat == DAT_IDENTITY) {
            auto *identity = static_cast<Identity *>(data);
            switch (msg) {
            case MSG_GETFIRST:
                // Asking for the first source rewinds the list and then goes on as for the next
                // one. A full listing runs: first gives "Sensor A" (m_next 1), next gives "Scanner
                // B" (m_next 2), next gives the end of the list.
                m_next = 0;
                Q_FALLTHROUGH();
            case MSG_GETNEXT:
                if (m_next >= 2)
                    return 7; // TWRC_ENDOFLIST
                setName(*identity, m_next++ == 0 ? "Sensor A" : "Scanner B");
                return TWRC_SUCCESS;
            case MSG_GETDEFAULT:
                setName(*identity, "Scanner B");
                return TWRC_SUCCESS;
            case MSG_OPENDS:
                // Noted before the answer is given, so a test reads which source was asked for
                // even when `openSource` makes the opening fail.
                m_log->opened = *identity;
                return openSource;
            default:
                return TWRC_SUCCESS;
            }
        }
        if (dat == DAT_CAPABILITY) {
            auto *capability = static_cast<Capability *>(data);
            // The container is used as plain memory without lock(): a handle from allocate() is
            // the address itself. The message is not looked at, so any capability call must bring
            // a OneValue.
            const auto *one = static_cast<const OneValue *>(capability->container);
            // The structures are packed: their fields are copied, never bound to a reference.
            const quint16 cap = capability->cap;
            const quint32 item = one->item;
            const quint16 itemType = one->itemType;
            m_log->capabilities.insert(cap, item);
            m_log->capabilityTypes << itemType;
            return TWRC_SUCCESS;
        }
        // Only enabling has a scripted answer; disabling the source falls through to the success
        // at the end.
        if (dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) {
            m_log->ui = *static_cast<UserInterface *>(data);
            return enable;
        }
        // For a foreign message the event's `message` field is left as it was, and the answer
        // tells the bridge to let the program handle it.
        if (dat == DAT_EVENT) {
            auto *event = static_cast<Event *>(data);
            if (event->event == ready)
                event->message = MSG_XFERREADY;
            else if (event->event == closeRequest)
                event->message = MSG_CLOSEDSREQ;
            else
                return TWRC_NOTDSEVENT;
            return TWRC_DSEVENT;
        }
        if (dat == DAT_IMAGENATIVEXFER) {
            // A source hands over an image only with a finished transfer.
            if (transfer != TWRC_XFERDONE)
                return transfer;
            // The block passes to the bridge, which has to hand it back through free(); the
            // counters show whether it did.
            void *handle = allocate(quint32(m_dib.size()));
            std::memcpy(handle, m_dib.constData(), size_t(m_dib.size()));
            *static_cast<void **>(data) = handle;
            return transfer;
        }
        if (dat == DAT_PENDINGXFERS) {
            // No further image waits, so the bridge has no reason to stay in the transfer and can
            // close the source after one picture.
            static_cast<PendingXfers *>(data)->count = 0;
            return TWRC_SUCCESS;
        }
        // Whatever has no script succeeds, among it opening and closing the manager and disabling
        // the source.
        return TWRC_SUCCESS;
    }
    void *allocate(quint32 size) override
    {
        ++m_log->allocated;
        return std::calloc(1, size);
    }
    // A handle and its address are the same here, so there is nothing for unlock() to undo.
    void *lock(void *handle) override { return lockFails ? nullptr : handle; }
    void unlock(void *) override {}
    void free(void *handle) override
    {
        // Counted even for a null handle, which std::free() ignores: such a call would still upset
        // the balance with `allocated`.
        ++m_log->freed;
        std::free(handle);
    }

private:
    // Not owned: the test's log, which must outlive the manager.
    Log *m_log;
    QByteArray m_dib;
    // The source the listing gives next: 0, 1, or 2 when both were given.
    int m_next = 0;
};

// A bitmap's 40-byte header.
QByteArray dibHeader(qint32 width, qint32 height, quint16 bits, quint32 sizeImage, quint32 coloursUsed)
{
    // The fields not written below stay zero: compression at 16, the two resolutions at 24 and 28,
    // the important colours at 36. Zero compression means plain rows, each padded to four bytes.
    QByteArray header(40, '\0');
    // Written byte by byte in little endian, so that the header is the same on any machine.
    qToLittleEndian<quint32>(40, header.data());
    qToLittleEndian<qint32>(width, header.data() + 4);
    qToLittleEndian<qint32>(height, header.data() + 8);
    qToLittleEndian<quint16>(1, header.data() + 12);
    qToLittleEndian<quint16>(bits, header.data() + 14);
    // Zero is allowed for an uncompressed bitmap; the reader then has to work the size out from
    // width, height and depth.
    qToLittleEndian<quint32>(sizeImage, header.data() + 20);
    // Zero means the full table of the depth: 2 colours for 1 bit, 16 for 4 bits, 256 for 8 bits.
    qToLittleEndian<quint32>(coloursUsed, header.data() + 32);
    return header;
}


// Planmeca's device library, scripted: its devices, the results it gives and the statuses the
// device goes through.
struct DidapiScript
{
    // The place in the list is the index that selectDevice() takes, the value is the device's
    // type: with {3, 1} a bridge set to device 1 has to select index 1.
    QList<short> devices{3, 1};
    short initializeResult = 1;
    short writeResult = 1;
    short dparamResult = 1;
    short imageKind = 1;
    // Taken from the front, one for each poll of the bridge, so what is left in the list tells how
    // often the bridge asked.
    QList<QPair<short, short>> statuses; // status, value
    // The answers of finishGrabbing(), one for each call; 0 once they are used up.
    QList<short> finishes;
    short saveResult = 1;
    // The last parameter block the bridge wrote, all 60 bytes, copied so that it outlives the
    // bridge's own buffer.
    QByteArray written;
    double dparam = 0;
    // Only selecting, patient, arming and leaving are noted here. Polls and parameters are not, so
    // a test can rely on the last entry.
    QStringList calls;
};

// Plays the library from the test's script. It reads the script at each call, so a test can change
// an answer between two bridges that share one script.
class FakeDidapi : public Didapi
{
public:
    explicit FakeDidapi(DidapiScript *script)
        : s(script)
    {
    }
    short initialize(short *handle) override
    {
        *handle = 0;
        return s->initializeResult;
    }
    short inquireDevices(short index, char *, short *type) override
    {
        // The end of the devices: with {3, 1}, index 0 gives 3, index 1 gives 1, and index 2
        // answers 0, which ends a search. The buffer for the name is left untouched.
        if (index >= s->devices.size())
            return 0;
        *type = s->devices.at(index);
        return 1;
    }
    short selectDevice(short index) override
    {
        s->calls << QStringLiteral("select %1").arg(index);
        return 1;
    }
    short patientSelected(short selected) override
    {
        s->calls << QStringLiteral("patient %1").arg(selected);
        return 1;
    }
    short getSetParams(short mode, char *block) override
    {
        // Mode 2 reads the block, any other mode writes it. The filling of 0x11 lets a test see
        // which bytes the bridge changed and which it kept. The caller's block must hold at least
        // 60 bytes.
        if (mode == 2) {
            std::memset(block, 0x11, 60);
            return 1;
        }
        s->written = QByteArray(block, 60);
        return s->writeResult;
    }
    short setDparam(short, double value) override
    {
        // Noted even when `dparamResult` then refuses it.
        s->dparam = value;
        return s->dparamResult;
    }
    short inquireImage(short, short *a, short *b, short *kind) override
    {
        *a = 100;
        *b = 50;
        *kind = s->imageKind;
        return 1;
    }
    short initGrabbing(short) override
    {
        s->calls << QStringLiteral("arm");
        return 1;
    }
    short getDeviceStatus(short *value) override
    {
        // An emptied script goes on answering status 7 with value 0, because takeFirst() must not
        // be called on an empty list.
        const QPair<short, short> next = s->statuses.isEmpty() ? qMakePair(short(7), short(0)) : s->statuses.takeFirst();
        *value = next.second;
        return next.first;
    }
    short finishGrabbing() override { return s->finishes.isEmpty() ? 0 : s->finishes.takeFirst(); }
    short saveImage(const QByteArray &path) override
    {
        // A real TIFF of 8 x 8 is written, so that the test can load the file the bridge hands
        // over and know it by its size. It is written whatever `saveResult` says.
        QImage image(8, 8, QImage::Format_Grayscale8);
        image.fill(128);
        image.save(QString::fromLatin1(path), "TIFF");
        return s->saveResult;
    }
    short exit() override
    {
        s->calls << QStringLiteral("exit");
        return 1;
    }

private:
    // Not owned; the tests declare the script before the bridge, so that it is still there for the
    // exit() call when the bridge goes.
    DidapiScript *s;
};


// Romexis's bridge library, scripted: a patient Romexis knows or not, with two images.
struct PmScript
{
    // What selecting a patient answers: 0 when Romexis knows the patient, 3 when not, which makes
    // the bridge add instead of update.
    quint16 select = 0;
    // How many images the patient is said to have, and so how many records the bridge asks for.
    qint16 count = 2;
    quint16 setUser = 0;
    // Zero fails none, as the images' ids start at 500.
    quint16 failingExport = 0; // the export of this image id fails
    QStringList calls;
};

// Notes the calls that change something in Romexis and serves two made-up images; a test reads the
// order of the steps from `calls`.
class FakePmBridge : public PmBridge
{
public:
    explicit FakePmBridge(PmScript *script)
        : s(script)
    {
    }
    quint16 getDbStatus() override { return 0; }
    quint16 setUser(const QByteArray &user, int mode) override
    {
        s->calls << QStringLiteral("user %1 %2").arg(QString::fromLatin1(user)).arg(mode);
        return s->setUser;
    }
    quint16 selectPatient(const QString &code, qint16 *count) override
    {
        // The count is noted as the caller passed it, before it is overwritten, so the bridge has
        // to set it beforehand; the tests expect -1.
        s->calls << QStringLiteral("select %1 %2").arg(code).arg(*count);
        *count = s->count;
        return s->select;
    }
    quint16 insertPatient(const QByteArray &code, const QString &last, const QString &first, const QByteArray &birth,
                          const QByteArray &sex) override
    {
        // The last name comes before the first. All texts go into one arg() call, so a "%1" within
        // a name would not be filled in a second time.
        s->calls << QStringLiteral("insert %1 %2 %3 %4 %5").arg(QString::fromLatin1(code), last, first,
                                                                QString::fromLatin1(birth), QString::fromLatin1(sex));
        return 0;
    }
    quint16 updatePatient(const QByteArray &code, const QString &last, const QString &first, const QByteArray &birth,
                          const QByteArray &sex) override
    {
        // The same order as for insertPatient(), so a test can compare both with one text and only
        // another first word.
        s->calls << QStringLiteral("update %1 %2 %3 %4 %5").arg(QString::fromLatin1(code), last, first,
                                                                QString::fromLatin1(birth), QString::fromLatin1(sex));
        return 0;
    }
    quint16 setWindowPlacement() override
    {
        s->calls << QStringLiteral("window");
        return 0;
    }
    quint16 inquireImage(qint16 index, uchar *record, qint16 *) override
    {
        // The record's fields at their byte offsets; the buffer must reach at least to byte 44.
        // The first image has kind 1, the second 9, which the bridge is expected to turn into JPG
        // and TIF.
        qToLittleEndian<quint32>(index == 0 ? 1 : 9, record + 8);
        qToLittleEndian<quint32>(20261217, record + 16);
        // The time is a number of the form hhmmss: 93015 is 09:30:15, its leading zero lost, and
        // 143000 is 14:30:00.
        qToLittleEndian<quint32>(index == 0 ? 93015 : 143000, record + 20);
        // The ids are 500 and 501, the values that `failingExport` is compared with.
        qToLittleEndian<quint32>(500 + quint32(index), record + 40);
        return 0;
    }
    quint16 getOverviewImageById(quint32 id, quint32, const QByteArray &path) override
    {
        // Fails before anything is written, so no file is left for the picture that could not be
        // had.
        if (id == s->failingExport)
            return 13;
        // The library adds ".bmp" to the path it is given, so a path ending in ".JPG" becomes
        // ".JPG.bmp". Only the size of the picture matters: its pixels are never set.
        QImage(6, 4, QImage::Format_RGB32).save(QString::fromLatin1(path) + QStringLiteral(".bmp"), "BMP");
        return 0;
    }
    quint16 getImageById(quint32, quint32, const QByteArray &path) override
    {
        // 60 x 40 against the overview's 6 x 4, so that a test can tell which of the two exports
        // made a file. `failingExport` does not apply here.
        QImage(60, 40, QImage::Format_RGB32).save(QString::fromLatin1(path) + QStringLiteral(".bmp"), "BMP");
        return 0;
    }

private:
    PmScript *s;
};

// Counts the polling ticks of a bridge.
class TickCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Timer events go to the object that started the timer. Installed on a bridge, this counts
        // the bridge's own timers and not those of a QTimer object.
        if (event->type() == QEvent::Timer)
            ++count;
        // False lets the event go on to the bridge; true would swallow the tick and stop the very
        // polling that is counted.
        return false;
    }
};

// The reader program played by the stand-in device.
class ReaderDevice
{
public:
    // The socket's name is made of the process id and a running number, so neither a second test
    // run at the same time nor an earlier device of this run is reached by mistake.
    ReaderDevice(const QString &folder, int interface, const QString &dicomFolder = QString(),
                 const QStringList &options = {})
        : m_name(QStringLiteral("zuvelo-xraydrop-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_count))
    {
        // The device's errors show up in the test's own output, while its standard output stays
        // readable here for the line that tells it listens.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--socket"), m_name, QStringLiteral("--folder"), folder,
                              QStringLiteral("--interface"), QString::number(interface),
                              QStringLiteral("--new-interface"), QStringLiteral("--delay"), QStringLiteral("100")};
        if (!dicomFolder.isEmpty())
            arguments << QStringLiteral("--dicom-folder") << dicomFolder;
        // Last, so a test can add switches such as "--busy" to the common ones.
        arguments << options;
        m_process.start(QStringLiteral(ZUVELO_XRAYDROP_PROGRAM), arguments);
        // Until it listens or ends, however slowly a loaded machine starts it (a minute at most: a
        // device that has not listened by then is not coming up).
        if (m_process.waitForStarted(60000) && m_process.waitForReadyRead(60000))
            m_process.readAllStandardOutput();
        // The bridge finds the reader through this setting. It is written even when the program
        // did not come up, so a test checks running() first, and it stays after the device is
        // gone.
        SettingsSystem().setValue(QStringLiteral("XRayReader/socket"), m_name);
    }
    ~ReaderDevice()
    {
        // Waited for, so that the process has ended before its QProcess and the test's temporary
        // folder are taken down.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    // Ends the program but leaves its socket name in the settings, so that a bridge looks for a
    // reader that is no longer there. The destructor's second kill then finds nothing to end.
    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // One request and its answer over a connection of its own, so it does not disturb the bridge's
    // link to the same device.
    QString call(const QString &line) { return SocketReaderLinkProbe(m_name).ask(line); }

private:
    struct SocketReaderLinkProbe
    {
        explicit SocketReaderLinkProbe(const QString &name)
            : server(name)
        {
        }
        // Sends one line and gives back the answer without its line end, or a null text when the
        // device cannot be reached or stays silent for a minute. The waits do not run the event
        // loop, so a bridge in the same test gets no timer ticks meanwhile.
        QString ask(const QString &line)
        {
            QLocalSocket socket;
            socket.connectToServer(server);
            if (!socket.waitForConnected(60000))
                return QString();
            // The line end closes the request, so `line` itself must not contain one.
            socket.write(line.toUtf8() + '\n');
            // An answer may come in pieces: the loop goes on until a whole line is there, and does
            // not wait at all when it already is.
            while (!socket.canReadLine())
                if (!socket.waitForReadyRead(60000))
                    return QString();
            return QString::fromUtf8(socket.readLine()).trimmed();
        }
        QString server;
    };

    static inline int s_count = 0;
    QString m_name;
    QProcess m_process;
};

// Each bridge is fed a fake library through its static factory, or, for the reader, a real process
// behind a socket. Because factories and fake answers are static, each test has to leave them as
// it found them.
class TestBridges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Both scopes of the settings go into the temporary folder. setPath() does not reach
        // QSettings objects that already exist, so this has to run before any test makes one.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_temp.filePath(QStringLiteral("system")));
        // The tests check that pictures land under this folder; it is made right away so that the
        // bridges can write there.
        ImageModel::setTemporaryFolder(m_temp.filePath(QStringLiteral("work")));
        QDir().mkpath(m_temp.filePath(QStringLiteral("work")));
    }

    // Runs after each test, a failed one too. The tests with a Planmeca or Romexis factory put
    // theirs back themselves.
    void cleanup()
    {
        // The factories set by the tests hold references to their local logs and bitmaps, which
        // are gone by now; a later bridge must not call them.
        Manager::setFactory({});
        FakeManager::openSource = TWRC_SUCCESS;
        FakeManager::enable = TWRC_SUCCESS;
        FakeManager::transfer = TWRC_XFERDONE;
        FakeManager::lockFails = false;
    }

    // Each row holds a bitmap without a file header and the whole file expected from it. The file
    // is the 14-byte file header, the 40-byte header, the colour table and the rows, so the offset
    // of the pixels shows whether the table was measured right.
    void colourTables_data()
    {
        QTest::addColumn<QByteArray>("dib");
        QTest::addColumn<QByteArray>("golden");
        // 1 bit, 2 x 2, size left 0: two colours, 4-byte rows, the size written back.
        const QByteArray one = QByteArray::fromHex("00000000ffffff00" "80000000" "40000000");
        // The pixels start at 14 + 40 + 2 * 4 = 62 (0x3e); two rows of four bytes make 70 (0x46)
        // in all. The size field, 0 in the input, is 8 in the file.
        QTest::newRow("1 bit") << dibHeader(2, 2, 1, 0, 0) + one
                               << QByteArray::fromHex("424d460000000000" "00003e000000"
                                                      "28000000020000000200000001000100000000000800000000000000"
                                                      "000000000000000000000000")
                                      + one;
        // 4 bits, 3 x 1: sixteen colours.
        QByteArray sixteen;
        // Sixteen greys from 0 to 255 in steps of 17, each as three equal bytes and a zero: 64
        // bytes.
        for (int i = 0; i < 16; ++i)
            sixteen += QByteArray(3, char(i * 17)) + '\0';
        const QByteArray four = sixteen + QByteArray::fromHex("01230000");
        // Three pixels of 4 bits take two bytes and are padded to four. The pixels start at 14 +
        // 40 + 64 = 118 (0x76), and the file has 122 bytes (0x7a).
        QTest::newRow("4 bits") << dibHeader(3, 1, 4, 0, 0) + four
                                << QByteArray::fromHex("424d7a0000000000" "000076000000"
                                                       "28000000030000000100000001000400000000000400000000000000"
                                                       "000000000000000000000000")
                                       + four;
        // 8 bits with a sixteen-colour table in use.
        const QByteArray eight = sixteen + QByteArray::fromHex("0f000000");
        // The depth alone would mean 256 colours, but the header says 16, so the table is 64 bytes
        // and the pixels start at 0x76 again. The size of 4 was given and is kept.
        QTest::newRow("8 bits, 16 colours") << dibHeader(1, 1, 8, 4, 16) + eight
                                            << QByteArray::fromHex("424d7a0000000000" "000076000000"
                                                                   "28000000010000000100000001000800000000000400000000"
                                                                   "000000000000001000000000000000")
                                                   + eight;
        // 8 bits, full palette.
        QByteArray grey;
        for (int i = 0; i < 256; ++i)
            grey += QByteArray(3, char(i)) + '\0';
        const QByteArray full = grey + QByteArray::fromHex("80000000");
        // With 0 colours in use the table is the full 256 * 4 = 1024 bytes: the pixels start at
        // 1078 (0x436) and the file ends at 1082 (0x43a).
        QTest::newRow("8 bits") << dibHeader(1, 1, 8, 0, 0) + full
                                << QByteArray::fromHex("424d3a0400000000" "000036040000"
                                                       "28000000010000000100000001000800000000000400000000000000"
                                                       "000000000000000000000000")
                                       + full;
    }

    void colourTables()
    {
        QFETCH(QByteArray, dib);
        QFETCH(QByteArray, golden);
        QCOMPARE(HTwain::bitmapFile(dib).toHex(), golden.toHex());
        // A bitmap shorter than its header says is refused, not read past its end.
        QVERIFY(HTwain::bitmapFile(dib.left(dib.size() - 1)).isEmpty());
    }

    // The whole way of one picture, followed by the state numbers: 2 after construction, 5 once
    // the source is enabled, 3 when the source is closed again and the manager still open.
    void twainAcquiresOneImage()
    {
        FakeManager::Log log;
        const QByteArray dib = dibHeader(2, 2, 1, 0, 0) + QByteArray::fromHex("00000000ffffff00" "80000000" "40000000");
        // The factory only refers to the log and the bitmap; both are declared before the bridge
        // and so outlive the manager it owns.
        Manager::setFactory([&] { return std::make_unique<FakeManager>(&log, dib); });
        QWidget strip;
        HTwain twain({{"driver", "Twain"}, {"device", "Sensor A"}, {"ui", false}, {"colors", 2}}, &strip);
        QCOMPARE(twain.state(), 2);
        QVERIFY(twain.errorText().isEmpty());
        QSignalSpy images(&twain, &XRay::receivedImage);
        QVERIFY(twain.start());
        QCOMPARE(twain.state(), 5);
        QCOMPARE(QString::fromLatin1(log.opened.productName.text), QStringLiteral("Sensor A"));
        QCOMPARE(log.application.version.country, quint16(372));
        QCOMPARE(log.application.version.language, quint16(53));
        QCOMPARE(log.application.supportedGroups, quint32(0x20000003));
        QCOMPARE(QString::fromLatin1(log.application.productName.text), QStringLiteral("Zuvelo"));
        QCOMPARE(log.capabilities.value(CAP_XFERCOUNT), quint32(1));
        QCOMPARE(log.capabilities.value(ICAP_XFERMECH), quint32(0));
        QCOMPARE(log.capabilities.value(ICAP_PIXELTYPE), quint32(2));
        // The list keeps the order of the calls: the number of images goes first as a signed
        // value, then the two unsigned ones.
        QCOMPARE(log.capabilityTypes, (QList<quint16>{TWTY_INT16, TWTY_UINT16, TWTY_UINT16}));
        // The source's own window is off, as the "ui" setting asks, while the modal flag is set
        // all the same.
        QCOMPARE(log.ui.showUi, quint16(0));
        QCOMPARE(log.ui.modalUi, quint16(1));

        // A message the source does not know must be left to the program: false, and no transfer
        // begins.
        QVERIFY(!twain.processEvent(reinterpret_cast<void *>(0x99)));
        // The transfer, the file and the signal all happen within this call, so the checks below
        // need no waiting.
        QVERIFY(twain.processEvent(FakeManager::ready));
        QCOMPARE(images.size(), 1);
        QCOMPARE(twain.state(), 3);
        const QString path = images.at(0).at(0).toString();
        QVERIFY(path.startsWith(ImageModel::temporaryFolder() + QLatin1Char('/')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("BM"));
        QCOMPARE(QImage(path).size(), QSize(2, 2));
        // Covers the image and whatever else the bridge allocated on the way.
        QCOMPARE(log.allocated, log.freed);
        // The source was closed: a later message is not its.
        QVERIFY(!twain.processEvent(FakeManager::ready));
        QCOMPARE(images.size(), 1);
    }

    // The state tells how far start() came before it gave up, and so what is left to close.
    void twainFailures_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<quint16>("openSource");
        QTest::addColumn<quint16>("enable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("no manager") << false << quint16(TWRC_SUCCESS) << quint16(TWRC_SUCCESS)
                                    << "Seadme valik ebaõnnestus" << 1;
        // State 3: the manager is open, the source is not.
        QTest::newRow("source does not open") << true << quint16(TWRC_FAILURE) << quint16(TWRC_SUCCESS)
                                              << "Seadme avamine ebaõnnestus" << 3;
        // State 4: the source is open but was not enabled.
        QTest::newRow("source refuses") << true << quint16(TWRC_SUCCESS) << quint16(TWRC_FAILURE)
                                        << "Seadme aktiveerimine ebaõnnestus" << 4;
    }

    void twainFailures()
    {
        QFETCH(bool, manager);
        QFETCH(quint16, openSource);
        QFETCH(quint16, enable);
        QFETCH(QString, text);
        QFETCH(int, state);
        FakeManager::Log log;
        // The return type is written out because the two returns differ, a null pointer and a
        // FakeManager.
        Manager::setFactory([&]() -> std::unique_ptr<Manager> {
            if (!manager)
                return nullptr;
            return std::make_unique<FakeManager>(&log, QByteArray());
        });
        FakeManager::openSource = openSource;
        FakeManager::enable = enable;
        QWidget strip;
        HTwain twain({{"device", "gone"}}, &strip);
        QSignalSpy messages(&twain, &XRay::message);
        QVERIFY(!twain.start());
        // One failure, one message: the steps after the failed one do not add their own.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), text);
        QCOMPARE(twain.state(), state);
        if (manager) // a source no longer installed: the default one is used
            QCOMPARE(QString::fromLatin1(log.opened.productName.text), QStringLiteral("Scanner B"));
    }

    // Two ways for a transfer to go wrong after the source said it was ready: the image's memory
    // cannot be locked, or the transfer is cancelled. They leave the bridge in different states.
    void twainTransferFailures()
    {
        FakeManager::Log log;
        const QByteArray dib = dibHeader(2, 2, 1, 0, 0) + QByteArray::fromHex("00000000ffffff00" "80000000" "40000000");
        Manager::setFactory([&] { return std::make_unique<FakeManager>(&log, dib); });
        QWidget strip;
        {
            // The inner block ends this bridge before the second one is made, as both write into
            // the same log.
            FakeManager::lockFails = true;
            HTwain twain({}, &strip);
            QSignalSpy messages(&twain, &XRay::message);
            QVERIFY(twain.start());
            twain.processEvent(FakeManager::ready);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Twain protokolli viga"));
            // The transfer is not ended: the source stays enabled.
            QCOMPARE(twain.state(), 5);
            QVERIFY(!log.calls.contains({DAT_PENDINGXFERS, MSG_ENDXFER}));
            // The image's memory is freed all the same.
            QCOMPARE(log.freed, log.allocated);
        }
        FakeManager::lockFails = false;
        // The fake now gives no image at all. Unlike the failed lock, this ends the transfer in
        // the regular way and closes the source.
        FakeManager::transfer = TWRC_CANCEL;
        HTwain cancelled({}, &strip);
        QSignalSpy images(&cancelled, &XRay::receivedImage);
        QVERIFY(cancelled.start());
        cancelled.processEvent(FakeManager::ready);
        QCOMPARE(images.size(), 0);
        QCOMPARE(cancelled.state(), 3);
        QVERIFY(log.calls.contains({DAT_PENDINGXFERS, MSG_ENDXFER}));
    }

    // Listing needs the manager open but no source, which is the state 3 checked here.
    void twainListsSourcesAndTheDefault()
    {
        FakeManager::Log log;
        Manager::setFactory([&] { return std::make_unique<FakeManager>(&log, QByteArray()); });
        {
            QWidget editor;
            HTwain twain({}, &editor);
            QCOMPARE(twain.listSources(), (QStringList{QStringLiteral("Sensor A"), QStringLiteral("Scanner B")}));
            QCOMPARE(twain.defaultSource(), QStringLiteral("Scanner B"));
            QCOMPARE(twain.state(), 3);
        }
        // The bridge is gone by the end of the block, and closing the manager has to be the last
        // thing it asked for.
        QCOMPARE(log.calls.last(), (QPair<quint16, quint16>(DAT_PARENT, MSG_CLOSEDSM)));
    }

    // The user closes the source's window without taking a picture. The bitmap may be empty as no
    // transfer is asked for.
    void twainCloseRequestEndsWithoutImage()
    {
        FakeManager::Log log;
        Manager::setFactory([&] { return std::make_unique<FakeManager>(&log, QByteArray()); });
        QWidget strip;
        HTwain twain({}, &strip);
        QSignalSpy images(&twain, &XRay::receivedImage);
        QVERIFY(twain.start());
        QVERIFY(twain.processEvent(FakeManager::closeRequest));
        QCOMPARE(twain.state(), 3);
        QCOMPARE(images.size(), 0);
        // Both steps are needed: the source is first disabled and then closed, which is how the
        // state gets from 5 to 3.
        QVERIFY(log.calls.contains({DAT_USERINTERFACE, MSG_DISABLEDS}));
        QVERIFY(log.calls.contains({DAT_IDENTITY, MSG_CLOSEDS}));
    }

    void planmecaResolutionTable()
    {
        // A row for each kind from 1 to 3, a column for each level from 0 to 2: kind 2 at level 2
        // is expected[1][2], so 3.
        const short expected[3][3] = {{4, 3, 2}, {4, 3, 3}, {2, 1, 1}};
        for (int kind = 1; kind <= 3; ++kind)
            for (int level = 0; level <= 2; ++level)
                QCOMPARE(planmecaResolutionMode(kind, level), expected[kind - 1][level]);
        // A kind outside the table still gets an answer; at level 2 it is 2, the same as for kind
        // 1.
        QCOMPARE(planmecaResolutionMode(7, 2), short(2));
    }

    void planmecaConstruction_data()
    {
        QTest::addColumn<bool>("library");
        QTest::addColumn<int>("device");
        QTest::addColumn<short>("writeResult");
        QTest::addColumn<QString>("error");
        QTest::newRow("no library") << false << 1 << short(1) << "Ei suutnud laadida Planmeca DIDAPI mooduleid";
        // The scripted devices are of types 3 and 1, so type 2 is not found.
        QTest::newRow("no such device") << true << 2 << short(1) << "Ei suutnud valida Planmeca seadet";
        // Here device 2 is missing and the write is refused as well; the refused write is the one
        // that must be told.
        QTest::newRow("resolution refused") << true << 2 << short(0) << "DIDAPI setResolution failed: 0";
        QTest::newRow("panoramic") << true << 1 << short(1) << "";
    }

    void planmecaConstruction()
    {
        QFETCH(bool, library);
        QFETCH(int, device);
        QFETCH(short, writeResult);
        QFETCH(QString, error);
        DidapiScript script;
        script.writeResult = writeResult;
        Didapi::setFactory([&]() -> std::unique_ptr<Didapi> {
            return library ? std::make_unique<FakeDidapi>(&script) : nullptr;
        });
        {
            Planmeca bridge({{"driver", "Planmeca"}, {"device", device}, {"resolution", 2}});
            QCOMPARE(bridge.errorText(), error);
            if (error.isEmpty()) {
                // Type 1 stands second in the script, so index 1 is selected; only then is the
                // patient announced.
                QCOMPARE(script.calls.mid(0, 2), (QStringList{"select 1", "patient 1"}));
                // Kind 1 at level 2 gives mode 2 in the resolution table, and it belongs at byte 2
                // of the block.
                QCOMPARE(qFromLittleEndian<qint16>(script.written.constData() + 2), qint16(2));
                QCOMPARE(qFromLittleEndian<qint16>(script.written.constData() + 4), qint16(0));
                // A byte the bridge has no business with keeps the value it was read with: the
                // block is read, changed and written back, not made anew.
                QCOMPARE(script.written.at(10), char(0x11));
            }
        }
        // The library is left even when the construction failed halfway. Without a library nothing
        // was noted, and last() must not be called on an empty list.
        if (library)
            QCOMPARE(script.calls.last(), QStringLiteral("exit"));
        Didapi::setFactory({});
    }

    // For device type 3 the resolution goes through setDparam(), not through the parameter block.
    void planmecaIntraoralSetsItsParameter()
    {
        DidapiScript script;
        Didapi::setFactory([&] { return std::make_unique<FakeDidapi>(&script); });
        Planmeca bridge({{"driver", "Planmeca"}, {"device", 3}, {"resolution", 0}});
        QVERIFY(bridge.errorText().isEmpty());
        QCOMPARE(script.dparam, 2.0);
        // Anything but 1 counts as a refusal. The second bridge reads the same script, so the
        // change works for it alone; the first one is already set up.
        script.dparamResult = 5;
        Planmeca refused({{"driver", "Planmeca"}, {"device", 3}, {"resolution", 1}});
        QCOMPARE(refused.errorText(), QStringLiteral("DIDAPI setResolution failed: 5"));
        Didapi::setFactory({});
    }

    void planmecaStatuses_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<short>("imageKind");
        QTest::addColumn<QList<short>>("finishes");
        QTest::addColumn<QList<int>>("progress");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("arms");
        // Counting up shows the device's value as it is: 30 stays 30. The answer 21 of
        // finishGrabbing() ends the picture here.
        QTest::newRow("intraoral counts up") << 3 << short(1) << QList<short>{21} << QList<int>{30}
                                             << QStringList{"Waiting for Ready", "Waiting for Exposure"} << 1;
        // Counting down shows what is left of the range: 100 - 30 = 70.
        QTest::newRow("panoramic counts down") << 1 << short(2) << QList<short>{0} << QList<int>{70}
                                               << QStringList{"Waiting for Ready", "Waiting for Exposure"} << 1;
        // This kind's range is the image's second measure, 50, so 50 - 30 = 20 is left.
        QTest::newRow("kind 4 counts down") << 1 << short(4) << QList<short>{0} << QList<int>{20}
                                            << QStringList{"Waiting for Ready", "Waiting for Exposure"} << 1;
        // For device 2 the same answer 21 means that another slice follows: the bridge arms again,
        // and only the 0 after it ends the picture.
        QTest::newRow("two slices") << 2 << short(3) << QList<short>{21, 0} << QList<int>{30}
                                    << QStringList{"Waiting for Ready", "Waiting for Exposure",
                                                   "Waiting for Exposure (next slice)"}
                                    << 2;
    }

    void planmecaStatuses()
    {
        QFETCH(int, device);
        QFETCH(short, imageKind);
        QFETCH(QList<short>, finishes);
        QFETCH(QList<int>, progress);
        QFETCH(QStringList, messages);
        QFETCH(int, arms);
        DidapiScript script;
        // All three types, so that each row finds its device.
        script.devices = {1, 2, 3};
        script.imageKind = imageKind;
        script.finishes = finishes;
        script.statuses = {{7, 0}, {8, 30}, {1, 0}};
        // The second slice needs a status of its own that leads to finishGrabbing(); without it
        // the script would run dry and the picture would never be finished.
        if (arms == 2)
            script.statuses << qMakePair(short(1), short(0));
        Didapi::setFactory([&] { return std::make_unique<FakeDidapi>(&script); });
        Planmeca bridge({{"driver", "Planmeca"}, {"device", device}});
        QVERIFY(bridge.errorText().isEmpty());
        QSignalSpy ranges(&bridge, &XRay::range);
        QSignalSpy values(&bridge, &XRay::progress);
        QSignalSpy texts(&bridge, &XRay::message);
        QSignalSpy images(&bridge, &XRay::receivedImage);
        QVERIFY(bridge.start());
        QCOMPARE(ranges.size(), 1);
        // The fake's image measures 100 and 50: kinds 1 and 2 take the first as their range, 3 and
        // 4 the second.
        QCOMPARE(ranges.at(0).at(1).toInt(), imageKind <= 2 ? 100 : 50);
        // The bridge polls from a timer, so the wait has to run the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 10000);
        QStringList shown;
        for (const auto &text : texts)
            shown << text.at(0).toString();
        QCOMPARE(shown, messages);
        QList<int> counted;
        for (const auto &value : values)
            counted << value.at(0).toInt();
        QCOMPARE(counted, progress);
        QCOMPARE(script.calls.count(QStringLiteral("arm")), arms);
        const QString path = images.at(0).at(0).toString();
        QVERIFY(path.startsWith(ImageModel::temporaryFolder() + QLatin1Char('/')));
        QCOMPARE(QImage(path).size(), QSize(8, 8));
        // The patient is taken back as soon as the picture is there; the bridge still lives, so no
        // exit follows yet.
        QCOMPARE(script.calls.last(), QStringLiteral("patient 0"));
        Didapi::setFactory({});
    }

    void planmecaFailingStatuses_data()
    {
        QTest::addColumn<short>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("29") << short(29) << "X-ray might be in use. If not please reboot X-ray device";
        QTest::newRow("other") << short(5) << "Probleem DIDAPI_get_status funktsiooniga. Error: 5";
    }

    void planmecaFailingStatuses()
    {
        QFETCH(short, status);
        QFETCH(QString, text);
        DidapiScript script;
        // The second status would finish a picture. It is there to be left over.
        script.statuses = {{status, 0}, {1, 0}};
        Didapi::setFactory([&] { return std::make_unique<FakeDidapi>(&script); });
        Planmeca bridge({{"driver", "Planmeca"}, {"device", 1}});
        QSignalSpy texts(&bridge, &XRay::message);
        QSignalSpy images(&bridge, &XRay::receivedImage);
        TickCounter ticks;
        bridge.installEventFilter(&ticks);
        QVERIFY(bridge.start());
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, 5000);
        QCOMPARE(texts.at(0).at(0).toString(), text);
        // Polling has ended for good: the status that would finish is never asked for.
        QCOMPARE(script.statuses.size(), 1);
        QCOMPARE(images.size(), 0);
        Didapi::setFactory({});
    }

    void planmecaUiCaptures()
    {
        struct FakeUi : DidapiUi
        {
            short result = 1;
            QStringList seen;
            short captureImage(short kind, const QByteArray &path, const QByteArray &code, const QString &first,
                               const QString &last, const QByteArray &birth, char *block) override
            {
                // Noted in an order of its own: kind, first name, last name, code, birth date,
                // then the resolution mode from byte 2 of the block.
                seen << QString::number(kind) << first << last << QString::fromLatin1(code)
                     << QString::fromLatin1(birth) << QString::number(qFromLittleEndian<qint16>(block + 2));
                QImage(4, 4, QImage::Format_Grayscale8).save(QString::fromLatin1(path), "TIFF");
                return result;
            }
        };
        // Points into an object the bridge owns, so it may be used only while that bridge lives.
        FakeUi *fake = nullptr;
        short result = 1;
        DidapiUi::setFactory([&] {
            auto made = std::make_unique<FakeUi>();
            // `result` is read when the factory runs: the change to 2 further down has to come
            // before the next bridge is made.
            made->result = result;
            fake = made.get();
            return made;
        });
        {
            PlanmecaUI bridge({{"driver", "PlanmecaUI"}, {"device", 2}, {"resolution", 1}});
            QVERIFY(bridge.errorText().isEmpty());
            bridge.setPatient(QStringLiteral("Õie"), QStringLiteral("Tamm"), "49001010000", "01.01.1990");
            QSignalSpy images(&bridge, &XRay::receivedImage);
            // The capture runs within start(), with no polling, so the picture is there when it
            // returns.
            QVERIFY(bridge.start());
            QCOMPARE(images.size(), 1);
            // The last entry, 3, is the resolution table's mode for kind 2 at level 1.
            QCOMPARE(fake->seen, (QStringList{"2", "Õie", "Tamm", "49001010000", "01.01.1990", "3"}));
        }
        result = 2;
        PlanmecaUI busy({{"driver", "PlanmecaUI"}});
        QSignalSpy texts(&busy, &XRay::message);
        QVERIFY(!busy.start());
        QCOMPARE(texts.at(0).at(0).toString(),
                 QStringLiteral("Device not present. (Or device reserved/occupated)\nDIDAPI errno=2"));
        DidapiUi::setFactory([] { return std::unique_ptr<DidapiUi>(); });
        PlanmecaUI missing({{"driver", "PlanmecaUI"}});
        // Only the beginning is compared; what follows the colon is left open.
        QVERIFY(missing.errorText().startsWith(QStringLiteral("Ei suutnud laadida Planmeca DIDAPI_UI moodulit: ")));
        DidapiUi::setFactory({});
    }

    // The texts are compared letter for letter, spelling included, so a change of wording in the
    // bridge needs the same change here.
    void romexisCodeTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "OK";
        QTest::newRow("8") << 8 << "Romexis/Dimaxis has not yet done login to DB (slow LAN may be reason for this)";
        QTest::newRow("22") << 22 << "Caputre image failed";
        QTest::newRow("32") << 32 << "Get patient info failed";
        QTest::newRow("40") << 40 << "Uknown 40";
        // An unknown code is shown as a signed 16-bit number: 65535 becomes -1, while 40 stays 40.
        QTest::newRow("65535") << 65535 << "Uknown -1";
    }

    void romexisCodeTable()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(Romexis::errorText(code), text);
    }

    void romexisStart()
    {
        PmScript script;
        PmBridge::setFactory([&](QString *) { return std::make_unique<FakePmBridge>(&script); });
        Romexis quiet({{"Romexis/romexisPath", "C:\\Romexis"}});
        QVERIFY(quiet.start());
        // Without a user in the settings no one is signed in, so the library is not asked for
        // anything.
        QVERIFY(script.calls.isEmpty());
        script.setUser = 8;
        Romexis slow({{"Romexis/romexisUser", "rtg"}});
        QVERIFY(!slow.start());
        QCOMPARE(script.calls, QStringList{"user rtg 3"});
        // Code 8 has a sentence of its own, about the login to the database; other failures, such
        // as 5 below, are told as a user that could not be set.
        QCOMPARE(slow.errorText(), QStringLiteral("Viga PmBridge kasutaja logimisel andmebaasi: ") + Romexis::errorText(8));
        script.setUser = 5;
        Romexis refused({{"Romexis/romexisUser", "rtg"}});
        QVERIFY(!refused.start());
        QCOMPARE(refused.errorText(), QStringLiteral("Viga PmBridge kasutaja määramisel: Failed to update the patient"));

        // With no factory the bridge looks for the real library. An empty path gives
        // "\PmBridge.dll", and the failed load must show in both the text and start().
        PmBridge::setFactory({});
        Romexis missing({{"Romexis/romexisPath", ""}});
        QCOMPARE(missing.errorText(), QStringLiteral("Ei suutnud laadida Romexise PmBridge moodulit:\n\\PmBridge.dll"));
        QVERIFY(!missing.start());
    }

    void romexisOpensThePatient_data()
    {
        QTest::addColumn<quint16>("select");
        QTest::addColumn<QString>("saved");
        QTest::newRow("unknown patient is added") << quint16(3) << "insert";
        QTest::newRow("known patient is updated") << quint16(0) << "update";
    }

    void romexisOpensThePatient()
    {
        QFETCH(quint16, select);
        QFETCH(QString, saved);
        PmScript script;
        script.select = select;
        PmBridge::setFactory([&](QString *) { return std::make_unique<FakePmBridge>(&script); });
        Romexis bridge({});
        // The last argument is false: Romexis's window is brought up at the end. With true, as in
        // the next test, the images are listed instead.
        bridge.openPatient(QStringLiteral("Õie"), QStringLiteral("Tamm"), QStringLiteral("49001010000"),
                           QStringLiteral("19900101"), QStringLiteral("F"), false);
        // The order matters: the patient is looked up first, as its answer decides between adding
        // and updating, and the window comes when the data is in place.
        QCOMPARE(script.calls, (QStringList{"select 49001010000 -1",
                                            saved + " 49001010000 Tamm Õie 19900101 F", "window"}));
        QVERIFY(bridge.errorText().isEmpty());
        PmBridge::setFactory({});
    }

    // The images of a patient come as items with an exported overview each; the full picture is
    // fetched only when one is opened.
    void romexisExportsOverviews()
    {
        PmScript script;
        PmBridge::setFactory([&](QString *) { return std::make_unique<FakePmBridge>(&script); });
        QString full;
        QStringList overviews;
        {
            Romexis bridge({});
            QSignalSpy items(&bridge, &Romexis::newItem);
            bridge.openPatient(QStringLiteral("Mari"), QStringLiteral("Maasikas"), QStringLiteral("49001010000"),
                               QStringLiteral("19900101"), QStringLiteral("F"), true);
            QVERIFY(!script.calls.contains(QStringLiteral("window")));
            QCOMPARE(items.size(), 2);
            const auto first = items.at(0).at(0).value<Data::Image>();
            QCOMPARE(first.typeId(), 4);
            QCOMPARE(first.id(), 500);
            QCOMPARE(first.param("romexis"), QByteArray("true"));
            QCOMPARE(first.param("format"), QByteArray("JPG"));
            QCOMPARE(first.param("romexisFormat"), QByteArray("1"));
            // A time before ten o'clock comes with five digits.
            QCOMPARE(first.createDate(), QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
            QVERIFY(first.thumbnailPath().startsWith(ImageModel::temporaryFolder() + QLatin1Char('/')));
            QVERIFY(first.thumbnailPath().endsWith(QLatin1String(".JPG.bmp")));
            const auto second = items.at(1).at(0).value<Data::Image>();
            QCOMPARE(second.param("format"), QByteArray("TIF"));
            QCOMPARE(second.createDate().time(), QTime(14, 30));
            // Kept outside the block, to look for the files once the bridge is gone.
            for (const auto &item : items)
                overviews << item.at(0).value<Data::Image>().thumbnailPath();
            // While the bridge lives its overviews have to be there; without this the later check
            // that they are gone would prove nothing.
            QVERIFY(QFile::exists(overviews.at(0)) && QFile::exists(overviews.at(1)));

            const Data::Image opened = bridge.getImage(second);
            full = opened.imagePath();
            QVERIFY(full.endsWith(QLatin1String(".TIF.bmp")));
            // The size shows that the full picture was exported and not the overview again.
            QCOMPARE(QImage(full).size(), QSize(60, 40));
        }
        // The bridge removes the overviews it exported, and leaves the full picture to its user.
        QVERIFY(!QFile::exists(overviews.at(0)) && !QFile::exists(overviews.at(1)));
        QVERIFY(QFile::exists(full));
        QFile::remove(full);

        // The second image, 501, cannot be exported: the first is still offered, and the failure
        // is kept as the error text.
        script.failingExport = 501;
        Romexis failing({});
        QSignalSpy items(&failing, &Romexis::newItem);
        failing.openPatient(QStringLiteral("Mari"), QStringLiteral("Maasikas"), QStringLiteral("49001010000"),
                            QStringLiteral("19900101"), QStringLiteral("F"), true);
        QCOMPARE(items.size(), 1);
        QCOMPARE(failing.errorText(),
                 QStringLiteral("Viga PmBridge pildi pärimisel: Failed to get the image from the database"));
        PmBridge::setFactory({});
    }

    void readerInterfaces_data()
    {
        QTest::addColumn<int>("interface");
        // The earlier file's time as the reader's folder shows it: a share's clock may run ahead.
        QTest::addColumn<int>("staleSeconds");
        QTest::newRow("folder") << 1 << -600;
        QTest::newRow("last saved file") << 2 << -600;
        QTest::newRow("folder, its clock ahead") << 1 << 600;
    }

    // One acquisition through each of the reader's interfaces, beside a file that was there
    // before. Which file is new must not depend on its time alone, as the row with the clock ten
    // minutes ahead shows.
    void readerInterfaces()
    {
        QFETCH(int, interface);
        QFETCH(int, staleSeconds);
        QTemporaryDir folder;
        ReaderDevice device(folder.path(), interface);
        QVERIFY(device.running());
        // Left by an earlier acquisition, perhaps of another patient: never offered, never removed.
        const QString stale = folder.filePath(QStringLiteral("earlier.tif"));
        QImage(4, 4, QImage::Format_Grayscale8).save(stale, "TIFF");
        QFile staleFile(stale);
        // The time of a file can be set only while it is open.
        QVERIFY(staleFile.open(QIODevice::ReadWrite));
        QVERIFY(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(staleSeconds), QFileDevice::FileModificationTime));
        staleFile.close();
        // For interface 2 the old file is also the one the reader names as last saved, so the
        // bridge has to notice the change of the name and not just its presence.
        QCOMPARE(device.call(QStringLiteral("SET LastSavedFile ") + stale), QStringLiteral("OK"));

        QString handed;
        {
            Fimet bridge({{"driver", "Fimet"}, {"ver", interface}, {"path", folder.path()}});
            QSignalSpy images(&bridge, &XRay::receivedImage);
            QVERIFY(bridge.start());
            QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 5000);
            handed = images.at(0).at(0).toString();
            QVERIFY(handed != stale);
            QVERIFY(handed.endsWith(QLatin1String(".tif")));
            QCOMPARE(QImage(handed).size(), QSize(320, 240));
            // Later ticks do not hand the same file over again.
            TickCounter ticks;
            bridge.installEventFilter(&ticks);
            // Two more turns of polling have to pass first, or the count of one picture would only
            // show that the bridge had not looked again yet.
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count >= 2, 5000);
            QCOMPARE(images.size(), 1);
            QCOMPARE(device.call(QStringLiteral("GET Posted")),
                     QStringLiteral("VALUE Xray_Message_Open_Communication,Xray_Message_Activate"));
        }
        // Said as the bridge goes, not waited for: the reader takes them when it gets to them.
        QTRY_COMPARE(device.call(QStringLiteral("GET Posted")),
                     QStringLiteral("VALUE Xray_Message_Open_Communication,Xray_Message_Activate,"
                                    "Xray_Message_Deactivate,Xray_Message_Close_Communication"));
        QVERIFY(QFile::exists(stale));
        // The folder interface's file was the bridge's to remove once read; the reader's own saved
        // file stays.
        QCOMPARE(QFile::exists(handed), interface != 1);
    }

    void theDeviceDropsDicomFiles()
    {
        QTemporaryDir folder;
        ReaderDevice device(folder.filePath(QStringLiteral("reader")), 2, folder.filePath(QStringLiteral("dicom")));
        QVERIFY(device.running());
        QCOMPARE(device.call(QStringLiteral("DROP")), QStringLiteral("OK"));
        // A second drop must make a second file and not write over the first.
        QCOMPARE(device.call(QStringLiteral("DROP")), QStringLiteral("OK"));
        const QFileInfoList files = QDir(folder.filePath(QStringLiteral("dicom"))).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 2);
        for (const QFileInfo &file : files) {
            QVERIFY(Dicom::isDicomFile(file.filePath()));
            // The element (0008,0060) is the modality; IO stands for intra-oral.
            QCOMPARE(Dicom::readDicomElement(0x0008, 0x0060, file.filePath()), QStringLiteral("IO"));
        }
    }

    // What the stand-in device writes is what such a device writes: dicom3tools' validator finds
    // no error in its intra-oral images (dropped and saved for the Kodak poller) nor its CT slices.
    void theDevicesImagesPassTheValidator()
    {
        const QString validator = serviceProgram(QStringLiteral("dciodvfy"));
        ZUVELO_REQUIRE_SERVICE(!validator.isEmpty(), QStringLiteral("dciodvfy (dicom3tools, scripts/install-deps) is not installed"));
        QTemporaryDir folder;
        ReaderDevice device(folder.filePath(QStringLiteral("reader")), 2, folder.filePath(QStringLiteral("dicom")));
        QVERIFY(device.running());
        const QString kodak = folder.filePath(QStringLiteral("kodak"));
        QCOMPARE(device.call(QStringLiteral("DROP")), QStringLiteral("OK"));
        QCOMPARE(device.call(QStringLiteral("KODAK ") + kodak), QStringLiteral("OK"));
        QCOMPARE(device.call(QStringLiteral("KODAK ") + kodak + QStringLiteral(" 3d")), QStringLiteral("OK"));
        // Looks through all folders below the test's own, as dropped and saved images lie in
        // different ones.
        auto found = [&](const QString &pattern) {
            QStringList files;
            QDirIterator it(folder.path(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            return files;
        };
        // One image from DROP and one from the first KODAK call.
        QTRY_COMPARE_WITH_TIMEOUT(found(QStringLiteral("IO*.dcm")).size(), 2, 10000);
        // The volume's folder appears under its name once its slices are all written.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(kodak).entryList({QStringLiteral("VOL_*")}, QDir::Dirs).size(), 1, 10000);
        const QDir volume(QDir(kodak).filePath(QDir(kodak).entryList({QStringLiteral("VOL_*")}, QDir::Dirs).first()));
        const QStringList slices = volume.entryList({QStringLiteral("CT*.dcm")}, QDir::Files, QDir::Name);
        // The first and the last slice then stand for the volume, so the validator runs four times
        // and not ten.
        QCOMPARE(slices.size(), 8);
        const QStringList files = found(QStringLiteral("IO*.dcm"))
                                  << volume.filePath(slices.first()) << volume.filePath(slices.last());
        for (const QString &file : files) {
            QProcess check;
            // Both output streams are read as one report, so a finding counts whichever stream it
            // comes on.
            check.setProcessChannelMode(QProcess::MergedChannels);
            check.start(validator, {file});
            QVERIFY(check.waitForFinished(30000));
            const QString report = QString::fromLocal8Bit(check.readAll());
            const bool ct = QFileInfo(file).fileName().startsWith(QLatin1String("CT"));
            // The validator names the image object it checked against.
            QVERIFY2(report.contains(ct ? QStringLiteral("\nCTImage\n") : QStringLiteral("\nIntraoralImageForPresentation\n")),
                     qPrintable(report));
            QStringList errors;
            for (const QString &line : report.split(QLatin1Char('\n'))) {
                // Only lines that begin with "Error" count; warnings do not fail the test.
                if (line.startsWith(QLatin1String("Error")))
                    errors << line;
            }
            QVERIFY2(errors.isEmpty(), qPrintable(file + QLatin1Char('\n') + errors.join(QLatin1Char('\n'))));
        }
    }

    void aBusyReaderIsWaitedFor()
    {
        // The reader's socket is there but the reader does not answer for a while, as on a busy X-ray
        // PC: it is running, and the bridge goes on once it answers.
        QTemporaryDir folder;
        ReaderDevice device(folder.path(), 2, QString(), {QStringLiteral("--busy"), QStringLiteral("5000")});
        QVERIFY(device.running());
        Fimet bridge({{"driver", "Fimet"}, {"ver", 2}});
        QSignalSpy messages(&bridge, &XRay::message);
        QSignalSpy images(&bridge, &XRay::receivedImage);
        // start() has to wait for the late answer itself; if it gives up, its message becomes the
        // failure's text.
        QVERIFY2(bridge.start(), qPrintable(messages.isEmpty() ? QString() : messages.first().first().toString()));
        QVERIFY(messages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 10000);
        QCOMPARE(QImage(images.first().first().toString()).size(), QSize(320, 240));
        // The reader's own switch was read too, not taken as off for want of an answer.
        QCOMPARE(device.call(QStringLiteral("GET Posted")),
                 QStringLiteral("VALUE Xray_Message_Open_Communication,Xray_Message_Activate"));
    }

    void readerNotRunning()
    {
        QTemporaryDir folder;
        {
            // Started and stopped only to leave a valid name in the settings with no program
            // behind it.
            ReaderDevice device(folder.path(), 2);
            device.stop();
        }
        Fimet bridge({{"driver", "Fimet"}});
        QSignalSpy messages(&bridge, &XRay::message);
        QVERIFY(!bridge.start());
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("XRayReader.exe is not running"));
    }

    void readerFolderUnusable()
    {
        // No reader runs in this test, yet the first message is about the folder: the folder is
        // checked ahead of any complaint about the reader.
        Fimet bridge({{"driver", "Fimet"}, {"ver", 1}, {"path", m_temp.filePath(QStringLiteral("missing"))}});
        QSignalSpy messages(&bridge, &XRay::message);
        QVERIFY(!bridge.start());
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Cannot open/edit XRayReader.exe directory"));
    }

private:
    // Holds the settings and the pictures of all tests, so it lives as long as the test object and
    // is removed with it.
    QTemporaryDir m_temp;
};

} // namespace

// The tests make widgets and wait for timers, so they need the application object this main
// function sets up. The include after it is needed because the class with Q_OBJECT stands in a
// source file.
QTEST_MAIN(TestBridges)
#include "tst_bridges.moc"
