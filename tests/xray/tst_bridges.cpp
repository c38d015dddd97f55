// The device bridges: TWAIN over a scripted data source manager, the reader bridge against the
// stand-in device program (zuvelo-xraydrop).

#include "client/src/pictures/imagemodel.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/fimet.h"
#include "client/src/xray/htwain.h"
#include "client/src/xray/readerprogramlink.h"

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

void setName(Identity &identity, const char *name)
{
    std::strncpy(identity.productName.text, name, 33);
}

// A manager with two sources ("Sensor A", default "Scanner B") that transfers `dib` when the
// native message `ready` arrives.
class FakeManager : public Manager
{
public:
    struct Log
    {
        QList<QPair<quint16, quint16>> calls;
        QMap<quint16, quint32> capabilities;
        QList<quint16> capabilityTypes;
        Identity opened{};
        Identity application{};
        UserInterface ui{};
        int allocated = 0;
        int freed = 0;
    };

    FakeManager(Log *log, QByteArray dib)
        : m_log(log)
        , m_dib(std::move(dib))
    {
    }

    static inline void *ready = reinterpret_cast<void *>(0x51);
    static inline void *closeRequest = reinterpret_cast<void *>(0x52);
    static inline quint16 openSource = TWRC_SUCCESS;
    static inline quint16 enable = TWRC_SUCCESS;
    static inline quint16 transfer = TWRC_XFERDONE;

    quint16 entry(Identity *origin, Identity *, quint32 group, quint16 dat, quint16 msg, void *data) override
    {
        m_log->calls.append({dat, msg});
        m_log->application = *origin;
        if (group == DG_CONTROL && dat == DAT_IDENTITY) {
            auto *identity = static_cast<Identity *>(data);
            switch (msg) {
            case MSG_GETFIRST:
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
                m_log->opened = *identity;
                return openSource;
            default:
                return TWRC_SUCCESS;
            }
        }
        if (dat == DAT_CAPABILITY) {
            auto *capability = static_cast<Capability *>(data);
            auto *one = static_cast<OneValue *>(capability->container);
            m_log->capabilities.insert(capability->cap, one->item);
            m_log->capabilityTypes << one->itemType;
            return TWRC_SUCCESS;
        }
        if (dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) {
            m_log->ui = *static_cast<UserInterface *>(data);
            return enable;
        }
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
            void *handle = allocate(quint32(m_dib.size()));
            std::memcpy(handle, m_dib.constData(), size_t(m_dib.size()));
            *static_cast<void **>(data) = handle;
            return transfer;
        }
        if (dat == DAT_PENDINGXFERS) {
            static_cast<PendingXfers *>(data)->count = 0;
            return TWRC_SUCCESS;
        }
        return TWRC_SUCCESS;
    }
    void *allocate(quint32 size) override
    {
        ++m_log->allocated;
        return std::calloc(1, size);
    }
    void *lock(void *handle) override { return handle; }
    void unlock(void *) override {}
    void free(void *handle) override
    {
        ++m_log->freed;
        std::free(handle);
    }

private:
    Log *m_log;
    QByteArray m_dib;
    int m_next = 0;
};

// A bitmap's 40-byte header.
QByteArray dibHeader(qint32 width, qint32 height, quint16 bits, quint32 sizeImage, quint32 coloursUsed)
{
    QByteArray header(40, '\0');
    qToLittleEndian<quint32>(40, header.data());
    qToLittleEndian<qint32>(width, header.data() + 4);
    qToLittleEndian<qint32>(height, header.data() + 8);
    qToLittleEndian<quint16>(1, header.data() + 12);
    qToLittleEndian<quint16>(bits, header.data() + 14);
    qToLittleEndian<quint32>(sizeImage, header.data() + 20);
    qToLittleEndian<quint32>(coloursUsed, header.data() + 32);
    return header;
}

// Counts the polling ticks of a bridge.
class TickCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

// The reader program played by the stand-in device.
class ReaderDevice
{
public:
    ReaderDevice(const QString &folder, int interface)
        : m_name(QStringLiteral("zuvelo-xraydrop-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_count))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ZUVELO_XRAYDROP_PROGRAM),
                        {QStringLiteral("--socket"), m_name, QStringLiteral("--folder"), folder,
                         QStringLiteral("--interface"), QString::number(interface), QStringLiteral("--new-interface"),
                         QStringLiteral("--delay"), QStringLiteral("100")});
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
            m_process.readAllStandardOutput();
        SettingsSystem().setValue(QStringLiteral("XRayReader/socket"), m_name);
    }
    ~ReaderDevice()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString call(const QString &line) { return SocketReaderLinkProbe(m_name).ask(line); }

private:
    struct SocketReaderLinkProbe
    {
        explicit SocketReaderLinkProbe(const QString &name)
            : server(name)
        {
        }
        QString ask(const QString &line)
        {
            QLocalSocket socket;
            socket.connectToServer(server);
            if (!socket.waitForConnected(2000))
                return QString();
            socket.write(line.toUtf8() + '\n');
            while (!socket.canReadLine())
                if (!socket.waitForReadyRead(2000))
                    return QString();
            return QString::fromUtf8(socket.readLine()).trimmed();
        }
        QString server;
    };

    static inline int s_count = 0;
    QString m_name;
    QProcess m_process;
};

class TestBridges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_temp.filePath(QStringLiteral("system")));
        ImageModel::setTemporaryFolder(m_temp.filePath(QStringLiteral("work")));
        QDir().mkpath(m_temp.filePath(QStringLiteral("work")));
    }

    void cleanup()
    {
        Manager::setFactory({});
        FakeManager::openSource = TWRC_SUCCESS;
        FakeManager::enable = TWRC_SUCCESS;
        FakeManager::transfer = TWRC_XFERDONE;
    }

    void colourTables_data()
    {
        QTest::addColumn<QByteArray>("dib");
        QTest::addColumn<QByteArray>("golden");
        // 1 bit, 2 x 2, size left 0: two colours, 4-byte rows, the size written back.
        const QByteArray one = QByteArray::fromHex("00000000ffffff00" "80000000" "40000000");
        QTest::newRow("1 bit") << dibHeader(2, 2, 1, 0, 0) + one
                               << QByteArray::fromHex("424d460000000000" "00003e000000"
                                                      "28000000020000000200000001000100000000000800000000000000"
                                                      "000000000000000000000000")
                                      + one;
        // 4 bits, 3 x 1: sixteen colours.
        QByteArray sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen += QByteArray(3, char(i * 17)) + '\0';
        const QByteArray four = sixteen + QByteArray::fromHex("01230000");
        QTest::newRow("4 bits") << dibHeader(3, 1, 4, 0, 0) + four
                                << QByteArray::fromHex("424d7a0000000000" "000076000000"
                                                       "28000000030000000100000001000400000000000400000000000000"
                                                       "000000000000000000000000")
                                       + four;
        // 8 bits with a sixteen-colour table in use.
        const QByteArray eight = sixteen + QByteArray::fromHex("0f000000");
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

    void twainAcquiresOneImage()
    {
        FakeManager::Log log;
        const QByteArray dib = dibHeader(2, 2, 1, 0, 0) + QByteArray::fromHex("00000000ffffff00" "80000000" "40000000");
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
        QCOMPARE(log.capabilityTypes, (QList<quint16>{TWTY_INT16, TWTY_UINT16, TWTY_UINT16}));
        QCOMPARE(log.ui.showUi, quint16(0));
        QCOMPARE(log.ui.modalUi, quint16(1));

        QVERIFY(!twain.processEvent(reinterpret_cast<void *>(0x99)));
        QVERIFY(twain.processEvent(FakeManager::ready));
        QCOMPARE(images.size(), 1);
        QCOMPARE(twain.state(), 3);
        const QString path = images.at(0).at(0).toString();
        QVERIFY(path.startsWith(ImageModel::temporaryFolder() + QLatin1Char('/')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("BM"));
        QCOMPARE(QImage(path).size(), QSize(2, 2));
        QCOMPARE(log.allocated, log.freed);
        // The source was closed: a later message is not its.
        QVERIFY(!twain.processEvent(FakeManager::ready));
        QCOMPARE(images.size(), 1);
    }

    void twainFailures_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<quint16>("openSource");
        QTest::addColumn<quint16>("enable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("no manager") << false << quint16(TWRC_SUCCESS) << quint16(TWRC_SUCCESS)
                                    << "Seadme valik ebaõnnestus" << 1;
        QTest::newRow("source does not open") << true << quint16(TWRC_FAILURE) << quint16(TWRC_SUCCESS)
                                              << "Seadme avamine ebaõnnestus" << 3;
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
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), text);
        QCOMPARE(twain.state(), state);
        if (manager) // a source no longer installed: the default one is used
            QCOMPARE(QString::fromLatin1(log.opened.productName.text), QStringLiteral("Scanner B"));
    }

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
        QCOMPARE(log.calls.last(), (QPair<quint16, quint16>(DAT_PARENT, MSG_CLOSEDSM)));
    }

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
        QVERIFY(log.calls.contains({DAT_USERINTERFACE, MSG_DISABLEDS}));
        QVERIFY(log.calls.contains({DAT_IDENTITY, MSG_CLOSEDS}));
    }

    void readerInterfaces_data()
    {
        QTest::addColumn<int>("interface");
        QTest::newRow("folder") << 1;
        QTest::newRow("last saved file") << 2;
    }

    void readerInterfaces()
    {
        QFETCH(int, interface);
        QTemporaryDir folder;
        ReaderDevice device(folder.path(), interface);
        QVERIFY(device.running());
        // Left by an earlier acquisition, perhaps of another patient: never offered, never removed.
        const QString stale = folder.filePath(QStringLiteral("earlier.tif"));
        QImage(4, 4, QImage::Format_Grayscale8).save(stale, "TIFF");
        QFile staleFile(stale);
        QVERIFY(staleFile.open(QIODevice::ReadWrite));
        QVERIFY(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
        staleFile.close();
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
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count >= 2, 5000);
            QCOMPARE(images.size(), 1);
            QCOMPARE(device.call(QStringLiteral("GET Posted")),
                     QStringLiteral("VALUE Xray_Message_Open_Communication,Xray_Message_Activate"));
        }
        QCOMPARE(device.call(QStringLiteral("GET Posted")),
                 QStringLiteral("VALUE Xray_Message_Open_Communication,Xray_Message_Activate,"
                                "Xray_Message_Deactivate,Xray_Message_Close_Communication"));
        QVERIFY(QFile::exists(stale));
        // The folder interface's file was the bridge's to remove once read; the reader's own saved
        // file stays.
        QCOMPARE(QFile::exists(handed), interface != 1);
    }

    void readerNotRunning()
    {
        QTemporaryDir folder;
        {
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
        Fimet bridge({{"driver", "Fimet"}, {"ver", 1}, {"path", m_temp.filePath(QStringLiteral("missing"))}});
        QSignalSpy messages(&bridge, &XRay::message);
        QVERIFY(!bridge.start());
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Cannot open/edit XRayReader.exe directory"));
    }

private:
    QTemporaryDir m_temp;
};

} // namespace

QTEST_MAIN(TestBridges)
#include "tst_bridges.moc"
