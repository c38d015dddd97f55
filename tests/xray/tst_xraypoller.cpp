// The Kodak folder poller on a temporary folder: the processed-entries file, tabs of new files
// and "VOL_" folders, locks of one and of two workstations (also two processes, the other one
// being xray_pollerpeer), the previews of the imaging program, and the panel of the pollers with
// its rows.

#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/picturesfiledialog.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/dicom3dsubmissiondialog.h"
#include "client/src/xray/dicom3dsubmissiondialog_p.h"
#include "client/src/xray/previewtabwidget.h"
#include "client/src/xray/xraypoller.h"
#include "client/src/xray/xraypollermanagerwidget.h"
#include "client/src/xray/xraypollerwidget.h"
#include "client/src/xray/xraysources.h"
#include "client/src/pictures/imagingsources.h"
#include "devserver/images.h"
#include "tests/patients/patientsfixture.h"
#include "tests/support/fakehost.h"
#include "tests/support/recordingnotifier.h"
#include "tests/xray/picturetaker.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <atomic>

namespace {

// Plays a second workstation. It has the shape of a real token, "Zuvelo_", host and a number at
// the end, so a lock holding it counts as foreign to a poller with this process's own token.
const QString OtherToken = QStringLiteral("Zuvelo_otherhost_kati_4242");

// Makes the folder if needed and replaces what the file held, so the same call creates pictures,
// writes lock files and changes a file that is there. Closing happens as the QFile goes out of
// scope, so the content is complete when the call returns.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Reads the list of dealt-with entries from disk, as another workstation would, and not from the
// poller's memory.
QStringList processedLines(const QString &folder)
{
    QFile file(folder + QStringLiteral("/.zxpproc"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<none>")};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

// Returns an empty string when the file is missing. QFile::readLine() keeps the line's end, so a
// comparison with a token holds only when nothing, not even a newline, follows it.
QString firstLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromLocal8Bit(file.readLine()) : QString();
}

// One plain colour lets a test recognise the picture by a single pixel. The format is named
// because it cannot be told from every path used, as with "panoraam.pano".
void savePng(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

// A test signed in through a fixture of its own gives the link back to the one of the class.
struct RestoreSocket
{
    // Not owned, just made the instance again. Tests declare the guard before their fixture, so it
    // runs after the fixture has been destroyed.
    Socket *socket;
    ~RestoreSocket() { Socket::makeInstance(socket); }
};

// Null when the path has no tab and also when the tab shows no lock. Only direct children of the
// page are searched, so an overlay deeper inside it is not mistaken for the lock's.
LoadingOverlay *lockOverlay(XRayPoller &poller, const QString &path)
{
    QWidget *page = poller.tabPage(path);
    return page ? page->findChild<LoadingOverlay *>(QStringLiteral("LockOverlay"), Qt::FindDirectChildrenOnly) : nullptr;
}

// The tests mostly call poll() themselves, so that each step is one scan and no timer decides the
// result; twoProcessesTakeEachPictureOnce() is the one that calls startPolling().
class TestXRayPoller : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    // Declared before the socket, which is built on a pointer to it: members are destroyed in
    // reverse order, so the host outlives the socket.
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<Socket> m_socket;

    // Tab paths are compared as strings with folder + "/name", so the folder has to be in the
    // absolute form with forward slashes.
    static QString folderOf(const QTemporaryDir &dir) { return QDir(dir.path()).absolutePath(); }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        QVERIFY(m_settings.isValid());
        // Sends the user and system INI settings to a temporary folder. It comes first, before the
        // tests read or write settings such as the window's kept geometry.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.filePath(QStringLiteral("system")));
        m_host = std::make_unique<FakeHost>();
        m_socket = std::make_unique<Socket>(m_host.get());
        // Answers "Yes" to whatever is asked, so no test waits for a person at a message box.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
    }
    void cleanupTestCase()
    {
        Questions::setAsk({});
        // The socket goes while its host is still there.
        m_socket.reset();
    }

    // In a folder without ".zxpproc" the first poll writes down what it finds as dealt with and
    // offers nothing, so old pictures do not open a tab each.
    void firstPollMarksEverything()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        touch(folder + "/a.dcm");
        touch(folder + "/b.PANO");
        touch(folder + "/notes.txt");
        QDir(folder).mkdir("VOL_1");
        QDir(folder).mkdir("vol_2");
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        QStringList lines = processedLines(folder);
        // Five entries were made and three count: "notes.txt" is no picture and "vol_2" is in
        // small letters. The case of the folder prefix matters, that of the extension does not.
        QCOMPARE(lines.size(), 3);
        // Compared as a set, since the order of the two pictures is left open. The next check
        // fixes just that the folder comes after the files.
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()), (QSet<QString>{"a.dcm", "b.PANO", "VOL_1"}));
        QCOMPARE(lines.last(), QStringLiteral("VOL_1"));
        QCOMPARE(poller.tabWidget()->count(), 0);
        poller.poll();
        QCOMPARE(poller.tabWidget()->count(), 0);

        touch(folder + "/new.DCM");
        poller.poll();
        QCOMPARE(poller.tabPaths(), QStringList{folder + "/new.DCM"});
        // Offered, and not dealt with until the page is sent or dismissed.
        QCOMPARE(processedLines(folder).size(), 3);
        QVERIFY(!poller.processed().contains("new.DCM"));
        QVERIFY(qobject_cast<PicturesFileDialog *>(poller.tabPage(folder + "/new.DCM")));
        QCOMPARE(poller.tabWidget()->tabText(0), QStringLiteral("new.DCM"));
        // The lock is a file beside the picture, its name with ".zxplock" added, and it holds the
        // token of whoever got it.
        QCOMPARE(firstLine(folder + "/new.DCM.zxplock"), XRayPoller::ownerToken());
        QVERIFY(XRayPoller::ownerToken().startsWith("Zuvelo_" + QSysInfo::machineHostName() + "_"));
        QVERIFY(XRayPoller::ownerToken().endsWith("_" + QString::number(QCoreApplication::applicationPid())));
        QCOMPARE(poller.pollerWidget()->count(), 1);

        // "Kuva kõik pildid" shows the processed ones too; back again they go at once.
        poller.findChild<QRadioButton *>("showAll")->click();
        // The three are "a.dcm", "b.PANO" and "new.DCM"; "VOL_1" was there at the first scan and
        // is not among them. The row's counter stays at 1, as pictures already dealt with are not
        // new.
        QCOMPARE(poller.tabPaths().size(), 3);
        QCOMPARE(poller.tabWidget()->count(), 3);
        QCOMPARE(poller.pollerWidget()->count(), 1);
        poller.findChild<QRadioButton *>("showUnprocessed")->click();
        QCOMPARE(poller.tabPaths(), QStringList{folder + "/new.DCM"});
    }

    void presentAtFirstScanComesSecond()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        // With a list already present, "waiting.dcm" is not written down as dealt with at the
        // first poll. It is held back for one poll and offered at the second.
        touch(folder + "/.zxpproc", "old.dcm\n");
        touch(folder + "/old.dcm");
        touch(folder + "/waiting.dcm");
        QDir(folder).mkdir("VOL_first");
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        QCOMPARE(poller.tabWidget()->count(), 0);
        poller.poll();
        QCOMPARE(poller.tabPaths(), QStringList{folder + "/waiting.dcm"});
        // A "VOL_" folder of the first scan never gets a tab, whatever the filter.
        poller.findChild<QRadioButton *>("showAll")->click();
        // "old.dcm" and "waiting.dcm": the list decides what the unprocessed view leaves out, and
        // this view shows both.
        QCOMPARE(poller.tabPaths().size(), 2);
        QVERIFY(!poller.tabPaths().contains(folder + "/VOL_first"));
    }

    void acceptOrRejectProcesses()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        touch(folder + "/one.dcm");
        poller.poll();
        auto *page = qobject_cast<PicturesFileDialog *>(poller.tabPage(folder + "/one.dcm"));
        QVERIFY(page);
        QVERIFY(QFileInfo::exists(folder + "/one.dcm.zxplock"));
        // Dismissing does all of its work at once, with no poll between: the tab closes, the name
        // goes into the list and the lock file is deleted.
        page->reject();
        QCOMPARE(poller.tabWidget()->count(), 0);
        QCOMPARE(processedLines(folder), QStringList{"one.dcm"});
        QVERIFY(!QFileInfo::exists(folder + "/one.dcm.zxplock"));
        // The picture is still in the folder, so this poll shows that the list keeps it from being
        // offered again.
        poller.poll();
        QCOMPARE(poller.tabWidget()->count(), 0);
        QVERIFY(poller.processed().contains("one.dcm"));
    }

    // The strip starts a poller and then the imaging program, which saves its picture at once: in
    // a folder without ".zxpproc" what was there before counts as dealt with, the new picture is
    // offered and stays undealt with until it is sent or dismissed.
    void aPictureSavedRightAfterTheStartIsOffered_data()
    {
        QTest::addColumn<bool>("send");
        QTest::newRow("sent") << true;
        QTest::newRow("dismissed") << false;
    }
    void aPictureSavedRightAfterTheStartIsOffered()
    {
        QFETCH(bool, send);
        // Must stand before the fixture: the fixture signs in with a socket of its own, and the
        // one of the class may return only after that is gone.
        RestoreSocket restore{m_socket.get()};
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        XRaySources::install();
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        touch(folder + "/earlier.dcm");
        // Starts the poller the way the strip does, through the installed sources, and so hands
        // back no pointer to it.
        ImagingSources::installed().watchFolder(folder, 1, 0, 0, false, {});
        XRayPoller *poller = nullptr;
        // The panel is one for the process, so the poller is looked up by its folder.
        for (XRayPoller *candidate : XRayPollerManagerWidget::instance()->pollers())
            poller = candidate->path() == folder ? candidate : poller;
        QVERIFY(poller);
        // The program's picture, before the poller's timer has ticked once.
        touch(folder + "/new.dcm");
        poller->poll();
        // "new.dcm" was in the folder at this first poll and is still not listed. What counts as
        // there before is settled when the watch starts, not when the first poll runs.
        QCOMPARE(processedLines(folder), QStringList{"earlier.dcm"});
        poller->poll();
        QCOMPARE(poller->tabPaths(), QStringList{folder + "/new.dcm"});
        QVERIFY(poller->findChild<QRadioButton *>("showUnprocessed")->isChecked());
        QCOMPARE(poller->pollerWidget()->count(), 1);
        // A further poll must not count the offered picture as dealt with just because its tab is
        // open.
        poller->poll();
        QCOMPARE(processedLines(folder), QStringList{"earlier.dcm"});
        QVERIFY(!poller->processed().contains("new.dcm"));

        auto *page = qobject_cast<PicturesFileDialog *>(poller->tabPage(folder + "/new.dcm"));
        QVERIFY(page);
        if (send)
            page->accept();
        else
            page->reject();
        // Sent and dismissed leave the same list and no tab. The difference shows below in the
        // requests: one with action 8 when sent, none when dismissed.
        QCOMPARE(processedLines(folder), (QStringList{"earlier.dcm", "new.dcm"}));
        QCOMPARE(poller->tabWidget()->count(), 0);
        QVERIFY(f.notifier.boxes.isEmpty());
        int stored = 0;
        for (const Data::Request &request : f.link->server->requests(Data::ImageType))
            stored += request.action() == 8 ? 1 : 0;
        QCOMPARE(stored, send ? 1 : 0);

        // The stop button leads to the poller's deletion, which comes later through the event
        // loop; hence the QPointer and the repeated check.
        QPointer<XRayPoller> gone = poller;
        poller->pollerWidget()->stopButton()->click();
        QTRY_VERIFY(!gone);
        // The panel is shared by the process, so it is removed before the next test asks for it.
        delete XRayPollerManagerWidget::instance();
    }

    // The upload page is taller than a laptop's screen: the window opens within the screen, and
    // its page scrolls to the buttons; so does a window whose kept size is a larger screen's.
    void windowStaysOnTheScreen_data()
    {
        QTest::addColumn<bool>("keptLarger");
        QTest::newRow("as it opens") << false;
        QTest::newRow("kept from a larger screen") << true;
    }
    void windowStaysOnTheScreen()
    {
        QFETCH(bool, keptLarger);
        QSettings kept;
        // A geometry left by an earlier test would otherwise decide where the window opens in the
        // first row.
        kept.remove(QStringLiteral("XRayPoller/geometry"));
        if (keptLarger) {
            QWidget larger;
            // The widget is never shown; it only yields a saved geometry that is 200 wider and 300
            // higher than the free area, as a larger screen would leave behind.
            larger.setGeometry(QRect(QPoint(30, 40), QGuiApplication::primaryScreen()->availableGeometry().size() + QSize(200, 300)));
            kept.setValue(QStringLiteral("XRayPoller/geometry"), larger.saveGeometry());
        }
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        touch(folder + "/tall.dcm");
        poller.poll();
        auto *page = qobject_cast<PicturesFileDialog *>(poller.tabPage(folder + "/tall.dcm"));
        QVERIFY(page);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // Makes sure the case is real: if the tabs were not taller than the screen, the window
        // would fit without scrolling and the checks below would prove nothing.
        QVERIFY2(poller.tabWidget()->sizeHint().height() > room.height(),
                 qPrintable(QStringLiteral("%1 %2").arg(poller.tabWidget()->sizeHint().height()).arg(room.height())));
        // With a kept geometry the position comes from the settings too, so the test does not move
        // the window in that row.
        if (!keptLarger)
            poller.move(room.topLeft() + QPoint(40, 60));
        poller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&poller));
        // Uses frameGeometry(), which includes the title bar and borders; the window alone could
        // fit while its frame stuck out.
        QVERIFY2(room.contains(poller.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(poller.frameGeometry().x()).arg(poller.frameGeometry().y())
                                .arg(poller.frameGeometry().width()).arg(poller.frameGeometry().height())));
        auto *scroll = poller.findChild<QScrollArea *>(QStringLiteral("tabsScroll"));
        QVERIFY(scroll);
        // Scrolls to the save button and then compares it in the viewport's own coordinates, so
        // the whole button has to be within reach and not just a part of it.
        scroll->ensureWidgetVisible(page->buttonSave);
        const QRect shown = scroll->viewport()->rect();
        const QRect button(page->buttonSave->mapTo(scroll->viewport(), QPoint()), page->buttonSave->size());
        QVERIFY(shown.contains(button));
        poller.close();
        kept.remove(QStringLiteral("XRayPoller/geometry"));
    }

    // The strip's teeth reach every upload page, also one made after the strip's own teeth are gone.
    void pagesStartFromTheStripsTeeth()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        // Tooth 54 under object id 9. The button of that id must read "54", while the button of id
        // 11, for which nothing was given, keeps "13".
        auto *primary = new Data::Tooth(54);
        primary->setObjectId(9);
        XRayPoller poller(folder, 1000, 0, 0, 0, {{quint8(9), primary}});
        // Deleted before any page exists, so the poller has to hold teeth of its own. With the
        // strip's pointer kept, the page below would read freed memory.
        delete primary;
        poller.poll();
        touch(folder + "/child.dcm");
        poller.poll();
        auto *page = qobject_cast<PicturesFileDialog *>(poller.tabPage(folder + "/child.dcm"));
        QVERIFY(page);
        auto *button = page->findChild<QToolButton *>(QStringLiteral("toothButton_9"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("54"));
        QCOMPARE(page->findChild<QToolButton *>(QStringLiteral("toothButton_11"))->text(), QStringLiteral("13"));

        // The strip hands its teeth to the poller it starts.
        XRaySources::install();
        Data::Tooth second(54);
        second.setObjectId(9);
        QTemporaryDir other;
        // The same hand-over by way of the strip, this time with a tooth on the stack of the test.
        ImagingSources::installed().watchFolder(folderOf(other), 0, 0, 0, false, {{quint8(9), &second}});
        XRayPoller *started = nullptr;
        for (XRayPoller *poller : XRayPollerManagerWidget::instance()->pollers())
            started = poller->path() == folderOf(other) ? poller : started;
        QVERIFY(started);
        // Looked up first without using it, so that a missing tooth fails the check and does not
        // end the program.
        QVERIFY(started->teeth().value(9));
        QCOMPARE(int(started->teeth().value(9)->toothId()), 54);
        QPointer<XRayPoller> gone = started;
        started->pollerWidget()->stopButton()->click();
        QTRY_VERIFY(!gone);
        // The panel of this process goes too: the main window's test makes its own.
        delete XRayPollerManagerWidget::instance();
    }

    void changedFileReplacesItsTab()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        touch(folder + "/grow.dcm", "12");
        poller.poll();
        // A QPointer, so that the test can see when the replaced page is really deleted.
        QPointer<QWidget> first = poller.tabPage(folder + "/grow.dcm");
        QVERIFY(first);
        poller.poll();
        // An unchanged file keeps the very same page, and with it what the user has filled in so
        // far.
        QCOMPARE(poller.tabPage(folder + "/grow.dcm"), first.data());
        // The content grows from two bytes to six, as when a poll catches a file still being
        // written. The page made from the first state is replaced by a new one in a single tab.
        touch(folder + "/grow.dcm", "123456");
        poller.poll();
        QVERIFY(poller.tabPage(folder + "/grow.dcm"));
        QVERIFY(poller.tabPage(folder + "/grow.dcm") != first.data());
        QCOMPARE(poller.tabWidget()->count(), 1);
        // The old page goes through the event loop, not within poll(), hence the waiting check.
        QTRY_VERIFY(!first);
        // A removed file loses its tab at the next poll.
        QFile::remove(folder + "/grow.dcm");
        poller.poll();
        QCOMPARE(poller.tabWidget()->count(), 0);
    }

    void foreignLockAndTakeOver()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        touch(folder + "/taken.dcm");
        // The foreign lock is there before the poller sees the picture, so the poller must leave
        // it as it is and not put its own token there.
        touch(folder + "/taken.dcm.zxplock", OtherToken.toLocal8Bit());
        poller.poll();
        QCOMPARE(firstLine(folder + "/taken.dcm.zxplock"), OtherToken);
        // The poll that makes the tab does not show the lock yet; the overlay comes with the next
        // one.
        QVERIFY(!lockOverlay(poller, folder + "/taken.dcm"));
        poller.poll();
        LoadingOverlay *overlay = lockOverlay(poller, folder + "/taken.dcm");
        QVERIFY(overlay);
        QCOMPARE(overlay->title(), QStringLiteral("Pilt on teise kasutaja poolt lukustatud"));
        // The poller's window is never shown in this test, so isVisible() would be false in any
        // case. isVisibleTo() asks whether the overlay would be seen with its page.
        QVERIFY(overlay->isVisibleTo(poller.tabPage(folder + "/taken.dcm")));
        QPushButton *take = nullptr;
        for (QPushButton *button : overlay->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Eemalda lukk"))
                take = button;
        QVERIFY(take);
        take->click();
        // Taking over rewrites the lock file at once, so other workstations can see the new holder
        // before this poller's next poll.
        QCOMPARE(firstLine(folder + "/taken.dcm.zxplock"), XRayPoller::ownerToken());
        poller.poll();
        QVERIFY(!lockOverlay(poller, folder + "/taken.dcm"));
        // Another client's lock again, then deleted outside: the overlay comes and goes.
        touch(folder + "/taken.dcm.zxplock", OtherToken.toLocal8Bit() + "_again");
        poller.poll();
        QVERIFY(lockOverlay(poller, folder + "/taken.dcm"));
        QFile::remove(folder + "/taken.dcm.zxplock");
        poller.poll();
        QVERIFY(!lockOverlay(poller, folder + "/taken.dcm"));
    }

    void locksOfTabsOutOfSight()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        for (const char *name : {"/first.dcm", "/second.dcm", "/third.dcm"})
            touch(folder + name);
        poller.poll();
        QStringList outOfSight;
        // One of the three tabs is the current one, and the two others are collected. Which one is
        // current is not assumed.
        for (const QString &path : poller.tabPaths())
            if (poller.tabWidget()->currentWidget() != poller.tabPage(path))
                outOfSight << path;
        QCOMPARE(outOfSight.size(), 2);
        const QString hidden = outOfSight.first();
        touch(hidden + ".zxplock", OtherToken.toLocal8Bit());
        // Within a few polls, and at once when the tab comes into sight.
        for (int i = 0; i < 5 && !lockOverlay(poller, hidden); ++i)
            poller.poll();
        QVERIFY(lockOverlay(poller, hidden));
        const QString other = outOfSight.last();
        QVERIFY(!lockOverlay(poller, other));
        QFile::remove(other + ".zxplock");
        touch(other + ".zxplock", OtherToken.toLocal8Bit());
        // No poll follows: switching to the tab must itself read the lock, or the user could start
        // on a picture another workstation holds.
        poller.tabWidget()->setCurrentWidget(poller.tabPage(other));
        QVERIFY(lockOverlay(poller, other));
    }

    void twoWorkstationsSeeEachOthersLock()
    {
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller here(folder, 1000, 0, 0, 0, {});
        XRayPoller there(folder, 1000, 0, 0, 0, {});
        // A different token is all that makes this poller another workstation, although both live
        // in one process.
        there.setOwnerToken(OtherToken);
        here.poll();
        there.poll();
        touch(folder + "/shared.dcm");
        // This one polls first after the picture appears, so it gets the lock, and the second
        // finds the file locked.
        here.poll();
        there.poll();
        QCOMPARE(firstLine(folder + "/shared.dcm.zxplock"), XRayPoller::ownerToken());
        here.poll();
        there.poll();
        QVERIFY(!lockOverlay(here, folder + "/shared.dcm"));
        QVERIFY(lockOverlay(there, folder + "/shared.dcm"));
        // Two pollers of one process share the token: neither sees the other's lock.
        XRayPoller same(folder, 1000, 0, 0, 0, {});
        // This poller comes to a folder already in use. With all pictures shown, the tab does not
        // depend on whether the picture counts as dealt with.
        same.findChild<QRadioButton *>("showAll")->click();
        same.poll();
        same.poll();
        QVERIFY(!lockOverlay(same, folder + "/shared.dcm"));
    }

    // Two workstations on one folder, each taking its share of 200 pictures: what one sent or
    // dismissed leaves the other's tabs at its next poll, and a page the other still shows
    // refuses to send it again; every picture sent reaches the stand-in once.
    void twoWorkstationsTakeEachPictureOnce()
    {
        RestoreSocket restore{m_socket.get()};
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller here(folder, 1000, 1, 0, 0, {});
        XRayPoller there(folder, 1000, 1, 0, 0, {});
        there.setOwnerToken(OtherToken);
        // Both poll the empty folder first, so that none of the 200 pictures counts as having been
        // there before.
        here.poll();
        there.poll();
        const int count = 200;
        // Padded to three digits, as "img007.dcm", with a prefix by which the pictures are found
        // among the patient's images at the end.
        auto nameOf = [](int i) { return QStringLiteral("img%1.dcm").arg(i, 3, 10, QLatin1Char('0')); };
        for (int i = 0; i < count; ++i)
            touch(folder + "/" + nameOf(i), "picture " + QByteArray::number(i));
        here.poll();
        there.poll();
        QCOMPARE(here.tabWidget()->count(), count);
        // Both workstations show a tab for every picture although the first holds all the locks: a
        // lock keeps a picture from being sent, not from being seen.
        QCOMPARE(there.tabWidget()->count(), count);

        QSet<QString> sent;
        for (int i = 0; i < count; ++i) {
            const QString path = folder + "/" + nameOf(i);
            // Every fourth is dismissed; the first half of each four by this workstation, the rest there.
            const bool mine = i % 4 < 2;
            // Of each four, number 0 is sent here, 1 dismissed here, 2 sent there and 3 dismissed
            // there. So half of the 200, that is 100, must reach the bank.
            const bool dismiss = i % 4 == 1 || i % 4 == 3;
            XRayPoller &taker = mine ? here : there;
            XRayPoller &other = mine ? there : here;
            auto *page = qobject_cast<PicturesFileDialog *>(taker.tabPage(path));
            QVERIFY2(page, qPrintable(path));
            if (!mine) {
                // Here took the lock first: there sends only after taking it over.
                f.notifier.boxes.clear();
                // Refused because the lock is the other's: one box appears, the page stays, and
                // the overlay is there without waiting for a poll.
                page->accept();
                QCOMPARE(f.notifier.boxes.size(), 1);
                QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Pilt on teise kasutaja poolt lukustatud"));
                LoadingOverlay *overlay = lockOverlay(there, path);
                QVERIFY(overlay);
                // Does what the overlay's take-over button leads to, by sending the signal
                // directly. Afterwards the lock holds the second token and the page may be used.
                emit overlay->cancelled();
                QCOMPARE(firstLine(path + ".zxplock"), OtherToken);
            }
            if (dismiss) {
                page->reject();
            } else {
                f.notifier.boxes.clear();
                page->accept();
                QVERIFY2(f.notifier.boxes.isEmpty(), qPrintable(path));
                sent.insert(nameOf(i));
            }
            QVERIFY(!taker.tabPage(path));
            // The other workstation has not polled since: its page still shows, and refuses.
            if (auto *late = qobject_cast<PicturesFileDialog *>(other.tabPage(path))) {
                // Numbers 0 to 3 of each eight try the late page and 4 to 7 leave it alone, so
                // both ways are covered: a page that refuses and a page that merely goes at the
                // next poll.
                if (i % 8 < 4) {
                    f.notifier.boxes.clear();
                    late->accept();
                    QCOMPARE(f.notifier.boxes.size(), 1);
                    QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Pilt on juba edastatud või tühistatud."));
                }
            }
        }
        here.poll();
        there.poll();
        QCOMPARE(here.tabWidget()->count(), 0);
        QCOMPARE(there.tabWidget()->count(), 0);
        // Exactly one line for each picture: the refused second tries must not have added the name
        // again.
        QCOMPARE(processedLines(folder).size(), count);

        QStringList received;
        f.link->server->run([&](DevServer &server, Store &) {
            for (const Data::Image &image : ImageBank::of(server)->imagesOf(1)) {
                if (image.param("fName").startsWith("img"))
                    received << QString::fromUtf8(image.param("fName"));
            }
        });
        // The list is compared by size before the set by content. A picture received twice would
        // vanish in the set but makes the list longer.
        QCOMPARE(received.size(), sent.size());
        QCOMPARE(QSet<QString>(received.begin(), received.end()), sent);
        QCOMPARE(sent.size(), count / 2);
    }

    // The tab of a page whose upload waits for its answer may go meanwhile: the file vanished,
    // changed, or another workstation dealt with it. The page lives until its answer came.
    void pageOutlivesItsTabWhileUploading_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("newTab"); // the file gets a tab again
        QTest::newRow("file removed") << "remove" << false;
        QTest::newRow("file changed") << "change" << true;
        QTest::newRow("done elsewhere") << "processed" << false;
    }
    void pageOutlivesItsTabWhileUploading()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, newTab);
        RestoreSocket restore{m_socket.get()};
        PatientsFixture f(true);
        // Answers to image requests are held back, so the upload stays open for as long as the
        // test needs.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::ImageType); });
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        const QString path = folder + "/busy.dcm";
        XRayPoller poller(folder, 1000, 1, 0, 0, {});
        poller.poll();
        touch(path);
        poller.poll();
        // The QPointer turns null when the page is deleted, which must happen after the answer and
        // not before.
        QPointer<PicturesFileDialog> page = qobject_cast<PicturesFileDialog *>(poller.tabPage(path));
        QVERIFY(page);

        bool ran = false;
        // Set up before accept(), which does not return while the upload waits. The timer fires in
        // the event loop that runs in the meantime, and so acts in the middle of the upload.
        QTimer::singleShot(0, [&] {
            ran = true;
            QVERIFY(page && page->isUploading());
            if (meanwhile == "remove") {
                QFile::remove(path);
            } else if (meanwhile == "change") {
                touch(path, "a longer picture");
            } else {
                // Adds the name to the shared list the way another workstation leaves it there,
                // without touching the file itself.
                QFile list(folder + "/.zxpproc");
                QVERIFY(list.open(QIODevice::Append));
                list.write("busy.dcm\n");
            }
            poller.poll();
            // The path has lost its tab or has a fresh page; in no case may the tab still lead to
            // the busy one.
            QVERIFY(poller.tabPage(path) != page.data());
            QCOMPARE(bool(poller.tabPage(path)), newTab);
            // A round of the event loop under the upload: the page is still there.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(page);
            // Ends the one waiting request without an answer. This makes the upload fail and lets
            // accept() return below.
            QCOMPARE(Socket::instance()->expireWaiting(Data::ImageType).size(), 1);
        });
        page->accept();
        // The checks inside the timer count only if it ran; without this line a page that returned
        // at once would pass unnoticed.
        QVERIFY(ran);
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Failide üleslaadimine ebaõnnestus"));
        // Once accept() is done with it, the page may be deleted, and it has to be, since no tab
        // owns it any more.
        QTRY_VERIFY(!page);
        QCOMPARE(poller.tabWidget()->count(), newTab ? 1 : 0);
    }

    // A picture a poller's page saved joins its patient's open strip at once, with its count, as
    // the answer to the save arrives; another patient's strip stays as it was.
    void savedPictureJoinsTheOpenStrip()
    {
        RestoreSocket restore{m_socket.get()};
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        PicturesWidget strip;
        PicturesWidget other;
        // Each strip loads its own patient and is waited for, so that the counts taken below are
        // complete before the picture is added.
        for (const auto &[shown, patient] : {std::pair<PicturesWidget *, uint>{&strip, 1u}, {&other, 2u}}) {
            shown->setParameter(QStringLiteral("patientId"), patient);
            // Connected before the request goes out, and checked for an early arrival before
            // waiting, since wait() would want another signal.
            QSignalSpy received(shown->model(), &ImageModel::imagesReceived);
            shown->sendRequest();
            QVERIFY(!received.isEmpty() || received.wait(20000));
        }
        const int before = strip.model()->rowCount();
        const int otherBefore = other.model()->rowCount();
        QCOMPARE(strip.typeBox()->itemText(0), QStringLiteral("Kõik (%1)").arg(before));

        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        const QString path = folder + "/panoraam.pano";
        XRayPoller poller(folder, 1000, 1, 0, 0, {});
        poller.poll();
        // A real picture here, in a file with the extension of a panorama, as it is to be stored
        // and shown in a strip.
        savePng(path, Qt::darkGray);
        poller.poll();
        auto *page = qobject_cast<PicturesFileDialog *>(poller.tabPage(path));
        QVERIFY(page);
        page->accept();
        QCOMPARE(f.notifier.boxes.size(), 0);
        // Neither strip is asked to reload. The new row has to come from the save itself, and may
        // come shortly after accept() has returned.
        QTRY_COMPARE(strip.model()->rowCount(), before + 1);
        QCOMPARE(strip.typeBox()->itemText(0), QStringLiteral("Kõik (%1)").arg(before + 1));
        QCOMPARE(other.model()->rowCount(), otherBefore);
    }

    // Two workstations as two processes on one folder: 200 pictures dropped one by one while both
    // poll, each taken by the workstation whose lock it got first, while the other tries to send
    // what it sees too. Every picture to send reaches the stand-in once, none dismissed does, and
    // one more poll leaves neither workstation a tab.
    void twoProcessesTakeEachPictureOnce()
    {
        RestoreSocket restore{m_socket.get()};
        PatientsFixture f(true);
        f.link->server->run([](DevServer &server, Store &) { installImages(server); });
        f.link->addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"));
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        // An interval of 2 makes the poller scan nearly all the time, which gives the two
        // processes many chances to meet over one file.
        XRayPoller here(folder, 2, 1, 0, 0, {});
        // Polled while the folder is empty, so that pictures dropped later count as new.
        here.poll();

        QProcess peer;
        // The other process talks to the test over its standard output; its error output goes
        // straight to the test's own, where it can be read after a failure.
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QStringLiteral(ZUVELO_XRAYPEER_PROGRAM),
                   {folder, QString::number(f.link->server->port()), DevServerThread::caFile(), "kati", "zuvelo"});
        // Collects all that was said so far, so a line that arrived during an earlier wait is
        // still found by a later one.
        QByteArray said;
        // Waits for a line with the given start and returns what follows it: "tabs 0" gives "0". A
        // line counts only when its newline has come, so half of a name is never taken for a whole
        // one. The result stays null when the time runs out or the process ends.
        auto waitForLine = [&](const QByteArray &start) {
            QByteArray line;
            LinkFixture::waitFor([&] {
                said += peer.readAllStandardOutput();
                for (const QByteArray &candidate : said.split('\n'))
                    if (candidate.startsWith(start) && said.contains(candidate + '\n'))
                        line = candidate.mid(start.size());
                return !line.isNull() || peer.state() == QProcess::NotRunning;
            }, 60000);
            return line;
        };
        const QString theirs = QString::fromLocal8Bit(waitForLine("ready "));
        QVERIFY2(!theirs.isEmpty(), "the other workstation signed in and polls");
        // With equal tokens the two processes would take each other's locks for their own and the
        // test would be pointless.
        QVERIFY(theirs != XRayPoller::ownerToken());

        PictureTaker taker(here, XRayPoller::ownerToken());
        // The turns come from a timer on the same event loop as the poller, so here sending and
        // polling alternate and never run at once.
        QTimer turns;
        connect(&turns, &QTimer::timeout, [&] { taker.takeTurn(); });
        turns.start(1);
        here.startPolling();

        const int count = 200;
        QStringList order;
        QStringList toSend;
        QStringList toDismiss;
        // Every third is to be dismissed: number 0 is "send000.dcm", number 2 "dismiss002.dcm". Of
        // the 200 this makes 134 to send and 66 to dismiss, and the name tells in the results what
        // should have happened.
        for (int i = 0; i < count; ++i) {
            order << QStringLiteral("%1%2.dcm").arg(i % 3 == 2 ? "dismiss" : "send").arg(i, 3, 10, QLatin1Char('0'));
            (i % 3 == 2 ? toDismiss : toSend) << order.last();
        }
        // The imaging program saves under a hidden name and renames: a poller sees whole files.
        // The next file comes once a workstation holds the last one, so that both race for each.
        std::atomic<bool> dropped{false};
        // Shared by the two threads, hence atomic. It lets the test end the dropper's waiting loop
        // early.
        std::atomic<bool> stop{false};
        // Drops the files from a thread of its own, so that its waiting does not hold up the
        // timers of this workstation. When a step fails it returns with "dropped" still false, and
        // the test reports that.
        QThread *dropper = QThread::create([&] {
            for (const QString &name : order) {
                const QString hidden = folder + "/.saving";
                QFile file(hidden);
                if (!file.open(QIODevice::WriteOnly) || file.write("picture " + name.toLatin1()) <= 0)
                    return;
                file.close();
                if (!QFile::rename(hidden, folder + "/" + name))
                    return;
                QElapsedTimer waited;
                waited.start();
                // The lock alone is not enough to look for: a quick workstation may have taken the
                // picture, finished it and deleted the lock already. In that case its name is in
                // the list.
                while (!QFileInfo::exists(folder + "/" + name + ".zxplock") && !processedLines(folder).contains(name)) {
                    if (stop || waited.elapsed() > 30000)
                        return;
                    QThread::yieldCurrentThread();
                }
            }
            dropped = true;
        });
        // Ends the thread on every way out of the test, a failed check included. The thread uses
        // the test's local variables, so it must be over before they go, and a QThread may not be
        // deleted while running: first stop, then wait, then delete.
        struct EndDropper
        {
            QThread *thread;
            std::atomic<bool> &stop;
            ~EndDropper()
            {
                stop = true;
                thread->wait();
                delete thread;
            }
        } endDropper{dropper, stop};
        dropper->start();
        QVERIFY(LinkFixture::waitFor([&] { return dropper->isFinished(); }, 120000));
        // A finished thread is not enough, as it also finishes when it gives up.
        QVERIFY2(dropped, "every picture was taken into a tab");
        QStringList waiting;
        // Rebuilds the list of open pictures at each look, so that on failure the message names
        // what is missing and who holds it. It also ends when the other process has died, since
        // its share would never come.
        const bool processedAll = LinkFixture::waitFor([&] {
            const QStringList lines = processedLines(folder);
            waiting.clear();
            for (const QString &name : order)
                if (!lines.contains(name))
                    waiting << name + " held by " + PictureTaker::holder(folder + "/" + name);
            return waiting.isEmpty() || peer.state() == QProcess::NotRunning;
        }, 60000);
        // Checked before the result: if the other process ended, its exit status says more than
        // the list of pictures left over.
        QVERIFY2(peer.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the other workstation ended: %1 %2").arg(peer.exitStatus()).arg(peer.exitCode())));
        QVERIFY2(processedAll, qPrintable(waiting.join(", ")));

        // The timers are stopped first, so that the empty tab list is the result of one more poll
        // and not of several.
        turns.stop();
        here.stopPolling();
        here.poll();
        QCOMPARE(here.tabPaths(), QStringList());
        // Asks the other process for its last poll and its report; its answer begins with the
        // number of tabs it has left.
        peer.write("finish\n");
        QCOMPARE(waitForLine("tabs "), QByteArray("0"));
        // The names in a report are separated by spaces, which works because none of the names
        // made above contains one.
        auto names = [](const QByteArray &line) {
            QStringList list = QString::fromLocal8Bit(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return QSet<QString>(list.begin(), list.end());
        };
        const QSet<QString> theySent = names(waitForLine("sent "));
        const QSet<QString> theyDismissed = names(waitForLine("dismissed "));
        const int theyTried = waitForLine("tried ").toInt();
        // The exit code means something only after the process has ended.
        QVERIFY(LinkFixture::waitFor([&] { return peer.state() == QProcess::NotRunning; }));
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 0);

        const QSet<QString> weSent(taker.sent.begin(), taker.sent.end());
        const QSet<QString> weDismissed(taker.dismissed.begin(), taker.dismissed.end());
        // Printed ahead of the checks, so that the shares of both sides are in the log also when
        // one of them fails.
        qInfo("here sent %d dismissed %d tried %d; there sent %d dismissed %d tried %d; both dismissed %d",
              int(weSent.size()), int(weDismissed.size()), taker.tried, int(theySent.size()), int(theyDismissed.size()),
              theyTried, int((weDismissed & theyDismissed).size()));
        // Equal sizes of list and set mean that this workstation sent no picture twice.
        QCOMPARE(taker.sent.size(), weSent.size());
        QVERIFY2(!weSent.intersects(theySent), qPrintable(QStringList((weSent & theySent).values()).join(' ')));
        // No name in common and the union equal to the whole list: together this says that each
        // picture was sent by exactly one side. The same pair of checks follows for the dismissed
        // ones.
        QCOMPARE(weSent + theySent, QSet<QString>(toSend.begin(), toSend.end()));
        QVERIFY2(!weDismissed.intersects(theyDismissed),
                 qPrintable(QStringList((weDismissed & theyDismissed).values()).join(' ')));
        QCOMPARE(weDismissed + theyDismissed, QSet<QString>(toDismiss.begin(), toDismiss.end()));
        // Both took pictures, and pages of the other's were tried.
        QVERIFY(!weSent.isEmpty() && !theySent.isEmpty());
        QVERIFY(taker.tried + theyTried > 0);

        QMap<QString, int> received;
        f.link->server->run([&](DevServer &server, Store &) {
            for (const Data::Image &image : ImageBank::of(server)->imagesOf(1))
                ++received[QString::fromUtf8(image.param("fName"))];
        });
        for (const QString &name : toSend)
            QVERIFY2(received.value(name) == 1,
                     qPrintable(QStringLiteral("%1 reached the stand-in %2 times").arg(name).arg(received.value(name))));
        // Dismissed pictures must not have arrived at all, not even by a try that was refused
        // afterwards.
        for (const QString &name : toDismiss)
            QVERIFY2(!received.contains(name), qPrintable(name));
    }

    void volumeFolderOpensTheUpload()
    {
        RecordingNotifier notifier;
        PicturesSession session;
        session.hasImageBankAccount = [](quint32) { return true; };
        PicturesSession::install(session);
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        // Another workstation watches the folder too.
        XRayPoller there(folder, 1000, 0, 0, 0, {});
        there.setOwnerToken(OtherToken);
        // The folder has to be made after the first poll of both: a "VOL_" folder present at the
        // first scan would not get a tab.
        poller.poll();
        there.poll();
        QDir(folder).mkdir("VOL_20261217");
        // In small letters the name is no volume folder, so one tab is expected below and not two.
        QDir(folder).mkdir("vol_lower");
        poller.poll();
        there.poll();
        const QString volume = folder + "/VOL_20261217";
        QCOMPARE(poller.tabPaths(), QStringList{volume});
        QVERIFY(poller.tabWidget()->tabText(0).startsWith("VOL_20261217 "));
        QVERIFY(poller.tabWidget()->tabText(0).endsWith(" [dir]"));
        auto *open = poller.tabPage(volume)->findChild<QPushButton *>("open3d");
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Ava 3D uuringu aken"));
        // The upload windows are top-level windows and not children of the tab's page, so they are
        // looked for among all windows of the application.
        auto windows = [] {
            QList<Dicom3DSubmissionDialog *> found;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<Dicom3DSubmissionDialog *>(widget))
                    found << window;
            return found;
        };
        open->click();
        QCOMPARE(windows().size(), 1);
        Dicom3DSubmissionDialog *mine = windows().first();
        // A second click brings the same window forward.
        open->click();
        QCOMPARE(windows(), QList<Dicom3DSubmissionDialog *>{mine});
        there.tabPage(volume)->findChild<QPushButton *>("open3d")->click();
        QCOMPARE(windows().size(), 2);
        // The order of topLevelWidgets() is not fixed, so the second window is found as the one
        // that is not the first.
        Dicom3DSubmissionDialog *theirs = windows().at(windows().first() == mine ? 1 : 0);

        // A failed study changes nothing; a submitted one is processed and its tab closes.
        emit mine->sessionFinished(false);
        QCOMPARE(poller.tabPaths(), QStringList{volume});
        emit mine->sessionFinished(true);
        QCOMPARE(poller.tabWidget()->count(), 0);
        // Written as soon as the signal comes, which is what lets the other workstation's window
        // notice it without a poll of its own.
        QCOMPARE(processedLines(folder), QStringList{"VOL_20261217"});
        // The other workstation's window refuses a second session before making one.
        QSignalSpy created(theirs, &Dicom3DSubmissionDialog::sessionCreated);
        theirs->form()->btn_submit->click();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text, QStringLiteral("See 3D uuring on juba edastatud."));
        QVERIFY(theirs->form()->btn_submit->isVisible() || !theirs->isVisible());
        QCOMPARE(created.size(), 0);
        there.poll();
        // The refusal leaves the tab alone; it is the workstation's own poll that drops it.
        QCOMPARE(there.tabWidget()->count(), 0);
        mine->close();
        theirs->close();
        // Closing leads to deletion a little later. The windows have to be gone before the two
        // pollers that opened them are destroyed.
        QTRY_VERIFY(windows().isEmpty());
        // The session holds for the whole process, so the account set above is taken back for the
        // tests that follow.
        PicturesSession::install(PicturesSession());
    }

    void previews_data()
    {
        QTest::addColumn<QStringList>("folders"); // subfolders of the store that hold a "t.png"
        QTest::addColumn<QStringList>("empty");   // subfolders without one
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << QStringList() << QString();
        // Folder 7 has the higher number but no "t.png", so the search has to go on to folder 2.
        QTest::newRow("highest existing wins") << QStringList{"2@img.dcm"} << QStringList{"7@img.dcm"} << "2@img.dcm";
        // Numbers are compared as numbers: as text "2" would come after "11" and win.
        QTest::newRow("higher number") << QStringList{"2@img.dcm", "11@img.dcm"} << QStringList() << "11@img.dcm";
        QTest::newRow("case-insensitive") << QStringList{"3@IMG.DCM"} << QStringList() << "3@IMG.DCM";
        // "x" is not a number and its picture is passed over even though it exists, while 0 is a
        // valid number.
        QTest::newRow("not a number, then 0") << QStringList{"x@img.dcm", "0@img.dcm"} << QStringList() << "0@img.dcm";
        QTest::newRow("other file") << QStringList{"5@other.dcm"} << QStringList() << QString();
    }
    void previews()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, empty);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        const QString store = folder + "/.csi_data/.version_4.4/";
        for (const QString &name : folders)
            savePng(store + name + "/t.png", Qt::red);
        for (const QString &name : empty)
            QDir().mkpath(store + name);
        // Without a match the path is empty, which loadThumbnailForFile() answers with the
        // placeholder.
        QCOMPARE(XRayPoller::thumbnailPathFor(folder + "/img.dcm", folder),
                 expected.isEmpty() ? QString() : store + expected + "/t.png");
    }

    void placeholderAndLatePreview()
    {
        const QImage placeholder = XRayPoller::loadThumbnailForFile(QString());
        QCOMPARE(placeholder.size(), QSize(290, 150));
        QCOMPARE(placeholder.pixelColor(2, 2), QColor(Qt::darkGray));
        int white = 0;
        // Counts light pixels along row 75, the middle of the 150 high placeholder. More than five
        // means that a text is there, whatever font the machine has.
        for (int x = 0; x < 290; ++x)
            white += placeholder.pixelColor(x, 75).lightness() > 200 ? 1 : 0;
        QVERIFY2(white > 5, "the text \"Eelvaade puudub\" is drawn in the middle");
        // A path that leads nowhere gives the same grey picture as an empty one, so a preview
        // deleted in the meantime does no harm.
        QCOMPARE(XRayPoller::loadThumbnailForFile("/nonexistent/t.png").pixelColor(2, 2), QColor(Qt::darkGray));

        QTemporaryDir dir;
        const QString folder = folderOf(dir);
        XRayPoller poller(folder, 1000, 0, 0, 0, {});
        poller.poll();
        touch(folder + "/late.dcm");
        poller.poll();
        // Looks at the middle of the icon, wherever that falls, because QIcon may return a pixmap
        // smaller than the size asked for.
        auto iconColour = [&] {
            const QImage icon = poller.tabWidget()->tabIcon(0).pixmap(290, 150).toImage();
            return icon.pixelColor(icon.width() / 2, icon.height() / 2);
        };
        QCOMPARE(iconColour(), QColor(Qt::darkGray));
        // The preview comes after the tab. The next poll has to put it in place of the
        // placeholder, though the picture itself has not changed.
        savePng(folder + "/.csi_data/.version_4.4/1@late.dcm/t.png", Qt::blue);
        poller.poll();
        QCOMPARE(iconColour(), QColor(Qt::blue));
        // A second preview with a higher number, 4 after 1, has to replace the one already shown.
        savePng(folder + "/.csi_data/.version_4.4/4@late.dcm/t.png", Qt::green);
        poller.poll();
        QCOMPARE(iconColour(), QColor(Qt::green));
    }

    void tabGeometry()
    {
        PreviewTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("a.dcm"));
        tabs.addTab(new QWidget, QStringLiteral("b.dcm"));
        // The tab must be large enough for the 290 x 150 preview: 300 x 185 leaves 10 in width and
        // 35 in height for margins and the name.
        QCOMPARE(tabs.tabBar()->tabRect(1).size(), QSize(300, 185));
    }

    void managerPanel()
    {
        {
            // A block of its own, so that the Settings object is gone and its value handed over
            // before the panel is made.
            Settings settings;
            settings.setValue("Kodak/Poller", true);
        }
        {
            // The host's values are guarded by its mutex, and the block releases it before the
            // panel can ask for them.
            QMutexLocker lock(&m_host->mutex);
            m_host->serverValues.insert("Image/kodakPoller", true);
        }
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *container = new QWidget(&window);
        new QVBoxLayout(container);
        outer->addWidget(container);
        // The first call makes the panel in the given container; a call without one returns the
        // same panel, as the next line shows.
        XRayPollerManagerWidget *manager = XRayPollerManagerWidget::instance(container);
        QCOMPARE(XRayPollerManagerWidget::instance(), manager);
        window.show();
        // With no poller there is nothing to show, so the container stays hidden although the
        // window around it is shown.
        QVERIFY(container->isHidden());

        QTemporaryDir dir;
        auto *poller = new XRayPoller(folderOf(dir), 1000, 0, 0, 0, {}, manager);
        QVERIFY(manager->addPoller(poller));
        QVERIFY(!container->isHidden());
        QCOMPARE(container->maximumWidth(), 200);
        // The panel changes the layout around its container as well: it gets a stretch of 1 now
        // and 0 again when the last poller has gone.
        QCOMPARE(outer->stretch(0), 1);
        // A second poller on the same folder is refused, and addPoller() also sees to its
        // deletion, so the caller must not delete it or use it again.
        QPointer<XRayPoller> second = new XRayPoller(folderOf(dir), 1000, 0, 0, 0, {}, manager);
        QVERIFY(!manager->addPoller(second));
        QTRY_VERIFY(!second);
        QCOMPARE(manager->pollers().size(), 1);
        // The refused poller must not leave its row behind.
        QCOMPARE(manager->findChildren<XRayPollerWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

        XRayPollerWidget *row = poller->pollerWidget();
        QCOMPARE(row->parentWidget(), manager);
        for (int i = 0; i < 3; ++i)
            row->notifyNewImage();
        // Three new pictures add up in one badge, and the row blinks until somebody looks.
        QCOMPARE(row->badge()->text(), QStringLiteral("3"));
        QVERIFY(row->badge()->isVisibleTo(row));
        QVERIFY(row->isBlinking());
        row->openButton()->click();
        // Opening the poller's window counts as having seen the pictures: the counter goes to 0
        // and the badge disappears.
        QCOMPARE(row->count(), 0);
        QVERIFY(!row->badge()->isVisibleTo(row));
        QVERIFY(poller->isVisible());
        row->notifyNewImage();
        // Counting starts again from 1, not from the 3 of before.
        QCOMPARE(row->badge()->text(), QStringLiteral("1"));

        QPointer<XRayPoller> gone = poller;
        row->stopButton()->click();
        QTRY_VERIFY(!gone);
        QVERIFY(manager->pollers().isEmpty());
        QVERIFY(container->isHidden());
        // A maximum size of nothing and a stretch of 0 make sure that the empty panel takes no
        // room from its neighbours.
        QCOMPARE(container->maximumSize(), QSize(0, 0));
        QCOMPARE(outer->stretch(0), 0);
    }

    void pollingEnabled_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("firm");
        // The four rows are all combinations of the two switches. Polling is on just in this first
        // one, so neither the workstation's setting nor the firm's can turn it on alone.
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
        QTest::newRow("only local") << true << false;
        QTest::newRow("only firm") << false << true;
    }
    void pollingEnabled()
    {
        QFETCH(bool, local);
        QFETCH(bool, firm);
        Settings().setValue("Kodak/Poller", local);
        {
            // Both values are written in each row, so what managerPanel() or an earlier row left
            // behind has no effect.
            QMutexLocker lock(&m_host->mutex);
            m_host->serverValues.insert("Image/kodakPoller", firm);
        }
        QCOMPARE(XRayPollerManagerWidget::isPollingEnabled(), local && firm);
    }
};

} // namespace

QTEST_MAIN(TestXRayPoller)
#include "tst_xraypoller.moc"
