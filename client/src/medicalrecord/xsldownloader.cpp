/*
 * Downloads a style sheet and follows its include elements recursively, saving each file at the
 * same relative place in the work folder. fetch prepares one Run, which carries the hosts, TLS
 * settings, clock and file count through all the recursive downloadFile calls. An error stored in
 * the Run stops everything that is left, whereas a refused or failed single file is only logged.
 * fetch therefore checks at the end that the main sheet itself was fetched.
 */
#include "client/src/medicalrecord/xsldownloader.h"

#include "client/src/settings/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>

#include <memory>

namespace Zuvelo {

struct XslDownloader::Run
{
    QString workFolder;
    QStringList hosts;
    // Cleaned local paths, not addresses, so that differently written references to one file
    // compare equal.
    QSet<QString> fetched;
    QNetworkAccessManager *manager = nullptr;
    QElapsedTimer clock;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QString error;
    int files = 0;

    // One time budget for all files together: after 12000 ms, the next download gets 18000 ms.
    // Zero or less means it is used up.
    qint64 remaining() const { return MaxMilliseconds - clock.elapsed(); }
};

QStringList XslDownloader::allowedHosts()
{
    const QVariant value = SettingsSystem().value(QStringLiteral("MedicalRecord/stylesheetHosts"));
    QStringList hosts;
    // The setting may arrive as a list or as a single text, and both are split the same way:
    // "Alpha, beta;gamma" gives alpha, beta and gamma. An unset value gives no hosts, and refusal
    // then turns every address down.
    const QStringList pieces = value.type() == QVariant::StringList ? value.toStringList()
                                                                     : QStringList{value.toString()};
    for (const QString &piece : pieces) {
        for (const QString &host : piece.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
            hosts << host.toLower();
    }
    return hosts;
}

QString XslDownloader::refusal(const QUrl &url, const QStringList &hosts)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return tr("Stiililehe aadress pole https-aadress: %1").arg(url.toString());
    // The whole host name has to match; a subdomain of a listed host is not covered by it. The
    // list is expected in lower case, as allowedHosts returns it.
    if (!hosts.contains(url.host().toLower()))
        return tr("Stiililehe server pole lubatud: %1").arg(url.host());
    return QString();
}

XslDownloader::Result XslDownloader::fetch(const QUrl &url, const QString &fileName, const QString &workFolder,
                                           const QStringList &hosts)
{
    // One manager per pool thread: a later presentation reuses its TLS connection.
    thread_local std::unique_ptr<QNetworkAccessManager> manager;
    // A network manager may be used only in the thread it was created in, hence one for each
    // thread.
    if (!manager)
        manager = std::make_unique<QNetworkAccessManager>();
    Run run;
    run.workFolder = QDir::cleanPath(workFolder);
    run.hosts = hosts;
    run.manager = manager.get();
    // The installation's own authority (the one its practice server's certificate is checked with)
    // vouches for the style-sheet hosts it allows too, besides the system's.
    const QString authority = SettingsSystem().value(QStringLiteral("Server/caFile")).toString();
    if (!authority.isEmpty())
        run.ssl.addCaCertificates(QSslCertificate::fromPath(authority));
    run.clock.start();
    Result result;
    result.path = QDir(workFolder).filePath(fileName);
    result.error = refusal(url, hosts);
    // The name is joined to the work folder, so an empty one would point at the folder itself and
    // ".." at its parent.
    if (result.error.isEmpty() && (fileName.isEmpty() || fileName == QLatin1String("..")))
        result.error = tr("Stiililehe aadressis pole failinime: %1").arg(url.toString());
    if (result.error.isEmpty()) {
        downloadFile(url, result.path, run);
        result.error = run.error;
        // downloadFile only logs when a single file fails. For an include that is tolerated, but
        // without the main sheet there is nothing to apply.
        if (result.error.isEmpty() && !run.fetched.contains(QDir::cleanPath(result.path)))
            result.error = tr("Stiililehe allalaadimine ebaõnnestus: %1").arg(url.toString());
    }
    return result;
}

void XslDownloader::downloadFile(const QUrl &url, const QString &localPath, Run &run)
{
    const QString path = QDir::cleanPath(localPath);
    if (run.fetched.contains(path) || !run.error.isEmpty())
        return;
    // Checked again for each file, because an include can resolve to another host or scheme.
    const QString refused = refusal(url, run.hosts);
    if (!refused.isEmpty()) {
        qCritical().noquote() << "Refused XSL file" << refused;
        return;
    }
    if (run.files >= MaxFiles) {
        run.error = tr("Stiililehel on üle %1 faili.").arg(MaxFiles);
        return;
    }
    ++run.files;

    QNetworkRequest request(url);
    request.setSslConfiguration(run.ssl);
    // Redirects are not followed, so a reply can't lead the download to a host that refusal has
    // not checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = run.manager->get(request);
    QEventLoop loop;
    bool oversized = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // The announced total stops an oversized file early; it is -1 when unknown, and then the
        // count of received bytes decides. abort emits finished, which ends the loop below.
        if (received > MaxFileBytes || total > MaxFileBytes) {
            oversized = true;
            reply->abort();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(int(qMax<qint64>(0, run.remaining())));
    // A reply that has already finished won't emit finished again, and the loop would wait for
    // ever.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    // Tested before the reply's own error, because an abort for size or time also shows up there
    // and would otherwise be logged as an ordinary failed download.
    if (oversized || run.remaining() <= 0) {
        run.error = oversized ? tr("Stiilileht on üle %1 MB: %2").arg(MaxFileBytes / (1024 * 1024)).arg(url.toString())
                              : tr("Stiililehtede allalaadimine kestis üle %1 s.").arg(MaxMilliseconds / 1000);
        reply->deleteLater();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCritical().noquote() << QStringLiteral("Failed to download XSL file '%1': '%2'").arg(url.toString(), reply->errorString());
        reply->deleteLater();
        return;
    }
    // Marked before the includes are read, which ends cycles: if a.xsl includes b.xsl and b.xsl
    // includes a.xsl, the second visit to a.xsl returns at the top.
    run.fetched.insert(path);
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        qCritical().noquote() << QStringLiteral("Couldn't create directory '%1' for downloaded XSL file").arg(folder);
        reply->deleteLater();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical().noquote() << QStringLiteral("Couldn't open XSL file '%1' for saving").arg(path);
        reply->deleteLater();
        return;
    }
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    file.write(bytes);
    file.close();

    // Includes are fetched where the main sheet expects them; none may land outside the work folder.
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("include"))
            continue;
        const QString href = reader.attributes().value(QLatin1String("href")).toString();
        // Resolved against the including file's folder: in common/base.xsl, "../x.xsl" still lands
        // in the work folder, while the same text in the main sheet leads out of it and is
        // skipped.
        const QString childPath = QDir::cleanPath(folder + QLatin1Char('/') + href);
        if (href.isEmpty() || !childPath.startsWith(run.workFolder + QLatin1Char('/'))) {
            qWarning().noquote() << "XSL include outside the work folder skipped:" << href;
            continue;
        }
        downloadFile(url.resolved(QUrl(href)), childPath, run);
    }
}

} // namespace Zuvelo
