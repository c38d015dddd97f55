/*
 * Points process-wide settings, TLS trust and two hooks at a local server for as long as a test
 * runs. The constructor sets all of this up before the test body, and the hooks then write into
 * static lists that the test reads back. Those lists outlive a fixture, so each constructor
 * empties them; the destructor takes out only the hooks. Fixtures should therefore follow one
 * another, not overlap.
 */
#pragma once

// The stand-in's style-sheet server on this thread over https, trusted through the test CA, with
// "localhost" the one allowed style-sheet host; records what the presenter would open and every
// error dialog it shows (and closes them).

#include "client/src/kit/urlhandler.h"
#include "client/src/medicalrecord/errordialog.h"
#include "devserver/stylesheets.h"
#include "tests/support/devserverthread.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

struct PresentationFixture
{
    struct Shown
    {
        QString message;
        QString details;
    };

    static QList<QUrl> &opened()
    {
        static QList<QUrl> urls;
        return urls;
    }
    static QList<Shown> &errors()
    {
        static QList<Shown> shown;
        return shown;
    }

    QTemporaryDir machineSettings;
    StylesheetServer server;

    PresentationFixture()
    {
        // Must precede setHosts(): a new path applies only to QSettings objects created
        // afterwards.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machineSettings.path());
        setHosts(QStringLiteral("localhost"));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(DevServerThread::caFile());
        QSslConfiguration::setDefaultConfiguration(ssl);
        const QDir certificates(DevServerThread::certificateFolder());
        if (!server.loadCertificate(certificates.filePath(QStringLiteral("server.crt")),
                                    certificates.filePath(QStringLiteral("server.key"))))
            qFatal("test certificates missing");
        // Port 0 lets the system pick a free port, which url() reads back from the server.
        server.listen(QHostAddress::LocalHost, 0);
        UrlHandler::setDesktopOpener([](const QUrl &url) {
            opened().append(url);
            return true;
        });
        Zuvelo::ErrorDialog::setShowHook([](Zuvelo::ErrorDialog *dialog) {
            errors().append({dialog->findChild<QLabel *>(QStringLiteral("label_text"))->text(),
                             dialog->findChild<QLabel *>(QStringLiteral("label_details"))->text()});
            // The zero timer closes the dialog from the event loop, after the hook has returned.
            // With the dialog as context, nothing fires if it is destroyed first.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        opened().clear();
        errors().clear();
    }

    ~PresentationFixture()
    {
        UrlHandler::setDesktopOpener(nullptr);
        Zuvelo::ErrorDialog::setShowHook(nullptr);
    }

    void setHosts(const QString &hosts)
    {
        // The temporary is destroyed at the end of the statement, which writes the value to the
        // file.
        QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quorvalent"), QStringLiteral("Zuvelo_ZUVELO"))
            .setValue(QStringLiteral("MedicalRecord/stylesheetHosts"), hosts);
    }

    QString url(const QString &path, const QString &scheme = QStringLiteral("https"),
                const QString &host = QStringLiteral("localhost")) const
    {
        // The path goes in last, so percent escapes in it such as %20 are not taken for
        // placeholders.
        return QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(server.serverPort()).arg(path);
    }

    // A small clinical document naming `href` (none: no instruction).
    static QByteArray document(const QString &href, const QString &text = QStringLiteral("Hambavalu"))
    {
        // Only a null href leaves the instruction out.
        const QString instruction = href.isNull()
                                        ? QString()
                                        : QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>\n").arg(href);
        // arg(text) binds to the last literal alone, so a percent sign in the href is untouched.
        // The text is inserted unescaped, so markup in it becomes elements.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + instruction
                + QStringLiteral(R"(<ClinicalDocument xmlns="urn:hl7-org:v3"><id root="r" extension="1001"/>
<title>Saatekiri</title><recordTarget><patientRole><id root="1.3.6.1.4.1.28284.6.2.2.1" extension="48506150125"/>
<patient><name><given>Kati</given><family>Karu</family></name></patient></patientRole></recordTarget>
<component><text>%1</text></component></ClinicalDocument>
)")
                      .arg(text))
            .toUtf8();
    }
};
