/*
 * Passes a link to the nearest handler up the object tree or, where there is none, to a
 * replaceable opener function.
 */
#include "client/src/kit/urlhandler.h"

#include <QDesktopServices>
#include <QObject>

namespace {

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

UrlHandler::Opener s_opener = &openWithDesktop;

} // namespace

UrlHandler::UrlHandler(QObject *anchor) : m_anchor(anchor) {}

UrlHandler::~UrlHandler() = default;

bool UrlHandler::handleUrl(const QUrl &url)
{
    // The anchor reads as null once destroyed, and the link then goes straight to the opener.
    for (QObject *object = m_anchor; object; object = object->parent()) {
        if (auto *handler = dynamic_cast<UrlHandler *>(object))
            return handler->handleUrl(url);
    }
    return s_opener(url);
}

void UrlHandler::setDesktopOpener(Opener opener)
{
    // Null restores the default, so s_opener can be called unchecked.
    s_opener = opener ? opener : &openWithDesktop;
}

bool UrlHandler::openOnDesktop(const QUrl &url)
{
    return s_opener(url);
}
