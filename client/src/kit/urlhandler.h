#pragma once

#include <QPointer>
#include <QUrl>

class QObject;

// Lets a window take over the links clicked inside it. A window mixes it in and passes its
// parent as the anchor (never itself); links it does not handle go up the parent chain to the
// next handler, and finally to the desktop.
class UrlHandler
{
public:
    explicit UrlHandler(QObject *anchor);
    virtual ~UrlHandler();

    // Whether the link was handled.
    virtual bool handleUrl(const QUrl &url);

    // The desktop's opener; tests replace it.
    using Opener = bool (*)(const QUrl &url);
    static void setDesktopOpener(Opener opener);
    // Straight to the desktop's opener, past every handler.
    static bool openOnDesktop(const QUrl &url);

private:
    QPointer<QObject> m_anchor;
};
