// The image strip's device buttons as the application installs them: the workstation's device
// list gives the buttons, a click runs the reader bridge against the stand-in device and its
// picture reaches the picture dialog and the patient's pictures; the settings button's page.

#include "client/src/kit/questions.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/imagingsources.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesdialog_p.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/didapi.h"
#include "client/src/xray/picturessettings.h"
#include "client/src/xray/romexis.h"
#include "client/src/xray/xraypoller.h"
#include "client/src/xray/xraypollermanagerwidget.h"
#include "client/src/xray/xraypollerwidget.h"
#include "client/src/xray/readerprogramlink.h"
#include "client/src/xray/xraysources.h"
#include "client/src/pictures/picturesfiledialog.h"
#include "client/src/xray/previewtabwidget.h"
#include "devserver/images.h"
#include "tests/patients/patientsfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Records what Romexis is asked; knows no patient.
class RecordingPmBridge : public PmBridge
{
public:
    // The list belongs to the test and must outlive the bridge; the tests declare it before the
    // strip, so it is destroyed after it.
    explicit RecordingPmBridge(QStringList *calls)
        : m_calls(calls)
    {
    }
    quint16 getDbStatus() override { return 0; }
    quint16 setUser(const QByteArray &, int) override { return 0; }
    // The count and the status go together: with no pictures set the answer is 3, on which the
    // caller goes on to insert the patient, and with two it is 0 with a count of 2.
    quint16 selectPatient(const QString &code, qint16 *count) override
    {
        *m_calls << QStringLiteral("select ") + code;
        *count = images;
        return images > 0 ? 0 : 3;
    }
    quint16 insertPatient(const QByteArray &code, const QString &last, const QString &first, const QByteArray &birth,
                          const QByteArray &sex) override
    {
        *m_calls << QStringLiteral("insert %1 %2 %3 %4 %5")
                        .arg(QString::fromLatin1(code), last, first, QString::fromLatin1(birth), QString::fromLatin1(sex));
        return 0;
    }
    quint16 updatePatient(const QByteArray &, const QString &, const QString &, const QByteArray &,
                          const QByteArray &) override
    {
        *m_calls << QStringLiteral("update");
        return 0;
    }
    quint16 setWindowPlacement() override
    {
        *m_calls << QStringLiteral("window");
        return 0;
    }
    // Fills just the fields the tests need, each as a 32-bit little-endian number. The last one
    // ends at byte 44, so the record must be at least that long. Adding the index keeps the values
    // of two records apart: index 0 gives 700, index 1 gives 701.
    quint16 inquireImage(qint16 index, uchar *record, qint16 *) override
    {
        qToLittleEndian<quint32>(3, record + 8);
        qToLittleEndian<quint32>(20261201, record + 16);
        qToLittleEndian<quint32>(101500, record + 20);
        qToLittleEndian<quint32>(700 + quint32(index), record + 40);
        return 0;
    }
    // The path comes without an extension, and the picture is saved under it with ".bmp" added. A
    // failed save gives 14 instead of 0. At 40 by 30 this overview cannot be mistaken for the full
    // picture.
    quint16 getOverviewImageById(quint32, quint32, const QByteArray &path) override
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture.save(QString::fromLatin1(path) + QStringLiteral(".bmp"), "BMP") ? 0 : 14;
    }
    // Noted in the calls, unlike the overview, so a test can count how often a full picture was
    // fetched. Its 400 by 300 pixels tell the test which of the two was opened.
    quint16 getImageById(quint32 id, quint32, const QByteArray &path) override
    {
        *m_calls << QStringLiteral("full %1").arg(id);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture.save(QString::fromLatin1(path) + QStringLiteral(".bmp"), "BMP") ? 0 : 14;
    }

    // Set on the bridge before it is handed over, as startsRomexisOnShow() does; 0 means that the
    // patient is not found.
    qint16 images = 0;

private:
    QStringList *m_calls;
};

// Takes the place of the vendor's capture window: it notes the patient data it was given, in the
// order first name, last name, code and birth date, and answers 2 without making a picture. The
// strip reports that answer as "Device not present."
class RecordingCapture : public DidapiUi
{
public:
    explicit RecordingCapture(QStringList *seen)
        : m_seen(seen)
    {
    }
    short captureImage(short, const QByteArray &, const QByteArray &code, const QString &first, const QString &last,
                       const QByteArray &birth, char *) override
    {
        *m_seen << first << last << QString::fromLatin1(code) << QString::fromLatin1(birth);
        return 2;
    }

private:
    QStringList *m_seen;
};

// A click as the window system brings it: through the event queue.
void postClick(QWidget *widget)
{
    // Both a press and a release inside the widget are needed for a button to count a click. The
    // events are posted, so this returns at once and they are delivered by whichever event loop
    // runs next, also one nested in a waiting call. The queue owns them and deletes them after
    // delivery.
    const QPoint centre = widget->rect().center();
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

class PaintWatch : public QObject
{
public:
    std::function<void()> painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter sees the event before the widget does, so the callback runs just ahead of the
        // painting. An empty callback is skipped.
        if (event->type() == QEvent::Paint && painted)
            painted();
        // False lets the event go on to the widget; true would swallow it and the widget would not
        // paint.
        return false;
    }
};

// The tests share one settings file and there is no cleanup between them, so a test that needs a
// known device list first clears what earlier ones left with remove(QString()).
class TestDeviceStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        QVERIFY(m_temp.isValid());
        ImageModel::setTemporaryFolder(m_temp.path());
        // Redirected before the first Settings object is made, because setPath() does not reach
        // objects that already exist. Both scopes are needed: the tests also write the reader's
        // socket name through SettingsSystem.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_temp.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_temp.filePath(QStringLiteral("system")));
        XRaySources::install();
    }

    void cleanupTestCase() { ImagingSources::clear(); }

    void aDeviceButtonBringsTheReadersPicture()
    {
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        {
            Settings settings;
            settings.setValue(QStringLiteral("Driver0/name"), QStringLiteral("Röntgen (demo)"));
            settings.setValue(QStringLiteral("Driver0/driver"), QStringLiteral("Fimet"));
            settings.setValue(QStringLiteral("Driver0/ver"), 2);
            settings.setValue(QStringLiteral("Driver0/type"), 1);
            // This entry has a name and no driver: it still gets its button, device1, but a click
            // on it must lead nowhere.
            settings.setValue(QStringLiteral("Driver1/name"), QStringLiteral("Tühi"));
        }
        QProcess device;
        QVERIFY(startReader(device, QStringLiteral("strip")));

        // Guarded pointers, because the strip may delete a dialog before the test ends; such an
        // entry turns null and the delete at the end does nothing for it.
        QList<QPointer<QDialog>> dialogs;
        // Dialogs are collected instead of run. A modal one returns 0 at once without a loop of
        // its own, so the click below returns while the progress box still exists and the test
        // itself can wait for the picture.
        PicturesWidget::setDialogRun([&](QDialog *dialog, bool modal) {
            dialogs << dialog;
            if (!modal)
                dialog->show();
            return 0;
        });
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        strip.resize(900, 300);
        // The buttons are named by the position of the entry in the device list, device0 for
        // Driver0.
        auto *button = strip.findChild<QAbstractButton *>(QStringLiteral("device0"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Röntgen (demo)"));
        QVERIFY(strip.findChild<QAbstractButton *>(QStringLiteral("device1")));
        strip.show();
        if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS"))
            strip.grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/xray-strip.png"));

        // An entry without a driver makes nothing.
        strip.findChild<QAbstractButton *>(QStringLiteral("device1"))->click();
        QVERIFY(strip.findChildren<PicturesDialog *>().isEmpty());

        button->click();
        QVERIFY(strip.findChild<QProgressDialog *>());
        PicturesDialog *viewer = nullptr;
        QVERIFY(LinkFixture::waitFor(
            [&] {
                // Looked up afresh at each turn: the viewer may not exist yet, and once it does,
                // its image stays null until the reader's picture has arrived.
                const auto viewers = strip.findChildren<PicturesDialog *>();
                viewer = viewers.isEmpty() ? nullptr : viewers.first();
                return viewer && !viewer->d()->m_image.isNull();
            },
            10000));
        QCOMPARE(viewer->d()->m_image.size(), QSize(320, 240));
        // Taken before the save button is pressed, as the viewer may be gone afterwards. Grabbing
        // renders the viewer even if no screenshots are wanted.
        const QImage shown = viewer->grab().toImage();
        if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS"))
            shown.save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/xray-viewer.png"));
        viewer->d()->ui.buttonSave->click();
        // Saving goes through the server, so the strip's list grows some time after the click. The
        // picture then carries type 1, the type given to Driver0 above.
        QTRY_COMPARE_WITH_TIMEOUT(strip.images().size(), 1, 20000);
        QCOMPARE(strip.images().first().typeId(), 1);
        // The bridge went with the stored picture.
        QTRY_VERIFY(strip.findChildren<XRay *>().isEmpty());

        // What is left of the dialogs goes before the strip does, and the hook is taken out while
        // the list it refers to still exists.
        for (const QPointer<QDialog> &dialog : dialogs)
            delete dialog.data();
        PicturesWidget::setDialogRun({});
        device.kill();
        device.waitForFinished(5000);
    }

    void eachClickGetsItsOwnPicture()
    {
        // A picture closed unsaved leaves its bridge with the strip until the next click. That click
        // must end it before the progress box's modal loop starts: a bridge left to a later deletion
        // lives through that loop, polls the reader beside the new one and may take the new picture,
        // and the progress box then waits with nothing to close it.
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        {
            Settings settings;
            // An empty key removes everything in the file, so the nameless or driverless entries
            // of other tests do not add buttons here.
            settings.remove(QString());
            settings.setValue(QStringLiteral("Driver0/name"), QStringLiteral("Röntgen (demo)"));
            settings.setValue(QStringLiteral("Driver0/driver"), QStringLiteral("Fimet"));
            settings.setValue(QStringLiteral("Driver0/ver"), 2);
        }
        QProcess device;
        QVERIFY(startReader(device, QStringLiteral("again")));

        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        // Guarded pointers again, here as evidence: the size of the list counts the boxes ever
        // opened, while a null entry shows that its box has been deleted.
        QList<QPointer<QProgressDialog>> boxes;
        QList<int> bridgesWhileWaiting;
        PicturesWidget::setDialogRun([&](QDialog *dialog, bool modal) {
            auto *progress = qobject_cast<QProgressDialog *>(dialog);
            // The viewer is shown and left open; the progress box alone is really executed,
            // because the nested loop it runs is what this test is about.
            if (!modal || !progress) {
                dialog->show();
                return 0;
            }
            boxes << progress;
            // Counted at the moment the box is about to wait. The new click's own bridge makes 1;
            // an earlier bridge still alive would make it 2.
            bridgesWhileWaiting << strip.findChildren<XRay *>().size();
            // Modal as in the program; a box nobody closes is ended here, so the test reports it.
            QTimer::singleShot(20000, progress, &QProgressDialog::cancel);
            return progress->exec();
        });
        strip.show();
        auto *button = strip.findChild<QAbstractButton *>(QStringLiteral("device0"));
        QVERIFY(button);
        // Closed viewers may remain children of the strip, so a viewer counts if it is visible and
        // has its picture. A pointer found earlier could be the viewer of the click before.
        const auto viewerWithPicture = [&strip]() -> PicturesDialog * {
            for (PicturesDialog *viewer : strip.findChildren<PicturesDialog *>()) {
                if (viewer->isVisible() && !viewer->d()->m_image.isNull())
                    return viewer;
            }
            return nullptr;
        };
        // The first click has no predecessor; the second and third each follow a picture closed
        // unsaved, which is the case that needs the earlier bridge to be ended in time.
        for (int click = 1; click <= 3; ++click) {
            // From the event loop, as a user's click comes.
            QTimer::singleShot(0, button, &QAbstractButton::click);
            QTRY_VERIFY2_WITH_TIMEOUT(boxes.size() == click && viewerWithPicture(),
                                      qPrintable(QStringLiteral("click %1: no picture shown").arg(click)), 30000);
            QVERIFY2(!boxes.last(), qPrintable(QStringLiteral("click %1: the progress box stayed").arg(click)));
            QCOMPARE(bridgesWhileWaiting.last(), 1);
            // "Tühista" with nothing changed closes without a question and stores nothing.
            viewerWithPicture()->d()->ui.buttonCancel->click();
            QVERIFY(!viewerWithPicture());
        }
        QVERIFY(strip.images().isEmpty());

        PicturesWidget::setDialogRun({});
        device.kill();
        device.waitForFinished(5000);
    }

    void theKodakProgramFeedsThePoller()
    {
        // The strip's Kodak button starts the imaging program (the stand-in device, as "-P<folder>"),
        // which saves a picture into the patient's folder; the poller's row counts it and its tab's
        // upload page sends it to the patient's pictures.
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        {
            // The server's values are changed under the host's mutex, and the block gives it back
            // before the strip is built.
            QMutexLocker lock(&f.link->host.mutex);
            f.link->host.serverValues.insert("Image/kodakPoller", true);
        }
        // The process id keeps two test runs on one machine from meeting on the same socket.
        const QString socket = QStringLiteral("zuvelo-xraydrop-kodak-%1").arg(QCoreApplication::applicationPid());
        const QString images = m_temp.filePath(QStringLiteral("kodak"));
        {
            Settings settings;
            settings.remove(QString());
            settings.setValue(QStringLiteral("Kodak/TWPath"), QStringLiteral(ZUVELO_XRAYDROP_PROGRAM));
            settings.setValue(QStringLiteral("Kodak/ImagesPath"), images);
            settings.setValue(QStringLiteral("Kodak/DirType"), QStringLiteral("ID"));
            settings.setValue(QStringLiteral("Kodak/Poller"), true);
        }
        // The Kodak button starts the program by itself and gives it the folder, so the test
        // cannot hand it a socket argument. Child processes inherit the environment as it is when
        // they start, which is why this has to be set before the click.
        qputenv("ZUVELO_XRAYDROP_SOCKET", socket.toLocal8Bit());
        QProcess device;
        device.start(QStringLiteral(ZUVELO_XRAYDROP_PROGRAM),
                     {QStringLiteral("--socket"), socket, QStringLiteral("--folder"), m_temp.filePath(QStringLiteral("reader")),
                      QStringLiteral("--delay"), QStringLiteral("50")});
        // The program's first output is the sign that it is up; a started process alone need not
        // be ready for requests.
        QVERIFY(device.waitForStarted(60000) && device.waitForReadyRead(60000));

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *container = new QWidget(&window);
        new QVBoxLayout(container);
        layout->addWidget(container);
        XRayPollerManagerWidget *panel = XRayPollerManagerWidget::instance(container);
        window.resize(220, 120);
        window.show();
        // The container follows the pollers: hidden while there are none, shown after the click
        // and hidden again once the last one has been stopped.
        QVERIFY(container->isHidden());

        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        auto *kodak = strip.findChild<QAbstractButton *>(QStringLiteral("openKDIS"));
        QVERIFY(kodak && !kodak->isHidden());
        kodak->click();
        QCOMPARE(panel->pollers().size(), 1);
        XRayPoller *poller = panel->pollers().first();
        // With DirType "ID" the patient's folder is named by the patient's id, here "/2" below the
        // images path.
        QCOMPARE(poller->path(), images + QStringLiteral("/2"));
        QVERIFY(!container->isHidden());
        const Data::Patient patient = f.model->patientListModel()->patient(2, 2);
        QCOMPARE(poller->pollerWidget()->text(), patient.fullName(false));

        QTRY_COMPARE_WITH_TIMEOUT(poller->pollerWidget()->count(), 1, 15000);
        QCOMPARE(poller->tabPaths().size(), 1);
        auto *page = qobject_cast<PicturesFileDialog *>(poller->tabPage(poller->tabPaths().first()));
        QVERIFY(page);
        // The poller itself has not been shown yet, so isVisible() would be false for its page
        // whatever its state. isVisibleTo() asks whether the page would show if the poller did.
        QVERIFY(page->isVisibleTo(poller));
        poller->pollerWidget()->openButton()->click();
        QVERIFY(poller->isVisible());
        // Opening the poller marks the pictures as seen: the count drops from 1 to 0 while the tab
        // stays.
        QCOMPARE(poller->pollerWidget()->count(), 0);
        if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS")) {
            poller->resize(900, 760);
            window.grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/kodak-panel.png"));
            poller->grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/kodak-poller.png"));
        }

        // Read before saving, because the page goes with its tab when the upload is done and could
        // not be asked any more.
        const QString name = QFileInfo(page->filePath()).fileName();
        page->buttonSave->click();
        QTRY_COMPARE_WITH_TIMEOUT(poller->tabWidget()->count(), 0, 15000);
        QVERIFY(poller->processed().contains(name));
        // Other image requests may lie before or after the one looked for, so the whole list is
        // searched and one match is enough.
        bool stored = false;
        for (const Data::Request &request : f.link->server->requests(Data::ImageType))
            stored = stored || request.action() == 8;
        QVERIFY(stored);

        poller->pollerWidget()->stopButton()->click();
        // The poller is not removed within the click itself, so the event loop has to run before
        // the panel is empty.
        QTRY_VERIFY(panel->pollers().isEmpty());
        QVERIFY(container->isHidden());
        // Taken back so that programs started by later tests do not inherit the socket of this
        // one.
        qunsetenv("ZUVELO_XRAYDROP_SOCKET");
        device.kill();
        device.waitForFinished(5000);
    }

    void aReaderThatIsNotRunningIsReported()
    {
        PatientsFixture f(true);
        {
            Settings settings;
            settings.remove(QString());
            settings.setValue(QStringLiteral("Driver0/driver"), QStringLiteral("Fimet"));
        }
        // Nothing listens on this name, so the reader cannot be reached. The entry above has no
        // name either, which is why its button shows the default "Uus seade".
        SettingsSystem().setValue(QStringLiteral("XRayReader/socket"), QStringLiteral("zuvelo-xraydrop-nobody"));
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        auto *button = strip.findChild<QAbstractButton *>(QStringLiteral("device0"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Uus seade"));
        button->click();
        // Checked without waiting: the failure has to be reported before the click returns. The
        // viewer, however, may be deleted later from the event loop, so its absence is waited for.
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Seadme aktiveerimine"));
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("XRayReader.exe is not running"));
        QTRY_VERIFY(strip.findChildren<PicturesDialog *>().isEmpty());
    }

    // A reader that takes every request and answers none. While the strip waits for it, the card
    // repaints and takes clicks; a second click on the device while the first waits is refused; each
    // call still ends at its time, and the reader is reported as not running.
    void aHungReaderLeavesTheCardLive()
    {
        PatientsFixture f(true);
        {
            Settings settings;
            settings.remove(QString());
            settings.setValue(QStringLiteral("Driver0/name"), QStringLiteral("Röntgen (demo)"));
            settings.setValue(QStringLiteral("Driver0/driver"), QStringLiteral("Fimet"));
            settings.setValue(QStringLiteral("Driver0/ver"), 2);
        }
        QProcess device;
        // A failed check returns from the test at once, and the guard ends the hung program on
        // that way out as well. It is declared after the process and so runs before the process
        // object is destroyed.
        const auto stopDevice = qScopeGuard([&device] {
            device.kill();
            device.waitForFinished(5000);
        });
        QVERIFY(startReader(device, QStringLiteral("hung"), {QStringLiteral("--hung")}));
        // Drops the start-up message, so that what is read later begins with the requests.
        device.readAllStandardOutput();

        QWidget card;
        auto *layout = new QVBoxLayout(&card);
        auto *strip = new PicturesWidget(&card);
        strip->setParameter(QStringLiteral("patientId"), 2u);
        layout->addWidget(strip);
        auto *other = new QPushButton(QStringLiteral("Staatus"), &card);
        layout->addWidget(other);
        card.resize(900, 400);
        card.show();
        // A window that is not on screen gets no paint events, and the count of repaints would
        // stay at zero.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *button = strip->findChild<QAbstractButton *>(QStringLiteral("device0"));
        QVERIFY(button);

        // A request the reader has heard and the strip has not yet given up on is waiting.
        QStringList heard;
        const auto waits = [&] { return !heard.isEmpty() && f.notifier.boxes.isEmpty(); };
        int paints = 0, clicks = 0;
        bool paintedNow = false, clickedNow = false;
        QList<int> bounds;
        // Once the card has painted and taken a click during this wait, the wait is cut short as
        // its time-out would end it.
        const auto both = [&] {
            if (!paintedNow || !clickedNow)
                return;
            // The flags are cleared before the wait is ended, so the next wait has to see a
            // repaint and a click of its own. The result is the wait's time limit in milliseconds,
            // and ending it here spares the test two waits of ten seconds.
            paintedNow = clickedNow = false;
            bounds << SocketReaderLink::expireWaiting();
        };
        PaintWatch watch;
        watch.painted = [&] {
            // Repaints before the first request or after the report, such as the one when the
            // window appears, prove nothing and are not counted.
            if (!waits())
                return;
            ++paints;
            paintedNow = true;
            both();
        };
        strip->installEventFilter(&watch);
        connect(other, &QPushButton::clicked, this, [&] {
            if (!waits())
                return;
            ++clicks;
            clickedNow = true;
            both();
        });
        connect(&device, &QProcess::readyReadStandardOutput, this, [&] {
            // One signal can bring several lines or half of one. Whole lines are all read here,
            // and an unfinished one stays in the buffer until the next signal.
            while (device.canReadLine()) {
                const QString line = QString::fromUtf8(device.readLine()).trimmed();
                if (!line.startsWith(QLatin1String("heard ")))
                    continue;
                // Cuts off the six characters of "heard ", so "heard FIND" is kept as "FIND".
                heard << line.mid(6);
                // Everything the card has to manage during this wait is set off here: a repaint, a
                // click on the other button and a second click on the waiting device. All three
                // are queued, so they get through only if the waiting call lets events run.
                strip->update();
                postClick(other);
                postClick(button);
            }
        });

        QTimer::singleShot(0, button, &QAbstractButton::click);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier.boxes.size(), 1, 60000);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Seadme aktiveerimine"));
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("XRayReader.exe is not running"));
        // The reader's switch, then whether it runs: each waited for with the card live, each
        // bounded at ten seconds.
        QCOMPARE(heard, (QStringList{QStringLiteral("GET EnableNewInterface"), QStringLiteral("FIND")}));
        QVERIFY2(paints >= 2, qPrintable(QString::number(paints)));
        // Exactly one click on the other button is posted per request heard, so two requests must
        // give two clicks. Repaints may also come from elsewhere, hence the lower bound above.
        QCOMPARE(clicks, 2);
        QCOMPARE(bounds, (QList<int>{10000, 10000}));
        // The clicks on the device while it waited started nothing.
        QTRY_VERIFY(strip->findChildren<XRay *>().isEmpty());
        QVERIFY(strip->findChildren<PicturesDialog *>().isEmpty() || !strip->findChild<PicturesDialog *>()->isVisible());
        // Compared again after the loop has run once more: a second click that had been accepted
        // would have failed as well and left another box.
        QCOMPARE(f.notifier.boxes.size(), 1);
    }

    void romexisAndThePatientsCapture()
    {
        PatientsFixture f(true);
        QStringList calls;
        // The factories refer to local lists, so they are reset at the end of the test before
        // those lists go.
        PmBridge::setFactory([&](QString *) { return std::make_unique<RecordingPmBridge>(&calls); });
        QStringList seen;
        DidapiUi::setFactory([&] { return std::make_unique<RecordingCapture>(&seen); });
        {
            Settings settings;
            settings.remove(QString());
            settings.setValue(QStringLiteral("Driver0/driver"), QStringLiteral("PlanmecaUI"));
            settings.setValue(QStringLiteral("Driver0/device"), 3);
        }
        {
            PicturesWidget strip;
            // Without a path to Romexis its button is hidden. The block ends this strip, and a new
            // one is built after the path has been set.
            QVERIFY(strip.findChild<QAbstractButton *>(QStringLiteral("openRomexis"))->isHidden());
        }
        Settings().setValue(QStringLiteral("Romexis/romexisPath"), QStringLiteral("C:\\Romexis\\Program"));
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        const Data::Patient patient = f.model->patientListModel()->patient(2, 2);
        // Makes sure the patient has really been loaded; an empty patient would compare equal to
        // empty arguments and the checks below would say nothing.
        QVERIFY(!patient.firstName().isEmpty());
        auto *romexis = strip.findChild<QAbstractButton *>(QStringLiteral("openRomexis"));
        QVERIFY(!romexis->isHidden());
        romexis->click();
        // Keeps the part before the first zero character, because the code may be padded with
        // zeros while the bridge gets it without them.
        const QString code = QString::fromLatin1(patient.patientCode()).section(QLatin1Char('\0'), 0, 0);
        // The order is part of the check: the select finds no pictures and answers 3, so the
        // patient is inserted, not updated, and the window is placed last. Gender 2 is passed as
        // "M", anything else as "F", and the birth date without separators.
        QCOMPARE(calls, (QStringList{QStringLiteral("select ") + code,
                                     QStringLiteral("insert %1 %2 %3 %4 %5")
                                         .arg(code, patient.lastName(), patient.firstName(),
                                              patient.birthDate().toString(QStringLiteral("yyyyMMdd")),
                                              patient.gender() == 2 ? QStringLiteral("M") : QStringLiteral("F")),
                                     QStringLiteral("window")}));

        // The vendor's capture window gets the strip's patient.
        strip.findChild<QAbstractButton *>(QStringLiteral("device0"))->click();
        // The capture window wants the first name before the last and the date as dd.MM.yyyy, both
        // unlike what Romexis gets above.
        QCOMPARE(seen, (QStringList{patient.firstName(), patient.lastName(), code,
                                    patient.birthDate().toString(QStringLiteral("dd.MM.yyyy"))}));
        QCOMPARE(f.notifier.boxes.size(), 1);
        QVERIFY(f.notifier.boxes.first().text.startsWith(QStringLiteral("Device not present.")));
        PmBridge::setFactory({});
        DidapiUi::setFactory({});
    }

    void theSettingsButtonOpensThePage()
    {
        PatientsFixture f(true);
        Settings().remove(QString());
        PicturesWidget strip;
        QVERIFY(!strip.findChild<QAbstractButton *>(QStringLiteral("device0")));
        auto *button = strip.findChild<QAbstractButton *>(QStringLiteral("buttonSettings"));
        QVERIFY(button && !button->isHidden());
        QString title;
        // The page runs modally: it is answered from the event loop it runs.
        QTimer::singleShot(0, this, [&title] {
            // The page is created inside the click, so there is no pointer to it here; it is found
            // among the top-level windows by its type. Accepting it ends its modal loop, and
            // without that the click below would not return.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *page = qobject_cast<PicturesSettings *>(widget)) {
                    title = page->windowTitle();
                    page->findChild<QAbstractButton *>(QStringLiteral("driverAdd"))->click();
                    page->accept();
                }
            }
        });
        button->click();
        QCOMPARE(title, QStringLiteral("Pildi seaded"));
        // The click returns after the page has closed, and by then the same strip has its new
        // button. The added entry was not named, hence the default text.
        auto *device = strip.findChild<QAbstractButton *>(QStringLiteral("device0"));
        QVERIFY(device);
        QCOMPARE(device->text(), QStringLiteral("Uus seade"));
    }

private:
    // The stand-in's pictures, and Romexis set to start with the strip: its bridge records its calls
    // and holds two pictures.
    static void startsRomexisOnShow(PatientsFixture &f, QStringList *calls)
    {
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        // The pointer is copied into the factory, which outlives this function. The list it points
        // to belongs to the test, which has to reset the factory before the list is destroyed.
        PmBridge::setFactory([calls](QString *) {
            auto bridge = std::make_unique<RecordingPmBridge>(calls);
            bridge->images = 2;
            return bridge;
        });
        Settings settings;
        settings.remove(QString());
        settings.setValue(QStringLiteral("Romexis/romexisPath"), QStringLiteral("C:\\Romexis\\Program"));
        settings.setValue(QStringLiteral("Romexis/romexisRunOnShow"), true);
    }

private slots:
    void romexisPicturesJoinTheStrip()
    {
        PatientsFixture f(true);
        QStringList calls;
        startsRomexisOnShow(f, &calls);
        QList<QUrl> opened;
        // Catches the address instead of starting a viewer outside the test; true reports that it
        // was opened.
        PicturesWidget::setUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        strip.sendRequest();
        // Romexis pictures stand in the same list as those from the server and are told apart by
        // this parameter.
        const auto romexisImages = [&strip] {
            Data::ImageList found;
            for (const Data::Image &image : strip.images()) {
                if (image.param("romexis") == "true")
                    found << image;
            }
            return found;
        };
        // Two, as many as the bridge was told to hold. They join the list after the request, so
        // they are waited for.
        QTRY_COMPARE_WITH_TIMEOUT(romexisImages().size(), 2, 15000);
        QCOMPARE(romexisImages().first().typeId(), 4);
        QCOMPARE(calls.first(), QStringLiteral("select ") + QString::fromLatin1(strip.images().isEmpty() ? QByteArray()
                                                  : f.model->patientListModel()->patient(2, 2).patientCode()).section(QLatin1Char('\0'), 0, 0));

        auto *tiles = strip.findChild<QListView *>();
        QVERIFY(tiles);
        QModelIndex tile;
        for (int row = 0; row < tiles->model()->rowCount(); ++row) {
            if (tiles->model()->index(row, 0).data(Qt::UserRole).value<Data::Image>().param("romexis") == "true")
                tile = tiles->model()->index(row, 0);
        }
        QVERIFY(tile.isValid());
        // Called by name through the meta-object, which also reaches a slot that is not public. In
        // the same thread the call is direct, so the results can be checked right after it.
        QMetaObject::invokeMethod(&strip, "on_content_doubleClicked", Q_ARG(QModelIndex, tile));
        QCOMPARE(calls.filter(QStringLiteral("full ")).size(), 1);
        QCOMPARE(opened.size(), 1);
        // The size shows that the full picture was fetched for the double click: the overview
        // would be 40 by 30.
        QCOMPARE(QImage(opened.first().toLocalFile()).size(), QSize(400, 300));
        QFile::remove(opened.first().toLocalFile());
        PicturesWidget::setUrlOpener({});
        PmBridge::setFactory({});
    }

    // The card folds its strip away: a new list there ends the Romexis bridge of before and starts none.
    void aFoldedStripAsksRomexisNothing()
    {
        PatientsFixture f(true);
        QStringList calls;
        startsRomexisOnShow(f, &calls);
        PicturesWidget strip;
        strip.setParameter(QStringLiteral("patientId"), 2u);
        strip.findChild<QAbstractButton *>(QStringLiteral("openRomexis"))->click();
        // The guarded pointer turns null when this bridge is deleted, which tells its end apart
        // from its mere replacement by another.
        QPointer<Romexis> earlier = strip.findChild<Romexis *>();
        QVERIFY(earlier);
        // Forgets the calls of the first start, so that the list shows what happens while the
        // strip is folded.
        calls.clear();

        strip.setExpand(false);
        QSignalSpy received(strip.model(), &ImageModel::imagesReceived);
        strip.sendRequest();
        // The signal shows that the new list has arrived. Looking for a bridge earlier would find
        // none simply because nothing had happened yet.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 15000);
        QTRY_VERIFY(earlier.isNull());
        QVERIFY(!strip.findChild<Romexis *>());
        QCOMPARE(calls, QStringList());

        strip.setExpand(true);
        strip.sendRequest();
        // The spy keeps counting from the first request, so the list after unfolding is the
        // second. This one must start a bridge again, and its first call may come a little later.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 15000);
        QVERIFY(strip.findChild<Romexis *>());
        QTRY_VERIFY(!calls.filter(QStringLiteral("select ")).isEmpty());
        PmBridge::setFactory({});
    }

private:
    // The reader program played by the stand-in device on a socket of its own, as the machine's setting
    // names it; false when the device did not come up. Waited for until it says it listens or ends, however
    // slowly a loaded machine starts it, up to a minute; what it reports (a picture it could not write) goes to the log.
    bool startReader(QProcess &device, const QString &name, const QStringList &options = {})
    {
        const QString socket = QStringLiteral("zuvelo-xraydrop-%1-%2").arg(name).arg(QCoreApplication::applicationPid());
        // Written before the program starts and before the strip is clicked, since this setting is
        // where the strip's side finds the socket. The process id in the name keeps parallel runs
        // apart.
        SettingsSystem().setValue(QStringLiteral("XRayReader/socket"), socket);
        // Error output goes straight to the test's log, while standard output stays readable here:
        // the wait below and the lines of the hung reader depend on it.
        device.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments{QStringLiteral("--socket"), socket, QStringLiteral("--folder"),
                                    m_temp.filePath(QStringLiteral("reader")), QStringLiteral("--delay"), QStringLiteral("100")};
        // Extra options come last, after the socket, the folder and the delay that each reader
        // gets; the hung reader adds "--hung" this way.
        device.start(QStringLiteral(ZUVELO_XRAYDROP_PROGRAM), arguments + options);
        return device.waitForStarted(60000) && device.waitForReadyRead(60000);
    }

    // Lives as long as the test object and holds the settings, the pictures and the reader's
    // folder for all tests; the directory is removed together with it.
    QTemporaryDir m_temp;
};

} // namespace

QTEST_MAIN(TestDeviceStrip)
#include "tst_devicestrip.moc"
