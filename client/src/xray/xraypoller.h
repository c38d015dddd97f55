#pragma once

// Watches one patient's folder into which the Kodak imaging program saves: every new image file
// becomes a tab with the strip's upload page, every new "VOL_" folder of CT slices a tab that
// opens the 3D study upload. The folder keeps the entries dealt with in ".zxpproc"; a lock file
// "<entry>.zxplock" beside an entry names the client that took it, so that several workstations
// can watch one folder.

#include "client/src/kit/persistentdialog.h"
#include "data/records/tooth.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class QButtonGroup;

struct FileStamp
{
    bool ok = false;
    qint64 size = 0;
    qint64 modified = 0;
};

// What tells whether a folder's entries came, went or were renamed: its time, its count of links
// (a new subfolder adds one) and its identity.
struct StoreStamp
{
    bool exists = false;
    qint64 modified = 0;
    quint64 links = 0;
    quint64 inode = 0;
    bool operator==(const StoreStamp &other) const
    {
        return exists == other.exists && modified == other.modified && modified >= 0 && links == other.links
               && inode == other.inode;
    }
};
class PreviewTabWidget;
class XRayPollerWidget;

class XRayPoller : public PersistentDialog
{
    Q_OBJECT

public:
    struct KnownFile
    {
        QString name;
        qint64 size = 0;
        QDateTime lastModified;
        QString thumbnailPath;
        bool thumbnailFound = false;
        int thumbnailNumber = -1; // the number of the preview's subfolder
        qint64 stamp = 0;         // the modification time in nanoseconds, compared at each tick
        // Kept for the tick: the lower-cased name (the preview store's key), the path, the tab's
        // page and its turn for the lock, and the last poll that listed the file.
        QString key;
        QString path;
        QByteArray encoded; // the name as the file system spells it
        QByteArray lockEncoded; // its lock's name, so spelt
        qint64 lockSize = -2;   // the lock's size when last read (-1: none; -2: never looked at)
        qint64 lockModified = 0;
        QPointer<QWidget> page;
        int settledIn = -1; // the store listing under which its preview cannot change
        int lockTurn = 0;
        int seenInPoll = -1;
    };

    XRayPoller(const QString &path, int intervalMs, uint patientId, uint appointId, uint clinicId,
               const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent = nullptr);
    ~XRayPoller() override;

    QString path() const { return m_path; }
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_timer.isActive(); }
    void setOnly3dFiles(bool only);
    XRayPollerWidget *pollerWidget() const { return m_pollerWidget; }
    PreviewTabWidget *tabWidget() const { return m_tabWidget; }
    // The page of an entry's tab (by its absolute path), or null.
    QWidget *tabPage(const QString &path) const { return m_tabs.value(path); }
    QStringList tabPaths() const { return m_tabs.keys(); }
    QSet<QString> processed() const { return m_processed; }
    const QMap<quint8, Data::Tooth *> &teeth() const { return m_teeth; }

    // "Zuvelo_<host>_<user>_<pid>": workstations sharing a folder may run equal process ids.
    static QString ownerToken();
    // The token this poller writes into its locks (another workstation's, in tests).
    void setOwnerToken(const QString &token) { m_ownerToken = token; }

    // The preview the imaging program keeps of an image file: the highest-numbered
    // ".csi_data/.version_4.4/<n>@<file>/t.png" that exists, else the one numbered 0; empty when none.
    static QString thumbnailPathFor(const QString &filePath, const QString &folderPath);
    // That preview, or the grey placeholder "Eelvaade puudub".
    static QImage loadThumbnailForFile(const QString &path);

public slots:
    void poll();
    void onTabCloseRequested(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Listing;
    struct StoreCache
    {
        StoreStamp stamp;
        QHash<QString, QList<QPair<int, QString>>> previews; // the store's subfolders by file name
        int generation = 0; // counts the listings
    };
    static constexpr int LockSpread = 5;
    struct LockState
    {
        qint64 size = -1;
        qint64 modified = 0;
        QString owner;
    };

    void initProcessedEntries(const Listing &listing);
    void initProcessedFile(const Listing &listing);
    void appendProcessed(const QString &name);
    void reloadProcessed();
    QString saveRefusal(const QString &name, const QString &path, bool offered);
    void markProcessed(const QString &name, const QString &path);
    void addTabForPath(const QString &path, bool is3d);
    void removeTabForPath(const QString &path);
    void refreshLockOverlay(const QString &path, const QString &name);
    static int lockTurnOf(const QString &path);
    bool lockDue(const QWidget *page, int turn) const;
    void refreshThumbnails(const Listing &listing);
    QWidget *make3dPage(const QString &path);
    void open3dWindow(const QString &path);
    bool unprocessedOnly() const;

    QString m_path;
    int m_intervalMs = 1000;
    QTimer m_timer;
    uint m_patientId = 0;
    uint m_appointId = 0;
    uint m_clinicId = 0;
    // Copies of the strip's teeth: the poller outlives the strip that started it.
    std::vector<std::unique_ptr<Data::Tooth>> m_ownTeeth;
    QMap<quint8, Data::Tooth *> m_teeth;
    QString m_processedFile;
    QSet<QString> m_processed;
    bool m_processedLoaded = false;
    FileStamp m_processedStamp; // of the processed-entries file when last read
    bool m_dirMissingAtStart = false;
    bool m_initialScanDone = false;
    bool m_only3dFiles = false;
    QSet<QString> m_initialEntries;
    QHash<QString, KnownFile> m_knownFiles;
    QSet<QString> m_known3dFolders;
    QHash<QString, QWidget *> m_tabs;
    QHash<QString, QPointer<QWidget>> m_3dWindows; // the open upload windows, by volume path
    QHash<QString, QPointer<QWidget>> m_overlays; // the lock overlays of the tabs, by entry path
    QHash<QString, LockState> m_locks; // lock contents read, by lock path
    const Listing *m_listing = nullptr; // the running poll's listing
    int m_folderFd = -1;                // the watched folder, open while a poll runs
    QPointer<QWidget> m_newestTab;      // the tab a poll added last
    int m_polls = 0;
    StoreStamp m_folderStamp;     // the watched folder's, at the last poll
    int m_folderChangedInPoll = 0; // the last poll that found it changed
    StoreCache m_storeCache;
    QString m_ownerToken;
    PreviewTabWidget *m_tabWidget = nullptr;
    QButtonGroup *m_filterGroup = nullptr;
    XRayPollerWidget *m_pollerWidget = nullptr;
};
