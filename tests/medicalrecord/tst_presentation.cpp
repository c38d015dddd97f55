// Clinical documents shown through their own style sheets, fetched from the stand-in over https:
// what is fetched, where it is stored, what the transformation may not do, and what opens.

#include "client/src/medicalrecord/xmlpresenter.h"
#include "client/src/medicalrecord/xmltransformer.h"
#include "tests/medicalrecord/presentationfixture.h"

#include <QTemporaryFile>
#include <QSettings>
#include <QSslConfiguration>
#include <QtTest>

using namespace Zuvelo;

namespace {

// Presents documents through XmlPresenter against a local https sheet server and checks what was
// requested, what was written to disk and what was opened or reported. present() returns before
// the work is done, so the tests wait on the fixture's lists of opened addresses and errors, and
// look at files and hit counts only after that. Each presenter is a child of a plain QObject
// standing in for the dialog, and deleting that object ends the presentation and removes its HTML
// files. This helper lists the folders named in braces under the presenter's temporary folder,
// which must all be gone once a presentation ends, whether it succeeded, failed or was abandoned.
QStringList workFolders()
{
    return QDir(XmlPresenter::temporaryFolder()).entryList({QStringLiteral("{*}")}, QDir::Dirs);
}

} // namespace

// The expected counts start from empty lists of opened addresses and errors, so each test, and
// each data row, creates its own PresentationFixture before presenting anything.
class TestMedicalRecordPresentation : public QObject
{
    Q_OBJECT

private slots:
    // The address is taken from the first xml-stylesheet instruction, wherever href stands among
    // its attributes. An empty result means that there is no usable sheet, which is also the
    // answer for another target or for an address that itself holds an equals sign.
    void stylesheetUrl_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("url");
        QTest::newRow("type first, quoted") << QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"https://h/x/cda.xsl\"?><a/>")
                                            << QStringLiteral("https://h/x/cda.xsl");
        QTest::newRow("first instruction counts")
            << QByteArray("<?xml-stylesheet href=\"https://h/1.xsl\"?><?xml-stylesheet href=\"https://h/2.xsl\"?><a/>")
            << QStringLiteral("https://h/1.xsl");
        QTest::newRow("other target") << QByteArray("<?other href=\"https://h/x.xsl\"?><a/>") << QString();
        QTest::newRow("none") << QByteArray("<a/>") << QString();
        QTest::newRow("equals sign in the address") << QByteArray("<?xml-stylesheet href=\"https://h/x.xsl?a=b\"?><a/>")
                                                    << QString();
    }

    void stylesheetUrl()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, url);
        QCOMPARE(XmlTransformer::getStylesheetUrl(xml), url);
    }

    void presentsThroughTheStandInSheet()
    {
        PresentationFixture fixture;
        QVERIFY(!XmlPresenter::temporaryFolder().isEmpty());
        // The pages written here hold patient data, so the masked read bits of group and others
        // must both be clear.
        QCOMPARE(QFile::permissions(XmlPresenter::temporaryFolder()) & (QFile::ReadGroup | QFile::ReadOther), 0);
        // Made on the heap so that the test can choose the moment of deletion and look at the
        // files straight afterwards.
        auto *dialog = new QObject;
        auto *presenter = new XmlPresenter(dialog);
        presenter->present(PresentationFixture::document(fixture.url(QStringLiteral("/xsl/cda.xsl"))));
        // Download and transformation go on while the event loop runs, which this macro keeps
        // turning for up to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::opened().size(), 1, 15000);
        QVERIFY(PresentationFixture::errors().isEmpty());

        const QString path = PresentationFixture::opened().first().toLocalFile();
        const QFileInfo file(path);
        // The page lies directly in the temporary folder and not in a work folder, so it outlives
        // the removal of the latter while the viewer still needs it.
        QCOMPARE(file.absolutePath(), QFileInfo(XmlPresenter::temporaryFolder()).absoluteFilePath());
        // The name is 13 digits, six further characters and ".html", for example
        // "1234567890123AbCdEf.html".
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{13}[^/]{6}\\.html$")).match(file.fileName()).hasMatch(),
                 qPrintable(file.fileName()));
        QFile html(path);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        html.close();
        QVERIFY2(page.contains(QStringLiteral("<h1>Saatekiri</h1>")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Kati Karu (48506150125)"))); // from the subfolder include
        QVERIFY(page.contains(QStringLiteral("<p class=\"text\">Hambavalu</p>")));
        // The main sheet and the one it includes from a subfolder are each requested exactly once
        // for one presentation.
        QCOMPARE(fixture.server.hits().value(QStringLiteral("/xsl/cda.xsl")), 1);
        QCOMPARE(fixture.server.hits().value(QStringLiteral("/xsl/parts/patient.xsl")), 1);
        // The work folder may go slightly later than the page opens, hence the wait instead of a
        // plain check.
        QTRY_VERIFY(workFolders().isEmpty());

        // A second presentation makes a second file; both go with the dialog.
        presenter->present(PresentationFixture::document(fixture.url(QStringLiteral("/xsl/cda.xsl")), QStringLiteral("Teine")));
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::opened().size(), 2, 15000);
        const QString second = PresentationFixture::opened().last().toLocalFile();
        QVERIFY(second != path);
        QVERIFY(QFile::exists(path) && QFile::exists(second));
        // The presenter goes with its parent, and its files must be gone by the time delete
        // returns: there is no waiting here.
        delete dialog;
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(second));
    }

    // The demo's style sheets come from its own stand-in, whose certificate only the installation's
    // authority (the machine setting of the link's CA) vouches for: without it the fetch is refused.
    void theInstallationsAuthorityVouchesForItsSheetHost()
    {
        PresentationFixture fixture;
        // A second sheet server: a failed handshake is not tried again on the same address.
        StylesheetServer trusted;
        const QDir certificates(DevServerThread::certificateFolder());
        QVERIFY(trusted.loadCertificate(certificates.filePath(QStringLiteral("server.crt")),
                                        certificates.filePath(QStringLiteral("server.key"))));
        // Port 0 lets the system pick a free port, which is read back through serverPort() when
        // the address is built.
        QVERIFY(trusted.listen(QHostAddress::LocalHost, 0));
        // The default configuration is shared by the whole process, so it is kept here and put
        // back at the end; later tests would otherwise run with the system's authorities alone.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration systemOnly = before;
        systemOnly.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(systemOnly);
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quorvalent"), QStringLiteral("Zuvelo_ZUVELO"));
        // The setting must be absent, and the removal written out by sync(), before present() is
        // called, or the first fetch could succeed through the authority it names.
        machine.remove(QStringLiteral("Server/caFile"));
        machine.sync();
        auto *dialog = new QObject;
        auto *presenter = new XmlPresenter(dialog);
        presenter->present(PresentationFixture::document(fixture.url(QStringLiteral("/xsl/cda.xsl"))));
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::errors().size(), 1, 15000);
        QVERIFY(PresentationFixture::opened().isEmpty());

        machine.setValue(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        machine.sync();
        const QString url = QStringLiteral("https://localhost:%1/xsl/cda.xsl").arg(trusted.serverPort());
        presenter->present(PresentationFixture::document(url));
        // The error from the first attempt stays in the list, so a sum of 2 means that the second
        // attempt has ended either way. The next line then tells success from failure: one opened
        // page and the one old error.
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::opened().size() + PresentationFixture::errors().size(), 2, 15000);
        QCOMPARE(PresentationFixture::opened().size(), 1);
        machine.remove(QStringLiteral("Server/caFile"));
        QSslConfiguration::setDefaultConfiguration(before);
        delete dialog;
    }

    // href is a small notation resolved by the test: a plain path becomes an https address on the
    // fixture's server, "http:" and "bare:" prefixes are handled apart, and a null string gives a
    // document without a sheet. The reason must match the Estonian wording of the details.
    void refusedPresentations_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<QString>("reason");   // part of the details
        QTest::addColumn<QStringList>("fetched"); // paths asked for once each
        QTest::addColumn<QStringList>("notFetched");

        const QString https = QStringLiteral("https");
        // Each of the two sheets is fetched once and then the cycle is reported, so a sheet
        // already fetched is not requested again.
        QTest::newRow("include cycle") << QStringLiteral("/xsl/cycle.xsl") << QStringLiteral("localhost")
                                       << QStringLiteral("Stiililehte ei õnnestunud lugeda")
                                       << QStringList{QStringLiteral("/xsl/cycle.xsl"), QStringLiteral("/xsl/cycle-b.xsl")}
                                       << QStringList();
        QTest::newRow("../ include") << QStringLiteral("/xsl/escape.xsl") << QStringLiteral("localhost")
                                     << QStringLiteral("Stiililehte ei õnnestunud lugeda")
                                     << QStringList{QStringLiteral("/xsl/escape.xsl")}
                                     << QStringList{QStringLiteral("/outside.xsl")};
        // The sheet itself downloads normally; the refusal comes when it is applied. The test also
        // checks that written.html does not appear in the temporary folder.
        QTest::newRow("exsl:document write") << QStringLiteral("/xsl/write.xsl") << QStringLiteral("localhost")
                                             << QStringLiteral("rakendamine ebaõnnestus")
                                             << QStringList{QStringLiteral("/xsl/write.xsl")} << QStringList();
        QTest::newRow("local document() read") << QStringLiteral("/xsl/read.xsl") << QStringLiteral("localhost")
                                               << QStringLiteral("rakendamine ebaõnnestus")
                                               << QStringList{QStringLiteral("/xsl/read.xsl")} << QStringList();
        // Refused on the scheme alone, before any request: the server must count no hit for the
        // path.
        QTest::newRow("http") << QStringLiteral("http:/xsl/cda.xsl") << QStringLiteral("localhost")
                              << QStringLiteral("pole https-aadress") << QStringList()
                              << QStringList{QStringLiteral("/xsl/cda.xsl")};
        // The allowed hosts are a comma-separated list. The sheet's host, localhost, is not in it,
        // so nothing is fetched.
        QTest::newRow("unlisted host") << QStringLiteral("/xsl/cda.xsl") << QStringLiteral("example.ee, other")
                                       << QStringLiteral("pole lubatud: localhost") << QStringList()
                                       << QStringList{QStringLiteral("/xsl/cda.xsl")};
        QTest::newRow("no instruction") << QString() << QStringLiteral("localhost")
                                        << QStringLiteral("pole stiililehe viidet") << QStringList() << QStringList();
        QTest::newRow("bare file name") << QStringLiteral("bare:cda.xsl") << QStringLiteral("localhost")
                                        << QStringLiteral("pole https-aadress") << QStringList() << QStringList();
        // The sheet served is 6 MB, over the limit of 5 MB that the message names. Both path lists
        // are empty, so this row does not check the number of requests.
        QTest::newRow("oversized sheet") << QStringLiteral("/xsl/big.xsl") << QStringLiteral("localhost")
                                         << QStringLiteral("üle 5 MB") << QStringList() << QStringList();
        QTest::newRow("missing sheet") << QStringLiteral("/xsl/missing.xsl") << QStringLiteral("localhost")
                                       << QStringLiteral("allalaadimine ebaõnnestus") << QStringList() << QStringList();
    }

    void refusedPresentations()
    {
        QFETCH(QString, href);
        QFETCH(QString, hosts);
        QFETCH(QString, reason);
        QFETCH(QStringList, fetched);
        QFETCH(QStringList, notFetched);

        PresentationFixture fixture;
        fixture.setHosts(hosts);
        // Put on the server for every row, though only the oversized one refers to it: 6 * 1024 *
        // 1024 is 6,291,456 bytes.
        fixture.server.setFile(QStringLiteral("/xsl/big.xsl"), QByteArray(6 * 1024 * 1024, ' '));
        const QString root = XmlPresenter::temporaryFolder();
        // Written into the presenter's own temporary folder before present() is called, so that it
        // exists while a sheet is being applied.
        QFile secret(QDir(root).filePath(QStringLiteral("zuvelo-secret.xml")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("<secret>SALAJANE</secret>");
        secret.close();

        // Both prefixes are five characters long, so mid(5) leaves the rest: "bare:cda.xsl"
        // becomes "cda.xsl", with no scheme or host. The last branch tests for null, not empty, so
        // the row without an instruction keeps its null address.
        QString address = href;
        if (href.startsWith(QLatin1String("http:")))
            address = fixture.url(href.mid(5), QStringLiteral("http"));
        else if (href.startsWith(QLatin1String("bare:")))
            address = href.mid(5);
        else if (!href.isNull())
            address = fixture.url(href);

        // Declared after the fixture, so it is destroyed first, and the presenter with it, while
        // the server still exists.
        QObject dialog;
        auto *presenter = new XmlPresenter(&dialog);
        presenter->present(PresentationFixture::document(address));
        QTRY_COMPARE_WITH_TIMEOUT(PresentationFixture::errors().size(), 1, 15000);
        // Every refusal shows the user the same message; only the details tell the cause.
        QCOMPARE(PresentationFixture::errors().first().message, QStringLiteral("Dokumenti ei õnnestunud kuvada."));
        QVERIFY2(PresentationFixture::errors().first().details.contains(reason),
                 qPrintable(PresentationFixture::errors().first().details));
        QVERIFY(PresentationFixture::opened().isEmpty());
        for (const QString &path : fetched)
            QCOMPARE(fixture.server.hits().value(path), 1);
        // A path that was never requested has no entry, and value() then gives 0.
        for (const QString &path : notFetched)
            QCOMPARE(fixture.server.hits().value(path), 0);
        QVERIFY(!QFile::exists(QDir(root).filePath(QStringLiteral("written.html"))));
        QTRY_VERIFY(workFolders().isEmpty());
        // Checked while the dialog object still lives, so a leftover page cannot be hidden by the
        // clean-up that comes with its deletion.
        QVERIFY(QDir(root).entryList({QStringLiteral("*.html")}, QDir::Files).isEmpty());
        // The folder is used again by the next row, so the file must not stay behind.
        secret.remove();
    }

    void closingBeforeTheHtmlOpensNothing()
    {
        PresentationFixture fixture;
        auto *dialog = new QObject;
        auto *presenter = new XmlPresenter(dialog);
        presenter->present(PresentationFixture::document(fixture.url(QStringLiteral("/xsl/cda.xsl"))));
        // Deleted straight after present(), before control returns to the event loop, so the
        // presentation is cut off at its very start.
        delete dialog;
        QTRY_VERIFY(workFolders().isEmpty());
        // The order matters: first let work still running in the thread pool finish, then deliver
        // the events it queued, and only then check the lists. Checked earlier, a page opened late
        // would go unnoticed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(PresentationFixture::opened().isEmpty());
        QVERIFY(PresentationFixture::errors().isEmpty());
    }
};

QTEST_MAIN(TestMedicalRecordPresentation)
#include "tst_presentation.moc"
