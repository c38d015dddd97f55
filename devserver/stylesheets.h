#pragma once

// The health information system's published style sheets, over https with the stand-in's
// "localhost" certificate: a small GET-only file server. Its hand-written sheets under "/xsl/"
// render the stand-in's clinical documents (cda.xsl with a subfolder include) and try what a
// sheet must not do: an include cycle, a "../" include, an exsl:document write and a local
// document() read.

#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QSslSocket;

class StylesheetServer : public QTcpServer
{
public:
    explicit StylesheetServer(QObject *parent = nullptr);

    bool loadCertificate(const QString &certificateFile, const QString &keyFile);
    // Serves `bytes` at `path` ("/xsl/cda.xsl"); replaces what was there.
    void setFile(const QString &path, const QByteArray &bytes);
    QByteArray file(const QString &path) const { return m_files.value(path); }
    // How often each path was asked for.
    QHash<QString, int> hits() const { return m_hits; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QSslSocket *socket, QByteArray &request);

    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_hits;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
