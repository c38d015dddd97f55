#pragma once

// The one panel of the process that lists the running folder pollers, a row each. The main
// window makes it inside a container of its form; the image strip hands it its pollers. It shows
// its container only while polling is enabled and a poller runs.

#include <QMap>
#include <QString>
#include <QWidget>

class QSpacerItem;
class XRayPoller;

class XRayPollerManagerWidget : public QWidget
{
    Q_OBJECT

public:
    ~XRayPollerManagerWidget() override;

    // The panel, made with `parent` at the first call; later calls ignore the argument.
    static XRayPollerManagerWidget *instance(QWidget *parent = nullptr);
    // The local setting `Kodak/Poller` and the firm's `Image/kodakPoller` (asked only when the
    // first is on).
    static bool isPollingEnabled();
    // The local setting `Kodak/Debug`, read when the panel was made (or at first use without it).
    static bool debugEnabled();
    // A debug line of the pollers, written only under the debug flag. Folders are named by a
    // short hash: with personal-code folders, a path names the patient.
    static void debug(const char *source, const QString &text, const QString &path = QString());
    static QString folderTag(const QString &path);

    // False when a poller of that folder runs already: the new one is then deleted.
    bool addPoller(XRayPoller *poller);
    void removePoller(XRayPoller *poller);
    QList<XRayPoller *> pollers() const { return m_pollers.values(); }
    void updateVisibility();

private:
    explicit XRayPollerManagerWidget(QWidget *parent);

    QMap<QString, XRayPoller *> m_pollers;
    QSpacerItem *m_spacer = nullptr;
};
