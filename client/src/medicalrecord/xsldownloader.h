#pragma once

// Fetches a clinical document's style sheet and, depth first, the style sheets it includes into
// a work folder, on a worker thread of the global pool. Only https addresses of the hosts named
// by the installation are fetched, over verified TLS, within fixed bounds per presentation.

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QUrl>

class QElapsedTimer;
class QNetworkAccessManager;

namespace Zuvelo {

class XslDownloader
{
    Q_DECLARE_TR_FUNCTIONS(XslDownloader)

public:
    // The bounds of one presentation.
    static constexpr qint64 MaxFileBytes = 5 * 1024 * 1024;
    static constexpr int MaxFiles = 50;
    static constexpr int MaxMilliseconds = 30000;

    struct Result
    {
        QString path;  // the main style sheet in the work folder
        QString error; // empty when the main style sheet was fetched and no bound was passed
    };

    // The hosts style sheets may come from: the machine setting "MedicalRecord/stylesheetHosts"
    // (a list, or one text separated by commas or blanks), lower-cased.
    static QStringList allowedHosts();
    // Why `url` may not be fetched; empty when it may.
    static QString refusal(const QUrl &url, const QStringList &hosts);

    // Fetches into `workFolder` on the calling thread, a worker thread: it waits for the replies in
    // a local loop.
    static Result fetch(const QUrl &url, const QString &fileName, const QString &workFolder, const QStringList &hosts);

private:
    struct Run;
    static void downloadFile(const QUrl &url, const QString &localPath, Run &run);
};

} // namespace Zuvelo
