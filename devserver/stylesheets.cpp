/*
 * Holds a set of XSLT sheets in memory and serves them by path over TLS. The constructor fills the
 * path table by wrapping short bodies in a shared head and tail. loadCertificate has to succeed
 * before clients connect, as each socket is given the certificate and key when it is accepted.
 * From then on each connection collects its bytes in a buffer of its own, and answer takes one
 * complete request head at a time from it and writes the reply.
 */
#include "devserver/stylesheets.h"

#include <QFile>
#include <QSslSocket>
#include <QUrl>

namespace {

// Binds the prefixes the bodies below use. Listing exsl as an extension prefix makes exsl:document
// an instruction to run and not an element to copy to the output.
const char *const Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
                         "    xmlns:hl7=\"urn:hl7-org:v3\" xmlns:exsl=\"http://exslt.org/common\"\n"
                         "    extension-element-prefixes=\"exsl\" exclude-result-prefixes=\"hl7\">\n";
const char *const Tail = "</xsl:stylesheet>\n";

QByteArray sheet(const char *body)
{
    // The QByteArray on the left makes both additions join text; two plain char pointers could not
    // be added.
    return QByteArray(Head) + body + Tail;
}

// The document page: the title, the patient and the document's parts, each under its own title
// when it has one; the patient block comes from the subfolder include.
const char *const Cda = R"xsl(  <xsl:include href="parts/patient.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/">
    <html>
      <head><title><xsl:value-of select="hl7:ClinicalDocument/hl7:title"/></title></head>
      <body>
        <h1><xsl:value-of select="hl7:ClinicalDocument/hl7:title"/></h1>
        <xsl:apply-templates select="hl7:ClinicalDocument/hl7:recordTarget/hl7:patientRole"/>
        <xsl:for-each select="hl7:ClinicalDocument/hl7:component">
          <xsl:if test="hl7:title"><h2><xsl:value-of select="hl7:title"/></h2></xsl:if>
          <p class="text"><xsl:value-of select="hl7:text"/></p>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
)xsl";

const char *const Patient = R"xsl(  <xsl:template match="hl7:patientRole">
    <div class="patient">
      <xsl:value-of select="hl7:patient/hl7:name/hl7:given"/><xsl:text> </xsl:text>
      <xsl:value-of select="hl7:patient/hl7:name/hl7:family"/>
      <xsl:text> (</xsl:text><xsl:value-of select="hl7:id/@extension"/><xsl:text>)</xsl:text>
    </div>
  </xsl:template>
)xsl";

// Both sheets lie under "/xsl/", so each relative href leads to the other and the includes never
// end by themselves.
const char *const CycleA = R"xsl(  <xsl:include href="cycle-b.xsl"/>
  <xsl:template match="/"><html><body>cycle</body></html></xsl:template>
)xsl";
const char *const CycleB = R"xsl(  <xsl:include href="cycle.xsl"/>
)xsl";
// From "/xsl/escape.xsl" this href resolves to "/outside.xsl", which the constructor does serve:
// an include that fails here does not fail for want of the file.
const char *const Escape = R"xsl(  <xsl:include href="../outside.xsl"/>
  <xsl:template match="/"><html><body>escape</body></html></xsl:template>
)xsl";
const char *const Outside = R"xsl(  <xsl:template name="outside"/>
)xsl";
const char *const Write = R"xsl(  <xsl:template match="/">
    <exsl:document href="../written.html" method="html"><html><body>written</body></html></exsl:document>
    <html><body>write</body></html>
  </xsl:template>
)xsl";
const char *const Read = R"xsl(  <xsl:template match="/">
    <html><body><xsl:value-of select="document('../zuvelo-secret.xml')"/></body></html>
  </xsl:template>
)xsl";

} // namespace

StylesheetServer::StylesheetServer(QObject *parent) : QTcpServer(parent)
{
    setFile(QStringLiteral("/xsl/cda.xsl"), sheet(Cda));
    setFile(QStringLiteral("/xsl/parts/patient.xsl"), sheet(Patient));
    setFile(QStringLiteral("/xsl/cycle.xsl"), sheet(CycleA));
    setFile(QStringLiteral("/xsl/cycle-b.xsl"), sheet(CycleB));
    setFile(QStringLiteral("/xsl/escape.xsl"), sheet(Escape));
    setFile(QStringLiteral("/outside.xsl"), sheet(Outside));
    setFile(QStringLiteral("/xsl/write.xsl"), sheet(Write));
    setFile(QStringLiteral("/xsl/read.xsl"), sheet(Read));
}

bool StylesheetServer::loadCertificate(const QString &certificateFile, const QString &keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    // Both members are replaced before they are checked, so a file that opens but does not parse
    // leaves a null one behind. The key must be RSA in PEM form.
    m_certificate = QSslCertificate(&certificate, QSsl::Pem);
    m_key = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
    return !m_certificate.isNull() && !m_key.isNull();
}

void StylesheetServer::setFile(const QString &path, const QByteArray &bytes)
{
    m_files.insert(path, bytes);
}

void StylesheetServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // A request can arrive in pieces, so the bytes outlive a single readyRead; the lambda's copy
    // of the pointer keeps the buffer as long as the connection.
    auto request = std::make_shared<QByteArray>();
    // Keeps the connection for the next request, as a web server does: one TLS handshake per run.
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        // One read can bring several requests. The loop ends because answer removes the head it
        // handles, and answer relies on this test having found a blank line.
        while (request->contains("\r\n\r\n"))
            answer(socket, *request);
    });
    socket->startServerEncryption();
}

void StylesheetServer::answer(QSslSocket *socket, QByteArray &request)
{
    // For "GET /a HTTP/1.1" and its blank line the index is 15 and `end` 19, so the head includes
    // the four closing bytes.
    const int end = request.indexOf("\r\n\r\n") + 4;
    const QByteArray head = request.left(end);
    request.remove(0, end);
    {
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = line.size() >= 2 ? QUrl(QString::fromLatin1(line.at(1))).path() : QString();
        QByteArray answer;
        if (line.value(0) == "GET" && m_files.contains(path)) {
            // Counts served requests only: a path answered with 404 gets no entry.
            ++m_hits[path];
            const QByteArray body = m_files.value(path);
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xsl\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\n\r\n" + body;
        } else {
            // The connection stays open, so the zero length is what tells the client that the
            // reply is complete.
            answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        }
        socket->write(answer);
    }
}
