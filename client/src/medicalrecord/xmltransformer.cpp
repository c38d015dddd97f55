/*
 * Finds the style sheet a document refers to, has it downloaded into a fresh work folder and
 * applies it with libxslt. createHtml does the cheap checks on the calling thread and hands
 * download, transformation and folder removal to one pool task. getHtmlData names the folder its
 * thread may read before it parses anything, because the process-wide loader and read check both
 * consult that thread-local value. Each failure ends as an empty HTML with a reason beside it.
 */
#include "client/src/medicalrecord/xmltransformer.h"

#include "client/src/medicalrecord/xsldownloader.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <mutex>

namespace Zuvelo {

namespace {

// The folder the running transformation may read below; libxslt's loader and security hooks
// are process-wide, the folder belongs to the thread doing the work.
thread_local QString t_readableFolder;

// No network access while parsing, and CDATA sections become plain text nodes.
const int SafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// Accepts a file URL or a plain path and returns a local path; a null or a URL of another scheme
// gives an empty string, which readable refuses.
QString localPathOf(const char *uri)
{
    if (!uri)
        return QString();
    const QString text = QString::fromUtf8(uri);
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    // libxslt hands paths it built itself percent-encoded ("{" as "%7B").
    return url.scheme().isEmpty() || text.startsWith(QLatin1Char('/')) ? QUrl::fromPercentEncoding(uri) : QString();
}

bool readable(const char *uri)
{
    const QString path = localPathOf(uri);
    if (path.isEmpty() || t_readableFolder.isEmpty())
        return false;
    // cleanPath resolves ".." before the comparison, and the added slash keeps sibling folders
    // out: with the folder /tmp/a, /tmp/a/x.xsl passes, while /tmp/ab/x.xsl and /tmp/a/../b/x.xsl
    // do not.
    return QDir::cleanPath(path).startsWith(t_readableFolder + QLatin1Char('/'));
}

int checkRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char *value)
{
    return readable(value) ? 1 : 0;
}

// Style sheets, their includes and document() reads: local files of the work folder only,
// parsed without network, entity substitution or DTD loading.
xmlDocPtr safeLoader(const xmlChar *uri, xmlDictPtr dict, int options, void *, xsltLoadType)
{
    const char *text = reinterpret_cast<const char *>(uri);
    if (!readable(text)) {
        qWarning().noquote() << "Style sheet read refused:" << text;
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return nullptr;
    // libxslt compares interned names by pointer, so a sheet has to be parsed with the dictionary
    // it is given. The extra reference balances the one that xmlFreeParserCtxt releases.
    if (dict) {
        if (context->dict)
            xmlDictFree(context->dict);
        context->dict = dict;
        xmlDictReference(dict);
    }
    // libxslt's default options ask for entity substitution and DTD loading, so they are masked
    // out here whatever the caller passes.
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE);
    const QByteArray path = QFile::encodeName(localPathOf(text));
    xmlDocPtr doc = xmlCtxtReadFile(context, path.constData(), nullptr, options | SafeParseOptions);
    xmlFreeParserCtxt(context);
    return doc;
}

xsltSecurityPrefsPtr securityPrefs()
{
    static xsltSecurityPrefsPtr prefs = nullptr;
    static std::once_flag once;
    // Several pool threads may get here at once; call_once makes the later ones wait until the
    // hooks are complete. The preferences are then shared and live as long as the process.
    std::call_once(once, [] {
        xmlInitParser();
        exsltRegisterAll();
        prefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, checkRead);
        // Includes are checked while the sheet is parsed, before any transformation context exists.
        xsltSetDefaultSecurityPrefs(prefs);
        xsltSetLoaderFunc(safeLoader);
    });
    return prefs;
}

} // namespace

XmlTransformer::XmlTransformer(QObject *parent) : QObject(parent) {}

Future<XmlTransformer::Result> XmlTransformer::createHtml(const QByteArray &xml, const QString &workRoot)
{
    // A new UUID for each call keeps simultaneous presentations apart, so one can remove its
    // folder without touching another's files.
    const QString workFolder = QDir::cleanPath(workRoot + QLatin1Char('/') + QUuid::createUuid().toString());
    if (workRoot.isEmpty() || !QDir().mkpath(workFolder)) {
        qWarning().noquote() << "Couldn't create temporary directory: " + workFolder;
        return Future<Result>::ready({QByteArray(), tr("Ajutist kausta ei õnnestunud luua.")});
    }
    const QString urlText = getStylesheetUrl(xml);
    if (urlText.isEmpty()) {
        // No task will run on this path, so the folder just made has to be removed here.
        QDir(workFolder).removeRecursively();
        return Future<Result>::ready({QByteArray(), tr("Dokumendis pole stiililehe viidet.")});
    }
    const QUrl url(urlText, QUrl::TolerantMode);
    // Only the path part counts: an address ending in xsl/main.xsl?v=2 gives main.xsl.
    const QString fileName = QFileInfo(url.path()).fileName();
    // Download and transformation share one pool task: a presentation crosses threads only twice.
    const QStringList hosts = XslDownloader::allowedHosts();
    // Everything is captured by value and the functions called are static, so the task doesn't
    // depend on this object still existing.
    return QtConcurrent::run([xml, url, fileName, workFolder, hosts] {
        const XslDownloader::Result sheet = XslDownloader::fetch(url, fileName, workFolder, hosts);
        Result result;
        if (sheet.error.isEmpty())
            result.html = getHtmlData(xml, sheet.path, workFolder, &result.error);
        else
            result.error = sheet.error;
        // Done whether or not the transformation succeeded; by now the HTML is held in memory and
        // needs nothing from the folder.
        if (!QDir(workFolder).removeRecursively())
            qWarning().noquote() << "Couldn't remove temporary directory: " + workFolder;
        return result;
    });
}

QString XmlTransformer::getStylesheetUrl(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::ProcessingInstruction
            || reader.processingInstructionTarget() != QLatin1String("xml-stylesheet"))
            continue;
        // The reader gives the instruction's data as one text, so the attributes are split by
        // hand: type="text/xsl" href="a.xsl" makes two pieces, and the second yields a.xsl without
        // its quotes. The first href found wins.
        const QStringList pieces = reader.processingInstructionData().toString().split(QLatin1Char(' '));
        for (const QString &piece : pieces) {
            const QStringList parts = piece.split(QLatin1Char('='));
            if (parts.size() == 2 && parts.first() == QLatin1String("href"))
                return QString(parts.last()).remove(QLatin1Char('"'));
        }
    }
    if (reader.hasError())
        qWarning().noquote() << "XML parsing error: " + reader.errorString();
    return QString();
}

QByteArray XmlTransformer::getHtmlData(const QByteArray &xml, const QString &stylesheetPath, const QString &workFolder,
                                       QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    xsltSecurityPrefsPtr prefs = securityPrefs();
    // Must be set before the sheet is loaded: while it is empty, readable refuses every path.
    t_readableFolder = QDir::cleanPath(workFolder);
    struct Reset
    {
        // Pool threads are reused, so the folder is cleared on every way out; otherwise a later
        // task on this thread would start with this one's read permission.
        ~Reset() { t_readableFolder.clear(); }
    } reset;

    xmlDocPtr document = xmlReadMemory(xml.constData(), xml.size(), nullptr, nullptr, SafeParseOptions);
    if (!document)
        return fail(tr("Dokumendi XML-i ei õnnestunud lugeda."));
    const QByteArray path = QFile::encodeName(QDir::cleanPath(stylesheetPath));
    // The main sheet passes the same folder check as its includes. Its path becomes the document's
    // base address, against which libxslt resolves relative includes.
    xmlDocPtr sheetDocument = safeLoader(reinterpret_cast<const xmlChar *>(path.constData()), nullptr, 0, nullptr,
                                         XSLT_LOAD_START);
    xsltStylesheetPtr sheet = sheetDocument ? xsltParseStylesheetDoc(sheetDocument) : nullptr;
    if (!sheet) {
        // A sheet that parsed owns its document, and xsltFreeStylesheet frees both. After a failed
        // parse the document still belongs to this function.
        if (sheetDocument)
            xmlFreeDoc(sheetDocument);
        xmlFreeDoc(document);
        return fail(tr("Stiililehte ei õnnestunud lugeda."));
    }
    QByteArray html;
    xsltTransformContextPtr context = xsltNewTransformContext(sheet, document);
    xmlDocPtr result = nullptr;
    if (context) {
        xsltSetCtxtSecurityPrefs(prefs, context);
        result = xsltApplyStylesheetUser(sheet, document, nullptr, nullptr, nullptr, context);
        if (result) {
            xmlChar *bytes = nullptr;
            int size = 0;
            // The sheet's output method and encoding apply.
            if (xsltSaveResultToString(&bytes, &size, result, sheet) == 0 && bytes)
                html = QByteArray(reinterpret_cast<const char *>(bytes), size);
            xmlFree(bytes);
            xmlFreeDoc(result);
        }
        xsltFreeTransformContext(context);
    }
    xsltFreeStylesheet(sheet);
    xmlFreeDoc(document);
    // An empty output counts as a failure too, since callers recognise success by HTML that is not
    // empty.
    if (html.isEmpty())
        return fail(tr("Stiililehe rakendamine ebaõnnestus."));
    return html;
}

} // namespace Zuvelo
