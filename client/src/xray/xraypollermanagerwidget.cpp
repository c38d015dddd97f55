/*
 * Keeps a map from folder path to poller and mirrors it as rows in this widget's layout. addPoller
 * and removePoller change the map and the rows together and end in updateVisibility, which opens
 * or collapses the parent container. The debug helpers are static and share one cached flag, so
 * they also work before a panel exists.
 */
#include "client/src/xray/xraypollermanagerwidget.h"

#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "client/src/xray/xraypoller.h"
#include "client/src/xray/xraypollerwidget.h"

#include <QBoxLayout>
#include <QCryptographicHash>
#include <QDebug>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QPointer<XRayPollerManagerWidget> s_instance;
int s_debug = -1; // unread

} // namespace

XRayPollerManagerWidget::XRayPollerManagerWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("xrayPollerManager"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    // Read before the debug call below, which would otherwise look the setting up itself.
    s_debug = Settings().value(QStringLiteral("Kodak/Debug"), false).toBool() ? 1 : 0;
    debug("XRayPollerManagerWidget", QStringLiteral("Constructed with debug flag"));
    // Rows are appended after this expanding spacer, so they gather at the bottom of the panel.
    m_spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout->addItem(m_spacer);
    if (parent && parent->layout())
        parent->layout()->addWidget(this);
    else if (parent)
        (new QVBoxLayout(parent))->addWidget(this);
    updateVisibility();
}

XRayPollerManagerWidget::~XRayPollerManagerWidget() = default;

XRayPollerManagerWidget *XRayPollerManagerWidget::instance(QWidget *parent)
{
    // The pointer clears itself when the panel is destroyed with its parent, so the next call
    // makes a new panel instead of returning a dangling one.
    if (!s_instance)
        s_instance = new XRayPollerManagerWidget(parent);
    return s_instance;
}

bool XRayPollerManagerWidget::isPollingEnabled()
{
    if (!Settings().value(QStringLiteral("Kodak/Poller"), false).toBool())
        return false;
    return Socket::value("Image/kodakPoller", Data::FirmLevel, false).toBool();
}

bool XRayPollerManagerWidget::debugEnabled()
{
    if (s_debug < 0)
        s_debug = Settings().value(QStringLiteral("Kodak/Debug"), false).toBool() ? 1 : 0;
    return s_debug == 1;
}

QString XRayPollerManagerWidget::folderTag(const QString &path)
{
    // Ten hex digits are the first 40 bits of the hash. One spelling of a path gives the same tag
    // each time, so the debug lines of a folder can be matched up.
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(10));
}

void XRayPollerManagerWidget::debug(const char *source, const QString &text, const QString &path)
{
    if (!debugEnabled())
        return;
    QString line = QStringLiteral("[%1] %2").arg(QLatin1String(source), text);
    if (!path.isEmpty())
        line += QStringLiteral(" folder#") + folderTag(path);
    qDebug().noquote() << line;
}

bool XRayPollerManagerWidget::addPoller(XRayPoller *poller)
{
    const QString key = poller->path();
    // Paths are compared as exact text. A rejected poller lives on until control returns to the
    // event loop, but the caller must not use it after false.
    if (m_pollers.contains(key)) {
        debug("XRayPollerManagerWidget", QStringLiteral("Poller already exists for path:"), key);
        poller->deleteLater();
        return false;
    }
    m_pollers.insert(key, poller);
    // The layout makes the panel the row's parent, which is why removePoller has to delete the row
    // itself.
    layout()->addWidget(poller->pollerWidget());
    updateVisibility();
    return true;
}

void XRayPollerManagerWidget::removePoller(XRayPoller *poller)
{
    const QString key = poller->path();
    // A rejected duplicate has the same path as the registered poller. Comparing the pointers
    // keeps its removal from taking away the other one's row.
    if (m_pollers.value(key) != poller)
        return;
    if (XRayPollerWidget *row = poller->pollerWidget()) {
        layout()->removeWidget(row);
        row->deleteLater();
    }
    m_pollers.remove(key);
    updateVisibility();
}

void XRayPollerManagerWidget::updateVisibility()
{
    const bool shown = !m_pollers.isEmpty() && isPollingEnabled();
    QWidget *container = parentWidget();
    if (!container)
        return;
    container->setVisible(shown);
    // The minimum width of 200 from an earlier showing must go first, or it could hold the
    // container open against the zero maximum set below.
    container->setMinimumSize(0, 0);
    if (shown) {
        container->setMinimumWidth(200);
        container->setMaximumWidth(200);
        container->setMaximumHeight(QWIDGETSIZE_MAX);
        QSizePolicy policy(QSizePolicy::Fixed, container->sizePolicy().verticalPolicy());
        container->setSizePolicy(policy);
    } else {
        container->setMaximumSize(0, 0);
        container->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    if (QWidget *outer = container->parentWidget()) {
        if (auto *box = qobject_cast<QBoxLayout *>(outer->layout())) {
            const int index = box->indexOf(container);
            if (index >= 0) {
                // A hidden container gives up its stretch so that its neighbours in the outer box
                // can take the space.
                box->setStretch(index, shown ? 1 : 0);
                box->invalidate();
                box->activate();
            }
        }
    }
    container->updateGeometry();
}
