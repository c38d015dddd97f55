// Presenting a 500 KB clinical document as a user does: the style sheet and its include fetched
// over https from the stand-in, checked, applied and written to the HTML file that opens, beside
// a bare libxslt transform of the same document with the same sheets read from disk, same run.

#include "bench/benchtiming.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/medicalrecord/xmlpresenter.h"
#include "devserver/stylesheets.h"
#include "tests/support/devserverthread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdio>
#include <functional>

namespace {

// Raised by the desktop opener, once for each document handed over to be opened.
int s_opened = 0;
// The loop of the pass under way, which lives on the stack of that pass; null between passes.
QEventLoop *s_waiting = nullptr;

// The address is a parameter because the server's port is known only once it listens.
QByteArray largeDocument(const QString &href)
{
    QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="%1"?>
<ClinicalDocument xmlns="urn:hl7-org:v3">
  <id root="1.3.6.1.4.1.28284.6.2.4.100" extension="1001"/>
  <title>Saatekiri e-konsultatsioonile</title>
  <recordTarget><patientRole>
    <id root="1.3.6.1.4.1.28284.6.2.2.1" extension="48506150125"/>
    <patient><name><given>Kati</given><family>Karu</family></name></patient>
  </patientRole></recordTarget>
)").arg(href).toUtf8();
    // Grows by whole components until 500,000 bytes of UTF-8 are reached; the root element is
    // closed afterwards, so the document stays well-formed.
    for (int i = 0; xml.size() < 500 * 1000; ++i)
        xml += QStringLiteral("<component><text>Visiit %1: hammas %2, kaaries, täidis, kontroll kuue kuu pärast.</text>"
                              "</component>\n")
                   .arg(i)
                   .arg(11 + i % 38)
                   .toUtf8();
    xml += "</ClinicalDocument>\n";
    return xml;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir machineSettings;
    // Sends the system-wide settings to a temporary folder, so the run leaves the machine's own
    // alone. It has to come before the QSettings object below, since a path set later does not
    // affect existing objects.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machineSettings.path());
    // The unnamed object is destroyed at the end of the statement, which writes the value out to
    // the file.
    QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quorvalent"), QStringLiteral("Zuvelo_ZUVELO"))
        .setValue(QStringLiteral("MedicalRecord/stylesheetHosts"), QStringLiteral("localhost"));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(DevServerThread::caFile());
    // Only connections set up after this take over the default, so the test certificate is added
    // before anything is fetched.
    QSslConfiguration::setDefaultConfiguration(ssl);

    StylesheetServer server;
    const QDir certificates(DevServerThread::certificateFolder());
    // Port 0 lets the system pick a free one; the document's address is built from serverPort()
    // further down.
    if (!server.loadCertificate(certificates.filePath(QStringLiteral("server.crt")), certificates.filePath(QStringLiteral("server.key")))
        || !server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "the style-sheet server did not start\n");
        return 1;
    }
    // Stands in for the desktop: nothing is really opened, the call is counted and the waiting
    // pass ends.
    UrlHandler::setDesktopOpener([](const QUrl &) {
        ++s_opened;
        if (s_waiting)
            s_waiting->quit();
        return true;
    });
    const QByteArray xml = largeDocument(QStringLiteral("https://localhost:%1/xsl/cda.xsl").arg(server.serverPort()));

    QObject dialog;
    auto *presenter = new Zuvelo::XmlPresenter(&dialog);

    QTemporaryDir disk;
    QDir(disk.path()).mkpath(QStringLiteral("parts"));
    // The sheets keep the relative paths they have under /xsl/ on the server, so a relative
    // include resolves on disk too. The parts folder is made first because QFile does not create
    // folders.
    for (const QString &name : {QStringLiteral("cda.xsl"), QStringLiteral("parts/patient.xsl")}) {
        QFile file(QDir(disk.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(server.file(QStringLiteral("/xsl/") + name));
    }
    const auto present = [&] {
        QEventLoop loop;
        s_waiting = &loop;
        // Ends a pass in which nothing was opened within 30 seconds; s_opened then falls short and
        // the check at the end fails the run. With the loop as its context the timer is dropped
        // when the loop is destroyed, so it cannot cut a later pass short.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        presenter->present(xml);
        loop.exec();
        // The loop is about to be destroyed, and an opener call after this must not reach it.
        s_waiting = nullptr;
    };
    int bareSize = 0;
    // The presenter's process-wide loader and read limits would refuse a folder of its own: the
    // bare transform runs without them and gives them back.
    const auto bare = [&] {
        xsltSecurityPrefsPtr prefs = xsltGetDefaultSecurityPrefs();
        const xsltDocLoaderFunc loader = xsltDocDefaultLoader;
        xsltSetDefaultSecurityPrefs(nullptr);
        // Null puts libxslt's built-in loader back in place, which reads from disk.
        xsltSetLoaderFunc(nullptr);
        // Parsed within the step, because the presenter also starts from the raw bytes each time.
        xmlDocPtr document = xmlReadMemory(xml.constData(), xml.size(), nullptr, nullptr, 0);
        // The encoded name is a temporary that lives until the end of this statement, long enough
        // for the call.
        xsltStylesheetPtr sheet = xsltParseStylesheetFile(
            reinterpret_cast<const xmlChar *>(QFile::encodeName(QDir(disk.path()).filePath(QStringLiteral("cda.xsl"))).constData()));
        xmlDocPtr result = xsltApplyStylesheet(sheet, document, nullptr);
        xmlChar *bytes = nullptr;
        // Serialises by the sheet's output settings into a buffer that the caller must free, and
        // sets bareSize to its length.
        xsltSaveResultToString(&bytes, &bareSize, result, sheet);
        xmlFree(bytes);
        xmlFreeDoc(result);
        // Also frees the sheet's own parsed document, so only the source and the result need an
        // xmlFreeDoc.
        xsltFreeStylesheet(sheet);
        xmlFreeDoc(document);
        // The passes take turns, so the next presentation needs its limits and loader in force
        // again.
        xsltSetDefaultSecurityPrefs(prefs);
        xsltSetLoaderFunc(loader);
    };
    // The presenter first, so that its limits are set before the bare transform puts them aside.
    const QPair<double, double> times = Bench::medianInTurns(15, present, bare);
    // 15 is the number of rounds asked for above and must change with it: one pass that timed out
    // leaves 14 and fails. The size is that of the last bare pass and catches a transform that
    // gave little or no output.
    if (s_opened != 15 || bareSize < 100000) {
        std::fprintf(stderr, "the document was not presented (%d opened, %d bytes bare)\n", s_opened, bareSize);
        return 1;
    }
    // The goal is only printed: 30 ms against 20 ms shows a ratio of 1.50, and a ratio above 2
    // still exits with 0.
    std::printf("%-40s %9.1f ms   %-32s %9.1f ms   ratio %.2f (goal <= 2)\n", "CDA presented via https sheets (500 KB)", times.first,
                "bare libxslt transform from disk", times.second, times.first / times.second);
    return 0;
}
