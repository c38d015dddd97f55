#pragma once

// Turns a clinical document into HTML with the style sheet the document names: the sheet and
// its includes are fetched into a private work folder, and libxslt applies them with no network,
// no external entities or DTDs, no file writes and no reads outside that folder.

#include "client/lib/future/future.h"

#include <QByteArray>
#include <QObject>

namespace Zuvelo {

class XmlTransformer : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        QByteArray html;
        QString error; // why there is no HTML
    };

    explicit XmlTransformer(QObject *parent = nullptr);

    // `workRoot`: the owner-only folder the work folders are made in.
    Future<Result> createHtml(const QByteArray &xml, const QString &workRoot);

    static QString getStylesheetUrl(const QByteArray &xml);
    // Reads only files below `workFolder`; `error` (optional) receives the reason of an empty result.
    static QByteArray getHtmlData(const QByteArray &xml, const QString &stylesheetPath, const QString &workFolder,
                                  QString *error = nullptr);
};

} // namespace Zuvelo
