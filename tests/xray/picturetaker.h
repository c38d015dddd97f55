#pragma once

// The user of one workstation at a folder poller, for the tests where two workstations (two
// processes) watch one folder: every tab whose lock names this workstation is sent, or dismissed
// when the file's name says "dismiss"; a tab to send that this workstation does not hold is tried
// at every turn while it shows, as by a user who clicks before the lock's overlay came up and
// again, and has to refuse.

#include "client/src/pictures/picturesfiledialog.h"
#include "client/src/xray/xraypoller.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

namespace {

class PictureTaker
{
public:
    PictureTaker(XRayPoller &poller, const QString &token) : m_poller(poller), m_token(token) {}

    QStringList sent;
    QStringList dismissed;
    int tried = 0; // tries of pages this workstation did not hold

    static bool toDismiss(const QString &name) { return name.contains(QLatin1String("dismiss")); }

    // One look at the open tabs. An upload waits for its answer in an event loop of its own, in
    // which the poller and this turn's timer go on: a turn within a turn does nothing.
    void takeTurn()
    {
        if (m_busy)
            return;
        m_busy = true;
        for (const QString &path : m_poller.tabPaths()) {
            QPointer<PicturesFileDialog> page = qobject_cast<PicturesFileDialog *>(m_poller.tabPage(path));
            if (!page || page->property("taken").toBool())
                continue;
            const QString name = QFileInfo(path).fileName();
            if (!page->property("watched").toBool()) {
                page->setProperty("watched", true);
                QObject::connect(page, &QDialog::finished, [this, name](int result) {
                    (result == QDialog::Accepted ? sent : dismissed) << name;
                });
            }
            if (holder(path) == m_token) {
                page->setProperty("taken", true);
                if (toDismiss(name))
                    page->reject();
                else
                    page->accept();
            } else if (!toDismiss(name)) {
                ++tried;
                page->accept();
            }
        }
        m_busy = false;
    }

    static QString holder(const QString &path)
    {
        QFile lock(path + QStringLiteral(".zxplock"));
        return lock.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromLocal8Bit(lock.readLine()).trimmed()
                                                                : QString();
    }

private:
    XRayPoller &m_poller;
    QString m_token;
    bool m_busy = false;
};

} // namespace
