// The Kodak folder poller's tick, which runs every second on the GUI thread: a folder of 1,000
// image files, each with its preview in ".csi_data/.version_4.4", after the initial scan. (a)
// every file processed (the usual state: the filter hides them); (b) every file known with its
// tab and its lock. Beside plain code doing a tick's work in the same run, in turns: the folder's
// names listed, the preview store's and the processed list's times looked at (the store listed
// only when its time moved, as neither did), and per name the processed list asked (a) or the
// file's size and time looked at (b).

#include "bench/benchtiming.h"
#include "client/src/xray/previewtabwidget.h"
#include "client/src/xray/xraypoller.h"

#include <QApplication>
#include <QBuffer>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace {

const int Files = 1000;

bool fill(const QString &folder)
{
    QImage preview(29, 15, QImage::Format_RGB32);
    preview.fill(Qt::gray);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        preview.save(&buffer, "PNG");
    }
    for (int i = 0; i < Files; ++i) {
        const QString name = QStringLiteral("IO_%1.dcm").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(512, 'x'));
        const QString store = folder + QStringLiteral("/.csi_data/.version_4.4/1@") + name;
        QFile png(store + QStringLiteral("/t.png"));
        if (!QDir().mkpath(store) || !png.open(QIODevice::WriteOnly))
            return false;
        png.write(png.fileName().toUtf8());
    }
    return true;
}

// A file's or folder's size and modification time, as plain code asks for them.
bool stamp(const QString &path, qint64 *size, qint64 *modified)
{
    struct stat buffer;
    if (::stat(QFile::encodeName(path).constData(), &buffer) != 0)
        return false;
    *size = qint64(buffer.st_size);
    *modified = qint64(buffer.st_mtim.tv_sec) * 1000000000 + buffer.st_mtim.tv_nsec;
    return true;
}

// The names in a folder, read as the system lists them.
QStringList namesIn(const QString &folder)
{
    QStringList names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QFile::decodeName(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

// One tick of plain code: the folder's names; the preview store listed again only when its time
// moved since the last tick; the processed list read again only when its size or time moved; each
// image file then skipped when processed (`processed` holds it), else its size and time looked at.
struct BareTick
{
    QString folder;
    QSet<QString> processed;
    qint64 storeTime = -1, listSize = -1, listTime = -1;
    QStringList previews;

    void run()
    {
        const QStringList names = namesIn(folder);
        qint64 size = 0, time = 0;
        const QString store = folder + QStringLiteral("/.csi_data/.version_4.4");
        if (stamp(store, &size, &time) && time != storeTime) {
            storeTime = time;
            previews = namesIn(store);
        }
        const QString list = folder + QStringLiteral("/.zxpproc");
        if (stamp(list, &size, &time) && (size != listSize || time != listTime)) {
            listSize = size;
            listTime = time;
            QFile file(list);
            if (file.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : file.readAll().split('\n')) {
                    if (!line.trimmed().isEmpty())
                        processed.insert(QString::fromLocal8Bit(line).trimmed());
                }
            }
        }
        int looked = 0;
        for (const QString &name : names) {
            if (!name.endsWith(QLatin1String(".dcm")) || processed.contains(name))
                continue;
            looked += stamp(folder + QLatin1Char('/') + name, &size, &time) ? 1 : 0;
        }
        if (names.size() < Files || previews.size() < Files)
            std::abort();
        lookedAt = looked;
    }
    int lookedAt = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));

    QTemporaryDir processedDir, knownDir;
    if (!fill(processedDir.path()) || !fill(knownDir.path())) {
        std::fprintf(stderr, "cannot write the folders\n");
        return 1;
    }

    // (a) The first poll marks every file processed; later ticks skip them.
    XRayPoller processed(processedDir.path(), 1000, 0, 0, 0, {});
    processed.poll();
    // (b) A folder the poller knew before: every file is new, and gets its tab and lock.
    QFile(knownDir.filePath(QStringLiteral(".zxpproc"))).open(QIODevice::WriteOnly);
    XRayPoller known(knownDir.path(), 1000, 0, 0, 0, {});
    known.poll();
    known.poll();
    if (known.tabWidget()->count() != Files) {
        std::fprintf(stderr, "expected %d tabs, got %d\n", Files, known.tabWidget()->count());
        return 1;
    }

    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 31;
    // In turns with the bare listing; the GUI thread's event loop runs between ticks, as in the
    // program.
    const auto events = [] { QCoreApplication::processEvents(); };
    BareTick bareProcessed{processedDir.path()};
    BareTick bareKnown{knownDir.path()};
    // A first tick of each, as the pollers had theirs: what plain code keeps from it is in hand.
    bareProcessed.run();
    bareKnown.run();
    if (bareProcessed.lookedAt != 0 || bareKnown.lookedAt != Files) {
        std::fprintf(stderr, "the plain tick looked at %d and %d files, not 0 and %d\n", bareProcessed.lookedAt,
                     bareKnown.lookedAt, Files);
        return 1;
    }
    const QPair<double, double> a = Bench::medianInTurns(runs, events, [&] { processed.poll(); }, [&] { bareProcessed.run(); });
    const QPair<double, double> b = Bench::medianInTurns(runs, events, [&] { known.poll(); }, [&] { bareKnown.run(); });
    const double ta = a.first, tab = a.second, tb = b.first, tbb = b.second;
    std::printf("%-72s %9.2f ms\n", "poller: one tick, 1,000 processed image files with previews", ta);
    std::printf("%-72s %9.2f ms\n", "plain: the folder's names, the store's and the list's times, processed asked", tab);
    std::printf("ratio %.2f (goal <= 2)\n", ta / tab);
    std::printf("%-72s %9.2f ms\n", "poller: one tick, 1,000 known image files with tabs, locks, previews", tb);
    std::printf("%-72s %9.2f ms\n", "plain: the folder's names, the store's time, each file's size and time", tbb);
    std::printf("ratio %.2f (goal <= 2)\n", tb / tbb);
    return (ta < 50 && tb < 50) ? 0 : 1;
}
