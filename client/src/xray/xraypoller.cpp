#include "client/src/xray/xraypoller.h"

#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/wholefile.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesfiledialog.h"
#include "client/src/xray/dicom3dsubmissiondialog.h"
#include "client/src/xray/previewtabwidget.h"
#include "client/src/xray/xraypollermanagerwidget.h"
#include "client/src/xray/xraypollerwidget.h"
#include "data/records/image.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QWindow>
#include <qplatformdefs.h>

#include <cstring>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <strings.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString PreviewStore = QStringLiteral("/.csi_data/.version_4.4");
const QString LockSuffix = QStringLiteral(".zxplock");

void debugLine(const QString &text, const QString &path = QString())
{
    XRayPollerManagerWidget::debug("XRayPoller", text, path);
}

bool isImageName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QStringRef suffix = name.midRef(dot + 1);
    return suffix.compare(QLatin1String("dcm"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("dicom"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("pano"), Qt::CaseInsensitive) == 0;
}

enum class EntryKind { File, Folder, Other };

// Calls `entry` for each name of a folder ("." and ".." and hidden names left out) with its kind,
// unsorted. On Unix straight from the directory entries: this runs every second on the GUI
// thread, and the entries already tell files from folders.
template <class Entry, class Keep>
void forEachEntry(const QString &folder, Entry entry, Keep keep)
{
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    while (const dirent *item = ::readdir(dir)) {
        if (item->d_name[0] == '.')
            continue;
        EntryKind kind = EntryKind::Other;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat buffer;
            if (::fstatat(::dirfd(dir), item->d_name, &buffer, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISREG(buffer.st_mode) ? DT_REG : S_ISDIR(buffer.st_mode) ? DT_DIR : DT_LNK;
        }
        if (type == DT_REG)
            kind = EntryKind::File;
        else if (type == DT_DIR)
            kind = EntryKind::Folder;
        // Names are told apart by their bytes first: only those kept are decoded.
        if (keep(item->d_name, kind))
            entry(QFile::decodeName(item->d_name), kind);
    }
    ::closedir(dir);
#else
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        const EntryKind kind = info.isDir() ? EntryKind::Folder : EntryKind::File;
        if (keep(QFile::encodeName(info.fileName()).constData(), kind))
            entry(info.fileName(), kind);
    }
#endif
}

template <class Entry>
void forEachEntry(const QString &folder, Entry entry)
{
    forEachEntry(folder, entry, [](const char *, EntryKind) { return true; });
}

// The bytes of a name that may be an image file's: ".dcm", ".dicom" or ".pano" in any case.
bool mayBeImageName(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return dot && dot != name
           && (::strcasecmp(dot, ".dcm") == 0 || ::strcasecmp(dot, ".dicom") == 0 || ::strcasecmp(dot, ".pano") == 0);
}

// The preview subfolders of one image file: the number before the first at sign, and the name.
using Candidates = QList<QPair<int, QString>>;

// The store's subfolders by the lower-cased file name after their first at sign.
QHash<QString, Candidates> listStore(const QString &store)
{
    QHash<QString, Candidates> byFile;
    forEachEntry(store, [&byFile](const QString &name, EntryKind kind) {
        const int at = name.indexOf(QLatin1Char('@'));
        if (kind != EntryKind::Folder || at < 0)
            return;
        bool ok = false;
        const int number = name.leftRef(at).toInt(&ok);
        byFile[name.mid(at + 1).toLower()].append({ok ? number : -1, name});
    });
    // Highest number first: a poll looks only at those above the preview it shows.
    for (Candidates &candidates : byFile)
        std::sort(candidates.begin(), candidates.end(),
                  [](const QPair<int, QString> &a, const QPair<int, QString> &b) { return a.first > b.first; });
    return byFile;
}

// The highest-numbered candidate above `better` whose "t.png" exists, else the one numbered 0.
QString bestPreview(const QString &store, const QString &fileName, const Candidates &candidates, int better = -1)
{
    for (const auto &candidate : candidates) {
        if (candidate.first < 0 || candidate.first <= better)
            break;
        const QString png = store + QLatin1Char('/') + candidate.second + QStringLiteral("/t.png");
        if (QFileInfo::exists(png))
            return png;
    }
    const QString zero = store + QStringLiteral("/0@") + fileName + QStringLiteral("/t.png");
    return better < 0 && QFileInfo::exists(zero) ? zero : QString();
}

int previewNumber(const QString &previewPath)
{
    // ".../<n>@<file>/t.png"
    const int slash = previewPath.lastIndexOf(QLatin1Char('/'), -7);
    const int at = previewPath.indexOf(QLatin1Char('@'), slash + 1);
    return slash < 0 || at < 0 ? -1 : previewPath.midRef(slash + 1, at - slash - 1).toInt();
}

// A file's size and modification time in one system call: QFileInfo's times are local
// QDateTimes, whose making reads the time-zone file again for every file of every tick.
// `folder` is the watched folder's descriptor while a poll runs (-1: none), so that a file of it
// is looked up by its name alone.
FileStamp stampOf(const QString &path, int folder = -1, const QString &name = QString(),
                  const QByteArray &encodedName = QByteArray())
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat buffer;
    const int result = folder >= 0 ? ::fstatat(folder, encodedName.isEmpty() ? QFile::encodeName(name).constData()
                                                                              : encodedName.constData(),
                                               &buffer, 0)
                                   : ::stat(QFile::encodeName(path).constData(), &buffer);
    if (result != 0 || !S_ISREG(buffer.st_mode))
        return stamp;
    stamp.ok = true;
    stamp.size = qint64(buffer.st_size);
    stamp.modified = qint64(buffer.st_mtim.tv_sec) * 1000000000 + buffer.st_mtim.tv_nsec;
#else
    Q_UNUSED(folder)
    Q_UNUSED(name)
    Q_UNUSED(encodedName)
    const QFileInfo info(path);
    stamp.ok = info.isFile();
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
#endif
    return stamp;
}

StoreStamp storeStampOf(const QString &store)
{
    StoreStamp stamp;
#ifdef Q_OS_UNIX
    struct stat buffer;
    if (::stat(QFile::encodeName(store).constData(), &buffer) != 0 || !S_ISDIR(buffer.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.modified = qint64(buffer.st_mtim.tv_sec) * 1000000000 + buffer.st_mtim.tv_nsec;
    stamp.links = quint64(buffer.st_nlink);
    stamp.inode = quint64(buffer.st_ino);
#else
    // Without the links count a new subfolder may share the time of the last listing: always list.
    const QFileInfo info(store);
    stamp.exists = info.isDir();
    stamp.modified = -1;
#endif
    return stamp;
}

// The tabs scroll when the window is lower than its upload page; the window still opens as large
// as the page asks, where the screen has the room.
class PageScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

QIcon tabIcon(const QImage &picture)
{
    return QIcon(QPixmap::fromImage(picture.scaled(PreviewTabBar::IconWidth, PreviewTabBar::IconHeight,
                                                   Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

// One listing of the watched folder per poll: the image files, the "VOL_" folders, the lock files
// (whose times tell whether their owner may have changed) and the preview store.
// One listing of the watched folder per poll: the image files, the "VOL_" folders, the lock files
// and the preview store. Entries are told apart by name first, so that a file is asked for its
// size and time only where the poll needs them.
struct XRayPoller::Listing
{
    QStringList images; // names
    QList<QFileInfo> volumes;
    QString store;
    bool storeExists = false;
    const QHash<QString, Candidates> *previews = nullptr;

    Listing(const QString &folder, StoreCache &cache)
    {
        const QDir dir(folder);
        forEachEntry(
            folder,
            [&](const QString &name, EntryKind kind) {
                if (kind == EntryKind::File) {
                    if (isImageName(name))
                        images << name;
                } else if (kind == EntryKind::Folder && name.startsWith(QLatin1String("VOL_"))) {
                    volumes << QFileInfo(dir.absoluteFilePath(name));
                }
            },
            [](const char *name, EntryKind kind) {
                return kind == EntryKind::File ? mayBeImageName(name)
                                               : kind == EntryKind::Folder && std::strncmp(name, "VOL_", 4) == 0;
            });
        store = QDir(folder).absolutePath() + PreviewStore;
        // The store is listed again only when a preview folder came, went or was renamed.
        const StoreStamp stamp = storeStampOf(store);
        storeExists = stamp.exists;
        if (!storeExists) {
            const int generation = cache.generation;
            cache = StoreCache();
            cache.generation = generation + 1;
        } else if (!(stamp == cache.stamp)) {
            cache.stamp = stamp;
            cache.previews = listStore(store);
            ++cache.generation;
        }
        previews = &cache.previews;
    }
};

XRayPoller::XRayPoller(const QString &path, int intervalMs, uint patientId, uint appointId, uint clinicId,
                       const QMap<quint8, Data::Tooth *> &teeth, QWidget *parent)
    : PersistentDialog(parent)
    , m_path(path)
    , m_intervalMs(intervalMs)
    , m_patientId(patientId)
    , m_appointId(appointId)
    , m_clinicId(clinicId)
    , m_processedFile(path + QStringLiteral("/.zxpproc"))
    , m_ownerToken(ownerToken())
{
    setObjectName(QStringLiteral("XRayPoller"));
    for (auto it = teeth.cbegin(); it != teeth.cend(); ++it) {
        if (!it.value())
            continue;
        m_ownTeeth.push_back(std::make_unique<Data::Tooth>(*it.value()));
        m_teeth.insert(it.key(), m_ownTeeth.back().get());
    }
    setWindowFlag(Qt::Window);
    m_dirMissingAtStart = !QFileInfo(path).isDir();
    connect(&m_timer, &QTimer::timeout, this, &XRayPoller::poll);

    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    auto *all = new QRadioButton(tr("Kuva kõik pildid"), this);
    all->setObjectName(QStringLiteral("showAll"));
    auto *unprocessed = new QRadioButton(tr("Kuva töötlemata (edastamata/tühistamata) pildid"), this);
    unprocessed->setObjectName(QStringLiteral("showUnprocessed"));
    unprocessed->setChecked(true);
    m_filterGroup = new QButtonGroup(this);
    m_filterGroup->setExclusive(true);
    m_filterGroup->addButton(all, 0);
    m_filterGroup->addButton(unprocessed, 1);
    filters->addWidget(all);
    filters->addWidget(unprocessed);
    filters->addStretch();
    layout->addLayout(filters);
    connect(m_filterGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, [this] { poll(); });

    m_pollerWidget = new XRayPollerWidget(this);
    Data::Patient patient;
    if (Model::instance() && patientId != 0)
        patient = Model::instance()->patientListModel()->patient(patientId, 2);
    m_pollerWidget->setText(patient.fullName(false));
    layout->addWidget(m_pollerWidget);
    connect(m_pollerWidget, &XRayPollerWidget::stopClicked, this, [this] {
        stopPolling();
        XRayPollerManagerWidget::instance()->removePoller(this);
        close();
        deleteLater();
    });
    connect(m_pollerWidget, &XRayPollerWidget::openClicked, this, [this] {
        show();
        raise();
        activateWindow();
        m_pollerWidget->resetCounter();
    });

    auto *scroll = new PageScroll(this);
    scroll->setObjectName(QStringLiteral("tabsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_tabWidget = new PreviewTabWidget(scroll);
    m_tabWidget->setIconSize(QSize(300, 160));
    m_tabWidget->setTabsClosable(false);
    scroll->setWidget(m_tabWidget);
    layout->addWidget(scroll, 1);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget *page = m_tabWidget->widget(index)) {
            page->updateGeometry();
            page->resize(page->sizeHint());
            page->update();
            page->show();
            for (auto it = m_tabs.constBegin(); it != m_tabs.constEnd(); ++it) {
                if (it.value() == page)
                    refreshLockOverlay(it.key(), QFileInfo(it.key()).fileName());
            }
        }
    });
}

XRayPoller::~XRayPoller()
{
    m_timer.stop();
    debugLine(QStringLiteral("XRayPoller destroyed for path:"), m_path);
}

void XRayPoller::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    // The size kept from a larger screen would put the upload page's buttons below this one's
    // edge: the window keeps within the screen, and its tabs scroll.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize fitting = size().boundedTo(room.size() - frame);
    if (fitting != size())
        resize(fitting);
    const QSize outer = fitting + frame;
    const QPoint place(qBound(room.left(), x(), room.right() + 1 - outer.width()),
                       qBound(room.top(), y(), room.bottom() + 1 - outer.height()));
    if (place != pos())
        move(place);
}

QString XRayPoller::ownerToken()
{
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    return QStringLiteral("Zuvelo_%1_%2_%3")
        .arg(QSysInfo::machineHostName(), user)
        .arg(QCoreApplication::applicationPid());
}

void XRayPoller::startPolling()
{
    m_timer.start(m_intervalMs);
    debugLine(QStringLiteral("Started polling"), m_path);
    // The folder is taken as it is now, before the imaging program that the strip starts next
    // saves into it: left to the first tick, a picture saved within that interval would count as
    // one that was there before, and be listed as dealt with unseen.
    poll();
}

void XRayPoller::stopPolling()
{
    m_timer.stop();
    debugLine(QStringLiteral("Stopped polling"), m_path);
}

void XRayPoller::setOnly3dFiles(bool only)
{
    m_only3dFiles = only;
}

bool XRayPoller::unprocessedOnly() const
{
    return m_filterGroup->checkedId() == 1;
}

// ---- the processed entries ----

void XRayPoller::initProcessedEntries(const Listing &listing)
{
    if (QFileInfo::exists(m_processedFile)) {
        reloadProcessed();
        debugLine(QStringLiteral("Loaded processed entries from file."));
    } else {
        initProcessedFile(listing);
    }
    m_processedLoaded = true;
}

// Other workstations append to the shared list whenever they send or dismiss an entry: what they
// took must leave this poller's tabs within one poll and never be uploaded a second time. Only
// the part appended since the last read is read, and only whole lines (a writer may be midway).
void XRayPoller::reloadProcessed()
{
    const FileStamp stamp = stampOf(m_processedFile);
    if (!stamp.ok) {
        m_processedStamp = FileStamp();
        return;
    }
    if (stamp.size == m_processedStamp.size && stamp.modified == m_processedStamp.modified)
        return;
    QFile file(m_processedFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A list that shrank was written anew: read it whole.
    qint64 offset = m_processedStamp.ok && stamp.size >= m_processedStamp.size ? m_processedStamp.size : 0;
    if (!file.seek(offset))
        return;
    const QByteArray added = file.readAll();
    const int end = added.lastIndexOf('\n') + 1;
    for (const QByteArray &line : added.left(end).split('\n')) {
        const QString name = QString::fromLocal8Bit(line).trimmed();
        if (!name.isEmpty())
            m_processed.insert(name);
    }
    offset += end;
    m_processedStamp.ok = true;
    // A half-written last line keeps the stamp apart from the file's, so that it is read again.
    m_processedStamp.size = offset;
    m_processedStamp.modified = offset == stamp.size ? stamp.modified : -1;
}

// Why the page of an entry may not upload it now; empty when it may. `offered`: the entry was not
// yet processed when its page was made (a page of "Kuva kõik pildid" may send a processed one again).
QString XRayPoller::saveRefusal(const QString &name, const QString &path, bool offered)
{
    // The lock first, then the list: the workstation that holds an entry appends it to the list
    // before it drops its lock, so a lock found gone means the list already tells.
    QFile file(path + LockSuffix);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString owner = QString::fromLocal8Bit(file.readLine()).trimmed();
        if (!owner.isEmpty() && owner != m_ownerToken)
            return tr("Pilt on teise kasutaja poolt lukustatud");
    }
    reloadProcessed();
    if (offered && m_processed.contains(name))
        return tr("Pilt on juba edastatud või tühistatud.");
    return QString();
}

void XRayPoller::initProcessedFile(const Listing &listing)
{
    QStringList names = listing.images;
    for (const QFileInfo &volume : listing.volumes)
        names << volume.fileName();
    QByteArray lines;
    for (const QString &name : names)
        lines += name.toLocal8Bit() + '\n';
    // Another workstation may set the folder up at the same moment, or append what it took
    // meanwhile: the list comes into being whole and never replaces one that is there.
    bool exists = false;
    if (!WholeFile::create(m_processedFile, lines, nullptr, &exists)) {
        if (exists)
            reloadProcessed();
        return;
    }
    m_processed.unite(QSet<QString>(names.begin(), names.end()));
    debugLine(QStringLiteral("First-time setup complete. Marked existing entries as processed."));
}

void XRayPoller::appendProcessed(const QString &name)
{
    // One write at the end of the file: lines of several workstations never mix.
    QFile file(m_processedFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        file.write(name.toLocal8Bit() + '\n');
}

void XRayPoller::markProcessed(const QString &name, const QString &path)
{
    reloadProcessed();
    if (!m_processed.contains(name)) {
        m_processed.insert(name);
        appendProcessed(name);
    }
    // The entry is done: a lock of ours would only keep other workstations' overlays up.
    const QString lock = path + LockSuffix;
    QFile file(lock);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString owner = QString::fromLocal8Bit(file.readLine()).trimmed();
        file.close();
        if (owner == m_ownerToken)
            QFile::remove(lock);
    }
    m_locks.remove(lock);
}

// ---- polling ----

void XRayPoller::poll()
{
    const StoreStamp folderStamp = storeStampOf(m_path);
    if (!folderStamp.exists) {
        debugLine(QStringLiteral("Directory does not exist yet:"), m_path);
        return;
    }
    ++m_polls;
    // Locks are made, taken over and dropped by creating and removing files, which changes the
    // folder: while it stays as it was, only the lock of the tab in sight is looked at.
    if (!(folderStamp == m_folderStamp)) {
        m_folderStamp = folderStamp;
        m_folderChangedInPoll = m_polls;
    }
    const bool locksMayHaveChanged = m_polls - m_folderChangedInPoll < LockSpread;
    const Listing listing(m_path, m_storeCache);
    m_listing = &listing;
#ifdef Q_OS_UNIX
    m_folderFd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    if (m_dirMissingAtStart) {
        debugLine(QStringLiteral("Directory appeared after start; skipping FTS"));
        m_processedLoaded = true;
        m_dirMissingAtStart = false;
    } else if (!m_processedLoaded) {
        initProcessedEntries(listing);
    } else {
        reloadProcessed();
    }
    const bool filtered = unprocessedOnly();
    QSet<QString> seen;
    const QDir folder(m_path);

    if (!m_only3dFiles) {
        debugLine(QStringLiteral("polling non 3 d files"));
        const QString prefix = folder.absolutePath() + QLatin1Char('/');
        for (const QString &name : listing.images) {
            if (filtered && m_processed.contains(name))
                continue;
            if (!m_initialScanDone) {
                m_initialEntries.insert(name);
                continue;
            }
            // A known, unchanged file costs one stat: its path, tab and lock turn are kept.
            const auto known = m_knownFiles.find(name);
            const FileStamp stamp = known != m_knownFiles.end() ? stampOf(known->path, m_folderFd, QString(), known->encoded)
                                    : m_folderFd >= 0          ? stampOf(QString(), m_folderFd, name)
                                                               : stampOf(prefix + name);
            if (!stamp.ok)
                continue;
            if (known != m_knownFiles.end()) {
                known->seenInPoll = m_polls;
                if (known->size == stamp.size && known->stamp == stamp.modified) {
                    if (lockDue(known->page, known->lockTurn)
                        && (locksMayHaveChanged || known->page == m_tabWidget->currentWidget())) {
                        // The overlay follows the lock's content: read only when its stamp moved.
                        const FileStamp lock = stampOf(QString(), m_folderFd, QString(), known->lockEncoded);
                        const qint64 size = lock.ok ? lock.size : -1;
                        if (m_folderFd < 0 || size != known->lockSize || lock.modified != known->lockModified) {
                            known->lockSize = size;
                            known->lockModified = lock.modified;
                            refreshLockOverlay(known->path, name);
                        }
                    }
                    continue;
                }
                removeTabForPath(known->path);
                m_knownFiles.erase(known);
            }
            const QString path = prefix + name;
            KnownFile record;
            record.name = name;
            record.seenInPoll = m_polls;
            record.size = stamp.size;
            record.stamp = stamp.modified;
            record.lastModified = QFileInfo(path).lastModified();
            m_knownFiles.insert(name, record);
            addTabForPath(path, false);
        }
    }

    for (const QFileInfo &volume : listing.volumes) {
        const QString name = volume.fileName();
        const QString path = volume.absoluteFilePath();
        // A folder of the first scan stays without a tab even when the filter hid it then.
        if (!m_initialScanDone)
            m_initialEntries.insert(name);
        if (filtered && m_processed.contains(name))
            continue;
        seen.insert(name);
        if (!m_initialScanDone)
            continue;
        if (!m_initialEntries.contains(name) && !m_known3dFolders.contains(name)) {
            m_known3dFolders.insert(name);
            addTabForPath(path, true);
        } else if (lockDue(m_tabs.value(path), lockTurnOf(path))) {
            refreshLockOverlay(path, name);
        }
    }

    for (auto it = m_knownFiles.begin(); it != m_knownFiles.end();) {
        if (it->seenInPoll == m_polls) {
            ++it;
            continue;
        }
        removeTabForPath(folder.absoluteFilePath(it.key()));
        it = m_knownFiles.erase(it);
    }
    for (auto it = m_known3dFolders.begin(); it != m_known3dFolders.end();) {
        if (seen.contains(*it)) {
            ++it;
            continue;
        }
        removeTabForPath(folder.absoluteFilePath(*it));
        it = m_known3dFolders.erase(it);
    }

    refreshThumbnails(listing);
    m_listing = nullptr;
    if (m_newestTab) {
        m_tabWidget->setCurrentWidget(m_newestTab);
        m_newestTab = nullptr;
    }
#ifdef Q_OS_UNIX
    if (m_folderFd >= 0)
        ::close(m_folderFd);
#endif
    m_folderFd = -1;
    if (!m_initialScanDone) {
        m_initialScanDone = true;
        debugLine(QStringLiteral("Initial scan complete."));
    }
}

// ---- tabs ----

void XRayPoller::addTabForPath(const QString &path, bool is3d)
{
    if (m_tabs.contains(path)) {
        debugLine(QStringLiteral("Tab already exists for:"), m_path);
        return;
    }
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Of workstations offering the entry at once, the one whose lock came into being first holds
    // it; a lock is never seen empty or half written. A lock comes free when its holder is done
    // with the entry, and the holder lists the entry as done before: the list read at the start
    // of this poll may be behind a lock found free.
    const QString lock = path + LockSuffix;
    if (WholeFile::create(lock, m_ownerToken.toLocal8Bit()) && unprocessedOnly()) {
        reloadProcessed();
        if (m_processed.contains(name)) {
            QFile::remove(lock);
            // Not known: "Kuva kõik pildid" offers it as any other processed entry.
            if (is3d)
                m_known3dFolders.remove(name);
            else
                m_knownFiles.remove(name);
            return;
        }
    }
    QString caption = name;
    QImage picture;
    QWidget *page = nullptr;
    if (is3d) {
        const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        caption += tr(" %1 [dir]").arg(created.toString(QStringLiteral("dd.MM.yy")));
        picture = style()->standardIcon(QStyle::SP_DirIcon).pixmap(48, 48).toImage();
        page = make3dPage(path);
    } else {
        QString thumbnail;
        if (!m_listing)
            thumbnail = thumbnailPathFor(path, m_path);
        else if (m_listing->storeExists)
            thumbnail = bestPreview(m_listing->store, name, m_listing->previews->value(name.toLower()));
        picture = loadThumbnailForFile(thumbnail);
        KnownFile &record = m_knownFiles[name];
        const FileStamp stamp = stampOf(path);
        record.name = name;
        record.key = name.toLower();
        record.encoded = QFile::encodeName(name);
        record.lockEncoded = QFile::encodeName(name + LockSuffix);
        record.path = path;
        record.lockTurn = lockTurnOf(path);
        record.seenInPoll = m_polls;
        record.size = stamp.size;
        record.stamp = stamp.modified;
        record.lastModified = info.lastModified();
        record.thumbnailPath = thumbnail;
        record.thumbnailFound = !thumbnail.isEmpty() && QFileInfo::exists(thumbnail);
        record.thumbnailNumber = record.thumbnailFound ? previewNumber(thumbnail) : -1;
        Data::Image image;
        image.setPatientId(m_patientId);
        image.setAppointId(m_appointId);
        image.setParam("clinicId", QByteArray::number(m_clinicId));
        image.setTypeId(5);
        auto *dialog = new PicturesFileDialog(path, image, m_teeth, m_tabWidget);
        const bool offered = !m_processed.contains(name);
        dialog->setSaveCheck([this, name, path, offered] {
            const QString refusal = saveRefusal(name, path, offered);
            if (!refusal.isEmpty() && offered && m_processed.contains(name)) {
                // Taken elsewhere: the tab goes once the warning is answered.
                QMetaObject::invokeMethod(this, [this, path] { removeTabForPath(path); }, Qt::QueuedConnection);
            } else if (!refusal.isEmpty()) {
                refreshLockOverlay(path, name);
            }
            return refusal;
        });
        connect(dialog, &QDialog::finished, this, [this, dialog, name, path] {
            markProcessed(name, path);
            const int index = m_tabWidget->indexOf(dialog);
            if (index >= 0)
                onTabCloseRequested(index);
        });
        page = dialog;
    }
    const int index = m_tabWidget->addTab(page, tabIcon(picture), caption);
    // Within a poll the newest tab becomes current once, at its end: switching the page of a
    // tab widget touches every page, and a poll may bring many.
    if (m_listing)
        m_newestTab = page;
    else
        m_tabWidget->setCurrentIndex(index);
    m_tabs.insert(path, page);
    if (!is3d) {
        const auto known = m_knownFiles.find(name);
        if (known != m_knownFiles.end())
            known->page = page;
    }

    if (m_pollerWidget && !m_processed.contains(name))
        m_pollerWidget->notifyNewImage();
    debugLine(QStringLiteral("Added tab for:"), m_path);
}

void XRayPoller::removeTabForPath(const QString &path)
{
    QWidget *page = m_tabs.value(path);
    if (!page)
        return;
    const int index = m_tabWidget->indexOf(page);
    if (index >= 0)
        m_tabWidget->removeTab(index);
    page->hide();
    // A page whose upload waits for its answer goes once the answer came: the file may vanish,
    // change or be taken elsewhere meanwhile.
    auto *upload = qobject_cast<PicturesFileDialog *>(page);
    if (upload && upload->isUploading())
        connect(upload, &PicturesFileDialog::uploadEnded, upload, &QObject::deleteLater);
    else
        page->deleteLater();
    m_tabs.remove(path);
    m_overlays.remove(path);
    debugLine(QStringLiteral("Removed tab for:"), m_path);
}

void XRayPoller::onTabCloseRequested(int index)
{
    QWidget *page = m_tabWidget->widget(index);
    for (auto it = m_tabs.constBegin(); page && it != m_tabs.constEnd(); ++it) {
        if (it.value() == page) {
            removeTabForPath(it.key());
            return;
        }
    }
}

int XRayPoller::lockTurnOf(const QString &path)
{
    return int(qHash(path) % LockSpread);
}

bool XRayPoller::lockDue(const QWidget *page, int turn) const
{
    // The lock of the tab in sight is looked at every poll, the others' in turns: the overlay of
    // a tab is at most a few polls behind, and is brought up to date when the tab is shown.
    return page && (page == m_tabWidget->currentWidget() || turn == m_polls % LockSpread);
}

void XRayPoller::refreshLockOverlay(const QString &path, const QString &name)
{
    QWidget *page = m_tabs.value(path);
    if (!page)
        return;
    const QString lock = path + LockSuffix;
    QString owner;
    const FileStamp stamp = stampOf(lock, m_folderFd, name + LockSuffix);
    if (stamp.ok) {
        // A lock is read again only when its size or time changed since the last read.
        LockState &state = m_locks[lock];
        if (state.size != stamp.size || state.modified != stamp.modified) {
            QFile file(lock);
            state.owner = file.open(QIODevice::ReadOnly | QIODevice::Text)
                              ? QString::fromLocal8Bit(file.readLine()).trimmed()
                              : QString();
            state.size = file.isOpen() && stamp.ok ? stamp.size : -1;
            state.modified = stamp.modified;
        }
        owner = state.owner;
    } else {
        m_locks.remove(lock);
    }
    QWidget *shown = m_overlays.value(path);
    if (!owner.isEmpty() && owner != m_ownerToken) {
        if (shown)
            return;
        auto *overlay = new LoadingOverlay(page);
        m_overlays.insert(path, overlay);
        overlay->setObjectName(QStringLiteral("LockOverlay"));
        overlay->setTitle(tr("Pilt on teise kasutaja poolt lukustatud"));
        overlay->setCancelVisible(true, tr("Eemalda lukk"));
        overlay->setSubTitle(tr("Siia tuleb lukustaja info"));
        overlay->setGeometry(page->rect());
        connect(overlay, &LoadingOverlay::cancelled, this, [this, lock, overlay, path] {
            m_overlays.remove(path);
            // Replaced in one step: there is no moment without a lock for a third to take.
            WholeFile::write(lock, m_ownerToken.toLocal8Bit());
            m_locks.remove(lock);
            overlay->hide();
            overlay->setObjectName(QString());
            overlay->deleteLater();
        });
        overlay->raise();
        overlay->show();
        return;
    }
    if (shown) {
        m_overlays.remove(path);
        shown->hide();
        shown->setObjectName(QString());
        shown->deleteLater();
    }
}

QWidget *XRayPoller::make3dPage(const QString &path)
{
    auto *page = new QWidget(m_tabWidget);
    auto *layout = new QHBoxLayout(page);
    if (PicturesSession::imageBankAccount(m_clinicId)) {
        auto *button = new QPushButton(tr("Ava 3D uuringu aken"), page);
        button->setObjectName(QStringLiteral("open3d"));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, path] { open3dWindow(path); });
    } else {
        auto *label = new QLabel(tr("3D uuringu edastamiseks on vaja seadistada Pildipank"), page);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    return page;
}

void XRayPoller::open3dWindow(const QString &path)
{
    // One window per volume: two could each finish a session and send the study twice.
    if (QWidget *open = m_3dWindows.value(path)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    QStringList files;
    const QFileInfoList entries = QDir(path).entryInfoList({QStringLiteral("*.dcm"), QStringLiteral("*.dicom")},
                                                          QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        files << entry.absoluteFilePath();
    Data::Patient patient;
    if (Model::instance())
        patient = Model::instance()->patientListModel()->patient(m_patientId, 2);
    auto *window = new Dicom3DSubmissionDialog(patient, m_appointId, files, true, true, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_3dWindows.insert(path, window);
    const QString name = QFileInfo(path).fileName();
    window->setSubmitCheck([this, name, path] {
        const QString refusal = saveRefusal(name, path, true);
        return refusal.isEmpty() || !m_processed.contains(name) ? refusal
                                                                : tr("See 3D uuring on juba edastatud.");
    });
    connect(window, &Dicom3DSubmissionDialog::sessionFinished, this, [this, name, path](bool submitted) {
        if (!submitted)
            return;
        markProcessed(name, path);
        if (QWidget *page = m_tabs.value(path))
            onTabCloseRequested(m_tabWidget->indexOf(page));
    });
    window->show();
}

// ---- previews ----

QString XRayPoller::thumbnailPathFor(const QString &filePath, const QString &folderPath)
{
    const QString store = folderPath + PreviewStore;
    if (!QFileInfo(store).isDir())
        return QString();
    const QString name = QFileInfo(filePath).fileName();
    return bestPreview(store, name, listStore(store).value(name.toLower()));
}

QImage XRayPoller::loadThumbnailForFile(const QString &path)
{
    if (!path.isEmpty()) {
        QImage picture(path);
        if (!picture.isNull()) {
            debugLine(QStringLiteral("Loaded thumbnail:"), QFileInfo(path).path());
            return picture;
        }
    }
    QImage placeholder(PreviewTabBar::IconWidth, PreviewTabBar::IconHeight, QImage::Format_RGB32);
    placeholder.fill(QColor(Qt::darkGray));
    QPainter painter(&placeholder);
    painter.setPen(Qt::white);
    painter.setFont(QApplication::font());
    painter.drawText(placeholder.rect(), Qt::AlignCenter, tr("Eelvaade puudub"));
    return placeholder;
}

void XRayPoller::refreshThumbnails(const Listing &listing)
{
    if (!listing.storeExists || !listing.previews)
        return;
    const QDir folder(m_path);
    const int generation = m_storeCache.generation;
    for (KnownFile &record : m_knownFiles) {
        // A file whose preview is the store's highest, or that has none, stays so until the
        // store's subfolders change.
        if (record.settledIn == generation)
            continue;
        const auto candidates = listing.previews->constFind(record.key);
        if (candidates == listing.previews->constEnd()) {
            record.settledIn = generation;
            continue;
        }
        if (record.thumbnailFound && !candidates->isEmpty() && candidates->first().first == record.thumbnailNumber) {
            record.settledIn = generation;
            continue;
        }
        // Only a preview numbered above the one shown can replace it: the store is listed once
        // per poll, and a file is looked at only for those.
        const int shown = record.thumbnailFound ? record.thumbnailNumber : -1;
        if (candidates->isEmpty() || (shown >= 0 && candidates->first().first <= shown))
            continue;
        const QString preview = bestPreview(listing.store, record.name, *candidates, shown);
        if (preview.isEmpty() || (record.thumbnailFound && preview == record.thumbnailPath))
            continue;
        const QString path = folder.absoluteFilePath(record.name);
        if (QWidget *page = m_tabs.value(path)) {
            const int index = m_tabWidget->indexOf(page);
            if (index >= 0)
                m_tabWidget->setTabIcon(index, tabIcon(loadThumbnailForFile(preview)));
        }
        record.thumbnailPath = preview;
        record.thumbnailFound = true;
        record.thumbnailNumber = previewNumber(preview);
    }
}
