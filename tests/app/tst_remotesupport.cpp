// The remote-support tool: the installed one found on the PATH, the download from the stand-in
// server with its digest, the reuse of an earlier download, and the vendor's page otherwise.

#include "tests/app/supporttesting.h"

#include "client/src/app/remotesupport.h"

#include <QDesktopServices>
#include <QLabel>

namespace {

// Checks where the remote-support tool comes from, in a sandbox: each test gets a temporary folder
// that PATH and TMPDIR point into, and a recorder takes the web and file links that would
// otherwise go to the desktop. Tests that need the server build a SupportLink and sign in before
// the tool asks for anything, and those that need an offer set the desk's bytes, digest and name
// before signing in. The outcome is then read from the files in the tool's folder, the requests
// the server counted and the links recorded.
class SupportUrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Keeps the order and any repeats, so comparing the whole list also proves that nothing else
    // was opened. init() empties it for each test.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this slot by the string "open", so a rename would still compile and
    // the links would no longer arrive.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestRemoteSupport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        m_path = qgetenv("PATH");
        // qgetenv() gives an empty array both for an unset and for an empty variable. The flag
        // tells them apart, so that cleanup() can unset TMPDIR instead of setting it to nothing.
        m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
        m_tmpDir = qgetenv("TMPDIR");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkpath(QStringLiteral("bin"));
        QDir(m_dir->path()).mkpath(QStringLiteral("tmp"));
        // On Unix, Qt takes its temporary path from TMPDIR, so what the tool stores there lands in
        // this test's folder and goes away with it.
        qputenv("TMPDIR", m_dir->filePath(QStringLiteral("tmp")).toLocal8Bit());
        // No remote-support tool installed.
        qputenv("PATH", m_dir->filePath(QStringLiteral("bin")).toLocal8Bit());
        m_urls.opened.clear();
    }

    // The next test's folder must not be made inside this one's, or removing this one leaves it behind.
    void cleanup()
    {
        qputenv("PATH", m_path);
        if (m_hadTmpDir)
            qputenv("TMPDIR", m_tmpDir);
        else
            qunsetenv("TMPDIR");
        m_dir.reset();
    }

    void installedToolOnThePathIsStarted()
    {
        const QString marker = m_dir->filePath(QStringLiteral("started"));
        QFile script(m_dir->filePath(QStringLiteral("bin/teamviewer")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // PATH holds only the test's bin folder, so the script gets by with an absolute
        // interpreter and the shell's built-in echo.
        script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toLocal8Bit());
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

        RemoteSupportTool tool;
        QCOMPARE(tool.findInstalled(), script.fileName());
        QVERIFY(tool.launch());
        // A true from launch() does not mean that the script has already run, so the marker file
        // is polled for.
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(m_urls.opened.isEmpty());
    }

    void downloadedToolIsChecked_data()
    {
        QTest::addColumn<QByteArray>("sha1");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("intact") << QByteArray() << QStringLiteral("TeamViewerQS.exe") << true;
        // Forty hex digits are a well-formed SHA-1, so this row fails on the comparison and not on
        // the length.
        QTest::newRow("wrong digest") << QByteArray(40, 'a') << QStringLiteral("TeamViewerQS.exe") << false;
        QTest::newRow("no name") << QByteArray() << QString() << false;
        // A name from outside never leaves the folder.
        QTest::newRow("path in the name") << QByteArray() << QStringLiteral("../../evil.exe") << true;
    }

    void downloadedToolIsChecked()
    {
        QFETCH(QByteArray, sha1);
        QFETCH(QString, name);
        QFETCH(bool, stored);
        SupportLink link;
        link.changeDesk([=](SupportDesk &desk) {
            desk.tool = "MZ tool bytes";
            desk.toolSha1 = sha1;
            desk.toolName = name;
            desk.toolTime = QDateTime::currentDateTime().addDays(-1);
        });
        QVERIFY(link.signIn());
        RemoteSupportTool tool;
        const QString location = tool.download();
        // An empty location is how download() reports a refusal, whether for a bad digest or a
        // missing name.
        QCOMPARE(!location.isEmpty(), stored);
        if (stored) {
            QCOMPARE(QFileInfo(location).absolutePath(), QFileInfo(RemoteSupportTool::folder()).absoluteFilePath());
            // For "../../evil.exe" only the last part, "evil.exe", may survive as the stored name.
            QCOMPARE(QFileInfo(location).fileName(), QFileInfo(name).fileName());
            QFile file(location);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("MZ tool bytes"));
            QVERIFY(file.permissions() & QFile::ExeOwner);
            // Other users may run the stored tool but not change it.
            QVERIFY(file.permissions() & QFile::ExeOther);
            QVERIFY(!(file.permissions() & QFile::WriteOther));
        }
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("evil.exe"))));
    }

    void wrongDigestOpensTheVendorPage()
    {
        SupportLink link;
        link.changeDesk([](SupportDesk &desk) {
            desk.tool = "MZ tool bytes";
            desk.toolSha1 = QByteArray(40, 'b');
        });
        QVERIFY(link.signIn());
        RemoteSupportTool tool;
        // launch() still returns true although the download is refused, because opening the
        // vendor's page counts as success.
        QVERIFY(tool.launch());
        QCOMPARE(m_urls.opened, QList<QUrl>{RemoteSupportTool::vendorPage()});
    }

    void earlierDownloadIsReusedWhileNotOlder()
    {
        SupportLink link;
        link.changeDesk([](SupportDesk &desk) { desk.tool = "MZ new tool"; });
        QVERIFY(link.signIn());
        QFile earlier(RemoteSupportTool::folder() + QStringLiteral("/TeamViewerQS.exe"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("MZ old tool");
        earlier.close();
        // The release times below are set around the file's own time stamp rather than the clock:
        // 60 seconds earlier lets the file be reused without a request, 60 seconds later makes
        // findInstalled() return nothing.
        const QDateTime written = QFileInfo(earlier).lastModified();

        RemoteSupportTool tool;
        tool.setFileName(QStringLiteral("TeamViewerQS.exe"));
        tool.setFileTime(written.addSecs(-60));
        QCOMPARE(tool.findInstalled(), QFileInfo(earlier).absoluteFilePath());
        QVERIFY(tool.launch());
        QCOMPARE(link.server->requests(Data::TeamViewerDownloadType).size(), 0);

        // Released after the file was written: fetched again.
        tool.setFileTime(written.addSecs(60));
        QVERIFY(tool.findInstalled().isEmpty());
        QVERIFY(!tool.download().isEmpty());
        QCOMPARE(link.server->requests(Data::TeamViewerDownloadType).size(), 1);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("MZ new tool"));
    }

    void dialogLooksInTheBackground()
    {
        SupportLink link;
        QVERIFY(link.signIn());
        // Nothing installed and nothing to fetch: the vendor's page, and the window closes.
        TeamViewerDialog dialog;
        dialog.show();
        // Read before the test runs the event loop again: the text must be there as soon as show()
        // returns, with the search still to come.
        QCOMPARE(dialog.status()->text(), QStringLiteral("Allalaadimine..."));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(m_urls.opened, QList<QUrl>{RemoteSupportTool::vendorPage()});
    }

    void noToolAndNoBrowserTellsWhatIsMissing()
    {
        SupportLink link;
        QVERIFY(link.signIn());
        // No handler for web pages and no desktop opener on the PATH.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        TeamViewerDialog dialog;
        dialog.show();
        QTRY_VERIFY(dialog.status()->text().contains(QStringLiteral("veebilehitsejat")));
        QVERIFY(dialog.status()->text().contains(RemoteSupportTool::vendorPage().toString()));
        // Unlike the case where the page opens, the window stays, so that the user can read the
        // address in it.
        QVERIFY(dialog.isVisible());
        // The handlers are installed once, in initTestCase(), so a test that takes one away has to
        // put it back for those that follow.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    QByteArray m_tmpDir;
    bool m_hadTmpDir = false;
    // Takes both the https and the file links, so one list shows their order across the two
    // schemes.
    SupportUrlRecorder m_urls;
};

QTEST_MAIN(TestRemoteSupport)
#include "tst_remotesupport.moc"
